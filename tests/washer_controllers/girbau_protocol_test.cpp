/*
 * Tests the Girbau serial protocol: the request frame bytes, then status and dosing reads against
 * a simulated controller on a pty, checking for each reply which fields are filled and whether ok
 * is set. A request is STX, data length, address, command, a zero, the data and an XOR checksum. A
 * reply carries its answer from offset 4. A failed read must leave its output untouched, a line
 * that never sends a frame must be given up by a deadline, and each byte read is traced to a file
 * only when WasherDmisKiloLog is set for the washer.
 */
#include "washer/girbau_protocol.h"

#include "core/global_settings.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_girbau_controller.h"
#include "tests/support/slow_chatter.h"

#include <optional>

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::SimGirbauController;

// The twelve data bytes of the status request (command 10), each 0x63.
QByteArray GirbauTwelveC() { return QByteArray(12, 'c'); }

TEST(GirbauFrameTest, RequestBytes) {
  const QByteArray twelve(12, '\x63');
  // The checksum is the XOR of every byte before it: 2^0x0C^1^0x0A^0 = 5, and the twelve equal
  // data bytes cancel out. A reply's length byte is one less than its answer bytes: three answer
  // bytes give 2.
  EXPECT_EQ(GirbauRequestFrame(1, 10, GirbauTwelveC()).toHex(' '), (Bytes({2, 0x0C, 1, 0x0A, 0}) + twelve + Bytes({5})).toHex(' '));
  // The XOR is 2 here, which goes out as 3.
  EXPECT_EQ(GirbauRequestFrame(6, 10, GirbauTwelveC()).toHex(' '), (Bytes({2, 0x0C, 6, 0x0A, 0}) + twelve + Bytes({3})).toHex(' '));
  EXPECT_EQ(GirbauRequestFrame(1, 102, Bytes({0, 0})).toHex(' '), Bytes({2, 2, 1, 0x66, 0, 0, 0, 0x67}).toHex(' '));
  EXPECT_EQ(SimGirbauController::ReplyFrame(1, 102, Bytes({0, 0, 1})).toHex(' '),
            Bytes({2, 2, 1, 0x66, 0, 0, 1, 0x66}).toHex(' '));
}

// Status answer bytes from reply offset 4: program 7, word 1 0x0102, word 2 0x0304, 55 °C.
const QByteArray kGirbauStatusAnswer = Bytes({11, 12, 7, 14, 0x01, 0x02, 15, 16, 0x03, 0x04, 55, 17, 18});

class GirbauLineTest : public zov::test::McuLineTest {
 protected:
  // Every test starts with a valid status answer for address 1, command 10, so a read with no
  // queued reply still succeeds. The kilo-log flag is cleared before and after, so no other test
  // writes the trace.
  GirbauLineTest() : sim_(pty_) {
    sim_.SetAnswer(1, 10, kGirbauStatusAnswer);
    WasherDmisKiloLog[1] = false;
  }
  ~GirbauLineTest() override { WasherDmisKiloLog[1] = false; }
  QStringList TraceLines() const {
    return QString::fromLatin1(tree_.ReadFile(QStringLiteral("Error/GirBau_5.Txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  SimGirbauController sim_;
};

struct GirbauStatusCase {
  const char* name;
  std::optional<QByteArray> reply;
  bool ok;
};

class GirbauStatusTest : public GirbauLineTest, public ::testing::WithParamInterface<GirbauStatusCase> {};

TEST_P(GirbauStatusTest, Reply) {
  const GirbauStatusCase& c = GetParam();
  // A read that fails waits for the line to fall silent.
  const zov::test::ShortByteTimeOut shortBytes(c.ok ? 0 : zov::test::kShortByteTimeOutMs);
  sim_.QueueReply(c.reply);
  GirbauStatus status;
  // Marker values show whether a failed read left the status untouched. ok starts as the opposite
  // of the expected result, so the call must set it.
  status.StatusByte3 = 0xEE;
  status.StatusWord2 = 0xEEEE;
  bool ok = !c.ok;
  GirbauReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_EQ(ok, c.ok);
  ASSERT_TRUE(sim_.WaitForRequests(1, 5000));
  EXPECT_EQ(sim_.Requests()[0], GirbauRequestFrame(1, 10, GirbauTwelveC()));
  if (!c.ok) {
    EXPECT_EQ(status.StatusByte3, 0xEE);
    EXPECT_EQ(status.StatusWord2, 0xEEEE);
    return;
  }
  EXPECT_EQ(status.StatusByte1, 11);
  EXPECT_EQ(status.StatusByte3, 7);
  // Words are read high byte first: answer bytes 4 and 5 (0x01, 0x02) give 0x0102.
  EXPECT_EQ(status.StatusWord1, 0x0102);
  EXPECT_EQ(status.StatusByte6, 16);
  EXPECT_EQ(status.StatusWord2, 0x0304);
  EXPECT_EQ(status.StatusByte7, 55);
  EXPECT_EQ(status.StatusByte9, 18);
}

QByteArray GirbauWithLastByte(QByteArray frame, char last) {
  frame[frame.size() - 1] = last;
  return frame;
}

// A status answer whose reply XOR is 2, so its checksum byte is 3.
QByteArray GirbauXorTwoReply() {
  QByteArray answer = kGirbauStatusAnswer;
  QByteArray head = Bytes({2, 12, 1, 10}) + answer;
  int x = 0;
  for (char c : head) x ^= static_cast<unsigned char>(c);
  // x is the XOR of the header and the answer. Flipping answer byte 11 by x^2 makes the whole XOR
  // 2, which is sent as 3.
  answer[11] = static_cast<char>(static_cast<unsigned char>(answer[11]) ^ x ^ 2);  // status byte 8
  const QByteArray reply = SimGirbauController::ReplyFrame(1, 10, answer);
  EXPECT_EQ(static_cast<unsigned char>(reply.back()), 3);
  return reply;
}

// Each case queues one reply. A frame with junk before its STX is still read. A short frame,
// another address or command, a wrong checksum, silence or endless bytes all fail. SixteenBytes is
// 4 header bytes, 11 answer bytes and a checksum.
INSTANTIATE_TEST_SUITE_P(
    Replies, GirbauStatusTest,
    ::testing::Values(
        GirbauStatusCase{"Answer", SimGirbauController::ReplyFrame(1, 10, kGirbauStatusAnswer), true},
        GirbauStatusCase{"XorTwoSentAsThree", GirbauXorTwoReply(), true},
        GirbauStatusCase{"JunkBeforeStx", Bytes({0x55, 0x66, 0x77}) + SimGirbauController::ReplyFrame(1, 10, kGirbauStatusAnswer), true},
        GirbauStatusCase{"SixteenBytes", SimGirbauController::ReplyFrame(1, 10, kGirbauStatusAnswer.left(11)), false},
        GirbauStatusCase{"WrongAddress", SimGirbauController::ReplyFrame(2, 10, kGirbauStatusAnswer), false},
        GirbauStatusCase{"WrongCommand", SimGirbauController::ReplyFrame(1, 11, kGirbauStatusAnswer), false},
        GirbauStatusCase{"WrongChecksum", GirbauWithLastByte(SimGirbauController::ReplyFrame(1, 10, kGirbauStatusAnswer), 0x7F), false},
        GirbauStatusCase{"Silence", std::nullopt, false},
        // Chatter: gives up after its reads instead of holding the line for ever.
        GirbauStatusCase{"Chatter", QByteArray(900, '\x55'), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct GirbauDosingCase {
  const char* name;
  QByteArray answer;  // from reply offset 4
  bool ok;
  int flag;  // the error flag set, 0 for none
};

class GirbauDosingTest : public GirbauLineTest, public ::testing::WithParamInterface<GirbauDosingCase> {};

TEST_P(GirbauDosingTest, Reply) {
  const GirbauDosingCase& c = GetParam();
  // This answer replaces the preset one for command 102. The request carries the two zero offsets
  // as its data.
  sim_.SetAnswer(1, 102, c.answer);
  GirbauDosingBlock block;
  block.fill(0xEE);
  // All flags start true. After the read, each of flags 1 to 3 is true only if it is the case's
  // flag, so the call clears the others.
  GirbauErrorFlags errors{true, true, true, true};
  bool ok = !c.ok;
  GirbauReadDosing(kMcuTestPort, 1, 0, 0, block, errors, ok);
  EXPECT_EQ(ok, c.ok);
  ASSERT_EQ(sim_.Requests().size(), 1u);
  EXPECT_EQ(sim_.Requests()[0].toHex(' '), Bytes({2, 2, 1, 0x66, 0, 0, 0, 0x67}).toHex(' '));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(errors[static_cast<size_t>(k)], k == c.flag) << k;
  // On success, the 18 bytes after the first answer byte fill the block; on failure it keeps 0xEE.
  for (int k = 0; k < 18; ++k) EXPECT_EQ(block[static_cast<size_t>(k)], c.ok ? 100 + k : 0xEE) << k;
}

QByteArray GirbauDosingAnswer() {
  // A first byte of 9, then 18 bytes from 100 to 117: 19 answer bytes in all.
  QByteArray answer(1, '\x09');
  for (int k = 0; k < 18; ++k) answer.append(static_cast<char>(100 + k));
  return answer;
}

// A three-byte answer reports an error: 0,0,0 sets flag 1, 0,0,1 flag 2, 0,1,0 flag 3, and 0,1,1
// none. These answers, and any other length, make the read fail.
INSTANTIATE_TEST_SUITE_P(
    Replies, GirbauDosingTest,
    ::testing::Values(GirbauDosingCase{"Block", GirbauDosingAnswer(), true, 0},
                      GirbauDosingCase{"Error00", Bytes({0, 0, 0}), false, 1},
                      GirbauDosingCase{"Error01", Bytes({0, 0, 1}), false, 2},
                      GirbauDosingCase{"Error10", Bytes({0, 1, 0}), false, 3},
                      GirbauDosingCase{"Error11", Bytes({0, 1, 1}), false, 0},
                      GirbauDosingCase{"OtherLength", Bytes({0, 1, 2, 3}), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A line that sends a stray byte every 150 ms, never a frame: the status read gives up
// by its deadline instead of after 300 reads (45 s), whatever keeps coming.
TEST_F(GirbauLineTest, ANoisyLineIsGivenUpByTheDeadline) {
  sim_.QueueReply(std::nullopt);
  // Each byte read leaves a '#' in the line trace, so this counts the chatter bytes taken.
  const auto bytesRead = [this] { return static_cast<int>(Trace().count('#')); };
  zov::test::SlowChatter chatter(pty_, clock_, '\x55', 250, 150, bytesRead);
  GirbauStatus status;
  status.StatusByte3 = 0xEE;
  bool ok = true;
  GirbauReadStatus(kMcuTestPort, 1, status, ok);
  // The chatter is stopped before the checks so its count no longer changes.
  chatter.Stop();
  EXPECT_FALSE(ok);
  EXPECT_EQ(status.StatusByte3, 0xEE);
  // Reads begin while a byte time-out is left before 2 s: up to 1.8 s of the clock.
  EXPECT_GE(bytesRead(), 13);
  EXPECT_LE(bytesRead(), 14);
}

TEST_F(GirbauLineTest, TraceOnlyWithKiloLog) {
  GirbauStatus status;
  bool ok = false;
  // Without the kilo-log flag, a successful read writes no trace file.
  GirbauReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/GirBau_5.Txt")));

  WasherDmisKiloLog[1] = true;
  sim_.QueueReply(Bytes({0x55, 0x66, 0x77}) + SimGirbauController::ReplyFrame(1, 10, kGirbauStatusAnswer));
  GirbauReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_TRUE(ok);
  const QStringList lines = TraceLines();
  // One line names the command, then one line follows per byte read: three junk bytes and an
  // 18-byte frame (4 header, 13 answer, checksum). The second number is 0 for the junk and rises
  // through the frame's header.
  ASSERT_EQ(lines.size(), 1 + 3 + 18);
  EXPECT_EQ(lines[0], QStringLiteral("Ny kommando: 10"));
  EXPECT_EQ(lines[1], QStringLiteral("31.01.2024 10:15:02;85;0;True"));
  EXPECT_EQ(lines[3], QStringLiteral("31.01.2024 10:15:02;119;0;True"));
  EXPECT_EQ(lines[4], QStringLiteral("31.01.2024 10:15:02;2;1;True"));
  EXPECT_EQ(lines[5], QStringLiteral("31.01.2024 10:15:02;12;2;True"));
  EXPECT_EQ(lines[7], QStringLiteral("31.01.2024 10:15:02;10;4;True"));
  EXPECT_TRUE(lines[21].endsWith(QStringLiteral(";5;True")));

  // Silence: the failed read shows the last byte read before it.
  sim_.QueueReply(Bytes({0x02}));
  GirbauReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_FALSE(ok);
  const QStringList more = TraceLines();
  ASSERT_EQ(more.size(), lines.size() + 3);
  EXPECT_EQ(more[more.size() - 2], QStringLiteral("31.01.2024 10:15:02;2;1;True"));
  EXPECT_EQ(more.back(), QStringLiteral("31.01.2024 10:15:02;2;1;False"));
}

}  // namespace
