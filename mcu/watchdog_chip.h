#pragma once
// The PC's motherboard watchdog (VarFil [Program] NewWatchDogNumber 1): armed at start,
// kicked every 5 s by the main window's I/O timer and switched off when the program
// closes. If the program hangs, the kicks stop and the watchdog resets the PC.
//
// The chip is reached through the kernel's watchdog driver: the device named by the
// per-PC registry value "WatchdogDevice" (default /dev/watchdog). The program's group
// needs write access to it (a udev rule, see the README); no root is needed.
// Main thread only.
#include <QString>

// Opens the device and looks for the watchdog behind it. True when found (the watchdog
// then runs with its 45 s time-out); otherwise `message` is "Failed to open I/O-port
// driver" (the device could not be opened) or "Can't find watchdog chip! (W83977EF)"
// (the device is no watchdog; it is closed again).
bool StartWatchdogChip(QString& message);
// Restarts the watchdog's count; nothing when not found or after a stop.
void KickWatchdogChip();
// Switches the watchdog off and closes the device; nothing when not found or stopped.
void StopWatchdogChip();
// Whether the watchdog was found and not stopped since.
bool WatchdogChipFound();

// The time-out the watchdog is given: the chip's count of 2 in its driver's seconds.
inline constexpr int kWatchdogTimeoutSeconds = 45;
