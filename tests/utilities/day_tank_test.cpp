/*
 * Unit tests drive one TDayTank at a time through single RunPass calls on the DayTankTest fixture,
 * with level inputs set on simulated MCU cards and the manual clock moved only by the tank's own
 * waits. Each test then checks several records side by side: the requests the simulated line
 * received, the pump output switchings logged per card, the tank and element states the recording
 * display got, and the event lines and alarm relays the recording services caught. Stop, hand-pump
 * and delay globals are set directly by the tests, and the fixture resets the day-tank state
 * around each one. Parameterised suites cover switch inversion and tank naming.
 */
#include "utilities/day_tank.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ini_access.h"
#include "shell/neighbour_services.h"
#include "tests/utilities/day_tank_fixture.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// Command numbers counted in the simulated line's request log: 6 is the timed output that starts
// the pump, and 3 is the plain output switch the hand-pump test expects.
constexpr int kTimedOutputCommand = 6;
constexpr int kOutputCommand = 3;

// The event and error lines in the main window's lists, in order.
QStringList LinesOf(const std::vector<RecordingThreadServices::Call>& calls) {
  QStringList out;
  for (const auto& c : calls) out << c.text;
  return out;
}

// Everything after the time stamp: "M<machine>;<colour>;" and "<number>:<text>:<detail>".
QString WithoutTime(const QString& line) {
  // Field 2 is the time stamp and is dropped. The remaining fields are joined again on ';' so that
  // semicolons inside the message survive, e.g. "M4;255;<time>;38:a;b" becomes "M4;255;38:a;b". A
  // line with fewer than four fields comes back unchanged.
  const QStringList fields = line.split(QLatin1Char(';'));
  if (fields.size() < 4) return line;
  return fields[0] + QLatin1Char(';') + fields[1] + QLatin1Char(';') + fields.mid(3).join(QLatin1Char(';'));
}

// Neighbour services are cleared before and after, so the factory registered here neither meets
// nor leaves behind another test's registration.
TEST_F(DayTankTest, RegistrationCreatesATankThreadOnTheMcuLine) {
  ClearNeighbourServices();
  RegisterUtilityServices();
  ASSERT_TRUE(PlantUtilities().CreateDayTank);
  // The factory returns null for tank numbers 0 and 19, while 18 below yields a real tank with its
  // own tag and the test port.
  for (int outside : {0, 19}) EXPECT_EQ(std::unique_ptr<QThread>(PlantUtilities().CreateDayTank(outside)), nullptr);
  std::unique_ptr<QThread> thread(PlantUtilities().CreateDayTank(18));
  auto* tank = dynamic_cast<TDayTank*>(thread.get());
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->Tag, QStringLiteral("DayTank18"));
  EXPECT_EQ(tank->Port, kMcuTestPort);
  EXPECT_EQ(tank->TankNumber, 18);
  ClearNeighbourServices();
}

// Timeline: the inverted HL reads as demand while bit 0 is clear. The input script clears it until
// start+10 s, so the pump is switched on at start and off at start+10000. The pass as a whole
// takes 15 s of the manual clock, the same value RefillSeconds reports. A normal refill writes no
// event line and raises no relay.
TEST_F(DayTankTest, ARefillPassRunsOnePumpRunAndSwitchesItOffWhenHlIsReached) {
  // The HL switch is inverted: its contact opens (bit 0) while the tank needs product.
  DayTankSettings(1).HLNC = true;
  DayTankSettings(1).FillTimer = 30;
  DayTankSettings(1).TimeOut = 100;
  const std::int64_t start = zov::TickMs();
  cards_.Set(kLevelCard, [start](SimMcu12State& s) {
    // The script is evaluated on each read with the card's tick. No inputs before the mark means
    // the inverted HL is open (demand); after it the HL bit is set (full).
    s.inputScript = [start](std::int64_t tick) { return tick >= start + 10000 ? kHlBit : 0u; };
  });
  Tank().RunPass();

  // The whole run costs exactly one timed-output request, even though the log below shows both the
  // switch-on and the switch-off.
  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 1);
  const auto log = PumpLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], (SimOutputEvent{kPumpOutput, true, start}));
  EXPECT_EQ(log[1], (SimOutputEvent{kPumpOutput, false, start + 10000}));
  EXPECT_EQ(display_.States(1, 1), (std::vector<int>{2}));
  EXPECT_EQ(display_.States(1, 0), (std::vector<int>{2, 2, 1}));
  // Pump off is shown after two 5-s steps: fill 10 of 30, refill 10, limit 100.
  const auto& last = display_.updates.back();
  EXPECT_EQ(last.fill, 10);
  EXPECT_EQ(last.refill, 10);
  EXPECT_EQ(last.limit, 100);
  EXPECT_EQ(Tank().RefillSeconds(), 15);
  EXPECT_EQ(zov::TickMs(), start + 15000);
  EXPECT_TRUE(services_.Calls().empty());
}

// With FillTimer 5 and TimeOut 10 the demand never ends. One pump run is followed by the stop
// flag, one window show, one event 38 and one relay call made on the main thread. After that the
// tank stays blocked until DayTankStopped[0] is cleared.
TEST_F(DayTankTest, ATimeOutBlocksTheTankUntilItsStopFlagIsCleared) {
  DayTankSettings(1).FillTimer = 5;
  DayTankSettings(1).TimeOut = 10;
  DayTankAlarmOffTimer = 7;
  DayTankAlarmMCU = 2;
  DayTankAlarmRelay = 9;
  SetInputs(kLevelCard, kHlBit);  // demand for ever
  Tank().RunPass();

  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 1);
  EXPECT_TRUE(DayTankStopped[0]);
  EXPECT_EQ(display_.shows, 1);
  const QStringList lines = LinesOf(CallsNamed(QStringLiteral("AddEventLine")));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(WithoutTime(lines[0]),
            QStringLiteral("M4;255;38:Timeout when refilling daytank: [(Prod1) (1) (1) (1)(5)(10)(1)]."));
  const auto relays = CallsNamed(QStringLiteral("ActivateAlarmRelays"));
  ASSERT_EQ(relays.size(), 1u);
  // The relay arguments arrive in the order alarm MCU, relay, off timer, which is why the settings
  // 2, 9, 7 above come back as (2, 9, 7).
  EXPECT_EQ(std::make_tuple(relays[0].a, relays[0].b, relays[0].c), std::make_tuple(2, 9, 7));
  EXPECT_TRUE(relays[0].inMainThread);
  EXPECT_EQ(display_.updates.back().state, 4);
  EXPECT_EQ(display_.updates.back().limit, 20);  // TimeOut x (time-outs + 1)

  // Blocked: the pump is left alone however long the demand lasts.
  const std::int64_t blocked = zov::TickMs();
  for (int k = 0; k < 3; ++k) Tank().RunPass();
  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 1);
  // Each blocked pass still waits 5 s, so three passes move the clock 3 × 5000 = 15000 ms without
  // a new pump command.
  EXPECT_EQ(zov::TickMs(), blocked + 15000);
  EXPECT_EQ(display_.States(1, 0).back(), 5);

  // Clearing the flag by hand is enough: the next pass starts a second timed run.
  DayTankStopped[0] = false;
  Tank().RunPass();
  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 2);
}

// HL and HHL both on means overfill. No pump command is sent, and each pass shows state 6 on the
// pump and 3 on element 1, writes an event line and shows the window, but never calls the alarm
// relay.
TEST_F(DayTankTest, OverfillingWritesErrorTwentyAndWaitsWithoutTheRelay) {
  DayTankAlarmOffTimer = 5;
  SetInputs(kLevelCard, kHlBit | kHhlBit);
  const std::int64_t start = zov::TickMs();
  Tank().RunPass();
  Tank().RunPass();

  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 0);
  // Two overfill passes move the clock 40 s, so each one waits 20 s instead of the 5-s refill
  // steps.
  EXPECT_EQ(zov::TickMs(), start + 40000);
  const QStringList lines = LinesOf(CallsNamed(QStringLiteral("AddEventLine")));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(WithoutTime(lines[1]), QStringLiteral("M4;255;20:Overfilling of daytank: [(Prod1)(1) (1) (2)(2)]."));
  EXPECT_TRUE(CallsNamed(QStringLiteral("ActivateAlarmRelays")).empty());
  EXPECT_EQ(display_.States(1, 0), (std::vector<int>{6, 6}));
  EXPECT_EQ(display_.States(1, 1), (std::vector<int>{3, 3}));
  EXPECT_EQ(display_.shows, 2);
}

// LL together with HL demand starts no pump. The low switch is written and relayed on pass 1 and
// again on pass 22, and not on the passes between.
TEST_F(DayTankTest, TheLowSwitchIsReportedAtItsFirstAndTwentySecondPass) {
  DayTankAlarmOffTimer = 5;
  SetInputs(kLevelCard, kHlBit | kLlBit);
  for (int k = 0; k < 22; ++k) Tank().RunPass();

  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 0);
  const QStringList lines = LinesOf(CallsNamed(QStringLiteral("AddEventLine")));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(WithoutTime(lines[0]),
            QStringLiteral("M4;255;21:Serious Error. Signal from LL switch: [(Prod1) (1) (1) (3) (1)]."));
  // The trailing number is the LL pass count that LLAlarmPasses also returns: (1) on the first
  // line, (22) here.
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" (22)].")));
  EXPECT_EQ(CallsNamed(QStringLiteral("ActivateAlarmRelays")).size(), 2u);
  EXPECT_EQ(Tank().LLAlarmPasses(), 22);
  EXPECT_EQ(display_.States(1, 0).back(), 7);
  EXPECT_EQ(display_.States(1, 1).back(), 5);
}

TEST_F(DayTankTest, AHandStartedPumpIsSwitchedOffByTheNextIdlePass) {
  // Output 5 is bit 4 of the card's output word: 1u << 4 = 0x10, so the pump starts out on.
  cards_.Set(kLevelCard, [](SimMcu12State& s) { s.outputs = 1u << (kPumpOutput - 1); });
  DayTankManualPump[0] = true;
  Tank().RunPass();

  EXPECT_FALSE(DayTankManualPump[0]);
  // An idle pass that finds the hand-started pump on switches it off with one plain output
  // command, clears DayTankManualPump and writes event 54.
  EXPECT_EQ(Requests(kLevelCard, kOutputCommand), 1);
  EXPECT_EQ(cards_.State(kLevelCard).outputs, 0u);
  const QStringList lines = LinesOf(CallsNamed(QStringLiteral("AddEventLine")));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(WithoutTime(lines[0]),
            QStringLiteral("M4;255;54:User controlled Daytank Feed-Pump set to of by the software: [(Prod1) (1)]."));
  EXPECT_EQ(display_.States(1, 1), (std::vector<int>{1}));
  EXPECT_EQ(display_.States(1, 0), (std::vector<int>{1}));
}

// Which road one pass takes from the switches and their settings.
struct SignalCase {
  // Used as the gtest name suffix of the row.
  const char* name;
  // Input numbers of the three switches; 0 means the switch is not used.
  int hl, hhl, ll;
  bool hlnc, hhlnc, llnc;
  // The raw input word the level card returns.
  std::uint32_t inputs;
  int pumpState;  // the first pump picture of the pass
};

class DayTankSignalTest : public DayTankTest, public ::testing::WithParamInterface<SignalCase> {};

// A signal counts as active only when its input number is non-zero and exists on the card, and the
// raw bit differs from its NC inversion. Pump states seen here: 1 idle, 2 refilling, 6 overfill, 7
// low.
TEST_P(DayTankSignalTest, ActiveIsTheRawBitAgainstItsInversionWhenTheReadSucceeded) {
  const SignalCase& c = GetParam();
  DayTankEntry& e = DayTankSettings(1);
  e.HL = c.hl;
  e.HHL = c.hhl;
  e.LL = c.ll;
  e.HLNC = c.hlnc;
  e.HHLNC = c.hhlnc;
  e.LLNC = c.llnc;
  // FillTimer 5 keeps a refilling pass short.
  e.FillTimer = 5;
  SetInputs(kLevelCard, c.inputs);
  Tank().RunPass();
  ASSERT_FALSE(display_.States(1, 0).empty());
  EXPECT_EQ(display_.States(1, 0).front(), c.pumpState);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DayTankSignalTest,
    ::testing::Values(SignalCase{"HlOnRefills", 1, 2, 3, false, false, false, kHlBit, 2},
                      SignalCase{"HlNumberZeroNeverAsks", 0, 2, 3, false, false, false, 0xFFFFu & ~(kHhlBit | kLlBit), 1},
                      SignalCase{"HlInputTheCardLacksNeverAsks", 17, 2, 3, false, false, false, kHlBit, 1},
                      SignalCase{"HhlZeroIsNeverOverfill", 1, 0, 3, false, true, false, kHlBit, 2},
                      SignalCase{"InvertedHhlOpenIsOverfill", 1, 2, 3, false, true, false, kHlBit, 6},
                      SignalCase{"LlZeroIsNotRead", 1, 2, 0, false, false, false, kHlBit | kLlBit, 2},
                      SignalCase{"InvertedLlOpenIsLow", 1, 2, 3, false, false, true, kHlBit, 7},
                      SignalCase{"InvertedHlClosedIsIdle", 1, 2, 3, true, false, false, kHlBit, 1}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// Twenty queued bad-check faults make the input read fail. Even with all three bits set, the pass
// shows idle and writes no event, so a failed read leaves every signal inactive.
TEST_F(DayTankTest, AFailedReadMakesEverySignalInactive) {
  SetInputs(kLevelCard, kHlBit | kHhlBit | kLlBit);
  for (int k = 0; k < 20; ++k) Sim().QueueFault(SimFaultKind::WrongCheck);
  Tank().RunPass();
  EXPECT_EQ(display_.States(1, 1), (std::vector<int>{1}));
  EXPECT_TRUE(CallsNamed(QStringLiteral("AddEventLine")).empty());
}

// Pump 0 names no output, so the start fails. The pass shows refilling on element 1, gives the
// pump no update, pauses 5 s and ends without setting the stop flag.
TEST_F(DayTankTest, AFailedPumpStartEndsThePassAfterAPause) {
  DayTankSettings(1).Pump = 0;  // no such output
  SetInputs(kLevelCard, kHlBit);
  const std::int64_t start = zov::TickMs();
  Tank().RunPass();
  EXPECT_EQ(display_.States(1, 0), std::vector<int>{});
  EXPECT_EQ(display_.States(1, 1), (std::vector<int>{2}));
  EXPECT_EQ(zov::TickMs(), start + 5000);
  EXPECT_FALSE(DayTankStopped[0]);
}

// With HLDelayTimer 10 the HL demand must have lasted 10 s. The passes at 0 s and 5 s send
// nothing, and the third pass at 10 s starts the pump.
TEST_F(DayTankTest, TheDemandMustLastTheDelay) {
  HLDelayTimer = 10;
  DayTankSettings(1).FillTimer = 5;
  SetInputs(kLevelCard, kHlBit);
  Tank().RunPass();  // 0 s
  Tank().RunPass();  // 5 s
  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 0);
  Tank().RunPass();  // 10 s
  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 1);
}

// A stop requested beforehand makes WaitSeconds return false before the 20 s have passed on the
// clock.
TEST_F(DayTankTest, WaitingEndsAtTheStopRequest) {
  Tank().RequestStop();
  const std::int64_t start = zov::TickMs();
  EXPECT_FALSE(Tank().WaitSeconds(20));
  EXPECT_LT(zov::TickMs(), start + 20000);
}

// A null name means that key is not written to the DayTank2 section.
struct NameCase {
  const char* name2;
  const char* name4;
  const char* expected;
};

class DayTankNameTest : public DayTankTest, public ::testing::WithParamInterface<NameCase> {};

// Rules, row by row: with no names the tank is called "Prod2"; equal names give one; different
// names are joined by a space; a lone Name2 is followed by the default name.
TEST_P(DayTankNameTest, TheNamesAreJoinedWhenTheyDiffer) {
  const NameCase& c = GetParam();
  if (c.name2) WriteVarFil(QStringLiteral("DayTank2"), QStringLiteral("Name2"), QString::fromUtf8(c.name2));
  if (c.name4) WriteVarFil(QStringLiteral("DayTank2"), QStringLiteral("Name4"), QString::fromUtf8(c.name4));
  EXPECT_EQ(Tank(2).TankName(), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, DayTankNameTest,
                         ::testing::Values(NameCase{nullptr, nullptr, "Prod2"}, NameCase{"Soap", "Soap", "Soap"},
                                           NameCase{"Soap", "Acid", "Soap Acid"},
                                           NameCase{"Soap", nullptr, "Soap Prod2"}));

// Tank 2 reads its level and drives its pump on card 2. Card 1 has no demand and card 2 has HL, so
// only card 2 receives a timed output, and only tank 2 shows refilling.
TEST_F(DayTankTest, TwoTanksOnTwoCardsRefillIndependently) {
  DayTankSettings(2).LevelMCU = 2;
  DayTankSettings(2).PumpMCU = 2;
  DayTankSettings(1).FillTimer = 5;
  DayTankSettings(2).FillTimer = 5;
  SetInputs(kLevelCard, 0);
  SetInputs(2, kHlBit);
  Tank(1).RunPass();
  Tank(2).RunPass();
  EXPECT_EQ(Requests(kLevelCard, kTimedOutputCommand), 0);
  EXPECT_EQ(Requests(2, kTimedOutputCommand), 1);
  EXPECT_EQ(display_.States(1, 1), (std::vector<int>{1}));
  EXPECT_EQ(display_.States(2, 1), (std::vector<int>{2}));
}

}  // namespace
}  // namespace zov::test
