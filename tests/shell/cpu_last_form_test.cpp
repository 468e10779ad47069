// "System performance" on real monthly logs in a temp tree: the rows of an MCU load log
// and its averages from eight samples up, lines with missing or odd fields, the DMIS log
// after a historical MCU file, a missing month, a file that cannot be read, the
// historical files whatever the case of their names, the sampling intervals with the main
// window's running one, the column help and the time column.
#include "shell/cpu_last_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "core/application.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::BoxRecorder;

// The header of the monthly MCU load log; the form shows these twelve columns under shorter
// headings such as L% and WCnt.
const QByteArray kMcuHeader =
    "StartTime;StopTime;Cmds/S;Load%;Wait%;LoadS;WaitS;WaitCnt;VacantCnt;ErrorCnt;ErrorMCU;ErrorProcedure\r\n";

// A sample of the MCU load log as the statistics write it.
QByteArray McuSample(int n, int commands, int load, int wait, int loadS, int waitS, int errors) {
  // QString::arg fills every %1, so sample n runs from (10+n):00:00 to (10+n):30:00. For n = 0
  // this gives 10:00:00;10:30:00;10;1;0;90;1;4;400;0, followed by the fixed ErrorMCU and procedure
  // fields.
  return QStringLiteral("05.03.2026 %1:00:00;%1:30:00;%2;%3;%4;%5;%6;%7;%8;%9;3,17;3:Trobbel.LesStatus\r\n")
      .arg(10 + n)
      .arg(commands)
      .arg(load)
      .arg(wait)
      .arg(loadS)
      .arg(waitS)
      .arg(4 + n)
      .arg(400 + n)
      .arg(errors)
      .toUtf8();
}

// Eight samples: commands 10..17 (13.5 a second), load 18 in all (2.25 %), wait 0.5 %,
// 90 s busy each, 9 s waited in all (1.125 s), 7 errors.
QByteArray EightSamples() {
  // Sums over the eight samples: load 18, wait (i % 2) 4, busy 720 s, waited 9 s and errors 7. The
  // average row divides the first four by 8.
  const int load[] = {1, 2, 3, 2, 3, 2, 3, 2};
  const int waitS[] = {1, 1, 1, 1, 1, 1, 1, 2};
  const int errors[] = {0, 1, 0, 2, 0, 0, 4, 0};
  QByteArray log = kMcuHeader;
  for (int i = 0; i < 8; ++i) log += McuSample(i, 10 + i, load[i], i % 2, 90, waitS[i], errors[i]);
  return log;
}

class CpuLastFormTest : public ::testing::Test {
 protected:
  // The ports are set before the form is built: the DMIS buttons depend on DmisComPort, and the
  // column help quotes McuComPort.
  CpuLastFormTest() {
    tree.UseStandardDirectories();
    zov::SetClock(&clock);
    // Messages given to the application exception handler are collected, so a failed read can be
    // checked.
    SetAppExceptionHandler([this](const QObject*, const QString& message) { errors << message; });
    McuComPort = 4;
    DmisComPort = 3;
    form = std::make_unique<TcpuLastForm>();
  }
  ~CpuLastFormTest() override {
    // The form goes first, while the handler, ports and clock it was built with are still in
    // place.
    form.reset();
    SetAppExceptionHandler({});
    McuComPort = 0;
    DmisComPort = 0;
    zov::SetClock(nullptr);
  }

  // The form looks in Error/ for the file named after the clock's month, which is
  // MCULoad202603.Txt here.
  void Log(const char* name, const QByteArray& bytes) { tree.WriteFile(QStringLiteral("Error/") + name, bytes); }
  QStringList Row(int row) const {
    QStringList cells;
    // Row 0 holds the headings, so Row(0) is the header line.
    for (int c = 0; c < form->Grid->ColCount(); ++c) cells << form->Grid->Cells(c, row);
    return cells;
  }
  QStringList Headings() const { return Row(0); }

  zov::test::TempTree tree;
  // March 2026 makes 202603 the current month's file suffix.
  zov::ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(11, 0))};
  BoxRecorder boxes;
  QStringList errors;
  std::unique_ptr<TcpuLastForm> form;
};

TEST_F(CpuLastFormTest, EightSamplesOfTheMonthGiveTheAverageRow) {
  Log("MCULoad202603.Txt", EightSamples());
  form->show();
  EXPECT_TRUE(form->Mode);
  EXPECT_EQ(Headings(), (QStringList{"Cnt", "StartTime / StopTime", "Cmds/S", "L%", "W%", "LS", "WS", "WCnt", "VCnt",
                                     "ECnt", "ErrorMCU", "ErrorProcedure"}));
  // The time column and the procedure column start hidden at width 0.
  const int widths[] = {45, 0, 55, 40, 40, 40, 40, 40, 55, 40, 65, 0};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(form->Grid->ColWidths(c), widths[c]) << c;
  EXPECT_EQ(form->windowTitle(), tree.Path("Error/MCULoad202603.Txt"));
  ASSERT_EQ(form->Grid->RowCount(), 10);
  EXPECT_EQ(Row(1), (QStringList{"1", "05.03.2026 10:00:00 / 10:30:00", "10", "1", "0", "90", "1", "4", "400", "0",
                                 "3,17", "3:Trobbel.LesStatus"}));
  // 13.5 and 2.25 show with one decimal and 90 shows as 90.0. 9/8 = 1.125 shows as 1.12 with two
  // decimals. The count columns stay empty, and errors are summed rather than averaged.
  EXPECT_EQ(Row(9), (QStringList{"", "Average values", "13.5", "2.2", "0.5", "90.0", "1.12", "", "", "7", "", ""}));
  EXPECT_EQ(form->Grid->Row(), 9) << "the cursor on the row below the samples";
  EXPECT_TRUE(form->Panel2->isVisibleTo(form.get()));
  EXPECT_EQ(form->ProgressBar->value(), 14) << "13.5 to the even neighbour";
  EXPECT_EQ(form->ProgressBar->toolTip(), QStringLiteral("System performance: 13.5 Commands/Sec."));
  // Gauge1 shows 2.25 as 2, and Gauge2 rounds 0.5 to the even 0.
  EXPECT_EQ(form->Gauge1->value(), 2);
  EXPECT_EQ(form->Gauge2->value(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CpuLastFormTest, SevenSamplesShowNoAverages) {
  QByteArray log = EightSamples();
  // Cuts the log from the eighth sample on, leaving seven samples.
  log.chop(log.size() - log.lastIndexOf("05.03.2026 17:00"));
  Log("MCULoad202603.Txt", log);
  form->show();
  // The grid holds the headings, seven samples and one empty row. Below eight samples no average
  // row is filled and the bar stays at 0.
  ASSERT_EQ(form->Grid->RowCount(), 9);
  EXPECT_EQ(Row(8), QStringList(12, QString()));
  EXPECT_EQ(form->ProgressBar->value(), 0);
}

TEST_F(CpuLastFormTest, ShortLinesLeaveColumnsEmptyAndOddFieldsCountNothing) {
  QByteArray log = kMcuHeader;
  for (int i = 0; i < 6; ++i) log += McuSample(i, 10, 4, 2, 90, 8, 1);
  // This line has only four fields, so the columns from W% on stay empty, and the "x" counts as no
  // commands.
  log += "05.03.2026 16:00:00;16:30:00;x;4\r\n";                    // short, and no number
  // 4,5 and 1.5 are not whole numbers, so they add nothing to their sums.
  log += "05.03.2026 17:00:00;17:30:00;10;4,5;2;90;8;4;400;1.5\r\n";  // no whole numbers
  Log("MCULoad202603.Txt", log);
  form->show();
  // The short and odd lines still count as samples, so the sums are divided by eight: 70/8 = 8.75
  // shows as 8.8, and 56/8 shows as 7.00.
  ASSERT_EQ(form->Grid->RowCount(), 10);
  EXPECT_EQ(Row(7), (QStringList{"7", "05.03.2026 16:00:00 / 16:30:00", "x", "4", "", "", "", "", "", "", "", ""}));
  // Sums over eight samples: commands 70, load 28 (4,5 counts 0), wait 14, 630 s, 56 s, 6 errors.
  EXPECT_EQ(Row(9), (QStringList{"", "Average values", "8.8", "3.5", "1.8", "78.8", "7.00", "", "", "6", "", ""}));
}

TEST_F(CpuLastFormTest, DmisLogAfterAHistoricalFileReadsTheMonthsDmisFile) {
  Log("MCULoad202601.Txt", EightSamples());
  // Its one sample has a seventh field beyond the six headings, which the grid does not show.
  Log("DmisLog202603.Txt", "StartTime;StopTime;Error%;NoCmdOK;NoCmdError;Try/Cmd\r\n"
                           "05.03.2026 10:00:00;10:30:00;2;120;3;1.25;extra\r\n");
  form->show();
  ASSERT_TRUE(form->Button3->isVisibleTo(form.get()));
  ASSERT_TRUE(form->Button2->isVisibleTo(form.get()));
  // There is no MCU log for March here, so showing the form has raised the not-found box. Clearing
  // it lets the later check cover only the DMIS read.
  boxes.Clear();
  form->lesFil(tree.Path("Error/MCULoad202601.Txt"));
  ASSERT_EQ(form->Grid->RowCount(), 10);

  // Switching to DMIS reads the clock's month, 202603, not the January month of the file shown.
  QTest::mouseClick(form->Button3, Qt::LeftButton);
  EXPECT_FALSE(form->Mode);
  EXPECT_FALSE(form->Panel2->isVisibleTo(form.get()));
  EXPECT_EQ(form->windowTitle(), tree.Path("Error/DmisLog202603.Txt"));
  EXPECT_EQ(Headings(), (QStringList{"Cnt", "StartTime / StopTime", "Error%", "NoCmdOK", "NoCmdError", "Try/Cmd"}));
  ASSERT_EQ(form->Grid->RowCount(), 3);
  EXPECT_EQ(Row(1), (QStringList{"1", "05.03.2026 10:00:00 / 10:30:00", "2", "120", "3", "1.25"}));
  // The grid ends with an empty row after the samples.
  EXPECT_EQ(Row(2), QStringList(6, QString()));
  EXPECT_EQ(form->Loggtimer->toolTip(), QStringLiteral("Sample timer in sec. for logging of DMIS health status"));
  EXPECT_TRUE(boxes.Boxes().empty());

  // Back in MCU mode, the grid has its twelve columns again.
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_TRUE(form->Mode);
  EXPECT_TRUE(form->Panel2->isVisibleTo(form.get()));
  EXPECT_EQ(form->Grid->ColCount(), 12);
}

TEST_F(CpuLastFormTest, AMissingMonthGivesTheBoxAndAnEmptyGrid) {
  form->show();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Information"));
  // The box text joins the message, two carriage returns and the full path.
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Logfile not found\r\r") + tree.Path("Error/MCULoad202603.Txt"));
  EXPECT_EQ(form->Grid->RowCount(), 2);
  EXPECT_EQ(Row(1), QStringList(12, QString()));
}

TEST_F(CpuLastFormTest, AFileThatCannotBeReadRestoresTheCursor) {
  // A folder at the log's path cannot be read as a file. The error is reported through the
  // handler, no box is shown, and the wait cursor is gone afterwards.
  QDir().mkpath(tree.Path("Error/MCULoad202603.Txt"));  // a folder by the log's name
  form->show();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("MCULoad202603.Txt")));
  EXPECT_EQ(form->Grid->RowCount(), 2);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CpuLastFormTest, HistoricalListsTheLoadLogsWhateverTheCaseOfTheirNames) {
  Log("MCULoad202603.Txt", EightSamples());
  Log("MCULoad202602.Txt", EightSamples());
  Log("mcuload202601.TXT", kMcuHeader + McuSample(1, 5, 1, 1, 1, 1, 0));
  // A DMIS log in the same folder must not be offered among the load logs.
  Log("DmisLog202603.Txt", "StartTime;StopTime;Error%;NoCmdOK;NoCmdError;Try/Cmd\r\n");
  form->show();
  QStringList listed;
  zov::test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // The dialog's list fills in the background, so this waits up to 10 s for the three files
    // before reading the rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 3; }, 10000));
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
      listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
    zov::test::ChooseInFileDialog(dialog, QStringLiteral("mcuload202601.TXT"));
  });
  QTest::mouseClick(form->Openfiles, Qt::LeftButton);
  // The view's order is not relied upon; both lists are compared in case-insensitive order.
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, (QStringList{"mcuload202601.TXT", "MCULoad202602.Txt", "MCULoad202603.Txt"}));
  EXPECT_EQ(form->windowTitle(), tree.Path("Error/mcuload202601.TXT"));
  // One sample gives the heading, the sample and an empty row, with no averages.
  EXPECT_EQ(form->Grid->RowCount(), 3);
}

TEST_F(CpuLastFormTest, ColumnHelpAndTheTimeColumn) {
  Log("MCULoad202603.Txt", EightSamples());
  form->show();
  // Column 4 (W%) of row 2, which is the second sample, from 11:00.
  const QRect cell = form->Grid->CellRect(4, 2);
  form->GridMouseMove(cell.center().x(), cell.center().y());
  // The panel joins the row's time range with the column's help, which names com port 4 from the
  // fixture.
  EXPECT_EQ(form->Panel9->text(),
            QStringLiteral("05.03.2026 11:00:00 / 11:30:00 Wait%: Waiting time getting acsess to com: 4 in % of testperiod"));
  EXPECT_EQ(form->ColumnHelp(7, QString()), QStringLiteral("WaitCnt: Antall kommandoer som måtte vente på ledig serielinje"));
  // Each click toggles the time column between a width of 185 and hidden.
  form->imecolumn1Click();
  EXPECT_EQ(form->Grid->ColWidths(1), 185);
  form->imecolumn1Click();
  EXPECT_EQ(form->Grid->ColWidths(1), 0);
  // In DMIS mode, column 1 returns the text it is given and column 4 has its own help.
  form->Button2Click(form->Button3);
  EXPECT_EQ(form->ColumnHelp(1, QStringLiteral("10:00 / 10:30")), QStringLiteral("10:00 / 10:30"));
  EXPECT_EQ(form->ColumnHelp(4, QString()), QStringLiteral("Antall kommandoer som feilet (ikke motatt av vaskemaskinen)."));
}

TEST_F(CpuLastFormTest, ColumnWidthsAndGeometryAreKeptPerModeInTheLayoutFile) {
  // Widths are kept per column and per mode: ColTrue for MCU and ColFalse for DMIS. ColTrue1 has
  // no effect because the time column is hidden after each build.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"),
                 "[cpuLastForm]\r\nColTrue2=70\r\nColFalse2=90\r\nColTrue1=100\r\nWidth=640\r\nHeight=300\r\n");
  TcpuLastForm second;
  // The stored size is applied when the form is built, before it is shown.
  EXPECT_EQ(second.size(), QSize(640, 300));
  second.show();
  EXPECT_EQ(second.Grid->ColWidths(2), 70);
  EXPECT_EQ(second.Grid->ColWidths(1), 0) << "hidden after every build";
  second.Button2Click(second.Button3);
  EXPECT_EQ(second.Grid->ColWidths(2), 90);
  second.resize(700, 320);
  // Closing stores the form's current size in the same section.
  QTest::mouseClick(second.Button1, Qt::LeftButton);
  EXPECT_FALSE(second.isVisible());
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Data/melbzovc.ini"), "cpuLastForm", "Width", ""), QStringLiteral("700"));
  EXPECT_EQ(zov::IniFile::Read(tree.Path("Data/melbzovc.ini"), "cpuLastForm", "Height", ""), QStringLiteral("320"));
}

TEST_F(CpuLastFormTest, TheDmisButtonsShowOnlyWithAWasherControllerLine) {
  // Set before the form is built, so the DMIS buttons stay hidden.
  DmisComPort = 0;
  TcpuLastForm plain;
  plain.show();
  EXPECT_FALSE(plain.Button3->isVisibleTo(&plain));
  EXPECT_FALSE(plain.Button2->isVisibleTo(&plain));
}

// The intervals with the main window running: the MCU one reaches the window's running
// value at once, the DMIS one only the settings file.
class CpuLastFormWithMainWindow : public zov::test::MainWindowTest {};

TEST_F(CpuLastFormWithMainWindow, TheMcuIntervalReachesTheRunningValueAtOnce) {
  // Settings go into VarFil before the window is created, which starts CpuTimer at 600.
  VarFil("CPUTimer=600\r\nDMISTimer=900\r\n");
  Create();
  ASSERT_EQ(window->CpuTimer, 600);
  TcpuLastForm form;
  // This value is written after the window started. Showing the form reads it and passes it to the
  // window's running CpuTimer.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("CPUTimer"), QStringLiteral("1200"));
  form.show();
  EXPECT_EQ(form.Loggtimer->value(), 1200);
  EXPECT_EQ(window->CpuTimer, 1200) << "taken from the settings file at once";
  // Save stays disabled until the interval changes.
  EXPECT_FALSE(form.Lagre->isEnabled());

  form.Loggtimer->setValue(300);
  EXPECT_TRUE(form.Lagre->isEnabled());
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("CPUTimer")), QStringLiteral("300"));
  EXPECT_EQ(window->CpuTimer, 300);

  // The DMIS interval comes from DMISTimer, which is 900.
  form.Button2Click(form.Button3);
  EXPECT_EQ(form.Loggtimer->value(), 900);
  form.Loggtimer->setValue(3600);
  // The spin box stops at 3600, so 4000 leaves the value at 3600.
  form.Loggtimer->setValue(4000);
  EXPECT_EQ(form.Loggtimer->value(), 3600);
  QTest::mouseClick(form.Lagre, Qt::LeftButton);
  EXPECT_EQ(Read(QStringLiteral("Program"), QStringLiteral("DMISTimer")), QStringLiteral("3600"));
  // Saving the DMIS interval writes only the file: CpuTimer keeps 300 and DmisTimer keeps the 900
  // it had at the start.
  EXPECT_EQ(window->CpuTimer, 300);
  EXPECT_EQ(window->DmisTimer, 900) << "from the next start";
}

}  // namespace
