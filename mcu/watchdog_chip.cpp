#include "mcu/watchdog_chip.h"

#include "core/directories.h"
#include "core/text_logs.h"
#include "platform/watchdog_device.h"

namespace {

constexpr char kDefaultWatchdogDevice[] = "/dev/watchdog";

// Main thread only, as every call of the watchdog.
bool watchdogFound = false;
bool watchdogMagicClose = false;

QString WatchdogDevicePath() {
  QString path;
  ReadDirectorySetting(true, QStringLiteral("WatchdogDevice"), path);
  path = path.trimmed();
  return path.isEmpty() ? QString::fromLatin1(kDefaultWatchdogDevice) : path;
}

}  // namespace

bool StartWatchdogChip(QString& message) {
  zov::WatchdogDevice& device = zov::CurrentWatchdogDevice();
  if (watchdogFound) device.Close();
  watchdogFound = false;
  if (!device.Open(WatchdogDevicePath())) {
    message = QStringLiteral("Failed to open I/O-port driver");
    return false;
  }
  bool magicClose = false;
  if (!device.QuerySupport(magicClose)) {
    // Not a watchdog: closing it switches nothing off, since nothing was armed.
    device.Close();
    message = QStringLiteral("Can't find watchdog chip! (W83977EF)");
    return false;
  }
  watchdogFound = true;
  watchdogMagicClose = magicClose;
  // Opening armed the watchdog with the driver's own time-out; ours applies at once.
  device.SetTimeout(kWatchdogTimeoutSeconds);
  return true;
}

void KickWatchdogChip() {
  if (!watchdogFound) return;
  zov::CurrentWatchdogDevice().KeepAlive();
}

void StopWatchdogChip() {
  if (!watchdogFound) return;
  zov::WatchdogDevice& device = zov::CurrentWatchdogDevice();
  device.WriteMagic();
  device.Close();
  watchdogFound = false;
  if (!watchdogMagicClose)
    AppendRuntimeErrorLine(QStringLiteral("Watchdog"),
                           QStringLiteral("The watchdog driver cannot be switched off; it resets the PC unless the "
                                          "program is started again in time"));
}

bool WatchdogChipFound() { return watchdogFound; }
