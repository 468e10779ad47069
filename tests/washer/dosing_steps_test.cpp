// The shared dosing steps against a simulated MCU card on a pty, on the manual clock: the
// card's runs go by that clock, so every wait and limit is exact.
#include "washer/dosing_thread.h"

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/record_files.h"
#include "mcu/mcu_frame.h"
#include "shell/neighbour_services.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/qt_print.h"
#include "tests/washer/dosing_thread_fixture.h"

#include <QFile>

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::RecordingScreens;
using zov::test::RecordingThreadServices;
using zov::test::SimMcu12State;
using zov::test::SimOutputEvent;
using zov::test::SimRequest;

// Card 1 is the only card the fixture's simulator answers on; the silent-card tests take it off
// the line by answering address 2 alone.
constexpr int kCard = 1;
// The valve output; it is the first byte of every run frame ({6, 1, …}) and of the switch-off
// frame ({6, 0}).
constexpr int kOutput = 6;
// The card's flow counter; PulseRate sets the simulated rate on this counter, and it is the second
// byte of each run frame.
constexpr int kCounter = 1;
constexpr int kGroup = 1;  // machine group: water element 37, air element 38
constexpr int kValueA = 4;
constexpr int kValueB = 2;
constexpr int kWaterError = 14;
// It shows up as "(7)" in the missing-water error line, after the step's name.
constexpr int kDetailNumber = 7;

using StepThread = zov::test::TestDosingThread;

// WashExtractors=3 numbers the tunnels after three washers (tunnel 2 reports as M5), and the
// counter name is the last field of the missing-water error on card 1 counter 1.
const QByteArray kVarFil =
    "[Program]\r\nWashExtractors=3\r\n"
    "[CounterNames]\r\nCounter11=Main water\r\n";

class DosingStepTest : public zov::test::DosingThreadTest {
 protected:
  DosingStepTest() : DosingThreadTest(kVarFil) {
    // The colour table gives error 16 the colour 65535 that most silent-card rows expect; without
    // the entry those rows would show the 255 that the counted valve shows.
    tree_.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Error]\r\n16=65535\r\n");
    // Reset so the tunnel test can expect exactly one dosing error on tunnel 2.
    TunnelDosingErrorCount[2] = 0;
  }

  // Counted water on washer 1; the water-missing flag.
  bool WasherWater(std::uint16_t target, std::uint16_t seconds) {
    bool missing = false;
    // Washer 1 with the counted flag true and error number 14; the flag just before kGroup is true
    // for a washer step, while the tunnel test passes false to get the tunnel picture and
    // numbering.
    step_.RunWaterByCounter(1, kCard, kValueA, kValueB, kOutput, kDetailNumber, kCounter, true, kWaterError, target,
                            seconds, QStringLiteral("Pre"), missing, true, kGroup);
    return missing;
  }
  void PulseRate(double perSecond) {
    // Pulses arrive at this steady rate on the manual clock, so the pulse count at any wait is
    // exact (for example, 20 per second gives 50 after 2.5 s).
    SetCard(kCard, [perSecond](SimMcu12State& s) { s.pulseRates[kCounter] = perSecond; });
  }
  // Only the washer picture calls; the tunnel test expects this list to be empty.
  QStringList PictureStates() const { return screens_.CallsOf(QStringLiteral("washer(")); }

  // Declared after the base fixture's members, so the clock, card line and recorders exist before
  // the thread is built.
  StepThread step_;
};

// ---- Water by counter -------------------------------------------------------------------

TEST_F(DosingStepTest, CountedWaterThatReachesItsTargetEarlyStillWaitsItsSeconds) {
  // The target is met halfway through, but the step still holds the valve for its full 5 seconds.
  PulseRate(20);  // the target of 50 is met after 2.5 s
  const bool missing = WasherWater(50, 5);
  EXPECT_FALSE(missing);

  // Command 4 frames: the pump run and then its stop. The run frame carries the pulse limit 0x270F
  // (9999) and the time limit 0x0078 (120 tenths, the 12 s at which the next test's card closes).
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].data, Bytes({6, 1, 0x27, 0x0F, 0x00, 0x78, 0, 0}));
  EXPECT_EQ(runs[1].data, Bytes({6, 1, 0, 0, 0, 0, 0, 0}));  // the end of the run
  // There is a single status poll (command 5), and it comes only after the 5 seconds have passed,
  // never while the target is being reached.
  const auto polls = Frames(5);
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_GE(polls[0].tick - runs[0].tick, 5000);
  // Once the stop frame has gone out, the step waits at least another half second before it
  // returns.
  EXPECT_GE(zov::TickMs() - runs[1].tick, 500);

  // The valve opens at the run frame and closes at the stop frame, not at the card's 12 s limit,
  // because the stop came first.
  EXPECT_EQ(Card(kCard).outputLog,
            (std::vector<SimOutputEvent>{{kOutput, true, runs[0].tick}, {kOutput, false, runs[1].tick}}));
  // Element 37 is the water element of group 1; "1=" switches it on and off, and "6=" counts the
  // remaining seconds 5 down to 0, once a second.
  EXPECT_EQ(PictureStates(), (QStringList{"washer(1,1,37) 1=1", "washer(1,1,37) 6=5", "washer(1,1,37) 7=6",
                                          "washer(1,1,37) 6=4", "washer(1,1,37) 6=3", "washer(1,1,37) 6=2",
                                          "washer(1,1,37) 6=1", "washer(1,1,37) 6=0", "washer(1,1,37) 1=0"}));
  EXPECT_EQ(screens_.CallsOf(QStringLiteral("run(")),
            QStringList{QStringLiteral("run(1,1,1,4,0,5,1,0) Pre;1;50;-;5;50;-;-;-;1;6")});
  // Reaching the target is not an error: there are no error lines and no efficiency record.
  EXPECT_TRUE(Lines(true).isEmpty());
  EXPECT_TRUE(EfficiencyRecords().empty());
}

TEST_F(DosingStepTest, CountedWaterWithoutPulsesIsMissingWater) {
  // With no pulses the counted target of 50 is never reached, so the missing flag is set.
  const bool missing = WasherWater(50, 5);
  EXPECT_TRUE(missing);

  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].data, Bytes({6, 1, 0, 0, 0, 0, 0, 0}));
  // The card closed the valve at its time limit of 12 s, not when the program looked.
  EXPECT_EQ(Card(kCard).outputLog,
            (std::vector<SimOutputEvent>{{kOutput, true, runs[0].tick}, {kOutput, false, runs[0].tick + 12000}}));

  // There is exactly one error line: washer 1 at colour 255, error 14 (kWaterError), with the
  // name, the detail number, the counter, the 120-tenths limit, the target and the zero pulses
  // received.
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M1;255;"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains(QStringLiteral(";14:"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" [(Pre) (7) (1) (120) (50) ( 0 ) ( 50 )(Main water)]")))
      << errors[0].toStdString();

  const auto records = EfficiencyRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].machine, 1);
  // The fixture leaves washer 1 at cycle 41, so the record carries the next cycle, 42.
  EXPECT_EQ(records[0].cycle, 42);
  EXPECT_EQ(records[0].step, kValueB);
  // A missing-water record has kind 5 and consequence 3, and its eight extra bytes are all zero.
  EXPECT_EQ(records[0].kind, 5u);
  EXPECT_EQ(records[0].consequence, 3);
  EXPECT_EQ(records[0].extra, (std::array<std::uint8_t, 8>{}));
  EXPECT_EQ(records[0].message, QStringLiteral("Water missing"));
}

TEST_F(DosingStepTest, TunnelWaterIsNumberedAfterTheWashersExceptOnThePicture) {
  bool missing = false;
  // Washer number 2 with the washer flag false runs this as tunnel 2, under the name "Ctrl".
  step_.RunWaterByCounter(2, kCard, kValueA, kValueB, kOutput, kDetailNumber, kCounter, true, kWaterError, 50, 5,
                          QStringLiteral("Ctrl"), missing, false, kGroup);
  EXPECT_TRUE(missing);
  // The tunnel's own dosing-error counter goes up from the 0 set in the constructor.
  EXPECT_EQ(TunnelDosingErrorCount[2].load(), 1);
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  // Three washers come first, so tunnel 2 reports as machine 5 in the error and run lines.
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M5;255;"))) << errors[0].toStdString();
  EXPECT_EQ(screens_.CallsOf(QStringLiteral("run(")),
            QStringList{QStringLiteral("run(5,1,1,4,2,5,1,0) Ctrl;1;50;-;5;50;-;-;-;1;6")});
  // The tunnel picture: the tunnel's own number, the counter as element.
  const QStringList picture = screens_.CallsOf(QStringLiteral("tunnel("));
  ASSERT_FALSE(picture.isEmpty());
  EXPECT_EQ(picture.first(), QStringLiteral("tunnel(2,1,1) 1=1"));
  EXPECT_EQ(picture.last(), QStringLiteral("tunnel(2,1,1) 1=0"));
  EXPECT_TRUE(PictureStates().isEmpty());
  const auto records = EfficiencyRecords();
  ASSERT_EQ(records.size(), 1u);
  // In the efficiency record the tunnel is numbered 102, its cycle is TunnelCycleCount[2]
  // unchanged (17, unlike the washer's 41 + 1), and the step is 0.
  EXPECT_EQ(records[0].machine, 102);
  EXPECT_EQ(records[0].cycle, 17);
  EXPECT_EQ(records[0].step, 0);
}

TEST_F(DosingStepTest, WaterRunEndedAtThePulseLimitShortOfATargetAboveItIsNotMissing) {
  // At 1000 pulses a second the card's 9999 limit ends the run at about 10 s, short of the 12000
  // target.
  PulseRate(1000);  // 9,999 pulses after 10 s, within the 24 s limit
  const bool missing = WasherWater(12000, 10);
  // Because the target lies above the card's pulse limit, stopping at that limit does not count as
  // missing water.
  EXPECT_FALSE(missing);
  EXPECT_TRUE(Lines(true).isEmpty());
  // The run frame and its stop frame are sent, as in a normal counted run.
  EXPECT_EQ(Frames(4).size(), 2u);
}

// ---- Valve, leak check, flush ------------------------------------------------------------

struct ValveCase {
  const char* name;
  // When true, the test scripts the poll reply with state 0, so the step must send a switch-off of
  // its own.
  bool runStillGoing;  // the card answers state 0 after the wait
  bool switchedOff;
};

class ValveStepTest : public DosingStepTest, public ::testing::WithParamInterface<ValveCase> {};

TEST_P(ValveStepTest, CountedValveReadsItsRunOnceAndSwitchesOffARunStillGoing) {
  const ValveCase& c = GetParam();
  // Poll reply bytes for counter 1: state 0, then 5 and 30; these are the values the run line
  // shows after the 3 seconds.
  if (c.runStillGoing) Sim().Reply(5, Bytes({kCounter, 0, 5, 0, 30, 0}));
  // failed starts true to prove the step clears it; counted starts false to prove the step sets
  // it.
  bool counted = false, failed = true;
  step_.RunValveStep(1, kCard, kValueA, kValueB, kOutput, 9, kCounter, counted, 300, 3, QStringLiteral("Valve"),
                     failed, true, kGroup);
  EXPECT_TRUE(counted);
  EXPECT_FALSE(failed);
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 1u);
  // A 300-pulse, 3-second valve run is sent as pulse limit 0x61A8 (25000) and time limit 0x1E (30
  // tenths).
  EXPECT_EQ(runs[0].data, Bytes({6, 1, 0x61, 0xA8, 0x00, 0x1E, 0, 0}));
  const auto polls = Frames(5);
  ASSERT_EQ(polls.size(), 1u);
  // The valve's run is read once, by a single poll after its 3 seconds.
  EXPECT_GE(polls[0].tick - runs[0].tick, 3000);
  const auto offs = Frames(3);
  // A command 3 switch-off {output, 0} follows only when the poll shows the run still going.
  ASSERT_EQ(offs.size(), c.switchedOff ? 1u : 0u);
  if (c.switchedOff) {
    EXPECT_EQ(offs[0].data, Bytes({kOutput, 0}));
  }
  EXPECT_EQ(screens_.CallsOf(QStringLiteral("run(")),
            QStringList{QStringLiteral("run(1,1,1,4,0,3,1,0) Valve;1;-;300;3;30;-;-;-;1;6")});
  EXPECT_TRUE(Lines(true).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ValveStepTest,
                         ::testing::Values(ValveCase{"RunEndedByTheCard", false, false},
                                           ValveCase{"RunStillGoing", true, true}),
                         [](const ::testing::TestParamInfo<ValveCase>& info) { return std::string(info.param.name); });

TEST_F(DosingStepTest, TimedValveAndAirSwitchTheOutputForTheirSeconds) {
  // A pulse target of 0 makes the valve a timed step: counted comes back false, and a timed output
  // frame (command 6) replaces the pump run.
  bool counted = true, failed = true;
  step_.RunValveStep(1, kCard, kValueA, kValueB, kOutput, 9, kCounter, counted, 0, 3, QStringLiteral("Valve"), failed,
                     true, kGroup);
  EXPECT_FALSE(counted);
  step_.RunAirStep(1, kCard, kValueA, kValueB, 8, 9, 4, QStringLiteral("Air"), true, kGroup);
  const auto timed = Frames(6);
  ASSERT_EQ(timed.size(), 2u);
  // A timed frame is {output, 0, tenths}: 30 tenths for the valve's 3 s and 40 for the air step's
  // 4 s. The card switches the output off itself, as the output log shows.
  EXPECT_EQ(timed[0].data, Bytes({kOutput, 0, 30}));
  EXPECT_EQ(timed[1].data, Bytes({8, 0, 40}));
  EXPECT_EQ(Card(kCard).outputLog, (std::vector<SimOutputEvent>{{kOutput, true, timed[0].tick},
                                                                {kOutput, false, timed[0].tick + 3000},
                                                                {8, true, timed[1].tick},
                                                                {8, false, timed[1].tick + 4000}}));
  EXPECT_EQ(screens_.CallsOf(QStringLiteral("run(")),
            (QStringList{QStringLiteral("run(1,1,1,4,0,3,0,0) Valve;1;-;0;3;3;-;-;-;1;6"),
                         QStringLiteral("run(1,1,0,4,0,4,0,0) Air;-;-;-;4;4;-;-;-;1;8")}));
  // The air step uses element 38 of group 1; "8=" counts its 4 seconds down.
  const QStringList air = screens_.CallsOf(QStringLiteral("washer(1,1,38)"));
  EXPECT_EQ(air, (QStringList{"washer(1,1,38) 2=1", "washer(1,1,38) 8=4", "washer(1,1,38) 9=4", "washer(1,1,38) 8=3",
                              "washer(1,1,38) 8=2", "washer(1,1,38) 8=1", "washer(1,1,38) 8=0",
                              "washer(1,1,38) 2=0"}));
}

struct LeakCase {
  const char* name;
  bool checkFlag;
  int output;
  double pulseRate;
  int pulses;
  bool cardRun;
};

class LeakCheckTest : public DosingStepTest, public ::testing::WithParamInterface<LeakCase> {};

TEST_P(LeakCheckTest, GivesThePulsesOfOneSecond) {
  const LeakCase& c = GetParam();
  PulseRate(c.pulseRate);
  // The leak check runs the output for one second and returns the pulses counted in it; 0 means no
  // run, or a run that saw nothing.
  EXPECT_EQ(step_.RunLeakCheck(kCard, c.output, kCounter, c.checkFlag), c.pulses);
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), c.cardRun ? 1u : 0u);
  if (c.cardRun) {
    // The run asks for the 9999-pulse limit over 10 tenths, so a valve that holds reports 0
    // pulses.
    EXPECT_EQ(runs[0].data, Bytes({6, 1, 0x27, 0x0F, 0x00, 0x0A, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeakCheckTest,
    ::testing::Values(LeakCase{"ValveHolds", true, kOutput, 0, 0, true},
                      LeakCase{"ValveLeaks", true, kOutput, 7, 7, true},
                      // The pulse limit ends the run (state 1) before its time limit.
                      LeakCase{"PulseLimitMet", true, kOutput, 20000, 9999, true},
                      LeakCase{"CheckOff", false, kOutput, 7, 0, false},
                      LeakCase{"OutputRefused", true, 30, 7, 0, false}),
    [](const ::testing::TestParamInfo<LeakCase>& info) { return std::string(info.param.name); });

TEST_F(DosingStepTest, WaterFlushThatReachesItsPulsesIsLoggedTrue) {
  // At 20 pulses a second the 40 pulses are reached at 2 s, inside the 4 s.
  PulseRate(20);  // 40 pulses after 2 s
  // flag starts true and is cleared by a flush that reaches its pulses.
  bool counted = false, flag = true;
  step_.RunWaterFlush(1, kCard, kValueA, kValueB, kOutput, 9, kCounter, counted, 40, 4, QStringLiteral("Flush"), flag,
                      true, kGroup);
  EXPECT_TRUE(counted);
  EXPECT_FALSE(flag);
  ASSERT_EQ(Frames(4).size(), 1u);
  // Pulse limit 40 and time limit 80 tenths, twice the flush's 4 seconds; the next test's card
  // stops at that 8 s.
  EXPECT_EQ(Frames(4)[0].data, Bytes({6, 1, 0, 40, 0, 80, 0, 0}));
  // No switch-off is sent, because the card ended the run at the pulse limit.
  EXPECT_TRUE(Frames(3).empty());
  // The file has a header line and then one row per flush; its fields are date, time, washer,
  // target pulses, received pulses, seconds, used seconds, result and group.
  const QStringList lines = ErrorDirFile(QStringLiteral("2024_05_WaterFlush.Txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("Date;Time;Nr;CalPuls;RecPuls;Tim;UsedTim;Result;Group"));
  const QStringList fields = lines[1].split(QLatin1Char(';'));
  ASSERT_EQ(fields.size(), 9);
  EXPECT_EQ(fields[0], QStringLiteral("31.01.2024"));
  EXPECT_EQ(fields.mid(2), (QStringList{"1", "40", "40", "4", "4", "True", "2"}));
  // A flush that succeeds is written only to the monthly file, not to the error file.
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("2024_ErrorWaterFlush.Txt")));
  EXPECT_TRUE(Lines(true).isEmpty());
}

TEST_F(DosingStepTest, WaterFlushThatTimesOutIsLoggedTwiceAndReported) {
  // At 4 pulses a second, the 8 s time limit gives 32 of the 40 pulses.
  PulseRate(4);  // 32 of 40 pulses when the card stops at 8 s
  bool counted = false, flag = true;
  step_.RunWaterFlush(1, kCard, kValueA, kValueB, kOutput, 9, kCounter, counted, 40, 4, QStringLiteral("Flush"), flag,
                      true, kGroup);
  const QStringList lines = ErrorDirFile(QStringLiteral("2024_05_WaterFlush.Txt"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1].split(QLatin1Char(';')).mid(2), (QStringList{"1", "40", "32", "4", "8", "False", "2"}));
  // A failed flush writes the same header and row to the error file as well.
  EXPECT_EQ(ErrorDirFile(QStringLiteral("2024_ErrorWaterFlush.Txt")), lines);
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M1;255;"))) << errors[0].toStdString();
  // Error 51 carries the washer, the used seconds 8, the 40 target pulses, the 32 received and the
  // group field.
  EXPECT_TRUE(errors[0].contains(QStringLiteral(";51:"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" [(1) (8) (40)(32)(2)]"))) << errors[0].toStdString();
  EXPECT_TRUE(Frames(3).empty());  // the card ended the run itself
}

// ---- Rows of every step ----------------------------------------------------------------

enum class Step { ValveCounted, ValveTimed, FlushTimed, WaterCounted, WaterTimed, Air };

// Runs one step on washer 1 with the test's standard arguments; returns the out flag.
bool RunStep(StepThread& thread, Step step, int output, int seconds) {
  // flag starts false, so a step that never writes it returns false.
  bool counted = false, flag = false;
  const auto n = static_cast<std::uint16_t>(seconds);
  switch (step) {
    case Step::ValveCounted:
    case Step::ValveTimed:
      // The counted case gives the valve a 300-pulse target; the timed case gives it 0.
      thread.RunValveStep(1, kCard, kValueA, kValueB, output, 9, kCounter, counted,
                          step == Step::ValveCounted ? 300 : 0, n, QStringLiteral("V"), flag, true, kGroup);
      break;
    case Step::FlushTimed:
      thread.RunWaterFlush(1, kCard, kValueA, kValueB, output, 9, kCounter, counted, 0, n, QStringLiteral("F"), flag,
                           true, kGroup);
      break;
    case Step::WaterCounted:
    case Step::WaterTimed:
      // Only WaterCounted passes the counted flag; both water cases use the target of 50 and error
      // 14.
      thread.RunWaterByCounter(1, kCard, kValueA, kValueB, output, kDetailNumber, kCounter, step == Step::WaterCounted,
                               kWaterError, 50, n, QStringLiteral("W"), flag, true, kGroup);
      break;
    case Step::Air:
      thread.RunAirStep(1, kCard, kValueA, kValueB, output, 9, n, QStringLiteral("A"), true, kGroup);
      break;
  }
  return flag;
}

struct NothingCase {
  const char* name;
  Step step;
  int output;
  int seconds;
  const char* startStates;  // the three picture calls
};

class NothingToRunTest : public DosingStepTest, public ::testing::WithParamInterface<NothingCase> {};

// A step with no seconds or no output shows its three start picture calls and sends nothing to the
// card.
TEST_P(NothingToRunTest, ShowsOnlyTheStartStates) {
  const NothingCase& c = GetParam();
  RunStep(step_, c.step, c.output, c.seconds);
  EXPECT_EQ(screens_.Calls().join(QLatin1Char('|')), QString::fromLatin1(c.startStates));
  EXPECT_TRUE(NoTraffic());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToRunTest,
    ::testing::Values(
        NothingCase{"ValveNoSeconds", Step::ValveCounted, kOutput, 0,
                    "washer(1,1,37) 1=1|washer(1,1,37) 6=0|washer(1,1,37) 7=0"},
        NothingCase{"ValveNoOutput", Step::ValveTimed, 0, 3, "washer(1,1,37) 1=1|washer(1,1,37) 6=3|washer(1,1,37) 7=3"},
        NothingCase{"FlushNoOutput", Step::FlushTimed, 0, 3, "washer(1,1,37) 1=1|washer(1,1,37) 6=3|washer(1,1,37) 7=3"},
        NothingCase{"WaterNoSeconds", Step::WaterCounted, kOutput, 0,
                    "washer(1,1,37) 1=1|washer(1,1,37) 6=0|washer(1,1,37) 7=0"},
        NothingCase{"WaterNoOutput", Step::WaterTimed, 0, 5, "washer(1,1,37) 1=1|washer(1,1,37) 6=5|washer(1,1,37) 7=6"},
        NothingCase{"AirNoOutput", Step::Air, 0, 5, "washer(1,1,38) 2=1|washer(1,1,38) 8=5|washer(1,1,38) 9=5"}),
    [](const ::testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

struct SilentCase {
  const char* name;
  Step step;
  int seconds;
  int colour;          // of error 16
  const char* detail;  // of error 16
};

class SilentCardTest : public DosingStepTest, public ::testing::WithParamInterface<SilentCase> {
 protected:
  // Every request of the silent card waits out the byte time-out.
  const zov::test::ShortByteTimeOut shortBytes_;
  // The card stops answering; at the first sleep after its answered flag dropped, `then`.
  void SilentUntilContactWait(const std::function<void()>& then) {
    // Only address 2 is answered, so card 1 goes silent.
    Sim().AnswerAddresses({2});
    hooked_.onSleep = [this, then] {
      // The hook fires at most once: only after McuAnswered for the card has dropped, and only
      // while contactWaitTick_ is still -1.
      if (McuAnswered[kCard].load() || contactWaitTick_ >= 0) return;
      contactWaitTick_ = zov::TickMs();
      then();
    };
  }
  // -1 until the hook fires; the tests assert it was set before they measure the wait from it.
  std::int64_t contactWaitTick_ = -1;
};

TEST_P(SilentCardTest, WaitsForContactThenPausesFiveSecondsWithoutAnError) {
  const SilentCase& c = GetParam();
  // Playing the supervision thread: the card answers again and is marked as answered, which ends
  // the contact wait.
  SilentUntilContactWait([this] {
    // The supervision thread's status watch finds the card again.
    Sim().AnswerAddresses({});
    McuAnswered[kCard] = true;
  });
  // The step returns a false flag after the contact wait and a 5 s pause.
  EXPECT_FALSE(RunStep(step_, c.step, kOutput, c.seconds));
  ASSERT_GE(contactWaitTick_, 0);
  EXPECT_GE(zov::TickMs() - contactWaitTick_, 5000);
  EXPECT_TRUE(Lines(true).isEmpty());
  // The valve was never run: no output went on.
  for (const SimOutputEvent& e : Card(kCard).outputLog) EXPECT_FALSE(e.on) << e.output;
}

TEST_P(SilentCardTest, StopDuringTheContactWaitGivesError16WithTheStepsDetail) {
  const SilentCase& c = GetParam();
  // Playing the operator: a stop during the contact wait ends the step with error 16 instead of
  // the pause.
  SilentUntilContactWait([this] { step_.RequestStop(); });
  RunStep(step_, c.step, kOutput, c.seconds);
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M1;%1;").arg(c.colour))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains(QStringLiteral(";16:"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(QString::fromLatin1(c.detail))) << errors[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentCardTest,
    ::testing::Values(SilentCase{"ValveCounted", Step::ValveCounted, 3, 255, " [(1)(1)(6) (37) (30.0)(1)]"},
                      SilentCase{"ValveTimed", Step::ValveTimed, 3, 65535, " [(1)(-)(6) (37) (3.0)(2)]"},
                      SilentCase{"FlushTimed", Step::FlushTimed, 3, 65535, " [(1)(-)(6) (37) (3.0)(2)]"},
                      SilentCase{"WaterCounted", Step::WaterCounted, 5, 65535, " [(1)(1)(6) (37) (120.0)(3)]"},
                      SilentCase{"WaterTimed", Step::WaterTimed, 5, 65535, " [(1)(-)(6) (37) (5.0)(4)]"},
                      SilentCase{"Air", Step::Air, 5, 65535, " [(1)(-)(6) (38) (5.0)(7)]"}),
    [](const ::testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  Step step;
};

class RefusedWaterTest : public DosingStepTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWaterTest, RefusedStartIsNoMissingWater) {
  // Output 30 is beyond what an MCU card has: the command is refused without traffic.
  const std::int64_t start = zov::TickMs();
  // Output 30 is refused before any frame is sent. The water step still pauses 5 s, because card 1
  // answers, and it does not report missing water.
  EXPECT_FALSE(RunStep(step_, GetParam().step, 30, 5));
  EXPECT_GE(zov::TickMs() - start, 5000);  // the card answers: the 5 s pause
  EXPECT_TRUE(Lines(true).isEmpty());
  EXPECT_TRUE(EfficiencyRecords().empty());
  EXPECT_TRUE(NoTraffic());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWaterTest,
                         ::testing::Values(RefusedCase{"TimedOutputCommand6", Step::WaterTimed},
                                           RefusedCase{"PumpRunCommand4", Step::WaterCounted}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---- Helpers ---------------------------------------------------------------------------

TEST(DosingHelpers, BcdAndBits) {
  // Each hex nibble is read as a decimal digit: 0x3052 gives 3052.
  EXPECT_EQ(TBatteri::BcdToInt(0x3052), 3052);
  // The nibbles A and 1 give 10 × 10 + 1 = 101.
  EXPECT_EQ(TBatteri::BcdToInt(0x00A1), 101);  // a nibble above 9 counts as it is
  struct BitsCase {
    std::uint32_t word;
    int position, count;
    std::uint32_t bits;
  };
  // Positions count from 1. For 44 (binary 101100), position 3 with count 3 shifts by 2 to give
  // 1011 and keeps 3 bits, which is 3. Positions outside the word, or a count of 0, give 0; a
  // count reaching past the top keeps only the bits that exist (0xF0 from position 5 gives 0xF).
  for (const BitsCase& c : {BitsCase{44, 3, 3, 3}, BitsCase{44, 0, 3, 0}, BitsCase{44, 33, 1, 0},
                            BitsCase{44, 1, 0, 0}, BitsCase{0xFFFFFFFF, 1, 32, 0xFFFFFFFF},
                            BitsCase{0x80000000, 32, 40, 1}, BitsCase{0xF0, 5, 100, 0xF}})
    EXPECT_EQ(TBatteri::ExtractBits(c.word, c.position, c.count), c.bits) << c.word << " " << c.position << " " << c.count;
}

TEST(DosingHelpers, CardTimeLimitsAreHeldNotWrapped) {
  // Time limits are held at the 16-bit maximum rather than wrapping; 2.5 rounds half to even,
  // which gives 2.
  EXPECT_EQ(CardTenths(120), 120);
  EXPECT_EQ(CardTenths(65535), 65535);
  EXPECT_EQ(CardTenths(70000), 65535);
  EXPECT_EQ(CardTenths(2.5), 2);  // halves to even
}

}  // namespace
