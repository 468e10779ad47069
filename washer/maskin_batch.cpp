// The batch of one dosing group: the group's columns with their recipe amounts, the turn in
// the dosing queue, then column by column the water, the product and the judging of what
// arrived (with the hygiene redosing hold), and at the end final water, control water,
// final air, the leak check and the closing valve. The queue turn, the group valve and the
// washer's active flag are given back on every way out.
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "washer/dosing_lookups.h"
#include "washer/dosing_queue.h"
#include "washer/maskin.h"
#include "washer/redosing_files.h"
#include "washer/setup_tables.h"

namespace {

// Status texts of the frame.
constexpr int kBatchNewDosingText = 6;
// Indexes into the translated status-text table; ShowDosingText shows the chosen text with a
// seconds count on the washer's frame.
constexpr int kBatchFinalWaterText = 7;
constexpr int kBatchFinalAirText = 8;
constexpr int kBatchReadyText = 9;
constexpr int kBatchGroupForwardText = 10;
constexpr int kBatchAutoDelayText = 30;
constexpr int kBatchClosingValveText = 40;
constexpr int kBatchIntermedWaterText = 51;
constexpr int kBatchControlWaterText = 52;
constexpr int kBatchDosingProductText = 73;

// Events and errors of the batch.
constexpr int kBatchResetEvent = 16;
// Event numbers go to WriteEvent with isError false; the error numbers from kBatchChartError on go
// to WriteEvent with isError true, to HandleDosingError or to the water steps as the error they
// raise.
constexpr int kBatchFailInCalculationEvent = 19;
constexpr int kBatchGroupForwardEvent = 20;
constexpr int kBatchDosingCalculationEvent = 31;
constexpr int kBatchProtocol31ProgramZeroEvent = 59;
constexpr int kBatchChartError = 4;
constexpr int kBatchMaxDosingErrors = 5;
constexpr int kBatchProductWeightError = 6;
constexpr int kBatchPumpCapacityError = 7;
constexpr int kBatchPreWaterMissingError = 11;
constexpr int kBatchTooFewPulsesError = 12;
constexpr int kBatchDosingLineError = 13;
constexpr int kBatchWaterLeakError = 33;

// Every HandleDosingError call of the batch passes this relay as its alarm relay.
constexpr int kBatchAlarmRelay = 22;
constexpr int kBatchRed = 255;
constexpr int kBatchGreen = 65280;
constexpr int kBatchBlue = 16711680;
constexpr int kBatchGrey = 0x808080;

// kBatchLastStepGroup is the highest group a recipe can hold (ReportGroupWithoutAmounts treats
// anything above it as a signal or decoding error); kBatchProgramEndGroup is written into
// Batch.dosingGroup by the special reset.
constexpr int kBatchProgramEndGroup = 16;
constexpr int kBatchLastStepGroup = 15;
// WasherRedosingState holds 0 when free, the held group (1..100) during a hygiene hold, and that
// group plus 100 once the operator released it, so any value of 101 or more means released.
constexpr int kBatchReleasedRedosing = 101;
constexpr int kBatchReleaseStep = 100;
// Column result codes in Batch.columnResults: 100 complete (powder queued), 254 pre-water missing,
// 255 not dosed; 255 is turned back to 0 once the column has been judged.
constexpr int kBatchColumnComplete = 100;
constexpr int kBatchPreWaterFailed = 254;
constexpr int kBatchNotDosed = 255;
// Type 10 with last signal 12 sends no group report when there are no amounts; type 10 with last
// signal 8 and "ResetSpecial" ends the cycle after dosing; type 7 group 8 is a reset group.
constexpr int kBatchSerialResetSignal = 12;
constexpr int kBatchSpecialResetSignal = 8;
constexpr int kBatchSpecialResetType = 10;
constexpr int kBatchFixedSignalsType = 7;
constexpr int kBatchFixedSignalsResetGroup = 8;
// The chart is looked up as column + 50 * (speed - 1): column 3 uses chart 3 at high speed, 53 at
// medium and 103 at very low.
constexpr int kBatchChartSpeedOffset = 50;
// A dosing valve on a card numbered 32 or more is switched as a timed output (TMCUtTid) rather
// than a plain output.
constexpr int kBatchMvcCardFrom = 32;
// A product weight below this is reported and replaced by 1.0; a capacity below 10 ml/min is
// reported and replaced by 1400.
constexpr double kBatchMinimumWeight = 0.025;
constexpr int kBatchMinimumCapacity = 10;
constexpr int kBatchSubstituteCapacity = 1400;

// Stop-relay release points of a column's field 23.
constexpr int kBatchReleaseAtFirstColumn = 0;
constexpr int kBatchReleaseAfterFinalAir = 1;
constexpr int kBatchReleaseAfterColumns = 2;

// Stop-relay reasons.
constexpr int kBatchQueueEntryReason = 3;
constexpr int kBatchFirstColumnReason = 4;
constexpr int kBatchAfterColumnsReason = 5;
constexpr int kBatchAfterControlWaterReason = 6;
constexpr int kBatchAfterFinalAirReason = 7;

// The picture's column marks.
constexpr int kBatchMarkRunningColumn = 1;
constexpr int kBatchClearColumnMarks = 2;
constexpr int kBatchClearCloseTimer = 3;
constexpr int kBatchCloseTimerLeft = 4;

// Pump modes: powder is not pumped; mode 7 runs no water.
constexpr int kBatchTimedMode = 0;
constexpr int kBatchPowderMode = 3;
constexpr int kBatchNoWaterMode = 7;
bool BatchModeRunsWater(int mode) { return mode != kBatchPowderMode && mode != kBatchNoWaterMode; }

// Card fields are 16-bit: 70000 seconds becomes 65535 and a negative count becomes 0.
std::uint16_t BatchCardSeconds(int seconds) { return static_cast<std::uint16_t>(std::clamp(seconds, 0, 65535)); }
std::uint16_t BatchCardPulses(int pulses) { return static_cast<std::uint16_t>(std::clamp(pulses, 0, 65535)); }
int BatchRounded(double value) { return static_cast<int>(std::nearbyint(value)); }

// Message-table text is taken as Latin-1 bytes.
QString BatchEventText(bool isError, int number) {
  return QString::fromLatin1(MessageTableText(isError, number));
}

}  // namespace

// What one batch carries from step to step.
struct TMaskin::BatchRun {
  // The group being dosed; taken again after an auto delay.
  int group = 0;
  // The dosing-queue group from ReadParaGroups, 1 when it gives none.
  int queueGroup = 1;
  // True when the operator released a hygiene hold; then only columns with a nonzero stored
  // timeout count are dosed again.
  bool releasedRedosing = false;
  // columns and amounts are index-aligned from the recipe; products is read per column at the
  // queue turn and may be shorter, which DoseColumn treats as product 0.
  std::vector<int> columns;
  std::vector<double> amounts;
  std::vector<int> products;
  // Set by the first column's missing pre-water; every later column is then skipped with an error,
  // and final water, control water and air do not run.
  bool preWaterFailed = false;
  // Set when JudgeColumn stops the washer; it keeps the stop relay held and blocks the approval of
  // hygiene columns for the rest of the batch.
  bool errorFlag = false;
  bool dosed = false;
  // Read by the leak check to decide whether its error stops the washer.
  int lastTimeoutCount = 0;  // the last column's count after its run
  // At least 1, from WasherMachineGroup.
  int machineGroup = 1;
  QString programName;  // read once at the queue turn
};

// Rounds T and clamps it to 16 bits: 123.6 tenths gives 124, 80000 gives 65535.
std::uint16_t TMaskin::DosingCalculation::Tenths() const {
  return static_cast<std::uint16_t>(std::clamp(BatchRounded(time), 0, 65535));
}

// ---------------------------------------------------------------------------- small steps

// The loop's last signal text stays: the reset events name it.
void TMaskin::ShowDosingText(int seconds, const QString& text) {
  Screen.ShowWasherDosingTime(Washer, seconds, text);
}

// Called between the batch's steps so pH and temperature supervision keep running while the washer
// doses.
void TMaskin::RunBathSteps() {
  RegulatePH();
  RunTemperatureStep();
}

// Lets go of the washer on the interface card; the ok result is not looked at.
void TMaskin::ReleaseStopRelay(int reason) {
  bool ok = false;
  SetStopRelay(settings_.interfaceMcu, ok, false, reason, settings_.stopRelay, Washer);
}

// The dosing line (field 13 on the card of field 14), an MVC card's timed output above 31.
void TMaskin::SwitchDosingLine(const WasherIORow& row, bool on) {
  // The timed form gets 0xFFFF for on and 0 for off; the plain output gets 1 or 0.
  bool ok = false;
  if (row.dosingValveMcu >= kBatchMvcCardFrom)
    TMCUtTid(row.dosingValveMcu, static_cast<std::uint8_t>(row.dosingValve), on ? 0xFFFF : 0, ok);
  else
    SettUtgang(row.dosingValveMcu, row.dosingValve, on ? 1 : 0, ok);
}

// Above group 15 a red event line is written and a message is queued to the service address;
// otherwise a green "group forward" event names the group and the dosing program.
void TMaskin::ReportGroupWithoutAmounts(int group) {
  if (group > kBatchLastStepGroup) {
    // A group the recipe cannot hold: the signal or the decoding is wrong.
    WriteEventLine(false, Washer, kBatchRed, 0, QString(),
                   QStringLiteral("[(Group error for washer ") + QString::number(group) + QStringLiteral(")]."));
    QueueOutboxMessage(QString::fromLatin1(kMakerServiceMailAddress),
                       QStringLiteral("Group error for washer") + QString::number(Washer) + QLatin1Char(' ') +
                           TranslatedEventText(kBatchProtocol31ProgramZeroEvent));
  } else {
    WriteEvent(false, kBatchGroupForwardEvent, kBatchGreen,
               QStringLiteral("[(") + QString::number(group) + QStringLiteral(") (") +
                   QString::number(Batch.dosingProgram) + QStringLiteral(")]."));
  }
}

// The reset event names the loop's last signal text, the washer's cycles and the kilo.
void TMaskin::WriteBatchResetEvent(int kilo) {
  // Cycles count as 0 for a washer number outside 1..kMaxWashers.
  const int cycles = WasherInRange() ? WasherCycles[Washer].load() : 0;
  WriteEvent(false, kBatchResetEvent, 0,
             lastStatusText_ + QStringLiteral(" [(") + QString::number(cycles) + QStringLiteral(") (") +
                 QString::number(kilo) + QStringLiteral(")]"));
}

// ---------------------------------------------------------------------------- the batch

void TMaskin::RunDosingBatch() {
  // Reads the group, waits out an auto delay, finds the group's columns and amounts, then doses
  // inside the washer's turn in the dosing queue; EndBatch runs on the normal and the exception
  // path.
  const TMaskinSettings& s = settings_;
  BatchRun run;
  run.group = Batch.dosingGroup;
  // A hold released through ReleaseWasherRedosing (state 101 or more) starts with a new cycle
  // start record.
  run.releasedRedosing = WasherInRange() && WasherRedosingState[Washer] >= kBatchReleasedRedosing;
  run.machineGroup = WasherInRange() ? std::max(1, WasherMachineGroup[Washer].load()) : 1;

  if (run.releasedRedosing) WriteCycleStartRecord();
  // The auto delay counts whole seconds; Pause returning false (the thread asked to stop) ends it
  // early. The group is read again afterwards.
  if (AutoDelay) {
    ShowDosingText(AutoDelaySeconds, TranslatedStatusText(kBatchAutoDelayText));
    for (int k = 0; k < AutoDelaySeconds; ++k) {
      if (!Pause(1000)) break;
      if (s.quaskelTempLog) WriteTempLogLine();
    }
    AutoDelay = false;
    run.group = Batch.dosingGroup;
  }

  // A ParaGroup error is only logged; the batch still goes on with queue group 1 when paraGroup is
  // 0 or less.
  const ParaGroups para = ReadParaGroups(Washer, run.group);
  if (para.paraGroupError)
    WriteEventLine(false, Washer, kBatchRed, 0, QStringLiteral("Error in ParaGroup:") + QString::number(para.paraGroup),
                   QString());
  run.queueGroup = para.paraGroup > 0 ? para.paraGroup : 1;
  const RecipeAmounts recipe = ReadRecipeAmounts(Washer, Batch.dosingProgram, para.columns);
  // No amounts for the group: no queue turn and no active flag; the group is reported (unless a
  // type-10 reset signal or a controller type), type 3 goes through CheckAutoDelay and the others
  // wait for the signals to go off.
  if (!recipe.any) {
    ShowStatus(TranslatedStatusText(kBatchGroupForwardText));
    const bool typeTenReset = s.washerType == kBatchSpecialResetType && LastSignal == kBatchSerialResetSignal;
    if (!typeTenReset && !s.SerialType()) ReportGroupWithoutAmounts(run.group);
    if (s.washerType == 3)
      CheckAutoDelay();
    else
      WaitSignalsOff();
    if (s.SerialType()) ControllerStep = 0;
    return;
  }
  run.columns = recipe.columns;
  run.amounts = recipe.amounts;

  // Set before the queue; EndBatch clears it on every way out, and the inner catch clears it if
  // EndBatch itself throws.
  if (WasherInRange()) WasherDosingActive[Washer] = true;
  ShowDosingText(60, TranslatedStatusText(kBatchNewDosingText));
  try {
    // The turn calls run the pH step each second of the wait and DoseGroup in the turn; the queued
    // callback holds the washer through its stop relay as soon as it joins the queue.
    DosingTurnCalls calls = QueueTurnCalls([this, &run] { DoseGroup(run); });
    calls.queued = [this] {
      bool ok = false;
      SetStopRelay(settings_.interfaceMcu, ok, true, kBatchQueueEntryReason, settings_.stopRelay, Washer);
    };
    run.dosed = DoseInQueueTurn(Washer, run.queueGroup, run.group, calls);
    // Special reset: the group becomes 16, the cycle ends and a new start record is written, the
    // reset event gets the kilo read before EndCycle, and counter girbauCounter + 4 is started
    // (with the default 6, counter 10).
    if (run.dosed && s.resetSpecial && s.washerType == kBatchSpecialResetType && LastSignal == kBatchSpecialResetSignal) {
      Batch.dosingGroup = kBatchProgramEndGroup;
      const int kilo = Batch.kilo;
      EndCycle();
      WriteCycleStartRecord();
      WriteBatchResetEvent(kilo);
      bool ok = false;
      StartTeller(s.interfaceMcu, s.girbauCounter + 4, 0, 0, ok);
    }
  } catch (...) {
    // The batch's end, then the thread's own end handling writes the fault.
    try {
      // The batch's end still runs for a fault so the group valve, the signal wait and the active
      // flag are handled.
      EndBatch(run);
    } catch (...) {
      if (WasherInRange()) WasherDosingActive[Washer] = false;
    }
    // Rethrows the original fault, not one from EndBatch.
    throw;
  }
  EndBatch(run);
}

// On every way out of a batch that joined the queue (the queue turn itself is given
// back by the queue call).
void TMaskin::EndBatch(const BatchRun&) {
  // The group valve opened by DoseGroup is switched off here when one is configured.
  const TMaskinSettings& s = settings_;
  if (s.groupValve > 0) {
    bool ok = false;
    SettUtgang(s.groupValveMcu, s.groupValve, 0, ok);
  }
  // A washer with a redosing state (held or released) goes through CheckAutoDelay instead of
  // waiting for its signals to go off.
  if (WasherInRange() && WasherRedosingState[Washer] != 0)
    CheckAutoDelay();
  else
    WaitSignalsOff();
  // A washer's own controller keeps asking for the group it last named; that request is
  // served now, and only a new one starts the next batch.
  if (s.SerialType()) ControllerStep = 0;
  ShowStatus(TranslatedStatusText(kBatchReadyText));
  if (WasherInRange()) WasherDosingActive[Washer] = false;
}

// The columns and the closing steps, in the washer's turn.
void TMaskin::DoseGroup(BatchRun& run) {
  const TMaskinSettings& s = settings_;
  // The step counter restarts with each dosed group and rises once per water, product or closing
  // step.
  StepCounter = 0;
  run.products = ReadRecipeProducts(Washer, run.columns);
  ReadOperatorProgram();
  run.programName = ReadProgramName(Washer, Batch.dosingProgram);
  // The group number itself is used as the event number, in blue, with the program name and kilo.
  WriteEvent(false, run.group, kBatchBlue, run.programName + QStringLiteral(" [(") + QString::number(Batch.kilo) +
                                          QStringLiteral(")]"));
  // Type 7 group 8 is a reset: it writes the reset event and stores 0 as the last group; any other
  // group is stored, and the value goes to VarFil.
  if (s.washerType == kBatchFixedSignalsType && run.group == kBatchFixedSignalsResetGroup) {
    WriteBatchResetEvent(Batch.kilo);
    Batch.lastDosingGroup = 0;
  } else {
    Batch.lastDosingGroup = run.group;
  }
  WriteVarFil(Section, QStringLiteral("LastDosingGroup"), QString::number(Batch.lastDosingGroup));

  if (s.groupValve > 0) {
    bool ok = false;
    SettUtgang(s.groupValveMcu, s.groupValve, 1, ok);
  }

  // The stop request is checked before each column; the columns run in recipe order.
  for (std::size_t i = 0; i < run.columns.size() && !IsTerminated(); ++i) DoseColumn(run, i);

  if (!IsTerminated()) {
    const WasherIORow last = ReadWasherIORow(Washer, run.columns.back());
    // With redosing in use but no redosing setup for this washer, any redosing state is dropped
    // before the release decision.
    if (s.redosingInUse && !HasRedosingSetup(Washer) && WasherInRange()) WasherRedosingState[Washer] = 0;
    const bool redosingPending = WasherInRange() && WasherRedosingState[Washer] != 0;
    // Release after the columns (field 23 = 2 of the last column) only without a stop error, a
    // pre-water failure or a pending redosing.
    if (!run.errorFlag && !run.preWaterFailed && !redosingPending && last.stopRelayRelease == kBatchReleaseAfterColumns)
      ReleaseStopRelay(kBatchAfterColumnsReason);
  }

  // Runs even when the thread was asked to stop, so the dosing line is closed.
  RunFinalSteps(run);
}

void TMaskin::DoseColumn(BatchRun& run, std::size_t index) {
  const TMaskinSettings& s = settings_;
  const int column = run.columns[index];
  const bool first = index == 0;
  // Column numbers start at 1; the result is written through this reference by the water and pump
  // steps.
  std::uint8_t& result = Batch.columnResults[static_cast<std::size_t>(column - 1)];

  ++StepCounter;
  WasherIORow row = ReadWasherIORow(Washer, column);
  const int mode = row.flowType;
  const int storedCount = row.timeoutCount;
  // storedCount is field 21 of the row and is written back when it changed; a timed column counts
  // 0, so it is never judged or held.
  int timeoutCount = mode == kBatchTimedMode ? 0 : row.timeoutCount;
  if (first && row.stopRelayRelease == kBatchReleaseAtFirstColumn) ReleaseStopRelay(kBatchFirstColumnReason);
  // Only the first column opens the dosing line (not for powder, and mode 7 marks the column
  // without switching the line); RunFinalSteps closes it with the last column's row.
  if (first && row.dosingValve > 0 && mode != kBatchPowderMode) {
    if (mode != kBatchNoWaterMode) SwitchDosingLine(row, true);
    Screen.ShowColumnProgress(0, run.queueGroup, Washer, kBatchMarkRunningColumn, 0);
  }

  WaitEmergencyStop();
  // An alternate water valve replaces the water valve for pre-water and dosing; the plain valve
  // then gets a water step after the product.
  const int waterValve = row.alternateWaterValve > 0 ? row.alternateWaterValve : row.waterValve;
  const int waterCounter = row.waterCounter;
  // Water steps count on the water counter when the column names a pulse count for them.
  const int waterPulses = waterCounter > 0 ? row.minimumWaterPulses : 0;

  // The first column's pre-water counts against the minimum pulses (0 for a timed pump); a missing
  // count marks the column 254 and fails the batch's remaining water and dosing.
  if (mode != kBatchNoWaterMode) {
    if (first) {
      ShowDosingText(row.preWater, TranslatedStatusText(kBatchControlWaterText));
      bool missing = false;
      // The pre-water of a group whose first column is a timed pump is only timed.
      const int target = mode == kBatchTimedMode ? 0 : row.minimumWaterPulses;
      RunWaterByCounter(Washer, row.mcu, StepCounter, 0, waterValve, column, waterCounter, waterCounter > 0,
                        kBatchPreWaterMissingError, BatchCardPulses(target), BatchCardSeconds(row.preWater),
                        QStringLiteral("Pre Water"), missing, true, run.machineGroup);
      if (missing) {
        result = kBatchPreWaterFailed;
        run.preWaterFailed = true;
      }
    } else if (row.preWater > 0) {
      ShowDosingText(row.preWater, TranslatedStatusText(kBatchIntermedWaterText));
      bool counted = false, failed = false;
      RunValveStep(Washer, row.mcu, StepCounter, 0, waterValve, 0, waterCounter, counted, BatchCardPulses(waterPulses),
                   BatchCardSeconds(row.preWater), QStringLiteral("Intermed water"), failed, true, run.machineGroup);
    }
  }

  RunBathSteps();
  if (s.quaskelTempLog) WriteTempLogLine();

  // A column is skipped when pre-water failed (each later column repeats the error) or in a
  // released redosing when its count is 0, which approved columns have since field 21 is reset to
  // 0 on approval.
  if (run.preWaterFailed || (run.releasedRedosing && timeoutCount == 0)) {
    if (!(run.releasedRedosing && timeoutCount == 0))
      HandleDosingError(s.interfaceMcu, s.alarmMcu, kBatchAlarmRelay, Washer, Batch.program, kBatchPreWaterMissingError, 0, true,
                        true, row.errorDosingUnit > 0, true, false, Section, QString());
    RunBathSteps();
    return;
  }

  // A product missing from the list is product 0.
  const int product = index < run.products.size() ? run.products[index] : 0;
  const QString productName = ReadProductName(product);
  const double weight = ReadProductWeight(product);
  const DosingCalculation calc = CalculateDosing(column, product, weight, run.amounts[index], row, timeoutCount);
  // With signal logging, one grey event line lists group, column, product, kilo, weight, T,
  // amount, capacity, pulses (dash for timed), volume and grams, plus speed value and speed with
  // an analog output.
  if (WasherInRange() && WasherSignalLogging[Washer]) {
    QString detail = QStringLiteral("[(") + QString::number(run.group) + QStringLiteral(") (") +
                     QString::number(column) + QStringLiteral(") (") + productName + QStringLiteral(") (") +
                     QString::number(Batch.kilo) + QStringLiteral(") (") + FormatFixed(weight, 0, 3) +
                     QStringLiteral(") (") + PlainNumberText(calc.time) + QStringLiteral(") (") +
                     FormatFixed(run.amounts[index], 0, 1) + QStringLiteral(") (") + QString::number(calc.capacity) +
                     QStringLiteral(") (") + (mode == kBatchTimedMode ? QStringLiteral("-") : QString::number(calc.pulses)) +
                     QStringLiteral(") (") + PlainNumberText(calc.volume) + QStringLiteral(") (") +
                     FormatFixed(Batch.kilo * run.amounts[index], 0, 0);
    if (row.analogOutput > 0)
      detail += QStringLiteral(") (") + QString::number(calc.speedValue) + QStringLiteral(") (") +
                QString::number(calc.speed) + QLatin1Char(')');
    else
      detail += QLatin1Char(')');
    WriteEvent(false, kBatchDosingCalculationEvent, kBatchGrey, detail);
  }
  int deliveredPulses = 0;
  // Pulses count on the product counter when one is set, else on the water counter.
  int counter = row.productCounter > 0 ? row.productCounter : row.waterCounter;
  // Powder is queued for its time in whole seconds and taken as complete: T of 125 tenths gives
  // 12.5, rounded to 12.
  if (mode == kBatchPowderMode) {
    AddPowderRequest(row.pumpOutput, waterValve, BatchRounded(calc.time * 0.1));
    result = kBatchColumnComplete;
  } else if (calc.chartMissing) {
    // No chart to count against: the column is not pumped rather than stopped after a
    // handful of pulses and taken for complete.
    result = kBatchNotDosed;
  } else {
    // A pumped column: the auxiliary output is on around the dose, and the product valve and the
    // pump only run when T rounds to at least one tenth.
    ++StepCounter;
    WaitEmergencyStop();
    bool ok = false;
    if (row.auxiliaryOutput > 0) SettUtgang(row.mcu, row.auxiliaryOutput, 1, ok);
    ShowDosingText(BatchRounded(calc.time * 0.1),
                   TranslatedStatusText(kBatchDosingProductText) + QLatin1Char(':') + productName);
    if (calc.Tenths() > 0) {
      if (row.productValve > 0) SettUtgang(row.mcu, row.productValve, 1, ok);
      int missingPulses = 0;
      const bool redosing = WasherInRange() && WasherRedosingState[Washer] > 0;
      RunPumpDosing(Washer, row.mcu, StepCounter, run.group, row.pumpOutput, waterValve, column, counter,
                    static_cast<std::uint8_t>(mode), row.efficiencyLimit, static_cast<std::uint16_t>(row.analogOutput),
                    static_cast<std::uint8_t>(calc.speedValue), BatchCardPulses(calc.pulses), 0, calc.Tenths(),
                    productName, timeoutCount, row.timeLimitPercent, missingPulses, deliveredPulses, result, true,
                    redosing, product, run.machineGroup, row.minimumPulsePercent);
      if (row.productValve > 0) SettUtgang(row.mcu, row.productValve, 0, ok);
    }
    if (row.auxiliaryOutput > 0) SettUtgang(row.mcu, row.auxiliaryOutput, 0, ok);
    RegulatePH();
  }
  // Kept for the leak check in RunFinalSteps.
  run.lastTimeoutCount = timeoutCount;

  // A hygiene column needs field 14 of the program row and the column's redosingAllowed both at 1
  // or more.
  const bool hygieneColumn =
      ReadWasherProgramRow(Washer, Batch.program).Field(14) >= 1 && row.redosingAllowed >= 1;
  // JudgeColumn runs only with a timeout count, and its errors happen even when the later terms
  // are false; the hold follows only when it stopped the washer on a hygiene column whose result
  // is at or below the efficiency limit or not dosed.
  if (timeoutCount > 0 && JudgeColumn(run, column, row, productName, timeoutCount) && s.redosingInUse &&
      hygieneColumn && (result <= row.efficiencyLimit || result == kBatchNotDosed))
    HoldForRedosing(run, column, row, calc, productName, timeoutCount, deliveredPulses, counter);

  // The count may have changed during the pump run and is stored back as field 21.
  if (timeoutCount != storedCount)
    WriteIniRowField(QStringLiteral("MachineIO"), Section, QString::number(column), QString::number(timeoutCount), 21);
  if (result == kBatchNotDosed) result = 0;

  // Approval: an "Approved" line, the column's redosing keys cleared and field 21 reset to 0; a
  // hygiene column after a stopping error in this batch is not approved, so a held column keeps
  // its line.
  if (s.redosingInUse && !(run.errorFlag && hygieneColumn)) {
    AppendRedosingFileLine(Washer, productName, run.programName, QStringLiteral("100%"),
                           TranslateText(QStringLiteral("Approved")));
    WriteVarFilKeys(Section, {{QStringLiteral("Redosing") + QString::number(column), QString()},
                              {QStringLiteral("TotalPulser") + QString::number(column), QString()}});
    WriteIniRowField(QStringLiteral("MachineIO"), Section, QString::number(column), QStringLiteral("0"), 21);
  }

  // When pre-water went through the alternate valve, the plain water valve flushes after the
  // product.
  if (BatchModeRunsWater(mode) && row.alternateWaterValve > 0 && !run.preWaterFailed) {
    ++StepCounter;
    bool counted = false, failed = false;
    RunValveStep(Washer, row.mcu, StepCounter, 0, row.waterValve, 0, waterCounter, counted,
                 BatchCardPulses(waterPulses), BatchCardSeconds(row.preWater), QStringLiteral("Intermed water"), failed,
                 true, run.machineGroup);
  }

  RunBathSteps();
}

// A column whose runs keep hitting their time limit. True when the error stopped
// the washer.
bool TMaskin::JudgeColumn(BatchRun& run, int column, const WasherIORow& row, const QString& productName,
                          int timeoutCount) {
  // dosingErrorLimit 1..20 stops the washer when the count reaches it or the result is below the
  // efficiency limit (limit 3, count 3: stop); 21..40 only warns from count limit - 20 (23 warns
  // from the third timeout); 0 or above 40 does nothing.
  const TMaskinSettings& s = settings_;
  const int maximum = row.dosingErrorLimit;
  const int result = Batch.columnResults[static_cast<std::size_t>(column - 1)];
  const QString detail = QStringLiteral("[(") + productName + QStringLiteral(") ( ") + QString::number(column) +
                         QStringLiteral(") (") + QString::number(timeoutCount) + QStringLiteral(") (") +
                         QString::number(maximum) + QStringLiteral(")]");
  if (maximum >= 1 && maximum <= 20 && (timeoutCount >= maximum || result < row.efficiencyLimit)) {
    run.errorFlag = true;
    HandleDosingError(s.interfaceMcu, s.alarmMcu, kBatchAlarmRelay, Washer, Batch.program, kBatchMaxDosingErrors, 0, true, true,
                      row.errorDosingUnit > 0, true, false, Section, detail);
    return true;
  }
  if (maximum >= 21 && maximum <= 40 && timeoutCount >= maximum - 20) {
    // The same error, with the stopping argument false.
    HandleDosingError(s.interfaceMcu, s.alarmMcu, kBatchAlarmRelay, Washer, Batch.program, kBatchMaxDosingErrors, 0, true, false,
                      row.errorDosingUnit > 0, true, false, Section, detail);
  }
  return false;
}

// The hygiene redosing hold: the washer stays held until the operator decides, and the
// column's row tells the re-dosing what is still missing.
void TMaskin::HoldForRedosing(BatchRun& run, int column, const WasherIORow& row, const DosingCalculation& calc,
                              const QString& productName, int timeoutCount, int deliveredPulses, int counter) {
  // The washer is held with the group number as its state until ReleaseWasherRedosing changes it.
  if (WasherInRange()) WasherRedosingState[Washer] = run.group;
  const QString key = QStringLiteral("Redosing") + QString::number(column);
  const QString totalKey = QStringLiteral("TotalPulser") + QString::number(column);
  const QString existing = ReadVarFil(Section, key, QString());
  // Field 13 of the stored line is the pulses delivered so far; this run's pulses are added.
  int accumulated = (existing.isEmpty() ? 0 : GetFieldInt(existing, 13)) + deliveredPulses;
  // The first hold stores this run's calibrated pulses as the total; later holds keep that total,
  // since a redosing run calculates fewer pulses.
  QString totalText = ReadVarFil(Section, totalKey, QString());
  if (totalText.isEmpty()) {
    totalText = QString::number(calc.pulses);
    WriteVarFil(Section, totalKey, totalText);
  }
  const int total = static_cast<int>(ParseFloatText(totalText));
  // Capped at the total: 300 of 1000 pulses gives 30 %, and field 22 then reduces the redosed
  // volume to 70 %.
  accumulated = std::min(accumulated, total);
  const double percentage = total > 0 && accumulated > 0 ? accumulated * 100.0 / total : 0.0;
  AppendRedosingFileLine(Washer, productName, run.programName, FormatFixed(percentage, 0, 1) + QLatin1Char('%'),
                         TranslateText(QStringLiteral("Not approved")));
  const double p = row.timeLimitPercent / 100.0;
  // The time limit: with timeLimitPercent 50, T of 200 tenths and count 2 it is 200 * 0.5 * 2 + 1
  // = 201; from count 5 on it is 100.
  const double limit = timeoutCount < 5 ? calc.time * p * timeoutCount + 1 : calc.time * p;
  const int result = Batch.columnResults[static_cast<std::size_t>(column - 1)];
  const QStringList fields{QString::number(Washer),
                           QString::number(row.mcu),
                           QString::number(StepCounter),
                           QString::number(run.group),
                           QString::number(row.pumpOutput),
                           QString::number(row.alternateWaterValve > 0 ? row.alternateWaterValve : row.waterValve),
                           QString::number(row.finalAir),
                           QString::number(column),
                           QString::number(counter),
                           QString::number(row.efficiencyLimit),
                           QString::number(BatchRounded(calc.time)),
                           QString::number(calc.pulses),
                           QString::number(accumulated),
                           FormatFixed((100.0 - percentage) * calc.time / 100.0, 0, 0),
                           FormatFixed(result, 0, 1),
                           QString::number(row.minimumWaterPulses),
                           QString::number(row.preWater),
                           QString::number(row.finalAir),
                           QString::number(row.finalWater),
                           productName,
                           run.programName,
                           FormatFixed(percentage, 0, 1),
                           FormatFixed(limit, 0, 0)};
  // Fields are joined with ';' and end with one; CalculateDosing reads field 22 and this method
  // reads field 13 back.
  WriteVarFil(Section, key, fields.join(QLatin1Char(';')) + QLatin1Char(';'));
}

// After the columns, with the fields of the last column. A thread asked to stop starts
// no more water or air, but still closes the dosing line it opened.
void TMaskin::RunFinalSteps(BatchRun& run) {
  // Uses the last column's row for every closing step; powder and mode 7 run no water or air.
  const TMaskinSettings& s = settings_;
  const int lastColumn = run.columns.back();
  const WasherIORow row = ReadWasherIORow(Washer, lastColumn);
  const int mode = row.flowType;
  const int waterValve = row.alternateWaterValve > 0 ? row.alternateWaterValve : row.waterValve;
  const int waterCounter = row.waterCounter;
  const int waterPulses = waterCounter > 0 ? row.minimumWaterPulses : 0;
  const bool redosingPending = WasherInRange() && WasherRedosingState[Washer] != 0;
  bool ok = false;

  if (!IsTerminated()) {
    // Final water.
    ++StepCounter;
    const int finalSeconds = row.FinalWaterSeconds();
    ShowDosingText(finalSeconds, TranslatedStatusText(kBatchFinalWaterText));
    if (row.productValve > 0) SettUtgang(row.mcu, row.pumpOutput, 1, ok);
    if (BatchModeRunsWater(mode) && !run.preWaterFailed) {
      // With "WaterPulsesSec" set, final water is a counted flush of rate times seconds (5 per
      // second for 20 s gives 100 pulses); otherwise a valve step against the minimum pulses.
      const int pulsesPerSecond = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("WaterPulsesSec"), 0);
      bool counted = false, flag = false;
      if (pulsesPerSecond > 0)
        RunWaterFlush(Washer, row.mcu, StepCounter, run.group, waterValve, 0, waterCounter, counted,
                      BatchCardPulses(pulsesPerSecond * finalSeconds), BatchCardSeconds(finalSeconds),
                      QStringLiteral("Final Water"), flag, true, run.machineGroup);
      else
        RunValveStep(Washer, row.mcu, StepCounter, 0, waterValve, 0, waterCounter, counted, BatchCardPulses(waterPulses),
                     BatchCardSeconds(finalSeconds), QStringLiteral("Final Water"), flag, true, run.machineGroup);
    }
    if (row.productValve > 0) SettUtgang(row.mcu, row.pumpOutput, 0, ok);
    RunBathSteps();

    // Control water.
    ++StepCounter;
    // Control water (default 10 s) only runs when the column names minimum pulses; without them
    // the frame shows the final water text.
    const int controlSeconds = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ControlWaterWashers"), 10);
    const QString controlText =
        TranslatedStatusText(row.minimumWaterPulses == 0 ? kBatchFinalWaterText : kBatchControlWaterText);
    ShowDosingText(controlSeconds, controlText);
    if (controlSeconds > 0 && BatchModeRunsWater(mode) && row.minimumWaterPulses > 0 && !run.preWaterFailed) {
      bool missing = false;
      RunWaterByCounter(Washer, row.mcu, StepCounter, 0, waterValve, lastColumn, waterCounter, waterCounter > 0,
                        kBatchDosingLineError, BatchCardPulses(row.minimumWaterPulses), BatchCardSeconds(controlSeconds),
                        QStringLiteral("Control water"), missing, true, run.machineGroup);
    }
    // Field 23 above 2 releases here, under the same conditions as the other release points.
    if (!run.errorFlag && !run.preWaterFailed && !redosingPending && row.stopRelayRelease > kBatchReleaseAfterColumns)
      ReleaseStopRelay(kBatchAfterControlWaterReason);
    // A pre-water failure is reported once more here as too few pulses.
    if (run.preWaterFailed)
      HandleDosingError(s.interfaceMcu, s.alarmMcu, kBatchAlarmRelay, Washer, Batch.program, kBatchTooFewPulsesError, 0, true,
                        true, row.errorDosingUnit > 0, true, false, Section, QString());

    // Final air.
    ++StepCounter;
    ShowDosingText(row.finalAir, TranslatedStatusText(kBatchFinalAirText));
    if (BatchModeRunsWater(mode) && row.finalAir > 0 && !run.preWaterFailed)
      RunAirStep(Washer, row.mcu, StepCounter, 0, row.airValve, 0, BatchCardSeconds(row.finalAir),
                 QStringLiteral("Final Air"), true, run.machineGroup);
    // Field 23 = 1 releases after final air.
    if (!run.errorFlag && !run.preWaterFailed && !redosingPending && row.stopRelayRelease == kBatchReleaseAfterFinalAir)
      ReleaseStopRelay(kBatchAfterFinalAirReason);

    // Leak check.
    const int leakLimit = WaterFlushCheckLimit;
    // The leak check needs a limit, an air valve and a pump mode 1..6; its error stops the washer
    // only when the last column's count reached its error limit.
    if (leakLimit > 0 && row.airValve > 0 && mode >= 1 && mode <= 6) {
      const int pulses = RunLeakCheck(row.mcu, row.airValve, waterCounter, true);
      if (pulses > leakLimit) {
        WriteEvent(true, kBatchWaterLeakError, kBatchRed,
                   QStringLiteral("[(") + QString::number(row.mcu) + QStringLiteral(")(") + QString::number(waterCounter) +
                       QStringLiteral(") (") + QString::number(waterValve) + QStringLiteral(") (") +
                       QString::number(pulses) + QStringLiteral(")]"));
        HandleDosingError(s.interfaceMcu, s.alarmMcu, kBatchAlarmRelay, Washer, Batch.program, kBatchMaxDosingErrors, 0, true,
                          run.lastTimeoutCount >= row.dosingErrorLimit, row.errorDosingUnit > 0, true, false, Section,
                          QString());
      }
    }
  }

  // Closing valve.
  const int closeSeconds = s.valveCloseTimer;
  // The close timer runs even for a stopped thread; Pause returning false ends the count early.
  ShowDosingText(closeSeconds, TranslatedStatusText(kBatchClosingValveText));
  for (int left = closeSeconds; left > 0; --left) {
    Screen.ShowColumnProgress(0, run.queueGroup, Washer, kBatchCloseTimerLeft, left);
    if (!Pause(1000)) break;
  }
  // The dosing line is closed by the last column's mode and valve, and the column marks are
  // cleared.
  if (mode != kBatchPowderMode && row.dosingValve > 0) {
    SwitchDosingLine(row, false);
    Screen.ShowColumnProgress(0, run.queueGroup, Washer, kBatchClearCloseTimer, 0);
    Screen.ShowColumnProgress(0, run.queueGroup, Washer, kBatchClearColumnMarks, 0);
  }
}

// ---------------------------------------------------------------------------- calculation

TMaskin::DosingCalculation TMaskin::CalculateDosing(int column, int product, double weight, double amount,
                                                    const WasherIORow& row, int timeoutCount) {
  // Volume is grams per kilo times kilo over specific weight: 5 g/kg for 40 kilo at 1.25 gives 160
  // ml.
  DosingCalculation c;
  const int kilo = Batch.kilo;
  if (weight < kBatchMinimumWeight) {
    WriteEventLine(false, Washer, kBatchRed, kBatchProductWeightError, BatchEventText(true, kBatchProductWeightError),
                   QStringLiteral(" [(") + QString::number(product) + QStringLiteral(") (") + FormatFixed(weight, 0, 2) +
                       QStringLiteral(") (0,05)])"));
    weight = 1.0;
  }
  c.volume = amount * kilo / weight;
  // A counted column re-dosing after a hold loses the percentage already delivered (field 22 of
  // its redosing line).
  if (row.flowType >= 1 && timeoutCount >= 1 && row.redosingAllowed >= 1) {
    const QString redosing = ReadVarFil(Section, QStringLiteral("Redosing") + QString::number(column), QString());
    c.volume = c.volume * (100.0 - GetFieldFloat(redosing, 22)) / 100.0;
  }
  c.speed = 1;
  // With an analog output, a volume up to speedLargestDose[1] runs very low, up to
  // speedLargestDose[0] medium, above that high at 255; without one speed stays 1 with value 0.
  if (row.analogOutput > 0) {
    if (c.volume <= row.speedLargestDose[1]) {
      c.speed = 3;
      c.speedValue = row.speedValue[1];
    } else if (c.volume <= row.speedLargestDose[0]) {
      c.speed = 2;
      c.speedValue = row.speedValue[0];
    } else {
      c.speedValue = 255;
    }
  }
  // The capacity is the one of the chosen speed (index speed - 1).
  c.capacity = row.capacity[static_cast<std::size_t>(c.speed - 1)];
  if (c.capacity < kBatchMinimumCapacity) {
    WriteEvent(true, kBatchPumpCapacityError, kBatchRed,
               QStringLiteral("  [(") + QString::number(product) + QStringLiteral(") (") + QString::number(c.capacity) +
                   QStringLiteral(")]"));
    c.capacity = kBatchSubstituteCapacity;
  }
  // The chart of the column (calibration writes it under the column) at the speed. Only a
  // column the pump runs counted needs its chart. A powder column is queued by time, never
  // pumped, and has no chart: the calibration refuses powder.
  const PumpTime t = BoundedPumpTime({Washer, product, c.volume, c.capacity, weight, static_cast<double>(kilo), amount,
                                      static_cast<double>(settings_.maxDosingTimer), Section,
                                      column + kBatchChartSpeedOffset * (c.speed - 1),
                                      row.flowType != kBatchPowderMode && CountedPumpMode(row.flowType)});
  c.time = t.time;
  c.pulses = t.pulses;
  c.chartMissing = t.chartMissing;
  // The pump time was raised to one; the event lists the inputs of the calculation.
  if (t.raisedToOne)
    WriteEvent(false, kBatchFailInCalculationEvent, 0,
               QStringLiteral(" [(") + QString::number(product) + QStringLiteral(")(") + QString::number(c.capacity) +
                   QStringLiteral(")(") + PlainNumberText(c.volume) + QStringLiteral(")(") + PlainNumberText(weight) +
                   QStringLiteral(")(") + QString::number(kilo) + QStringLiteral(")]"));
  const int error = t.chartError;
  const double seconds = c.time * 0.1;
  // A chart error or a missing chart of a counted column is written as a red error with T in
  // seconds.
  if (error > 0 || c.chartMissing)
    WriteEvent(true, kBatchChartError, kBatchRed,
               QStringLiteral("[(") + QString::number(product) + QStringLiteral(") ( ") + QString::number(error) +
                   QStringLiteral(") (") + FormatFixed(seconds, 0, 0) + QStringLiteral(")]"));
  return c;
}

// ---------------------------------------------------------------------------- release

void ReleaseWasherRedosing(int washer, bool cancel) {
  // Washer numbers outside 1..kMaxWashers are ignored; cancel clears any state, held or released.
  if (washer < 1 || washer > kMaxWashers) return;
  std::atomic<int>& state = WasherRedosingState[washer];
  if (cancel) {
    state = 0;
    return;
  }
  // A washer released meanwhile (or twice) keeps its released state.
  int held = state.load();
  // Only a state of 1..100 moves up by 100 (group 4 becomes 104); a failed exchange reloads held,
  // so a concurrent cancel or release ends the loop, and a spurious failure just retries.
  while (held > 0 && held < kBatchReleasedRedosing && !state.compare_exchange_weak(held, held + kBatchReleaseStep)) {
  }
}
