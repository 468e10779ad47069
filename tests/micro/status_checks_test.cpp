// A status poll's chores before the alarms and its water, pressure and card checks after
// them, with the Micro line on a pty and the simulated master card answering.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextEdit>

#include <functional>
#include <vector>

#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "micro/pressure_samples.h"
#include "micro/status_display.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/micro/recording_screen.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::MicroLine;

// The fixture wires the pressure panel into the display and starts from a reset display state with
// 12 machines. With MaxBar 100 and AnalogMax 1000, raw values divide by 100 into bar: 250 shows as
// "2.5".
class StatusChecksTest : public zov::test::MicroLineTest {
 protected:
  StatusChecksTest() {
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 12);
    WriteVarFil("ZovMicro", "WashExtractorsMicro", "12");
    SetMicroValue("MaxBar", 100);  // tenths: raw 100 is 1 bar
    SetMicroValue("AnalogMax", 1000);
    // The panel is attached before the display takes the pressure object.
    pressure_.SetPanel(&panel_);
    display_.SetPressure(&pressure_);
    display_.SetBuilt(true);
    display_.ResetState();
  }
  // AdminAccess is cleared too, as the administrator test sets it.
  ~StatusChecksTest() override {
    MicroFlashImage.Clear();
    MicroDosingMachine = 0;
    AdminAccess = false;
  }

  static MicroStatusSnapshot Poll(std::uint32_t bits = 0, int machine = 2, int state = 3) {
    MicroStatusSnapshot s;
    s.StatusValid = 1;
    s.ActiveMachine = static_cast<std::uint8_t>(machine);
    s.ProcessState = static_cast<std::uint8_t>(state);
    s.AlarmBits = bits;
    return s;
  }
  // Polls once a second.
  void PollFor(int polls, const MicroStatusSnapshot& s) {
    // The clock moves after each poll, so poll i (from 0) runs at i seconds.
    for (int i = 0; i < polls; ++i) {
      display_.ShowStatus(s);
      clock_.Advance(1000);
    }
  }
  // The message numbers of the recorded lines, in order.
  std::vector<int> Numbers() const {
    std::vector<int> out;
    for (const MicroLine& l : lines_) out.push_back(l.number);
    return out;
  }
  QByteArray SystemErrors() const {
    return tree_.ReadFile(QStringLiteral("Error/system_errors") + QString::number(zov::Now().date().year()) + ".txt");
  }

  zov::test::RecordingMicroScreen screen_;
  std::vector<MicroLine> lines_;
  // The members these three take by reference are declared above them, and must stay so.
  TMicroMessageIntake intake_{screen_, zov::test::MicroLineRecorder(lines_)};
  TMicroSafety safety_{intake_};
  QLabel panel_;
  TMicroPressure pressure_;
  TMicroStatusDisplay display_{intake_, safety_, screen_};
};

// Machine 13 is past the 12 configured. The poll still updates the card date/time, hides the com
// error and enables the controls.
TEST_F(StatusChecksTest, ChoresRunForAMachineOutOfRangeAndNothingElse) {
  screen_.sheet = QStringLiteral("MCU Control");
  screen_.comErrorVisible = true;
  screen_.comErrorContext = 0;
  display_.ShowStatus(Poll(1u << 3, 13));
  EXPECT_EQ(screen_.cardDateTime, zov::Now());
  EXPECT_FALSE(screen_.comErrorVisible);
  EXPECT_EQ(screen_.comErrorContext, 0);  // ShowComState(on) ran and cleared it again
  EXPECT_EQ(screen_.calls, QStringList{"controls 1"});
  EXPECT_EQ(MicroValue("AlarmLatch"), 0u);  // the bit waits: the latch is not even touched
}

TEST_F(StatusChecksTest, MessageWindowCountsDownAndCloses) {
  TMessageForm window;
  // Shown with a count of 2, the window shows "1" after one poll and closes after the second. It
  // also clears its text and the ProdInfo4Msg key, and sounds alarm code 17 once.
  window.ShowLine(QStringLiteral("line"), 2);
  WriteVarFil("ZovMicro", "ProdInfo4Msg", "line");
  display_.ShowStatus(Poll());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("1"));
  EXPECT_TRUE(window.isVisible());
  display_.ShowStatus(Poll());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
  EXPECT_EQ(ReadVarFil("ZovMicro", "ProdInfo4Msg", "x"), QString());
  EXPECT_EQ(screen_.Calls("alarm"), QStringList{"alarm 0 1 17"});
}

TEST_F(StatusChecksTest, WaterFailureRestartsTheMasterCardAfterItsCountdown) {
  SetMicroValue("AutoReflush", 1);
  // With a countdown of 2, the first poll sends nothing. The second sends clock selector 4 and
  // counts one attempt. A third poll sends no more.
  display_.State().WaterRestartCountdown = 2;
  display_.ShowStatus(Poll());
  EXPECT_TRUE(card_.State().clockSelectors.empty());
  display_.ShowStatus(Poll());
  EXPECT_EQ(card_.State().clockSelectors, std::vector<std::uint8_t>{4});
  EXPECT_EQ(display_.State().WaterRestartAttempts, 1);
  display_.ShowStatus(Poll());
  EXPECT_EQ(card_.State().clockSelectors.size(), 1u);
}

TEST_F(StatusChecksTest, CalibrationGuardKeepsTheChartPage) {
  SetMicroValue("AudibleAlarmOutPutSpin", 9);
  struct Row {
    int state;
    int answer;
    int stateAfter;
    std::size_t events;
  };
  // Every row moves the page from Process to FlowChart. State 2 asks nothing, and logs an info
  // line plus one output request. State 5 asks first: No keeps state 5 with the line and the
  // request. Yes sets state 0 and reports nothing.
  for (const Row row : {Row{2, zov::IdNo, 2, 1}, Row{5, zov::IdNo, 5, 1}, Row{5, zov::IdYes, 0, 0}}) {
    SCOPED_TRACE(row.state);
    lines_.clear();
    screen_.page = QStringLiteral("Process");
    screen_.calibration = row.state;
    zov::test::BoxRecorder boxes{row.answer};
    const std::size_t outputsBefore = card_.RequestsOf(95).size();
    display_.ShowStatus(Poll());
    EXPECT_EQ(screen_.page, QStringLiteral("FlowChart"));
    EXPECT_EQ(screen_.calibration, row.stateAfter);
    ASSERT_EQ(boxes.Boxes().size(), row.state == 5 ? 1u : 0u);
    if (row.state == 5) {
      EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("CAUTION !!!!!!!!"));
      EXPECT_EQ(boxes.Boxes()[0].text,
                QStringLiteral("Do you really whant to leave calibrate menu\rbefore dosingcharts are updated"));
    }
    ASSERT_EQ(lines_.size(), row.events);
    EXPECT_EQ(card_.RequestsOf(95).size() - outputsBefore, row.events);
    if (row.events > 0) {
      EXPECT_FALSE(lines_[0].isError);
      EXPECT_EQ(lines_[0].number, 0);
      EXPECT_EQ(lines_[0].detail, row.state == 2
                                      ? QStringLiteral("Calibrate of product, do not close calibrate menu")
                                      : QStringLiteral("Chart not updated, please update calibrated products"));
      const QByteArray request = card_.RequestsOf(95).back();
      // Byte 1 of the output request is AudibleAlarmOutPutSpin, 9.
      EXPECT_EQ(static_cast<std::uint8_t>(request[1]), 9);
    }
  }
  const QByteArray info =
      tree_.ReadFile(QStringLiteral("Error/calibrationinfo") + QString::number(zov::Now().date().year()) + ".txt");
  // Only the state-5 row answered No writes the caution line.
  EXPECT_EQ(info.count("CAUTION!!!;Product calibrated but Chart NOT updated;"), 1);
}

TEST_F(StatusChecksTest, ButtonsPressThemselvesAfterTheirPolls) {
  screen_.visible.insert(QStringLiteral("Clear Message"));
  screen_.atDefault = false;
  screen_.page = QStringLiteral("System setup");
  // No click through 150 polls; the 151st clicks Clear Message and shows Default Width.
  for (int i = 0; i < 150; ++i) display_.ShowStatus(Poll());
  EXPECT_TRUE(screen_.Calls("click").isEmpty());
  display_.ShowStatus(Poll());
  EXPECT_EQ(screen_.Calls("click"), QStringList{"click Clear Message"});
  EXPECT_TRUE(screen_.visible.contains(QStringLiteral("Default Width")));
  for (int i = 151; i < 1001; ++i) display_.ShowStatus(Poll());
  // Message clicks fall at polls 151, 302, 453, 604, 755 and 906, and Default Width is clicked at
  // 1001: seven in all. The non-admin page ends on Process.
  EXPECT_EQ(screen_.Calls("click").size(), 7);  // the message button every 151 polls, the width at 1001
  EXPECT_TRUE(screen_.Calls("click").contains("click Default Width"));
  EXPECT_EQ(screen_.page, QStringLiteral("Process"));
}

TEST_F(StatusChecksTest, AdministratorsStayOnTheirPage) {
  AdminAccess = true;
  screen_.page = QStringLiteral("System setup");
  // The same 1001 polls leave an administrator's page as it was.
  for (int i = 0; i < 1001; ++i) display_.ShowStatus(Poll());
  EXPECT_EQ(screen_.page, QStringLiteral("System setup"));
}

TEST_F(StatusChecksTest, SilentModeSwitchesToTimedDosingAfterFourEmptyReports) {
  screen_.checked.insert(QStringLiteral("Silent Mode"));
  MicroStatusSnapshot s = Poll(1u << 9);
  s.ReportColumn = 3;
  s.PumpTimer = 50;
  // Five reports of bit 9 with column 3 give one error 43 naming column 3 and a switch to time
  // dosing. The timeout counter ends at 4.
  for (int i = 0; i < 5; ++i) display_.ShowStatus(s);
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 2, "[(3)]", 43}}));
  EXPECT_EQ(screen_.Calls("time"), QStringList{"time dosing"});
  EXPECT_EQ(ReadVarFil("ZovMicro", "TimeOutCounter", ""), QStringLiteral("4"));
  EXPECT_EQ(SystemErrors().count("70;"), 4);  // the fifth report is only cleared
  EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
}

TEST_F(StatusChecksTest, ExtraAlarmRunsOutAndAFailureWaitsTheRepetitionTime) {
  SetMicroValue("AudibleAlarmRepetionTimerSpin", 20);
  display_.State().ExtraAlarmSeconds = 5;
  display_.State().ExtraAlarmStart = zov::TickMs();
  // The 5 s extra alarm is polled at 0 to 4 s without a call. The next poll, at 5 s, ends it.
  PollFor(5, Poll());
  EXPECT_TRUE(screen_.Calls("extra").isEmpty());
  display_.ShowStatus(Poll());
  EXPECT_EQ(screen_.Calls("extra"), QStringList{"extra 0 0 1"});

  display_.State().ExtraAlarmSeconds = -1;
  display_.State().ExtraAlarmStart = zov::TickMs();
  // A failed extra alarm (-1) stays failed until the 20 s repetition time has passed: still -1 at
  // 19 s, and 0 at 20 s.
  clock_.Advance(19000);
  display_.ShowStatus(Poll());
  EXPECT_EQ(display_.State().ExtraAlarmSeconds, -1);
  clock_.Advance(1000);
  display_.ShowStatus(Poll());
  EXPECT_EQ(display_.State().ExtraAlarmSeconds, 0);
}

TEST_F(StatusChecksTest, TooFastWaterAfterAColumnSoundsTheAlarm) {
  zov::test::SetMasterFirmwareDate(13, 2, 27);
  SetMicroValue("PreWaterTimer", 1);
  // Bit 15 with PreWaterTimer set and 130 pulses, on the given firmware date, sounds alarm code 5.
  MicroStatusSnapshot s = Poll(1u << 15);
  s.WaterPulses = 130;
  display_.ShowStatus(s);
  EXPECT_EQ(screen_.Calls("alarm"), QStringList{"alarm 1 1 5"});
}

TEST_F(StatusChecksTest, WaterAlarmAtTheThresholdReportsTwentyBelowIt) {
  SetMicroValue("AnalogPressure1", 1);
  SetMicroValue("StartWaterThreshold", 500);
  MicroStatusSnapshot s = Poll(1u << 3, 4);
  s.Measure = 500;
  // The top bits of the pressure word hold the column as index + 1: 6 << 10 is column 7.
  s.PressureWord = static_cast<std::uint16_t>(6 << 10);  // column 7
  display_.ShowStatus(s);
  // A measure equal to the 500 threshold is reported as 480, which shows as 4.8 bar. It comes with
  // a non-error line for column 7.
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 13, "[(500) (480) (4.8)]", 66}, {false, 4, "[(7)]", 61}}));
  EXPECT_EQ(ReadVarFil("ZovMicro", "LastMessage", ""), QStringLiteral("66;[(500) (480) (4.8)]"));
  // The result byte for machine 4, column index 6.
  EXPECT_EQ(MicroValue("ColumnResult", 4, 6), 0xFCu);
  EXPECT_TRUE(screen_.shownSigns.contains(QStringLiteral("WaterInitError")));
  EXPECT_EQ(screen_.Calls("alarm"), QStringList{"alarm 1 1 8"});
  EXPECT_EQ(SystemErrors().count("[(500) (480) (4.8)]"), 1);
}

TEST_F(StatusChecksTest, WaterAlarmWithoutTheSensorNamesTheProduct) {
  SetMicroText("ProductName", QStringLiteral("Soap"), 2);
  SetMicroValue("PreWaterPulses", 40);
  MicroStatusSnapshot s = Poll(1u << 3, 4, 8);
  s.ActiveProduct = 2;
  s.CounterPulses = 12;
  s.PressureWord = static_cast<std::uint16_t>(30 << 10);  // column 31: no result byte
  display_.ShowStatus(s);
  // Without the sensor, the detail carries the active product's name, PreWaterPulses 40 and the
  // counter pulses 12.
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 4, "[(Soap) (40) (12)]", 60}}));
  EXPECT_TRUE(SystemErrors().contains("Machine :4 Status :8 Active Product :Soap Msg :" + MicroErrorText(60).toUtf8() +
                                      " Flashpulses :40 CntPulses :12"));
}

TEST_F(StatusChecksTest, HighLinePressureHeldTwoMinutesGivesFourErrorsAndThreeAlarms) {
  SetMicroValue("BlockLineThreshold", 900);
  MicroStatusSnapshot s = Poll();
  s.SensorBits = 0x20;
  s.Measure = 950;
  // 120 polls cover 0 to 119 s above the 900 threshold. The threshold, not the 950 measure,
  // appears in the detail.
  PollFor(120, s);
  EXPECT_EQ(Numbers(), (std::vector<int>{69, 69, 69, 69}));
  EXPECT_EQ(lines_[0].detail, QStringLiteral("[(900) (900) (9.0)]"));
  EXPECT_EQ(screen_.Calls("alarm").size(), 3);
  s.SensorBits = 0;
  display_.ShowStatus(s);
  // One poll without the sensor bit clears the count.
  EXPECT_EQ(display_.State().HighLineCount, 0);
}

TEST_F(StatusChecksTest, SensorSignalsAndPressurePanel) {
  SetMicroValue("PositionSignal", 6);
  SetMicroValue("EndOfLineSignal", 11);
  MicroStatusSnapshot s = Poll();
  s.SensorBits = 0x40 | 0x80;
  s.PressureWord = 250;
  // 31 polls cover 0 to 30 s.
  PollFor(31, s);
  // The position every poll, the end of line at 0 and 30 s.
  const std::vector<int> numbers = Numbers();
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 67), 31);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 71), 2);
  EXPECT_EQ(screen_.Calls("alarm"), (QStringList{"alarm 1 1 12", "alarm 1 1 12"}));
  // The panel shows bar, 250 / 100 = 2.5, and keeps the raw value as its tool tip.
  EXPECT_EQ(panel_.text(), QStringLiteral("2.5"));
  EXPECT_EQ(panel_.toolTip(), QStringLiteral("250"));
}

TEST_F(StatusChecksTest, FlushWaterMissingForTwoHundredPollsGivesFourMessages) {
  zov::test::SetMasterFirmwareDate(13, 4, 12);
  MicroStatusSnapshot s = Poll();
  s.TmcOk = 0;
  std::vector<int> at;
  for (int poll = 1; poll <= 200; ++poll) {
    const std::size_t before = lines_.size();
    display_.ShowStatus(s);
    if (lines_.size() > before) at.push_back(poll);
  }
  // With TmcOk 0 on this firmware date, a message comes on the first poll and then every 61 polls.
  EXPECT_EQ(at, (std::vector<int>{1, 62, 123, 184}));
  EXPECT_EQ(lines_[0], (MicroLine{true, 2, "", 64}));
  EXPECT_EQ(screen_.Calls("alarm").size(), 4);
  EXPECT_TRUE(screen_.calls.contains("text high_line_pressure Flush water error"));
}

TEST_F(StatusChecksTest, FlushWaterIsNotCheckedOnOldFirmwareOrWithTheEmergencySign) {
  struct Row {
    int day;
    bool emergency;
  };
  // Day 11 is before the check's firmware date. Day 12 has the check, but the emergency sign,
  // inserted only in this row, suppresses it.
  for (const Row row : {Row{11, false}, Row{12, true}}) {
    zov::test::SetMasterFirmwareDate(13, 4, row.day);
    if (row.emergency) screen_.shownSigns.insert(QStringLiteral("Full_stop_skilt_stor"));
    display_.ShowStatus(Poll());
  }
  EXPECT_TRUE(lines_.empty());
}

TEST_F(StatusChecksTest, MasterCardInErrorForTwentyMinutes) {
  for (const bool calibrating : {false, true}) {
    SCOPED_TRACE(calibrating);
    lines_.clear();
    display_.ResetState();
    if (calibrating) screen_.visible.insert(QStringLiteral("PageControl2"));
    // 1201 polls span 0 to 1200 s. Error 65 comes twice unless PageControl2 is visible, which
    // silences it.
    PollFor(20 * 60 + 1, Poll());
    EXPECT_EQ(Numbers(), (calibrating ? std::vector<int>{} : std::vector<int>{65, 65}));
  }
  EXPECT_TRUE(screen_.calls.contains("indicator 1 Button3 MCU-TMC :Error"));
  EXPECT_TRUE(screen_.calls.contains("indicator 2 Button3 MCU-PCC :Power error"));
  screen_.shownSigns.insert(QStringLiteral("high_line_pressure"));
  MicroStatusSnapshot good = Poll();
  good.TmcOk = 1;
  good.PowerOk = 1;
  // One good poll hides the line-pressure sign and sets both indicators back to OK, power first.
  display_.ShowStatus(good);
  EXPECT_FALSE(screen_.shownSigns.contains(QStringLiteral("high_line_pressure")));
  EXPECT_EQ(screen_.calls.mid(screen_.calls.size() - 2),
            (QStringList{"indicator 2 Button1 MCU-PCC :Power ok", "indicator 1 Button1 MCU-TMC :OK"}));
}

TEST_F(StatusChecksTest, StartUpWaterByPressureOrPulses) {
  SetMicroValue("StartWaterThreshold", 400);
  SetMicroValue("PreWaterPulses", 30);
  MicroStatusSnapshot pressure = Poll(1u << 0);
  // Bit 15 is set on top of 700. The message reports the 400 threshold twice, 4.0 bar and 0.
  pressure.Measure = 0x8000 | 700;
  display_.ShowStatus(pressure);
  MicroStatusSnapshot pulses = Poll(1u << 0);
  // Three pulses against the 30 required give error 58.
  pulses.WaterPulses = 3;
  display_.ShowStatus(pulses);
  EXPECT_EQ(lines_,
            (std::vector<MicroLine>{{true, 13, "[(400) (400) (4.0) (0)]", 64}, {true, 13, "[(30) (3) (0)]", 58}}));
  EXPECT_TRUE(screen_.shownSigns.contains(QStringLiteral("WaterPressureError")));
  EXPECT_TRUE(screen_.enabled.contains(QStringLiteral("Reload HW data and do initial tests")));
  // Each failure arms the restart countdown at 10 and enables the reload button.
  EXPECT_EQ(display_.State().WaterRestartCountdown, 10);
  EXPECT_EQ(screen_.Calls("alarm"), (QStringList{"alarm 1 1 10", "alarm 1 1 10"}));
  // A poll without bit 0 hides the pressure sign.
  display_.ShowStatus(Poll());
  EXPECT_FALSE(screen_.shownSigns.contains(QStringLiteral("WaterPressureError")));
}

TEST_F(StatusChecksTest, CardAlarmsThatAskTheCard) {
  SetMicroValue("PumpTubeLeakage", 5);
  SetMicroValue("CompressedAir", 500);
  card_.Edit([](zov::test::SimMicroState& st) { st.analogue = 700; });
  display_.ShowStatus(Poll((1u << 4) | (1u << 1) | (1u << 14) | (1u << 6)));
  EXPECT_EQ(lines_,
            (std::vector<MicroLine>{{true, 13, "[(5)]", 56}, {true, 2, "[(30)]", 72}, {true, 2, "[(500) (500)]", 48}}));
  EXPECT_EQ(card_.State().clockSelectors, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(ReadVarFil("ZovMicro", "LastMessage", ""), QStringLiteral("56;[(5)]"));
  EXPECT_TRUE(screen_.shownSigns.contains(QStringLiteral("PumpError")));
  EXPECT_TRUE(screen_.visible.contains(QStringLiteral("Service")));
  EXPECT_EQ(screen_.page, QStringLiteral("Service"));
  EXPECT_TRUE(SystemErrors().contains(";Stop system signal red button on from foil keyboard"));
  EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
}

}  // namespace

namespace {

// One row: the image set-up, the polls, and what they leave.
struct CheckRow {
  // Used by SCOPED_TRACE.
  const char* name;
  std::function<void()> image;
  std::vector<MicroStatusSnapshot> polls;
  std::vector<MicroLine> messages;
  const char* lastMessage;  // nullptr: not written
  // Expected AlarmLatch after the polls.
  std::uint32_t latch;
  // Expected shown signs, sorted.
  QStringList signs;
  int attempts = 0;  // restart attempts made before the polls
};

// Like Poll, with sensor bits and a measure, and always 9 water pulses, the 9 that shows up in the
// expected details.
MicroStatusSnapshot Snap(std::uint32_t bits, int machine, int state, std::uint8_t sensors = 0,
                         std::uint32_t measure = 0) {
  MicroStatusSnapshot s;
  s.StatusValid = 1;
  s.ActiveMachine = static_cast<std::uint8_t>(machine);
  s.ProcessState = static_cast<std::uint8_t>(state);
  s.AlarmBits = bits;
  s.SensorBits = sensors;
  s.Measure = measure;
  s.WaterPulses = 9;
  return s;
}

TEST_F(StatusChecksTest, PollSequences) {
  const CheckRow rows[] = {
      {"a latched bit waits while the machine is out of range; that poll's own bits are not latched",
       [] { SetMicroValue("AlarmLatch", 1u << 14); },
       {Snap(1u << 1, 13, 3), Snap(0, 13, 3), Snap(0, 4, 3)},
       {{true, 4, "[(30)]", 72}},
       nullptr,
       0,
       {}},
      {"bit 14 with the analog sensor names the check delay",
       [] {
         // The delay 12 comes before the 30 in the detail.
         SetMicroValue("AnalogPressure1", 1);
         SetMicroValue("WaterCheckDelay1", 12);
       },
       {Snap(1u << 14, 4, 3)},
       {{true, 4, "[(12) (30)]", 72}},
       nullptr,
       0,
       {}},
      {"the pre-water pressure is reported once per episode",
       [] {
         // The first poll gives 73, with the 50 pulses required and the 9 given, then 68. The
         // second poll, still with 0x10, adds nothing.
         SetMicroValue("BlockFilterThreshold", 600);
         SetMicroValue("HardwareVersion", 1);
         SetMicroValue("PreWaterPulses", 50);
       },
       {Snap(0, 4, 3, 0x10 | 0x01, 700), Snap(0, 4, 3, 0x10, 700)},
       {{true, 4, "[(50) (9)]", 73}, {true, 4, "[(600) (600) (6.0)]", 68}},
       "68;[(600) (600) (6.0)]",
       0,
       {}},
      {"no more restarts after ten attempts",
       [] {},
       {Snap(1u << 0, 4, 3)},
       {{true, 13, "[(0) (9) (11)]", 58}},
       "58;[(0) (9) (11)]",
       0,
       {"WaterPressureError"},
       11},
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row rebuilds the base image, LastMessage and display state, so no row inherits
    // another's data.
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 12);
    SetMicroValue("MaxBar", 100);
    SetMicroValue("AnalogMax", 1000);
    WriteVarFil("ZovMicro", "LastMessage", "");
    display_.ResetState();
    // The row's image runs after the base settings, so it can override them.
    row.image();
    // Attempts are set after the reset and the image set-up. With 11, the detail of 58 carries 11
    // and no restart countdown is armed.
    display_.State().WaterRestartAttempts = row.attempts;
    screen_.shownSigns.clear();
    lines_.clear();
    for (const MicroStatusSnapshot& s : row.polls) display_.ShowStatus(s);
    EXPECT_EQ(lines_, row.messages);
    EXPECT_EQ(ReadVarFil("ZovMicro", "LastMessage", ""),
              row.lastMessage ? QString::fromLatin1(row.lastMessage) : QString());
    EXPECT_EQ(MicroValue("AlarmLatch"), row.latch);
    QStringList signs = screen_.shownSigns.values();
    signs.sort();
    EXPECT_EQ(signs, row.signs);
    // Only rows past ten attempts check that the countdown stays at 0.
    if (row.attempts >= 11) {
      EXPECT_EQ(display_.State().WaterRestartCountdown, 0);
    }
  }
}

}  // namespace
