/*
 * Runs each MCU5 command function against a simulated MCU5 card on the test line. It checks the
 * request the function puts on the wire, how it decodes the reply and what it returns in ok.
 * CheckCommandCase drives the table cases and hands each case lambda the fixture and a flag saying
 * whether the reply was decoded. The lambdas preset their outputs to 0xEE, so an undecoded run can
 * be shown to leave them untouched. Separate tests cover invalid clock bytes, the loss of seconds
 * when setting the clock, the timing of two commands in a row, and an address the MCU5 commands
 * refuse.
 */
#include "mcu/mcu5_commands.h"

#include "tests/mcu/mv_command_case.h"
#include "tests/support/sim_mcu5_card.h"

namespace {

using zov::test::Bytes;
using zov::test::CommandCase;
using zov::test::kCaseTag;
using zov::test::kMcuTestPort;
using zov::test::kMcuTestStart;

class Mcu5Test : public zov::test::McuLineTest {
 public:
  // The card is built on the fixture's simulated line, so each test gets its own MCU5 card state.
  zov::test::SimMcu5Card card_{Sim()};
};

using Mcu5Case = CommandCase<Mcu5Test>;

class Mcu5CommandTest : public Mcu5Test, public ::testing::WithParamInterface<Mcu5Case> {};

TEST_P(Mcu5CommandTest, RequestRepliesAndResults) { CheckCommandCase<Mcu5Test>(*this, Sim(), GetParam()); }

// Each case gives a name, the address, the command code and the data bytes the request must carry.
// Words go out high byte first: 0x0102 as 0x01, 0x02, 300 as 0x01, 0x2C and 500 as 0x01, 0xF4.
const Mcu5Case kMcu5Cases[] = {
    {"MCU5SystemControlAndStatus2", 1, 112, Bytes({0x01, 0x02}), "MCU5SystemControlAndStatus2",
     [](Mcu5Test&, bool decoded) {
       std::array<std::uint8_t, 17> status;
       status.fill(0xEE);
       bool ok = false;
       MCU5SystemControlAndStatus2(kCaseTag, kMcuTestPort, 1, 0x0102, status, ok);
       std::array<std::uint8_t, 17> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xFF};
       // Without a decoded reply the buffer must come back exactly as it went in.
       if (!decoded) expected.fill(0xEE);
       EXPECT_EQ(status, expected);
       return ok;
     }},
    {"MCU5SettUtgangsTid", 0, 113, Bytes({1, 2, 0x01, 0x2C}), "MCU5SettUtgangsTid",
     [](Mcu5Test& t, bool decoded) {
       bool ok = false;
       MCU5SettUtgangsTid(kCaseTag, kMcuTestPort, 0, 1, 2, 300, ok);
       if (decoded) {
         // The card stores the setting under the output number, the second argument after the
         // address: output 2 holds the pair (1, 300).
         EXPECT_EQ(t.card_.State().outputs.at(2), (std::pair<int, int>{1, 300}));
       }
       return ok;
     }},
    {"MCU5GetDateTime", 1, 114, {}, "MCU5GetDateTime",
     [](Mcu5Test&, bool decoded) {
       QDateTime clock(QDate(1999, 9, 9), QTime(9, 9));
       bool ok = false;
       MCU5GetDateTime(kCaseTag, kMcuTestPort, 1, clock, ok);
       EXPECT_EQ(clock, decoded ? QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2)) : QDateTime(QDate(1999, 9, 9), QTime(9, 9)));
       return ok;
     }},
    // To the minute: no seconds on the wire.
    {"MCU5SetDateTime", 1, 115, Bytes({24, 2, 29, 10, 15}), "MCU5SetDateTime",
     [](Mcu5Test&, bool) {
       bool ok = false;
       // The 42 seconds are dropped; the expected data is the year as 24, then month, day, hour
       // and minute.
       MCU5SetDateTime(kCaseTag, kMcuTestPort, 1, QDateTime(QDate(2024, 2, 29), QTime(10, 15, 42)), ok);
       return ok;
     }},
    {"MCU5WatchDog", 1, 116, Bytes({3}), "MCU5WatchDog",
     [](Mcu5Test&, bool decoded) {
       std::uint32_t l3 = 0xEEEEEEEE, l7 = 0xEEEEEEEE;
       std::uint8_t b11 = 0xEE;
       bool ok = false;
       MCU5WatchDog(kCaseTag, kMcuTestPort, 1, 3, l3, l7, b11, ok);
       EXPECT_EQ(l3, decoded ? 0x00010203u : 0xEEEEEEEE);
       EXPECT_EQ(l7, decoded ? 600u : 0xEEEEEEEE);
       EXPECT_EQ(b11, decoded ? 1 : 0xEE);
       return ok;
     }},
    {"MCU5GetTemperatureSetTreshold", 1, 119, Bytes({1, 0x01, 0xF4}), "MCU5GetTemperatureSetTreshold",
     [](Mcu5Test&, bool decoded) {
       std::uint8_t b3 = 0xEE;
       std::uint16_t w4 = 0xEEEE, w6 = 0xEEEE;
       bool ok = false;
       // The arguments 1 and 500 go out as the data bytes 1, 0x01, 0xF4, and 500 also comes back
       // in w6.
       MCU5GetTemperatureSetTreshold(kCaseTag, kMcuTestPort, 1, 1, 500, b3, w4, w6, ok);
       EXPECT_EQ(b3, decoded ? 1 : 0xEE);
       EXPECT_EQ(w4, decoded ? 235 : 0xEEEE);
       EXPECT_EQ(w6, decoded ? 500 : 0xEEEE);
       return ok;
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, Mcu5CommandTest, ::testing::ValuesIn(kMcu5Cases),
                         zov::test::CommandCaseName<Mcu5Test>);

struct ClockBytes {
  const char* name;
  std::array<std::uint8_t, 6> clock;
};

class Mcu5InvalidClockTest : public Mcu5Test, public ::testing::WithParamInterface<ClockBytes> {};

// The card holds a clock with one field out of range. The command must fail and book an error. It
// must also put the current time in clock, rather than keep the old value or decode the bad one.
TEST_P(Mcu5InvalidClockTest, GivesNowAndFails) {
  card_.Edit([](zov::test::SimMcu5State& s) { s.clock = GetParam().clock; });
  // Moves the test clock on, so the result can be told apart from the start time.
  clock_.Advance(5000);
  QDateTime clock(QDate(1999, 9, 9), QTime(9, 9));
  bool ok = true;
  MCU5GetDateTime(kCaseTag, kMcuTestPort, 1, clock, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(clock, zov::Now());
  EXPECT_GT(clock, kMcuTestStart.addSecs(5));
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("1:Case.MCU5GetDateTime"));
}

// Each set is year, month, day, hour, minute and second, with exactly one field out of range.
INSTANTIATE_TEST_SUITE_P(
    Clocks, Mcu5InvalidClockTest,
    ::testing::Values(ClockBytes{"Month13", {24, 13, 1, 10, 0, 0}}, ClockBytes{"February30", {24, 2, 30, 10, 0, 0}},
                      ClockBytes{"Hour24", {24, 1, 31, 24, 0, 0}}, ClockBytes{"Second60", {24, 1, 31, 10, 0, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

// 23:59:58 reads back as 23:59 on the same day: seconds are cut, not rounded up into the next
// year.
TEST_F(Mcu5Test, ClockSetToTheMinuteReadsBack) {
  bool ok = false;
  MCU5SetDateTime(kCaseTag, kMcuTestPort, 0, QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58)), ok);
  ASSERT_TRUE(ok);
  QDateTime clock;
  MCU5GetDateTime(kCaseTag, kMcuTestPort, 0, clock, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(clock, QDateTime(QDate(2031, 12, 31), QTime(23, 59)));
}

// The setting command leaves the test tick where it was, while the later watchdog read accounts
// for all 20 ms that pass.
TEST_F(Mcu5Test, OutputTimerIsReadWithoutWaiting) {
  bool ok = false;
  const std::int64_t before = zov::TickMs();
  MCU5SettUtgangsTid(kCaseTag, kMcuTestPort, 1, 1, 1, 10, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(zov::TickMs() - before, 0);
  std::uint32_t l3 = 0, l7 = 0;
  std::uint8_t b11 = 0;
  MCU5WatchDog(kCaseTag, kMcuTestPort, 1, 0, l3, l7, b11, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(zov::TickMs() - before, 20);
}

// Address 2 fails before anything is sent, so the card sees no request.
TEST_F(Mcu5Test, OnlyAddressesZeroAndOne) {
  std::uint32_t l3 = 0, l7 = 0;
  std::uint8_t b11 = 0;
  bool ok = true;
  MCU5WatchDog(kCaseTag, kMcuTestPort, 2, 0, l3, l7, b11, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Sim().WaitForRequests(1, 300));
}

}  // namespace
