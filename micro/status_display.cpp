/*
 * Turns each status-poll snapshot into screen changes, messages and log lines. ShowStatus is the
 * entry point. It ignores polls until the screen is built and the snapshot is valid, does
 * housekeeping, drops snapshots naming an unknown machine while a process runs, and merges the
 * snapshot's alarm bits into the page-0 latch. It then calls a handler for each set latch bit in a
 * fixed order, with each handler clearing its own bit, and finishes with Checks and the process
 * picture. Counters and timers live in state_, which ResetState resets. Every message goes through
 * Message to the intake.
 */
#include "micro/status_display.h"

#include <QStringList>

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "mcu/mcu4_commands.h"
#include "mcu/analog_channels.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "micro/status_common.h"
#include "micro/process_picture.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "core/rights.h"

#include <QTextEdit>

namespace {

// Latch bits handled in this file. The remaining bits are handled by Checks.
constexpr std::uint32_t kBitColumnResult = 1u << 15;
constexpr std::uint32_t kBitDecompression = 1u << 13;
constexpr std::uint32_t kBitNetwork = 1u << 12;
constexpr std::uint32_t kBitBubbles = 1u << 8;
// How long a bubble alarm's product picture stays before it is restored.
constexpr std::int64_t kBubblePictureMs = 120 * 1000;
constexpr std::uint32_t kBitDosingReport = 1u << 9;
constexpr std::uint32_t kBitEmergencyReset = 1u << 11;
constexpr std::uint32_t kBitEmergency = 1u << 10;
constexpr std::uint32_t kBitStartWater = 1u << 7;
constexpr int kLastReportColumn = 24;
constexpr int kMaxMachine = 25;
// Results from 101 to 250, and 0, are recorded as 100.
constexpr int kResultCeilingFrom = 101;
constexpr int kResultCeilingTo = 250;
// The water-rate ceiling. Rates above 120 raise message 63.
constexpr int kMaxWaterRate = 120;

constexpr std::uint8_t kRestartMasterCard = 4;
constexpr std::uint16_t kCalibrationAlarmValue = 5;
// Polls the Clear Message control may stay visible before it is clicked automatically.
constexpr int kClearMessagePolls = 151;
constexpr int kBackToDefaultPolls = 1001;
constexpr int kYellow = 0xFFFF;
constexpr int kGreen = 0x8000;

using micro_status::Bar1;
using micro_status::kBubbleCheckFunction;
using micro_status::kBubbleCheckSlave;
using micro_status::kSignEmergency;
using micro_status::kSignHighLine;
using micro_status::SetLastMessage;
using micro_status::kSignWaterInit;
using micro_status::ClearLatchBit;
using micro_status::FlashLightSeconds;
using micro_status::Latch;
using micro_status::SystemErrorLine;

}  // namespace

// Wraps each value in parentheses inside brackets. {"a","b"} gives "[(a) (b)]", and an empty list
// gives "[()]".
QString MicroDetail(const QStringList& values) {
  return QStringLiteral("[(") + values.join(QStringLiteral(") (")) + QStringLiteral(")]");
}

TMicroStatusDisplay::TMicroStatusDisplay(TMicroMessageIntake& intake, TMicroSafety& safety, TMicroScreenOps& screen)
    : intake_(intake), safety_(safety), screen_(screen) {}

int TMicroStatusDisplay::Station() const { return MicroStationNumber(); }

// Stamps the message with the current time and passes it to the intake without any filtering here.
void TMicroStatusDisplay::Message(bool isError, int machine, bool show, const QString& detail, int seconds, int number,
                                  int colour) {
  MicroMessage m;
  m.isError = isError;
  m.machine = machine;
  m.show = show;
  m.time = zov::Now();
  m.detail = detail;
  m.seconds = seconds;
  m.number = number;
  m.colour = colour;
  intake_.TakeMessage(m);
}

// Restarts the master-card silence timer at reset time, so the first master-card alarm waits the
// full silence time.
void TMicroStatusDisplay::ResetState() {
  state_ = MicroStatusState{};
  state_.TmcOkTick = zov::TickMs();
}

void TMicroStatusDisplay::ShowStatus(MicroStatusSnapshot s) {
  if (!built_ || s.StatusValid == 0) return;
  Chores();
  const int machines = static_cast<int>(MicroValue("MachineCount"));
  // While no process runs (state 0), the machine number is not checked.
  if (s.ProcessState != 0 && (s.ActiveMachine < 1 || s.ActiveMachine > machines)) return;

  CalibrationGuard();
  CountButtons();
  // The active machine is published globally before any handler runs.
  MicroDosingMachine = s.ActiveMachine;
  // Merging with OR keeps a bit set until its handler clears it, even if a later snapshot no
  // longer carries it.
  if (s.AlarmBits != 0) SetMicroValue("AlarmLatch", Latch() | s.AlarmBits);
  // SaveRequest is a one-shot flag that is cleared as soon as the save is enabled.
  if (MicroValue("SaveRequest") != 0) {
    screen_.EnableMultivoltageSave();
    SetMicroValue("SaveRequest", 0);
  }
  PumpTubeService(s);
  ExtraAlarmTiming();
  DrumPipeCheck(s);
  if (Latch() & kBitBubbles) Bubbles(s);
  // After 120 s the bubble product's picture is set to 2. Setting -1 stops this from repeating,
  // and product 0 is never restored.
  if (state_.BubbleProduct >= 1 && zov::TickMs() - state_.BubbleStart >= kBubblePictureMs) {
    screen_.SetProductPicture(state_.BubbleProduct, 2);
    state_.BubbleProduct = -1;
  }
  if (Latch() & kBitDecompression) DecompressionPressure(s);
  Network();
  if (Latch() & kBitEmergencyReset) {
    screen_.SetSignVisible(kSignEmergency, false);
    screen_.SetSignVisible(kSignHighLine, false);
    ClearLatchBit(kBitEmergencyReset);
    state_.EmergencyRaised = 0;
    safety_.PurgeDosingQueue(true);
  }
  EmergencyAndLinePressure(s);
  if (Latch() & kBitDosingReport) {
    // Reports are dropped after four silent-mode timeouts and for report columns from 15 up, but
    // the bit is still cleared.
    if (state_.SilentModeCount < 4 && s.ReportColumn < 15) {
      DosingReport(s);
    } else {
      ClearLatchBit(kBitDosingReport);
    }
  }
  if (Latch() & kBitColumnResult) ColumnResult(s);
  if (Latch() & kBitStartWater) StartUpWaterTest(s);
  Checks(s);
  screen_.SetCheckingText(QString());
  if (picture_ != nullptr) picture_->ShowProcess(s);
}

void TMicroStatusDisplay::Chores() {
  if (screen_.SheetActive(QStringLiteral("MCU Control"))) screen_.SetCardDateTime(zov::Now());
  // A valid status means the line is answering, so a visible com error is taken down.
  if (screen_.ComErrorVisible()) {
    screen_.SetComErrorVisible(false);
    screen_.SetComErrorHelpContext(1);
    intake_.ShowComState(true);
  }
  CountMessageWindowDown();
  AutoRestartAfterWaterFailure();
}

void TMicroStatusDisplay::CountMessageWindowDown() {
  if (MessageForm == nullptr || !MessageForm->isVisible()) return;
  // The window title holds the remaining count and loses one each poll. A title that is not a
  // number reads 0 and closes the window at once.
  const int left = MessageForm->windowTitle().toInt() - 1;
  MessageForm->setWindowTitle(QString::number(left));
  if (left >= 1) return;
  screen_.SoundAlarm(false, true, 17);
  MessageForm->Memo1->clear();
  MessageForm->close();
  WriteVarFil(micro_status::ZovMicro(), QStringLiteral("ProdInfo4Msg"), QString());
  AnalogStopUntil();
}

void TMicroStatusDisplay::AutoRestartAfterWaterFailure() {
  // Acts only with AutoReflush on and a countdown armed by StartUpWater. At zero, the master card
  // is sent the restart selector.
  if (MicroValue("AutoReflush") == 0 || state_.WaterRestartCountdown < 1) return;
  if (--state_.WaterRestartCountdown > 0) return;
  MicroCardClockCommand(kRestartMasterCard);
  ++state_.WaterRestartAttempts;
}

void TMicroStatusDisplay::CalibrationGuard() {
  const int calibration = screen_.CalibrationState();
  // Nothing happens when calibration is idle or the FlowChart page is already active. Activating
  // that page below makes the rest run once each time the user leaves it.
  if (calibration < 1 || screen_.ActivePage() == QStringLiteral("FlowChart")) return;
  screen_.ActivatePage(QStringLiteral("FlowChart"));
  QString text;
  switch (calibration) {
    case 1: text = QStringLiteral("Calibrate preparing, do not close calibrate menu"); break;
    case 2: text = QStringLiteral("Calibrate of product, do not close calibrate menu"); break;
    case 3: text = QStringLiteral("Waiting for waterflush after calibrate, do not close calibrate menu"); break;
    case 5: text = QStringLiteral("Chart not updated, please update calibrated products"); break;
    default: text = QStringLiteral("Waterflushing after calibrate, do not close calibrate menu"); break;
  }
  if (calibration == 5) {
    zov::MessageBoxRequest box;
    box.caption = QStringLiteral("CAUTION !!!!!!!!");
    box.text = QStringLiteral("Do you really whant to leave calibrate menu\rbefore dosingcharts are updated");
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    // Yes ends calibration and logs a caution line. No keeps state 5, and the message below is
    // shown.
    if (zov::ShowBox(box) == zov::IdYes) {
      screen_.SetCalibrationState(0);
      AppendYearLog(QStringLiteral("CAUTION!!!;Product calibrated but Chart NOT updated;") + LogonName,
                    QStringLiteral("DateTime;ProductNo;Gram;Weight"), QStringLiteral("calibrationinfo"));
    }
  }
  // The state is read again because the dialog may have cleared it.
  if (screen_.CalibrationState() < 1) return;
  Message(false, Station(), false, TranslateText(text), 0, 0, 255);
  bool ok = false;
  // Drives the audible alarm output with the calibration value.
  MCU4SetSlaveRemoteOutput(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), 0,
                           static_cast<std::uint8_t>(MicroValue("AudibleAlarmOutPutSpin")), kCalibrationAlarmValue, ok);
}

void TMicroStatusDisplay::CountButtons() {
  // The count only grows while the control is visible and is not reset when the control is hidden.
  if (screen_.ControlVisible(QStringLiteral("Clear Message")) && ++state_.ClearMessageCount >= kClearMessagePolls) {
    state_.ClearMessageCount = 0;
    screen_.ClickControl(QStringLiteral("Clear Message"));
  }
  // While the window is not at its default width, the Default Width button is shown and clicked
  // after 1001 polls.
  if (!screen_.WindowAtDefault()) {
    screen_.SetControlVisible(QStringLiteral("Default Width"), true);
    if (++state_.DefaultWidthCount >= kBackToDefaultPolls) {
      state_.DefaultWidthCount = 0;
      screen_.ClickControl(QStringLiteral("Default Width"));
    }
  }
  // Users without admin rights are sent back to the Process page after 1001 polls on another page.
  if (screen_.ActivePage() != QStringLiteral("Process") && !AdminAccess &&
      ++state_.ProcessSheetCount >= kBackToDefaultPolls) {
    state_.ProcessSheetCount = 0;
    screen_.ActivatePage(QStringLiteral("Process"));
  }
}

void TMicroStatusDisplay::ExtraAlarmTiming() {
  const std::int64_t elapsed = zov::TickMs() - state_.ExtraAlarmStart;
  // -1 means waiting. Once the repetition timer in seconds has passed, the value becomes 0. A
  // positive value switches the extra alarm off after that many seconds.
  if (state_.ExtraAlarmSeconds == -1) {
    if (elapsed >= static_cast<std::int64_t>(MicroValue("AudibleAlarmRepetionTimerSpin")) * 1000)
      state_.ExtraAlarmSeconds = 0;
  } else if (state_.ExtraAlarmSeconds > 0 && elapsed >= static_cast<std::int64_t>(state_.ExtraAlarmSeconds) * 1000) {
    screen_.ExtraAlarm(false, 0, 1);
  }
}

std::uint16_t MicroCardClockCommand(std::uint8_t selector) {
  std::uint8_t mode = 0, B13 = 0, B12 = 0;
  // The card takes no time from this command; the lowest date the frame carries.
  QDateTime dateTime(QDate(2000, 1, 1), QTime(0, 0));
  std::uint16_t outputValue = 0, W14 = 0, W16 = 0, W18 = 0, W20 = 0;
  bool ok = false;
  MCU4SetDateTimeVOut(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), selector, mode, B13, B12, dateTime,
                      outputValue, W14, W16, W18, W20, ok);
  return ok ? outputValue : 0;
}

void TMicroStatusDisplay::EmergencyAndLinePressure(const MicroStatusSnapshot& s) {
  // An emergency bit takes precedence. Line pressure is checked only in polls without one.
  if (Latch() & kBitEmergency) {
    const QString detail = MicroDetail({QStringLiteral("4"), QStringLiteral("33"), QString::number(MicroValue("EmergencyStop"))});
    screen_.ShowProcessPageAtDefault();
    // The message is sent only while the sign is still hidden, so repeated emergency bits do not
    // duplicate it.
    if (!screen_.SignVisible(kSignEmergency))
      Message(true, Station(), false, detail, 0, 14, ReadMsgColour(QStringLiteral("Error"), 14, 255));
    SetLastMessage(14, detail);
    screen_.SetSignText(kSignEmergency, TranslateText(QStringLiteral("Emergency Stop")));
    screen_.SetSignVisible(kSignEmergency, true);
    state_.EmergencyRaised = 1;
    ClearLatchBit(kBitEmergency);
    state_.PictureResetDone = false;
    screen_.SoundAlarm(true, true, 2);
    AppendYearLog(QStringLiteral("Emergency button activated"), kMicroYearLogHeader, QStringLiteral("emergency"));
  } else if ((s.LineStatus & 0x80) != 0 && !screen_.SignVisible(kSignHighLine)) {
    const QString detail = MicroDetail({QString::number(MicroValue("HighPressure"))});
    Message(true, Station(), true, detail, 9, 15, ReadMsgColour(QStringLiteral("Error"), 15, 255));
    SetLastMessage(15, detail);
    screen_.SetSignText(kSignHighLine, TranslateText(QStringLiteral("High water pressure")));
    screen_.SetSignVisible(kSignHighLine, true);
    if (state_.ExtraAlarmSeconds != 0) screen_.ExtraAlarm(false, 0, 4);
  }
}

void TMicroStatusDisplay::StartUpWaterTest(const MicroStatusSnapshot& s) {
  const int m = s.ActiveMachine;
  if (MicroValue("AnalogPressure1") != 0) {
    const int limit = static_cast<int>(MicroValue("BlockFilterThreshold"));
    const int v = std::min(static_cast<int>(s.Measure & 0x7FFF), limit);
    // Bit 4 of SensorBits selects the blocked-filter alarm. Otherwise a plain event reports the
    // start pressure.
    if ((s.SensorBits & 0x10) != 0) {
      const QString detail = MicroDetail({QString::number(limit), QString::number(v), Bar1(v)});
      SystemErrorLine(MicroErrorText(68) + QStringLiteral(" X1:") + detail);
      Message(true, m, true, detail, 20, 68, ReadMsgColour(QStringLiteral("Error"), 68, 255));
      screen_.SoundAlarm(true, true, 6);
    } else {
      const QString detail =
          MicroDetail({QString::number(MicroValue("StartWaterThreshold")), QString::number(v), Bar1(v)});
      Message(false, Station(), false, detail, 0, 74, ReadMsgColour(QStringLiteral("Event"), 74, 0x8000));
    }
    safety_.PurgeDosingQueue(false);
  } else if (const std::uint32_t prepump = MicroValue("PrepumpTime"); prepump != 0) {
    // Integer division. 2500 pulses over a prepump time of 20 gives 125, which raises message 63.
    const std::uint32_t rate = s.WaterPulses / prepump;
    Message(false, Station(), false,
            MicroDetail({QString::number(MicroValue("PreWaterPulses") + MicroValue("PrepumpPulses")),
                         QString::number(s.WaterPulses), QString::number(rate)}),
            0, 71, ReadMsgColour(QStringLiteral("Event"), 71, 0x8000));
    if (rate >= 121) {
      const QString detail = MicroDetail({QString::number(rate), QString::number(kMaxWaterRate)});
      Message(true, Station(), true, detail, 20, 63, ReadMsgColour(QStringLiteral("Error"), 63, 255));
      SystemErrorLine(MicroErrorText(63) + QLatin1Char(';') + detail);
    }
  }
  // A completed start-up test ends any pending automatic restart and its attempt count.
  state_.WaterRestartCountdown = 0;
  state_.WaterRestartAttempts = 0;
  screen_.SetSignVisible(kSignHighLine, false);
  screen_.SetSignVisible(kSignWaterInit, false);
  ClearLatchBit(kBitStartWater);
  screen_.EnableServiceButtons(true);
  AnalogStopUntil();
  // Hygiene stop windows are released only when a hygiene product is configured.
  if (MicroValue("HygieneProduktNr") != 0) ReleaseHygieneStops();
}

void TMicroStatusDisplay::ReleaseHygieneStops() {
  const int machines = static_cast<int>(MicroValue("MachineCount"));
  for (int n = 1; n <= machines; ++n) {
    const QString key = QStringLiteral("HygineStop") + QString::number(n);
    const QStringList fields = ReadVarFil(micro_status::ZovMicro(), key, QString()).split(QLatin1Char(';'));
    // A field that is no number reads 0: no window is closed for it.
    const int m = fields.value(0).toInt();
    THygienestopForm* window = safety_.HygieneWindow(m);
    // Entries naming no machine, or a machine whose window is missing or already hidden, are
    // skipped.
    if (m < 1 || window == nullptr || !window->isVisible()) continue;
    window->close();
    Message(true, m, false, MicroDetail({QString::number(m), fields.value(1)}), 0, 46,
            ReadMsgColour(QStringLiteral("Error"), 46, 255));
    AppendYearLog(MicroErrorText(46) + QLatin1Char(';') + QString::number(m), kMicroYearLogHeader,
                  QStringLiteral("Hygine_removing"));
    // The key is emptied so each stop is closed and logged only once.
    WriteVarFil(micro_status::ZovMicro(), key, QString());
  }
}

void TMicroStatusDisplay::PumpTubeService(const MicroStatusSnapshot& s) {
  // Integer division in whole hours. For example, 7199 s counts as 1 h.
  const std::uint32_t hours = s.PumpSeconds / 3600;
  const std::uint32_t limit = MicroValue("PumpeSlangeMaxTid");
  // TubeServiceFlag makes the message and the count increase happen once, until the flag is
  // cleared.
  if (hours <= limit || MicroValue("TubeServiceFlag") != 0) return;
  SetMicroValue("TubeServiceFlag", 1);
  SetMicroValue("TubeServiceCount", MicroValue("TubeServiceCount") + 1);
  Message(true, Station(), false,
          MicroDetail({QString::number(hours), QString::number(limit), QString::number(MicroValue("TubeServiceCount"))}),
          0, 61, ReadMsgColour(QStringLiteral("Error"), 61, 255));
}

void TMicroStatusDisplay::DrumPipeCheck(const MicroStatusSnapshot& s) {
  for (int n = 1; n <= 14; ++n) {
    // Products whose grid column has width 0 are skipped.
    if (MicroValue("ProductGridColWidth", n) == 0) continue;
    const QString key = QStringLiteral("DrumPipeSignal") + QString::number(n);
    // Indexed by product number 1..14, so the array needs at least 15 entries.
    bool& reported = state_.DrumPipeReported[static_cast<std::size_t>(n)];
    // Bit n-1 of DrumPipeBits belongs to product n.
    if ((s.DrumPipeBits & (1u << (n - 1))) != 0) {
      WriteIniBool(QStringLiteral("VarFil"), micro_status::ZovMicro(), key, true);
      screen_.SetProductSignal(n, TranslateText(QStringLiteral("Out")), kYellow,
                               TranslateText(QStringLiteral("Product out, signal from drumpipe")));
      // The message and log line come once per run of the signal. The sign and flag are refreshed
      // on every poll.
      if (!reported) {
        const QString name = MicroProductName(n);
        Message(true, Station(), true, MicroDetail({name}), 9, 19, ReadMsgColour(QStringLiteral("Error"), 19, 0xFF0000));
        SystemErrorLine(MicroErrorText(19) + QStringLiteral(" [(") + name + QStringLiteral(")]"));
        reported = true;
      }
      if (state_.ExtraAlarmSeconds != 0) screen_.ExtraAlarm(false, FlashLightSeconds(), 2);
    } else {
      // The VarFil flag is written false only when the signal has just gone.
      if (reported) WriteIniBool(QStringLiteral("VarFil"), micro_status::ZovMicro(), key, false);
      reported = false;
      screen_.SetProductSignal(n, TranslateText(QStringLiteral("Ok")), kGreen,
                               TranslateText(QStringLiteral("Product present")));
    }
  }
}

void TMicroStatusDisplay::Bubbles(const MicroStatusSnapshot& s) {
  const int m = s.ActiveMachine;
  const bool machineKnown = m >= 1 && m <= kMaxMachine;
  // Bit 7 of BubbleAlarm raises a hygiene stop for the active machine.
  if ((s.BubbleAlarm & 0x80) != 0 && machineKnown) {
    safety_.ShowHygieneStop(m);
    WriteVarFil(micro_status::ZovMicro(), QStringLiteral("HygineStop") + QString::number(m),
                QString::number(m) + QLatin1Char(';') + QString::number(s.CounterPulses));
    screen_.ExtraAlarm(false, FlashLightSeconds(), 3);
    std::uint8_t B4 = 0, B6 = 0;
    std::uint32_t counter = 0;
    bool ok = false;
    MCU4ReadSetSlaveInputCounter(kMicroScreenTag, MicroComPort, MicroMasterCardAddress(), kBubbleCheckSlave,
                                 kBubbleCheckFunction, 0, 0, B4, B6, counter, ok);
    WriteVarFil(micro_status::ZovMicro(), QStringLiteral("BubblesChkOk") + QString::number(m),
                QStringLiteral("0;") + QString::number(counter));
  }
  // The low 7 bits give the product. Only products 1..14 get the picture and the signal.
  const int p = s.BubbleAlarm & 0x7F;
  const bool productKnown = p >= 1 && p <= 14;
  if (productKnown) {
    screen_.SetProductPicture(p, 4);
    screen_.SetProductSignal(p, TranslateText(QStringLiteral("Out")), -1, MicroErrorText(57));
  }
  // Stored even when the product is unknown, and the timer in ShowStatus then ignores it.
  state_.BubbleProduct = p;
  state_.BubbleStart = zov::TickMs();
  state_.LastBubblePulses = s.CounterPulses;
  if (MicroValue("BoubleAlarm") != 0) screen_.SoundAlarm(true, true, 1);
  const QString detail =
      MicroDetail({productKnown ? MicroProductName(p) : QString(), QString::number(MicroValue("Sensitive", p)),
                   QString::number(s.CounterPulses), QString::number(MicroValue("BubbleTreshold", p))});
  SystemErrorLine(MicroErrorText(57) + QLatin1Char(';') + detail);
  Message(true, m, false, detail, 0, 57, ReadMsgColour(QStringLiteral("Error"), 57, 255));
  ClearLatchBit(kBitBubbles);
}

void TMicroStatusDisplay::Network() {
  if (Latch() & kBitNetwork) {
    ClearLatchBit(kBitNetwork);
    screen_.EnableMultivoltageFrames(false);
    screen_.SetIndicator(TMicroScreenOps::Indicator::Network, QStringLiteral("Button3"),
                         QStringLiteral("MCU-TSC :") + TranslateText(QStringLiteral("Network failure")));
    state_.NetworkOk = 0;
    screen_.SetUpdateVersionListEnabled(false);
    return;
  }
  if (state_.NetworkOk != 0) return;
  screen_.EnableMultivoltageFrames(true);
  state_.NetworkOk = 1;
  screen_.SetIndicator(TMicroScreenOps::Indicator::Network, QStringLiteral("Button1"),
                       QStringLiteral("MCU-TSC :") + TranslateText(QStringLiteral("Network line ok")));
  screen_.SetUpdateVersionListEnabled(true);
}

void TMicroStatusDisplay::DecompressionPressure(const MicroStatusSnapshot& s) {
  const int limit = static_cast<int>(MicroValue("MaxDePressure"));
  const int v = std::min(static_cast<int>(s.Measure & 0x7FFF), limit);
  Message(true, s.ActiveMachine, true, MicroDetail({Bar1(limit), Bar1(v)}), 9, 74,
          ReadMsgColour(QStringLiteral("Error"), 74, 255));
  ClearLatchBit(kBitDecompression);
}

void TMicroStatusDisplay::DosingReport(const MicroStatusSnapshot& s) {
  ClearLatchBit(kBitDosingReport);
  // amount = Measure × PumpPulses / 100. For example, 50 and 400 give 200.
  const double amount = s.Measure * s.PumpPulses * 0.01;
  const QString speed = MicroIsZadav() ? QStringLiteral("50 or ") + screen_.LowSpeedLabel() : QStringLiteral("*");
  if (screen_.ControlChecked(QStringLiteral("Silent Mode"))) {
    if (s.Measure != 0) {
      state_.SilentModeCount = 0;
    } else if (++state_.SilentModeCount == 4) {
      screen_.SwitchToTimeDosing();
      WriteVarFil(micro_status::ZovMicro(), QStringLiteral("TimeOutCounter"), QString::number(state_.SilentModeCount));
      Message(true, s.ActiveMachine, false, QStringLiteral("[(3)]"), 0, 43, 255);
    }
  }
  // Column 0 names no product: there is no column before the first.
  const int product = s.ReportColumn >= 1 ? static_cast<int>(MicroValue("DosingColProdNo", s.ReportColumn - 1)) : 0;
  const QString name = product >= 1 && product <= 14 ? MicroProductName(product) : QString();
  const QString timeoutPercent = QString::number(MicroValue("TimeoutPercent", product));
  const QString amountText = QString::number(static_cast<long long>(amount));
  QString detail;
  int number = 0;
  int colour = 255;
  // When PumpTimer is below 101, message 70 is sent. The report counts as short when amount is
  // below half the pump pulses. For example, Measure 40 gives 0.4 × pulses, which is short.
  if (s.ReportColumn != 0 && s.PumpTimer < 101) {
    const bool isShort = amount * 2 < s.PumpPulses;
    colour = isShort ? 255 : 0x800080;
    detail = MicroDetail({name, QString::number(s.PumpTimer), QString::number(s.PumpTimeout),
                          QString::number(s.PumpPulses), amountText, speed, QString::number(product), timeoutPercent,
                          isShort ? QStringLiteral("True") : QStringLiteral("False")});
    number = 70;
  } else if (s.ReportColumn != 0) {
    detail = MicroDetail({QString::number(s.Measure) + QStringLiteral(" %"), name, QString::number(s.PumpTimer),
                          QString::number(s.PumpTimeout), QString::number(s.PumpPulses), amountText, speed,
                          QString::number(product), timeoutPercent});
    number = 62;
  } else {
    detail = QStringLiteral("Last product timeout number error:") + QString::number(s.ReportColumn);
  }
  SystemErrorLine(QString::number(number) + QLatin1Char(';') + detail);
  state_.LastResult = s.Measure;
  // The log line is always written, but the message is sent only for a non-zero Measure.
  if (s.Measure != 0) Message(true, s.ActiveMachine, false, detail, 0, number, colour);
}

void TMicroStatusDisplay::ColumnResult(const MicroStatusSnapshot& s) {
  // The column comes from LastActiveProduct in VarFil, not from the snapshot.
  const int c = ReadVarFilInt(micro_status::ZovMicro(), QStringLiteral("LastActiveProduct"), 0);
  const QDateTime now = zov::Now();
  // A date format with '/' would put folders into the name.
  AppendLogLine(ErrorDir + QStringLiteral("Resultat_") + MakeSafeFileName(DateText(now.date())) + QStringLiteral(".txt"),
                QStringLiteral("DatoTid;Column;Resultat"),
                DateTimeText(now) + QLatin1Char(';') + QString::number(c) + QLatin1Char(';') +
                    QString::number(s.ResultPercent));
  const int m = s.ActiveMachine;
  if (c >= 1 && c <= kLastReportColumn && m >= 1 && m <= kMaxMachine) {
    int r = s.ResultPercent;
    // For example, 180 becomes 100, 0 becomes 100, and 96 and 255 stay as they are.
    if ((r >= kResultCeilingFrom && r <= kResultCeilingTo) || r == 0) r = 100;
    SetMicroValue("ColumnResult", static_cast<std::uint32_t>(r), m, c - 1);
    if (s.ReportColumn >= 1 && s.ReportColumn <= kLastReportColumn) {
      // Writes into the row after the machine's processes so far today.
      const int row = static_cast<int>(MicroValue("ProcessesToday", m)) + 1;
      WriteIniRowField(QStringLiteral("Result"), QStringLiteral("machine") + QString::number(m), QString::number(row),
                       QString::number(r), s.ReportColumn);
    }
  }
  ClearLatchBit(kBitColumnResult);
  // Older card firmware, compared as text, and polls without water pulses skip the rate check.
  if (MicroCardDate(MicroCard::TerminalMaster, 1, true) < QStringLiteral("130227") || s.WaterPulses == 0) return;
  const int t = static_cast<int>(MicroValue("PreWaterTimer") + MicroValue("PrepumpTime"));
  if (t > 0) {
    // For example, 2600 pulses over t = 20 gives 130, which is above 120 and sounds the alarm.
    const double rate = static_cast<double>(s.WaterPulses) / t;
    if (rate <= kMaxWaterRate) return;
    const QString rateText = QString::number(static_cast<long long>(rate));
    const QString detail = MicroDetail({rateText, QString::number(kMaxWaterRate), rateText, QString::number(t)});
    Message(true, m, false, detail, 0, 63, ReadMsgColour(QStringLiteral("Error"), 63, 255));
    SystemErrorLine(MicroErrorText(63) + QLatin1Char(';') + detail);
    screen_.SoundAlarm(true, true, 5);
  } else {
    // A total time of 0 cannot give a rate, so a plain message is sent instead.
    Message(true, m, false, QStringLiteral("Pump flush timer is set to 0"), 0, 0, 255);
  }
}
