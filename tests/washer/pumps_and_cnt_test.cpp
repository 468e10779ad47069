// The pumps and counters window offscreen, on real settings files, following runs of a
// simulated MCU card on a pty; its one-second poll is called by the tests.
#include "washer/pumps_and_cnt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/mcu_frame.h"
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/qt_print.h"
#include "tests/support/waiting.h"
#include "washer/washer_services.h"

namespace {

using zov::test::SimMcu12State;
using zov::test::SimRequest;

// Two washers and one tunnel; the window last showed washer 2, tunnel group 2.
const QByteArray kPumpsVarFil =
    "[Program]\r\nPumpCntMachineNu=2\r\nPumpCntMachineGroup=2\r\n"
    "[Extractor1]\r\nName=W-One\r\n[Extractor2]\r\nName=W-Two\r\n[Tunnel1]\r\nName=CBW North\r\n";

// Eleven ';'-separated fields, one per grid column; an unchanged line is stored cell by cell, so
// the same constant doubles as the expected row.
const QString kAlkaliLine = QStringLiteral("Alkali;2;400;-;50;50;100;-;-;1;3");

class PumpsWindowTest : public zov::test::Mcu12Test {
 protected:
  // The plant globals are set before the window is built, so the window made here sees two
  // washers, one tunnel and no administrator rights.
  PumpsWindowTest() : Mcu12Test(kPumpsVarFil) {
    ResetMcuAnswered();
    Firmware(1, 20100315);
    NumberOfWashers = 2;
    NumberOfTunnels = 1;
    AdminAccess = false;
    window_ = std::make_unique<TPumpsAndCnt>();
  }
  // The window is destroyed first, while this test's globals still hold, and only then are the
  // globals and the MCU answer record put back to zero for the next test.
  ~PumpsWindowTest() override {
    window_.reset();
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    AdminAccess = false;
    ResetMcuAnswered();
  }

  // Reports only reach a shown window (a closed one takes nothing), so most tests start here.
  TPumpsAndCnt& Shown() {
    window_->show();
    return *window_;
  }
  // Arguments go to ShowPumpRun in the order machine, 1, 2, run, group, calculated, line, counted,
  // pie. The fixed 1 and 2 are why a counted run's poll asks card 1 for counter 2. pie is narrowed
  // to one byte.
  void Report(int machine, int run, const QString& line, int group = 0, int counted = 0, int pie = 0,
              int calculated = 50) {
    window_->ShowPumpRun(machine, 1, 2, run, group, calculated, line, counted, static_cast<std::uint8_t>(pie));
  }
  // The data rows, each as its cells joined by ';'.
  QStringList Rows() const {
    QStringList rows;
    const TStringGridDraw& grid = *window_->Grid;
    // Starts at row 1 because row 0 holds the headings; empty cells still add their ';', so a
    // padded row reads like "Air;-;;;;;;;;;".
    for (int r = 1; r < grid.RowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < grid.ColCount(); ++c) cells << grid.Cells(c, r);
      rows << cells.join(QLatin1Char(';'));
    }
    return rows;
  }
  // Column col of row 1, which always holds the newest run.
  QString Cell(int col) const { return window_->Grid->Cells(col, 1); }
  // Keeps only command 5 requests, the counter status reads a counted run's poll sends.
  std::vector<SimRequest> StatusReads() const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == 5) out.push_back(r);
    return out;
  }
  // Reads a [Program] key, giving "?" when the key is absent so a test can tell a missing key from
  // an empty one.
  QString Setting(const char* file, const char* key) const {
    return ReadIni(QLatin1String(file), QStringLiteral("Program"), QLatin1String(key), QStringLiteral("?"));
  }

  // Held by pointer so a test can replace the window and check that a new one restores what the
  // old one saved.
  std::unique_ptr<TPumpsAndCnt> window_;
};

// The window starts on machine 2 because the settings say PumpCntMachineNu=2; the report for
// machine 1 is dropped.
TEST_F(PumpsWindowTest, ReportsForAnotherMachineOrAnotherTunnelGroupChangeNothing) {
  TPumpsAndCnt& window = Shown();
  ASSERT_EQ(window.ShownMachine(), 2);
  Report(1, 1, kAlkaliLine);
  EXPECT_TRUE(Rows().isEmpty());
  Report(2, 1, kAlkaliLine);
  EXPECT_EQ(Rows(), QStringList{kAlkaliLine});

  // The tunnel, group 2 chosen: group 1 is another group's run, group 0 is every group's.
  window.TunnelClick();
  // Machine 3 is the tunnel: the two washers come first, then the one tunnel. The group comes back
  // as the saved 2.
  ASSERT_EQ(window.ShownMachine(), 3);
  EXPECT_EQ(window.Group->value(), 2);
  // Group 1 is another group's run, and machine 2 is no longer shown, so neither report adds a
  // row.
  Report(3, 1, kAlkaliLine, 1);
  Report(2, 2, kAlkaliLine);
  EXPECT_TRUE(Rows().isEmpty());
  Report(3, 2, QStringLiteral("Water;1"), 2);
  Report(3, 3, QStringLiteral("Air;-"), 0);
  // The newest run sits on top, so Air, reported last, comes before Water; each short line is
  // padded to eleven cells.
  EXPECT_EQ(Rows(), (QStringList{"Air;-;;;;;;;;;", "Water;1;;;;;;;;;"}));

  // A closed window takes nothing.
  window.close();
  Report(3, 4, kAlkaliLine, 2);
  window.show();
  EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(PumpsWindowTest, ANewRunMovesTheOthersDownAndTheSameRunRewritesRowOne) {
  Shown();
  // Row 1 after each report, then the rows.
  struct Case {
    int run;
    const char* line;
    QStringList rows;
  };
  // A new run number inserts at row 1 and pushes older rows down. A repeated run number overwrites
  // row 1. Run 0 drops every earlier row and then behaves as a repeated run.
  const Case cases[] = {
      {4, "Alkali;2;400;-;50;50;100;-;-;1;3", {"Alkali;2;400;-;50;50;100;-;-;1;3"}},
      {4, "Alkali;2;400;120;60;50;100;-;-;1;3", {"Alkali;2;400;120;60;50;100;-;-;1;3"}},
      {5, "Final Water;1;-;-;30;300;-;-;-;1;7", {"Final Water;1;-;-;30;300;-;-;-;1;7", "Alkali;2;400;120;60;50;100;-;-;1;3"}},
      {6, "Air;-;-;-;10;10;-;-;-;1;8",
       {"Air;-;-;-;10;10;-;-;-;1;8", "Final Water;1;-;-;30;300;-;-;-;1;7", "Alkali;2;400;120;60;50;100;-;-;1;3"}},
      // Run number 0 keeps one data row.
      {0, "Pre water;1;20;-;20;200;-;-;-;1;7", {"Pre water;1;20;-;20;200;-;-;-;1;7"}},
      {0, "Pre water;1;20;5;20;200;-;-;-;1;7", {"Pre water;1;20;5;20;200;-;-;-;1;7"}},
      {7, "Sour;3;300;-;40;40;80;-;-;1;4", {"Sour;3;300;-;40;40;80;-;-;1;4", "Pre water;1;20;5;20;200;-;-;-;1;7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Report(2, c.run, QString::fromLatin1(c.line));
    EXPECT_EQ(Rows(), c.rows);
    // The heading row stays the only fixed row however many data rows are added.
    EXPECT_EQ(window_->Grid->FixedRows(), 1);
  }
  // The poll follows runs above 0 only.
  EXPECT_TRUE(window_->LesPumpeStatusTimer->isActive());
  Report(2, 0, kAlkaliLine);
  EXPECT_FALSE(window_->LesPumpeStatusTimer->isActive());
}

TEST_F(PumpsWindowTest, ALineOfMoreThanElevenFieldsFillsTheElevenColumns) {
  Shown();
  // Fields past the eleventh are dropped, and the grid keeps eleven columns.
  Report(2, 1, QStringLiteral("Alkali;2;400;-;50;50;100;-;-;1;3;extra;more"));
  EXPECT_EQ(Rows(), QStringList{kAlkaliLine});
  EXPECT_EQ(window_->Grid->ColCount(), 11);
  // A shorter line fills what it has; an empty line only the first cell.
  Report(2, 2, QStringLiteral("Air;-;-"));
  Report(2, 3, QString());
  // An empty line still takes a row of eleven empty cells (ten ';'), and it goes on top as the
  // newest run.
  EXPECT_EQ(Rows(), (QStringList{";;;;;;;;;;", "Air;-;-;;;;;;;;", kAlkaliLine}));
}

TEST_F(PumpsWindowTest, ACountedRunOf120PulsesIn60TenthsShowsItsRateItsPercentAndARedPie) {
  // Counter 2 of card 1 will answer 120 pulses and 60 tenths of a second.
  SetCard(1, [](SimMcu12State& s) {
    s.pumps[2].count = 120;
    s.pumps[2].time = 60;
  });
  // Written before the window is shown, so the pie box is visible from the start.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("PumpPieChart"), QStringLiteral("True"));
  TPumpsAndCnt& window = Shown();
  EXPECT_FALSE(window.ScrollBox->isHidden());
  // counted=1 and pie=1 with a calculated time of 50, so the run is polled on the card and gets a
  // gauge.
  Report(2, 1, kAlkaliLine, 0, 1, 1, 50);
  ASSERT_EQ(window.GaugeCount(), 1);
  // The poll is called directly instead of waiting for its one-second timer.
  window.LesPumpeStatusTimerTimer();

  // Command 5 for counter 2 of card 1.
  const auto reads = StatusReads();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].address, 1);
  EXPECT_EQ(reads[0].data, zov::test::Bytes({2}));
  // The card's answer fills Pulses with 120 and Run.Tim with 60. Hz/Sec is 120 pulses / 6 s = 20.
  // Percent is 60 / 50 × 100 = 120.0.
  EXPECT_EQ(Rows(), QStringList{"Alkali;2;400;120;60;50;100;20;120.0;1;3"});

  TPumpeGauge* gauge = window.NewestGauge();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->objectName(), QStringLiteral("Gauge1"));
  EXPECT_EQ(gauge->Caption(), QStringLiteral("Alkali"));
  EXPECT_EQ(gauge->toolTip(), QStringLiteral("Alkali"));
  // 120 % is past 100, so the pie switches to red on lime and shows the 20 above 100.
  EXPECT_EQ(gauge->Gauge->Progress, 20);
  EXPECT_EQ(gauge->Gauge->ForeColor, QColor(255, 0, 0));
  EXPECT_EQ(gauge->Gauge->BackColor, QColor(0, 255, 0));

  // The bar: green to the calculated 50, red from there to the run's 60, white up to the
  // maximum 100, the black line at 50.
  EXPECT_FALSE(window.GaugePanel->isHidden());
  // The status text is the product, the run time and the calculated time.
  EXPECT_EQ(window.StatusPanel->text(), QStringLiteral(" [(Alkali) (60) (50)]"));
  ASSERT_TRUE(window.Bar()->Drawable());
  // Bar() hands out a const pointer, and grab() is non-const, hence the cast. Samples are taken at
  // mid-height: 25 % of the width is under the calculated 50 (green), 55 % lies between 50 and 60
  // (red), 80 % lies between 60 and the maximum 100 (white), and the line sits at exactly half
  // (black).
  const QImage bar = const_cast<TPumpBar*>(window.Bar())->grab().toImage();
  const int w = bar.width();
  const int y = bar.height() / 2;
  EXPECT_EQ(QColor(bar.pixel(w / 4, y)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(bar.pixel(w * 55 / 100, y)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(bar.pixel(w * 80 / 100, y)), QColor(Qt::white));
  EXPECT_EQ(QColor(bar.pixel(static_cast<int>(std::nearbyint(w * 0.5)), y)), QColor(Qt::black));
}

TEST_F(PumpsWindowTest, ThePieShowsUpTo100PercentInLimeOnWhiteAndIsHeldTo200) {
  TPumpeGauge gauge;
  struct Case {
    double percent;
    int progress;
    QColor fore, back;
  };
  const QColor lime(0, 255, 0), red(255, 0, 0), white(Qt::white);
  // Up to 100 the progress is the percent, held at 0 below, in lime on white. Above 100 it is the
  // percent minus 100 in red on lime, held at 100. So 100.4 turns red while its 0.4 shows as 0,
  // and 350 shows as 100.
  for (const Case& c : {Case{-5, 0, lime, white}, Case{0, 0, lime, white}, Case{40, 40, lime, white},
                        Case{100, 100, lime, white}, Case{100.4, 0, red, lime}, Case{150, 50, red, lime},
                        Case{200, 100, red, lime}, Case{350, 100, red, lime}}) {
    SCOPED_TRACE(c.percent);
    gauge.SetValue(c.percent);
    EXPECT_EQ(gauge.Gauge->Progress, c.progress);
    EXPECT_EQ(gauge.Gauge->ForeColor, c.fore);
    EXPECT_EQ(gauge.Gauge->BackColor, c.back);
    EXPECT_EQ(gauge.Gauge->MaxValue, 100);
  }
}

TEST_F(PumpsWindowTest, TheBarIsDrawnOnlyForTimesThatFit) {
  TPumpBar bar;
  struct Case {
    double r, c, x;
    bool drawn;
  };
  // Drawable needs the run time not negative, the calculated time above 0 and not above the
  // maximum. A maximum of 0 fails, and a run time past the calculated one (60 over 50) is still
  // drawn.
  for (const Case& c : {Case{10, 50, 100, true}, Case{0, 50, 100, true}, Case{60, 50, 50, true},
                        Case{10, 50, 0, false}, Case{-1, 50, 100, false}, Case{10, 0, 100, false},
                        Case{10, 120, 100, false}}) {
    bar.SetTimes(c.r, c.c, c.x);
    EXPECT_EQ(bar.Drawable(), c.drawn) << c.r << " " << c.c << " " << c.x;
  }
}

TEST_F(PumpsWindowTest, ATimedRunCountsItsSecondsUpToTheCalculatedValueWithoutAskingTheCard) {
  Shown();
  // counted=0 makes this a timed run: the poll counts seconds itself and never asks the card.
  Report(2, 1, QStringLiteral("Air;-;-;-;3;3;-;-;-;1;8"), 0, 0, 0, 3);
  for (int s = 0; s < 5; ++s) window_->LesPumpeStatusTimerTimer();
  // Five polls leave Run.Tim at the calculated 3, not 5, and Pulses reads 0.
  EXPECT_EQ(Rows(), QStringList{"Air;-;-;0;3;3;-;-;-;1;8"});
  EXPECT_TRUE(window_->GaugePanel->isHidden());
  EXPECT_EQ(window_->StatusPanel->text(), QStringLiteral(" [(Air) (3) (3)]"));
  EXPECT_TRUE(StatusReads().empty());
  // The same run reported again starts its count again.
  Report(2, 1, QStringLiteral("Air;-;-;-;-;3;-;-;-;1;8"), 0, 0, 0, 3);
  window_->LesPumpeStatusTimerTimer();
  EXPECT_EQ(Cell(4), QStringLiteral("1"));
}

TEST_F(PumpsWindowTest, TheTwentySecondPieGaugeClearsTheGaugeBoxBeforeItIsAdded) {
  Shown();
  // Each counted pie run adds a gauge named after the count, up to Gauge21.
  for (int run = 1; run <= 21; ++run) Report(2, run, kAlkaliLine, 0, 1, 1);
  EXPECT_EQ(window_->GaugeCount(), 21);
  EXPECT_EQ(window_->NewestGauge()->objectName(), QStringLiteral("Gauge21"));
  EXPECT_EQ(window_->GaugeBox->findChildren<TPumpeGauge*>().size(), 21);
  // The 22nd pie run first empties the gauge box, so the new gauge is again Gauge1 and is the only
  // child.
  Report(2, 22, kAlkaliLine, 0, 1, 1);
  EXPECT_EQ(window_->GaugeCount(), 1);
  EXPECT_EQ(window_->GaugeBox->findChildren<TPumpeGauge*>().size(), 1);
  EXPECT_EQ(window_->NewestGauge()->objectName(), QStringLiteral("Gauge1"));
  // No gauge for a run without the pie flag, nor for run 0, nor for a repeated run.
  Report(2, 23, kAlkaliLine, 0, 1, 0);
  Report(2, 0, kAlkaliLine, 0, 1, 1);
  Report(2, 24, kAlkaliLine, 0, 1, 1);
  Report(2, 24, kAlkaliLine, 0, 1, 1);
  EXPECT_EQ(window_->GaugeCount(), 2);
  EXPECT_EQ(Rows().size(), 2);
}

TEST_F(PumpsWindowTest, PreviousNextAndTunnelStepThroughTheMachinesAndTheCloseKeepsTheChoice) {
  TPumpsAndCnt& window = Shown();
  struct Step {
    void (TPumpsAndCnt::*click)();
    int machine;
    const char* caption;
    bool previous, next, tunnel, group;
  };
  // The nullptr click checks the state as shown. Neste on the last machine and Forrige on the
  // first change nothing. The Tunnel button is disabled on the tunnel itself, and only there is
  // the group box enabled.
  const Step steps[] = {
      {nullptr, 2, "W-Two (2)", true, true, true, false},
      {&TPumpsAndCnt::NesteClick, 3, "CBW North (3)", true, false, false, true},
      {&TPumpsAndCnt::NesteClick, 3, "CBW North (3)", true, false, false, true},
      {&TPumpsAndCnt::ForrigeClick, 2, "W-Two (2)", true, true, true, false},
      {&TPumpsAndCnt::ForrigeClick, 1, "W-One (1)", false, true, true, false},
      {&TPumpsAndCnt::ForrigeClick, 1, "W-One (1)", false, true, true, false},
      {&TPumpsAndCnt::TunnelClick, 3, "CBW North (3)", true, false, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    if (s.click) (window.*s.click)();
    EXPECT_EQ(window.ShownMachine(), s.machine);
    EXPECT_EQ(window.windowTitle(), QLatin1String(s.caption));
    EXPECT_EQ(window.Forrige->isEnabled(), s.previous);
    EXPECT_EQ(window.Neste->isEnabled(), s.next);
    EXPECT_EQ(window.Tunnel->isEnabled(), s.tunnel);
    EXPECT_EQ(window.Group->isEnabled(), s.group);
    // Changing machine never stops the poll.
    EXPECT_TRUE(window.LesPumpeStatusTimer->isActive());
  }
  EXPECT_TRUE(window.Tunnel->isVisibleTo(&window));
  // Each show starts from the headings alone.
  Report(3, 1, kAlkaliLine, 2);
  window.ForrigeClick();
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(window.Grid->Cells(0, 0), QStringLiteral("Product"));
  EXPECT_EQ(window.Grid->Cells(7, 0), QStringLiteral("Hz/Sec"));
  EXPECT_EQ(window.Grid->Cells(8, 0), QStringLiteral("Percent"));
  EXPECT_EQ(window.Grid->Cells(10, 0), QStringLiteral("I/O"));

  // Closing saves the machine and group to VarFil, and the geometry and every column width to
  // melbzovc. Column 10, never resized, is saved at 50.
  window.Group->setValue(5);
  window.Grid->SetColWidths(3, 77);
  window.resize(640, 380);
  window.close();
  EXPECT_FALSE(window.Active());
  EXPECT_FALSE(window.LesPumpeStatusTimer->isActive());
  EXPECT_EQ(Setting("VarFil", "PumpCntMachineNu"), QStringLiteral("2"));
  EXPECT_EQ(Setting("VarFil", "PumpCntMachineGroup"), QStringLiteral("5"));
  EXPECT_EQ(Setting("melbzovc", "PumpsAndCntWidth"), QStringLiteral("640"));
  EXPECT_EQ(Setting("melbzovc", "PumpsAndCntHeight"), QStringLiteral("380"));
  EXPECT_NE(Setting("melbzovc", "PumpsAndCntTop"), QStringLiteral("?"));
  EXPECT_NE(Setting("melbzovc", "PumpsAndCntLeft"), QStringLiteral("?"));
  EXPECT_EQ(Setting("melbzovc", "PumpsAndCntColwidth3"), QStringLiteral("77"));
  EXPECT_EQ(Setting("melbzovc", "PumpsAndCntColwidth10"), QStringLiteral("50"));

  // A new window starts where the last one was left, with its widths.
  window_ = std::make_unique<TPumpsAndCnt>();
  Shown();
  EXPECT_EQ(window_->ShownMachine(), 2);
  EXPECT_EQ(window_->Group->value(), 5);
  EXPECT_EQ(window_->Grid->ColWidths(3), 77);
  EXPECT_EQ(window_->width(), 640);
}

TEST_F(PumpsWindowTest, OnlyAnAdministratorSizesTheColumnsAndAPlantWithoutTunnelsHasNoTunnelButton) {
  Shown();
  // Column sizing is off without administrator rights and is set on the next show once AdminAccess
  // is true.
  EXPECT_EQ(window_->Grid->Options() & goColSizing, 0u);
  window_->close();
  AdminAccess = true;
  window_->show();
  EXPECT_NE(window_->Grid->Options() & goColSizing, 0u);
  window_->close();

  NumberOfTunnels = 0;
  // With no tunnels the Tunnel button is hidden, and Neste is disabled because washer 2 is then
  // the last machine.
  window_ = std::make_unique<TPumpsAndCnt>();
  Shown();
  EXPECT_FALSE(window_->Tunnel->isVisibleTo(window_.get()));
  EXPECT_FALSE(window_->Neste->isEnabled());
}

TEST_F(PumpsWindowTest, ThePopupOffersResetAndCopyOnlyWithDataAndTogglesThePieBoxes) {
  TPumpsAndCnt& window = Shown();
  // With no data rows only the pie toggle is offered.
  window.PopupMenu1Popup();
  EXPECT_FALSE(window.Reset1->isVisible());
  EXPECT_FALSE(window.Kopieralt1->isVisible());
  EXPECT_TRUE(window.HidePieboxes1->isVisible());

  Report(2, 1, kAlkaliLine, 0, 1, 1);
  window.PopupMenu1Popup();
  EXPECT_TRUE(window.Reset1->isVisible());
  EXPECT_TRUE(window.Kopieralt1->isVisible());
  window.Kopieralt1Click();
  // Copy gives the headings and every row, tab-separated and ending in "\r\n", with '-' copied as
  // it stands.
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("Product\tCnt\tCal.Pulses\tPulses\tRun.Tim\tCalc.Tim\tMaxCalc.Tim\tHz/Sec\tPercent\tCh\tI/O\r\n"
                           "Alkali\t2\t400\t-\t50\t50\t100\t-\t-\t1\t3\r\n"));

  // Reset empties the rows and gauges but keeps the heading row.
  window.Reset1Click();
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(window.GaugeCount(), 0);
  EXPECT_EQ(window.Grid->Cells(0, 0), QStringLiteral("Product"));
  // The run reported before the reset starts a row again.
  Report(2, 1, kAlkaliLine, 0, 1, 1);
  EXPECT_EQ(Rows(), QStringList{kAlkaliLine});

  // The settings hold no PumpPieChart, so the pie box starts hidden; each toggle flips it and
  // writes True or False.
  EXPECT_TRUE(window.ScrollBox->isHidden());
  window.HidePieboxes1->trigger();
  EXPECT_FALSE(window.ScrollBox->isHidden());
  EXPECT_EQ(Setting("VarFil", "PumpPieChart"), QStringLiteral("True"));
  window.HidePieboxes1->trigger();
  EXPECT_TRUE(window.ScrollBox->isHidden());
  EXPECT_EQ(Setting("VarFil", "PumpPieChart"), QStringLiteral("False"));
}

TEST_F(PumpsWindowTest, TheMouseOverAColumnShowsItsExplanationAlone) {
  TPumpsAndCnt& window = Shown();
  Report(2, 1, kAlkaliLine);
  // Each hover is at the centre of row 1's cell in that column. The check starts at column 1, so
  // hovering column 0 must leave every explanation from column 1 on hidden.
  for (int col : {3, 8, 1, 0}) {
    SCOPED_TRACE(col);
    const QRect cell = window.Grid->CellRect(col, 1);
    window.GridMouseMove(cell.center().x(), cell.center().y());
    for (int c = 1; c < TPumpsAndCnt::kColumns; ++c) EXPECT_EQ(window.Explanations[c]->isVisibleTo(&window), c == col);
  }
  EXPECT_EQ(window.Explanations[7]->text(), QStringLiteral("The average pulses/second during the running period."));
}

TEST_F(PumpsWindowTest, AWorkerThreadsReportReachesTheWindowOfTheMenu) {
  // The window is registered and opened by class name through the menu, so the report has to find
  // it that way instead of through window_.
  RegisterWasherServices();
  RegisterForm(window_.get());
  ShowMenuWindow(QStringLiteral("TPumpsAndCnt"));
  EXPECT_TRUE(window_->isVisible());
  std::atomic<bool> done{false};
  // The report comes from another thread through TScreenUpdates, with the same argument order as
  // Report.
  std::thread worker([&] {
    TScreenUpdates screen;
    screen.ShowPumpRun(2, 1, 2, 9, 0, 50, kAlkaliLine, 1, 0);
    done = true;
  });
  EXPECT_TRUE(zov::test::SpinUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(Rows(), QStringList{kAlkaliLine});
  // The registrations are cleared before the fixture destroys window_, so later tests start
  // without this form.
  ClearNeighbourServices();
  ClearMenuWindows();
}

}  // namespace
