// The Micro card thread's status poll on a pty against the simulated Micro card: the
// frames it sends, the result lines, the counter cursor, the events with their confirm.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "micro/pump_results.h"
#include "micro/status_poll.h"
#include "tests/micro/micro_batch_fixture.h"

namespace zov::test {
namespace {

// Slave status data (from reply position 3 on, 62 bytes) with fields set by data offset.
struct StatusData {
  QByteArray bytes = QByteArray(62, '\0');
  StatusData& Byte(int offset, int v) {
    bytes[offset] = static_cast<char>(v);
    return *this;
  }
  // From offset 9 on the card sends most significant byte first.
  StatusData& Word(int offset, int v) {
    bytes[offset] = static_cast<char>(v >> 8);
    bytes[offset + 1] = static_cast<char>(v & 0xFF);
    return *this;
  }
  StatusData& Long(int offset, std::uint32_t v) {
    Word(offset, static_cast<int>(v >> 16));
    return Word(offset + 2, static_cast<int>(v & 0xFFFF));
  }
};

std::vector<std::uint8_t> Codes(const SimMicroCard& card) {
  std::vector<std::uint8_t> out;
  for (const auto& [code, data] : card.Frames()) out.push_back(code);
  return out;
}

class StatusPollTest : public MicroBatchTest {
 protected:
  StatusPollTest() {
    PutBatchPlant();
    MicroUpdateEnabled = true;
    MicroPollPause = 0;
  }
  ~StatusPollTest() override { MicroPollPause = 0; }
  void Poll(int n = 1) {
    for (int i = 0; i < n; ++i) Thread().PollCardStatus();
  }
};

TEST_F(StatusPollTest, NoPollWithoutUpdateOrSystemNumberAndPauseCountsDown) {
  MicroUpdateEnabled = false;
  Poll();
  MicroUpdateEnabled = true;
  SetMicroValue("SystemNumber", 0);
  Poll();
  EXPECT_TRUE(card_.Frames().empty());
  SetMicroValue("SystemNumber", 1);
  MicroPollPause = 2;
  Poll(2);
  EXPECT_TRUE(card_.Frames().empty());
  EXPECT_EQ(MicroPollPause.load(), 0);
  Poll();
  EXPECT_EQ(Codes(card_), (std::vector<std::uint8_t>{91}));
}

TEST_F(StatusPollTest, FramesOfStatusEventsAndConfirm) {
  card_.QueueEvents({Event(1, 31, 9, 0, 4, 0, 0, 16)});
  Poll();
  std::vector<QString> frames;
  for (const SimRequest& r : Sim().Requests())
    if (r.command == 91 || r.command == 93 || r.command == 97) frames.push_back(FrameText(r));
  EXPECT_EQ(frames, (std::vector<QString>{QStringLiteral("<STX>215B7A<ETX>"), QStringLiteral("<STX>215D7C<ETX>"),
                                          QStringLiteral("<STX>216104000044<ETX>")}));
  EXPECT_EQ(Numbers(), (std::vector<int>{72}));
  EXPECT_EQ(card_.EventsLeft(), 0u);
}

TEST_F(StatusPollTest, PumpResultLineScalesByTheRunFactor) {
  SetMicroValue("PumpLogg", 1);
  struct Case {
    int pf;
    QString fields;  // T;D;%;CT;I;PP
  };
  // T = 300, I = 80, H = 240, F = 400: pf 80 scales the pulses and takes the calibrated
  // time, pf 100 keeps the pulses and takes the time-out.
  for (const Case& c : {Case{80, QStringLiteral("300;240;125;240;80;64")},
                        Case{100, QStringLiteral("300;400;75;240;80;80")}}) {
    Mcu4SlaveStatus s;
    s.L33 = 300;
    s.W37[0] = 80;
    s.W37[1] = 240;
    s.W48[0] = 400;
    s.B13 = static_cast<std::uint8_t>(c.pf);
    s.B26 = 4;
    EXPECT_EQ(PumpResultLine(s, 2, 3, QStringLiteral("now")),
              QStringLiteral("Detergent;") + c.fields + QStringLiteral(";now;4;3"));
  }
  // On the line: the run starts (run id 1, product 2, column 3), then its state changes.
  Mcu4SlaveStatus none;
  card_.Answer(91, StatusData().Byte(44, 0x40 | 2).Word(11, 2 << 10).Long(30, 300).Word(34, 80).Word(36, 240)
                       .Word(45, 400).Byte(10, 80).Byte(23, 4).bytes);
  Poll();
  card_.Answer(91, StatusData().Byte(44, 0x40 | 0x10 | 2).Word(11, 2 << 10).Long(30, 300).Word(34, 80)
                       .Word(36, 240).Word(45, 400).Byte(10, 80).Byte(23, 4).bytes);
  Poll();
  const QStringList lines = QString::fromUtf8(tree_.ReadFile(QStringLiteral("Log/") +
                                                              QFileInfo(PumpResultsFile(QDate(2024, 1, 31))).fileName()))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Detergent;300;240;125;240;80;64;"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";4;3")));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/PumpResultsInfo.txt")), QByteArray("15\r\n"));
  EXPECT_EQ(Thread().LoggChk, 1);
}

TEST_F(StatusPollTest, CounterCursorVisitsTwentyOneFortyOneAndOne) {
  for (int g = 1; g <= 12; ++g) SetMicroValue("Counter12Setup", 0x11, g);
  for (int g = 1; g <= 12; ++g) SetMicroValue("Counter34Setup", 0x11, g);
  Poll(4);
  std::vector<int> selectors;
  for (const QByteArray& r : card_.RequestsOf(102))
    if (static_cast<std::uint8_t>(r.at(0)) != 0) selectors.push_back(static_cast<std::uint8_t>(r.at(0)));
  EXPECT_EQ(selectors, (std::vector<int>{21, 41, 1, 21}));
}

TEST_F(StatusPollTest, CounterThatNeverEchoesIsTriedFiveTimesAndKept) {
  SetMicroValue("MultiVoltageBox", 1);
  SetMicroValue("Counter12Setup", 0x01, 1);
  card_.Edit([](SimMicroState& s) {
    s.counters[1] = 700;
    s.counterEchoes = false;
  });
  SetMicroValue("CardCounter", 5, 1, 1);
  Poll();
  EXPECT_EQ(card_.RequestsOf(102).size(), 6u);
  EXPECT_EQ(MicroValue("CardCounter", 1, 1), 5u);
  card_.Edit([](SimMicroState& s) { s.counterEchoes = true; });
  Poll();
  EXPECT_EQ(MicroValue("CardCounter", 1, 1), 700u);
}

TEST_F(StatusPollTest, ShortStatusIsOneLengthErrorAndNoEventRead) {
  card_.QueueEvents({Event(1, 31, 9, 0, 4, 0, 0, 16)});
  card_.FailCode(91, SimFault{SimFaultKind::Raw, 0, QByteArray()});
  card_.Edit([](SimMicroState& s) { s.failingCodes.clear(); });
  // A reply of 54 bytes: one short of the status.
  card_.Answer(91, QByteArray(51, '\0'));
  Poll(7);
  const QByteArray errors = YearLog(QStringLiteral("mcu_errors"));
  EXPECT_EQ(errors.count("LesStatus 5B error :Length error"), 5);
  EXPECT_TRUE(card_.RequestsOf(93).empty());
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/ResetMVC_2024.txt")));
}

TEST_F(StatusPollTest, ErrorTexts) {
  EXPECT_EQ(SlaveStatusErrorText(1), QStringLiteral("Com driver error"));
  EXPECT_EQ(SlaveStatusErrorText(2), QStringLiteral("Length error"));
  EXPECT_EQ(SlaveStatusErrorText(3), QStringLiteral("Wrong MCU"));
  EXPECT_EQ(SlaveStatusErrorText(4), QStringLiteral("Wrong command"));
  EXPECT_EQ(SlaveStatusErrorText(5), QStringLiteral("Unknown (5)"));
}

TEST_F(StatusPollTest, RefusedConfirmTakesTheBatchInOnce) {
  card_.QueueEvents({Event(1, 31, 8, 0, 4, 0, 55, 28), Event(1, 31, 8, 10, 4, 0, 0, 1)});
  // Five tries, each request asked again by the line once.
  card_.RefuseConfirms(10);
  Poll();
  EXPECT_TRUE(YearLog(QStringLiteral("mcu_errors")).contains("0x61 - Confirm Read Events from the FLASH:False"));
  EXPECT_EQ(card_.EventsLeft(), 2u);
  Poll();
  EXPECT_EQ(card_.EventsLeft(), 0u);
  EXPECT_EQ(Numbers(), (std::vector<int>{17, 1}));
  EXPECT_EQ(RecordFile(QStringLiteral("LogE"), QDate(2024, 1, 31)).size(), 2 * 168);
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Counters"), QStringLiteral("NewProgramTransfer"), 0), 1);
}

TEST_F(StatusPollTest, GarbledEventReplyTakesNothingAndSendsNoConfirm) {
  card_.QueueEvents({Event(1, 31, 9, 0, 4, 0, 0, 16)});
  card_.FailCode(93, SimFault{SimFaultKind::ShorterReply});
  Poll();
  EXPECT_TRUE(card_.RequestsOf(97).empty());
  EXPECT_TRUE(eventLines_.empty());
  EXPECT_TRUE(YearLog(QStringLiteral("mcu_errors")).contains("0x5D - Read Events from the FLASH:False"));
}

TEST_F(StatusPollTest, CounterRecordsEveryNineHundredSeconds) {
  SetMicroValue("CardCounter", 500, 3, 2);
  Poll();
  EXPECT_TRUE(RecordFile(QStringLiteral("LogD"), QDate(2024, 1, 31)).isEmpty());
  clock_.Advance(900 * 1000);
  Poll();
  const QByteArray logD = RecordFile(QStringLiteral("LogD"), QDate(2024, 1, 31));
  ASSERT_EQ(logD.size(), 13);
  EXPECT_EQ(U8(logD, 8), 10);
  EXPECT_EQ(U32(logD, 9), 500);
}

TEST_F(StatusPollTest, MvcResetIsLoggedOncePerReset) {
  StatusData d;
  d.Byte(9, 0).Word(13 + 2 * 1, 0x80);  // card 2
  card_.Answer(91, d.bytes);
  Poll(2);
  card_.Answer(91, StatusData().bytes);
  Poll();
  card_.Answer(91, d.bytes);
  Poll();
  const QByteArray log = YearLog(QStringLiteral("ResetMVC_"));
  EXPECT_TRUE(log.startsWith("DateTime;MVC\r\n"));
  EXPECT_EQ(log.count(";2\r\n"), 2);
}

}  // namespace
}  // namespace zov::test
