// The pending re-dose record of a tunnel column: its stored text and its reading.
#include "tunnel/redosing_record.h"

#include <gtest/gtest.h>

namespace {

// The short column of the plant run: 75 % of 100 tenths delivered at the first short
// dosing of a row with a 150 % time limit.
RedosingRecord ShortAlkali() {
  RedosingRecord r;
  r.tunnel = 1;
  r.mcu = 1;
  r.stepCounter = 2;
  r.group = 1;
  r.pumpOutput = 5;
  r.waterOutput = 6;
  r.airOutput = 7;
  r.column = 1;
  r.counter = 2;
  r.minimumPercent = 90;
  r.pumpTime = 100;
  r.expectedPulses = 200;
  r.countedPulses = 150;
  // This gives 25: the missing 100 - 75 = 25 % of the 100-tenth pump time, written as the
  // fourteenth field.
  r.missingAmount = RedosingRecord::MissingAmount(75, 100.0);
  r.missingPercent = 25;
  r.pulsesBeforeStart = 0;
  r.preWaterTime = 0;
  r.airFlushTime = 2;
  r.waterFlushTime = 12;
  r.productName = QStringLiteral("Alkali");
  r.recipeName = QStringLiteral("Recipe3");
  r.deliveredPercent = 75;
  // 150 % of 100 tenths is 150, and a short-dosing count of 1 adds one, which gives the 151 at the
  // end of the text.
  r.redoseTime = RedosingRecord::RedoseTime(100.0, 150, 1);
  return r;
}

// The fields come in the order ShortAlkali assigns them, joined by ';', 23 in all.
const QString kAlkaliText = QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;151");

TEST(RedosingRecordTest, GoldenTextOfAShortColumn) {
  EXPECT_EQ(ShortAlkali().Format(), kAlkaliText);
  RedosingRecord read;
  ASSERT_TRUE(RedosingRecord::Parse(kAlkaliText, read));
  EXPECT_EQ(read, ShortAlkali());
}

TEST(RedosingRecordTest, ANotDosedColumnIsWrittenAsNothingDelivered) {
  RedosingRecord r = ShortAlkali();
  // A delivered percent of 255 is written as nothing delivered. MissingAmount gives 0 for it, and
  // the missing percent is written as 0 too.
  r.deliveredPercent = 255;
  r.missingPercent = 100 - 255;
  r.missingAmount = RedosingRecord::MissingAmount(255, 100.0);
  r.countedPulses = 0;
  EXPECT_EQ(r.missingAmount, 0);
  // Both percentages are padded to two characters with a leading space, and Parse reads the padded
  // " 0" back as 0.
  EXPECT_EQ(r.Format(), QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;0;0; 0;0;0;2;12;Alkali;Recipe3; 0;151"));
  RedosingRecord read;
  ASSERT_TRUE(RedosingRecord::Parse(r.Format(), read));
  EXPECT_EQ(read.deliveredPercent, 0);
  EXPECT_EQ(read.missingPercent, 0);
}

TEST(RedosingRecordTest, PaddingDefaultsAndNames) {
  RedosingRecord r = ShortAlkali();
  r.deliveredPercent = 5;
  r.missingPercent = 95;
  r.missingAmount = RedosingRecord::MissingAmount(5, 100.0);
  r.airFlushTime = 0;
  r.waterFlushTime = 0;
  r.productName = QStringLiteral("Alk;ali");
  r.recipeName = QStringLiteral("R;3");
  // Zero flush times are written as 15 air and 10 water. Each ';' in a name becomes a space, so
  // the field count stays at 23.
  EXPECT_EQ(r.Format(), QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;95;95;0;0;15;10;Alk ali;R 3; 5;151"));
}

TEST(RedosingRecordTest, ReadBackGivesTheSameRecord) {
  RedosingRecord r = ShortAlkali();
  const int delivered[] = {0, 1, 9, 10, 99, 100};
  for (int d : delivered) {
    r.deliveredPercent = d;
    r.missingPercent = 100 - d;
    // A pump time of 333 gives amounts that are not whole and must be rounded. The range 0 to 100
    // covers the one-digit, two-digit and three-digit padding cases.
    r.missingAmount = RedosingRecord::MissingAmount(d, 333.0);
    RedosingRecord read;
    ASSERT_TRUE(RedosingRecord::Parse(r.Format(), read)) << d;
    EXPECT_EQ(read, r) << d;
  }
}

TEST(RedosingRecordTest, RedoseTimeFollowsTheShortDosingCount) {
  struct Row {
    double pumpTime;
    int limit, count, time;
  } rows[] = {{300.0, 150, 0, 450}, {300.0, 150, 1, 451}, {300.0, 150, 2, 901},
              {300.0, 150, 4, 1801}, {300.0, 150, 5, 450}, {25.0, 150, 0, 38},
              {15.0, 150, 0, 22}};  // 37.5 and 22.5 to even
  for (const Row& row : rows)
    EXPECT_EQ(RedosingRecord::RedoseTime(row.pumpTime, row.limit, row.count), row.time) << row.count;
  // (100 - 75) % of 10 is 2.5, which rounds half to even to 2.
  EXPECT_EQ(RedosingRecord::MissingAmount(75, 10.0), 2);  // 2.5 to even
}

TEST(RedosingRecordTest, ABrokenTextIsNotRead) {
  RedosingRecord read = ShortAlkali();
  const QString broken[] = {QString(), QStringLiteral("  "),
                            QStringLiteral("1;x;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;151"),
                            QStringLiteral("1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;7 5;151")};
  for (const QString& text : broken) {
    EXPECT_FALSE(RedosingRecord::Parse(text, read)) << text.toStdString();
    // A failed Parse leaves the target record exactly as it was.
    EXPECT_EQ(read, ShortAlkali());
  }
}

// A record cut short (by hand, or by an older program) still reads: what is missing is 0
// or empty, so its row shows and a re-dose runs on what is there.
TEST(RedosingRecordTest, MissingFieldsReadAsNothing) {
  struct Row {
    const char* text;
    int redoseTime, deliveredPercent, counter;
    const char* recipe;
  } rows[] = {
      {"1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75", 0, 75, 2, "Recipe3"},
      {"1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;;151", 151, 0, 2, "Recipe3"},
      {"1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali", 0, 0, 2, ""},
      {"1;1;2;1;5;6;7;1", 0, 0, 0, ""},
  };
  for (const Row& row : rows) {
    RedosingRecord read;
    ASSERT_TRUE(RedosingRecord::Parse(QString::fromLatin1(row.text), read)) << row.text;
    EXPECT_EQ(read.tunnel, 1) << row.text;
    EXPECT_EQ(read.column, 1) << row.text;
    EXPECT_EQ(read.redoseTime, row.redoseTime) << row.text;
    EXPECT_EQ(read.deliveredPercent, row.deliveredPercent) << row.text;
    EXPECT_EQ(read.counter, row.counter) << row.text;
    EXPECT_EQ(read.recipeName, QString::fromLatin1(row.recipe)) << row.text;
  }
}

}  // namespace
