/*
 * Tests RunMcuCommand, which runs one McuCommand on the simulated line. It checks the address and
 * arguments, sends the request, tests the reply's length and its address, command and selector
 * echoes, decodes the reply, and books the outcome in the load statistics and the trace. Hooks on
 * McuCommand change this path. adjustReply edits the payload before the tests, decodeAnyReply
 * decodes even a failed reply, beforeEnd runs with the result while the line and card locks are
 * held, and endAddress keeps the card reserved and books under another address. The last test
 * covers McuReply's one-based positions and the Append helpers.
 */
#include "mcu/mcu_command.h"

#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu_line_fixture.h"

#include <stdexcept>

namespace {

using zov::test::Bytes;
using zov::test::McuLineTest;
using zov::test::SimFaultKind;
using zov::test::SimReply;
using zov::test::SimRequest;

using zov::test::kMcuTestPort;

// A status-like read: code 0 with a selector, a reply of at least 5 bytes echoing it.
McuCommand StatusRead(int* decoded) {
  // Reply positions count from one: address, command, then data. Byte 3 is therefore the echoed
  // selector and byte 4 the value. With the check byte, a two-byte data reply is 5 long; for
  // example, 0x01, 0x2A decodes to 42.
  McuCommand c;
  c.code = 0;
  c.data = Bytes({0x01});
  c.name = QStringLiteral("LesStatus");
  c.lengthOk = ReplyLengthAtLeast(5);
  c.echoesOk = [](const McuReply& r) { return r.Byte(3) == 1; };
  c.decode = [decoded](const McuReply& r) { *decoded = r.Byte(4); };
  return c;
}

class McuCommandTest : public McuLineTest {
 protected:
  McuCommandTest() { Sim(); }
  // True when no request reaches the card within the wait, which shows that a check failed before
  // sending.
  bool NoTraffic() { return !Sim().WaitForRequests(1, 300); }
};

TEST_F(McuCommandTest, SuccessDecodesInsideTheTransaction) {
  Sim().Reply(0, Bytes({0x01, 0x2A}));
  int decoded = -1;
  bool ok = false;
  // Done means ok is set and decode has already run by the time the call returns.
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 1, StatusRead(&decoded), ok), McuCommandResult::Done);
  EXPECT_TRUE(ok);
  EXPECT_EQ(decoded, 0x2A);
  // The trace holds the time stamp, the tag with the elapsed time, the sent frame marked with @
  // and the reply marked with #, one hex character at a time.
  EXPECT_EQ(TraceBody(), "![31.01.2024 10:15:02]![MCUIO-0ms]@[STX]@0@1@0@0@0@1@0@0@[ETX]"
                         "#[STX]#0#1#0#0#0#1#2#A#2#A#[ETX]\r\n");
  const LoadRec stats = CopyLoadStatistics();
  // A success books one vacant count and no error.
  EXPECT_EQ(stats.VacantCount, 1);
  EXPECT_EQ(stats.ErrorCount, 0);
}

TEST_F(McuCommandTest, FailedCheckMakesNoTrafficAndBooksNothing) {
  int decoded = -1;
  bool ok = true;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 3, StatusRead(&decoded), ok),
            McuCommandResult::CheckFailed);  // only two MCU cards
  EXPECT_FALSE(ok);
  // A failing argumentsOk stops the command the same way a bad address does.
  McuCommand withArguments = StatusRead(&decoded);
  withArguments.argumentsOk = [] { return false; };
  ok = true;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 1, withArguments, ok), McuCommandResult::CheckFailed);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(NoTraffic());
  EXPECT_TRUE(TraceBody().isEmpty());
  const LoadRec stats = CopyLoadStatistics();
  // A failed check books nothing at all, not even an error.
  EXPECT_EQ(stats.VacantCount + stats.WaitCount + stats.ErrorCount, 0);
  EXPECT_EQ(decoded, -1);
}

struct ReplyTestCase {
  const char* name;
  SimReply reply;
  McuCommandResult result;
};

class McuCommandReplyTest : public McuCommandTest, public ::testing::WithParamInterface<ReplyTestCase> {};

// Each reply fails a different test. Whatever the result, ok is false and decode never runs. One
// error is booked as address:tag.name, and the trace line ends in [Error].
TEST_P(McuCommandReplyTest, TestsRunInOrderAndFailuresAreBooked) {
  const ReplyTestCase& c = GetParam();
  Sim().OnCommand(0, [&c](const SimRequest&) { return c.reply; });
  int decoded = -1;
  bool ok = true;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 1, StatusRead(&decoded), ok), c.result);
  EXPECT_FALSE(ok);
  EXPECT_EQ(decoded, -1);
  const LoadRec stats = CopyLoadStatistics();
  EXPECT_EQ(stats.ErrorCount, 1);
  EXPECT_EQ(stats.ErrorList, QStringLiteral("1:MCUIO.LesStatus"));
  EXPECT_TRUE(TraceBody().endsWith("![Error]\r\n"));
}

// Replies with data, and overrides the echoed address or command only where a value is given.
SimReply Echoing(QByteArray data, std::optional<std::uint8_t> address, std::optional<std::uint8_t> command) {
  SimReply r = SimReply::With(std::move(data));
  r.address = address;
  r.command = command;
  return r;
}

// Each reply has one thing wrong; for example, OtherSelector has the right length and echoes, but
// byte 3 is 2 instead of 1. AlwaysAsksAgain carries no data, so its length of 3 fails before its
// command echo 255 is tested.
INSTANTIATE_TEST_SUITE_P(
    Cases, McuCommandReplyTest,
    ::testing::Values(
        ReplyTestCase{"Short", SimReply::With(Bytes({0x01})), McuCommandResult::LengthWrong},
        ReplyTestCase{"OtherAddress", Echoing(Bytes({0x01, 0x00}), 2, {}), McuCommandResult::AddressEchoWrong},
        ReplyTestCase{"OtherCommand", Echoing(Bytes({0x01, 0x00}), {}, 9), McuCommandResult::CommandEchoWrong},
        // A card that asks for every frame again gets one resend, then the command fails.
        ReplyTestCase{"AlwaysAsksAgain", Echoing(QByteArray(), {}, 255), McuCommandResult::LengthWrong},
        ReplyTestCase{"OtherSelector", SimReply::With(Bytes({0x02, 0x00})), McuCommandResult::EchoWrong},
        ReplyTestCase{"Silent", SimReply::Silent(), McuCommandResult::NoValidReply}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(McuCommandTest, CardThatAlwaysAsksAgainGetsOneResend) {
  // This reply is long enough (three data bytes, length 6), so the command echo 255 is what fails
  // after the single resend.
  Sim().OnCommand(0, [](const SimRequest&) { return Echoing(Bytes({0x01, 0x00, 0x00}), {}, 255); });
  int decoded = -1;
  bool ok = true;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 1, StatusRead(&decoded), ok),
            McuCommandResult::CommandEchoWrong);
  // Exactly two requests reach the card, and the resend repeats command 0.
  ASSERT_TRUE(Sim().WaitForRequests(2, 2000));
  EXPECT_FALSE(Sim().WaitForRequests(3, 300));
  EXPECT_EQ(Sim().Requests()[1].command, 0);
}

TEST_F(McuCommandTest, CommandEchoCanComeBeforeTheLength) {
  // The reply is wrong twice over: command echo 53 for code 52, and a length of 5 against the 3
  // required. The flag decides which failure is reported.
  Sim().OnCommand(52, [](const SimRequest&) { return Echoing(Bytes({0x01, 0x02}), {}, 53); });
  McuCommand c;
  c.family = McuFamily::Mcu34;
  c.code = 52;
  c.name = QStringLiteral("MCU3WriteEEProm");
  c.lengthOk = ReplyLengthIs(3);
  c.commandEchoFirst = true;
  bool ok = true;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("Tag"), kMcuTestPort, 33, c, ok), McuCommandResult::CommandEchoWrong);
  c.commandEchoFirst = false;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("Tag"), kMcuTestPort, 33, c, ok), McuCommandResult::LengthWrong);
  // Both failures share address and name, and the list holds the entry once.
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("33:Tag.MCU3WriteEEProm"));
}

TEST_F(McuCommandTest, ReplyAdjustedBeforeTestsAndDecodedWhenAsked) {
  // An older card leaves out the selector echo; the command puts it in before testing.
  Sim().Reply(0, Bytes({0x2A}));
  int decoded = -1;
  McuCommand c = StatusRead(&decoded);
  // Payload index 2 is reply position 3, so the inserted 0x01 brings the length to 5 and makes the
  // selector echo pass.
  c.adjustReply = [](QByteArray& payload) { payload.insert(2, '\x01'); };
  bool ok = false;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 1, c, ok), McuCommandResult::Done);
  EXPECT_EQ(decoded, 0x2A);

  // Some commands copy a reply that failed its echoes, too.
  Sim().Reply(31, Bytes({0x00, 0x09, 0x55}));
  QByteArray copied;
  McuCommand flash;
  flash.code = 31;
  flash.name = QStringLiteral("LesFlashData");
  flash.data = Bytes({0x00, 0x07});
  // The card answers 9 in the word at position 3, so the echo test fails with EchoWrong, yet
  // decode still copies from position 5.
  flash.echoesOk = [](const McuReply& r) { return r.Word(3) == 7; };
  flash.decodeAnyReply = true;
  flash.decode = [&copied](const McuReply& r) { copied = r.Bytes(5, 32); };
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 1, flash, ok), McuCommandResult::EchoWrong);
  EXPECT_EQ(copied.left(1), Bytes({0x55}));  // then the check byte: the reply ends there
}

TEST_F(McuCommandTest, BeforeEndRunsUnderTheLocksWithTheResult) {
  Sim().Reply(3, Bytes({0x05, 0x01}));
  std::vector<bool> seen;
  McuCommand c;
  c.code = 3;
  c.name = QStringLiteral("SettUtgang");
  c.data = Bytes({0x05, 0x01});
  c.lengthOk = ReplyLengthIs(5);
  // Records the result, then whether each lock could be taken. A lock taken here is given back at
  // once, so the command's own release is not disturbed.
  c.beforeEnd = [&seen](bool ok) {
    seen.push_back(ok);
    // Still inside: the line and the card's MCU2 lock are held.
    const bool lineFree = ComLineStates[kMcuTestPort].LineLock.try_lock();
    if (lineFree) ComLineStates[kMcuTestPort].LineLock.unlock();
    const bool cardFree = Mcu2AddressLocks[17].try_lock();
    if (cardFree) Mcu2AddressLocks[17].unlock();
    seen.push_back(lineFree);
    seen.push_back(cardFree);
  };
  bool ok = false;
  RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 17, c, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
  // Released afterwards.
  ASSERT_TRUE(Mcu2AddressLocks[17].try_lock());
  Mcu2AddressLocks[17].unlock();
}

TEST_F(McuCommandTest, WaitAfterSendingIsMadeEvenWhenSendingFailed) {
  McuCommand c;
  c.family = McuFamily::Mv;
  c.code = 120;
  c.name = QStringLiteral("TMCAout");
  c.data = QByteArray(kMaxMcuDataBytes + 1, '\0');  // more than a frame can carry
  // Measures the wait on the test tick: 20 ms pass even though nothing went out.
  const std::int64_t before = zov::TickMs();
  bool ok = true;
  EXPECT_EQ(RunMcuCommand(QStringLiteral("MVC"), kMcuTestPort, 41, c, ok), McuCommandResult::SendFailed);
  EXPECT_FALSE(ok);
  EXPECT_EQ(zov::TickMs() - before, 20);
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("41:MVC.TMCAout"));
}

TEST_F(McuCommandTest, EndAddressKeepsTheCardReservedAndBooksUnderIt) {
  Sim().Reply(19, Bytes({}));
  // The empty data gives length 3 against the required 5, and two silences are queued, so the
  // command cannot succeed.
  Sim().QueueFault(SimFaultKind::Silence);
  Sim().QueueFault(SimFaultKind::Silence);
  McuCommand c;
  c.code = 19;
  c.name = QStringLiteral("Skriv485");
  c.data = Bytes({0x01, 'A'});
  c.lengthOk = ReplyLengthIs(5);
  // With endAddress set, the failure is booked under address 0 instead of 17, and the line is
  // freed, but the card lock for 17 stays taken for the caller.
  c.endAddress = 0;
  bool ok = true;
  RunMcuCommand(QStringLiteral("DMIS"), kMcuTestPort, 17, c, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("0:DMIS.Skriv485"));
  ASSERT_TRUE(ComLineStates[kMcuTestPort].LineLock.try_lock());
  ComLineStates[kMcuTestPort].LineLock.unlock();
  // A failing try_lock shows the card lock is still held.
  EXPECT_FALSE(Mcu2AddressLocks[17].try_lock());
  Mcu2AddressLocks[17].unlock();  // the caller's release after its wait
}

TEST_F(McuCommandTest, TransactionEndsWhenDecodingThrows) {
  Sim().Reply(0, Bytes({0x01, 0x2A}));
  McuCommand c;
  c.code = 0;
  c.name = QStringLiteral("LesStatus");
  // A throw from decode must still free both locks and finish the trace line.
  c.decode = [](const McuReply&) { throw std::runtime_error("decode"); };
  bool ok = false;
  EXPECT_THROW(RunMcuCommand(QStringLiteral("MCUIO"), kMcuTestPort, 17, c, ok), std::runtime_error);
  ASSERT_TRUE(ComLineStates[kMcuTestPort].LineLock.try_lock());
  ComLineStates[kMcuTestPort].LineLock.unlock();
  ASSERT_TRUE(Mcu2AddressLocks[17].try_lock());
  Mcu2AddressLocks[17].unlock();
  EXPECT_TRUE(TraceBody().endsWith("\r\n"));
}

TEST(McuReplyTest, PositionsCountFromOne) {
  // Byte 1 is the first byte. Positions past the end give 0, and Bytes clips at the end, so
  // Bytes(5, 10) on six bytes gives two.
  const McuReply reply(Bytes({0x21, 0x0D, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(reply.Length(), 6);
  EXPECT_EQ(reply.Byte(1), 0x21);
  EXPECT_EQ(reply.Word(3), 0x0102);
  EXPECT_EQ(reply.Long(3), 0x01020304u);
  EXPECT_EQ(reply.Byte(7), 0);
  EXPECT_EQ(reply.Bytes(5, 10), Bytes({0x03, 0x04}));
  QByteArray data;
  // AppendMcuByte keeps the low 8 bits of 0x1FF. Words and longs go out high byte first: 16909060
  // is 0x01020304.
  AppendMcuByte(data, 0x1FF);
  AppendMcuWord(data, 0x0102);
  AppendMcuLong(data, 16909060);
  EXPECT_EQ(data, Bytes({0xFF, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04}));
}

}  // namespace
