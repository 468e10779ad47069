/*
 * These tests check the MCU and MCU2 command layer against a simulated card on the line. For each
 * command they check which request bytes the card's firmware date selects, that argument and
 * address checks refuse before any traffic, and how each reply is checked and decoded. The areas
 * covered are status, outputs and the output log, pumps, calibration, counters, analog values,
 * version, protocols, flash blocks and the RS-485 gateway with its locks. Each test shapes the
 * card through SetCard, Reply, OnCommand and Firmware, then inspects the sim's request list, the
 * card state and the load statistics.
 */
#include "mcu/mcu12_commands.h"

#include "mcu/input_cache.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu12_fixture.h"

#include <functional>
#include <tuple>

namespace {

using zov::test::Bytes;
using zov::test::kPort;
using zov::test::kTag;
using zov::test::Mcu12Test;
using zov::test::SimFault;
using zov::test::SimFaultKind;
using zov::test::SimMcu12State;
using zov::test::SimReply;
using zov::test::SimRequest;

// Every status field goes into one tuple, so a single EXPECT_EQ compares the whole status and a
// failure prints all the fields.
auto Fields(const McuStatus& s) {
  return std::make_tuple(s.EmergencyStop, s.Missing24Vac, s.ResetOutputsSignal, s.NoRxError, s.StatusBit4Clear,
                         s.StackOk, s.Restarted, s.CounterConfigOk, s.Scsr, s.ResetCause, s.StatusByte11);
}

McuFlashBlock Block(char fill) {
  McuFlashBlock b;
  b.fill(static_cast<std::uint8_t>(fill));
  return b;
}

// ---- Requests per firmware date -------------------------------------------------------

// 0: the card is of the newest kind and the program never read its date.
struct RequestCase {
  const char* name;
  std::int32_t firmware;
  // run performs one command and returns its ok flag. address, code and data are what the single
  // request to the card must carry.
  std::function<bool()> run;
  int address;
  std::uint8_t code;
  QByteArray data;
};

// Wraps a command that reports through a bool& into a bool(), so one table can hold commands of
// different signatures. ok starts false, so a call that never sets it counts as failed.
template <typename F>
std::function<bool()> Ok(F call) {
  return [call] {
    bool ok = false;
    call(ok);
    return ok;
  };
}

// Up to 20040118 the request carries no selector. From 20040119, or with the date unread, the
// selector 1 is sent.
std::function<bool()> Status() {
  return Ok([](bool& ok) {
    McuStatus s;
    LesStatus(kTag, kPort, 1, 1, s, ok);
  });
}
// The words 0x0102 and 0x0304 go out high byte first, as 1,2 and 3,4. The trailing 9 is sent only
// from 20070514 or with the date unread.
std::function<bool()> Pump() {
  return Ok([](bool& ok) { KjoerPumpe(kTag, kPort, 1, 4, 2, 0x0102, 0x0304, 1, 9, ok); });
}
std::function<bool()> TimedOutput(double seconds) {
  return Ok([seconds](bool& ok) { SettUtgangTid(kTag, kPort, 1, 5, seconds, ok); });
}
// Firmware 20070217 sends no time byte. From 20070218 a time byte is always sent, 0 included.
std::function<bool()> Inputs(std::uint8_t time) {
  return Ok([time](bool& ok) {
    std::uint32_t inputs = 0;
    LesInnganger(kTag, kPort, 1, time, inputs, ok);
  });
}
// Start value 5 goes out as 0xFB (256 - 5) from 20070221. Firmware 20070220 sends the mode byte 0
// instead. 20040621 sends only the counter number.
std::function<bool()> Counter() {
  return Ok([](bool& ok) { StartTeller(kTag, kPort, 1, 3, 0, 5, ok); });
}
// Up to 20080229 this is command 16. From 20080230 the same call goes through the text protocol,
// command 23.
std::function<bool()> Protocol1() {
  return Ok([](bool& ok) {
    int customer, kilo, program, bits;
    QString text;
    LesProtokoll1(kTag, kPort, 1, 2, 1, customer, kilo, program, bits, text, ok);
  });
}
// Firmware 20050214 uses the BCD command 18 with no data. From 20080230 it uses command 23 with
// selector 0.
std::function<bool()> Protocol2() {
  return Ok([](bool& ok) {
    int customer, kilo, program;
    QString text;
    bool complete;
    LesProtokoll2(kTag, kPort, 1, 1, customer, kilo, program, text, complete, ok);
  });
}
std::function<bool()> ProtocolInit() {
  return Ok([](bool& ok) { ProtokollInit(kTag, kPort, 1, 0, 1, 1, 1, 7, ok); });
}

// The FlashWrite case expects a block filled with 'F' to go out as these 32 bytes after its
// address, sent as 1,2.
const QByteArray kFlashBytes = QByteArray(32, 'F');

const RequestCase kRequestCases[] = {
    {"StatusOld", 20040118, Status(), 1, 0, Bytes({})},
    {"StatusNew", 20040119, Status(), 1, 0, Bytes({1})},
    {"StatusUnread", 0, Status(), 1, 0, Bytes({1})},
    {"Analog", 0, Ok([](bool& ok) {
       std::uint16_t v;
       LesAnalog(kTag, kPort, 1, 3, v, ok);
     }),
     1, 2, Bytes({3})},
    {"Output", 0, Ok([](bool& ok) { SettUtgang(kTag, kPort, 1, 5, 1, ok); }), 1, 3, Bytes({5, 1})},
    {"PumpBeforeExtra", 20070513, Pump(), 1, 4, Bytes({4, 2, 1, 2, 3, 4, 1})},
    {"PumpWithExtra", 20070514, Pump(), 1, 4, Bytes({4, 2, 1, 2, 3, 4, 1, 9})},
    {"PumpUnread", 0, Pump(), 1, 4, Bytes({4, 2, 1, 2, 3, 4, 1, 9})},
    {"PumpStatus", 0, Ok([](bool& ok) {
       std::uint16_t count, time;
       bool active, state2;
       LesPumpeStatus(kTag, kPort, 1, 2, count, time, active, state2, ok);
     }),
     1, 5, Bytes({2})},
    {"TimeWord", 20080229, TimedOutput(12.34), 1, 6, Bytes({5, 0, 123})},
    {"TimeWordHalfToEven", 0, TimedOutput(12.25), 1, 6, Bytes({5, 0, 122})},
    {"TimeWordLongest", 0, TimedOutput(7000), 1, 6, Bytes({5, 0xFF, 0xFF})},
    {"TimeTenths", 20080228, TimedOutput(12.34), 1, 6, Bytes({5, 123, 255})},
    {"TimeTenthsFirst", 20050202, TimedOutput(12.34), 1, 6, Bytes({5, 123, 255})},
    {"TimeSecondsMarked", 20070101, TimedOutput(30), 1, 6, Bytes({5, 30, 0})},
    {"TimeSecondsMarkedLongest", 20070101, TimedOutput(300), 1, 6, Bytes({5, 255, 0})},
    {"TimeSeconds", 20050201, TimedOutput(12.34), 1, 6, Bytes({5, 12})},
    {"TimeSecondsHalfToEven", 20050201, TimedOutput(2.5), 1, 6, Bytes({5, 2})},
    {"CalibrationStart", 0, Ok([](bool& ok) { StartKalibrering(kTag, kPort, 1, 4, 11, 30, ok); }), 1, 7,
     Bytes({4, 11, 30})},
    {"CalibrationStatus", 0, Ok([](bool& ok) {
       std::uint8_t count;
       QByteArray values;
       bool active, state2;
       LesKalibrerStatus(kTag, kPort, 1, 11, count, values, active, state2, ok);
     }),
     1, 8, Bytes({11})},
    {"Outputs", 0, Ok([](bool& ok) {
       std::uint32_t outputs;
       LesUtganger(kTag, kPort, 1, outputs, ok);
     }),
     1, 9, Bytes({})},
    {"OutputsOff", 0, Ok([](bool& ok) { ResetUtganger(kTag, kPort, 1, ok); }), 1, 10, Bytes({})},
    {"InputsOld", 20070217, Inputs(0), 1, 11, Bytes({})},
    {"InputsTime0", 20070218, Inputs(0), 1, 11, Bytes({0})},
    {"InputsTime1", 0, Inputs(1), 1, 11, Bytes({13})},
    {"InputsTime100", 0, Inputs(100), 1, 11, Bytes({197})},
    {"InputsTime255", 0, Inputs(255), 1, 11, Bytes({42})},
    {"CounterOld", 20040621, Counter(), 1, 12, Bytes({3})},
    {"CounterMode", 20070220, Counter(), 1, 12, Bytes({3, 0})},
    {"CounterValue", 20070221, Counter(), 1, 12, Bytes({3, 0, 0xFB})},
    {"CounterRead", 0, Ok([](bool& ok) {
       std::uint32_t v;
       LesTeller(kTag, kPort, 1, 3, v, ok);
     }),
     1, 13, Bytes({3})},
    {"Counters", 0, Ok([](bool& ok) {
       std::array<std::uint32_t, 6> v;
       LesTellere(kTag, kPort, 1, v, ok);
     }),
     1, 14, Bytes({})},
    {"Version", 0, Ok([](bool& ok) {
       QDate d;
       LesVersjon(kTag, kPort, 1, d, ok);
     }),
     1, 15, Bytes({})},
    {"Protocol1Old", 20080229, Protocol1(), 1, 16, Bytes({2})},
    {"Protocol1ThroughText", 20080230, Protocol1(), 1, 23, Bytes({2})},
    {"Protocol2Bcd", 20050214, Protocol2(), 1, 18, Bytes({})},
    {"Protocol2ThroughText", 20080230, Protocol2(), 1, 23, Bytes({0})},
    {"Protocol3", 20080229, Ok([](bool& ok) {
       int customer, kilo, program, extra;
       std::uint8_t count;
       QString text;
       bool complete;
       LesProtokoll3(kTag, kPort, 1, 4, 1, customer, kilo, program, extra, count, text, complete, ok);
     }),
     1, 23, Bytes({4})},
    {"ProtocolInitOld", 20060320, ProtocolInit(), 1, 17, Bytes({84})},
    {"ProtocolInitExtra", 20080229, ProtocolInit(), 1, 17, Bytes({84, 7})},
    {"ProtocolInitKindDefault", 20080301, ProtocolInit(), 1, 17, Bytes({87, 7})},
    {"Rs485Write", 0, Ok([](bool& ok) { Skriv485(kTag, kPort, 17, 100, "AB", ok); }), 17, 19,
     Bytes({2, 'A', 'B'})},
    {"AnalogOutput", 0, Ok([](bool& ok) {
       std::uint8_t v = 200;
       SettAnalogUtgang(kTag, kPort, 1, 3, v, ok);
     }),
     1, 21, Bytes({3, 200})},
    {"AnalogOutputRead", 0, Ok([](bool& ok) {
       std::uint8_t v;
       LesAnalogUtgang(kTag, kPort, 1, 3, v, ok);
     }),
     1, 22, Bytes({3})},
    {"Temperatures", 0, Ok([](bool& ok) {
       std::uint16_t a, b, c;
       GetDigTemperatures(kTag, kPort, 1, a, b, c, ok);
     }),
     1, 26, Bytes({})},
    {"FlashWrite", 0, Ok([](bool& ok) { SkrivFlashData(kTag, kPort, 1, 0x0102, Block('F'), ok); }), 1, 30,
     Bytes({1, 2}) + kFlashBytes},
    {"FlashRead", 0, Ok([](bool& ok) {
       McuFlashBlock b;
       LesFlashData(kTag, kPort, 1, 0x0102, b, ok);
     }),
     1, 31, Bytes({1, 2})},
    {"AnalogSpeedPump", 0,
     Ok([](bool& ok) { KjoerPumpeAnalogSpeed(kTag, kPort, 1, 4, 6, 2, 0x50, 0x11, 0x22, 0x0102, 0x0304, ok); }), 1,
     94, Bytes({4, 2, 1, 2, 3, 4, 6, 0x22, 0x50, 0x11})},
};

class Mcu12RequestTest : public Mcu12Test, public ::testing::WithParamInterface<RequestCase> {};

// Firmware 0 leaves the card's date unread. The protocol word 133 with 7 bits makes the protocol
// reads succeed. An ErrorCount of 0 confirms the reply was accepted as well as sent.
TEST_P(Mcu12RequestTest, RequestBytesFollowTheFirmwareDate) {
  const RequestCase& c = GetParam();
  if (c.firmware != 0) Firmware(c.address, c.firmware);
  SetCard(c.address, [](SimMcu12State& s) {
    s.protocolWord = 133;
    s.protocolBits = 7;
  });
  EXPECT_TRUE(c.run());
  const std::vector<SimRequest> requests = Sim().Requests();
  // Exactly one request shows the command takes a single exchange, even where it goes through the
  // text protocol.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].address, c.address);
  EXPECT_EQ(requests[0].command, c.code);
  // Compared as hex text, so a mismatch prints readable bytes.
  EXPECT_EQ(requests[0].data.toHex(' '), c.data.toHex(' '));
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, Mcu12RequestTest, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Argument and address checks ------------------------------------------------------

TEST_F(Mcu12Test, FailedChecksSendNothingAndBookNothing) {
  // At 20080228 the program still checks pump and counter numbers itself, so pump 8 and counter 5
  // below are refused before any traffic.
  Firmware(1, 20080228);
  Firmware(17, 20080228);
  const std::function<bool()> refused[] = {
      Ok([](bool& ok) { SettUtgang(kTag, kPort, 17, 13, 1, ok); }),  // an MCU2 card has 12 outputs
      Ok([](bool& ok) { SettUtgang(kTag, kPort, 3, 1, 1, ok); }),    // two MCU cards only
      Ok([](bool& ok) { KjoerPumpe(kTag, kPort, 1, 4, 8, 0, 0, 0, 0, ok); }),
      Ok([](bool& ok) { StartTeller(kTag, kPort, 1, 5, 1, 0, ok); }),  // timers on MCU2 cards only
      Ok([](bool& ok) {
        std::uint32_t v;
        LesTeller(kTag, kPort, 17, 4, v, ok);
      }),
      Ok([](bool& ok) {
        std::uint16_t v;
        LesAnalog(kTag, kPort, 1, 9, v, ok);
      }),
      Ok([](bool& ok) {
        std::uint8_t v = 0;
        SettAnalogUtgang(kTag, kPort, 1, 0, v, ok);
      }),
      TimedOutput(0.04),
      Ok([](bool& ok) { Skriv485(kTag, kPort, 17, 0, QByteArray(21, 'x'), ok); }),
      Ok([](bool& ok) {
        QByteArray answer;
        SkrivOgLes485(kTag, kPort, 17, 0, QByteArray(21, 'x'), answer, ok);
      }),
      Ok([](bool& ok) {
        QByteArray answer;
        SkrivOgLes485(kTag, kPort, 2, 0, "A", answer, ok);  // an MCU card has no RS-485 gateway
      }),
      Ok([](bool& ok) {
        QByteArray answer;
        SkrivOgLes485(kTag, kPort, 5, 0, "A", answer, ok);
      }),
      Ok([](bool& ok) { KjoerPumpeAnalogSpeed(kTag, kPort, 1, 26, 0, 1, 0, 0, 0, 0, 0, ok); }),
  };
  // The index is printed, so a failure names the table entry.
  for (size_t i = 0; i < std::size(refused); ++i) EXPECT_FALSE(refused[i]()) << i;
  // No traffic, no booked statistics and an empty trace show that every refusal happens before the
  // line is used.
  EXPECT_TRUE(NoTraffic());
  const LoadRec stats = CopyLoadStatistics();
  EXPECT_EQ(stats.VacantCount + stats.WaitCount + stats.ErrorCount, 0);
  EXPECT_TRUE(TraceBody().isEmpty());
}

// At 20080229 the same pump 8, and even counter 11, reach the card as two requests.
TEST_F(Mcu12Test, CardsAfterFebruary2008CheckPumpAndCounterNumbersThemselves) {
  Firmware(1, 20080229);
  bool ok = false;
  KjoerPumpe(kTag, kPort, 1, 4, 8, 0, 0, 0, 0, ok);
  EXPECT_TRUE(ok);
  StartTeller(kTag, kPort, 1, 11, 0, 0, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Sim().Requests().size(), 2u);
}

// ---- Status ----------------------------------------------------------------------------

struct StatusCase {
  const char* name;
  std::int32_t firmware;
  QByteArray reply;  // after address and command
  bool ok;
  McuStatus status;
};

// Builds a status from McuStatus() and applies only the changes, so each case lists just the
// fields that differ from the start values.
McuStatus Expect(std::function<void(McuStatus&)> change) {
  McuStatus s;
  change(s);
  return s;
}

const McuStatus kFullStatus = Expect([](McuStatus& s) {
  s.EmergencyStop = s.Missing24Vac = s.ResetOutputsSignal = true;
  s.NoRxError = s.StatusBit4Clear = false;
  s.Restarted = true;
  s.CounterConfigOk = false;
  s.Scsr = 0x55;
  s.ResetCause = 3;
  s.StatusByte11 = 0x77;
});

// The two bytes after Scsr form a big-endian word, so 0x01,0xA0 is 416. At 20081005 the cases
// expect StackOk for 417 and 511 but not for 416 or 512. At 20081006 the card checks the value
// itself, so a zero word passes. With only 6 bytes, CounterConfigOk keeps its start value.
const StatusCase kStatusCases[] = {
    {"Full", 20081005, Bytes({1, 0x3C, 0x55, 0x01, 0xA1, 0x04, 0x00, 0x03, 0x77}), true, kFullStatus},
    {"Healthy", 20081005, Bytes({1, 0x03, 0x00, 0x01, 0xB0, 0x00, 0x00, 0x01, 0x00}), true,
     Expect([](McuStatus& s) { s.ResetCause = 1; })},
    {"StatusByteOnly", 0, Bytes({1, 0x3E}), true, Expect([](McuStatus& s) {
       s.EmergencyStop = s.ResetOutputsSignal = true;
       s.NoRxError = s.StatusBit4Clear = false;
     })},
    {"NoStackYet", 20081005, Bytes({1, 0x23, 0x55, 0x01}), true, Expect([](McuStatus& s) { s.Scsr = 0x55; })},
    {"Stack416", 20081005, Bytes({1, 0x23, 0, 0x01, 0xA0}), true, Expect([](McuStatus& s) {
       s.StackOk = false;
       s.Restarted = true;
     })},
    {"Stack417", 20081005, Bytes({1, 0x03, 0, 0x01, 0xA1}), true, McuStatus()},
    {"Stack511", 20081005, Bytes({1, 0x03, 0, 0x01, 0xFF}), true, McuStatus()},
    {"Stack512", 20081005, Bytes({1, 0x03, 0, 0x02, 0x00}), true, Expect([](McuStatus& s) { s.StackOk = false; })},
    {"StackCheckedByCard", 20081006, Bytes({1, 0x03, 0, 0x00, 0x00}), true, McuStatus()},
    {"CounterConfigNeedsTenBytes", 20081005, Bytes({1, 0x03, 0, 0x01, 0xB0, 0x04}), true, McuStatus()},
    // The oldest cards echo no selector; their restart bit means nothing.
    {"OldFullReply", 20040118, Bytes({0x3C, 0x55, 0x01, 0xA1, 0x04, 0x00, 0x03, 0x77, 0x99}), true,
     Expect([](McuStatus& s) {
       s = kFullStatus;
       s.Restarted = false;
     })},
    {"OldShortest", 20040118, Bytes({0x02}), true, Expect([](McuStatus& s) { s.EmergencyStop = true; })},
    {"OtherSelector", 0, Bytes({2, 0x3C, 0x55}), false, McuStatus()},
    {"TooShort", 0, Bytes({1}), false, McuStatus()},
};

class Mcu12StatusTest : public Mcu12Test, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(Mcu12StatusTest, DecodesByLengthAndFirmware) {
  const StatusCase& c = GetParam();
  if (c.firmware != 0) Firmware(1, c.firmware);
  Sim().Reply(0, c.reply);
  McuStatus status = kFullStatus;  // overwritten by the start values first
  status.Scsr = 0x12;
  // ok starts opposite to the expectation, so the test proves LesStatus wrote it.
  bool ok = !c.ok;
  LesStatus(kTag, kPort, 1, 1, status, ok);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(Fields(status), Fields(c.status));
}

INSTANTIATE_TEST_SUITE_P(Replies, Mcu12StatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Address 3 is refused, but the status is reset to its start values first, so stale fields never
// survive a refusal.
TEST_F(Mcu12Test, StatusStartsFromItsStartValuesBeforeAnyCheck) {
  McuStatus status = kFullStatus;
  bool ok = true;
  LesStatus(kTag, kPort, 3, 1, status, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Fields(status), Fields(McuStatus()));
  EXPECT_TRUE(NoTraffic());
}

TEST(ResetCauseTest, CauseNumberAndName) {
  // Causes 0 to 7 have names except 5, which shares the text of any cause beyond the list, such as
  // 200.
  const std::pair<int, const char*> causes[] = {{0, "0:Old version"}, {1, "1:Reset pin"},
                                                {2, "2:Clock monitor fail"}, {3, "3:Watchdog fail"},
                                                {4, "4:Illegal OP"},        {5, "5:Unknown value"},
                                                {6, "6:XIRQ"},              {7, "7:IRQ"},
                                                {200, "200:Unknown value"}};
  for (const auto& [cause, text] : causes) EXPECT_EQ(GetResetCauseText(cause), QString::fromLatin1(text));
}

// ---- Outputs ---------------------------------------------------------------------------

TEST_F(Mcu12Test, OutputsSwitchReadBackAndGoOff) {
  // Output 5 is bit 4 and output 17 is bit 16, giving 0x010010 across three output bytes. With two
  // output bytes only the low 16 bits, 0x0010, are read.
  bool ok = false;
  SettUtgang(kTag, kPort, 1, 5, 1, ok);
  EXPECT_TRUE(ok);
  SettUtgang(kTag, kPort, 1, 17, 1, ok);
  EXPECT_TRUE(ok);
  std::uint32_t outputs = 0;
  LesUtganger(kTag, kPort, 1, outputs, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(outputs, 0x010010u);  // 24 bits
  SetCard(1, [](SimMcu12State& s) { s.outputBytes = 2; });
  LesUtganger(kTag, kPort, 1, outputs, ok);
  EXPECT_EQ(outputs, 0x0010u);  // 16 bits
  ResetUtganger(kTag, kPort, 1, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Card(1).outputs, 0u);

  // Two output bytes are needed before the check byte.
  Sim().Reply(9, Bytes({0x12}));
  outputs = 7;
  LesUtganger(kTag, kPort, 1, outputs, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(outputs, 7u);
}

TEST_F(Mcu12Test, OutputsGoToTheOutputLogWithTheResult) {
  OutputLogEnabled = true;
  bool ok = false;
  SettUtgang(kTag, kPort, 1, 5, 1, ok);
  EXPECT_TRUE(ok);
  // The echo carries 0 where the card confirms the output, so this call fails and is logged with
  // Result=False under its own tag.
  Sim().Reply(3, Bytes({5, 0}));  // the card did not take it
  SettUtgang(QStringLiteral("Trobbel"), kPort, 1, 5, 1, ok);
  EXPECT_FALSE(ok);
  OutputLogEnabled = false;
  const QList<QByteArray> lines = tree_.ReadFile(QStringLiteral("Error/OutPutLog202401.Txt")).split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(";Test;Com=3;MCU=1;OutPut=5;Status=1;Result=True\r")) << lines[0].constData();
  EXPECT_TRUE(lines[1].endsWith(";Trobbel;Com=3;MCU=1;OutPut=5;Status=1;Result=False\r")) << lines[1].constData();
}

TEST_F(Mcu12Test, CardThatDidNotAnswerGetsNoOutputCommand) {
  OutputLogEnabled = true;
  // A card marked as not answering gets no output command. No log line and no error are booked,
  // and a later successful command clears the mark.
  McuAnswered[1] = false;
  bool ok = true;
  SettUtgang(kTag, kPort, 1, 5, 1, ok);
  OutputLogEnabled = false;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(NoTraffic());
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/OutPutLog202401.Txt")));
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);

  // Another command that succeeds opens the card again.
  std::uint32_t outputs = 0;
  LesUtganger(kTag, kPort, 1, outputs, ok);
  SettUtgang(kTag, kPort, 1, 5, 1, ok);
  EXPECT_TRUE(ok);
}

class FixedOutputTest : public Mcu12Test {
 protected:
  // MCU1 asks for output 5, MCU2 has fixed output 0, which sends nothing, and MCU17 is an MCU2
  // card, which is skipped. Output 5 is bit 4, so the card's outputs become 0x10.
  FixedOutputTest() : Mcu12Test("[MCU1]\r\nFixedOutput=5\r\n[MCU2]\r\nFixedOutput=0\r\n[MCU17]\r\nFixedOutput=3\r\n") {}
};

TEST_F(FixedOutputTest, FixedOutputsOfTheMcuCardsGoOn) {
  EXPECT_TRUE(SettFasteUtganger());
  const std::vector<SimRequest> requests = Sim().Requests();
  ASSERT_EQ(requests.size(), 1u);  // MCU2 cards have no fixed output
  EXPECT_EQ(requests[0].address, 1);
  EXPECT_EQ(requests[0].data, Bytes({5, 1}));
  EXPECT_EQ(Card(1).outputs, 0x10u);
}

// Each of the five refusals waits 500 ms on the manual clock, giving exactly 2500 ms with nothing
// sent.
TEST_F(FixedOutputTest, CardThatRefusesIsTriedFiveTimes) {
  McuAnswered[1] = false;
  const std::int64_t before = zov::TickMs();
  EXPECT_FALSE(SettFasteUtganger());
  EXPECT_EQ(zov::TickMs() - before, 5 * 500);
  EXPECT_TRUE(NoTraffic());
}

TEST_F(Mcu12Test, TimedOutputEchoesTheFirstTimeByte) {
  Firmware(1, 20070101);
  // The reply changes the first time byte, which the command compares with what it sent.
  Sim().Reply(6, Bytes({5, 124, 255}));
  bool ok = true;
  SettUtgangTid(kTag, kPort, 1, 5, 12.34, ok);
  EXPECT_FALSE(ok);
}

// ---- Pumps and calibration -------------------------------------------------------------

TEST_F(Mcu12Test, PumpRunIsEchoedWhole) {
  bool ok = false;
  KjoerPumpe(kTag, kPort, 1, 4, 2, 0x0102, 0x0304, 1, 9, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Card(1).pumps[2].running);
  EXPECT_EQ(Card(1).pumps[2].state, 0);  // running
  // A card that echoes no extra byte answers 10 bytes.
  Sim().Reply(4, Bytes({4, 2, 1, 2, 3, 4, 1}));
  KjoerPumpe(kTag, kPort, 1, 4, 2, 0x0102, 0x0304, 1, 9, ok);
  EXPECT_TRUE(ok);
  // Each wrong reply alters one field: the last byte, the second word, the pump number, or a reply
  // too short even for the form without the extra byte.
  for (const QByteArray& wrong : {Bytes({4, 2, 1, 2, 3, 4, 1, 8}), Bytes({4, 2, 1, 2, 3, 5, 1, 9}),
                                  Bytes({4, 3, 1, 2, 3, 4, 1, 9}), Bytes({4, 2, 1, 2, 3, 4})}) {
    Sim().Reply(4, wrong);
    KjoerPumpe(kTag, kPort, 1, 4, 2, 0x0102, 0x0304, 1, 9, ok);
    EXPECT_FALSE(ok) << wrong.toHex().constData();
  }
}

TEST_F(Mcu12Test, PumpStatusWithAndWithoutRunTime) {
  // The pump is set up with count 0x0123, time 0x0045 and state 2, which is read back as active
  // and state2 both true.
  SetCard(1, [](SimMcu12State& s) { s.pumps[2] = {0x0123, 0x0045, 2}; });
  std::uint16_t count = 0, time = 0;
  bool active = false, state2 = false, ok = false;
  LesPumpeStatus(kTag, kPort, 1, 2, count, time, active, state2, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(count, 0x0123);
  EXPECT_EQ(time, 0x0045);
  EXPECT_TRUE(active && state2);

  // Up to 20031211 the card reports no run time.
  Firmware(1, 20031211);
  SetCard(1, [](SimMcu12State& s) { s.pumps[2] = {0x0200, 0x0045, 1}; });
  LesPumpeStatus(kTag, kPort, 1, 2, count, time, active, state2, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(count, 0x0200);
  EXPECT_EQ(time, 0);
  EXPECT_TRUE(active);
  EXPECT_FALSE(state2);
}

TEST_F(Mcu12Test, PumpFlagsAreClearedWhenTheExchangeBegins) {
  // A reply for pump 3 fails. active and state2 were cleared when the exchange began, but count
  // and time keep their old values.
  Sim().Reply(5, Bytes({3, 0, 1, 0, 2, 2}));  // another pump
  std::uint16_t count = 7, time = 8;
  bool active = true, state2 = true, ok = true;
  LesPumpeStatus(kTag, kPort, 1, 2, count, time, active, state2, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(active || state2);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(time, 8);

  // A refused argument makes no exchange and leaves them.
  Firmware(1, 20080228);
  active = state2 = true;
  LesPumpeStatus(kTag, kPort, 1, 8, count, time, active, state2, ok);
  EXPECT_TRUE(active && state2);
}

TEST_F(Mcu12Test, CalibrationStatusPositionsCountFromTheEnd) {
  // The values are located from the end of the reply, so three values come back in order, with
  // count 3 and state 1 giving active only.
  SetCard(1, [](SimMcu12State& s) {
    s.calibrationValues = Bytes({5, 6, 7});
    s.calibrationCount = 3;
    s.calibrationState = 1;
  });
  std::uint8_t count = 0;
  QByteArray values;
  bool active = false, state2 = true, ok = false;
  LesKalibrerStatus(kTag, kPort, 1, 11, count, values, active, state2, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(values, Bytes({5, 6, 7}));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(active);
  EXPECT_FALSE(state2);

  // 30 values is the most a reply carries (37 bytes).
  SetCard(1, [](SimMcu12State& s) {
    s.calibrationValues = QByteArray(30, '\x09');
    s.calibrationCount = 30;
    s.calibrationState = 2;
  });
  LesKalibrerStatus(kTag, kPort, 1, 11, count, values, active, state2, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(values, QByteArray(30, '\x09'));
  EXPECT_TRUE(active && state2);

  // 31 values exceed the 37-byte limit. The read fails with count and flags cleared, and values
  // keeps the previous 30.
  SetCard(1, [](SimMcu12State& s) { s.calibrationValues = QByteArray(31, '\x09'); });
  LesKalibrerStatus(kTag, kPort, 1, 11, count, values, active, state2, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(active || state2);
  EXPECT_EQ(values, QByteArray(30, '\x09'));

  // The shortest reply: no values, and the count sits where the selector is echoed.
  Sim().Reply(8, Bytes({11, 0x00, 0x02}));
  LesKalibrerStatus(kTag, kPort, 1, 11, count, values, active, state2, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(values.isEmpty());
  EXPECT_EQ(count, 11);
  EXPECT_TRUE(active && state2);
}

TEST_F(Mcu12Test, CalibrationStartEchoesAllThree) {
  bool ok = false;
  StartKalibrering(kTag, kPort, 1, 4, 11, 30, ok);
  EXPECT_TRUE(ok);
  // The third echoed byte differs from the 30 that was sent, so the start fails.
  Sim().Reply(7, Bytes({4, 11, 31}));
  StartKalibrering(kTag, kPort, 1, 4, 11, 30, ok);
  EXPECT_FALSE(ok);
}

TEST_F(Mcu12Test, AnalogSpeedPumpEchoesItsOutput) {
  bool ok = false;
  KjoerPumpeAnalogSpeed(kTag, kPort, 1, 4, 6, 2, 0x50, 0x11, 0x22, 0x0102, 0x0304, ok);
  EXPECT_TRUE(ok);
  // A one-byte reply whose byte is not the echoed output 4 fails, and so does an empty reply.
  Sim().Reply(94, Bytes({5}));
  KjoerPumpeAnalogSpeed(kTag, kPort, 1, 4, 6, 2, 0x50, 0x11, 0x22, 0x0102, 0x0304, ok);
  EXPECT_FALSE(ok);
  Sim().Reply(94, Bytes({}));
  KjoerPumpeAnalogSpeed(kTag, kPort, 1, 4, 6, 2, 0x50, 0x11, 0x22, 0x0102, 0x0304, ok);
  EXPECT_FALSE(ok);
}

// ---- Counters, analog values, version ---------------------------------------------------

TEST_F(Mcu12Test, CountersStartAndRead) {
  SetCard(1, [](SimMcu12State& s) {
    // Counter k holds 0x01020300+k. LesTellere returns counters 1 to 6, and starting counter 7
    // sets it to 0.
    for (int k = 1; k <= 10; ++k) s.counters[k] = 0x01020300u + k;
  });
  std::uint32_t value = 0;
  bool ok = false;
  LesTeller(kTag, kPort, 1, 7, value, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, 0x01020307u);
  std::array<std::uint32_t, 6> all{};
  LesTellere(kTag, kPort, 1, all, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(all, (std::array<std::uint32_t, 6>{0x01020301, 0x01020302, 0x01020303, 0x01020304, 0x01020305,
                                                0x01020306}));
  StartTeller(kTag, kPort, 1, 7, 0, 5, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Card(1).counters[7], 0u);

  // The start value comes back as 256 - value.
  Sim().Reply(12, Bytes({7, 0, 0xFA}));
  StartTeller(kTag, kPort, 1, 7, 0, 5, ok);
  EXPECT_FALSE(ok);
  // A card of the mode era answers 5 bytes; a longer reply fails.
  Firmware(1, 20070220);
  StartTeller(kTag, kPort, 1, 7, 0, 5, ok);
  EXPECT_FALSE(ok);
  Sim().Reply(12, Bytes({7, 1}));
  StartTeller(kTag, kPort, 1, 7, 0, 5, ok);
  EXPECT_FALSE(ok);  // other mode
  // A reply for counter 6 fails and leaves value untouched.
  Sim().Reply(13, Bytes({6, 0, 0, 0, 1}));
  value = 9;
  LesTeller(kTag, kPort, 1, 7, value, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, 9u);
}

TEST_F(Mcu12Test, AnalogValues) {
  SetCard(1, [](SimMcu12State& s) {
    s.analogInputs[3] = 0x0234;
    s.analogOutputMax = 100;
    s.temperatures = {215, 0xFF38, 40};
  });
  std::uint16_t value = 0;
  bool ok = false;
  LesAnalog(kTag, kPort, 1, 3, value, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, 0x0234);
  SetCard(1, [](SimMcu12State& s) { s.analog8Bit = true; });
  // In 8-bit mode only the low byte of 0x0234 comes back, giving 0x34.
  LesAnalog(kTag, kPort, 1, 3, value, ok);
  EXPECT_EQ(value, 0x34);

  std::uint8_t out = 200;
  // The card caps the 200 it was sent at its maximum of 100, and SettAnalogUtgang writes that
  // accepted value back into out.
  SettAnalogUtgang(kTag, kPort, 1, 2, out, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, 100);  // what the card took
  out = 0;
  LesAnalogUtgang(kTag, kPort, 1, 2, out, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, 100);

  std::uint16_t t1 = 0, t2 = 0, t3 = 0;
  GetDigTemperatures(kTag, kPort, 1, t1, t2, t3, ok);
  EXPECT_TRUE(ok);
  // The temperatures come back as raw 16-bit words, so 0xFF38 is not converted.
  EXPECT_EQ(std::make_tuple(t1, t2, t3), std::make_tuple(std::uint16_t{215}, std::uint16_t{0xFF38}, std::uint16_t{40}));

  // A reply for channel 3 to a request for channel 2 fails and leaves out untouched.
  Sim().Reply(22, Bytes({3, 7}));  // another channel
  out = 1;
  LesAnalogUtgang(kTag, kPort, 1, 2, out, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, 1);
}

TEST_F(Mcu12Test, VersionChoosesTheFormatsOfLaterCommands) {
  SetCard(1, [](SimMcu12State& s) { s.firmware = 20040118; });
  QDate date;
  bool ok = false;
  // LesVersjon stores the date in McuFirmwareDate[1], and that stored date makes the following
  // status and input reads use the old forms with empty data.
  LesVersjon(kTag, kPort, 1, date, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(date, QDate(2004, 1, 18));
  EXPECT_EQ(McuFirmwareDate[1].load(), 20040118);
  McuStatus status;
  LesStatus(kTag, kPort, 1, 1, status, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Sim().Requests().back().data.isEmpty());  // the old form, no selector
  std::uint32_t inputs = 0;
  LesInnganger(kTag, kPort, 1, 0, inputs, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Sim().Requests().back().data.isEmpty());
}

TEST_F(Mcu12Test, VersionThatIsNoDateIsKeptButFails) {
  // 20230231 is no calendar date. It is still stored, but the date is untouched and ok is false;
  // no error is booked because the card did answer.
  SetCard(1, [](SimMcu12State& s) { s.firmware = 20230231; });
  QDate date(2001, 1, 1);
  bool ok = true;
  LesVersjon(kTag, kPort, 1, date, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(date, QDate(2001, 1, 1));
  EXPECT_EQ(McuFirmwareDate[1].load(), 20230231);
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);  // the card answered
}

// ---- Protocols -------------------------------------------------------------------------

struct Protocol1Result {
  bool ok;
  int customer, kilo, program, bits;
};

class Mcu12ProtocolTest : public Mcu12Test {
 protected:
  Mcu12ProtocolTest()
      : Mcu12Test("[Tunnel2]\r\nProgStart=0\r\nProgLength=3\r\nCustomerStart=3\r\nCustomerLength=4\r\n"
                  "KiloStart=7\r\nKiloLength=5\r\n") {}

  Protocol1Result Protocol1(std::uint32_t word, std::uint8_t bits) {
    SetCard(1, [&](SimMcu12State& s) {
      s.protocolWord = word;
      s.protocolBits = bits;
    });
    // -1 marks fields the call left alone. For these firmware dates the text must come back empty.
    Protocol1Result r{false, -1, -1, -1, -1};
    QString text = QStringLiteral("old");
    LesProtokoll1(kTag, kPort, 1, 2, 1, r.customer, r.kilo, r.program, r.bits, text, r.ok);
    EXPECT_TRUE(text.isEmpty());
    return r;
  }
};

// Program in bits 0 to 6, kilo in bits 7 to 16, customer from bit 17. For example, 133 is 1<<7 |
// 5, so kilo 1 and program 5.
std::uint32_t ProtocolWord(int customer, int kilo, int program) {
  return static_cast<std::uint32_t>(customer) << 17 | static_cast<std::uint32_t>(kilo) << 7 |
         static_cast<std::uint32_t>(program);
}

TEST_F(Mcu12ProtocolTest, Protocol1DropsFieldsNotYetReceived) {
  Firmware(1, 20080229);
  const auto check = [](const Protocol1Result& r, bool ok, int customer, int kilo, int program, int bits) {
    EXPECT_EQ(r.ok, ok);
    EXPECT_EQ(std::make_tuple(r.customer, r.kilo, r.program, r.bits), std::make_tuple(customer, kilo, program, bits));
  };
  // 133 with 7 bits keeps only program 5 and zeroes kilo 1. At 30 bits the 14-bit customer is
  // incomplete and reads 0. A whole protocol with kilo 0 fails and zeroes every field, and a bit
  // count of 0 fails too.
  check(Protocol1(133, 7), true, 0, 0, 5, 7);  // kilo 1 dropped below 17 bits
  check(Protocol1(ProtocolWord(4711, 310, 7), 31), true, 4711, 310, 7, 31);
  check(Protocol1(ProtocolWord(4711, 310, 7), 30), true, 0, 310, 7, 30);
  check(Protocol1(ProtocolWord(4711, 310, 7), 1), true, 4711, 310, 7, 31);  // a whole protocol
  check(Protocol1(ProtocolWord(4711, 0, 7), 1), false, 0, 0, 0, 1);
  check(Protocol1(ProtocolWord(4711, 310, 7), 0), false, 0, 0, 0, 0);
  check(Protocol1(0, 31), false, 0, 0, 0, 31);  // the exchange went well, but holds nothing
  Firmware(1, 20040304);
  // At 20040304 a bit count of 0 still decodes every field and reports 31 bits.
  check(Protocol1(ProtocolWord(4711, 310, 7), 0), true, 4711, 310, 7, 31);

  // A failed exchange fails whatever the values were; the bit count and text are cleared.
  Sim().Reply(16, Bytes({3, 0, 0, 0, 5, 7}));
  check(Protocol1(ProtocolWord(4711, 310, 7), 31), false, -1, -1, -1, 0);
}

TEST_F(Mcu12ProtocolTest, Protocol1OfNewCardsIsTheTextProtocol) {
  Firmware(1, 20080301);
  SetCard(1, [](SimMcu12State& s) {
    // Least significant bit first, the fields read program 1010000 = 5, kilo 0110110010 =
    // 2+4+16+32+256 = 310, and customer all zero.
    s.protocolText = "1010000" "0110110010" "00000000000000" "1";
    s.protocolCount = 31;
  });
  int customer = -1, kilo = -1, program = -1, bits = -1;
  QString text;
  bool ok = false;
  LesProtokoll1(kTag, kPort, 1, 2, 1, customer, kilo, program, bits, text, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::make_tuple(customer, kilo, program, bits), std::make_tuple(0, 310, 5, 31));
  EXPECT_EQ(text, QStringLiteral("1010000011011001000000000000000"));
}

struct Protocol3Case {
  const char* what;
  std::uint8_t selector;
  int tunnel;
  QByteArray buffer;  // the card's protocol buffer
  std::uint8_t count;
  int customer, kilo, program;
  bool complete;
  int textLength;
};

TEST_F(Mcu12ProtocolTest, Protocol3BitStringAndAsciiForms) {
  const Protocol3Case cases[] = {
      // Bit strings, least significant bit first: program 5, kilo 310, customer 4711.
      {"bits", 1, 1, "1010000" "0110110010" "11100110010010" "1", 31, 4711, 310, 5, true, 31},
      {"bits incomplete", 1, 1, "1010000" "0110110010" "11100110010010" "1", 30, 4711 & 0x1FFF, 310, 5, false, 30},
      // The count never reaches past the card's 35-character buffer.
      {"bits count too large", 1, 1, QByteArray(35, '1'), 200, 0x3FFF, 0x3FF, 0x7F, true, 35},
      // ASCII with the default places: program at 2..3, customer at 4..9, kilo at 10..12.
      {"ascii", 0, 1, "x07004711310", 12, 4711, 310, 7, true, 12},
      // The tunnel's own places; a field that is no number reads 0.
      {"ascii tunnel places", 0, 2, "012ab4500123", 12, 0, 123, 12, true, 12},
      {"ascii ten characters", 0, 2, "012ab4500123", 10, 0, 1, 12, false, 10},
  };
  for (const Protocol3Case& c : cases) {
    SetCard(1, [&c](SimMcu12State& s) {
      s.protocolText = c.buffer;
      s.protocolCount = c.count;
      s.protocolExtra = 9;
    });
    int customer = -1, kilo = -1, program = -1, extra = -1;
    std::uint8_t count = 0;
    QString text;
    bool complete = !c.complete, ok = false;
    LesProtokoll3(kTag, kPort, 1, c.selector, c.tunnel, customer, kilo, program, extra, count, text, complete, ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(std::make_tuple(customer, kilo, program, extra, int{count}, complete),
              std::make_tuple(c.customer, c.kilo, c.program, 9, int{c.count}, c.complete))
        << c.what;
    EXPECT_EQ(text, QString::fromLatin1(c.buffer.left(c.textLength))) << c.what;
  }

  // Older cards have no text protocol; text, count and complete are cleared anyway.
  Firmware(1, 20080228);
  int customer = -1, kilo = -1, program = -1, extra = -1;
  std::uint8_t count = 7;
  QString text = QStringLiteral("old");
  bool complete = true, ok = true;
  LesProtokoll3(kTag, kPort, 1, 1, 1, customer, kilo, program, extra, count, text, complete, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(complete);
  EXPECT_EQ(customer, -1);
  EXPECT_EQ(Sim().Requests().size(), std::size(cases));
}

TEST_F(Mcu12ProtocolTest, Protocol2BcdForm) {
  Firmware(1, 20050214);
  // The BCD digits, counting from 1, use the same places as the ASCII form: digits 2 to 3 give 57,
  // 4 to 9 give 123456, and 10 to 12 give 789.
  SetCard(1, [](SimMcu12State& s) { s.protocolBcd = Bytes({0x05, 0x71, 0x23, 0x45, 0x67, 0x89, 0x01}); });
  int customer = -1, kilo = -1, program = -1;
  QString text = QStringLiteral("old");
  bool complete = false, ok = false;
  LesProtokoll2(kTag, kPort, 1, 1, customer, kilo, program, text, complete, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::make_tuple(customer, kilo, program, complete), std::make_tuple(123456, 789, 57, true));
  EXPECT_TRUE(text.isEmpty());

  // At 20050213 the call is refused before the line, so complete is cleared and no second request
  // appears.
  Firmware(1, 20050213);
  complete = true;
  LesProtokoll2(kTag, kPort, 1, 1, customer, kilo, program, text, complete, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(complete);
  EXPECT_EQ(Sim().Requests().size(), 1u);
}

TEST_F(Mcu12ProtocolTest, ProtocolInitEchoesTheMode) {
  // A reply whose mode byte differs from the one sent fails. A reply with extra trailing bytes is
  // accepted once the mode matches.
  Sim().Reply(17, Bytes({85}));
  bool ok = true;
  ProtokollInit(kTag, kPort, 1, 0, 1, 1, 1, 7, ok);
  EXPECT_FALSE(ok);
  bool okNow = false;
  Sim().Reply(17, Bytes({87, 7, 0}));  // longer replies are fine
  ProtokollInit(kTag, kPort, 1, 0, 1, 1, 1, 7, okNow);
  EXPECT_TRUE(okNow);
}

// ---- Flash -----------------------------------------------------------------------------

TEST_F(Mcu12Test, FlashBlocksRoundTrip) {
  McuFlashBlock written;
  // Byte i holds i*7 truncated to 8 bits, so every position differs from its neighbours and a
  // shifted copy would not compare equal.
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i * 7);
  bool ok = false;
  SkrivFlashData(kTag, kPort, 1, 1, written, ok);
  EXPECT_TRUE(ok);
  McuFlashBlock read = Block(0);
  LesFlashData(kTag, kPort, 1, 1, read, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(read, written);

  // A card that stored another byte than it got fails the write.
  Sim().OnCommand(30, [](const SimRequest& r) {
    QByteArray echo = r.data;
    echo[20] = static_cast<char>(echo[20] ^ 0x40);
    return SimReply::With(echo);
  });
  SkrivFlashData(kTag, kPort, 1, 1, written, ok);
  EXPECT_FALSE(ok);
}

TEST_F(Mcu12Test, FlashReadCopiesWhatTheReplyHeld) {
  // Another block: failed, but its data is copied.
  Sim().Reply(31, Bytes({0, 2}) + QByteArray(32, 'B'));
  McuFlashBlock read = Block('x');
  bool ok = true;
  LesFlashData(kTag, kPort, 1, 1, read, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(read, Block('B'));

  // A short reply: only the bytes it held, up to its end.
  Sim().Reply(31, Bytes({0, 1, 0xAA, 0xBB}));
  read = Block('x');
  LesFlashData(kTag, kPort, 1, 1, read, ok);
  EXPECT_FALSE(ok);
  McuFlashBlock expected = Block('x');
  expected[0] = 0xAA;
  expected[1] = 0xBB;
  // Copying runs to the end of the frame, so the frame's own check byte, the XOR of address 1,
  // command 31 and the reply data, lands in position 2.
  expected[2] = ComputeXorCheck(Bytes({1, 31, 0, 1, 0xAA, 0xBB}));
  EXPECT_EQ(read, expected);
}

// ---- RS-485 ----------------------------------------------------------------------------

// A clock that lets a test look at the locks while a command sleeps.
class ProbeClock : public zov::ManualClock {
 public:
  using ManualClock::ManualClock;
  std::function<void(std::int64_t)> onSleep;
  // onSleep runs before the manual clock advances, while the command is still inside its wait.
  void SleepMs(std::int64_t ms) override {
    if (onSleep) onSleep(ms);
    ManualClock::SleepMs(ms);
  }
};

class Mcu12Rs485Test : public Mcu12Test {
 protected:
  Mcu12Rs485Test() {
    zov::SetClock(&probe_);
    // Lock states are recorded only on the 250 ms device wait, so shorter sleeps elsewhere cannot
    // overwrite them.
    probe_.onSleep = [this](std::int64_t ms) {
      if (ms != 250) return;
      lineFreeDuringWait_ = FreeForOthers(ComLineStates[kPort].LineLock);
      cardFreeDuringWait_ = FreeForOthers(Mcu2AddressLocks[17]);
    };
    SetCard(17, [](SimMcu12State& s) {
      // The card's RS-485 device answers "OK:" followed by whatever text it received.
      s.rs485Device = [](const QByteArray& text) { return "OK:" + text; };
    });
  }
  // The fixture's own clock_ is reinstalled, because probe_ is destroyed together with this
  // fixture.
  ~Mcu12Rs485Test() override { zov::SetClock(&clock_); }

  ProbeClock probe_{zov::test::kMcuTestStart};
  std::optional<bool> lineFreeDuringWait_;
  std::optional<bool> cardFreeDuringWait_;
};

TEST_F(Mcu12Rs485Test, WriteKeepsTheCardReservedWhileItsDeviceAnswers) {
  bool ok = false;
  Skriv485(kTag, kPort, 17, 250, "PING", ok);
  EXPECT_TRUE(ok);
  // During the wait the line is free for others, but card 17's lock is held; it is released once
  // the command returns.
  EXPECT_EQ(lineFreeDuringWait_, true);
  EXPECT_EQ(cardFreeDuringWait_, false);
  EXPECT_TRUE(FreeForOthers(Mcu2AddressLocks[17]));
  EXPECT_EQ(Card(17).rs485Answer, "OK:PING");

  // On an MCU card there is no card lock to keep.
  Skriv485(kTag, kPort, 1, 0, "PING", ok);
  EXPECT_TRUE(ok);

  // A failure is booked under address 0 and still releases the card after the wait.
  Sim().Reply(19, Bytes({4, 'P', 'I', 'N'}));
  Skriv485(kTag, kPort, 17, 250, "PING", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(cardFreeDuringWait_, false);
  EXPECT_TRUE(FreeForOthers(Mcu2AddressLocks[17]));
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("0:Test.Skriv485"));
}

TEST_F(Mcu12Rs485Test, WriteAndReadFetchesTheAnswerAfterTheWait) {
  QByteArray answer;
  bool ok = false;
  SkrivOgLes485(kTag, kPort, 17, 250, "PING", answer, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(answer, "OK:PING");
  EXPECT_EQ(lineFreeDuringWait_, true);
  EXPECT_EQ(cardFreeDuringWait_, false);
  EXPECT_TRUE(FreeForOthers(Mcu2AddressLocks[17]));
  const std::vector<SimRequest> requests = Sim().Requests();
  // Command 19 sends a length byte and the text. After the wait, command 20, with empty data,
  // fetches the answer.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].command, 19);
  EXPECT_EQ(requests[0].data, Bytes({4}) + "PING");
  EXPECT_EQ(requests[1].command, 20);
  EXPECT_TRUE(requests[1].data.isEmpty());

  // A device that says nothing: the reply holds the echoes only.
  SetCard(17, [](SimMcu12State& s) { s.rs485Device = nullptr; });
  // An answer holding only the echoes yields an empty answer and still counts as success.
  answer = "old";
  SkrivOgLes485(kTag, kPort, 17, 250, "PING", answer, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(answer.isEmpty());
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);
}

TEST_F(Mcu12Rs485Test, FailedWriteFetchesNothingAndReleasesTheCard) {
  Sim().Reply(19, Bytes({4, 'P'}));
  QByteArray answer = "old";
  bool ok = true;
  SkrivOgLes485(kTag, kPort, 17, 250, "PING", answer, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(answer, "old");
  // No second request arrives within 300 ms. Both steps are booked as errors, step 1 under address
  // 0 and step 2 under card 17, and the lock is released.
  EXPECT_FALSE(Sim().WaitForRequests(2, 300));
  EXPECT_TRUE(FreeForOthers(Mcu2AddressLocks[17]));
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("0:Test.SkrivOgLes485-1, 17:Test.SkrivOgLes485-2"));
}

TEST_F(Mcu12Rs485Test, AnswerTooShortForItsEchoesFails) {
  // Card 20 answers a two-byte frame whose check holds (20 XOR 20 = 0) but that has no
  // check byte of its own.
  NumberOfMCU2 = 4;
  Sim().OnCommand(19, [this](const SimRequest& r) {
    Sim().QueueFault(SimFault{SimFaultKind::Raw, 0, QByteArray("\x02" "1414" "\x03")});
    return SimReply::With(r.data);
  });
  QByteArray answer = "old";
  bool ok = true;
  SkrivOgLes485(kTag, kPort, 20, 0, "A", answer, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(answer, "old");
  EXPECT_EQ(CopyLoadStatistics().ErrorList, QStringLiteral("20:Test.SkrivOgLes485-2"));
  EXPECT_TRUE(FreeForOthers(Mcu2AddressLocks[20]));
}

}  // namespace
