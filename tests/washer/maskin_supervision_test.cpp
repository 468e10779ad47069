// The washer's bath supervision against a simulated card on a pty, on the manual clock:
// the pH step (limits, wait, events turning into errors, the alarm relay, readings that
// are no readings), the disinfection time, the over-temperature alarm with its steam
// relay and the daily temperature log.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mcu/analog_channels.h"
#include "shell/neighbour_services.h"
#include "tests/supervision/trobbel_fixture.h"
#include "washer/maskin.h"

namespace zov::test {
namespace {

// Drives one washer's bath supervision against a simulated card. Each test writes the washer's
// settings and program row as ini files and builds a fresh TMaskin from them. It then sets the
// card's analog inputs, moves the manual clock and calls one supervision step. Results are read
// back as logged lines, card commands with the analog reads filtered out, relay switchings and the
// Batch fields the step keeps. The analog cache and the washer-1 seconds counter are reset around
// each washer and each test, so no reading or count carries over.
const QByteArray kSupervisionPlant = "[Program]\r\nMCUCom=3\r\nNumberOfWashers=1\r\n";

// One reading: the raw analog value the card gives, and the seconds that pass before the
// step reads it.
struct Reading {
  // Raw card value, before any gain from an [MCU1] section is applied.
  int raw;
  // Applied by advancing the clock before the step runs, so each value is the time since the
  // previous reading.
  int afterSeconds;
};

class MaskinSupervisionTest : public TrobbelTest {
 protected:
  // The washer-1 seconds counter is zeroed here and again in the destructor, because the
  // disinfection tests compare it with the count the step keeps.
  MaskinSupervisionTest() : TrobbelTest(kSupervisionPlant) {
    NumberOfWashers = 1;
    WasherTempSeconds[1] = 0;
  }
  ~MaskinSupervisionTest() override {
    ClearAnalogCache();
    WasherTempSeconds[1] = 0;
  }

  // The washer with these [Extractor1] keys and this MachineSetups row for program 1
  // (fields 2..15 after "01:A").
  TMaskin& Washer(const QByteArray& keys, const QByteArray& programFields = "30;0;0;0;0;0;0;0;0;0;0;0;0;0",
                  const QByteArray& more = QByteArray()) {
    // The optional tail goes after the keys, so it can open further sections such as [MCU1] for
    // calibration.
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kSupervisionPlant + "[Extractor1]\r\n" + keys + more);
    // Only program 1 gets a row, which matches the program set on the batch below.
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), "[Extractor1]\r\n1=01:A;" + programFields + "\r\n");
    // Cleared before construction so the new washer reads the card and not a value cached by an
    // earlier washer.
    ClearAnalogCache();
    maskin_ = std::make_unique<TMaskin>(1);
    maskin_->Batch.program = 1;
    // The commands and calls made while building the washer are dropped, so each test's
    // expectations see only what its steps did.
    TakeCommands();
    MarkCallsSeen();
    return *maskin_;
  }
  // The card's analog input, read afresh by the next step.
  void Analog(int channel, int raw) {
    // The value is cast to the card's 16-bit register, and the cache is cleared so the next step
    // asks the card again instead of reusing the previous reading.
    SetCard(1, [channel, raw](SimMcu12State& s) { s.analogInputs[channel] = static_cast<std::uint16_t>(raw); });
    ClearAnalogCache();
  }
  // The card frames but the analog reads.
  std::vector<std::string> Switched() {
    std::vector<std::string> out;
    for (const std::string& c : TakeCommands())
      if (c.rfind("1:2:", 0) != 0) out.push_back(c);
    return out;
  }

  std::unique_ptr<TMaskin> maskin_;
};

// ---- pH --------------------------------------------------------------------------------

struct PhCase {
  const char* name;
  QByteArray keys;
  QByteArray programFields;  // field 4 group, 5 low, 6 high, 7 wait, 8 alarm
  int dosingGroup;
  std::vector<Reading> readings;
  std::vector<std::string> lines;
  std::vector<std::string> switched;
  // Expected pH kept on the batch, in the same tenths as the limits; it stays 0 when no reading
  // was ever taken.
  double lastPh;
  // Expected pHLoggingStep; the cases starting in the pH group end at 3.
  int stepAfter;
};

void PrintTo(const PhCase& c, std::ostream* out) { *out << c.name; }

class PhSupervisionTest : public MaskinSupervisionTest, public ::testing::WithParamInterface<PhCase> {};

const QByteArray kPhKeys = "pHCh=1\r\npHValidation=True\r\nMinTimepHLow=10\r\nMinTimepHigh=10\r\n";
// Three violations before the error.
const QByteArray kPhEventKeys = kPhKeys + "pHMaxLow=3\r\n";
// pH group 2, low 6.0, high 8.0, no wait, no alarm relay.
const QByteArray kPhRow = "30;0;2;60;80;0;0;0;0;0;0;0;0;0";

// Each reading is set on channel 1, then the clock moves, then RegulatePH runs, so the step sees
// the new value at the new time.
TEST_P(PhSupervisionTest, JudgesTheReadingsOfItsGroup) {
  const PhCase& c = GetParam();
  TMaskin& maskin = Washer(c.keys, c.programFields);
  maskin.pHLoggingStep = 1;
  maskin.Batch.dosingGroup = c.dosingGroup;
  for (const Reading& r : c.readings) {
    Analog(1, r.raw);
    clock_.Advance(r.afterSeconds * 1000LL);
    maskin.RegulatePH();
  }
  EXPECT_EQ(TakeLines(), c.lines);
  EXPECT_EQ(Switched(), c.switched);
  EXPECT_EQ(maskin.Batch.lastPh, c.lastPh);
  EXPECT_EQ(maskin.pHLoggingStep, c.stepAfter);
}

// Traces: at the high limit 80, the events come at 10 s and 30 s but not at 9 s or 29 s. With
// pHMaxLow=3 the count of 2 stays below the error. Back in range at 8 s, the wait starts again
// from the 16 s reading above, so 24 s gives nothing and 26 s gives the event.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhSupervisionTest,
    ::testing::Values(
        PhCase{"ProgramWithoutPhGroupGivesEvent37Once", kPhEventKeys, "30;0;0;60;80;0;0;0;0;0;0;0;0;0", 0,
               {{70, 0}, {70, 5}, {70, 5}},
               {"V|M1;16711680;37:No pH validation selected for actual program:."}, {}, 0, 0},
        PhCase{"OutsideThePhGroupNothingIsJudged", kPhEventKeys, kPhRow, 1, {{95, 0}, {95, 30}}, {}, {}, 0, 1},
        PhCase{"ReadingAtTheHighLimitIsTooHigh", kPhEventKeys, kPhRow, 2, {{80, 0}, {80, 9}, {80, 1}, {80, 19}, {80, 1}},
               {"V|M1;16711680;36:pH value to high:[(80)(80)(60)(1)]",
                "V|M1;16711680;36:pH value to high:[(80)(80)(60)(2)]"},
               {}, 80, 3},
        PhCase{"ReadingAtTheLowLimitIsTooLow", kPhEventKeys, kPhRow, 2, {{60, 0}, {60, 10}},
               {"V|M1;16711680;35:pH value to low:[(60)(80)(60)(1)]"}, {}, 60, 3},
        PhCase{"ReadingBackInRangeRestartsTheWait", kPhEventKeys, kPhRow, 2,
               {{90, 0}, {70, 8}, {90, 8}, {90, 8}, {90, 2}},
               {"V|M1;16711680;36:pH value to high:[(90)(80)(60)(1)]"}, {}, 90, 3},
        PhCase{"MaxLowOneMakesTheFirstViolationAnErrorWithTheAlarmRelay",
               kPhKeys + "pHMaxLow=1\r\npHAlarmOutRelay=7\r\npHAlarmOffTim=4\r\npHAlarmOutMCU=1\r\n",
               "30;0;2;60;80;0;1;0;0;0;0;0;0;0", 2, {{50, 0}, {50, 10}},
               {"E|M1;255;17:Serious error pH value still to low:[(50)(80)(60)(1)]"}, {"1:6:070028"}, 50, 3},
        PhCase{"EventsTurnIntoErrorsAtMaxLow", kPhKeys + "pHMaxLow=2\r\n", "30;0;2;60;80;0;1;0;0;0;0;0;0;0", 2,
               {{85, 0}, {85, 10}, {85, 20}},
               {"V|M1;16711680;36:pH value to high:[(85)(80)(60)(1)]",
                "E|M1;255;18:Serious error pH value still to high:[(85)(80)(60)(2)]"},
               {"1:6:160064"}, 85, 3},
        PhCase{"NoAlarmRelayWhenTheProgramDoesNotUseIt", kPhKeys + "pHMaxLow=1\r\n", kPhRow, 2, {{85, 0}, {85, 10}},
               {"E|M1;255;18:Serious error pH value still to high:[(85)(80)(60)(1)]"}, {}, 85, 3},
        PhCase{"NothingIsJudgedBeforeTheWaitHasPassed", kPhEventKeys, "30;0;2;60;80;30;0;0;0;0;0;0;0;0", 2,
               {{90, 0}, {90, 20}, {90, 9}, {90, 1}},
               {"V|M1;16711680;36:pH value to high:[(90)(80)(60)(1)]"}, {}, 90, 3},
        // A lost probe reads 0: no reading, so neither too low nor an alarm.
        PhCase{"ZeroReadIsNoReading", kPhKeys + "pHMaxLow=1\r\n", "30;0;2;60;80;0;1;0;0;0;0;0;0;0", 2,
               {{70, 0}, {0, 10}, {0, 30}, {0, 60}}, {}, {}, 70, 3},
        PhCase{"ZeroReadBeforeAnyReadingKeepsNone", kPhKeys + "pHMaxLow=1\r\n", "30;0;2;60;80;0;1;0;0;0;0;0;0;0",
               2, {{0, 0}, {0, 30}}, {}, {}, 0, 3}),
    [](const ::testing::TestParamInfo<PhCase>& info) { return std::string(info.param.name); });

// The failed read: the channel is switched off in the calibration, so the card is not
// asked at all; the reading-kept row: a gain of one half.
class PhCalibrationTest : public MaskinSupervisionTest {};

// Each pass builds a fresh washer, so the inactive and active runs share no state. In both runs
// the program's limits and group are taken even when the read fails.
TEST_F(PhCalibrationTest, FailedAndScaledReadsFollowTheChannelsCalibration) {
  // SCOPED_TRACE tags any failure with the pass it came from.
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active);
    TMaskin& maskin = Washer(kPhKeys + "pHMaxLow=1\r\n", "30;0;2;60;80;0;1;0;0;0;0;0;0;0",
                             QByteArray("[MCU1]\r\nAnalogActive1=") + (active ? "True" : "False") + "\r\nGain1=0.5\r\n");
    maskin.pHLoggingStep = 1;
    maskin.Batch.dosingGroup = 2;
    Analog(1, 145);  // 72.5: kept as 72
    maskin.RegulatePH();
    clock_.Advance(60000);
    maskin.RegulatePH();
    // An inactive channel leaves lastPh at its initial 0. An active one gives 145 × 0.5, kept as
    // 72. That lies between 60 and 80, so no line is written either way.
    EXPECT_EQ(maskin.Batch.lastPh, active ? 72 : 0);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{});
    EXPECT_EQ(maskin.Batch.pHLowLimit, 60);
    EXPECT_EQ(maskin.Batch.pHHighLimit, 80);
    EXPECT_EQ(maskin.Batch.pHGroup, 2);
  }
}

TEST_F(MaskinSupervisionTest, StepCarriedOverARestartTakesTheLimitsAgain) {
  // pHLoggingStep=3 in the settings is read when the washer is built, as a step carried over a
  // restart.
  TMaskin& maskin = Washer(kPhKeys + "pHLoggingStep=3\r\n", kPhRow);
  EXPECT_EQ(maskin.pHLoggingStep, 3);
  maskin.Batch.dosingGroup = 0;
  Analog(1, 70);
  // Even outside the group the step fills the program's pH group, 2, from the row.
  maskin.RegulatePH();  // group 0: not the pH group
  EXPECT_EQ(maskin.Batch.pHGroup, 2);
  maskin.Batch.dosingGroup = 2;
  clock_.Advance(60000);
  // 70 lies inside 60..80, so after 60 s there is a reading but no event.
  maskin.RegulatePH();
  EXPECT_EQ(TakeLines(), std::vector<std::string>{});
  EXPECT_EQ(maskin.Batch.lastPh, 70);
  EXPECT_EQ(maskin.Batch.pHHighLimit, 80);
}

// QueueTurnCalls returns two callables. everySecond runs the pH step, and dose calls back the
// function passed in.
TEST_F(MaskinSupervisionTest, QueueWaitRunsThePhStepEverySecond) {
  // Field 4 is 0 here, so one everySecond call already gives event 37.
  TMaskin& maskin = Washer(kPhKeys, "30;0;0;60;80;0;0;0;0;0;0;0;0;0");
  maskin.pHLoggingStep = 1;
  bool dosed = false;
  const DosingTurnCalls calls = maskin.QueueTurnCalls([&dosed] { dosed = true; });
  ASSERT_TRUE(calls.everySecond);
  calls.everySecond();
  calls.dose();
  EXPECT_TRUE(dosed);
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"V|M1;16711680;37:No pH validation selected for actual program:."});
}

// ---- disinfection time ---------------------------------------------------------------

struct TempCase {
  const char* name;
  QByteArray keys;
  QByteArray programFields;
  // The test runs one step first, which resets the counts, and these readings follow it.
  std::vector<Reading> readings;  // after the first step (the start)
  std::vector<std::string> lines;
  // Expected seconds, compared both on the batch and on the washer-1 counter.
  int accumulated;
  int required;
  int limit;
  bool achieved;
  // The expected tempLoggingStep: 3 once disinfection is achieved, otherwise 2.
  int stepAfter;
};

void PrintTo(const TempCase& c, std::ostream* out) { *out << c.name; }

class DisinfectionTest : public MaskinSupervisionTest, public ::testing::WithParamInterface<TempCase> {};

const QByteArray kTempKeys = "TempCh=2\r\nTempLogType=1\r\nMinTempValue=80\r\nCheckTempTim=120\r\n";

TEST_P(DisinfectionTest, CountsTheSecondsAboveTheLimit) {
  const TempCase& c = GetParam();
  TMaskin& maskin = Washer(c.keys, c.programFields);
  maskin.Batch.tempLoggingStep = 1;
  // Both counts start at 999, so the zeros checked after the first step prove that the start step
  // resets them and writes TempSekunder as "0".
  maskin.Batch.accumulatedDisinfectionSeconds = 999;
  WasherTempSeconds[1] = 999;
  maskin.RunTemperatureStep();
  EXPECT_EQ(WasherTempSeconds[1].load(), 0);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("TempSekunder"), QString()), QStringLiteral("0"));
  for (const Reading& r : c.readings) {
    Analog(2, r.raw);
    clock_.Advance(r.afterSeconds * 1000LL);
    maskin.RunTemperatureStep();
  }
  EXPECT_EQ(TakeLines(), c.lines);
  EXPECT_EQ(maskin.Batch.accumulatedDisinfectionSeconds, c.accumulated);
  EXPECT_EQ(WasherTempSeconds[1].load(), c.accumulated);
  EXPECT_EQ(maskin.Batch.requiredDisinfectionSeconds, c.required);
  EXPECT_EQ(maskin.Batch.disinfectionTempLimit, c.limit);
  EXPECT_EQ(maskin.Batch.disinfectionAchieved, c.achieved);
  EXPECT_EQ(maskin.Batch.tempLoggingStep, c.stepAfter);
  EXPECT_EQ(maskin.CheckTempLimit, c.limit);

  // What the state saving keeps is what the supervision has now.
  maskin.SaveState();
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Extractor1"), QStringLiteral("TempSekunder"), -1), c.accumulated);
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Extractor1"), QStringLiteral("CheckTempLimit"), -1), c.limit);
  // A step of 3 is saved as 0, while other steps are saved as they are.
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Extractor1"), QStringLiteral("TempLoggingStep"), -1),
            c.stepAfter == 3 ? 0 : c.stepAfter);
}

// An interval counts when the reading at its end is at or above the limit. In the first case, 60 s
// at 85 counts, the 30 s ending at 70 does not, and then 20 s at 80 and 40 s at 86 reach 120. The
// last 20 s adds nothing once the step is 3. With ColTemp, fields 9 and 10 of the row give 30 s at
// 70 instead of CheckTempTim and MinTempValue.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisinfectionTest,
    ::testing::Values(
        TempCase{"TimeAboveTheLimitAddsUpToTheEvent", kTempKeys, "30;0;0;0;0;0;0;0;0;0;0;0;0;0",
                 {{85, 0}, {85, 60}, {70, 30}, {80, 20}, {86, 40}, {86, 20}},
                 {"V|M1;32768;43:Thermal disinfection achieved:[(86) (120) (120) (80) (1)]"}, 120, 120, 80, true, 3},
        TempCase{"BelowTheLimitCountsNothing", kTempKeys, "30;0;0;0;0;0;0;0;0;0;0;0;0;0",
                 {{79, 0}, {79, 100}, {79, 100}}, {}, 0, 120, 80, false, 2},
        TempCase{"ColTempTakesTheProgramsTimeAndLimit", kTempKeys + "ColTemp=True\r\n",
                 "30;0;0;0;0;0;0;30;70;0;0;0;0;0", {{72, 0}, {72, 29}, {72, 1}},
                 {"V|M1;32768;43:Thermal disinfection achieved:[(72) (30) (30) (70) (1)]"}, 30, 30, 70, true, 3},
        TempCase{"ReachingTheLimitCounts", kTempKeys, "30;0;0;0;0;0;0;0;0;0;0;0;0;0",
                 {{80, 0}, {80, 1}, {80, 1}, {80, 1}}, {}, 3, 120, 80, false, 2}),
    [](const ::testing::TestParamInfo<TempCase>& info) { return std::string(info.param.name); });

// Steps 1.5 s apart: the parts of a second are carried on, not lost at each step.
TEST_F(MaskinSupervisionTest, DisinfectionKeepsThePartsOfASecond) {
  // With no row given, the default program fields apply, so the limit is MinTempValue 80 and the
  // time is 120 s.
  TMaskin& maskin = Washer(kTempKeys);
  maskin.Batch.tempLoggingStep = 1;
  maskin.RunTemperatureStep();
  // The analog value is set only after the start step, so the start step does not read it.
  Analog(2, 85);
  for (int k = 0; k < 4; ++k) {
    clock_.Advance(1500);
    maskin.RunTemperatureStep();
  }
  // Four steps of 1.5 s give 6, not 4, so the fractions carry over between steps.
  EXPECT_EQ(maskin.Batch.accumulatedDisinfectionSeconds, 6);
}

TEST_F(MaskinSupervisionTest, DisinfectionTimeWithoutAReadingIsNotCounted) {
  // AnalogActive2=False makes every read fail, so 300 s at 90 adds nothing and achieves nothing.
  TMaskin& maskin = Washer(kTempKeys, "30;0;0;0;0;0;0;0;0;0;0;0;0;0", "[MCU1]\r\nAnalogActive2=False\r\n");
  maskin.Batch.tempLoggingStep = 1;
  maskin.RunTemperatureStep();
  Analog(2, 90);
  for (int k = 0; k < 5; ++k) {
    clock_.Advance(60000);
    maskin.RunTemperatureStep();
  }
  EXPECT_EQ(maskin.Batch.accumulatedDisinfectionSeconds, 0);
  EXPECT_EQ(maskin.Batch.tempLoggingStep, 2);
  EXPECT_EQ(TakeLines(), std::vector<std::string>{});
}

TEST_F(MaskinSupervisionTest, DisinfectionCarriedOverARestartCountsOnFromTheKeptSeconds) {
  // TempLoggingStep=2 and TempSekunder=100 in the settings act as a running disinfection kept over
  // a restart, so no start step is needed.
  TMaskin& maskin = Washer(kTempKeys + "TempLoggingStep=2\r\nTempSekunder=100\r\n");
  EXPECT_EQ(maskin.Batch.accumulatedDisinfectionSeconds, 100);
  Analog(2, 90);
  maskin.RunTemperatureStep();
  clock_.Advance(20000);
  maskin.RunTemperatureStep();
  // 100 kept plus 20 s at 90 reaches the 120 required, which gives the event.
  EXPECT_EQ(maskin.Batch.accumulatedDisinfectionSeconds, 120);
  EXPECT_EQ(TakeLines(),
            std::vector<std::string>{"V|M1;32768;43:Thermal disinfection achieved:[(90) (120) (120) (80) (1)]"});
}

// ---- over-temperature alarm ------------------------------------------------------------

struct SteamCase {
  const char* name;
  QByteArray keys;
  std::vector<Reading> readings;  // after the first step (the start)
  std::vector<std::string> lines;
  std::vector<std::string> switched;
  int stepAfter;
};

void PrintTo(const SteamCase& c, std::ostream* out) { *out << c.name; }

class OverTemperatureTest : public MaskinSupervisionTest, public ::testing::WithParamInterface<SteamCase> {};

// TempLogType=4 selects the over-temperature alarm. SteamMCU and SteamRelay name the card and
// relay switched on alarm, and SteamAlarmTimer is in minutes.
const QByteArray kSteamKeys =
    "TempCh=2\r\nTempLogType=4\r\nMinTempValue=80\r\nSteamMCU=1\r\nSteamRelay=9\r\nSteamAlarmTimer=2\r\n";
const std::string kTooHot = "E|M1;255;31:Serious error, to high washtemperature recorded:";

// The start step runs first, so the readings are timed from it.
TEST_P(OverTemperatureTest, RaisesTheAlarmAndSwitchesTheSteamRelay) {
  const SteamCase& c = GetParam();
  TMaskin& maskin = Washer(c.keys);
  maskin.Batch.tempLoggingStep = 1;
  maskin.RunTemperatureStep();
  for (const Reading& r : c.readings) {
    Analog(2, r.raw);
    clock_.Advance(r.afterSeconds * 1000LL);
    maskin.RunTemperatureStep();
  }
  EXPECT_EQ(TakeLines(), c.lines);
  EXPECT_EQ(Switched(), c.switched);
  EXPECT_EQ(maskin.Batch.tempLoggingStep, c.stepAfter);
  // Each alarm also switches on the alarm relay 22 of the washer's alarm card, for the
  // plant's alarm time (10 s by default).
  const auto alarms = std::count_if(c.lines.begin(), c.lines.end(), [](const std::string& l) { return l[0] == 'E'; });
  EXPECT_EQ(TakeRelays(), std::vector<std::string>(static_cast<size_t>(alarms), "1/22/10"));
}

// Trace of the first case: 85 holds until 20 s, giving the first error and the relay on. At 86 the
// next errors come at 140 s and 260 s, 2 minutes apart. The 75 at 270 s gives the ok line and the
// relay off. The short peak holds only 15 s and then 10 s after dropping, so it raises nothing.
// CheckTempTim=-1 alarms at the first reading at 80 and leaves the step at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverTemperatureTest,
    ::testing::Values(
        // CheckTempTim 20 by default: 20 s above the limit raise the alarm, the steam relay
        // goes on; every SteamAlarmTimer minutes above it the error comes again; below the
        // limit the level is reported ok and the relay goes off.
        SteamCase{"AlarmRepeatsEverySteamAlarmTimerMinutesUntilTheLevelIsOk",
                  kSteamKeys,
                  {{85, 0}, {85, 19}, {85, 1}, {86, 60}, {86, 59}, {86, 1}, {86, 120}, {75, 10}},
                  {kTooHot + "[(85) (80) (1)]", kTooHot + "[(86) (80) (2)]", kTooHot + "[(86) (80) (3)]",
                   "V|M1;32768;53:Washtemperature level ok"},
                  {"1:3:0901", "1:3:0900"},
                  2},
        SteamCase{"ShortPeakBelowTheTimeRaisesNothing", kSteamKeys, {{85, 0}, {85, 15}, {70, 1}, {85, 10}}, {}, {}, 2},
        SteamCase{"NegativeCheckTimeAlarmsAtTheFirstReadingAbove",
                  kSteamKeys + "CheckTempTim=-1\r\n",
                  {{79, 0}, {80, 1}},
                  {kTooHot + "[(80) (80) (1)]"},
                  {"1:3:0901"},
                  3},
        SteamCase{"WithoutSteamRelayOnlyTheErrors", "TempCh=2\r\nTempLogType=4\r\n",
                  {{90, 0}, {90, 20}, {70, 1}}, {kTooHot + "[(90) (80) (1)]", "V|M1;32768;53:Washtemperature level ok"},
                  {}, 2}),
    [](const ::testing::TestParamInfo<SteamCase>& info) { return std::string(info.param.name); });

// ---- temperature log ------------------------------------------------------------------

TEST_F(MaskinSupervisionTest, TemperatureLogWritesALineEachIntervalWhileTheLoggingRuns) {
  // Gain2=0.1 turns raw 855 into 85.5 and raw 800 into 80 in the log. QuaskelLoggTimer gives the
  // 60 s between lines.
  TMaskin& maskin = Washer("TempCh=2\r\nQuaskelTemplogg=True\r\nQuaskelLoggTimer=60\r\n",
                           "30;0;0;0;0;0;0;0;0;0;0;0;0;0", "[MCU1]\r\nGain2=0.1\r\n");
  // The step is written as two hex digits, so 45 appears as 2D and 4 as 04.
  maskin.TempLogStep = 45;
  InitAnalogChannels();  // the logging period a day back
  const QString file = QStringLiteral("Log/sync/EXTEMP2024013101.Txt");
  Analog(2, 855);
  maskin.WriteTempLogLine();  // the logging period has not started: nothing
  EXPECT_FALSE(tree_.Exists(file));

  // Starts the logging period; lines are written only between this call and its end.
  AnalogStopUntil();
  maskin.WriteTempLogLine();
  clock_.Advance(14000);
  maskin.WriteTempLogLine();
  EXPECT_FALSE(tree_.Exists(file));
  // The first line 15 s after the start, the next after the interval the settings give.
  clock_.Advance(1000);
  maskin.WriteTempLogLine();
  EXPECT_EQ(tree_.ReadFile(file), QByteArray("Time;Temp;Step\r\n10:15:17;85.5;2D\r\n"));
  maskin.TempLogStep = 4;
  Analog(2, 800);
  clock_.Advance(59000);
  maskin.WriteTempLogLine();
  clock_.Advance(1000);
  maskin.WriteTempLogLine();
  EXPECT_EQ(tree_.ReadFile(file), QByteArray("Time;Temp;Step\r\n10:15:17;85.5;2D\r\n10:16:17;80;04\r\n"));
  // Once the logging period is over, no more lines.
  clock_.Advance(AnalogStopMinutes() * 60000LL);
  maskin.WriteTempLogLine();
  EXPECT_EQ(tree_.ReadFile(file), QByteArray("Time;Temp;Step\r\n10:15:17;85.5;2D\r\n10:16:17;80;04\r\n"));
}

}  // namespace
}  // namespace zov::test
