// The pump run of one product against a simulated MCU card on a pty, on the manual
// clock: the card runs the pump by that clock and its counter's pulse rate, so every
// limit, poll and judgement is exact.
//
// The standard dose: 10 g/kg for 60 kg of a product of specific weight 1.2 at a capacity
// of 1000 ml/min is 500 ml in 30 s, T = 300 tenths, counted as 600 calibrated pulses.
#include "washer/dosing_thread.h"

#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"
#include "tests/washer/dosing_thread_fixture.h"

#include <optional>

namespace {

using zov::test::Bytes;
using zov::test::SimMcu12State;
using zov::test::SimRequest;

constexpr int kPumpCard = 1;
constexpr int kPumpOutput = 5;
constexpr int kPumpWaterOutput = 6;
constexpr int kPumpCounter = 2;
constexpr int kPumpColumn = 3;
constexpr int kPumpStepCounter = 4;
constexpr int kPumpDosingGroup = 2;
constexpr int kPumpMachineGroup = 1;  // the washer's water valve is element 37
constexpr std::uint16_t kPumpT = 300;
constexpr std::uint16_t kPumpPulses = 600;
constexpr int kPumpProduct = 1;
constexpr std::uint8_t kCallerResult = 42;  // what the caller had in the column result
constexpr int kCallerDelivered = 77;

const QByteArray kPumpVarFil =
    "[Program]\r\nWashExtractors=3\r\nUseDifferentMsgColor=1\r\nMsgColor=16711680\r\n"
    "[CounterNames]\r\nCounter12=Flow 2\r\n";

// What one run gives back, and the arguments a row may change.
struct PumpArgs {
  int machine = 1;
  bool isWasher = true;
  std::uint8_t mode = 1;
  int output = kPumpOutput;
  int timeoutCount = 0;
  int percent = 150;
  int efficiencyLimit = 50;
  int minimumPercent = 0;
  bool redosing = false;
  std::uint16_t analogSpeed = 0;
  std::uint8_t speedValue = 0;
  std::uint16_t calibrated = kPumpPulses;
};

struct PumpOutcome {
  int timeoutCount = 0;
  int missing = 0;
  int delivered = 0;
  std::uint8_t result = 0;
};

class PumpRunTest : public zov::test::DosingThreadTest {
 protected:
  PumpRunTest() : DosingThreadTest(kPumpVarFil) {
    tree_.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Error]\r\n16=65535\r\n[Event]\r\n26=65280\r\n");
  }

  PumpOutcome Run(const PumpArgs& a) {
    PumpOutcome out;
    out.timeoutCount = a.timeoutCount;
    out.missing = 99;  // cleared by the run
    out.delivered = kCallerDelivered;
    out.result = kCallerResult;
    pump_.RunPumpDosing(a.machine, kPumpCard, kPumpStepCounter, kPumpDosingGroup, a.output, kPumpWaterOutput,
                        kPumpColumn, kPumpCounter, a.mode, a.efficiencyLimit, a.analogSpeed, a.speedValue,
                        a.calibrated, 1234, kPumpT, QStringLiteral("Alkali"), out.timeoutCount, a.percent,
                        out.missing, out.delivered, out.result, a.isWasher, a.redosing, kPumpProduct,
                        kPumpMachineGroup, a.minimumPercent);
    return out;
  }
  void PulseRate(double perSecond) {
    SetCard(kPumpCard, [perSecond](SimMcu12State& s) { s.pulseRates[kPumpCounter] = perSecond; });
  }
  QStringList Picture() const { return screens_.CallsOf(QStringLiteral("washer(")); }
  QStringList PumpsWindow() const { return screens_.CallsOf(QStringLiteral("run(")); }

  zov::test::TestDosingThread pump_;
};

QString PumpState(int state, int value) {
  return QStringLiteral("washer(1,1,%1) %2=%3").arg(kPumpColumn).arg(state).arg(value);
}
QString WaterState(int value) { return QStringLiteral("washer(1,1,37) 1=%1").arg(value); }

// The picture's calls of a counted run on washer 1: the start, the countdown to 95 % of
// T (a second at a time), one pulse count per status poll with "still going" between
// them, the end.
QStringList CountedPicture(int shownLimit, int pulseRate, const std::vector<int>& polls, bool water) {
  QStringList out{PumpState(4, 1), PumpState(10, kPumpT), PumpState(11, shownLimit), PumpState(12, kPumpPulses),
                  PumpState(13, kPumpPulses)};
  if (water) out << WaterState(1);
  for (int i = 1; i <= 29; ++i) out << PumpState(10, kPumpT - 10 * i) << PumpState(12, kPumpPulses - pulseRate * i);
  for (size_t i = 0; i < polls.size(); ++i) {
    out << PumpState(12, polls[i]);
    if (i + 1 < polls.size()) out << PumpState(4, 2);
  }
  out << PumpState(4, 0);
  if (water) out << WaterState(0);
  return out;
}

// The pulses a card counting `rate` per second reports at its polls, a second apart
// from 29 s after the start, until its run ends at `endMs`.
std::vector<int> PollsOfRun(double rate, std::int64_t endMs) {
  std::vector<int> polls;
  for (std::int64_t s = 29;; ++s) {
    const std::int64_t at = std::min(s * 1000, endMs);
    polls.push_back(static_cast<int>(std::min<double>(rate * at / 1000.0, kPumpPulses)));
    if (s * 1000 >= endMs) break;
  }
  return polls;
}

QString PumpsLine(int counted, int mode, const char* seconds) {
  return QStringLiteral("run(1,1,2,4,0,300,%1,%2) Alkali;2;600;-;300;300;%3;-;-;1;5")
      .arg(counted)
      .arg(mode)
      .arg(QLatin1String(seconds));
}

// ---- Counted runs: one table over the card's pulse rate and the time-out count -----------

struct EfficiencyExpect {
  std::uint32_t kind;
  std::uint8_t consequence;
  const char* message;
};

struct CountedCase {
  const char* name;
  double rate;  // pulses per second of the counter
  PumpArgs args;
  const char* redosingRow;  // VarFil [Extractor1] Redosing3, or nullptr
  // Expected:
  int limit;  // tenths sent to the card
  std::uint8_t result;
  int timeoutCount;
  int missing;
  int delivered;
  int runTenths;     // in the LogT record
  const char* event;  // "<number>:<text>:<detail>" of the one event line, or nullptr
  int eventColour;
  std::optional<EfficiencyExpect> efficiency;
  const char* timeOutInfo;  // the line of TimeOutInfo_05.txt, or nullptr
};

class CountedPumpRunTest : public PumpRunTest, public ::testing::WithParamInterface<CountedCase> {};

TEST_P(CountedPumpRunTest, RunsJudgesAndRecords) {
  const CountedCase& c = GetParam();
  PulseRate(c.rate);
  if (c.redosingRow != nullptr)
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    kPumpVarFil + "[Extractor1]\r\nRedosing3=" + QByteArray(c.redosingRow) + "\r\n");
  const PumpOutcome out = Run(c.args);

  // The request: output, counter, the calibrated pulses, the limit, mode 0, extra 0.
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].data, Bytes({kPumpOutput, kPumpCounter, 0x02, 0x58, static_cast<std::uint8_t>(c.limit >> 8),
                                 static_cast<std::uint8_t>(c.limit & 0xFF), 0, 0}));
  const auto polls = Frames(5);
  ASSERT_FALSE(polls.empty());
  EXPECT_GE(polls[0].tick - runs[0].tick, 28500);

  // The card's own end: 1 at the pulse limit, 2 at the time limit.
  const bool atTimeLimit = c.event != nullptr || c.timeOutInfo != nullptr;
  EXPECT_EQ(Card(kPumpCard).pumps[kPumpCounter].state, atTimeLimit ? 2 : 1);
  EXPECT_EQ(out.result, c.result);
  EXPECT_EQ(out.timeoutCount, c.timeoutCount);
  EXPECT_EQ(out.missing, c.missing);
  EXPECT_EQ(out.delivered, c.delivered);

  const auto logT = LogTRecords();
  ASSERT_EQ(logT.size(), 1u);
  EXPECT_EQ(logT[0].machine, 1);
  EXPECT_EQ(logT[0].product, kPumpProduct);
  EXPECT_EQ(logT[0].dosingTime, c.runTenths);
  EXPECT_EQ(logT[0].calculatedTime, kPumpT);
  EXPECT_EQ(logT[0].timeout, c.limit);
  // Written after the last poll and a second's sleep.
  EXPECT_GE(zov::TickMs() - polls.back().tick, 1000);

  const QStringList events = Lines(false);
  if (c.event == nullptr) {
    EXPECT_TRUE(events.isEmpty()) << events.join('\n').toStdString();
  } else {
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("M1;%1;").arg(c.eventColour))) << events[0].toStdString();
    EXPECT_TRUE(events[0].endsWith(QLatin1Char(';') + QString::fromUtf8(c.event))) << events[0].toStdString();
  }
  EXPECT_TRUE(Lines(true).isEmpty());

  const auto records = EfficiencyRecords();
  if (!c.efficiency) {
    EXPECT_TRUE(records.empty());
  } else {
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].machine, 1);
    EXPECT_EQ(records[0].cycle, 41);
    EXPECT_EQ(records[0].step, kPumpDosingGroup);
    EXPECT_EQ(records[0].kind, c.efficiency->kind);
    EXPECT_EQ(records[0].consequence, c.efficiency->consequence);
    EXPECT_EQ(records[0].extra, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(records[0].message, QString::fromUtf8(c.efficiency->message));
  }
  const QStringList info = ErrorDirFile(QStringLiteral("TimeOutInfo_05.txt"));
  if (c.timeOutInfo == nullptr) {
    EXPECT_TRUE(info.isEmpty());
  } else {
    EXPECT_EQ(info, (QStringList{QStringLiteral("CalPulser;MinPulser"), QString::fromUtf8(c.timeOutInfo)}));
  }

  // The card ended the run itself; nothing else was switched in mode 1.
  EXPECT_TRUE(Frames(3).empty());
  EXPECT_TRUE(Frames(6).empty());
  const std::int64_t endMs = std::min<std::int64_t>(
      c.rate > 0 ? static_cast<std::int64_t>(std::ceil(kPumpPulses * 1000.0 / c.rate)) : INT64_MAX,
      std::int64_t{c.limit} * 100);
  EXPECT_EQ(Picture(), CountedPicture(c.limit, 20, PollsOfRun(c.rate, endMs), false));
  EXPECT_EQ(PumpsWindow(), QStringList{PumpsLine(1, 1, "0")});
}

PumpArgs WithCount(int count) {
  PumpArgs a;
  a.timeoutCount = count;
  return a;
}
PumpArgs WithLimit(int efficiencyLimit) {
  PumpArgs a;
  a.efficiencyLimit = efficiencyLimit;
  return a;
}
PumpArgs WithMinimum(int percent) {
  PumpArgs a;
  a.minimumPercent = percent;
  return a;
}
PumpArgs Redosing() {
  PumpArgs a;
  a.redosing = true;
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CountedPumpRunTest,
    ::testing::Values(
        // The time limit by the time-out count: T x 1.5 x c + 1 for 1..4, else T x 1.5.
        CountedCase{"Count0", 20, WithCount(0), nullptr, 450, 100, 0, 0, kCallerDelivered, 300, nullptr, 0, {},
                    nullptr},
        CountedCase{"Count1", 20, WithCount(1), nullptr, 451, 100, 0, 0, kCallerDelivered, 300, nullptr, 0, {},
                    nullptr},
        CountedCase{"Count2", 20, WithCount(2), nullptr, 901, 100, 0, 0, kCallerDelivered, 300, nullptr, 0, {},
                    nullptr},
        CountedCase{"Count3", 20, WithCount(3), nullptr, 1351, 100, 0, 0, kCallerDelivered, 300, nullptr, 0, {},
                    nullptr},
        CountedCase{"Count4", 20, WithCount(4), nullptr, 1801, 100, 0, 0, kCallerDelivered, 300, nullptr, 0, {},
                    nullptr},
        CountedCase{"Count5NoLongerStretches", 20, WithCount(5), nullptr, 450, 100, 0, 0, kCallerDelivered, 300,
                    nullptr, 0, {}, nullptr},
        // Short delivery: 450 of 600 pulses when the card stops at 45 s.
        CountedCase{"Short75AboveLimit50", 10, WithLimit(50), nullptr, 450, 75, 1, 150, 450, 450,
                    "18:Product missing !:[(Alkali) (3) (2) (450) ( 600) (75.0%) (300) (450) (1) (Flow 2) (1) (50)]",
                    16711680, EfficiencyExpect{5, 1, "Alkali (75%)"}, nullptr},
        CountedCase{"Short75BelowLimit80", 10, WithLimit(80), nullptr, 450, 75, 1, 150, 450, 450,
                    "18:Product missing !:[(Alkali) (3) (2) (450) ( 600) (75.0%) (300) (450) (1) (Flow 2) (1) (80)]",
                    16711680, EfficiencyExpect{5, 2, "Alkali (75%)"}, nullptr},
        CountedCase{"NoPulses", 0, WithCount(0), nullptr, 450, 255, 1, 0, kCallerDelivered, 450,
                    "26:No pulses received from flowcounter:[(Alkali) (3) (2) (1) (Flow 2)]", 65280,
                    EfficiencyExpect{5, 3, "Alkali (0 %)"}, nullptr},
        // The minimum-pulse check: 50 % of 600 is 300.
        CountedCase{"MinimumPulsesMet", 10, WithMinimum(50), nullptr, 450, 100, 0, 0, kCallerDelivered, 450, nullptr,
                    0, EfficiencyExpect{0, 0, "Alkali (0 %)"}, "450;300"},
        CountedCase{"MinimumPulsesMissed", 4, WithMinimum(50), nullptr, 450, 0, 2, 0, kCallerDelivered, 450,
                    "73:To less check pulses recived from counter:"
                    "[(Alkali) (3) (2) (180) (300) (300) (2) (Flow 2) (1)]",
                    16711680, EfficiencyExpect{0, 0, "Alkali (0 %)"}, "180;300"},
        // A pending redose: twice its pump time (field 11).
        CountedCase{"RedosingRow", 20, Redosing(), "1;1;4;2;5;6;7;3;2;50;250;600;450;75;25;0;10;15;10;Alkali;Main;75;451",
                    500, 100, 0, 0, kCallerDelivered, 300, nullptr, 0, {}, nullptr},
        CountedCase{"RedosingWithoutARow", 20, Redosing(), nullptr, 450, 100, 0, 0, kCallerDelivered, 300, nullptr, 0,
                    {}, nullptr}),
    [](const ::testing::TestParamInfo<CountedCase>& info) { return std::string(info.param.name); });

TEST_F(PumpRunTest, RunEndingExactlyAtItsPulseLimitIsCompleteThoughItTookLongerThanT) {
  PulseRate(10);  // 600 pulses at 60 s, the very tenth the limit of 600 runs out
  PumpArgs a;
  a.percent = 200;
  a.timeoutCount = 5;
  const PumpOutcome out = Run(a);
  ASSERT_EQ(Frames(4).size(), 1u);
  EXPECT_EQ(Frames(4)[0].data, Bytes({kPumpOutput, kPumpCounter, 0x02, 0x58, 0x02, 0x58, 0, 0}));
  EXPECT_EQ(Card(kPumpCard).pumps[kPumpCounter].state, 1);
  EXPECT_EQ(out.result, 100);
  EXPECT_EQ(out.timeoutCount, 0);
  EXPECT_TRUE(Lines(false).isEmpty());
  EXPECT_TRUE(EfficiencyRecords().empty());
  EXPECT_EQ(Picture(), CountedPicture(600, 20, PollsOfRun(10, 60000), false));
}

TEST_F(PumpRunTest, CompleteRunInMode2ClosesTheWaterValve) {
  PulseRate(20);
  PumpArgs a;
  a.mode = 2;
  const PumpOutcome out = Run(a);
  EXPECT_EQ(out.result, 100);
  const auto offs = Frames(3);
  ASSERT_EQ(offs.size(), 1u);
  EXPECT_EQ(offs[0].data, Bytes({kPumpWaterOutput, 0}));
  EXPECT_GT(offs[0].tick, Frames(5).back().tick);
  EXPECT_EQ(Picture(), CountedPicture(450, 20, PollsOfRun(20, 30000), true));
  EXPECT_EQ(PumpsWindow(), QStringList{PumpsLine(1, 2, "30")});
}

TEST_F(PumpRunTest, TunnelRunIsNumberedAfterTheWashersExceptOnThePicture) {
  PulseRate(10);
  PumpArgs a;
  a.machine = 2;
  a.isWasher = false;
  const PumpOutcome out = Run(a);
  EXPECT_EQ(out.result, 75);
  const QStringList events = Lines(false);
  ASSERT_EQ(events.size(), 1);
  EXPECT_TRUE(events[0].startsWith(QStringLiteral("M5;"))) << events[0].toStdString();
  EXPECT_EQ(PumpsWindow(),
            QStringList{QStringLiteral("run(5,1,2,4,2,300,1,1) Alkali;2;600;-;300;300;0;-;-;1;5")});
  const QStringList picture = screens_.CallsOf(QStringLiteral("tunnel("));
  ASSERT_FALSE(picture.isEmpty());
  EXPECT_EQ(picture.first(), QStringLiteral("tunnel(2,3,1) 4=1"));
  EXPECT_EQ(picture.last(), QStringLiteral("tunnel(2,3,1) 4=0"));
  EXPECT_TRUE(Picture().isEmpty());
  const auto logT = LogTRecords();
  ASSERT_EQ(logT.size(), 1u);
  EXPECT_EQ(logT[0].machine, 102);
  const auto records = EfficiencyRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].machine, 102);
  EXPECT_EQ(records[0].cycle, 17);
  EXPECT_EQ(records[0].step, 0);
}

TEST_F(PumpRunTest, CalibrationOfNoPulsesCountsAsOneInTheShare) {
  // The card reports 3 pulses at its time limit for a calibration of 0.
  Sim().Reply(5, Bytes({kPumpCounter, 0, 3, 0x01, 0xC2, 2}));
  PumpArgs a;
  a.calibrated = 0;
  const PumpOutcome out = Run(a);
  const QStringList events = Lines(false);
  ASSERT_EQ(events.size(), 1);
  EXPECT_TRUE(events[0].endsWith(
      QStringLiteral(";18:Product missing !:[(Alkali) (3) (2) (3) (   0) (300.0%) (300) (450) (1) (Flow 2) (1) (50)]")))
      << events[0].toStdString();
  // All that was asked for arrived: complete, nothing missing, never a wrapped byte.
  EXPECT_EQ(out.result, 100);
  EXPECT_EQ(out.missing, 0);
  EXPECT_EQ(out.delivered, 3);
}

// ---- The speed arguments and a stop during the run -------------------------------------

TEST_F(PumpRunTest, AnalogSpeedRunLeftByAStopIsNotJudgedButRecorded) {
  // The analog speed, the speed value and the speed percent (T / L = 300 / 901 = 33 %)
  // reach the card.
  hooked_.onSleep = [this] {
    if (!Frames(5).empty()) pump_.RequestStop();
  };
  PumpArgs a;
  a.analogSpeed = 3;
  a.speedValue = 7;
  a.timeoutCount = 2;
  const PumpOutcome out = Run(a);
  ASSERT_EQ(Frames(94).size(), 1u);
  EXPECT_EQ(Frames(94)[0].data, Bytes({kPumpOutput, kPumpCounter, 0x02, 0x58, 0x03, 0x85, kPumpOutput, 33, 3, 7}));
  EXPECT_TRUE(Frames(4).empty());
  // Not judged: result and count stay, no event, no Efficiency record; the LogT record is
  // still written.
  EXPECT_EQ(out.result, kCallerResult);
  EXPECT_EQ(out.timeoutCount, 2);
  EXPECT_EQ(out.missing, 0);
  EXPECT_TRUE(Lines(false).isEmpty());
  EXPECT_TRUE(Lines(true).isEmpty());
  EXPECT_TRUE(EfficiencyRecords().empty());
  const auto logT = LogTRecords();
  ASSERT_EQ(logT.size(), 1u);
  EXPECT_EQ(logT[0].timeout, 901);
  const QStringList picture = Picture();
  ASSERT_GE(picture.size(), 2);
  EXPECT_EQ(picture.first(), PumpState(4, 1));
  EXPECT_EQ(picture.last(), PumpState(4, 0));
}

TEST_F(PumpRunTest, StopDuringTheCountdownReadsTheRunOnceAndLeavesItUnjudged) {
  PulseRate(10);
  hooked_.onSleep = [this] {
    const auto runs = Frames(4);
    if (!runs.empty() && zov::TickMs() - runs[0].tick >= 3000) pump_.RequestStop();
  };
  const PumpOutcome out = Run(PumpArgs{});
  EXPECT_EQ(Frames(5).size(), 1u);
  EXPECT_EQ(out.result, kCallerResult);
  EXPECT_EQ(out.timeoutCount, 0);
  const auto logT = LogTRecords();
  ASSERT_EQ(logT.size(), 1u);
  EXPECT_EQ(logT[0].dosingTime, 30);
}

// ---- Refused runs -----------------------------------------------------------------------

TEST_F(PumpRunTest, CountedRunRefusedFiveTimesIsReportedAndLeavesTheResult) {
  // The card answers, but never takes the run.
  Sim().Reply(4, Bytes({kPumpOutput, 9}));
  PumpArgs a;
  a.timeoutCount = 1;
  const std::int64_t start = zov::TickMs();
  const PumpOutcome out = Run(a);
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 5u);
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_GE(runs[i].tick - runs[i - 1].tick, 500);
  EXPECT_TRUE(Frames(5).empty());
  EXPECT_GE(zov::TickMs() - runs.back().tick, 5000);  // the pause after the contact wait
  EXPECT_LT(runs.front().tick - start, 500);

  EXPECT_EQ(out.result, kCallerResult);
  EXPECT_EQ(out.timeoutCount, 1);
  EXPECT_EQ(out.missing, 0);
  EXPECT_EQ(out.delivered, kCallerDelivered);
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M1;65535;"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral(";16:MCU parameter error:4 [(1)(2)(6) (3) (451.0)(5)]")))
      << errors[0].toStdString();
  const QStringList yearly = ErrorDirFile(QStringLiteral("Error_in_RunPumpStatus2024.Txt"));
  ASSERT_EQ(yearly.size(), 1);  // no header
  EXPECT_TRUE(yearly[0].endsWith(QStringLiteral(";Error in RunPumpStatus;MCU=1"))) << yearly[0].toStdString();
  EXPECT_TRUE(yearly[0].startsWith(QStringLiteral("31.01.2024 "))) << yearly[0].toStdString();
  EXPECT_TRUE(LogTRecords().empty());
  EXPECT_TRUE(EfficiencyRecords().empty());
  EXPECT_EQ(Picture(), (QStringList{PumpState(4, 1), PumpState(10, kPumpT), PumpState(11, 451),
                                    PumpState(12, kPumpPulses), PumpState(13, kPumpPulses), PumpState(4, 0)}));
  EXPECT_EQ(PumpsWindow(), QStringList{PumpsLine(1, 1, "0")});
}

// The card falls silent half-way through a counted run and is found again by the
// supervision thread while the run waits for it: the run is given up as one the card
// would not take, with its outputs switched off once the card answers.
TEST_F(PumpRunTest, ACardThatFallsSilentInTheRunEndsItAfterTheContactWait) {
  const zov::test::ShortByteTimeOut shortBytes;
  PulseRate(10);  // the card alone would run on to its time limit of 45 s
  PumpArgs a;
  a.mode = 2;
  std::int64_t contactWaitTick = -1;
  hooked_.onSleep = [this, &contactWaitTick] {
    const auto runs = Frames(4);
    if (runs.empty()) return;
    if (contactWaitTick < 0 && zov::TickMs() >= runs[0].tick + 10000 && McuAnswered[kPumpCard].load() &&
        Frames(5).empty()) {
      Sim().AnswerAddresses({2});
      return;
    }
    if (contactWaitTick < 0 && !McuAnswered[kPumpCard].load()) {
      contactWaitTick = zov::TickMs();
      Sim().AnswerAddresses({});
      McuAnswered[kPumpCard] = true;
    }
  };
  const PumpOutcome out = Run(a);
  hooked_.onSleep = nullptr;
  ASSERT_GE(contactWaitTick, 0);
  const auto runs = Frames(4);
  ASSERT_EQ(runs.size(), 1u);

  // Pump and water valve switched off after the wait, long before the card's time limit.
  std::vector<QByteArray> offs;
  for (const SimRequest& r : Frames(3)) offs.push_back(r.data);
  EXPECT_EQ(offs, (std::vector<QByteArray>{Bytes({kPumpOutput, 0}), Bytes({kPumpWaterOutput, 0})}));
  std::vector<zov::test::SimOutputEvent> pump;
  for (const auto& e : Card(kPumpCard).outputLog)
    if (e.output == kPumpOutput) pump.push_back(e);
  ASSERT_EQ(pump.size(), 2u);
  EXPECT_TRUE(pump[0].on);
  EXPECT_FALSE(pump[1].on);
  EXPECT_LT(pump[1].tick, runs[0].tick + 45000);
  EXPECT_GE(zov::TickMs() - contactWaitTick, 5000);  // the pause after the contact wait

  EXPECT_EQ(out.result, kCallerResult);
  EXPECT_EQ(out.timeoutCount, 0);
  EXPECT_EQ(out.delivered, kCallerDelivered);
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].endsWith(QStringLiteral(";16:MCU parameter error:4 [(1)(2)(6) (3) (450.0)(5)]")))
      << errors[0].toStdString();
  EXPECT_EQ(ErrorDirFile(QStringLiteral("Error_in_RunPumpStatus2024.Txt")).size(), 1);
  EXPECT_TRUE(LogTRecords().empty());
  EXPECT_TRUE(EfficiencyRecords().empty());
  EXPECT_EQ(Picture().last(), WaterState(0));
  EXPECT_TRUE(Picture().contains(PumpState(4, 0)));
}

struct StopCase {
  const char* name;
  std::uint8_t mode;
  int colour;
  const char* error;  // the one error line's end
  bool yearlyLine;    // Error_in_RunPumpStatus
};

class PumpStopDuringContactWaitTest : public PumpRunTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  const zov::test::ShortByteTimeOut shortBytes_;  // the silent card's tries time out
};

TEST_P(PumpStopDuringContactWaitTest, GivesError16Once) {
  const StopCase& c = GetParam();
  // The card falls silent; once the run has been given up and the thread waits for the
  // card, the operator stops the thread.
  Sim().AnswerAddresses({2});
  // A silent card gets each request twice (the line sends it once more); the counted run
  // tries five times.
  const size_t frames = c.mode == 1 ? 10 : 2;
  const int command = c.mode == 1 ? 4 : 6;
  hooked_.onSleep = [this, frames, command] {
    if (!McuAnswered[kPumpCard].load() && Frames(command).size() >= frames) pump_.RequestStop();
  };
  PumpArgs a;
  a.mode = c.mode;
  const PumpOutcome out = Run(a);
  EXPECT_EQ(Frames(command).size(), frames);
  EXPECT_EQ(out.result, kCallerResult);
  const QStringList errors = Lines(true);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("M1;%1;").arg(c.colour))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(QString::fromUtf8(c.error))) << errors[0].toStdString();
  EXPECT_EQ(ErrorDirFile(QStringLiteral("Error_in_RunPumpStatus2024.Txt")).size(), c.yearlyLine ? 1 : 0);
  EXPECT_EQ(Picture().last(), PumpState(4, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PumpStopDuringContactWaitTest,
    ::testing::Values(StopCase{"Counted", 1, 65535, ";16:MCU parameter error:4 [(1)(2)(6) (3) (450.0)(5)]", true},
                      StopCase{"Timed", 0, 255, ";16:MCU parameter error: [(1)(-)(5) (3) (30.0)(6)]", false}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// ---- Timed runs -------------------------------------------------------------------------

struct TimedCase {
  const char* name;
  std::uint8_t mode;
  int shownLimit;  // state 11
  bool water;
  const char* pumpsLine;
};

class TimedPumpRunTest : public PumpRunTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedPumpRunTest, RunsThePumpForT) {
  const TimedCase& c = GetParam();
  PulseRate(20);
  PumpArgs a;
  a.mode = c.mode;
  a.timeoutCount = 3;
  const PumpOutcome out = Run(a);
  const auto timed = Frames(6);
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_EQ(timed[0].data, Bytes({kPumpOutput, 0x01, 0x2C}));
  EXPECT_TRUE(Frames(4).empty());
  EXPECT_TRUE(Frames(5).empty());
  EXPECT_EQ(Card(kPumpCard).outputLog,
            (std::vector<zov::test::SimOutputEvent>{{kPumpOutput, true, timed[0].tick},
                                                   {kPumpOutput, false, timed[0].tick + 30000}}));
  EXPECT_EQ(out.result, 100);
  EXPECT_EQ(out.timeoutCount, 3);
  EXPECT_TRUE(LogTRecords().empty());
  EXPECT_TRUE(Lines(false).isEmpty());
  EXPECT_TRUE(Lines(true).isEmpty());

  QStringList expected{PumpState(4, 1), PumpState(10, kPumpT), PumpState(11, c.shownLimit),
                       PumpState(12, kPumpPulses), PumpState(13, kPumpPulses)};
  if (c.water) expected << WaterState(1);
  expected << PumpState(10, kPumpT);
  for (int i = 1; i <= 30; ++i) expected << PumpState(10, kPumpT - 10 * i);
  expected << PumpState(10, 0) << PumpState(4, 0);
  if (c.water) expected << WaterState(0);
  EXPECT_EQ(Picture(), expected);
  EXPECT_EQ(PumpsWindow(), QStringList{QString::fromUtf8(c.pumpsLine)});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TimedPumpRunTest,
    ::testing::Values(
        // Mode 0: the limit shown is T itself; no water valve; "not counted" to the window.
        TimedCase{"Mode0", 0, 300, false, "run(1,1,2,4,0,300,0,0) Alkali;2;600;-;300;300;0;-;-;1;5"},
        // Mode 4: timed, with the water valve, and the time-out count's limit shown.
        TimedCase{"Mode4", 4, 1351, true, "run(1,1,2,4,0,300,1,4) Alkali;2;600;-;300;300;30;-;-;1;5"}),
    [](const ::testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

TEST_F(PumpRunTest, RefusedTimedRunLeavesTheResultAsTheCallerSetIt) {
  // Output 30 is beyond what an MCU card has: command 6 is refused without traffic.
  PumpArgs a;
  a.mode = 0;
  a.output = 30;
  const std::int64_t start = zov::TickMs();
  const PumpOutcome out = Run(a);
  EXPECT_EQ(out.result, kCallerResult);
  EXPECT_GE(zov::TickMs() - start, 5000);  // the card answers: the 5 s pause
  EXPECT_TRUE(Lines(true).isEmpty());       // no error without a stop
  EXPECT_TRUE(NoTraffic());
  EXPECT_EQ(Picture(), (QStringList{PumpState(4, 1), PumpState(10, kPumpT), PumpState(11, kPumpT),
                                    PumpState(12, kPumpPulses), PumpState(13, kPumpPulses), PumpState(10, kPumpT),
                                    PumpState(10, 0), PumpState(4, 0)}));
}

}  // namespace
