// The simulated MCU card's script on the program's clock, seen through the program's own
// commands: what its inputs did between two reads, and pulse rates that change over a run.
#include "mcu/input_cache.h"
#include "mcu/mcu12_commands.h"
#include "tests/mcu/mcu12_fixture.h"

#include <vector>

namespace {

using zov::test::kPort;
using zov::test::kTag;
using zov::test::Mcu12Test;
using zov::test::SimInputStep;
using zov::test::SimMcu12State;
using zov::test::SimOutputEvent;
using zov::test::SimRateStep;

class SimCardScriptTest : public Mcu12Test {
 protected:
  SimCardScriptTest() { ClearInputWatches(); }
  ~SimCardScriptTest() override { ClearInputWatches(); }

  std::uint32_t Read(int address) {
    std::uint32_t inputs = 0;
    bool ok = false;
    LesInnganger(kTag, kPort, address, 0, inputs, ok);
    EXPECT_TRUE(ok);
    return inputs;
  }
  // Input 5 of card 1 through a watch: seen on, and on at every read, since its reset.
  bool SeenOn(int slot) {
    bool ok = false;
    const bool on = ReadInputWatchBit(slot, 5, true, ok);
    EXPECT_TRUE(ok);
    return on;
  }
  bool StayedOn(int slot) {
    bool ok = false;
    const bool on = ReadInputWatchBit(slot, 5, false, ok);
    EXPECT_TRUE(ok);
    return on;
  }
};

// What the card holds for its next reply is what its inputs did since its previous one:
// a pulse that came and went between two reads, a drop between two reads, and no more.
TEST_F(SimCardScriptTest, TheLongReplyTellsWhatTheInputsDidSinceTheCardsPreviousReply) {
  struct Case {
    const char* name;
    bool longReply;
    std::vector<SimInputStep> steps;  // input 5 is bit 0x10; reads at 0, 2500 and 5000 ms
    bool seenAtSecond, stayedAtSecond;
    bool seenAtThird, stayedAtThird;
  } cases[] = {
      {"pulse between two reads", true, {{0, 0}, {500, 0x10}, {1500, 0}}, true, false, false, false},
      {"drop between two reads", true, {{0, 0x10}, {500, 0}, {1500, 0x10}}, true, false, true, true},
      {"on from between the reads on", true, {{0, 0}, {1000, 0x10}}, true, true, true, true},
      // The end of a pulse that was on at the previous reply is no new pulse.
      {"off from between the reads on", true, {{0, 0x10}, {1000, 0}}, false, false, false, false},
      {"short reply misses the pulse", false, {{0, 0}, {500, 0x10}, {1500, 0}}, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearInputWatches();
    int slot = 0;
    AddInputWatch(17, slot);
    clock_.Advance(1001);  // past the previous case's cached read
    const std::int64_t origin = clock_.TickMs();
    SetCard(17, [&](SimMcu12State& s) {
      s = SimMcu12State();
      s.longInputReply = c.longReply;
      s.inputTimeline = c.steps;
      s.scriptOrigin = origin;
    });
    Read(17);
    ResetInputWatchLatch(slot, 5);
    clock_.Advance(2500);
    EXPECT_EQ(SeenOn(slot), c.seenAtSecond);
    EXPECT_EQ(StayedOn(slot), c.stayedAtSecond);
    // The next interval starts from the second read: the pulse is not told twice.
    ResetInputWatchLatch(slot, 5);
    clock_.Advance(2500);
    EXPECT_EQ(SeenOn(slot), c.seenAtThird);
    EXPECT_EQ(StayedOn(slot), c.stayedAtThird);
  }
}

TEST_F(SimCardScriptTest, InputsChangedByHandBetweenTwoReadsAreHeldToo) {
  int slot = 0;
  AddInputWatch(17, slot);
  SetCard(17, [](SimMcu12State& s) { s.longInputReply = true; });
  EXPECT_EQ(Read(17), 0u);
  ResetInputWatchLatch(slot, 5);
  SetCard(17, [](SimMcu12State& s) { s.inputs = 0x10; });
  SetCard(17, [](SimMcu12State& s) { s.inputs = 0; });
  clock_.Advance(1001);
  EXPECT_TRUE(SeenOn(slot));
  EXPECT_EQ(Read(17), 0u);
}

// A timeline can count from the card's first input read: a plant script written before
// anyone knows when the program starts asking.
TEST_F(SimCardScriptTest, TheScriptMayCountFromTheFirstInputRead) {
  SetCard(1, [](SimMcu12State& s) {
    s.scriptFromFirstInputRead = true;
    s.inputTimeline = {{0, 0}, {3000, 0x0302}, {6000, 0}};
  });
  clock_.Advance(7000);  // nothing counts before the first read
  EXPECT_EQ(Read(1), 0u);
  clock_.Advance(3000);
  EXPECT_EQ(Read(1), 0x0302u);
  clock_.Advance(3000);
  EXPECT_EQ(Read(1), 0u);
}

// The plant may answer what the program does: here a switched-off output brings an input
// on for two seconds, from the moment of the request.
TEST_F(SimCardScriptTest, ARequestCanAddStepsToTheScript) {
  SetCard(1, [](SimMcu12State& s) {
    s.onRequest = [](SimMcu12State& card, const zov::test::SimRequest& r, std::int64_t tick) {
      if (r.command == 3 && r.data == QByteArray("\x08\x00", 2))
        card.inputTimeline = {{tick - card.scriptOrigin, 1}, {tick - card.scriptOrigin + 2000, 0}};
    };
  });
  EXPECT_EQ(Read(1), 0u);
  clock_.Advance(5000);
  bool ok = false;
  SettUtgang(kTag, kPort, 1, 8, 0, ok);
  ASSERT_TRUE(ok);
  clock_.Advance(1500);
  EXPECT_EQ(Read(1), 1u);
  clock_.Advance(1500);
  EXPECT_EQ(Read(1), 0u);
}

// Rates in pulses per second over a run: (base rate, the script's changes, pulse limit,
// tenths limit, ms looked at) -> the run's count, state and the moment its output went off.
TEST_F(SimCardScriptTest, PumpRunsCountWithTheRateTheScriptGivesAtEachMoment) {
  struct Case {
    const char* name;
    double base;
    std::vector<SimRateStep> steps;  // after the run's start
    std::uint16_t pulses, tenths;
    std::int64_t lookAt;
    std::uint16_t count;
    std::uint8_t state;
    std::int64_t offAt;  // -1: still on
  } cases[] = {
      {"steady", 20, {}, 200, 600, 5000, 100, 0, -1},
      {"halved at 5 s", 20, {{5000, 10}}, 1000, 600, 10000, 150, 0, -1},
      {"limit met in the slow part", 20, {{5000, 10}}, 150, 600, 20000, 150, 1, 10000},
      {"stopped, then back", 20, {{2000, 0}, {8000, 20}}, 80, 600, 20000, 80, 1, 10000},
      {"time limit while stopped", 20, {{2000, 0}}, 80, 100, 20000, 40, 2, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t start = clock_.TickMs();
    SetCard(1, [&](SimMcu12State& s) {
      s = SimMcu12State();
      s.pulseRates[2] = c.base;
      s.rateTimeline[2] = c.steps;
      s.scriptOrigin = start;
    });
    bool ok = false;
    KjoerPumpe(kTag, kPort, 1, 4, 2, c.pulses, c.tenths, 0, 0, ok);
    ASSERT_TRUE(ok);
    clock_.Advance(c.lookAt);
    const SimMcu12State card = Card(1);
    EXPECT_EQ(card.pumps[2].count, c.count);
    EXPECT_EQ(card.pumps[2].state, c.state);
    std::vector<SimOutputEvent> expected{{4, true, start}};
    if (c.offAt >= 0) expected.push_back({4, false, start + c.offAt});
    EXPECT_EQ(card.outputLog, expected);
  }
}

}  // namespace
