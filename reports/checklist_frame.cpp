/*
 * Builds one checklist row: a label with the item text, whose tooltip holds the comment, then a
 * result combo box and a check box in one horizontal line. The row has no behaviour of its own.
 * The constructor forwards the combo box's activation and the check box's toggle to OnResultChange
 * and OnCheckBoxClick, and the event filter forwards mouse presses on the label and check box to
 * OnTextMouseDown and OnCheckBoxMouseDown. SetChecklistHandlers fills all four handlers; until a
 * handler is set, its forward is skipped.
 */
#include "reports/checklist_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "core/ask_form.h"
#include "core/rights.h"

TFrame1::TFrame1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Frame1"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  StaticText1 = new QLabel(this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setMinimumWidth(300);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({QStringLiteral("??"), QStringLiteral("Ok"), QStringLiteral("NA"), QStringLiteral("FAIL")});
  ComboBox1->setPlaceholderText(QStringLiteral("Select"));
  CheckBox1 = new QCheckBox(QStringLiteral("Conf."), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  layout->addWidget(StaticText1, 1);
  layout->addWidget(ComboBox1);
  layout->addWidget(CheckBox1);
  // Filtering lets a press on the check box be seen before the check box's own click handling
  // toggles it.
  StaticText1->installEventFilter(this);
  CheckBox1->installEventFilter(this);
  // Qt emits activated only for a user's choice, so SetResult loading a saved result does not run
  // OnResultChange.
  connect(ComboBox1, &QComboBox::activated, this, [this] {
    if (OnResultChange) OnResultChange(*this);
  });
  // toggled also fires on setChecked from code, so OnResultChange ticking the box reaches
  // OnCheckBoxClick too.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] {
    if (OnCheckBoxClick) OnCheckBoxClick(*this);
  });
}

TFrame1::~TFrame1() = default;

void TFrame1::SetResult(int index) { ComboBox1->setCurrentIndex(index >= 0 && index < kResultCount ? index : 0); }

int TFrame1::Result() const { return ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentIndex(); }

QString TFrame1::ResultText() const { return ComboBox1->itemText(Result()); }

void TFrame1::SetComment(const QString& comment) { StaticText1->setToolTip(comment); }

QString TFrame1::Comment() const { return StaticText1->toolTip(); }

void TFrame1::SetChecklistHandlers(std::function<void(TFrame1& row, const QString& name)> saveName,
                                   std::function<void()> edited) {
  OnResultChange = [](TFrame1& row) {
    const bool done = row.Result() > 0;
    row.CheckBox1->setEnabled(done);
    if (done) row.CheckBox1->setChecked(true);
  };
  // Runs before the toggle, so the label follows the mark as it is before the click: checked gives
  // "Conf.", unchecked gives "Done".
  OnCheckBoxMouseDown = [](TFrame1& row) {
    row.CheckBox1->setText(row.CheckBox1->isChecked() ? QStringLiteral("Conf.") : QStringLiteral("Done"));
  };
  OnCheckBoxClick = [edited](TFrame1&) { edited(); };
  OnTextMouseDown = [saveName = std::move(saveName), edited](TFrame1& row, Qt::KeyboardModifiers keys) {
    if (!AskForm) return;
    bool ok = false;
    // Ctrl-press renames the item only with both AdminAccess and RightActivateOutputs; without
    // them the press does nothing and never falls through to the comment dialog.
    if (keys.testFlag(Qt::ControlModifier)) {
      if (!AdminAccess || !RightActivateOutputs) return;
      QString text = row.StaticText1->text();
      AskForm->Ask(QStringLiteral("Modify service text:"), row.StaticText1->text(), text, ok, true);
      if (!ok) return;
      row.StaticText1->setText(text);
      // A rename is passed only to saveName; edited is not called for it.
      saveName(row, text);
      return;
    }
    // A plain press edits the comment, starting from the current tooltip; a cancelled dialog
    // leaves it unchanged.
    QString comment = row.Comment();
    AskForm->Ask(QStringLiteral("Insert your comment for:"), row.StaticText1->text(), comment, ok, true);
    if (!ok) return;
    row.SetComment(comment);
    edited();
  };
}

bool TFrame1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == CheckBox1 && OnCheckBoxMouseDown && CheckBox1->isEnabled()) OnCheckBoxMouseDown(*this);
    if (watched == StaticText1 && OnTextMouseDown)
      OnTextMouseDown(*this, static_cast<QMouseEvent*>(event)->modifiers());
  }
  // The filter never consumes the press, so the widgets still handle it normally.
  return QWidget::eventFilter(watched, event);
}
