/*
 * Tests TMicroPressure, which records pressure samples as "time;bars;label;state" lines, saves a
 * day's lines to a CRLF log file, and shows them in the TForm1 viewer. The bars value is the text
 * of the panel label given to SetPanel. Samples are recorded only while the AnalogPressure1 flag
 * is set and the state is not 0. The fixture drives time with a manual clock that Sample advances
 * one second at a time, so consecutive lines differ by a second. The viewer's buttons reach the
 * report and mail functions through the ReportCalls table, which the tests replace with lambdas.
 */
#include "micro/pressure_samples.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "platform/clock.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

class PressureSamplesTest : public ::testing::Test {
 protected:
  // The clock is installed before any sample reads the time, and AnalogPressure1 = 1 enables
  // recording.
  void SetUp() override {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    MicroFlashImage.Clear();
    SetMicroValue("AnalogPressure1", 1);
    pressure_.SetPanel(&panel_);
  }
  // The clock, the admin flag and the report table are global, so each one is reset here to keep
  // tests independent.
  void TearDown() override {
    zov::SetClock(nullptr);
    MicroFlashImage.Clear();
    AdminAccess = false;
    ClearReportCalls();
  }

  // The panel text is what gets recorded, and the one-second advance gives the next sample the
  // next second.
  void Sample(const QString& bars, const QString& label, int state) {
    panel_.setText(bars);
    pressure_.RecordPressureSample(state, label);
    clock_.Advance(1000);
  }
  QString DayFile(const QDate& day) const { return PressureDayFile(day); }

  zov::test::TempTree tree_;
  // The clock starts at 10:00:00, so the first line of every test carries that time.
  zov::ManualClock clock_{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
  QLabel panel_;
  int captions_ = 0;
  // Counts caption refreshes; each ClosePressureDay is expected to cause exactly one.
  TMicroPressure pressure_{[this] { ++captions_; }};
};

// Ten equal samples keep only six lines, 10:00:00 to 10:00:05. Of the next four samples, three
// differ from the line before them and the last repeats it, which gives 9.
TEST_F(PressureSamplesTest, SameValuesKeepTheFirstSixThenOnlyChanges) {
  for (int i = 0; i < 10; ++i) Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 4);
  ASSERT_EQ(pressure_.Samples().size(), 6);
  EXPECT_EQ(pressure_.Samples().first(), QStringLiteral("10:00:00;3.2 Bar;Water;4"));
  EXPECT_EQ(pressure_.Samples().last(), QStringLiteral("10:00:05;3.2 Bar;Water;4"));

  // Each of pressure, label and state alone adds a line.
  Sample(QStringLiteral("3.3 Bar"), QStringLiteral("Water"), 4);
  Sample(QStringLiteral("3.3 Bar"), QStringLiteral("Product"), 4);
  Sample(QStringLiteral("3.3 Bar"), QStringLiteral("Product"), 5);
  Sample(QStringLiteral("3.3 Bar"), QStringLiteral("Product"), 5);
  EXPECT_EQ(pressure_.Samples().size(), 9);
}

// A state of 0, a cleared sensor flag and a missing panel each stop recording on their own.
TEST_F(PressureSamplesTest, NothingWithoutStateSensorOrPanel) {
  Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 0);
  SetMicroValue("AnalogPressure1", 0);
  Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 4);
  SetMicroValue("AnalogPressure1", 1);
  pressure_.SetPanel(nullptr);
  Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 4);
  EXPECT_TRUE(pressure_.Samples().isEmpty());
}

// A day with one sample is not saved and the sample stays in the list. Once two samples exist, the
// save writes both lines under the date passed in and empties the list.
TEST_F(PressureSamplesTest, SingleSampleStaysForTheNextDay) {
  Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 4);
  EXPECT_FALSE(pressure_.SavePressureDay(QDate(2026, 12, 11)));
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Log/A3_11.12.2026.txt")));
  EXPECT_EQ(pressure_.Samples().size(), 1);

  Sample(QStringLiteral("3.4 Bar"), QStringLiteral("Water"), 4);
  EXPECT_TRUE(pressure_.SavePressureDay(QDate(2026, 12, 12)));
  EXPECT_TRUE(pressure_.Samples().isEmpty());
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/A3_12.12.2026.txt")),
            QByteArray("10:00:00;3.2 Bar;Water;4\r\n10:00:01;3.4 Bar;Water;4\r\n"));
}

// With CntDate missing or unparsable, the day file is named for the day before the clock's day. A
// valid dd.MM.yyyy value is used as it is. Each file is removed so the next row starts with no
// file.
TEST_F(PressureSamplesTest, DayChangeSavesUnderTheCountingDay) {
  struct Row {
    const char* cntDate;  // nullptr: no key
    QDate expected;
  };
  const Row rows[] = {
      {nullptr, QDate(2026, 12, 10)},
      {"no date", QDate(2026, 12, 10)},
      {"03.03.2024", QDate(2024, 3, 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cntDate ? row.cntDate : "missing");
    WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("CntDate"), row.cntDate ? QString::fromLatin1(row.cntDate) : QString());
    Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 4);
    Sample(QStringLiteral("3.3 Bar"), QStringLiteral("Water"), 4);
    const int before = captions_;
    pressure_.ClosePressureDay();
    EXPECT_TRUE(QFile::exists(DayFile(row.expected)));
    EXPECT_TRUE(pressure_.Samples().isEmpty());
    EXPECT_EQ(captions_, before + 1);
    QFile::remove(DayFile(row.expected));
  }
}

// The log folder lies under a plain file, so the save fails, keeps both samples, and logs exactly
// one runtime error naming the file. Once the folder is restored, the same list plus a third
// sample saves as three lines.
TEST_F(PressureSamplesTest, UnwritableDayKeepsTheListUntilASaveSucceeds) {
  const QString goodLog = LoggDir;
  // A log folder below a plain file cannot be written, whoever runs the test.
  tree_.WriteFile(QStringLiteral("blocked"), "x");
  LoggDir = tree_.Path(QStringLiteral("blocked/Log/"));
  Sample(QStringLiteral("3.2 Bar"), QStringLiteral("Water"), 4);
  Sample(QStringLiteral("3.3 Bar"), QStringLiteral("Water"), 4);
  EXPECT_FALSE(pressure_.SavePressureDay(QDate(2026, 12, 11)));
  EXPECT_EQ(pressure_.Samples().size(), 2);
  const QByteArray errors = tree_.RuntimeErrors(2026);
  EXPECT_EQ(errors.count("A3_11.12.2026.txt"), 1) << errors.constData();

  LoggDir = goodLog;
  Sample(QStringLiteral("3.4 Bar"), QStringLiteral("Water"), 4);
  EXPECT_TRUE(pressure_.SavePressureDay(QDate(2026, 12, 11)));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/A3_11.12.2026.txt")).count("\r\n"), 3);
}

// "10.2 Bar" wins over "9.9 Bar", so bars are compared as numbers; compared as text, "9.9" would
// come first. Grid row 1 holds the 1-based position "2", the label and the state 5.
TEST_F(PressureSamplesTest, ViewerNamesTheGreatestPressureAndItsRow) {
  AdminAccess = true;
  Sample(QStringLiteral("9.5 Bar"), QStringLiteral("Water"), 4);
  Sample(QStringLiteral("10.2 Bar"), QStringLiteral("Water"), 5);
  Sample(QStringLiteral("9.9 Bar"), QStringLiteral("Water"), 6);
  pressure_.VisVannTrykk();
  TForm1* viewer = pressure_.Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Max bars :10.2 Bar, see row :2"));
  ASSERT_EQ(viewer->Grid->rowCount(), 3);
  EXPECT_EQ(viewer->Grid->item(1, 0)->text(), QStringLiteral("2"));
  EXPECT_EQ(viewer->Grid->item(1, 3)->text(), QStringLiteral("Water"));
  EXPECT_EQ(viewer->Grid->item(1, 4)->text(), QStringLiteral("5"));
  EXPECT_EQ(viewer->Grid->currentRow(), 2);
  viewer->close();
}

// The viewer needs both administrator access and the sensor flag; lacking either one leaves
// Viewer() null.
TEST_F(PressureSamplesTest, ViewerOnlyForAdministratorsWithTheSensor) {
  Sample(QStringLiteral("9.5 Bar"), QStringLiteral("Water"), 4);
  pressure_.VisVannTrykk();
  EXPECT_EQ(pressure_.Viewer(), nullptr);
  AdminAccess = true;
  SetMicroValue("AnalogPressure1", 0);
  pressure_.VisVannTrykk();
  EXPECT_EQ(pressure_.Viewer(), nullptr);
}

// The year defaults to the clock's year. Only the well-formed file of that year is listed, shown
// as day.month, while the other year's file and the bad name are skipped. Loading a day unticks
// the box, hides the list, shows the date, fills two rows and names the 4.5 Bar row.
TEST_F(PressureSamplesTest, OldFilesListAndLoad) {
  tree_.WriteFile(QStringLiteral("Log/A3_01.12.2026.txt"), "08:00:00;4.0 Bar;Water;4\r\n08:00:01;4.5 Bar;Water;5\r\n");
  tree_.WriteFile(QStringLiteral("Log/A3_02.12.2025.txt"), "x\r\n");
  tree_.WriteFile(QStringLiteral("Log/A3_x.txt"), "x\r\n");
  TForm1 viewer;
  viewer.show();
  EXPECT_EQ(viewer.YearEdit->value(), 2026);
  viewer.CheckBox1->setChecked(true);
  viewer.CheckBox1Click();
  ASSERT_EQ(viewer.ListBox->count(), 1);
  EXPECT_EQ(viewer.ListBox->item(0)->text(), QStringLiteral("01.12"));
  EXPECT_TRUE(viewer.BitBtn52->isEnabled());

  viewer.ListBox->setCurrentRow(0);
  viewer.ListBoxClick();
  EXPECT_FALSE(viewer.CheckBox1->isChecked());
  EXPECT_FALSE(viewer.ListBox->isVisible());
  EXPECT_EQ(viewer.DatePanel->text(), QStringLiteral("Date :01.12"));
  EXPECT_EQ(viewer.Grid->rowCount(), 2);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Max bars :4.5 Bar, see row :2"));
  viewer.close();
}

// The stubs capture what the viewer passes on. The report gets a header row plus one row per
// sample, a title with the clock's date, report type 7 and fixed column positions. Its button is
// disabled once used. Button1 opens the mail setup for "A3Pressure".
TEST_F(PressureSamplesTest, SendPdfAndMailSetupGoThroughTheReportTable) {
  QList<QStringList> rows;
  QString name;
  GridReportOptions options;
  QString mailKind;
  ReportCalls().MakeGridReport = [&](const QList<QStringList>& r, const QString& n, const GridReportOptions& o) {
    rows = r;
    name = n;
    options = o;
  };
  ReportCalls().ShowMailSetup = [&](const QString& kind) { mailKind = kind; };
  WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("A3PressureShow"), QStringLiteral("1"));
  TForm1 viewer;
  viewer.show();
  viewer.VisTrykkVerdier({QStringLiteral("08:00:00;4.0 Bar;Water;4")});
  viewer.BitBtn52Click();
  EXPECT_FALSE(viewer.BitBtn52->isEnabled());
  EXPECT_EQ(name, QStringLiteral("WaterPressure"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], (QStringList{"Pos", "Time", "Bars", "Unit", "Step"}));
  EXPECT_EQ(rows[1], (QStringList{"1", "08:00:00", "4.0 Bar", "Water", "4"}));
  EXPECT_EQ(options.title, QStringLiteral("System pressure. Date :11.12.2026"));
  EXPECT_TRUE(options.showPdf);
  EXPECT_EQ(options.reportType, 7);
  EXPECT_EQ(options.columnPositions, (QList<int>{60, 140, 350, 400, 450, 600, 0}));
  viewer.Button1Click();
  EXPECT_EQ(mailKind, QStringLiteral("A3Pressure"));
  viewer.close();
}

}  // namespace
