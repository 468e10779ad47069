#pragma once
// The binary records of the weekly record files and of the two random-access tables.
// On disk a record is packed little-endian without padding; a short string of capacity n
// takes n + 1 bytes, its length byte first, the characters in Windows-1252. Each record
// struct lists its fields once, by offset, in Layout(); the same list encodes and
// decodes, so the two can never disagree. Bytes no field names are written as zeros.
#include <QDate>
#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/text_codec.h"

// The 8-byte time stamp at the head of every weekly record.
struct RecordTime {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t dayOfWeek = 0;  // 1 = Sunday ... 7 = Saturday

  QDate Date() const { return QDate(year, month, day); }

  static constexpr int kSize = 8;
  template <typename Io, typename Self>
  static void Layout(Io& io, Self& t) {
    io.Field(0, t.year);
    io.Field(2, t.month);
    io.Field(3, t.day);
    io.Field(4, t.hour);
    io.Field(5, t.minute);
    io.Field(6, t.second);
    io.Field(7, t.dayOfWeek);
  }
};

namespace record_io {

// Writes fields into a zeroed buffer of the record's size.
class Encoder {
 public:
  explicit Encoder(std::uint8_t* out) : out_(out) {}

  template <typename T>
    requires std::is_integral_v<T>
  void Field(int offset, const T& value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      out_[offset + i] = static_cast<std::uint8_t>(bits & 0xFF);
      if constexpr (sizeof(T) > 1) bits = static_cast<std::make_unsigned_t<T>>(bits >> 8);
    }
  }
  void Field(int offset, const float& value) { Field(offset, std::bit_cast<std::uint32_t>(value)); }
  void Field(int offset, const double& value) { Field(offset, std::bit_cast<std::uint64_t>(value)); }
  template <typename T, std::size_t N>
  void Field(int offset, const std::array<T, N>& values) {
    for (std::size_t i = 0; i < N; ++i) Field(offset + static_cast<int>(i * sizeof(T)), values[i]);
  }
  template <typename Record>
  void Nested(int offset, const Record& record) {
    Encoder inner(out_ + offset);
    Record::Layout(inner, record);
  }
  // Characters Windows-1252 cannot hold become '?'; a longer text is cut to the capacity.
  void Text(int offset, int capacity, const QString& text) {
    const QByteArray bytes = zov::EncodeWindows1252(text).left(capacity);
    out_[offset] = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(out_ + offset + 1, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }

 private:
  std::uint8_t* out_;
};

// Reads fields from a whole record.
class Decoder {
 public:
  explicit Decoder(const std::uint8_t* in) : in_(in) {}

  template <typename T>
    requires std::is_integral_v<T>
  void Field(int offset, T& value) {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
      if constexpr (sizeof(T) > 1) bits = static_cast<std::make_unsigned_t<T>>(bits << 8);
      bits = static_cast<std::make_unsigned_t<T>>(bits | in_[offset + i]);
    }
    value = static_cast<T>(bits);
  }
  void Field(int offset, float& value) {
    std::uint32_t bits;
    Field(offset, bits);
    value = std::bit_cast<float>(bits);
  }
  void Field(int offset, double& value) {
    std::uint64_t bits;
    Field(offset, bits);
    value = std::bit_cast<double>(bits);
  }
  template <typename T, std::size_t N>
  void Field(int offset, std::array<T, N>& values) {
    for (std::size_t i = 0; i < N; ++i) Field(offset + static_cast<int>(i * sizeof(T)), values[i]);
  }
  template <typename Record>
  void Nested(int offset, Record& record) {
    Decoder inner(in_ + offset);
    Record::Layout(inner, record);
  }
  // A length byte beyond the capacity (a damaged record) reads as the full capacity.
  void Text(int offset, int capacity, QString& text) {
    const int length = in_[offset] < capacity ? in_[offset] : capacity;
    text = zov::DecodeWindows1252(QByteArray(reinterpret_cast<const char*>(in_ + offset + 1), length));
  }

 private:
  const std::uint8_t* in_;
};

}  // namespace record_io

template <typename Record>
using RecordBytes = std::array<std::uint8_t, Record::kSize>;

template <typename Record>
RecordBytes<Record> EncodeRecord(const Record& record) {
  RecordBytes<Record> bytes{};
  record_io::Encoder encoder(bytes.data());
  Record::Layout(encoder, record);
  return bytes;
}

// `bytes` holds at least Record::kSize bytes.
template <typename Record>
Record DecodeRecord(const std::uint8_t* bytes) {
  Record record;
  record_io::Decoder decoder(bytes);
  Record::Layout(decoder, record);
  return record;
}

// Dosing status of LogE: 0 "Ok", 1 "In Progress", 2 "Error".
struct LogERecord {
  static constexpr int kSize = 168;
  RecordTime time;
  std::uint8_t washerNumber = 0;
  std::uint8_t cycle = 0;          // low byte of the washer's cycle count
  std::uint8_t temperature = 0;    // whole degrees C
  std::uint8_t pH = 0;             // pH x 10
  std::uint8_t dosingGroup = 0;
  std::uint8_t pHCheckGroup = 0;   // 0: the program has no pH check
  std::uint8_t pHHighLimit = 0;
  std::uint8_t pHLowLimit = 0;
  std::uint8_t temperatureTimeOk = 0;  // 1: time at temperature reached the programmed time
  std::uint8_t programNumber = 0;
  std::array<std::int16_t, 36> products{};
  std::uint16_t kilo = 0;
  std::uint8_t minimumTemperature = 0;
  QString customerName;                     // up to 26 characters
  std::int16_t programmedTemperatureTime = 0;  // seconds
  std::int16_t temperatureTimeReached = 0;     // seconds
  QString programName;                      // up to 30 characters
  std::uint16_t water = 0;
  std::uint16_t customerNumber = 0;
  std::uint8_t dosingStatus = 0;
  std::uint16_t energy = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.washerNumber);
    io.Field(9, r.cycle);
    io.Field(10, r.temperature);
    io.Field(11, r.pH);
    io.Field(12, r.dosingGroup);
    io.Field(13, r.pHCheckGroup);
    io.Field(14, r.pHHighLimit);
    io.Field(15, r.pHLowLimit);
    io.Field(17, r.temperatureTimeOk);
    io.Field(20, r.programNumber);
    io.Field(21, r.products);
    io.Field(93, r.kilo);
    io.Field(95, r.minimumTemperature);
    io.Text(99, 26, r.customerName);
    io.Field(126, r.programmedTemperatureTime);
    io.Field(128, r.temperatureTimeReached);
    io.Text(130, 30, r.programName);
    io.Field(161, r.water);
    io.Field(163, r.customerNumber);
    io.Field(165, r.dosingStatus);
    io.Field(166, r.energy);
  }
};

// A product's result code: the delivered percentage up to 100 (complete); 0 the card
// refused the run; 254 its pre-water failed; 255 not dosed.
inline constexpr std::uint8_t kColumnRejected = 0;
inline constexpr std::uint8_t kColumnComplete = 100;
inline constexpr std::uint8_t kColumnNotDosed = 255;

// Machine: 1..100 a washer-extractor, 101.. a tunnel as 100 + tunnel number.
struct LogFRecord {
  static constexpr int kSize = 49;
  RecordTime time;
  std::uint8_t machine = 0;
  std::int32_t cycle = 0;
  std::array<std::uint8_t, 36> results{};  // result code of product 1..36

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.machine);
    io.Field(9, r.cycle);
    io.Field(13, r.results);
  }
};

// Kind: 1 "Loading Efficiency", 2 "Machine Efficiency", 3 "Hygiene Efficiency",
// 4 "pH Efficiency", 5 "Dosing Efficiency", 6 "Spare Efficiency".
inline constexpr std::uint32_t kDosingEfficiencyKind = 5;
// A dosing's consequence: within its efficiency limit, below it, nothing delivered.
inline constexpr std::uint8_t kEfficiencyWithinLimit = 1;
inline constexpr std::uint8_t kEfficiencyBelowLimit = 2;
inline constexpr std::uint8_t kEfficiencyDeliveredNothing = 3;

struct EfficiencyRecord {
  static constexpr int kSize = 58;
  RecordTime time;
  std::uint8_t machine = 0;  // as in LogFRecord
  std::int32_t cycle = 0;
  std::uint8_t step = 0;
  std::uint32_t kind = 0;
  std::uint8_t consequence = 0;
  std::array<std::uint8_t, 8> extra{};  // kept for the writer, not interpreted here
  QString message;                      // up to 30 characters

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.machine);
    io.Field(9, r.cycle);
    io.Field(13, r.step);
    io.Field(14, r.kind);
    io.Field(18, r.consequence);
    io.Field(19, r.extra);
    io.Text(27, 30, r.message);
  }
};

// One bag of a tunnel.
struct LogRRecord {
  static constexpr int kSize = 172;
  RecordTime time;
  std::uint8_t tunnel = 0;
  std::uint8_t entryHour = 0;  // time the bag entered the tunnel
  std::uint8_t entryMinute = 0;
  std::uint8_t entrySecond = 0;
  std::array<std::uint8_t, 8> channels{};  // first set of the bag's channel values
  std::array<std::int16_t, 36> products{};
  std::uint16_t cycle = 0;
  float kilo = 0;
  std::uint16_t hygieneTimeReached = 0;
  std::uint16_t hygieneTimeRequired = 0;
  std::uint16_t customerNumber = 0;
  std::int32_t steam = 0;
  float steamPerKilo = 0;
  std::int32_t activeTime = 0;
  float waterPerKilo = 0;
  std::array<std::uint8_t, 4> pHLowLimits{};   // pH x 10
  std::array<std::uint8_t, 4> pHHighLimits{};  // pH x 10
  QString programName;                         // up to 26 characters
  std::int32_t water = 0;
  std::uint8_t programNumber = 0;
  std::uint8_t dosingStatus = 0;  // 0 "Ok", else "Error"
  std::uint16_t handoverValue = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.tunnel);
    io.Field(9, r.entryHour);
    io.Field(10, r.entryMinute);
    io.Field(11, r.entrySecond);
    io.Field(12, r.channels);
    io.Field(20, r.products);
    io.Field(92, r.cycle);
    io.Field(94, r.kilo);
    io.Field(98, r.hygieneTimeReached);
    io.Field(100, r.hygieneTimeRequired);
    io.Field(104, r.customerNumber);
    io.Field(109, r.steam);
    io.Field(113, r.steamPerKilo);
    io.Field(117, r.activeTime);
    io.Field(121, r.waterPerKilo);
    io.Field(129, r.pHLowLimits);
    io.Field(133, r.pHHighLimits);
    io.Text(137, 26, r.programName);
    io.Field(164, r.water);
    io.Field(168, r.programNumber);
    io.Field(169, r.dosingStatus);
    io.Field(170, r.handoverValue);
  }
};

// The 116 bytes a LogRA record adds after its LogR record; the last 100 are always zero.
struct LogRAExtension {
  static constexpr int kSize = 116;
  std::array<std::uint8_t, 8> secondChannels{};
  std::array<std::uint8_t, 8> thirdChannels{};

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Field(0, r.secondChannels);
    io.Field(8, r.thirdChannels);
  }
};

struct LogRARecord {
  static constexpr int kSize = LogRRecord::kSize + LogRAExtension::kSize;  // 288
  LogRRecord bag;
  LogRAExtension extension;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.bag);
    io.Nested(LogRRecord::kSize, r.extension);
  }
};

// One timed dosing.
struct LogTRecord {
  static constexpr int kSize = 16;
  RecordTime time;
  std::uint8_t machine = 0;
  std::uint8_t product = 0;
  std::uint16_t dosingTime = 0;
  std::uint16_t calculatedTime = 0;
  std::uint16_t timeout = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.machine);
    io.Field(9, r.product);
    io.Field(10, r.dosingTime);
    io.Field(12, r.calculatedTime);
    io.Field(14, r.timeout);
  }
};

// One logged value: LogA holds an analog channel (codes 1..128: MCU2 card
// (code - 1) div 8 + 17, channel (code - 1) mod 8 + 1; 129 and above: the temperature
// of washer code - 128); LogD a counter, coded as its writer defines.
struct CodedValueRecord {
  static constexpr int kSize = 13;
  RecordTime time;
  std::uint8_t code = 0;
  std::int32_t value = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.code);
    io.Field(9, r.value);
  }
};
using LogARecord = CodedValueRecord;
using LogDRecord = CodedValueRecord;

// One sample of an energy-recovery plant card's process values.
struct BrundoAnalogRecord {
  static constexpr int kSize = 62;
  RecordTime time;
  std::array<double, 4> fastAnalog{};
  std::array<std::uint16_t, 5> analogSecond{};
  std::uint8_t inputs = 0;
  std::uint8_t outputs = 0;
  std::uint8_t analogOut1 = 0;  // percent
  std::uint8_t analogOut2 = 0;  // percent
  std::uint32_t counter2 = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.fastAnalog);
    io.Field(40, r.analogSecond);
    io.Field(50, r.inputs);
    io.Field(51, r.outputs);
    io.Field(52, r.analogOut1);
    io.Field(53, r.analogOut2);
    io.Field(54, r.counter2);
  }
};

// One logging period of a pH/temperature channel of an energy-recovery plant.
struct PHTempRecord {
  static constexpr int kSize = 36;
  RecordTime time;
  double fastAnalog3Mean = 0;
  double fastAnalog4Mean = 0;
  std::uint16_t analogSecond3Mean = 0;
  std::uint16_t analogSecond4Mean = 0;
  std::uint16_t inputs = 0;
  std::uint8_t channel = 0;
  std::uint8_t state = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Nested(0, r.time);
    io.Field(8, r.fastAnalog3Mean);
    io.Field(16, r.fastAnalog4Mean);
    io.Field(24, r.analogSecond3Mean);
    io.Field(26, r.analogSecond4Mean);
    io.Field(32, r.inputs);
    io.Field(34, r.channel);
    io.Field(35, r.state);
  }
};

// One module of one tunnel in Module1.Rec; the member defaults are the blank record.
struct ModuleRecord {
  static constexpr int kSize = 481;
  static constexpr int kEntries = 15;
  static constexpr int kEntryLength = 25;
  QString customerName;  // up to 30 characters
  QString programName;   // up to 30 characters
  double value = -1.0;
  std::int32_t temperature = -1;
  std::int32_t pH = -1;  // pH x 10
  std::array<QString, kEntries> entries;  // dosing texts, up to 25 characters each
  std::int32_t count = 0;
  double kilo = 0;
  std::uint8_t flag = 0;

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Text(0, 30, r.customerName);
    io.Text(31, 30, r.programName);
    io.Field(62, r.value);
    io.Field(70, r.temperature);
    io.Field(74, r.pH);
    for (int i = 0; i < kEntries; ++i) io.Text(78 + (kEntryLength + 1) * i, kEntryLength, r.entries[i]);
    io.Field(468, r.count);
    io.Field(472, r.kilo);
    io.Field(480, r.flag);
  }
};

// One bag box of one frame of the tunnel view in Graf4.Rec. The two 8-byte values are
// stored as their writer gave them.
struct GrafRecord {
  static constexpr int kSize = 448;
  std::int32_t programNumber = 0;
  std::int32_t customerNumber = 0;
  double kilo = 0;
  std::array<std::uint8_t, 8> firstValue{};
  std::array<std::int32_t, 36> columnStates{};
  std::array<double, 8> channels1{};
  std::array<std::uint8_t, 8> secondValue{};
  std::array<double, 8> channels2{};
  std::array<std::int16_t, 8> channels3{};
  std::array<double, 8> channelMinimum{};
  std::array<double, 8> channelMaximum{};

  template <typename Io, typename Self>
  static void Layout(Io& io, Self& r) {
    io.Field(0, r.programNumber);
    io.Field(4, r.customerNumber);
    io.Field(8, r.kilo);
    io.Field(16, r.firstValue);
    io.Field(24, r.columnStates);
    io.Field(168, r.channels1);
    io.Field(232, r.secondValue);
    io.Field(240, r.channels2);
    io.Field(304, r.channels3);
    io.Field(320, r.channelMinimum);
    io.Field(384, r.channelMaximum);
  }
};

// Stamps the current date and time (the program's clock).
void StampRecordTime(RecordTime& time);
RecordTime RecordTimeOf(const QDateTime& moment);

// The blank Module1.Rec record.
void InitModuleRecord(ModuleRecord& record);
