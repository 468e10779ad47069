#pragma once
// The rights of the logged-on user that windows of every subsystem consult. Set at each
// log-on, cleared at log-off, read by the main thread's windows and lists.
#include <atomic>

// The user may calibrate pumps; it also lets the user see the messages kept from others.
inline std::atomic<bool> RightCalibratePumps{false};
