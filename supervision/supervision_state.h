#pragma once
// Values the supervision thread shares with the main window and the other threads. Each
// is written by one side and read or cleared by the other without a lock.
#include <QDate>

#include <atomic>
#include <functional>
#include <vector>

// The energy day handshake, one entry per energy-recovery plant 1..kMaxEnergyPlants: 1
// set by the main window at the day change, 2 by the plant's thread after its daily
// save; the supervision thread writes the day line when all are 2 and sets them to 0.
inline constexpr int kMaxEnergyPlants = 8;
inline std::atomic<int> DayChangeState[kMaxEnergyPlants + 1];

// The supervision thread simulates machine cycles ([Program] SimulerTakt).
inline std::atomic<bool> SimulateCycles{false};
// An emergency button is operated (set by the status watch, cleared by the main window's
// emergency dialog).
inline std::atomic<bool> EmergencyStopActive{false};
// Every polled MCU answered at the last status watch; true until the first one ran.
inline std::atomic<bool> McuCommOk{true};
// Machines held by a trouble input: 0 normal, 1 stop requested, 2 stopped with the reset
// button shown, 3 release requested.
inline std::atomic<int> PlantHoldState{0};
// The relay of the external flash light ([Program] ExternalalarmblitzRelay, 0 = none):
// read by the main window when it is created and again by every trouble set-up load of
// the supervision thread, so a saved set-up takes effect without a restart. While one is
// configured the main window keeps "Alarm Reset" enabled after the alarm time ran out,
// since the flash light stays on until someone resets it.
inline std::atomic<int> ExternalAlarmFlashRelay{0};
// The number of counters the supervision thread logs.
inline std::atomic<int> ActiveCounterCount{0};
// Some analog channel is logged (a sample period above 0).
inline std::atomic<bool> AnalogLoggingUsed{false};
// The analog log's day change is due (set by the main window's day change).
inline std::atomic<bool> AnalogLogDayChange{false};

// The cards the supervision thread polls and judges the trouble inputs of, in ascending
// order: MCU cards 1..NumberOfMCU1 and MCU2 cards 17..16 + NumberOfMCU2, never beyond 32.
// Cards between NumberOfMCU1 and 17 are left out even when marked active.
std::vector<int> PolledMcuAddresses();

// The machine number of the plant itself in event lines: after every washer and tunnel.
int PlantEventMachine();

// Writes the energy day log of a finished production day (the day-counter code installs
// it); the supervision thread's day change calls it. Empty: nothing is written.
std::function<bool(const QDate& productionDate)>& DayEnergyLogger();
