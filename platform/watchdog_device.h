#pragma once
// The PC's motherboard watchdog as the Linux kernel offers it: a character device
// (/dev/watchdog by default) that the board's watchdog driver serves. Opening the
// device arms the watchdog; each keep-alive restarts its count; writing the magic
// character 'V' before closing switches it off on drivers that support that.
//
// The program reaches the device through this interface only, so tests put a fake in
// its place: a real device would arm the test machine's own watchdog.
#include <QString>

#include <memory>

namespace zov {

class WatchdogDevice {
 public:
  virtual ~WatchdogDevice() = default;
  // Opens the device for writing; false when it is missing, busy, not allowed or no
  // character device. Never waits.
  virtual bool Open(const QString& path) = 0;
  // The driver's identity query. False when the device gives no answer to it (it is no
  // watchdog). `magicClose` tells whether closing after 'V' switches the watchdog off.
  virtual bool QuerySupport(bool& magicClose) = 0;
  // The time-out in seconds; false when the driver refuses it.
  virtual bool SetTimeout(int seconds) = 0;
  virtual void KeepAlive() = 0;
  // Writes the magic character 'V'.
  virtual void WriteMagic() = 0;
  virtual void Close() = 0;
};

// The device in use: the kernel's, unless a test installed another.
WatchdogDevice& CurrentWatchdogDevice();
// Installs `device` (nullptr: the kernel's again). The caller keeps ownership.
void SetWatchdogDevice(WatchdogDevice* device);

}  // namespace zov
