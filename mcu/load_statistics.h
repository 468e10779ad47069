#pragma once
// Two diagnostic records of the card communication: the load statistics (time spent in
// transactions and waiting for the line lock, exchanges, failed cards and commands),
// closed per period into the monthly MCULoad log, and the monthly OutPutLog of output
// switch commands. Nothing reads the files back.
//
// The record has its own lock, a leaf: it is taken inside the line lock and never held
// while another lock is taken.
#include <QDateTime>
#include <QString>

#include <atomic>
#include <bitset>
#include <cstdint>

struct LoadRec {
  std::int64_t WaitMs = 0;       // total waited for the line lock
  std::int32_t WaitCount = 0;    // transactions that had to wait
  std::int32_t VacantCount = 0;  // transactions that found the line free
  std::int32_t ErrorCount = 0;
  std::bitset<256> ErrorMap;     // bit n: a transaction with address n failed
  QString ErrorList;             // distinct "<address>:<tag>.<command>", separated by ", "
  QDateTime PeriodStart;
  // End of the last transaction, milliseconds since the epoch: booked by every
  // transaction, so kept without the time zone.
  std::int64_t PeriodStopMs = 0;
  std::int64_t LastStartTick = 0;
  std::int64_t BusyMs = 0;       // from getting the line lock to the end of each transaction
};

// Collected for the log once the main window started them.
extern std::atomic<bool> McuLoadStatsOn;

void ResetLoadStatistics();
void StartLoadStatistics();
// A consistent copy of the record.
LoadRec CopyLoadStatistics();
// Closes the period: new McuLoadPercent and McuWaitPercent, and with ComLoadLogging one
// line in ErrorDir + "MCULoad" + yyyymm + ".Txt".
void WriteMcuLoadLog();
// One line "date time;tag;text" in ErrorDir + "OutPutLog" + yyyymm + ".Txt"; errors ignored.
void WriteOutPutLog(const QString& tag, const QString& text);

// Booked by the transaction begin and end.
void BookTransactionStart(std::int64_t waitMs, std::int64_t startTick);
void BookTransactionEnd(std::int64_t busyMs, int address, const QString& tag, const QString& commandName, bool ok);
