#pragma once
// The rights of the logged-on user that windows of every subsystem consult. Set at each
// log-on, cleared at log-off, read by the main thread's windows and lists.
#include <atomic>

// The user may calibrate pumps; it also lets the user see the messages kept from others.
inline std::atomic<bool> RightCalibratePumps{false};
// An administrator-level log-on.
inline std::atomic<bool> AdminAccess{false};
// The user may set the PC's date and time.
inline std::atomic<bool> RightAdjustTime{false};
