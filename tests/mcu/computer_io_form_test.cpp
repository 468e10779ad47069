/*
 * Drives the computer control card window against a simulated MCU5 card on port 5, with the time
 * taken from a manual clock. The tests cover what show loads and sends, and how one timer tick
 * shows outputs, inputs, watchdog, counters and fan. They also cover which handlers the admin
 * right gates, how a hand-set output blocks closing, the fan threshold prompt and the per-input
 * procedure window. The fixture holds the temp tree, the simulated line and the three forms. Its
 * helpers filter the recorded requests by command and turn their data into unsigned byte lists for
 * comparison.
 */
#include "mcu/computer_io_form.h"
#include "mcu/io_check_list.h"

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/card_families.h"
#include "mcu/modem_lines.h"
#include "mcu/reload_flags.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "tests/support/prompt_player.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/sim_card_line.h"
#include "tests/support/sim_mcu5_card.h"
#include "tests/support/temp_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using zov::test::ShortByteTimeOut;
using zov::test::SimCardLine;
using zov::test::SimDataByte;
using zov::test::SimDataWord;
using zov::test::SimMcu5Card;
using zov::test::SimRequest;

// The port the fixture sets as AlarmComPort and opens, and on which the simulated card sits.
constexpr int kComputerAlarmPort = 5;
// Start time of the manual clock; the first test's card date label shows this moment.
const QDateTime kComputerCardStart(QDate(2024, 1, 31), QTime(10, 15, 2));

class ComputerIoFormTest : public ::testing::Test {
 protected:
  // line_ is built by its member initializer before this body runs, so the simulated card is
  // already on port 5 when OpenComPort opens it. InitMcuCom runs after AlarmComPort is set. Tests
  // start as administrator with the setup flag clear.
  ComputerIoFormTest() : clock_(kComputerCardStart) {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    zov::SetModemLines(&lines_);
    AlarmComPort = kComputerAlarmPort;
    InitMcuCom();
    bool ok = false;
    OpenComPort(kComputerAlarmPort, ok);
    EXPECT_TRUE(ok);
    AdminAccess = true;
    ComputerCardSetupChanged = false;
  }
  // The line is reset before its port is closed; the modem and clock hooks are cleared last.
  ~ComputerIoFormTest() override {
    AdminAccess = false;
    line_.reset();
    CloseComPort(kComputerAlarmPort);
    AlarmComPort = 0;
    zov::SetModemLines(nullptr);
    zov::SetClock(nullptr);
  }

  // Replaces the whole file with one [ComputerCard1] section.
  void VarFil(const QByteArray& card) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[ComputerCard1]\r\n" + card);
  }
  QString Card(const char* key) const {
    return ReadVarFil(QStringLiteral("ComputerCard1"), QString::fromLatin1(key), QStringLiteral("<none>"));
  }
  // The requests of one command since the last Clear.
  std::vector<SimRequest> Sent(std::uint8_t command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : line_->Sim().Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  // Turns each data byte into an unsigned int, so 0xFF compares as 255 rather than as a negative
  // char.
  std::vector<std::vector<int>> SentData(std::uint8_t command) const {
    std::vector<std::vector<int>> out;
    for (const SimRequest& r : Sent(command)) {
      std::vector<int> bytes;
      for (char c : r.data) bytes.push_back(static_cast<std::uint8_t>(c));
      out.push_back(bytes);
    }
    return out;
  }
  void Clear() { line_->Sim().ClearRequests(); }
  // A left click on an output's row, as the operator gives it.
  void ClickOutput(int output) {
    // Presses at the row's centre, given in viewport coordinates with the matching global point,
    // and sends the event straight to the viewport as a real click would.
    const QPoint at = form_.Ut->visualItemRect(form_.Ut->item(output)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, form_.Ut->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_.Ut->viewport(), &press);
  }
  SimMcu5Card& CardSim() { return line_->Card(); }
  // Only address 99 answers, so the card goes silent. An empty list makes it answer again, which
  // the tests rely on after Answer.
  void Silence() { line_->Sim().AnswerAddresses({99}); }
  void Answer() { line_->Sim().AnswerAddresses({}); }

  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
  zov::ManualClock clock_;
  zov::test::FakeModemLines lines_;
  // Created before the forms; the destructor resets it before closing the port.
  std::unique_ptr<SimCardLine<SimMcu5Card>> line_ = std::make_unique<SimCardLine<SimMcu5Card>>(kComputerAlarmPort);
  TAskForm ask_;
  TComputerForm setup_;
  TComputerIOForm form_;
};

TEST_F(ComputerIoFormTest, ShowFillsTheControlsAndRunsTheirHandlersOnce) {
  // DogSpeed 2 and a stored threshold of 50. StopTimer and the fan box are written back unchanged.
  VarFil("StopTimer=45\r\nCoolingFanActive=True\r\nDogSpeed=2\r\nFanStartTemp=50\r\n");
  form_.show();
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("ComputerControlCard"));
  EXPECT_EQ(form_.StopTimer->value(), 45);
  EXPECT_TRUE(form_.CoolingFanActive->isChecked());
  EXPECT_EQ(form_.DogBox->currentIndex(), 2);
  EXPECT_EQ(form_.StoredThreshold(), QStringLiteral("50"));
  EXPECT_EQ(form_.DateTime->text(), QStringLiteral("MCUDateTime:31.01.2024 10:15:02"));
  // The fan by temperature and the watchdog's 2 min, each sent once; the values written
  // back as they were.
  EXPECT_EQ(SentData(119), (std::vector<std::vector<int>>{{4, 0, 0}}));
  EXPECT_EQ(SentData(116), (std::vector<std::vector<int>>{{16}}));
  EXPECT_EQ(Sent(114).size(), 1u);
  EXPECT_EQ(Card("StopTimer"), QStringLiteral("45"));
  EXPECT_EQ(Card("CoolingFanActive"), QStringLiteral("True"));
  EXPECT_EQ(Card("DogSpeed"), QStringLiteral("2"));
  // Before any tick, every indicator shows the off picture.
  for (QLabel* indicator : {form_.InputIndicator[0], form_.InputIndicator[1], form_.InputIndicator[2],
                                  form_.CoolingFanIndicator})
    EXPECT_EQ(TComputerIOForm::IndicatorState(indicator), QStringLiteral("Button0"));
  // Show starts the once-a-second poll.
  EXPECT_TRUE(form_.Timer1->isActive());
  EXPECT_EQ(form_.Timer1->interval(), 1000);
}

TEST_F(ComputerIoFormTest, WithoutAdministratorAccessNothingChanges) {
  AdminAccess = false;
  VarFil("DogSpeed=1\r\n");
  form_.show();
  // Without the right, every control that changes the card or the file is disabled.
  for (QWidget* control : {static_cast<QWidget*>(form_.StopTimer), static_cast<QWidget*>(form_.FanStartTemp),
                           static_cast<QWidget*>(form_.Ut), static_cast<QWidget*>(form_.DateTime),
                           static_cast<QWidget*>(form_.WdCntPanel), static_cast<QWidget*>(form_.StCntPanel),
                           static_cast<QWidget*>(form_.CoolingFanActive), static_cast<QWidget*>(form_.DogBox)})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  Clear();
  // Every handler refuses: outputs, the manual mode, the settings, the clock, the counters.
  ClickOutput(3);
  EXPECT_FALSE(form_.Ut->Ticked(3));
  form_.UtClickCheck(3);  // the handler refuses too
  EXPECT_FALSE(form_.IsHandSet(3));
  form_.ManualClick(true);
  form_.ManualClick(false);
  form_.StopTimerChange();
  form_.CoolingFanActiveClick();
  form_.DogBoxChange();
  form_.FanStartTempClick();
  form_.DateTimeClick();
  form_.CounterPanelClick(1);
  EXPECT_TRUE(line_->Sim().Requests().empty());
  // The procedure window opens read-only and does not save.
  form_.InputPanelMouseDown(2, Qt::LeftButton);
  ASSERT_TRUE(setup_.isVisible());
  EXPECT_EQ(setup_.windowTitle(), QStringLiteral("Setup for IO:2"));
  EXPECT_FALSE(setup_.ActivateProcedure->isEnabled());
  EXPECT_FALSE(setup_.InputOnTimer->isEnabled());
  setup_.SaveClick();
  EXPECT_FALSE(ComputerCardSetupChanged);
  // A log-on with the right opens the live view's settings.
  AdminAccess = true;
  // Applying the window's rights again re-enables the controls once AdminAccess is back.
  ApplyWindowRights(RightsWindow::ComputerIo);
  EXPECT_TRUE(form_.DogBox->isEnabled());
  EXPECT_TRUE(form_.Ut->isEnabled());
}

// One tick's card state and what the window must show for it. status0 drives the three inputs,
// status13 the eight outputs, watchdogMode the watchdog text, and fanStatus the fan indicator.
struct TimerCase {
  const char* name;
  std::uint8_t status0, status13, watchdogMode, fanStatus;
  std::vector<bool> outputs;
  std::vector<bool> inputs;
  const char* watchdogText;
  bool fan;
};

class ComputerIoTimerTest : public ComputerIoFormTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ComputerIoTimerTest, OneTickShowsTheCard) {
  const TimerCase& c = GetParam();
  form_.show();
  // Counters 7 and 3 and temperature 38 are the same for every case.
  CardSim().Edit([&](zov::test::SimMcu5State& s) {
    s.status[0] = c.status0;
    s.status[13] = c.status13;
    s.watchdogState = c.watchdogMode;
    s.watchdogCount = 7;
    s.watchdogTimeout = 3;
    s.temperature = 38;
  });
  // Command 119 replies with the case's fan status, then 0 and 38, then 0 and the first data byte
  // of the request.
  line_->Sim().OnCommand(119, [&](const SimRequest& r) {
    QByteArray out;
    out.append(static_cast<char>(c.fanStatus));
    out.append('\0').append(static_cast<char>(38));
    out.append('\0').append(static_cast<char>(SimDataByte(r, 0)));
    return zov::test::SimReply::With(out);
  });
  form_.Timer1Timer();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(form_.Ut->Ticked(i), c.outputs[i]) << "output " << i;
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(TComputerIOForm::IndicatorState(form_.InputIndicator[n]), c.inputs[n] ? "Button1" : "Button0")
        << "input " << n + 1;
  EXPECT_EQ(form_.WatchDog->text(), QString::fromLatin1(c.watchdogText));
  EXPECT_EQ(form_.WdCntPanel->text(), QStringLiteral("WdCnt:7"));
  EXPECT_EQ(form_.StCntPanel->text(), QStringLiteral("StCnt:3"));
  EXPECT_EQ(TComputerIOForm::IndicatorState(form_.CoolingFanIndicator), c.fan ? "Button1" : "Button0");
  EXPECT_EQ(form_.FanStartTemp->text(), QStringLiteral("38 °C"));
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("ComputerControlCard"));
  // Read-only polling: nothing is handed-set by a tick.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(form_.IsHandSet(i));
}

// Bits of status13 map to outputs from bit 0, so 0b10000011 ticks outputs 0, 1 and 7; bits of
// status0 map to inputs 1 to 3. Watchdog modes 8, 16 and 32 name Fast, Medium and Slow, and any
// other mode prints UnKnown with its value. Fan status 4 and 0xFF light the fan; 3 does not.
INSTANTIATE_TEST_SUITE_P(
    Ticks, ComputerIoTimerTest,
    ::testing::Values(
        TimerCase{"AllOff", 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, "Watchdog Stopped", false},
        TimerCase{"SomeOn", 0b101, 0b10000011, 8, 4, {1, 1, 0, 0, 0, 0, 0, 1}, {1, 0, 1}, "Watchdog Fast (16 Sec.)",
                  true},
        TimerCase{"Medium", 0b010, 0b00010000, 16, 3, {0, 0, 0, 0, 1, 0, 0, 0}, {0, 1, 0},
                  "Watchdog Medium (2 Min.)", false},
        TimerCase{"Slow", 0b111, 0xFF, 32, 0xFF, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1}, "Watchdog Slow (5 Min.)", true},
        TimerCase{"UnknownMode", 0, 0, 7, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, "UnKnown (7)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComputerIoFormTest, SlowWatchdogWritesDogSpeedOncePerShowing) {
  VarFil("DogSpeed=0\r\n");
  form_.show();
  // A card in slow mode (32) makes the tick write DogSpeed 3.
  CardSim().Edit([](zov::test::SimMcu5State& s) { s.watchdogState = 32; });
  form_.Timer1Timer();
  EXPECT_EQ(Card("DogSpeed"), QStringLiteral("3"));
  // Overwritten by hand. Two more ticks must leave it alone, since the write happens once per
  // showing.
  WriteVarFil(QStringLiteral("ComputerCard1"), QStringLiteral("DogSpeed"), QStringLiteral("1"));
  form_.Timer1Timer();
  form_.Timer1Timer();
  EXPECT_EQ(Card("DogSpeed"), QStringLiteral("1")) << "not on every tick";
  form_.close();
  WriteVarFil(QStringLiteral("ComputerCard1"), QStringLiteral("DogSpeed"), QStringLiteral("0"));
  form_.show();
  form_.Timer1Timer();
  EXPECT_EQ(Card("DogSpeed"), QStringLiteral("3")) << "again in the next showing";
}

TEST_F(ComputerIoFormTest, ASilentCardShowsInTheCaption) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  form_.show();
  Silence();
  form_.Timer1Timer();
  // The status poll writes "Com Error:5", the watchdog read then "Com:5 error".
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Com:5 error"));
  EXPECT_EQ(form_.FanStartTemp->text(), QStringLiteral("?? °C"));
  EXPECT_TRUE(form_.isVisible());
  // The fan box handler fails on the silent card and sets the other caption form.
  form_.CoolingFanActiveClick();
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Com Error:5"));
  // Setting the clock fails too and reports it in a box.
  form_.DateTimeClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Date timer error"));
}

TEST_F(ComputerIoFormTest, AHandSetOutputBlocksTheCloseUntilItIsOffAgain) {
  form_.show();
  Clear();
  ClickOutput(2);
  // Command 113 switches output 2 on: the data is on/off, the output number, then two 0xFF bytes.
  EXPECT_EQ(SentData(113), (std::vector<std::vector<int>>{{1, 2, 0xFF, 0xFF}}));
  EXPECT_TRUE(form_.IsHandSet(2));
  // The held output gets the manual picture; output 3, not held, gets the ordinary on picture.
  EXPECT_EQ(form_.Ut->PictureFor(2, true), IoPicture::Manual);
  EXPECT_EQ(form_.Ut->PictureFor(3, true), IoPicture::On);
  form_.Ut->grab();  // painting the rows changes nothing
  EXPECT_TRUE(form_.IsHandSet(2));
  // close() returns false while an output is held, and a caution box says why.
  EXPECT_FALSE(form_.close());
  EXPECT_TRUE(form_.isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("CAUTION !!!!"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Before closing menu, Please set manual outputs to off"));
  EXPECT_TRUE(form_.Timer1->isActive()) << "the card is still watched";

  // A switch-off the card does not answer leaves the output held on: still refused.
  Silence();
  ClickOutput(2);
  EXPECT_TRUE(form_.IsHandSet(2));
  EXPECT_FALSE(form_.close());
  // The card answers again and shows the output on: it stays held.
  Answer();
  CardSim().Edit([](zov::test::SimMcu5State& s) { s.status[13] = 0b100; });
  form_.Timer1Timer();
  EXPECT_TRUE(form_.IsHandSet(2));
  EXPECT_FALSE(form_.close());
  // The card shows it off: dropped, and the window closes, saving its place.
  CardSim().Edit([](zov::test::SimMcu5State& s) { s.status[13] = 0; });
  form_.Timer1Timer();
  EXPECT_FALSE(form_.IsHandSet(2));
  // Once nothing is held, the close goes through, the poll stops and the window's width is saved
  // under ComputerIOForm.
  EXPECT_TRUE(form_.close());
  EXPECT_FALSE(form_.Timer1->isActive());
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("ComputerIOForm"), QStringLiteral("Width"), QString()),
            QString::number(form_.width()));
}

TEST_F(ComputerIoFormTest, SwitchedOffInTheWindowTheOutputLetsTheWindowClose) {
  form_.show();
  ClickOutput(5);
  ASSERT_TRUE(form_.IsHandSet(5));
  // A second click switches the output off and releases the hold.
  ClickOutput(5);
  EXPECT_FALSE(form_.IsHandSet(5));
  EXPECT_TRUE(form_.close());
}

TEST_F(ComputerIoFormTest, ManualModeCountersAndClockAsAdministrator) {
  form_.show();
  Clear();
  // Manual mode uses command 113 with 9 in the output slot, sent on and then off.
  form_.ManualClick(true);
  form_.ManualClick(false);
  EXPECT_EQ(SentData(113), (std::vector<std::vector<int>>{{1, 9, 0xFF, 0xFF}, {0, 9, 0xFF, 0xFF}}));
  Clear();
  // A tick in between, then cleared, so only the counter reset's requests remain.
  form_.Timer1Timer();
  Clear();
  // Resetting counter 2 sends 116 with 2 and also a manual-mode off. The box is captioned "Reset
  // of" and repeats the StCnt text.
  form_.CounterPanelClick(2);
  EXPECT_EQ(SentData(116), (std::vector<std::vector<int>>{{2}}));
  EXPECT_EQ(SentData(113), (std::vector<std::vector<int>>{{0, 9, 0xFF, 0xFF}}));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Reset of"));
  EXPECT_EQ(boxes_.Boxes()[0].text, form_.StCntPanel->text());
  Clear();
  // Worked: 2025-03-04 05:06:07 is sent as year 25, month 3, day 4, hour 5, minute 6. Seconds are
  // not sent, so the label shows :00.
  clock_.SetNow(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
  form_.DateTimeClick();
  EXPECT_EQ(SentData(115), (std::vector<std::vector<int>>{{25, 3, 4, 5, 6}}));
  EXPECT_EQ(form_.DateTime->text(), QStringLiteral("MCUDateTime:04.03.2025 05:06:00"));
  Clear();
  // Index 3 sends 32 on command 116 and stores DogSpeed 3.
  form_.DogBox->setCurrentIndex(3);
  form_.DogBoxChange();
  EXPECT_EQ(SentData(116), (std::vector<std::vector<int>>{{32}}));
  EXPECT_EQ(Card("DogSpeed"), QStringLiteral("3"));
}

// The typed answer, the value that goes to the card, and the value stored afterwards.
struct ThresholdCase {
  const char* answer;
  int sent;
  const char* stored;
};

class ComputerIoThresholdTest : public ComputerIoFormTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ComputerIoThresholdTest, TheAnswerGoesToTheCardAndIsStored) {
  // The stored 40 is the text the prompt offers.
  VarFil("FanStartTemp=40\r\n");
  form_.show();
  Clear();
  zov::test::PromptPlayer prompt(ask_);
  prompt.Queue(QString::fromLatin1(GetParam().answer));
  form_.FanStartTempClick();
  ASSERT_EQ(prompt.seen.size(), 1u);
  EXPECT_EQ(prompt.seen[0].title, QStringLiteral("[Cooling FAN operation]"));
  EXPECT_EQ(prompt.seen[0].heading, QStringLiteral("Fan start temperature treshold:"));
  EXPECT_EQ(prompt.seen[0].text, QStringLiteral("40"));
  const int sent = GetParam().sent;
  // The threshold goes as command 119 with 1 and then the value high byte first, followed by 4, 0,
  // 0 as at show. For example, 52 goes as 1, 0, 52.
  EXPECT_EQ(SentData(119), (std::vector<std::vector<int>>{{1, sent >> 8, sent & 0xFF}, {4, 0, 0}}));
  EXPECT_EQ(Card("FanStartTemp"), QString::fromLatin1(GetParam().stored));
  EXPECT_EQ(form_.StoredThreshold(), QString::fromLatin1(GetParam().stored));
}

// Text, numbers beyond the accepted range, negatives and decimals all fall back to 45, not to the
// stored 40.
INSTANTIATE_TEST_SUITE_P(Answers, ComputerIoThresholdTest,
                         ::testing::Values(ThresholdCase{"52", 52, "52"}, ThresholdCase{"abc", 45, "45"},
                                           ThresholdCase{"70000", 45, "45"}, ThresholdCase{"-1", 45, "45"},
                                           ThresholdCase{"4.5", 45, "45"}));

TEST_F(ComputerIoFormTest, TheProcedureSetupShowsAndSavesOneInput) {
  // Input 3 starts active, with on-timer 12, output type 2 and output timer 7.
  VarFil("CCCLogActivate3=True\r\nCCCInputON3=12\r\nCCCOutPutType3=2\r\nCCCOutOnTimer3=7\r\nCCCSetOutOFF3=False\r\n");
  form_.show();
  form_.InputPanelMouseDown(3, Qt::LeftButton);
  ASSERT_TRUE(setup_.isVisible());
  EXPECT_EQ(setup_.windowTitle(), QStringLiteral("Setup for IO:3"));
  EXPECT_TRUE(setup_.ActivateProcedure->isEnabled());
  EXPECT_EQ(setup_.InputOnTimer->value(), 12);
  EXPECT_EQ(setup_.OutputType->currentText(), QStringLiteral("Delayed OFF"));
  EXPECT_EQ(setup_.OutputOnTimer->value(), 7);
  // Save stays disabled until something changes.
  EXPECT_FALSE(setup_.Save->isEnabled());
  EXPECT_FALSE(setup_.Setups->isHidden());
  EXPECT_FALSE(setup_.OutputOnTimer->isHidden()) << "Delayed OFF uses the output timer";
  // Type 3 hides the output timer and its label and enables Save.
  setup_.OutputType->setCurrentIndex(3);
  EXPECT_TRUE(setup_.OutputOnTimer->isHidden()) << "Flashing FAST does not";
  EXPECT_TRUE(setup_.OutputOnTimerLabel->isHidden());
  EXPECT_TRUE(setup_.Save->isEnabled());
  setup_.SetOutputOff->setChecked(true);
  // Unticking the procedure hides the setup group, but its values are still saved.
  setup_.ActivateProcedure->setChecked(false);
  EXPECT_TRUE(setup_.Setups->isHidden());
  setup_.SaveClick();
  EXPECT_FALSE(setup_.Save->isEnabled());
  EXPECT_TRUE(ComputerCardSetupChanged);
  EXPECT_EQ(Card("CCCLogActivate3"), QStringLiteral("False"));
  EXPECT_EQ(Card("CCCInputON3"), QStringLiteral("12"));
  EXPECT_EQ(Card("CCCOutPutType3"), QStringLiteral("3"));
  EXPECT_EQ(Card("CCCOutOnTimer3"), QStringLiteral("7"));
  EXPECT_EQ(Card("CCCSetOutOFF3"), QStringLiteral("True"));
  // A right click only names the input.
  boxes_.Clear();
  setup_.close();
  form_.InputPanelMouseDown(1, Qt::RightButton);
  EXPECT_FALSE(setup_.isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("1"));
}

}  // namespace
