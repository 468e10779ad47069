// The Micro screen's valve and pump tests against the simulated Micro card on a pty: the
// valves each test opens, in their order and with their run times, the pauses between
// them on the program's clock, and how a refused valve and the stop picture end a test.
#include "micro/valve_tests.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include "tests/micro/pump_test_fixture.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::kInverterEnableOutput;
using zov::test::kLowPumpSpeed;
using zov::test::kPumpOutput;
using zov::test::SimFault;
using zov::test::SimFaultKind;

// One valve opening: the output, the run time in tenths of a second (30 is 3 s) and the ms tick at
// which the card got it.
struct Opened {
  int output;
  int tenths;
  std::int64_t tick;
};

class ValveTestsTest : public zov::test::MicroPumpTest {
 protected:
  explicit ValveTestsTest(bool zadav = false) : MicroPumpTest(zadav) {}
  // Every 95 the card got, with the output, the value and when it arrived.
  std::vector<Opened> Valves95() const {
    std::vector<Opened> out;
    for (const zov::test::SimRequest& r : sim_->Requests())
      if (r.command == 95 && r.address == 33)
        out.push_back({zov::test::SimDataByte(r, 1), zov::test::SimDataWord(r, 2), r.tick});
    return out;
  }
  static std::vector<int> Outputs(const std::vector<Opened>& opened) {
    std::vector<int> out;
    for (const Opened& o : opened) out.push_back(o.output);
    return out;
  }
  // Clock selectors the card received: 7 before a test and 6 after it.
  std::vector<int> ClockSelectors() const {
    const auto s = card_.State().clockSelectors;
    return {s.begin(), s.end()};
  }
};

const std::vector<int> kOrder = {1, 9, 10, 6, 7, 8, 3, 4, 5};

// Two cycles open the nine valves in kOrder each time, each for 30 tenths. Consecutive requests
// lie 3000 to under 4000 ms apart. One counter event is sent per cycle, and afterwards both
// buttons are enabled and the panel hidden.
TEST_F(ValveTestsTest, OwnButtonOpensTheProductValvesInOrderThreeSecondsApart) {
  Valves().SpinEdit11->setValue(2);
  Valves().Button31->click();
  EXPECT_EQ(ClockSelectors(), (std::vector<int>{7, 6}));  // test mode on, then off
  const std::vector<Opened> opened = Valves95();
  std::vector<int> twice = kOrder;
  twice.insert(twice.end(), kOrder.begin(), kOrder.end());
  EXPECT_EQ(Outputs(opened), twice);
  for (std::size_t k = 0; k < opened.size(); ++k) {
    EXPECT_EQ(opened[k].tenths, 30) << k;
    // The 3 s pause, then the next valve's own exchange.
    if (k > 0) {
      EXPECT_GE(opened[k].tick - opened[k - 1].tick, 3000) << k;
      EXPECT_LT(opened[k].tick - opened[k - 1].tick, 4000) << k;
    }
  }
  EXPECT_EQ(events_, (QStringList{"event 1 32768 Test product valves counter :1 / 2",
                                  "event 1 32768 Test product valves counter :2 / 2"}));
  EXPECT_TRUE(Valves().Button31->isEnabled());
  EXPECT_TRUE(Valves().Button32->isEnabled());
  EXPECT_FALSE(Valves().Panel59->isVisible());
}

// Called with false, the test skips output 1 and sends no test-mode selectors. The callback
// reports cycle 1 once, and eight valves are opened.
TEST_F(ValveTestsTest, CommissioningRunLeavesOutOutputOneAndSendsNoTestMode) {
  std::vector<int> cycles;
  const ProductValveTestResult result = Valves().TestProductValves(1, false, [&cycles](int c) { cycles.push_back(c); });
  EXPECT_EQ(Outputs(Valves95()), std::vector<int>(kOrder.begin() + 1, kOrder.end()));
  EXPECT_TRUE(ClockSelectors().empty());
  EXPECT_EQ(cycles, std::vector<int>{1});
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(result.valvesOpened, 8);
}

// Output 6 never answers. After 1, 9 and 10, output 6 gets eight sends and nothing follows. One
// error event is sent, and test mode is still switched off.
TEST_F(ValveTestsTest, RefusedValveEndsTheTestWithTheErrorEvent) {
  card_.Edit([](zov::test::SimMicroState& s) { s.failingOutputs[6] = SimFault{SimFaultKind::Silence}; });
  Valves().SpinEdit11->setValue(3);
  Valves().Button31->click();
  // 1, 9, 10, then four tries of 6 (each sent once more by the line when no reply came),
  // and nothing after.
  EXPECT_EQ(Outputs(Valves95()), (std::vector<int>{1, 9, 10, 6, 6, 6, 6, 6, 6, 6, 6}));
  EXPECT_EQ(events_, QStringList{"error 1 255 MCU-Error testing valve:6"});
  EXPECT_EQ(ClockSelectors(), (std::vector<int>{7, 6}));
  EXPECT_TRUE(Valves().Button31->isEnabled());
}

TEST_F(ValveTestsTest, StopShortensTheTestAndAnEarlierStopDoesNotShortenTheNext) {
  // A stop pressed while the first valve's messages are processed.
  QTimer::singleShot(0, Valves().Image1, [this] { Valves().Image1->click(); });
  ProductValveTestResult result = Valves().TestProductValves(2, true);
  // After the stop, each of the two cycles opens only valve 1. The next run opens all nine valves,
  // so the stop does not carry over.
  EXPECT_EQ(Outputs(Valves95()), (std::vector<int>{1, 1}));  // each cycle's first valve only
  EXPECT_EQ(result.cyclesRun, 2);
  EXPECT_EQ(Valves().Image1HelpContext, 1);

  sim_->ClearRequests();
  result = Valves().TestProductValves(1, true);
  EXPECT_EQ(Outputs(Valves95()), kOrder);
  EXPECT_EQ(result.valvesOpened, 9);
}

// While washer 4 is dosed, no frame goes out and a box explains why. The refusal follows
// MicroDosingMachine directly. With test mode (98) unanswered, no valve opens and a shorter box
// text is shown.
TEST_F(ValveTestsTest, NoProductValveTestWhileAWasherIsDosedOrWithoutTestMode) {
  MicroDosingMachine = 4;
  Valves().Button31->click();
  EXPECT_TRUE(card_.Frames().empty());
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Sorry\r\rNOT possible to execute test of dosingvalves while active dosings"));
  EXPECT_TRUE(ProductValveTestRefused());
  MicroDosingMachine = 0;
  EXPECT_FALSE(ProductValveTestRefused());

  boxes_.Clear();
  card_.FailCode(98, SimFault{SimFaultKind::Silence});
  Valves().Button31->click();
  EXPECT_TRUE(Valves95().empty());
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Sorry\r\rNOT possible to execute test of dosingvalves"));
}

// Routing valves 11 to 15 are each opened for 10 tenths, once per cycle, with one counter event
// per cycle.
TEST_F(ValveTestsTest, MachineValvesEachWasherOncePerCycle) {
  Valves().SpinEdit11->setValue(2);
  Valves().Button32->click();
  const std::vector<Opened> opened = Valves95();
  EXPECT_EQ(Outputs(opened), (std::vector<int>{11, 12, 13, 14, 15, 11, 12, 13, 14, 15}));
  for (const Opened& o : opened) EXPECT_EQ(o.tenths, 10);
  EXPECT_EQ(events_, (QStringList{"event 1 32768 Test routing valves counter :1 / 2",
                                  "event 1 32768 Test routing valves counter :2 / 2"}));
  EXPECT_EQ(ClockSelectors(), (std::vector<int>{7, 6}));
}

// With one machine only output 11 is opened, once in each of three cycles. With five machines, the
// queued stop click ends the test after output 11.
TEST_F(ValveTestsTest, OneMachineIsTestedOncePerCycleAndTheStopPictureEndsTheTest) {
  SetMicroValue("MachineCount", 1);
  Valves().SpinEdit11->setValue(3);
  Valves().Button32->click();
  EXPECT_EQ(Outputs(Valves95()), (std::vector<int>{11, 11, 11}));

  sim_->ClearRequests();
  SetMicroValue("MachineCount", 5);
  QTimer::singleShot(0, Valves().Image1, [this] { Valves().Image1->click(); });
  Valves().Button32->click();
  EXPECT_EQ(Outputs(Valves95()), std::vector<int>{11});
  EXPECT_TRUE(Valves().Button32->isEnabled());
}

// Dosing on washer 1 blocks the machine valve test before any frame, with a "Warning !" box.
TEST_F(ValveTestsTest, MachineValveTestRefusedWhileDosing) {
  MicroDosingMachine = 1;
  Valves().Button32->click();
  EXPECT_TRUE(card_.Frames().empty());
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Warning !"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Sorry\r\rNOT possible to execute test of Machine valves while active dosings"));
}

class ZadavValveTestsTest : public ValveTestsTest {
 protected:
  ZadavValveTestsTest() : ValveTestsTest(true) {}
};

// The inverter enable and the pump are switched on, valve 1 opens, and both are switched off
// before valve 9. The three 98 requests carry the low speed, speed 0 and then selector 6 to leave
// test mode.
TEST_F(ZadavValveTestsTest, PumpRunsWithTheFirstValveAndStopsWithTheSecond) {
  Valves().TestProductValves(1, true);
  // 95 (slave 0) for every switch and valve, 98 selector 1 for the speed.
  std::vector<std::pair<int, int>> switched;  // output, value
  for (const zov::test::SimRequest& r : sim_->Requests())
    if (r.command == 95) switched.emplace_back(zov::test::SimDataByte(r, 1), zov::test::SimDataWord(r, 2));
  const std::vector<std::pair<int, int>> expected = {{kInverterEnableOutput, 0xFFFF}, {kPumpOutput, 0xFFFF}, {1, 30},
                                                     {kInverterEnableOutput, 0}, {kPumpOutput, 0}, {9, 30}};
  ASSERT_GE(switched.size(), expected.size());
  const std::vector<std::pair<int, int>> first(switched.begin(), switched.begin() + 6);
  EXPECT_EQ(first, expected);
  const auto speeds = Sent(98);
  ASSERT_EQ(speeds.size(), 3U);  // the speed, speed 0 and test mode off
  const std::pair<int, int> sent[] = {{1, kLowPumpSpeed}, {1, 0}, {6, 0}};  // selector, mode byte
  for (std::size_t k = 0; k < std::size(sent); ++k) EXPECT_EQ(std::make_pair(speeds[k][0], speeds[k][1]), sent[k]) << k;
}

// The 98 with selector 1 and the speed follows the first request by at least 2500 ms. When 95 is
// unanswered the call returns false.
TEST_F(ValveTestsTest, SwitchInverterPumpWaitsBeforeTheSpeed) {
  const std::int64_t start = zov::TickMs();
  EXPECT_TRUE(SwitchInverterPump(kLowPumpSpeed, true));
  const auto requests = sim_->Requests();
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_EQ(requests[1].command, 98);
  EXPECT_EQ(zov::test::SimDataByte(requests[1], 0), 1);
  EXPECT_EQ(zov::test::SimDataByte(requests[1], 1), kLowPumpSpeed);
  EXPECT_GE(requests[1].tick - requests[0].tick, 2500);
  EXPECT_GE(zov::TickMs() - start, 2500);
  card_.FailCode(95, SimFault{SimFaultKind::Silence});
  EXPECT_FALSE(SwitchInverterPump(0, false));
}

}  // namespace
