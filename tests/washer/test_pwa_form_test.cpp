// The column test window against a simulated MCU card on a real pty, offscreen, on real
// set-up files; its one-second timer is called by the tests.
#include "washer/test_pwa_form.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <map>

#include "core/ask_form.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/qt_print.h"
#include "tests/support/window_picture.h"
#include "tests/washer/io_row_text.h"
#include "washer/calibrer_form.h"

namespace {

using zov::test::IoRowText;
using zov::test::PromptPlayer;
using zov::test::SimMcu12State;
using zov::test::SimRequest;

// Washer 1, column 2: flow type 1, card 1, pump 5 counted on counter 3, dosing valve 4 on
// card 1, water valve 6 on counter 1, air valve 9.
std::map<int, QString> PwaColumn() {
  // Keys are field positions of the MachineIO row handed to IoRowText. Tests copy this map and
  // change single fields (12, 13, 17, 33) to reach other branches.
  return {{7, "1"}, {11, "1,3"}, {12, "5,0"}, {13, "4"}, {14, "1"}, {15, "6,0"}, {16, "9"}, {17, "1"}};
}

// The VarFil text names product 2 and counter 13. Construction and destruction reset the answered
// state and admin access, so every test starts as a non-administrator and leaves none of this
// behind.
class TestPwaTest : public zov::test::Mcu12Test {
 protected:
  TestPwaTest()
      : Mcu12Test("[Products]\r\nProduct2=Detergent\r\n[CounterNames]\r\nCounter13=Pump flow\r\n"), prompts_(ask_) {
    ResetMcuAnswered();
    AdminAccess = false;
    WriteColumn(PwaColumn());
  }
  ~TestPwaTest() override {
    form_.hide();
    AdminAccess = false;
    ResetMcuAnswered();
  }
  // Replaces the whole MachineIO.ini with only washer 1, row 2, which is the washer and column
  // Open selects.
  void WriteColumn(const std::map<int, QString>& fields) {
    tree_.WriteFile(QStringLiteral("Data/MachineIO.ini"), "[Extractor1]\r\n2=" + IoRowText(fields) + "\r\n");
  }
  // All fields must be set before show(), because the window sets itself up from them when shown.
  // As the tests show, Kind 1 tests the pump (output 5), 2 the water (counter 1) and 3 the air
  // (output 9, no counter).
  void Open(int kind) {
    form_.Kind = kind;
    form_.Washer = true;
    form_.Machine = 1;
    form_.Column = 2;
    form_.Product = 2;
    form_.show();
  }
  // Tests bit output-1 of the simulated card's output mask, so output 5 is bit 4.
  bool OutputOn(int card, int output) const { return (Card(card).outputs >> (output - 1) & 1u) != 0; }
  std::vector<SimRequest> Frames(int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }

  TAskForm ask_;
  PromptPlayer prompts_;
  TTestPWA form_;
};

// The card counts 4 pulses per second on counter 3, so ten advanced seconds read 40. Command 6
// carries the timed outputs, the pump 5 and then the dosing valve 4. At the end the bar stands at
// 10, the timer has stopped and the start button is on again.
TEST_F(TestPwaTest, PumpTestRunsTheOutputAndShowsThePulses) {
  SetCard(1, [](SimMcu12State& s) { s.pulseRates[3] = 4; });
  Open(1);
  EXPECT_EQ(form_.GroupBox1->title(), QStringLiteral("Product:Detergent Test of Product"));
  EXPECT_EQ(form_.Utg->text(), QStringLiteral("5"));
  EXPECT_EQ(form_.Counter(), 3);
  EXPECT_EQ(form_.Label4->text(), QStringLiteral("Pump flow"));
  EXPECT_TRUE(form_.Teller->isVisibleTo(&form_));
  EXPECT_TRUE(form_.NyTest->isEnabled());
  EXPECT_TRUE(Frames(6).empty());
  form_.NyTestClick();
  // The pump and the ticked dosing valve on for the test time, then the counted run.
  const auto timed = Frames(6);
  ASSERT_EQ(timed.size(), 2u);
  EXPECT_EQ(timed[0].data.at(0), 5);
  EXPECT_EQ(timed[1].data.at(0), 4);
  EXPECT_EQ(Card(1).lastPumpRun, zov::test::Bytes({5, 3, 0x27, 0x0F, 0, 100, 0, 0}));
  EXPECT_FALSE(form_.NyTest->isEnabled());
  // The manual clock is advanced by hand and the timer slot is called directly, one second per
  // pass.
  for (int s = 1; s <= 10; ++s) {
    clock_.Advance(1000);
    form_.Timer1Timer();
  }
  EXPECT_EQ(form_.Teller->text(), QStringLiteral("40"));
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Test done"));
  EXPECT_EQ(form_.ProgressBar1->value(), 10);
  EXPECT_TRUE(form_.NyTest->isEnabled());
  EXPECT_FALSE(form_.Timer1->isActive());
}

// A pump output of 0 (field 12) or a card of 0 (field 17) both give the set-up error title and
// hide the start button.
TEST_F(TestPwaTest, OutputOrCardZeroIsASetupError) {
  auto column = PwaColumn();
  column[12] = "0,0";
  WriteColumn(column);
  Open(1);
  EXPECT_EQ(form_.GroupBox1->title(), QStringLiteral("I/O Setup error"));
  EXPECT_FALSE(form_.NyTest->isVisibleTo(&form_));
  form_.hide();
  column = PwaColumn();
  column[17] = "0";
  WriteColumn(column);
  Open(2);
  EXPECT_EQ(form_.GroupBox1->title(), QStringLiteral("I/O Setup error"));
  EXPECT_FALSE(form_.NyTest->isVisibleTo(&form_));
}

TEST_F(TestPwaTest, AnAirTestShowsNoPulses) {
  Open(3);
  EXPECT_EQ(form_.Utg->text(), QStringLiteral("9"));
  EXPECT_TRUE(form_.GroupBox1->title().endsWith(QStringLiteral("Test of Air flushing")));
  EXPECT_FALSE(form_.Teller->isVisibleTo(&form_));
  EXPECT_FALSE(form_.CntNr->isVisibleTo(&form_));
  form_.hide();
  Open(2);
  EXPECT_EQ(form_.Counter(), 1);
  EXPECT_TRUE(form_.Teller->isVisibleTo(&form_));
}

// The test time of 30 is written to VarFil when the window closes. Closing mid-test switches
// outputs 5 and 4 off and stops the timer.
TEST_F(TestPwaTest, ClosingDuringATestSwitchesItOffAndKeepsTheTime) {
  Open(1);
  form_.TestTid->setValue(30);
  form_.NyTestClick();
  EXPECT_TRUE(OutputOn(1, 5));
  EXPECT_TRUE(OutputOn(1, 4));
  form_.close();
  EXPECT_FALSE(OutputOn(1, 5));
  EXPECT_FALSE(OutputOn(1, 4));
  EXPECT_FALSE(form_.Timer1->isActive());
  EXPECT_EQ(ReadVarFil(QStringLiteral("TestPWA"), QStringLiteral("TestTimer"), QString()), QStringLiteral("30"));
  // Closed when idle, nothing is switched.
  sim_->ClearRequests();
  Open(1);
  form_.close();
  EXPECT_TRUE(Frames(3).empty());
}

// DirectStart=True starts the test as the window opens. OpenValve=False leaves the dosing valve
// unticked, so only the pump frame is sent. Unticking the box writes False back.
TEST_F(TestPwaTest, DirectStartAndTheValveOption) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[TestPWA]\r\nDirectStart=True\r\nOpenValve=False\r\n[Products]\r\nProduct2=Detergent\r\n");
  Open(1);
  EXPECT_TRUE(form_.DirekteStart->isChecked());
  EXPECT_FALSE(form_.OpneVentil->isChecked());
  EXPECT_TRUE(form_.Timer1->isActive());
  EXPECT_FALSE(form_.NyTest->isEnabled());
  const auto timed = Frames(6);
  ASSERT_EQ(timed.size(), 1u);  // the pump only: the valve is not ticked
  EXPECT_EQ(timed[0].data.at(0), 5);
  EXPECT_EQ(Frames(4).size(), 1u);
  form_.DirekteStart->setChecked(false);
  form_.DirekteStartClick();
  EXPECT_FALSE(ReadVarFilBool(QStringLiteral("TestPWA"), QStringLiteral("DirectStart"), true));
  form_.close();
  // A valve outside 1..20 is not offered.
  auto column = PwaColumn();
  column[13] = "21";
  WriteColumn(column);
  Open(1);
  EXPECT_FALSE(form_.OpneVentil->isVisible());
}

// Field 33 set to 2 shows the speed box, and a speed of 100 goes to analog output 2 of card 1.
// Label4Click asks nothing without admin access; with it, the prompt opens on the current name and
// the answer is stored under Counter13.
TEST_F(TestPwaTest, SpeedPumpAndCounterName) {
  auto column = PwaColumn();
  column[33] = "2";
  WriteColumn(column);
  Open(1);
  EXPECT_TRUE(form_.Speed->isVisibleTo(&form_));
  EXPECT_EQ(form_.AOut->text(), QStringLiteral("Aout :2"));
  form_.Speed->setValue(100);
  EXPECT_EQ(Card(1).analogOutputs[2], 100);
  // The counter name is an administrator's to change.
  form_.Label4Click();
  EXPECT_TRUE(prompts_.seen.empty());
  AdminAccess = true;
  prompts_.Queue(QStringLiteral("Main pump"));
  form_.Label4Click();
  ASSERT_EQ(prompts_.seen.size(), 1u);
  EXPECT_EQ(prompts_.seen[0].text, QStringLiteral("Pump flow"));
  EXPECT_EQ(form_.Label4->text(), QStringLiteral("Main pump"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("CounterNames"), QStringLiteral("Counter13"), QString()),
            QStringLiteral("Main pump"));
  zov::test::SaveWindowPicture(form_, QStringLiteral("column_test_window"));
}

// The single shot runs inside the modal loop of OpenColumnTest. It reads the state and closes the
// window so the call returns. The output shown is 6, the column's water valve.
TEST_F(TestPwaTest, TheOpenerShowsItModally) {
  bool modal = false;
  QString output;
  QTimer::singleShot(0, &form_, [&] {
    modal = form_.isModal() && form_.isVisible();
    output = form_.Utg->text();
    form_.close();
  });
  OpenColumnTest(false, 1, 2, 2, 2);
  EXPECT_TRUE(modal);
  EXPECT_EQ(output, QStringLiteral("6"));
}

}  // namespace
