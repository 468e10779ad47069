// The pump run of one product in one dosing column: counted by a flow or stroke counter
// with a time limit as safety, or timed. A counted run that hit its time limit is judged
// here (too little product), recorded and reported; the caller decides on redosing from
// the column result and the missing and delivered pulses.
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "washer/dosing_thread.h"

namespace {

// Process-picture states of a pump: 4 running (1 started, 2 waiting for the card's end,
// 0 stopped), 10 tenths left, 11 the time limit, 12 pulses left or counted, 13 the
// pulses in all.
constexpr int kPumpRunningState = 4;
constexpr int kPumpTenthsState = 10;
constexpr int kPumpLimitState = 11;
constexpr int kPumpPulsesState = 12;
constexpr int kPumpCalibratedState = 13;

constexpr int kPumpStartTries = 5;
constexpr std::int64_t kPumpStartRetryMs = 500;
// The share of the calculated time after which the card's status is first asked.
constexpr double kPumpFirstPollShare = 0.95;

constexpr int kPumpProductMissingEvent = 18;
constexpr int kPumpNoPulsesEvent = 26;
constexpr int kPumpTooFewCheckPulsesEvent = 73;

constexpr int kPumpEfficiencyMessageLength = 30;


// Modes that open the washer's water valve beside the pump.
bool PumpModeWithWater(std::uint8_t mode) { return mode == 2 || mode == 4 || mode == 5 || mode == 7; }

QString PumpEventText(int number) {
  return QString::fromLatin1(MessageTableText(false, number));
}

// The bracketed values of a pump event: "[(a) (b) ... (z)]".
QString PumpEventDetail(const QStringList& values) {
  return QStringLiteral("[(") + values.join(QStringLiteral(") (")) + QStringLiteral(")]");
}

}  // namespace

struct TBatteri::PumpRun {
  int machine = 0;
  int mcu = 0;
  int stepCounter = 0;
  int dosingGroup = 0;
  int pumpOutput = 0;
  int waterValveOutput = 0;
  int column = 0;
  int counter = 0;
  std::uint8_t mode = 0;
  int efficiencyLimit = 0;
  std::uint16_t analogSpeed = 0;
  std::uint8_t speedValue = 0;
  std::uint16_t calibratedPulses = 0;
  std::uint16_t calculatedTime = 0;
  QString productName;
  int& timeoutCount;
  int& missingPulses;
  int& deliveredPulses;
  std::uint8_t& columnResult;
  bool isWasher = true;
  int productNumber = 0;
  int machineGroup = 0;
  int minimumPulsePercent = 0;

  // Worked out before the run.
  int listMachine = 0;
  double limit = 0;              // the time limit in tenths
  std::uint16_t cardLimit = 0;   // as the card takes it
  int pulseRate = 0;             // pulses per second, for the countdown
  std::uint8_t speedPercent = 100;
  PictureTarget pump{};
  PictureTarget waterValve{};
  bool showsWaterValve = false;
};

void TBatteri::RunPumpDosing(int machine, int mcu, int stepCounter, int dosingGroup, int pumpOutput,
                             int waterValveOutput, int column, int counter, std::uint8_t mode, int efficiencyLimit,
                             std::uint16_t analogSpeed, std::uint8_t speedValue, std::uint16_t calibratedPulses,
                             std::uint16_t /*unused*/, std::uint16_t calculatedTime, const QString& productName,
                             int& timeoutCount, int timeLimitPercent, int& missingPulses, int& deliveredPulses,
                             std::uint8_t& columnResult, bool isWasher, bool redosing, int productNumber,
                             int machineGroup, int minimumPulsePercent) {
  PumpRun run{machine,         mcu,          stepCounter,   dosingGroup,     pumpOutput,   waterValveOutput,
              column,          counter,      mode,          efficiencyLimit, analogSpeed,  speedValue,
              calibratedPulses, calculatedTime, productName, timeoutCount,   missingPulses, deliveredPulses,
              columnResult,    isWasher,     productNumber, machineGroup,    minimumPulsePercent};
  run.listMachine = ListMachineNumber(machine, isWasher);
  missingPulses = 0;

  // The time limit: twice the pump time of a pending redose, else a share of T that
  // grows with each run that hit its limit, up to the fourth.
  QString redosingRow;
  if (redosing)
    redosingRow = ReadVarFil(QStringLiteral("Extractor") + QString::number(run.listMachine),
                             QStringLiteral("Redosing") + QString::number(column), QString());
  const double t = calculatedTime;
  if (!redosingRow.isEmpty()) {
    run.limit = 2.0 * GetFieldFloat(redosingRow, 11);
  } else {
    const double share = timeLimitPercent / 100.0;
    run.limit = timeoutCount >= 1 && timeoutCount <= 4 ? t * share * timeoutCount + 1 : t * share;
  }
  run.cardLimit = CardTenths(run.limit);
  run.pulseRate = t > 0 ? static_cast<int>(std::nearbyint(calibratedPulses / (t * 0.1))) : 0;
  if (t > 0 && run.limit > 0)
    run.speedPercent = static_cast<std::uint8_t>(std::clamp(std::nearbyint(t / run.limit * 100), 0.0, 255.0));

  // The pump is its column's element on both pictures; the machine group places it.
  run.pump = PictureTarget{isWasher, machine, column, machineGroup};
  run.waterValve = PictureTarget{isWasher, machine, WasherWaterElement(machineGroup), machineGroup};
  run.showsWaterValve = PumpModeWithWater(mode);
  ShowState(run.pump, kPumpRunningState, 1);
  ShowState(run.pump, kPumpTenthsState, calculatedTime);
  ShowState(run.pump, kPumpLimitState, mode != 0 ? run.cardLimit : calculatedTime);
  ShowState(run.pump, kPumpPulsesState, calibratedPulses);
  ShowState(run.pump, kPumpCalibratedState, calibratedPulses);
  if (run.showsWaterValve) ShowState(run.waterValve, kWaterValveState, 1);

  const QString dash = QStringLiteral("-");
  const QString line =
      QStringList{productName,
                  QString::number(counter),
                  QString::number(calibratedPulses),
                  dash,
                  QString::number(calculatedTime),
                  QString::number(calculatedTime),
                  run.showsWaterValve ? FormatFixed(t * 0.1, 0, 0) : QStringLiteral("0"),
                  dash,
                  dash,
                  QString::number(mcu),
                  QString::number(pumpOutput)}
          .join(QLatin1Char(';'));
  Screen.ShowPumpRun(run.listMachine, static_cast<std::uint8_t>(mcu), static_cast<std::uint8_t>(counter),
                     stepCounter, isWasher ? 0 : dosingGroup, calculatedTime, line, mode > 0 ? 1 : 0, mode);

  if (CountedPumpMode(mode))
    RunCountedPump(run);
  else
    RunTimedPump(run);

  ShowState(run.pump, kPumpRunningState, 0);
  if (run.showsWaterValve) ShowState(run.waterValve, kWaterValveState, 0);
}

void TBatteri::RunCountedPump(PumpRun& run) {
  PumpRunRecord = LogTRecord{};
  PumpRunRecord.machine = static_cast<std::uint8_t>(RecordMachineNumber(run.machine, run.isWasher));
  PumpRunRecord.product = static_cast<std::uint8_t>(run.productNumber);
  PumpRunRecord.calculatedTime = run.calculatedTime;
  PumpRunRecord.timeout = run.cardLimit;

  bool ok = false;
  for (int attempt = 1;; ++attempt) {
    KjoerPumpe(run.mcu, run.pumpOutput, run.counter, run.calibratedPulses, run.cardLimit, 0, 0, run.analogSpeed,
               run.speedValue, run.speedPercent, ok);
    if (ok || attempt >= kPumpStartTries || !Pause(kPumpStartRetryMs)) break;
  }
  if (!ok) {
    HandleRefusedPumpRun(run, false);
    return;
  }

  // The card needs about T: look first shortly before, showing the countdown meanwhile.
  const std::int64_t start = zov::TickMs();
  int tenthsLeft = run.calculatedTime;
  int pulsesLeft = run.calibratedPulses;
  while (!TickElapsed(start, run.calculatedTime * kPumpFirstPollShare * 0.1) && !IsTerminated()) {
    Pause(1000);
    tenthsLeft -= 10;
    pulsesLeft -= run.pulseRate;
    ShowState(run.pump, kPumpTenthsState, tenthsLeft);
    ShowState(run.pump, kPumpPulsesState, pulsesLeft);
  }
  RunStatus status;
  for (;;) {
    status = ReadRunStatus(run.mcu, run.counter, status.pulses);
    // A card that no longer answers would never report the end: the washer would stay
    // dosing, and hold its turn, for as long as the card is gone.
    if (!status.ok) {
      HandleRefusedPumpRun(run, true);
      return;
    }
    ShowState(run.pump, kPumpPulsesState, status.pulses);
    if (status.ended || IsTerminated()) break;
    ShowState(run.pump, kPumpRunningState, 2);
    Pause(1000);
  }

  Pause(1000);
  PumpRunRecord.dosingTime = status.tenths;
  WriteLogTRecord(PumpRunRecord);

  if (status.ended && !status.atTimeLimit) {
    if (run.mode == 2 && run.waterValveOutput > 0) {
      bool offOk = false;
      SettUtgang(run.mcu, run.waterValveOutput, 0, offOk);
    }
    run.timeoutCount = 0;
    run.columnResult = kColumnComplete;
  } else if (status.atTimeLimit) {
    JudgeTimeLimitedRun(run, status);
  }
  // A run left by a stop request is not judged: nobody saw how it ended.
}

void TBatteri::JudgeTimeLimitedRun(PumpRun& run, const RunStatus& status) {
  ++run.timeoutCount;
  const QString counterName =
      ReadVarFil(QStringLiteral("CounterNames"),
                 QStringLiteral("Counter") + QString::number(run.mcu) + QString::number(run.counter), QString());
  const int counted = status.pulses;
  EfficiencyRecord record;
  record.kind = kDosingEfficiencyKind;

  if (run.minimumPulsePercent > 0) {
    const int minimum =
        static_cast<int>(std::nearbyint(run.calibratedPulses * static_cast<double>(run.minimumPulsePercent) / 100.0));
    if (counted < minimum) {
      ++run.timeoutCount;
      run.columnResult = kColumnRejected;
      WriteEventLine(false, run.listMachine, ReadMessageColor(), kPumpTooFewCheckPulsesEvent,
                     PumpEventText(kPumpTooFewCheckPulsesEvent),
                     PumpEventDetail({run.productName, QString::number(run.column), QString::number(run.counter),
                                      QString::number(counted), QString::number(minimum),
                                      QString::number(run.calculatedTime), QString::number(run.timeoutCount),
                                      counterName, QString::number(run.machineGroup)}));
    } else {
      run.timeoutCount = 0;
      run.columnResult = kColumnComplete;
    }
    AppendLogLine(ErrorDir + QStringLiteral("TimeOutInfo_") + WeekNumberText(zov::Now().date()) +
                      QStringLiteral(".txt"),
                  QStringLiteral("CalPulser;MinPulser"),
                  QString::number(counted) + QLatin1Char(';') + QString::number(minimum));
    record.kind = 0;
    record.consequence = 0;
    record.message = run.productName + QStringLiteral(" (0 %)");
  } else if (counted > 0) {
    // A calibration of 0 pulses counts as 1, so the share stays a number.
    const double calibrated = std::max<double>(run.calibratedPulses, 1.0);
    const double q = counted / calibrated * 100.0;
    WriteEventLine(false, run.listMachine, ReadMessageColor(), kPumpProductMissingEvent,
                   PumpEventText(kPumpProductMissingEvent),
                   PumpEventDetail({run.productName, QString::number(run.column), QString::number(run.counter),
                                    QString::number(counted),
                                    QString::number(run.calibratedPulses).rightJustified(4, QLatin1Char(' ')),
                                    FormatFixed(q, 0, 1) + QLatin1Char('%'), QString::number(run.calculatedTime),
                                    QString::number(run.cardLimit), QString::number(run.timeoutCount), counterName,
                                    QString::number(run.machineGroup), QString::number(run.efficiencyLimit)}));
    // More than calibrated can only come from a calibration of 0: all of it arrived.
    run.missingPulses = std::max(run.calibratedPulses - counted, 0);
    run.deliveredPulses = counted;
    run.columnResult = static_cast<std::uint8_t>(std::min(std::nearbyint(q), double{kColumnComplete}));
    record.consequence = run.efficiencyLimit > q ? kEfficiencyBelowLimit : kEfficiencyWithinLimit;
    record.message = run.productName + QStringLiteral(" (") + FormatFixed(q, 0, 0) + QStringLiteral("%)");
  } else {
    run.columnResult = kColumnNotDosed;
    WriteEventLine(false, run.listMachine, ReadMsgColour(QStringLiteral("Events"), kPumpNoPulsesEvent, 255),
                   kPumpNoPulsesEvent, PumpEventText(kPumpNoPulsesEvent),
                   PumpEventDetail({run.productName, QString::number(run.column), QString::number(run.counter),
                                    QString::number(run.timeoutCount), counterName}));
    record.consequence = kEfficiencyDeliveredNothing;
    record.message = run.productName + QStringLiteral(" (0 %)");
  }

  record.machine = static_cast<std::uint8_t>(RecordMachineNumber(run.machine, run.isWasher));
  if (run.isWasher)
    record.cycle = run.machine >= 1 && run.machine <= kMaxWashers ? WasherCycles[run.machine].load() : 0;
  else
    record.cycle = run.machine >= 1 && run.machine <= kMaxTunnels ? TunnelCycleCount[run.machine].load() : 0;
  record.step = static_cast<std::uint8_t>(run.isWasher ? run.dosingGroup : 0);
  record.message = record.message.left(kPumpEfficiencyMessageLength);
  WriteEfficiencyRecord(record);
}

void TBatteri::HandleRefusedPumpRun(PumpRun& run, bool started) {
  WaitForContact(run.mcu);
  if (started) {
    // Nobody knows what the card did while it was gone: the pump must not run on unseen.
    // Tried also after a stop, when the card may still be silent.
    bool offOk = false;
    SettUtgang(run.mcu, run.pumpOutput, 0, offOk);
    if (run.mode == 2 && run.waterValveOutput > 0) SettUtgang(run.mcu, run.waterValveOutput, 0, offOk);
  }
  // Nothing was dosed: the operator hears of it every time, not only after a stop, and
  // the column result stays as the caller set it.
  const QString machineSection =
      (run.isWasher ? QStringLiteral("Extractor") : QStringLiteral("Tunnel")) + QString::number(run.machine);
  HandleDosingError(run.mcu, run.mcu, 0, run.listMachine, -1, kMcuParameterError, 0, false, false, false, true,
                    !run.isWasher, machineSection,
                    QStringLiteral("4 [(") + QString::number(run.mcu) + QStringLiteral(")(") +
                        QString::number(run.counter) + QStringLiteral(")(") + QString::number(run.waterValveOutput) +
                        QStringLiteral(") (") + QString::number(run.column) + QStringLiteral(") (") +
                        FormatFixed(run.limit, 0, 1) + QStringLiteral(")(5)]"));
  const QDateTime now = zov::Now();
  AppendLogLine(ErrorDir + QStringLiteral("Error_in_RunPumpStatus") + QString::number(now.date().year()) +
                    QStringLiteral(".Txt"),
                QString(), DateTimeText(now) + QStringLiteral(";Error in RunPumpStatus;MCU=") + QString::number(run.mcu));
  Pause(5000);
}

void TBatteri::RunTimedPump(PumpRun& run) {
  ShowState(run.pump, kPumpTenthsState, run.calculatedTime);
  const double seconds = run.calculatedTime * 0.1;
  bool ok = false;
  SettUtgangTid(run.mcu, run.pumpOutput, seconds, ok);
  if (ok) {
    const std::int64_t start = zov::TickMs();
    int tenthsLeft = run.calculatedTime;
    while (!TickElapsed(start, seconds) && !IsTerminated()) {
      Pause(1000);
      tenthsLeft -= 10;
      ShowState(run.pump, kPumpTenthsState, tenthsLeft);
    }
    run.columnResult = kColumnComplete;
  } else {
    // Nothing ran: the caller's column result stands, as for a refused counted run.
    HandleRefusedCommand(run.listMachine, run.mcu, 255,
                         QStringLiteral(" [(") + QString::number(run.mcu) + QStringLiteral(")(-)(") +
                             QString::number(run.pumpOutput) + QStringLiteral(") (") + QString::number(run.column) +
                             QStringLiteral(") (") + FormatFixed(seconds, 0, 1) + QStringLiteral(")(6)]"));
  }
  ShowState(run.pump, kPumpTenthsState, 0);
}
