/*
 * Checks the card-family rules on a simulated MCU line: which addresses each family accepts on an
 * open port, the output, input, analog and counter limits per card kind, the wait after each send,
 * the tables InitMcuCom sets up, and how it limits its two time settings. PacingTest wraps one
 * echoed Micro card command so that the tick of its reply shows the per-card send delay, and
 * NoPacingTest turns that delay off through the file. The last test runs every family from six
 * threads on one line and checks that each reply matches its own request.
 */
#include "mcu/card_families.h"

#include "mcu/mcu_command.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu_line_fixture.h"

#include <thread>

namespace {

using zov::test::McuLineTest;
using zov::test::SimReply;
using zov::test::SimRequest;

using zov::test::kMcuTestPort;

class CardFamiliesTest : public McuLineTest {};

TEST_F(CardFamiliesTest, McuAddressesFollowTheConfiguredCards) {
  bool ok;
  // With the fixture's cards, 0, 1, 2 and 17 pass. 3 and 16 fall between configured cards, 18 and
  // 33 lie above them and -1 lies below.
  for (int address : {0, 1, 2, 17}) EXPECT_TRUE(CheckMcuAddress(kMcuTestPort, address, ok)) << address;
  for (int address : {-1, 3, 16, 18, 33}) EXPECT_FALSE(CheckMcuAddress(kMcuTestPort, address, ok)) << address;
  // A failed check leaves ok false.
  EXPECT_FALSE(ok);
  // Switching a card off in McuActive makes its address fail even though the card is configured.
  McuActive[2] = false;
  EXPECT_FALSE(CheckMcuAddress(kMcuTestPort, 2, ok));
  EXPECT_FALSE(CheckMcuAddress(4, 1, ok));   // never opened
  EXPECT_FALSE(CheckMcuAddress(11, 1, ok));  // no such port
}

TEST_F(CardFamiliesTest, FamilyAddressRanges) {
  bool ok;
  // Each family has its own window: Mcu34 takes 33..39, Mv 40..80 and Mcu5 0..1. After
  // CloseComPort, none of them passes.
  EXPECT_TRUE(CheckMcu34Address(kMcuTestPort, 33, ok) && CheckMcu34Address(kMcuTestPort, 39, ok));
  EXPECT_FALSE(CheckMcu34Address(kMcuTestPort, 32, ok) || CheckMcu34Address(kMcuTestPort, 40, ok));
  EXPECT_TRUE(CheckMvAddress(kMcuTestPort, 40, ok) && CheckMvAddress(kMcuTestPort, 80, ok));
  EXPECT_FALSE(CheckMvAddress(kMcuTestPort, 39, ok) || CheckMvAddress(kMcuTestPort, 81, ok));
  EXPECT_TRUE(CheckMcu5Address(kMcuTestPort, 0, ok) && CheckMcu5Address(kMcuTestPort, 1, ok));
  EXPECT_FALSE(CheckMcu5Address(kMcuTestPort, 2, ok));
  CloseComPort(kMcuTestPort);
  EXPECT_FALSE(CheckMvAddress(kMcuTestPort, 40, ok) || CheckMcu34Address(kMcuTestPort, 33, ok) || CheckMcu5Address(kMcuTestPort, 0, ok));
}

TEST_F(CardFamiliesTest, ArgumentChecksDependOnTheCardKind) {
  bool ok;
  // Address 17 takes outputs up to 12 and inputs up to 32. Address 1 takes outputs 1..25 and
  // inputs up to 16. Analog channels are 1..8 whatever the card.
  EXPECT_FALSE(CheckOutputNumber(17, 13, ok));
  EXPECT_TRUE(CheckOutputNumber(17, 12, ok));
  EXPECT_TRUE(CheckOutputNumber(1, 25, ok));
  EXPECT_FALSE(CheckOutputNumber(1, 26, ok) || CheckOutputNumber(1, 0, ok));
  // Above the configured MCU cards an address counts as an MCU2 card.
  EXPECT_FALSE(CheckOutputNumber(3, 13, ok));
  EXPECT_TRUE(CheckInputNumber(17, 32, ok) && CheckInputNumber(1, 16, ok));
  EXPECT_FALSE(CheckInputNumber(1, 17, ok) || CheckInputNumber(17, 33, ok));
  EXPECT_TRUE(CheckAnalogChannel(1, ok) && CheckAnalogChannel(8, ok));
  EXPECT_FALSE(CheckAnalogChannel(0, ok) || CheckAnalogChannel(9, ok));

  // Pump counters on address 1 run to 7, and plain counters there take 1 to 10. On 17, plain
  // counters start at 5, and timer mode there allows 5 but not 7. Timer mode on address 1 always
  // fails.
  const struct {
    int address, number;
    bool pump, timerMode, ok;
  } counters[] = {{1, 7, true, false, true},   {1, 8, true, false, false}, {1, 1, false, false, true},
                  {1, 10, false, false, true}, {17, 4, false, false, false}, {17, 5, false, false, true},
                  {17, 5, false, true, true},  {17, 7, false, true, false}, {1, 5, false, true, false}};
  for (const auto& c : counters)
    EXPECT_EQ(CheckPumpCounterNumber(c.address, c.number, c.pump, ok, c.timerMode), c.ok)
        << c.address << " " << c.number << " " << c.pump << " " << c.timerMode;
}

// The wait depends on both family and command code, and it does not grow steadily: Mcu34 gives 0
// at 48, 20 from 49 to 60, then 200, 450 and 400 for 80, 85 and 91.
TEST_F(CardFamiliesTest, WaitAfterSendingPerFamilyAndCommand) {
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu, 0), 0);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu34, 48), 0);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu34, 49), 20);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu34, 60), 20);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu34, 80), 200);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu34, 85), 450);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu34, 91), 400);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mv, 124), 20);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu5, 112), 20);
  EXPECT_EQ(McuWaitAfterSendMs(McuFamily::Mcu5, 113), 0);
}

TEST_F(CardFamiliesTest, StartStateOfTheTables) {
  // Values set before InitMcuCom are overwritten: the firmware date goes back to unread and
  // McuAnswered[5] back to true.
  McuAnswered[5] = false;
  McuFirmwareDate[5] = 20040119;
  InitMcuCom();
  EXPECT_EQ(McuFirmwareDate[5].load(), kFirmwareDateUnread);
  EXPECT_FALSE(McuAnswered[0]);
  // Addresses 1 to 39 start as answered; 0 and the range from 40 up do not.
  EXPECT_TRUE(McuAnswered[1] && McuAnswered[5] && McuAnswered[39]);
  EXPECT_FALSE(McuAnswered[40] || McuAnswered[79]);
  EXPECT_FALSE(McuLoadStatsOn);
  EXPECT_EQ(McuSec.load(), 1);
  EXPECT_EQ(Mcu3SendDelay.load(), 1);
}

// The two settings count whole seconds below a minute; a value outside is limited, and
// the runtime-error file says so once per setting and start.
TEST_F(CardFamiliesTest, TimeSettingsOutsideAMinuteAreLimitedWithALine) {
  // Out-of-range values are clamped to 0 or 59 and logged. "x" is not a number, so the start value
  // 1 stays and no line is written.
  const struct {
    const char* stored;  // [Program] MCUSec and MCU3SendDelay
    int seconds;
    const char* line;  // expected in the runtime-error file; empty: no line
  } cases[] = {{"75", 59, "MCUCom;[Program] MCUSec=75 is outside 0..59 seconds; 59 is used"},
               {"-3", 0, "MCUCom;[Program] MCUSec=-3 is outside 0..59 seconds; 0 is used"},
               {"59", 59, ""},
               {"0", 0, ""},
               {"x", 1, ""}};
  const QString errors = QStringLiteral("Error/RuntimeError2024.txt");
  // Each case writes both keys with the same text and empties the error file, so the lines found
  // belong to this one InitMcuCom.
  for (const auto& c : cases) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), QByteArray("[Program]\r\nMCUSec=") + c.stored +
                                                          "\r\nMCU3SendDelay=" + c.stored + "\r\n");
    tree_.WriteFile(errors, QByteArray());
    InitMcuCom();
    EXPECT_EQ(McuSec.load(), c.seconds) << c.stored;
    EXPECT_EQ(Mcu3SendDelay.load(), c.seconds) << c.stored;
    const QByteArray written = tree_.ReadFile(errors);
    if (*c.line) {
      EXPECT_EQ(written.count(c.line), 1) << written.constData();
      EXPECT_EQ(written.count("MCU3SendDelay="), 1) << written.constData();
      // Two lines in all: the MCUSec line counted above and one for MCU3SendDelay.
      EXPECT_EQ(written.count("\r\n"), 2) << written.constData();
    } else {
      EXPECT_TRUE(written.isEmpty()) << c.stored << ": " << written.constData();
    }
  }
}

// A Micro card command that notes the tick at which its reply was in.
class PacingTest : public McuLineTest {
 protected:
  explicit PacingTest(const QByteArray& varfil = QByteArray()) : McuLineTest(varfil) {
    // Command 49 is answered with its own data, so every Run succeeds.
    Sim().OnCommand(49, [](const SimRequest& r) { return SimReply::With(r.data); });
  }
  // Returns the tick at which the decoder saw the reply, taken from zov::TickMs.
  std::int64_t Run(int address) {
    McuCommand c;
    c.family = McuFamily::Mcu34;
    c.code = 49;
    c.name = QStringLiteral("MCU3Counters");
    c.data = QByteArray(1, '\x01');
    std::int64_t tick = -1;
    c.decode = [&tick](const McuReply&) { tick = zov::TickMs(); };
    bool ok = false;
    RunMcuCommand(QStringLiteral("Heat"), kMcuTestPort, address, c, ok);
    EXPECT_TRUE(ok);
    return tick;
  }
};

TEST_F(PacingTest, NextRequestToTheSameCardWaitsTheSendDelay) {
  Run(33);
  const std::int64_t firstEnd = zov::TickMs();
  // Another card is not held up; each request waits 20 ms before its reply is read.
  EXPECT_EQ(Run(34) - firstEnd, 20);
  // The second request to 33 waits the 1 s start value of Mcu3SendDelay, measured from the end of
  // the first exchange with 33, and then the 20 ms before its read: 1000 + 20. The exchange with
  // 34 that ran in between does not change this.
  EXPECT_EQ(Run(33) - firstEnd, 1000 + 20);
}

class NoPacingTest : public PacingTest {
 protected:
  // Sets a zero send delay and an MCUSec of 75, which InitMcuCom limits.
  NoPacingTest() : PacingTest("[Program]\r\nMCU3SendDelay=0\r\nMCUSec=75\r\n") {}
};

TEST_F(NoPacingTest, ZeroDelayMeansNoPacing) {
  EXPECT_EQ(McuSec.load(), 59);  // whole seconds below a minute
  Run(33);
  const std::int64_t firstEnd = zov::TickMs();
  // With no delay, a repeat to 33 costs only the 20 ms after sending.
  EXPECT_EQ(Run(33) - firstEnd, 20);
}

TEST(WaitUntilTimeTest, WaitsInStepsAndAtMostTenSeconds) {
  zov::ManualClock clock;
  zov::SetClock(&clock);
  // Waits to an absolute tick. 250 is reached; an earlier tick costs nothing; a far tick stops 10
  // 000 ms after the call.
  WaitUntilTime(250);
  EXPECT_EQ(zov::TickMs(), 250);
  WaitUntilTime(100);  // already past
  EXPECT_EQ(zov::TickMs(), 250);
  WaitUntilTime(60'000);
  EXPECT_EQ(zov::TickMs(), 250 + 10'000);
  zov::SetClock(nullptr);
}

// Threads of every family share one line: each exchange stays whole and nothing deadlocks.
TEST_F(NoPacingTest, FamiliesShareOneLine) {
  // Adds echo handlers for the other three families' commands; 49 is already echoed by PacingTest.
  Sim().OnCommand(0, [](const SimRequest& r) { return SimReply::With(r.data); });
  Sim().OnCommand(120, [](const SimRequest& r) { return SimReply::With(r.data); });
  Sim().OnCommand(116, [](const SimRequest& r) { return SimReply::With(r.data); });
  struct Plan {
    McuFamily family;
    std::uint8_t code;
    int address;
  };
  const Plan plans[] = {{McuFamily::Mcu, 0, 1},      {McuFamily::Mcu, 0, 17},  {McuFamily::Mcu34, 49, 33},
                        {McuFamily::Mcu34, 49, 34}, {McuFamily::Mv, 120, 40}, {McuFamily::Mcu5, 116, 1}};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (const Plan& plan : plans)
    threads.emplace_back([&failures, plan] {
      for (int i = 0; i < 15; ++i) {
        McuCommand c;
        c.family = plan.family;
        c.code = plan.code;
        c.name = QStringLiteral("Any");
        c.data = QByteArray(1, static_cast<char>(i));
        // A reply passes only if its byte 3 carries this loop's i, so a reply that went to the
        // wrong thread fails.
        c.echoesOk = [i](const McuReply& r) { return r.Byte(3) == i; };
        bool ok = false;
        RunMcuCommand(QStringLiteral("T"), kMcuTestPort, plan.address, c, ok);
        if (!ok) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  const LoadRec stats = CopyLoadStatistics();
  // Each of the 6 × 15 = 90 exchanges is counted once, as a wait or as vacant, and none is counted
  // as an error.
  EXPECT_EQ(stats.WaitCount + stats.VacantCount, 6 * 15);
  EXPECT_EQ(stats.ErrorCount, 0);
}

}  // namespace
