/*
 * Runs one day tank's control loop on a worker thread. Execute repeats RunPass, which takes the
 * tank's settings from the shared table, checks the HL, HHL and LL switches and handles one of
 * five cases: blocked, refilling, overfill, low level or idle. Refill starts the pump for a timed
 * run and polls HL every 5 seconds until it clears or the fill time is used up, and TimeOut then
 * blocks the tank through DayTankStopped. Every case reports the pump and level states to the
 * window, and all waits go through WaitSeconds, which checks for a stop once per second.
 */
#include "utilities/day_tank.h"

#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "utilities/day_tank_state.h"

namespace {

constexpr int kLevelElement = 1;
constexpr int kPumpElement = 0;

// A pump start the card refused is tried again after this pause, so that a broken output
// does not flood the line with commands.
constexpr int kFailedStartPauseSeconds = 5;

}  // namespace

// The MCU port comes from [Program] MCUCom, with 1 as the default, and the thread is named after
// the tank, for example "DayTank2".
TDayTank::TDayTank(int tank, QObject* parent)
    : TMCU(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"), 1),
           QStringLiteral("DayTank") + QString::number(tank), parent),
      TankNumber(tank) {
  timeOutStart_ = zov::TickMs();
  // The demand must last the delay from the thread's start too.
  hlDelayStart_ = timeOutStart_;
}

void TDayTank::Execute() {
  while (!IsTerminated()) RunPass();
}

// Returns false as soon as the thread is stopped or Pause fails. With n = 0 it reports only
// whether the thread is still running.
bool TDayTank::WaitSeconds(int n) {
  for (int k = 0; k < n; ++k) {
    if (IsTerminated() || !Pause(1000)) return false;
  }
  return !IsTerminated();
}

QString TDayTank::TankName() const {
  const QString section = QStringLiteral("DayTank") + QString::number(TankNumber);
  const QString fallback = QStringLiteral("Prod") + QString::number(TankNumber);
  const QString name2 = ReadVarFil(section, QStringLiteral("Name2"), fallback);
  const QString name4 = ReadVarFil(section, QStringLiteral("Name4"), fallback);
  // When both keys are missing, both fall back to "Prod<n>", so the name is "Prod3" rather than
  // "Prod3 Prod3".
  return name2 == name4 ? name2 : name2 + QLatin1Char(' ') + name4;
}

// The six values are staged in Sync.Int before Synchronize, and the lambda reads them there. Slot
// 4 is the current time-out limit: with TimeOut 50 and one time-out already counted, it is 50 * 2
// = 100.
void TDayTank::ShowTankState(int element, int state) {
  const DayTankEntry& e = DayTankSettings(TankNumber);
  Sync.Int[0] = TankNumber;
  Sync.Int[1] = element;
  Sync.Int[2] = state;
  Sync.Int[3] = refillSeconds_;
  Sync.Int[4] = e.TimeOut.load() * (timeOutCount_ + 1);
  Sync.Int[5] = fillSeconds_;
  Synchronize([this] {
    if (DayTankDisplay* window = DayTankWindow())
      window->UpdateTank(Sync.Int[0], Sync.Int[1], Sync.Int[2], Sync.Int[3], Sync.Int[4], Sync.Int[5]);
  });
}

void TDayTank::ShowDayTankWindow() {
  Synchronize([] {
    if (DayTankDisplay* window = DayTankWindow()) window->ShowDayTankWindow();
  });
}

TDayTank::PassSettings TDayTank::TakeSettings() const {
  const DayTankEntry& e = DayTankSettings(TankNumber);
  return {e.LL.load(),       e.HL.load(),      e.HHL.load(),  e.LevelMCU.load(), e.FillTimer.load(), e.TimeOut.load(),
          e.Pump.load(),     e.PumpMCU.load(), e.LLNC.load(), e.HLNC.load(),     e.HHLNC.load()};
}

// A failed read counts as inactive whatever the inversion flag says.
bool TDayTank::SignalActive(int mcu, int input, bool inverted) {
  bool raw = false;
  bool ok = false;
  LesInngang(mcu, input, raw, ok);
  return ok && (raw != inverted);
}

void TDayTank::WriteLine(bool isError, int number, int colour, const QString& text, const QString& detail) {
  // Day-tank events are logged under the number one past the combined count of washers and
  // tunnels.
  WriteEventLine(isError, NumberOfWashers.load() + NumberOfTunnels.load() + 1, colour, number, text, detail);
}

// With an off-timer of 0 or less the relay is never driven.
void TDayTank::AlarmRelay() {
  const int seconds = DayTankAlarmOffTimer.load();
  if (seconds > 0) SetAlarmOutput(DayTankAlarmMCU.load(), DayTankAlarmRelay.load(), seconds);
}

void TDayTank::RunPass() {
  if (IsTerminated()) return;
  const int index = TankNumber - 1;
  // While the tank is blocked, timeOutStart_ is kept at the current time, so the time-out period
  // starts fresh once the block is lifted.
  if (DayTankStopped[index].load()) {
    timeOutStart_ = zov::TickMs();
    ShowTankState(kPumpElement, 5);
    ShowTankState(kLevelElement, 4);
    WaitSeconds(5);
    return;
  }
  const PassSettings s = TakeSettings();

  // HL has to stay active without a break for HLDelayTimer before it counts as demand; each pass
  // with HL inactive restarts the delay.
  bool demand = false;
  if (SignalActive(s.levelMcu, s.hl, s.hlnc)) {
    demand = TickElapsed(hlDelayStart_, HLDelayTimer.load());
  } else {
    hlDelayStart_ = zov::TickMs();
  }
  if (!demand) {
    refillSeconds_ = 0;
    fillSeconds_ = 0;
  }
  const bool overfill = SignalActive(s.levelMcu, s.hhl, s.hhlnc);
  // With LL set to 0 or below there is no low switch, and low is never raised.
  const bool low = s.ll > 0 && SignalActive(s.levelMcu, s.ll, s.llnc);

  if (demand && !overfill && !low) {
    Refill(s);
  } else if (overfill) {
    ShowDayTankWindow();
    ++overfillCount_;
    WriteLine(true, 20, 255, QStringLiteral("Overfilling of daytank"),
              QStringLiteral(" [(%1)(%2) (%3) (%4)(%5)].")
                  .arg(TankName())
                  .arg(TankNumber)
                  .arg(s.levelMcu)
                  .arg(s.hhl)
                  .arg(overfillCount_));
    ShowTankState(kPumpElement, 6);
    ShowTankState(kLevelElement, 3);
    WaitSeconds(20);
  } else if (low) {
    ShowDayTankWindow();
    ++llAlarmPasses_;
    // The LL error and the alarm relay fire on passes 1, 22, 43 and so on: one in every 21 passes,
    // about every 210 seconds given the 10-second wait.
    if (llAlarmPasses_ % 21 == 1) {
      WriteLine(true, 21, ReadMsgColour(QStringLiteral("Error"), 21, 255),
                QStringLiteral("Serious Error. Signal from LL switch"),
                QStringLiteral(" [(%1) (%2) (%3) (%4) (%5)].")
                    .arg(TankName())
                    .arg(TankNumber)
                    .arg(s.levelMcu)
                    .arg(s.ll)
                    .arg(llAlarmPasses_));
      AlarmRelay();
    }
    ShowTankState(kPumpElement, 7);
    ShowTankState(kLevelElement, 5);
    WaitSeconds(10);
  } else {
    // Only an idle pass clears the counters and restarts timeOutStart_. Refill passes one after
    // another therefore share a single time-out period.
    timeOutCount_ = 0;
    overfillCount_ = 0;
    timeOutStart_ = zov::TickMs();
    ShowTankState(kLevelElement, 1);
    ShowTankState(kPumpElement, 1);
    if (!WaitSeconds(5)) return;
    // A pump switched on by hand is turned off here, after the 5-second wait and only while the
    // tank is idle, and the flag is then cleared.
    if (DayTankManualPump[index].load()) {
      bool ok = false;
      SettUtgang(s.pumpMcu, s.pump, 0, ok);
      WriteLine(false, 54, ReadMsgColour(QStringLiteral("Event"), 54, 255),
                QStringLiteral("User controlled Daytank Feed-Pump set to of by the software"),
                QStringLiteral(" [(%1) (%2)].").arg(TankName()).arg(TankNumber));
      DayTankManualPump[index] = false;
    }
  }
}

// The pump runs for up to fillTimer seconds, with HL checked every 5 seconds. With fillTimer 12
// the checks come at 5, 10 and 15, and the loop ends at 15 unless HL clears first.
void TDayTank::Refill(const PassSettings& s) {
  ShowTankState(kLevelElement, 2);
  fillSeconds_ = 0;
  bool started = false;
  SettUtgangTid(s.pumpMcu, s.pump, s.fillTimer, started);
  if (!started) {
    WaitSeconds(kFailedStartPauseSeconds);
    return;
  }
  bool reached = false;
  do {
    ShowTankState(kPumpElement, 2);
    if (!WaitSeconds(5)) return;
    fillSeconds_ += 5;
    bool raw = false;
    bool ok = false;
    LesInngang(s.levelMcu, s.hl, raw, ok);
    // raw == hlnc means the HL signal is inactive, so the tank is full and the pump is switched
    // off early.
    if (ok && raw == s.hlnc) {
      reached = true;
      bool off = false;
      SettUtgang(s.pumpMcu, s.pump, 0, off);
    }
    refillSeconds_ += 5;
  } while (!reached && fillSeconds_ < s.fillTimer);
  ShowTankState(kPumpElement, 1);
  if (!WaitSeconds(5)) return;
  refillSeconds_ += 5;
  // The time-out is checked only after a run has finished, against the time since the tank was
  // last idle.
  if (TickElapsed(timeOutStart_, s.timeOut)) TimeOut(s);
}

void TDayTank::TimeOut(const PassSettings& s) {
  ShowDayTankWindow();
  ++timeOutCount_;
  WriteLine(false, 38, ReadMsgColour(QStringLiteral("Event"), 38, 255), QStringLiteral("Timeout when refilling daytank"),
            QStringLiteral(" [(%1) (%2) (%3) (%4)(%5)(%6)(%7)].")
                .arg(TankName())
                .arg(TankNumber)
                .arg(s.levelMcu)
                .arg(s.hl)
                .arg(s.fillTimer)
                .arg(s.timeOut)
                .arg(timeOutCount_));
  AlarmRelay();
  ShowTankState(kPumpElement, 5);
  ShowTankState(kLevelElement, 4);
  // The tank stays blocked until something outside this thread clears its DayTankStopped entry.
  DayTankStopped[TankNumber - 1] = true;
}
