#include "mcu/input_cache.h"

#include "mcu/load_statistics.h"
#include "tests/mcu/mcu12_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using zov::test::Bytes;
using zov::test::kPort;
using zov::test::kTag;
using zov::test::Mcu12Test;
using zov::test::SimMcu12State;

class InputCacheTest : public Mcu12Test {
 protected:
  InputCacheTest() { ClearInputWatches(); }
  ~InputCacheTest() override { ClearInputWatches(); }

  void SetInputs(int address, std::uint32_t inputs) {
    SetCard(address, [inputs](SimMcu12State& s) { s.inputs = inputs; });
  }
  // A long reply: the inputs now and the masks of what happened since the card's last read.
  void SetLongReply(int address, std::uint32_t inputs, std::uint32_t alwaysOn, std::uint32_t seenOn) {
    SetCard(address, [=](SimMcu12State& s) {
      s.longInputReply = true;
      s.inputs = inputs;
      s.alwaysOnMask = alwaysOn;
      s.seenOnMask = seenOn;
    });
  }
  std::uint32_t Read(int address, std::uint8_t time = 0) {
    std::uint32_t inputs = 0xDEADBEEF;
    bool ok = false;
    LesInnganger(kTag, kPort, address, time, inputs, ok);
    EXPECT_TRUE(ok);
    return inputs;
  }
  // Past the cache's life.
  void NextSecond() { clock_.Advance(1001); }
  size_t Frames() const { return sim_->Requests().size(); }
};

TEST_F(InputCacheTest, OrdinaryReadsWithinTheCacheLifeStayOffTheLine) {
  SetInputs(1, 0x0005);
  EXPECT_EQ(Read(1), 0x0005u);
  SetInputs(1, 0x0006);
  clock_.Advance(1000);  // still within MCUSec
  EXPECT_EQ(Read(1), 0x0005u);
  EXPECT_EQ(Frames(), 1u);
  // A timed read always goes to the line and leaves the cache as it was.
  EXPECT_EQ(Read(1, 1), 0x0006u);
  EXPECT_EQ(Read(1), 0x0005u);
  EXPECT_EQ(Frames(), 2u);
  // Cards have entries of their own.
  SetInputs(2, 0x0100);
  EXPECT_EQ(Read(2), 0x0100u);
  clock_.Advance(1);
  EXPECT_EQ(Read(1), 0x0006u);
  EXPECT_EQ(Frames(), 4u);
  // Nothing of the cache shows on the line trace.
  EXPECT_EQ(TraceBody().count("![Test-"), 4);
}

TEST_F(InputCacheTest, ClockSetBackReadsTheLine) {
  SetInputs(1, 0x0005);
  Read(1);
  clock_.SetNow(zov::test::kMcuTestStart.addSecs(-60));
  SetInputs(1, 0x0007);
  EXPECT_EQ(Read(1), 0x0007u);
}

TEST_F(InputCacheTest, ManyThreadsOneLineReadPerCacheLife) {
  SetInputs(17, 0x00012345);
  SetCard(17, [](SimMcu12State& s) { s.inputBytes = 3; });
  Read(17);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        std::uint32_t inputs = 0;
        bool ok = false;
        LesInnganger(kTag, kPort, 17, 0, inputs, ok);
        if (!ok || inputs != 0x00012345u) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(InputCacheTest, InitMcuComEmptiesTheCache) {
  SetInputs(1, 0x0005);
  Read(1);
  SetLongReply(2, 0, 0, 0x10);
  Read(2);
  InitMcuCom();
  const McuInputCacheEntry entry = CopyMcuInputCache(2);
  EXPECT_EQ(entry.Inputs, 0u);
  EXPECT_EQ(entry.AlwaysOnLatch, ~0u);
  EXPECT_EQ(entry.SeenOnLatch, 0u);
  EXPECT_EQ(entry.LastReadMs, zov::Now().toMSecsSinceEpoch());
  EXPECT_EQ(entry.ValidUntilMs, entry.LastReadMs - 2000);
  SetInputs(1, 0x0006);
  EXPECT_EQ(Read(1), 0x0006u);
}

// Reply forms by firmware: lengths 5/6/7 and the long form, with and without the time echo.
struct InputReplyCase {
  const char* name;
  std::int32_t firmware;
  int inputBytes;
  bool longReply;
  std::uint32_t inputs;  // what the program reads from a card whose inputs are 0xA1B2C3D4
};

const InputReplyCase kInputReplyCases[] = {
    {"Old16", 20070217, 2, false, 0xC3D4},  {"Old24", 20070217, 3, false, 0xB2C3D4},
    {"Old32", 20070217, 4, false, 0xA1B2C3D4}, {"OldLong", 20070217, 4, true, 0xA1B2C3D4},
    {"Timed16", 20070218, 2, false, 0xC3D4}, {"Timed24", 20070218, 3, false, 0xB2C3D4},
    {"TimedLong", 20070218, 4, true, 0xA1B2C3D4},
};

class InputReplyTest : public InputCacheTest, public ::testing::WithParamInterface<InputReplyCase> {};

TEST_P(InputReplyTest, DecodesEveryReplyForm) {
  const InputReplyCase& c = GetParam();
  Firmware(1, c.firmware);
  SetCard(1, [&c](SimMcu12State& s) {
    s.inputs = 0xA1B2C3D4;
    s.inputBytes = c.inputBytes;
    s.longInputReply = c.longReply;
  });
  EXPECT_EQ(Read(1), c.inputs);
}

INSTANTIATE_TEST_SUITE_P(Forms, InputReplyTest, ::testing::ValuesIn(kInputReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputCacheTest, RepliesOfNoKnownFormFail) {
  // 32 inputs behind a time echo make 8 bytes: no known form.
  SetCard(17, [](SimMcu12State& s) { s.inputBytes = 4; });
  std::uint32_t inputs = 7;
  bool ok = true;
  LesInnganger(kTag, kPort, 17, 0, inputs, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(inputs, 7u);
  // After the time echo a 5-byte reply would hold one input byte and the check byte.
  sim_->Reply(11, Bytes({0x00, 0x12}));
  LesInnganger(kTag, kPort, 1, 0, inputs, ok);
  EXPECT_FALSE(ok);
  // Another command echoed.
  sim_->OnCommand(11, [](const zov::test::SimRequest& r) {
    zov::test::SimReply reply = zov::test::SimReply::With(r.data + Bytes({0, 1}));
    reply.command = 12;
    return reply;
  });
  LesInnganger(kTag, kPort, 2, 0, inputs, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CopyLoadStatistics().ErrorList,
            QStringLiteral("17:Test.LesInnganger, 1:Test.LesInnganger, 2:Test.LesInnganger"));

  // A failed read leaves the cache and its latches alone.
  for (int address : {1, 2, 17}) {
    const McuInputCacheEntry entry = CopyMcuInputCache(address);
    EXPECT_EQ(entry.AlwaysOnLatch, ~0u);
    EXPECT_LT(entry.ValidUntilMs, entry.LastReadMs);
  }
}

TEST_F(InputCacheTest, LatchesSinceProgramStart) {
  SetInputs(1, 0x0001);
  Read(1);
  bool ok = false;
  // Input 1 on at every read; input 2 never seen.
  EXPECT_TRUE(LesInngangLatch(kTag, kPort, 1, 1, true, ok));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(LesInngangLatch(kTag, kPort, 1, 1, false, ok));
  EXPECT_FALSE(LesInngangLatch(kTag, kPort, 1, 2, true, ok));
  EXPECT_TRUE(LesInngangLatch(kTag, kPort, 1, 2, false, ok));

  // A pulse on input 2 and a drop of input 1 between two reads, reported by a long reply.
  NextSecond();
  SetLongReply(1, 0x0001, 0x0000, 0x0002);
  Read(1);
  EXPECT_TRUE(LesInngangLatch(kTag, kPort, 1, 2, true, ok));
  EXPECT_TRUE(LesInngangLatch(kTag, kPort, 1, 1, false, ok));  // on now, but was seen off
  // The latches are never reset.
  NextSecond();
  SetLongReply(1, 0x0001, ~0u, 0);
  Read(1);
  EXPECT_TRUE(LesInngangLatch(kTag, kPort, 1, 2, true, ok));
  EXPECT_TRUE(LesInngangLatch(kTag, kPort, 1, 1, false, ok));
  EXPECT_EQ(CopyMcuInputCache(1).SeenOnLatch, 0x0003u);
  EXPECT_EQ(CopyMcuInputCache(1).AlwaysOnLatch, 0u);

  // A read that fails answers false and ok false.
  ok = true;
  EXPECT_FALSE(LesInngangLatch(kTag, kPort, 3, 1, true, ok));
  EXPECT_FALSE(ok);
}

TEST_F(InputCacheTest, SingleInputReadsThroughTheCache) {
  SetCard(17, [](SimMcu12State& s) {
    s.longInputReply = true;
    s.inputs = 0x80000010;
  });
  bool value = false, ok = false;
  LesInngang(kTag, kPort, 17, 32, value, ok);
  EXPECT_TRUE(ok && value);
  LesInngang(kTag, kPort, 17, 5, value, ok);
  EXPECT_TRUE(ok && value);
  LesInngang(kTag, kPort, 17, 6, value, ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(value);
  EXPECT_EQ(Frames(), 1u);
  // Inputs 17..32 exist on MCU2 cards only.
  value = true;
  LesInngang(kTag, kPort, 1, 17, value, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(value);
  EXPECT_EQ(Frames(), 1u);
}

TEST_F(InputCacheTest, WatchSeesAPulseUntilItsLatchIsReset) {
  int slot = 0;
  AddInputWatch(1, slot);
  EXPECT_EQ(slot, 1);
  SetLongReply(1, 0, 0, 0x10);
  EXPECT_EQ(Read(1) & 0x10, 0u);  // off now
  bool ok = false;
  EXPECT_TRUE(ReadInputWatchBit(slot, 5, true, ok));
  EXPECT_TRUE(ok);
  NextSecond();
  SetLongReply(1, 0, 0, 0);
  EXPECT_TRUE(ReadInputWatchBit(slot, 5, true, ok));
  ResetInputWatchLatch(slot, 5);
  EXPECT_FALSE(ReadInputWatchBit(slot, 5, true, ok));
  EXPECT_TRUE(ok);
  // The input number is taken modulo 32.
  SetLongReply(1, 0, 0, 0x10);
  NextSecond();
  EXPECT_TRUE(ReadInputWatchBit(slot, 5, true, ok));
  ResetInputWatchLatch(slot, 37);
  EXPECT_FALSE(ReadInputWatchBit(slot, 5, true, ok));
}

TEST_F(InputCacheTest, WatchOffLatchClearsOnceTheInputIsSeenOff) {
  int slot = 0;
  AddInputWatch(17, slot);
  SetInputs(17, 0x0003);
  bool ok = false;
  EXPECT_TRUE(ReadInputWatchBit(slot, 1, false, ok));
  NextSecond();
  EXPECT_TRUE(ReadInputWatchBit(slot, 1, false, ok));
  EXPECT_EQ(CopyInputWatch(slot).OffLatch, 0x0003u);  // only what was on at every read
  // One read with input 1 off, from another thread's ordinary read.
  NextSecond();
  SetInputs(17, 0x0002);
  Read(17);
  NextSecond();
  SetInputs(17, 0x0003);
  EXPECT_FALSE(ReadInputWatchBit(slot, 1, false, ok));  // on now, but was off once
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ReadInputWatchBit(slot, 2, false, ok));
  ResetInputWatchLatch(slot, 1);
  EXPECT_TRUE(ReadInputWatchBit(slot, 1, false, ok));
}

TEST_F(InputCacheTest, OnlyOrdinaryReadsOfTheWatchedCardFeedAWatch) {
  int one = 0, two = 0;
  AddInputWatch(1, one);
  AddInputWatch(2, two);
  EXPECT_EQ(two, 2);
  SetInputs(1, 0x0008);
  SetInputs(2, 0x0004);
  Read(1, 5);  // a timed read feeds nothing
  EXPECT_EQ(CopyInputWatch(one).OnLatch, 0u);
  EXPECT_EQ(CopyInputWatch(one).OffLatch, ~0u);
  Read(1);
  Read(2);
  EXPECT_EQ(CopyInputWatch(one).OnLatch, 0x0008u);
  EXPECT_EQ(CopyInputWatch(one).OffLatch, 0x0008u);
  EXPECT_EQ(CopyInputWatch(two).OnLatch, 0x0004u);
  // Answered from the cache: nothing new is merged, and the watch's latch still counts.
  std::uint32_t bits = 0;
  bool ok = false;
  SetInputs(1, 0);
  ReadInputWatch(one, true, bits, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(bits, 0x0008u);
  // A watch on a card that is not configured reads nothing.
  int silent = 0;
  AddInputWatch(3, silent);
  bits = 7;
  EXPECT_FALSE(ReadInputWatchBit(silent, 1, true, ok));
  EXPECT_FALSE(ok);
  ReadInputWatch(silent, true, bits, ok);
  EXPECT_EQ(bits, 7u);
  // Slots that were never handed out read nothing either.
  ReadInputWatch(4, true, bits, ok);
  EXPECT_FALSE(ok);
  ReadInputWatch(0, true, bits, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Frames(), 3u);
}

TEST_F(InputCacheTest, FiftyFirstWatchTakesOverTheLast) {
  int slot = 0;
  for (int i = 1; i <= 50; ++i) {
    AddInputWatch(1, slot);
    EXPECT_EQ(slot, i);
  }
  SetInputs(1, 0x0001);
  Read(1);
  EXPECT_EQ(CopyInputWatch(50).OnLatch, 0x0001u);
  AddInputWatch(17, slot);
  EXPECT_EQ(slot, 50);
  EXPECT_EQ(InputWatchesRegistered(), 50);
  const InputWatch taken = CopyInputWatch(50);
  EXPECT_EQ(taken.Address, 17);
  EXPECT_EQ(taken.OnLatch, 0u);
  EXPECT_EQ(taken.OffLatch, ~0u);
  EXPECT_EQ(CopyInputWatch(49).Address, 1);
}

}  // namespace
