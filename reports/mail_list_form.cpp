/*
 * Builds the two modal mail windows and the free functions that open them. Each window class has
 * one program-wide instance held in a QPointer: the first instance constructed registers itself,
 * the accessors create one on first use, and the pointer becomes null when that widget is
 * destroyed. EditMailList loads a recipient list into the memo and runs the dialog; on Save it
 * reads the lines back from HelpKeyword. ShowMailSetup sets Key before exec, so FormShow (run from
 * showEvent) reads that kind's address and show flag from the ZovMail section, and Save writes
 * both back.
 */
#include "reports/mail_list_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ini_access.h"

namespace {

const QString kReportMailSection = QStringLiteral("ZovMail");

// A QPointer becomes null when its widget is deleted, so the accessors below make a new window
// after FreeMailForms or any other deletion.
QPointer<TMailListeForm> gMailList;
QPointer<TFellesMailForm> gReportMail;

// An empty memo gives no lines rather than one empty line. Otherwise there is one entry per '\n',
// so a trailing newline adds an empty last entry.
QStringList MemoLines(const QPlainTextEdit& memo) {
  const QString text = memo.toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace

TMailListeForm::TMailListeForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MailListe"));
  // The first one made (at start) is the program's.
  if (!gMailList) gMailList = this;
  setWindowTitle(QStringLiteral("MailListe"));
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = PlainButton(this, "BitBtn1", "@");
  BitBtn1->setToolTip(QStringLiteral("Will add @ to your text"));
  Button2 = PlainButton(this, "Button2", "Save");
  Button1 = PlainButton(this, "Button1", "Close");
  for (QPushButton* button : {BitBtn1, Button2, Button1}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(Memo1, &QPlainTextEdit::textChanged, this, &TMailListeForm::Memo1Change);
  connect(BitBtn1, &QPushButton::clicked, this, &TMailListeForm::BitBtn1Click);
  connect(Button2, &QPushButton::clicked, this, &TMailListeForm::Button2Click);
  // Close rejects the dialog, so exec returns Rejected and EditMailList leaves the caller's lines
  // unchanged.
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TMailListeForm::~TMailListeForm() = default;

void TMailListeForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TMailListeForm::FormShow() {
  // Save starts disabled on every show, and any memo edit enables it through Memo1Change.
  Button2->setEnabled(false);
  BitBtn1->setEnabled(true);
}

void TMailListeForm::Memo1Change() { Button2->setEnabled(true); }

// Appends a new line made of the last line plus '@'. Example: last line "ops" adds the line
// "ops@". The button then stays disabled until the next show; an empty memo adds nothing.
void TMailListeForm::BitBtn1Click() {
  const QStringList lines = MemoLines(*Memo1);
  if (lines.isEmpty()) return;
  Memo1->appendPlainText(lines.last() + QLatin1Char('@'));
  BitBtn1->setEnabled(false);
}

// Every line gets a trailing ';'. Example: "a" and "b" give "a;b;".
void TMailListeForm::Button2Click() {
  HelpKeyword.clear();
  for (const QString& line : MemoLines(*Memo1)) HelpKeyword += line + QLatin1Char(';');
  accept();
}

TFellesMailForm::TFellesMailForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("FellesMailForm"));
  if (!gReportMail) gReportMail = this;
  auto* layout = new QVBoxLayout(this);
  auto* address = new QHBoxLayout;
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  BitBtn1 = PlainButton(this, "BitBtn1", "@");
  BitBtn1->setToolTip(QStringLiteral("Will add @ to your text"));
  BitBtn2 = PlainButton(this, "BitBtn2", ";");
  BitBtn2->setToolTip(QStringLiteral("Will add ; to your text"));
  address->addWidget(Edit1, 1);
  address->addWidget(BitBtn1);
  address->addWidget(BitBtn2);
  layout->addLayout(address);
  CheckBox1 = new QCheckBox(QStringLiteral("Show report on local computer"), this);
  layout->addWidget(CheckBox1);
  auto* buttons = new QHBoxLayout;
  Button2 = PlainButton(this, "Button2", "Save");
  Button1 = PlainButton(this, "Button1", "Close");
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(0); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(1); });
  connect(Edit1, &QLineEdit::textChanged, this, &TFellesMailForm::Edit1Change);
  // Clicking the check box also enables Save.
  connect(CheckBox1, &QCheckBox::clicked, this, &TFellesMailForm::Edit1Change);
  connect(Button2, &QPushButton::clicked, this, &TFellesMailForm::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

TFellesMailForm::~TFellesMailForm() = default;

void TFellesMailForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TFellesMailForm::FormShow() {
  // The address controls are enabled only when [ZovMail] XEMail is true. The check box stays
  // usable either way.
  const bool mail = ReadVarFilBool(kReportMailSection, QStringLiteral("XEMail"), false);
  for (QWidget* control : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2)})
    control->setEnabled(mail);
  // Both keys are prefixed with Key. Example: Key "Redosing" reads RedosingReportAdress and
  // RedosingShow.
  const IniSectionValues values = IniSectionValues::VarFil(kReportMailSection);
  Edit1->setText(values.Text(Key + QStringLiteral("ReportAdress"), QString()));
  CheckBox1->setChecked(values.Bool(Key + QStringLiteral("Show"), false));
  // setText above emits textChanged, which enables Save through Edit1Change. Disabling it last
  // makes each show start with Save off.
  Button2->setEnabled(false);
}

void TFellesMailForm::BitBtn1Click(int helpContext) {
  Edit1->setText(Edit1->text() + (helpContext == 1 ? QLatin1Char(';') : QLatin1Char('@')));
}

void TFellesMailForm::Edit1Change() { Button2->setEnabled(true); }

void TFellesMailForm::Button2Click() {
  // Both keys are written in one call, with the flag stored as "True" or "False". The window stays
  // open, with Save disabled again.
  WriteVarFilKeys(kReportMailSection, {{Key + QStringLiteral("ReportAdress"), Edit1->text()},
                             {Key + QStringLiteral("Show"), CheckBox1->isChecked() ? QStringLiteral("True")
                                                                                   : QStringLiteral("False")}});
  Button2->setEnabled(false);
}

TMailListeForm& MailListeForm() {
  // The new window stores itself in gMailList from its constructor, so the pointer is set before
  // it is dereferenced.
  if (!gMailList) new TMailListeForm;
  return *gMailList;
}

TFellesMailForm& FellesMailForm() {
  if (!gReportMail) new TFellesMailForm;
  return *gReportMail;
}

void FreeMailForms() {
  // Deleting a null pointer does nothing, so this works even when a window was never made.
  delete gMailList.data();
  delete gReportMail.data();
}

bool EditMailList(QStringList& lines) {
  TMailListeForm& form = MailListeForm();
  {
    // Blocks textChanged, so loading the list does not enable Save.
    const QSignalBlocker quiet(form.Memo1);
    form.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
  }
  if (form.exec() != QDialog::Accepted) return false;
  // Example: "a;b;" splits into "a", "b" and "".
  lines = form.HelpKeyword.split(QLatin1Char(';'));
  // The list ends in ';': the last part is no line.
  lines.removeLast();
  return true;
}

void ShowMailSetup(const QString& reportKind) {
  TFellesMailForm& form = FellesMailForm();
  // Key must be set before exec, because the show event reads the settings under it.
  form.Key = reportKind;
  form.setWindowTitle(reportKind);
  form.exec();
}
