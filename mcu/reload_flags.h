#pragma once
// Reload flags: a window that saves a set-up the supervision thread has loaded sets its
// flag; the thread tests it in its loop, reloads that set-up and clears it. Each is set
// by one side and cleared by the other, so a plain atomic is enough.
#include <atomic>

inline std::atomic<bool> TroubleSetupChanged{false};
inline std::atomic<bool> CounterSetupChanged{false};
inline std::atomic<bool> AnalogLogSetupChanged{false};
inline std::atomic<bool> IoNamesChanged{false};
inline std::atomic<bool> ComputerCardSetupChanged{false};
