// The main window's start as the plant PC runs it: its creation against the stored
// state of the last run, its first showing against a configured plant whose cards are
// simulated on a pseudo-terminal, both ways a start fails, and the close that stops and
// joins every thread.
#include "shell/main_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/basis_form.h"
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "mcu/card_families.h"
#include "mcu/load_statistics.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "supervision/event_list_grid.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/temp_tree.h"

using namespace zov::test;

namespace {

// ------------------------------------------------------------------ creation

TEST_F(MainWindowTest, AnUncleanStopOfTheLastRunIsCountedOnce) {
  // The manual clock stands at 31.01.2024 10:15:02, so both yearly files are named 2024 and each
  // line carries that date and time. Active=True left by the last run is read as an unclean stop:
  // the stored count of 3 goes to 4 and is written to StopError as well, and the new run marks
  // itself active again at once.
  VarFil("Active=True\r\nReboots=3\r\n");
  Create();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/StopError2024.Txt")), "Date;Time\r\n31.01.2024;10:15:02;4\r\n");
  EXPECT_EQ(Read("Program", "Reboots"), QStringLiteral("4"));
  EXPECT_EQ(Read("Program", "Active"), QStringLiteral("True"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/StartStopTime2024.Txt")),
            "Date;Time\r\n31.01.2024;10:15:02;Start software\r\n");
}

// HarStoppet=1 in the registry marks the last stop as the daily restart, so no StopError file is
// written even though Active is True.
TEST_F(MainWindowTest, TheDailyRestartIsNoUncleanStopAndABadCountStartsAtOne) {
  VarFil("Active=True\r\nReboots=x\r\n");
  zov::Registry::WriteValue(QStringLiteral("HarStoppet"), QStringLiteral("1"));
  Create();
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/StopError2024.Txt")));
  // The window is freed without a close, so Active stays True in VarFil and the next Create sees
  // another unclean stop. The pointer is cleared so the fixture's close does not touch the freed
  // window.
  delete window;
  window = nullptr;

  // With HarStoppet back at 0, the stop counts, and from the unreadable "x" the count reaches 2,
  // as the test's name has a bad count starting at one.
  zov::Registry::WriteValue(QStringLiteral("HarStoppet"), QStringLiteral("0"));
  Create();
  EXPECT_EQ(Read("Program", "Reboots"), QStringLiteral("2"));
}

// One registry StopTime value with what the window is expected to make of it: the parsed daily
// restart time, whether RestartTimePanel shows, and whether the errors list gets the invalid-time
// warning.
struct StopTimeCase {
  const char* value;
  QTime stopTime;  // invalid: no daily restart
  bool panelShown;
  bool warning;
};

class StopTimeTest : public MainWindowTest, public ::testing::WithParamInterface<StopTimeCase> {};

// VarFil with no keys leaves the registry value as the only source of the stop time.
TEST_P(StopTimeTest, RegistryStopTime) {
  const StopTimeCase& c = GetParam();
  VarFil("");
  zov::Registry::WriteValue(QStringLiteral("StopTime"), QLatin1String(c.value));
  Create();
  // An unset or invalid StopTime compares equal to the default QTime(), so the no-restart cases
  // and the unparsable ones expect the same value here.
  EXPECT_EQ(window->StopTime, c.stopTime);
  auto* panel = window->findChild<QLabel*>(QStringLiteral("RestartTimePanel"));
  EXPECT_EQ(panel->isVisibleTo(window), c.panelShown);
  EXPECT_EQ(AnyContains(Messages(window->ErrorsGrid()), QStringLiteral("Warning!! Software stopTime: Invalid time")),
            c.warning);
}

// Empty, "-1" and "0" switch the daily restart off with the panel hidden; a bare "5" reads as
// 05:00. "25:00" and "soon" leave no valid time yet still show the panel and add the warning, so a
// typo is made visible.
INSTANTIATE_TEST_SUITE_P(Values, StopTimeTest,
                         ::testing::Values(StopTimeCase{"", QTime(), false, false},
                                           StopTimeCase{"-1", QTime(), false, false},
                                           StopTimeCase{"0", QTime(), false, false},
                                           StopTimeCase{"5", QTime(5, 0), true, false},
                                           StopTimeCase{"00:00", QTime(0, 0), true, false},
                                           StopTimeCase{"05:30", QTime(5, 30), true, false},
                                           StopTimeCase{"23:59:30", QTime(23, 59, 30), true, false},
                                           StopTimeCase{"25:00", QTime(), true, true},
                                           StopTimeCase{"soon", QTime(), true, true}));

// Without [Counters] Date the production date is the manual clock's day, and that date is written
// back to VarFil during creation. The window then counts its day files as current.
TEST_F(MainWindowTest, AMissingProductionDateIsTodayAndIsStoredFirst) {
  VarFil("");
  Create();
  EXPECT_EQ(window->ProductionDate, QDate(2024, 1, 31));
  EXPECT_EQ(Read("Counters", "Date"), QStringLiteral("31.01.2024"));
  EXPECT_EQ(ProductionDayNumber, 45322);
  EXPECT_TRUE(window->DayFilesCurrent);
}

// An unparsable stored date gives the day before the clock's 31.01.2024, and the day files are
// then not current.
TEST_F(MainWindowTest, AStoredDateThatIsNoDateGivesYesterdayAndADemoDateFixesTheDay) {
  VarFil("", "[Counters]\r\nDate=soon\r\n");
  Create();
  EXPECT_EQ(window->ProductionDate, QDate(2024, 1, 30));
  EXPECT_FALSE(window->DayFilesCurrent);
  // Freed without a close, as in the tests above, so the second Create starts from the rewritten
  // VarFil.
  delete window;
  window = nullptr;

  // DemoDate alone in [Program] turns on demo mode and fixes the production date to 15.06.2023
  // whatever the clock says.
  VarFil("DemoDate=15.06.2023\r\n");
  Create();
  EXPECT_TRUE(window->DemoMode);
  EXPECT_EQ(window->ProductionDate, QDate(2023, 6, 15));
  EXPECT_FALSE(window->DayFilesCurrent);
}

// ------------------------------------------------------------------ production panel

TEST_F(MainWindowTest, ProductionIsAddedToThePanelAndStored) {
  // The panel text itself is the running total: AddProduction reads it, adds the amount and writes
  // it back.
  VarFil("");
  Create();
  auto* panel = window->findChild<QLabel*>(QStringLiteral("Produsert1"));
  panel->setText(QStringLiteral("100"));
  // 100 + 12.4 shows 112.4, while VarFil stores the rounded 112; the help context takes the
  // rounded amount 12 and the hint shows the first argument, 5.
  window->AddProduction(5, 12.4);
  EXPECT_EQ(window->ProductionText(), QStringLiteral("112.4"));
  EXPECT_EQ(Read("Program", "Production"), QStringLiteral("112"));
  EXPECT_EQ(window->ProductionHelpContext(), 12);
  EXPECT_EQ(window->ProductionHint(), QStringLiteral("5"));

  // Text that is no number counts as 0, so 2.5 is shown alone; rounding 2.5 half to even gives 2
  // in VarFil, and the help context goes from 12 to 14.
  panel->setText(QStringLiteral("n/a"));
  window->AddProduction(1, 2.5);
  EXPECT_EQ(window->ProductionText(), QStringLiteral("2.5"));
  EXPECT_EQ(Read("Program", "Production"), QStringLiteral("2")) << "halves to even";
  EXPECT_EQ(window->ProductionHelpContext(), 14);
  // ShowProduction only replaces the shown total; nothing is added.
  window->ShowProduction(7.25);
  EXPECT_EQ(window->ProductionText(), QStringLiteral("7.25"));

  // A total stored with a decimal comma, as the plant PC wrote it before, counts on.
  panel->setText(QStringLiteral("100,5"));
  // "100,5" is read as 100.5, so adding 2 shows 102.5 with a decimal point.
  window->AddProduction(1, 2);
  EXPECT_EQ(window->ProductionText(), QStringLiteral("102.5"));
}

// Guarded runs the lambda as a handler with the IO timer as sender; the thrown message and the
// sender's class name end up in one Error box.
TEST_F(MainWindowTest, AnExceptionThatEscapesAHandlerIsShownWithItsSender) {
  VarFil("");
  Create();
  window->Guarded(window->IOTimer(), [] { throw std::runtime_error("disk full"); });
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Unhandled exception: disk full Sender: QTimer"));
}

// A set-up window of another part of the program whose Save fails, with a refresh timer
// that fails too and a Close that works.
class FailingSetupWindow : public TBasisForm {
 public:
  // Each of the three connections shows a different case for the main window's handler: a button
  // slot that throws, a timer slot that throws a different exception type, and a button slot that
  // works.
  FailingSetupWindow() {
    setObjectName(QStringLiteral("FailingSetup"));
    save = new QPushButton(QStringLiteral("Save"), this);
    close = new QPushButton(QStringLiteral("Close"), this);
    close->move(0, 40);
    refresh = new QTimer(this);
    refresh->setSingleShot(true);
    connect(save, &QPushButton::clicked, this, [] { throw std::runtime_error("row 3 is no number"); });
    connect(close, &QPushButton::clicked, this, [this] { ++closes; });
    connect(refresh, &QTimer::timeout, this, [] { throw std::out_of_range("tunnel 4"); });
  }
  QPushButton* save;
  QPushButton* close;
  QTimer* refresh;
  int closes = 0;
};

// The main window only has to exist, not be shown, for its handler to catch exceptions thrown in
// another window's slots.
TEST_F(MainWindowTest, AnExceptionInAnyWindowIsShownByTheOneHandlerAndTheProgramGoesOn) {
  VarFil("");
  Create();
  FailingSetupWindow other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  QTest::mouseClick(other.save, Qt::LeftButton);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Error"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Unhandled exception: row 3 is no number Sender: QPushButton"));

  // A zero single shot fires only from the event loop, so the test waits for the second box rather
  // than checking it at once.
  other.refresh->start(0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return boxes.Boxes().size() == 2; }, 5000));
  EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Unhandled exception: tunnel 4 Sender: QTimer"));
  // The working Close button still counts after two exceptions in the same window, and no program
  // end was asked for.
  QTest::mouseClick(other.close, Qt::LeftButton);
  EXPECT_EQ(other.closes, 1) << "the failing window goes on";
  EXPECT_EQ(ends, 0) << "and so does the program";
  // While the main window lives an exception goes to a box, so the runtime error file for 2024 is
  // not created.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/RuntimeError2024.txt"))) << "shown, not only written";

  // Once the main window is gone its handler is too.
  delete window;
  // The pointer is cleared so the fixture's close skips the freed window; with it gone, the next
  // exception gets no box and only a line in the runtime errors file, with the sender's class and
  // the message.
  window = nullptr;
  QTest::mouseClick(other.save, Qt::LeftButton);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains(";QPushButton;row 3 is no number"));
}

// Showbigbuttons with one tunnel gives a big button named StoreKnapper1, whose click calls the
// tunnel table hook, here one that throws.
TEST_F(MainWindowTest, AFailingTunnelTableBehindABigButtonIsShownByTheExceptionHandler) {
  VarFil("Showbigbuttons=True\r\nNumberOfTunnels=1\r\n");
  TunnelDosing().ShowTunnelTable = [](bool, int) { throw std::runtime_error("no table"); };
  Create();
  auto* button = window->findChild<QPushButton*>(QStringLiteral("StoreKnapper1"));
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // Only the start of the text is fixed, as the sender's class behind a big button is left open
  // here.
  EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Unhandled exception: no table Sender: ")))
      << boxes.Boxes()[0].text.toStdString();
}

// A plant thread's message line and production, marshalled to the window.
class ReportingThread : public TMCU {
 public:
  // A TMCU that writes one event line and adds 30 to the production from its own thread, then
  // ends.
  ReportingThread() : TMCU(0, QStringLiteral("Extractor1")) {}
  void SaveState() override {}

 protected:
  void Execute() override {
    // The message is expected in the errors list as "0:Dosing time-out", the text with a "0:"
    // prefix.
    WriteEventLine(true, 1, 255, 0, QStringLiteral("Dosing time-out"), QString());
    AddProduction(2, 30);
  }
};

TEST_F(MainWindowTest, AThreadsMessageLinesAndProductionReachTheWindow) {
  VarFil("");
  Create();
  ReportingThread thread;
  thread.start();
  // qWaitFor keeps the event loop turning while the thread runs, so the calls it hands to the
  // window can run; wait() then only joins a thread that has already finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isFinished(); }, 5000));
  thread.wait();
  EXPECT_EQ(Messages(window->ErrorsGrid()).last(), QStringLiteral("0:Dosing time-out"));
  // The panel started empty, so the total shown is the 30 added by the thread.
  EXPECT_EQ(window->ProductionText(), QStringLiteral("30"));
}

// ------------------------------------------------------------------ start against a plant

TEST_F(MainWindowTest, NoUsableLineLeavesTheWindowOpenForSetUpWork) {
  // With both the MCU and the Micro line at 0 no line opens; AlarmCom=5 is set but AlarmComPort
  // stays 0.
  VarFil("McuCom=0\r\nMicroCom=0\r\nAlarmCom=5\r\nProjectname=Plant\r\n");
  StandInThreads();
  Show();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("COM-port error !"));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->IOTimer()->isActive());
  EXPECT_TRUE(log.Tags().empty()) << "no thread without a line";
  EXPECT_EQ(AlarmComPort, 0);
  // With no stored widths the message column takes what the window's width leaves after the time
  // and machine columns and 36 pixels more, already at the first showing.
  for (TStringGridEvAl* grid : {window->EventsGrid(), window->ErrorsGrid()})
    EXPECT_EQ(grid->ColWidths(2), window->width() - grid->ColWidths(0) - grid->ColWidths(1) - 36)
        << "the message column fills the window at once";
  // A short wait shows the failed start does not end the program by itself, unlike the startup
  // error below.
  QTest::qWait(50);
  EXPECT_EQ(ends, 0);

  // The user's close ends the program normally, marks the run inactive and stores the first
  // column's width in melbzovc.ini under events1.
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends == 1; }, 5000));
  EXPECT_EQ(exitCode, kExitNormal);
  EXPECT_EQ(Read("Program", "Active"), QStringLiteral("False"));
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("Program"), QStringLiteral("events1"), QString()),
            QString::number(window->EventsGrid()->ColWidths(0)))
      << "the close keeps the layout";
}

// The stored window place and size are read at the first showing and written back by the close; a
// frame added on each round trip would shift them every start.
TEST_F(MainWindowTest, TheWindowComesBackWhereItWasClosed) {
  VarFil("");
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"),
                 "[Program]\r\nZovMCUControlTop=50\r\nZovMCUControlLeft=60\r\nZovMCUControlWidth=900\r\n"
                 "ZovMCUControlHeight=700\r\n");
  Show();
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends == 1; }, 5000));
  auto layout = [](const char* key) {
    return ReadIni(QStringLiteral("melbzovc"), QStringLiteral("Program"), QLatin1String(key), QString());
  };
  EXPECT_EQ(layout("ZovMCUControlTop"), QStringLiteral("50")) << "a window frame must not move it at every start";
  EXPECT_EQ(layout("ZovMCUControlLeft"), QStringLiteral("60"));
  EXPECT_EQ(layout("ZovMCUControlWidth"), QStringLiteral("900"));
  EXPECT_EQ(layout("ZovMCUControlHeight"), QStringLiteral("700"));
}

// DBaseFontSize.
class ListColumnsTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

// The font size comes from DBaseFontSize; each size must give columns and rows wide and tall
// enough for their texts.
TEST_P(ListColumnsTest, WithoutStoredWidthsTheListsShowTheirTimesAndHeadingsWhole) {
  VarFil("DBaseFontSize=" + QByteArray::number(GetParam()) + "\r\n");
  Show();
  // A message line in the form "machine;?;time;text" puts M41 in the machine column and 17:06:25
  // in the time column.
  window->AddMessageLine(false, QStringLiteral("M41;0;17:06:25;28:Start"));
  for (TStringGridEvAl* grid : {window->EventsGrid(), window->ErrorsGrid()}) {
    const QFontMetrics metrics(grid->font());
    EXPECT_EQ(grid->font().pointSize(), GetParam());
    // A cell's text stands 2 pixels in; the grid line takes the column's last pixel.
    auto shown = [grid](int col) { return grid->ColWidths(col) - 1 - 2; };
    for (const char* text : {"17:06:25", "23:59:58", "Time"})
      EXPECT_GE(shown(0), metrics.horizontalAdvance(QLatin1String(text))) << text << " in " << grid->objectName().toStdString();
    for (const char* text : {"Machine", "M41"})
      EXPECT_GE(shown(1), metrics.horizontalAdvance(QLatin1String(text))) << text << " in " << grid->objectName().toStdString();
    // Floors that hold whatever the font: 55 and 25 pixels for the two columns and 16 for each
    // row.
    EXPECT_GE(grid->ColWidths(0), 55);
    EXPECT_GE(grid->ColWidths(1), 25);
    // Nor are the descenders cut at the foot of a row: the text's top stands 2 pixels down.
    for (int row = 0; row < grid->RowCount(); ++row) {
      // The same arithmetic for heights: the grid line and the 2-pixel top margin come off each
      // row before the font's height must fit.
      EXPECT_GE(grid->RowHeights(row) - 1 - 2, metrics.height()) << grid->objectName().toStdString() << " " << row;
      EXPECT_GE(grid->RowHeights(row), 16);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FontSizes, ListColumnsTest, ::testing::Values(8, 10, 14));

TEST_F(MainWindowTest, StoredColumnWidthsAreTheUsersAndStayAsStored) {
  // A stored width wins even when the font, at 14 points, would need more; only the columns
  // without a stored width are sized to their text.
  VarFil("DBaseFontSize=14\r\n");
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[Program]\r\nevents1=40\r\nErrors2=30\r\n");
  Show();
  EXPECT_EQ(window->EventsGrid()->ColWidths(0), 40);
  EXPECT_EQ(window->ErrorsGrid()->ColWidths(1), 30);
  EXPECT_GT(window->EventsGrid()->ColWidths(1), 30) << "the widths not stored still fit";
}

TEST_F(MainWindowTest, LinesWithoutAnyPlantThreadGiveTheStartupErrorAndACloseThatStopsEveryThread) {
  // The MCU line opens with one card, but no washer is configured, so no slot thread exists.
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\n");
  Cards();
  StandInThreads();
  Show();
  // The same caption serves as the window title and as the text of the one startup error box.
  const QString caption = QStringLiteral("Fatal Error COM-port error !!");
  EXPECT_EQ(window->windowTitle(), caption);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Startup error"));
  EXPECT_EQ(boxes.Boxes()[0].text, caption);
  // The supervision and FTP threads are made, in that order, before the start gives up.
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Trobbel", "Ftp"}));
  EXPECT_FALSE(AnyContains(Messages(window->EventsGrid()), QStringLiteral("28:"))) << "a failed start is no start";

  // The close stops the supervision and FTP threads as well and ends only when both ended.
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends == 1; }, 10000));
  EXPECT_FALSE(leftRunning);
  EXPECT_EQ(window->Threads().RunningThreadObjects(), 0);
  EXPECT_EQ(exitCode, kExitNormal);
  EXPECT_FALSE(window->isVisible());
  // The MCU line is closed by the end, so the next start can open it again.
  EXPECT_FALSE(ComLineOpen(kMcuPort));
}

TEST_F(MainWindowTest, AConfiguredPlantStartsAfterTheCardCheckAndStopsCleanly) {
  // Cards 1 to 3 of MCU1 and two MCU2 cards, answered on 17 and 18; fixed outputs are asked for on
  // cards 1 and 3 only.
  VarFil("McuCom=4\r\nNumberOfMCU1=3\r\nNumberOfMCU2=2\r\nWashExtractors=2\r\nNumberOfTunnels=0\r\n"
         "Projectname=Laundry\r\nPriority=2\r\n",
         "[MCU1]\r\nFixedOutput=5\r\n[MCU3]\r\nFixedOutput=7\r\n");
  // Card 3's firmware is older and card 17's newer than the program accepts; card 18's lies
  // between.
  Cards().Set(3, [](SimMcu12State& s) { s.firmware = 20040101; });
  Cards().Set(17, [](SimMcu12State& s) { s.firmware = 20990101; });
  Cards().Set(18, [](SimMcu12State& s) { s.firmware = 20051231; });
  // Card 2 never answers, so it only gets the version request.
  sim->AnswerAddresses({1, 3, 17, 18});
  StandInThreads();
  Show();

  // The version of every configured card, each answering card's status right after it.
  std::vector<std::pair<int, int>> exchanges;
  // Resent requests of one card and command are folded into one entry, so only the order of the
  // exchanges is compared.
  for (const SimRequest& r : sim->Requests()) {
    if (r.command != 0 && r.command != 15) continue;
    const std::pair<int, int> e{r.address, r.command};
    if (exchanges.empty() || exchanges.back() != e) exchanges.push_back(e);
  }
  EXPECT_EQ(exchanges, (std::vector<std::pair<int, int>>{
                           {1, 15}, {1, 0}, {2, 15}, {3, 15}, {3, 0}, {17, 15}, {17, 0}, {18, 15}, {18, 0}}));
  for (const SimRequest& r : sim->Requests())
    if (r.command == 0 && r.address != 3) {
      // (card 3's firmware is older than the selector byte)
      EXPECT_EQ(r.data, QByteArray(1, '\1')) << "the status is read with selector 1";
    }

  // The fixed outputs went on at start: output 5 of card 1 and output 7 of card 3; card 2
  // has none.
  std::vector<std::pair<int, QByteArray>> fixedOutputs;
  for (const SimRequest& r : sim->Requests())
    if (r.command == 3) fixedOutputs.emplace_back(r.address, r.data);
  // Command 3 carries the output number and 1, the value that switches it on.
  EXPECT_EQ(fixedOutputs, (std::vector<std::pair<int, QByteArray>>{{1, QByteArray("\x05\x01", 2)},
                                                                   {3, QByteArray("\x07\x01", 2)}}));

  // Card 1 keeps the simulator's own firmware date; the dates are stored in dd.MM.yyyy form, card
  // 2 as No Contact.
  EXPECT_EQ(Read("MCUVersion", "1"), QStringLiteral("15.03.2010"));
  EXPECT_EQ(Read("MCUVersion", "2"), QStringLiteral("No Contact"));
  EXPECT_EQ(Read("MCUVersion", "3"), QStringLiteral("01.01.2004"));
  EXPECT_EQ(Read("MCUVersion", "17"), QStringLiteral("01.01.2099"));
  const QStringList errors = Messages(window->ErrorsGrid());
  EXPECT_TRUE(AnyContains(errors, QStringLiteral("0: No contact. MCU-Ch(2)")));
  EXPECT_TRUE(AnyContains(errors, QStringLiteral("54: MCU-Ch(3) A newer software version")));
  EXPECT_TRUE(AnyContains(errors, QStringLiteral("84: MCU-Ch(17) 01.01.2099. MCU software and Zov-Control software")));
  EXPECT_FALSE(AnyContains(errors, QStringLiteral("MCU-Ch(18)"))) << "18 is neither too old nor too new";
  EXPECT_FALSE(AnyContains(errors, QStringLiteral("MCU-Ch(1)")));

  // The supervision thread gets the MCU port, 4, and the production date in dd.MM.yyyy form.
  EXPECT_EQ(trobbelArgs, QStringLiteral("4 31.01.2024"));
  // The two slot threads for the washers come after supervision and FTP, so four threads exist but
  // only the two washers count as live slot threads.
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Trobbel", "Ftp", "Maskin1", "Maskin2"}));
  EXPECT_EQ(window->Threads().SlotCount(), 2);
  EXPECT_EQ(window->Threads().LiveThreadCount(), 2);
  EXPECT_EQ(window->Threads().ThreadCount(), 4);
  EXPECT_TRUE(window->IOTimer()->isActive());
  EXPECT_TRUE(window->BlinkTimer()->isActive());
  EXPECT_TRUE(window->MinuttTimer()->isActive());
  EXPECT_TRUE(boxes.Boxes().empty());
  // The title does not take the Projectname Laundry; that name goes to the encode ini instead.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvane"));
  EXPECT_EQ(Read("Program", "Ver"), QStringLiteral("Quenmar V8"));
  const QStringList events = Messages(window->EventsGrid());
  ASSERT_FALSE(events.isEmpty());
  // Messages lists oldest first, so the start message is the newest entry of the events list;
  // Row(1) is that same newest row.
  EXPECT_EQ(events.last(), QStringLiteral("28:Start of Zov-Control"));
  EXPECT_EQ(window->EventsGrid()->Model().Row(1).machine, QStringLiteral("M3"));
  EXPECT_EQ(ReadIni(QStringLiteral("encode"), QStringLiteral("Program"), QStringLiteral("Projectname"), QString()),
            QStringLiteral("Laundry"));
  // While any slot thread runs the window stays, unlike the failed start above.
  EXPECT_EQ(ends, 0) << "slot threads run: the window stays";

  const int savedBefore = StandInThread::SaveCount();
  window->close();
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends == 1; }, 10000));
  EXPECT_FALSE(leftRunning);
  EXPECT_EQ(StandInThread::SaveCount() - savedBefore, 4) << "every ended thread saves its state";
  EXPECT_EQ(exitCode, kExitNormal);
  EXPECT_EQ(Read("Program", "Active"), QStringLiteral("False"));
  EXPECT_TRUE(Messages(window->EventsGrid()).last().startsWith(QStringLiteral("29:Stop of Zov-Control")));
  // The alarm file is named after the production date, 31.01.2024 in mmddyy form, with the line
  // number, and holds the start message.
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Alarm/013124_1.Txt")).contains(";28:Start of Zov-Control;"));
  EXPECT_FALSE(ComLineOpen(kMcuPort));
  // The outputs of every MCU card went off at the close, card by card (the silent card 2
  // asked again as every exchange is); the MCU2 cards are not sent this command.
  std::vector<int> resetCards;
  // Repeats of one card are folded as above, so the silent card 2 shows once.
  for (const SimRequest& r : sim->Requests())
    if (r.command == 10 && (resetCards.empty() || resetCards.back() != r.address)) resetCards.push_back(r.address);
  EXPECT_EQ(resetCards, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainWindowTest, AThreadThatWillNotEndIsLeftBehindWhenTheKillTimerGivesUp) {
  StandInThread* stubborn = StubbornWasherPlant();
  ASSERT_NE(stubborn, nullptr);
  window->close();
  // The close does not wait in place; it starts the kill timer and returns.
  EXPECT_TRUE(window->KillTimer()->isActive());
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->Threads().LiveThreadCount() == 1; }, 5000))
      << "supervision and FTP threads ended";
  EXPECT_EQ(ends, 0);
  // The timer's handler is called directly rather than waited for, and it ends the program with
  // the washer thread still running.
  window->KillTimerTimer();
  ASSERT_EQ(ends, 1);
  EXPECT_TRUE(leftRunning) << "the program ends without joining the thread that would not end";
  EXPECT_EQ(Read("Program", "Active"), QStringLiteral("False"));
  // Released here so the thread ends and the fixture's close can free the window without a running
  // thread.
  stubborn->Release();
  // All thread objects ended before the fixture closes.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->Threads().RunningThreadObjects() == 0; }, 5000));
}

TEST_F(MainWindowTest, AThreadsAlarmSwitchesTheRelayAndTheExternalBuzzerAndFlash) {
  // The external buzzer sits on relay 5 of MCU card 1 and the flash on relay 6; the alarm itself
  // comes from card 2.
  VarFil("McuCom=4\r\nNumberOfMCU1=2\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\nExternalAlarmBuzzerRelay=5\r\n"
         "ExternalAlarmBuzzerMCU=1\r\nExternalAlarmBlitzRelay=6\r\n");
  Cards();
  StandInThreads();
  Show();
  // Requests of the start are dropped so only the alarm's exchanges are compared.
  sim->ClearRequests();
  window->ActivateAlarmRelays(2, 22, 10);
  // The relay is kept per MCU card: card 2 now has relay 22, and the alarm stays on for 15 seconds
  // where 10 was passed.
  EXPECT_EQ(window->AlarmRelayByMcu[2], 22);
  EXPECT_EQ(window->AlarmOnSeconds, 15);
  std::vector<std::pair<int, int>> sent;  // address, command
  for (const SimRequest& r : sim->Requests()) sent.push_back({r.address, r.command});
  // Card 2 gets command 6 first, then card 1 command 6 and command 3, in that order.
  EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{2, 6}, {1, 6}, {1, 3}}));
  EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("AlarmReset"))->isEnabled());
}

TEST_F(MainWindowTest, AMicroPlantStartsItsCardThreadAndItsScreen) {
  // Only the Micro line, on port 5, is configured; the pseudo-terminal takes that port.
  VarFil("McuCom=0\r\nMicroCom=5\r\nZovMicro=1\r\nNumberOfMCU1=0\r\nNumberOfMCU2=0\r\n",
         "[ZovMicro]\r\nProjectname=Micro plant\r\n");
  pty.AssignToPort(5);
  StandInThreads();
  int microScreens = 0;
  MicroDosing().CreateMicroFilTread = [this] { return log.Make(QStringLiteral("MicroFil")); };
  MicroDosing().InitAndShowMicroForm = [&] { ++microScreens; };
  Show();
  // The Micro card thread is made after supervision and FTP, and it is the one live thread, so no
  // startup error follows.
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Trobbel", "Ftp", "MicroFil"}));
  EXPECT_EQ(microScreens, 1);
  EXPECT_EQ(window->Threads().LiveThreadCount(), 1);
  EXPECT_TRUE(boxes.Boxes().empty()) << "the Micro card thread runs: no startup error";
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvane"));
}

// A window of the program whose texts an administrator edits in place.
class OtherTranslatedForm : public TBasisForm {
 public:
  // The tag property 3 picks this label's entry in the form's section of the language file.
  OtherTranslatedForm() {
    setObjectName(QStringLiteral("OtherForm"));
    label = new QLabel(QStringLiteral("Pressure"), this);
    label->setProperty(kTagProperty, 3);
    label->resize(120, 20);
  }
  QLabel* label;
};

TEST_F(MainWindowTest, AnInPlaceEditOnAnotherWindowGoesToThatWindowsSection) {
  VarFil("");
  // Both sections hold a key 3, so the test can tell which form's section the edit reaches.
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[OtherForm]\r\n3=Trykk\r\n[ZovMCUControl]\r\n3=Fil\r\n");
  const QString languageBefore = LanguageFile;
  LanguageFile = LanguageDir + QStringLiteral("Norsk");
  // Admin access is forced on so a shift right-click opens the edit prompt.
  SetAdminAccessTest([] { return true; });
  Create();
  TAskForm ask;
  int prompts = 0;
  QString promptForm;
  // Answers the prompt as soon as it shows.
  struct Answerer : QObject {
    std::function<void()> onShow;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show) QTimer::singleShot(0, this, onShow);
      return false;
    }
  } answerer;
  answerer.onShow = [&] {
    ++prompts;
    ask.Answer->setText(QStringLiteral("Trykk (bar)"));
    ask.OK->click();
  };
  ask.installEventFilter(&answerer);
  OtherTranslatedForm other;
  TranslateForm(&other);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

  // Shift with the right button on the label is the in-place edit; the click lands inside the
  // label at (5, 5).
  QTest::mouseClick(other.label, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
  const QString file = LanguageFile + QStringLiteral(".ini");
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(other.label->text(), QStringLiteral("Trykk (bar)"));
  // The new text goes to the OtherForm section, named after the other window's object name.
  EXPECT_EQ(zov::IniFile::Read(file, QStringLiteral("OtherForm"), QStringLiteral("3"), QString()),
            QStringLiteral("Trykk (bar)"));
  EXPECT_EQ(zov::IniFile::Read(file, QStringLiteral("ZovMCUControl"), QStringLiteral("3"), QString()),
            QStringLiteral("Fil"))
      << "the main window's own entry of that number is left alone";
  // The activity watch sees the clicks of every window, as before.
  window->LastActivity = QDateTime();
  QTest::mouseClick(other.label, Qt::LeftButton);
  EXPECT_EQ(window->LastActivity, zov::Now());
  ask.removeEventFilter(&answerer);
  // The globals set above are put back for the tests that follow.
  SetAdminAccessTest({});
  LanguageFile = languageBefore;
}

TEST_F(MainWindowTest, ATunnelRestartAskedForDuringAnotherRestartIsKeptForALaterTick) {
  // Two tunnels, one card, no washers.
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\nNumberOfTunnels=2\r\n");
  Cards();
  StandInThreads();
  StandInThread* stubborn = nullptr;
  // Only the first thread of tunnel 1 is stubborn; its replacement and tunnel 2's threads end when
  // asked.
  TunnelDosing().CreateTunnel = [&](int n) {
    const bool first = n == 1 && !stubborn;
    StandInThread* thread = log.Make(QStringLiteral("Tunnel%1").arg(n), first);
    if (first) stubborn = thread;
    return thread;
  };
  Show();
  ASSERT_NE(stubborn, nullptr);
  // Tunnel 1's old thread keeps its restart waiting; meanwhile the timer ticks again with
  // a request for tunnel 2.
  QTimer::singleShot(0, window, [this] {
    TunnelRestartRequest = 2;
    window->IOTimerTimer();
  });
  TunnelRestartRequest = 1;
  window->IOTimerTimer();
  // The inner tick left the request for tunnel 2 in place, as a restart was in progress.
  EXPECT_EQ(TunnelRestartRequest, 2) << "the request waits for the restart in progress";
  // A tick with no restart in progress takes the waiting request and clears it.
  window->IOTimerTimer();
  EXPECT_EQ(TunnelRestartRequest, 0);
  // The manual clock runs the restart's wait out in no real time; a loaded machine may end
  // tunnel 2's old thread only after it, and then its replacement starts as it ends.
  EXPECT_TRUE(QTest::qWaitFor(
      [this] {
        const std::vector<QString> tags = log.Tags();
        return std::count(tags.begin(), tags.end(), QStringLiteral("Tunnel2")) == 2;
      },
      10000))
      << "tunnel 2 was restarted";
  // Released so tunnel 1's old thread ends and no restart is left pending for the fixture's close.
  stubborn->Release();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Threads().RestartingThreads(); }, 5000));
}

// The tunnel view as the tunnel subsystem builds it; it keeps the statuses shown in it.
class StandInTunnelView : public QuietTunnelView {
 public:
  // Keeps each status as "tunnel/kind text", e.g. "1/6 running".
  void ShowTunnelStatus(int tunnel, int kind, const QString& text) override {
    statuses << QStringLiteral("%1/%2 %3").arg(tunnel).arg(kind).arg(text);
  }

  QStringList statuses;
};

// A tunnel thread that shows its state in the tunnel view as soon as it runs.
class StatusShowingTunnelThread : public TMCU {
 public:
  explicit StatusShowingTunnelThread(int tunnel) : TMCU(0, QStringLiteral("Tunnel%1").arg(tunnel)), tunnel_(tunnel) {}
  void SaveState() override {}

 protected:
  void Execute() override {
    // The screen updates run through the thread's Synchronize, so the view is reached from the
    // window's thread.
    TScreenUpdates screen([this](std::function<void()> half) { return Synchronize(std::move(half)); });
    screen.ShowTunnelStatus(tunnel_, 6, QStringLiteral("running"));
    while (!IsTerminated()) QThread::msleep(2);
  }

 private:
  const int tunnel_;
};

class TunnelViewTest : public MainWindowTest {
 protected:
  // The views are owned by the fixture; the window only gets their pointers and hands them back to
  // FreeTunnelView, which records them.
  TunnelViewTest() {
    TunnelDosing().CreateTunnelView = [this] {
      views.push_back(std::make_unique<StandInTunnelView>());
      return views.back().get();
    };
    TunnelDosing().FreeTunnelView = [this](TGrafFormOps* view) { freed.push_back(view); };
  }
  // The window frees its view, which lives here.
  ~TunnelViewTest() override { CloseWindow(); }
  std::vector<std::unique_ptr<StandInTunnelView>> views;
  std::vector<TGrafFormOps*> freed;
};

TEST_F(TunnelViewTest, ThePlantsTunnelViewIsMadeAtTheFirstShowingBeforeTheTunnelThreadsShowIntoIt) {
  // Tunnel=True marks the view as open at the last close.
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\nNumberOfTunnels=1\r\nTunnel=True\r\n");
  Cards();
  StandInThreads();
  TGrafFormOps* viewAtThreadStart = nullptr;
  // Records the view the window holds at the moment the tunnel thread is made, before the thread
  // runs.
  TunnelDosing().CreateTunnel = [&](int n) {
    viewAtThreadStart = window->TunnelView();
    return new StatusShowingTunnelThread(n);
  };
  Show();
  ASSERT_EQ(views.size(), 1u) << "no restart needed for the view";
  EXPECT_EQ(window->TunnelView(), views[0].get());
  EXPECT_EQ(viewAtThreadStart, views[0].get());
  EXPECT_TRUE(views[0]->window.isVisible()) << "open at the last close: opened again";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !views[0]->statuses.isEmpty(); }, 5000));
  EXPECT_EQ(views[0]->statuses, QStringList{QStringLiteral("1/6 running")});

  // A restart of the tunnel's threads makes the view again.
  TunnelRestartRequest = 1;
  window->IOTimerTimer();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(freed, std::vector<TGrafFormOps*>{views[0].get()});
  EXPECT_EQ(window->TunnelView(), views[1].get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !views[1]->statuses.isEmpty(); }, 5000));
}

// The [Program] keys of one plant and how many tunnel views it should make.
struct TunnelViewCase {
  const char* program;
  size_t views;
};

class TunnelViewCases : public TunnelViewTest, public ::testing::WithParamInterface<TunnelViewCase> {};

TEST_P(TunnelViewCases, TheViewExistsExactlyWhenThePlantHasTunnels) {
  VarFil(GetParam().program);
  Cards();
  StandInThreads();
  Show();
  EXPECT_EQ(views.size(), GetParam().views);
  EXPECT_EQ(window->TunnelView() != nullptr, GetParam().views > 0);
  // Only a plant with slot threads can restart one; the restart must not make a view.
  if (window->Threads().SlotCount() > 0) {
    window->Threads().RestartThreads(1, 1);
    EXPECT_EQ(views.size(), GetParam().views) << "a washer's restart makes no view for a plant without tunnels";
  }
  if (!views.empty()) {
    // Without Tunnel=True the view stays hidden.
    EXPECT_FALSE(views[0]->window.isVisible()) << "not open at the last close";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plants, TunnelViewCases,
    ::testing::Values(
        // Lines that do not open leave the window for set-up work, the tunnel view included.
        TunnelViewCase{"McuCom=0\r\nMicroCom=0\r\nNumberOfTunnels=2\r\nWashExtractors=0\r\n", 1},
        TunnelViewCase{"McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\nNumberOfTunnels=0\r\n",
                       0}));

// A washer thread whose state cannot be saved when it ends.
class FailingSaveThread : public TMCU {
 public:
  // Runs until stopped; its state save throws on the way out.
  FailingSaveThread() : TMCU(0, QStringLiteral("Extractor1")) {}
  void SaveState() override { throw std::runtime_error("disk full"); }

 protected:
  void Execute() override {
    while (!IsTerminated()) QThread::msleep(2);
  }
};

TEST_F(MainWindowTest, AFailingStateSaveAtAThreadsEndIsShownAndTheEndGoesOn) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\n");
  Cards();
  QPointer<QThread> washer;
  // The QPointer follows the thread object in case the window deletes it.
  WasherDosing().CreateMaskin = [&](int) {
    washer = new FailingSaveThread;
    return washer.data();
  };
  Show();
  ASSERT_FALSE(washer.isNull());
  // The only slot thread is stopped from here; its end closes the window, and its failing save is
  // shown as well.
  washer->requestInterruption();
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends == 1; }, 5000)) << "the last slot thread's end closes the window";
  EXPECT_EQ(window->Threads().LiveThreadCount(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Error"));
  EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Unhandled exception: disk full Sender: ")))
      << boxes.Boxes()[0].text.toStdString();
}

TEST_F(MainWindowTest, ThreadsThatCannotBeCreatedLeaveTheStartToTheStartupError) {
  VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\n");
  Cards();
  Show();  // no washer threads are built in
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Fatal Error COM-port error !!"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return ends == 1; }, 10000));
}

// The redosing scan: a row for each washer its thread holds for a redosing decision, with
// the washer's first stored record; a record alone, or "RedoseringIBruk", gives none.
TEST_F(MainWindowTest, RedosingScanShowsOnlyTheWashersHeldForADecision) {
  // Collects each row as "entry/machine text"; reset buttons are ignored.
  class RecordingRedosingWindow : public TRedoseringsFormOps {
   public:
    void AddRedosingRow(int entry, int machine, const QString& text) override {
      rows << QStringLiteral("%1/%2 ").arg(entry).arg(machine) + text;
    }
    void AddResetButton(int, const QString&) override {}
    QStringList rows;
  } redosing;
  // Extractor1 has a record and RedoseringIBruk, Extractor2 two records, of which Redosing5 comes
  // first.
  VarFil("", "[Extractor1]\r\nRedoseringIBruk=True\r\nRedosing2=a;b;c3;d4\r\n"
             "[Extractor2]\r\nName=Big one\r\nRedosing5=a;b;c;d\r\nRedosing7=x;y;z;w\r\n");
  Create();
  // The counts are set after Create, so the scan sees exactly two washers and no tunnels.
  NumberOfWashers = 2;
  NumberOfTunnels = 0;
  TunnelDosing().RedosingWindow = [&redosing]() -> TRedoseringsFormOps* { return &redosing; };
  // Washer 1's state 0 means no decision is held for it, whatever its records; washer 2's state 1
  // makes it the one row.
  WasherRedosingState[1] = 0;
  WasherRedosingState[2] = 1;
  window->LoadRedosingRequests();
  // The shared state and hook are put back, so tests that follow start clean.
  WasherRedosingState[2] = 0;
  TunnelDosing().RedosingWindow = nullptr;
  EXPECT_EQ(redosing.rows, QStringList{QStringLiteral("2/2 2;Big one;3;d;5;6;7;c;;;;;;;;;;;;;;")});
}

}  // namespace
