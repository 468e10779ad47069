/*
 * Loads one dosing group's rows from the tunnel's CBWIO table and runs the thread that works them.
 * LoadTunnelGroupRows turns each row of the group into a TunnelIORow: the module it waits for, the
 * sync points the group meets at, and the tunnel-wide drop, load and pH values. It then orders the
 * rows by sequence, and LoadTables stores the result in the thread and clears the reload request.
 * Execute alternates CalibrationPause and RunPass. RunPass reloads on request and hands the first
 * row of each block on one input to ProcessModule. An exception in a pass goes to the tunnel's
 * weekly exception file with the step reached, and the loop goes on.
 */
#include "tunnel/tunnel_group_thread.h"

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/mcu_exchange.h"
#include "platform/clock.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/pls_input.h"
#include "tunnel/tunnel_state.h"

namespace {

// The pause before every pass, taken in CalibrationPause.
constexpr int kGroupPassMs = 2500;
// Slot base of the calibration message; the tunnel number is added to it.
constexpr int kCalibrationSlot = 647;
constexpr int kSeriousColour = 255;
constexpr int kLastModuleColour = 0x8000;

// Rows of flow types 4, 5 and 6 never depend on other rows.
bool PhOrPulseFlow(int flowType) { return flowType == 4 || flowType == 5 || flowType == 6; }

}  // namespace

// When low exceeds high the result is high.
int ClampInt(int a, int low, int high) { return std::min(std::max(a, low), high); }

TunnelGroupTables LoadTunnelGroupRows(int tunnel, int group, const TunnelLoadEvent& event) {
  TunnelGroupTables tables;
  const QString section = TunnelSection(tunnel);
  const QString widths =
      ReadIni(QLatin1String(kCbwDosingFile), section, QLatin1String(kTableColWidthsKey), QString());
  const QString products =
      ReadIni(QLatin1String(kCbwDosingFile), section, QLatin1String(kCbwProductsKey), QString());
  const int moveAll = ReadVarFilInt(section, QStringLiteral("MoveAllModule"), 0);
  const bool redosingActive = ReadVarFilBool(section, QStringLiteral("RedosingActive"), false);
  const int lastDosingModule = TunnelIoLastModule[tunnel].load();
  const bool hasMoveAllRow = TunnelIoMoveFlag[tunnel].load();
  const int moduleCount = TunnelModuleCount[tunnel].load();
  int dependent = 0;
  bool first = true;
  // The scan ends at kMaxCbwRows, at 20 rows of this group, or at the first row ReadCbwIoRow
  // cannot read.
  for (int r = 1; r <= kMaxCbwRows && static_cast<int>(tables.rows.size()) < kMaxGroupRows; ++r) {
    CbwIoRow f;
    if (!ReadCbwIoRow(tunnel, r, f)) break;
    // Rows of other groups and rows not in use are skipped without ending the scan.
    if (f.Group() != group || !CbwRowInUse(widths, r)) continue;
    TunnelIORow row;
    row.rowNumber = r;
    row.product = GetFieldInt(products, r);
    row.waterFlushTime = f.finalWater;
    row.airFlushTime = f.finalAir;
    row.preWaterTime = f.preWater;
    row.overdosingLimit = f.overdosingLimit;
    row.minimumPulsePercent = f.minimumPulsePercent;
    row.errorDosingUnit = f.errorDosingUnit;
    row.pulsesBeforeStart = f.pulsesBeforeStart;
    row.flowType = f.flowType;
    // Every row of the group writes this, so the last loaded row decides the tunnel's digital pH.
    TunnelDigitalpH[tunnel] = row.flowType == 5;
    if (row.flowType == 4 || row.flowType == 5) TunnelpHRow[tunnel] = r;
    row.pumpCapacity = f.pumpCapacity;
    row.spare9 = f.spare;
    row.delayToRun = f.delayToRun;
    row.moveType = f.moveType;
    row.module = f.module;
    // A module of 0 would wait for no real module, so it becomes 1 with a serious event line.
    if (row.module == 0) {
      row.module = 1;
      if (event)
        event(kSeriousColour, QStringLiteral("Serious error !. Wrong value in Col-13, product:") + QString::number(r) +
                                  QStringLiteral(" (module number is set to 0)."));
    }
    // The module whose move the row waits for; a row no rule covers keeps the one before
    // it, and the first row its own module.
    if (first) dependent = row.module;
    // A tunnel-wide MoveAllModule overrides every other rule. Without it: first row module 3, move
    // type 1 gives 3. A next row of move type 0 takes lastDosingModule when the tunnel has no
    // move-all row. Move types 11, 13 and 14, and any module of 1 or less, give 1.
    if (moveAll != 0) {
      dependent = moveAll;
    } else {
      if (row.moveType == 1) dependent = row.module;
      if (hasMoveAllRow) {
        if (row.moveType == 0) dependent = row.module;
        // Only with a move-all row: a move-type-1 row on the last module is logged and turned into
        // move type 9.
        if (row.moveType == 1 && row.module == moduleCount) {
          if (event) event(kLastModuleColour, QStringLiteral("Error !!!!!!!. Wrong value in Col-11, last module"));
          row.moveType = 9;
        }
      } else if (row.moveType == 0 || row.moveType == 10 || row.moveType == 12) {
        dependent = lastDosingModule;
      }
      if (row.moveType == 11 || row.moveType == 13 || row.moveType == 14 || row.module == 1 || row.module < 0)
        dependent = 1;
    }
    row.dependentModule = dependent;
    first = false;
    row.dependsOnOthers = row.moveType == 0 && row.module < lastDosingModule;
    if (PhOrPulseFlow(row.flowType) || row.moveType == 15 || row.moveType == 16) row.dependsOnOthers = false;
    row.sequence = f.sequence;
    row.syncPoint = f.syncPoint;
    // Point 30 sets bits 30 and 130; point 200 sets only 200, since 300 is out of range.
    if (row.syncPoint > 0) {
      if (row.syncPoint <= 255) tables.syncMask.set(static_cast<std::size_t>(row.syncPoint));
      if (row.syncPoint + 100 <= 255) tables.syncMask.set(static_cast<std::size_t>(row.syncPoint + 100));
    }
    row.input = f.input;
    // Move type 12 sets both the drop and the load input; of several such rows the last one wins.
    if (row.moveType == 9 || row.moveType == 10 || row.moveType == 12) TunnelDropInput[tunnel] = row.input;
    if (row.moveType == 11 || row.moveType == 12) TunnelLoadInput[tunnel] = row.input;
    row.mcu = f.mcu;
    row.flushCounter = f.waterCounter;
    row.productCounter = f.productCounter;
    row.pumpOutput = f.pumpOutput;
    row.auxOutput = f.auxiliaryOutput;
    row.waterOutput = f.waterValve;
    row.airMcu = f.airMcu;
    row.airOutput = f.airOutput;
    row.valveMcu = f.valveMcu;
    row.valveOutput = f.threeWayValve;
    row.flushOutput = f.flushOutput;
    row.valveStepTime = f.threeWayValveTime;
    row.chartPulseRate = f.averagePulses;
    row.kiloRule = f.kiloRule;
    row.signalLogLevel = f.logLevel;
    row.redosingMinPercent = f.efficiencyLimit;
    // Re-dosing needs both the row's own flag and the tunnel's RedosingActive.
    row.redosingAllowed = f.redosingAllowed > 0 && redosingActive;
    // Without pulses before start the short-dosing count is reset, in the row and in field 31 of
    // the file, on every load.
    if (row.pulsesBeforeStart < 1) {
      row.shortDosingCount = 0;
      WriteIniRowField(QLatin1String(kCbwIoFile), section, QString::number(r), QStringLiteral("0"), 31);
    } else {
      row.shortDosingCount = f.shortDosingCount;
    }
    row.shortDosingLimit = f.shortDosingLimit;
    row.armed = false;
    row.dropNumberSeen = 0;
    tables.rows.push_back(row);
  }
  // By sequence; equal sequences keep their table order.
  std::stable_sort(tables.rows.begin(), tables.rows.end(),
                   [](const TunnelIORow& a, const TunnelIORow& b) { return a.sequence < b.sequence; });
  // The move type of the last row that has one goes to the head of its block of rows on
  // one input.
  for (int i = static_cast<int>(tables.rows.size()) - 1; i >= 0; --i) {
    if (tables.rows[static_cast<std::size_t>(i)].moveType < 1) continue;
    for (int k = i; k > 0 && tables.rows[static_cast<std::size_t>(k - 1)].input ==
                                 tables.rows[static_cast<std::size_t>(k)].input;
         --k) {
      tables.rows[static_cast<std::size_t>(k - 1)].moveType = tables.rows[static_cast<std::size_t>(k)].moveType;
      tables.rows[static_cast<std::size_t>(k)].moveType = 0;
    }
    break;
  }
  for (TunnelIORow& row : tables.rows)
    if (row.moveType <= 0 && !PhOrPulseFlow(row.flowType)) row.dependsOnOthers = true;
  return tables;
}

TTunnelGr::TTunnelGr(int tunnelNumber, int groupNumber, QObject* parent)
    : TBatteri(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"), 1),
               QStringLiteral("Tunnel") + QString::number(tunnelNumber) + QStringLiteral("/Group") +
                   QString::number(groupNumber),
               parent),
      tunnel(tunnelNumber),
      group(groupNumber),
      section(TunnelSection(tunnelNumber)) {
  LoadTables();
  customerGroupSwitch = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("XeqGroup"), false);
  MCUInterface = ReadVarFilInt(section, QStringLiteral("MCUInterface"), 17);
  AlarmMCU = ReadVarFilInt(section, QStringLiteral("AlarmMCU"), 1);
  BagKilo = ReadVarFilBool(section, QStringLiteral("BagKilo"), false);
  DropDependOnCycle = ReadVarFilBool(section, QStringLiteral("DropDependOnCycle"), false);
  // Only group 1 logs it, so each tunnel gets one line.
  if (group == 1 && DropDependOnCycle)
    WriteEventLine(false, NumberOfWashers + tunnel, kSeriousColour, 0,
                   QStringLiteral("DROP DEPEND ON CYCLE IS SET TO ON FOR TUNNEL:") + QString::number(tunnel), QString());
  Prot31KiloFromTable = ReadVarFilBool(section, QStringLiteral("Prot31KiloFromTable"), false);
  MaxKiloFromCol12 = ReadVarFilBool(section, QStringLiteral("MaxKiloFromCol12"), false);
  EmptyModule1Alarm = ReadVarFilBool(section, QStringLiteral("EmptyModule1Alarm"), false);
  TunnelEmptyModule2Alarm[tunnel] = ReadVarFilBool(section, QStringLiteral("EmptyModule2Alarm"), false);
  TunnelNewStart[tunnel] = ReadVarFilBool(section, QStringLiteral("NewStart"), false);
  ConveyerAlarm = ReadVarFilBool(section, QStringLiteral("ConveyerAlarm"), false);
  CbwIoLogging = ReadVarFilBool(QStringLiteral("program"), QStringLiteral("CBWIOLogging"), false);
  MaxDosTimer = ReadVarFilInt(section, QStringLiteral("MaxDosTimer"), 3600);
  plcMode = ReadVarFilInt(section, QStringLiteral("RailSystem"), 0) == 4;
  TBagData bag;
  Screen.ReadBagData(0, tunnel, 1, 0, bag);
  nextProgram = bag.program;
  nextCustomer = bag.customer;
  nextKilo = bag.kilo;
  // The same choice picks the release in the destructor and the latch clear in ClearMoveLatch, all
  // through latchIndex.
  if (plcMode)
    PlsInputRegister(tunnel, latchIndex);
  else
    AddInputWatch(MCUInterface, latchIndex);
}

TTunnelGr::~TTunnelGr() {
  // A restarted group registers again: its old entry goes back to the table.
  if (plcMode)
    PlsInputRelease(latchIndex);
  else
    RemoveInputWatch(latchIndex);
}

void TTunnelGr::LoadTables() {
  TunnelGroupTables tables = LoadTunnelGroupRows(tunnel, group, [this](int colour, const QString& text) {
    WriteEventLine(false, NumberOfWashers + tunnel, colour, 0, text, QString());
  });
  rows = std::move(tables.rows);
  rowCount = static_cast<int>(rows.size());
  syncMask = tables.syncMask;
  // Counts of module moves start again from 0 on every load.
  moduleMovesSeen.fill(0);
  // Clearing the request here keeps RunPass from reloading again on the next pass.
  if (group >= 1 && group <= kMaxTunnelGroups) TunnelGroupReload[tunnel][group] = false;
  cycleStart = zov::Now();
}

void TTunnelGr::SaveState() {
  WriteVarFilKeys(section, {{QStringLiteral("NewStart"), QStringLiteral("True")},
                            {QStringLiteral("Blocking"), BoolToText(TunnelBlocking[tunnel].load())}});
}

void TTunnelGr::ShowCalibrationWait(const QString& text) {
  standingText = text;
  // The text is kept in standingText first; the lambda reads the member, not the argument.
  Synchronize([this] {
    if (MessageListServices* messages = CurrentMessageListServices())
      messages->SetStandingMessage(kCalibrationSlot + tunnel, standingText);
  });
}

void TTunnelGr::ClearMoveLatch(int input) {
  if (plcMode)
    PlsInputClearBit(latchIndex, input);
  else
    ResetInputWatchLatch(latchIndex, input);
}

bool TTunnelGr::CalibrationPause() {
  bool shown = false;
  // Always at least one 2.5 s pause, and false at once when Pause fails. The message is shown once
  // per calibration wait and cleared when it ends.
  do {
    if (!Pause(kGroupPassMs)) return false;
    if (TunnelGroupCalibrate[tunnel][group] && !shown) {
      shown = true;
      ShowCalibrationWait(TranslateText(QStringLiteral("Tunnel")) + QStringLiteral(" :") + QString::number(tunnel) +
                          QStringLiteral(". ") + TranslateText(QStringLiteral("Group")) + QStringLiteral(" :") +
                          QString::number(group) + QStringLiteral(" ") +
                          TranslateText(QStringLiteral("ready for pump calibration")));
    }
  } while (TunnelGroupCalibrate[tunnel][group] && !IsTerminated());
  if (shown) ShowCalibrationWait(QString());
  return !IsTerminated();
}

void TTunnelGr::RunPass() {
  // stepNumber marks how far the pass got, for the exception log.
  stepNumber = 0;
  // The supervision thread polls the card; a card that did not answer skips the pass.
  if (!Kontakt(Tag, Port, MCUInterface)) return;
  stepNumber = 1;
  // A reload rescans the tunnel's I/O table before the group reads its rows again.
  if (TunnelGroupReload[tunnel][group]) {
    ScanTunnelIOTable(tunnel);
    LoadTables();
  }
  stepNumber = 2;
  int previousInput = 0;
  for (int i = 1; i <= rowCount && !IsTerminated(); ++i) {
    TunnelIORow& row = rows[static_cast<std::size_t>(i - 1)];
    bool discarded = false;
    stepNumber = 3;
    // With DropDependOnCycle, a block whose row has already seen the tunnel's current drop number
    // has its latch cleared and is skipped this pass.
    if (row.input != previousInput && DropDependOnCycle && row.dropNumberSeen == TunnelDropNumber[tunnel]) {
      ClearMoveLatch(row.input);
      stepNumber = 4;
      row.armed = true;
      discarded = true;
    }
    stepNumber = 5;
    // Only the first row of each run on one input starts a step: inputs [5,5,7] give
    // ProcessModule(5,1) and ProcessModule(7,3).
    if (row.input != previousInput && !discarded) {
      stepNumber = 6;
      ProcessModule(row.input, i);
    }
    stepNumber = 7;
    previousInput = rows[static_cast<std::size_t>(i - 1)].input;
  }
}

void TTunnelGr::Execute() {
  while (!IsTerminated()) {
    if (!CalibrationPause()) return;
    try {
      RunPass();
    } catch (const std::exception& e) {
      const QDateTime now = zov::Now();
      AppendTextLine(ErrorDir + QString::number(tunnel) + QStringLiteral("_") + WeekNumberText(now.date()) +
                         QStringLiteral("CBWExeptions.Txt"),
                     QStringLiteral("ExeCute:") + QString::number(stepNumber) + QStringLiteral(":") +
                         QString::fromLocal8Bit(e.what()) + QStringLiteral(";") + DateTimeText(now));
    }
  }
}
