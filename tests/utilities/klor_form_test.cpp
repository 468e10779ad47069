/*
 * Tests TKlorForm against a simulated MCU12 line. The pump button sends command 3 to MCU 1 only
 * while RightDayTankPump is set, and changes the picture only when the card answers. The
 * calibration button resets a counter and starts Timer1, whose ticks read the counter until sixty.
 * The HypoDosing settings are shown, saved and kept.
 */
#include "utilities/klor_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu12_card.h"
#include "utilities/div_tread.h"

namespace zov::test {
namespace {

class KlorFormTest : public McuLineTest {
 protected:
  KlorFormTest() : McuLineTest("[HypoDosing]\r\nPulserMin=12\r\nGramMin=3\r\n") {}
  // RightDayTankPump is a global right, so it is cleared for later tests.
  ~KlorFormTest() override { RightDayTankPump = false; }

  // The switch requests to MCU 1 as "+output" or "-output".
  QStringList Switches() {
    QStringList out;
    for (const auto& r : Sim().Requests())
      if (r.address == 1 && r.command == 3)
        out << (r.data.at(1) ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(r.data.at(0));
    return out;
  }

  SimMcu12Card cards_{Sim()};
  TKlorForm form_;
};

TEST_F(KlorFormTest, TheFirstClickSwitchesThePumpOffAndOnlyWithTheRight) {
  form_.show();
  EXPECT_EQ(form_.PumpPicture(), "pumpeAv");
  form_.PumpClick();
  EXPECT_TRUE(Sim().Requests().empty());  // no right: nothing sent
  RightDayTankPump = true;
  form_.PumpClick();
  EXPECT_EQ(Switches(), QStringList{"-1"});
  // The first allowed click switches the pump off, so the off picture stays.
  EXPECT_EQ(form_.PumpPicture(), "pumpeAv");
  form_.PumpClick();
  EXPECT_EQ(Switches(), (QStringList{"-1", "+1"}));
  EXPECT_EQ(form_.PumpPicture(), "pumpePaa");
  // A card that does not answer leaves state and picture.
  Sim().OnCommand(3, [](const SimRequest&) { return SimReply{Bytes({9, 9})}; });
  form_.PumpClick();
  EXPECT_EQ(form_.PumpPicture(), "pumpePaa");
  EXPECT_TRUE(form_.PumpStateOn());
}

TEST_F(KlorFormTest, CalibrateCountsAndStopsReadingAtSixty) {
  form_.show();
  cards_.Set(1, [](SimMcu12State& s) { s.counters[5] = 77; });
  form_.CalibrateClick();
  // The calibration resets counter 5 and starts a timed output on output 1.
  EXPECT_EQ(cards_.State(1).counters[5], 0u);
  EXPECT_EQ(cards_.State(1).lastTimedOutput.at(0), 1);
  EXPECT_TRUE(form_.Timer1->isActive());
  cards_.Set(1, [](SimMcu12State& s) { s.counters[5] = 140; });
  // Each tick adds 5 to the count: eleven ticks make 55 and the timer keeps running, while
  // PulserMin shows the counter's 140.
  for (int k = 1; k <= 11; ++k) form_.Timer1Timer();
  EXPECT_EQ(form_.CalibrationCount(), 55);
  EXPECT_TRUE(form_.Timer1->isActive());
  EXPECT_EQ(form_.PulserMin->text(), "140");
  // The twelfth tick reaches 60 and stops the timer.
  form_.Timer1Timer();
  EXPECT_EQ(form_.CalibrationCount(), 60);
  EXPECT_FALSE(form_.Timer1->isActive());
}

TEST_F(KlorFormTest, KeepsItsThreeSettingsAndShowsThePassCount) {
  form_.show();
  EXPECT_EQ(form_.PulserMin->text(), "12");
  EXPECT_EQ(form_.PulserGram->text(), "0");
  EXPECT_FALSE(form_.Save->isEnabled());
  form_.Level->setValue(25);
  EXPECT_EQ(form_.FillTop(), 120);
  EXPECT_TRUE(form_.Save->isEnabled());
  form_.PulserGram->setText("4");
  form_.SaveClick();
  EXPECT_FALSE(form_.Save->isEnabled());
  EXPECT_EQ(ReadVarFil("HypoDosing", "PulserGram", ""), "4");
  // Saving writes PulserGram and leaves GramMin at 3.
  EXPECT_EQ(ReadVarFil("HypoDosing", "GramMin", ""), "3");
  ASSERT_TRUE(KlorPassCountDisplay());
  KlorPassCountDisplay()(17);
  EXPECT_EQ(form_.windowTitle(), "17");
}

}  // namespace
}  // namespace zov::test
