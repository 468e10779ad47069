// One module step of a dosing group: has the row's module moved, the new bag's data from
// the loading side, the bags moved in the tunnel view, the groups of the tunnel kept in
// step, and the rows of the block dosed.
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/input_cache.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "supervision/supervision_state.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/pls_input.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_view_model.h"
#include "washer/dosing_lookups.h"
#include "washer/protocol_tables.h"

namespace {

// Message numbers pick the text and colour list entry that TunnelEvent and HandleDosingError use;
// kDosingAlarmRelay is the relay handed to HandleDosingError for tunnel alarms.
constexpr int kDosingAlarmRelay = 22;
constexpr int kpHLimitError = 24;
constexpr int kCycleTimeError = 26;
constexpr int kProtocolEvent = 30;
constexpr int kNewSignalEvent = 33;
constexpr int kEmptyModuleMessage = 36;
constexpr int kDependentTimeoutError = 40;
constexpr int kConveyorMessage = 41;
constexpr int kEmptyDropEvent = 45;
constexpr int kProgramZeroEvent = 59;
// BagDataByProtocol counts a protocol read as complete only at exactly 31 bits. Below
// kNewStartBits, right after a new start, it replaces the read with the values saved from file.
constexpr int kCompleteProtocolBits = 31;
constexpr int kNewStartBits = 20;
// WaitForDependentModule pauses at most kDependentWaits times kWaitStepMs, so 60 pauses of 1000
// ms, about a minute, before it reports a timeout.
constexpr int kDependentWaits = 60;
constexpr int kWaitStepMs = 1000;
constexpr int kRed = 255;
constexpr int kGreen = 0x8000;
constexpr int kBlue = 0xFF0000;
// The "restart" answer of the emergency-stop dialog.
constexpr int kRestartSystem = 1;

// For flow types 0–3 and 6 the row rearms only after its input has been seen off, so an input held
// on gives a single move. Types 4 and 5 set their armed state in ReadMoveSignal instead.
bool LatchedFlowType(int flowType) { return (flowType >= 0 && flowType <= 3) || flowType == 6; }

// Move types 9, 10 and 12 push bags to the outlet in MoveBags, and they set the empty-module and
// cycle-seen flags.
bool CycleMoveType(int moveType) { return moveType == 9 || moveType == 10 || moveType == 12; }

// Guards every index into TunnelModuleMoves and moduleMovesSeen; a module of 0, a negative one or
// one beyond kViewModules is skipped.
bool InModuleRange(int module) { return module >= 1 && module <= kViewModules; }

QString Num(int v) { return QString::number(v); }

// nearbyint uses the current rounding mode, which by default rounds halves to even: 12.5 gives 12
// and 13.5 gives 14.
QString RoundedKilo(double kilo) { return QString::number(static_cast<long long>(std::nearbyint(kilo))); }

// "pH " and a value in tenths of pH with one decimal.
QString PhText(double tenths) { return QStringLiteral("pH ") + QString::number(tenths * 0.1, 'f', 1); }

}  // namespace

// Builds the path as ErrorDir, the tunnel number, '_', the current week's number text, then the
// name. Each log therefore starts a new file every week.
QString TTunnelGr::WeekFile(const QString& name) const {
  return ErrorDir + Num(tunnel) + QLatin1Char('_') + WeekNumberText(zov::Now().date()) + name;
}

// Writes a per-group, per-week trace of input and dosing steps, but only while CbwIoLogging is
// set.
void TTunnelGr::AppendGroupTrace(const QString& line) {
  if (!CbwIoLogging) return;
  AppendTextLine(WeekFile(QStringLiteral("CBWIO_") + Num(group) + QStringLiteral(".Txt")), line);
}

// Tunnel events are numbered after all washers (NumberOfWashers + tunnel). An empty colour list
// skips the lookup.
void TTunnelGr::TunnelEvent(bool isError, int number, const QString& list, int defaultColour, const QString& detail) {
  // Without a colour list the line takes the colour given.
  const int colour = list.isEmpty() ? defaultColour : ReadMsgColour(list, number, defaultColour);
  WriteEventLine(isError, NumberOfWashers + tunnel, colour, number,
                 QString::fromLatin1(MessageTableText(isError, number)), detail);
}

// Sets on and ok from one of three sources. Flow types 4 and 5 use a pH check. An armed row uses
// its latched bit at latchIndex. Any other row reads the live input, from the PLC bit or the MCU.
// ok false tells ProcessModule to ignore the call.
void TTunnelGr::ReadMoveSignal(TunnelIORow& row, bool& on, bool& ok) {
  on = false;
  ok = false;
  if (row.flowType == 4 || row.flowType == 5) {
    double value = 0;
    if (row.flowType == 4) {
      ReadAnalogSmoothed(Tag, MCUInterface, row.input, value, ok);
      on = ok && value > TunnelpHMaxValue[tunnel];
    } else {
      LesInngang(MCUInterface, row.input, on, ok);
    }
    // A failed read returns before row.armed or the error count is touched.
    if (!ok) return;
    const int count = TunnelpHErrorCount[tunnel];
    const int limit = TunnelpHMaxRep[tunnel];
    // For pH rows the armed state follows the current reading on each call rather than a latch.
    // With count 3 and limit 5, an on reading arms the row. Once count passes the limit, the row
    // never arms, so the module no longer moves on this signal.
    row.armed = on && count <= limit;
    // TunnelpHAlarmRaised keeps this to one event and one dosing alarm while it stays set.
    if (count > limit && !TunnelpHAlarmRaised[tunnel]) {
      TunnelpHAlarmRaised[tunnel] = true;
      const QString digital = TranslateText(QStringLiteral("Digital pH"));
      const QString actual = row.flowType == 4 ? PhText(value) : digital;
      const QString limitValue = row.flowType == 4 ? PhText(TunnelpHMaxValue[tunnel]) : digital;
      TunnelEvent(true, kpHLimitError, QStringLiteral("Error"), kRed,
                  QStringLiteral("[(") + Num(count) + QStringLiteral(")(") + actual + QStringLiteral(")(") + Num(limit) +
                      QStringLiteral(")(") + limitValue + QStringLiteral(")]"));
      HandleDosingError(MCUInterface, AlarmMCU, kDosingAlarmRelay, NumberOfWashers + tunnel, -1, kpHLimitError, 0,
                        TunnelpHAlarm[tunnel], false, true, true, true, section, QString());
    }
    return;
  }
  // Once armed, the row looks at the latched state rather than the live input, so ProcessModule
  // sees an activation caught by the latch.
  if (row.armed) {
    if (plcMode)
      PlsInputTestBit(latchIndex, row.input, on, ok);
    else
      on = ReadInputWatchBit(latchIndex, row.input, true, ok);
    return;
  }
  // An unarmed row reads the live state; ProcessModule uses an off reading here to rearm latched
  // flow types.
  if (plcMode) {
    ok = true;
    on = PlsTestTunnelBit(tunnel, row.input);
  } else {
    LesInngang(MCUInterface, row.input, on, ok);
  }
}

// i is the 1-based row index; an out-of-range row does nothing, though stepCounter is still not
// reset for it. A move needs an on signal on an armed row. It disarms the row, records time and
// drop number, moves bags, counts the module move, waits for a dependent module if needed, then
// doses the block that shares this input.
void TTunnelGr::ProcessModule(int input, int i) {
  if (i < 1 || i > rowCount) return;
  TunnelIORow& row = rows[static_cast<std::size_t>(i - 1)];
  bool on = false, ok = false;
  ReadMoveSignal(row, on, ok);
  bool moved = false;
  if (ok) {
    Screen.ShowProcessPump(0, tunnel, row.rowNumber, group, 20, on ? 1 : 0);
    // Rearm on the off reading and clear the latch first, so only a new activation after this
    // point can set it.
    if (!on && !row.armed && LatchedFlowType(row.flowType)) {
      ClearMoveLatch(input);
      row.armed = true;
    }
    if (on && row.armed) {
      const QDateTime now = zov::Now();
      AppendGroupTrace(DateTimeText(now) + QStringLiteral(";InputActive-") + Num(input) + QStringLiteral(";Counter=") +
                       Num(i));
      row.dropNumberSeen = TunnelDropNumber[tunnel];
      // The latch is cleared before disarming, so the next activation must be latched afresh and
      // the row must pass through off again.
      ClearMoveLatch(input);
      moved = true;
      row.armed = false;
      lastMoveTime = now;
      if (row.signalLogLevel > 1 && TunnelSignalLogging[tunnel])
        TunnelEvent(false, kNewSignalEvent, QStringLiteral("Event"), kGreen,
                    QStringLiteral("[(") + Num(group) + QStringLiteral(") (") + Num(row.rowNumber) + QStringLiteral(")(") +
                        Num(MCUInterface) + QStringLiteral(")(") + Num(input) + QStringLiteral(")]"));
      SetSyncMask(tunnel, group, syncMask);
      if (row.moveType > 0) {
        const int moveType = row.moveType;
        // With rail system 3, move types 11–14 and 16 first fetch the next bag's data from the
        // protocol. This is skipped while TunnelBlocking is set.
        if (TunnelRailSystem[tunnel] == 3 && ((moveType >= 11 && moveType <= 14) || moveType == 16) &&
            !TunnelBlocking[tunnel])
          BagDataByProtocol();
        if (moveType == 16) {
          TunnelBlocking[tunnel] = true;
        } else {
          MoveBags(i);
          // Module timers are reset for every shown module, capped at kViewModules even if the
          // tunnel has more.
          const int modules = std::min(TunnelModuleCount[tunnel].load(), kViewModules);
          for (int m = 1; m <= modules; ++m) Screen.UpdateModuleTimer(tunnel, m, 0);
          // A negative module is a loading position: it counts no module move.
          if (InModuleRange(row.module)) ++TunnelModuleMoves[tunnel][row.module];
          if (moveType == 11) TunnelBlocking[tunnel] = false;
        }
      }
      // Dosing waits here, so this row doses only after its dependent module has moved again or
      // the wait timed out.
      if (row.dependsOnOthers) WaitForDependentModule(i);
      DoseBlock(input, i);
    }
  }
  // Runs after the whole block is dosed, so it compares the input's state at the end of dosing.
  if (moved) CheckMoveDuringDosing(input, i);
  stepCounter = 0;
}

// Waits until the dependent module's move count differs from the count this group last saw. It
// polls once a second up to 60 times, and stops early if Pause returns false. The final count is
// stored either way, so the next call waits for a newer move. Example: seen 5, with the count
// still 5 after 60 pauses, logs "TimeOut;5;5;…" and keeps 5 as seen.
void TTunnelGr::WaitForDependentModule(int i) {
  const int dependent = rows[static_cast<std::size_t>(i - 1)].dependentModule;
  // A dependent module outside the tunnel's positions has no moves to wait for.
  if (!InModuleRange(dependent)) return;
  const int seen = moduleMovesSeen[static_cast<std::size_t>(dependent)];
  int waits = 0;
  while (TunnelModuleMoves[tunnel][dependent] == seen && waits < kDependentWaits) {
    if (!Pause(kWaitStepMs)) break;
    ++waits;
  }
  const int counter = TunnelModuleMoves[tunnel][dependent];
  // Only a full timeout is reported; a wait cut short by Pause or ended by a move logs nothing.
  if (counter == seen && waits >= kDependentWaits) {
    TunnelEvent(true, kDependentTimeoutError, QStringLiteral("Error"), kRed,
                QStringLiteral(" [(") + Num(dependent) + QStringLiteral(")]"));
    AppendTextLine(WeekFile(QStringLiteral("CBW_TimeOut") + Num(group) + QStringLiteral(".Txt")),
                   QStringLiteral("TimeOut;") + Num(seen) + QLatin1Char(';') + Num(counter) + QLatin1Char(';') +
                       Num(dependent) + QLatin1Char(';') + Num(i) + QLatin1Char(';') + DateTimeText(zov::Now()));
  }
  moduleMovesSeen[static_cast<std::size_t>(dependent)] = counter;
}

// Doses row i and each following row while they share input. Example: rows 3, 4 and 5 on input 7
// and row 6 on input 8; i=3 doses rows 3–5. The second argument marks the first row. During an
// emergency stop it waits, and unless restart was chosen it drops the rest of the block.
void TTunnelGr::DoseBlock(int input, int i) {
  for (int v = i; v <= rowCount; ++v) {
    if (EmergencyStopActive) {
      while (EmergencyStopActive && !IsTerminated())
        if (!Pause(kWaitStepMs)) break;
      if (EmergencyStopChoice != kRestartSystem) break;
    }
    if (!IsTerminated()) {
      AppendGroupTrace(Num(v) + QStringLiteral(";Start-") + Num(input) + QLatin1Char(';') +
                       zov::Now().time().toString(QStringLiteral("HH:mm:ss")));
      DoseModule(v, v == i);
      AppendGroupTrace(Num(v) + QStringLiteral(";Done-") + Num(input) + QLatin1Char(';') +
                       zov::Now().time().toString(QStringLiteral("HH:mm:ss")));
    }
    // rows[v] is the next row, 1-based v+1; the rowCount test comes first so the index stays in
    // range.
    if (IsTerminated() || v + 1 > rowCount || rows[static_cast<std::size_t>(v)].input != input) break;
  }
}

// Skipped when drops depend on the cycle and in PLC mode. It reports a cycle time error when the
// live input is on, the watch bit reads without error and returns false, and the row is not flow
// type 5. The error goes to the event list and the weekly CBWCycleError file.
void TTunnelGr::CheckMoveDuringDosing(int input, int i) {
  if (DropDependOnCycle || plcMode) return;
  const TunnelIORow& row = rows[static_cast<std::size_t>(i - 1)];
  bool on = false, ok = false;
  LesInngang(MCUInterface, input, on, ok);
  if (!ok || !on) return;
  bool watchOk = false;
  const bool stayedOn = ReadInputWatchBit(latchIndex, input, false, watchOk);
  if (!watchOk || stayedOn || row.flowType == 5) return;
  const QString detail = QStringLiteral("[(") + Num(group) + QStringLiteral(") (") + Num(row.rowNumber) +
                         QStringLiteral(")(") + Num(MCUInterface) + QStringLiteral(")(") + Num(input) +
                         QStringLiteral(")]");
  TunnelEvent(true, kCycleTimeError, QStringLiteral("Error"), kRed, detail);
  AppendTextLine(WeekFile(QStringLiteral("CBWCycleError.txt")),
                 TranslatedErrorText(kCycleTimeError) + QLatin1Char(' ') + detail + QLatin1Char(';') +
                     DateTimeText(zov::Now()));
}

// Reads customer, kilo, program and bit count from the protocol channel into the next-bag fields.
// Only positive values replace them, so a zero field keeps the previous bag's value. It then
// handles program 0, reports errors, converts and caps the kilo, and shows the result at loading
// position 1.
void TTunnelGr::BagDataByProtocol() {
  const int channel = TunnelDataBagStartInput[tunnel];
  int customer = 0, kilo = 0, program = 0, bits = 0;
  QString text;
  bool ok = false;
  LesProtokoll1(MCUInterface, static_cast<std::uint8_t>(channel), tunnel, customer, kilo, program, bits, text, ok);
  // A read with no bits resends the protocol tables to the MCU.
  if (bits < 1) SendProtocolTables(MCUInterface);
  // Only the first read after a new start with fewer than 20 bits is replaced by the saved values.
  // Every other read is saved as read, zero fields included.
  if (bits < kNewStartBits && TunnelNewStart[tunnel]) {
    TunnelNewStart[tunnel] = false;
    program = ReadVarFilInt(section, QStringLiteral("LastProtSort"), 0);
    kilo = ReadVarFilInt(section, QStringLiteral("LastProtKg"), 0);
    customer = ReadVarFilInt(section, QStringLiteral("LastProtKunde"), 0);
    TunnelEvent(false, kProtocolEvent, QStringLiteral("Event"), kBlue,
                QStringLiteral(" ") + TranslateText(QStringLiteral("Data read from file")) + QStringLiteral(" ! [(") +
                    Num(program) + QStringLiteral(") (") + Num(kilo) + QStringLiteral(") (") + Num(customer) +
                    QStringLiteral(") (") + Num(channel) + QStringLiteral(") (") + Num(bits) + QStringLiteral(")]"));
    AppendTextLine(ErrorDir + Num(tunnel) + QStringLiteral("_Protocol.Txt"),
                   DateTimeText(zov::Now()) + QStringLiteral(";Get Bag Data from file;") + Num(program) +
                       QLatin1Char(';') + Num(kilo) + QLatin1Char(';') + Num(customer) + QLatin1Char(';') + Num(bits));
  } else {
    WriteVarFilKeys(section, {{QStringLiteral("LastProtSort"), Num(program)},
                              {QStringLiteral("LastProtKg"), Num(kilo)},
                              {QStringLiteral("LastProtKunde"), Num(customer)}});
  }
  if (customer > 0) nextCustomer = customer;
  if (kilo > 0) nextKilo = kilo;
  if (program > 0) nextProgram = program;
  // Program 0 after at least one cycle uses the fixed UseProgamNumber program and its table kilo.
  // Without one, TunnelRemoveKiloWhenProg0 clears all three next-bag values.
  if (program == 0 && TunnelCycleCount[tunnel] > 0) {
    const int useProgram = ReadVarFilInt(section, QStringLiteral("UseProgamNumber"), 0);
    if (useProgram > 0) {
      nextProgram = useProgram;
      nextKilo = ReadTunnelProgramKilo(useProgram, section);
      TunnelEvent(false, kProgramZeroEvent, QStringLiteral("Events"), kRed,
                  QStringLiteral("[(") + Num(program) + QStringLiteral(")]"));
    } else if (TunnelRemoveKiloWhenProg0[tunnel]) {
      nextProgram = 0;
      nextKilo = 0;
      nextCustomer = 0;
    }
  }
  // Protocol text is added to the detail only when the read gave any.
  const QString t = text.isEmpty() ? QString() : QStringLiteral(") (") + text;
  const QString tail = QStringLiteral(") (") + Num(customer) + QStringLiteral(") (") + Num(channel) +
                       QStringLiteral(") (") + Num(bits) + t + QStringLiteral(")]");
  const bool showErrors = TunnelShowProtocol32Errors[tunnel];
  if (showErrors) {
    // Any count other than 31 bits is shown as a parameter error with the rounded nextKilo; a
    // complete read shows the raw protocol kilo.
    if (bits != kCompleteProtocolBits)
      TunnelEvent(false, kProtocolEvent, QStringLiteral("Error"), kRed,
                  QStringLiteral(" ") + TranslateText(QStringLiteral("Parameter error")) + QStringLiteral(" ! [(") +
                      Num(program) + QStringLiteral(") (") + RoundedKilo(nextKilo) + tail);
    else
      TunnelEvent(false, kProtocolEvent, QStringLiteral("Event"), kBlue,
                  QStringLiteral(" [(") + Num(program) + QStringLiteral(") (") + Num(kilo) + tail);
  }
  // Only a kilo the protocol gave is in tenths; without one the next bag keeps its kilo.
  if (TunnelProt31DesimalPoint[tunnel] && kilo > 0) nextKilo = kilo * 0.1;
  // Example: a limit of 120 and nextKilo of 135 sets nextKilo to 120. The event is written here
  // only when the protocol events above were not shown.
  const int maxKilo = TunnelMaxKilo[tunnel];
  if (nextKilo > maxKilo) {
    if (!showErrors)
      TunnelEvent(false, kProtocolEvent, QStringLiteral("Event"), kRed,
                  QStringLiteral(" [(") + Num(program) + QStringLiteral(") (") + RoundedKilo(nextKilo) + tail);
    nextKilo = maxKilo;
  }
  // When set, the program's table kilo replaces whatever the steps above produced.
  if (Prot31KiloFromTable) nextKilo = ReadTunnelProgramKilo(nextProgram, section);
  Screen.ShowBagData(kFrameLoading, tunnel, 1, nextProgram, nextCustomer, nextKilo);
}

// Moves bag data in the tunnel view by move type. Type 1 moves module−1 to module. Type 9 moves
// the last two modules out. Types 10 and 12 move all modules to the outlet. Types 11, 12 and 14
// bring a loading bag into module 1. Types 13 and 14 shift the loading drops forward. Other types
// move nothing but still reach the flags and display below.
void TTunnelGr::MoveBags(int i) {
  const TunnelIORow& row = rows[static_cast<std::size_t>(i - 1)];
  const int count = TunnelModuleCount[tunnel];
  const int drops = TunnelDropCount[tunnel];
  const int moveType = row.moveType;
  // Copies the bag that just entered module 1 into the current-bag fields, which EmptyModuleCheck
  // and CapKiloByProgram use next.
  auto readModuleOne = [this] {
    TBagData bag;
    Screen.ReadBagData(kFrameTunnel, tunnel, 1, 0, bag);
    currentProgram = bag.program;
    currentCustomer = bag.customer;
    currentKilo = bag.kilo;
    if (MaxKiloFromCol12) CapKiloByProgram(currentProgram);
  };
  switch (moveType) {
    case 1:
      Screen.MoveBagData(kFrameTunnel, tunnel, row.module - 1, kFrameTunnel, tunnel, row.module);
      break;
    case 9:
      Screen.MoveBagsForward(kFrameTunnel, tunnel, count - 1, count, kFrameOutlet, tunnel, 1);
      break;
    case 10:
      Screen.MoveBagsForward(kFrameTunnel, tunnel, 1, count, kFrameOutlet, tunnel, 1);
      if (TunnelEmptyModule2Alarm[tunnel]) EmptyModuleCheck(2, moveType);
      break;
    case 11:
      Screen.MoveBagData(kFrameLoading, tunnel, drops, kFrameTunnel, tunnel, 1);
      readModuleOne();
      EmptyModuleCheck(1, moveType);
      if (plcMode) SetHygieneReplyBit();
      break;
    case 12:
      Screen.MoveBagsForward(kFrameTunnel, tunnel, 1, count, kFrameOutlet, tunnel, 1);
      Screen.MoveBagData(kFrameLoading, tunnel, 1, kFrameTunnel, tunnel, 1);
      readModuleOne();
      if (plcMode) SetHygieneReplyBit();
      EmptyModuleCheck(1, moveType);
      break;
    case 13:
      Screen.MoveBagsForward(kFrameLoading, tunnel, 1, drops, kFrameLoading, tunnel, 0);
      break;
    case 14: {
      // With a bag code read by inputs (rail system 0) the loading data stays shown where
      // it was read, for the next bag of the same code.
      const bool keep = TunnelRailSystem[tunnel] == 0 && TunnelCodeZero[tunnel];
      if (keep) {
        TBagData bag;
        Screen.ReadBagData(kFrameLoading, tunnel, 1, 0, bag);
        currentProgram = bag.program;
        currentCustomer = bag.customer;
        currentKilo = bag.kilo;
      }
      if (ConveyerAlarm) ConveyorCheck();
      Screen.MoveBagData(kFrameLoading, tunnel, drops, kFrameTunnel, tunnel, 1);
      Screen.MoveBagsForward(kFrameLoading, tunnel, 1, drops, kFrameLoading, tunnel, 0);
      if (keep) Screen.ShowBagData(kFrameLoading, tunnel, 1, currentProgram, currentCustomer, currentKilo);
      break;
    }
    default:
      break;
  }
  if (CycleMoveType(moveType)) {
    TunnelEmptyModuleFlag[tunnel] = true;
    TunnelCycleSeen[tunnel] = true;
  }
  Screen.ShowBagData(kFrameTunnel, tunnel, 1, -1, -1, -1);
}

// Treats program 0 as an empty module. Check 1 uses the bag just read into module 1; check 2 reads
// module 2. It raises an alarm or writes an event, optionally sends a mail, and appends to the
// weekly CBW_EmptyMod file.
void TTunnelGr::EmptyModuleCheck(int check, int moveType) {
  int program = currentProgram;
  if (check == 2) {
    TBagData bag;
    Screen.ReadBagData(kFrameTunnel, tunnel, 2, 0, bag);
    program = bag.program;
  }
  if (program != 0) return;
  // The input word is read only for check 1 on a type 11 move; otherwise it stays 0 and is left
  // out of the texts.
  const bool withInputWord = check == 1 && moveType == 11;
  std::uint32_t inputWord = 0;
  if (withInputWord) {
    bool ok = false;
    LesInnganger(MCUInterface, 0, inputWord, ok);
  }
  const QString word = QString::number(inputWord);
  // EmptyModule1Alarm chooses a dosing alarm; without it only an event naming the next bag is
  // written.
  if (EmptyModule1Alarm) {
    QString detail = QStringLiteral("[(") + Num(check) + QStringLiteral(") (") + Num(tunnel);
    if (withInputWord) detail += QStringLiteral(") (") + word;
    detail += QStringLiteral(")]");
    HandleDosingError(MCUInterface, AlarmMCU, kDosingAlarmRelay, NumberOfWashers + tunnel, -1, kEmptyModuleMessage, 0,
                      true, false, false, true, true, section, detail);
  } else {
    TunnelEvent(false, kEmptyDropEvent, QString(), kRed,
                QStringLiteral("[(") + Num(nextProgram) + QStringLiteral(") (") + RoundedKilo(nextKilo) +
                    QStringLiteral(") (") + Num(nextCustomer) + QStringLiteral(")]"));
  }
  const QString base = TranslatedErrorText(kEmptyModuleMessage) + QStringLiteral(" :") + Num(check) +
                       QStringLiteral(". ") + TranslateText(QStringLiteral("Tunnel")) + QLatin1Char('-') + Num(tunnel);
  const QString mail = withInputWord ? base + QStringLiteral(". InputValue:") + word : base + QLatin1Char('.');
  // Mail goes only when EmptyModuleMsg is set, to the configured receivers or by default to
  // kMakerServiceMailAddress.
  if (ReadVarFilBool(section, QStringLiteral("EmptyModuleMsg"), false))
    QueueOutboxMessage(ReadVarFil(section, QStringLiteral("EmptyModuleMsgReceivers"),
                                  QString::fromLatin1(kMakerServiceMailAddress)),
                       mail);
  const QString when = DateTimeText(zov::Now());
  AppendTextLine(WeekFile(QStringLiteral("CBW_EmptyMod.Txt")),
                 withInputWord ? base + QStringLiteral(".;. InputValue:") + word + QLatin1Char(';') + when
                               : mail + QLatin1Char(';') + when);
}

// Runs before a type 14 move when ConveyerAlarm is set. Program 0 at loading position 1 counts as
// an empty conveyor. It then raises the alarm with the MCU input word, optionally mails, and logs
// to the weekly ConveyerBelt file.
void TTunnelGr::ConveyorCheck() {
  TBagData bag;
  Screen.ReadBagData(kFrameLoading, tunnel, 1, 0, bag);
  if (bag.program != 0) return;
  std::uint32_t inputWord = 0;
  bool ok = false;
  LesInnganger(MCUInterface, 0, inputWord, ok);
  const QString word = QString::number(inputWord);
  HandleDosingError(MCUInterface, AlarmMCU, kDosingAlarmRelay, NumberOfWashers + tunnel, -1, kConveyorMessage, 0, true,
                    false, false, true, true, section,
                    QStringLiteral("[(") + Num(tunnel) + QStringLiteral(") (") + word + QStringLiteral(")]"));
  const QString text = TranslatedErrorText(kConveyorMessage) + QStringLiteral(". ") +
                       TranslateText(QStringLiteral("Tunnel")) + QLatin1Char('-') + Num(tunnel) +
                       QStringLiteral(". InputValue:") + word;
  if (ReadVarFilBool(section, QStringLiteral("EmptyModuleMsg"), false))
    QueueOutboxMessage(ReadVarFil(section, QStringLiteral("EmptyModuleMsgReceivers"),
                                  QString::fromLatin1(kMakerServiceMailAddress)),
                       text);
  AppendTextLine(WeekFile(QStringLiteral("ConveyerBelt.Txt")), text + QLatin1Char(';') + DateTimeText(zov::Now()));
}

// Sets the PLC reply bit for the bag now in module 1 from its program row: on when the hygiene
// temperature is above 0.
void TTunnelGr::SetHygieneReplyBit() {
  TBagData bag;
  Screen.ReadBagData(kFrameTunnel, tunnel, 1, 0, bag);
  const bool hygiene = ReadCbwProgramRow(tunnel, bag.program).hygieneTemperature > 0;
  PlsSetTunnelReplyBits(tunnel, hygiene, 1);
}

// Only lowers the kilo, never raises it. Example: a table kilo of 80 turns a 95 kg bag into 80 and
// updates module 1's display; a 70 kg bag stays 70.
void TTunnelGr::CapKiloByProgram(int program) {
  const int kilo = ReadTunnelProgramKilo(program, section);
  if (kilo < currentKilo) {
    currentKilo = kilo;
    Screen.ShowBagData(kFrameTunnel, tunnel, 1, -1, -1, currentKilo);
  }
}
