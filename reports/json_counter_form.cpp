/*
 * Builds the list of card counters that can be bound and a dialog that binds one to a web display
 * counter in the Json settings. FormShow refills the list each time the dialog is shown and
 * preselects the stored index. Save stays disabled until the user activates an item. Button1Click
 * stores "index;entry" under the counter's number and closes the dialog.
 */
#include "reports/json_counter_form.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "mcu/micro_flash_image.h"

namespace {

const QString kCounterJson = QStringLiteral("Json");
const QString kCounterSection = QStringLiteral("Counters");

// For example, card 3, counter 2 named "Water" gives "3;2;Water".
QString CounterEntry(int mcu, int counter, const QString& name) {
  return QString::number(mcu) + QLatin1Char(';') + QString::number(counter) + QLatin1Char(';') + name;
}

// The bits of a Micro machine's counter-input word for its counters 1 to 4.
constexpr int kMicroCounterBits[4] = {1, 8, 14, 9};

}  // namespace

// With a Micro system, only the Micro machines are listed, and no more than 25. Otherwise, cards 1
// to 16 come from NumberOfMCU1 and cards 17 to 32 from NumberOfMCU2, each count clamped to 16.
QStringList JsonCounterEntries() {
  QStringList entries;
  const IniSectionValues program = IniSectionValues::VarFil(QStringLiteral("Program"));
  if (program.Int(QStringLiteral("ZovMicro"), 0) > 0) {
    const int machines = ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("WashExtractorsMicro"), 0);
    for (int i = 1; i <= std::min(machines, 25); ++i) {
      // The machine's word lies at offset 58 + 2i of the system page.
      const unsigned word = MicroFlashImage.Byte(0, 58 + 2 * i) | (MicroFlashImage.Byte(0, 59 + 2 * i) << 8);
      const IniSectionValues mcu = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(i));
      for (int k = 1; k <= 4; ++k)
        if ((word >> kMicroCounterBits[k - 1]) & 1u)
          entries << CounterEntry(i, k, mcu.Text(QStringLiteral("Input") + QString::number(k + 10), QString::number(k)));
    }
    return entries;
  }
  auto cards = [&entries](int first, int count, int inputOffset) {
    for (int i = first; i < first + count; ++i) {
      const IniSectionValues mcu = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(i));
      // A counter is listed only when its Cnt<k> is above 0. Its label comes from
      // Input<k+inputOffset>, so card 17's counter 2 reads Input28.
      for (int k = 1; k <= 6; ++k)
        if (mcu.Int(QStringLiteral("Cnt") + QString::number(k), 0) > 0)
          entries << CounterEntry(i, k, mcu.Text(QStringLiteral("Input") + QString::number(k + inputOffset), QString::number(k)));
    }
  };
  cards(1, std::clamp(program.Int(QStringLiteral("NumberOfMCU1"), 0), 0, 16), 10);
  cards(17, std::clamp(program.Int(QStringLiteral("NumberOfMCU2"), 0), 0, 16), 26);
  return entries;
}

TJsonCounterForm::TJsonCounterForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("JsonCounterForm"));
  setWindowTitle(QStringLiteral("ZOV Web config"));
  auto* layout = new QVBoxLayout(this);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setMinimumWidth(260);
  Button1 = PlainButton(this, "Button1", "Save");
  layout->addWidget(ComboBox1);
  layout->addWidget(Button1);
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TJsonCounterForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TJsonCounterForm::FormShow() {
  ComboBox1->clear();
  ComboBox1->addItems(JsonCounterEntries());
  setWindowTitle(QStringLiteral("ZOV Web config"));
  bool ok = false;
  // The stored value's first field is the index. The match is by position only, so it selects
  // whatever entry now sits there. If the value is missing, not a number or out of range, nothing
  // is selected.
  const int index = GetFieldText(ReadIni(kCounterJson, kCounterSection, QString::number(counter_), QString()), 1).trimmed().toInt(&ok);
  ComboBox1->setCurrentIndex(ok && index >= 0 && index < ComboBox1->count() ? index : -1);
  Button1->setEnabled(false);
}

void TJsonCounterForm::ComboBox1Change() { Button1->setEnabled(true); }

void TJsonCounterForm::Button1Click() {
  const int index = ComboBox1->currentIndex();
  // With nothing selected, nothing is written and the dialog stays open.
  if (index < 0) return;
  const QString entry = ComboBox1->currentText();
  WriteIni(kCounterJson, kCounterSection, QString::number(counter_), QString::number(index) + QLatin1Char(';') + entry);
  chosen_ = index;
  setToolTip(entry);
  accept();
}
