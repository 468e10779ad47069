// The dosing of one row of a dosing group for the bag in the row's module, after the
// module has moved: the finished bag of the cycle row, the row's outputs, pre-water, the
// pump run and its short deliveries, the meeting with the other groups, and the flush.
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/redosing_record.h"
#include "tunnel/sync_points.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_view_model.h"
#include "washer/dosing_lookups.h"
#include "washer/redosing_files.h"

namespace {

constexpr int kDoseAlarmRelay = 22;
constexpr int kDoseMaxErrorsMessage = 5;
constexpr int kDoseChartError = 4;
constexpr int kDoseFailInCalculationEvent = 19;
constexpr int kDoseCalculationEvent = 21;
constexpr int kDoseLeakageError = 33;
constexpr int kDosepHRegulationEvent = 41;
constexpr int kDosePreWaterError = 11;
constexpr int kDoseControlWaterError = 13;
constexpr int kDosePreWaterText = 1;
constexpr int kDoseFinalWaterText = 7;
constexpr int kDoseFinalAirText = 8;
constexpr int kDoseControlWaterText = 52;
constexpr int kDoseRed = 255;
constexpr int kDoseGreen = 0x8000;
constexpr int kDoseGrey = 8421504;
// Column results the view shows.
constexpr std::uint8_t kDoseNotDosed = 255;
// Tunnel status panels.
constexpr int kDoseCycleTimeStatus = 1;
constexpr int kDoseCycleCountStatus = 3;
constexpr int kDoseKilosStatus = 4;
constexpr int kDoseWaterStatus = 5;
constexpr int kDoseSteamStatus = 7;
constexpr int kDoseActiveStatus = 8;
// Process-picture kinds of the three-way valve and its step countdown.
constexpr int kDoseValveKind = 3;
constexpr int kDoseValveStepLeftKind = 14;
constexpr int kDoseValveStepKind = 15;
// The valve output only shown on the picture, never switched.
constexpr int kDoseShownOnlyValve = 23;
// waterFlushTime 999: no water flush, the three-way valve alone is held.
constexpr int kDoseValveHoldOnly = 999;
// Without a stop-dosing input, the valve is switched on with this timeout, so the card switches it
// off by itself.
constexpr int kDoseTimedValveSeconds = 120;
// The timeout of the auxiliary output, switched only when there is an amount to dose.
constexpr int kDoseAuxSeconds = 600;
// The step of every wait loop here; each countdown drops by one per step.
constexpr int kDoseStepMs = 1000;
constexpr int kDoseControlWaterSeconds = 10;
// Counters of the I/O card start at this channel offset.
constexpr int kDoseCounterOffset = 4;
constexpr int kDoseStopDosingPlcBit = 35;
// A cycle start older than one hour is reset to now, so the cycle time is shown as mm:ss.
constexpr std::int64_t kDoseCycleStartReset = 3600 * 1000;

QString DoseNum(int v) { return QString::number(v); }

// Flow types 4 and 5 are pH regulation rows. DoseProduct scales their dose, and DoseModule waits
// after them.
bool DosepHRow(int flowType) { return flowType == 4 || flowType == 5; }

// Move types 9, 10 and 12 mark the row that first closes the outlet's finished bag.
bool DoseCycleRow(int moveType) { return moveType == 9 || moveType == 10 || moveType == 12; }

int DoseRounded(double value) { return static_cast<int>(std::nearbyint(value)); }

// Clamps into the card's 16-bit range: -5 gives 0 and 70000 gives 65535.
std::uint16_t DoseCard16(int value) { return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF)); }

// A module of the record file: below 1 (a loading position) is module 1.
int DoseRecordModule(int module) { return module < 1 ? 1 : module; }

}  // namespace

// What one row's dosing carries between its steps.
struct TTunnelGr::RowDosing {
  // A 1-based index into rows.
  int v = 0;
  TunnelIORow* row = nullptr;
  int recipe = 0;
  QString recipeName;
  double amount = 0;
  double kilo = 0;
  QString productName;
  DosingCalculation calc;
  // Starts as "not dosed" and keeps that value unless a pump run reports a delivery.
  std::uint8_t delivered = kDoseNotDosed;
  int missingPulses = 0;
  int deliveredPulses = 0;
  bool preWaterFailed = false;
  // This row dosed a product: only then does its flush run. It belongs to the row, so a
  // row that doses without a flush of its own leaves no flush to the next row.
  bool dosed = false;
  // The three-way valve switched on without a time and not yet off.
  bool valveOn = false;
  // A sync wait timed out: the valve stays on until the row's next sync point.
  bool valveKept = false;
};

void TTunnelGr::AppendDosingTrace(int v, const QString& mark) {
  // A trace line of the row number, the step mark and the current time.
  AppendGroupTrace(DoseNum(v) + mark + TimeText(zov::Now().time()));
}

void TTunnelGr::DoseModule(int v, bool first) {
  if (v < 1 || v > rowCount) return;
  RowDosing d;
  d.v = v;
  // A pointer into rows. RowDosing lives only for this call, so the pointer does not outlive it.
  d.row = &rows[static_cast<std::size_t>(v - 1)];
  TunnelIORow& r = *d.row;
  // However the row is left (a stop request, an exception), a valve it holds open
  // without a time does not stay open for good.
  struct ValveGuard {
    TTunnelGr& group;
    RowDosing& dosing;
    ~ValveGuard() {
      // A valve kept after a sync timeout is left on on purpose: the row's next sync point deals
      // with it.
      if (!dosing.valveOn || dosing.valveKept) return;
      try {
        // A destructor must not throw, so a failure while switching the valve off is swallowed.
        group.SwitchValveOff(dosing);
      } catch (...) {
      }
    }
  } guard{*this, d};

  // The cycle row: the bags have just moved, and the outlet holds the finished bag.
  if (DoseCycleRow(r.moveType)) CloseFinishedBag(v);

  // The delay is counted from the last move. Example: delayToRun 30 and 12.4 s since the move
  // leave 30 - 12 = 18 one-second steps, each of which also waits while dosing is held. A delay
  // already passed skips the loop.
  if (r.delayToRun > 0) {
    const qint64 since = lastMoveTime.isValid() ? lastMoveTime.msecsTo(zov::Now()) : 0;
    int remaining = r.delayToRun - DoseRounded(since / 1000.0);
    while (remaining > 0 && !IsTerminated()) {
      if (!Pause(kDoseStepMs)) break;
      --remaining;
      WaitForDosingRelease(v);
    }
  }
  AppendDosingTrace(v, QStringLiteral(";Dos2;"));

  // The bag of the row's module; a negative module is a loading position.
  TBagData bag;
  // Example: module -2 reads position 2 of the loading frame.
  if (r.module < 1)
    Screen.ReadBagData(kFrameLoading, tunnel, -r.module, 0, bag);
  else
    Screen.ReadBagData(kFrameTunnel, tunnel, r.module, 0, bag);
  // Kept on the group for ProgramKilo (currentProgram) and for the later calculations.
  currentProgram = bag.program;
  currentCustomer = bag.customer;
  currentKilo = bag.kilo;
  d.recipe = ReadCbwProgramRow(tunnel, bag.program).recipe;
  d.recipeName = ReadCbwRecipeName(tunnel, d.recipe);
  const QString recipeRow = ReadIni(QStringLiteral("CBWDosing"), section, DoseNum(d.recipe), QString());
  // The column's amount is field rowNumber + 1 of the recipe row. A missing or non-finite value
  // counts as 0, which means nothing is dosed.
  d.amount = GetFieldFloat(recipeRow, r.rowNumber + 1);
  if (!std::isfinite(d.amount)) d.amount = 0;

  // The auxiliary output and the three-way valve before the dosing.
  bool ok = false;
  if (d.amount > 0 && r.auxOutput > 0) SettUtgangTid(r.mcu, r.auxOutput, kDoseAuxSeconds, ok);
  if (r.valveOutput > 0) {
    // Output 23 is only shown on the picture, as state 2, and is never switched.
    if (r.valveOutput == kDoseShownOnlyValve) {
      Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveKind, 2);
    } else {
      Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveKind, 1);
      if (d.amount > 0) {
        // With a stop-dosing input, the valve is switched on without a time, and valveOn makes
        // sure that AfterDosingOutputs, the end of this method or the guard switches it off.
        if (TunnelStopDosingInput[tunnel] >= 1) {
          d.valveOn = true;
          SettUtgang(r.valveMcu, r.valveOutput, 1, ok);
        } else {
          SettUtgangTid(r.valveMcu, r.valveOutput, kDoseTimedValveSeconds, ok);
        }
      }
    }
  }

  // Applies the row's kilo rule, or the program's kilo when BagKilo is set.
  d.kilo = ProgramKilo(v, bag.kilo);
  // Only the call with first set creates the module record for this bag.
  if (first) NewModuleRecord(r.module, d.kilo);
  AppendDosingTrace(v, QStringLiteral(";Dos3;"));

  // With no amount or no kilo, the column is shown as state 0, and d.dosed stays false, so no
  // flush runs afterwards.
  if (d.amount > 0 && d.kilo > 0)
    DoseProduct(d);
  else
    Screen.SetColumnState(tunnel, r.module, r.rowNumber, 0);

  // Cleared whether or not DoseProduct set it.
  TunnelDosingActive[tunnel] = false;
  AppendGroupTrace(DoseNum(v) + QStringLiteral(";Dosing-") + DoseNum(r.input) + QStringLiteral(" (DT:") +
                   DoseNum(DoseRounded(d.calc.time)) + QStringLiteral(") (DP:") + DoseNum(d.calc.expectedPulses) +
                   QStringLiteral(") (W:") + DoseNum(r.waterFlushTime) + QStringLiteral(") (A:") +
                   DoseNum(r.airFlushTime) + QStringLiteral(") (CT:") + DoseNum(r.valveStepTime) +
                   QStringLiteral(") (") + BoolToText(d.preWaterFailed) + QStringLiteral(")"));

  AfterDosingOutputs(d);

  // 999: the three-way valve alone is held for its step time.
  if (r.valveOutput > 0 && r.waterFlushTime == kDoseValveHoldOnly) {
    // Counts down without a trace mark, then switches the valve off.
    CountValveStepDown(v, r, false);
    SwitchValveOff(d);
    Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveKind, 0);
  }

  // A valve kept after a sync timeout stays on; the picture is reset in either case.
  if (d.valveOn && !d.valveKept) SwitchValveOff(d);
  Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveKind, 0);

  // A pH regulation gives the product time to act before the next one.
  if (DosepHRow(r.flowType)) {
    if (TunnelpHLogging[tunnel]) {
      QString text;
      // Flow type 4 reads an analog input. The rounded value gets a comma after its first digit:
      // 72 becomes "pH 7,2".
      if (r.flowType == 4) {
        double value = 0;
        bool read = false;
        ReadAnalogSmoothed(Tag, MCUInterface, r.input, value, read);
        text = DoseNum(DoseRounded(value));
        if (text.size() > 1) text.insert(1, QLatin1Char(','));
        text = QStringLiteral("pH ") + text;
      } else {
        text = TranslateText(QStringLiteral("Digital pH regulation"));
      }
      TunnelEvent(false, kDosepHRegulationEvent, QStringLiteral("Event"), kDoseGreen,
                  QStringLiteral("[(") + DoseNum(TunnelpHErrorCount[tunnel]) + QStringLiteral(")(") + text +
                      QStringLiteral(")(") + DoseNum(TunnelpHMaxRep[tunnel]) + QStringLiteral(")(") +
                      DoseNum(TunnelpHWaitTimer[tunnel]) + QStringLiteral(")]"));
    }
    // The bag's count of regulations: the first one doses the extra, and the move
    // signal stops arming past the tunnel's limit.
    ++TunnelpHErrorCount[tunnel];
    // Waits TunnelpHWaitTimer seconds on the tick clock, in 1 s pauses: 90 gives 90000 ms. A stop
    // request or a failed pause ends the wait early.
    const std::int64_t start = zov::TickMs();
    const std::int64_t wait = static_cast<std::int64_t>(TunnelpHWaitTimer[tunnel]) * 1000;
    while (zov::TickMs() - start < wait && !IsTerminated())
      if (!Pause(kDoseStepMs)) break;
  }
}

void TTunnelGr::CloseFinishedBag(int v) {
  const int t = tunnel;
  AppendDosingTrace(v, QStringLiteral(";Dos1;"));
  bool ok = false;
  if (TunnelActiveCh[t] > 0) {
    std::uint32_t active = 0;
    // Counter channels are read at the channel number plus 4. The active time is the counter value
    // plus the seconds already run.
    LesTeller(MCUInterface, TunnelActiveCh[t] + kDoseCounterOffset, active, ok);
    if (ok) {
      TunnelActiveSeconds[t] = static_cast<int>(active) + TunnelRunningSec[t];
      Screen.ShowTunnelStatus(t, kDoseActiveStatus, DoseNum(TunnelActiveSeconds[t]));
    }
  }
  RestartAnalogStopTimer(0);
  TBagData bag;
  Screen.ReadBagData(kFrameOutlet, t, 1, 0, bag);
  // An outlet bag without a program counts as an empty cycle, but it is still counted and entered
  // like any other bag.
  if (bag.program < 1) ++TunnelEmptyCycleCount[t];
  const int recipe = ReadCbwProgramRow(t, bag.program).recipe;
  const QDateTime now = zov::Now();
  // Measured from the cycleStart set at the end of the previous call. On the first call, or after
  // more than an hour, it restarts at now and shows 00:00.
  if (!cycleStart.isValid() || cycleStart.msecsTo(now) > kDoseCycleStartReset) cycleStart = now;
  const qint64 elapsed = std::max<qint64>(0, cycleStart.msecsTo(now));
  Screen.ShowTunnelStatus(t, kDoseCycleTimeStatus,
                          QTime(0, 0).addMSecs(static_cast<int>(elapsed)).toString(QStringLiteral("mm:ss")));
  ++TunnelCycleCount[t];
  Screen.ShowTunnelStatus(t, kDoseCycleCountStatus, DoseNum(TunnelCycleCount[t]));
  // EnterBag gets the elapsed time in whole seconds.
  EnterBag(recipe, bag.customer, ReadCbwRecipeName(t, recipe), DoseRounded(elapsed / 1000.0), bag.kilo);
  Screen.ShowTunnelStatus(t, kDoseKilosStatus, FormatUpToDecimals(TunnelKilos[t], 1));
  // These keys are written before the water and steam readings below, so WaterUsage holds its
  // value from before this cycle.
  WriteVarFilKeys(section, {{QStringLiteral("NumberOfCycles"), DoseNum(TunnelCycleCount[t])},
                            {QStringLiteral("NumberOfKilo"), PlainNumberText(TunnelKilos[t])},
                            {QStringLiteral("EmptyCycles"), DoseNum(TunnelEmptyCycleCount[t])},
                            {QStringLiteral("WaterUsage"), PlainNumberText(TunnelWaterUsage[t])}});
  if (plcMode) {
    int water = 0;
    PlsReadTunnelWater(t, water);
    // In PLC mode the PLC's reading is added to the total. In counter mode, readUsage replaces the
    // total with the raw counter instead.
    TunnelWaterUsage[t] = TunnelWaterUsage[t] + water;
    Screen.ShowTunnelStatus(t, kDoseWaterStatus, PlainNumberText(TunnelWaterUsage[t]));
  }
  // A counter that does not answer leaves its usage as it was.
  auto readUsage = [this, t](int channel, std::atomic<double>& usage, double factor, int kind) {
    if (channel <= 0) return;
    std::uint32_t value = 0;
    bool read = false;
    LesTeller(MCUInterface, channel + kDoseCounterOffset, value, read);
    if (!read) return;
    // Stores the raw count; the panel shows count times factor, so 1500 with factor 0.1 shows 150.
    usage = value;
    Screen.ShowTunnelStatus(t, kind, DoseNum(DoseRounded(value * factor)));
  };
  if (!plcMode) readUsage(TunnelWaterCh[t], TunnelWaterUsage[t], TunnelWaterFactor[t], kDoseWaterStatus);
  readUsage(TunnelSteamCh[t], TunnelSteamUsage[t], TunnelSteamFactor[t], kDoseSteamStatus);
  // Starts the timing of the next bag.
  cycleStart = zov::Now();
}

void TTunnelGr::DoseProduct(RowDosing& d) {
  TunnelIORow& r = *d.row;
  const int module = DoseRecordModule(r.module);
  if (DosepHRow(r.flowType)) {
    // When the regulation count is 1, the amount is scaled by the tunnel's extra percent, at least
    // 100 (150 turns 2.0 into 3.0), and the product total restarts. Otherwise the amount is added
    // to the total.
    if (TunnelpHErrorCount[tunnel] == 1) {
      const int factor = std::max(TunnelpHExtra[tunnel].load(), 100);
      d.amount = d.amount * factor * 0.01;
      TunnelpHProductTotal[tunnel] = d.amount;
    } else {
      TunnelpHProductTotal[tunnel] = TunnelpHProductTotal[tunnel] + d.amount;
    }
  }
  TunnelDosingActive[tunnel] = true;
  // Set before the pre-water, so the flush still runs after a pre-water that fails.
  d.dosed = true;
  ++stepCounter;
  // The timer +1 and the flag 1 here pair with the -1 and the flag 2 at the end of this method.
  Screen.UpdateModuleTimer(tunnel, r.module, 1);
  SetModuleRecordFlag(tunnel, module, 1);
  WaitWhileEmergencyStop();
  AppendDosingTrace(d.v, QStringLiteral(";Dos4;"));
  // Written into the row itself, so later uses of pulsesBeforeStart (the flush, the redosing
  // record) also see 0.
  if (r.flowType == 0) r.pulsesBeforeStart = 0;
  // Pre-water runs only for a row without an auxiliary output, and is counted when the flow type
  // is above 0.
  if (r.auxOutput == 0 && r.preWaterTime > 0)
    RunWaterByCounter(tunnel, r.mcu, stepCounter, group, r.waterOutput, r.rowNumber, r.flushCounter, r.flowType > 0,
                      kDosePreWaterError, DoseCard16(r.pulsesBeforeStart), DoseCard16(r.preWaterTime),
                      TranslatedStatusText(kDosePreWaterText), d.preWaterFailed, false, group);
  // Tunnels are numbered after the washers in the machine list.
  const int listMachine = NumberOfWashers + tunnel;
  if (d.preWaterFailed) {
    // The column shows it was not dosed, so the finished bag counts it short.
    Screen.SetColumnState(tunnel, r.module, r.rowNumber, d.delivered);
    HandleDosingError(MCUInterface, AlarmMCU, kDoseAlarmRelay, listMachine, -1, kDoseMaxErrorsMessage, 0, true, true,
                      false, true, true, section, QString());
  } else {
    const int product = r.product;
    d.productName = ReadProductName(product);
    d.calc = CheckMaxDosingTimer(d.v, d.recipe, d.recipeName, d.kilo, ReadProductWeight(product), d.amount, product,
                                 currentCustomer);
    ++stepCounter;
    // RunPumpDosing may change the short-dosing count; the new count is written to CBWIO field 31
    // only when it changed.
    const int countBefore = r.shortDosingCount;
    WaitWhileEmergencyStop();
    WaitForDosingRelease(d.v);
    // A row without its own product counter uses its flush counter.
    const int counter = r.productCounter != 0 ? r.productCounter : r.flushCounter;
    // A run that does not happen, or that the card refuses, leaves the column not dosed.
    d.delivered = kDoseNotDosed;
    // The pump runs only for a calculated time above 1.0 with a chart and no stop request;
    // otherwise the column stays "not dosed".
    if (d.calc.time > 1.0 && !d.calc.chartMissing && !IsTerminated()) {
      RunPumpDosing(tunnel, r.mcu, stepCounter, group, r.pumpOutput, r.waterOutput, r.rowNumber, counter,
                    static_cast<std::uint8_t>(r.flowType), r.redosingMinPercent, 0, 0,
                    DoseCard16(d.calc.expectedPulses), DoseCard16(r.chartPulseRate),
                    CardTenths(DoseRounded(d.calc.time)), d.productName, r.shortDosingCount, r.overdosingLimit,
                    d.missingPulses, d.deliveredPulses, d.delivered, false, false, product, group,
                    r.minimumPulsePercent);
      // On a pH row, the auxiliary output is switched off right after the pump.
      if (DosepHRow(r.flowType) && r.auxOutput > 0) {
        bool ok = false;
        SettUtgang(r.mcu, r.auxOutput, 0, ok);
      }
    }
    AppendDosingTrace(d.v, QStringLiteral(";Dos5;"));
    if (r.shortDosingCount != countBefore)
      WriteIniRowField(QStringLiteral("CBWIO"), section, DoseNum(r.rowNumber), DoseNum(r.shortDosingCount), 31);
    Screen.SetColumnState(tunnel, r.module, r.rowNumber, d.delivered);
    // Example record text: product "Soap", column 3, amount 2.5 gives "Soap 3 (2.5)".
    SetModuleRecordText(r.module, d.productName + QLatin1Char(' ') + DoseNum(r.rowNumber) + QStringLiteral(" (") +
                                      FormatFixed(d.amount, 0, 1) + QLatin1Char(')'));
    if (r.shortDosingCount > 0) HandleShortDosing(d);
  }
  Screen.UpdateModuleTimer(tunnel, r.module, -1);
  SetModuleRecordFlag(tunnel, module, 2);
}

void TTunnelGr::HandleShortDosing(RowDosing& d) {
  const TunnelIORow& r = *d.row;
  const int count = r.shortDosingCount;
  const int limit = r.shortDosingLimit;
  const int listMachine = NumberOfWashers + tunnel;
  const int counted = d.calc.expectedPulses - d.missingPulses;
  const QString detail = QStringLiteral("[(") + d.productName + QStringLiteral(") (") + DoseNum(r.rowNumber) +
                         QStringLiteral(") (") + DoseNum(count) + QStringLiteral(") (") + DoseNum(limit) +
                         QStringLiteral(") (") + DoseNum(d.calc.expectedPulses) + QStringLiteral(") (") +
                         DoseNum(counted) + QStringLiteral(") (") + DoseNum(DoseRounded(d.calc.time)) +
                         QStringLiteral(")]");
  bool failed = false;
  // Limits 1..20 raise an error once the count reaches the limit, and may write a redosing record.
  // Limits 21..40 raise an error with other flags from count limit - 20 onwards, so 23 acts from
  // the 3rd short dosing.
  if (limit >= 1 && limit <= 20) {
    if (count >= limit) {
      failed = true;
      HandleDosingError(MCUInterface, AlarmMCU, kDoseAlarmRelay, listMachine, d.recipe, kDoseMaxErrorsMessage, 0, true,
                        true, r.errorDosingUnit > 0, true, true, section, detail);
      if (r.redosingAllowed && (d.delivered <= r.redosingMinPercent || d.delivered == kDoseNotDosed))
        WriteRedosingRecord(d);
    }
  } else if (limit >= 21 && limit <= 40) {
    if (count >= limit - 20)
      HandleDosingError(MCUInterface, AlarmMCU, kDoseAlarmRelay, listMachine, d.recipe, kDoseMaxErrorsMessage, 0, true,
                        false, false, true, true, section, detail);
  }
  // A column not dosed raises this error even when the limit check above already failed; a
  // delivery below the minimum raises it only when the check did not fail.
  if ((!failed && d.delivered < r.redosingMinPercent) || d.delivered == kDoseNotDosed)
    HandleDosingError(MCUInterface, AlarmMCU, kDoseAlarmRelay, listMachine, -1, kDoseMaxErrorsMessage, 0, true, false,
                      false, true, true, section, QString());
}

void TTunnelGr::WriteRedosingRecord(const RowDosing& d) {
  const TunnelIORow& r = *d.row;
  const int delivered = d.delivered;
  const bool notDosed = d.delivered == kDoseNotDosed;
  // The file's writer keeps the names from splitting its ';' line.
  AppendRedosingFileLine(100 + tunnel, d.productName, d.recipeName,
                         RedosingRecord::PercentText(notDosed ? 0 : delivered) + QLatin1Char('%'),
                         TranslateText(QStringLiteral("Not approved")));
  RedosingRecord record;
  record.tunnel = tunnel;
  record.mcu = r.mcu;
  record.stepCounter = stepCounter;
  record.group = group;
  record.pumpOutput = r.pumpOutput;
  record.waterOutput = r.waterOutput;
  record.airOutput = r.airOutput;
  record.column = r.rowNumber;
  // The same choice of counter as the pump run in DoseProduct.
  record.counter = r.productCounter != 0 ? r.productCounter : r.flushCounter;
  record.minimumPercent = r.redosingMinPercent;
  record.pumpTime = DoseRounded(d.calc.time);
  record.expectedPulses = d.calc.expectedPulses;
  record.countedPulses = d.calc.expectedPulses - d.missingPulses;
  record.missingAmount = RedosingRecord::MissingAmount(delivered, d.calc.time);
  record.missingPercent = 100 - delivered;
  record.pulsesBeforeStart = r.pulsesBeforeStart;
  record.preWaterTime = r.preWaterTime;
  record.airFlushTime = r.airFlushTime;
  record.waterFlushTime = r.waterFlushTime;
  record.productName = d.productName;
  record.recipeName = d.recipeName;
  record.deliveredPercent = delivered;
  record.redoseTime = RedosingRecord::RedoseTime(d.calc.time, r.overdosingLimit, r.shortDosingCount);
  // One record per column under "Redosing" plus the column number, and a flag that some redosing
  // is waiting.
  WriteVarFilKeys(section, {{QStringLiteral("Redosing"), QStringLiteral("True")},
                            {QStringLiteral("Redosing") + DoseNum(r.rowNumber), record.Format()}});
}

void TTunnelGr::AfterDosingOutputs(RowDosing& d) {
  TunnelIORow& r = *d.row;
  bool ok = false;
  const bool valveHoldOnly = r.waterFlushTime == kDoseValveHoldOnly;
  if (r.syncPoint > 0) {
    // Tells the other groups whether this row dosed. The pauses and the flush below happen only
    // when it did.
    r.sharedDosed = d.amount > 0;
    QString info;
    // When the groups meet: the aux output goes off after preWaterTime, the valve goes off between
    // two valveStepTime pauses, and the flush is timed. The second meeting at syncPoint + 100
    // makes the groups leave together.
    if (WaitSyncPoint(this, tunnel, group, r.syncPoint, r.sharedDosed, info)) {
      if (r.auxOutput > 0) {
        if (r.sharedDosed) Pause(static_cast<std::int64_t>(r.preWaterTime) * 1000);
        SettUtgang(r.mcu, r.auxOutput, 0, ok);
      }
      if (r.valveOutput > 0) {
        if (r.sharedDosed) Pause(static_cast<std::int64_t>(r.valveStepTime) * 1000);
        SwitchValveOff(d);
        if (r.sharedDosed) Pause(static_cast<std::int64_t>(r.valveStepTime) * 1000);
      }
      // 999 holds the valve alone: no flush output.
      if (r.flushOutput > 0 && r.sharedDosed && !valveHoldOnly) {
        Pause(kDoseStepMs);
        SettUtgangTid(r.valveMcu, r.flushOutput, r.waterFlushTime, ok);
      }
      WaitSyncPoint(this, tunnel, group, r.syncPoint + 100, r.sharedDosed, info);
    } else if (!IsTerminated()) {
      // The other groups did not come: the outputs stay as they are until the row's
      // next sync point.
      d.valveKept = true;
    }
    // A sync row never runs the flush or the valve countdown below.
    return;
  }
  if (valveHoldOnly || r.waterFlushTime <= 0) return;
  const int module = DoseRecordModule(r.module);
  Screen.UpdateModuleTimer(tunnel, r.module, 1);
  SetModuleRecordFlag(tunnel, module, 1);
  // Only a row that dosed flushes, but the valve countdown and the valve switch-off still follow.
  if (d.dosed) FlushAfterProduct(d.v, r.waterOutput);
  CountValveStepDown(d.v, r, true);
  if (r.valveOutput > 0) {
    SwitchValveOff(d);
    Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveKind, 0);
  }
  Screen.UpdateModuleTimer(tunnel, r.module, -1);
  SetModuleRecordFlag(tunnel, module, 2);
}

void TTunnelGr::CountValveStepDown(int v, const TunnelIORow& r, bool traced) {
  // Shows the full step time and its countdown. With valveStepTime 5, the countdown falls to 0 in
  // 1 s steps, ending on the tick clock or at a stop request.
  Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveStepKind, r.valveStepTime);
  Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveStepLeftKind, r.valveStepTime);
  if (traced) AppendDosingTrace(v, QStringLiteral(";Dos6;"));
  const std::int64_t start = zov::TickMs();
  const std::int64_t length = static_cast<std::int64_t>(r.valveStepTime) * 1000;
  int left = r.valveStepTime;
  while (zov::TickMs() - start < length && !IsTerminated()) {
    if (!Pause(kDoseStepMs)) break;
    Screen.ShowProcessPump(0, tunnel, r.rowNumber, group, kDoseValveStepLeftKind, --left);
  }
}

void TTunnelGr::SwitchValveOff(RowDosing& d) {
  const TunnelIORow& r = *d.row;
  d.valveOn = false;
  // valveOn is cleared even when nothing is switched, so the guard does not try again.
  if (r.valveOutput <= 0 || r.valveOutput == kDoseShownOnlyValve) return;
  bool ok = false;
  SettUtgang(r.valveMcu, r.valveOutput, 0, ok);
}

TTunnelGr::DosingCalculation TTunnelGr::CheckMaxDosingTimer(int v, int recipe, const QString& recipeName, double kilo,
                                                            double weight, double amount, int product, int customer) {
  (void)customer;
  DosingCalculation c;
  // A row out of range gives the default calculation.
  if (v < 1 || v > rowCount) return c;
  const TunnelIORow& r = rows[static_cast<std::size_t>(v - 1)];
  const int capacity = r.pumpCapacity;
  const int listMachine = NumberOfWashers + tunnel;
  // A weight not above 0 gives no volume (not a division by zero).
  const double ml = weight > 0 ? amount * kilo / weight : 0;
  // The chart of the column, as the calibration writes it.
  const PumpTime t = BoundedPumpTime({listMachine, product, ml, capacity, weight, kilo, amount,
                                      static_cast<double>(MaxDosTimer), section, r.rowNumber,
                                      CountedPumpMode(r.flowType)});
  if (t.raisedToOne)
    TunnelEvent(false, kDoseFailInCalculationEvent, QStringLiteral("Event"), kDoseRed,
                QStringLiteral(" [(") + DoseNum(product) + QStringLiteral(")(") + DoseNum(capacity) +
                    QStringLiteral(")(") + FormatFixed(ml, 0, 2) + QStringLiteral(")(") + FormatFixed(weight, 0, 2) +
                    QStringLiteral(")(") + FormatUpToDecimals(kilo, 1) + QStringLiteral(")(") +
                    FormatFixed(amount, 0, 2) + QStringLiteral(")]"));
  const double time = t.time;
  c.time = time;
  // Clamped because the card takes 16-bit pulse counts.
  c.expectedPulses = std::clamp(t.pulses, 0, 0xFFFF);
  c.chartMissing = t.chartMissing;
  if (t.chartError > 0 || c.chartMissing)
    TunnelEvent(true, kDoseChartError, QStringLiteral("Error"), kDoseRed,
                QStringLiteral(" [(") + DoseNum(product) + QStringLiteral(") (") + DoseNum(t.chartError) +
                    QStringLiteral(") (") + FormatFixed(time * 0.1, 0, 0) + QStringLiteral(")]"));
  if (TunnelSignalLogging[tunnel] && (r.signalLogLevel == 1 || r.signalLogLevel == 3)) {
    const QString pulses = r.productCounter == 0 ? QStringLiteral("-") : DoseNum(c.expectedPulses);
    // A loading position is shown as "D" plus its number: -2 gives "D2".
    const QString module = r.module < 0 ? QStringLiteral("D") + DoseNum(-r.module) : DoseNum(r.module);
    const QStringList parts{DoseNum(product),
                            DoseNum(recipe),
                            recipeName,
                            ReadProductName(product),
                            FormatUpToDecimals(weight, 1),
                            DoseNum(DoseRounded(kiloBeforeRule)),
                            FormatFixed(kilo, 0, 3),
                            PlainNumberText(time),
                            FormatFixed(amount, 0, 1),
                            DoseNum(capacity),
                            pulses,
                            module,
                            PlainNumberText(ml),
                            PlainNumberText(amount * kilo),
                            DoseNum(TunnelCycleCount[tunnel]),
                            DoseNum(group)};
    TunnelEvent(false, kDoseCalculationEvent, QStringLiteral("Event"), kDoseGrey,
                QStringLiteral(" [(") + parts.join(QStringLiteral(") (")) + QStringLiteral(")]"));
  }
  return c;
}

double TTunnelGr::ProgramKilo(int v, double kilo) {
  // Kept for the signal log of CheckMaxDosingTimer.
  kiloBeforeRule = kilo;
  // The bag's own program row, read before the program gives way to its recipe.
  if (BagKilo) return ReadTunnelProgramKilo(currentProgram, section);
  if (v < 1 || v > rowCount) return kilo;
  const double minimum = TunnelMinKilo[tunnel];
  const double maximum = TunnelMaxKilo[tunnel];
  const double standard = TunnelStandardKilo[tunnel];
  // Example with min 20, max 60, standard 50: kilo 70 gives 50, 60 and 60 for rules 0, 1 and 2;
  // kilo 10 gives 50, 20 and 50. Any other rule keeps the kilo.
  switch (rows[static_cast<std::size_t>(v - 1)].kiloRule) {
    case 0:
      return kilo < minimum || kilo > maximum ? standard : kilo;
    case 1:
      return std::min(std::max(kilo, minimum), maximum);
    case 2:
      return std::min(std::max(kilo, standard), maximum);
    default:
      return kilo;
  }
}

void TTunnelGr::FlushAfterProduct(int v, int waterOutput) {
  if (v < 1 || v > rowCount) return;
  const TunnelIORow& r = rows[static_cast<std::size_t>(v - 1)];
  const int listMachine = NumberOfWashers + tunnel;
  // A time below 10 becomes 11, and with pulses before start the control water's 10 s are taken
  // off: 30 becomes 20, and 5 becomes 11 and then 1.
  int time = r.waterFlushTime < 10 ? 11 : r.waterFlushTime;
  ++stepCounter;
  WaitWhileEmergencyStop();
  WaitForDosingRelease(v);
  const int counter = r.flushCounter;
  if (r.pulsesBeforeStart > 0) time -= 10;
  bool counted = r.flowType > 0;
  bool stepFailed = false;
  RunValveStep(tunnel, r.mcu, stepCounter, group, waterOutput, r.rowNumber, counter, counted,
               DoseCard16(r.pulsesBeforeStart), DoseCard16(time), TranslatedStatusText(kDoseFinalWaterText), stepFailed,
               false, group);
  WaitWhileEmergencyStop();
  WaitForDosingRelease(v);
  bool waterMissing = false;
  // A control water run of 10 s by counter. Missing water raises an error and skips the air flush
  // below.
  if (r.pulsesBeforeStart > 0) {
    ++stepCounter;
    RunWaterByCounter(tunnel, r.mcu, stepCounter, group, waterOutput, r.rowNumber, counter, r.flowType > 0,
                      kDoseControlWaterError, DoseCard16(r.pulsesBeforeStart), kDoseControlWaterSeconds,
                      TranslatedStatusText(kDoseControlWaterText), waterMissing, false, group);
    if (waterMissing)
      HandleDosingError(MCUInterface, AlarmMCU, kDoseAlarmRelay, listMachine, -1, kDoseMaxErrorsMessage, 0, true,
                        false, false, true, true, section, QString());
  }
  ++stepCounter;
  WaitWhileEmergencyStop();
  WaitForDosingRelease(v);
  if (r.airFlushTime > 0 && !waterMissing)
    RunAirStep(tunnel, r.airMcu, stepCounter, group, r.airOutput, r.rowNumber, DoseCard16(r.airFlushTime),
               TranslatedStatusText(kDoseFinalAirText), false, group);
  const int limit = WaterFlushCheckLimit;
  // The leak check runs only with a limit, an air output and a counted flow; more pulses than the
  // limit give a leakage event and an error.
  if (limit > 0 && r.airOutput > 0 && r.flowType > 0 && !IsTerminated()) {
    const int pulses = RunLeakCheck(r.airMcu, r.airOutput, counter, true);
    if (pulses > limit) {
      TunnelEvent(true, kDoseLeakageError, QStringLiteral("Error"), kDoseRed,
                  QStringLiteral("[(") + DoseNum(r.mcu) + QStringLiteral(")(") + DoseNum(counter) +
                      QStringLiteral(") (") + DoseNum(waterOutput) + QStringLiteral(") (") + DoseNum(pulses) +
                      QStringLiteral(")]"));
      HandleDosingError(MCUInterface, AlarmMCU, kDoseAlarmRelay, listMachine, -1, kDoseMaxErrorsMessage, 0, true,
                        false, false, true, true, section, QString());
    }
  }
}

void TTunnelGr::WaitWhileEmergencyStop() {
  while (EmergencyStopActive && !IsTerminated())
    if (!Pause(kDoseStepMs)) break;
}

void TTunnelGr::WaitForDosingRelease(int v) {
  // An input below 1 means there is no stop-dosing input, so there is no wait.
  const int input = TunnelStopDosingInput[tunnel];
  if (input < 1 || v < 1 || v > rowCount) return;
  const int module = rows[static_cast<std::size_t>(v - 1)].module;
  while (!IsTerminated()) {
    bool released = false;
    if (plcMode) {
      // In PLC mode the release is bit 35 of the tunnel; otherwise it is the MCU input.
      released = PlsTestTunnelBit(tunnel, kDoseStopDosingPlcBit);
    } else {
      bool ok = false;
      LesInngang(MCUInterface, input, released, ok);
      // No answer is no release: the next second asks again.
      if (!ok) released = false;
    }
    if (released) return;
    // Each second held, the module timer is shown as held.
    Screen.UpdateModuleTimer(tunnel, module, kModuleTimerHeld);
    if (!Pause(kDoseStepMs)) return;
  }
}

void TTunnelGr::NewModuleRecord(int module, double kilo) {
  // Modules past kModuleRecModules get no record. Negative modules pass this check and are
  // recorded as module 1.
  if (module > kModuleRecModules) return;
  ModuleRecord record;
  InitModuleRecord(record);
  record.value = kilo;
  // Counting empty cycles too, so each bag gets its own count.
  record.count = TunnelCycleCount[tunnel] + TunnelEmptyCycleCount[tunnel];
  MergeModuleRecord(tunnel, DoseRecordModule(module), false, record);
}

void TTunnelGr::SetModuleRecordText(int module, const QString& text) {
  if (module > kModuleRecModules) return;
  ModuleRecord record;
  InitModuleRecord(record);
  // The text is cut to the record's entry length.
  record.entries[0] = text.left(ModuleRecord::kEntryLength);
  MergeModuleRecord(tunnel, DoseRecordModule(module), false, record);
}
