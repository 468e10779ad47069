#pragma once
// What the day-tank threads and the day-tank window share: each tank's settings, the
// blocked and hand-started flags, and the settings common to all tanks. The window loads
// them at its creation and edits them; the threads read them on every pass. Every field
// is one atomic word, so a thread sees either the old or the new value of a field that a
// setup form is rewriting, never a torn one.
#include <array>
#include <atomic>

inline constexpr int kMaxDayTanks = 18;

// One tank's settings, section [DayTank<n>] of VarFil.
struct DayTankEntry {
  std::atomic<int> LL{3};
  std::atomic<int> HL{1};
  std::atomic<int> HHL{2};
  std::atomic<int> LevelMCU{1};
  std::atomic<int> FillTimer{10};
  std::atomic<int> TimeOut{50};
  std::atomic<int> Pump{0};
  std::atomic<int> PumpMCU{1};
  std::atomic<int> LLAlarm{0};
  std::atomic<bool> LLNC{false};
  std::atomic<bool> HLNC{false};
  std::atomic<bool> HHLNC{false};
};

// Index 0 is tank 1.
inline std::array<DayTankEntry, kMaxDayTanks> DayTankTable;
// A time-out has blocked the tank until its stop sign is clicked.
inline std::array<std::atomic<bool>, kMaxDayTanks> DayTankStopped{};
// The pump was started by hand from the tank's frame; the next idle pass stops it.
inline std::array<std::atomic<bool>, kMaxDayTanks> DayTankManualPump{};

// [Program] settings shared by all tanks.
inline std::atomic<int> DayTankAlarmRelay{22};
inline std::atomic<int> DayTankAlarmMCU{1};
inline std::atomic<int> DayTankAlarmOffTimer{0};  // seconds; 0: the relay is not used
inline std::atomic<int> HLDelayTimer{0};          // seconds the refill demand must last

// Tank n's entry and flags; n outside 1..kMaxDayTanks is the caller's fault.
DayTankEntry& DayTankSettings(int tank);
bool IsDayTankNumber(int tank);

// Every table, flag and shared setting back to its default.
void ResetDayTankState();

// What a day-tank thread shows, in the main thread: the window when it exists.
class DayTankDisplay {
 public:
  virtual ~DayTankDisplay() = default;
  // Element 1 is the level picture, 0 the pump picture.
  virtual void UpdateTank(int tank, int element, int state, int refillSeconds, int timeOutLimit,
                          int fillSeconds) = 0;
  virtual void ShowDayTankWindow() = 0;
};
// The display the threads reach; none until the window is created.
DayTankDisplay*& DayTankWindow();
