// Sync points between dosing groups on real threads with a fast clock, and the PLC move
// latch under load.
#include "tunnel/pls_input.h"
#include "tunnel/sync_points.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mcu/plc_server.h"
#include "platform/clock.h"
#include "tunnel/tunnel_services.h"

namespace {

// A clock that runs `factor` times real time: its sleeps take 1/factor of their length.
class FastClock : public zov::ManualClock {
 public:
  explicit FastClock(int factor) : factor_(factor) {}
  void SleepMs(std::int64_t ms) override {
    std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / factor_));
    Advance(ms);
  }

 private:
  const int factor_;
};

class SyncPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zov::SetClock(&clock);
    ClearSyncPoints();
  }
  void TearDown() override {
    ClearSyncPoints();
    zov::SetClock(nullptr);
  }
  // Whether the group has still to arrive at the point, read under the table's lock.
  static bool Waits(int tunnel, int group, int point) {
    std::lock_guard<std::mutex> hold(SyncLock);
    return SyncWaitMasks[tunnel][group].test(static_cast<std::size_t>(point));
  }
  static SyncPointSet Points(std::initializer_list<int> points) {
    SyncPointSet set;
    for (int p : points) set.set(static_cast<std::size_t>(p));
    return set;
  }
  FastClock clock{200};
};

struct WaitResult {
  bool released = false;
  bool dosed = false;
  QString info = QStringLiteral("x");
};

TEST_F(SyncPointsTest, OneGroupIsReleasedAtOnceAndKeepsItsOwnDosedFlag) {
  for (bool own : {true, false}) {
    SetSyncMask(1, 1, Points({3, 103}));
    const std::int64_t start = clock.TickMs();
    WaitResult r;
    r.dosed = own;
    r.released = WaitSyncPoint(nullptr, 1, 1, 3, r.dosed, r.info);
    EXPECT_TRUE(r.released);
    EXPECT_EQ(r.dosed, own);
    EXPECT_TRUE(r.info.isEmpty());
    EXPECT_EQ(clock.TickMs(), start) << "no pause after the first question";
  }
}

TEST_F(SyncPointsTest, TwoGroupsMeetAndShareTheDosedFlag) {
  SetSyncMask(2, 1, Points({5}));
  SetSyncMask(2, 2, Points({5}));
  // A new mask of any group clears the tunnel's done flags.
  {
    std::lock_guard<std::mutex> hold(SyncLock);
    SyncDoneMasks[2].set(7);
  }
  SetSyncMask(2, 3, SyncPointSet{});
  {
    std::lock_guard<std::mutex> hold(SyncLock);
    EXPECT_FALSE(SyncDoneMasks[2].test(7));
  }
  WaitResult first, second;
  first.dosed = true;
  std::atomic<bool> firstDone{false};
  std::thread a([&] {
    first.released = WaitSyncPoint(nullptr, 2, 1, 5, first.dosed, first.info);
    firstDone = true;
  });
  // The waiting group holds no lock: another group's mask goes through meanwhile.
  while (Waits(2, 1, 5)) std::this_thread::yield();
  SetSyncMask(5, 4, Points({9}));  // takes the same lock
  EXPECT_FALSE(firstDone.load());
  second.released = WaitSyncPoint(nullptr, 2, 2, 5, second.dosed, second.info);
  a.join();
  EXPECT_TRUE(first.released);
  EXPECT_TRUE(second.released);
  EXPECT_TRUE(first.dosed);
  EXPECT_TRUE(second.dosed) << "the other group dosed";
}

TEST_F(SyncPointsTest, AGroupThatNeverArrivesTimesTheOthersOutAfterSixtyQuestions) {
  SetSyncMask(3, 1, Points({8}));
  SetSyncMask(3, 2, Points({8}));
  const std::int64_t start = clock.TickMs();
  WaitResult r;
  r.released = WaitSyncPoint(nullptr, 3, 1, 8, r.dosed, r.info);
  EXPECT_FALSE(r.released);
  EXPECT_EQ(clock.TickMs() - start, 59 * 1000) << "60 questions, 1000 ms apart";
  EXPECT_TRUE(r.info.isEmpty());
}

TEST_F(SyncPointsTest, AStopEndsTheWaitWithFalse) {
  SetSyncMask(4, 1, Points({2}));
  SetSyncMask(4, 2, Points({2}));
  std::atomic<bool> stop{false};
  WaitResult r;
  std::thread a([&] { r.released = WaitSyncPoint([&] { return stop.load(); }, 4, 1, 2, r.dosed, r.info); });
  while (Waits(4, 1, 2)) std::this_thread::yield();
  stop = true;
  a.join();
  EXPECT_FALSE(r.released);
}

TEST_F(SyncPointsTest, PointsOutsideTheTableAddNothing) {
  bool dosed = true;
  QString info;
  EXPECT_TRUE(WaitSyncPoint(nullptr, 1, 1, 300, dosed, info));
  EXPECT_FALSE(AnyGroupWaitingOnSync(1, 300));
  EXPECT_FALSE(AnyGroupWaitingOnSync(9, 1));
}

class PlsInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearPlsInputs(); }
  void TearDown() override {
    ClearPlsInputs();
    PlsInputSetBits() = nullptr;
  }
};

TEST_F(PlsInputTest, KeysBitsAndLimits) {
  int a = 0, b = 0, c = 0;
  PlsInputRegister(1, a);
  PlsInputRegister(1, b);
  PlsInputRegister(2, c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
  // An unknown key changes nothing; two entries of one key both get the bits.
  PlsInputSetBits(7, ~std::uint64_t{0});
  PlsInputSetBits(1, (std::uint64_t{1} << 32) | 0x5);
  bool set = false, ok = false;
  for (int index : {a, b}) {
    PlsInputTestBit(index, 1, set, ok);
    EXPECT_TRUE(set && ok);
    PlsInputTestBit(index, 2, set, ok);
    EXPECT_FALSE(set);
    // Bit 33 is status bit 0 of the last record, latched until cleared.
    PlsInputTestBit(index, 33, set, ok);
    EXPECT_TRUE(set);
  }
  PlsInputTestBit(c, 1, set, ok);
  EXPECT_FALSE(set);
  PlsInputClearBit(a, 33);
  PlsInputTestBit(a, 33, set, ok);
  EXPECT_FALSE(set);
  PlsInputTestBit(b, 33, set, ok);
  EXPECT_TRUE(set);
  // Bits 0 and 65 have no effect; neither has an index outside 1..50.
  std::uint64_t before = 0, after = 0;
  PlsInputRead(a, before, ok);
  PlsInputClearBit(a, 0);
  PlsInputClearBit(a, 65);
  PlsInputClearBit(51, 1);
  PlsInputRead(a, after, ok);
  EXPECT_EQ(before, after);
  PlsInputTestBit(a, 0, set, ok);
  EXPECT_FALSE(set);
  PlsInputTestBit(a, 65, set, ok);
  EXPECT_FALSE(set);
  PlsInputRead(0, after, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(after, 0u);
}

TEST_F(PlsInputTest, ReleasedEntriesAreTakenAgainAndOnlyAFullTableSharesEntryFifty) {
  // Sixty subscribers come and go: the table never fills.
  for (int cycle = 0; cycle < 60; ++cycle) {
    int index = 0;
    PlsInputRegister(3, index);
    EXPECT_EQ(index, 1);
    PlsInputRelease(index);
  }
  int one = 0, two = 0;
  PlsInputRegister(1, one);
  PlsInputRegister(2, two);
  PlsInputSetBits(1, 0x1);
  PlsInputSetBits(2, 0x2);
  bool set = false, ok = false;
  PlsInputTestBit(one, 1, set, ok);
  EXPECT_TRUE(set);
  PlsInputTestBit(one, 2, set, ok);
  EXPECT_FALSE(set);
  PlsInputTestBit(two, 2, set, ok);
  EXPECT_TRUE(set);
  PlsInputTestBit(two, 1, set, ok);
  EXPECT_FALSE(set);
  // With all 50 live the next one takes over entry 50.
  std::vector<int> indexes;
  for (int k = 3; k <= 50; ++k) {
    int index = 0;
    PlsInputRegister(4, index);
    indexes.push_back(index);
  }
  EXPECT_EQ(indexes.back(), 50);
  int extra = 0;
  PlsInputRegister(5, extra);
  EXPECT_EQ(extra, 50);
  EXPECT_EQ(PlsInputKeys[50], 5);
}

TEST_F(PlsInputTest, NoBitIsLostBetweenASetAndItsTest) {
  RegisterTunnelServices();  // the PLC server's hook
  std::vector<int> entries(8);
  for (int t = 0; t < 8; ++t) PlsInputRegister(1 + t % 4, entries[static_cast<std::size_t>(t)]);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> plcRounds{0};
  std::thread plc([&] {
    std::uint64_t k = 0;
    while (!stop) {
      PlsInputSetBits()(1 + static_cast<int>(k++ % 4), std::uint64_t{1} << 63);
      ++plcRounds;
    }
  });
  std::atomic<int> lost{0};
  std::vector<std::thread> groups;
  for (int t = 0; t < 8; ++t)
    groups.emplace_back([&, t] {
      const int index = entries[static_cast<std::size_t>(t)];
      for (int round = 0; round < 2000; ++round) {
        const int bit = 1 + (t * 7 + round) % 62;
        PlsInputSetBits(1 + t % 4, std::uint64_t{1} << (bit - 1));
        bool set = false, ok = false;
        PlsInputTestBit(index, bit, set, ok);
        if (!set) ++lost;
        PlsInputClearBit(index, bit);
      }
    });
  for (std::thread& g : groups) g.join();
  // On a full machine the PLC's thread may not have run yet: every key once at least.
  while (plcRounds < 4) std::this_thread::yield();
  stop = true;
  plc.join();
  EXPECT_EQ(lost.load(), 0);
  bool set = false, ok = false;
  PlsInputTestBit(entries[0], 64, set, ok);
  EXPECT_TRUE(set) << "the PLC's bits reach every entry of the key";
}

}  // namespace
