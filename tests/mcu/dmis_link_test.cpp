/*
 * Checks the DMIS telegram code four ways: BuildDmisTelegram against fixed byte strings,
 * ParseDmisReply against good, cut, over-long and badly summed replies, ExchangeDmisTelegram
 * against a simulated controller with a manual clock, and the statistics that CountDmisExchange
 * gathers and WriteDmisLog closes into a monthly file. The expected telegrams follow one rule.
 * Data bytes lose bit 7, which goes into one extra collected byte. The sum S of all bytes before
 * it is sent as S & 0x7F, then 0xC0 plus S >> 7. The counters are shared process-wide, so the
 * exchange and log fixtures clear them before each test.
 */
#include "mcu/dmis_link.h"

#include "core/directories.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_dmis_controller.h"

#include <thread>

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::kMcuTestStart;
using zov::test::SimDmisController;

// Unlisted data bytes stay 0, which is how every case here spells unused bytes; callers give at
// most as many values as DmisData holds.
DmisData DmisDataOf(std::initializer_list<int> values) {
  DmisData d{};
  int k = 0;
  for (int v : values) d[k++] = static_cast<std::uint8_t>(v);
  return d;
}

struct DmisBuildCase {
  const char* name;
  int n;
  DmisData data;
  QByteArray telegram;
};

class DmisBuildTest : public ::testing::TestWithParam<DmisBuildCase> {};

// Address 5 and command 0x10 are fixed, so every expected telegram starts B1 05 10; comparing hex
// strings prints readable bytes on failure.
TEST_P(DmisBuildTest, Telegram) {
  const DmisBuildCase& c = GetParam();
  EXPECT_EQ(BuildDmisTelegram(c.n, 5, 0x10, c.data).toHex(' '), c.telegram.toHex(' '));
}

// TwoBytes traced: 0x81 becomes 0x01, and the collected byte is 0x02. S =
// 0xB1+0x05+0x10+0x01+0x02+0x02 = 0xCB, sent as 0x4B and 0xC1. NoData sends no collected byte at
// all, while AtMostSeven with n = 9 still sends one.
INSTANTIATE_TEST_SUITE_P(
    Requests, DmisBuildTest,
    ::testing::Values(
        // d1's bit 7 goes to bit 1 of the collected byte; S = 0xCB.
        DmisBuildCase{"TwoBytes", 2, DmisDataOf({0x81, 0x02}), Bytes({0xB1, 0x05, 0x10, 0x01, 0x02, 0x02, 0x4B, 0xC1})},
        // S = 0xC6.
        DmisBuildCase{"NoData", 0, DmisDataOf({0x81, 0x02}), Bytes({0xB1, 0x05, 0x10, 0x00, 0x46, 0xC1})},
        // Seven bytes with bit 7 set: collected 0x7F; S = 0xC6 + 8 * 0x7F = 0x4BE.
        DmisBuildCase{"SevenHighBytes", 7, DmisDataOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                  Bytes({0xB1, 0x05, 0x10, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x3E, 0xC9})},
        // More than seven data bytes are not sent.
        DmisBuildCase{"AtMostSeven", 9, DmisDataOf({1, 2, 3, 4, 5, 6, 7}),
                  Bytes({0xB1, 0x05, 0x10, 1, 2, 3, 4, 5, 6, 7, 0x00, 0x62, 0xC1})}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets its own directory tree because the parser reads the per-controller check setting
// from Data/VarFil.ini in it.
class DmisParseTest : public ::testing::Test {
 protected:
  DmisParseTest() { tree_.UseStandardDirectories(); }
  // Parses into outputs preset to markers.
  bool Parse(const QByteArray& reply) {
    // The 0xEE markers show whether the parser wrote an output, which separates refused replies
    // from replies read but failing their sums.
    address_ = command_ = 0xEE;
    data_.fill(0xEE);
    return ParseDmisReply(reply, address_, command_, data_);
  }
  zov::test::TempTree tree_;
  std::uint8_t address_ = 0, command_ = 0;
  DmisData data_{};
};

TEST_F(DmisParseTest, CollectedBitsComeBackInReplyOrder) {
  // Bit 0 of the collected byte restores bit 7 of data byte 1.
  EXPECT_TRUE(Parse(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x48, 0xC1})));
  EXPECT_EQ(address_, 5);
  EXPECT_EQ(command_, 0x10);
  EXPECT_EQ(data_, DmisDataOf({0x81}));  // the data bytes the reply does not have count as 0

  // Three header bytes, seven data bytes, one collected byte and two sums give 13, the longest
  // reply the parser accepts.
  const QByteArray seven = SimDmisController::ReplyTelegram(9, 0x21, Bytes({0x80, 1, 0x82, 3, 0x84, 5, 0xFF}));
  ASSERT_EQ(seven.size(), 13);
  EXPECT_TRUE(Parse(seven));
  EXPECT_EQ(data_, DmisDataOf({0x80, 1, 0x82, 3, 0x84, 5, 0xFF}));
}

TEST_F(DmisParseTest, ReplyIsCutAfterItsEndByte) {
  // Bytes after the 0xC1 end byte are ignored, here the start of a following telegram.
  EXPECT_TRUE(Parse(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x48, 0xC1, 0xB1, 0x00})));
  EXPECT_EQ(data_, DmisDataOf({0x81}));
  // No data: header, address, command and the two sums (S = 0xC6).
  EXPECT_TRUE(Parse(Bytes({0xB1, 0x05, 0x10, 0x46, 0xC1, 0x33})));
  EXPECT_EQ(command_, 0x10);
  EXPECT_EQ(data_, DmisData{});
}

TEST_F(DmisParseTest, LengthsNoTelegramHasAreRefusedUnread) {
  const QByteArray good13 = SimDmisController::ReplyTelegram(5, 0x10, Bytes({1, 2, 3, 4, 5, 6, 7}));
  // No reply can have these lengths, so each must be refused before any output is touched and the
  // markers survive. Length 6 is the request's no-data form, and length 14 carries eight data
  // bytes.
  for (int length : {0, 1, 4, 6, 14}) {
    QByteArray reply = length == 14 ? Bytes({0xB1, 5, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0x10, 0xC2})
                                    : good13.left(length);
    if (length == 6) reply = Bytes({0xB1, 0x05, 0x10, 0x00, 0x46, 0xC1});
    EXPECT_FALSE(Parse(reply)) << length;
    EXPECT_EQ(address_, 0xEE) << length;
    EXPECT_EQ(data_[0], 0xEE) << length;
  }
  // A reply without its end byte is read as far as it goes.
  EXPECT_FALSE(Parse(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x48, 0x41})));
}

TEST_F(DmisParseTest, WrongSumsFailUnlessTheControllersCheckIsOff) {
  // The low sum byte is 0x49 where 0x48 belongs.
  const QByteArray wrong = Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x49, 0xC1});
  EXPECT_FALSE(Parse(wrong));
  EXPECT_EQ(address_, 5);  // read all the same
  EXPECT_EQ(data_, DmisDataOf({0x81}));
  // A wrong high sum byte fails the same way.
  EXPECT_FALSE(Parse(Bytes({0xB1, 0x05, 0x10, 0x01, 0x01, 0x48, 0xC2})));

  // DMISChk is looked up under Extractor plus the reply's address: False switches checking off,
  // while 1 or a missing section keeps it on.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Extractor5]\r\nDMISChk=False\r\n[Extractor6]\r\nDMISChk=1\r\n");
  EXPECT_FALSE(ReadDmisCheckSetting(5));
  EXPECT_TRUE(ReadDmisCheckSetting(6));
  EXPECT_TRUE(ReadDmisCheckSetting(7));
  // Address 5 now passes despite its wrong sum.
  EXPECT_TRUE(Parse(wrong));
  EXPECT_FALSE(Parse(Bytes({0xB1, 0x06, 0x10, 0x01, 0x01, 0x48, 0xC1})));  // controller 6 checks
}

// Washer controllers on COM3; the line is the DMIS line.
class DmisExchangeTest : public zov::test::McuLineTest {
 protected:
  DmisExchangeTest() { ClearDmisCounters(); }

  // Sends to address 5 with command 0x10 over the test port as Extractor1; the markers show which
  // outputs a failed exchange left alone.
  bool Exchange(int n, const DmisData& data) {
    replyAddress_ = replyCommand_ = 0xEE;
    reply_.fill(0xEE);
    bool ok = true;
    ExchangeDmisTelegram(QStringLiteral("Extractor1"), kMcuTestPort, n, 5, 0x10, data, replyAddress_, replyCommand_,
                         reply_, ok);
    return ok;
  }

  // It answers with the data last stored for an address unless a reply has been queued.
  SimDmisController controllers_{pty_};
  std::uint8_t replyAddress_ = 0, replyCommand_ = 0;
  DmisData reply_{};
};

TEST_F(DmisExchangeTest, ControllerAnswersAtTheFirstTry) {
  lines_.ClearHistory();
  EXPECT_TRUE(Exchange(2, DmisDataOf({0x81, 0x02})));
  ASSERT_EQ(controllers_.Requests().size(), 1u);
  EXPECT_EQ(controllers_.Requests()[0].telegram, Bytes({0xB1, 0x05, 0x10, 0x01, 0x02, 0x02, 0x4B, 0xC1}));
  EXPECT_EQ(controllers_.Data(5), Bytes({0x81, 0x02}));
  EXPECT_EQ(replyAddress_, 5);
  EXPECT_EQ(replyCommand_, 0x10);
  EXPECT_EQ(reply_, DmisDataOf({0x81, 0x02}));
  // Reply B1 05 10 01 02 01 4A C1: data byte 1's bit 7 in bit 0.
  EXPECT_EQ(TraceBody(), "![31.01.2024 10:15:02]![Extractor1;]@[177]@[ENQ]@[DLE]@[SOH]@[STX]@[STX]@K@[193]![;]"
                         "#[177]#[ENQ]#[DLE]#[SOH]#[STX]#[SOH]#J#[193]![DMIS.OK - 1]\r\n");
  // One exchange drives RTS high, low and high again.
  EXPECT_EQ(lines_.History(kMcuTestPort, zov::ModemLine::Rts), (std::vector<bool>{true, false, true}));
  const DmisStatistics stats = CopyDmisStatistics();
  EXPECT_EQ(stats.DmisOkCount, 1);
  EXPECT_EQ(stats.DmisErrorCount, 0);
  EXPECT_EQ(stats.DmisTrySum, 1);
  // One try costs 33 + 2500 ms of the manual clock.
  EXPECT_EQ(zov::Now(), kMcuTestStart.addMSecs(33 + 2500));
}

TEST_F(DmisExchangeTest, BadSumsAreTriedAgainAfterAPause) {
  controllers_.SetData(5, Bytes({0x7F}));
  // The queued reply carries zero sums, so the first try fails and the second returns the stored
  // 0x7F.
  controllers_.QueueReply(Bytes({0xB1, 0x05, 0x10, 0x7F, 0x00, 0x00, 0xC1}));
  EXPECT_TRUE(Exchange(0, DmisData{}));
  EXPECT_EQ(controllers_.Requests().size(), 2u);
  EXPECT_EQ(reply_, DmisDataOf({0x7F}));
  EXPECT_TRUE(TraceBody().contains("#[193]![DMIS.Sjekksum feilet - 1]@[177]"));
  EXPECT_TRUE(TraceBody().endsWith("![DMIS.OK - 2]\r\n"));
  EXPECT_EQ(CopyDmisStatistics().DmisTrySum, 2);
  // Two tries plus one 500 ms pause.
  EXPECT_EQ(zov::Now(), kMcuTestStart.addMSecs(2 * (33 + 2500) + 500));
}

TEST_F(DmisExchangeTest, SilentControllerGetsFiveTriesAndTheLineMeanwhile) {
  // Each nullopt keeps the controller silent for one request.
  for (int i = 0; i < kDmisTries; ++i) controllers_.QueueReply(std::nullopt);
  EXPECT_FALSE(Exchange(1, DmisDataOf({0x42})));
  EXPECT_EQ(controllers_.Requests().size(), 5u);
  EXPECT_EQ(replyAddress_, 0xEE);
  EXPECT_EQ(reply_[0], 0xEE);
  const QByteArray trace = TraceBody();
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(trace.contains("![TimeOut]![DMIS.SkrivOgLes feilet - " + QByteArray::number(i) + "]")) << i;
  EXPECT_TRUE(trace.endsWith("![DMIS.SkrivOgLes feilet - 5]![DMIS.Feil - 5]\r\n"));
  // All five tries and the final verdict stay on one trace line.
  EXPECT_EQ(trace.count("\r\n"), 1);
  // Five waits for a reply and pauses of 500, 1000, 1500 and 2000 ms.
  EXPECT_EQ(zov::Now(), kMcuTestStart.addMSecs(5 * (33 + 2500) + 5000));
  const DmisStatistics stats = CopyDmisStatistics();
  EXPECT_EQ(stats.DmisOkCount, 0);
  EXPECT_EQ(stats.DmisErrorCount, 1);
  // Five tries give a try sum of 6, because a failed exchange is counted with one try more.
  EXPECT_EQ(stats.DmisTrySum, 6);
}

TEST_F(DmisExchangeTest, NoLineNoExchange) {
  bool ok = true;
  // Neither port yields an exchange: ok turns false and no error is counted.
  for (int port : {0, 11}) {
    ExchangeDmisTelegram(QStringLiteral("Extractor1"), port, 0, 5, 0x10, DmisData{}, replyAddress_, replyCommand_,
                         reply_, ok);
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(CopyDmisStatistics().DmisErrorCount, 0);
}

// The manual clock makes start and stop times exact; the destructor restores the real clock for
// later tests.
class DmisLogTest : public ::testing::Test {
 protected:
  DmisLogTest() : clock_(kMcuTestStart) {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    ClearDmisCounters();
  }
  ~DmisLogTest() override { zov::SetClock(nullptr); }
  QByteArray Log() const { return tree_.ReadFile(QStringLiteral("Error/DmisLog202401.Txt")); }

  zov::test::TempTree tree_;
  zov::ManualClock clock_;
};

TEST_F(DmisLogTest, PeriodClosedIntoTheMonthlyLog) {
  // Three successes, then a failure after 30 minutes: Error% = 1/4 = 25 and Try/Cmd = (3 + 5 +
  // 1)/4 = 2.25. StopTime is the last count, not the write a second later.
  for (int i = 0; i < 3; ++i) CountDmisExchange(true, 1);
  clock_.Advance(30 * 60 * 1000);
  CountDmisExchange(false, 5);
  clock_.Advance(1000);
  WriteDmisLog();
  EXPECT_EQ(Log(), "StartTime;StopTime;Error%;NoCmdOK;NoCmdError;Try/Cmd\r\n"
                   "31.01.2024 10:15:02;10:45:02;25;3;1;2.25\r\n");
  const DmisStatistics stats = CopyDmisStatistics();
  EXPECT_EQ(stats.DmisOkCount + stats.DmisErrorCount + stats.DmisTrySum, 0);
  // Closing zeroes the counts and starts the next period at the write time.
  EXPECT_EQ(stats.DmisStatStart, kMcuTestStart.addMSecs(30 * 60 * 1000 + 1000));
  EXPECT_EQ(stats.DmisStatLast, stats.DmisStatStart);

  // Halves to even: 1 failure in 8 is 12.5 %.
  for (int i = 0; i < 7; ++i) CountDmisExchange(true, 2);
  clock_.Advance(1);
  // Try/Cmd = (7·2 + 1 + 1)/8 = 2.00; start and stop fall in the same second.
  CountDmisExchange(false, 1);
  WriteDmisLog();
  EXPECT_TRUE(Log().endsWith("\r\n31.01.2024 10:45:03;10:45:03;12;7;1;2.00\r\n"));
}

TEST_F(DmisLogTest, NothingToCloseLeavesThePeriodOpen) {
  clock_.Advance(1000);
  WriteDmisLog();  // no exchange counted
  ClearDmisCounters();
  CountDmisExchange(true, 1);  // counted, but no time passed since the start
  WriteDmisLog();
  clock_.SetNow(kMcuTestStart);  // the PC's clock set back
  CountDmisExchange(true, 1);
  WriteDmisLog();
  // None of the three writes produced a line, and the counts survived them.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/DmisLog202401.Txt")));
  EXPECT_EQ(CopyDmisStatistics().DmisOkCount, 2);
}

TEST_F(DmisLogTest, FileErrorLosesOnlyThatPeriod) {
  // A missing folder makes the write fail, yet the period's counts are still dropped, so the next
  // period starts fresh.
  ErrorDir = tree_.Root() + QStringLiteral("Missing/");
  clock_.Advance(1000);
  CountDmisExchange(false, 3);
  WriteDmisLog();
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Missing/DmisLog202401.Txt")));
  EXPECT_EQ(CopyDmisStatistics().DmisErrorCount, 0);
}

TEST_F(DmisLogTest, CountsNeverFallBetweenTwoPeriods) {
  // Four counting threads race a closer that keeps advancing the clock and closing periods; each
  // count must land in exactly one logged line.
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kEach; ++i) CountDmisExchange(i % 4 != 0, 1);
    });
  std::atomic<bool> done{false};
  std::thread closer([&] {
    while (!done) {
      clock_.Advance(1);
      WriteDmisLog();
    }
  });
  for (auto& t : threads) t.join();
  done = true;
  closer.join();
  clock_.Advance(1);
  CountDmisExchange(true, 1);  // so that the last period closes whenever it started
  WriteDmisLog();
  std::int64_t ok = 0, failed = 0;
  const QList<QByteArray> lines = Log().split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines[i].trimmed().split(';');
    // Index 0 is the header; this skips the empty piece after the last CRLF.
    if (fields.size() != 6) continue;
    ok += fields[3].toLongLong();
    failed += fields[4].toLongLong();
  }
  // Each thread adds 1500 successes (i % 4 != 0) and 500 failures, plus the final success: 6001
  // and 2000.
  EXPECT_EQ(ok, kThreads * kEach * 3 / 4 + 1);
  EXPECT_EQ(failed, kThreads * kEach / 4);
}

}  // namespace
