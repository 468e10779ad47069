// The two fixed-layout reports a user asks for: the hygiene-stop check from the file menu
// and the I/O list of a card from its name editor, read back with poppler's tools, with
// the desktop's opener recorded.
#include "reports/hygiene_stop_report.h"
#include "reports/io_list_report.h"

#include "core/directories.h"
#include "core/report_calls.h"
#include "reports/pdf_document.h"
#include "reports/report_services.h"
#include "tests/reports/opened_files.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/waiting.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using zov::test::PdfInfoField;
using zov::test::PdfText;
using zov::test::PdfWordPosition;
using zov::test::ReportsTest;
using zov::test::SpinUntil;

class FixedReportsTest : public ReportsTest {
 protected:
  // Sets the project name and active user that the reports print, and creates the output folder
  // the makers write into.
  void SetUp() override {
    ReportsTest::SetUp();
    VarFil("[Program]\r\nProjectname=Laundry\r\nActiveUser=Kari Nordmann\r\n");
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
  }
  void TearDown() override {
    ClearReportServices();
    ReportsTest::TearDown();
  }
  QStringList PdfFiles() const { return QDir(tree.Path(QStringLiteral("Prod/pdf"))).entryList(QDir::Files); }

  // Records every file the desktop opener is asked to open, so a test can tell whether a report
  // was shown.
  zov::test::OpenedFiles opened{tree};
};

TEST_F(FixedReportsTest, TheHygieneReportJustAfterMidnightIsNamedByTheDayBefore) {
  // Both calls fall on one day and produce a name dated the day before, so the second overwrites
  // the first. The settings changed between the calls, so the remaining file's text must show the
  // newer values.
  clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)));
  RegisterReportServices();
  ReportCalls().MakeHygieneStopReport(QStringLiteral("HygieneKontrol"));
  VarFil("[Program]\r\nProjectname=Laundry Two\r\nActiveUser=Ola\r\n");
  clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
  ReportCalls().MakeHygieneStopReport(QStringLiteral("HygieneKontrol"));

  EXPECT_EQ(PdfFiles(), QStringList{QStringLiteral("HygieneKontrol20240304.pdf")}) << "the second replaced the first";
  const QString pdf = tree.Path(QStringLiteral("Prod/pdf/HygieneKontrol20240304.pdf"));
  const QString text = PdfText(pdf);
  for (const char* line : {"Sjekkrapport for hygine stop funksjon til doseringsanlegg", "Tuesday 5 Mars 2024",
                           "Kunde: Laundry Two.", "Sevice og funksjonsjekk av tilbakeløps ventil", "Byttet ok",
                           "Funksjonsjekk av stop signal", "Sjekk utført av", "Ola"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  // The three function checks are each printed as tested ok.
  EXPECT_EQ(text.count(QStringLiteral("Testet ok")), 3);
  const auto result = PdfWordPosition(pdf, QStringLiteral("Byttet"));
  ASSERT_TRUE(result.has_value());
  // The word is placed 85 points in from the right edge of the 595-point-wide page, at about 151
  // points down.
  EXPECT_NEAR(result->xMin, 595 - 85, 2);
  EXPECT_NEAR(result->yMin, 151, 2);
  // Always opened, both times.
  EXPECT_TRUE(SpinUntil([&] { return opened.Files().size() == 2; }, 20000)) << opened.Files().join(' ').toStdString();
  EXPECT_EQ(opened.Files().value(1), pdf);
}

struct IOListCase {
  const char* name;
  int rows;
  QString pages;
  QStringList expected;
};

TEST_F(FixedReportsTest, TheIOListTakesFiftyFiveRowsAPage) {
  const IOListCase cases[] = {
      {"Empty", 0, "1", {"Page :1 of 1", "Terminator"}},
      {"OnePageFull", 55, "1", {"Page :1 of 1", "Output 55"}},
      {"OneRowOver", 56, "2", {"Page :1 of 2", "Page :2 of 2", "Output 56"}},
  };
  for (const IOListCase& c : cases) {
    QStringList rows;
    for (int n = 1; n <= c.rows; ++n)
      rows << QStringLiteral("O%1;Output %1;Pump %1;X%1").arg(n);
    // false keeps the report from being opened. MCU number 2 gives MCUIO2.pdf, which each case
    // overwrites, so the read after the loop sees the 56-row file.
    MakeIOListReport(rows, false, 2);
    const QString pdf = tree.Path(QStringLiteral("Prod/pdf/MCUIO2.pdf"));
    EXPECT_EQ(PdfInfoField(pdf, QStringLiteral("Pages")), c.pages) << c.name;
    const QString text = PdfText(pdf);
    for (const QString& line : c.expected) EXPECT_TRUE(text.contains(line)) << c.name << " " << line.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Customer: Laundry."))) << c.name;
    EXPECT_TRUE(text.contains(QStringLiteral("IO Report for MCU Number : 2"))) << c.name;
    // The report prints its own file path.
    EXPECT_TRUE(text.contains(pdf)) << c.name << ": the file's own path";
  }
  const QString last = PdfText(tree.Path(QStringLiteral("Prod/pdf/MCUIO2.pdf")));
  const qsizetype secondPage = last.indexOf(QStringLiteral("Page :1 of 2"));
  EXPECT_GT(last.indexOf(QStringLiteral("Output 56")), secondPage) << "the 56th row opens the second page";
  EXPECT_EQ(opened.Files(), QStringList());
}

TEST_F(FixedReportsTest, AnIORowOfFewerFieldsLeavesItsColumnsEmptyAndTheReportIsShownWhenAsked) {
  RegisterReportServices();
  // "I1;Level low" has two fields, so the columns after them stay empty. In "I2;Door;;X12" the
  // empty third field keeps X12 in the fourth column, at about x = 250. true asks for the report
  // to be opened.
  ReportCalls().MakeIOListReport({QStringLiteral("I1;Level low"), QStringLiteral("I2;Door;;X12")}, true, 1);
  const QString pdf = tree.Path(QStringLiteral("Prod/pdf/MCUIO1.pdf"));
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("I1\\s+Level low\\s*\\n")))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("I2\\s+Door\\s+X12"))));
  const auto terminal = PdfWordPosition(pdf, QStringLiteral("X12"));
  ASSERT_TRUE(terminal.has_value());
  EXPECT_NEAR(terminal->xMin, 250, 2);
  EXPECT_TRUE(SpinUntil([&] { return opened.Files() == QStringList{pdf}; }, 20000));
}

TEST_F(FixedReportsTest, AReportThatCannotBeWrittenIsLoggedAndTheUserTold) {
  QDir(tree.Path(QStringLiteral("Prod/pdf"))).removeRecursively();
  // Called directly, both makers throw PdfError when the folder is missing.
  EXPECT_THROW(MakeIOListReport({}, false, 3), PdfError);
  EXPECT_THROW(MakeHygieneStopReport(QStringLiteral("HygieneKontrol")), PdfError);

  zov::test::BoxRecorder boxes;
  RegisterReportServices();
  // Through ReportCalls the same failures are logged under each function's name, one box is shown
  // per call, and no file is opened.
  ReportCalls().MakeIOListReport({}, false, 3);
  ReportCalls().MakeHygieneStopReport(QStringLiteral("HygieneKontrol"));
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  const QByteArray log = tree.RuntimeErrors(2024);
  EXPECT_TRUE(log.contains(";MakeIOListReport;Cannot create document with name ")) << log.toStdString();
  EXPECT_TRUE(log.contains(";MakeHygieneStopReport;Cannot create document with name "));
  EXPECT_EQ(opened.Files(), QStringList());
}

}  // namespace
