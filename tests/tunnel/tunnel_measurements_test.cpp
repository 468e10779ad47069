// The tunnel thread's measurements and cycle signals on the manual clock, with the
// analog values and inputs of the simulated card: module temperatures by kind, time at
// temperature, conductivity, the pH logging limits, the missing-cycle watchdog, the run
// state and the pH-OK and dosing-OK pulses.
#include <QTest>

#include <cstring>

#include "core/date_time_utils.h"

#include "core/ini_access.h"
#include "mcu/analog_channels.h"
#include "tests/tunnel/tunnel_thread_fixture.h"
#include "tunnel/tunnel_view_model.h"

namespace {

using zov::test::SteppedTunnel;
using zov::test::TunnelThreadTest;

class TunnelMeasurementsTest : public TunnelThreadTest {
 protected:
  void SetUp() override {
    TunnelThreadTest::SetUp();
    InitAnalogChannels();
    AnalogStopUntil();
  }
  // Copies eight bytes starting at `offset` into a double with memcpy, so the bytes need no
  // alignment. The offset is not checked against the array size, so callers must pass an offset
  // with at least eight bytes after it.
  static double DoubleAt(const QByteArray& bytes, int offset) {
    double v = 0;
    std::memcpy(&v, bytes.constData() + offset, sizeof v);
    return v;
  }
  // Dereferences the view's module panel for tunnel 1 without a null check, so `module` must be a
  // module the view has for that tunnel.
  const ModulePanels& Panel(int module) { return *view->Model().Module(1, module); }
  // Card 17's switchings, as "output:on|off".
  QStringList Relays() const { return OutputLog(17); }
};

// One case of the temperature-kind table. `keys` is appended to the [Tunnel1] section after
// TempModule2=3, so every case reads module 2's temperature from analog channel 3.
struct KindRow {
  const char* name;
  QByteArray keys;
  int lastCycle;       // module 2's last-cycle temperature afterwards
  const char* shown;   // what the view shows
};

// Every case starts from the same state: channel 3 reads 66, module 1 shows 58, module 2 holds a
// 71.6 sample on channel 5, and a bag has just finished. Kind 5 expects 72, which matches that
// 71.6 sample, and kind 4 takes module 1's 58. The DropTemp row shows 61, which is 66 − 5, while
// the last-cycle value stays 66. Kind 6 with DropTemp2=4 still shows 66.
TEST_F(TunnelMeasurementsTest, TheSevenTemperatureKinds) {
  const KindRow rows[] = {
      {"0: shown, not logged", "TempLogType2=0\r\n", 66, "66"},
      {"1: the measured value", "TempLogType2=1\r\n", 66, "66"},
      {"2", "TempLogType2=2\r\n", 66, "66"},
      {"3", "TempLogType2=3\r\n", 66, "66"},
      {"4: the module before it after a finished bag", "TempLogType2=4\r\n", 58, "58"},
      {"5: the bag's average of its channel", "TempLogType2=5\r\nMaxTempCh2=5\r\n", 72, "72"},
      {"6: conductivity", "TempLogType2=6\r\nMinTempValue2=90\r\nDropTemp2=4\r\n", 66, "66"},
      {"dropped by DropTemp", "TempLogType2=1\r\nDropTemp2=5\r\n", 66, "61"},
  };
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared on every pass so that each case reads channel 3 again instead of reusing the
    // previous case's reading.
    ClearAnalogCache();
    VarFil("[Tunnel1]\r\nTempModule2=3\r\n" + row.keys);
    SetAnalog(1, 3, 66);
    view->Model().ShowModuleMeasurement(false, 1, 1, 1, 58, 0);
    view->Model().RecordModuleSample(true, 1, 2, 5, 71.6, 0);
    // Set before Make. The check must clear it once module 1 is handled, whatever the kind.
    TunnelBagFinished[1] = true;
    SteppedTunnel& t = Make();
    t.CheckConductivity();
    EXPECT_EQ(t.modules[2].LastCycleModuleTemp, row.lastCycle);
    EXPECT_EQ(Panel(2).temperatureText, QLatin1String(row.shown));
    EXPECT_FALSE(TunnelBagFinished[1]) << "cleared after module 1";
    // Drops this case's tunnel, so the next Make builds a new one from the next case's VarFil
    // keys.
    threads.clear();
  }
  // Kind 4 without a finished bag keeps its last value; an inactive channel shows nothing.
  VarFil("[Tunnel1]\r\nTempModule2=3\r\nTempLogType2=4\r\nLastCycleModuleTemp2=70\r\n[MCU1]\r\nAnalogActive3=False\r\n");
  ClearAnalogCache();
  SteppedTunnel& t = Make();
  // A marker text. If it survives the check, nothing wrote the panel for the inactive channel.
  view->Model().Module(1, 2)->temperatureText = QStringLiteral("x");
  t.CheckConductivity();
  EXPECT_EQ(t.modules[2].LastCycleModuleTemp, 70);
  EXPECT_EQ(Panel(2).temperatureText, QStringLiteral("x"));
}

// The time is kept in days. A 10000 ms step is 10 s, which gives 10 / 86400 of a day.
TEST_F(TunnelMeasurementsTest, TimeAtTemperatureRunsWhileTheModuleIsHotEnough) {
  VarFil("[Tunnel1]\r\nTempModule2=3\r\nTempLogType2=1\r\nMinTempValue2=60\r\n");
  SetAnalog(1, 3, 66);
  SteppedTunnel& t = Make();
  t.CheckConductivity();
  // The first check only starts the timer, so nothing has been added yet.
  EXPECT_TRUE(t.timeAtTemperature[2].running);
  EXPECT_EQ(t.timeAtTemperature[2].lastIncrement, 0);
  clock_.Advance(10000);
  t.CheckConductivity();
  EXPECT_DOUBLE_EQ(t.timeAtTemperature[2].lastIncrement, 10.0 / 86400);
  // The increment, in days, reaches the module's record.
  const QByteArray module = tree_.ReadFile(QStringLiteral("Log/sync/Module1.Rec"));
  // The same 10 s increment appears both in the module's record file and on the view's tunnel
  // position.
  EXPECT_DOUBLE_EQ(DoubleAt(module, 481 + 472), 10.0 / 86400);
  EXPECT_DOUBLE_EQ(view->Model().Position(kFrameTunnel, 1, 2)->accumulatedTime, 10.0 / 86400);
  // Below the required temperature the record is cleared.
  SetAnalog(1, 3, 40);
  clock_.Advance(10000);
  t.CheckConductivity();
  EXPECT_FALSE(t.timeAtTemperature[2].running);
  EXPECT_EQ(t.timeAtTemperature[2].lastIncrement, 0);
  // The required temperature from the program of the bag in the module; a program
  // without a row requires nothing.
  Data("CBWSetup.ini", "[Tunnel1]\r\n9=3:Whites;55;600;70;\r\n");
  // With this flag set, the required temperature comes from the CBWSetup row of the bag's program.
  // Row 9 "3:Whites;55;600;70;" gives 70, and program 8 has no row, so it gives 0.
  TunnelTempDegreesFromTable[1] = true;
  view->Model().ShowBagData(kFrameTunnel, 1, 2, 40, 9, 1);
  EXPECT_EQ(t.RequiredModuleTemp(2), 70);
  view->Model().ShowBagData(kFrameTunnel, 1, 2, 40, 8, 1);
  EXPECT_EQ(t.RequiredModuleTemp(2), 0);
}

// Channel 3 reads 66, above MinTempValue2=50. Eight checks 30 s apart produce only five alarm
// lines, counted (1) to (5) in the last bracket. The first two bracket values are the reading (66)
// and the limit (50).
TEST_F(TunnelMeasurementsTest, ConductivityAlarmsAtMostFiveTimesUntilItFallsOrADropComes) {
  VarFil("[Tunnel1]\r\nTempModule2=3\r\nTempLogType2=6\r\nMinTempValue2=50\r\nGetTempFromModule2=30\r\n"
         "DropDependOnCycle=True\r\n");
  // The drop input is input 6. Later SetInputs(1, 0x20) sets bit 5 (0x20 = 1 << 5), which is that
  // input counting from 1.
  TunnelDropInput[1] = 6;
  SetAnalog(1, 3, 66);
  SteppedTunnel& t = Make();
  for (int pass = 0; pass < 8; ++pass) {
    clock_.Advance(30000);
    t.CheckConductivity();
  }
  QStringList lines = WithoutTime(Lines(true));
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QStringLiteral("M3;255;0:Conductivity to high:[(66) (50) (30) (30) (1)]"));
  EXPECT_EQ(lines[4], QStringLiteral("M3;255;0:Conductivity to high:[(66) (50) (30) (30) (5)]"));
  // Without "CondAlarmOff" no relay is switched.
  EXPECT_TRUE(Relays().isEmpty());
  // A value under the limit starts the count again; now with the relay.
  VarFil("[Tunnel1]\r\nCondAlarmOff=20\r\nCondAlarmRelay=9\r\n");
  // A reading of 30 is under the limit of 50, so this check resets the count before the reading
  // goes back to 66.
  SetAnalog(1, 3, 30);
  t.CheckConductivity();
  SetAnalog(1, 3, 66);
  clock_.Advance(30000);
  t.CheckConductivity();
  lines = WithoutTime(Lines(true));
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[5].endsWith(QStringLiteral("(1)]")));
  // CondAlarmRelay=9 is switched only now, because CondAlarmOff is set.
  EXPECT_EQ(Relays(), QStringList{QStringLiteral("9:on")});
  // Four more, then a drop starts the count again.
  for (int pass = 0; pass < 6; ++pass) {
    clock_.Advance(30000);
    t.CheckConductivity();
  }
  // Of the six checks, only four log, taking the count from 2 to 5, so there are 6 + 4 = 10 lines
  // in all.
  EXPECT_EQ(Lines(true).size(), 10);
  SetInputs(1, 0x20);
  // The drop on input 6 resets the count, so the next alarm line ends with (1) again.
  t.CountDrop();
  clock_.Advance(30000);
  t.CheckConductivity();
  lines = WithoutTime(Lines(true));
  ASSERT_EQ(lines.size(), 11);
  EXPECT_TRUE(lines[10].endsWith(QStringLiteral("(1)]")));
}

struct PhRow {
  const char* name;
  // Example: 45 is pH 4.5 and 80 is pH 8.0.
  int value;            // tenths of pH
  QStringList events;   // new event lines
  QStringList errors;   // new error lines
  QStringList alarms;   // new alarm relays
};

// The limits are 60 to 80 tenths, that is 6.0 to 8.0, with an alarm count of 3. The first two low
// readings are events counted 1 and 2. The third reaches the count and becomes an error plus an
// alarm relay, and the fourth keeps raising errors. Exactly 80 raises nothing, so the high limit
// itself counts as within range.
TEST_F(TunnelMeasurementsTest, ThePhLoggingLimits) {
  VarFil("[Tunnel1]\r\npHModule3=1\r\n");
  SteppedTunnel& t = Make();
  TunnelMinpHLogg[1][1] = 60;
  TunnelMaxpHLogg[1][1] = 80;
  TunnelTimerpHLogg[1][1] = 10;
  TunnelAlarmpHLogg[1][1] = 3;
  TunnelMsgpHLogg[1][1] = true;
  const QString event = QStringLiteral("M3;32768;42:pH out of range:");
  const QString error = QStringLiteral("M3;255;25:Error in pH values for tunnel:");
  const PhRow rows[] = {
      {"below, first", 45, {event + QStringLiteral("[(3) (4.5) (8.0) (6.0) (1) (1)]")}, {}, {}},
      {"below, second", 45, {event + QStringLiteral("[(3) (4.5) (8.0) (6.0) (1) (2)]")}, {}, {}},
      {"below, at the alarm count", 45, {}, {error + QStringLiteral("[(3) (4.5) (8.0) (6.0) (1) (3)]")},
       {QStringLiteral("1/22/5")}},
      {"still below: each period", 45, {}, {error + QStringLiteral("[(3) (4.5) (8.0) (6.0) (1) (4)]")},
       {QStringLiteral("1/22/5")}},
      {"within: the count starts again", 66, {}, {}, {}},
      {"exactly the high limit", 80, {}, {}, {}},
      {"above", 95, {event + QStringLiteral("[(3) (9.5) (8.0) (6.0) (1) (1)]")}, {}, {}},
  };
  for (const PhRow& row : rows) {
    SCOPED_TRACE(row.name);
    // These counts are taken before each case so that mid() compares only the lines the case adds.
    const qsizetype events = Lines(false).size(), errors = Lines(true).size(), alarms = AlarmRelays().size();
    SetAnalog(1, 1, row.value);
    clock_.Advance(10000);
    t.CheckConductivity();
    EXPECT_EQ(WithoutTime(Lines(false).mid(events)), row.events);
    EXPECT_EQ(WithoutTime(Lines(true).mid(errors)), row.errors);
    EXPECT_EQ(AlarmRelays().mid(alarms), row.alarms);
    // The shown text is value / 10 as QString::number, so 45 shows "4.5" and 80 shows "8".
    EXPECT_EQ(Panel(3).pHText, QString::number(row.value / 10.0));
  }
  // After the analog logging period nothing is checked; the value is still shown.
  clock_.Advance(31 * 60 * 1000);
  // Pass 30, that is pH 3.0, which is well below 6.0, yet no event follows.
  const qsizetype events = Lines(false).size();
  SetAnalog(1, 1, 30);
  t.CheckConductivity();
  clock_.Advance(10000);
  t.CheckConductivity();
  EXPECT_EQ(Lines(false).size(), events);
  EXPECT_EQ(Panel(3).pHText, QStringLiteral("3"));
}

TEST_F(TunnelMeasurementsTest, PhLimitsFromTheProgramAndModulesAbove4) {
  // The program row's "40,120,30,3" field becomes the minimum, maximum, timer and alarm limits, as
  // the checks below show. A reading of 130 (13.0) is then above 12.0.
  Data("CBWSetup.ini", "[Tunnel1]\r\n9=3:Whites;55;600;70;;;40,120,30,3;\r\n");
  VarFil("[Tunnel1]\r\npHModule3=1\r\npHFromProgramTable3=True\r\npHModule4=6\r\nStopDosingInput=7\r\n");
  view->Model().ShowBagData(kFrameTunnel, 1, 3, 40, 9, 1);
  SteppedTunnel& t = Make();
  TunnelMsgpHLogg[1][1] = true;
  SetInputs(1, 0x40);  // dosing released
  SetAnalog(1, 1, 130);
  // pH module 4 reads channel 6. Its value of 20 shows as "2" on module 4's panel.
  SetAnalog(1, 6, 20);
  clock_.Advance(30000);
  t.CheckConductivity();
  EXPECT_EQ(TunnelMinpHLogg[1][1], 40);
  EXPECT_EQ(TunnelMaxpHLogg[1][1], 120);
  EXPECT_EQ(TunnelTimerpHLogg[1][1], 30);
  EXPECT_EQ(TunnelAlarmpHLogg[1][1], 3);
  EXPECT_EQ(WithoutTime(Lines(false)),
            QStringList{QStringLiteral("M3;32768;42:pH out of range:[(3) (13.0) (12.0) (4.0) (1) (1)]")});
  // pH module 6 is shown, never checked: the limit tables have four channels.
  EXPECT_EQ(Panel(4).pHText, QStringLiteral("2"));
  // The stop-dosing input off holds the check.
  SetInputs(1, 0);
  clock_.Advance(30000);
  t.CheckConductivity();
  // With input 7 off, no second event follows, so the count stays at the one line from before.
  EXPECT_EQ(Lines(false).size(), 1);
}

TEST_F(TunnelMeasurementsTest, WithoutAStopDosingInputNoCycleIsMissed) {
  // MaxTimerToCycleSignal=60 is set, but no StopDosingInput is. 200 s of checks still raise
  // nothing and leave the message lime.
  VarFil("[Tunnel1]\r\nMaxTimerToCycleSignal=60\r\n");
  SteppedTunnel& t = Make();
  for (int s = 0; s < 200; ++s) {
    clock_.Advance(1000);
    t.CheckCycleSignals();
  }
  EXPECT_TRUE(Lines(true).isEmpty());
  EXPECT_EQ(view->Model().Panels(1)->tunnelMsgColour, kColourLime);
}

TEST_F(TunnelMeasurementsTest, TheMissingCycleAlarmComesAfterTheTunnelRunsWithoutADrop) {
  VarFil("[Tunnel1]\r\nMaxTimerToCycleSignal=60\r\nStopDosingInput=7\r\nMissingCycleMsg=True\r\n"
         "MissingCycleMsgReceivers=ops@example.org\r\n",
         "Projectname=Laundry\r\n");
  TunnelDropInput[1] = 6;
  SteppedTunnel& t = Make();
  // Halted for long: the timer keeps restarting and the view shows the halt.
  SetInputs(1, 0);
  for (int s = 0; s < 100; ++s) {
    clock_.Advance(1000);
    t.CheckCycleSignals();
  }
  EXPECT_TRUE(t.halted);
  EXPECT_EQ(view->Model().Panels(1)->tunnelMsgColour, kColourRed);
  EXPECT_TRUE(view->Model().Panels(1)->tunnelMsg.startsWith(QStringLiteral("Tunnel Halted !  (00:01:4")))
      << view->Model().Panels(1)->tunnelMsg.toStdString();
  // Running: the alarm after 60 s without a drop, not before.
  SetInputs(1, 0x40);
  // Here the tunnel is checked before each advance, so the last quiet check comes one step before
  // the alarming one below.
  for (int s = 0; s < 58; ++s) {
    t.CheckCycleSignals();
    clock_.Advance(1000);
  }
  EXPECT_TRUE(Lines(true).isEmpty());
  EXPECT_EQ(view->Model().Panels(1)->tunnelMsgColour, kColourLime);
  clock_.Advance(1000);
  t.CheckCycleSignals();
  const QString text = QStringLiteral("ERROR?, Missing cycle signal from tunnel. No dosing executed for 30 min");
  ASSERT_EQ(WithoutTime(Lines(true)), QStringList{QStringLiteral("M3;255;35:") + text + QStringLiteral(":[(1) (6) (60)]")});
  EXPECT_EQ(AlarmRelays(), QStringList{QStringLiteral("1/22/10")});
  // The alarm also adds one to the tunnel's dosing error count, which the dosing-OK check reads.
  EXPECT_EQ(TunnelDosingErrorCount[1], 1);
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Message"), QString()),
            QStringLiteral("Laundry ") + text + QStringLiteral(". Tunnel-1."));
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Phone"), QString()),
            QStringLiteral("ops@example.org"));
  EXPECT_EQ(ErrorFile(QStringLiteral("1_05CBW_MissingCycle.Txt")),
            text + QStringLiteral(" :2. Tunnel-1;") + DateTimeText(clock_.Now()) + QStringLiteral("\r\n"));
  // A drop restarts the timer.
  SetInputs(1, 0x60);
  for (int s = 0; s < 100; ++s) {
    clock_.Advance(1000);
    t.CheckCycleSignals();
  }
  EXPECT_EQ(Lines(true).size(), 1);
}

struct PhOkRow {
  int pH;
  bool pulse;
};

// The limits are 50 and 70 tenths. Only 60 pulses output 11: a reading equal to either limit does
// not. pHOkSignalTimer=3 means the pulse comes on the third call.
TEST_F(TunnelMeasurementsTest, ThePhOkPulseOnlyStrictlyBetweenTheLimits) {
  VarFil("[Tunnel1]\r\npHOkSignal=True\r\npHOkSignalTimer=3\r\npHLowValue=50\r\npHHighValue=70\r\n"
         "pHOkSignalLogg=True\r\npHModule4=2\r\n");
  SteppedTunnel& t = Make();
  const PhOkRow rows[] = {{50, false}, {60, true}, {70, false}};
  for (const PhOkRow& row : rows) {
    SCOPED_TRACE(row.pH);
    // Card 17's output log is emptied for each case, so Relays() shows only this case's
    // switchings.
    SetCard(17, [](zov::test::SimMcu12State& s) { s.outputLog.clear(); });
    ClearAnalogCache();
    SetAnalog(1, 2, row.pH);
    const qsizetype events = Lines(false).size();
    // Set on every pass. The check must clear it whether or not a pulse came.
    TunnelEmptyModuleFlag[1] = true;
    t.CheckCycleSignals();
    t.CheckCycleSignals();
    EXPECT_TRUE(Relays().isEmpty()) << "the delay runs once a call";
    t.CheckCycleSignals();
    EXPECT_EQ(Relays(), row.pulse ? QStringList{QStringLiteral("11:on")} : QStringList{});
    EXPECT_FALSE(TunnelEmptyModuleFlag[1]);
    // Event 48 whether the pulse came or not.
    EXPECT_EQ(WithoutTime(Lines(false).mid(events)),
              QStringList{QStringLiteral("M3;32768;48:pH signal information:[(%1) (7.0) (5.0) (2)]")
                              .arg(QString::number(row.pH / 10.0, 'f', 1))});
  }
}

// DosOkTimer=2 means the second call acts. With two dosing errors, it logs event 50 carrying the
// count (2) instead of pulsing. It then resets the error count and the cycle flag.
TEST_F(TunnelMeasurementsTest, AfterDosingErrorsTheDosingOkPulseGivesWayToEvent50) {
  VarFil("[Tunnel1]\r\nDosOKSignal=True\r\nDosOkTimer=2\r\nDosOkSignalLogg=True\r\n");
  SteppedTunnel& t = Make();
  TunnelCycleSeen[1] = true;
  TunnelDosingErrorCount[1] = 2;
  t.CheckCycleSignals();
  EXPECT_TRUE(Lines(false).isEmpty());
  t.CheckCycleSignals();
  EXPECT_EQ(WithoutTime(Lines(false)), QStringList{QStringLiteral("M3;255;50:Dosing Ok signal failure:[(2)]")});
  EXPECT_TRUE(Relays().isEmpty());
  EXPECT_EQ(TunnelDosingErrorCount[1], 0);
  EXPECT_FALSE(TunnelCycleSeen[1]);
  // The next cycle without errors pulses the output.
  TunnelCycleSeen[1] = true;
  // The next cycle has no errors, so its second call pulses output 12 and logs event 49.
  t.CheckCycleSignals();
  t.CheckCycleSignals();
  EXPECT_EQ(Relays(), QStringList{QStringLiteral("12:on")});
  EXPECT_EQ(WithoutTime(Lines(false)).last(), QStringLiteral("M3;32768;49:Dosing Ok signal:[(17)(12)(60)]"));
}

}  // namespace

namespace {

// The timer is 5 s, and six 1 s steps with input 7 on pass it.
TEST_F(TunnelMeasurementsTest, AMissingCycleMailWithoutReceiversIsStillQueued) {
  VarFil("[Tunnel1]\r\nMaxTimerToCycleSignal=5\r\nStopDosingInput=7\r\nMissingCycleMsg=True\r\n",
         "Projectname=Laundry\r\n");
  SteppedTunnel& t = Make();
  SetInputs(1, 0x40);
  for (int s = 0; s < 6; ++s) {
    clock_.Advance(1000);
    t.CheckCycleSignals();
  }
  // The "?" default proves the Phone key exists but is empty, rather than missing.
  EXPECT_EQ(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Phone"), QStringLiteral("?")),
            QString()) << "no recipient";
  EXPECT_TRUE(ReadIni(QStringLiteral("SMSTemp"), QStringLiteral("Melding1"), QStringLiteral("Message"), QString())
                  .startsWith(QStringLiteral("Laundry ERROR?, Missing cycle signal")));
}

}  // namespace
