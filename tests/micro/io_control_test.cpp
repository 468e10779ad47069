/*
 * Exercises TPaskForm, the window that forces one output or the pump on and off by hand, against a
 * simulated card. The fixture writes the pump, inverter and water-valve outputs and the speeds
 * into the flash image. Timeline turns the card's recorded frames into readable steps, so a test
 * can compare what went out and in which order. Open fills the title, output text and tag before
 * Setup, since the window's box texts and checks use them. The fixture clears the image and
 * restores the global FlashUpdate pointer when it goes.
 */
#include "micro/io_control.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <vector>

#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::SimFault;
using zov::test::SimFaultKind;

// Output numbers of the pump, the inverter, the water valve and the valve under test; all
// distinct, so each shows apart in the timeline.
constexpr int kPump = 13, kInverter = 14, kWater = 20, kValve = 10;

class IoControlTest : public zov::test::MicroLineTest {
 protected:
  IoControlTest() {
    MicroFlashImage.Clear();
    SetMicroValue("PumpOutPutSpin", kPump);
    SetMicroValue("InverterSpin1", kInverter);
    SetMicroValue("OutPutWatervalveSpin", kWater);
    SetMicroValue("EditAOutWater", 120);
    SetMicroValue("LowSpeedVOut", 60);
    // Index 3 matches the number that the WIPV test passes to Open.
    SetMicroValue("WIPVUnit", 1, 3);
  }
  ~IoControlTest() override {
    MicroFlashImage.Clear();
    // Puts back the FlashUpdate pointer that FlashUpdateShowingOnlyAsksToWait replaces with a
    // local window.
    FlashUpdate = savedFlashUpdate_;
  }

  // The outputs and speeds in the order they went out: "13 on", "speed 120".
  std::vector<std::string> Timeline() const {
    std::vector<std::string> out;
    // A code-95 frame carries the output in byte 1 and counts as on when byte 2 is non-zero; a
    // code-98 frame carries the speed in byte 1; other codes are skipped. For example, a 95 frame
    // with bytes 13 and 1 becomes "13 on".
    for (const auto& [code, data] : card_.Frames()) {
      if (code == 95)
        out.push_back(std::to_string(static_cast<std::uint8_t>(data[1])) + (data[2] != 0 ? " on" : " off"));
      else if (code == 98)
        out.push_back("speed " + std::to_string(static_cast<std::uint8_t>(data[1])));
    }
    return out;
  }
  std::vector<std::string> TimelineFrom(std::size_t first) const {
    const std::vector<std::string> all = Timeline();
    // Clamps first to the list length, so a start past the end gives an empty list rather than an
    // iterator out of range.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end());
  }
  void Open(TPaskForm& w, int kind, int output, int number = 0) {
    w.TitlePanel->setText(QStringLiteral("Valve"));
    w.OutputPanel->setText(QStringLiteral("OutPut :") + QString::number(output));
    w.OutputTag = output;
    // The pump flag is true only for the Pump kind.
    w.Setup(nullptr, QStringLiteral("on"), number, kind, kind == TPaskForm::Pump, QStringLiteral("off"));
  }
  // Returns -1 when the key is absent.
  int OpenCount() const { return ReadVarFilInt("ZovMicro", "AntPaskIO", -1); }

  // Captured when the fixture is built, before any test changes the global.
  TFlashUpdate* savedFlashUpdate_ = FlashUpdate;
};

TEST_F(IoControlTest, AFifthWindowDoesNotOpen) {
  // Three windows are already counted, so fourth becomes the fourth: its title carries 4 and it
  // opens at 400,340. fifth stays hidden and the count stays at 4.
  WriteVarFil("ZovMicro", "AntPaskIO", "3");
  TPaskForm fourth(nullptr, 0), fifth(nullptr, 0);
  Open(fourth, TPaskForm::MachineValve, kValve);
  EXPECT_TRUE(fourth.isVisible());
  EXPECT_EQ(fourth.windowTitle(), QStringLiteral("IO-Control :4"));
  EXPECT_EQ(fourth.pos(), QPoint(400, 340));
  EXPECT_EQ(fourth.AddressPanel->text(), QStringLiteral("MCU-Ch :33"));
  Open(fifth, TPaskForm::WaterValve, kWater);
  EXPECT_FALSE(fifth.isVisible());
  EXPECT_EQ(OpenCount(), 4);
  // Closing the window lowers the shared count.
  fourth.close();
  EXPECT_EQ(OpenCount(), 3);
}

TEST_F(IoControlTest, WipvValveForcedOffFlushesAtLeastOneSecondAndStopsThePump) {
  struct Row {
    const char* name;
    int system, timer;
    std::vector<std::string> flush;
  };
  // On system 0 the flush runs water, then pump. On system 2 the inverter is also switched, with
  // its speed set around the pump. Every row then switches the valve itself off.
  const std::vector<Row> rows = {
      {"micro, timer 0", 0, 0, {"20 on", "13 on", "13 off", "20 off"}},
      {"zadav, timer 2", 2, 2, {"20 on", "14 on", "speed 120", "13 on", "13 off", "speed 0", "14 off", "20 off"}},
  };
  for (const Row& r : rows) {
    SetMicroValue("System1", r.system);
    SetMicroValue("WIPVTimer", r.timer, 3);
    TPaskForm w(nullptr, 0);
    Open(w, TPaskForm::ProductValve, kValve, 3);
    EXPECT_EQ(w.OutputPanel->text(), QStringLiteral("OutPut :10 [WIPV]"));
    // A WIPV window opens at 210,1.
    EXPECT_EQ(w.pos(), QPoint(210, 1));
    w.Panel4Click();
    ASSERT_EQ(w.State, 1);
    const std::size_t before = Timeline().size();
    const std::int64_t start = zov::TickMs();
    w.Panel4Click();
    const std::vector<std::string> flush = TimelineFrom(before);
    std::vector<std::string> expected = r.flush;
    expected.push_back("10 off");
    EXPECT_EQ(flush, expected) << r.name;
    // The flush lasts the WIPV timer in seconds, at least one, plus two more seconds on system 2:
    // timer 0 on system 0 gives 1000 ms, and timer 2 on system 2 gives 2*1000+2000 = 4000 ms.
    const std::int64_t flushMs = std::max(1, r.timer) * 1000 + (r.system == 2 ? 2000 : 0);
    EXPECT_GE(zov::TickMs() - start, flushMs) << r.name;
    EXPECT_EQ(w.State, 0);
    EXPECT_EQ(w.ForcePanel->text(), QStringLiteral("Force to ON"));
    // The pump is recorded as inactive after the flush.
    EXPECT_FALSE(ReadVarFilBool("ZovMicro", "PumpActive", true));
    w.close();
  }
}

TEST_F(IoControlTest, RefusedPumpSwitchLeavesTheStateAndTheNextClickAsksTheSame) {
  zov::test::ShortByteTimeOut shortWait;
  SetMicroValue("System1", 0);
  TPaskForm w(nullptr, 0);
  Open(w, TPaskForm::Pump, kPump);
  EXPECT_EQ(w.pos(), QPoint(830, 160));
  // With code 95 silent the on command fails: State stays 0 and the panel asks to wait, so the
  // next click tries to switch on again.
  card_.FailCode(95, SimFault{SimFaultKind::Silence});
  w.Panel4Click();
  EXPECT_EQ(w.State, 0);
  EXPECT_EQ(w.ForcePanel->text(), QStringLiteral("Wait......"));
  card_.ClearFailures();
  const std::size_t before = Timeline().size();
  w.Panel4Click();
  EXPECT_EQ(TimelineFrom(before), std::vector<std::string>({"13 on"}));
  EXPECT_EQ(w.State, 1);
  EXPECT_EQ(w.ForcePanel->text(), QStringLiteral("Force to OFF"));

  // Switching off behaves the same way: a failed off leaves State at 1.
  card_.FailCode(95, SimFault{SimFaultKind::Silence});
  w.Panel4Click();
  EXPECT_EQ(w.State, 1);  // still on: the next click switches off again
  card_.ClearFailures();
  w.Panel4Click();
  EXPECT_EQ(w.State, 0);
  EXPECT_EQ(Timeline().back(), "13 off");
}

TEST_F(IoControlTest, ClosingWhileForcedOnIsRefused) {
  // Starts the count at 0 so the refused close and the window's destruction can be checked against
  // it.
  WriteVarFil("ZovMicro", "AntPaskIO", "0");
  {
    TPaskForm w(nullptr, 0);
    Open(w, TPaskForm::MachineValve, kValve);
    w.Panel4Click();
    ASSERT_EQ(w.State, 1);
    // close is refused while the output is forced on: the window stays, a caution box names the
    // title and output, and the count still includes this window.
    w.close();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("CAUTION!!!"));
    EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Output is still active\rValve\rOutPut :10"));
    EXPECT_EQ(OpenCount(), 1);
  }
  EXPECT_EQ(OpenCount(), 0);  // written 0 when the window goes
}

TEST_F(IoControlTest, FlashUpdateShowingOnlyAsksToWait) {
  TFlashUpdate flash;
  // While an update window is visible, forcing sends nothing and only changes the panel text.
  FlashUpdate = &flash;
  flash.show();
  TPaskForm w(nullptr, 0);
  Open(w, TPaskForm::MachineValve, kValve);
  w.Panel4Click();
  EXPECT_EQ(w.ForcePanel->text(), QStringLiteral("Wait for flashupdate"));
  EXPECT_TRUE(Timeline().empty());
  EXPECT_EQ(w.State, 0);
}

TEST_F(IoControlTest, SpeedButtonsAndSetNewSpeed) {
  TPaskForm w(nullptr, 0);
  Open(w, TPaskForm::Pump, kPump);
  EXPECT_FALSE(w.SetNewSpeed->isVisible());
  // High speed sets 255 and shows SetNewSpeed until it is clicked; SetNewSpeedClick sends the
  // speed and hides the button again.
  w.HighSpeed->click();
  EXPECT_EQ(w.AnalogueValue->value(), 255);
  EXPECT_TRUE(w.SetNewSpeed->isVisible());
  w.SetNewSpeedClick();
  EXPECT_FALSE(w.SetNewSpeed->isVisible());
  w.HighSpeed->click();  // no change, nothing to send
  EXPECT_FALSE(w.SetNewSpeed->isVisible());
  // Low speed takes LowSpeedVOut (60) but is never sent, since SetNewSpeed is not clicked, so only
  // "speed 255" reaches the timeline.
  w.LowSpeed->click();
  EXPECT_EQ(w.AnalogueValue->value(), 60);
  EXPECT_EQ(Timeline(), std::vector<std::string>({"speed 255"}));
}

TEST_F(IoControlTest, ConfirmationAsksBeforeForcingOn) {
  TPaskForm w(nullptr, 0);
  Open(w, TPaskForm::MachineValve, kValve);
  w.ConfirmIoSettings->setChecked(true);
  // With confirmation on, a No answer sends nothing; the box text joins a fixed prompt with the
  // title and the output panel text.
  boxes_.SetAnswer(zov::IdNo);
  w.Panel4Click();
  EXPECT_TRUE(Timeline().empty());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Press <Yes> button to activate valve\rValve\rOutPut :10"));
  boxes_.SetAnswer(zov::IdYes);
  w.Panel4Click();
  EXPECT_EQ(Timeline(), std::vector<std::string>({"10 on"}));
}

}  // namespace
