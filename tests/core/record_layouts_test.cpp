// Every record kind against a fixture built byte by byte from its layout table: the
// encoder must produce it, the decoder must read it back, and each writer must put it in
// the right week file and mirror it the right way.
#include "core/directories.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "tests/support/temp_tree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <variant>

using zov::test::TempTree;

namespace {

// Sunday 3 January 2021 lies in ISO week 53 of 2020.
const QDateTime kStampTime(QDate(2021, 1, 3), QTime(10, 20, 30));

// Builds the same moment as kStampTime in field order year, month, day, hour, minute, second, day
// of week; the default 1 is Sunday's number, because RecordTimeOf counts the week from Sunday.
RecordTime SampleTime(std::uint8_t dayOfWeek = 1) { return RecordTime{2021, 1, 3, 10, 20, 30, dayOfWeek}; }

// One field of a record layout: the kind it belongs to, its byte offset, its width in bytes and
// the sample value that PutCell writes there.
struct Cell {
  std::string kind;
  int offset;
  int width;  // a text: its capacity + 1
  // The alternative held decides the encoding: an integer is stored little-endian and cut to
  // width, a double as a float when the width is 4 and as a double otherwise, and a text as a
  // length byte followed by Windows-1252 characters.
  std::variant<long long, double, const char*> value;
};

// The layouts as (kind, offset, width, value) with the sample values of the records below.
// Offsets not listed must be zero. Every weekly kind also carries the stamp of kStampTime.
const std::vector<Cell> kCells = {
    {"stamp", 0, 2, 2021LL}, {"stamp", 2, 1, 1LL}, {"stamp", 3, 1, 3LL}, {"stamp", 4, 1, 10LL},
    {"stamp", 5, 1, 20LL}, {"stamp", 6, 1, 30LL}, {"stamp", 7, 1, 1LL},

    {"LogE", 8, 1, 7LL}, {"LogE", 9, 1, 200LL}, {"LogE", 10, 1, 85LL}, {"LogE", 11, 1, 72LL},
    {"LogE", 12, 1, 3LL}, {"LogE", 13, 1, 4LL}, {"LogE", 14, 1, 95LL}, {"LogE", 15, 1, 60LL},
    {"LogE", 17, 1, 1LL}, {"LogE", 20, 1, 12LL}, {"LogE", 21, 2, 150LL}, {"LogE", 23, 2, -300LL},
    {"LogE", 91, 2, 32767LL}, {"LogE", 93, 2, 60000LL}, {"LogE", 95, 1, 70LL},
    {"LogE", 99, 27, "Hôtel Müller €"}, {"LogE", 126, 2, 600LL}, {"LogE", 128, 2, -2LL},
    {"LogE", 130, 31, "Bed linen 60 degrees, long run"}, {"LogE", 161, 2, 1234LL}, {"LogE", 163, 2, 65535LL},
    {"LogE", 165, 1, 2LL}, {"LogE", 166, 2, 40000LL},

    {"LOGF", 8, 1, 101LL}, {"LOGF", 9, 4, -123456LL}, {"LOGF", 13, 1, 9LL}, {"LOGF", 48, 1, 255LL},

    {"Efficiency", 7, 1, 5LL}, {"Efficiency", 8, 1, 42LL}, {"Efficiency", 9, 4, 70000LL},
    {"Efficiency", 13, 1, 6LL}, {"Efficiency", 14, 4, 0xA1B2C3D4LL}, {"Efficiency", 18, 1, 3LL},
    {"Efficiency", 19, 1, 0x11LL}, {"Efficiency", 26, 1, 0x88LL}, {"Efficiency", 27, 31, "pH out of limits"},

    {"LogR", 8, 1, 2LL}, {"LogR", 9, 1, 9LL}, {"LogR", 10, 1, 58LL}, {"LogR", 11, 1, 7LL},
    {"LogR", 12, 1, 70LL}, {"LogR", 19, 1, 255LL}, {"LogR", 20, 2, 1500LL}, {"LogR", 90, 2, -1LL},
    {"LogR", 92, 2, 65000LL}, {"LogR", 94, 4, 45.5}, {"LogR", 98, 2, 300LL}, {"LogR", 100, 2, 240LL},
    {"LogR", 104, 2, 4321LL}, {"LogR", 109, 4, 987654LL}, {"LogR", 113, 4, 1.25}, {"LogR", 117, 4, -5LL},
    {"LogR", 121, 4, 7.75}, {"LogR", 129, 1, 60LL}, {"LogR", 132, 1, 61LL}, {"LogR", 133, 1, 95LL},
    {"LogR", 136, 1, 96LL}, {"LogR", 137, 27, "Workwear heavy soil"}, {"LogR", 164, 4, 123456789LL},
    {"LogR", 168, 1, 17LL}, {"LogR", 169, 1, 1LL}, {"LogR", 170, 2, 54321LL},

    {"LogRA", 172, 1, 11LL}, {"LogRA", 179, 1, 18LL}, {"LogRA", 180, 1, 21LL}, {"LogRA", 187, 1, 28LL},

    {"LogT", 8, 1, 5LL}, {"LogT", 9, 1, 36LL}, {"LogT", 10, 2, 120LL}, {"LogT", 12, 2, 118LL},
    {"LogT", 14, 2, 65535LL},

    {"LogA", 8, 1, 128LL}, {"LogA", 9, 4, -40LL},

    {"LogD", 8, 1, 13LL}, {"LogD", 9, 4, 2147483647LL},

    {"BrundoAnalog", 8, 8, 1.5}, {"BrundoAnalog", 32, 8, -0.25}, {"BrundoAnalog", 40, 2, 1000LL},
    {"BrundoAnalog", 48, 2, 65535LL}, {"BrundoAnalog", 50, 1, 0xA5LL}, {"BrundoAnalog", 51, 1, 0x5ALL},
    {"BrundoAnalog", 52, 1, 39LL}, {"BrundoAnalog", 53, 1, 100LL}, {"BrundoAnalog", 54, 4, 4000000000LL},

    {"pHTemp", 8, 8, 7.0}, {"pHTemp", 16, 8, 65.0}, {"pHTemp", 24, 2, 512LL}, {"pHTemp", 26, 2, 1023LL},
    {"pHTemp", 32, 2, 0x8001LL}, {"pHTemp", 34, 1, 3LL}, {"pHTemp", 35, 1, 2LL},

    {"Module1", 0, 31, "Kunde Ærø"}, {"Module1", 31, 31, "Program 12"}, {"Module1", 62, 8, 45.5},
    {"Module1", 70, 4, 61LL}, {"Module1", 74, 4, 95LL}, {"Module1", 78, 26, "Sapo 1 (2,5)"},
    {"Module1", 104, 26, "Clor 2 (0,5)"}, {"Module1", 442, 26, "Twenty-five characters!!!"},
    {"Module1", 468, 4, 123456LL}, {"Module1", 472, 8, 1234.5}, {"Module1", 480, 1, 1LL},

    {"Graf4", 0, 4, 7LL}, {"Graf4", 4, 4, 1234LL}, {"Graf4", 8, 8, 45.5}, {"Graf4", 16, 1, 0xF1LL},
    {"Graf4", 23, 1, 0xF8LL}, {"Graf4", 24, 4, 100LL}, {"Graf4", 164, 4, -1LL}, {"Graf4", 168, 8, 5.0},
    {"Graf4", 224, 8, -2.5}, {"Graf4", 232, 1, 0xE1LL}, {"Graf4", 239, 1, 0xE8LL}, {"Graf4", 240, 8, 2.0},
    {"Graf4", 304, 2, -7LL}, {"Graf4", 318, 2, 300LL}, {"Graf4", 320, 8, 2.0}, {"Graf4", 384, 8, 5.0},
};

// Total byte size of each kind. Fixture zero-fills a buffer of this size, and the encoder's output
// must match it; LogRA is the 172 LogR bytes followed by 116 more.
const std::map<std::string, int> kSizes = {
    {"LogE", 168}, {"LOGF", 49}, {"Efficiency", 58}, {"LogR", 172}, {"LogRA", 288}, {"LogT", 16},
    {"LogA", 13},  {"LogD", 13}, {"BrundoAnalog", 62}, {"pHTemp", 36}, {"Module1", 481}, {"Graf4", 448}};

// Writes one cell into a fixture. It overwrites exactly width bytes at the offset and never
// resizes the array, so the fixture keeps its kSizes length.
void PutCell(QByteArray& bytes, const Cell& c) {
  if (const auto* text = std::get_if<const char*>(&c.value)) {
    // Windows-1252 gives one byte per character, so "Hôtel Müller €" is 14 characters and 14
    // bytes. Keeping width - 1 bytes leaves room for the length byte; the width-31 program name
    // therefore holds at most 30.
    const QByteArray chars = zov::EncodeWindows1252(QString::fromUtf8(*text)).left(c.width - 1);
    // The length byte counts the bytes kept after truncation, not the characters of the source
    // text.
    bytes[c.offset] = static_cast<char>(chars.size());
    bytes.replace(c.offset + 1, chars.size(), chars);
    return;
  }
  unsigned long long bits;
  if (const auto* real = std::get_if<double>(&c.value)) {
    // Four-byte reals go through float, so 45.5 is stored as its single-precision bits. Eight-byte
    // reals are copied bit for bit.
    if (c.width == 4) {
      const float single = static_cast<float>(*real);
      std::uint32_t b;
      std::memcpy(&b, &single, 4);
      bits = b;
    } else {
      std::memcpy(&bits, real, 8);
    }
  } else {
    // Casting to unsigned keeps the two's-complement bits. Stored in two bytes, -300 becomes d4
    // fe, and 0xA1B2C3D4 in four bytes becomes d4 c3 b2 a1.
    bits = static_cast<unsigned long long>(std::get<long long>(c.value));
  }
  // Low byte first. Bits above the width are dropped.
  for (int i = 0; i < c.width; ++i) bytes[c.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// The fixture of a kind, built from the table alone.
QByteArray Fixture(const std::string& kind) {
  // Zero-filled, because offsets not listed in kCells must read as zero.
  QByteArray bytes(kSizes.at(kind), '\0');
  // A LogRA fixture starts with the whole LogR fixture, including its stamp; its own cells then
  // fill offsets 172 and up.
  if (kind == "LogRA") bytes.replace(0, 172, Fixture("LogR"));
  // Module1 and Graf4 carry no stamp, and LogRA already has one from LogR.
  if (kind != "Module1" && kind != "Graf4" && kind != "LogRA")
    for (const Cell& c : kCells)
      if (c.kind == "stamp") PutCell(bytes, c);
  // Kind cells come after the stamp, so Efficiency's day of week 5 at offset 7 overwrites the
  // stamp's 1.
  for (const Cell& c : kCells)
    if (c.kind == kind) PutCell(bytes, c);
  return bytes;
}

// Copies exactly Record::kSize bytes of the encoder's buffer into a QByteArray, so results can be
// compared as hex text.
template <typename Record>
QByteArray Bytes(const Record& record) {
  const auto b = EncodeRecord(record);
  return QByteArray(reinterpret_cast<const char*>(b.data()), Record::kSize);
}

// Sample whose fields match the LogE cells. Array fields are spaced by the element width:
// products[35] lands at 21 + 35 * 2 = 91.
LogERecord SampleLogE() {
  LogERecord r;
  r.time = SampleTime();
  r.washerNumber = 7;
  r.cycle = 200;
  r.temperature = 85;
  r.pH = 72;
  r.dosingGroup = 3;
  r.pHCheckGroup = 4;
  r.pHHighLimit = 95;
  r.pHLowLimit = 60;
  r.temperatureTimeOk = 1;
  r.programNumber = 12;
  r.products[0] = 150;
  r.products[1] = -300;
  r.products[35] = 32767;
  // 60000 only fits in two bytes as an unsigned value; the cell stores it as 60 ea.
  r.kilo = 60000;
  r.minimumTemperature = 70;
  r.customerName = QStringLiteral("Hôtel Müller €");
  r.programmedTemperatureTime = 600;
  r.temperatureTimeReached = -2;
  r.programName = QStringLiteral("Bed linen 60 degrees, long run and then some");  // cut to 30
  r.water = 1234;
  r.customerNumber = 65535;
  r.dosingStatus = 2;
  r.energy = 40000;
  return r;
}

// results[] are single bytes starting at 13, so results[35] sits at 13 + 35 = 48.
LogFRecord SampleLogF() {
  LogFRecord r;
  r.time = SampleTime();
  r.machine = 101;
  r.cycle = -123456;
  r.results[0] = 9;
  r.results[35] = 255;
  return r;
}

EfficiencyRecord SampleEfficiency() {
  EfficiencyRecord r;
  r.time = SampleTime(5);  // the writer keeps the caller's day of week
  r.machine = 42;
  r.cycle = 70000;
  r.step = 6;
  r.kind = 0xA1B2C3D4u;
  r.consequence = 3;
  // extra[] are bytes starting at 19, so extra[7] sits at offset 26.
  r.extra[0] = 0x11;
  r.extra[7] = 0x88;
  r.message = QStringLiteral("pH out of limits");
  return r;
}

// channels[] start at 12, so [7] is at 19. The two-byte products[] start at 20, so [35] is at 20 +
// 70 = 90. The pH limit arrays are bytes at 129 and 133, so their index 3 falls at 132 and 136.
LogRRecord SampleLogR() {
  LogRRecord r;
  r.time = SampleTime();
  r.tunnel = 2;
  r.entryHour = 9;
  r.entryMinute = 58;
  r.entrySecond = 7;
  r.channels[0] = 70;
  r.channels[7] = 255;
  r.products[0] = 1500;
  r.products[35] = -1;
  r.cycle = 65000;
  // The kilo cell is 4 bytes wide, so this float is checked against the single-precision bits that
  // PutCell derives from 45.5.
  r.kilo = 45.5f;
  r.hygieneTimeReached = 300;
  r.hygieneTimeRequired = 240;
  r.customerNumber = 4321;
  r.steam = 987654;
  r.steamPerKilo = 1.25f;
  r.activeTime = -5;
  r.waterPerKilo = 7.75f;
  r.pHLowLimits = {60, 0, 0, 61};
  r.pHHighLimits = {95, 0, 0, 96};
  r.programName = QStringLiteral("Workwear heavy soil");
  r.water = 123456789;
  r.programNumber = 17;
  r.dosingStatus = 1;
  r.handoverValue = 54321;
  return r;
}

// Occupies LogRA offsets 172 to 187, eight bytes per array, so each array's index 7 lands at 179
// and 187.
LogRAExtension SampleExtension() {
  LogRAExtension e;
  e.secondChannels = {11, 0, 0, 0, 0, 0, 0, 18};
  e.thirdChannels = {21, 0, 0, 0, 0, 0, 0, 28};
  return e;
}

LogTRecord SampleLogT() {
  LogTRecord r;
  r.time = SampleTime();
  r.machine = 5;
  r.product = 36;
  r.dosingTime = 120;
  r.calculatedTime = 118;
  r.timeout = 65535;
  return r;
}

// LogA and LogD share this layout: the code byte at 8 and the 32-bit value at 9.
CodedValueRecord SampleCoded(std::uint8_t code, std::int32_t value) {
  CodedValueRecord r;
  r.time = SampleTime();
  r.code = code;
  r.value = value;
  return r;
}

BrundoAnalogRecord SampleBrundoAnalog() {
  BrundoAnalogRecord r;
  r.time = SampleTime();
  // The doubles start at 8, so fastAnalog[3] sits at 8 + 3 * 8 = 32. The two-byte analogSecond
  // starts at 40, so its [4] is at 48.
  r.fastAnalog = {1.5, 0, 0, -0.25};
  r.analogSecond = {1000, 0, 0, 0, 65535};
  r.inputs = 0xA5;
  r.outputs = 0x5A;
  r.analogOut1 = 39;
  r.analogOut2 = 100;
  // 4000000000 needs all four bytes unsigned; it would not fit a signed 32-bit value.
  r.counter2 = 4000000000u;
  return r;
}

PHTempRecord SamplePHTemp() {
  PHTempRecord r;
  r.time = SampleTime();
  r.fastAnalog3Mean = 7.0;
  r.fastAnalog4Mean = 65.0;
  r.analogSecond3Mean = 512;
  r.analogSecond4Mean = 1023;
  r.inputs = 0x8001;
  r.channel = 3;
  r.state = 2;
  return r;
}

// Module records carry no stamp. Each entries[] slot is 26 bytes from offset 78, so entries[14]
// starts at 78 + 14 * 26 = 442, and its 25 characters fill the capacity exactly.
ModuleRecord SampleModule() {
  ModuleRecord r;
  r.customerName = QStringLiteral("Kunde Ærø");
  r.programName = QStringLiteral("Program 12");
  r.value = 45.5;
  r.temperature = 61;
  r.pH = 95;
  r.entries[0] = QStringLiteral("Sapo 1 (2,5)");
  r.entries[1] = QStringLiteral("Clor 2 (0,5)");
  r.entries[14] = QStringLiteral("Twenty-five characters!!!");
  r.count = 123456;
  r.kilo = 1234.5;
  r.flag = 1;
  return r;
}

// Graf records carry no stamp. columnStates[] are 4 bytes from 24, so [35] is at 164; channels1[]
// are doubles from 168, so [7] is at 224; channels3[] are 2 bytes from 304, so [7] is at 318.
GrafRecord SampleGraf() {
  GrafRecord r;
  r.programNumber = 7;
  r.customerNumber = 1234;
  r.kilo = 45.5;
  r.firstValue = {0xF1, 0, 0, 0, 0, 0, 0, 0xF8};
  r.columnStates[0] = 100;
  r.columnStates[35] = -1;
  r.channels1[0] = 5.0;
  r.channels1[7] = -2.5;
  r.secondValue = {0xE1, 0, 0, 0, 0, 0, 0, 0xE8};
  r.channels2[0] = 2.0;
  r.channels3[0] = -7;
  r.channels3[7] = 300;
  r.channelMinimum[0] = 2.0;
  r.channelMaximum[0] = 5.0;
  return r;
}

// Encodes the sample, and decodes the fixture and encodes it again.
struct KindCodec {
  std::function<QByteArray()> encodeSample;
  std::function<QByteArray(const QByteArray&)> roundTrip;
};

// encodeSample captures its own copy of the sample. roundTrip decodes raw fixture bytes and
// encodes them again, so any field the decoder drops or misreads shows up as a differing byte.
template <typename Record>
KindCodec Codec(Record sample) {
  return {[sample] { return Bytes(sample); },
          [](const QByteArray& b) {
            return Bytes(DecodeRecord<Record>(reinterpret_cast<const std::uint8_t*>(b.constData())));
          }};
}

// Built once, on the first call, and shared by every test after that.
const std::map<std::string, KindCodec>& Codecs() {
  static const std::map<std::string, KindCodec> codecs = {
      {"LogE", Codec(SampleLogE())},
      {"LOGF", Codec(SampleLogF())},
      {"Efficiency", Codec(SampleEfficiency())},
      {"LogR", Codec(SampleLogR())},
      {"LogRA", Codec(LogRARecord{SampleLogR(), SampleExtension()})},
      {"LogT", Codec(SampleLogT())},
      {"LogA", Codec(SampleCoded(128, -40))},
      {"LogD", Codec(SampleCoded(13, 2147483647))},
      {"BrundoAnalog", Codec(SampleBrundoAnalog())},
      {"pHTemp", Codec(SamplePHTemp())},
      {"Module1", Codec(SampleModule())},
      {"Graf4", Codec(SampleGraf())},
  };
  return codecs;
}

TEST(RecordLayouts, EachCellIsWrittenAtItsOffsetAndEveryOtherByteIsZero) {
  for (const auto& [kind, codec] : Codecs()) {
    const QByteArray fixture = Fixture(kind);
    const QByteArray encoded = codec.encodeSample();
    // A size check comes first, so that mid() below compares ranges that exist.
    ASSERT_EQ(encoded.size(), kSizes.at(kind)) << kind;
    for (const Cell& c : kCells) {
      if (c.kind != kind) continue;
      // Comparing cell by cell names the offset of the first field that goes wrong.
      EXPECT_EQ(encoded.mid(c.offset, c.width).toHex(' '), fixture.mid(c.offset, c.width).toHex(' '))
          << kind << " at " << c.offset;
    }
    // The whole-record comparison also catches stray nonzero bytes outside every listed cell.
    EXPECT_EQ(encoded.toHex(' '), fixture.toHex(' ')) << kind;
  }
}

// The LogE fixture holds the already cut 30-character program name, so decoding and re-encoding
// must reproduce it byte for byte.
TEST(RecordLayouts, EachFixtureReadsBackToTheSameBytes) {
  for (const auto& [kind, codec] : Codecs())
    EXPECT_EQ(codec.roundTrip(Fixture(kind)).toHex(' '), Fixture(kind).toHex(' ')) << kind;
}

TEST(RecordLayouts, DecodedFieldsCarryTheirValues) {
  const QByteArray e = Fixture("LogE");
  const auto logE = DecodeRecord<LogERecord>(reinterpret_cast<const std::uint8_t*>(e.constData()));
  EXPECT_EQ(logE.time.year, 2021);
  EXPECT_EQ(logE.time.dayOfWeek, 1);
  // Date() is built from the year, month and day bytes of the stamp.
  EXPECT_EQ(logE.time.Date(), QDate(2021, 1, 3));
  EXPECT_EQ(logE.products[1], -300);
  EXPECT_EQ(logE.kilo, 60000);
  EXPECT_EQ(logE.customerName, QStringLiteral("Hôtel Müller €"));
  EXPECT_EQ(logE.programName, QStringLiteral("Bed linen 60 degrees, long run"));

  const QByteArray r = Fixture("LogR");
  const auto logR = DecodeRecord<LogRRecord>(reinterpret_cast<const std::uint8_t*>(r.constData()));
  EXPECT_FLOAT_EQ(logR.kilo, 45.5f);
  EXPECT_EQ(logR.activeTime, -5);
  EXPECT_EQ(logR.handoverValue, 54321);
}

// Offset 27 is the length byte of the width-31 message. A value of 200 exceeds its capacity of 30,
// and the decoder is expected to read all 30 bytes instead of failing.
TEST(RecordLayouts, DamagedLengthByteReadsAsTheFullCapacity) {
  QByteArray e = Fixture("Efficiency");
  e[27] = static_cast<char>(200);
  const auto rec = DecodeRecord<EfficiencyRecord>(reinterpret_cast<const std::uint8_t*>(e.constData()));
  EXPECT_EQ(rec.message.size(), 30);
  EXPECT_TRUE(rec.message.startsWith(QStringLiteral("pH out of limits")));
}

// 3 January 2021 is a Sunday, giving 1. The Monday after gives 2, and Saturday the 9th gives 7.
TEST(RecordLayouts, StampCountsTheWeekFromSunday) {
  const std::pair<QDate, int> days[] = {{QDate(2021, 1, 3), 1}, {QDate(2021, 1, 4), 2}, {QDate(2021, 1, 9), 7}};
  for (const auto& [date, dayOfWeek] : days)
    EXPECT_EQ(RecordTimeOf(QDateTime(date, QTime(0, 0))).dayOfWeek, dayOfWeek) << date.toString().toStdString();
}

// InitModuleRecord must reset a filled record completely. Every byte goes back to zero, which
// makes every text length 0, except value, temperature and pH, which become -1.
TEST(RecordLayouts, BlankModuleRecordHoldsTheBlankValues) {
  ModuleRecord r = SampleModule();
  InitModuleRecord(r);
  QByteArray blank(481, '\0');
  PutCell(blank, {"", 62, 8, -1.0});
  PutCell(blank, {"", 70, 4, -1LL});
  PutCell(blank, {"", 74, 4, -1LL});
  EXPECT_EQ(Bytes(r).toHex(' '), blank.toHex(' '));
}

// The writers, each against its fixture in its week file.
class RecordWriters : public ::testing::Test {
 protected:
  // The writers stamp records with the clock's time. Fixing it at kStampTime makes the stamp equal
  // the fixture stamp and puts files into week 2053.
  void SetUp() override {
    tree.UseStandardDirectories();
    zov::SetClock(&clock);
  }
  // The clock is detached so that later tests do not read a clock that this fixture owns.
  void TearDown() override { zov::SetClock(nullptr); }

  TempTree tree;
  zov::ManualClock clock{kStampTime};
};

// One writer: the kind whose fixture it must produce, its week file name, the call that writes it,
// and whether the sync2 copy still happens in test mode.
struct WriterCase {
  std::string kind;
  // The name is the kind plus the two-digit ISO week-year and the week. 3 January 2021 falls in
  // week 53 of 2020, which gives "2053".
  const char* fileName;
  std::function<bool()> write;
  bool mirrorInTestMode;  // mirrored through the copy that test mode does not skip
};

// Cases run in order. The LogRA case writes nothing, so its file exists only because the LogR case
// before it wrote it.
std::vector<WriterCase> WriterCases() {
  return {
      {"LogE", "LogE2053.Rec", [] { auto r = SampleLogE(); return WriteLogERecord(r, true); }, false},
      {"LOGF", "LOGF2053.Rec", [] { auto r = SampleLogF(); return WriteLogFRecord(2021, 1, 3, true, r); }, true},
      {"Efficiency", "Efficiency2053.Rec", [] { auto r = SampleEfficiency(); return WriteEfficiencyRecord(r); }, true},
      {"LogR", "LogR2053.Rec", [] { auto r = SampleLogR(); return WriteLogRRecord(r, SampleExtension()); }, false},
      // written with LogR, just before
      {"LogRA", "LogRA2053.Rec", [] { return true; }, false},
      {"LogT", "LogT2053.Rec", [] { auto r = SampleLogT(); return WriteLogTRecord(r); }, false},
      {"LogA", "LogA2053.Rec", [] { auto r = SampleCoded(128, -40); return WriteLogARecord(r); }, false},
      {"LogD", "LogD2053.Rec", [] { auto r = SampleCoded(13, 2147483647); return WriteLogDRecord(r); }, false},
      {"BrundoAnalog", "2BrundoAnalog2053.Rec",
       [] { auto r = SampleBrundoAnalog(); return WriteBrundoAnalogRecord(2, r); }, false},
      {"pHTemp", "1_3pHTemp2053.Rec", [] { auto r = SamplePHTemp(); return WritePHTempRecord(1, 3, r); }, false},
  };
}

// Each writer runs twice. The week file must then hold two fixtures back to back, showing that
// records are appended, and the sync2 file must be identical.
TEST_F(RecordWriters, EachKindAppendsItsFixtureToItsWeekFileAndMirrorsIt) {
  for (const WriterCase& c : WriterCases()) {
    const QString name = QString::fromLatin1(c.fileName);
    ASSERT_TRUE(c.write()) << c.kind;
    ASSERT_TRUE(c.write()) << c.kind;
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/") + name).toHex(' '), (Fixture(c.kind) + Fixture(c.kind)).toHex(' '))
        << c.kind;
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/") + name), tree.ReadFile(QStringLiteral("Log/sync/") + name))
        << c.kind;
  }
}

// In test mode every week file is still written, but the sync2 copy appears only for LOGF and
// Efficiency.
TEST_F(RecordWriters, TestModeSkipsOnlyTheVerifiedMirrorCopies) {
  InTestMode = true;
  for (const WriterCase& c : WriterCases()) {
    const QString name = QString::fromLatin1(c.fileName);
    ASSERT_TRUE(c.write()) << c.kind;
    EXPECT_TRUE(tree.Exists(QStringLiteral("Log/sync/") + name)) << c.kind;
    EXPECT_EQ(tree.Exists(QStringLiteral("Log/sync2/") + name), c.mirrorInTestMode) << c.kind;
  }
}

// With stamping off, the record keeps its own time and is filed by it. 7 January 2024 is the
// Sunday ending ISO week 1, so the file is LogE2401 and the first stamp bytes read e8 07 (2024),
// 01, 07, 17 (23), 3b (59), 3b, 01.
TEST_F(RecordWriters, UnstampedRecordGoesToTheWeekOfItsOwnDate) {
  LogERecord r = SampleLogE();
  r.time = RecordTime{2024, 1, 7, 23, 59, 59, 1};  // Sunday of week 1 of 2024
  ASSERT_TRUE(WriteLogERecord(r, false));
  const QByteArray stored = tree.ReadFile(QStringLiteral("Log/sync/LogE2401.Rec"));
  ASSERT_EQ(stored.size(), 168);
  EXPECT_EQ(stored.left(8).toHex(' '), QByteArray("e8 07 01 07 17 3b 3b 01"));

  // 8 January 2024 starts ISO week 2, so the file is LOGF2402, while the contents carry the
  // clock's stamp and so equal the fixture.
  LogFRecord f = SampleLogF();  // stamped now, filed by the caller's date
  ASSERT_TRUE(WriteLogFRecord(2024, 1, 8, true, f));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync/LOGF2402.Rec")).toHex(' '), Fixture("LOGF").toHex(' '));
}

// Month 13, day 40 is not a date. Nothing may reach the sync folder, and the failure is logged in
// the runtime errors of the record's year.
TEST_F(RecordWriters, RecordWithoutAValidDateIsNotWritten) {
  LogERecord r = SampleLogE();
  r.time = RecordTime{2021, 13, 40, 0, 0, 0, 1};
  EXPECT_FALSE(WriteLogERecord(r, false));
  EXPECT_TRUE(QDir(tree.Path(QStringLiteral("Log/sync"))).isEmpty());
  EXPECT_TRUE(tree.RuntimeErrors(2021).contains("LogE record not written"));
}

}  // namespace
