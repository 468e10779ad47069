// The tunnel thread's measurement and cycle-signal passes: module temperatures (or
// conductivity) and pH every ten seconds, the cycle watchdog, run state and the pH-OK
// and dosing-OK pulses every second.
#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "mcu/analog_channels.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_thread.h"
#include "tunnel/tunnel_view_model.h"

namespace {

// Values of TempLogType tested below. Kind 4 takes the view's reading after a finished bag, and
// kind 5 takes a bag channel average. Kind 6 takes the live reading and also runs the conductivity
// watch, and any other kind takes the live reading.
constexpr int kConductivityKind = 6;
constexpr int kViewTemperatureKind = 4;
constexpr int kBagTemperatureKind = 5;
// At most this many conductivity entries are written in one stretch at or above the threshold; the
// count starts over only when the reading drops below MinTempValue.
constexpr int kMostConductivityAlarms = 5;
constexpr int kMeasureErrorColour = 255;
constexpr int kMeasureEventColour = 0x8000;
constexpr int kpHErrorNumber = 25;
constexpr int kpHEventNumber = 42;
constexpr int kMissingCycleError = 35;
constexpr int kMissingCycleRelay = 22;
constexpr int kpHSignalEvent = 48;
constexpr int kDosingOkEvent = 49;
constexpr int kDosingFailedEvent = 50;
// Milliseconds in a day, used to turn tick and time-of-day differences into day fractions:
// 43200000 ms is 0.5.
constexpr double kMsPerDay = 86400000.0;

// Tenths of pH as "0.0".
QString PhTenthsText(double tenths) { return QString::number(tenths / 10.0, 'f', 1); }

// std::nearbyint in the default rounding mode rounds halves to even: 72.5 gives 72 and 73.5 gives
// 74.
int RoundedReading(double value) { return static_cast<int>(std::nearbyint(value)); }

// A point in time as days since 30.12.1899 with the time as a fraction.
double DayNumberOf(const QDateTime& t) { return DayNumber(t.date()) + t.time().msecsSinceStartOfDay() / kMsPerDay; }

}  // namespace

// Returns MinTempValue for module k. When the tunnel takes degrees from the table, it returns
// instead the hygiene temperature in the CBW program row of the bag now in module k.
int TTunnel::RequiredModuleTemp(int k) {
  const ModuleSettings& m = modules[static_cast<std::size_t>(k)];
  if (!TunnelTempDegreesFromTable[tunnel]) return m.MinTempValue;
  TBagData bag;
  Screen.ReadBagData(kFrameTunnel, tunnel, k, 0, bag);
  // A missing program row reads as "?????": no temperature.
  return ReadCbwProgramRow(tunnel, bag.program).hygieneTemperature;
}

// Module k counts from 1 here, while ReadModuleMeasurement takes a zero-based module, hence k - 1.
int TTunnel::ReadViewModuleTemp(int k) { return RoundedReading(ReadModuleMeasurement(tunnel, k - 1, 1)); }

// Copies the four pH limits of logging channel c from the program row of the bag in module k into
// the shared per-tunnel arrays. A channel outside 1..kPhLogChannels leaves them as they are.
// CheckModulepH loads the limits just before it reads them, so each module's check uses its own
// row even when modules share a channel.
void TTunnel::LoadpHLimitsFromProgram(int k, int c) {
  if (c < 1 || c > kPhLogChannels) return;
  TBagData bag;
  Screen.ReadBagData(kFrameTunnel, tunnel, k, 0, bag);
  // phChecks is zero-based: channel 1 reads phChecks[0].
  const CbwProgramRow::PhCheck limits = ReadCbwProgramRow(tunnel, bag.program).phChecks[static_cast<std::size_t>(c - 1)];
  TunnelMinpHLogg[tunnel][c] = limits.minimum;
  TunnelMaxpHLogg[tunnel][c] = limits.maximum;
  TunnelTimerpHLogg[tunnel][c] = limits.delay;
  TunnelAlarmpHLogg[tunnel][c] = limits.errors;
}

void TTunnel::CheckConductivity() {
  // Clamping keeps a bad module count from indexing past modules; a count of 0 or less skips the
  // loop.
  const int count = std::clamp(TunnelModuleCount[tunnel].load(), 0, kMaxTunnelModules);
  // Modules are visited from the last to the first, and the pass stops early once the thread is
  // terminating.
  for (int k = count; k >= 1 && !IsTerminated(); --k) {
    if (modules[static_cast<std::size_t>(k)].TempModule > 0) CheckModuleTemperature(k);
    if (modules[static_cast<std::size_t>(k)].pHModule > 0) CheckModulepH(k);
  }
  // Because the flag is cleared after the pass, kind-4 modules take the view reading only in the
  // one pass that follows a finished bag.
  TunnelBagFinished[tunnel] = false;
}

void TTunnel::CheckModuleTemperature(int k) {
  ModuleSettings& m = modules[static_cast<std::size_t>(k)];
  double value = 0;
  bool active = false;
  // In PLC mode the value is a whole word read from the PLC; otherwise it is the smoothed analog
  // reading of channel TempModule.
  if (plcMode) {
    int word = 0;
    PlsReadTunnelWord(tunnel, m.TempModule, word, active);
    value = word;
  } else {
    ReadAnalogSmoothed(Tag, MCUInterface, m.TempModule, value, active);
  }
  // An inactive channel shows nothing and keeps the last values.
  if (!active) return;
  switch (m.TempLogType) {
    case kViewTemperatureKind:
      if (TunnelBagFinished[tunnel]) m.LastCycleModuleTemp = ReadViewModuleTemp(k);
      break;
    case kBagTemperatureKind: {
      TBagData bag;
      Screen.ReadBagData(kFrameTunnel, tunnel, k, 0, bag);
      // A MaxTempCh outside 1..kBagChannels leaves LastCycleModuleTemp unchanged.
      if (m.MaxTempCh >= 1 && m.MaxTempCh <= kBagChannels)
        m.LastCycleModuleTemp = RoundedReading(bag.averages[static_cast<std::size_t>(m.MaxTempCh - 1)]);
      break;
    }
    default:
      m.LastCycleModuleTemp = RoundedReading(value);
      break;
  }
  // Each time the reading has stayed at or above MinTempValue for the GetTempFromModule interval,
  // the count rises. Up to the fifth time, an alarm entry is written and, when CondAlarmOff is
  // above 0, the alarm relay is set. Example: MinTempValue 40 and a reading of 45 held for six
  // intervals logs counts 1 to 5, and the sixth is counted silently.
  if (m.TempLogType == kConductivityKind) {
    if (m.MinTempValue > value) {
      conductivityTimer = zov::TickMs();
      conductivityCount = 0;
    } else if (TickElapsed(conductivityTimer, m.GetTempFromModule)) {
      conductivityTimer = zov::TickMs();
      ++conductivityCount;
      if (conductivityCount <= kMostConductivityAlarms) {
        // CondAlarmOff and the relay keys are read at each alarm, so a change takes effect without
        // a restart.
        const int off = ReadIniInt(QStringLiteral("Varfil"), section, QStringLiteral("CondAlarmOff"), 0);
        if (off > 0) {
          bool ok = false;
          SettUtgangTid(ReadVarFilInt(section, QStringLiteral("CondAlarmMCU"), 17),
                        ReadVarFilInt(section, QStringLiteral("CondAlarmRelay"), 12), off, ok);
        }
        const QString get = QString::number(m.GetTempFromModule);
        // The log number places tunnels after the washers: with 4 washers, tunnel 2 logs as 6. The
        // text holds the rounded reading, MinTempValue, the interval twice and the count.
        WriteEventLine(true, NumberOfWashers.load() + tunnel, kMeasureErrorColour, 0, QStringLiteral("Conductivity to high"),
                       QStringLiteral("[(") + QString::number(RoundedReading(value)) + QStringLiteral(") (") +
                           QString::number(m.MinTempValue) + QStringLiteral(") (") + get + QStringLiteral(") (") +
                           get + QStringLiteral(") (") + QString::number(conductivityCount) + QStringLiteral(")]"));
      }
    }
  }
  // DropTemp is subtracted only when it is 1 or more: LastCycleModuleTemp 75 with DropTemp 5 shows
  // 70.
  const int shown = m.DropTemp >= 1 ? m.LastCycleModuleTemp - m.DropTemp : m.LastCycleModuleTemp;
  TimeAtTemperature& at = timeAtTemperature[static_cast<std::size_t>(k)];
  // For a positive log type, a shown value below the required temperature clears the
  // time-at-temperature record. Otherwise lastIncrement becomes the days since the previous pass
  // at temperature, or 0 on the first such pass. Passes ten seconds apart give 10000 / 86400000,
  // about 0.000116. Log type 0 leaves the record untouched.
  if (m.TempLogType > 0) {
    if (shown < RequiredModuleTemp(k)) {
      at = TimeAtTemperature{};
    } else {
      const std::int64_t now = zov::TickMs();
      at.lastIncrement = at.running ? (now - at.lastTick) / kMsPerDay : 0;
      at.running = true;
      at.lastTick = now;
    }
  }
  // The first argument is 1 only when DropTemp is exactly 0.
  Screen.ShowModuleMeasurement(m.DropTemp == 0 ? 1 : 0, tunnel, k, 1, shown, at.lastIncrement);
}

void TTunnel::CheckModulepH(int k) {
  const ModuleSettings& m = modules[static_cast<std::size_t>(k)];
  const int c = m.pHModule;
  double value = 0;
  bool active = false;
  ReadAnalogSmoothed(Tag, MCUInterface, c, value, active);
  const bool logged = c >= 1 && c <= kPhLogChannels;
  if (m.pHFromProgramTable) LoadpHLimitsFromProgram(k, c);
  // The check interval comes from the channel's timer setting; a channel that is not logged gets
  // 0.
  const int seconds = logged ? TunnelTimerpHLogg[tunnel][c].load() : 0;
  // Display and error timers live in slots 1..8: a channel above 8 shares slot 8, and one below 1
  // uses slot 1.
  const auto slot = static_cast<std::size_t>(std::clamp(c, 1, 8));
  // The display refreshes at most once per interval, and only from an active channel.
  if (active && TickElapsed(pHDisplayTimer[slot], seconds)) {
    pHDisplayTimer[slot] = zov::TickMs();
    Screen.ShowModuleMeasurement(1, tunnel, k, 2, value, 0);
  }
  // The logging limits have four channels; a higher module number is only shown.
  if (!logged || !active || seconds <= 0) return;
  // Limits are checked only while dosing is released and the current time has not passed
  // ReadAnalogStopUntil().
  if (!DosingReleased() || zov::Now() > ReadAnalogStopUntil()) return;
  const int reading = RoundedReading(value);
  const int low = TunnelMinpHLogg[tunnel][c].load();
  const int high = TunnelMaxpHLogg[tunnel][c].load();
  // Readings and limits are in tenths of pH, and the range includes both limits. With limits 50
  // and 70, a value of 70.4 rounds to 70 and counts as in range, which resets the error timer and
  // the count.
  if (reading >= low && reading <= high) {
    pHErrorTimer[slot] = zov::TickMs();
    pHErrorCount[slot] = 0;
    return;
  }
  // A reading must stay out of range for a full interval, counted from the last in-range reading
  // or the last counted error, before the count rises.
  if (!TickElapsed(pHErrorTimer[slot], seconds)) return;
  const int errors = ++pHErrorCount[slot];
  const QString text = QStringLiteral("[(") + QString::number(k) + QStringLiteral(") (") + PhTenthsText(value) +
                       QStringLiteral(") (") + PhTenthsText(high) + QStringLiteral(") (") + PhTenthsText(low) +
                       QStringLiteral(") (") + QString::number(c) + QStringLiteral(") (") + QString::number(errors) +
                       QStringLiteral(")]");
  pHErrorTimer[slot] = zov::TickMs();
  // Once the count reaches the channel's alarm limit, every further interval out of range logs an
  // error. If the alarm-off time is above 0, it also sets the pH error relay. Below the limit, an
  // event is logged only when message logging is on for the channel. The count returns to 0 only
  // on an in-range reading.
  if (errors >= TunnelAlarmpHLogg[tunnel][c]) {
    if (TunnelAlarmpHOffTimer[tunnel] > 0)
      SetAlarmOutput(ReadVarFilInt(section, QStringLiteral("pHErrorMCU"), 1),
                     ReadVarFilInt(section, QStringLiteral("pHErrorRelay"), 22), TunnelAlarmpHOffTimer[tunnel]);
    WriteTunnelEvent(true, kpHErrorNumber, QStringLiteral("Error"), kMeasureErrorColour, text);
  } else if (TunnelMsgpHLogg[tunnel][c]) {
    WriteTunnelEvent(false, kpHEventNumber, QStringLiteral("Event"), kMeasureEventColour, text);
  }
}

void TTunnel::CheckCycleSignals() {
  // While dosing is held, haltedSince keeps the moment the halt began, and the run state shows the
  // last running time. cycleTimer keeps restarting, so the missing-cycle watch counts from the
  // moment dosing resumes.
  if (!DosingReleased()) {
    if (!halted) haltedSince = zov::Now();
    halted = true;
    Screen.ShowTunnelRunState(tunnel, kColourRed, DayNumberOf(lastRunning), 0);
    cycleTimer = zov::TickMs();
    return;
  }
  // The missing-cycle watch runs first; then the running time moves to now, before the pH-OK and
  // dosing-OK pulses are checked.
  CheckMissingCycle();
  lastRunning = zov::Now();
  halted = false;
  Screen.ShowTunnelRunState(tunnel, kColourLime, DayNumberOf(lastRunning), 0);
  CheckpHOkSignal();
  CheckDosingOkSignal();
}

void TTunnel::CheckMissingCycle() {
  // The watch is off when MaxTimerToCycleSignal is 0 or less or the tunnel has no stop-dosing
  // input; each drop signal restarts the timer.
  if (MaxTimerToCycleSignal <= 0 || TunnelStopDosingInput[tunnel] <= 0) return;
  if (DropInputOn()) cycleTimer = zov::TickMs();
  if (!TickElapsed(cycleTimer, MaxTimerToCycleSignal)) return;
  // Restarting the timer here repeats the alarm once per MaxTimerToCycleSignal interval for as
  // long as no drop comes.
  cycleTimer = zov::TickMs();
  HandleDosingError(MCUInterface, AlarmMCU, kMissingCycleRelay, NumberOfWashers.load() + tunnel, -1,
                    kMissingCycleError, 0, true, false, false, true, true, section,
                    QStringLiteral("[(") + QString::number(tunnel) + QStringLiteral(") (") +
                        QString::number(TunnelDropInput[tunnel].load()) + QStringLiteral(") (") +
                        QString::number(MaxTimerToCycleSignal) + QStringLiteral(")]"));
  const QString error = TranslatedErrorText(kMissingCycleError);
  const QString name = TranslateText(QStringLiteral("Tunnel")) + QLatin1Char('-') + QString::number(tunnel);
  if (ReadVarFilBool(section, QStringLiteral("MissingCycleMsg"), false)) {
    // Without receivers of its own the message goes to the maker's service address; it
    // is queued all the same, so it is kept in the outbox.
    QueueOutboxMessage(
        ReadVarFil(section, QStringLiteral("MissingCycleMsgReceivers"), QString::fromLatin1(kMakerServiceMailAddress)),
        ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString()) + QLatin1Char(' ') + error +
            QStringLiteral(". ") + name + QLatin1Char('.'));
  }
  const QDateTime now = zov::Now();
  // Each tunnel gets one missing-cycle file per week, named from ErrorDir, the tunnel number, an
  // underscore and the week text, followed by the fixed suffix.
  AppendTextLine(ErrorDir + QString::number(tunnel) + QLatin1Char('_') + WeekNumberText(now.date()) +
                     QStringLiteral("CBW_MissingCycle.Txt"),
                 error + QStringLiteral(" :2. ") + name + QLatin1Char(';') + DateTimeText(now));
}

void TTunnel::CheckpHOkSignal() {
  // Runs only while the pH-OK signal is enabled and the tunnel's empty-module flag is set, and it
  // reads the pH channel of the last module. With no modules, or no pH channel on that module,
  // nothing is read, and the value stays 0 and inactive.
  if (!pHOkSignal || !TunnelEmptyModuleFlag[tunnel]) return;
  const int last = std::clamp(TunnelModuleCount[tunnel].load(), 0, kMaxTunnelModules);
  const int channel = last >= 1 ? modules[static_cast<std::size_t>(last)].pHModule : 0;
  double value = 0;
  bool active = false;
  if (channel > 0) ReadAnalogSmoothed(Tag, MCUInterface, channel, value, active);
  // The counter rises once per call, and only the call that reaches TunnelpHOkSignalTimer
  // evaluates; with a setting of 60, that is the 60th call.
  if (++pHOkCounter < TunnelpHOkSignalTimer[tunnel]) return;
  const int reading = RoundedReading(value);
  const int low = TunnelpHLowValue[tunnel].load();
  const int high = TunnelpHHighValue[tunnel].load();
  // Both limits are excluded here, unlike the check in CheckModulepH: with low 50 and high 70, a
  // reading of 50 sets no relay.
  if (active && low < reading && reading < high) {
    bool ok = false;
    SettUtgangTid(ReadVarFilInt(section, QStringLiteral("pHOkMCU"), 17),
                  ReadVarFilInt(section, QStringLiteral("pHOkRelay"), 11),
                  ReadVarFilInt(section, QStringLiteral("pHOkTimer"), 5), ok);
  }
  // The event is logged whether or not the relay was set.
  if (TunnelpHOkSignalLogg[tunnel])
    WriteTunnelEvent(false, kpHSignalEvent, QStringLiteral("Event"), kMeasureEventColour,
                     QStringLiteral("[(") + PhTenthsText(value) + QStringLiteral(") (") + PhTenthsText(high) +
                         QStringLiteral(") (") + PhTenthsText(low) + QStringLiteral(") (") + QString::number(channel) +
                         QStringLiteral(")]"));
  // Clearing the flag and the counter gives one evaluation each time the empty-module flag is set.
  TunnelEmptyModuleFlag[tunnel] = false;
  pHOkCounter = 0;
}

void TTunnel::CheckDosingOkSignal() {
  // Once a cycle has been seen, the call that reaches TunnelDosOkTimer decides, in the same way as
  // the pH-OK signal.
  if (!DosOKSignal || !TunnelCycleSeen[tunnel]) return;
  if (++dosOkCounter < TunnelDosOkTimer[tunnel]) return;
  const int errors = TunnelDosingErrorCount[tunnel].load();
  // With no dosing error since the last evaluation, the OK relay is set, with MCU, relay and
  // duration read at the time of use. Otherwise only the error count is logged, and only when
  // logging is on.
  if (errors < 1) {
    const int mcu = ReadVarFilInt(section, QStringLiteral("DosOkMCU"), 17);
    const int relay = ReadVarFilInt(section, QStringLiteral("DosOkRele"), 12);
    const int seconds = ReadVarFilInt(section, QStringLiteral("DosSignalTimer"), 60);
    bool ok = false;
    SettUtgangTid(mcu, relay, seconds, ok);
    if (TunnelDosOkSignalLogg[tunnel])
      WriteTunnelEvent(false, kDosingOkEvent, QStringLiteral("Event"), kMeasureEventColour,
                       QStringLiteral("[(") + QString::number(mcu) + QStringLiteral(")(") + QString::number(relay) +
                           QStringLiteral(")(") + QString::number(seconds) + QStringLiteral(")]"));
  } else if (TunnelDosOkSignalLogg[tunnel]) {
    WriteTunnelEvent(false, kDosingFailedEvent, QStringLiteral("Event"), kMeasureErrorColour,
                     QStringLiteral("[(") + QString::number(errors) + QStringLiteral(")]"));
  }
  // Resetting the seen flag and the error count makes each evaluation cover just the errors since
  // the previous one.
  TunnelCycleSeen[tunnel] = false;
  TunnelDosingErrorCount[tunnel] = 0;
  dosOkCounter = 0;
}
