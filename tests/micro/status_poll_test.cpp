// The Micro card thread's status poll on a pty against the simulated Micro card: the
// frames it sends, the result lines, the counter cursor, the events with their confirm.
#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/translation.h"
#include "micro/pump_logs.h"
#include "micro/pump_results.h"
#include "micro/status_snapshot.h"
#include "micro/status_poll.h"
#include "tests/micro/micro_batch_fixture.h"

namespace zov::test {
namespace {

// Slave status data (from reply position 3 on, 62 bytes) with fields set by data offset.
struct StatusData {
  // 62 zero bytes, the full status data, so unset fields read as 0.
  QByteArray bytes = QByteArray(62, '\0');
  // Each setter returns *this so fields can be chained in one expression.
  StatusData& Byte(int offset, int v) {
    bytes[offset] = static_cast<char>(v);
    return *this;
  }
  // From offset 9 on the card sends most significant byte first.
  StatusData& Word(int offset, int v) {
    // High byte first: Word(11, 2 << 10) writes 0x08 at offset 11 and 0x00 at 12.
    bytes[offset] = static_cast<char>(v >> 8);
    bytes[offset + 1] = static_cast<char>(v & 0xFF);
    return *this;
  }
  // High word first: Long(30, 300) writes 0x00, 0x00, 0x01, 0x2C at offsets 30 to 33.
  StatusData& Long(int offset, std::uint32_t v) {
    Word(offset, static_cast<int>(v >> 16));
    return Word(offset + 2, static_cast<int>(v & 0xFFFF));
  }
};

// Keeps only the command code of each frame the card received, in arrival order.
std::vector<std::uint8_t> Codes(const SimMicroCard& card) {
  std::vector<std::uint8_t> out;
  for (const auto& [code, data] : card.Frames()) out.push_back(code);
  return out;
}

class StatusPollTest : public MicroBatchTest {
 protected:
  // Update is enabled and the pause cleared so the first Poll sends at once. MicroPollPause is a
  // shared global, which the destructor resets again.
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

// With update off, or with SystemNumber 0, nothing is sent. A pause of 2 is used up by two polls
// that send nothing. Only the third poll sends, and it sends status 91 alone.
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

// From the values below: pf 80 gives D 240, 300 × 100 / 240 = 125 %, and 80 × 80 / 100 = 64
// pulses. pf 100 gives D 400, 300 × 100 / 400 = 75 %, and 80 pulses. CT stays 240 in both cases.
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
  // Data offsets are reply positions minus 3: offset 30 fills L33, 34 fills W37[0], 36 fills
  // W37[1], 45 fills W48[0], 10 fills B13 and 23 fills B26. The first poll only starts the run.
  // The second adds 0x10 to byte 44, and that change writes the line.
  card_.Answer(91, StatusData().Byte(44, 0x40 | 2).Word(11, 2 << 10).Long(30, 300).Word(34, 80).Word(36, 240)
                       .Word(45, 400).Byte(10, 80).Byte(23, 4).bytes);
  Poll();
  card_.Answer(91, StatusData().Byte(44, 0x40 | 0x10 | 2).Word(11, 2 << 10).Long(30, 300).Word(34, 80)
                       .Word(36, 240).Word(45, 400).Byte(10, 80).Byte(23, 4).bytes);
  Poll();
  const QStringList lines = QString::fromUtf8(tree_.ReadFile(QStringLiteral("Log/") +
                                                              QFileInfo(PumpResultsFile(QDate(2024, 1, 31))).fileName()))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // The file holds exactly two lines, the second being the run's, so the first poll wrote no
  // result line.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Detergent;300;240;125;240;80;64;"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";4;3")));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/PumpResultsInfo.txt")), QByteArray("15\r\n"));
  EXPECT_EQ(Thread().LoggChk, 1);
}

// With both counter pairs set up in all 12 groups, four polls select 21, 41, 1 and then 21 again.
// Zero selectors are left out of the count.
TEST_F(StatusPollTest, CounterCursorVisitsTwentyOneFortyOneAndOne) {
  for (int g = 1; g <= 12; ++g) SetMicroValue("Counter12Setup", 0x11, g);
  for (int g = 1; g <= 12; ++g) SetMicroValue("Counter34Setup", 0x11, g);
  Poll(4);
  std::vector<int> selectors;
  for (const QByteArray& r : card_.RequestsOf(102))
    if (static_cast<std::uint8_t>(r.at(0)) != 0) selectors.push_back(static_cast<std::uint8_t>(r.at(0)));
  EXPECT_EQ(selectors, (std::vector<int>{21, 41, 1, 21}));
}

// A card that never echoes gets six 102 requests in one poll. The stored count stays 5 instead of
// taking the card's 700. Once echoes return, the next poll takes 700.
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

// Every status reply is cut short, so no event read (93) is ever sent. Seven polls log the length
// error five times. No MVC reset file is written.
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

// A reply from address 34 is named "Wrong MCU", and one echoing command 92 "Wrong command".
// Neither reads events. Each bad reply counts once in errorCount.
TEST_F(StatusPollTest, WrongEchoesAreNamedAndReadNoEvents) {
  card_.QueueEvents({Event(1, 31, 9, 0, 4, 0, 0, 16)});
  struct Case {
    int address, command;
    const char* text;
  };
  for (const Case& c : {Case{34, 91, "LesStatus 5B error :Wrong MCU"}, Case{33, 92, "LesStatus 5B error :Wrong command"}}) {
    QByteArray payload;
    payload.append(static_cast<char>(c.address)).append(static_cast<char>(c.command)).append(QByteArray(62, '\0'));
    card_.FailCode(91, SimFault{SimFaultKind::Raw, 0, SimCard::Frame(payload)});
    Poll();
    EXPECT_TRUE(YearLog(QStringLiteral("mcu_errors")).contains(c.text)) << c.text;
  }
  EXPECT_TRUE(card_.RequestsOf(93).empty());
  EXPECT_EQ(Thread().Poll.errorCount, 2);
}

// Codes 1 to 4 have fixed texts, and any other code falls back to "Unknown (n)".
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

// A reply to 93 that comes back short is logged. It sends no confirm and produces no event lines,
// so the events stay to be read again.
TEST_F(StatusPollTest, GarbledEventReplyTakesNothingAndSendsNoConfirm) {
  card_.QueueEvents({Event(1, 31, 9, 0, 4, 0, 0, 16)});
  card_.FailCode(93, SimFault{SimFaultKind::ShorterReply});
  Poll();
  EXPECT_TRUE(card_.RequestsOf(97).empty());
  EXPECT_TRUE(eventLines_.empty());
  EXPECT_TRUE(YearLog(QStringLiteral("mcu_errors")).contains("0x5D - Read Events from the FLASH:False"));
}

// The first poll writes no record. After 900 s on the manual clock, one 13-byte record appears,
// holding 10 at byte 8 and the count 500 as a 32-bit value at byte 9.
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

// Word 15 (13 + 2 × 1) carrying 0x80 marks card 2. Two polls with the same reset log it once. A
// clean status in between lets the next reset be logged again, giving two ";2" lines under the
// header.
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


// Every reply byte holds its position: each snapshot field shows where it was read.
TEST_F(StatusPollTest, SnapshotTakesEachFieldFromItsPlace) {
  // Each reply byte holds its own position, so every value below names the reply position it was
  // read from.
  card_.Answer(91, PositionBytes(65));
  std::uint8_t code = 0;
  Mcu4SlaveStatus s;
  // Reads status from card address 33; code 0 means the read succeeded.
  MCU4LesSlaveStatus(QStringLiteral("test"), kMcuTestPort, 33, code, s);
  ASSERT_EQ(code, 0);
  std::array<std::array<std::uint16_t, 4>, 12> mvc{};
  mvc[3] = {11, 12, 13, 14};
  const MicroStatusSnapshot m = MicroSnapshotOf(s, 0x47, mvc);
  EXPECT_EQ(m.StatusValid, 1);
  EXPECT_EQ(m.ActiveMachine, 26);
  EXPECT_EQ(m.ActiveProduct, 7);
  EXPECT_EQ(m.ProcessState, 27);
  EXPECT_EQ(m.ReportColumn, 10);
  // Four bytes from positions 5 to 8, lowest first. The top byte keeps only its low six bits.
  EXPECT_EQ(m.AlarmBits, 5u | 6u << 8 | 7u << 16 | (8u & 0x3F) << 24);
  EXPECT_EQ(m.SensorBits, 46);
  EXPECT_EQ(m.LineStatus, 45);
  EXPECT_EQ(m.BubbleAlarm, 64);
  EXPECT_EQ(m.TmcOk, 59);
  EXPECT_EQ(m.PowerOk, 58);
  EXPECT_EQ(m.PumpSpeed, 13);
  EXPECT_EQ(m.PressureWord, 14 << 8 | 15);
  EXPECT_EQ(m.PumpTimer, 35 << 8 | 36);
  EXPECT_EQ(m.PumpPulses, 37 << 8 | 38);
  EXPECT_EQ(m.PumpTimeout, 39 << 8 | 40);
  EXPECT_EQ(m.WaterPulses, 50 << 8 | 51);
  EXPECT_EQ(m.InputBits, 3 | 4 << 8);
  EXPECT_EQ(m.MachineBlock, 12u);
  EXPECT_EQ(m.MachineSteps, (std::array<std::uint8_t, 5>{28, 29, 30, 31, 32}));
  EXPECT_EQ(m.MachineIO[0], 16 << 8 | 17);
  EXPECT_EQ(m.MvcIO, (std::array<std::uint8_t, 25>{}));
  // Values 2, 1, 4, 3 of washer 4.
  EXPECT_EQ(m.MvcValues[0][3], 12);
  EXPECT_EQ(m.MvcValues[1][3], 11);
  EXPECT_EQ(m.MvcValues[2][3], 14);
  EXPECT_EQ(m.MvcValues[3][3], 13);
}

// One multivoltage card with IO 0x04 on washer 1. Two polls send a single 96 with selector 1. Its
// words, taken from offsets 3, 5, 8 and 10, are kept in the poll state.
TEST_F(StatusPollTest, CursorWashersMultivoltageStatusIsKept) {
  SetMicroValue("MultiVoltageCards", 1);
  SetMicroValue("MultiVoltageIO", 0x04, 1);
  StatusData mv;
  mv.bytes = QByteArray(31, '\0');
  mv.Word(3, 0x0102).Word(5, 0x0304).Word(8, 0x0506).Word(10, 0x0708);
  card_.Answer(96, mv.bytes);
  Poll(2);
  ASSERT_EQ(card_.RequestsOf(96).size(), 1u);
  EXPECT_EQ(static_cast<std::uint8_t>(card_.RequestsOf(96)[0].at(0)), 1);
  EXPECT_EQ(Thread().Poll.mvcValues[0], (std::array<std::uint16_t, 4>{0x0102, 0x0304, 0x0506, 0x0708}));
}

// Two events start a wash on machine 4. A poll 65 s later writes the elapsed time and the
// translated text of event 1. Event 16 completes the wash and resets the washer step to -1. A
// value then written to the key survives the next poll.
TEST_F(StatusPollTest, WashTimeTextsAndWashCompletedOnce) {
  Thread().IntakeWashEvents(Batch({Event(1, 31, 8, 0, 4, 0, 55, 28), Event(1, 31, 8, 10, 4, 0, 0, 1)}));
  clock_.Advance(65 * 1000);
  Poll();
  const QString key = QStringLiteral("JSonMachineWashTime4");
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMicro"), key, QString()),
            QStringLiteral("[10:15:02] Washtime: 00:01:05;") + TranslatedEventText(1));
  Thread().IntakeWashEvents(Batch({Event(1, 31, 9, 0, 4, 0, 0, 16)}));
  Poll();
  const QString completed = ReadVarFil(QStringLiteral("ZovMicro"), key, QString());
  EXPECT_TRUE(completed.startsWith(QStringLiteral("[10:15:02] Washtime: 00:01:0"))) << completed.toStdString();
  EXPECT_TRUE(completed.endsWith(QStringLiteral(";Wash completed")));
  EXPECT_EQ(Thread().Washer(4).step, -1);
  WriteVarFil(QStringLiteral("ZovMicro"), key, QStringLiteral("kept"));
  Poll();
  EXPECT_EQ(ReadVarFil(QStringLiteral("ZovMicro"), key, QString()), QStringLiteral("kept"));
}

// Reply 107 carries eight motor words, then six IO words. Of the motor values 1024, 1024, 65535, 5
// and 2048, only the two lines shown reach the log. The IO log gets the values and then a zeroed
// line.
TEST_F(StatusPollTest, MotorAndIoValuesAreLoggedWhenTheyChange) {
  SetMicroValue("OptionBits", 1, 0);
  card_.Answer(91, StatusData().Byte(44, 0x40 | 2).bytes);
  StatusData a1;
  a1.bytes = QByteArray(64, '\0');
  const std::array<int, 8> motors = {1024, 1024, 65535, 5, 2048, 0, 0, 0};
  for (int k = 0; k < 8; ++k) a1.Word(2 * k, motors[static_cast<std::size_t>(k)]);
  a1.Word(16, 1).Word(18, 2).Word(20, 3).Word(22, 1).Word(24, 2).Word(26, 3);
  card_.Answer(107, a1.bytes);
  Poll();
  // A missing motor log yields an empty array, so the comparison fails instead of the read.
  const QByteArray motor = QFile(PumpLogFile(PumpLogKind::Motor, QDate(2024, 1, 31))).exists()
                               ? tree_.ReadFile(QStringLiteral("Error/") +
                                                QFileInfo(PumpLogFile(PumpLogKind::Motor, QDate(2024, 1, 31))).fileName())
                               : QByteArray();
  // Each line after its time of day.
  auto fields = [](const QByteArray& log) {
    QStringList out;
    for (const QString& line : QString::fromUtf8(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      out << line.section(QLatin1Char(';'), 1);
    return out;
  };
  EXPECT_EQ(fields(motor), (QStringList{QStringLiteral("50.0;Detergent;1024"), QStringLiteral("100.0;Detergent;2048")}));
  const QByteArray io = tree_.ReadFile(QStringLiteral("Error/") +
                                       QFileInfo(PumpLogFile(PumpLogKind::InOut, QDate(2024, 1, 31))).fileName());
  EXPECT_EQ(fields(io), (QStringList{QStringLiteral("1;2;3;"), QStringLiteral("0;0;0;")}));
}

TEST_F(StatusPollTest, WaterFlushLineAndItsErrorBelowTheFullDose) {
  card_.Answer(91, StatusData().Byte(43, 254).Byte(23, 4).bytes);
  StatusData x;
  x.bytes = QByteArray(42, '\0');
  x.Long(2, 200).Word(6, 50).Word(8, 7).Word(12, 150).Byte(14, 80);
  card_.Answer(105, x.bytes);
  Poll();
  const QStringList lines =
      QString::fromUtf8(tree_.ReadFile(QStringLiteral("Log/") + QFileInfo(PumpResultsFile(QDate(2024, 1, 31))).fileName()))
          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("W.Flush;150;200;75;7;50;40;31.01.2024 10:15:"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";4")));
  EXPECT_EQ(Numbers(), (std::vector<int>{75}));
  EXPECT_TRUE(YearLog(QStringLiteral("system_errors")).contains("[(Waterflush) (200) (7) (50) (40) (75)]"));
}

}  // namespace
}  // namespace zov::test
