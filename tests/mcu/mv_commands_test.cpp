/*
 * Runs each MV card command in the table through the shared good, short, long and wrong-echo
 * replies against a simulated MV card, checking the bytes sent, the decoded results and the booked
 * failures. A few commands are tested outside the table: a status call that exchanges nothing, and
 * counter reads refused for their address or port with no traffic. A held pty line makes sending
 * fail. There the sending error box must be shown on the main thread with the card and line locks
 * free, a worker thread must hand the box over without waiting, and other commands must fail
 * without a box.
 */
#include "mcu/mv_commands.h"

#include "platform/message_box.h"
#include "tests/mcu/mv_command_case.h"
#include "tests/support/sim_mv_card.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <future>
#include <termios.h>
#include <unistd.h>

namespace {

using zov::test::Bytes;
using zov::test::CommandCase;
using zov::test::kCaseTag;
using zov::test::kMcuTestPort;

class MvTest : public zov::test::McuLineTest {
 public:
  // Built after the base fixture, so Sim() already exists. It answers the MV commands, and the
  // rows read its State().
  zov::test::SimMvCard card_{Sim()};
};

using MvCase = CommandCase<MvTest>;

class MvCommandTest : public MvTest, public ::testing::WithParamInterface<MvCase> {};

// Each row runs once with a good reply, then once with each of three faulted replies.
TEST_P(MvCommandTest, RequestRepliesAndResults) { CheckCommandCase<MvTest>(*this, Sim(), GetParam()); }

// The text a card's 23-byte reply to a display line gives: the 19 characters it has room
// for, then its check byte.
QString EchoedLine(int address, int item, const QByteArray& nineteen) {
  // The card's answer to command 127 starts with address, code and item. The command hands back
  // the 19 text bytes after them plus the XOR check byte as a 20-character text.
  QByteArray payload = Bytes({address, 127, item}) + nineteen;
  std::uint8_t check = 0;
  for (char c : payload) check ^= static_cast<std::uint8_t>(c);
  return QString::fromLatin1(nineteen + static_cast<char>(check));
}

const MvCase kMvCases[] = {
    // The card holds its analog output at 100 at most.
    {"TMCAout", 41, 120, Bytes({150}), "TMCAout",
     [](MvTest&, bool decoded) {
       // 150 is sent and the card answers 100. After a failed reply the 150 stays.
       std::uint8_t value = 150;
       bool ok = false;
       TMCAout(kCaseTag, kMcuTestPort, 41, value, ok);
       EXPECT_EQ(value, decoded ? 100 : 150);
       return ok;
     }},
    {"TMCUtTidOn", 80, 121, Bytes({2, 0xFF, 0xFF}), "TMCUtTid",
     [](MvTest& t, bool decoded) {
       std::uint8_t output = 2;
       // 0xFFFF goes out high byte first. On success the card echoes output and time unchanged and
       // stores the time for output 2.
       std::uint16_t time = 0xFFFF;
       bool ok = false;
       TMCUtTid(kCaseTag, kMcuTestPort, 80, output, time, ok);
       EXPECT_EQ(output, 2);
       EXPECT_EQ(time, 0xFFFF);
       if (decoded) {
         EXPECT_EQ(t.card_.State().outputTimes.at(2), 0xFFFF);
       }
       return ok;
     }},
    // The card has no output 5 and says so with output 0, time 0.
    {"TMCUtTidRefused", 40, 121, Bytes({5, 0x01, 0x00}), "TMCUtTid",
     [](MvTest&, bool decoded) {
       std::uint8_t output = 5;
       // 256 is sent as 0x01, 0x00, high byte first. The card's refusal (0, 0) overwrites both
       // arguments only on a good reply.
       std::uint16_t time = 256;
       bool ok = false;
       TMCUtTid(kCaseTag, kMcuTestPort, 40, output, time, ok);
       EXPECT_EQ(output, decoded ? 0 : 5);
       EXPECT_EQ(time, decoded ? 0 : 256);
       return ok;
     }},
    {"MVCFirmWare", 41, 122, {}, "MVCFirmWare",
     [](MvTest&, bool decoded) {
       // The 9s are markers: they stay when the reply is rejected.
       std::array<std::uint8_t, 4> firmware = {9, 9, 9, 9};
       bool ok = false;
       MVCFirmWare(kCaseTag, kMcuTestPort, 41, firmware, ok);
       EXPECT_EQ(firmware, decoded ? (std::array<std::uint8_t, 4>{2, 1, 7, 0}) : (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
       return ok;
     }},
    {"MVCCountersRead", 42, 124, Bytes({0, 0}), "MVCCounters",
     [](MvTest&, bool decoded) {
       std::array<std::uint8_t, 4> kinds = {9, 9, 9, 9};
       std::array<std::uint32_t, 4> counts = {9, 9, 9, 9};
       bool ok = false;
       MVCCounters(kCaseTag, kMcuTestPort, 42, 0, 0, kinds, counts, ok);
       EXPECT_EQ(kinds, decoded ? (std::array<std::uint8_t, 4>{1, 2, 255, 1}) : (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
       // 0x01020304 checks that all four bytes of a count are decoded, and 65536 checks bits above
       // 16.
       EXPECT_EQ(counts, decoded ? (std::array<std::uint32_t, 4>{17, 0x01020304, 0, 65536})
                                 : (std::array<std::uint32_t, 4>{9, 9, 9, 9}));
       return ok;
     }},
    {"MVCCountersReset", 42, 124, Bytes({3, 2}), "MVCCounters",
     [](MvTest&, bool decoded) {
       std::array<std::uint8_t, 4> kinds = {9, 9, 9, 9};
       std::array<std::uint32_t, 4> counts = {9, 9, 9, 9};
       bool ok = false;
       MVCCounters(kCaseTag, kMcuTestPort, 42, 3, 2, kinds, counts, ok);
       // Compared with the read row, only the second count differs, now 0; kinds are not checked
       // here.
       EXPECT_EQ(counts, decoded ? (std::array<std::uint32_t, 4>{17, 0, 0, 65536})
                                 : (std::array<std::uint32_t, 4>{9, 9, 9, 9}));
       return ok;
     }},
    {"TouchscreenStatus", 43, 125, {}, "TouchscreenStatus",
     [](MvTest&, bool decoded) {
       std::array<std::uint16_t, 11> values;
       // 0xEEEE marks every one of the eleven values as untouched.
       values.fill(0xEEEE);
       bool ok = false;
       TouchscreenStatus(kCaseTag, kMcuTestPort, 43, values, ok);
       std::array<std::uint16_t, 11> expected = {1, 2, 3, 4, 5, 99, 10, 200, 1, 30, 31};
       if (!decoded) expected.fill(0xEEEE);
       EXPECT_EQ(values, expected);
       return ok;
     }},
    {"TouchScreenCfgRead", 41, 126, Bytes({2, 0x01, 0x07}), "TouchScreenCfg",
     [](MvTest& t, bool decoded) {
       std::uint8_t item = 2;
       // 263 goes out as 0x01, 0x07 (1 × 256 + 7). The good reply echoes item and value, and the
       // card stores 263 as setting 2.
       std::uint16_t value = 263;
       bool ok = false;
       TouchScreenCfgRead(kCaseTag, kMcuTestPort, 41, item, value, ok);
       EXPECT_EQ(item, 2);
       EXPECT_EQ(value, 263);
       if (decoded) {
         EXPECT_EQ(t.card_.State().settings.at(2), 263);
       }
       return ok;
     }},
    // The card knows no item 20 and answers item 0, value 0.
    {"TouchScreenCfgReadUnknown", 41, 126, Bytes({20, 0x00, 0x07}), "TouchScreenCfg",
     [](MvTest&, bool decoded) {
       std::uint8_t item = 20;
       // A value of 7 goes out as 0x00, 0x07. The card's answer of item 0, value 0 replaces both
       // only on a good reply.
       std::uint16_t value = 7;
       bool ok = false;
       TouchScreenCfgRead(kCaseTag, kMcuTestPort, 41, item, value, ok);
       EXPECT_EQ(item, decoded ? 0 : 20);
       EXPECT_EQ(value, decoded ? 0 : 7);
       return ok;
     }},
    {"TouchScreenCfgWrite", 44, 127, Bytes({1, 3}) + QByteArray("Program 12").leftJustified(20, ' '), "TouchScreenCfg",
     [](MvTest&, bool decoded) {
       std::uint8_t item = 1;
       // The 21-character text loses its last character on the wire. On success it is replaced by
       // the card's echoed line; on failure it is left as given.
       const QString given = QStringLiteral("Program 12").leftJustified(21, QLatin1Char(' '));  // the first 20 go
       QString text = given;
       bool ok = false;
       TouchScreenCfgWrite(kCaseTag, kMcuTestPort, 44, item, 3, text, ok);
       EXPECT_EQ(item, 1);
       EXPECT_EQ(text, decoded ? EchoedLine(44, 1, QByteArray("Program 12").leftJustified(19, ' ')) : given);
       return ok;
     }},
    // A 25-character line: its first 20 characters go to the card.
    {"TouchScreenCfgWriteLong", 44, 127, Bytes({2, 0}) + "Customer: Hotel Nord", "TouchScreenCfg",
     [](MvTest&, bool) {
       std::uint8_t item = 2;
       QString text = QStringLiteral("Customer: Hotel Nordlys 7");
       bool ok = false;
       // Value 0 goes out as one byte, then "Customer: Hotel Nord". The text left after the call
       // is not checked, so `decoded` is ignored.
       TouchScreenCfgWrite(kCaseTag, kMcuTestPort, 44, item, 0, text, ok);
       return ok;
     }},
    {"Bit31protocolRead", 45, 129, Bytes({255}), "Bit31protocol",
     [](MvTest& t, bool decoded) {
       // The simulated card is set to answer 1. The preset 255 is the request byte and is kept
       // when the reply is rejected.
       t.card_.Edit([](zov::test::SimMvState& s) { s.protocol31 = 1; });
       std::uint8_t b = 255;
       bool ok = false;
       Bit31protocol(kCaseTag, kMcuTestPort, 45, b, ok);
       EXPECT_EQ(b, decoded ? 1 : 255);
       return ok;
     }},
};

// Test names come from the rows' name fields.
INSTANTIATE_TEST_SUITE_P(Commands, MvCommandTest, ::testing::ValuesIn(kMvCases), zov::test::CommandCaseName<MvTest>);

TEST_F(MvTest, StatusExchangesNothingAndLeavesItsArguments) {
  TMvcCard status;
  status.alarmWord = 16;
  status.counters[2] = 77;
  for (bool given : {true, false}) {
    bool ok = given;
    // Called with ok both true and false: ok comes back as given, the status keeps its preset
    // fields, and there is no traffic, trace or vacant count.
    MVCStatus(kCaseTag, kMcuTestPort, 41, status, ok);
    EXPECT_EQ(ok, given);
  }
  EXPECT_EQ(status.alarmWord, 16);
  EXPECT_EQ(status.counters[2], 77u);
  EXPECT_FALSE(Sim().WaitForRequests(1, 300));
  EXPECT_TRUE(TraceBody().isEmpty());
  EXPECT_EQ(CopyLoadStatistics().VacantCount, 0);
}

TEST_F(MvTest, CountersOfAnotherFamilyOrOnAClosedLineFailWithoutTraffic) {
  std::array<std::uint8_t, 4> kinds{};
  std::array<std::uint32_t, 4> counts{};
  bool ok = true;
  // 39 and 81 lie just outside the addresses the rows use (40 to 80). kMcuTestPort + 1 and port 0
  // are not the open line. All four fail with no box and no booked error.
  MVCCounters(kCaseTag, kMcuTestPort, 39, 0, 0, kinds, counts, ok);
  EXPECT_FALSE(ok);
  ok = true;
  MVCCounters(kCaseTag, kMcuTestPort, 81, 0, 0, kinds, counts, ok);
  EXPECT_FALSE(ok);
  ok = true;
  MVCCounters(kCaseTag, kMcuTestPort + 1, 41, 0, 0, kinds, counts, ok);
  EXPECT_FALSE(ok);
  ok = true;
  MVCCounters(kCaseTag, 0, 41, 0, 0, kinds, counts, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Sim().WaitForRequests(1, 300));
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);
}

// A line whose output is held, as by a flow-control stop: the next byte cannot be written
// within its time-out.
class BlockedMvLineTest : public zov::test::McuLineTest {
 protected:
  BlockedMvLineTest() {
    // O_NONBLOCK keeps open from waiting, and O_NOCTTY stops the pty from becoming the controlling
    // terminal. tcflow(TCOOFF) then suspends the terminal's output.
    held_ = ::open(pty_.SlavePath().toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(held_, 0);
    EXPECT_EQ(::tcflow(held_, TCOOFF), 0);
    // What the box handler saw, taken on the thread it ran on.
    zov::SetBoxHandler([this](const zov::MessageBoxRequest& r) {
      std::lock_guard<std::mutex> guard(lock_);
      Seen seen{r.caption, r.text, QThread::currentThread() == QCoreApplication::instance()->thread(),
                LockFree(MvAddressLocks[41]), LockFree(ComLineStates[kMcuTestPort].LineLock)};
      seen_.push_back(seen);
      return zov::IdOk;
    });
  }
  ~BlockedMvLineTest() override {
    // The handler is removed, and output is resumed before the descriptor is closed.
    zov::SetBoxHandler({});
    if (held_ >= 0) {
      ::tcflow(held_, TCOON);
      ::close(held_);
    }
  }

  template <typename Mutex>
  static bool LockFree(Mutex& lock) {
    // True only when nobody held the lock; the lock is released again at once.
    if (!lock.try_lock()) return false;
    lock.unlock();
    return true;
  }

  bool Counters() {
    std::array<std::uint8_t, 4> kinds = {9, 9, 9, 9};
    std::array<std::uint32_t, 4> counts = {9, 9, 9, 9};
    // ok starts true, so a false return shows the command set it. The markers must survive the
    // failure.
    bool ok = true;
    MVCCounters(kCaseTag, kMcuTestPort, 41, 0, 0, kinds, counts, ok);
    EXPECT_EQ(kinds[0], 9);
    EXPECT_EQ(counts[3], 9u);
    return ok;
  }

  struct Seen {
    QString caption, text;
    bool mainThread, cardLockFree, lineLockFree;
  };
  std::vector<Seen> Boxes() {
    std::lock_guard<std::mutex> guard(lock_);
    return seen_;
  }

  int held_ = -1;
  std::mutex lock_;
  std::vector<Seen> seen_;
};

TEST_F(BlockedMvLineTest, SendingErrorShownOnTheMainThreadAfterTheLocksAreFreed) {
  // On the main thread the box has been shown by the time Counters returns, and the failure is
  // booked under card 41.
  EXPECT_FALSE(Counters());
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, QString());
  EXPECT_EQ(boxes[0].text, QStringLiteral("sending error"));
  EXPECT_TRUE(boxes[0].mainThread);
  EXPECT_TRUE(boxes[0].cardLockFree);
  EXPECT_TRUE(boxes[0].lineLockFree);
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("41:Case.MVCCounters"));
}

TEST_F(BlockedMvLineTest, WorkerThreadHandsTheBoxOverWithoutWaitingForIt) {
  // Counters runs on a second thread while this thread runs no events.
  auto worker = std::async(std::launch::async, [this] { return Counters(); });
  // The main thread runs no events meanwhile: a worker that waited for the box would
  // not come back.
  ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(worker.get());
  // The worker has returned but no box is shown yet. It was posted to the main thread and appears
  // only once qWaitFor processes events.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Boxes().empty(); }, 5000));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, QString());
  EXPECT_EQ(boxes[0].text, QStringLiteral("sending error"));
  EXPECT_TRUE(boxes[0].mainThread);
}

TEST_F(BlockedMvLineTest, OtherCommandsFailQuietly) {
  std::uint8_t value = 5;
  bool ok = true;
  // The same held line makes TMCAout fail with value 5 kept and no box.
  TMCAout(kCaseTag, kMcuTestPort, 41, value, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
