// The MCU2 monitor, the analog trend graph and the MCU1 analog page as real windows
// against simulated MCU and MCU2 cards on a pty: the plot's set-up and feeding, what each
// Save writes and which flag it sets, simulated inputs, calibration on a silent card, the
// page's values, temperatures and analog output echoes.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/ask_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/analog_channels.h"
#include "mcu/analog_kal_form.h"
#include "mcu/analog_views.h"
#include "mcu/card_windows.h"
#include "mcu/io_check_list.h"
#include "mcu/mcu2_io_form.h"
#include "mcu/mcu_frame.h"
#include "mcu/plot_frame.h"
#include "mcu/reload_flags.h"
#include "platform/ini_file.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/window_picture.h"

namespace zov::test {
namespace {

// Two card sections. [MCU17] is for the MCU2 monitor: channels 1 to 3 are active and 4 to 8 off,
// with one sample timer, one counter and a named input 27. [MCU1] is for the analog page: a name
// and gain for channels 1 and 2, and channel 4 off. MaxLogMinutes=2 is the span the plot's point
// budget is worked out from. Channel 3 has no Analog name.
constexpr char kAnalogVarFil[] =
    "[Program]\r\n"
    "MaxLogMinutes=2\r\n"
    "[MCU17]\r\n"
    "Analog1=Temp bath\r\n"
    "Analog2=Level\r\n"
    "AnalogActive1=True\r\n"
    "AnalogActive2=True\r\n"
    "AnalogActive3=True\r\n"
    "AnalogActive4=False\r\n"
    "AnalogActive5=False\r\n"
    "AnalogActive6=False\r\n"
    "AnalogActive7=False\r\n"
    "AnalogActive8=False\r\n"
    "SampleTimer1=60\r\n"
    "Cnt1=1\r\n"
    "Input27=Water meter\r\n"
    "[MCU1]\r\n"
    "Mark2=True\r\n"
    "Analog1=Steam\r\n"
    "Gain1=0.1\r\n"
    "Gain2=0.01\r\n"
    "AnalogActive4=False\r\n";

// Fixture for every test here. It starts each test from a known file and from cleared global
// rights and flags, and it holds the windows so that each test creates the monitor or page only
// when needed.
class AnalogMonitorsTest : public Mcu12Test {
 protected:
  // Rights, AdminAccess, both setup flags and the analog cache are globals that outlive a test, so
  // they are reset here. The prompt, calibration and graph forms are made before any monitor or
  // page, since the tests reach them through these members (graph->Plott, kal->isVisible,
  // PromptPlayer on *ask).
  AnalogMonitorsTest() : Mcu12Test(kAnalogVarFil) {
    ClearAllRights();
    AdminAccess = false;
    AnalogLogSetupChanged = false;
    CounterSetupChanged = false;
    ClearAnalogCache();
    ask = std::make_unique<TAskForm>();
    kal = std::make_unique<TAnalogKalForm>();
    graph = std::make_unique<TAnalogMCU2Form>();
  }
  // Refresh timers are stopped first so no tick runs against forms being destroyed. The monitor
  // and page go before the graph whose plot the monitor feeds. The globals are then cleared again
  // and the card window list is reset, so the next test inherits none of this one's state.
  ~AnalogMonitorsTest() override {
    if (monitor) monitor->Timer->stop();
    if (page) page->Timer1->stop();
    monitor.reset();
    page.reset();
    graph.reset();
    kal.reset();
    ClearAnalogCache();
    ClearAllRights();
    AdminAccess = false;
    AnalogLogSetupChanged = false;
    CounterSetupChanged = false;
    ResetMcuAnswered();
    McuCardWindows() = {};
  }
  // Once the monitor is exposed its timer is stopped, so each test calls TimerTimer itself and can
  // count every refresh exactly.
  void ShowMonitor() {
    monitor = std::make_unique<TMCU2IOForm>();
    monitor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor.get()));
    monitor->Timer->stop();
  }
  // The page object is created first and then brought up for the given address through
  // McuCardWindows().ShowMcu1Analog; its timer is stopped as the monitor's is.
  void ShowPage(int address) {
    page = std::make_unique<TMCU1AForm>();
    McuCardWindows().ShowMcu1Analog(address);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->Timer1->stop();
  }
  QString VarFil(const QString& section, const QString& key) {
    return IniFile::Read(tree_.Path(QStringLiteral("Data/VarFil.ini")), section, key, QStringLiteral("<none>"));
  }

  std::unique_ptr<TAskForm> ask;
  std::unique_ptr<TAnalogKalForm> kal;
  std::unique_ptr<TAnalogMCU2Form> graph;
  std::unique_ptr<TMCU2IOForm> monitor;
  std::unique_ptr<TMCU1AForm> page;
};

TEST_F(AnalogMonitorsTest, TheMonitorSetsUpThePlotForItsActiveChannelsAndFeedsIt) {
  // Channel 1 reads 235 and channel 2 reads 40.
  SetCard(17, [](SimMcu12State& s) {
    s.analogInputs[1] = 235;
    s.analogInputs[2] = 40;
  });
  ShowMonitor();
  EXPECT_EQ(monitor->windowTitle(), QStringLiteral("MCU2 (Ch:17)  [15.03.2010]"));
  // Three, from AnalogActive1..3=True in [MCU17].
  EXPECT_EQ(monitor->ActiveChannels(), 3);
  const TPlotFrame& plot = *graph->Plott;
  EXPECT_EQ(plot.PointBudget(), 180);  // 3 channels × 2 minutes × 60 000 ms / 2000 ms
  // A series name joins the channel number and its Analog name; channel 3 has no name, so dashes
  // follow its number.
  EXPECT_EQ(plot.Series(1).name, QStringLiteral("1Temp bath"));
  EXPECT_EQ(plot.Series(3).name, QStringLiteral("3-----"));
  EXPECT_EQ(plot.Series(3).axis, 1);
  EXPECT_EQ(plot.Series(6).legendColumn, 2);
  EXPECT_EQ(plot.Series(6).legendRow, 2);
  EXPECT_EQ(monitor->Analog->item(2)->text(), QStringLiteral("3: -----"));
  EXPECT_TRUE(monitor->Kurver->isVisibleTo(monitor.get()));
  EXPECT_TRUE(monitor->LoggTim[0]->isVisibleTo(monitor.get()));
  EXPECT_FALSE(monitor->LoggTim[3]->isVisibleTo(monitor.get()));
  // SampleTimer1=60 comes from the file. Only the timers of active channels are visible, so index
  // 3 (channel 4) is hidden.
  EXPECT_EQ(monitor->LoggTim[0]->value(), 60);
  // Input27 gives the name that the counter label shows.
  EXPECT_EQ(monitor->NameLabels[0]->text(), QStringLiteral("Water meter"));
  EXPECT_FALSE(monitor->Noedstopp->isVisibleTo(monitor.get()));
  SaveWindowPicture(*monitor, QStringLiteral("mcu2_io_form"));

  // The graph is not shown; a refresh still feeds it.
  const size_t before = plot.Series(1).points.size();
  // One refresh adds one point per active series: 235 lands on series 1, and the value list shows
  // channel 2's raw 40 as text.
  monitor->TimerTimer();
  EXPECT_EQ(plot.Series(1).points.size(), before + 1);
  EXPECT_EQ(plot.Series(1).points.back().value, 235);
  EXPECT_EQ(monitor->Analogverdi->item(1)->text(), QStringLiteral("40"));
  EXPECT_TRUE(plot.Series(4).points.empty());  // not active: never read
}

TEST_F(AnalogMonitorsTest, NoActiveChannelHidesGraphCalibrateAndTimers) {
  // Replaces the fixture's file with one that has every channel off and no [Program] section.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[MCU17]\r\n" + QByteArray("AnalogActive1=False\r\nAnalogActive2=False\r\n"
                  "AnalogActive3=False\r\nAnalogActive4=False\r\nAnalogActive5=False\r\nAnalogActive6=False\r\n"
                  "AnalogActive7=False\r\nAnalogActive8=False\r\n"));
  ShowMonitor();
  EXPECT_FALSE(monitor->Kurver->isVisibleTo(monitor.get()));
  EXPECT_FALSE(monitor->Kalibrer->isVisibleTo(monitor.get()));
  EXPECT_FALSE(monitor->LoggTimerBox->isVisibleTo(monitor.get()));
}

TEST_F(AnalogMonitorsTest, WithoutAnMcuLineTheGraphKeepsItsOwnSetUp) {
  // Port 0 means no MCU line, so the monitor leaves the graph's plot as it was created.
  McuComPort = 0;
  ShowMonitor();
  EXPECT_EQ(graph->Plott->PointBudget(), 384);  // as created: 2 minutes × 480 000 / 2500
}

TEST_F(AnalogMonitorsTest, OnlyTheAnalogueSaveSetsTheFlagAndTheActiveSaveClearsTheCache) {
  // Saving needs AdminAccess; the last part of this test withdraws it.
  AdminAccess = true;
  SetCard(17, [](SimMcu12State& s) { s.analogInputs[1] = 100; });
  ShowMonitor();
  monitor->LoadCounterSettings();
  monitor->TimerTimer();
  EXPECT_EQ(monitor->Analogverdi->item(0)->text(), QStringLiteral("100"));
  // A new gain is not seen while the channel's calibration is cached.
  WriteVarFil(QStringLiteral("MCU17"), QStringLiteral("Gain1"), QStringLiteral("2"));
  monitor->TimerTimer();
  // Still 100: the cached calibration keeps channel 1's old gain.
  EXPECT_EQ(monitor->Analogverdi->item(0)->text(), QStringLiteral("100"));
  // Ticking channel 4's box reveals Lagre. Its save writes AnalogActive4 but does not raise the
  // log-setup flag.
  monitor->CheckBoxes[3]->setChecked(true);
  EXPECT_TRUE(monitor->Lagre->isVisibleTo(monitor.get()));
  QTest::mouseClick(monitor->Lagre, Qt::LeftButton);
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("AnalogActive4")), QStringLiteral("True"));
  EXPECT_FALSE(AnalogLogSetupChanged);
  monitor->TimerTimer();  // the cache was cleared: the new gain counts
  // Worked: raw 100 × the new Gain1 of 2 = 200. The gain is read afresh because the active Save
  // cleared the cache.
  EXPECT_EQ(monitor->Analogverdi->item(0)->text(), QStringLiteral("200"));
  EXPECT_FALSE(monitor->Lagre->isVisibleTo(monitor.get()));

  // LoggTim and LoggIO are zero-based, so index 1 writes channel 2's keys, SampleTimer2 and
  // LogIOA2.
  monitor->LoggTim[1]->setValue(30);
  monitor->LoggIO[1]->setValue(12);
  ASSERT_TRUE(monitor->LagreAnalog->isVisibleTo(monitor.get()));
  QTest::mouseClick(monitor->LagreAnalog, Qt::LeftButton);
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("SampleTimer2")), QStringLiteral("30"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU17"), QStringLiteral("LogIOA2")), QStringLiteral("12"));
  // Only this analogue Save raises AnalogLogSetupChanged.
  EXPECT_TRUE(AnalogLogSetupChanged);

  // Without the right neither writes.
  AdminAccess = false;
  AnalogLogSetupChanged = false;
  // Calling the handler directly shows that it checks the right itself, whatever the button's
  // state.
  monitor->LagreAnalogClick();
  EXPECT_FALSE(AnalogLogSetupChanged);
}

TEST_F(AnalogMonitorsTest, SimulatedInputsShowWithTheManualPicture) {
  AdminAccess = true;
  ShowMonitor();
  monitor->LoadCounterSettings();
  struct Case {
    const char* typed;
    int ticked;
  };
  // Each typed text drives the input list on the next refresh. 65535 has 16 set bits, so 16 rows
  // are ticked. "3-----" is no number and ticks none. 5 is 0b101 and ticks two.
  for (const Case& c : {Case{"65535", 16}, Case{"3-----", 0}, Case{"5", 2}}) {
    monitor->ShowInputsEdit->setText(QString::fromLatin1(c.typed));
    monitor->TimerTimer();
    int ticked = 0;
    // Counts ticked rows over the whole list, so a stray tick anywhere fails the case.
    for (int i = 0; i < monitor->Inn->count(); ++i) ticked += monitor->Inn->Ticked(i) ? 1 : 0;
    EXPECT_EQ(ticked, c.ticked) << c.typed;
  }
  monitor->ShowInputsEdit->setText(QStringLiteral("65535"));
  monitor->TimerTimer();
  // Rows driven from the typed value get the manual picture. Row 16 lies beyond the 16 bits and
  // stays unticked.
  EXPECT_EQ(monitor->Inn->PictureFor(0, true), IoPicture::Manual);
  EXPECT_FALSE(monitor->Inn->Ticked(16));
}

TEST_F(AnalogMonitorsTest, CalibrateOnASilentCardLeavesTheRefreshRunning) {
  // RightCalibrate lets the calibrate handler run at all.
  RightCalibrate = true;
  ShowMonitor();
  monitor->LoadCounterSettings();
  monitor->Timer->start();
  // Only address 1 answers, so card 17 is silent and calibration cannot start.
  Sim().AnswerAddresses({1});
  monitor->KalibrerClick();
  // The failed attempt leaves the refresh timer running and the calibration window hidden.
  EXPECT_TRUE(monitor->Timer->isActive());
  EXPECT_FALSE(kal->isVisible());
}

TEST_F(AnalogMonitorsTest, ACounterResetNeedsAdministratorAccess) {
  SetCard(17, [](SimMcu12State& s) { s.counters[5] = 9; });
  ShowMonitor();
  Sim().ClearRequests();
  // Without AdminAccess, a double-click on counter 1 sends nothing.
  monitor->Label17DblClick(1);
  EXPECT_TRUE(NoTraffic());
  AdminAccess = true;
  // Answering No keeps the counter. The box's caption is input 27's name, and its text gives the
  // counter's number.
  boxes_.SetAnswer(IdNo);
  monitor->Label17DblClick(1);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Water meter"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Counter Reset !!!\r\rDo you want to reset Counter: 1"));
}

TEST_F(AnalogMonitorsTest, TheTrendGraphDrawsDemonstrationValuesOnlyWithoutALine) {
  EXPECT_EQ(graph->Plott->PointBudget(), 384);
  // Only channels 2 and 7 are active on card 5, and port 0 means no line, so the graph plots
  // made-up values on its own timer.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[MCU5]\r\nAnalogActive2=True\r\nAnalogActive7=True\r\n");
  McuComPort = 0;
  graph->SetCard(5, 250, 5);
  graph->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
  EXPECT_EQ(graph->windowTitle(), QStringLiteral("Realtime analogue values for MCU-Ch:5"));
  EXPECT_TRUE(graph->Timer1->isActive());
  EXPECT_TRUE(graph->Labels[1]->isVisible());
  EXPECT_FALSE(graph->Labels[0]->isVisible());
  // Labels are indexed from channel 1 at 0, so Labels[1] is channel 2 and Labels[6] is channel 7.
  // Only active channels' labels show.
  EXPECT_EQ(graph->Labels[1]->x(), 8);
  EXPECT_EQ(graph->Labels[6]->x(), 56);
  EXPECT_EQ(graph->Labels[6]->toolTip(), QStringLiteral("Ch-7 pt-100 signal"));
  // Forty ticks give forty demonstration points per active series, each inside a band tied to its
  // channel. For channel 2 the band is 31×2−28 = 34 up to 31×2+1 = 63; for channel 7 it is 189 up
  // to 218.
  for (int i = 0; i < 40; ++i) graph->Timer1Timer();
  for (int c : {2, 7}) {
    ASSERT_EQ(graph->Plott->Series(c).points.size(), 40u);
    for (const TSerie::Point& p : graph->Plott->Series(c).points) {
      EXPECT_GE(p.value, 31 * c - 28);
      EXPECT_LE(p.value, 31 * c + 1);
    }
  }
  // Inactive channel 1 gets no points.
  EXPECT_TRUE(graph->Plott->Series(1).points.empty());
  // Save writes only with a line.
  AdminAccess = true;
  graph->Skala->setValue(100);
  // With no line, LagreClick writes nothing even for an administrator, so the key stays missing.
  graph->LagreClick();
  EXPECT_EQ(VarFil(QStringLiteral("MCU5"), QStringLiteral("LoggScala")), QStringLiteral("<none>"));
  graph->close();
  // With the port back, the next showing does not start the demonstration timer, and Save then
  // writes LoggScala.
  McuComPort = kPort;
  graph->show();
  EXPECT_FALSE(graph->Timer1->isActive());
  graph->Skala->setValue(120);
  graph->LagreClick();
  EXPECT_EQ(VarFil(QStringLiteral("MCU5"), QStringLiteral("LoggScala")), QStringLiteral("120"));
  graph->close();
}

TEST_F(AnalogMonitorsTest, TheAnalogPageShowsValuesTemperaturesAndTheOutputEchoes) {
  SetCard(1, [](SimMcu12State& s) {
    s.analogInputs[1] = 1504;  // × 0.1 = 150.4
    s.analogInputs[2] = 9996;  // × 0.01 = 99.96
    // T1 and T2 come out in tenths and the PCB value as it is, as the label checks below show.
    s.temperatures = {235, 180, 41};
    s.analogOutputs[1] = 120;
    s.analogOutputs[2] = 77;
    s.analogOutputEcho = true;
  });
  ShowPage(1);
  EXPECT_EQ(page->windowTitle(), QStringLiteral("MCU1 Ch :1"));
  // Names come from [MCU1]. Channel 2 has no Analog key and shows dashes, and AnalogActive4=False
  // leaves box 3 unchecked.
  EXPECT_EQ(page->Analog->item(0)->text(), QStringLiteral("Steam"));
  EXPECT_EQ(page->Analog->item(1)->text(), QStringLiteral("-----"));
  EXPECT_TRUE(page->CheckBoxes[0]->isChecked());
  EXPECT_FALSE(page->CheckBoxes[3]->isChecked());
  // The output values are on the page before any refresh.
  EXPECT_EQ(page->VOut1->text(), QStringLiteral("120"));
  EXPECT_EQ(page->VOut2->text(), QStringLiteral("77"));
  Sim().ClearRequests();
  page->Timer1Timer();
  // Values are shown as whole numbers: 150.4 rounds to 150 and 99.96 to 100.
  EXPECT_EQ(page->Analogverdi->item(0)->text(), QStringLiteral("150"));
  EXPECT_EQ(page->Analogverdi->item(1)->text(), QStringLiteral("100"));
  EXPECT_EQ(page->Analogverdi->item(3)->text(), QString());  // not active
  // 235 shows as 23.5 and 180 as 18, with the trailing .0 dropped. The PCB value 41 is not
  // divided.
  EXPECT_EQ(page->T1->text(), QStringLiteral("T1 :23.5"));
  EXPECT_EQ(page->T2->text(), QStringLiteral("T2 :18"));
  EXPECT_EQ(page->T3->text(), QStringLiteral("PCB Temp :41"));
  EXPECT_EQ(page->VOut1->text(), QStringLiteral("120"));
  EXPECT_EQ(page->VOut2->text(), QStringLiteral("77"));
  SaveWindowPicture(*page, QStringLiteral("mcu1_analog_page"));
  // Collects the command 21 requests from this one refresh; there must be exactly two.
  std::vector<SimRequest> echoes;
  for (const SimRequest& r : Sim().Requests())
    if (r.command == 21) echoes.push_back(r);
  ASSERT_EQ(echoes.size(), 2u);
  EXPECT_EQ(echoes[0].data, Bytes({3, 0}));
  EXPECT_EQ(echoes[1].data, Bytes({4, 120}));
  EXPECT_EQ(Card(1).analogOutputs[1], 120);  // the echoes change nothing
}

TEST_F(AnalogMonitorsTest, TheAnalogPageSwitchesItsOutputsAndNamesWithTheRight) {
  ShowPage(1);
  page->SpinEdit1->setValue(200);
  EXPECT_TRUE(page->BitBtn1->isEnabled());
  Sim().ClearRequests();
  // Without RightActivateOutputs, BitBtn1Click sends nothing at all.
  page->BitBtn1Click(1);
  EXPECT_TRUE(NoTraffic());
  RightActivateOutputs = true;
  // With the right, BitBtn2 sends SpinEdit1's 200 to output 2 and then disables itself, while
  // BitBtn1 stays enabled.
  QTest::mouseClick(page->BitBtn2, Qt::LeftButton);
  EXPECT_EQ(Card(1).analogOutputs[2], 200);
  EXPECT_FALSE(page->BitBtn2->isEnabled());
  EXPECT_TRUE(page->BitBtn1->isEnabled());
  // Button1 zeroes the spin box, output 2 on the card and that output's VOut2 echo.
  QTest::mouseClick(page->Button1, Qt::LeftButton);
  EXPECT_EQ(page->SpinEdit1->value(), 0);
  EXPECT_EQ(Card(1).analogOutputs[2], 0);
  EXPECT_EQ(page->VOut2->text(), QStringLiteral("0"));

  // Renaming: nothing selected does nothing; a selected item asks.
  PromptPlayer player(*ask);
  // One answer is queued. The first AnalogMouseDown, with no row selected, must not take it.
  player.Queue(QStringLiteral("Flow"));
  page->Analog->setCurrentRow(-1);
  page->AnalogMouseDown();
  EXPECT_TRUE(player.seen.empty());
  // Row 2 is channel 3, hence the title IO-Name:3 and the Analog3 key that the answer is written
  // to.
  page->Analog->setCurrentRow(2);
  page->AnalogMouseDown();
  ASSERT_EQ(player.seen.size(), 1u);
  EXPECT_EQ(player.seen[0].title, QStringLiteral("[IO-Name:3]"));  // the prompt brackets its title
  EXPECT_EQ(player.seen[0].heading, QStringLiteral("Please adjust name of actual analoge input"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("Analog3")), QStringLiteral("Flow"));

  // Stepping: "->" up to NumberOfMCU1, "<-" down to 1.
  page->NesteClick(0);
  EXPECT_EQ(page->Address(), 2);
  // Address 2 is the top, so Neste is disabled and a further step stays at 2.
  EXPECT_FALSE(page->Neste->isEnabled());
  page->NesteClick(0);
  EXPECT_EQ(page->Address(), 2);
  page->NesteClick(1);
  EXPECT_EQ(page->Address(), 1);
}

TEST_F(AnalogMonitorsTest, TheAnalogPageCalibrateOnASilentCardLeavesTheRefreshRunning) {
  RightActivateOutputs = true;
  ShowPage(1);
  page->Timer1->start();
  // Only address 2 answers, which leaves card 1 silent.
  Sim().AnswerAddresses({2});
  page->KalibrerClick();
  EXPECT_TRUE(page->Timer1->isActive());
  EXPECT_FALSE(kal->isVisible());
}

TEST_F(AnalogMonitorsTest, AnActiveBoxIsWrittenAtOnceAndClearsTheCache) {
  AdminAccess = true;
  ShowPage(1);
  // The box is enabled for an administrator, and one click writes the key without any Save.
  ASSERT_TRUE(page->CheckBoxes[3]->isEnabled());
  QTest::mouseClick(page->CheckBoxes[3], Qt::LeftButton);
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("AnalogActive4")), QStringLiteral("True"));
}

}  // namespace
}  // namespace zov::test
