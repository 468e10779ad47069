/*
 * Keeps a process-wide cache of one entry per (card, channel) with its calibration and last raw
 * value, guarded by one mutex, and a separately locked logging-period deadline. ReadAnalogSmoothed
 * finds or creates the entry under the lock and copies its calibration and the clear counter. It
 * then releases the lock for the card exchange and relocks to store the smoothing state, but only
 * if ClearAnalogCache did not run in between. InitAnalogChannels must run before the stop service
 * is used: it fixes the period length and installs AnalogStopPeriod, after which AnalogStopUntil
 * moves the deadline forward.
 */
#include "mcu/analog_channels.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "mcu/main_window_services.h"
#include "mcu/mcu12_commands.h"
#include "platform/clock.h"

namespace {

// previousRaw -1 means no earlier raw value, so the next smoothing step passes the raw value
// straight through.
struct AnalogCacheEntry {
  int mcu = 0;
  int channel = 0;
  bool active = true;
  double gain = 1.0;
  double offs = 0.0;
  int previousRaw = -1;
};

std::mutex gAnalogCacheLock;
// Insertion order; entries are only ever dropped all together.
std::vector<AnalogCacheEntry> gAnalogCache;
// Counts the clearings, so a read that ran outside the lock knows whether its entry is
// still the one it found.
std::uint64_t gAnalogCacheGeneration = 0;

std::mutex gAnalogStopLock;
// Default-constructed until InitAnalogChannels sets it a day into the past.
QDateTime gAnalogStopUntil;
int gAnalogStopMinutes = 30;

QString AnalogCardSection(int mcu) { return QStringLiteral("MCU") + QString::number(mcu); }

// Under the cache lock.
void LoadAnalogCalibration(AnalogCacheEntry& entry) {
  const QString section = AnalogCardSection(entry.mcu);
  const QString n = QString::number(entry.channel);
  // With nothing stored, a channel reads as active with gain 1 and offset 0, so its value is the
  // smoothed raw value.
  const QString file = DataDir + QStringLiteral("varfil");
  entry.active = ReadVarFilBool(section, QStringLiteral("AnalogActive") + n, true);
  entry.gain = ReadIniFloat(file, section, QStringLiteral("Gain") + n, 1.0);
  entry.offs = ReadIniFloat(file, section, QStringLiteral("Offs") + n, 0.0);
}

// Under the cache lock: the index of the entry, or -1.
int FindAnalogEntry(int mcu, int channel) {
  for (std::size_t i = 0; i < gAnalogCache.size(); ++i)
    if (gAnalogCache[i].mcu == mcu && gAnalogCache[i].channel == channel) return static_cast<int>(i);
  return -1;
}

// Forwards the service call to the free function; the leading :: picks the global AnalogStopUntil
// and not this override of the same name.
class AnalogStopPeriod : public AnalogStopService {
 public:
  void AnalogStopUntil() override { ::AnalogStopUntil(); }
};

}  // namespace

// Examples with previous 100: raw 101 (d 1) gives {100,100}; raw 102 (d 2) gives {101,101}; raw
// 110 (d 10) shows 105 and keeps 110; raw 120 (d 20) gives {120,120}. A jump of 3..12 therefore
// shows the mean once and reaches the new value on the next read if it stays.
AnalogSmoothingStep SmoothAnalogRaw(int previous, int raw) {
  if (previous < 0) return {raw, raw};
  const int d = std::abs(raw - previous);
  if (d <= 1) return {previous, previous};
  const int mean = (raw + previous) / 2;  // towards zero
  if (d == 2) return {mean, mean};
  if (d <= 12) return {mean, raw};
  return {raw, raw};
}

void ReadAnalogSmoothed(const QString& tag, int mcu, int channel, double& value, bool& ok) {
  bool active = false;
  double gain = 1.0;
  double offs = 0.0;
  std::uint64_t generation = 0;
  int index = -1;
  {
    std::lock_guard<std::mutex> guard(gAnalogCacheLock);
    index = FindAnalogEntry(mcu, channel);
    if (index < 0) {
      AnalogCacheEntry entry;
      entry.mcu = mcu;
      entry.channel = channel;
      LoadAnalogCalibration(entry);
      gAnalogCache.push_back(entry);
      index = static_cast<int>(gAnalogCache.size()) - 1;
    }
    const AnalogCacheEntry& entry = gAnalogCache[static_cast<std::size_t>(index)];
    active = entry.active;
    gain = entry.gain;
    offs = entry.offs;
    generation = gAnalogCacheGeneration;
  }

  // value is 0 on every path that does not end in a successful read.
  value = 0;
  ok = active;
  if (!ok) return;
  std::uint16_t raw = 0;
  LesAnalog(tag, McuComPort, mcu, channel, raw, ok);

  std::lock_guard<std::mutex> guard(gAnalogCacheLock);
  AnalogCacheEntry* entry =
      generation == gAnalogCacheGeneration ? &gAnalogCache[static_cast<std::size_t>(index)] : nullptr;
  if (!ok) {
    if (entry) entry->previousRaw = -1;
    return;
  }
  // A cache cleared during the read: the value is still given, the smoothing of the new
  // entry starts with the next read.
  const AnalogSmoothingStep step = SmoothAnalogRaw(entry ? entry->previousRaw : -1, raw);
  if (entry) entry->previousRaw = step.previous;
  value = step.result * gain + offs;
}

void ReloadAnalogChannel(int mcu, int channel) {
  std::lock_guard<std::mutex> guard(gAnalogCacheLock);
  const int index = FindAnalogEntry(mcu, channel);
  if (index >= 0) LoadAnalogCalibration(gAnalogCache[static_cast<std::size_t>(index)]);
}

void ClearAnalogCache() {
  std::lock_guard<std::mutex> guard(gAnalogCacheLock);
  gAnalogCache.clear();
  ++gAnalogCacheGeneration;
}

void InitAnalogChannels() {
  const int stored = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("AnalogStopTimer"), 30);
  // For example, a stored 90 becomes 59 and a stored -5 becomes 0, each with one error line.
  const int minutes = std::clamp(stored, 0, 59);
  if (minutes != stored)
    AppendRuntimeErrorLine(QStringLiteral("Analog"),
                           QStringLiteral("[Program] AnalogStopTimer=%1 is outside 0..59 minutes; %2 is used")
                               .arg(stored)
                               .arg(minutes));
  {
    std::lock_guard<std::mutex> guard(gAnalogStopLock);
    gAnalogStopMinutes = minutes;
    // A day back keeps ReadAnalogSmoothed callers' logging period in the past until the first
    // AnalogStopUntil call.
    gAnalogStopUntil = zov::Now().addDays(-1);
  }
  static AnalogStopPeriod period;
  SetAnalogStopService(&period);
}

void AnalogStopUntil() {
  std::lock_guard<std::mutex> guard(gAnalogStopLock);
  // With 30 minutes the deadline is now + 1800 s; with 0 it is now, so the period ends at once.
  gAnalogStopUntil = zov::Now().addSecs(static_cast<qint64>(gAnalogStopMinutes) * 60);
}

QDateTime ReadAnalogStopUntil() {
  std::lock_guard<std::mutex> guard(gAnalogStopLock);
  return gAnalogStopUntil;
}

int AnalogStopMinutes() {
  std::lock_guard<std::mutex> guard(gAnalogStopLock);
  return gAnalogStopMinutes;
}
