/*
 * Checks every MCU4 command function through one table, against the simulated micro card. Each row
 * holds the full request frame as hex text between <STX> and <ETX>, the reply data the card is
 * told to send, and a run. The run calls the command with its results preset to markers and
 * renders them as hex. The single parameterized test runs each row on a closed line, with a good
 * reply, with a reply a byte short and with a wrong command echo. It compares what each run leaves
 * behind and what the load statistics book.
 */
#include "mcu/mcu4_commands.h"

#include "mcu/load_statistics.h"
#include "tests/mcu/mcu4_fixture.h"

#include <functional>
#include <string>

namespace {

using zov::test::kMcuTestPort;
using zov::test::kMicroAddress;
using zov::test::kMicroTag;
using zov::test::MicroLineTest;
using zov::test::SimMicroState;

// One run of a row: the command's success, and its results rendered as a single string that is
// compared as a whole.
struct Outcome {
  bool ok = false;
  QString results;  // the results in hex, as "name=value" words
};

// Lower-case hex without leading zeros, so 0x0E0F prints as e0f, and the expected strings drop
// leading zeros the same way.
QString H(std::uint32_t value) { return QString::number(value, 16); }

template <typename Container>
QString HexList(const Container& values) {
  QStringList out;
  for (auto v : values) out << H(v);
  return out.join(QLatin1Char(','));
}

// Labels each field by its reply position. Byte and word groups become comma lists, and L5 shows
// its flag and value separated by a slash.
QString Describe(const Mcu4SlaveStatus& s) {
  return QStringList{QStringLiteral("W3=") + H(s.W3),       QStringLiteral("L5=") + H(s.L5Flag) + QLatin1Char('/') + H(s.L5Value),
                     QStringLiteral("B9..13=") + HexList(std::array<std::uint8_t, 5>{s.B9, s.B10, s.B11, s.B12, s.B13}),
                     QStringLiteral("W14=") + H(s.W14),     QStringLiteral("W16=") + HexList(s.W16),
                     QStringLiteral("B26=") + H(s.B26),     QStringLiteral("B27=") + H(s.B27),
                     QStringLiteral("B28=") + HexList(s.B28), QStringLiteral("L33=") + H(s.L33),
                     QStringLiteral("W37=") + HexList(s.W37), QStringLiteral("B45..47=") + HexList(std::array<std::uint8_t, 3>{s.B45, s.B46, s.B47}),
                     QStringLiteral("W48=") + HexList(s.W48), QStringLiteral("B58=") + H(s.B58),
                     QStringLiteral("B59=") + H(s.B59),     QStringLiteral("L60=") + H(s.L60),
                     QStringLiteral("B64=") + H(s.B64)}
      .join(QLatin1Char(' '));
}

// Only these fields get markers; the rest keep Mcu4SlaveStatus's own initial values, so only these
// show whether a refused call wrote anything.
Mcu4SlaveStatus SlaveStatusMarkers() {
  Mcu4SlaveStatus s;
  s.W3 = s.W14 = 0xEEEE;
  s.L5Value = s.L33 = s.L60 = 0xEEEE;
  s.B9 = s.B64 = 0xEE;
  s.W16.fill(0xEEEE);
  return s;
}

// One command as the card sees it: the request frame on the wire, the card's reply data
// (from position 3; empty: the card answers from its own state) and the results.
struct Mcu4Row {
  std::string name;
  const char* operation;  // the name a failure is booked under
  // The last byte before <ETX> matches the XOR of the bytes before it: 21^50^01^02 = 72 in the
  // first row, and 21^5A^00^02 = 79 for ErasePage.
  const char* frame;
  QByteArray reply;
  // Runs the command with its results preset to markers on `port`.
  std::function<Outcome(MicroLineTest& t, int port)> run;
  // Expected results in the run's rendering; empty for commands that give back only ok.
  const char* results;
  // A reply a byte short still passes (it holds fewer fields).
  bool shortAccepted = false;
};

// Commands without results leave the text empty, which matches a row's empty expected string.
Outcome Okay(bool ok, QString results = QString()) { return {ok, std::move(results)}; }

const Mcu4Row kMcu4Rows[] = {
    {"SystemControlAndStatus", "MCU4SystemControlAndStatus", "<STX>2150010272<ETX>", MicroLineTest::PositionBytes(19),
     [](MicroLineTest&, int port) {
       std::uint8_t b3 = 0xEE, b4 = 0xEE, b5 = 0xEE, b6 = 0xEE;
       bool ok = false;
       // The word 0x0102 goes as 01 02; the four result bytes come from reply positions 3..6.
       MCU4SystemControlAndStatus(kMicroTag, port, kMicroAddress, 0x0102, b3, b4, b5, b6, ok);
       return Okay(ok, HexList(std::array<std::uint8_t, 4>{b3, b4, b5, b6}));
     },
     "3,4,5,6"},
    // Page 2, block 3: byte offset 96 in word 1, the page in word 2.
    {"ReadFlash32B", "MCU4ReadFlash32B", "<STX>21530060000210<ETX>", {},
     [](MicroLineTest& t, int port) {
       // PositionBytes(35) is padded at the front with zeros to 128 bytes. Its last 32 bytes
       // therefore sit at offset 96 of page 2, and the block reads back as 3..0x22.
       t.card_.SeedFlash(MicroLineTest::PositionBytes(35).rightJustified(96 + 32, '\0'), 2);
       Mcu4Block data;
       data.fill(0xEE);
       bool ok = false;
       MCU4ReadFlash32B(kMicroTag, port, kMicroAddress, 96, 2, data, ok);
       return Okay(ok, HexList(data));
     },
     "3,4,5,6,7,8,9,a,b,c,d,e,f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22"},
    {"WriteBuffer32B", "MCU4WriteBuffer32B",
     "<STX>215500600002000000000000000000000000000000000000000000000000000000000000000016<ETX>", {},
     [](MicroLineTest&, int port) {
       bool ok = false;
       // An all-zero block still sends all 32 bytes, after offset 0x0060 and page 0x0002, so the
       // check byte is 16.
       MCU4WriteBuffer32B(kMicroTag, port, kMicroAddress, 96, 2, Mcu4Block{}, ok);
       return Okay(ok);
     },
     ""},
    {"ErasePage", "MCU4ErasePage", "<STX>215A000279<ETX>", {},
     [](MicroLineTest&, int port) {
       bool ok = false;
       MCU4ErasePage(kMicroTag, port, kMicroAddress, 2, ok);
       return Okay(ok);
     },
     ""},
    // 3..4 and 5..8 least significant byte first, the rest most significant first.
    {"LesSlaveStatus", "MCU4LesSlaveStatus", "<STX>215B7A<ETX>", MicroLineTest::PositionBytes(65),
     [](MicroLineTest&, int port) {
       std::uint8_t code = 0;
       Mcu4SlaveStatus status = SlaveStatusMarkers();
       // Success shows as result code 0, not as an ok flag. A reply one byte short still decodes
       // here with fewer fields, hence shortAccepted.
       MCU4LesSlaveStatus(kMicroTag, port, kMicroAddress, code, status);
       return Okay(code == 0, Describe(status));
     },
     "W3=403 L5=0/8070605 B9..13=9,a,b,c,d W14=e0f W16=1011,1213,1415,1617,1819 B26=1a B27=1b B28=1c,1d,1e,1f,20 "
     "L33=21222324 W37=2526,2728,292a,2b2c B45..47=2d,2e,2f W48=3031,3233,3435,3637,3839 B58=3a B59=3b "
     "L60=3c3d3e3f B64=40",
     true},
    {"DisplayTouchscreen", "MCU4DisplayTouchscreen",
     "<STX>215C010203040506446F73652031202020202020202020202020202056<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       bool ok = false;
       // Bytes 1..4 and the word 0x0506 lead the data. The text then fills 20 bytes: "Dose 1" plus
       // 14 spaces.
       MCU4DisplayTouchscreen(kMicroTag, port, kMicroAddress, 1, 2, 3, 4, 0x0506, QStringLiteral("Dose 1"), result, ok);
       return Okay(ok, H(result));
     },
     "3"},
    {"DisplayTouchscreenEmptyText", "MCU4DisplayTouchscreen",
     "<STX>215C01020304050620202020202020202020202020202020202020207A<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       bool ok = false;
       // An empty text goes as 20 spaces.
       MCU4DisplayTouchscreen(kMicroTag, port, kMicroAddress, 1, 2, 3, 4, 0x0506, QString(), result, ok);
       return Okay(ok, H(result));
     },
     "3"},
    {"DisplayTouchscreenLongText", "MCU4DisplayTouchscreen",
     "<STX>215C0102030405064142434445464748494A4B4C4D4E4F50515253546E<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       bool ok = false;
       // The 25 letters are cut to the first 20, A to T.
       MCU4DisplayTouchscreen(kMicroTag, port, kMicroAddress, 1, 2, 3, 4, 0x0506, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"),
                              result, ok);
       return Okay(ok, H(result));
     },
     "3"},
    // A character the code page lacks takes one place as "?"; é is one byte there.
    {"DisplayTouchscreenOutsideCodePage", "MCU4DisplayTouchscreen",
     "<STX>215C0102030405063F6D65676120E920202020202020202020202020A2<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       bool ok = false;
       MCU4DisplayTouchscreen(kMicroTag, port, kMicroAddress, 1, 2, 3, 4, 0x0506, QStringLiteral(u"\u03A9mega \u00E9"), result,
                              ok);
       return Okay(ok, H(result));
     },
     "3"},
    {"ReadEventsFromTheFlash", "MCU4ReadEventsFromTheFlash", "<STX>215D7C<ETX>", MicroLineTest::PositionBytes(39),
     [](MicroLineTest&, int port) {
       std::array<Mcu4Event, 4> events;
       for (auto& e : events) e.fill(0xEE);
       bool ok = false;
       // Four events of nine bytes each are taken in order from reply positions 3..38.
       MCU4ReadEventsFromTheFlash(kMicroTag, port, kMicroAddress, events, ok);
       QStringList out;
       for (const auto& e : events) out << HexList(e);
       return Okay(ok, out.join(QLatin1Char(' ')));
     },
     "3,4,5,6,7,8,9,a,b c,d,e,f,10,11,12,13,14 15,16,17,18,19,1a,1b,1c,1d 1e,1f,20,21,22,23,24,25,26"},
    // The card names the slave at 3; 5 is not used.
    {"ReadSetSlaveInputCounter", "MCU4ReadSetSlaveInputCounter", "<STX>215E0301020A0B7E<ETX>",
     MicroLineTest::PositionBytes(11),
     [](MicroLineTest&, int port) {
       std::uint8_t b4 = 0xEE, b6 = 0xEE;
       std::uint32_t l7 = 0xEEEEEEEE;
       bool ok = false;
       // Sent as slave 3, bytes 1 and 2, and the word 0x0A0B. l7 reads positions 7..10, most
       // significant byte first.
       MCU4ReadSetSlaveInputCounter(kMicroTag, port, kMicroAddress, 3, 1, 2, 0x0A0B, b4, b6, l7, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 3>{b4, b6, l7}));
     },
     "4,6,708090a"},
    {"SetSlaveRemoteOutput", "MCU4SetSlaveRemoteOutput", "<STX>215F0304FFFF79<ETX>", {},
     [](MicroLineTest&, int port) {
       bool ok = false;
       // Slave 3, output 4 and the value 0xFFFF go as 03 04 FF FF.
       MCU4SetSlaveRemoteOutput(kMicroTag, port, kMicroAddress, 3, 4, 0xFFFF, ok);
       return Okay(ok);
     },
     ""},
    {"MultivoltageStatus", "MCU4MultivoltageStatus", "<STX>21600301020304050607080943<ETX>",
     MicroLineTest::PositionBytes(34),
     [](MicroLineTest&, int port) {
       Mcu4MultivoltageStatus s;
       s.B4 = s.B33 = 0xEE;
       s.L16 = s.L28 = 0xEEEEEEEE;
       bool ok = false;
       // The nine bytes follow selector 3 unchanged. In the reply, B32 and B33 come after the four
       // longs at 16..31, each long most significant byte first.
       MCU4MultivoltageStatus(kMicroTag, port, kMicroAddress, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, s, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 14>{s.B4, s.B5, s.W6, s.W8, s.B10, s.W11, s.W13, s.B15, s.B32,
                                                              s.B33, s.L16, s.L20, s.L24, s.L28}));
     },
     "4,5,607,809,a,b0c,d0e,f,20,21,10111213,14151617,18191a1b,1c1d1e1f"},
    // A quiet card answers 0 at 3..6, which is not returned.
    {"Status", "MCU4Status", "<STX>216102000042<ETX>", {},
     [](MicroLineTest&, int port) {
       bool ok = false;
       MCU4Status(kMicroTag, port, kMicroAddress, 2, ok);
       return Okay(ok);
     },
     ""},
    // Selector 5, mode 3, 13:45:59 29.02.2024, output value 0x0102; the card echoes the
    // mode and answers its clock 04:05:06 07.08.2009.
    {"SetDateTimeVOut", "MCU4SetDateTimeVOut", "<STX>216205030D2D3B1D021801025A<ETX>", {},
     [](MicroLineTest& t, int port) {
       t.card_.Edit([](SimMicroState& s) {
         s.clock = {4, 5, 6, 7, 8, 9};
         s.analogue = 0x0A0B;
         s.b12 = 0x0C;
         s.b13 = 0x0D;
         s.clockWords = {0x0E0F, 0x1011, 0x1213, 0x1415};
       });
       std::uint8_t mode = 3, b13 = 0xEE, b12 = 0xEE;
       QDateTime dateTime(QDate(2024, 2, 29), QTime(13, 45, 59));
       std::uint16_t value = 0x0102, w14 = 0xEEEE, w16 = 0xEEEE, w18 = 0xEEEE, w20 = 0xEEEE;
       bool ok = false;
       // mode, value and dateTime are sent and then rewritten from the reply. The frame carries
       // 13:45:59 29.02.2024 as 0D 2D 3B 1D 02 18. The card's clock fields 4, 5, 6, 7, 8, 9 come
       // back as hour, minute, second, day, month and year 2009.
       MCU4SetDateTimeVOut(kMicroTag, port, kMicroAddress, 5, mode, b13, b12, dateTime, value, w14, w16, w18, w20, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 8>{mode, b13, b12, value, w14, w16, w18, w20}) + QLatin1Char(' ') +
                           dateTime.toString(Qt::ISODate));
     },
     "3,d,c,a0b,e0f,1011,1213,1415 2009-08-07T04:05:06"},
    {"ReadTimeCal", "MCU4ReadTimeCal", "<STX>21630446<ETX>", MicroLineTest::PositionBytes(12),
     [](MicroLineTest&, int port) {
       std::uint8_t selector = 4;
       std::uint16_t w4 = 0xEEEE, w6 = 0xEEEE, w8 = 0xEEEE, w10 = 0xEEEE;
       bool ok = false;
       // The selector is sent as 04 and then overwritten by reply position 3, so it reads back 3.
       MCU4ReadTimeCal(kMicroTag, port, kMicroAddress, selector, w4, w6, w8, w10, ok);
       return Okay(ok, HexList(std::array<std::uint16_t, 5>{selector, w4, w6, w8, w10}));
     },
     "3,405,607,809,a0b"},
    // No ok: a written result is the success.
    {"SetOutputs", "MCU4SetOutputs", "<STX>216401020304050607084D<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       MCU4SetOutputs(kMicroTag, port, kMicroAddress, {1, 2, 3, 4, 5, 6}, 0x0708, result);
       return Okay(result != 0xEE, H(result));
     },
     "3"},
    {"KjorPumpe", "MCU4KjorPumpe", "<STX>2165010203040102030444<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       bool ok = false;
       // Four bytes, then the words 0x0102 and 0x0304, most significant byte first.
       MCU4KjorPumpe(kMicroTag, port, kMicroAddress, {1, 2, 3, 4}, 0x0102, 0x0304, result, ok);
       return Okay(ok, H(result));
     },
     "3"},
    {"LesCounters", "MCU4LesCounters", "<STX>21660146<ETX>", MicroLineTest::PositionBytes(12),
     [](MicroLineTest&, int port) {
       std::uint8_t selector = 1;
       std::uint32_t l4 = 0xEEEEEEEE, l8 = 0xEEEEEEEE;
       bool ok = false;
       // As with ReadTimeCal, the selector sent as 01 reads back 3. l4 and l8 come from positions
       // 4..7 and 8..11.
       MCU4LesCounters(kMicroTag, port, kMicroAddress, selector, l4, l8, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 3>{selector, l4, l8}));
     },
     "3,4050607,8090a0b"},
    {"FactoryCalibration", "MCU4FactoryCalibration", "<STX>21670501094B<ETX>", MicroLineTest::PositionBytes(4),
     [](MicroLineTest&, int port) {
       std::uint8_t result = 0xEE;
       bool ok = false;
       MCU4FactoryCalibration(kMicroTag, port, kMicroAddress, 5, 1, 9, result, ok);
       return Okay(ok, H(result));
     },
     "3"},
    {"MVCIOLogg", "MCU4MVCIOLogg", "<STX>216803044E<ETX>", MicroLineTest::PositionBytes(11),
     [](MicroLineTest&, int port) {
       std::uint8_t b1 = 3, b2 = 4, b5 = 0xEE, b10 = 0xEE;
       std::uint32_t l6 = 0xEEEEEEEE;
       bool ok = false;
       // b1 and b2 are sent as 03 04 and read back from positions 3 and 4. l6 spans positions
       // 6..9, with b5 and b10 on either side.
       MCU4MVCIOLogg(kMicroTag, port, kMicroAddress, b1, b2, b5, b10, l6, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 5>{b1, b2, b5, b10, l6}));
     },
     "3,4,5,a,6070809"},
    // q1 = 16909060 goes as 01 02 03 04; L17 starts where B17 does; T41 is 24 bits.
    {"SystemStatusExtra", "SystemStatusExtra", "<STX>216901010203040506070800000000FFFFFFFF41<ETX>",
     MicroLineTest::PositionBytes(45),
     [](MicroLineTest&, int port) {
       Mcu4SystemStatusExtra s;
       s.B3 = s.B17 = 0xEE;
       s.L17 = s.T41 = 0xEEEEEEEE;
       bool ok = false;
       // The four longs go most significant byte first, 0 and 0xFFFFFFFF included.
       SystemStatusExtra(kMicroTag, port, kMicroAddress, 1, {16909060, 0x05060708, 0, 0xFFFFFFFF}, s, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 15>{s.B3, s.B4, s.L5, s.W9, s.W11, s.W13, s.W15, s.B17, s.L17,
                                                              s.L21, s.L25, s.L29, s.L33, s.L37, s.T41}));
     },
     "3,4,5060708,90a,b0c,d0e,f10,11,11121314,15161718,191a1b1c,1d1e1f20,21222324,25262728,292a2b"},
    {"PumpControlCounters", "PumpControlCounters", "<STX>216A020148<ETX>", MicroLineTest::PositionBytes(9),
     [](MicroLineTest&, int port) {
       std::uint8_t b3 = 0xEE, b4 = 0xEE;
       std::uint32_t l5 = 0xEEEEEEEE;
       bool ok = false;
       PumpControlCounters(kMicroTag, port, kMicroAddress, 2, 1, b3, b4, l5, ok);
       return Okay(ok, HexList(std::array<std::uint32_t, 3>{b3, b4, l5}));
     },
     "3,4,5060708"},
    {"A1InBuffer", "A1InBuffer", "<STX>216B4A<ETX>", MicroLineTest::PositionBytes(67),
     [](MicroLineTest&, int port) {
       std::array<std::uint16_t, 8> values;
       values.fill(0xEEEE);
       std::array<Mcu4A1Record, 8> records;
       for (auto& r : records) r.fill(0xEEEE);
       bool ok = false;
       // values takes positions 3..18 as eight words. The eight records take three words each, up
       // to position 66.
       A1InBuffer(kMicroTag, port, kMicroAddress, values, records, ok);
       QStringList out{HexList(values)};
       for (const auto& r : records) out << HexList(r);
       return Okay(ok, out.join(QLatin1Char(' ')));
     },
     "304,506,708,90a,b0c,d0e,f10,1112 1314,1516,1718 191a,1b1c,1d1e 1f20,2122,2324 2526,2728,292a 2b2c,2d2e,2f30 "
     "3132,3334,3536 3738,393a,3b3c 3d3e,3f40,4142"},
};

class Mcu4CommandTest : public MicroLineTest, public ::testing::WithParamInterface<Mcu4Row> {};

// A good reply decodes; a short reply and a wrong command echo fail, leave the results as
// they were and are booked under the operation's name.
TEST_P(Mcu4CommandTest, FrameReplyAndResults) {
  const Mcu4Row& row = GetParam();
  // What a refused command leaves: the markers the run preset.
  const Outcome refused = row.run(*this, kMcuTestPort + 1);
  // kMcuTestPort + 1 is a closed line. The command must fail without a frame reaching the card,
  // and it books no error, as the later count of 0 shows.
  EXPECT_FALSE(refused.ok);
  ASSERT_EQ(Sim().Requests().size(), 0u);

  const QByteArray frame(row.frame);
  // The command code is the two hex digits after "<STX>" and the address 21, at characters 7..8.
  // In the first row that is 50, i.e. 80.
  const std::uint8_t code = static_cast<std::uint8_t>(QByteArray::fromHex(frame.mid(7, 2)).at(0));
  // A row with an empty reply leaves the card to answer from its own state.
  if (!row.reply.isEmpty()) card_.Answer(code, row.reply);
  const Outcome good = row.run(*this, kMcuTestPort);
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.results, QString::fromLatin1(row.results));
  if (!good.results.isEmpty()) {
    // Results that equal the markers would pass even if the command wrote nothing, so this rules
    // that out.
    EXPECT_NE(good.results, refused.results);
  }
  const std::vector<zov::test::SimRequest> requests = Sim().Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The card found the request's check byte right. The frame text then compares address, command,
  // data and check in one comparison.
  EXPECT_TRUE(requests[0].checkOk);
  EXPECT_EQ(FrameText(requests[0]), QString::fromLatin1(row.frame));
  EXPECT_EQ(CopyLoadStatistics().ErrorCount, 0);

  int failures = 0;
  // Rows whose shorter reply still decodes skip this run, so they expect one booked failure
  // instead of two.
  if (!row.shortAccepted) {
    // Queued faults apply one each to the next frames the card receives, so only this run's reply
    // is spoiled.
    Sim().QueueFault(zov::test::SimFaultKind::ShorterReply);
    const Outcome shorter = row.run(*this, kMcuTestPort);
    EXPECT_FALSE(shorter.ok) << "short reply";
    EXPECT_EQ(shorter.results, refused.results) << "short reply";
    ++failures;
  }
  Sim().QueueFault(zov::test::SimFaultKind::OtherCommand);
  const Outcome otherEcho = row.run(*this, kMcuTestPort);
  EXPECT_FALSE(otherEcho.ok) << "other command echo";
  EXPECT_EQ(otherEcho.results, refused.results) << "other command echo";
  ++failures;

  // Each failed run raises ErrorCount, yet ErrorList still reads a single entry made of the
  // address and the operation name.
  const LoadRec stats = CopyLoadStatistics();
  EXPECT_EQ(stats.ErrorCount, failures);
  EXPECT_EQ(stats.ErrorList, QStringLiteral("33:Case.") + QLatin1String(row.operation));
}

INSTANTIATE_TEST_SUITE_P(Commands, Mcu4CommandTest, ::testing::ValuesIn(kMcu4Rows),
                         [](const ::testing::TestParamInfo<Mcu4Row>& info) { return info.param.name; });

}  // namespace
