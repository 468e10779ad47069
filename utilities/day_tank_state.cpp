/*
 * Backs the shared day-tank state: a tank-number range check, a 1-based table accessor, a reset to
 * the header's defaults, and a function-local slot for the window pointer.
 */
#include "utilities/day_tank_state.h"

bool IsDayTankNumber(int tank) { return tank >= 1 && tank <= kMaxDayTanks; }

// No bounds check is made here; IsDayTankNumber gives the valid range.
DayTankEntry& DayTankSettings(int tank) { return DayTankTable[static_cast<size_t>(tank - 1)]; }

void ResetDayTankState() {
  for (DayTankEntry& e : DayTankTable) {
    e.LL = 3;
    e.HL = 1;
    e.HHL = 2;
    e.LevelMCU = 1;
    e.FillTimer = 10;
    e.TimeOut = 50;
    e.Pump = 0;
    e.PumpMCU = 1;
    e.LLAlarm = 0;
    e.LLNC = false;
    e.HLNC = false;
    e.HHLNC = false;
  }
  for (auto& flag : DayTankStopped) flag = false;
  for (auto& flag : DayTankManualPump) flag = false;
  DayTankAlarmRelay = 22;
  DayTankAlarmMCU = 1;
  DayTankAlarmOffTimer = 0;
  HLDelayTimer = 0;
}

DayTankDisplay*& DayTankWindow() {
  static DayTankDisplay* display = nullptr;
  return display;
}
