/*
 * Checks the MCU3 command functions against a simulated card on the test line. Each table case
 * names the address, command code and request bytes the card must see, plus a run that calls the
 * command with its results preset to markers. CheckCommandCase drives the run and passes
 * `decoded`, which picks the expected result: the card's decoded reply, or the markers left
 * untouched. Describe flattens a result struct into one string, so a single EXPECT_EQ compares
 * every field. The single tests after the table cover fast analog decoding, pacing between
 * requests, an impossible setup date, a write read back, refusals and the display text bytes.
 */
#include "mcu/mcu3_commands.h"

#include "tests/mcu/mv_command_case.h"
#include "tests/support/sim_mcu3_card.h"

namespace {

using zov::test::Bytes;
using zov::test::CommandCase;
using zov::test::kCaseTag;
using zov::test::kMcuTestPort;

class Mcu3Test : public zov::test::McuLineTest {
 public:
  zov::test::SimMcu3Card card_{Sim()};
};

// Lists the fields in the order the expected strings use: inputs, outputs, the four fast analog
// values and five value/second pairs. Then come the analog outputs, the EEPROM status, both
// counters and the status byte.
QString Describe(const Mcu3ProcessValues& v) {
  QStringList out = {QString::number(v.Inputs), QString::number(v.Outputs)};
  for (double f : v.FastAnalog) out << QString::number(f);
  for (int k = 0; k < 5; ++k) out << QString::number(v.AnalogValue[k]) + QLatin1Char('/') + QString::number(v.AnalogSecond[k]);
  out << QString::number(v.AnalogOut1) << QString::number(v.AnalogOut2) << QString::number(v.EepromStatus)
      << QString::number(v.Counter1) << QString::number(v.Counter2) << QString::number(v.StatusByte);
  return out.join(QLatin1Char(' '));
}

// The date comes first as dd.MM.yyyy, so a date that a failed read left alone shows as the preset
// one.
QString Describe(const Mcu3EepromSetup& s) {
  return QStringList{s.date.toString(QStringLiteral("dd.MM.yyyy")), QString::number(s.Setup12),
                     QString::number(s.Setup13),  QString::number(s.Setup14),
                     QString::number(s.Setup15),  QString::number(s.Setup16),
                     QString::number(s.Setup17),  QString::number(s.Word21),
                     QString::number(s.Word23),   QString::number(s.Byte25)}
      .join(QLatin1Char(' '));
}

// Every field gets a marker (0xEE, 0xEEEE, 0xEEEEEEEE, or -1 for the fast analog values) that
// differs from the decoded values the cases expect. An untouched struct therefore describes
// exactly as Describe(ProcessMarkers()).
Mcu3ProcessValues ProcessMarkers() {
  Mcu3ProcessValues v;
  v.Inputs = v.Outputs = v.AnalogOut1 = v.AnalogOut2 = v.EepromStatus = v.StatusByte = 0xEE;
  v.FastAnalog.fill(-1);
  v.AnalogValue.fill(0xEEEE);
  v.AnalogSecond.fill(0xEEEE);
  v.Counter1 = v.Counter2 = 0xEEEEEEEE;
  return v;
}

using Mcu3Case = CommandCase<Mcu3Test>;

class Mcu3CommandTest : public Mcu3Test, public ::testing::WithParamInterface<Mcu3Case> {};

TEST_P(Mcu3CommandTest, RequestRepliesAndResults) { CheckCommandCase<Mcu3Test>(*this, Sim(), GetParam()); }

const Mcu3Case kMcu3Cases[] = {
    {"ProcessValues", 33, 48, {}, "ProcessValues",
     [](Mcu3Test&, bool decoded) {
       // Raw mode (false) keeps the fast analog words as they are, so 0x1234 shows as 4660.
       Mcu3ProcessValues v = ProcessMarkers();
       bool ok = false;
       ProcessValues(kCaseTag, kMcuTestPort, 33, false, v, ok);
       EXPECT_EQ(Describe(v), decoded ? QStringLiteral("5 160 4660 564 0 4095 100/65535 200/21 300/65535 400/41 "
                                                       "500/65535 12 250 1 16909060 70000 128")
                                      : Describe(ProcessMarkers()));
       return ok;
     }},
    {"MCU3Counters", 34, 49, Bytes({7}), "MCU3Counters",
     [](Mcu3Test&, bool decoded) {
       std::array<std::uint32_t, 6> counters;
       counters.fill(0xEEEEEEEE);
       bool ok = false;
       // Selector 7 is the only request byte. The expected counters put a 1 in each of the four
       // byte positions of a 32-bit value in turn, then all ones.
       MCU3Counters(kCaseTag, kMcuTestPort, 34, 7, counters, ok);
       std::array<std::uint32_t, 6> expected = {1, 256, 65536, 16777216, 0xFFFFFFFF, 42};
       if (!decoded) expected.fill(0xEEEEEEEE);
       EXPECT_EQ(counters, expected);
       return ok;
     }},
    {"MCU3ReadEEProm", 33, 50, {}, "MCU3ReadEEProm",
     [](Mcu3Test&, bool decoded) {
       Mcu3EepromSetup setup;
       setup.date = QDate(1999, 9, 9);
       bool ok = false;
       MCU3ReadEEProm(kCaseTag, kMcuTestPort, 33, setup, ok);
       EXPECT_EQ(Describe(setup), decoded ? QStringLiteral("15.06.2023 17 34 51 68 85 102 772 1286 7")
                                          : QStringLiteral("09.09.1999 0 0 0 0 0 0 0 0 0"));
       return ok;
     },
     true},
    {"MCU3WriteEEProm", 33, 51, Bytes({0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0x11, 0x12, 0x21, 0x22, 0x31, 0x32}),
     "MCU3WriteEEProm",
     [](Mcu3Test&, bool) {
       bool ok = false;
       // The three words follow the six bytes, most significant byte first: 0x1112 goes as 0x11
       // 0x12.
       MCU3WriteEEProm(kCaseTag, kMcuTestPort, 33, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}, 0x1112, 0x2122, 0x3132, ok);
       return ok;
     }},
    {"MCU3WriteEEPromClock", 33, 52, Bytes({1, 9, 9, 9, 13, 45, 59, 29, 2, 24, 7, 8}), "MCU3WriteEEProm",
     [](Mcu3Test&, bool) {
       bool ok = false;
       // In the request, 13:45:59 goes as 13, 45, 59 and 29.02.2024 goes as 29, 2, 24, the year
       // within its century; 7 and 8 close the data.
       MCU3WriteEEPromClock(kCaseTag, kMcuTestPort, 33, 1, 9, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 59)), 7, 8,
                            ok);
       return ok;
     }},
    {"MCU3SetValues", 33, 53, Bytes({1, 2, 3, 4, 5, 255}), "MCU3SetValues",
     [](Mcu3Test& t, bool decoded) {
       bool ok = false;
       MCU3SetValues(kCaseTag, kMcuTestPort, 33, {1, 2, 3, 4, 5, 255}, ok);
       if (decoded) {
         EXPECT_EQ(t.card_.State().setValues[5], 255);
       }
       return ok;
     }},
    // Padded with spaces to 12 characters, or cut to them.
    {"MCU3MeldingShort", 33, 54, "Pump ON!    ", "MCU3Melding",
     [](Mcu3Test& t, bool decoded) {
       bool ok = false;
       MCU3Melding(kCaseTag, kMcuTestPort, 33, QStringLiteral("Pump ON!"), ok);
       if (decoded) {
         EXPECT_EQ(t.card_.State().display, "Pump ON!    ");
       }
       return ok;
     },
     true},
    {"MCU3MeldingLong", 33, 54, "Temperature ", "MCU3Melding",
     [](Mcu3Test&, bool) {
       bool ok = false;
       // The 16 characters are cut to the first 12, "Temperature ".
       MCU3Melding(kCaseTag, kMcuTestPort, 33, QStringLiteral("Temperature high"), ok);
       return ok;
     },
     true},
    {"MCU3EkstraData1Write", 35, 55, Bytes({9, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0}), "MCU3EkstraData1",
     [](Mcu3Test& t, bool decoded) {
       bool ok = false;
       // Selector 9, then four words most significant byte first; three zero bytes pad the data to
       // 12.
       MCU3EkstraData1Write(kCaseTag, kMcuTestPort, 35, 9, 0x0102, 0x0304, 0x0506, 0x0708, ok);
       if (decoded) {
         EXPECT_EQ(t.card_.State().extraWords[3], 0x0708);
       }
       return ok;
     }},
    {"MCU3EkstraData1Read", 35, 57, Bytes({4}), "MCU3EkstraData1",
     [](Mcu3Test& t, bool decoded) {
       t.card_.Edit([](zov::test::SimMcu3State& s) {
         s.extraWords = {0x0102, 0x0304, 0x0506, 0xFFFE};
         s.extraByte = 9;
       });
       std::array<std::uint16_t, 6> values;
       values.fill(0xEEEE);
       bool ok = false;
       // Only the byte 4 is sent. The result is the card's four words, its extra byte 9, and then
       // 4 again.
       MCU3EkstraData1Read(kCaseTag, kMcuTestPort, 35, 4, values, ok);
       EXPECT_EQ(values, decoded ? (std::array<std::uint16_t, 6>{0x0102, 0x0304, 0x0506, 0xFFFE, 9, 4})
                                 : (std::array<std::uint16_t, 6>{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}));
       return ok;
     }},
    {"MCU3Kalibrering", 33, 59, Bytes({2, 0, 100, 1, 0, 5}), "MCU3Kalibrering",
     [](Mcu3Test& t, bool decoded) {
       t.card_.Edit([](zov::test::SimMcu3State& s) { s.calibration = {10, 20, 30, 40, 50, 60}; });
       std::array<std::uint16_t, 6> values;
       values.fill(0xEEEE);
       bool ok = false;
       // Sent as 2, then 100 and 256 as words most significant byte first (0 100, 1 0), then 5.
       // Afterwards the card's table reads 356, which is 100 + 256, where it held 20.
       MCU3Kalibrering(kCaseTag, kMcuTestPort, 33, 2, 5, 100, 256, values, ok);
       EXPECT_EQ(values, decoded ? (std::array<std::uint16_t, 6>{10, 356, 30, 40, 50, 60})
                                 : (std::array<std::uint16_t, 6>{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}));
       return ok;
     }},
    {"MCU3AnalogOutScalerValues", 39, 60, Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}),
     "MCU3AnalogOutScalerValues",
     [](Mcu3Test&, bool decoded) {
       std::array<std::uint8_t, 12> held;
       held.fill(0xEE);
       bool ok = false;
       MCU3AnalogOutScalerValues(kCaseTag, kMcuTestPort, 39, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, held,
                                 ok);
       // The card holds at most 100.
       std::array<std::uint8_t, 12> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100};
       if (!decoded) expected.fill(0xEE);
       EXPECT_EQ(held, expected);
       return ok;
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, Mcu3CommandTest, ::testing::ValuesIn(kMcu3Cases),
                         zov::test::CommandCaseName<Mcu3Test>);

TEST_F(Mcu3Test, FastAnalogDecodedOrRaw) {
  // Bytes 5..6 = 0x12 0x34: the high nibble of the first is the sign flag.
  card_.Edit([](zov::test::SimMcu3State& s) { s.fastAnalog = {0x1234, 0x0234, 0x1001, 0x0005}; });
  // The same four words are read raw and then decoded. Decoding drops the flag nibble, takes the
  // rest as tenths and negates when the flag is set: 0x1234 gives -56.4, 0x0234 gives 56.4, 0x1001
  // gives -0.1 and 0x0005 gives 0.5.
  Mcu3ProcessValues raw, decoded;
  bool ok = false;
  ProcessValues(kCaseTag, kMcuTestPort, 33, false, raw, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(raw.FastAnalog, (std::array<double, 4>{4660, 564, 4097, 5}));
  ProcessValues(kCaseTag, kMcuTestPort, 33, true, decoded, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(decoded.FastAnalog, (std::array<double, 4>{-56.4, 56.4, -0.1, 0.5}));
}

TEST_F(Mcu3Test, NextRequestToTheCardWaitsTheSendDelayAfterTheLastEnd) {
  Mcu3ProcessValues values;
  bool ok = false;
  ProcessValues(kCaseTag, kMcuTestPort, 33, false, values, ok);
  ASSERT_TRUE(ok);
  const std::int64_t firstEnd = zov::TickMs();
  ProcessValues(kCaseTag, kMcuTestPort, 33, false, values, ok);
  ASSERT_TRUE(ok);
  const std::int64_t secondEnd = zov::TickMs();
  // The process values are read at once after sending.
  EXPECT_EQ(secondEnd - firstEnd, 1000);
  ASSERT_EQ(Sim().Requests().size(), 2u);
  // The wait comes before the second request is sent, not between sending it and reading its
  // reply.
  EXPECT_EQ(Sim().Requests()[1].tick - firstEnd, 1000);
  // Every other command reads its reply 20 ms after sending.
  std::array<std::uint32_t, 6> counters{};
  // A different command after a paced one still waits the full 1000 ms before its own 20 ms.
  MCU3Counters(kCaseTag, kMcuTestPort, 33, 0, counters, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(zov::TickMs() - secondEnd, 1000 + 20);
}

TEST_F(Mcu3Test, InvalidSetupDateReadsAsToday) {
  card_.Edit([](zov::test::SimMcu3State& s) {
    s.eeprom[0] = 31;  // 31 February
    s.eeprom[1] = 2;
  });
  Mcu3EepromSetup setup;
  bool ok = false;
  MCU3ReadEEProm(kCaseTag, kMcuTestPort, 33, setup, ok);
  EXPECT_TRUE(ok);
  // 31 February is no date, so the date falls back to today on the test clock, 31 January 2024.
  // The other setup bytes still decode and nothing is booked as an error.
  EXPECT_EQ(setup.date, QDate(2024, 1, 31));
  EXPECT_EQ(setup.Setup12, 0x11);
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);
}

TEST_F(Mcu3Test, WrittenSetupAndClockReadBack) {
  bool ok = false;
  MCU3WriteEEProm(kCaseTag, kMcuTestPort, 36, {1, 2, 3, 4, 5, 6}, 0x0708, 0x090A, 0x0B0C, ok);
  ASSERT_TRUE(ok);
  MCU3WriteEEPromClock(kCaseTag, kMcuTestPort, 36, 0, 0, QDateTime(QDate(2025, 12, 24), QTime(18, 0)), 0, 0, ok);
  ASSERT_TRUE(ok);
  Mcu3EepromSetup setup;
  MCU3ReadEEProm(kCaseTag, kMcuTestPort, 36, setup, ok);
  ASSERT_TRUE(ok);
  // 0x090A and 0x0B0C read back as 2314 and 2828, and the clock write's date replaces the setup
  // date.
  EXPECT_EQ(Describe(setup), QStringLiteral("24.12.2025 1 2 3 4 5 6 2314 2828 7"));
}

TEST_F(Mcu3Test, OtherCardsAndClosedLinesAreRefusedWithoutTraffic) {
  std::array<std::uint32_t, 6> counters{};
  bool ok = true;
  // Addresses 32 and 40 sit just outside the 33..39 that the accepted cases use. Like the other
  // port below, they clear ok, send nothing and book no error.
  MCU3Counters(kCaseTag, kMcuTestPort, 32, 0, counters, ok);
  EXPECT_FALSE(ok);
  ok = true;
  MCU3Melding(kCaseTag, kMcuTestPort, 40, QStringLiteral("x"), ok);
  EXPECT_FALSE(ok);
  ok = true;
  MCU3Melding(kCaseTag, kMcuTestPort + 1, 33, QStringLiteral("x"), ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Sim().WaitForRequests(1, 300));
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);
}

TEST(Mcu3DisplayTextTest, OneBytePerCharacter) {
  EXPECT_EQ(Mcu3DisplayText(QString()), QByteArray(12, ' '));
  // Each character becomes one Latin-1 byte (ä is 0xE4, ° is 0xB0) and the text is cut at 12. The
  // literal is split after \xB0 so the C is not read into the hex escape.
  EXPECT_EQ(Mcu3DisplayText(QStringLiteral("Wäsche 3 °C Heizung")), "W\xE4sche 3 \xB0" "C ");
}

}  // namespace
