/*
 * Names an energy system's log, record and settings files from the plant number and date, and
 * builds their contents as text lines and a little-endian byte record. Log lines are ';'-joined
 * fields. The first card's fields mix an EnergyInterval's averaged readings with the last poll's
 * raw values, while the second card's fields and the Scada line come straight from readings. The
 * snapshot is packed at fixed byte offsets into a zero-filled record, written atomically under the
 * file's lock, and then copied over its twin. No state is kept between calls apart from an
 * interval's running sums.
 */
#include "utilities/energy_files.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "platform/atomic_file.h"
#include "platform/file_paths.h"

namespace {

QString Num(long long n) { return QString::number(n); }
// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
long long Whole(double x) { return std::llround(x); }

// Little-endian packing of the snapshot.
class Packer {
 public:
  // Holds only a reference to the caller's array, which must already be long enough for every
  // offset written.
  explicit Packer(QByteArray& bytes) : bytes_(bytes) {}
  template <typename T>
  void Put(int offset, T value) {
    static_assert(std::is_integral_v<T>);
    // Stores the value's bytes lowest first at the byte offset, with no alignment needed; a uint16
    // of 0x0102 at offset 45 puts 0x02 at 45 and 0x01 at 46.
    qToLittleEndian<T>(value, reinterpret_cast<uchar*>(bytes_.data()) + offset);
  }
  void PutDouble(int offset, double value) {
    // Copies the double's bit pattern into an integer, so it is written in the same little-endian
    // order as the integers whatever the host's order.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Put<std::uint64_t>(offset, bits);
  }

 private:
  QByteArray& bytes_;
};

}  // namespace

// The week text comes first and the year last, with no separator between them or after the plant
// number.
QString EnergyWeekLogFile(int n, const QDate& date) {
  return ProdDir + Num(n) + QStringLiteral("ZOVBrundo") + WeekNumberText(date) + Num(date.year()) +
         QStringLiteral(".txt");
}
// The event log is named by plant and week text only, with no year.
QString EnergyEventsFile(int n, const QDate& date) {
  return ProdDir + Num(n) + QStringLiteral("ZOVBrundoEvents") + WeekNumberText(date) + QStringLiteral(".txt");
}
// There is one saved-energy file per plant and calendar year.
QString SavedEnergyFile(int n, const QDate& date) {
  return ProdDir + Num(n) + QStringLiteral("SavedEnergy") + Num(date.year()) + QStringLiteral(".txt");
}
QString FilterMessageFile(int n, const QDate& date) {
  return ProdDir + Num(n) + QStringLiteral("FilterMessage") + WeekNumberText(date) + QStringLiteral(".txt");
}
QString FilterServiceFile(int n) { return ProdDir + Num(n) + QStringLiteral("FilterService.txt"); }
QString WashingFile(int n) { return ProdDir + Num(n) + QStringLiteral("Washing.txt"); }
QString EnergySystemSection(int n) { return QStringLiteral("HeatExchanger%1").arg(n); }
QString DrainChannelSection(int n, int m) { return QStringLiteral("pHSystem%1_%2").arg(n).arg(m); }
QString WashStatusFile() { return ErrorDir + QStringLiteral("WashStatus.txt"); }
// The Scada system number is padded with zeros to five digits, so system 42 gives
// 00042ScadaData<n>.csv.
QString ScadaFile(int scadaSystem, int n) {
  return ProdDir + QStringLiteral("%1").arg(scadaSystem, 5, 10, QLatin1Char('0')) + QStringLiteral("ScadaData") +
         Num(n) + QStringLiteral(".csv");
}
// The snapshot and its twin share the file name and differ only in folder.
QString EnergySnapshotFile(int n) { return SynkDir + Num(n) + QStringLiteral("brundo.Rec"); }
QString EnergySnapshotTwin(int n) { return SynkDir2 + Num(n) + QStringLiteral("brundo.Rec"); }

// Only T1..T4, W[2], W[6], B1 and L1 are summed; each Sum ignores values at or below 0, so a
// sensor reading 0 does not pull the average down.
void EnergyInterval::Add(const PlantReading& r) {
  b1_.Add(r.B1);
  l1_.Add(r.L1);
  w2_.Add(r.W[2]);
  w6_.Add(r.W[6]);
  t1_.Add(r.T1);
  t2_.Add(r.T2);
  t3_.Add(r.T3);
  t4_.Add(r.T4);
}

// Rounds the mean of the positive readings; readings 20, 0 and 22 average (20 + 22) / 2 = 21. With
// no positive reading the sum is 0 and the divisor is taken as 1, giving 0.
long long EnergyInterval::Average(const Sum& s) { return Whole(s.sum / static_cast<double>(s.count < 1 ? 1 : s.count)); }

// Temperatures, W[2], W[6], B1 and L1 are interval averages; W[1], W[3..5] and the three counters
// come from the last poll. T4..T1 come in the header's order, and the two trailing zeros fill
// Spare2 and Spare3.
QString FirstCardLogFields(const EnergyLogValues& v, const EnergyInterval& a) {
  const PlantReading& r = v.reading;
  const QStringList fields = {DateTimeText(v.time), Num(a.T4()),   Num(a.T3()),   Num(a.T2()),
                              Num(a.T1()),          Num(r.W[1]),   Num(a.W2()),   Num(r.W[3]),
                              Num(r.W[4]),          Num(r.W[5]),   Num(a.W6()),   Num(a.B1()),
                              Num(a.L1()),          Num(v.energyTotal), Num(v.production), Num(v.waterCounter),
                              QStringLiteral("0"),  QStringLiteral("0")};
  return fields.join(QLatin1Char(';'));
}

// W[1]..W[8] in order, then T4 rounded and the two counters, matching the header's 2-A1..2-P4 and
// three Gw columns.
QString SecondCardLogFields(const PlantReading& s, long long savedEnergy2, long long reusedWater) {
  QStringList fields;
  for (int k = 1; k <= 8; ++k) fields << Num(s.W[k]);
  fields << Num(Whole(s.T4)) << Num(savedEnergy2) << Num(reusedWater);
  return fields.join(QLatin1Char(';'));
}

QString ScadaLine(const ScadaValues& v) {
  // Flags are written as 1 or 0.
  const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
  QStringList fields = {DateTimeText(v.time), Num(Whole(v.t1)), Num(Whole(v.t2)), Num(Whole(v.t4)),
                        Num(Whole(v.t3)),     Num(v.w2),        Num(v.w4),        Num(v.b1),
                        Num(v.b2),            Num(v.l1),        Num(v.energyTotal), Num(v.dayKwh),
                        Num(v.pH1),           Num(v.pH2),       flag(v.backFlush), flag(v.filterWashing),
                        flag(v.filterTimeout)};
  if (v.secondCard) fields << Num(v.secondW4) << Num(v.b1) << Num(v.secondW8) << QStringLiteral("99");
  return fields.join(QLatin1Char(';'));
}

bool WriteScadaFile(const QString& file, const QString& line) { return WriteSingleLineFile(file, line); }

// Adds the time of day as a fraction to the date's DayNumber: noon adds 0.5 and 06:00 adds 0.25.
double DayCountOf(const QDateTime& moment) {
  return DayNumber(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QByteArray EnergySnapshotBytes(const EnergySnapshot& s) {
  // Starts zero-filled, so bytes never written (10, 49..54, 61..62, 71..72, 105 onward, and 59..70
  // when the second card did not answer) stay 0.
  QByteArray bytes(kEnergySnapshotSize, '\0');
  Packer p(bytes);
  p.PutDouble(0, DayCountOf(s.time));
  p.Put<std::uint8_t>(8, s.first.InputByte);
  p.Put<std::uint8_t>(9, s.first.OutputByte);
  p.Put<std::uint8_t>(11, s.first.B1);
  p.Put<std::uint8_t>(12, s.first.B2);
  p.PutDouble(13, s.first.T1);
  p.PutDouble(21, s.first.T2);
  p.PutDouble(29, s.first.T4);
  p.PutDouble(37, s.first.T3);
  p.Put<std::uint16_t>(45, s.first.W[2]);
  p.Put<std::uint16_t>(47, s.first.W[4]);
  p.Put<std::uint32_t>(55, s.flow);
  if (s.second) {
    p.Put<std::uint8_t>(59, s.secondReading.InputByte);
    p.Put<std::uint8_t>(60, s.secondReading.OutputByte);
    p.Put<std::uint16_t>(63, s.secondReading.W[2]);
    p.Put<std::uint16_t>(65, s.secondReading.W[4]);
    p.Put<std::uint16_t>(67, s.secondReading.W[6]);
    p.Put<std::uint16_t>(69, s.secondReading.W[8]);
  }
  p.Put<std::int32_t>(73, s.dayKwh);
  // Negative modes are stored as 0, since the unsigned byte cannot hold them.
  p.Put<std::uint8_t>(77, static_cast<std::uint8_t>(s.mode1 < 0 ? 0 : s.mode1));
  p.Put<std::uint8_t>(78, static_cast<std::uint8_t>(s.mode2 < 0 ? 0 : s.mode2));
  // Wash codes keep only their low byte, so 300 would store 44.
  p.Put<std::uint8_t>(79, static_cast<std::uint8_t>(s.washCode1));
  p.Put<std::uint8_t>(80, static_cast<std::uint8_t>(s.washCode2));
  p.Put<std::int32_t>(81, s.energyTotal);
  p.Put<std::int32_t>(85, s.savedEnergy2);
  p.Put<std::int32_t>(89, s.savedEnergy2);
  // Without a second card the Gw-T slot holds 0.0.
  p.PutDouble(93, s.second ? s.gwT : 0.0);
  p.Put<std::int32_t>(101, s.reusedWater);
  return bytes;
}

// Resolves the path once, so the lock and the atomic write name the same file; a failed write
// returns false before the twin is touched.
bool WriteEnergySnapshot(int n, const EnergySnapshot& snapshot) {
  const QString file = zov::ResolvePath(EnergySnapshotFile(n));
  {
    // The lock covers only the write; the copy to the twin runs after it is released.
    std::lock_guard<std::mutex> guard(zov::FileLock(file));
    if (!zov::WriteFileAtomic(file, EnergySnapshotBytes(snapshot), false)) return false;
  }
  return ReplaceFileViaTmp(EnergySnapshotFile(n), EnergySnapshotTwin(n));
}

BrundoAnalogRecord BrundoAnalogFrom(const PlantReading& r) {
  BrundoAnalogRecord record;
  // Negative temperatures are stored as 0.
  const auto positive = [](double t) { return t > 0 ? t : 0.0; };
  record.fastAnalog = {positive(r.T1), positive(r.T2), positive(r.T4), positive(r.T3)};
  // Only the even analog channels W[2]..W[10] go into the record.
  record.analogSecond = {r.W[2], r.W[4], r.W[6], r.W[8], r.W[10]};
  record.inputs = r.InputByte;
  record.outputs = r.OutputByte;
  // Pump speeds are stored as the byte of SpeedPercent of B1 and B2.
  record.analogOut1 = static_cast<std::uint8_t>(SpeedPercent(r.B1));
  record.analogOut2 = static_cast<std::uint8_t>(SpeedPercent(r.B2));
  record.counter2 = r.L2;
  return record;
}
