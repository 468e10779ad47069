/*
 * Tests MakeGridReport, which turns a list of string rows, headings first, into a PDF under
 * Prod/pdf, optionally with a text file, and may record it for mailing. GridReportOptions picks
 * the paper and orientation, sorting by machine, per-cell colours, the row-line interval, column
 * positions and a report type. Type 1 prints signal codes through SignalName, whose numbering
 * counter carries on across reports. A mail slot, and type 8 when switched on, record files in the
 * ZovMail settings and queue a Prodfile message in Data/SMSTemp.ini. Called directly, a failed
 * write throws PdfError, while the registered ReportCalls path logs the failure instead.
 */
#include "reports/grid_report.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"
#include "reports/report_services.h"
#include "supervision/event_list_grid.h"
#include "tests/reports/pdf_reading.h"
#include "tests/reports/reports_fixture.h"

namespace zov::test {
namespace {

class GridReportTest : public ReportsTest {
 protected:
  // The signal-name counter is global and carries from one report to the next, so it is reset both
  // before and after every test.
  void SetUp() override {
    ReportsTest::SetUp();
    QDir().mkpath(tree.Path(QStringLiteral("Prod/pdf")));
    ResetSignalNameCounter();
  }
  void TearDown() override {
    ResetSignalNameCounter();
    ReportsTest::TearDown();
  }
  QString Pdf(const QString& name) const { return tree.Path(QStringLiteral("Prod/pdf/") + name + ".pdf"); }
  // The event list's rows: heading, then "event n" at a time on machine M<n % 3 + 1>.
  static QList<QStringList> EventRows(int count) {
    QList<QStringList> rows{{QStringLiteral("Time"), QStringLiteral("Unit"), QStringLiteral("Text")}};
    for (int n = 1; n <= count; ++n)
      rows.append({QStringLiteral("10:%1").arg(n % 60, 2, 10, QLatin1Char('0')),
                   QStringLiteral("M") + QString::number(n % 3 + 1), QStringLiteral("event%1").arg(n)});
    return rows;
  }
  int QueuedProdfiles() const {
    // Counts the Prodfile messages in the outbox ini, where each mailed report adds one.
    return int(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini")).count("Message=Prodfile"));
  }
  QString PageText(const QString& file, int page) const {
    // pdftotext in layout mode, limited to a single page by -f and -l, writing to stdout because
    // the output argument is "-".
    return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                    QString::number(page), QStringLiteral("-l"),
                                                    QString::number(page), file, QStringLiteral("-")});
  }
};

TEST_F(GridReportTest, PagesByPaperSize) {
  struct Case {
    bool a3, landscape;
    int rowsPerPage;  // printed
    const char* pageSize;
  };
  // Page sizes are in points, and a taller page prints more rows. A3 landscape has the same height
  // as A4 portrait and prints the same 59 rows.
  const Case cases[] = {
      {false, false, 59, "595 x 842"},
      {false, true, 38, "842 x 595"},
      {true, false, 88, "842 x 1190"},
      {true, true, 59, "1190 x 842"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageSize);
    GridReportOptions options;
    options.a3 = c.a3;
    options.landscape = c.landscape;
    MakeGridReport(EventRows(120), QStringLiteral("Events"), options);
    const QString file = Pdf(QStringLiteral("Events"));
    // 120 rows and the empty row past the grid's end.
    const int pages = (121 + c.rowsPerPage - 1) / c.rowsPerPage;
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QString::number(pages));
    EXPECT_TRUE(PdfInfoField(file, QStringLiteral("Page size")).startsWith(QLatin1String(c.pageSize)));
    const QString first = PageText(file, 1);
    // In layout text the last row on page one ends either in spaces or at the line end, so both
    // forms are accepted.
    EXPECT_TRUE(first.contains(QStringLiteral("event%1 ").arg(c.rowsPerPage)) ||
                first.contains(QStringLiteral("event%1\n").arg(c.rowsPerPage)));
    EXPECT_FALSE(first.contains(QStringLiteral("event%1").arg(c.rowsPerPage + 1)));
    for (int page = 1; page <= pages; ++page)
      EXPECT_TRUE(PageText(file, page).contains(QStringLiteral("Page :%1 of %2").arg(page).arg(pages)));
  }
}

TEST_F(GridReportTest, RowsPerPageFromPageHeight) {
  // Arguments are the page height, A3 and landscape. Each result is one more than the rows
  // PagesByPaperSize counts as printed on the same paper, for example 60 against 59 for A4
  // portrait.
  EXPECT_EQ(GridRowsPerPage(842, false, false), 60);
  EXPECT_EQ(GridRowsPerPage(595, false, true), 39);
  EXPECT_EQ(GridRowsPerPage(1190, true, false), 89);
  EXPECT_EQ(GridRowsPerPage(842, true, true), 60);
}

TEST_F(GridReportTest, SortByMachineGroupsRowsAndDropsUnknownUnits) {
  // The unit settings decide which machine names count as known. Here M10's row is dropped while
  // M9's row stays.
  VarFil("[Program]\nWashExtractors=8\nNumberOfTunnels=0\n[ZovMail]\nAutoEventReportAdress=a@plant.no\n");
  const QList<QStringList> rows{{"Time", "Unit", "Text"},   {"08:00", "M2", "second"}, {"08:01", "M10", "gone"},
                                {"08:02", "M1", "first"},  {"08:03", "M9", "ninth"},  {"08:04", "M2", "again"}};
  GridReportOptions options;
  options.sortOnMachine = true;
  options.addTextFile = true;
  options.mailSlot = 2;
  // Colours travel with their rows: the green one of "ninth" is printed.
  options.cellColours = {{}, {}, {}, {}, {kReportGreen}};
  MakeGridReport(rows, QStringLiteral("Events_05.03.2024"), options);
  // The raw PDF stream must contain a fill-colour operator for the green, which shows the colour
  // moved with its row through the sort.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Prod/pdf/Events_05.03.2024.pdf")).contains("0 0.50196 0 rg"));
  EXPECT_EQ(Lines(QStringLiteral("Prod/pdf/Events_05.03.2024.txt")),
            (QList<QByteArray>{"08:02;M1;first;;", "08:00;M2;second;;", "08:04;M2;again;;", "08:03;M9;ninth;;", ""}));
  const QString text = PdfText(Pdf(QStringLiteral("Events_05.03.2024")));
  EXPECT_FALSE(text.contains(QStringLiteral("gone")));
  EXPECT_LT(text.indexOf(QStringLiteral("first")), text.indexOf(QStringLiteral("second")));
  // Mail slot 2 stores the PDF's full path in LastDelivered2 and the text file's bare name in the
  // next slot. LastDate pairs the PDF name with a long date.
  EXPECT_EQ(ReadVarFil("ZovMail", "LastDelivered2", ""), Pdf(QStringLiteral("Events_05.03.2024")));
  EXPECT_EQ(ReadVarFil("ZovMail", "LastDelivered3", ""), QStringLiteral("Events_05.03.2024.txt"));
  EXPECT_EQ(ReadVarFil("ZovMail", "LastDate", ""), QStringLiteral("Events_05.03.2024.pdf :Tuesday 5 Mars 2024"));
  EXPECT_EQ(QueuedProdfiles(), 1);
}

TEST_F(GridReportTest, SignalNamesAndTheirCounterAcrossReports) {
  struct Case {
    int code;
    const char* name;
  };
  // Codes 32, 64 and 96 share one running number that rises with every call, so two calls for 32
  // give (1) and then (2). Codes missing from the table fall back to the unknown text.
  const Case cases[] = {{0, "Off"},
                        {1, "Dosing group :1"},
                        {7, "Dosing group :7"},
                        {16, "Reset End"},
                        {17, "New program transfer"},
                        {32, "31 bit protocol CLK (1)"},
                        {32, "31 bit protocol CLK (2)"},
                        {64, "31 bit protocol DATA (3)"},
                        {96, "31 bit protocol CLK and DATA (4)"},
                        {254, "To low signal.. Or?"},
                        {255, "Error (repeated signal)"},
                        {200, "Unknow signal"}};
  for (const Case& c : cases) EXPECT_EQ(SignalName(c.code), QLatin1String(c.name)) << c.code;

  // The counter goes on in the next report and a dosing group code starts it again.
  const QList<QStringList> rows{{"Time", "Signal", "x", "0"}, {"10:00", "(32)", "", "0"}, {"10:01", "(16", "", "0"}};
  GridReportOptions options;
  options.reportType = 1;
  options.columnPositions = {40, 100, 160, 230, 270, 300};
  MakeGridReport(rows, QStringLiteral("Signals"), options);
  const QString text = PdfText(Pdf(QStringLiteral("Signals")));
  EXPECT_TRUE(text.contains(QStringLiteral("31 bit protocol CLK (5)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Reset End")));
  EXPECT_EQ(SignalName(32), QStringLiteral("31 bit protocol CLK (1)"));
  // A number inside brackets is taken as the code, and without brackets a leading number is taken.
  EXPECT_EQ(SignalCodeOfCell(QStringLiteral("A (17) b")), 17);
  EXPECT_EQ(SignalCodeOfCell(QStringLiteral("254x")), 254);
}

TEST_F(GridReportTest, RedosingReportMailedOnlyWhenSwitchedOn) {
  for (bool mailed : {false, true}) {
    SCOPED_TRACE(mailed);
    VarFil(mailed ? "[ZovMail]\nRedoisingMailReport=1\nRedosingReportAdress=r@plant.no\n"
                  : "[ZovMail]\nRedosingReportAdress=r@plant.no\n");
    // The outbox is removed on every pass, so the Prodfile count reflects only this pass's report.
    QFile::remove(OutboxFilePath());
    GridReportOptions options;
    // A type 8 report is queued and recorded in LastDelivered0 only when RedoisingMailReport=1 is
    // set. The address alone does not send it.
    options.reportType = 8;
    options.rowLineInterval = 1;
    options.columnPositions = {80, 130, 180, 350, 440, 550, 650};
    options.landscape = true;
    options.cellColours = {{}, {0, 255}};
    MakeGridReport({{"Batch", "Product", "Litre"}, {"1", "Soap", "2.5"}}, QStringLiteral("Redosing"), options);
    EXPECT_TRUE(PdfText(Pdf(QStringLiteral("Redosing"))).contains(QStringLiteral("Soap")));
    EXPECT_EQ(QueuedProdfiles(), mailed ? 1 : 0);
    EXPECT_EQ(ReadVarFil("ZovMail", "LastDelivered0", ""), mailed ? Pdf(QStringLiteral("Redosing")) : QString());
  }
}

TEST_F(GridReportTest, AReportThatCannotBeWrittenChangesNothing) {
  VarFil("[ZovMail]\nAutoEventReportAdress=a@plant.no\n");
  const QByteArray settings = tree.ReadFile(QStringLiteral("Data/VarFil.ini"));
  // Without its output folder the PDF cannot be created. The settings file must stay
  // byte-identical and no outbox may appear, so a failed report leaves no mailing record.
  QDir(tree.Path(QStringLiteral("Prod/pdf"))).removeRecursively();
  GridReportOptions options;
  options.addPdf = true;
  options.addTextFile = true;
  options.mailSlot = 1;
  EXPECT_THROW(MakeGridReport(EventRows(3), QStringLiteral("Errors"), options), PdfError);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/VarFil.ini")), settings);
  EXPECT_FALSE(QFile::exists(OutboxFilePath()));
}

TEST_F(GridReportTest, EdgesOfTheGrid) {
  struct Case {
    const char* what;
    QList<QStringList> rows;
    QString name;
    int interval;
    QString file;  // relative to the tree
  };
  // Every edge case still yields exactly one one-page PDF: a heading with no rows, an interval of
  // 0, cells beyond the headings that are not printed, and a name with ../ that still lands inside
  // Prod/pdf.
  const Case cases[] = {
      {"no data rows", {{"Time", "Unit", "Text"}}, QStringLiteral("Empty"), 5, QStringLiteral("Prod/pdf/Empty.pdf")},
      {"row-line interval 0", EventRows(4), QStringLiteral("Zero"), 0, QStringLiteral("Prod/pdf/Zero.pdf")},
      {"more cells than columns", {{"Time", "Unit", "Text"}, {"1", "M1", "x", "hidden", "extra"}},
       QStringLiteral("Wide"), 5, QStringLiteral("Prod/pdf/Wide.pdf")},
      {"name leading out", EventRows(2), QStringLiteral("../../x/y"), 5, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridReportOptions options;
    options.rowLineInterval = c.interval;
    MakeGridReport(c.rows, c.name, options);
    // A name made safe may start with a dot.
    const QStringList written = QDir(tree.Path(QStringLiteral("Prod/pdf"))).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(written.size(), 1) << written.join(',').toStdString();
    const QString file = tree.Path(QStringLiteral("Prod/pdf/") + written.first());
    if (!c.file.isEmpty()) {
      EXPECT_EQ(file, tree.Path(c.file));
    }
    EXPECT_EQ(PdfInfoField(file, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Page :1 of 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("hidden")));
    // Each file is removed so the next case's one-file count holds. The root check confirms
    // nothing was written at the top of the tree.
    QFile::remove(file);
  }
  EXPECT_EQ(QDir(tree.Root()).entryList(QDir::Files).size(), 0);
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

// The event list's own grid, its colours and all, printed through the registered maker;
// an unwritable target is logged, never thrown at the list.
TEST_F(GridReportTest, EventListGridThroughTheReportTable) {
  // Each AddLine adds one event row. The loop copies each row's first three cells into rows and
  // its column-0 object into cellColours, so the colours line up with their rows.
  TStringGridEvAl grid(nullptr, QStringLiteral("Errors"));
  grid.AddLine(QStringLiteral("M1;255;10:00:00;9:Service only"));
  grid.AddLine(QStringLiteral("M2;16711680;10:00:01;3:Pump 2 dry"));
  QList<QStringList> rows;
  GridReportOptions options;
  for (int row = 0; row < grid.RowCount(); ++row) {
    rows << QStringList{grid.Cells(0, row), grid.Cells(1, row), grid.Cells(2, row)};
    options.cellColours << QList<int>{grid.Objects(0, row)};
  }
  RegisterReportServices();
  ReportCalls().MakeGridReport(rows, QStringLiteral("Errors_05.03.2024"), options);
  const QString file = Pdf(QStringLiteral("Errors_05.03.2024"));
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Pump 2 dry")));
  EXPECT_TRUE(text.contains(QStringLiteral("Service only")));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Prod/pdf/Errors_05.03.2024.pdf")).contains("0 0 1 rg"));

  QDir(tree.Path(QStringLiteral("Prod/pdf"))).removeRecursively();
  // With the folder gone, the registered call does not throw and writes the failure to the yearly
  // runtime error log instead.
  EXPECT_NO_THROW(ReportCalls().MakeGridReport(rows, QStringLiteral("Errors_05.03.2024"), options));
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Error/RuntimeError2024.txt")).contains("Cannot create document"));
  // Clearing the services keeps later tests from reaching the registered maker.
  ClearReportServices();
}

}  // namespace
}  // namespace zov::test
