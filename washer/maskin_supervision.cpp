// The washer's bath supervision: the pH during the program's chosen dosing group, the
// time the wash stayed hot enough to disinfect (or, in the extended form, a wash that got
// too hot, with its steam relay), and the periodic temperature log. Each step is short
// and called about once a second from the washer thread's loops; all timing is on the
// program's tick counter.
#include <cmath>

#include "core/ini_access.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/analog_views.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "washer/maskin.h"
#include "washer/setup_tables.h"

namespace {

// Event and error numbers index EventTexts and ErrorTexts, and they are also the keys under which
// ReadMsgColour looks up a colour in the "Events" or "Errors" section.
constexpr int kPhTooLowEvent = 35;
constexpr int kPhTooHighEvent = 36;
constexpr int kNoPhCheckEvent = 37;
constexpr int kPhStillTooLowError = 17;
constexpr int kPhStillTooHighError = 18;
constexpr int kDisinfectionAchievedEvent = 43;
constexpr int kWashTemperatureOkEvent = 53;
constexpr int kWashTooHotError = 31;
constexpr int kWashTooHotAlarmRelay = 22;
// Fallback colours passed to ReadMsgColour together with the event or error number.
constexpr int kPhEventColour = 0xFF0000;
constexpr int kTemperatureEventColour = 0x8000;
constexpr int kErrorColour = 255;
// Default for CheckTempTim in the extended form: the seconds a wash may stay at or above the limit
// before the first too-hot alarm.
constexpr int kExtendedCheckSeconds = 20;
// Default for QuaskelLoggTimer, the interval that is read again after each temperature log line.
constexpr int kFirstTempLogSeconds = 30;

// The program row's fields the supervision reads.
constexpr int kPhGroupField = 4;
// The limits, the wait and the alarm flag below are taken only once the dosing group reaches the
// program's pH group.
constexpr int kPhLowField = 5;
constexpr int kPhHighField = 6;
constexpr int kPhWaitField = 7;
constexpr int kPhAlarmField = 8;
constexpr int kTempTimeField = 9;
constexpr int kTempLimitField = 10;

// seconds * 1000 is computed in 64 bits on the tick counter, and zero or negative seconds pass at
// once. Example: with sinceTick at 10000, now at 14999 and 5 seconds, 4999 is below 5000, so the
// result is still false.
bool SupervisionSecondsPassed(std::int64_t sinceTick, std::int64_t seconds) {
  return zov::TickMs() - sinceTick >= seconds * 1000;
}

}  // namespace

// ---------------------------------------------------------------------------- pH

void TMaskin::RegulatePH() {
  // pHLoggingStep runs 0 (nothing to do), 1 (a program has just started), 2 (waiting after the pH
  // group began dosing) and 3 (measuring); each call moves it forward at most as far as the checks
  // below allow.
  const TMaskinSettings& s = settings_;
  // Without a pH channel, with validation off, or at step 0 nothing is done, not even the no-check
  // event.
  if (s.pHChannel <= 0 || !s.pHValidation || pHLoggingStep == 0) return;
  try {
    SupervisionState& v = Supervision;
    // A step carried over a restart has no limits yet: the program's row is taken again.
    const bool loadRow = pHLoggingStep == 1 || !v.pHLimitsLoaded;
    // The row is filled only when loadRow is true. Later steps use the limits kept in Supervision.
    WasherProgramRow row;
    if (loadRow) {
      row = ReadWasherProgramRow(Washer, Batch.program);
      Batch.pHGroup = row.Field(kPhGroupField);
    }
    // Group 0 means the program has no pH check. The event is written once, at step 1, and the
    // step is turned off; a later step that meets group 0 just returns.
    if (Batch.pHGroup == 0) {
      if (pHLoggingStep != 1) return;
      pHLoggingStep = 0;
      v.pHLowCount = v.pHHighCount = 0;
      Batch.lastPh = 0;
      WriteEventLine(false, Washer, ReadMsgColour(QStringLiteral("Events"), kNoPhCheckEvent, kPhEventColour),
                     kNoPhCheckEvent, QString::fromLatin1(EventTexts[kNoPhCheckEvent]), QStringLiteral("."));
      return;
    }
    // While another dosing group runs, the step stays unloaded and the row is read again on every
    // call, so the wait only starts when the pH group itself is dosing.
    if (Batch.dosingGroup != Batch.pHGroup) return;

    if (loadRow) {
      v.pHLow = row.Field(kPhLowField);
      v.pHHigh = row.Field(kPhHighField);
      v.pHWaitSeconds = row.Field(kPhWaitField);
      v.pHAlarm = row.Field(kPhAlarmField) > 0;
      v.pHLimitsLoaded = true;
      Batch.pHLowLimit = v.pHLow;
      Batch.pHHighLimit = v.pHHigh;
      pHLoggingStep = 2;
      // The too-high and too-low ticks start here, before the wait, so the wait seconds count
      // towards the minimum time of the first violation.
      v.pHStepTick = v.pHHighTick = v.pHLowTick = zov::TickMs();
      v.pHLowCount = v.pHHighCount = 0;
    }
    // Example: with a wait of 60, step 3 begins at the first call made at least 60 s after the
    // limits were loaded.
    if (pHLoggingStep == 2 && SupervisionSecondsPassed(v.pHStepTick, v.pHWaitSeconds)) pHLoggingStep = 3;
    if (pHLoggingStep != 3) return;

    double value = 0;
    bool ok = false;
    ReadAnalogSmoothed(Tag, s.interfaceMcu, s.pHChannel, value, ok);
    // A failed read (or a probe giving nothing) is no reading: the limits are not judged
    // this step, so a lost probe raises no pH alarm of its own.
    if (!ok || value <= 0) return;
    // The reading is rounded to a whole number, and the row's integer limits are compared with
    // that rounded value.
    Batch.lastPh = std::nearbyint(value);
    const int reading = static_cast<int>(Batch.lastPh);

    // Counts one more violation. Once the counter reaches pHMaxLow, which serves both the high and
    // the low counter, the alarm relay is switched for pHAlarmOffTime if the row asks for an
    // alarm, and the line is logged as an error instead of an event. Both ticks are reset, so a
    // high violation also restarts the low timer. The detail reads [(reading)(high)(low)(count)].
    auto violation = [&](int& counter, int eventNumber, int errorNumber) {
      ++counter;
      if (v.pHAlarm && counter >= s.pHMaxLow) {
        bool relayOk = false;
        SettUtgangTid(s.pHAlarmOutMcu, s.pHAlarmOutRelay, s.pHAlarmOffTime, relayOk);
      }
      const bool isError = counter >= s.pHMaxLow;
      const int number = isError ? errorNumber : eventNumber;
      const int colour = isError ? ReadMsgColour(QStringLiteral("Errors"), number, kErrorColour)
                                 : ReadMsgColour(QStringLiteral("Events"), number, kPhEventColour);
      WriteEventLine(isError, Washer, colour, number,
                     QString::fromLatin1(isError ? ErrorTexts[number] : EventTexts[number]),
                     QStringLiteral("[(") + QString::number(reading) + QStringLiteral(")(") +
                         QString::number(v.pHHigh) + QStringLiteral(")(") + QString::number(v.pHLow) +
                         QStringLiteral(")(") + QString::number(counter) + QStringLiteral(")]"));
      v.pHHighTick = v.pHLowTick = zov::TickMs();
    };

    // A reading equal to the high limit counts as too high. Each repeat needs a longer stretch:
    // with minTimepHigh at 30, the first violation comes after 30 s at or above the limit, the
    // next after a further 60 s, then after 90 s.
    if (v.pHHigh > reading)
      v.pHHighTick = zov::TickMs();
    else if (SupervisionSecondsPassed(v.pHHighTick, static_cast<std::int64_t>(s.minTimepHigh) * (v.pHHighCount + 1)))
      violation(v.pHHighCount, kPhTooHighEvent, kPhStillTooHighError);

    // A reading equal to the low limit counts as too low. Only a reading above the limit restarts
    // the low timer.
    if (v.pHLow >= reading) {
      if (SupervisionSecondsPassed(v.pHLowTick, static_cast<std::int64_t>(s.minTimepHLow) * (v.pHLowCount + 1)))
        violation(v.pHLowCount, kPhTooLowEvent, kPhStillTooLowError);
    } else {
      v.pHLowTick = zov::TickMs();
    }
  } catch (...) {
    // The supervision never takes the washer thread down; the next step tries again.
  }
}

// ---------------------------------------------------------------------------- temperature

void TMaskin::LoadTempSettings() {
  const TMaskinSettings& s = settings_;
  const IniSectionValues x = IniSectionValues::VarFil(Section);
  // With ColTemp set, the time and limit come from the program row's fields. Otherwise they come
  // from the washer's MinTempValue and CheckTempTim, falling back to the settings.
  if (x.Bool(QStringLiteral("ColTemp"), false)) {
    const WasherProgramRow row = ReadWasherProgramRow(Washer, Batch.program);
    Batch.requiredDisinfectionSeconds = row.Field(kTempTimeField);
    Batch.disinfectionTempLimit = row.Field(kTempLimitField);
  } else {
    Batch.disinfectionTempLimit = x.Int(QStringLiteral("MinTempValue"), s.minTempValue);
    Batch.requiredDisinfectionSeconds = x.Int(QStringLiteral("CheckTempTim"), s.checkTempTime);
  }
  // The seconds already spent at temperature come from TempSekunder, so a reload after a restart
  // carries them on. At step 1, RunTempStep writes "0" there first.
  Batch.accumulatedDisinfectionSeconds = x.Int(QStringLiteral("TempSekunder"), 0);
  // The limit is also kept in CheckTempLimit, the field the extended step compares with.
  CheckTempLimit = Batch.disinfectionTempLimit;
  // Marks the settings as loaded, so step 2 loads them again only after a restart has cleared the
  // flag.
  Supervision.tempSettingsLoaded = true;
}

void TMaskin::RunTemperatureStep() {
  const TMaskinSettings& s = settings_;
  // Types above 3 take the too-hot supervision. Other non-zero types take the disinfection count.
  if (s.tempChannel <= 0 || Batch.tempLoggingStep == 0 || s.tempLogType == 0) return;
  if (s.tempLogType > 3)
    RunExtendedTempStep();
  else
    RunTempStep();
}

void TMaskin::RunTempStep() {
  SupervisionState& v = Supervision;
  // Step 1 resets the count and stores "0" in TempSekunder before LoadTempSettings reads that key
  // back, so a new batch never inherits the previous total.
  if (Batch.tempLoggingStep == 1) {
    v.tempStartTick = zov::TickMs();
    Batch.accumulatedDisinfectionSeconds = 0;
    Batch.disinfectionAchieved = false;
    if (WasherInRange()) WasherTempSeconds[Washer] = 0;
    WriteVarFil(Section, QStringLiteral("TempSekunder"), QStringLiteral("0"));
    LoadTempSettings();
    Batch.tempLoggingStep = 2;
    return;
  }
  if (Batch.tempLoggingStep != 2) return;
  // After a restart the seconds kept so far count on.
  if (!v.tempSettingsLoaded) {
    LoadTempSettings();
    v.tempStartTick = zov::TickMs();
  }
  double temperature = 0;
  bool ok = false;
  ReadAnalogSmoothed(Tag, settings_.interfaceMcu, settings_.tempChannel, temperature, ok);
  // Time without a reading is not counted as time at temperature.
  if (!ok || temperature < Batch.disinfectionTempLimit) {
    v.tempStartTick = zov::TickMs();
    return;
  }
  // Only whole seconds are added. Example: with a start tick of 1000 and now at 3700, 2 seconds
  // are added; the start moves to 3000, and the remaining 700 ms count in the next step.
  const std::int64_t seconds = (zov::TickMs() - v.tempStartTick) / 1000;
  Batch.accumulatedDisinfectionSeconds += static_cast<int>(seconds);
  // The part of a second not counted yet stays for the next step.
  v.tempStartTick += seconds * 1000;
  if (WasherInRange()) WasherTempSeconds[Washer] = Batch.accumulatedDisinfectionSeconds;
  // A required time of 0 is met by the first reading at or above the limit.
  if (Batch.accumulatedDisinfectionSeconds < Batch.requiredDisinfectionSeconds) return;
  // The event carries [(temperature) (seconds) (required) (limit) (program)]. Step 3 then ends the
  // counting for this batch.
  Batch.disinfectionAchieved = true;
  WriteEventLine(false, Washer,
                 ReadMsgColour(QStringLiteral("Events"), kDisinfectionAchievedEvent, kTemperatureEventColour),
                 kDisinfectionAchievedEvent, QString::fromLatin1(EventTexts[kDisinfectionAchievedEvent]),
                 QStringLiteral("[(") + FormatOneDecimal(temperature) + QStringLiteral(") (") +
                     QString::number(Batch.accumulatedDisinfectionSeconds) + QStringLiteral(") (") +
                     QString::number(Batch.requiredDisinfectionSeconds) + QStringLiteral(") (") +
                     QString::number(Batch.disinfectionTempLimit) + QStringLiteral(") (") +
                     QString::number(Batch.program) + QStringLiteral(")]"));
  Batch.tempLoggingStep = 3;
}

void TMaskin::RunExtendedTempStep() {
  const TMaskinSettings& s = settings_;
  SupervisionState& v = Supervision;
  // The settings are read at step 1, and again when a restart has left them unloaded. At step 1
  // the alarm count is cleared and the call ends; after a restart the same call goes on to
  // measure.
  if (Batch.tempLoggingStep == 1 || !v.tempSettingsLoaded) {
    const IniSectionValues x = IniSectionValues::VarFil(Section);
    v.tempTime = x.Int(QStringLiteral("CheckTempTim"), kExtendedCheckSeconds);
    CheckTempLimit = x.Bool(QStringLiteral("ColTemp"), false)
                         ? ReadWasherProgramRow(Washer, Batch.program).Field(kTempLimitField)
                         : x.Int(QStringLiteral("MinTempValue"), s.minTempValue);
    v.tempSettingsLoaded = true;
    v.tempStartTick = zov::TickMs();
    if (Batch.tempLoggingStep == 1) {
      v.tempAlarmCount = 0;
      Batch.tempLoggingStep = 2;
      return;
    }
  }
  double temperature = 0;
  bool ok = false;
  ReadAnalogSmoothed(Tag, s.interfaceMcu, s.tempChannel, temperature, ok);
  // A failed read changes nothing. Unlike in the disinfection count, the start tick is not reset,
  // so the time keeps running across missed reads.
  if (!ok) return;

  // Each alarm goes through HandleDosingError with the too-hot error and alarm relay and the
  // detail [(temperature) (limit) (count)]. It then restarts the tick, so the next repeat counts
  // from this alarm.
  auto raiseAlarm = [&] {
    ++v.tempAlarmCount;
    HandleDosingError(s.interfaceMcu, s.alarmMcu, kWashTooHotAlarmRelay, Washer, -1, kWashTooHotError, 0, true, true,
                      false, true, false, Section,
                      QStringLiteral("[(") + FormatOneDecimal(temperature) + QStringLiteral(") (") +
                          QString::number(CheckTempLimit) + QStringLiteral(") (") +
                          QString::number(v.tempAlarmCount) + QStringLiteral(")]"));
    v.tempStartTick = zov::TickMs();
  };
  // Only a steam relay above 0 is switched. Its MCU and relay are the ones read when the first
  // alarm of this overheating was raised.
  auto steamRelay = [&](bool on) {
    if (v.steamRelay <= 0) return;
    bool relayOk = false;
    SettUtgang(v.steamMcu, v.steamRelay, on ? 1 : 0, relayOk);
  };

  // Step 2 waits for tempTime seconds without a drop below the limit; a negative tempTime alarms
  // on the first hot reading. Example: with the default of 20, a wash held at the limit for 20 s
  // raises the first alarm.
  if (Batch.tempLoggingStep == 2) {
    if (temperature < CheckTempLimit) {
      v.tempStartTick = zov::TickMs();
      return;
    }
    if (v.tempTime >= 0 && !SupervisionSecondsPassed(v.tempStartTick, v.tempTime)) return;
    // The steam settings are read fresh at each first alarm. The repeat period defaults to 10
    // minutes.
    const IniSectionValues x = IniSectionValues::VarFil(Section);
    v.steamMcu = x.Int(QStringLiteral("SteamMCU"), s.interfaceMcu);
    v.steamRelay = x.Int(QStringLiteral("SteamRelay"), 0);
    v.steamAlarmMinutes = x.Int(QStringLiteral("SteamAlarmTimer"), 10);
    raiseAlarm();
    steamRelay(true);
    Batch.tempLoggingStep = 3;
    return;
  }
  if (Batch.tempLoggingStep != 3) return;
  // While the wash stays hot, the alarm repeats every steamAlarmMinutes: with 10, that is 600 s
  // after the previous alarm.
  if (temperature >= CheckTempLimit) {
    if (SupervisionSecondsPassed(v.tempStartTick, static_cast<std::int64_t>(v.steamAlarmMinutes) * 60)) raiseAlarm();
    return;
  }
  // Once the wash is below the limit, the OK event is logged and the steam relay released. Step 2
  // then starts over with a fresh CheckTempTim, so a later overheating is caught again.
  WriteEventLine(false, Washer, ReadMsgColour(QStringLiteral("Events"), kWashTemperatureOkEvent, kTemperatureEventColour),
                 kWashTemperatureOkEvent, QString::fromLatin1(EventTexts[kWashTemperatureOkEvent]), QString());
  steamRelay(false);
  v.tempTime = ReadVarFilInt(Section, QStringLiteral("CheckTempTim"), kExtendedCheckSeconds);
  Batch.tempLoggingStep = 2;
  v.tempStartTick = zov::TickMs();
}

// ---------------------------------------------------------------------------- log line

void TMaskin::WriteTempLogLine() {
  SupervisionState& v = Supervision;
  if (settings_.tempChannel <= 0) return;
  // The first line comes its interval after the log was first asked for.
  if (!v.tempLogStarted) {
    v.tempLogStarted = true;
    v.tempLogTick = zov::TickMs();
  }
  // No line is written once the clock has passed ReadAnalogStopUntil().
  if (zov::Now() > ReadAnalogStopUntil()) return;
  if (!SupervisionSecondsPassed(v.tempLogTick, TempLogIntervalSeconds)) return;
  double temperature = 0;
  bool ok = false;
  ReadAnalogSmoothed(Tag, settings_.interfaceMcu, settings_.tempChannel, temperature, ok);
  // A failed read leaves the tick as it was, so the next call tries again instead of waiting a
  // full interval.
  if (!ok) return;
  // A washer whose controller gives the step shows the controller's poll interval there.
  const int step = settings_.washerType == 3 && settings_.ActiveSerialLink() ? DmisDetailIntervalSeconds : TempLogStep;
  // The line is the temperature, a semicolon and the low byte of the step as two upper-case hex
  // digits: a step of 30 gives "1E", a step of 5 gives "05".
  AppendExtractorTempLine(Washer, FormatOneDecimal(temperature) + QLatin1Char(';') +
                                      QStringLiteral("%1").arg(step & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
  v.tempLogTick = zov::TickMs();
  // After the first line, the interval comes from QuaskelLoggTimer, 30 s by default.
  TempLogIntervalSeconds = ReadVarFilInt(Section, QStringLiteral("QuaskelLoggTimer"), kFirstTempLogSeconds);
}

// ---------------------------------------------------------------------------- queue

DosingTurnCalls TMaskin::QueueTurnCalls(std::function<void()> dose) {
  // The pause passes on Pause's result, RegulatePH runs every second so the pH supervision goes on
  // during dosing, and dose is the given call. Each lambda captures this, so the set must not be
  // called after this TMaskin is gone.
  DosingTurnCalls calls;
  calls.sleepOneSecond = [this] { return Pause(1000); };
  calls.everySecond = [this] { RegulatePH(); };
  calls.dose = std::move(dose);
  return calls;
}
