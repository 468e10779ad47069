/*
 * Keeps one LoadRec under a leaf mutex. Transaction begin and end add waits, busy time and
 * failures to it, and each end moves the period's stop time. WriteMcuLoadLog swaps the record for
 * a fresh one, turns the closed period into the load and wait percentages, and can append one line
 * to the monthly MCULoad log. A reset stamps the period start with the current time.
 */
#include "mcu/load_statistics.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/text_logs.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

#include <QStringList>

#include <cmath>
#include <mutex>

std::atomic<bool> McuLoadStatsOn{false};

namespace {

std::mutex gLoadStatsLock;  // leaf
LoadRec gLoadStats;

// Twelve columns, in the same order as the fields WriteMcuLoadLog joins; a change to either must
// be made to both.
const QString kLoadLogHeader = QStringLiteral(
    "StartTime;StopTime;Cmds/S;Load%;Wait%;LoadS;WaitS;WaitCnt;VacantCnt;ErrorCnt;ErrorMCUs;ErrorProcs");

// The month is taken when the line is written, so a period that spans a month change lands in the
// new month's file.
QString MonthlyLogName(const char* prefix) {
  return ErrorDir + QLatin1String(prefix) + zov::Now().toString(QStringLiteral("yyyyMM")) + QStringLiteral(".Txt");
}

// The stop time starts equal to the start time, so a period with no transaction has length 0 and
// the divisor in WriteMcuLoadLog is then 1 ms.
void ResetLocked() {
  gLoadStats = LoadRec();
  gLoadStats.PeriodStart = zov::Now();
  gLoadStats.PeriodStopMs = gLoadStats.PeriodStart.toMSecsSinceEpoch();
}

// Rounded to the nearest whole number, halves to the even neighbour.
std::int64_t RoundedShare(double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// Only addresses 1 to 32 are listed, in ascending order: bits 3 and 17 give "3,17", while bit 0 or
// bit 40 does not appear.
QString FailedMcuAddresses(const std::bitset<256>& map) {
  QStringList addresses;
  for (int address = 1; address <= 32; ++address)
    if (map.test(static_cast<size_t>(address))) addresses << QString::number(address);
  return addresses.join(QLatin1Char(','));
}

}  // namespace

void ResetLoadStatistics() {
  std::lock_guard<std::mutex> guard(gLoadStatsLock);
  ResetLocked();
}

void StartLoadStatistics() {
  ResetLoadStatistics();
  McuLoadStatsOn = true;
}

LoadRec CopyLoadStatistics() {
  std::lock_guard<std::mutex> guard(gLoadStatsLock);
  return gLoadStats;
}

// A wait of 0 or less counts the transaction as vacant; the wait is added to the total either way.
void BookTransactionStart(std::int64_t waitMs, std::int64_t startTick) {
  std::lock_guard<std::mutex> guard(gLoadStatsLock);
  gLoadStats.WaitMs += waitMs;
  if (waitMs > 0)
    ++gLoadStats.WaitCount;
  else
    ++gLoadStats.VacantCount;
  gLoadStats.LastStartTick = startTick;
}

// A failure raises ErrorCount every time, but its "address:tag.command" text is added to ErrorList
// only once per period. An address outside 0..255 is counted and listed but left out of ErrorMap.
void BookTransactionEnd(std::int64_t busyMs, int address, const QString& tag, const QString& commandName, bool ok) {
  const std::int64_t now = zov::NowEpochMs();
  std::lock_guard<std::mutex> guard(gLoadStatsLock);
  gLoadStats.PeriodStopMs = now;
  gLoadStats.BusyMs += busyMs;
  if (ok) return;
  ++gLoadStats.ErrorCount;
  if (address >= 0 && address < 256) gLoadStats.ErrorMap.set(static_cast<size_t>(address));
  const QString entry = QString::number(address) + QLatin1Char(':') + tag + QLatin1Char('.') + commandName;
  const QStringList entries = gLoadStats.ErrorList.split(QStringLiteral(", "), Qt::SkipEmptyParts);
  if (!entries.contains(entry))
    gLoadStats.ErrorList += (gLoadStats.ErrorList.isEmpty() ? QString() : QStringLiteral(", ")) + entry;
}

void WriteMcuLoadLog() {
  if (!McuLoadStatsOn) return;
  LoadRec period;
  {
    // A transaction on the MCU line falls wholly into one period.
    const int port = McuComPort.load();
    // The line lock is taken before the leaf lock, the order the header requires. When the port
    // number is not a com port, the swap runs under the record's lock alone.
    std::unique_lock<zov::CountedMutex> line;
    if (IsComPortNumber(port)) line = std::unique_lock<zov::CountedMutex>(ComLineStates[port].LineLock);
    std::lock_guard<std::mutex> guard(gLoadStatsLock);
    period = gLoadStats;
    ResetLocked();
  }
  const QDateTime periodStop = QDateTime::fromMSecsSinceEpoch(period.PeriodStopMs);
  // The added 1 ms keeps the divisor above zero. Example: 60000 ms with BusyMs 15000 gives
  // 15000*100/60001 = 24.9996, rounded to a load of 25.
  const double p = static_cast<double>(period.PeriodStart.msecsTo(periodStop)) + 1;
  const std::int64_t load = RoundedShare(static_cast<double>(period.BusyMs) * 100 / p);
  const std::int64_t wait = period.WaitMs > 0 ? RoundedShare(static_cast<double>(period.WaitMs) * 100 / p) : 0;
  McuLoadPercent = static_cast<int>(load);
  McuWaitPercent = static_cast<int>(wait);
  // The two percentages are updated even when nothing is logged.
  if (!ComLoadLogging) return;
  const QStringList fields = {
      DateTimeText(period.PeriodStart),
      TimeText(periodStop.time()),
      QString::number(RoundedShare(static_cast<double>(period.WaitCount + period.VacantCount) * 1000 / p)),
      QString::number(load),
      QString::number(wait),
      QString::number(period.BusyMs / 1000),
      QString::number(period.WaitMs / 1000),
      QString::number(period.WaitCount),
      QString::number(period.VacantCount),
      QString::number(period.ErrorCount),
      FailedMcuAddresses(period.ErrorMap),
      period.ErrorList};
  AppendLogLine(MonthlyLogName("MCULoad"), kLoadLogHeader, fields.join(QLatin1Char(';')));
}

void WriteOutPutLog(const QString& tag, const QString& text) {
  AppendTextLine(MonthlyLogName("OutPutLog"),
                 DateTimeText(zov::Now()) + QLatin1Char(';') + tag + QLatin1Char(';') + text);
}
