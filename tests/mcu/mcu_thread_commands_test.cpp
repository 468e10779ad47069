/*
 * Tests TMCU's command wrappers on COM3 without running the thread loop. CommandThread leaves
 * Execute and SaveState empty, so each test calls the wrappers itself, and the tag Extractor1
 * shows up in the trace and in the error list. The tests cover status retries with 500 ms pauses
 * and stop requests, the choice of pump command by speed, and DMIS exchanges. Those exchanges go
 * either through the RS-485 port of gateway card 17 or over a DMIS line of their own, each with
 * its retries, trace notes and statistics. ThreadCommandsTest counts transactions from the load
 * statistics and collects frames by command and DMIS notes from the trace.
 */
#include "mcu/mcu_thread.h"

#include "core/global_settings.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/sim_dmis_controller.h"

#include <QRegularExpression>

namespace {

using zov::test::ShortByteTimeOut;
using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::SimDmisController;
using zov::test::SimMcu12State;
using zov::test::SimReply;
using zov::test::SimRequest;

constexpr int kGateway = 17;  // the MCU2 card whose RS-485 port reaches the washers

// The wrappers are called from the test, as the thread's own loop would call them.
class CommandThread : public TMCU {
 public:
  // The tag Extractor1 is what the trace and the ErrorList entries show for this thread.
  CommandThread() : TMCU(kMcuTestPort, QStringLiteral("Extractor1")) {}
  void SaveState() override {}

 protected:
  void Execute() override {}
};

DmisData DataOf(std::initializer_list<int> bytes) {
  // Bytes fill the DmisData from the front; the rest stays zero.
  DmisData d{};
  size_t i = 0;
  for (int b : bytes) d[i++] = static_cast<std::uint8_t>(b);
  return d;
}

class ThreadCommandsTest : public zov::test::Mcu12Test {
 protected:
  ThreadCommandsTest() { ClearDmisCounters(); }
  ~ThreadCommandsTest() override { ResetMcuAnswered(); }

  // Each transaction counts once, as vacant or as waited, so the sum counts exchanges.
  int Transactions() const {
    const LoadRec stats = CopyLoadStatistics();
    return stats.VacantCount + stats.WaitCount;
  }
  std::vector<SimRequest> Frames(int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }
  // The DMIS notes of the line trace, in order.
  QStringList DmisNotes() const {
    QStringList notes;
    // Captures the text inside each ![DMIS...] trace note.
    static const QRegularExpression note(QStringLiteral("!\\[(DMIS\\.[^\\]]*)\\]"));
    for (const auto& m : note.globalMatch(QString::fromLatin1(TraceBody()))) notes << m.captured(1);
    return notes;
  }

  CommandThread thread_;
};

// retries is the number of exchanges allowed after the first. answeringFrame counts command-0
// frames across all exchanges, where each exchange sends the request and, on silence, its resend.
// exchanges is the expected number of transactions.
struct StatusRetryCase {
  const char* name;
  int retries;
  int answeringFrame;  // the first frame the card answers; 0: none
  bool stopRequested;
  int exchanges;
  bool ok;
};

class StatusRetryTest : public ThreadCommandsTest, public ::testing::WithParamInterface<StatusRetryCase> {};

TEST_P(StatusRetryTest, RetriesAfterPausesUntilAnsweredStoppedOrUsedUp) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  const StatusRetryCase& c = GetParam();
  std::atomic<int> frames{0};
  // Counts every command-0 frame; from answeringFrame on, the card answers with 01 03.
  Sim().OnCommand(0, [&frames, &c](const SimRequest&) {
    const int n = ++frames;
    return (c.answeringFrame > 0 && n >= c.answeringFrame) ? SimReply::With(Bytes({0x01, 0x03})) : SimReply::Silent();
  });
  // One exchange with the silent card, for the time an exchange takes on the clock.
  McuStatus status;
  bool ok = true;
  std::int64_t start = clock_.TickMs();
  // Times one failing exchange on the same clock to predict the retry time. It is skipped when the
  // card answers, since no time is checked then.
  if (c.answeringFrame == 0) {
    ::LesStatus(QStringLiteral("Probe"), kMcuTestPort, 2, 1, status, ok);
    ASSERT_FALSE(ok);
  }
  const std::int64_t exchangeMs = clock_.TickMs() - start;
  const int before = Transactions();
  // Resets the count so the probe's frames do not count toward answeringFrame.
  frames = 0;

  if (c.stopRequested) thread_.RequestStop();
  start = clock_.TickMs();
  thread_.LesStatus(1, c.retries, 1, status, ok);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(Transactions() - before, c.exchanges);
  if (c.answeringFrame == 0) {  // each exchange, and 500 ms before each one after the first
    // For example, 3 retries give 4 * exchangeMs + 3 * 500 ms.
    EXPECT_EQ(clock_.TickMs() - start, c.exchanges * exchangeMs + (c.exchanges - 1) * 500);
  }
  if (c.ok) {
    EXPECT_FALSE(status.EmergencyStop);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRetryTest,
    ::testing::Values(StatusRetryCase{"NoRetryOneExchange", 0, 0, false, 1, false},
                      StatusRetryCase{"ThreeRetriesFourExchanges", 3, 0, false, 4, false},
                      // The first exchange is the request and its resend; the third frame is answered.
                      StatusRetryCase{"AnswerEndsTheRetries", 3, 3, false, 2, true},
                      StatusRetryCase{"StopRequestEndsTheRetries", 3, 0, true, 1, false}),
    [](const ::testing::TestParamInfo<StatusRetryCase>& info) { return std::string(info.param.name); });

TEST_F(ThreadCommandsTest, PumpRunChoosesTheCommandBySpeed) {
  bool ok = false;
  // With speed 0 the plain pump run is used, and no command-94 frame is sent. 300 goes out as 01
  // 2C and 0x0102 as 01 02.
  thread_.KjoerPumpe(1, 5, 2, 300, 0x0102, 1, 7, 0, 0xAA, 0xBB, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Frames(94).empty());
  EXPECT_EQ(Card(1).lastPumpRun, Bytes({5, 2, 0x01, 0x2C, 0x01, 0x02, 1, 7}));

  // A nonzero speed, 0x0140, sends one command-4 frame instead.
  thread_.KjoerPumpe(1, 6, 3, 300, 0x0102, 1, 7, 0x0140, 0xAA, 0xBB, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Frames(4).size(), 1u);
  // Output, pump, amounts, the output again, speed byte 2, the speed's low byte, speed byte 1.
  EXPECT_EQ(Card(1).lastAnalogSpeedRun, Bytes({6, 3, 0x01, 0x2C, 0x01, 0x02, 6, 0xBB, 0x40, 0xAA}));
}

TEST_F(ThreadCommandsTest, WrappersPutTheThreadsLineAndTagInFront) {
  // Card 17 holds 77 in counter 4.
  SetCard(17, [](SimMcu12State& s) { s.counters[4] = 77; });
  std::uint32_t value = 0;
  bool ok = false;
  thread_.LesTeller(17, 4, value, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, 77u);
  EXPECT_TRUE(TraceBody().startsWith("![31.01.2024 10:15:02]![Extractor1-"));
  // A failure is booked under the thread's tag.
  Sim().OnCommand(13, [](const SimRequest&) { return SimReply::Silent(); });
  thread_.LesTeller(17, 4, value, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("17:Extractor1.LesTeller"));
}

class GatewayDmisTest : public ThreadCommandsTest {
 protected:
  GatewayDmisTest() {
    // The gateway card hands each RS-485 telegram to this callback. It logs the telegram and
    // returns the next queued answer, or an empty reply when none is queued. lock_ guards both
    // vectors because the callback and the test share them.
    SetCard(kGateway, [this](SimMcu12State& s) {
      s.rs485Device = [this](const QByteArray& telegram) {
        std::lock_guard<std::mutex> guard(lock_);
        telegrams_.push_back(telegram);
        if (answers_.empty()) return QByteArray();
        const QByteArray answer = answers_.front();
        answers_.erase(answers_.begin());
        return answer;
      };
    });
  }
  void Answer(const QByteArray& reply) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(reply);
  }
  std::vector<QByteArray> Telegrams() {
    std::lock_guard<std::mutex> guard(lock_);
    return telegrams_;
  }
  bool Exchange(int n, const DmisData& data) {
    // The outputs are preset to 0xEE, so an output the exchange leaves untouched stays visible.
    // The exchange is addressed to 5 with command 0x10.
    replyAddress_ = replyCommand_ = 0xEE;
    reply_.fill(0xEE);
    bool ok = true;
    thread_.DmisExchange(kGateway, n, 5, 0x10, data, replyAddress_, replyCommand_, reply_, ok);
    return ok;
  }

  std::mutex lock_;
  std::vector<QByteArray> telegrams_;
  std::vector<QByteArray> answers_;
  std::uint8_t replyAddress_ = 0, replyCommand_ = 0;
  DmisData reply_{};
};

TEST_F(GatewayDmisTest, TelegramThroughTheGatewayAndItsReply) {
  Answer(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x48, 0xC1}));
  EXPECT_TRUE(Exchange(2, DataOf({0x81, 0x02})));
  EXPECT_EQ(Telegrams(), std::vector<QByteArray>{Bytes({0xB1, 0x05, 0x10, 0x01, 0x02, 0x02, 0x4B, 0xC1})});
  EXPECT_EQ(replyAddress_, 5);
  EXPECT_EQ(replyCommand_, 0x10);
  EXPECT_EQ(reply_[0], 0x81);  // bit 0 of the collected byte restores data byte 1's bit 7
  // One success gives one note for try 1 and statistics of 1 OK, 0 errors and 1 try.
  EXPECT_EQ(DmisNotes(), QStringList{QStringLiteral("DMIS.OK - 1")});
  EXPECT_TRUE(TraceBody().endsWith("![DMIS.OK - 1]\r\n"));
  const DmisStatistics stats = CopyDmisStatistics();
  EXPECT_EQ(std::tuple(stats.DmisOkCount, stats.DmisErrorCount, stats.DmisTrySum), std::tuple(1, 0, 1));
}

TEST_F(GatewayDmisTest, BadSumsAreTriedAgain) {
  // The first answer differs from the good one only in its sum byte, so it fails the check and the
  // telegram is sent again.
  Answer(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x47, 0xC1}));
  Answer(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x48, 0xC1}));
  EXPECT_TRUE(Exchange(0, DmisData{}));
  EXPECT_EQ(Telegrams().size(), 2u);
  EXPECT_EQ(DmisNotes(), (QStringList{QStringLiteral("DMIS.Sjekksum feilet - 1"), QStringLiteral("DMIS.OK - 2")}));
  EXPECT_EQ(CopyDmisStatistics().DmisTrySum, 2);
}

TEST_F(GatewayDmisTest, SilentControllerGetsFiveTriesWithGrowingPauses) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  Sim().OnCommand(20, [](const SimRequest&) { return SimReply::Silent(); });
  const std::int64_t start = clock_.TickMs();
  // Five failed tries, each with its own note, followed by one final error note.
  EXPECT_FALSE(Exchange(1, DataOf({0x42})));
  const std::int64_t total = clock_.TickMs() - start;

  QStringList expected;
  for (int i = 1; i <= 5; ++i) expected << QStringLiteral("DMIS.SkrivOgLes feilet - %1").arg(i);
  expected << QStringLiteral("DMIS.Feil - 5");
  EXPECT_EQ(DmisNotes(), expected);
  EXPECT_EQ(TraceBody().count("![DMIS.Feil - 5]\r\n"), 1);
  EXPECT_EQ(replyAddress_, 0xEE);
  EXPECT_EQ(reply_[0], 0xEE);
  const DmisStatistics stats = CopyDmisStatistics();
  EXPECT_EQ(std::tuple(stats.DmisOkCount, stats.DmisErrorCount, stats.DmisTrySum), std::tuple(0, 1, 6));

  // Every try takes the same time on the clock; the pauses after tries 1..4 are 500,
  // 1000, 1500 and 2000 ms.
  const auto sent = Frames(19);
  ASSERT_EQ(sent.size(), 5u);
  // The four pauses sum to 500 + 1000 + 1500 + 2000 = 5000 ms. The rest of the total, split over
  // five tries, gives the time of one try, and the gap between frames i-1 and i is that time plus
  // 500 * i.
  const std::int64_t tryMs = (total - 5000) / 5;
  for (int i = 1; i < 5; ++i) EXPECT_EQ(sent[i].tick - sent[i - 1].tick, tryMs + 500 * i) << i;
}

TEST_F(GatewayDmisTest, StopRequestEndsTheTries) {
  Sim().OnCommand(20, [](const SimRequest&) { return SimReply::Silent(); });
  // A stop requested before the exchange ends it after the first failed try.
  thread_.RequestStop();
  EXPECT_FALSE(Exchange(1, DataOf({0x42})));
  EXPECT_EQ(DmisNotes(), (QStringList{QStringLiteral("DMIS.SkrivOgLes feilet - 1"), QStringLiteral("DMIS.Feil - 1")}));
  EXPECT_EQ(CopyDmisStatistics().DmisTrySum, 2);
}

TEST_F(GatewayDmisTest, DmisLineOfItsOwnLeavesTheGatewayAlone) {
  // DMIS traffic moves to port 4 with a simulated controller; setting DmisComPort to that port
  // routes the exchange there.
  constexpr int kDmisPort = 4;
  zov::test::PtyPair dmisLine;
  dmisLine.AssignToPort(kDmisPort);
  bool opened = false;
  OpenComPort(kDmisPort, opened);
  ASSERT_TRUE(opened);
  SimDmisController controllers(dmisLine);
  controllers.SetData(5, Bytes({0x81}));
  DmisComPort = kDmisPort;

  const bool ok = Exchange(1, DataOf({0x81}));
  // DmisComPort goes back to 0 before the port closes and the checks run.
  DmisComPort = 0;
  CloseComPort(kDmisPort);
  EXPECT_TRUE(ok);
  EXPECT_EQ(controllers.Requests().size(), 1u);
  EXPECT_EQ(reply_[0], 0x81);
  // Neither the card line nor the gateway's RS-485 callback saw any traffic.
  EXPECT_TRUE(Sim().Requests().empty());
  EXPECT_TRUE(Telegrams().empty());
}

}  // namespace
