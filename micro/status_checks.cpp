// The second half of a status poll: the card's alarm bits for water, pressure and the
// pump tube, the analog pressure panel, the sensor signals, the flush water and the
// power and master-card indicators.
#include <QStringList>

#include <algorithm>

#include "core/global_settings.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "core/translation.h"
#include "mcu/mcu4_commands.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/pressure_samples.h"
#include "micro/status_common.h"
#include "micro/status_display.h"
#include "platform/clock.h"

#include <QLabel>

namespace {

using micro_status::Bar1;
using micro_status::ClearLatchBit;
using micro_status::kBubbleCheckFunction;
using micro_status::kBubbleCheckSlave;
using micro_status::kSignEmergency;
using micro_status::kSignHighLine;
using micro_status::kSignPump;
using micro_status::kSignWaterInit;
using micro_status::kSignWaterPressure;
using micro_status::Latch;
using micro_status::SetLastMessage;
using micro_status::SystemErrorLine;

// Bits of the page-0 alarm latch. Each is handled by one method below, which then clears it.
constexpr std::uint32_t kBitWaterAtStart = 1u << 0;
constexpr std::uint32_t kBitCompressedAir = 1u << 1;
constexpr std::uint32_t kBitWater = 1u << 3;
constexpr std::uint32_t kBitPumpTubeLeak = 1u << 4;
constexpr std::uint32_t kBitBubbleCheckPassed = 1u << 5;
constexpr std::uint32_t kBitRedButton = 1u << 6;
constexpr std::uint32_t kBitWaterCheckDelay = 1u << 14;
// The shortest gap between repeats of the high-line and end-of-line messages.
constexpr std::int64_t kRepeatMs = 30 * 1000;
// The time the master card may report an error before the alarm sounds again.
constexpr std::int64_t kMasterCardSilenceMs = 600 * 1000;
// After a flush-water alarm, this many quiet polls pass before the alarm can be raised again.
constexpr int kFlushWaterRepeat = 60;
// Once this many automatic restarts have been tried, StartUpWater arms no further countdown.
constexpr int kMaxRestartAttempts = 11;
// Written into a column's result byte when a water alarm hits that column.
constexpr std::uint8_t kWaterResultMark = 0xFC;

// Looks up the colour in the "Error" message colour table, using fallback when the number is not
// listed.
int ErrorColour(int number, int fallback = 255) { return ReadMsgColour(QStringLiteral("Error"), number, fallback); }
QString Num(std::uint32_t v) { return QString::number(v); }
bool MachineKnown(int m) { return m >= 1 && m <= TMicroSafety::kMaxMachines; }
// Products outside 1..14 give an empty name, so a line still builds when the snapshot's product is
// 0.
QString ProductNameOf(int p) { return p >= 1 && p <= 14 ? MicroProductName(p) : QString(); }

}  // namespace

// Builds the pulse line written to the system error log for water alarms, with the text of message
// 60 in the middle.
QString MicroWaterLine(int machine, int state, int product, std::uint32_t preWater, std::uint32_t counter) {
  return QStringLiteral("Machine :") + QString::number(machine) + QStringLiteral(" Status :") + QString::number(state) +
         QStringLiteral(" Active Product :") + ProductNameOf(product) + QStringLiteral(" Msg :") + MicroErrorText(60) +
         QStringLiteral(" Flashpulses :") + Num(preWater) + QStringLiteral(" CntPulses :") + Num(counter);
}

// Each latch handler runs only while its bit is set and clears that bit, so a bit the card sets
// again on a later poll is handled again. The last five calls run on every poll.
void TMicroStatusDisplay::Checks(const MicroStatusSnapshot& s) {
  if (Latch() & kBitRedButton) RedButton();
  if (Latch() & kBitPumpTubeLeak) PumpTubeLeakage();
  if (Latch() & kBitBubbleCheckPassed) BubbleCheckPassed(s);
  if (Latch() & kBitWater) WaterAlarm(s);
  if (Latch() & kBitWaterCheckDelay) WaterCheckDelay(s);
  if (Latch() & kBitCompressedAir) CompressedAir(s);
  StartUpWater(s);
  PressurePanel(s);
  SensorSignals(s);
  FlushWater(s);
  PowerAndMasterCard(s);
}

// Shows the Service page and makes it active before logging the red-button stop.
void TMicroStatusDisplay::RedButton() {
  screen_.SetControlVisible(QStringLiteral("Service"), true);
  screen_.ActivatePage(QStringLiteral("Service"));
  ClearLatchBit(kBitRedButton);
  SystemErrorLine(MicroErrorText(63) + QStringLiteral(";Stop system signal red button on from foil keyboard"));
}

void TMicroStatusDisplay::PumpTubeLeakage() {
  // Selector 0 asks the card for nothing, and the reply is not used here.
  MicroCardClockCommand(0);
  const QString detail = MicroDetail({Num(MicroValue("PumpTubeLeakage"))});
  SystemErrorLine(MicroErrorText(56) + QStringLiteral(" :") + detail);
  Message(true, Station(), true, detail, 1000, 56, ErrorColour(56));
  SetLastMessage(56, detail);
  screen_.SetSignVisible(kSignPump, true);
  screen_.SoundAlarm(true, true, 7);
  ClearLatchBit(kBitPumpTubeLeak);
  // Emergency handling in the status display also clears this flag.
  state_.PictureResetDone = false;
}

// Records "1;counter" under BubblesChkOk<m>. Bubbles writes "0;counter" under the same key when a
// hygiene stop is raised.
void TMicroStatusDisplay::BubbleCheckPassed(const MicroStatusSnapshot& s) {
  ClearLatchBit(kBitBubbleCheckPassed);
  const int m = s.ActiveMachine;
  std::uint8_t B4 = 0, B6 = 0;
  std::uint32_t counter = 0;
  bool ok = false;
  MCU4ReadSetSlaveInputCounter(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), kBubbleCheckSlave,
                               kBubbleCheckFunction, 0, 0, B4, B6, counter, ok);
  if (MachineKnown(m))
    WriteVarFil(micro_status::ZovMicro(), QStringLiteral("BubblesChkOk") + QString::number(m),
                QStringLiteral("1;") + Num(counter));
}

void TMicroStatusDisplay::WaterAlarm(const MicroStatusSnapshot& s) {
  const int m = s.ActiveMachine;
  // With analog pressure on, the alarm is reported as a pressure reading against the start
  // threshold.
  if (MicroValue("AnalogPressure1") != 0) {
    const int threshold = static_cast<int>(MicroValue("StartWaterThreshold"));
    int v = static_cast<int>(s.Measure & 0x7FFF);
    // A reading at or above the threshold is shown 20 below it. For example, threshold 300 and
    // reading 310 show as 280.
    if (v >= threshold) v = threshold - 20;
    const QString detail = MicroDetail({QString::number(threshold), QString::number(v), Bar1(v)});
    SetLastMessage(66, detail);
    Message(true, Station(), true, detail, 0, 66, ErrorColour(66));
    SystemErrorLine(MicroErrorText(66) + QStringLiteral(" :") + detail);
    // The bits of PressureWord from bit 10 upward, plus one, give the 1-based column. For example,
    // 0x0C00 gives column 4.
    const int column = (s.PressureWord >> 10) + 1;
    Message(false, m, true, MicroDetail({QString::number(column)}), 20, 61,
            ReadMsgColour(QStringLiteral("Event"), 61, 0xFF00FF));
    // A column above 24 has no result byte.
    if (MachineKnown(m) && column <= 24) SetMicroValue("ColumnResult", kWaterResultMark, m, column - 1);
  } else {
    // Without analog pressure, the message carries the product name and the expected and counted
    // pulses instead of a pressure.
    const QString detail =
        MicroDetail({ProductNameOf(s.ActiveProduct), Num(MicroValue("PreWaterPulses")), Num(s.CounterPulses)});
    SystemErrorLine(MicroWaterLine(m, s.ProcessState, s.ActiveProduct, MicroValue("PreWaterPulses"), s.CounterPulses));
    Message(true, m, true, detail, 20, 60, ErrorColour(60));
  }
  // The sign's keyword is set right after it is shown, and the sound follows, before the latch bit
  // is cleared.
  screen_.SetSignVisible(kSignWaterInit, true);
  screen_.SetSignKeyword(kSignWaterInit, QStringLiteral("Green"));
  screen_.SoundAlarm(true, true, 8);
  ClearLatchBit(kBitWater);
}

void TMicroStatusDisplay::WaterCheckDelay(const MicroStatusSnapshot& s) {
  SystemErrorLine(MicroErrorText(72));
  // With analog pressure on, the configured delay is shown with 30. Otherwise only 30 is shown.
  const QString detail = MicroValue("AnalogPressure1") != 0
                             ? MicroDetail({Num(MicroValue("WaterCheckDelay1")), QStringLiteral("30")})
                             : QStringLiteral("[(30)]");
  Message(true, s.ActiveMachine, false, detail, 0, 72, 0xFF0000);
  ClearLatchBit(kBitWaterCheckDelay);
}

void TMicroStatusDisplay::CompressedAir(const MicroStatusSnapshot& s) {
  const std::uint32_t limit = MicroValue("CompressedAir");
  // The reply to selector 0 is taken as the measured air and capped at the configured limit. A
  // card that does not answer gives 0.
  const std::uint32_t air = std::min<std::uint32_t>(MicroCardClockCommand(0), limit);
  Message(true, s.ActiveMachine, true, MicroDetail({Num(limit), Num(air)}), 5, 48, ErrorColour(48));
  ClearLatchBit(kBitCompressedAir);
}

// Without this bit, the water-pressure sign is hidden on every poll.
void TMicroStatusDisplay::StartUpWater(const MicroStatusSnapshot& s) {
  if ((Latch() & kBitWaterAtStart) == 0) {
    screen_.SetSignVisible(kSignWaterPressure, false);
    return;
  }
  const QString attempts = QString::number(state_.WaterRestartAttempts);
  // Bit 15 of Measure selects the pressure variant. The low 15 bits hold the reading.
  if ((s.Measure & 0x8000) != 0) {
    const int threshold = static_cast<int>(MicroValue("StartWaterThreshold"));
    // The reading is capped at the threshold, so the message never shows more than the threshold.
    const int v = std::min(static_cast<int>(s.Measure & 0x7FFF), threshold);
    const QString detail = MicroDetail({QString::number(threshold), QString::number(v), Bar1(v), attempts});
    SetLastMessage(64, detail);
    Message(true, Station(), true, detail, 20, 64, ErrorColour(64));
    screen_.SetSignText(kSignHighLine, TranslateText(QStringLiteral("Low water pressure")));
  } else {
    const QString detail = MicroDetail({Num(MicroValue("PreWaterPulses")), Num(s.WaterPulses), attempts});
    SetLastMessage(58, detail);
    Message(true, Station(), true, detail, 20, 58, ErrorColour(58));
  }
  screen_.SetSignVisible(kSignWaterPressure, true);
  screen_.SetControlEnabled(QStringLiteral("Reload HW data and do initial tests"), true);
  ClearLatchBit(kBitWaterAtStart);
  screen_.SoundAlarm(true, true, 10);
  // Arms the 10-poll countdown that AutoRestartAfterWaterFailure uses to restart the master card.
  // StartUpWaterTest resets both the countdown and the attempts.
  if (state_.WaterRestartAttempts < kMaxRestartAttempts) state_.WaterRestartCountdown = 10;
}

void TMicroStatusDisplay::PressurePanel(const MicroStatusSnapshot& s) {
  QLabel* panel = pressure_ != nullptr ? pressure_->Panel() : nullptr;
  if (panel == nullptr) return;
  // The low 10 bits of PressureWord are the raw pressure. The label shows it in bar with one
  // decimal, and the tooltip shows the raw value.
  const int raw = s.PressureWord & 0x3FF;
  panel->setText(Bar1(raw));
  panel->setToolTip(QString::number(raw));
  const int m = s.ActiveMachine;
  const std::uint32_t preWater = MicroValue("PreWaterPulses");
  // Bit 0 of SensorBits counts only when the hardware version and the pre-water pulses are
  // non-zero. It is reported on every poll while it stays set.
  if (MicroValue("HardwareVersion") != 0 && preWater != 0 && (s.SensorBits & 0x01) != 0) {
    const QString detail = MicroDetail({Num(preWater), Num(s.WaterPulses)});
    SystemErrorLine(MicroWaterLine(m, s.ProcessState, s.ActiveProduct, preWater, s.CounterPulses));
    Message(true, m, true, detail, 9, 73, ErrorColour(73, 0x8000));
    SetLastMessage(73, detail);
  }
  // Bit 4 is reported once, and then not again until X3Given is cleared.
  if ((s.SensorBits & 0x10) != 0 && !state_.X3Given) {
    const int limit = static_cast<int>(MicroValue("BlockFilterThreshold"));
    const int v = std::min(static_cast<int>(s.Measure & 0x7FFF), limit);
    const QString detail = MicroDetail({QString::number(limit), QString::number(v), Bar1(v)});
    SetLastMessage(68, detail);
    SystemErrorLine(MicroErrorText(68) + QStringLiteral(" X3:") + detail);
    Message(true, m, true, detail, 60, 68, ErrorColour(68));
    state_.X3Given = true;
  }
  // A poll without bit 5 restarts the count that limits the high-line sound.
  if ((s.SensorBits & 0x20) == 0) {
    state_.HighLineCount = 0;
    return;
  }
  const std::int64_t now = zov::TickMs();
  // While bit 5 stays set, the report repeats at most once every 30 s.
  if (now - state_.HighLineStart < kRepeatMs) return;
  const int limit = static_cast<int>(MicroValue("BlockLineThreshold"));
  const int v = std::min(static_cast<int>(s.Measure & 0x7FFF), limit);
  const QString detail = MicroDetail({QString::number(limit), QString::number(v), Bar1(v)});
  SetLastMessage(69, detail);
  SystemErrorLine(MicroErrorText(69) + QStringLiteral(" :") + detail);
  screen_.SetSignText(kSignHighLine, TranslateText(QStringLiteral("High line pressure")));
  Message(true, Station(), true, detail, 60, 69, ErrorColour(69));
  // Only the first three reports sound the alarm. The message and log line continue after that.
  if (state_.HighLineCount < 3) screen_.SoundAlarm(true, true, 11);
  state_.HighLineStart = now;
  ++state_.HighLineCount;
}

void TMicroStatusDisplay::SensorSignals(const MicroStatusSnapshot& s) {
  // Bit 6 counts only when a position-signal input is configured. It has no repeat guard.
  if (const std::uint32_t input = MicroValue("PositionSignal"); input != 0 && (s.SensorBits & 0x40) != 0) {
    SystemErrorLine(MicroErrorText(67) + QStringLiteral(" :") + Num(input));
    Message(true, Station(), false, MicroDetail({Num(input)}), 0, 67, ErrorColour(67));
  }
  const std::uint32_t endOfLine = MicroValue("EndOfLineSignal");
  // Bit 7 counts only when an end-of-line input is configured.
  if (endOfLine == 0 || (s.SensorBits & 0x80) == 0) return;
  const std::int64_t now = zov::TickMs();
  // While the signal stays set, the report repeats at most once every 30 s.
  if (now - state_.EndOfLineStart < kRepeatMs) return;
  const QString detail = MicroDetail({Num(endOfLine)});
  SetLastMessage(71, detail);
  SystemErrorLine(MicroErrorText(71) + QStringLiteral(" :") + Num(endOfLine));
  Message(true, Station(), true, detail, 9, 71, ErrorColour(71));
  screen_.SoundAlarm(true, true, 12);
  state_.EndOfLineStart = now;
}

void TMicroStatusDisplay::FlushWater(const MicroStatusSnapshot& s) {
  // The flush check is skipped while the test system is shown or the emergency sign is up.
  if (screen_.ControlVisible(QStringLiteral("Test-System")) || screen_.SignVisible(kSignEmergency)) return;
  // The card's firmware date string is compared as text with a fixed value, and cards at or below
  // it skip the check.
  if (MicroCardDate(MicroCard::TerminalMaster, 1, true) <= QStringLiteral("130411")) return;
  // Bit 2 set means there is nothing to report, and the repeat count stays where it is.
  if ((s.SensorBits & 0x04) != 0) return;
  // After an alarm the count runs from 1 to 61 over the following polls and then drops to 0. This
  // gives 60 quiet polls before the next alarm.
  if (state_.FlushWaterCount != 0) {
    if (++state_.FlushWaterCount > kFlushWaterRepeat) state_.FlushWaterCount = 0;
    return;
  }
  screen_.ShowProcessPageAtDefault();
  screen_.SetSignText(kSignHighLine, TranslateText(QStringLiteral("Flush water error")));
  screen_.SetSignVisible(kSignHighLine, true);
  screen_.SoundAlarm(true, true, 13);
  Message(true, s.ActiveMachine, false, QString(), 0, 64, ErrorColour(64));
  state_.FlushWaterCount = 1;
  screen_.SetSignKeyword(kSignHighLine, QStringLiteral("Green"));
}

void TMicroStatusDisplay::PowerAndMasterCard(const MicroStatusSnapshot& s) {
  if (s.PowerOk != 0) {
    screen_.SetIndicator(TMicroScreenOps::Indicator::Power, QStringLiteral("Button1"),
                         QStringLiteral("MCU-PCC :") + TranslateText(QStringLiteral("Power ok")));
  } else {
    screen_.SetIndicator(TMicroScreenOps::Indicator::Power, QStringLiteral("Button3"),
                         QStringLiteral("MCU-PCC :") + TranslateText(QStringLiteral("Power error")));
  }
  const std::int64_t now = zov::TickMs();
  // A working master card restarts the silence timer and takes down the high-line sign.
  if (s.TmcOk != 0) {
    screen_.SetIndicator(TMicroScreenOps::Indicator::MasterCard, QStringLiteral("Button1"),
                         QStringLiteral("MCU-TMC :") + TranslateText(QStringLiteral("OK")));
    state_.TmcOkTick = now;
    if (screen_.SignVisible(kSignHighLine)) screen_.SetSignVisible(kSignHighLine, false);
    return;
  }
  screen_.SetIndicator(TMicroScreenOps::Indicator::MasterCard, QStringLiteral("Button3"),
                       QStringLiteral("MCU-TMC :") + TranslateText(QStringLiteral("Error")));
  // While PageControl2 is visible the silence timer keeps restarting, so the alarm below cannot
  // fire.
  if (screen_.ControlVisible(QStringLiteral("PageControl2"))) state_.TmcOkTick = now;
  // Compared as text: every firmware date a card carries is below it.
  if (MicroCardDate(MicroCard::TerminalMaster, 1, true) < QStringLiteral("211513") &&
      now - state_.TmcOkTick >= kMasterCardSilenceMs) {
    screen_.SoundAlarm(true, true, 14);
    Message(true, Station(), true, QString(), 60, 65, ErrorColour(65));
    state_.TmcOkTick = now;
  }
}
