// The Micro card thread's day summary: the yearly day files, the week's counters file
// and the counter reset on the pty, the I/O logging days.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "micro/day_summary.h"
#include "shell/neighbour_services.h"
#include "tests/micro/micro_batch_fixture.h"

namespace zov::test {
namespace {

// Fixture built on MicroBatchTest whose constructor calls PutBatchPlant, so every test body starts
// from that plant setup.
class DaySummaryTest : public MicroBatchTest {
 protected:
  DaySummaryTest() { PutBatchPlant(); }
  // Collects, in send order, the frame text of each simulated request whose command byte equals
  // code; an empty result means that command was never sent.
  std::vector<QString> FramesOf(std::uint8_t code) {
    std::vector<QString> out;
    for (const SimRequest& r : Sim().Requests())
      if (r.command == code) out.push_back(FrameText(r));
    return out;
  }
  // Writes a 4-byte value at page 17 + washer, offset 454 + 4 * (c - 1); for washer 2, counter 3
  // that is page 19, offset 462. Base reads the same four bytes, so the two always address one
  // slot.
  static void SetBase(int washer, int c, std::uint32_t v) {
    WriteMicroNumber((18 + washer - 1) * TFlash::kPageSize + 454 + 4 * (c - 1), 4, v);
  }
  static std::uint32_t Base(int washer, int c) {
    return ReadMicroNumber((18 + washer - 1) * TFlash::kPageSize + 454 + 4 * (c - 1), 4);
  }
};

// The summary closes the day named by CntDate, writes its counter differences into that week's
// file and keeps the card's current counts as the new bases.
TEST_F(DaySummaryTest, CountersFileFillsTheWeekAndTheCardIsReset) {
  // Friday; the day that ended is Thursday 1 February 2024.
  clock_.SetNow(QDateTime(QDate(2024, 2, 2), QTime(0, 5)));
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("CntDate"), QStringLiteral("01.02.2024"));
  SetMicroValue("CardCounter", 100, 1, 1);
  SetMicroValue("CardCounter", 50, 2, 3);
  SetBase(2, 3, 20);
  MicroDayChangePending = 1;
  Thread().RunDaySummary();

  const QString file = QStringLiteral("Prod/") + QFileInfo(MicroCountersFile(QDate(2024, 2, 1))).fileName();
  EXPECT_EQ(QFileInfo(MicroCountersFile(QDate(2024, 2, 1))).fileName(), QStringLiteral("Energy052024.txt"));
  // SkipEmptyParts drops the empty piece after the final CRLF, so five entries mean one header and
  // four days.
  const QStringList lines = QString::fromUtf8(tree_.ReadFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Date;CNT1.1;CNT1.2;CNT1.3;CNT1.4;CNT2.1;")));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";CNT12.4;")));
  const QString zeros = QStringLiteral("0;").repeated(48);
  // The week's rows start on Monday 29 January and run to the ended Thursday; days without data
  // get 48 zeros, one per CNT1.1 to CNT12.4 column.
  EXPECT_EQ(lines[1], QStringLiteral("29.01.2024;") + zeros);
  EXPECT_EQ(lines[2], QStringLiteral("30.01.2024;") + zeros);
  EXPECT_EQ(lines[3], QStringLiteral("31.01.2024;") + zeros);
  // Only two columns carry values: CNT1.1 is 100 - 0 = 100 and CNT2.3, after five zero columns, is
  // 50 - 20 = 30; 1 + 5 + 1 + 41 makes the 48 columns.
  EXPECT_EQ(lines[4], QStringLiteral("01.02.2024;100;") + QStringLiteral("0;").repeated(5) + QStringLiteral("30;") +
                          QStringLiteral("0;").repeated(41));
  // Both bases now hold the card's raw counts, so the next day's differences start from them.
  EXPECT_EQ(Base(1, 1), 100u);
  EXPECT_EQ(Base(2, 3), 50u);
  // Exactly one command-96 frame goes out, with the text shown.
  EXPECT_EQ(FramesOf(96), (std::vector<QString>{QStringLiteral("<STX>216031061500000000000000") +
                                                 QStringLiteral("63<ETX>")}));
  EXPECT_TRUE(YearLog(QStringLiteral("CountersSavings")).contains("Nullstiller tellere for MVC :49"));
  EXPECT_EQ(MicroDayChangePending.load(), 0);
}

// With no counter above zero the first run sends no command-96 frame; with counter 1.1 at 7 and
// the card silent on command 96, the failed reset is written to Log/CounterResetError.txt as a
// header and one row.
TEST_F(DaySummaryTest, FailedResetIsLoggedAndNoCountsSendNoReset) {
  Thread().RunDaySummary();
  EXPECT_TRUE(FramesOf(96).empty());
  SetMicroValue("CardCounter", 7, 1, 1);
  card_.FailCode(96, SimFault{SimFaultKind::Silence});
  Thread().RunDaySummary();
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/CounterResetError.txt")), QByteArray("Date;TS\r\n31.01.2024;49\r\n"));
}

// At 00:05 on 1 January the ended day is 31 December 2023, so its figures go into the 2023 files
// though the clock is in 2024.
TEST_F(DaySummaryTest, DayFiguresCloseIntoYesterdaysYear) {
  clock_.SetNow(QDateTime(QDate(2024, 1, 1), QTime(0, 5)));
  SetMicroValue("ProcessesToday", 2, 4);
  SetMicroValue("KiloToday", 110, 4);
  SetMicroValue("MachineSetupWord", 300, 4);
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("4ProductionSt1"), QStringLiteral("x"));
  tree_.WriteFile(QStringLiteral("Data/MicroProduction.ini"), "[Machine4]\r\nProductionSt1=x\r\n");
  Thread().RunDaySummary();
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Prod/WasherKilo2023.Txt")),
            QByteArray("31.12.2023;0;0;;0;0;;0;0;;110;2;Washer 4;\r\n"));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Prod/Stop2023.Txt")), QByteArray("31.12.2023;0;0;0;300;\r\n"));
  // Closing the day removes the production ini and the 4ProductionSt1 entry and zeroes machine 4's
  // today values.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/MicroProduction.ini")));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("4ProductionSt1"), QStringLiteral("?")), QString());
  EXPECT_EQ(MicroValue("ProcessesToday", 4), 0u);
  EXPECT_EQ(MicroValue("KiloToday", 4), 0u);
  EXPECT_EQ(MicroValue("MachineSetupWord", 4), 0u);
}

// After three summaries with IOLoggingDays at 2, logging is off, IOLoggingCnt is back at 0 and the
// card has seen two clock-selector writes, both 0.
TEST_F(DaySummaryTest, IoLoggingEndsAtTheThirdSummary) {
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("IOLogging"), QStringLiteral("True"));
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("IOLoggingDays"), QStringLiteral("2"));
  for (int day = 0; day < 3; ++day) Thread().RunDaySummary();
  EXPECT_FALSE(ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("IOLogging"), true));
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("IOLoggingCnt"), -1), 0);
  EXPECT_EQ(card_.State().clockSelectors, (std::vector<std::uint8_t>{0, 0}));
}

}  // namespace
}  // namespace zov::test
