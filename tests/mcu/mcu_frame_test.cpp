/*
 * Tests the MCU frame layer against a simulated card on a pty. It covers the hex and XOR coding
 * helpers and the byte decoders, the STX/ETX hex frame the PC sends, and the reply rules, under
 * which a request gets at most one repeat request or one resend. It also covers trace lines, load
 * statistics, contact reporting and modem line control. McuFrameTest adds Exchange, which sends
 * and reads under the line lock as a command does, and Frames, which waits for a given number of
 * requests and then checks that no more arrive. Each ReplyCase row queues faults on the simulated
 * card and lists the follow-up frames the PC must send.
 */
#include "mcu/mcu_frame.h"

#include "mcu/mcu_exchange.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/byte_time_out.h"

#include <cstring>

namespace {

using zov::test::ShortByteTimeOut;
using zov::test::Bytes;
using zov::test::McuLineTest;
using zov::test::SimCard;
using zov::test::SimFault;
using zov::test::SimFaultKind;
using zov::test::SimReply;
using zov::test::SimRequest;

using zov::test::kMcuTestPort;

// The XOR of nothing is 0. 0x01 ^ 0x0F = 0x0E, and appending that check byte brings the XOR of the
// whole run back to 0.
TEST(McuFrameCodingTest, HexAndCheck) {
  EXPECT_EQ(EncodeHexDigit(9), '9');
  EXPECT_EQ(EncodeHexDigit(10), 'A');
  EXPECT_EQ(EncodeHexDigit(15), 'F');
  EXPECT_EQ(EncodeHexByte(0x0F), "0F");
  EXPECT_EQ(EncodeHexByte(0xB1), "B1");
  EXPECT_EQ(ComputeXorCheck(QByteArray()), 0);
  EXPECT_EQ(ComputeXorCheck(Bytes({0x01, 0x0F})), 0x0E);
  EXPECT_EQ(ComputeXorCheck(Bytes({0x01, 0x0F, 0x0E})), 0);
}

// Positions are 1-based, so position 2 is 0x22. A read past the end takes 0 for each missing byte:
// two bytes from position 5 give 0x55, then 0x00. The two DecodeMcu3Value cases differ only in bit
// 0x10 of the first byte, and only the sign of the result changes.
TEST(McuFrameCodingTest, Decoders) {
  const QByteArray payload = Bytes({0x11, 0x22, 0x33, 0x44, 0x55});
  EXPECT_EQ(DecodeBigEndian(payload, 2, 2), 0x2233u);
  EXPECT_EQ(DecodeBigEndian(payload, 2, 4), 0x22334455u);
  EXPECT_EQ(DecodeLittleEndian(payload, 2, 2), 0x3322u);
  EXPECT_EQ(DecodeLittleEndian(payload, 1, 3), 0x332211u);
  EXPECT_EQ(DecodeBigEndian(payload, 5, 2), 0x5500u);  // beyond the payload reads as 0
  EXPECT_DOUBLE_EQ(DecodeMcu3Value(0x12, 0x34), -56.4);
  EXPECT_DOUBLE_EQ(DecodeMcu3Value(0x02, 0x34), 56.4);
  EXPECT_EQ(ReverseString(QStringLiteral("1100101")), QStringLiteral("1010011"));
}

class McuFrameTest : public McuLineTest {
 protected:
  // One exchange as a command makes it, under the line lock.
  bool Exchange(std::uint8_t address, std::uint8_t command, const QByteArray& data, QByteArray& reply) {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[kMcuTestPort].LineLock);
    bool sent = false, ok = false;
    SendMcuFrame(kMcuTestPort, address, command, sent, data);
    if (sent) ReadMcuReply(kMcuTestPort, address, reply, ok);
    return ok;
  }
  // Returns every request the simulated card logged, after waiting up to 2000 ms for `expected` of
  // them.
  std::vector<SimRequest> Frames(size_t expected) {
    EXPECT_TRUE(Sim().WaitForRequests(expected, 2000));
    // Nothing further arrives: the exchange is over when it returned.
    EXPECT_FALSE(Sim().WaitForRequests(expected + 1, 300));
    return Sim().Requests();
  }
};

TEST_F(McuFrameTest, RequestIsHexTextBetweenStxAndEtx) {
  bool ok = false;
  {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[kMcuTestPort].LineLock);
    SendMcuFrame(kMcuTestPort, 1, 15, ok);
  }
  EXPECT_TRUE(ok);
  // Address 01, command 0F and the check 01 ^ 0F = 0E travel as six hex characters between STX and
  // ETX, eight bytes in all.
  EXPECT_EQ(pty_.Read(8, 2000), "\x02" "010F0E" "\x03");
  EXPECT_EQ(ComLineStates[kMcuTestPort].KeptAddress, 1);
  EXPECT_EQ(ComLineStates[kMcuTestPort].KeptCommand, 15);

  // A frame longer than 255 characters is not sent at all.
  SendMcuFrame(kMcuTestPort, 1, 30, ok, QByteArray(124, '\x01'));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(pty_.ReadUntilQuiet(100).isEmpty());
  SendMcuFrame(kMcuTestPort, 1, 30, ok, QByteArray(123, '\x01'));
  EXPECT_TRUE(ok);
  EXPECT_EQ(pty_.Read(254, 2000).size(), 254);
}

// One row of the reply rules: the faults queued on the simulated card in order, whether the
// exchange must succeed, and its follow-up frames.
struct ReplyCase {
  const char* name;
  std::vector<SimFault> faults;
  bool ok;
  // What the PC sent after the request: 'R' a repeat request, 'S' the request again.
  const char* followUps;
};

class McuReplyRulesTest : public McuFrameTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(McuReplyRulesTest, RepeatOrResendAtMostOnce) {
  const ReplyCase& c = GetParam();
  Sim().Reply(0, Bytes({0x01, 0x5A}));
  for (const SimFault& f : c.faults) Sim().QueueFault(f);
  // McuAnswered starts opposite to the expected result, so the check below proves that the
  // exchange wrote it.
  McuAnswered[1] = !c.ok;

  QByteArray reply;
  EXPECT_EQ(Exchange(1, 0, Bytes({0x01}), reply), c.ok);
  if (c.ok) {
    // The reply holds address 01, command 00, the card's bytes 01 5A, and the check 01 ^ 00 ^ 01 ^
    // 5A = 5A.
    EXPECT_EQ(reply, Bytes({0x01, 0x00, 0x01, 0x5A, 0x5A}));
  }
  EXPECT_EQ(McuAnswered[1].load(), c.ok);

  // The first frame is the request itself; only the frames after it are compared with followUps.
  const auto frames = Frames(1 + std::strlen(c.followUps));
  ASSERT_EQ(frames.size(), 1 + std::strlen(c.followUps));
  for (size_t i = 0; i < std::strlen(c.followUps); ++i) {
    const SimRequest& f = frames[i + 1];
    EXPECT_TRUE(f.checkOk);
    EXPECT_EQ(f.address, 1);
    // A repeat request is command 255 with no data; a resend repeats command 0 with data 01.
    if (c.followUps[i] == 'R') {
      EXPECT_EQ(f.command, 255);
      EXPECT_TRUE(f.data.isEmpty());
    } else {
      EXPECT_EQ(f.command, 0);
      EXPECT_EQ(f.data, Bytes({0x01}));
    }
  }
}

// With 48 noise bytes the STX is the 49th byte and is still found. In WrongCheckTwice a second bad
// reply ends the exchange with false after a single repeat request. In NoiseOnly, 60 bytes without
// an STX count as garbled, so a repeat request follows, and its silence ends the exchange.
INSTANTIATE_TEST_SUITE_P(
    Cases, McuReplyRulesTest,
    ::testing::Values(
        ReplyCase{"Good", {}, true, ""},
        ReplyCase{"HighBitFraming", {{SimFaultKind::HighBitFraming}}, true, ""},
        ReplyCase{"SlowBytes", {{SimFaultKind::SlowBytes, 20}}, true, ""},
        ReplyCase{"NoiseBefore48", {{SimFaultKind::NoiseBeforeStx, 48}}, true, ""},
        ReplyCase{"WrongCheckThenGood", {{SimFaultKind::WrongCheck}}, true, "R"},
        ReplyCase{"BadHexThenGood", {{SimFaultKind::BadHex}}, true, "R"},
        ReplyCase{"SilenceThenGood", {{SimFaultKind::Silence}}, true, "S"},
        ReplyCase{"CardAsksAgainThenGood", {{SimFaultKind::Command255}}, true, "S"},
        // The STX as the 50th byte is not taken: the search ends, the reply is garbled.
        ReplyCase{"NoiseBefore49", {{SimFaultKind::NoiseBeforeStx, 49}}, true, "R"},
        ReplyCase{"WrongCheckTwice", {{SimFaultKind::WrongCheck}, {SimFaultKind::WrongCheck}}, false, "R"},
        // The repeat request is the kept frame now: no resend follows a silent repeat.
        ReplyCase{"WrongCheckThenSilence", {{SimFaultKind::WrongCheck}, {SimFaultKind::Silence}}, false, "R"},
        ReplyCase{"SilentCard", {{SimFaultKind::Silence}, {SimFaultKind::Silence}}, false, "S"},
        ReplyCase{"NoiseOnly", {{SimFaultKind::Raw, 0, QByteArray(60, 'x')}, {SimFaultKind::Silence}}, false, "R"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(McuFrameTest, EmptyBodyIsGarbled) {
  Sim().Reply(0, Bytes({0x01}));
  // An STX followed directly by ETX has an empty body and counts as garbled, so a repeat request
  // (command 255) follows and the exchange still succeeds.
  Sim().QueueFault({SimFaultKind::Raw, 0, "\x02\x03"});
  QByteArray reply;
  EXPECT_TRUE(Exchange(1, 0, Bytes({0x01}), reply));
  EXPECT_EQ(Frames(2)[1].command, 255);
}

// Each sent character is marked with '@' and each received one with '#'. The whole exchange forms
// one CRLF-ended line, stamped with the manual clock and the tag; the sent check is 01 ^ 00 ^ 01 =
// 00.
TEST_F(McuFrameTest, TraceOfStatusReadIsOneLine) {
  Sim().Reply(0, Bytes({0x01, 0x0F}));
  QByteArray reply;
  BeginMcuTransaction(QStringLiteral("MCUIO"), kMcuTestPort, 1);
  bool sent = false, ok = false;
  SendMcuFrame(kMcuTestPort, 1, 0, sent, Bytes({0x01}));
  ReadMcuReply(kMcuTestPort, 1, reply, ok);
  EndMcuTransaction(kMcuTestPort, 1, QStringLiteral("MCUIO"), QStringLiteral("LesStatus"), ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TraceBody(),
            "![31.01.2024 10:15:02]![MCUIO-0ms]@[STX]@0@1@0@0@0@1@0@0@[ETX]"
            "#[STX]#0#1#0#0#0#1#0#F#0#F#[ETX]\r\n");
}

TEST_F(McuFrameTest, SilentCardCostsFourTimeOutsAndIsBookedOnce) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  for (int round = 0; round < 2; ++round) {
    BeginMcuTransaction(QStringLiteral("MCUIO"), kMcuTestPort, 1);
    QByteArray reply;
    bool sent = false, ok = true;
    SendMcuFrame(kMcuTestPort, 1, 0, sent, Bytes({0x01}));
    ReadMcuReply(kMcuTestPort, 1, reply, ok);
    EndMcuTransaction(kMcuTestPort, 1, QStringLiteral("MCUIO"), QStringLiteral("LesStatus"), ok);
    EXPECT_FALSE(ok);
  }
  // Each round logs the request, a time-out, the resend, three more time-outs and one Error note.
  const QByteArray frame = "@[STX]@0@1@0@0@0@1@0@0@[ETX]";
  const QByteArray line = "![31.01.2024 10:15:02]![MCUIO-0ms]" + frame + "![TimeOut]" + frame +
                          "![TimeOut]![TimeOut]![TimeOut]![Error]\r\n";
  EXPECT_EQ(TraceBody(), line + line);
  EXPECT_FALSE(McuAnswered[1]);
  // Both failures add to ErrorCount, yet address and tag enter ErrorList only once, and ErrorMap
  // marks address 1.
  const LoadRec stats = CopyLoadStatistics();
  EXPECT_EQ(stats.ErrorCount, 2);
  EXPECT_EQ(stats.ErrorList, QStringLiteral("1:MCUIO.LesStatus"));
  EXPECT_TRUE(stats.ErrorMap.test(1));
}

TEST_F(McuFrameTest, BusyTimeIsCountedPerLine) {
  zov::test::PtyPair second;
  second.AssignToPort(4);
  bool ok = false;
  OpenComPort(4, ok);
  ASSERT_TRUE(ok);
  // A starts on COM3 at 0 ms and B on port 4 at 100 ms; A ends at 150 ms and B at 175 ms.
  BeginMcuTransaction(QStringLiteral("A"), kMcuTestPort, 0);
  clock_.Advance(100);
  BeginMcuTransaction(QStringLiteral("B"), 4, 0);
  clock_.Advance(50);
  EndMcuTransaction(kMcuTestPort, 0, QStringLiteral("A"), QStringLiteral("X"), true);
  clock_.Advance(25);
  EndMcuTransaction(4, 0, QStringLiteral("B"), QStringLiteral("X"), true);
  CloseComPort(4);
  // Each transaction from its own line's start: 150 ms and 75 ms.
  EXPECT_EQ(CopyLoadStatistics().BusyMs, 225);
}

TEST_F(McuFrameTest, KontaktReportsTheLastExchangeWithoutTraffic) {
  // Two silent replies make the exchange fail, which leaves address 1 marked as without contact.
  Sim().Reply(0, Bytes({0x01}));
  Sim().QueueFault(SimFaultKind::Silence);
  Sim().QueueFault(SimFaultKind::Silence);
  QByteArray reply;
  EXPECT_FALSE(Exchange(1, 0, Bytes({0x01}), reply));
  Sim().ClearRequests();

  // Kontakt answers from each address's last exchange and sends nothing, as the 300 ms wait with
  // no request shows; address 80 also reports false. Each call writes a Kontakt line with its tag.
  EXPECT_FALSE(Kontakt(QStringLiteral("Trobbel"), kMcuTestPort, 1));
  EXPECT_FALSE(Kontakt(QStringLiteral("Trobbel"), kMcuTestPort, 1));
  EXPECT_TRUE(Kontakt(QStringLiteral("Trobbel"), kMcuTestPort, 2));  // never failed
  EXPECT_FALSE(Kontakt(QStringLiteral("Trobbel"), kMcuTestPort, 80));
  EXPECT_FALSE(Sim().WaitForRequests(1, 300));
  EXPECT_TRUE(TraceBody().endsWith("![31.01.2024 10:15:02]![Kontakt-Trobbel-0ms]\r\n"));

  // A successful exchange gives address 1 contact again.
  EXPECT_TRUE(Exchange(1, 0, Bytes({0x01}), reply));
  EXPECT_TRUE(Kontakt(QStringLiteral("Trobbel"), kMcuTestPort, 1));
}

TEST_F(McuFrameTest, ModemLinesUnderTheLineLock) {
  lines_.ClearHistory();
  // The two calls leave two RTS changes but only one DTR change in the history.
  SettRtsDtr(kMcuTestPort, true, false, true);
  SettRtsDtr(kMcuTestPort, true, true, false);
  EXPECT_EQ(lines_.History(kMcuTestPort, zov::ModemLine::Rts), (std::vector<bool>{true, false}));
  EXPECT_EQ(lines_.History(kMcuTestPort, zov::ModemLine::Dtr), std::vector<bool>{false});

  lines_.SetInput(kMcuTestPort, zov::ModemLine::Dsr, true);
  // With only DSR raised, false as the second argument reads true and true reads false; port 11
  // reads false. None of these counts as an error, and the trace gets an MCUCom line.
  EXPECT_TRUE(LesCtsDsr(kMcuTestPort, false));
  EXPECT_FALSE(LesCtsDsr(kMcuTestPort, true));
  EXPECT_FALSE(LesCtsDsr(11, false));
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);
  EXPECT_TRUE(TraceBody().startsWith("![31.01.2024 10:15:02]![MCUCom-0ms]\r\n"));
}

}  // namespace
