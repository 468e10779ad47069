// The thread's watches and its handling of bad settings and bad replies.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "mcu/main_window_services.h"
#include "tests/utilities/energy_fixture.h"

namespace zov::test {
namespace {

// LowTempTimer=1 makes the condition time out after 60 s of polls.
class LowPerformanceTest : public EnergyPlantTest {
 protected:
  LowPerformanceTest() : EnergyPlantTest("LowTempTimer=1\r\nLowFlowCheck=50\r\nLowTempInc=0\r\nFilterServiceIntervall=0\r\n") {}
};

TEST_F(LowPerformanceTest, AConditionHeldForTheTimerWritesTheLineAndStartsAgain) {
  cards_.Edit([](SimMcu3State& s) {
    s.fastAnalog = {100, 300, 400, 200};  // T1 10, T4 40
    s.analogOut1 = 51;                    // 20 %
  });
  Passes(21);  // 60 s after the first poll
  const auto events = Lines(QStringLiteral("Prod/1ZOVBrundoEvents05.txt"));
  ASSERT_EQ(events.size(), 2);
  // The line lists the speed 20, the flow limit 50, T4 40, T1 10, the increment 0 and the timer 1.
  EXPECT_TRUE(events[1].endsWith(";Low performance : [(20) (50) (40) (10) (0) (1)]")) << events[1].constData();
  // The timer restarts after the line: 19 more passes write nothing, and the 20th (60 s later)
  // writes a second line.
  Passes(19);
  EXPECT_EQ(Lines(QStringLiteral("Prod/1ZOVBrundoEvents05.txt")).size(), 2);
  Passes(1);
  EXPECT_EQ(Lines(QStringLiteral("Prod/1ZOVBrundoEvents05.txt")).size(), 3);
}

class FilterServiceTest : public EnergyPlantTest {
 protected:
  // The next service date lies before the clock's day, so the service is already due.
  FilterServiceTest() : EnergyPlantTest("FilterServiceIntervall=30\r\nNextFilterService=20.01.2024\r\n") {}
};

TEST_F(FilterServiceTest, ADueServiceIsAnnouncedOnceADayAfterFive) {
  Passes(3);
  EXPECT_EQ(display_.notices.size(), 1u);
  EXPECT_EQ(std::get<1>(display_.notices[0]), 3);
  const auto lines = Lines(QStringLiteral("Prod/1FilterMessage05.txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "Date/Time;Event");
  // The filter message file gets a header and a line with an empty event.
  EXPECT_EQ(lines[1], "31.01.2024 10:15:02;");
  // On the next day, before 05:00, no new notice appears.
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(4, 59, 0)));
  Passes(3);
  EXPECT_EQ(display_.notices.size(), 1u);
  // Just after 05:00 the service is announced again, once more for that day.
  clock_.SetNow(QDateTime(QDate(2024, 2, 1), QTime(5, 0, 1)));
  Passes(3);
  EXPECT_EQ(display_.notices.size(), 2u);
}

class WaterCounterTest : public EnergyPlantTest {
 protected:
  WaterCounterTest() : EnergyPlantTest("VannCntIBruk=True\r\nresetWaterCnt=True\r\nFilterServiceIntervall=0\r\n") {}
};

TEST_F(WaterCounterTest, TheFirstGoodPollResetsAndReadsTheCounterAndAGarbledReplyKeepsIt) {
  cards_.Edit([](SimMcu3State& s) { s.counters[4] = 777; });
  Pass();
  EXPECT_EQ(RequestsOf(kFirstCard, 49), 2);  // the reset, then the reading
  for (const auto& r : sim_->Requests())
    if (r.command == 49) {
      // The reset and the reading send the same one-byte data.
      EXPECT_EQ(r.data, QByteArray(1, 24));
    }
  EXPECT_EQ(Thread().WaterCounter(), 777);
  EXPECT_EQ(display_.Last(23), (std::array<int, 3>{23, 777, 1}));
  // The setting is written back as False, so the reset happens only once.
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("resetWaterCnt"), {}),
            QStringLiteral("False"));
  // Fifty more passes read the counter no more.
  Passes(50);
  EXPECT_EQ(RequestsOf(kFirstCard, 49), 2);
  // A five-byte reply is too short to hold a reading.
  Sim().OnCommand(49, [](const SimRequest&) { return SimReply::With(QByteArray(5, '\x01')); });  // short
  Pass();
  EXPECT_GE(RequestsOf(kFirstCard, 49), 3);
  // The garbled reply is retried, and the counter keeps its last good value.
  EXPECT_EQ(Thread().WaterCounter(), 777);
}

class BadSettingsTest : public EnergyPlantTest {
 protected:
  BadSettingsTest()
      : EnergyPlantTest("OutLetValveGreyHotWaterOutPut=9\r\nbackflushvalveOutPut=0\r\nTankCleaning1OutPut=-3\r\n"
                        "FilterMotorOutPut=x\r\nLogTimer=soon\r\nFilterServiceIntervall=0\r\n",
                        {}, "[pHTemp1]\r\nNumberOfpHTemp=-2\r\n") {}
};

// Every output bit is set, so each valid output setting would show its code.
TEST_F(BadSettingsTest, OutputsOutsideOneToEightReadOffAndNonNumbersTakeTheirDefaults) {
  cards_.Edit([](SimMcu3State& s) { s.outputs = 0xFF; });
  Pass();
  const std::vector<int> codes = display_.CodeNumbers();
  // Outlet 9 and back-flush 0 match no bit; tank cleaning -3 neither; the filter motor
  // takes its default, output 3.
  for (int code : {30, 35, 36, 39}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  for (int code : {31, 34, 37}) EXPECT_EQ(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  // A negative channel count leaves the drain with no channels.
  EXPECT_EQ(Thread().Drain().ChannelCount(), 0);
  Passes(10);  // LogTimer falls back to 30 s
  EXPECT_EQ(Lines(QStringLiteral("Prod/1ZOVBrundo052024.txt")).size(), 2);
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

// Counts AnalogStopUntil calls in place of the installed service.
struct CountingAnalogStop : AnalogStopService {
  int calls = 0;
  void AnalogStopUntil() override { ++calls; }
};

struct AnalogStopCase {
  int washers;
  int tunnels;
  std::uint32_t flow;
  // The number of AnalogStopUntil calls expected over two passes.
  int calls;
};

class AnalogStopTest : public EnergyPlantTest, public ::testing::WithParamInterface<AnalogStopCase> {
 protected:
  // Saves the service installed before and puts the counter in its place; the destructor puts the
  // saved one back.
  AnalogStopTest() : previous_(CurrentAnalogStopService()) { SetAnalogStopService(&stop_); }
  ~AnalogStopTest() override { SetAnalogStopService(previous_); }
  CountingAnalogStop stop_;
  AnalogStopService* previous_;
};

TEST_P(AnalogStopTest, AFlowKeepsTheAnalogLoggingAliveOnlyInAPlantWithoutMachines) {
  const AnalogStopCase c = GetParam();
  // These globals set how many washers and tunnels the plant has.
  NumberOfWashers = c.washers;
  NumberOfTunnels = c.tunnels;
  cards_.Edit([&c](SimMcu3State& s) { s.counter1 = c.flow; });
  Passes(2);
  EXPECT_EQ(stop_.calls, c.calls);
}
// A flow of 250 in a plant without washers or tunnels calls once per pass. A zero flow, any washer
// or tunnel, or a flow of 3001 gives no calls.
INSTANTIATE_TEST_SUITE_P(Plants, AnalogStopTest,
                         ::testing::Values(AnalogStopCase{0, 0, 250, 2}, AnalogStopCase{0, 0, 0, 0},
                                           AnalogStopCase{1, 0, 250, 0}, AnalogStopCase{0, 1, 250, 0},
                                           AnalogStopCase{0, 0, 3001, 0}));

}  // namespace
}  // namespace zov::test
