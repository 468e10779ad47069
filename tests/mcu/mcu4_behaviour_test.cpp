#include "mcu/mcu4_commands.h"

#include "mcu/load_statistics.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/support/byte_time_out.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace {

using zov::test::kMcuTestPort;
using zov::test::kMcuTestStart;
using zov::test::kMicroAddress;
using zov::test::kMicroTag;
using zov::test::MicroLineTest;
using zov::test::SimFault;
using zov::test::SimFaultKind;
using zov::test::SimMicroState;

// --- pacing and the wait between sending and reading ---------------------------------

struct WaitRow {
  std::string name;
  std::uint8_t code;
  std::function<bool()> run;
  int waitMs;
};

// The fixture's manual clock that also keeps every sleep asked of it.
class SleepRecordingClock : public zov::ManualClock {
 public:
  using ManualClock::ManualClock;
  void SleepMs(std::int64_t ms) override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      sleeps_.push_back(ms);
    }
    ManualClock::SleepMs(ms);
  }
  std::vector<std::int64_t> TakeSleeps() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(sleeps_, {});
  }

 private:
  std::mutex lock_;
  std::vector<std::int64_t> sleeps_;
};

class Mcu4WaitTest : public MicroLineTest, public ::testing::WithParamInterface<WaitRow> {
 protected:
  Mcu4WaitTest() { zov::SetClock(&recording_); }
  ~Mcu4WaitTest() override { zov::SetClock(&clock_); }
  SleepRecordingClock recording_{kMcuTestStart};
};

// Two commands to the card in a row: the second goes out MCU3SendDelay (1 s, slept in
// steps of at most 100 ms) after the end of the first, and each sleeps the command's wait
// between sending and reading.
TEST_P(Mcu4WaitTest, SecondCommandWaitsTheSendDelayAndEachItsReplyWait) {
  const WaitRow& row = GetParam();
  ASSERT_TRUE(row.run());
  EXPECT_EQ(recording_.TakeSleeps(), std::vector<std::int64_t>{row.waitMs});
  const std::int64_t firstEnd = zov::TickMs();
  ASSERT_TRUE(row.run());
  std::vector<std::int64_t> paced(10, 100);
  paced.push_back(row.waitMs);
  EXPECT_EQ(recording_.TakeSleeps(), paced);
  EXPECT_EQ(zov::TickMs() - firstEnd, 1000 + row.waitMs);
  const std::vector<zov::test::SimRequest> requests = Sim().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].command, row.code);
}

const WaitRow kWaitRows[] = {
    {"Status", 97,
     [] {
       bool ok = false;
       MCU4Status(kMicroTag, kMcuTestPort, kMicroAddress, 1, ok);
       return ok;
     },
     200},
    {"WriteBuffer32B", 85,
     [] {
       bool ok = false;
       MCU4WriteBuffer32B(kMicroTag, kMcuTestPort, kMicroAddress, 0, 5, Mcu4Block{}, ok);
       return ok;
     },
     450},
    {"LesSlaveStatus", 91,
     [] {
       std::uint8_t code = 0;
       Mcu4SlaveStatus status;
       MCU4LesSlaveStatus(kMicroTag, kMcuTestPort, kMicroAddress, code, status);
       return code == 0;
     },
     400},
};

INSTANTIATE_TEST_SUITE_P(Waits, Mcu4WaitTest, ::testing::ValuesIn(kWaitRows),
                         [](const ::testing::TestParamInfo<WaitRow>& info) { return info.param.name; });

// --- the slave status result codes -----------------------------------------------------

struct SlaveStatusRow {
  std::string name;
  int address;
  int port;
  int replyLength;  // 0: the quiet card's full reply
  std::optional<SimFaultKind> fault;
  std::uint8_t code;    // the result code; 0 = not written
  const char* fields;   // some of the fields after the call
};

class Mcu4SlaveStatusTest : public MicroLineTest, public ::testing::WithParamInterface<SlaveStatusRow> {};

TEST_P(Mcu4SlaveStatusTest, ResultCodeAndFields) {
  const SlaveStatusRow& row = GetParam();
  zov::test::ShortByteTimeOut shortWait(row.fault == SimFaultKind::Silence ? zov::test::kShortByteTimeOutMs : 0);
  if (row.replyLength > 0) card_.Answer(91, PositionBytes(row.replyLength));
  if (row.fault) card_.FailCode(91, SimFault{*row.fault});
  std::uint8_t code = 0;
  Mcu4SlaveStatus status;
  status.W3 = 0xEEEE;
  status.B64 = 0xEE;
  status.W48.fill(0xEEEE);
  MCU4LesSlaveStatus(kMicroTag, row.port, row.address, code, status);
  EXPECT_EQ(code, row.code);
  const QString fields = QString::number(status.W3, 16) + QLatin1Char(' ') + QString::number(status.W48[2], 16) +
                         QLatin1Char(' ') + QString::number(status.W48[3], 16) + QLatin1Char(' ') +
                         QString::number(status.B64, 16);
  EXPECT_EQ(fields, QString::fromLatin1(row.fields));
}

const SlaveStatusRow kSlaveStatusRows[] = {
    {"Full", 33, kMcuTestPort, 65, std::nullopt, 0, "403 3435 3637 40"},
    // 55 bytes: the data ends at 54, inside W54..55, which reads 0 as every later field.
    {"Shortest", 33, kMcuTestPort, 55, std::nullopt, 0, "403 3435 0 0"},
    {"OneShortOfFull", 33, kMcuTestPort, 64, std::nullopt, 0, "403 3435 3637 0"},
    {"TooShort", 33, kMcuTestPort, 54, std::nullopt, 2, "eeee eeee eeee ee"},
    {"WrongCommandEcho", 33, kMcuTestPort, 65, SimFaultKind::OtherCommand, 4, "eeee eeee eeee ee"},
    {"Silent", 33, kMcuTestPort, 65, SimFaultKind::Silence, 1, "eeee eeee eeee ee"},
    {"NotAMicroAddress", 40, kMcuTestPort, 65, std::nullopt, 255, "eeee eeee eeee ee"},
    {"ClosedLine", 33, kMcuTestPort + 1, 65, std::nullopt, 255, "eeee eeee eeee ee"},
};

INSTANTIATE_TEST_SUITE_P(Replies, Mcu4SlaveStatusTest, ::testing::ValuesIn(kSlaveStatusRows),
                         [](const ::testing::TestParamInfo<SlaveStatusRow>& info) { return info.param.name; });

TEST_F(MicroLineTest, SlaveStatusAddressEchoWrongGivesThree) {
  // The card at 33 answering as 34.
  Sim().OnCommand(91, [](const zov::test::SimRequest&) {
    zov::test::SimReply reply = zov::test::SimReply::With(QByteArray(62, '\0'));
    reply.address = 34;
    return reply;
  });
  std::uint8_t code = 0;
  Mcu4SlaveStatus status;
  MCU4LesSlaveStatus(kMicroTag, kMcuTestPort, kMicroAddress, code, status);
  EXPECT_EQ(code, 3);
}

TEST_F(MicroLineTest, SlaveStatusFlagAndValueOfTheLittleEndianLong) {
  // 5..8 least significant byte first: 0x12345678 | bit 31 | bit 30.
  QByteArray reply(62, '\0');
  reply.replace(2, 4, QByteArray::fromHex("785634D2"));
  card_.Answer(91, reply);
  std::uint8_t code = 0;
  Mcu4SlaveStatus status;
  MCU4LesSlaveStatus(kMicroTag, kMcuTestPort, kMicroAddress, code, status);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(status.L5Flag);
  EXPECT_EQ(status.L5Value, 0x12345678u);
}

// --- the clock exchange ----------------------------------------------------------------

TEST_F(MicroLineTest, InvalidCardClockFailsAndGivesNow) {
  card_.Edit([](SimMicroState& s) { s.invalidClock = true; });
  std::uint8_t mode = 7, b13 = 0xEE, b12 = 0xEE;
  QDateTime dateTime(QDate(2020, 5, 5), QTime(5, 5));
  std::uint16_t value = 0, w14 = 0xEEEE, w16 = 0, w18 = 0, w20 = 0;
  bool ok = true;
  MCU4SetDateTimeVOut(kMicroTag, kMcuTestPort, kMicroAddress, 0, mode, b13, b12, dateTime, value, w14, w16, w18, w20, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(dateTime, zov::Now());
  EXPECT_EQ(w14, 0xEEEE);
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("33:Case.MCU4SetDateTimeVOut"));
}

// The main window's date check reads the card's clock through this.
struct ClockRow {
  std::string name;
  std::function<void(MicroLineTest& t)> arrange;
  int address;  // where the request must go
  bool ok;
  bool silent = false;
};

class MicroCardClockTest : public MicroLineTest, public ::testing::WithParamInterface<ClockRow> {};

TEST_P(MicroCardClockTest, ReadsTheCardClockWithSelectorZero) {
  const ClockRow& row = GetParam();
  zov::test::ShortByteTimeOut shortWait(row.silent ? zov::test::kShortByteTimeOutMs : 0);
  card_.Edit([](SimMicroState& s) { s.clock = {5, 6, 7, 4, 3, 25}; });
  row.arrange(*this);
  const QDateTime before(QDate(1999, 1, 1), QTime(1, 1));
  QDateTime clock = before;
  EXPECT_EQ(ReadMicroCardClock(kMicroTag, clock), row.ok);
  EXPECT_EQ(clock, row.ok ? QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)) : before);
  const std::vector<zov::test::SimRequest> requests = Sim().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].address, row.address);
  EXPECT_EQ(requests[0].command, 98);
  // Selector 0, mode 0, the PC's time, output value 0.
  EXPECT_EQ(requests[0].data.toHex(), QByteArray("00000a0f021f01180000"));
  EXPECT_EQ(card_.State().clockSelectors.at(0), 0);
}

const ClockRow kClockRows[] = {
    {"ValidClock", [](MicroLineTest&) {}, 33, true},
    {"InvalidClock", [](MicroLineTest& t) { t.card_.Edit([](SimMicroState& s) { s.invalidClock = true; }); }, 33,
     false},
    {"SilentCard", [](MicroLineTest& t) { t.card_.FailCode(98, SimFault{SimFaultKind::Silence}); }, 33, false,
     true},
    {"CardAddressFromTheSettings",
     [](MicroLineTest&) { WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("MCUCh"), QStringLiteral("35")); }, 35,
     true},
};

INSTANTIATE_TEST_SUITE_P(Cards, MicroCardClockTest, ::testing::ValuesIn(kClockRows),
                         [](const ::testing::TestParamInfo<ClockRow>& info) { return info.param.name; });

// --- the retry forms -------------------------------------------------------------------

struct RetryRow {
  std::string name;
  std::uint8_t code;
  std::function<bool()> run;
  const char* request;  // the request data of every try, in hex
};

class Mcu4RetryTest : public MicroLineTest, public ::testing::WithParamInterface<RetryRow> {
 protected:
  // Runs the form; gives its ticks on the clock.
  std::int64_t Run(bool expected) {
    const std::int64_t start = zov::TickMs();
    EXPECT_EQ(GetParam().run(), expected);
    return zov::TickMs() - start;
  }
  // The tries: a silent try sends its request twice (the second time when the reply stays
  // away), the others once; each failed try is booked.
  int FailedTries() const { return CopyLoadStatistics().ErrorCount; }
};

TEST_P(Mcu4RetryTest, AnsweringCardTakesOneTry) {
  EXPECT_EQ(Run(true), 200);
  ASSERT_EQ(card_.RequestsOf(GetParam().code).size(), 1u);
  EXPECT_EQ(card_.RequestsOf(GetParam().code)[0].toHex(), QByteArray(GetParam().request));
  EXPECT_EQ(FailedTries(), 0);
}

// Four tries, 1 s of rest after each (the last too) and the 200 ms after each sending:
// false, and the card's lock is free for the next command.
TEST_P(Mcu4RetryTest, SilentCardGivesFalseAfterFourTriesAndFourSeconds) {
  zov::test::ShortByteTimeOut shortWait;
  card_.FailCode(GetParam().code, SimFault{SimFaultKind::Silence});
  EXPECT_EQ(Run(false), 4 * (200 + 1000));
  EXPECT_EQ(FailedTries(), 4);
  for (const QByteArray& request : card_.RequestsOf(GetParam().code)) EXPECT_EQ(request.toHex(), QByteArray(GetParam().request));

  card_.ClearFailures();
  bool ok = false;
  MCU4Status(kMicroTag, kMcuTestPort, kMicroAddress, 1, ok);
  EXPECT_TRUE(ok);
}

TEST_P(Mcu4RetryTest, CardThatAnswersTheThirdTry) {
  Sim().QueueFault(SimFaultKind::OtherCommand);
  Sim().QueueFault(SimFaultKind::ShorterReply);
  EXPECT_EQ(Run(true), 2 * (200 + 1000) + 200);
  EXPECT_EQ(FailedTries(), 2);
  EXPECT_EQ(card_.RequestsOf(GetParam().code).size(), 3u);
}

const RetryRow kRetryRows[] = {
    // Slave 0, output 6 on.
    {"SetSlaveRemoteOutputRetry", 95, [] { return MCU4SetSlaveRemoteOutputRetry(kMicroTag, kMicroAddress, 6, true); },
     "0006ffff"},
    // The PC's time as it was before the first try, in every try.
    {"SetDateTimeVOutRetry", 98,
     [] {
       std::uint16_t w14 = 0, w16 = 0, w18 = 0, w20 = 0;
       return MCU4SetDateTimeVOutRetry(kMicroTag, kMicroAddress, 2, 9, w14, w16, w18, w20);
     },
     "02090a0f021f01180000"},
    // Seven free bytes 0 after card, p1 and p2.
    {"MultivoltageStatusRetry", 96, [] { return MCU4MultivoltageStatusRetry(kMicroTag, kMicroAddress, 4, 1, 2); },
     "04010200000000000000"},
};

INSTANTIATE_TEST_SUITE_P(Forms, Mcu4RetryTest, ::testing::ValuesIn(kRetryRows),
                         [](const ::testing::TestParamInfo<RetryRow>& info) { return info.param.name; });

// A card that answers wrongly once and then falls silent: the form still ends after its
// four tries and releases the card.
TEST_F(MicroLineTest, RetryFormEndsAfterFourTriesWhenTheCardStopsAnsweringMidway) {
  zov::test::ShortByteTimeOut shortWait;
  card_.FailCode(95, SimFault{SimFaultKind::Silence});
  Sim().QueueFault(SimFaultKind::OtherCommand);
  const std::int64_t start = zov::TickMs();
  EXPECT_FALSE(MCU4SetSlaveRemoteOutputRetry(kMicroTag, kMicroAddress, 6, false));
  EXPECT_EQ(zov::TickMs() - start, 4 * (200 + 1000));
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 4);
  bool ok = false;
  MCU4Status(kMicroTag, kMcuTestPort, kMicroAddress, 1, ok);
  EXPECT_TRUE(ok);
}

TEST_F(MicroLineTest, SetDateTimeVOutRetryPassesBackTheCardWords) {
  card_.Edit([](SimMicroState& s) { s.clockWords = {1, 2, 3, 0xFFFF}; });
  std::uint16_t w14 = 0, w16 = 0, w18 = 0, w20 = 0;
  EXPECT_TRUE(MCU4SetDateTimeVOutRetry(kMicroTag, kMicroAddress, 0, 0, w14, w16, w18, w20));
  EXPECT_EQ((std::array<std::uint16_t, 4>{w14, w16, w18, w20}), (std::array<std::uint16_t, 4>{1, 2, 3, 0xFFFF}));
}

// --- spoiled replies ---------------------------------------------------------------------

struct SpoiledRow {
  std::string name;
  std::vector<SimFault> faults;  // queued, one per frame the card receives
};

class Mcu4SpoiledReplyTest : public MicroLineTest, public ::testing::WithParamInterface<SpoiledRow> {};

// Each fails the exchange, writes no result and is booked once.
TEST_P(Mcu4SpoiledReplyTest, FailsAndWritesNothing) {
  card_.Answer(102, PositionBytes(12));
  for (const SimFault& fault : GetParam().faults) Sim().QueueFault(fault);
  std::uint8_t selector = 1;
  std::uint32_t l4 = 0xEEEEEEEE, l8 = 0xEEEEEEEE;
  bool ok = true;
  MCU4LesCounters(kMicroTag, kMcuTestPort, kMicroAddress, selector, l4, l8, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(selector, 1);
  EXPECT_EQ(l4, 0xEEEEEEEEu);
  EXPECT_EQ(l8, 0xEEEEEEEEu);
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 1);
}

const SpoiledRow kSpoiledRows[] = {
    {"WrongAddressEcho", {SimFault{SimFaultKind::Raw, 0, zov::test::SimCard::Frame(QByteArray::fromHex("2266030405060708090a0b"))}}},
    {"WrongCommandEcho", {SimFault{SimFaultKind::OtherCommand}}},
    // The repeat request the layer sends for a bad check gets a bad check again.
    {"BadCheck", {SimFault{SimFaultKind::WrongCheck}, SimFault{SimFaultKind::WrongCheck}}},
    {"ShortReply", {SimFault{SimFaultKind::ShorterReply}}},
    // More garbage than the search for STX reads, for the reply and its repeat.
    {"GarbageBeforeStx", {SimFault{SimFaultKind::NoiseBeforeStx, 100}, SimFault{SimFaultKind::NoiseBeforeStx, 100}}},
};

INSTANTIATE_TEST_SUITE_P(Replies, Mcu4SpoiledReplyTest, ::testing::ValuesIn(kSpoiledRows),
                         [](const ::testing::TestParamInfo<SpoiledRow>& info) { return info.param.name; });

// --- the flash through the card ----------------------------------------------------------

TEST_F(MicroLineTest, FlashBlocksOfAProjectFileWriteEraseAndFail) {
  // A project file: 57 pages of 512 bytes; byte k of page p holds p + k.
  QByteArray project;
  for (int p = 0; p < 57; ++p)
    for (int k = 0; k < 512; ++k) project.append(static_cast<char>(p + k));
  tree_.WriteFile(QStringLiteral("Data/Demo.Rec"), project);
  ASSERT_TRUE(card_.SeedFlashFromFile(tree_.Path(QStringLiteral("Data/Demo.Rec"))));

  Mcu4Block block{};
  bool ok = false;
  MCU4ReadFlash32B(kMicroTag, kMcuTestPort, kMicroAddress, 480, 56, block, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(block[0], static_cast<std::uint8_t>(56 + 480));
  EXPECT_EQ(block[31], static_cast<std::uint8_t>(56 + 511));

  Mcu4Block written;
  written.fill(0xA5);
  MCU4WriteBuffer32B(kMicroTag, kMcuTestPort, kMicroAddress, 32, 7, written, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(card_.Page(7).mid(32, 32), QByteArray(32, '\xA5'));
  EXPECT_EQ(card_.Page(7).at(64), static_cast<char>(7 + 64));

  MCU4ErasePage(kMicroTag, kMcuTestPort, kMicroAddress, 7, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(card_.Page(7), QByteArray(512, '\xFF'));
  EXPECT_EQ(card_.Page(6).at(0), 6);

  // A failing block and a failing page: the card changes nothing and the command fails.
  zov::test::ShortByteTimeOut shortWait;
  card_.FailBlock(8, 64, SimFault{SimFaultKind::Silence});
  card_.FailPage(9, SimFault{SimFaultKind::OtherCommand});
  MCU4WriteBuffer32B(kMicroTag, kMcuTestPort, kMicroAddress, 64, 8, written, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(card_.Page(8).at(64), static_cast<char>(8 + 64));
  MCU4WriteBuffer32B(kMicroTag, kMcuTestPort, kMicroAddress, 96, 8, written, ok);
  EXPECT_TRUE(ok);
  block.fill(0xEE);
  MCU4ReadFlash32B(kMicroTag, kMcuTestPort, kMicroAddress, 0, 9, block, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(block[0], 0xEE);
}

TEST_F(MicroLineTest, QuietCardAnswersNoEvents) {
  std::array<Mcu4Event, 4> events;
  for (auto& e : events) e.fill(0xEE);
  bool ok = false;
  MCU4ReadEventsFromTheFlash(kMicroTag, kMcuTestPort, kMicroAddress, events, ok);
  ASSERT_TRUE(ok);
  for (const auto& e : events) EXPECT_EQ(e, Mcu4Event{});
}

TEST_F(MicroLineTest, SlaveEchoOfAnotherSlaveFails) {
  // A card answering for slave 4 when slave 3 was asked.
  Sim().Reply(94, QByteArray::fromHex("0400000000000000"));
  std::uint8_t b4 = 0xEE, b6 = 0xEE;
  std::uint32_t l7 = 0;
  bool ok = true;
  MCU4ReadSetSlaveInputCounter(kMicroTag, kMcuTestPort, kMicroAddress, 3, 0, 0, 0, b4, b6, l7, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(b4, 0xEE);
}

// --- the packed date -------------------------------------------------------------------

struct PackedDateRow {
  std::uint8_t hi, lo;
  const char* compact;
  const char* separated;
};

TEST(FormatPackedDateTest, YearMonthDayFromTheHighByteDown) {
  const PackedDateRow rows[] = {
      {0x30, 0x3F, "120131", "31:01:12"},
      {0x34, 0x5B, "130227", "27:02:13"},
      {0x00, 0x00, "000000", "00:00:00"},
      {0xFF, 0xFF, "633131", "31:31:63"},
  };
  for (const PackedDateRow& row : rows) {
    EXPECT_EQ(FormatPackedDate(row.hi, row.lo, true), QLatin1String(row.compact)) << row.compact;
    EXPECT_EQ(FormatPackedDate(row.hi, row.lo, false), QLatin1String(row.separated)) << row.separated;
  }
  // The compact form compares as the dates do.
  EXPECT_LT(FormatPackedDate(0x30, 0x3F, true), FormatPackedDate(0x34, 0x5B, true));
}

}  // namespace
