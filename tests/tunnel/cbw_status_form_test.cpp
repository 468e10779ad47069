// The module temperature and pH set-up and the temperature-module overview, offscreen on
// a real VarFil.ini and LogA week file, with the analog values read from the simulated
// MCU2 card 17 on the pty and the one-second timer called by the tests.
#include "tunnel/cbw_status_form.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include "core/grid_multi.h"
#include "core/record_files.h"
#include "mcu/plot_frame.h"
#include "tests/support/waiting.h"
#include "tests/support/byte_time_out.h"
#include "tests/tunnel/tunnel_settings_fixture.h"

namespace {

using zov::test::ShortByteTimeOut;
using zov::test::kMcuTestStart;
using zov::test::SimMcu12State;

// Each test starts from one tunnel on MCU card 17 with four modules and the analog inputs 1, 2 and
// 3 named Inlet, Module two and pH probe, and the tests add their module keys through Section.
class CbwStatusTest : public zov::test::TunnelSettingsTest {
 protected:
  // The constructor writes the base file, so a test that never calls Section still opens on a
  // usable tunnel. Tests that need keys call Section again before Open, because Prepare reads the
  // keys when the window is prepared.
  CbwStatusTest() { Section(""); }
  // Finish runs before hide, in the same order the EdgeCases loop uses for its own windows.
  ~CbwStatusTest() override {
    form.Finish();
    form.hide();
  }
  // The keys are appended after the [Tunnel1] lines, so every added key belongs to Tunnel1 and
  // must end in "\r\n". A repeated key, such as NumberOfModules=2 in the left-behind read test,
  // follows the default 4 in the text.
  void Section(const QByteArray& keys) {
    VarFil("[Program]\r\nNumberOfTunnels=1\r\n[MCU17]\r\nAnalog1=Inlet\r\nAnalog2=Module two\r\nAnalog3=pH probe\r\n"
           "[Tunnel1]\r\nMCUInterface=17\r\nNumberOfModules=4\r\n" + keys);
  }
  void Open(int module) {
    form.Prepare(QStringLiteral("Big tunnel"), module, 1);
    form.show();
  }
  // One tick of the window's timer, and its read's values on the chart.
  void Tick() {
    // TimerTimer only starts the read. Tick then spins until ReadPending is false, so the read's
    // values are on the chart when Tick returns, and the ASSERT stops the test if the read never
    // ends.
    form.TimerTimer();
    ASSERT_TRUE(zov::test::SpinUntil([this] { return !form.ReadPending(); }));
  }
  // The helper builds one record from a QDateTime and writes it with its stamp. The narrowing
  // casts fit the record's byte and word fields.
  static void LogA(const QDateTime& at, int code, int value) {
    LogARecord r;
    r.time.year = static_cast<std::uint16_t>(at.date().year());
    r.time.month = static_cast<std::uint8_t>(at.date().month());
    r.time.day = static_cast<std::uint8_t>(at.date().day());
    r.time.hour = static_cast<std::uint8_t>(at.time().hour());
    r.time.minute = static_cast<std::uint8_t>(at.time().minute());
    r.time.second = static_cast<std::uint8_t>(at.time().second());
    // Qt numbers the days Monday 1 to Sunday 7, and %7+1 turns that into Sunday 1 and Monday 2
    // (7%7+1 = 1, 1%7+1 = 2).
    r.time.dayOfWeek = static_cast<std::uint8_t>(at.date().dayOfWeek() % 7 + 1);
    r.code = static_cast<std::uint8_t>(code);
    r.value = value;
    ASSERT_TRUE(WriteLogARecordAsStamped(r));
  }
  // The point values of one series are returned in order, so a whole chart line can be compared
  // with one vector.
  static std::vector<double> Values(const TSerie& serie) {
    std::vector<double> out;
    for (const auto& p : serie.points) out.push_back(p.value);
    return out;
  }

 public:

  // The window under test is shared by the TEST_F bodies, and the destructor finishes and hides
  // it.
  TCBWStatus form;
};

TEST_F(CbwStatusTest, LoadsTheModuleWithItsCaptionListsAndLogCount) {
  // TempModule6 lies beyond NumberOfModules=4. Only TempModule2, pHModule2 and TempModule4 count,
  // which gives the log count of 3.
  Section("TempModule2=2:Module two\r\npHModule2=3:pH probe\r\nTempModule4=1:Inlet\r\nTempModule6=1\r\n"
          "TempLogType2=1:Standard\r\nMinTempValue2=80\r\nLoggScala2=250\r\n");
  Open(2);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[CBWStatus]  Module: 2 4"));
  EXPECT_EQ(TunnelLogCount, 3) << "modules 1..4 only";
  EXPECT_EQ(Items(form.TempBox).size(), 9);
  EXPECT_EQ(form.TempBox->currentText(), QStringLiteral("2:Module two"));
  EXPECT_EQ(form.TempLabel->text(), QStringLiteral("2:Module two"));
  EXPECT_EQ(form.pHLabel->text(), QStringLiteral("3:pH probe"));
  EXPECT_EQ(Items(form.LoggType).value(6), QStringLiteral("6:Conductivety"));
  EXPECT_EQ(form.MinTemp->value(), 80);
  EXPECT_EQ(form.Skala->value(), 250);
  EXPECT_TRUE(Shown(form.ChartGroup));
  // Module 2 has a temperature and a pH channel, so the chart group shows and the window is 600
  // high. Module 1, with neither key, hides the chart and shrinks the window to 280.
  EXPECT_EQ(form.height(), 600);
  EXPECT_EQ(form.Plot->SeriesCount(), 2);
  EXPECT_EQ(form.Plot->Series(1).name, QStringLiteral("Temperature"));
  EXPECT_EQ(form.Plot->Series(2).name, QStringLiteral("pH"));
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_FALSE(form.RestartNeeded());
  zov::test::SaveWindowPicture(form, QStringLiteral("cbw_status"));

  // ">" and "<" walk the modules and stop at the ends.
  form.Button2Click();
  // Starting from module 2, two ">" clicks reach module 4, the last one. There ">" is disabled and
  // the box shows module 4's own "1:Inlet".
  EXPECT_EQ(form.Module(), 3);
  form.Button2Click();
  EXPECT_EQ(form.Module(), 4);
  EXPECT_FALSE(form.Button2->isEnabled());
  EXPECT_TRUE(form.Button3->isEnabled());
  EXPECT_EQ(form.TempBox->currentText(), QStringLiteral("1:Inlet"));
  // From module 4, three "<" clicks reach module 1, where "<" is disabled.
  form.Button3Click();
  form.Button3Click();
  form.Button3Click();
  EXPECT_EQ(form.Module(), 1);
  EXPECT_FALSE(form.Button3->isEnabled());
  EXPECT_FALSE(Shown(form.ChartGroup));
  EXPECT_EQ(form.height(), 280);
}

TEST_F(CbwStatusTest, TheChartStartsWithTheLastHourOfToday) {
  Section("TempModule1=2:Module two\r\npHModule1=3:pH probe\r\n");
  // The test start time serves as now, so the records 45 and 30 minutes back fall inside the last
  // hour and are plotted, while the 61-minute and day-old records fall outside it.
  const QDateTime now = kMcuTestStart;  // 10:15:02
  LogA(now.addSecs(-45 * 60), 2, 71);                 // plotted: temperature
  LogA(now.addSecs(-30 * 60), 3, 68);                 // plotted: pH
  LogA(now.addSecs(-61 * 60), 2, 99);                 // 61 minutes old
  LogA(now.addDays(-1), 2, 98);                       // yesterday, same week
  LogA(now.addSecs(-10 * 60), 4, 97);                 // another channel
  // Code 10 is channel 2 plus 8. It has the same channel number but a different code, and it is
  // not plotted.
  LogA(now.addSecs(-5 * 60), 2 + 8, 96);              // the same channel of another card
  Open(1);
  EXPECT_EQ(Values(form.Plot->Series(1)), std::vector<double>{71});
  EXPECT_EQ(Values(form.Plot->Series(2)), std::vector<double>{68});
}

TEST_F(CbwStatusTest, TheTimerAddsTheReadValuesLessTheDropDown) {
  // DropTemp1=5 is taken off the temperature read, so the input of 600 is plotted as 595. The pH
  // read of 72 is plotted unchanged.
  Section("TempModule1=2:Module two\r\npHModule1=3:pH probe\r\nDropTemp1=5\r\nTempLogType1=1\r\n");
  // Inputs 2 and 3 are the channels that TempModule1 and pHModule1 select.
  SetCard(17, [](SimMcu12State& s) {
    s.analogInputs[2] = 600;
    s.analogInputs[3] = 72;
  });
  Open(1);
  Tick();
  EXPECT_EQ(Values(form.Plot->Series(1)), std::vector<double>{595});
  EXPECT_EQ(Values(form.Plot->Series(2)), std::vector<double>{72});
  bool tagged = false;
  // At least one request to address 17 shows the read went to the card named by MCUInterface=17.
  for (const auto& r : Sim().Requests()) tagged = tagged || r.address == 17;
  EXPECT_TRUE(tagged);
}

TEST_F(CbwStatusTest, ASilentCardDoesNotHoldTheMainThread) {
  // The object holds the short byte time-out for the whole test, so the silent reads end quickly.
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  Section("TempModule1=2:Module two\r\npHModule1=3:pH probe\r\n");
  // The card takes the analog reads and never answers them.
  Sim().OnCommand(2, [](const zov::test::SimRequest&) { return zov::test::SimReply::Silent(); });
  Open(1);
  // Posted before the tick: served by the next turn of the event loop, which a read on
  // the main thread would hold up until its time-outs were over.
  bool fired = false;
  bool pendingWhenFired = false;
  // A zero-delay single shot runs on the next turn of the event loop. Because it sees ReadPending
  // still true, the read is running while the main loop turns.
  QTimer::singleShot(0, &form, [&] {
    fired = true;
    pendingWhenFired = form.ReadPending();
  });
  form.TimerTimer();
  ASSERT_TRUE(zov::test::SpinUntil([&] { return fired; }));
  EXPECT_TRUE(pendingWhenFired) << "the timer fired while the card was being read";
  ASSERT_TRUE(zov::test::SpinUntil([this] { return !form.ReadPending(); }));
  // Without an answer the read ends with no value, and both series stay empty.
  EXPECT_TRUE(form.Plot->Series(1).points.empty());
  EXPECT_TRUE(form.Plot->Series(2).points.empty());
  EXPECT_TRUE(Sim().WaitForRequests(1, 2000)) << "the card was asked";
}

TEST_F(CbwStatusTest, AReadOfTheModuleLeftBehindDoesNotReachTheNextOne) {
  // Modules 1 and 2 both use channel 2, so a value that leaked from module 1's read would look the
  // same as module 2's own.
  Section("NumberOfModules=2\r\nTempModule1=2:Module two\r\nTempModule2=2:Module two\r\n");
  SetCard(17, [](SimMcu12State& s) { s.analogInputs[2] = 600; });
  Open(1);
  form.TimerTimer();
  // The module changes while module 1's read is still pending. When that read ends, its 600 must
  // be dropped rather than added to module 2's chart.
  form.Button2Click();
  ASSERT_TRUE(zov::test::SpinUntil([this] { return !form.ReadPending(); }));
  EXPECT_TRUE(form.Plot->Series(1).points.empty()) << "module 1's value is not module 2's";
  // Only a read started for module 2 puts 600 on its chart.
  Tick();
  EXPECT_EQ(Values(form.Plot->Series(1)), std::vector<double>{600});
}

TEST_F(CbwStatusTest, WithRailSystem4TheTemperatureComesFromThePlcRecord) {
  // With RailSystem=4 the temperature box offers only two entries. A stored module number of 2
  // selects index 1, "TCPIP Data", and pH is hidden.
  Section("RailSystem=4\r\nTempModule2=2\r\n");
  Open(2);
  EXPECT_FALSE(Shown(form.pHBox)) << "no pH with the PLC";
  EXPECT_EQ(Items(form.TempBox), (QStringList{"0:Not in use", "1:TCPIP Data"}));
  EXPECT_EQ(form.TempBox->currentIndex(), 1);
  Tick();
  EXPECT_TRUE(form.Plot->Series(1).points.empty()) << "no record received yet";
  // The record is all zeros except the one byte at offset 20, which gives 75 after the next tick.
  QByteArray record(kPlsRecordSize, '\0');
  record[18 + 2] = 75;  // value word 2
  PlsStoreTunnelRecord(1, record);
  Tick();
  EXPECT_EQ(Values(form.Plot->Series(1)), std::vector<double>{75});
  ASSERT_TRUE(form.LagreClick());
  // Saving index 1 writes the module's own number, 2, and index 0 writes "0".
  EXPECT_EQ(Key("TempModule2"), QStringLiteral("2")) << "the module number stands for the PLC value";
  form.TempBox->setCurrentIndex(0);
  ASSERT_TRUE(form.LagreClick());
  EXPECT_EQ(Key("TempModule2"), QStringLiteral("0"));
}

// Each case has a trace name, keys for Tunnel1, the module to open, an action and the checks run
// after it.
struct ModuleCase {
  const char* name;
  QByteArray keys;
  int module;
  std::function<void(TCBWStatus&)> act;
  std::function<void(TCBWStatus&)> check;
};

// Every case resets the shared tables, rewrites the file and opens its own window, so no case sees
// another case's running values or keys.
TEST_F(CbwStatusTest, EdgeCases) {
  const std::vector<ModuleCase> cases = {
      {"the outlet offers only the pH channel", "pHModule22=3\r\n", TCBWStatus::kOutlet, [](TCBWStatus&) {},
       [](TCBWStatus& f) {
         EXPECT_FALSE(CbwStatusTest::Shown(f.TempBox));
         EXPECT_TRUE(CbwStatusTest::Shown(f.pHBox));
         EXPECT_FALSE(f.PageControl->isTabVisible(0));
         EXPECT_TRUE(f.PageControl->isTabVisible(1));
       }},
      {"pH channel 5..8 shows and saves no limits", "pHModule1=6\r\n", 1, [](TCBWStatus& f) { f.LagreClick(); },
       [](TCBWStatus& f) {
         // An unnamed channel 6 is saved as "6:6". For a channel from 5 to 8 neither the channel's
         // limit keys nor AlarmpHOffTimer are written.
         EXPECT_FALSE(CbwStatusTest::Shown(f.pHLimits));
         EXPECT_EQ(CbwStatusTest::Key("pHModule1"), QStringLiteral("6:6"));
         EXPECT_EQ(CbwStatusTest::Key("MaxpHLogg6"), QStringLiteral("<none>"));
         EXPECT_EQ(CbwStatusTest::Key("AlarmpHOffTimer"), QStringLiteral("<none>"));
       }},
      {"a pH delay of 3 becomes 5, a click on its label 0", "pHModule1=3\r\n", 1,
       [](TCBWStatus& f) {
         f.pHTimer->setValue(3);
         EXPECT_EQ(f.pHTimer->value(), 5);
         EXPECT_EQ(TunnelTimerpHLogg[1][3], 5) << "the running table at every change";
         f.pHTimerLabelClick();
       },
       [](TCBWStatus& f) {
         EXPECT_EQ(f.pHTimer->value(), 0);
         EXPECT_EQ(TunnelTimerpHLogg[1][3], 0);
         EXPECT_EQ(CbwStatusTest::Key("TimerpHLogg3"), QStringLiteral("<none>")) << "the file only at Save";
       }},
      {"the pH limits change the running tables at once", "pHModule1=2\r\n", 1,
       [](TCBWStatus& f) {
         // The limits land in the running tables at [tunnel 1][channel 2] and AlarmTid in
         // TunnelAlarmpHOffTimer[1]. Save writes the keys, the unticked message as "False", and
         // sets TunnelSettingsChanged to 1.
         f.pHMax->setValue(120);
         f.pHMin->setValue(40);
         f.pHAlarm->setValue(3);
         f.pHMsg->setChecked(false);
         f.AlarmTid->setValue(7);
         f.LagreClick();
       },
       [](TCBWStatus&) {
         EXPECT_EQ(TunnelMaxpHLogg[1][2], 120);
         EXPECT_EQ(TunnelMinpHLogg[1][2], 40);
         EXPECT_EQ(TunnelAlarmpHLogg[1][2], 3);
         EXPECT_FALSE(TunnelMsgpHLogg[1][2]);
         EXPECT_EQ(TunnelAlarmpHOffTimer[1], 7);
         EXPECT_EQ(CbwStatusTest::Key("MaxpHLogg2"), QStringLiteral("120"));
         EXPECT_EQ(CbwStatusTest::Key("MsgpHLogg2"), QStringLiteral("False"));
         EXPECT_EQ(CbwStatusTest::Key("AlarmpHOffTimer"), QStringLiteral("7"));
         EXPECT_EQ(TunnelSettingsChanged, 1);
       }},
      {"program-table pH hides the limits and is stored for the shown module only",
       "pHModule1=2\r\npHModule2=3\r\n", 1,
       [](TCBWStatus& f) {
         // Ticking program-table pH hides the limits. Save writes pHFromProgramTable only for
         // module 1, yet the box stays ticked on module 2 because one module has it.
         f.HentFraKol->setChecked(true);
         EXPECT_FALSE(CbwStatusTest::Shown(f.pHLimits));
         f.LagreClick();
         f.Button2Click();
       },
       [](TCBWStatus& f) {
         EXPECT_EQ(CbwStatusTest::Key("pHFromProgramTable1"), QStringLiteral("True"));
         EXPECT_EQ(CbwStatusTest::Key("pHFromProgramTable2"), QStringLiteral("<none>"));
         EXPECT_EQ(f.Module(), 2);
         EXPECT_TRUE(f.HentFraKol->isChecked()) << "ticked when any module has it";
       }},
      {"a changed channel asks for the restart", "", 1,
       [](TCBWStatus& f) { f.TempBox->setCurrentIndex(1); },
       [](TCBWStatus& f) {
         EXPECT_TRUE(f.RestartNeeded());
         EXPECT_TRUE(f.Lagre->isEnabled());
         EXPECT_TRUE(f.PageControl->isTabVisible(0));
       }},
      {"log type 6 renames the labels and shows the conductivity alarm", "TempModule1=1\r\nTempLogType1=6\r\n", 1,
       [](TCBWStatus& f) { f.TempKammer->setValue(4); },
       [](TCBWStatus& f) {
         EXPECT_EQ(f.MinTempLabel->text(), QStringLiteral("Max Conductivity"));
         EXPECT_EQ(f.TempKammerLabel->text(), QStringLiteral("Timer (sec.) before audible alarm"));
         EXPECT_TRUE(CbwStatusTest::Shown(f.CondAlarm));
         EXPECT_FALSE(CbwStatusTest::Shown(f.TaVekkImage));
         EXPECT_FALSE(CbwStatusTest::Shown(f.MaxTempCh));
       }},
  };
  for (const ModuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetShared();
    Section(c.keys);
    TCBWStatus window;
    window.Prepare(QStringLiteral("Big tunnel"), c.module, 1);
    window.show();
    c.act(window);
    c.check(window);
    window.Finish();
    window.hide();
  }
}

TEST_F(CbwStatusTest, SaveStoresTheModulesKeysAndTheLogCount) {
  // Module 3 keeps its temperature channel. After module 1 gets channel 2 the log count becomes 2,
  // and it is written to [Program] as NumberOffTunnelLogg.
  Section("TempModule3=1\r\n");
  Open(1);
  form.TempBox->setCurrentIndex(2);
  form.LoggType->setCurrentIndex(5);
  form.MaxTempCh->setValue(7);
  ASSERT_TRUE(form.LagreClick());
  EXPECT_EQ(Key("TempModule1"), QStringLiteral("2:Module two"));
  EXPECT_EQ(Key("TempLogType1"), QStringLiteral("5:Use Max Temp"));
  EXPECT_EQ(Key("MaxTempCh1"), QStringLiteral("7"));
  // The unchanged scale is still written with the value 100.
  EXPECT_EQ(Key("LoggScala1"), QStringLiteral("100"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("NumberOffTunnelLogg"), QString()), QStringLiteral("2"));
  EXPECT_EQ(TunnelLogCount, 2);
  EXPECT_EQ(TunnelSettingsChanged, 1);
  // After a save with no further change, Save is disabled again.
  EXPECT_FALSE(form.Lagre->isEnabled());
}

TEST_F(CbwStatusTest, OnlyAnAdministratorEdits) {
  // Without administrator access both the channel box and the bottom panel are disabled.
  AdminAccess = false;
  Open(1);
  EXPECT_FALSE(form.TempBox->isEnabled());
  EXPECT_FALSE(form.BottomPanel->isEnabled());
}

// --------------------------------------------------------------------------- overview

class AnalogSetupsTest : public CbwStatusTest {
 protected:
  // The overview window uses the same fixture helpers as the status tests.
  TAnalogSetups overview;
};

TEST_F(AnalogSetupsTest, ShowsOneColumnPerTemperatureModuleAndSavesAtMostEight) {
  // Module 4 gets no keys, so the ten modules fill nine columns after the label column, and the
  // columns run 1, 2, 3, 5 and onward.
  QByteArray keys = "NumberOfModules=10\r\n";
  for (int m = 1; m <= 10; ++m)
    if (m != 4)
      keys += "TempModule" + QByteArray::number(m) + "=2:Module two\r\nTempLogType" + QByteArray::number(m) +
              "=1:Standard\r\nMinTempValue" + QByteArray::number(m) + "=85\r\n";
  VarFil("[Tunnel1]\r\nMCUInterface=17\r\n" + keys);
  overview.Tunnel = 1;
  overview.FormShow();
  overview.show();
  TMultiGrid& grid = *overview.Grid;
  // Cells are addressed as column then row. Row 0 holds the module numbers, which is why column 4
  // shows "5". Row 1 holds the name, row 2 the channel and row 5 the minimum.
  EXPECT_EQ(grid.RowCount(), 7);
  EXPECT_EQ(grid.ColCount(), 10);
  EXPECT_EQ(grid.ColWidths(0), 100);
  EXPECT_EQ(grid.ColWidths(1), 50);
  EXPECT_EQ(grid.Cells(0, 6), QStringLiteral("GetTempModule"));
  EXPECT_EQ(grid.Cells(4, 0), QStringLiteral("5")) << "module 4 has no temperature";
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("Module two"));
  EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("2"));
  EXPECT_EQ(grid.Cells(1, 5), QStringLiteral("85"));
  EXPECT_TRUE(overview.Button1->isEnabled());
  zov::test::SaveWindowPicture(overview, QStringLiteral("analog_setups"));
  // Each column's row 4 is set to 3. Column 8 is module 9, whose DropTemp is saved, while column 9
  // (module 10) is past the eight columns that Save writes.
  for (int c = 1; c <= 9; ++c) grid.SetCells(c, 4, QStringLiteral("3"));
  ASSERT_TRUE(overview.Button1Click());
  EXPECT_EQ(Key("DropTemp9"), QStringLiteral("3")) << "column 8";
  EXPECT_EQ(Key("DropTemp10"), QStringLiteral("<none>")) << "column 9 is not saved";
  EXPECT_EQ(Key("TempLogType1"), QStringLiteral("1:Standard")) << "an unchanged value keeps its text";
  // While this tunnel's degrees come from the table, row 5 shows "(Table)". The flag is then set
  // back, since it is a shared table this test changed.
  TunnelTempDegreesFromTable[1] = true;
  overview.FormShow();
  EXPECT_EQ(grid.Cells(1, 5), QStringLiteral("(Table)"));
  TunnelTempDegreesFromTable[1] = false;
}

}  // namespace
