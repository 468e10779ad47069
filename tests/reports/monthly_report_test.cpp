// The month's production from the yearly day production file: the PDF read back with
// poppler's tools, the month list and month log, the cost groups and the mail hand-off.
#include "reports/monthly_report.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/report_calls.h"
#include "reports/pdf_document.h"
#include "reports/report_services.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

using zov::test::PdfInfoField;
using zov::test::PdfText;
using zov::test::PdfWordPosition;
using zov::test::ReportsTest;

// Header line of the yearly file. MonthProductionLines drops it, so a file holding only this line
// yields an empty month list, but it still counts toward the month log's list count.
const QByteArray kHeader = "Dato;Kilo;Timer;Kg/Time\r\n";

// Days of February 2024 as the day change writes them, from `first` on.
QByteArray FebruaryDays(int first, int last) {
  QByteArray text;
  for (int d = first; d <= last; ++d) {
    const QDate day(2024, 2, d);
    text += day.toString(QStringLiteral("dd.MM")).toUtf8() + ";" + QByteArray::number(1000 + d) + ";;;;;;;17;" +
            day.toString(QStringLiteral("dddd")).toUtf8() + "\r\n";
  }
  return text;
}

class MonthlyReportTest : public ReportsTest {
 protected:
  // The report writes into Prod/pdf and does not create it.
  // AReportThatCannotBeWrittenChangesNothing removes this folder to make the write fail.
  void SetUp() override {
    ReportsTest::SetUp();
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  }
  // The name written here is the first argument every test passes, so the report finds it under
  // Prod.
  void Source(const QByteArray& text) const { tree.WriteFile(QStringLiteral("Prod/2024_ProdFile.txt"), text); }
  // The expected file name carries the month and year the tests pass, 2 and 2024.
  QString Pdf() const { return tree.Path(QStringLiteral("Prod/pdf/Production_2_2024.pdf")); }
  QString Key(const QString& file, const QString& key) const {
    return ReadIni(file, QStringLiteral("kilo"), key, QStringLiteral("<none>"));
  }
};

TEST_F(MonthlyReportTest, TheMonthChangesReportWarnsOfLostKiloListsCostGroupsAndIsMailed) {
  // XeqGroup turns on the cost-group lines. With two tunnels the report looks at Xeq0, Xeq1 and
  // Xeq2, and Xeq1.ini is never written. The two counters differ (12 against 10), which brings the
  // lost-kilo warning. The mail address gives the report a recipient.
  VarFil("[Program]\r\nProjectname=Laundry\r\nXeqGroup=True\r\nNumberOfTunnels=2\r\n"
         "[Counters]\r\nNewProgramTransfer=12;3\r\nNewReset=10\r\n"
         "[ZovMail]\r\nAutoReportAdress1=boss@laundry.example\r\n");
  // The January line stays out of the month, and the header and January take no row number. So
  // 01.02 is row 1, "abc" on 03.02 is row 3 and the bare "04.02;50" is row 4. The total is 1001 +
  // 1002 + 0 + 50 = 2053.
  Source(kHeader + "31.01;900;;;;;;;;Wednesday\r\n" + FebruaryDays(1, 2) + "03.02;abc;;;;;;;;Saturday\r\n" +
         "04.02;50\r\n");
  tree.WriteFile(QStringLiteral("Data/Xeq0.ini"), "[kilo]\r\nXeq1=500\r\nXeq3=20\r\n");
  tree.WriteFile(QStringLiteral("Data/Xeq2.ini"), "[kilo]\r\nXeq2=700\r\n");
  // The call goes through ReportCalls() with the services registered. Clearing them right after
  // keeps the registration out of the tests that call MakeMonthlyProductionReport directly.
  RegisterReportServices();
  ReportCalls().MakeMonthlyProductionReport(QStringLiteral("2024_ProdFile.txt"), QStringLiteral("2024"), 2, 12, false,
                                            true, true);
  ClearReportServices();

  const QString text = PdfText(Pdf());
  // "abc" kilos count 0; a line of two fields has no day name.
  EXPECT_TRUE(text.contains(QStringLiteral("Production report for : February-2024"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("2053 kg")));
  EXPECT_TRUE(text.contains(QStringLiteral("Laundry.")));
  // The pattern matches the row number, the date, the day name and the kilos as they stand on one
  // -layout line, with any spacing between them.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1\\s+01.02\\s+Thursday\\s+1001"))));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("3\\s+03.02\\s+Saturday\\s+abc"))));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("4\\s+04.02\\s+50"))));
  EXPECT_FALSE(text.contains(QStringLiteral("31.01")));
  EXPECT_TRUE(text.contains(QStringLiteral(
      "Warning lost kilo! New program transfer signals :12. Reset wash end signals :10.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Washers. CostGroup:1 = 500 kg. CostGroup:3 = 20 kg.")));
  EXPECT_FALSE(text.contains(QStringLiteral("Tunnel-1.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Tunnel-2. CostGroup:2 = 700 kg.")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 1")));
  // pdftotext -bbox measures from the page's top-left corner, the same corner the report draws
  // from.
  const auto total = PdfWordPosition(Pdf(), QStringLiteral("2053"));
  ASSERT_TRUE(total.has_value());
  // The total sits 130 points in from the right edge of an A4 portrait page: 595 - 130 = 465.
  EXPECT_NEAR(total->xMin, 595 - 130, 2);
  EXPECT_NEAR(total->yMin, 70, 2);

  EXPECT_EQ(Key(QStringLiteral("Xeq0"), QStringLiteral("Xeq1")), QString()) << "cleared after printing";
  EXPECT_EQ(Key(QStringLiteral("Xeq2"), QStringLiteral("Xeq2")), QString());
  // Each month line keeps date, kilos and day name. The two-field line still gets its third, empty
  // field: "04.02;50;".
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/prodliste2.txt")),
            "01.02;1001;Thursday\r\n02.02;1002;Friday\r\n03.02;abc;Saturday\r\n04.02;50;\r\n");
  // The count covers every source line read, header and January included: header, 31.01, 01.02,
  // 02.02, 03.02 and 04.02 make 6.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Manedsloggfil.txt")), "05.03.2024 10:15:30;;Liste count: 6\r\n");
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered12"), QString()), Pdf());
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDate"), QString()),
            QStringLiteral("Production_2_2024.pdf :Tuesday 5 Mars 2024"));
  // The mail hand-off goes through the outbox ini as message Melding1. Its Phone field carries the
  // mail address.
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
            QStringLiteral("Prodfile1"));
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Phone"), QString()),
            QStringLiteral("boss@laundry.example"));
}

// `pages` is compared as text with pdfinfo's "Pages" field.
struct MonthCase {
  const char* name;
  QByteArray source;
  QByteArray counters;
  QStringList expected;
  QString pages;
};

TEST_F(MonthlyReportTest, MonthsOfManyFewOrNoDays) {
  const MonthCase cases[] = {
      {"OnlyTheHeader", kHeader, "", {"This report was done by hand.", "Page :1 of 1"}, "1"},
      // 29 days of February and 16 more lines whose day reads as no date: they count as
      // today, 5 March, and stay out.
      {"NoDates", kHeader + FebruaryDays(1, 29) + QByteArray("xx;5\r\n").repeated(16), "", {"Page :1 of 1"}, "1"},
  };
  for (const MonthCase& c : cases) {
    // Each pass rewrites VarFil.ini and the source, so the cases share no counters. The PDF of the
    // same name is overwritten.
    VarFil("[Program]\r\nProjectname=Laundry\r\n");
    Source(c.source);
    MakeMonthlyProductionReport(QStringLiteral("2024_ProdFile.txt"), QStringLiteral("2024"), 2, 12, false, false,
                                false);
    const QString text = PdfText(Pdf());
    for (const QString& line : c.expected) EXPECT_TRUE(text.contains(line)) << c.name << " " << line.toStdString();
    EXPECT_EQ(PdfInfoField(Pdf(), QStringLiteral("Pages")), c.pages) << c.name;
    // The VarFil.ini here names no mail address, so nothing is queued.
    EXPECT_FALSE(QFile::exists(OutboxFilePath())) << "no recipients";
  }
}

TEST_F(MonthlyReportTest, FortyFiveDaysTakeTwoPages) {
  VarFil("[Program]\r\nProjectname=Laundry\r\n[Counters]\r\nNewProgramTransfer=4\r\nNewReset=4\r\n");
  // A month holds at most 31 days: the fixture repeats days to fill 45 rows.
  Source(kHeader + FebruaryDays(1, 29) + FebruaryDays(1, 16));
  MakeMonthlyProductionReport(QStringLiteral("2024_ProdFile.txt"), QStringLiteral("2024"), 2, 12, false, true, false);
  EXPECT_EQ(PdfInfoField(Pdf(), QStringLiteral("Pages")), QStringLiteral("2"));
  const QString text = PdfText(Pdf());
  EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("Page :2 of 2")));
  // Row numbers run on across the page break. The 45th row is the repeated 16.02 with its kilos
  // 1000 + 16.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("45\\s+16.02\\s+Friday\\s+1016"))));
  EXPECT_TRUE(text.contains(QStringLiteral("New program transfer signals :4. Reset wash end signals :4.")));
  // Equal counters, 4 and 4, print the signal line without the lost-kilo warning.
  EXPECT_FALSE(text.contains(QStringLiteral("Warning")));
}

TEST_F(MonthlyReportTest, AMissingSourceIsOnlyNoted) {
  VarFil("[Program]\r\nProjectname=Laundry\r\n[ZovMail]\r\nAutoReportAdress1=boss@laundry.example\r\n");
  // The "../" does not reach outside Prod. The slash becomes "_", and the log names
  // Prod/.._2024_ProdFile.txt.
  MakeMonthlyProductionReport(QStringLiteral("../2024_ProdFile.txt"), QStringLiteral("2024"), 2, 12, false, true,
                              true);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/Manedsloggfil.txt")),
            "05.03.2024 10:15:30;File not found " + tree.Path(QStringLiteral("Prod/.._2024_ProdFile.txt")).toUtf8() +
                "\r\n");
  EXPECT_EQ(QDir(tree.Path(QStringLiteral("Prod/pdf"))).entryList(QDir::Files), QStringList());
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
}

// PdfError propagates out of the call once the PDF cannot be made.
TEST_F(MonthlyReportTest, AReportThatCannotBeWrittenChangesNothing) {
  VarFil("[Program]\r\nProjectname=Laundry\r\nXeqGroup=True\r\n[ZovMail]\r\nAutoReportAdress1=boss@laundry.example\r\n");
  Source(kHeader + FebruaryDays(1, 3));
  tree.WriteFile(QStringLiteral("Data/Xeq0.ini"), "[kilo]\r\nXeq1=500\r\n");
  QDir(tree.Path(QStringLiteral("Prod/pdf"))).removeRecursively();
  // The bytes are kept so the file can be compared whole after the throw.
  const QByteArray varFil = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  EXPECT_THROW(MakeMonthlyProductionReport(QStringLiteral("2024_ProdFile.txt"), QStringLiteral("2024"), 2, 12, false,
                                           true, true),
               PdfError);
  // Nothing is counted, cleared, logged or queued when the PDF fails, so a later run still finds
  // the 500 kilos of cost group 1.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), varFil);
  EXPECT_EQ(Key(QStringLiteral("Xeq0"), QStringLiteral("Xeq1")), QStringLiteral("500"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/Manedsloggfil.txt")));
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
}

// MonthProductionLines keeps the lines whose date falls in the given month and turns each into
// date;kilos;day-name.
TEST(MonthProductionLinesTest, TheMonthsDaysWithTheirKilosAndNames) {
  const QDate today(2024, 3, 5);
  const QStringList source{"Dato;Kilo;Timer;Kg/Time", "29.02;100;;;;;;;;Thursday", "01.03;200;;;;;;;;Friday",
                           "1.3;5", "bad;7;;;;;;;;Someday", "31.04;9", "#;1"};
  EXPECT_EQ(MonthProductionLines(source, 3, today),
            (QStringList{"01.03;200;Friday", "1.3;5;", "bad;7;Someday", "31.04;9;", "#;1;"}));
  EXPECT_EQ(MonthProductionLines(source, 2, today), QStringList{"29.02;100;Thursday"});
  EXPECT_EQ(MonthProductionLines({"Dato;Kilo;Timer;Kg/Time"}, 3, today), QStringList());
  // Neither a header-only list nor an empty one yields a line.
  EXPECT_EQ(MonthProductionLines({}, 3, today), QStringList());
}

}  // namespace
