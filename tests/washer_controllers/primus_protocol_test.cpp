#include "washer/primus_protocol.h"

#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_primus_controller.h"
#include "tests/support/slow_chatter.h"

#include <optional>

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::SimPrimusController;

const QByteArray kPrimusFixtureData = QByteArrayLiteral("0:5:2:1C2:32:3C:28:3:0:1:2:0");

TEST(PrimusFrameTest, RequestAndReplyBytes) {
  EXPECT_EQ(PrimusRequestFrame(1, "S3").toHex(' '), Bytes({0x01, 0x30, 0x31, 0x02, 0x53, 0x33, 0x03, 0x45, 0x44, 0x0D}).toHex(' '));
  EXPECT_EQ(SimPrimusController::ReplyFrame(1, kPrimusFixtureData),
            Bytes({0x06, 0x01, 0x30, 0x31, 0x02}) + kPrimusFixtureData + Bytes({0x03, 0x35, 0x44, 0x0D}));
}

TEST(PrimusFieldTest, FieldsAndHexValues) {
  QByteArray list = "1C2::zz:7";
  EXPECT_EQ(PrimusHexField(list), 450);
  EXPECT_EQ(PrimusHexField(list), 0);  // empty
  EXPECT_EQ(PrimusHexField(list), 0);  // malformed
  EXPECT_EQ(PrimusHexField(list), 7);  // the last field, without ':'
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(PrimusHexField(list), 0);  // missing
  QByteArray field;
  QByteArray rest = "ab";
  PrimusNextField(rest, field);
  EXPECT_EQ(field, "ab");
  EXPECT_TRUE(rest.isEmpty());
  EXPECT_EQ(PrimusByteSum(Bytes({0xFF, 0x02})), 0x101);
}

struct PrimusReplyCase {
  const char* name;
  std::optional<QByteArray> reply;
  bool ok;
  PrimusStatus expected;  // when ok
};

PrimusStatus PrimusMarkers() {
  PrimusStatus s;
  s.Prg = s.BlockNo = s.Weight = s.ReqTemp = s.ActTemp = s.ActiveSoapOutputs = 0xEE;
  s.Stop = s.StepType = s.ActiveWash = s.ActiveDrain = 0xEE;
  s.RestTimeSec = -7;
  return s;
}

bool SamePrimusStatus(const PrimusStatus& a, const PrimusStatus& b) {
  return a.Prg == b.Prg && a.BlockNo == b.BlockNo && a.RestTimeSec == b.RestTimeSec && a.Weight == b.Weight &&
         a.ReqTemp == b.ReqTemp && a.ActTemp == b.ActTemp && a.ActiveSoapOutputs == b.ActiveSoapOutputs &&
         a.Stop == b.Stop && a.StepType == b.StepType && a.ActiveWash == b.ActiveWash && a.ActiveDrain == b.ActiveDrain;
}

const PrimusStatus kPrimusFixtureStatus{5, 2, 450, 50, 60, 40, 3, 0, 1, 2, 0};

class PrimusPollTest : public zov::test::McuLineTest, public ::testing::WithParamInterface<PrimusReplyCase> {
 protected:
  PrimusPollTest() : sim_(pty_) { sim_.SetStatus(1, kPrimusFixtureData); }
  ~PrimusPollTest() override = default;
  SimPrimusController sim_;
};

TEST_P(PrimusPollTest, ReplyCheck) {
  const PrimusReplyCase& c = GetParam();
  // A poll that fails waits for the line to fall silent.
  const zov::test::ShortByteTimeOut shortBytes(c.ok ? 0 : zov::test::kShortByteTimeOutMs);
  sim_.QueueReply(c.reply);
  PrimusStatus status = PrimusMarkers();
  bool ok = true;
  PrimusReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_EQ(ok, c.ok);
  EXPECT_TRUE(SamePrimusStatus(status, c.ok ? c.expected : PrimusMarkers()));
  ASSERT_EQ(sim_.Requests().size(), 1u);
  EXPECT_EQ(sim_.Requests()[0], PrimusRequestFrame(1, "S3"));
  // Whatever the reply was, the line is clean for the next poll (a chatter goes on).
  if (std::string(c.name) == "Chatter") return;
  status = PrimusMarkers();
  PrimusReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(SamePrimusStatus(status, kPrimusFixtureStatus));
}

PrimusStatus PrimusWith(std::initializer_list<int> v) {
  PrimusStatus s;
  auto it = v.begin();
  s.Prg = static_cast<std::uint8_t>(*it++);
  s.BlockNo = static_cast<std::uint8_t>(*it++);
  s.RestTimeSec = *it++;
  s.Weight = static_cast<std::uint8_t>(*it++);
  s.ReqTemp = static_cast<std::uint8_t>(*it++);
  s.ActTemp = static_cast<std::uint8_t>(*it++);
  s.ActiveSoapOutputs = static_cast<std::uint8_t>(*it++);
  s.Stop = static_cast<std::uint8_t>(*it++);
  s.StepType = static_cast<std::uint8_t>(*it++);
  s.ActiveWash = static_cast<std::uint8_t>(*it++);
  s.ActiveDrain = static_cast<std::uint8_t>(*it++);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PrimusPollTest,
    ::testing::Values(
        PrimusReplyCase{"Fixture", SimPrimusController::ReplyFrame(1, kPrimusFixtureData), true, kPrimusFixtureStatus},
        PrimusReplyCase{"JunkBeforeAck", "\x55\xAA" + SimPrimusController::ReplyFrame(1, kPrimusFixtureData), true,
                        kPrimusFixtureStatus},
        PrimusReplyCase{"NineFields", SimPrimusController::ReplyFrame(1, "0:5:2:1C2:32:3C:28:3:0:1"), true,
                        PrimusWith({5, 2, 450, 50, 60, 40, 3, 0, 1, 0, 0})},
        PrimusReplyCase{"PrgKeepsLowByte", SimPrimusController::ReplyFrame(1, "x:1C2:2:1C2"), true,
                        PrimusWith({194, 2, 450, 0, 0, 0, 0, 0, 0, 0, 0})},
        PrimusReplyCase{"MalformedFieldReadsZero", SimPrimusController::ReplyFrame(1, "0:5:?:1C2"), true,
                        PrimusWith({5, 0, 450, 0, 0, 0, 0, 0, 0, 0, 0})},
        // Lower-case sum digits, then a stray CR that a poll without a drain would take
        // for the next reply.
        PrimusReplyCase{"LowerCaseSum", SimPrimusController::ReplyFrame(1, "0:1:2", true) + "zz\r", false, {}},
        PrimusReplyCase{"OtherAddress", SimPrimusController::ReplyFrame(2, kPrimusFixtureData) + "zz\r", false, {}},
        PrimusReplyCase{"NoAck", SimPrimusController::RequestFrame(1, kPrimusFixtureData), false, {}},
        PrimusReplyCase{"ShortReply", Bytes({0x06, 0x01, 0x30, 0x31, 0x02, 0x0D}), false, {}},
        PrimusReplyCase{"Silence", std::nullopt, false, {}},
        // Chatter without CR: the reply gives up instead of holding the line for ever.
        PrimusReplyCase{"Chatter", QByteArray(600, 'x'), false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A controller, or a noisy line, that sends a byte every 150 ms and never a CR: the poll
// gives up by its deadline instead of after 255 bytes (38 s), so the washers sharing the
// line wait no longer than that.
class PrimusSlowLineTest : public zov::test::McuLineTest {
 protected:
  PrimusSlowLineTest() : sim_(pty_) { sim_.QueueReply(std::nullopt); }
  int BytesRead() const { return static_cast<int>(Trace().count('#')); }
  SimPrimusController sim_;
};

TEST_F(PrimusSlowLineTest, AReplyThatNeverEndsIsGivenUpByItsDeadline) {
  zov::test::SlowChatter chatter(pty_, clock_, 'x', 250, 150, [this] { return BytesRead(); });
  PrimusStatus status = PrimusMarkers();
  bool ok = true;
  PrimusReadStatus(kMcuTestPort, 1, status, ok);
  chatter.Stop();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(SamePrimusStatus(status, PrimusMarkers()));
  // Reads begin while a byte time-out is left before 2 s: up to 1.8 s of the clock.
  EXPECT_GE(BytesRead(), 13);
  EXPECT_LE(BytesRead(), 14);
  EXPECT_TRUE(ComLineStates[kMcuTestPort].LineLock.try_lock());
  ComLineStates[kMcuTestPort].LineLock.unlock();
}

class PrimusClosedLineTest : public zov::test::McuLineTest {};

TEST_F(PrimusClosedLineTest, WriteFailureReadsNothing) {
  // A port that is not open cannot take the first byte.
  CloseComPort(kMcuTestPort);
  PrimusStatus status = PrimusMarkers();
  bool ok = true;
  PrimusReadStatus(kMcuTestPort, 1, status, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(SamePrimusStatus(status, PrimusMarkers()));
  // The line lock was released on the way out.
  EXPECT_TRUE(ComLineStates[kMcuTestPort].LineLock.try_lock());
  ComLineStates[kMcuTestPort].LineLock.unlock();
}

}  // namespace
