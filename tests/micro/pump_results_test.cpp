/*
 * Checks the pump result views. The results log, one semicolon line per dosing, is turned into
 * display rows with percentages and an average that differ for constructor access. The chart is
 * paged in fifties, and the result form has its per-product chart, bad-only filter, PDF report and
 * mail setup. ReportCalls hooks catch what would be reported, and TearDown clears them along with
 * constructor access.
 */
#include "micro/pump_results.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/report_calls.h"
#include "core/rights.h"
#include "micro/pump_result_forms.h"
#include "platform/clock.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

// The ten columns of a results file, in file order.
const QString kHeader = QStringLiteral("Product;P.Time;C.Time;Result;TimeOut;C.Puls;P.Puls;DateTime;No;DosCol");

// Builds a file's lines with the header first.
QStringList Lines(std::initializer_list<const char*> data) {
  QStringList out{kHeader};
  for (const char* line : data) out << QString::fromLatin1(line);
  return out;
}

class PumpResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
  }
  void TearDown() override {
    zov::SetClock(nullptr);
    ConstructorAccess = false;
    ClearReportCalls();
  }

  zov::test::TempTree tree_;
  zov::ManualClock clock_{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
  zov::test::BoxRecorder boxes_;
};

TEST_F(PumpResultsTest, ShortResultsByWhoIsLookingAndVeryLowSpeed) {
  // Rows come out last line first. The operator sees C.Time in both time columns and 100% for a
  // result of 95, while the constructor sees "12 ( +3)" and 95%. A C.Puls of 0 is shown as "Very
  // low speed". The average still uses the logged results: (95 + 100) / 2 = 97.5.
  const QStringList lines = Lines({"Soap;12;15;95:1;30;40;42;11.12.2026 09:00;7;3", "Soap;10;10;100;30;0;42;x;8;4"});
  const PumpResultRows operatorView = PumpResultsFromLines(lines, false);
  ASSERT_EQ(operatorView.rows.size(), 2);
  EXPECT_EQ(operatorView.rows[0], QStringList({"8", "Soap", "10", "10", "Very", "low", "speed", "", "x", "4"}));
  EXPECT_EQ(operatorView.rows[1],
            QStringList({"7", "Soap", "15", "15", "100%", "30", "40", "42", "11.12.2026 09:00", "3"}));
  EXPECT_EQ(PumpAverageText(operatorView.sum, operatorView.counted), QStringLiteral("97.5 %"));
  const PumpResultRows constructorView = PumpResultsFromLines(lines, true);
  EXPECT_EQ(constructorView.rows[1][2], QStringLiteral("12 ( +3)"));
  EXPECT_EQ(constructorView.rows[1][4], QStringLiteral("95%"));
}

TEST_F(PumpResultsTest, ShortLinesAndNonNumbers) {
  // A line with only a product shows 100% and empty fields. A non-numeric result is also shown as
  // 100% but not counted, so the sum stays 0 and the average is "-".
  const PumpResultRows rows = PumpResultsFromLines(Lines({"Soap;12", "Acid;5;5;abc;1;2;3;d"}), false);
  ASSERT_EQ(rows.rows.size(), 2);
  EXPECT_EQ(rows.rows[1], QStringList({"", "Soap", "", "", "100%", "", "", "", "", ""}));
  EXPECT_EQ(rows.rows[0][4], QStringLiteral("100%"));
  EXPECT_EQ(rows.sum, 0);
  EXPECT_EQ(PumpAverageText(rows.sum, rows.counted), QStringLiteral("-"));  // nothing counted
}

TEST_F(PumpResultsTest, ChartPagesOfFifty) {
  // 120 rows give three pages, each starting where the one before ended. A count under fifty shows
  // no Next, and Last is the count itself.
  PumpChartPaging p{120, 0};
  EXPECT_TRUE(p.NextShown());
  std::vector<std::pair<int, int>> pages;
  for (;;) {
    pages.emplace_back(p.First(), p.Last());
    if (!p.NextEnabled()) break;
    ++p.page;
  }
  EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{{1, 50}, {50, 100}, {100, 150}}));
  EXPECT_TRUE(p.CloseEnabled());
  PumpChartPaging few{30, 0};
  EXPECT_FALSE(few.NextShown());
  EXPECT_EQ(few.Last(), 30);
  EXPECT_TRUE(few.CloseEnabled());

  const QList<QStringList> rows = {{"1", "Soap", "12 ( +3)", "15,5"}, {"2", "Soap", "10", "10"}};
  // "12 ( +3)" is read as 12 programmed, and "15,5" with a decimal comma as 15.5, so the bar goes
  // over by 15.5 - 12 = 3.5.
  const QList<PumpChartBar> bars = PumpChartBars(rows, 1, 50);
  ASSERT_EQ(bars.size(), 2);
  EXPECT_DOUBLE_EQ(bars[0].programmed, 12);
  EXPECT_DOUBLE_EQ(bars[0].over, 3.5);
  EXPECT_DOUBLE_EQ(bars[1].over, 0);
}

TEST_F(PumpResultsTest, WindowsListFilterAndReport) {
  // The file is named for today and placed in the Log directory.
  tree_.WriteFile("Log/" + PumpResultsFile(clock_.Now().date()).section('/', -1),
                  (Lines({"W.Flush;10;12;90;30;40;42;d1;1;0", "Soap;12;12;100;30;40;42;d2;2;3",
                          "W.Flush;10;10;100;30;40;42;d3;3;0"})
                       .join("\r\n") +
                   "\r\n")
                      .toLatin1());
  QList<QStringList> reported;
  GridReportOptions options;
  QString reportName, mailKind;
  ReportCalls().MakeGridReport = [&](const QList<QStringList>& rows, const QString& name, const GridReportOptions& o) {
    reported = rows;
    reportName = name;
    options = o;
  };
  ReportCalls().ShowMailSetup = [&](const QString& kind) { mailKind = kind; };

  TPumpResultForm form;
  form.show();
  ASSERT_EQ(form.Grid->rowCount(), 3);
  // The newest line, No 3, is shown first.
  EXPECT_EQ(form.Grid->item(0, 0)->text(), QStringLiteral("3"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Pump performance all products"));
  // (90 + 100 + 100) / 3 = 96.7.
  EXPECT_EQ(form.AveragePanel->text(), QStringLiteral("96.7 %"));
  EXPECT_TRUE(form.SendPdf->isEnabled());
  form.SendPdfClick();
  EXPECT_EQ(reportName, QStringLiteral("Pump performance all products"));
  EXPECT_EQ(options.title, QStringLiteral("Logged pump performance :All products = 96.7 %"));
  EXPECT_EQ(options.mailSlot, 1);
  EXPECT_EQ(options.columnPositions, (QList<int>{60, 140, 350, 400, 450, 600}));
  // One more row than the three results is passed to the report.
  EXPECT_EQ(reported.size(), 4);
  form.MailSetupClick();
  EXPECT_EQ(mailKind, QStringLiteral("PumpPerformance"));

  // Clicking a W.Flush row opens the chart of that product, holding its two lines.
  form.GridClick(0);
  TPerformanceChart* p = form.Performance;
  EXPECT_EQ(p->Grid->rowCount(), 2);
  EXPECT_EQ(p->Grid->columnCount(), 9);
  EXPECT_EQ(p->windowTitle(), QStringLiteral("Pump performance for W.Flush"));
  EXPECT_EQ(p->AveragePanel->text(), QStringLiteral("100.0 %"));  // the operator sees 100 for both
  EXPECT_TRUE(p->BadOnly->isVisible());
  p->BadOnly->setChecked(true);
  EXPECT_EQ(p->BadGrid->rowCount(), 0);  // the operator's view shows the time taken for both
  p->SendPdfClick();
  // The per-product report uses mail slot 0 and the whole list slot 1.
  EXPECT_EQ(options.mailSlot, 0);
  EXPECT_EQ(options.title, QStringLiteral("Logged pump performance :W.Flush = 100.0 %"));
  p->ChartClick();
  ASSERT_NE(p->ChartWindow(), nullptr);
  EXPECT_EQ(p->ChartWindow()->Bars().size(), 2);
  // Two bars fit on one page of fifty, so Next is hidden.
  EXPECT_FALSE(p->ChartWindow()->Next->isVisible());
  EXPECT_EQ(p->ChartWindow()->Title(), QStringLiteral("Pump-performance for product :W.Flush 100.0 %"));
}

TEST_F(PumpResultsTest, HeaderOnlyFileLeavesSendPdfDisabled) {
  tree_.WriteFile("Log/" + PumpResultsFile(clock_.Now().date()).section('/', -1), (kHeader + "\r\n").toLatin1());
  TPumpResultForm form;
  form.show();
  // A file with only its header gives no rows, a disabled SendPdf and "-" as the average.
  EXPECT_EQ(form.Grid->rowCount(), 0);
  EXPECT_FALSE(form.SendPdf->isEnabled());
  EXPECT_EQ(form.AveragePanel->text(), QStringLiteral("-"));
}

TEST_F(PumpResultsTest, HistoricalFilesOfTheYear) {
  tree_.WriteFile("Log/PumpResults_2610.txt", (Lines({"Soap;12;12;100;30;40;42;d2;2;3"}).join("\r\n")).toLatin1());
  tree_.WriteFile("Log/PumpResults_2550.txt", kHeader.toLatin1());
  TPumpResultForm form;
  form.show();
  form.HistoricalFiles->click();
  // Of the two files written, only one is offered. Choosing it loads its single row and hides the
  // list.
  ASSERT_EQ(form.FileList->count(), 1);
  form.ListClick(form.FileList->item(0)->text());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Pump performance all products"));
  EXPECT_EQ(form.Grid->rowCount(), 1);
  EXPECT_FALSE(form.FileList->isVisible());
}

}  // namespace
