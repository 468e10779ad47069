/*
 * Exercises the helpers for semicolon-separated settings rows. Some take typed fields off the
 * front of a row, some read a field by its number counted from 1, and one reads four
 * comma-separated values. Others read or rewrite a single field of a row stored in an INI file in
 * the data folder, including many threads writing the same row and a file that cannot be written.
 * The last tests cover turning line breaks into blanks and a week code taken from the clock.
 */
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <thread>

using zov::test::TempTree;

namespace {

// TakeField moves everything before the first ';' into field and drops that ';' from the row. A
// row without ';' is taken whole, so "A" and "A;" both leave an empty rest.
TEST(SettingsRows, TakeFieldConsumesOneField) {
  struct Case {
    const char* row;
    const char* field;
    const char* rest;
  } cases[] = {{"A;B;C", "A", "B;C"}, {"A", "A", ""}, {";X", "", "X"}, {"", "", ""}, {"A;", "A", ""}};
  for (const Case& c : cases) {
    QString text = QString::fromLatin1(c.row), field;
    TakeField(text, field);
    EXPECT_EQ(field, QLatin1String(c.field)) << c.row;
    EXPECT_EQ(text, QLatin1String(c.rest)) << c.row;
  }
}

// The fields are consumed in order. "12" gives 12; "x" gives the default 4; "-3:sec" is cut at ':'
// to -3; "a1b2" keeps only its digits, 12; "7,9" splits at the comma; "5" leaves the second value
// 0; "2,75:l" reads the comma as the decimal point. The trailing ';' leaves an empty row.
TEST(SettingsRows, TypedTakers) {
  QString row = QStringLiteral("12;x;-3:sec;a1b2;7,9;5;2,75:l;");
  EXPECT_EQ(TakeFieldInt(row, 4), 12);
  EXPECT_EQ(TakeFieldInt(row, 4), 4);            // not a number: the default
  EXPECT_EQ(TakeFieldNumber(row), -3);           // ':' cut
  EXPECT_EQ(TakeFieldNumber(row), 12);           // only digits kept
  int a = -1, b = -1;
  TakeFieldPair(row, a, b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 9);
  TakeFieldPair(row, a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
  EXPECT_DOUBLE_EQ(TakeFieldFloat(row), 2.75);
  EXPECT_EQ(row, QString());
}

// Field numbers start at 1, and 0 reads like 1. A number past the last field, or the empty field
// after a closing ';', gives an empty text. Integer and real readers cut at ':' and give 0 for
// text that is no number. FieldStartOffset gives 6 for field 3 of "ab;cd;ef" and the row's length
// for a field past its end.
TEST(SettingsRows, IndexedReaders) {
  EXPECT_EQ(GetFieldText(QStringLiteral("1;2;3"), 3), QStringLiteral("3"));
  EXPECT_EQ(GetFieldText(QStringLiteral("1;2;3"), 5), QString());
  EXPECT_EQ(GetFieldText(QStringLiteral("1;2;3"), 0), QStringLiteral("1"));
  EXPECT_EQ(GetFieldText(QStringLiteral("1;2;3;"), 4), QString());
  EXPECT_EQ(GetFieldInt(QStringLiteral("10;25:sec;x"), 2), 25);
  EXPECT_EQ(GetFieldInt(QStringLiteral("10;25:sec;x"), 3), 0);
  EXPECT_DOUBLE_EQ(GetFieldFloat(QStringLiteral("a;12,5:litres"), 2), 12.5);
  EXPECT_EQ(FieldStartOffset(QStringLiteral("ab;cd;ef"), 3), 6);
  EXPECT_EQ(FieldStartOffset(QStringLiteral("ab;cd"), 5), 5);
  EXPECT_EQ(FieldStartOffset(QStringLiteral("ab;cd"), 1), 0);
  EXPECT_EQ(FirstField(QStringLiteral("Cotton;60;40")), QStringLiteral("Cotton"));
  EXPECT_EQ(FirstField(QStringLiteral("Cotton")), QStringLiteral("Cotton"));
  EXPECT_EQ(CutAtColon(QStringLiteral("Water:litres")), QStringLiteral("Water"));
}

// With n = -1 the whole row holds the comma list; with n = 2 only the second field is read. Every
// output the row does not supply is set to 0, so the -1 starting values never survive.
TEST(SettingsRows, QuadFields) {
  struct Case {
    const char* row;
    int n;
    int a, b, c, d;
  } cases[] = {{"5,7,9,120", -1, 5, 7, 9, 120}, {"5", -1, 5, 0, 0, 0},       {"5,7", -1, 5, 0, 0, 0},
               {"x;70,90,30,3", 2, 70, 90, 30, 3}, {"5,7,9", -1, 5, 7, 0, 0}, {"", -1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    int a = -1, b = -1, cc = -1, d = -1;
    GetFieldQuad(QString::fromLatin1(c.row), c.n, a, b, cc, d);
    EXPECT_EQ((std::array<int, 4>{a, b, cc, d}), (std::array<int, 4>{c.a, c.b, c.c, c.d})) << c.row;
  }
}

class RowsInFiles : public ::testing::Test {
 protected:
  void SetUp() override { tree.UseStandardDirectories(); }
  QString Row(const char* key) {
    return ReadIni(QStringLiteral("Table"), QStringLiteral("S"), QLatin1String(key), QStringLiteral("<none>"));
  }
  TempTree tree;
};

// The written row always ends with ';' and is padded with empty fields up to field n. For example,
// "a;b" with field 4 set to x becomes "a;b;;x;", and a missing key or file becomes "x;".
TEST_F(RowsInFiles, WriteIniRowFieldPadsAndReplaces) {
  struct Case {
    const char* before;  // nullptr: no such key
    int n;
    const char* value;
    const char* after;
  } cases[] = {{"a;b", 4, "x", "a;b;;x;"}, {nullptr, 1, "x", "x;"}, {"a;b;c;", 2, "Q", "a;Q;c;"},
               {"a;b;c", 3, "z", "a;b;z;"}, {"a", 1, "", ";"}};
  for (const Case& c : cases) {
    if (c.before)
      WriteIni(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("r"), QLatin1String(c.before));
    else
      QFile::remove(DataDir + QStringLiteral("Table.INI"));
    WriteIniRowField(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("r"), QLatin1String(c.value), c.n);
    EXPECT_EQ(Row("r"), QLatin1String(c.after)) << (c.before ? c.before : "(missing)");
  }
}

// Eight threads each write their own field 20 times. Every field must end with its thread's last
// value, t × 100 + 19, so each read-modify-write of the row has to finish before the next one
// starts; an update lost in between would leave an older number or an empty field.
TEST_F(RowsInFiles, RowFieldWritesFromManyThreadsLoseNothing) {
  WriteIni(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("r"), QStringLiteral(";;;;;;;;"));
  std::vector<std::thread> threads;
  for (int t = 1; t <= 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i)
        WriteIniRowField(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("r"), QString::number(t * 100 + i),
                         t);
    });
  for (auto& th : threads) th.join();
  const QString row = Row("r");
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(GetFieldInt(row, t), t * 100 + 19) << qPrintable(row);
}

// Product names come from [Products] by number, and an unknown number gives an empty text.
// Extractor 3 has Table2=True in its section and so uses MachineDosing1; extractor 4 has no such
// key. Column widths come from the semicolon list, where a width of 0, an empty field or a column
// past the end reads as unset. Row 3 field 2 is "17:x" and reads 17.
TEST_F(RowsInFiles, LookupsInSettings) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[Products]\r\nProduct2=Alkali\r\n[Extractor3]\r\nTable2=True\r\n"
                 "[Grid]\r\nColWidths=40;0;;55\r\n3=a;17:x;\r\n");
  EXPECT_EQ(GetProductName(2), QStringLiteral("Alkali"));
  EXPECT_EQ(GetProductName(9), QString());
  EXPECT_EQ(MachineDosingIniName(3), QStringLiteral("MachineDosing1"));
  EXPECT_EQ(MachineDosingIniName(4), QStringLiteral("MachineDosing"));
  int width = -1;
  EXPECT_TRUE(ReadColumnWidth(QStringLiteral("VarFil"), QStringLiteral("Grid"), 1, width));
  EXPECT_EQ(width, 40);
  EXPECT_FALSE(ReadColumnWidth(QStringLiteral("VarFil"), QStringLiteral("Grid"), 2, width));
  EXPECT_FALSE(ReadColumnWidth(QStringLiteral("VarFil"), QStringLiteral("Grid"), 3, width));
  EXPECT_FALSE(ReadColumnWidth(QStringLiteral("VarFil"), QStringLiteral("Grid"), 9, width));
  EXPECT_EQ(ReadIniRowFieldInt(QStringLiteral("VarFil"), QStringLiteral("Grid"), 3, 2), 17);
  EXPECT_EQ(ReadIniShared(QStringLiteral("VarFil"), QStringLiteral("Products"), QStringLiteral("Product2"), {}),
            QStringLiteral("Alkali"));
}

// Four grid rows, the first of them fixed. Each cell names its column and row, so the test sees
// which cell landed in which INI row.
class FakeGrid : public GridTextSource {
 public:
  int GridRowCount() const override { return 4; }
  int GridFixedRows() const override { return 1; }
  QString GridCell(int column, int row) const override {
    return QStringLiteral("c%1r%2").arg(column).arg(row);
  }
};

// Grid row 1 (the first row that is not fixed) goes to the given first key, row 2 to the next key,
// and so on, and only the chosen field of each row is replaced. Key 5 "a;b;c" gets c2r1 in field
// 2. Key 6 "only" has fewer fields than column 2 and keeps its text with a closing ';'. Key 7,
// which did not exist, is written as ";".
TEST_F(RowsInFiles, SaveGridColumnRebuildsEachRow) {
  tree.WriteFile(QStringLiteral("Data/Table.ini"), "[S]\r\n5=a;b;c\r\n6=only\r\n");
  SaveGridColumnToIni(QStringLiteral("Table"), QStringLiteral("S"), FakeGrid(), 5, 2);
  EXPECT_EQ(Row("5"), QStringLiteral("a;c2r1;c;"));
  EXPECT_EQ(Row("6"), QStringLiteral("only;"));  // fewer fields than the column: unchanged
  EXPECT_EQ(Row("7"), QStringLiteral(";"));
  SaveGridColumnToIni(QStringLiteral("Table"), QStringLiteral("S"), FakeGrid(), 7, 1);
  EXPECT_EQ(Row("7"), QStringLiteral("c1r1;"));
}

// A folder created at the INI file's path makes every write fail. The unwritten list then names
// all three row keys, and both checked writers report false. Once the folder is removed, the same
// writes succeed.
TEST_F(RowsInFiles, SaveGridColumnTellsWhichRowsItCouldNotWrite) {
  const QString file = DataDir + QStringLiteral("Table.ini");
  ASSERT_TRUE(QDir().mkpath(file));
  QStringList unwritten;
  EXPECT_FALSE(SaveGridColumnToIni(QStringLiteral("Table"), QStringLiteral("S"), FakeGrid(), 5, 2, &unwritten));
  EXPECT_EQ(unwritten, (QStringList{"5", "6", "7"}));
  EXPECT_FALSE(WriteIniChecked(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("x")));
  EXPECT_FALSE(WriteIniKeysChecked(QStringLiteral("Table"), QStringLiteral("S"), {{QStringLiteral("1"), QStringLiteral("x")}}));
  ASSERT_TRUE(QDir().rmdir(file));
  EXPECT_TRUE(WriteIniChecked(QStringLiteral("Table"), QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("x")));
  EXPECT_TRUE(SaveGridColumnToIni(QStringLiteral("Table"), QStringLiteral("S"), FakeGrid(), 1, 1, &unwritten));
  EXPECT_EQ(Row("1"), QStringLiteral("c1r1;"));
}

TEST(SingleLineValues, EveryLineBreakBecomesOneBlank) {
  // A CR LF pair counts as one break, so "a\r\nb" gives one blank, not two.
  EXPECT_EQ(SingleLineValue(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a b c d"));
  EXPECT_EQ(SingleLineValue(QStringLiteral("plain")), QStringLiteral("plain"));
}

// The clock's date, Tuesday 1 February 2000, falls in week 5, so the prefix is followed by the
// two-digit year and the two-digit week. The clock is cleared afterwards so later tests do not
// keep this one.
TEST(WeekCode, UsesTheClock) {
  zov::ManualClock clock(QDateTime(QDate(2000, 2, 1), QTime(12, 0)));
  zov::SetClock(&clock);
  EXPECT_EQ(WeekCodeName(QStringLiteral("EX")), QStringLiteral("EX0005"));
  zov::SetClock(nullptr);
}

}  // namespace
