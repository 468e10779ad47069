/*
 * Checks and writes the values of the Micro "System setup" tab into the card image, and keeps some
 * settings and logs in the settings file alongside. A Save goes through StoreMicroFields, which
 * checks every entry before it writes any. The two dosing switches save the product and water
 * timeouts in [ZovMicro] and later read them back. The A3 and A4 readouts each make one exchange
 * with the master card on the Micro line.
 */
#include "micro/system_setup_tab.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/directories.h"
#include "core/global_settings.h"
#include "mcu/mcu4_commands.h"
#include "micro/hygiene_stop.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "micro/flash_image.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"

namespace {

constexpr int kMaxTimeOutputs = 30;
constexpr int kSteps = 31;
constexpr int kSetupProducts = 14;
constexpr std::uint32_t kNoMaxTime = 0xFFFF;

// Widths below 4 bytes use a shift, and 1u << 32 would be undefined, so 4 bytes and more take the
// full 32-bit maximum. A width of 2 gives (1 << 16) - 1 = 65535; a Bit field holds only 0 or 1.
std::uint32_t FieldLargest(const MicroFieldLayout& field) {
  if (field.kind == MicroFieldKind::Bit) return 1;
  if (field.width >= 4) return 0xFFFFFFFFu;
  return (1u << (8 * field.width)) - 1;
}

}  // namespace

// toLongLong fails on empty text, fractions and text that is not a number, and each of these gives
// nothing. Blanks around the number are removed first, so " 12 " reads as 12.
std::optional<long long> MicroWholeNumber(const QString& text) {
  bool ok = false;
  const long long value = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// A field name that FindMicroField does not know is skipped in both passes, and Text fields are
// never checked as numbers. When the refused entry has no label, its field name is returned.
std::optional<QString> StoreMicroFields(std::span<const MicroFieldEntry> entries) {
  for (const MicroFieldEntry& entry : entries) {
    if (FindMicroField(entry.field) == nullptr) continue;
    if (FindMicroField(entry.field)->kind == MicroFieldKind::Text) continue;
    if (!MicroWholeNumber(entry.text)) return entry.label.isEmpty() ? QString::fromUtf8(entry.field) : entry.label;
  }
  for (const MicroFieldEntry& entry : entries) {
    const MicroFieldLayout* field = FindMicroField(entry.field);
    if (field == nullptr) continue;
    if (field->kind == MicroFieldKind::Text) {
      SetMicroText(entry.field, entry.text, entry.index);
      continue;
    }
    // The second pass can dereference without checking because the first pass has already parsed
    // this same text. A negative number is stored as 0, and "300" in a one-byte field is stored as
    // 255.
    const long long value = std::clamp<long long>(*MicroWholeNumber(entry.text), 0, FieldLargest(*field));
    SetMicroValue(entry.field, static_cast<std::uint32_t>(value), entry.index, entry.index2);
  }
  return std::nullopt;
}

std::optional<int> PrePumpPulses(int prePumpTime, int preWaterPulses, int preWaterTime) {
  if (preWaterTime == 0) return std::nullopt;
  // The arithmetic is done in double before rounding. Pre pump time 4, pre water pulses 30 and pre
  // water time 6 give 4 x 30 / 6 x 2.5 = 50.
  return static_cast<int>(std::lround(static_cast<double>(prePumpTime) * preWaterPulses / preWaterTime * 2.5));
}

// For example, position 100 gives "19.6Hz".
QString SpeedHzText(int position) { return QString::number(position * 0.196, 'f', 1) + QStringLiteral("Hz"); }

QString PressureLabelText(int raw) { return BarText(RawToBar(raw, false)); }

int SystemTypeOfItem(int item) {
  static constexpr int kTypes[] = {0, 2, 3, 4};
  // Item 0 stores type 0. An item outside 0..3 also gives 0.
  return item >= 0 && item < 4 ? kTypes[item] : 0;
}

std::optional<int> SystemItemOfType(int type) {
  // Types 0 and 1 both map to item 0. Type 2 maps to item 1 and type 4 to item 3.
  if (type < 2) return 0;
  if (type <= 4) return type - 1;
  return std::nullopt;
}

std::optional<int> ParseSystemNumber(const QString& answer) {
  const auto number = MicroWholeNumber(answer);
  if (!number || *number < 0 || *number > 0xFFFF) return std::nullopt;
  return static_cast<int>(*number);
}

void StoreSystemNumber(int number) {
  // The [ftp] user name is written from the value read back out of the image, so the file always
  // matches the stored word.
  SetMicroValue("SystemNumber", static_cast<std::uint32_t>(number) & 0xFFFFu);
  WriteVarFil(QStringLiteral("ftp"), QStringLiteral("FtpUserName"), QString::number(MicroValue("SystemNumber")));
}

int FallbackSystemNumber() {
  const auto number = MicroWholeNumber(ReadVarFil(QStringLiteral("Program"), QStringLiteral("System"),
                                                  QStringLiteral("systemnumber")));
  // 0 counts as no number, the same as text does; so do negatives and anything above 65535.
  return number && *number > 0 && *number <= 0xFFFF ? static_cast<int>(*number) : 0;
}

void StoreMaxTimes(const QStringList& cells) {
  // Cells past the 30th are ignored. Outputs that have no cell keep their stored time.
  for (int o = 1; o <= kMaxTimeOutputs && o <= cells.size(); ++o) {
    const QString cell = cells[o - 1].trimmed();
    if (cell == QLatin1String("*")) {
      SetMicroValue("MaxRunTime", kNoMaxTime, o);
      continue;
    }
    // Compared as a number, so "10" and "9" both count as above 0.
    const auto number = MicroWholeNumber(cell);
    // Numbers above 65535 are stored as 0xFFFF, which is the same value "*" stores.
    if (number && *number > 0) SetMicroValue("MaxRunTime", static_cast<std::uint32_t>(std::min<long long>(*number, 0xFFFF)), o);
  }
}

QString MaxTimeCellText(int output) {
  const auto value = MicroValue("MaxRunTime", output);
  // Both 0 and 0xFFFF show "*", so a stored 0 saved again as "*" turns into 0xFFFF.
  return value == kNoMaxTime || value == 0 ? QStringLiteral("*") : QString::number(value);
}

void StoreStepNames(const QStringList& names) {
  for (int n = 1; n <= kSteps && n <= names.size(); ++n)
    SetMicroText("StepName", names[n - 1].left(14).leftJustified(14, QLatin1Char(' ')), n);
}

bool AppendPumpSpeedLine(int oldSpeed, int newSpeed) {
  QFile file(QDir(ErrorDir).filePath(QStringLiteral("PumpSpeed.txt")));
  // This must be checked before open, because opening with Append creates the file; after that the
  // header would never be written.
  const bool isNew = !file.exists();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
  QByteArray text;
  if (isNew) text += "DateTime;OldASpeed;NewASpeed;User\n";
  const QString user = ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString());
  text += QStringLiteral("%1;%2;%3;%4\n")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
              .arg(oldSpeed)
              .arg(newSpeed)
              .arg(user)
              .toLocal8Bit();
  // Returns true only when every byte is written. The line is written in the local 8-bit encoding.
  return file.write(text) == text.size();
}

void StoreDosingMode(bool silentMode, bool timeDosing) {
  SetMicroValue("DosingMode", silentMode ? 1 : 0, 0);
  SetMicroValue("DosingMode", timeDosing ? 1 : 0, 1);
}

bool TimeDosingOn() { return MicroValue("DosingMode", 1) != 0; }
bool SilentModeOn() { return MicroValue("DosingMode", 0) != 0; }

// Each timeout is saved before it is overwritten. The saved text ends with ';', so "150;150;...;"
// holds 14 values and a trailing empty item.
void SwitchMicroToTimeDosing() {
  const QString section = QStringLiteral("ZovMicro");
  QString kept;
  for (int p = 1; p <= kSetupProducts; ++p) {
    kept += QString::number(MicroValue("TimeoutPercent", p)) + QLatin1Char(';');
    SetMicroValue("TimeoutPercent", 100, p);
  }
  WriteVarFil(section, QStringLiteral("TimeOutValues"), kept);
  WriteVarFil(section, QStringLiteral("WaterTimeOutValues"), QString::number(MicroValue("WaterPulsTmeout")));
  SetMicroValue("WaterPulsTmeout", 10);
  AppendYearLog(QStringLiteral("ON"), QString(), QStringLiteral("silent_mode"));
  WriteVarFil(section, QStringLiteral("TimeOutCounter"), QStringLiteral("4"));
  SetMicroValue("DosingMode", 1, 1);
  // Must follow the writes above.
  MicroTimeDosingForced = true;
}

void SwitchMicroToVolumeDosing() {
  const QString section = QStringLiteral("ZovMicro");
  const QStringList kept = ReadVarFil(section, QStringLiteral("TimeOutValues"), QString()).split(QLatin1Char(';'));
  for (int p = 1; p <= kSetupProducts; ++p) {
    // A missing or short saved list leaves the remaining products with no value, and these fall
    // back to 150 below.
    const auto value = p <= kept.size() ? MicroWholeNumber(kept[p - 1]) : std::nullopt;
    // Only values from 101 to 255 are given back. A saved 100, which is what time dosing itself
    // stores, also turns into 150. For example, "120;abc" restores 120 for product 1 and 150 for
    // all the others.
    SetMicroValue("TimeoutPercent", value && *value >= 101 && *value <= 255 ? static_cast<std::uint32_t>(*value) : 150,
                  p);
  }
  // A missing key reads as "40". Any text that is not a number, or is outside 0..255, also stores
  // 40.
  const auto water = MicroWholeNumber(ReadVarFil(section, QStringLiteral("WaterTimeOutValues"), QStringLiteral("40")));
  SetMicroValue("WaterPulsTmeout", water && *water >= 0 && *water <= 255 ? static_cast<std::uint32_t>(*water) : 40);
  WriteVarFil(section, QStringLiteral("TimeOutCounter"), QStringLiteral("0"));
  AppendYearLog(QStringLiteral("OFF"), QString(), QStringLiteral("silent_mode"));
  SetMicroValue("DosingMode", 0, 1);
  MicroTimeDosingForced = false;
}

std::optional<std::uint32_t> ReadMicroA3() {
  std::uint8_t b4 = 0, b6 = 0;
  std::uint32_t value = 0;
  bool ok = false;
  // b4, b6 and the other selector bytes are not used; only the counter value is returned, as the
  // A3 reading.
  MCU4ReadSetSlaveInputCounter(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), 103, 0, 0, 0, b4, b6, value, ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<int> ReadMicroA4() {
  std::uint8_t mode = 0, b13 = 0, b12 = 0;
  QDateTime clock;
  std::uint16_t analogue = 0, w14 = 0, w16 = 0, w18 = 0, w20 = 0;
  bool ok = false;
  // The card's mode, clock and the other words of the reply are discarded; only the analogue word
  // is returned.
  MCU4SetDateTimeVOut(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), 0, mode, b13, b12, clock, analogue, w14,
                      w16, w18, w20, ok);
  if (!ok) return std::nullopt;
  return analogue;
}

QString A4LabelText(int raw, const QString& factor) {
  bool ok = false;
  // The factor is copied before replace(), which changes the string in place. For example, raw 250
  // with the factor "0,02" gives "250 Analog. 5.0 Bar".
  double f = QString(factor).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
  if (!ok) f = 0.01;
  return QStringLiteral("%1 Analog. %2 Bar").arg(raw).arg(raw * f, 0, 'f', 1);
}

namespace {

struct SetupRangeRow {
  std::string_view control;
  MicroControlRange range;
};

// The controls' own ranges; a field of one byte whose control reaches past 255 is held
// by the image's writer at 255.
constexpr SetupRangeRow kSetupRanges[] = {
    {"EmergencyStop", {0, 16}},
    {"OutPutWatervalveSpin", {1, 23}},
    {"OutPutAirvalveSpin", {1, 23}},
    {"ValveDelay", {5, 20}},
    {"PumpOutPutSpin", {1, 30}},
    {"InverterSpin1", {1, 30}},
    {"ComputerStopTimerSpinEdit", {20, 60}},
    {"PumpWaterTid", {2, 30}},
    {"StandardPrgSpinEdit", {1, 99}},
    {"EditAOutWater", {50, 255}},
    {"LowSpeedVolume", {50, 10000}},
    {"LowSpeedVOut", {0, 255}},
    {"InitCalProduct", {1, 30}},
    {"StartAir", {0, 255}},
    {"CounterInput1", {1, 16}},
    {"Grid1SpinEdit", {5, 99}},
    {"Grid2SpinEdit", {5, 99}},
    {"InverterSignal", {0, 255}},
    {"AudibleAlarmRepetionTimerSpin", {0, 255}},
    {"AudibleAlarmOutPutSpin", {0, 30}},
    {"PrepumpTime", {0, 255}},
    {"PreWaterPulses", {0, 255}},
    {"PreWaterTimer", {3, 15}},
    {"AudibleAlarmExtraoutput1", {0, 12}},
    {"PumpFlushTime", {5, 15}},
    {"DeCompressTim", {0, 5}},
    {"VeryLowSpeedValveReductionTimer", {0, 20}},
    {"HygieneProduktNr", {0, 14}},
    {"PumpeSlangeMaxTid", {30, 2000}},
    {"StartWaterThreshold", {0, 5000}},
    {"BlockFilterThreshold", {0, 5000}},
    {"BlockLineThreshold", {0, 5000}},
    {"PositionSignal", {0, 16}},
    {"EndOfLineSignal", {0, 20}},
    {"WaterCheckDelay1", {3, 10}},
    {"AudibleAlarmExtraFlash", {0, 12}},
    {"MaxDePressure", {0, 5000}},
    {"WaterPulsSec1", {0, 255}},
    {"WaterPulsTmeout", {10, 255}},
    {"VeryLowSpeedVolume", {25, 50}},
    {"VeryLowSpeedVOut", {22, 80}},
    {"VeryLowPumpcapacity", {10, 600}},
    {"CompressedAir", {0, 5000}},
    {"PumpTubeLeakage", {0, 16}},
    {"PumpInPosSpeed", {10, 255}},
    {"EkstraAudibleAlarmTimer1", {0, 600}},
    {"FlashLightTimer", {5, 600}},
};

}  // namespace

std::optional<MicroControlRange> MicroControlRangeOf(std::string_view control) {
  // This is a linear search by exact name, so the first row that matches wins.
  for (const SetupRangeRow& row : kSetupRanges)
    if (row.control == control) return row.range;
  return std::nullopt;
}

std::optional<QString> HeldInRange(const QString& text, int min, int max) {
  const auto value = MicroWholeNumber(text);
  // For example, "300" with a range of 0..255 gives "255", and "-3" gives the min.
  if (!value || (*value >= min && *value <= max)) return std::nullopt;
  return QString::number(std::clamp<long long>(*value, min, max));
}
