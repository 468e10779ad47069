// The byte time-out as tests shorten it: the guard's value is the one every byte waits,
// the program's own comes back after it, and a reply's deadline keeps its rule (the last
// read begins while a whole byte time-out is left) with either.
#include "mcu/serial_line.h"
#include "mcu/serial_port.h"

#include "platform/clock.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>

namespace byte_time_out_test {

using zov::test::ShortByteTimeOut;

TEST(ByteTimeOutTest, TheGuardShortensAndRestoresAndNeverLengthens) {
  EXPECT_EQ(ComByteTimeOutMs(), kComByteTimeOutMs);
  {
    const ShortByteTimeOut outer(40);
    EXPECT_EQ(ComByteTimeOutMs(), 40u);
    {
      const ShortByteTimeOut inner(5);
      EXPECT_EQ(ComByteTimeOutMs(), 5u);
    }
    EXPECT_EQ(ComByteTimeOutMs(), 40u);
    {
      // Longer than the program's, or no time at all, is the program's.
      const ShortByteTimeOut longer(5000);
      EXPECT_EQ(ComByteTimeOutMs(), kComByteTimeOutMs);
      const ShortByteTimeOut none(0);
      EXPECT_EQ(ComByteTimeOutMs(), kComByteTimeOutMs);
    }
    EXPECT_EQ(ComByteTimeOutMs(), 40u);
  }
  EXPECT_EQ(ComByteTimeOutMs(), kComByteTimeOutMs);
}

// On the manual clock: a deadline of 1 s lets reads begin up to 1 s less the time-out
// in force when it was taken.
TEST(ByteTimeOutTest, AReplysDeadlineLeavesRoomForOneByteTimeOut) {
  zov::ManualClock clock;
  zov::SetClock(&clock);
  struct Case {
    std::int64_t byteTimeOut;
    std::int64_t lastReadStart;
  };
  for (const Case c : {Case{0, 1000 - std::int64_t{kComByteTimeOutMs}}, Case{40, 960}, Case{5, 995}}) {
    SCOPED_TRACE(c.byteTimeOut);
    const ShortByteTimeOut guard(c.byteTimeOut);
    const ReplyDeadline deadline(1000);
    clock.Advance(c.lastReadStart);
    EXPECT_FALSE(deadline.Passed());
    clock.Advance(1);
    EXPECT_TRUE(deadline.Passed());
  }
  zov::SetClock(nullptr);
}

// A silent device: the read waits the shortened time-out (not less) and fails.
TEST(ByteTimeOutTest, ASilentLineIsGivenUpAfterTheShortenedTimeOut) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  zov::test::FakeModemLines lines;
  zov::SetModemLines(&lines);
  zov::test::PtyPair pty;
  pty.AssignToPort(3);
  bool opened = false;
  OpenWinCom(3, opened);
  EXPECT_TRUE(opened);
  {
    const ShortByteTimeOut guard(30);
    std::uint8_t value = 0x55;
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    ReadWinComByte(3, value, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, 0x55);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
    // A byte that is there is read as ever.
    EXPECT_TRUE(pty.Write(QByteArray(1, '\x42')));
    ReadWinComByte(3, value, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 0x42);
  }
  CloseWinCom(3);
  zov::SetModemLines(nullptr);
}

}  // namespace byte_time_out_test
