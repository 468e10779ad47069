/*
 * Exercises the daily production report. MakeProductionReport reads a semicolon log for one day,
 * sums kilos per program key, writes a PDF under Prod/pdf and records the delivery in VarFil.ini.
 * SumProductionDay and ProductionSumText are also checked on their own. Each test writes the log
 * through the fixture's temp tree, calls the report for kDay and reads the PDF back as text or as
 * word positions. The fixture's manual clock stands on the following day, which shows up in the
 * LastDate entry.
 */
#include "reports/production_report.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

namespace zov::test {
namespace {

// Eight fields ending in Soap; the two-page test swaps in a seven-field header without it.
const QByteArray kWasherHeader = "Date;Time;Customer;Extractor;Class;ClassName;Kilo;Soap;\r\n";
// The clock stands on 5 March 2024: the report of the 4th is the day change's.
const QDate kDay(2024, 3, 4);

class ProductionReportTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    // Made before each test so the report has its output folder.
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  }
  // Writes the header plus the lines as the month's log and returns its path; each call replaces
  // the file.
  QString Log(const QByteArray& lines, const QByteArray& header = kWasherHeader) const {
    tree.WriteFile(QStringLiteral("Prod/EX202410.Txt"), header + lines);
    return tree.Path(QStringLiteral("Prod/EX202410.Txt"));
  }
  // Builds one eight-field line at 08:00:00 with customer 1, extractor 3 and soap 12. Kilo is
  // passed as text so that a decimal comma such as "40,5" can be fed in.
  static QByteArray Line(const char* date, int program, const char* name, const char* kilo) {
    return QByteArray(date) + ";08:00:00;1;3;" + QByteArray::number(program) + ";" + name + ";" + kilo + ";12;\r\n";
  }
  // Path of the PDF the report is expected to write for kDay: the prefix followed by the day as
  // yyyyMMdd.
  QString Report(const QString& name = QStringLiteral("Ex")) const {
    return tree.Path(QStringLiteral("Prod/pdf/") + name + QStringLiteral("20240304.pdf"));
  }
};

TEST_F(ProductionReportTest, KilosPerProgramSortedAsText) {
  VarFil("[Program]\nProjectname=Vaskeri Nord\n");
  // Only the 4th counts: Towels 40.5 + 20 = 60.5, Sheets 100, total 160.5. The 3rd's 999 is
  // skipped, the "#" line raises no error, and the five-field line still gets a key.
  const QString log = Log(Line("2024-03-04", 2, "Towels", "40,5") + Line("2024-03-04", 10, "Sheets", "100") +
                          Line("2024-03-03", 2, "Towels", "999") + "#\r\n" + Line("2024-03-04", 2, "Towels", "20") +
                          "2024-03-04;09:00;1;3;7\r\n");
  bool noData = true;
  MakeProductionReport(log, QStringLiteral("Ex"), false, kDay, 0, 0, noData);
  EXPECT_FALSE(noData);
  const QString text = PdfText(Report());
  EXPECT_TRUE(text.contains(QStringLiteral("Production report :Washers."))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("160.5 kg")));
  EXPECT_TRUE(text.contains(QStringLiteral("Vaskeri Nord.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Monday 4 Mars 2024")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 1")));
  // 10 before 2 and the short line under its own key with nothing added.
  const qsizetype ten = text.indexOf(QStringLiteral("Sheets"));
  const qsizetype two = text.indexOf(QStringLiteral("Towels"));
  // Keys sort as text, so "10;Sheets" lands before "2;Towels".
  EXPECT_LT(ten, two);
  EXPECT_TRUE(text.contains(QStringLiteral("Unknown recipe name")));
  const auto title = PdfWordPosition(Report(), QStringLiteral("Production"));
  ASSERT_TRUE(title.has_value());
  // The title stands near the top left, at about 27 by 30 points.
  EXPECT_NEAR(title->xMin, 27, 2);
  EXPECT_NEAR(title->yMin, 30, 2);
  const auto sum = PdfWordPosition(Report(), QStringLiteral("60.5"));
  ASSERT_TRUE(sum.has_value());
  // The Towels sum starts about 75 points short of the right edge of a 595-point-wide page.
  EXPECT_NEAR(sum->xMin, 595 - 75, 2);
  EXPECT_EQ(ReadVarFil("ZovMail", "LastDelivered0", ""), Report());
  // LastDate carries the clock's day, the 5th, not the report's day.
  EXPECT_EQ(ReadVarFil("ZovMail", "LastDate", ""), QStringLiteral("Ex20240304.pdf :Tuesday 5 Mars 2024"));
  // With these arguments nothing is queued in the outbox.
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
}

TEST_F(ProductionReportTest, SumsByKey) {
  struct Case {
    const char* what;
    QByteArray lines;
    bool cycles, nameFirst, tunnel;
    QList<QPair<QString, double>> sums;
    double total;
  };
  // Cycle mode counts lines, so three lines give 3 whatever their kilos. nameFirst turns the key
  // into name;program and orders by name. A tunnel's empty name becomes "Empty module", and a
  // short line still gets its key with sum 0.
  const Case cases[] = {
      {"cycle mode", Line("2024-03-04", 5, "Mops", "10") + Line("2024-03-04", 5, "Mops", "12") +
                         Line("2024-03-04", 5, "Mops", "8"),
       true, false, false, {{"5;Mops", 3}}, 3},
      {"name first", Line("2024-03-04", 2, "Towels", "4") + Line("2024-03-04", 1, "Aprons", "6"), false, true, false,
       {{"Aprons;1", 6}, {"Towels;2", 4}}, 10},
      {"tunnel's empty name", Line("2024-03-04", 3, "", "7"), false, false, true, {{"3;Empty module", 7}}, 7},
      {"fewer than seven fields", "2024-03-04;08:00;1;3;4;Bibs\r\n", false, false, false, {{"4;Bibs", 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList lines = QString::fromLatin1(kWasherHeader + c.lines).split(QStringLiteral("\r\n"),
                                                                                   Qt::SkipEmptyParts);
    // The header line is left in the list; the expected sums show that it adds no key.
    const ProductionDay day = SumProductionDay(lines, QStringLiteral("log"), kDay, c.cycles, c.nameFirst, c.tunnel);
    // Sums are compared pairwise in the order the day holds them.
    ASSERT_EQ(day.sums.size(), c.sums.size());
    for (qsizetype i = 0; i < day.sums.size(); ++i) {
      EXPECT_EQ(day.sums[i].key, c.sums[i].first);
      EXPECT_DOUBLE_EQ(day.sums[i].sum, c.sums[i].second);
    }
    EXPECT_DOUBLE_EQ(day.total, c.total);
  }
}

TEST_F(ProductionReportTest, NoDataWritesNothing) {
  struct Case {
    const char* what;
    bool exists;
    QByteArray lines;
  };
  const Case cases[] = {
      {"no log", false, ""},
      {"only the header", true, ""},
      {"only other days", true, Line("2024-03-03", 2, "Towels", "4") + "#\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed on each pass so that the "no log" case really has no file.
    QFile::remove(tree.Path(QStringLiteral("Prod/EX202410.Txt")));
    const QString log = c.exists ? Log(c.lines) : tree.Path(QStringLiteral("Prod/EX202410.Txt"));
    bool noData = false;
    MakeProductionReport(log, QStringLiteral("Ex"), false, kDay, 0, 0, noData);
    EXPECT_TRUE(noData);
    EXPECT_TRUE(Names(QStringLiteral("Prod/pdf")).isEmpty());
    // VarFil.ini is not created either, so no delivery is recorded.
    EXPECT_FALSE(tree.Exists(QStringLiteral("Data/VarFil.ini")));
  }
}

TEST_F(ProductionReportTest, ALineWithoutDateIsAnErrorNamingFileAndLine) {
  const QString log = Log(Line("2024-03-04", 2, "Towels", "4") + Line("yesterday", 2, "Towels", "4"));
  bool noData = true;
  try {
    MakeProductionReport(log, QStringLiteral("Ex"), false, kDay, 0, 0, noData);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    const QString message = QString::fromStdString(error.what());
    EXPECT_TRUE(message.contains(log)) << error.what();
    EXPECT_TRUE(message.contains(QStringLiteral("line 3"))) << error.what();
  }
  // The flag is already cleared when the bad line throws, yet no PDF or VarFil entry is left
  // behind.
  EXPECT_FALSE(noData);
  EXPECT_TRUE(Names(QStringLiteral("Prod/pdf")).isEmpty());
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/VarFil.ini")));
}

TEST_F(ProductionReportTest, FortyFiveEntriesMakeTwoPages) {
  QByteArray lines;
  // Forty-five one-kilo programs, more than a single page holds.
  for (int program = 1; program <= 45; ++program) lines += Line("2024-03-04", program, "P", "1");
  const QString log = Log(lines, "Date;Time;Customer;CBW;Class;Classname;Kilo;\r\n");
  bool noData = true;
  // With 2 and 1 as the two numbers, the title reads Tunnel:2 and the delivery is kept under
  // LastDelivered2.
  MakeProductionReport(log, QStringLiteral("CBW2"), false, kDay, 2, 1, noData);
  const QString file = Report(QStringLiteral("CBW2"));
  EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("2"));
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page :2 of 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Production report :Tunnel:2.")));
  EXPECT_TRUE(text.contains(QStringLiteral("45 Wash cycles")));
  EXPECT_EQ(ReadVarFil("ZovMail", "LastDelivered2", ""), file);
}

TEST(ProductionSumTextTest, PrintsWithoutExponentOrTrailingZeros) {
  // 1234567.25 needs more than six significant digits, where a default %g-style print would switch
  // to an exponent.
  const QPair<double, const char*> cases[] = {{0, "0"}, {3, "3"}, {160.5, "160.5"}, {1234567.25, "1234567.25"}};
  for (const auto& c : cases) EXPECT_EQ(ProductionSumText(c.first), QLatin1String(c.second));
}

}  // namespace
}  // namespace zov::test
