// The shared dosing steps of TBatteri: valve, water by counter, water flush, air and the
// leak check.
#include <QStringList>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "washer/dosing_thread.h"

namespace {

// Process-picture states of the steps: a water valve shows kWaterValveState (open), 6
// (seconds left) and 7 (seconds in all); the air valve 2, 8 and 9.
constexpr int kWaterSecondsLeftState = 6;
constexpr int kWaterSecondsState = 7;
constexpr int kAirValveState = 2;
constexpr int kAirSecondsLeftState = 8;
constexpr int kAirSecondsState = 9;

// Wait after a counted run is ended or a timed water output was accepted, before the valve is
// shown closed.
constexpr std::int64_t kRunEndPauseMs = 500;

const QString kDash = QStringLiteral("-");

// The pumps window's line of a step: eleven ';' fields.
QString StepPumpsLine(const QString& prefix, const QString& counter, const QString& third, const QString& pulses,
                      int seconds, int timeValue, int mcu, int output) {
  // Fields seven to nine are always "-"; third and pulses carry a pulse target or calibrated
  // pulses depending on the step, with "-" in the other.
  return QStringList{prefix,
                     counter,
                     third,
                     pulses,
                     QString::number(seconds),
                     QString::number(timeValue),
                     kDash,
                     kDash,
                     kDash,
                     QString::number(mcu),
                     QString::number(output)}
      .join(QLatin1Char(';'));
}

// The bracketed detail of error 16: card, counter ("-" when timed), output, picture
// element, the time sent with one decimal and the step's own number.
QString RefusedStepDetail(int mcu, const QString& counter, int output, int element, double time, int stepNumber) {
  // For card 2, counter "-", output 5, element 14, time 30 and step 4 the text reads " [(2)(-)(5)
  // (14) (30.0)(4)]".
  return QStringLiteral(" [(") + QString::number(mcu) + QStringLiteral(")(") + counter + QStringLiteral(")(") +
         QString::number(output) + QStringLiteral(") (") + QString::number(element) + QStringLiteral(") (") +
         FormatFixed(time, 0, 1) + QStringLiteral(")(") + QString::number(stepNumber) + QStringLiteral(")]");
}

// Read at each refusal, so a changed colour setting applies at once.
int ConfiguredStepErrorColour() { return ReadMsgColour(QStringLiteral("Error"), TBatteri::kMcuParameterError, 255); }

// Nine fields, matching the line LogWaterFlush builds.
const QString kWaterFlushHeader = QStringLiteral("Date;Time;Nr;CalPuls;RecPuls;Tim;UsedTim;Result;Group");

}  // namespace

// Shows the water valve open with its seconds, then returns false when output or seconds is 0.
// Otherwise counterFlag is set from whether calibrated pulses exist and the pumps window shows the
// run; RunValveStep and RunWaterFlush run the step only on true.
bool TBatteri::StartCalibratedValveStep(const PictureTarget& picture, int mcu, int valueA, int valueB, int output,
                                        int counter, bool& counterFlag, std::uint16_t calibratedPulses,
                                        std::uint16_t seconds, const QString& prefix) {
  ShowState(picture, kWaterValveState, 1);
  ShowState(picture, kWaterSecondsLeftState, seconds);
  ShowState(picture, kWaterSecondsState, seconds);
  const bool counted = calibratedPulses > 0;
  if (output == 0 || seconds == 0) {
    counterFlag = false;
    return false;
  }
  counterFlag = counted;
  // Washers pass 0 for valueB; the time value is seconds times 10 when counted, so 5 seconds gives
  // 50 with pulses and 5 without.
  Screen.ShowPumpRun(ListMachineNumber(picture.machine, picture.isWasher), static_cast<std::uint8_t>(mcu),
                     static_cast<std::uint8_t>(counter), valueA, picture.isWasher ? 0 : valueB, seconds,
                     StepPumpsLine(prefix, QString::number(counter), kDash, QString::number(calibratedPulses), seconds,
                                   counted ? seconds * 10 : seconds, mcu, output),
                     counted ? 1 : 0, 0);
  return true;
}

// Switches the output on for seconds through SettUtgangTid; when accepted, the picture counts
// down, else the refusal is reported with counter "-" and the caller's step number (2 valve or
// flush, 4 water, 7 air). Returns whether the card accepted.
bool TBatteri::RunTimedOutput(const PictureTarget& picture, int countdownState, int mcu, int output,
                              std::uint16_t seconds, int stepNumber) {
  bool ok = false;
  SettUtgangTid(mcu, output, seconds, ok);
  if (ok)
    CountDown(picture, countdownState, seconds);
  else
    HandleRefusedCommand(ListMachineNumber(picture.machine, picture.isWasher), mcu, ConfiguredStepErrorColour(),
                         RefusedStepDetail(mcu, kDash, output, picture.element, seconds, stepNumber));
  return ok;
}

void TBatteri::RunValveStep(int machine, int mcu, int valueA, int valueB, int output, int element, int counter,
                            bool& counterFlag, std::uint16_t calibratedPulses, std::uint16_t seconds,
                            const QString& prefix, bool& stepFailed, bool isWasher, int machineGroup) {
  // Washers show the step on their group's water element, other machines on the element passed in.
  const PictureTarget picture{isWasher, machine, isWasher ? WasherWaterElement(machineGroup) : element, machineGroup};
  stepFailed = false;
  if (!StartCalibratedValveStep(picture, mcu, valueA, valueB, output, counter, counterFlag, calibratedPulses, seconds,
                                prefix))
    return;
  if (counterFlag) {
    bool ok = false;
    // The run's time is seconds * 10 through CardTenths with kValvePulseLimit as the pulse limit;
    // the calibrated pulses decided counterFlag but are not sent.
    KjoerPumpe(mcu, output, counter, kValvePulseLimit, CardTenths(seconds * 10.0), 0, 0, 0, 0, 0, ok);
    if (ok) {
      CountDown(picture, kWaterSecondsLeftState, seconds);
      // A run the card has not ended by the end of the countdown is stopped by switching the
      // output off.
      if (!ReadRunStatus(mcu, counter, 0).ended) {
        bool offOk = false;
        SettUtgang(mcu, output, 0, offOk);
      }
    } else {
      // This refusal uses colour 255 instead of the configured error colour and reports step 1
      // with seconds * 10 as the time.
      HandleRefusedCommand(ListMachineNumber(machine, isWasher), mcu, 255,
                           RefusedStepDetail(mcu, QString::number(counter), output, picture.element, seconds * 10.0, 1));
    }
  } else {
    RunTimedOutput(picture, kWaterSecondsLeftState, mcu, output, seconds, 2);
  }
  // The valve is shown closed on every path that passed the start check.
  ShowState(picture, kWaterValveState, 0);
}

void TBatteri::RunWaterByCounter(int machine, int mcu, int valueA, int valueB, int output, int detailNumber,
                                 int counter, bool counterFlag, int errorNumber, std::uint16_t pulseTarget,
                                 std::uint16_t seconds, const QString& prefix, bool& waterMissing, bool isWasher,
                                 int machineGroup) {
  // On tunnels the picture element is the counter number, not a separate element.
  const PictureTarget picture{isWasher, machine, isWasher ? WasherWaterElement(machineGroup) : counter, machineGroup};
  ShowState(picture, kWaterValveState, 1);
  ShowState(picture, kWaterSecondsLeftState, seconds);
  // The total shown is 1.2 times the expected time: 10 seconds shows 12.
  ShowState(picture, kWaterSecondsState, static_cast<int>(std::nearbyint(seconds * 1.2)));
  waterMissing = false;
  // With no output or zero seconds nothing is sent and waterMissing stays false.
  if (output == 0 || seconds == 0) return;
  const int listMachine = ListMachineNumber(machine, isWasher);
  // Counting needs both a target and the caller's counterFlag; otherwise the output runs timed.
  const bool counted = pulseTarget > 0 && counterFlag;
  Screen.ShowPumpRun(listMachine, static_cast<std::uint8_t>(mcu), static_cast<std::uint8_t>(counter), valueA,
                     isWasher ? 0 : valueB, seconds,
                     StepPumpsLine(prefix, QString::number(counter), QString::number(pulseTarget), kDash, seconds,
                                   seconds * 10, mcu, output),
                     counted ? 1 : 0, 0);
  if (counted) {
    bool ok = false;
    // The card stops the water at 2.4 N seconds; N is what it should take.
    const double limit = seconds * 1.2 * 20;
    // For 10 seconds the limit is 240 before CardTenths, with kWaterPulseLimit rather than
    // pulseTarget as the card's pulse limit, so the poll below watches the target.
    KjoerPumpe(mcu, output, counter, kWaterPulseLimit, CardTenths(limit), 0, 0, 0, 0, 0, ok);
    if (ok) {
      // After the countdown the poll goes on once a second, lowering the shown seconds left while
      // they are above 0.
      int left = CountDown(picture, kWaterSecondsLeftState, seconds);
      RunStatus run;
      for (;;) {
        // The previous pulse count is passed back at each read.
        run = ReadRunStatus(mcu, counter, run.pulses);
        if (left > 0) ShowState(picture, kWaterSecondsLeftState, --left);
        // A run that ended at its pulse limit (a target above it) ends the poll too; only
        // the time limit judges the water.
        if (run.pulses >= pulseTarget || run.ended || IsTerminated()) break;
        Pause(1000);
      }
      // A run stopped by termination, or one that reached its pulses, is not reported.
      if (run.atTimeLimit && run.pulses < pulseTarget) {
        ReportMissingWater(machine, isWasher, listMachine, mcu, valueB, detailNumber, counter, errorNumber,
                           pulseTarget, seconds, prefix, run);
        waterMissing = true;
      }
    } else {
      HandleRefusedCommand(listMachine, mcu, ConfiguredStepErrorColour(),
                           RefusedStepDetail(mcu, QString::number(counter), output, picture.element, limit, 3));
    }
    // The run is always ended, also when its start seemed refused: a start whose echo
    // was lost would otherwise run on to its limit.
    bool endOk = false;
    KjoerPumpe(mcu, output, counter, 0, 0, 0, 0, 0, 0, 0, endOk);
    Pause(kRunEndPauseMs);
  } else if (RunTimedOutput(picture, kWaterSecondsLeftState, mcu, output, seconds, 4)) {
    Pause(kRunEndPauseMs);
  }
  ShowState(picture, kWaterValveState, 0);
}

// Counts the error for a known tunnel, writes an event with errorNumber's message and the run's
// tenths, pulses and target, and writes an efficiency record saying nothing was delivered.
void TBatteri::ReportMissingWater(int machine, bool isWasher, int listMachine, int mcu, int valueB, int detailNumber,
                                  int counter, int errorNumber, std::uint16_t pulseTarget, std::uint16_t seconds,
                                  const QString& prefix, const RunStatus& run) {
  const bool knownTunnel = !isWasher && machine >= 1 && machine <= kMaxTunnels;
  if (knownTunnel) ++TunnelDosingErrorCount[machine];
  // The name is looked up under "Counter" followed by card and counter: card 2, counter 3 gives
  // "Counter23"; a missing name leaves the last bracket empty.
  const QString counterName = ReadVarFil(QStringLiteral("CounterNames"),
                                         QStringLiteral("Counter") + QString::number(mcu) + QString::number(counter),
                                         QString());
  // The event gives the expected time as seconds * 10 beside the run's tenths, so 10 seconds is
  // written 100.
  WriteEventLine(true, listMachine, 255, errorNumber, QString::fromLatin1(MessageTableText(true, errorNumber)),
                 QStringLiteral(" [(") + prefix + QStringLiteral(") (") + QString::number(detailNumber) +
                     QStringLiteral(") (") + QString::number(counter) + QStringLiteral(") (") +
                     QString::number(run.tenths) + QStringLiteral(") (") + QString::number(seconds * 10) +
                     QStringLiteral(") ( ") + QString::number(run.pulses) + QStringLiteral(" ) ( ") +
                     QString::number(pulseTarget) + QStringLiteral(" )(") + counterName + QStringLiteral(")]"));
  EfficiencyRecord record;
  record.machine = static_cast<std::uint8_t>(RecordMachineNumber(machine, isWasher));
  // Washers in range record their cycle count plus one, and 1 otherwise; tunnels their count as it
  // is, and 0 otherwise. Only washers record valueB as the step.
  if (isWasher)
    record.cycle = machine >= 1 && machine <= kMaxWashers ? WasherCycles[machine].load() + 1 : 1;
  else
    record.cycle = knownTunnel ? TunnelCycleCount[machine].load() : 0;
  record.step = static_cast<std::uint8_t>(isWasher ? valueB : 0);
  record.kind = kDosingEfficiencyKind;
  record.consequence = kEfficiencyDeliveredNothing;
  record.message = QStringLiteral("Water missing");
  WriteEfficiencyRecord(record);
}

// Flushes water for a calibrated number of pulses within a time bound and logs each counted flush;
// without calibrated pulses the output runs timed like a valve step.
void TBatteri::RunWaterFlush(int machine, int mcu, int valueA, int valueB, int output, int element, int counter,
                             bool& counterFlag, std::uint16_t calibratedPulses, std::uint16_t seconds,
                             const QString& prefix, bool& outFlag, bool isWasher, int machineGroup) {
  const PictureTarget picture{isWasher, machine, isWasher ? WasherWaterElement(machineGroup) : element, machineGroup};
  outFlag = false;
  if (!StartCalibratedValveStep(picture, mcu, valueA, valueB, output, counter, counterFlag, calibratedPulses, seconds,
                                prefix))
    return;
  const int listMachine = ListMachineNumber(machine, isWasher);
  if (counterFlag) {
    // Whether the card took the run is not asked: the status polls tell what it did.
    bool started = false;
    // The card's time is twice what RunValveStep sends, seconds * 20.0 against seconds * 10.0,
    // with the calibrated pulses as the pulse limit.
    KjoerPumpe(mcu, output, counter, calibratedPulses, CardTenths(seconds * 20.0), 0, 0, 0, 0, 0, started);
    // startTick is taken before the countdown, so the logged used time covers the countdown and
    // the poll.
    const std::int64_t startTick = zov::TickMs();
    CountDown(picture, kWaterSecondsLeftState, seconds);
    // pollStart is separate from startTick so that the poll's time bound starts after the
    // countdown.
    const std::int64_t pollStart = zov::TickMs();
    RunStatus run;
    for (;;) {
      run = ReadRunStatus(mcu, counter, run.pulses);
      if (run.ended || IsTerminated() || TickElapsed(pollStart, seconds)) break;
      Pause(1000);
    }
    LogWaterFlush(listMachine, calibratedPulses, run, seconds, startTick, valueB, counter);
    // A run that still has not ended is stopped by switching the output off, after the log line.
    if (!run.ended) {
      bool offOk = false;
      SettUtgang(mcu, output, 0, offOk);
    }
  } else {
    RunTimedOutput(picture, kWaterSecondsLeftState, mcu, output, seconds, 2);
  }
  ShowState(picture, kWaterValveState, 0);
}

// Appends every counted flush to the week's log; only a flush that hit its time limit also goes to
// the year's error file and an event line.
void TBatteri::LogWaterFlush(int listMachine, std::uint16_t calibratedPulses, const RunStatus& run,
                             std::uint16_t seconds, std::int64_t startTick, int group, int counter) {
  const QDateTime now = zov::Now();
  const QString line =
      QStringList{DateText(now.date()),
                  TimeText(now.time()),
                  QString::number(listMachine),
                  QString::number(calibratedPulses),
                  QString::number(run.pulses),
                  QString::number(seconds),
                  QString::number(std::llround(std::nearbyint((zov::TickMs() - startTick) / 1000.0))),
                  BoolToText(run.pulses >= calibratedPulses),
                  QString::number(group)}
          .join(QLatin1Char(';'));
  AppendLogLine(ErrorDir + YearWeekText(now.date()) + QStringLiteral("_WaterFlush.Txt"), kWaterFlushHeader, line);
  if (!run.atTimeLimit) return;
  AppendLogLine(ErrorDir + QString::number(now.date().year()) + QStringLiteral("_ErrorWaterFlush.Txt"),
                kWaterFlushHeader, line);
  // The event reports the card's limit as 2 * seconds: 15 seconds shows 30.
  WriteEventLine(true, listMachine, 255, kWaterFlushTimeout, QString::fromLatin1(MessageTableText(true, kWaterFlushTimeout)),
                 QStringLiteral(" [(") + QString::number(counter) + QStringLiteral(") (") +
                     FormatFixed(2.0 * seconds, 0, 0) + QStringLiteral(") (") + QString::number(calibratedPulses) +
                     QStringLiteral(")(") + QString::number(run.pulses) + QStringLiteral(")(") +
                     QString::number(group) + QStringLiteral(")]"));
}

// Opens the air output for seconds on the air element without a counter; unlike the water steps
// only output is checked, so zero seconds still goes to the card.
void TBatteri::RunAirStep(int machine, int mcu, int valueA, int valueB, int output, int element,
                          std::uint16_t seconds, const QString& prefix, bool isWasher, int machineGroup) {
  const PictureTarget picture{isWasher, machine, isWasher ? WasherAirElement(machineGroup) : element, machineGroup};
  ShowState(picture, kAirValveState, 1);
  ShowState(picture, kAirSecondsLeftState, seconds);
  ShowState(picture, kAirSecondsState, seconds);
  if (output == 0) return;
  Screen.ShowPumpRun(ListMachineNumber(machine, isWasher), static_cast<std::uint8_t>(mcu), 0, valueA, isWasher ? 0 : valueB, seconds,
                     StepPumpsLine(prefix, kDash, kDash, kDash, seconds, seconds, mcu, output), 0, 0);
  RunTimedOutput(picture, kAirSecondsLeftState, mcu, output, seconds, 7);
  ShowState(picture, kAirValveState, 0);
}

// Runs the output against the counter for kLeakCheckTenths and returns the pulses counted until
// the card ends the run or the thread stops. A check that is off or refused returns 0, the same as
// a run with no pulses.
int TBatteri::RunLeakCheck(int mcu, int output, int counter, bool checkFlag) {
  if (!checkFlag) return 0;
  bool ok = false;
  KjoerPumpe(mcu, output, counter, kWaterPulseLimit, kLeakCheckTenths, 0, 0, 0, 0, 0, ok);
  if (!ok) return 0;
  RunStatus run;
  for (;;) {
    run = ReadRunStatus(mcu, counter, run.pulses);
    // Any end counts: a run that met its pulse limit never reaches its time limit.
    if (run.ended || IsTerminated()) break;
    Pause(1000);
  }
  return run.pulses;
}
