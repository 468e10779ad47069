/*
 * Edits one value on an MCU3 card, named by a label's keyword. OpenParameterDialog takes the card
 * address, parameter code and scale factor from the keyword. On show, FormShow reads the value
 * from the card, either as a calibration threshold or as one of the extra-data words, and shows it
 * divided by the factor. SaveToMCUClick scales the edited value back, refuses it if it does not
 * fit a 16-bit word, and writes it. An error is marked by "Err" in Panel2's whatsThis, which
 * FormShow clears.
 */
#include "utilities/save_mcu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <memory>

#include "core/global_settings.h"
#include "mcu/mcu3_commands.h"

namespace {

const QString kSaveMcuTag = QStringLiteral("SaveMCU");
constexpr long long kLargestWord = 65535;

// Succeeds only if all count characters from index from exist and are digits, so a sign or a space
// fails. value changes only on success.
bool DigitsAt(const QString& text, int from, int count, int& value) {
  if (text.size() < from + count) return false;
  bool ok = false;
  const QString part = text.mid(from, count);
  for (QChar c : part)
    if (!c.isDigit()) return false;
  value = part.toInt(&ok);
  return ok;
}

}  // namespace

// The fields sit at fixed places, and the separator places are not checked: "A123-4-1" gives
// address 123, channel 4 and threshold 1, and "09-10-11" gives block 9, item 10 and control 11.
std::optional<Mcu3ParameterCode> ParseParameterCode(const QString& code) {
  Mcu3ParameterCode c;
  if (code.startsWith(QLatin1Char('A'))) {
    c.calibration = true;
    if (DigitsAt(code, 1, 3, c.address) && DigitsAt(code, 5, 1, c.channel) && DigitsAt(code, 7, 1, c.threshold))
      return c;
    return std::nullopt;
  }
  if (DigitsAt(code, 0, 2, c.block) && DigitsAt(code, 3, 2, c.item) && DigitsAt(code, 6, 2, c.control)) return c;
  return std::nullopt;
}

int ParameterFactor(const QString& keyword) {
  // The whole keyword must match; every other keyword has factor 1.
  if (keyword == QLatin1String("33-09-09-09")) return 600;
  if (keyword == QLatin1String("33-10-10-10")) return 10;
  if (keyword == QLatin1String("33-11-11-11") || keyword == QLatin1String("33-14-14-14")) return 255;
  return 1;
}

// Divides with the quotient rounded to nearest and ties going to the even one, after the
// denominator is made positive. For example, 12750 / 100 is 127.5 and gives 128, and 12850 / 100
// is 128.5 and also gives 128.
long long DivideHalfEven(long long numerator, long long denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  long long quotient = numerator / denominator;
  long long rest = numerator % denominator;
  // The C++ remainder takes the numerator's sign, so a negative one is turned into floor division
  // first: -7 / 2 becomes quotient -4, rest 1.
  if (rest < 0) {
    --quotient;
    rest += denominator;
  }
  if (2 * rest > denominator || (2 * rest == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

TSaveMCU* SaveMCU = nullptr;

TSaveMCU::~TSaveMCU() {
  if (SaveMCU == this) SaveMCU = nullptr;
}

TSaveMCU::TSaveMCU(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SaveMCU"));
  setWindowTitle(QStringLiteral("MCU Setups"));
  auto* layout = new QVBoxLayout(this);
  auto* panel3 = new QHBoxLayout;
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(INT_MIN, INT_MAX);  // no limits: the write checks what the card can hold
  panel3->addWidget(Label1);
  panel3->addWidget(SpinEdit1);
  layout->addLayout(panel3);
  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  layout->addWidget(Panel2);
  auto* buttons = new QHBoxLayout;
  SaveToMCU = new QPushButton(QStringLiteral("SaveToMCU"), this);
  SaveToMCU->setObjectName(QStringLiteral("SaveToMCU"));
  SaveToMCU->setEnabled(false);
  Button1 = new QPushButton(QStringLiteral("Close"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  buttons->addWidget(SaveToMCU);
  buttons->addWidget(Button1);
  layout->addLayout(buttons);
  // Editing enables saving when the code parses. FormShow blocks this signal while it loads the
  // card value.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] {
    if (ParseParameterCode(ParamCode)) SaveToMCU->setEnabled(true);
  });
  connect(SaveToMCU, &QPushButton::clicked, this, &TSaveMCU::SaveToMCUClick);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TSaveMCU::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Set by Fail and by a refused value; cleared at each FormShow and after a good save.
bool TSaveMCU::Failed() const { return Panel2->whatsThis() == QLatin1String("Err"); }

void TSaveMCU::Fail(const QString& text) {
  Panel2->setText(text);
  Panel2->setWhatsThis(QStringLiteral("Err"));
}

void TSaveMCU::FormShow() {
  Panel2->setWhatsThis(QString());
  const auto code = ParseParameterCode(ParamCode);
  if (!code) {
    // A text without a parameter code has nothing on the card to read or write.
    Panel2->setText(QStringLiteral("This text has no parameter code"));
    SaveToMCU->setEnabled(false);
    return;
  }
  const QSignalBlocker quiet(SpinEdit1);
  std::array<std::uint16_t, 6> values{};
  bool ok = false;
  if (code->calibration) {
    MCU3Kalibrering(kSaveMcuTag, McuComPort, Address, static_cast<std::uint8_t>(code->channel), 0, 0, 0, values, ok);
    if (!ok) return Fail(QStringLiteral("MCU-Error: ") + QString::number(code->channel));
    // Threshold 1 takes word 4 and any other number takes word 5; the text shows both.
    const int index = code->threshold == 1 ? 4 : 5;
    // Integer division truncates: 1234 with factor 10 shows 123. A factor below 1 is treated as 1.
    SpinEdit1->setValue(values[index] / std::max(Factor, 1));
    Panel2->setText(QStringLiteral("A:%1. Nr:%2 .Value readed from EEpromLT:%3 HT:%4")
                        .arg(code->channel)
                        .arg(code->threshold)
                        .arg(values[4])
                        .arg(values[5]));
  } else {
    MCU3EkstraData1Read(kSaveMcuTag, McuComPort, Address, static_cast<std::uint8_t>(code->block), values, ok);
    if (!ok) return Fail(QStringLiteral("MCU-Error: ") + QString::number(code->block));
    // Items outside 1 to 5 fall back to the first word.
    const int item = code->item >= 1 && code->item <= 5 ? code->item : 1;
    const long long raw = values[item - 1];
    // Percent of 255 is raw / 2.55, kept in whole numbers so that halves stay halves.
    const long long shown = Factor == 255 ? DivideHalfEven(raw * 100, 255) : DivideHalfEven(raw, std::max(Factor, 1));
    // With factor 255, raw 128 gives 12800 / 255, about 50.2, so 50 is shown. With factor 10, raw
    // 1235 gives 123.5, which rounds to the even 124.
    SpinEdit1->setValue(static_cast<int>(shown));
    Panel2->setText(QStringLiteral("Value readed from EEprom :%1 faktor:%2").arg(shown).arg(Factor));
  }
}

void TSaveMCU::SaveToMCUClick() {
  const auto code = ParseParameterCode(ParamCode);
  if (!code) return;
  const long long v = SpinEdit1->value();
  // Calibration values and factors other than 255 are multiplied. A percentage of 255 is converted
  // back half-even, so 50 gives 127.5 and stores 128. long long keeps products such as a large
  // spin value times 600 from overflowing.
  const long long word = code->calibration || Factor != 255 ? v * Factor : DivideHalfEven(v * 255, 100);
  // The card holds 16-bit words: a value that does not fit would be stored as another.
  if (word < 0 || word > kLargestWord || (!code->calibration && (v < 0 || v > kLargestWord))) {
    // With factor 600, 110 scales to 66000 and is refused. Extra-data values are also checked
    // unscaled because they are sent as they are.
    Panel2->setText(QStringLiteral("Value out of range, not saved: %1 (the card holds 0..65535)").arg(word));
    Panel2->setWhatsThis(QStringLiteral("Err"));
    return;
  }
  const auto w = static_cast<std::uint16_t>(word);
  bool ok = false;
  if (code->calibration) {
    std::array<std::uint16_t, 6> values{};
    MCU3Kalibrering(kSaveMcuTag, McuComPort, Address, static_cast<std::uint8_t>(code->address), 0, w, 0, values, ok);
  } else {
    const auto value = static_cast<std::uint16_t>(v);
    // Sends the control number, the scaled word, and the unscaled value in the last three places.
    MCU3EkstraData1Write(kSaveMcuTag, McuComPort, Address, static_cast<std::uint8_t>(code->control), w, value, value,
                         value, ok);
  }
  if (!ok) {
    // The attempted value is kept in LastValue, and saving stays enabled for another try.
    LastValue = static_cast<int>(v);
    Fail(QStringLiteral("Save to MCU Error: ") + ParamCode);
    return;
  }
  // Saving stays off until the value is edited again.
  SaveToMCU->setEnabled(false);
  Panel2->setWhatsThis(QString());
  Panel2->setText(code->calibration ? QStringLiteral("%1 :Value saved to EEprom :%2").arg(code->address).arg(word)
                                    : QStringLiteral("Value saved to EEprom :%1").arg(word));
}

// Uses the dialog in SaveMCU when one exists; otherwise it creates a temporary dialog that is
// destroyed when this returns.
void OpenParameterDialog(QWidget* parent, QLabel* text, int firstCard, int secondCard) {
  const QString keyword = text->property("keyword").toString();
  std::unique_ptr<TSaveMCU> own;
  if (!SaveMCU) own = std::make_unique<TSaveMCU>(parent);
  TSaveMCU& dialog = own ? *own : *SaveMCU;
  // The first two characters pick the card, and everything after the third is the parameter code:
  // "33-10-10-10" gives code "10-10-10", firstCard and factor 10.
  dialog.ParamCode = keyword.size() >= 4 ? keyword.mid(3) : QString();
  dialog.Address = keyword.left(2) == QLatin1String("33") ? firstCard : secondCard;
  dialog.Factor = ParameterFactor(keyword);
  dialog.Label1->setText(text->toolTip());
  bool ok = false;
  const int shown = text->text().toInt(&ok);
  // The label's number is preset, but FormShow replaces it with the card's value whenever the code
  // parses and the read succeeds.
  if (ok) dialog.SpinEdit1->setValue(shown);
  dialog.exec();
  // Also without a save: the text shows what the dialog showed last.
  text->setText(QString::number(dialog.SpinEdit1->value()));
}
