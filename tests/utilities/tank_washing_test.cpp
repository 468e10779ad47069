// The grey-water tank washing, run by the energy thread against simulated cards on the
// MCU line's pty, with the manual clock on Wednesday 31.01.2024 10:15.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/text_logs.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/energy_files.h"

namespace zov::test {
namespace {

constexpr int kSetValues = 53;
constexpr int kDisplay = 54;

// The set-value and display requests to one card, in order: "53:<6 bytes hex>" and
// "54:<text>" (trailing blanks dropped).
std::vector<std::string> CardRequests(const SimCard& sim, int address) {
  std::vector<std::string> out;
  for (const auto& r : sim.Requests()) {
    if (r.address != address) continue;
    if (r.command == kSetValues) {
      QByteArray bytes;
      // SimDataByte gives the k-th data byte, and the six bytes are written as twelve hex digits.
      for (int k = 0; k < 6; ++k) bytes.append(static_cast<char>(SimDataByte(r, k)));
      out.push_back("53:" + bytes.toHex().toStdString());
    } else if (r.command == kDisplay && !r.data.startsWith('`')) {  // not the day's energy
      // trimmed() drops the blanks around the text, so a cleared display shows as "54:".
      out.push_back("54:" + r.data.trimmed().toStdString());
    }
  }
  return out;
}

// The display requests shortened to their fixed part ("54:Ut:1800." for "54:Ut:1800. 12").
std::vector<std::string> Shapes(std::vector<std::string> requests) {
  for (auto& r : requests) {
    const auto dot = r.find(". ");
    // Only display requests are cut, just after the dot of the first ". ": "54:Ut:1800. 12" keeps
    // "54:Ut:1800.", and set-value requests stay whole.
    if (r.rfind("54:", 0) == 0 && dot != std::string::npos) r.resize(dot + 1);
  }
  std::vector<std::string> out;
  // Equal entries in a row merge into one, so a display text that is sent again on later passes
  // counts once.
  for (const auto& r : requests)
    if (out.empty() || out.back() != r) out.push_back(r);
  return out;
}

QByteArray HotSchedule(const char* startTime) {
  // Settings for the hot tank, system 1. TankCleaning2OutPut=0 keeps system 2 from washing, as
  // NoColdCleaningTest shows, and DrainTimer1=30 is the final drain in seconds.
  return QByteArray("1CleanDay3=True\r\nCleanStartTime1=") + startTime + "\r\nCleanTimer1=1\r\nStartCleanLevel1=500\r\nDrainTimer1=30\r\n"
    "FilterServiceIntervall=0\r\nTankCleaning2OutPut=0\r\nOutLetValveGreyHotWaterOutPut=6\r\n";
}

class HotWashTest : public EnergyPlantTest {
 protected:
  // The default 10:00 start is before the clock's 10:15, so the washing is due from the first
  // pass.
  explicit HotWashTest(const char* startTime = "10:00") : EnergyPlantTest(HotSchedule(startTime)) {}
  int Step() { return Thread().Washing().Step(1); }
  // Passes until the hot tank is in `step`; false when it is not there within `limit`.
  bool PassUntil(int step, int limit = 60) {
    // Step is checked before each pass, so a step already reached costs no pass, and limit makes a
    // stuck washing fail the test instead of looping.
    for (int k = 0; k < limit && Step() != step; ++k) Pass();
    return Step() == step;
  }
  void SetHotLevel(int litres) {
    // The first card's analogSecond[0] is the hot tank's level in litres, which the washing lines
    // show next to StartCleanLevel1's 500.
    cards_.Edit([litres](SimMcu3State& s) { s.analogSecond[0] = static_cast<std::uint16_t>(litres); });
  }
  QStringList WashingLines() const { return ReadTextFileLines(WashingFile(1)); }
  QStringList EventLines() const { return ReadTextFileLines(EnergyEventsFile(1, QDate(2024, 1, 31))); }
  std::vector<QString> EventNotices() const {
    std::vector<QString> out;
    // Only notices of kind 1 are kept, and their message part is dropped.
    for (const auto& [text, kind, message] : display_.notices)
      if (kind == 1) out.push_back(text);
    return out;
  }
};

TEST_F(HotWashTest, AWashingRunsItsStepsOnTheCardAndWritesItsLines) {
  // The card starts at 1200 litres, above the 500 start level, so the washing waits in step 20
  // while the tank drains.
  ASSERT_TRUE(PassUntil(20));
  SetHotLevel(400);  // below StartCleanLevel1: the cleaning valve opens next pass
  ASSERT_TRUE(PassUntil(70, 30));
  SetHotLevel(60);
  // At 60 litres the tank counts as drained after the wash, and the steps run through the final
  // drain back to step 1.
  ASSERT_TRUE(PassUntil(1, 30));

  const std::vector<std::string> expected = {
      "53:100000020000",  // stop the automatic run
      "53:200000002000",  // outlet valve 6 on
      "54:Ut:1800.",
      "53:200000001000",  // cleaning valve 5 on
      "54:Va:60.",
      "53:200000000010",  // cleaning valve off
      "54:",              // the card's display cleared
      "53:200000000020",  // outlet valve off
      "53:100000010000",  // automatic run again
  };
  // With waiting displays merged, this is the card's whole command order for one washing.
  EXPECT_EQ(Shapes(CardRequests(Sim(), kFirstCard)), expected);

  const QStringList washing = WashingLines();
  const QStringList want = {
      "Date/Time;NextStep;Message",
      ";7;Vask startet",
      ";10;Stopp program for vask sendt til MCU:33. System:1.;MCU:33",
      ";20;Tømmer Varm gråvannstank;MCU:33 Out:6;;1200;500",
      ";50;Vask av varm gråvanns tank startet. System:1. Vasketid i Min :1;MCU:33;400;500",
      ";70;Tømmer varm gråvanns tank etter vask;MCU:33;400",
      ";76;Vask varm gråvanns tank ferdig. System:1.;MCU:33",
      ";1;Vask ferdig og ZOV-Brundo system startet opp igjen. System:1.;MCU:33",
  };
  ASSERT_EQ(washing.size(), want.size()) << washing.join('\n').toStdString();
  EXPECT_EQ(washing[0], want[0]);
  for (int k = 1; k < want.size(); ++k) {
    // Each line starts with a 19-character stamp such as "31.01.2024 10:15:00", so mid(19) leaves
    // the part from the first ';'.
    EXPECT_TRUE(washing[k].startsWith(QStringLiteral("31.01.2024 10:"))) << washing[k].toStdString();
    EXPECT_EQ(washing[k].mid(19), want[k]) << k;
  }

  const QStringList status = ReadTextFileLines(WashStatusFile());
  ASSERT_EQ(status.size(), 2);
  EXPECT_EQ(status[0], "Date/Time;System;Message");
  // The status file keeps only the closing message, dated without a time.
  EXPECT_EQ(status[1], "31.01.2024;1;Vask ferdig og ZOV-Brundo system startet opp igjen. System:1.");

  const std::vector<QString> told = {
      "Tømmer Varm gråvannstank", "Vask av varm gråvanns tank startet. System:1. Vasketid i Min :1",
      "Tømmer varm gråvanns tank etter vask", "Vask varm gråvanns tank ferdig. System:1."};
  EXPECT_EQ(EventNotices(), told);
  const QStringList events = EventLines();
  QStringList eventTexts;
  // The header line is skipped, and section(';', 1) drops each line's time stamp before its first
  // ';'.
  for (const QString& line : events.mid(1)) eventTexts << line.section(';', 1);
  EXPECT_EQ(eventTexts, QStringList({told[0], told[1], told[2], told[3],
                                     "Vask ferdig og ZOV-Brundo system startet opp igjen. System:1."}));

  // WashDone1 marks the day's washing as done, which keeps the later passes at step 1.
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone1", ""), "True");
  // The washing codes: due once, then done once; the timer codes at every step naming them.
  const auto codes = display_.CodeNumbers();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 11), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 12), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 13), 0);
  EXPECT_EQ(display_.Last(28), (std::array<int, 3>{28, -1, -1}));
  EXPECT_EQ(display_.Last(29).value()[2], 60);
  EXPECT_EQ(Thread().Washing().LastCode(1), 12);
  // Done for today: the next passes show nothing new and send nothing.
  const auto sent = CardRequests(Sim(), kFirstCard).size();
  Passes(5);
  EXPECT_EQ(CardRequests(Sim(), kFirstCard).size(), sent);
  EXPECT_EQ(Step(), 1);
}

TEST_F(HotWashTest, TheFinalDrainTimeCountsSeconds) {
  SetHotLevel(60);
  ASSERT_TRUE(PassUntil(75));
  // DrainTimer1=30 counts seconds, so the wait from step 75 to 76 is at least 30 000 ms, and the
  // 36 000 ms bound rules out minutes.
  const auto start = clock_.TickMs();
  ASSERT_TRUE(PassUntil(76, 20));
  const auto waited = clock_.TickMs() - start;
  EXPECT_GE(waited, 30000);
  EXPECT_LT(waited, 36000);
}

TEST_F(HotWashTest, TheCardSwitchedOffAtTheStartTimeMeansNoWashingToday) {
  // eepromStatus 0 is what this test calls the card switched off, and the washing meets it at the
  // start time in step 6.
  cards_.Edit([](SimMcu3State& s) { s.eepromStatus = 0; });
  ASSERT_TRUE(PassUntil(6));
  // The pass after step 6 goes straight to step 1 and marks the day done, and no set-value or
  // display request is ever sent.
  Pass();
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone1", ""), "True");
  EXPECT_EQ(EventNotices(), std::vector<QString>{"Drift satt av, vask derfor ikke startet"});
  EXPECT_TRUE(WashingLines().last().endsWith(";1;Drift satt av, vask derfor ikke startet"));
  Pass();
  EXPECT_EQ(Thread().Washing().LastCode(1), 12);
  EXPECT_TRUE(CardRequests(Sim(), kFirstCard).empty());
}

TEST_F(HotWashTest, ARefusedStopIsLoggedAndTriedAgainWithoutMarkingTheDayDone) {
  ASSERT_TRUE(PassUntil(7));
  // One fault is queued, so only the next request is refused, and WashHotTank is called directly
  // to run the step that meets it.
  cards_.QueueFault(kFirstCard, SimFaultKind::OtherCommand);
  Thread().WashHotTank();
  EXPECT_EQ(Step(), 1);
  const QString text = "Klarer ikke å stoppe varm gråvanns system for vask. System:1.";
  EXPECT_EQ(EventNotices(), std::vector<QString>{text});
  EXPECT_TRUE(WashingLines().last().endsWith(";1;" + text + ";MCU:33"));
  EXPECT_TRUE(EventLines().last().endsWith(text));
  // WashDone1 is not written, so the washing is still due and reaches step 10 again within five
  // passes.
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone1", ""), "");
  EXPECT_TRUE(PassUntil(10, 5));
}

TEST_F(HotWashTest, ATankNotDrainedInHalfAnHourEndsAsFailed) {
  ASSERT_TRUE(PassUntil(20));
  // The level stays at 1200, so the drain runs into its half-hour limit, and 700 passes leave room
  // for that.
  ASSERT_TRUE(PassUntil(25, 700));
  Pass();
  // A failed drain moves to step 77 and logs the level of 1200 and the start level of 500, then
  // goes to 80 and back to 1, still marking the day done.
  EXPECT_EQ(Step(), 77);
  const QString text = "Klarer ikke å tømme varm gråvannstank for vann. System:1. Vask avbrutt";
  EXPECT_TRUE(WashingLines().last().endsWith(";77;" + text + ";MCU:33;1200;500"));
  Pass();
  EXPECT_EQ(Step(), 80);
  EXPECT_TRUE(WashingLines().last().endsWith(";77;Vask varm gråvanns tank feilet. System:1.;MCU:33"));
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone1", ""), "True");
  EXPECT_TRUE(PassUntil(1, 3));
}

TEST_F(HotWashTest, ALevelAlreadyLowOpensTheCleaningValveOnTheNextPass) {
  // 100 litres is already under 500, so step 20 is left on the next pass without any waiting.
  SetHotLevel(100);
  ASSERT_TRUE(PassUntil(20));
  Pass();
  EXPECT_EQ(Step(), 40);
  Pass();
  EXPECT_EQ(Step(), 50);
  EXPECT_EQ(CardRequests(Sim(), kFirstCard).back(), "53:200000001000");
}

TEST_F(HotWashTest, AFailedValveCommandKeepsItsStepAndIsRetried) {
  ASSERT_TRUE(PassUntil(10));
  cards_.QueueFault(kFirstCard, SimFaultKind::OtherCommand);
  // The refused valve command keeps step 10 and shows no notice, and the next call sends the same
  // outlet valve command again, as the two equal last requests show.
  Thread().WashHotTank();
  EXPECT_EQ(Step(), 10);
  EXPECT_TRUE(EventNotices().empty());
  Thread().WashHotTank();
  EXPECT_EQ(Step(), 20);
  const auto requests = CardRequests(Sim(), kFirstCard);
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 1], "53:200000002000");
  EXPECT_EQ(requests[requests.size() - 2], "53:200000002000");
}

class HotWashBeforeStartTest : public HotWashTest {
 protected:
  // A 10:20 start lies after the clock's 10:15, so the washing waits in step 5.
  HotWashBeforeStartTest() : HotWashTest("10:20") {}
};

TEST_F(HotWashBeforeStartTest, WashDoneSavedWhileWaitingReturnsToTheFirstStepUnlessTheTimeHasCome) {
  ASSERT_TRUE(PassUntil(5));
  Pass();
  EXPECT_EQ(Step(), 5);
  WriteVarFil("HeatExchanger1", "WashDone1", "True");
  // Setting EnergySettingsChanged[1] is what gets the new WashDone1 seen on the next pass.
  EnergySettingsChanged[1] = true;
  Pass();
  EXPECT_EQ(Step(), 1);
  Pass();
  EXPECT_EQ(Thread().Washing().LastCode(1), 12);
  // After the start time a washing already waiting goes on although it is marked done.
  WriteVarFil("HeatExchanger1", "WashDone1", "False");
  EnergySettingsChanged[1] = true;
  ASSERT_TRUE(PassUntil(5, 3));
  // One second past the start time, a WashDone1 set to True no longer sends the waiting washing
  // back, and it moves on to step 6.
  clock_.SetNow(QDateTime(QDate(2024, 1, 31), QTime(10, 20, 1)));
  WriteVarFil("HeatExchanger1", "WashDone1", "True");
  EnergySettingsChanged[1] = true;
  Pass();
  EXPECT_EQ(Step(), 6);
}

TEST_F(HotWashBeforeStartTest, TheDaySaveClearsWashDone) {
  WriteVarFil("HeatExchanger1", "WashDone1", "True");
  // With DayChangeState[1] at 1, a single pass resets WashDone1 to False.
  DayChangeState[1] = 1;
  Pass();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone1", ""), "False");
}

// Only the cold tank on MCU 36 washes: TankCleaning1OutPut=0 keeps system 1 idle, and
// DrainTimer2=1 is the final drain in minutes.
const QByteArray kColdSchedule =
    "TankCleaning1OutPut=0\r\nBrundoMCUCh2=36\r\n2CleanDay3=True\r\nCleanStartTime2=10:00\r\nCleanTimer2=1\r\n"
    "StartCleanLevel2=500\r\nDrainTimer2=1\r\nFilterServiceIntervall=0\r\nOutLetValveGreyColdWaterOutPut=4\r\n"
    "TankCleaning2OutPut=3\r\n";

class ColdWashTest : public EnergyPlantTest {
 protected:
  ColdWashTest() : EnergyPlantTest(kColdSchedule) {}
  int Step() { return Thread().Washing().Step(2); }
  bool PassUntil(int step, int limit = 60) {
    for (int k = 0; k < limit && Step() != step; ++k) Pass();
    return Step() == step;
  }
  void SetColdLevel(int litres) {
    cards_.Edit(kSecondCard, [litres](SimMcu3State& s) { s.analogSecond[0] = static_cast<std::uint16_t>(litres); });
  }
};

TEST_F(ColdWashTest, TheColdTankWashesOnTheSecondCardAndWaitsMinutes) {
  SetColdLevel(1200);
  ASSERT_TRUE(PassUntil(20));
  SetColdLevel(400);
  ASSERT_TRUE(PassUntil(70, 30));
  SetColdLevel(50);
  ASSERT_TRUE(PassUntil(75, 3));
  const auto start = clock_.TickMs();
  ASSERT_TRUE(PassUntil(80, 30));
  // DrainTimer2=1 waits at least 60 000 ms, so the cold drain counts minutes where the hot one
  // counts seconds.
  EXPECT_GE(clock_.TickMs() - start, 60000);
  ASSERT_TRUE(PassUntil(1, 3));
  const std::vector<std::string> expected = {"53:100000020000", "53:200000000800", "54:T: 1800.",
                                             "53:200000000400", "54:Vasker: (60) (0)",
                                             "53:200000000004", "53:200000000008", "54:", "53:100000010000"};
  auto got = Shapes(CardRequests(Sim(), kSecondCard));
  // The washing text's elapsed seconds run on; keep its first form only.
  std::vector<std::string> folded;
  for (auto& r : got) {
    if (r.rfind("54:Vasker:", 0) == 0) r = "54:Vasker: (60) (0)";
    if (folded.empty() || folded.back() != r) folded.push_back(r);
  }
  EXPECT_EQ(folded, expected);
  EXPECT_TRUE(CardRequests(Sim(), kFirstCard).empty());
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone2", ""), "True");
  EXPECT_TRUE(ReadTextFileLines(EnergyEventsFile(1, QDate(2024, 1, 31))).last().endsWith(
      ";Startet kaldt gråvanns system etter vask. MCU:36"));
  // The cold tank writes no washing file, only its event line, and its last code is 52.
  EXPECT_FALSE(QFile::exists(WashingFile(1)));
  EXPECT_EQ(Thread().Washing().LastCode(2), 52);
}

TEST_F(ColdWashTest, AColdTankNotDrainedGoesStraightToItsFinalValveStep) {
  SetColdLevel(1200);
  ASSERT_TRUE(PassUntil(25, 700));
  Pass();
  // The hot tank logs step 77 first, but a failed cold drain goes from step 25 straight to 80.
  EXPECT_EQ(Step(), 80);
  EXPECT_EQ(std::get<0>(display_.notices.back()), "Klarer ikke å tømme kald gråvannstank for vann. vask avbrutt");
}

class NoColdCleaningTest : public EnergyPlantTest {
 protected:
  NoColdCleaningTest() : EnergyPlantTest("BrundoMCUCh2=36\r\nTankCleaning2OutPut=0\r\n2CleanDay3=True\r\nFilterServiceIntervall=0\r\n") {}
};

TEST_F(NoColdCleaningTest, ATankWithoutCleaningOutputNeverRunsNorShowsACode) {
  Passes(5);
  const auto codes = display_.CodeNumbers();
  for (int code : {51, 52, 53, 54, 55}) EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code;
  // Without a cleaning output, system 2 never shows any of codes 51 to 55.
  EXPECT_EQ(Thread().Washing().LastCode(2), 255);
}

}  // namespace
}  // namespace zov::test
