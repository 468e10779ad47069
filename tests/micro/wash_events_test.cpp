// The card's wash events as the Micro card thread takes them in: decoding, the four
// kinds of event, and the records of a finished batch, read back from the files.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "micro/wash_events.h"
#include "tests/micro/micro_batch_fixture.h"

namespace zov::test {
namespace {

// Each pair is a raw program code from the card and the program number MicroProgramNumber must
// give; 255 gives 99, and 32 and 48 both give 16, so two codes can share one program.
TEST(WashEventDecodeTest, ProgramNumbersFromRawCodes) {
  const std::vector<std::pair<int, int>> cases = {{17, 1},  {36, 20},  {49, 17}, {64, 32},
                                                  {113, 49}, {255, 99}, {32, 16}, {48, 16}};
  for (const auto& [code, program] : cases) EXPECT_EQ(MicroProgramNumber(code), program) << code;
}

// The five bytes are month, day, hour, minute and second; the year comes from now, so 12/24 read
// on 31 January 2024 lands in 2023. A good date with clock fields 25:60:61 keeps the date and
// takes now's time, 10:15:02; a month of 13 or a day of 32 returns false with now as the whole
// time.
TEST(WashEventDecodeTest, DatesTakeThePcsFieldsOrNow) {
  const QDateTime now(QDate(2024, 1, 31), QTime(10, 15, 2));
  struct Case {
    std::array<std::uint8_t, 5> bytes;
    bool valid;
    QDateTime time;
  };
  const std::vector<Case> cases = {
      {{1, 30, 8, 5, 9}, true, QDateTime(QDate(2024, 1, 30), QTime(8, 5, 9))},
      {{1, 30, 25, 60, 61}, true, QDateTime(QDate(2024, 1, 30), QTime(10, 15, 2))},
      {{12, 24, 10, 30, 0}, true, QDateTime(QDate(2023, 12, 24), QTime(10, 30))},
      {{13, 1, 8, 0, 0}, false, now},
      {{1, 32, 8, 0, 0}, false, now},
      {{1, 30, 24, 0, 0}, false, now},
  };
  for (const Case& c : cases) {
    // Left null so that the check below also proves the call writes the time in the failing cases.
    QDateTime time;
    EXPECT_EQ(DecodeWashEventTime(c.bytes.data(), now, time), c.valid) << c.bytes[0] << '/' << c.bytes[1];
    EXPECT_EQ(time, c.time);
  }
}

// Points of the rule: with current firmware 0, 100 and 253 pass while 1, 99, 251 and 252 fail;
// with old firmware 251 passes and 50 fails.
TEST(WashEventDecodeTest, FailureRuleFollowsTheFirmware) {
  struct Case {
    int v;
    bool oldFirmware;
    bool failed;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{99, false, true}, Case{100, false, false},
                        Case{251, false, true}, Case{252, false, true}, Case{253, false, false},
                        Case{251, true, false}, Case{50, true, true}})
    EXPECT_EQ(MicroColumnFailed(c.v, c.oldFirmware), c.failed) << c.v << ' ' << c.oldFirmware;
}

class WashEventTest : public MicroBatchTest {
 protected:
  WashEventTest() { PutBatchPlant(); }
};

TEST_F(WashEventTest, AmountListScalesByResultAndLeavesUnusedColumnsZero) {
  EXPECT_FALSE(MicroOldFirmware());
  SetMicroValue("RecipeValue", 33, 7, 2);  // a value in a column of width 0
  SetMicroValue("ColumnResult", 0, 4, 0);    // not dosed: taken as the full dose
  SetMicroValue("ColumnResult", 50, 4, 1);
  // Twenty-four fields: the two dosed columns, then 22 zeros, among them the column of width 0
  // holding the recipe value 33. The first column's result 0 counts as its full 2.5, and 50 gives
  // 2.
  EXPECT_EQ(DosingAmountList(4, 7), QStringLiteral("2.5;2;") + QStringLiteral("0;").repeated(22));
  SetMicroValue("ColumnResult", 33, 4, 1);
  // A result of 33 gives 1.3; with 50 giving 2, both fit a full dose of 4 scaled by the percent
  // and rounded to one decimal, with no trailing .0.
  EXPECT_EQ(DosingAmountList(4, 7).section(QLatin1Char(';'), 1, 1), QStringLiteral("1.3"));
  EXPECT_EQ(RecipeNameField(7), QStringLiteral("Towels 60;"));
}

TEST_F(WashEventTest, ProgramStartOfTheDecodeExample) {
  SetMicroValue("MachineCount", 4);
  // Byte 5 is the washer index 2, which lands in key LastMProgram3, and code 36 gives program 20
  // as in the decode table above.
  Thread().IntakeWashEvents(Batch({{12, 24, 10, 30, 0, 2, 0, 0, 36}}));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("LastMProgram3"), QString()), QStringLiteral("20"));
  // Last December's event goes to its own day file, not to the screen.
  EXPECT_TRUE(eventLines_.empty());
  // The day file is named for the clock's year, 2024, while its line carries the event's own date.
  EXPECT_TRUE(tree_.ReadFile(QStringLiteral("Error/FlashUpload2024.Txt")).contains("24.12.2023"));
}

TEST_F(WashEventTest, EachKindGivesItsEventLine) {
  Thread().IntakeWashEvents(Batch({Event(1, 31, 9, 0, 4, 0, 0, 16), Event(1, 31, 9, 1, 4, 1, 0, 5),
                                   Event(1, 31, 9, 2, 4, 0, 0, 7)}));
  // Code 7 has no column: 75 and the error 44.
  EXPECT_EQ(Numbers(), (std::vector<int>{72, 62, 75, 44}));
  EXPECT_TRUE(eventLines_[1].detail.startsWith(QStringLiteral("5:")));
  EXPECT_EQ(eventLines_[2].detail, QStringLiteral("[(7)]"));
  EXPECT_TRUE(eventLines_[3].isError);
  EXPECT_EQ(eventLines_[3].detail, QStringLiteral("[(7)]"));
}

TEST_F(WashEventTest, InvalidDateIsNowWithOneRuntimeErrorLine) {
  Thread().IntakeWashEvents(Batch({Event(13, 1, 9, 0, 4, 0, 0, 16), WashEvent{}, Event(1, 32, 9, 0, 4, 0, 0, 16)}));
  // Both bad dates still give their event 72 at now and the empty record gives no line; the two
  // log entries are one per bad date.
  EXPECT_EQ(Numbers(), (std::vector<int>{72, 72}));
  const QByteArray log = tree_.ReadFile(QStringLiteral("Error/RuntimeError2024.txt"));
  EXPECT_EQ(log.count(";Events;"), 2);
}

TEST_F(WashEventTest, WasherIndexAboveElevenSkipsOnlyItsRecord) {
  WashEvent bad = Event(1, 31, 9, 1, 4, 0, 0, 16);
  bad[5] = 14;
  Thread().IntakeWashEvents(Batch({Event(1, 31, 9, 0, 4, 0, 0, 16), bad, Event(1, 31, 9, 2, 4, 0, 0, 16),
                                   Event(1, 31, 9, 3, 4, 0, 0, 16)}));
  // Byte 5 set to 14 costs only that record: the other three give their lines and the log gets one
  // entry.
  EXPECT_EQ(Numbers(), (std::vector<int>{72, 72, 72}));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/RuntimeError2024.txt")).count(";Events;"), 1);
}

TEST_F(WashEventTest, StepRecordIsStampedFromTheEventWithSundayOne) {
  // 28 January 2024 is a Sunday.
  Thread().IntakeWashEvents(Batch({Event(1, 28, 9, 30, 4, 0, 55, 36)}));
  const QByteArray logE = RecordFile(QStringLiteral("LogE"), QDate(2024, 1, 28));
  ASSERT_EQ(logE.size(), 168);
  EXPECT_EQ(U16(logE, 0), 2024);
  EXPECT_EQ(U8(logE, 1 + 1), 1);   // month
  EXPECT_EQ(U8(logE, 3), 28);      // day
  EXPECT_EQ(U8(logE, 4), 9);
  EXPECT_EQ(U8(logE, 5), 30);
  EXPECT_EQ(U8(logE, 7), 1);       // Sunday
  EXPECT_EQ(U8(logE, 8), 4);
  EXPECT_EQ(U8(logE, 12), 17);     // code 36 stored as 17
  // Byte 165 is the state: 1 in this step record, where the tests below read 2 for a failed batch
  // end and 0 for an ok one.
  EXPECT_EQ(U8(logE, 165), 1);
}

TEST_F(WashEventTest, FinishedBatchWritesItsRecordsAndReport) {
  SetMicroValue("ColumnResult", 100, 4, 0);
  Thread().IntakeWashEvents(Batch({Event(1, 31, 8, 0, 4, 0, 55, 28), Event(1, 31, 8, 10, 4, 0, 0, 1),
                                   Event(1, 31, 8, 20, 4, 0, 0, 3)}));
  // The card's results of the batch, one column dosed in part.
  SetMicroValue("ColumnResult", 100, 4, 0);
  SetMicroValue("ColumnResult", 50, 4, 1);
  Thread().IntakeWashEvents(Batch({Event(1, 31, 9, 0, 4, 0, 0, 16)}));

  // The counters come from the start event's 55; the end event clears BatchRunning and leaves
  // recipe 7 as the current one.
  EXPECT_EQ(MicroValue("ProcessesToday", 4), 1u);
  EXPECT_EQ(MicroValue("KiloToday", 4), 55u);
  EXPECT_EQ(MicroValue("BatchRunning", 4), 0u);
  EXPECT_EQ(MicroCurrentRecipe(4), 7);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].report.size(), 16);
  // The 2 after Failed matches state byte 165 of the end record read below.
  EXPECT_EQ(reports_[0].report.value(12), QStringLiteral("Dosing result;Failed;2"));
  EXPECT_EQ(reports_[0].products,
            (QStringList{QStringLiteral("Detergent (1);2.5;138;100%"), QStringLiteral("Softener (3);2.0;55;50%")}));
  EXPECT_TRUE(Thread().Washer(4).stepTimeline.isEmpty());

  const QByteArray logE = RecordFile(QStringLiteral("LogE"), QDate(2024, 1, 31));
  ASSERT_EQ(logE.size(), 4 * 168);
  const QByteArray end = logE.mid(3 * 168);
  EXPECT_EQ(U8(end, 12), 16);
  EXPECT_EQ(U8(end, 165), 2);
  // The end record carries the batch's 55 at offset 93, the report's product amounts 138 and 55 at
  // 21 and 23, and recipe 7 at byte 20.
  EXPECT_EQ(U16(end, 93), 55);
  EXPECT_EQ(U16(end, 21), 138);
  EXPECT_EQ(U16(end, 23), 55);
  EXPECT_EQ(U8(end, 20), 7);

  const QByteArray logF = RecordFile(QStringLiteral("LOGF"), QDate(2024, 1, 31));
  // A column dosed in part gives one LOGF record whose bytes 13 and 14 hold the results 100 and
  // 50.
  ASSERT_EQ(logF.size(), 49);
  EXPECT_EQ(U8(logF, 8), 4);
  EXPECT_EQ(U32(logF, 9), 1);
  EXPECT_EQ(U8(logF, 13), 100);
  EXPECT_EQ(U8(logF, 14), 50);
  EXPECT_EQ(MicroValue("ColumnResult", 4, 1), 0u);
  // The stamp is the clock's 10:15:02, not the end event's 09:00, followed by the same amounts as
  // DosingAmountList.
  EXPECT_TRUE(ReadIni(QStringLiteral("MicroProduction"), QStringLiteral("Machine4"), QStringLiteral("ProductionSt1"),
                      QString())
                  .startsWith(QStringLiteral("10:15:02;2.5;2;")));
}

TEST_F(WashEventTest, AnOkBatchWritesStateZeroAndNoDosingErrorRecord) {
  Thread().IntakeWashEvents(Batch({Event(1, 31, 8, 0, 4, 0, 55, 28), Event(1, 31, 8, 10, 4, 0, 0, 1)}));
  SetMicroValue("ColumnResult", 100, 4, 0);
  Thread().IntakeWashEvents(Batch({Event(1, 31, 9, 0, 4, 0, 0, 16)}));
  const QByteArray logE = RecordFile(QStringLiteral("LogE"), QDate(2024, 1, 31));
  ASSERT_EQ(logE.size(), 3 * 168);
  // The end record, third of three, holds state 0; with no column failed no LOGF record is
  // written.
  EXPECT_EQ(U8(logE, 2 * 168 + 165), 0);
  EXPECT_TRUE(RecordFile(QStringLiteral("LOGF"), QDate(2024, 1, 31)).isEmpty());
}

TEST_F(WashEventTest, DecemberBatchReadInJanuaryStaysInLastYear) {
  // The clock stands in January 2024 while every event is dated 30 December, so the year must be
  // taken back once and only once.
  clock_.SetNow(QDateTime(QDate(2024, 1, 2), QTime(7, 0)));
  Thread().IntakeWashEvents(Batch({Event(12, 30, 8, 0, 4, 0, 55, 28), Event(12, 30, 8, 10, 4, 0, 0, 1),
                                   Event(12, 30, 9, 0, 4, 0, 0, 16)}));
  EXPECT_EQ(RecordFile(QStringLiteral("LogE"), QDate(2023, 12, 30)).size(), 3 * 168);
  const QByteArray prod = tree_.ReadFile(QStringLiteral("Error/ProdDateFromMCU2024.txt"));
  EXPECT_TRUE(prod.contains(";30.12.2023;")) << prod.toStdString();
  EXPECT_FALSE(prod.contains("2022"));
  const QByteArray days = tree_.ReadFile(QStringLiteral("Error/FlashUpload2024.Txt"));
  EXPECT_EQ(days.count(";30.12.2023;"), 3) << days.toStdString();
  EXPECT_FALSE(days.contains("2022"));
}

}  // namespace
}  // namespace zov::test
