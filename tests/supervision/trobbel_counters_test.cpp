// The supervision thread's counter logging, analog logging and outputs-off check, each
// driven tick by tick in the test's thread (the main thread, so the marshalled calls run
// at once) against MCU, MCU2 and MV/MVC cards simulated on a pty, with real settings and
// record files and the manual clock.
#include "tests/supervision/trobbel_fixture.h"

#include "core/record_files.h"
#include "mcu/analog_channels.h"
#include "supervision/day_counters.h"

namespace zov::test {
namespace {

struct Logged {
  int code;
  int value;
  bool operator==(const Logged&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Logged& l) { return out << l.code << "=" << l.value; }

class TrobbelCountersTest : public TrobbelTest {
 protected:
  explicit TrobbelCountersTest(const QByteArray& varfil = QByteArray()) : TrobbelTest(varfil) {
    for (int p = 0; p <= kCounterPositions; ++p) {
      McuHasCounters[p] = false;
      for (int c = 0; c <= kCountersPerCard; ++c) {
        CounterLastValues[p][c] = 0;
        CounterOffsets[p][c] = 0;
      }
    }
    EnergyLogInterval = 30;
    ClearAnalogCache();
    InitAnalogChannels();
  }
  ~TrobbelCountersTest() override {
    thread_.reset();
    ClearAnalogCache();
    SetAnalogStopService(nullptr);
    for (auto& has : McuHasCounters) has = false;
  }

  TTrobbel& Thread() {
    if (!thread_) {
      thread_ = std::make_unique<TTrobbel>(kMcuTestPort, kMcuTestStart.date());
      TakeCommands();
    }
    return *thread_;
  }

  static std::vector<Logged> LogD() {
    std::vector<Logged> out;
    ReadLogDWeek([&out](const LogDRecord& r) { out.push_back({r.code, r.value}); }, kMcuTestStart.date());
    return out;
  }
  static std::vector<Logged> LogA(std::vector<QDateTime>* stamps = nullptr) {
    std::vector<Logged> out;
    ReadLogAWeek(
        [&](const LogARecord& r) {
          out.push_back({r.code, r.value});
          if (stamps) stamps->push_back(QDateTime(r.time.Date(), QTime(r.time.hour, r.time.minute, r.time.second)));
        },
        kMcuTestStart.date());
    return out;
  }

  std::unique_ptr<TTrobbel> thread_;
};

// --------------------------------------------------------------------------- counter set-up

class CounterSetupTest : public TrobbelCountersTest {
 protected:
  CounterSetupTest()
      : TrobbelCountersTest(
            "[MCU1]\r\nMark2=True\r\nCnt1=1\r\nCnt2=2\r\nCnt3=00\r\nCnt4=False\r\nCnt5=0\r\n"
            "[MCU2]\r\nCnt1=True\r\nCnt2=junk\r\nCnt3=1\r\n"
            "[MCU17]\r\nCnt3=2\r\nCnt4=1\r\n"
            "[Extractor2]\r\nMCUInterFaceNr=41\r\n"
            "[MVC2]\r\nCnt1=2\r\nCnt4=True\r\n") {}
};

TEST_F(CounterSetupTest, CountersInUseAndTheirStartCommandsAsTheSettingsSay) {
  NumberOfMVC = 1;  // position 18 is washer 2's card, MVC card 2
  TTrobbel& t = Thread();
  struct Row {
    int position;
    std::vector<int> used;
  };
  const Row rows[] = {
      {1, {1, 2, 3, 4}},  // with Mark2, "00" and "False" sort above "0"
      {2, {1, 3}},        // a Boolean without it; junk reads false
      {17, {3, 4}},
      {18, {1, 4}},       // an MV/MVC card, four counters
      {3, {}},
  };
  for (const Row& row : rows) {
    std::vector<int> used;
    for (int c = 1; c <= 6; ++c)
      if (t.CounterUsed(row.position, c)) used.push_back(c);
    EXPECT_EQ(used, row.used) << row.position;
    EXPECT_EQ(McuHasCounters[row.position].load(), !row.used.empty()) << row.position;
  }
  EXPECT_EQ(ActiveCounterCount.load(), 10);
  // The Mark2 counters and the "2" counters of MCU2 cards are started: counter c + 4, kind
  // 1 for "2", never cleared; an MV/MVC card gets no start command.
  // (The creation's commands were taken by Thread(); load again to see them.)
  Thread().LoadCounterSetup();
  EXPECT_EQ(TakeCommands(),
            (std::vector<std::string>{"1:12:050000", "1:12:060100", "1:12:070000", "1:12:080000", "17:12:070100"}));
}

TEST_F(CounterSetupTest, AReloadKeepsFlagsTheSettingsNoLongerSet) {
  NumberOfMVC = 1;
  TTrobbel& t = Thread();
  WriteVarFil(QStringLiteral("MCU17"), QStringLiteral("Cnt3"), QStringLiteral("0"));
  WriteVarFil(QStringLiteral("MCU2"), QStringLiteral("Cnt1"), QStringLiteral("False"));
  WriteVarFil(QStringLiteral("MCU2"), QStringLiteral("Cnt3"), QStringLiteral("False"));
  CounterSetupChanged = true;
  t.CounterLogging();  // loads first
  EXPECT_FALSE(CounterSetupChanged);
  EXPECT_TRUE(t.CounterUsed(17, 3));   // from position 17 a text no longer above "0" keeps it
  EXPECT_FALSE(t.CounterUsed(2, 1));   // a Boolean is read as it is
  EXPECT_TRUE(McuHasCounters[2]);      // a reload never clears the card's flag
  EXPECT_EQ(ActiveCounterCount.load(), 7);
}

// Positions above 16 are judged by washer p - 16 whether MCU2 cards come first or not.
TEST_F(TrobbelCountersTest, PositionsAboveSixteenFollowTheirWasher) {
  NumberOfMCU2 = 1;
  NumberOfMVC = 2;
  WriteVarFil(QStringLiteral("Extractor1"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("1"));
  WriteVarFil(QStringLiteral("Extractor2"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("40"));
  WriteVarFil(QStringLiteral("Extractor3"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("45"));
  WriteVarFil(QStringLiteral("MVC1"), QStringLiteral("Cnt2"), QStringLiteral("1"));
  WriteVarFil(QStringLiteral("MVC6"), QStringLiteral("Cnt3"), QStringLiteral("1"));
  WriteVarFil(QStringLiteral("MCU19"), QStringLiteral("Cnt1"), QStringLiteral("1"));
  TTrobbel& t = Thread();
  EXPECT_TRUE(t.CounterUsed(18, 2));   // washer 2: MVC card 1
  EXPECT_TRUE(t.CounterUsed(19, 3));   // washer 3: MVC card 6, not [MCU19]
  EXPECT_FALSE(t.CounterUsed(19, 1));
  EXPECT_EQ(ActiveCounterCount.load(), 2);
}

// --------------------------------------------------------------------------- counter logging

TEST_F(TrobbelCountersTest, CountersAreLoggedOncePerIntervalWithOffsetsAcrossACardRestart) {
  NumberOfMVC = 1;
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("Cnt1"), QStringLiteral("True"));
  WriteVarFil(QStringLiteral("MCU2"), QStringLiteral("Cnt3"), QStringLiteral("True"));
  WriteVarFil(QStringLiteral("Extractor2"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("40"));
  WriteVarFil(QStringLiteral("MVC1"), QStringLiteral("Cnt1"), QStringLiteral("1"));
  SetCard(1, [](SimMcu12State& s) { s.counters[1] = 1000; s.counters[2] = 5; });
  SetCard(2, [](SimMcu12State& s) { s.counters[3] = 77; });
  TTrobbel& t = Thread();
  ASSERT_EQ(ActiveCounterCount.load(), 3);
  const auto reads = [this] {
    int n = 0;
    for (const std::string& c : TakeCommands()) n += c.find(":14:") != std::string::npos || c.find(":124:") != std::string::npos;
    return n;
  };
  // Nothing before the interval, however many ticks.
  for (int tick = 0; tick < 29; ++tick) {
    clock_.Advance(60 * 1000);
    t.CounterLogging();
  }
  EXPECT_EQ(reads(), 0);
  EXPECT_TRUE(LogD().empty());
  clock_.Advance(60 * 1000);
  t.CounterLogging();
  t.CounterLogging();
  EXPECT_EQ(reads(), 3);  // cards 1 and 2 and MVC card 1, once each
  // Codes: (p - 1) × 6 + c for MCU cards, (p - 1) × 4 + c for the MVC card at position 18.
  EXPECT_EQ(LogD(), (std::vector<Logged>{{1, 1000}, {9, 77}, {69, 17}}));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU1"), QStringLiteral("CntValue1"), QString()), QStringLiteral("1000"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU18"), QStringLiteral("CntValue1"), QString()), QStringLiteral("17"));
  EXPECT_EQ(CounterLastValues[1][1].load(), 1000u);
  EXPECT_EQ(CounterLastValues[1][2].load(), 5u);  // every counter of the card is followed

  // Card 1 restarted and counts from 0 again; card 2 does not answer this time.
  SetCard(1, [](SimMcu12State& s) { s.counters[1] = 20; s.counters[2] = 6; });
  Sim().AnswerAddresses({1, 40});
  clock_.Advance(30 * 60 * 1000);
  t.CounterLogging();
  EXPECT_EQ(CounterOffsets[1][1].load(), 1000u);
  EXPECT_EQ(CounterOffsets[1][2].load(), 0u);
  EXPECT_EQ(CounterLastValues[1][1].load(), 20u);
  EXPECT_EQ(CounterLastValues[2][3].load(), 77u);  // the silent card's values stay
  EXPECT_EQ(LogD(), (std::vector<Logged>{{1, 1000}, {9, 77}, {69, 17}, {1, 20}, {69, 17}}));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU2"), QStringLiteral("CntValue3"), QString()), QStringLiteral("77"));
}

// --------------------------------------------------------------------------- analog logging

class AnalogLogTest : public TrobbelCountersTest {
 protected:
  AnalogLogTest()
      : TrobbelCountersTest(
            "[MCU17]\r\nSampleTimer1=5\r\nAnalogActive1=True\r\n"
            "SampleTimer2=5\r\nAnalogActive2=True\r\nLogIOA2=3\r\n"
            "SampleTimer3=5\r\nAnalogActive3=false\r\n"
            "SampleTimer4=junk\r\nAnalogActive4=True\r\n") {}

  void Raw(int channel, std::uint16_t raw) {
    SetCard(17, [channel, raw](SimMcu12State& s) { s.analogInputs[static_cast<size_t>(channel)] = raw; });
  }
  void Input3(bool on) {
    SetCard(17, [on](SimMcu12State& s) { s.inputs = on ? 0x4u : 0u; });
  }
  // A second apart, as the loop runs them, so the input cache of the card runs out.
  void Ticks(int from, int to) {
    for (int tick = from; tick <= to; ++tick) {
      clock_.Advance(1000);
      Thread().AnalogLogging(tick);
    }
  }
  int AnalogReads() {
    int n = 0;
    for (const std::string& c : TakeCommands()) n += c.rfind("17:2:", 0) == 0;
    return n;
  }
};

TEST_F(AnalogLogTest, NothingIsSampledBeforeMachineActivity) {
  Raw(1, 100);
  Ticks(1, 30);
  EXPECT_EQ(AnalogReads(), 0);
  EXPECT_TRUE(LogA().empty());
  EXPECT_TRUE(AnalogLoggingUsed);
}

TEST_F(AnalogLogTest, AConstantValueIsWrittenEverySecondSampleAChangingOneEverySample) {
  AnalogStopUntil();
  Raw(1, 100);
  Ticks(1, 30);
  EXPECT_EQ(AnalogReads(), 6);  // ticks 5, 10, ... 30
  EXPECT_EQ(LogA(), (std::vector<Logged>{{1, 100}, {1, 100}, {1, 100}}));  // ticks 5, 15, 25
  EXPECT_EQ(Thread().LastAnalogValue(17, 1), -1);
  // A value that changes by more than the smoothing holds: every sample.
  for (int tick = 31; tick <= 45; ++tick) {
    Raw(1, static_cast<std::uint16_t>(100 + tick * 10));
    Ticks(tick, tick);
  }
  EXPECT_EQ(LogA().size(), 6u);  // ticks 35, 40, 45
  // Tick 50 finds the value of tick 45 unchanged, tick 55 writes it again. Without the
  // day change tick 60 would not; with it, it does.
  Ticks(46, 55);
  const size_t before = LogA().size();
  EXPECT_EQ(before, 7u);
  AnalogLogDayChange = true;
  Ticks(56, 60);
  EXPECT_FALSE(AnalogLogDayChange);
  EXPECT_EQ(LogA().size(), before + 1);
}

TEST_F(AnalogLogTest, AConditionInputDecidesWhateverTheStopTime) {
  Raw(2, 40);
  Input3(false);
  Ticks(1, 5);
  EXPECT_TRUE(LogA().empty());
  Input3(true);
  Ticks(6, 10);
  EXPECT_EQ(LogA(), (std::vector<Logged>{{2, 40}}));
  // A failed input read counts as off.
  Sim().AnswerAddresses({1});
  Ticks(11, 15);
  Sim().AnswerAddresses({});
  EXPECT_EQ(LogA().size(), 1u);
  // The rounded value, halves to even, with the channel's calibration.
  WriteVarFil(QStringLiteral("MCU17"), QStringLiteral("Gain2"), QStringLiteral("0.5"));
  ClearAnalogCache();
  Raw(2, 41);  // 20.5 rounds to 20
  Ticks(16, 20);
  Raw(2, 43);  // 21.5 rounds to 22
  ClearAnalogCache();
  Ticks(21, 25);
  EXPECT_EQ(LogA(), (std::vector<Logged>{{2, 40}, {2, 20}, {2, 22}}));
}

TEST_F(AnalogLogTest, TheRecordsOfOnePassShareTheirStamp) {
  AnalogStopUntil();
  Input3(true);
  Raw(1, 10);
  Raw(2, 20);
  // The card takes a second to answer each request.
  Sim().OnCommand(2, [this](const SimRequest& r) {
    clock_.Advance(1000);
    QByteArray out;
    SimPutByte(out, SimDataByte(r, 0));
    SimPutWord(out, static_cast<std::uint16_t>(SimDataByte(r, 0) * 10));
    return SimReply::With(out);
  });
  Thread().AnalogLogging(5);
  std::vector<QDateTime> stamps;
  EXPECT_EQ(LogA(&stamps), (std::vector<Logged>{{1, 10}, {2, 20}}));
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(stamps[0], stamps[1]);
}

// --------------------------------------------------------------------------- outputs-off

class OutputsOffTest : public TrobbelCountersTest {
 protected:
  OutputsOffTest()
      : TrobbelCountersTest("[MCU1]\r\nMaxTime1=60\r\nMaxTime2=0\r\nMaxTime3=junk\r\nOutput1=Pump A\r\n"
                            "[MCU2]\r\nMaxTime21=10\r\n") {}

  std::vector<std::string> NewLines() {
    std::vector<std::string> lines = TakeLines();
    MarkCallsSeen();
    return lines;
  }
};

TEST_F(OutputsOffTest, AnOutputOnTooLongIsSwitchedOffAndReported) {
  TTrobbel& t = Thread();
  t.LoadMaxTimes();
  SetCard(1, [](SimMcu12State& s) { s.outputs = 0x7; });  // outputs 1, 2 and 3 on
  const auto check = [&](int seconds) {
    clock_.Advance(seconds * 1000);
    TakeCommands();
    t.OutputsOffCheck(5);
  };
  check(58);
  EXPECT_TRUE(NewLines().empty());
  check(3);  // 61 s on
  EXPECT_EQ(NewLines(), (std::vector<std::string>{
                             "E|M1;255;42:Output reset (maximum active time exceeded:[(1) (1) (Pump A) (60)]."}));
  EXPECT_EQ(TakeFileLines(QStringLiteral("2024_OutPutsOff.Txt")),
            (std::vector<std::string>{"DateTime;MCUCh;I/O;I/O-Name;OffAfterSec", "31.01.2024 10:16:03;1;1;Pump A;60"}));
  EXPECT_EQ(Card(1).outputs, 0x6u);  // outputs 2 and 3 have no limit
  // Off, then on again: measured from half an interval after the last check found it off.
  check(5);
  SetCard(1, [](SimMcu12State& s) { s.outputs = 0x7; });
  check(60);
  EXPECT_EQ(NewLines(), std::vector<std::string>());
  check(5);
  EXPECT_EQ(NewLines().size(), 1u);
  // A card that does not answer is skipped, its times not refreshed: an output found on
  // at the next answer is measured from the last refresh.
  SetCard(2, [](SimMcu12State& s) { s.outputs = 1u << 20; });
  Sim().AnswerAddresses({1});
  check(5);
  check(5);
  EXPECT_TRUE(NewLines().empty());
  Sim().AnswerAddresses({});
  check(3);  // 13 s after the last refresh, which put the start 2.5 s ahead
  EXPECT_EQ(NewLines(), (std::vector<std::string>{
                            "E|M1;255;42:Output reset (maximum active time exceeded:[(2) (21) (21) (10)]."}));
  EXPECT_EQ(TakeFileLines(QStringLiteral("2024_OutPutsOff.Txt")).back().substr(20), "2;21;21;10");
}

TEST_F(OutputsOffTest, ANewLimitTakesEffectWhenTheNamesChanged) {
  TTrobbel& t = Thread();
  t.LoadMaxTimes();
  SetCard(1, [](SimMcu12State& s) { s.outputs = 0x2; });
  clock_.Advance(100 * 1000);
  t.OutputsOffCheck(5);
  EXPECT_TRUE(NewLines().empty());
  WriteVarFil(QStringLiteral("MCU1"), QStringLiteral("MaxTime2"), QStringLiteral("5"));
  IoNamesChanged = true;
  t.OutputsOffCheck(5);
  EXPECT_FALSE(IoNamesChanged);
  EXPECT_TRUE(NewLines().empty());  // measured from the reload
  clock_.Advance(6 * 1000);
  t.OutputsOffCheck(5);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{
                             "E|M1;255;42:Output reset (maximum active time exceeded:[(1) (2) (2) (5)]."}));
}

// --------------------------------------------------------------------------- state at the end

TEST_F(TrobbelCountersTest, SaveStateWritesTheValueOfEveryActiveMcu2Channel) {
  WriteVarFil(QStringLiteral("MCU17"), QStringLiteral("AnalogActive2"), QStringLiteral("False"));
  for (int c = 1; c <= 8; ++c) {
    const int channel = c;
    SetCard(17, [channel](SimMcu12State& s) { s.analogInputs[static_cast<size_t>(channel)] = static_cast<std::uint16_t>(channel * 3); });
  }
  Thread().SaveState();
  std::vector<QDateTime> stamps;
  // Only card 17 is configured: the others give no answer and nothing is written.
  EXPECT_EQ(LogA(&stamps), (std::vector<Logged>{{1, 3}, {3, 9}, {4, 12}, {5, 15}, {6, 18}, {7, 21}, {8, 24}}));
}

}  // namespace
}  // namespace zov::test
