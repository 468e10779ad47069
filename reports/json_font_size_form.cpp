/*
 * A picker dialog with two modes, set by Prepare before showing and read back through Result. In
 * Size mode it lists fixed size names and closes on the first click. In Unit mode it lists
 * translated unit names: a click copies a name into the editable field, and Insert closes. That
 * lets a typed unit be returned as well.
 */
#include "reports/json_font_size_form.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/translation.h"

namespace {
constexpr const char* kPickerSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};
constexpr const char* kPickerUnits[] = {"Liter", "m\u00b3", "kWt", "kg"};
}  // namespace

TJsonFontSizeForm::TJsonFontSizeForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("JsonFontSizeForm"));
  setWindowTitle(QStringLiteral("Font size"));
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Button1 = PlainButton(this, "Button1", "Insert");
  layout->addWidget(ListBox1);
  layout->addWidget(Edit1);
  layout->addWidget(Button1);
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// The values take effect the next time the dialog is shown, when FormShow rebuilds the list.
void TJsonFontSizeForm::Prepare(Mode mode, const QString& current) {
  mode_ = mode;
  current_ = current;
}

void TJsonFontSizeForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TJsonFontSizeForm::FormShow() {
  move(400, 300);
  ListBox1->clear();
  if (mode_ == Mode::Size) {
    for (const char* size : kPickerSizes) ListBox1->addItem(QLatin1String(size));
  } else {
    for (const char* unit : kPickerUnits) ListBox1->addItem(TranslateText(QString::fromUtf8(unit)));
  }
  Edit1->setVisible(mode_ == Mode::Unit);
  Edit1->setText(current_);
  // Only an exact match is selected. In Unit mode that match is against the translated names.
  const QList<QListWidgetItem*> found = ListBox1->findItems(current_, Qt::MatchExactly);
  ListBox1->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

// In Unit mode the field's text comes back, typed or picked. In Size mode it is the selected name,
// or the value passed to Prepare when nothing is selected.
QString TJsonFontSizeForm::Result() const {
  if (mode_ == Mode::Unit) return Edit1->text();
  const QListWidgetItem* item = ListBox1->currentItem();
  return item ? item->text() : current_;
}

// In Size mode a click is the choice itself, so the dialog closes right away.
void TJsonFontSizeForm::ListBox1Click() {
  if (mode_ == Mode::Size) {
    accept();
    return;
  }
  if (const QListWidgetItem* item = ListBox1->currentItem()) Edit1->setText(item->text());
}

void TJsonFontSizeForm::Button1Click() { accept(); }
