/*
 * These tests cover MCU load statistics. Transactions booked between BookTransactionStart and
 * BookTransactionEnd add up into one period. WriteMcuLoadLog turns the period into load and wait
 * percentages, appends a line to the month's MCULoad file when logging is on, and starts a new
 * period. WriteOutPutLog appends lines to the month's output log from several threads at once. The
 * fixture fixes a manual clock, so file names and time stamps are known in advance.
 */
#include "mcu/load_statistics.h"

#include "core/directories.h"
#include "core/global_settings.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <QList>
#include <QRegularExpression>

#include <thread>

namespace {

// This instant gives the 202401 file suffix and the "31.01.2024 10:15:02" stamps the tests compare
// against.
const QDateTime kStatsTestStart(QDate(2024, 1, 31), QTime(10, 15, 2));

class LoadStatisticsTest : public ::testing::Test {
 protected:
  // The clock is installed before StartLoadStatistics, so the first period starts at
  // kStatsTestStart. McuLoadPercent starts at 8 so a test can see it overwritten.
  LoadStatisticsTest() : clock_(kStatsTestStart) {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    McuComPort = 0;
    ComLoadLogging = true;
    McuLoadPercent = 8;
    McuWaitPercent = 0;
    StartLoadStatistics();
  }
  // The ManualClock is uninstalled here, so no later test reads time from a clock that no longer
  // exists.
  ~LoadStatisticsTest() override {
    McuLoadStatsOn = false;
    ComLoadLogging = false;
    zov::SetClock(nullptr);
  }
  QList<QByteArray> LoadLog() const {
    return tree_.ReadFile(QStringLiteral("Error/MCULoad202401.Txt")).split('\n');
  }

  zov::test::TempTree tree_;
  zov::ManualClock clock_;
};

const QByteArray kHeader =
    "StartTime;StopTime;Cmds/S;Load%;Wait%;LoadS;WaitS;WaitCnt;VacantCnt;ErrorCnt;ErrorMCUs;ErrorProcs\r";

TEST_F(LoadStatisticsTest, EmptyPeriodWritesZeros) {
  McuLoadPercent = 50;
  WriteMcuLoadLog();
  EXPECT_EQ(McuLoadPercent.load(), 0);
  EXPECT_EQ(McuWaitPercent.load(), 0);
  const auto lines = LoadLog();
  // Each line ends in CR LF, so splitting on LF leaves the CR on each line plus an empty last
  // piece: header, record, empty.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines[1], "31.01.2024 10:15:02;10:15:02;0;0;0;0;0;0;0;0;;\r");
}

TEST_F(LoadStatisticsTest, PeriodSharesAndFailures) {
  BookTransactionStart(0, 0);
  BookTransactionEnd(400, 1, QStringLiteral("MCUIO"), QStringLiteral("LesStatus"), false);
  BookTransactionStart(1500, 0);
  BookTransactionEnd(600, 1, QStringLiteral("MCUIO"), QStringLiteral("LesStatus"), false);
  BookTransactionStart(0, 0);
  BookTransactionEnd(100, 0, QStringLiteral("DMIS"), QStringLiteral("Skriv485"), false);
  BookTransactionStart(0, 0);
  // The five booked exchanges end with four failures. ErrorCnt counts all four, while the error
  // list holds "1:MCUIO.LesStatus" only once.
  clock_.Advance(1999);  // a period of 2000 ms
  BookTransactionEnd(900, 40, QStringLiteral("MVC"), QStringLiteral("MVCCounters"), false);
  BookTransactionStart(0, 0);
  BookTransactionEnd(0, 17, QStringLiteral("MCUIO"), QStringLiteral("LesTeller"), true);
  WriteMcuLoadLog();

  // Busy 2000 of 2000 ms, waited 1500; 5 exchanges in 2 s is 2.5 a second, to even: 2.
  EXPECT_EQ(McuLoadPercent.load(), 100);
  EXPECT_EQ(McuWaitPercent.load(), 75);
  const auto lines = LoadLog();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[1],
            "31.01.2024 10:15:02;10:15:03;2;100;75;2;1;1;4;4;1;"
            "1:MCUIO.LesStatus, 0:DMIS.Skriv485, 40:MVC.MVCCounters\r");

  // The record starts over.
  const LoadRec next = CopyLoadStatistics();
  EXPECT_EQ(next.ErrorCount, 0);
  EXPECT_TRUE(next.ErrorList.isEmpty());
  EXPECT_TRUE(next.ErrorMap.none());
  EXPECT_EQ(next.PeriodStart, zov::Now());
}

// Appending "1:T.C" after "11:T.C" must not be mistaken for an entry already in the list.
TEST_F(LoadStatisticsTest, EntriesAreMatchedWholeNotAsPartOfAnother) {
  BookTransactionEnd(0, 11, QStringLiteral("T"), QStringLiteral("C"), false);
  BookTransactionEnd(0, 1, QStringLiteral("T"), QStringLiteral("C"), false);
  BookTransactionEnd(0, 1, QStringLiteral("T"), QStringLiteral("C"), false);
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("11:T.C, 1:T.C"));
}

// Busy 50 ms and waited 10 ms in a 100 ms period give 50% and 10%. WaitCount is 0 afterwards
// because the record started over, even though nothing was written to disk.
TEST_F(LoadStatisticsTest, WithoutLoggingSharesAreStillComputed) {
  ComLoadLogging = false;
  BookTransactionStart(10, 0);
  clock_.Advance(99);
  BookTransactionEnd(50, 1, QStringLiteral("A"), QStringLiteral("B"), true);
  WriteMcuLoadLog();
  EXPECT_EQ(McuLoadPercent.load(), 50);
  EXPECT_EQ(McuWaitPercent.load(), 10);
  EXPECT_EQ(CopyLoadStatistics().WaitCount, 0);
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/MCULoad202401.Txt")));

  // Switched off: nothing at all.
  McuLoadStatsOn = false;
  // With statistics off, the test expects WriteMcuLoadLog to leave the wait share at 10 and to
  // keep the WaitCount of 1 from this start.
  BookTransactionStart(10, 0);
  WriteMcuLoadLog();
  EXPECT_EQ(McuWaitPercent.load(), 10);
  EXPECT_EQ(CopyLoadStatistics().WaitCount, 1);
}

// Four threads each write 50 lines, making 200 lines plus the empty piece after the final LF. Each
// line must match the regex whole, so any interleaving within a line fails.
TEST_F(LoadStatisticsTest, OutputLogLinesStayWholeAcrossThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        WriteOutPutLog(QStringLiteral("Thread%1").arg(t),
                       QStringLiteral("Com=3;MCU=%1;OutPut=%2;Status=1;Result=True").arg(t + 1).arg(i));
    });
  for (auto& thread : threads) thread.join();
  const QByteArray log = tree_.ReadFile(QStringLiteral("Error/OutPutLog202401.Txt"));
  const auto lines = log.split('\n');
  ASSERT_EQ(lines.size(), 201);
  EXPECT_TRUE(lines.back().isEmpty());
  for (int i = 0; i < 200; ++i)
    EXPECT_TRUE(QString::fromUtf8(lines[i]).contains(QRegularExpression(
        QStringLiteral("^31\\.01\\.2024 10:15:02;Thread(\\d);Com=3;MCU=\\d;OutPut=\\d+;Status=1;Result=True\\r$"))))
        << lines[i].constData();
}

}  // namespace
