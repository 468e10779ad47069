/*
 * Checks the energy utility's byte and text outputs: the packed closing-poll snapshot and its
 * twin-folder write, the 62-byte analog record built from a plant reading, the names of each log
 * file, the SCADA line and interval averaging. FixedReading supplies one reading with a distinct
 * value in each field, so every asserted offset can be traced to a single field. The byte checks
 * read doubles in host order and integers as little-endian, through the small helpers below.
 */
#include "utilities/energy_files.h"

#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/record_layouts.h"
#include "tests/support/temp_tree.h"

namespace zov::test {
namespace {

// Every field gets its own value, so a wrong offset shows up as a wrong number rather than a
// chance match.
PlantReading FixedReading() {
  PlantReading r;
  r.InputByte = 0x0A;
  r.OutputByte = 0x85;
  r.T1 = 61.5;
  r.T2 = 12.25;
  r.T3 = -3.5;
  r.T4 = 0.0;
  // W[k] = 1000·k + k, e.g. W[2] = 2002 and W[8] = 8008, so each stored word names the index it
  // came from.
  for (int k = 1; k <= 10; ++k) r.W[k] = static_cast<std::uint16_t>(1000 * k + k);
  r.B1 = 204;  // 80 %
  r.B2 = 1;    // 0.39 %: 0
  r.B3 = 0x21;
  r.L1 = 0x00012345;
  r.L2 = 0xCAFE1234;
  r.B4 = 7;
  return r;
}

// Copies eight bytes in host byte order, unlike At; memcpy avoids an unaligned read at odd offsets
// such as 13.
double DoubleAt(const QByteArray& bytes, int offset) {
  double value = 0;
  std::memcpy(&value, bytes.constData() + offset, 8);
  return value;
}
template <typename T>
T At(const QByteArray& bytes, int offset) {
  // Reads a T little-endian from any offset without a bounds check, so the tests assert the size
  // first.
  return qFromLittleEndian<T>(reinterpret_cast<const uchar*>(bytes.constData()) + offset);
}
bool ZeroBytes(const QByteArray& bytes, int offset, int count) {
  // mid returns fewer bytes near the end, so a range running past the array fails the comparison.
  return bytes.mid(offset, count) == QByteArray(count, '\0');
}

TEST(EnergySnapshotTest, PacksTheClosingPollOffsetByOffset) {
  EnergySnapshot s;
  s.time = QDateTime(QDate(2024, 1, 31), QTime(18, 0));
  s.first = FixedReading();
  s.flow = 2500;
  s.second = true;
  s.secondReading = FixedReading();
  s.secondReading.InputByte = 0x33;
  s.secondReading.OutputByte = 0x44;
  s.dayKwh = -2;
  s.mode1 = 1;
  s.mode2 = 2;
  s.energyTotal = 123456;
  s.savedEnergy2 = 789;
  s.gwT = 45.5;
  s.reusedWater = 65537;
  const QByteArray b = EnergySnapshotBytes(s);
  ASSERT_EQ(b.size(), 125);
  // The time is packed as a day-number double; 18:00 is three quarters of a day, hence the .75
  // fraction.
  EXPECT_DOUBLE_EQ(DoubleAt(b, 0), 45322.75);
  EXPECT_EQ(At<std::uint8_t>(b, 8), 0x0A);
  EXPECT_EQ(At<std::uint8_t>(b, 9), 0x85);
  // B3 is 0x21 in the reading, yet this byte is 0, so it is not B3.
  EXPECT_EQ(At<std::uint8_t>(b, 10), 0);
  EXPECT_EQ(At<std::uint8_t>(b, 11), 204);
  EXPECT_EQ(At<std::uint8_t>(b, 12), 1);
  EXPECT_EQ(DoubleAt(b, 13), 61.5);
  EXPECT_EQ(DoubleAt(b, 21), 12.25);
  EXPECT_EQ(DoubleAt(b, 29), 0.0);   // T4
  EXPECT_EQ(DoubleAt(b, 37), -3.5);  // T3
  // Only the first card's even-indexed words, W2 and W4, are packed here; the six bytes after them
  // stay zero.
  EXPECT_EQ(At<std::uint16_t>(b, 45), 2002);
  EXPECT_EQ(At<std::uint16_t>(b, 47), 4004);
  EXPECT_TRUE(ZeroBytes(b, 49, 6));
  EXPECT_EQ(At<std::uint32_t>(b, 55), 2500u);
  // With second set, bytes 59..72 carry the second card: its input and output bytes, then W2, W4,
  // W6 and W8.
  EXPECT_EQ(At<std::uint8_t>(b, 59), 0x33);
  EXPECT_EQ(At<std::uint8_t>(b, 60), 0x44);
  EXPECT_TRUE(ZeroBytes(b, 61, 2));
  EXPECT_EQ(At<std::uint16_t>(b, 63), 2002);
  EXPECT_EQ(At<std::uint16_t>(b, 65), 4004);
  EXPECT_EQ(At<std::uint16_t>(b, 67), 6006);
  EXPECT_EQ(At<std::uint16_t>(b, 69), 8008);
  EXPECT_TRUE(ZeroBytes(b, 71, 2));
  EXPECT_EQ(At<std::int32_t>(b, 73), -2);
  EXPECT_EQ(At<std::uint8_t>(b, 77), 1);
  EXPECT_EQ(At<std::uint8_t>(b, 78), 2);
  // Bytes 79 and 80 read 255 although no snapshot field was set to that value.
  EXPECT_EQ(At<std::uint8_t>(b, 79), 255);
  EXPECT_EQ(At<std::uint8_t>(b, 80), 255);
  EXPECT_EQ(At<std::int32_t>(b, 81), 123456);
  // savedEnergy2 appears twice, at 85 and at 89.
  EXPECT_EQ(At<std::int32_t>(b, 85), 789);
  EXPECT_EQ(At<std::int32_t>(b, 89), 789);
  EXPECT_EQ(DoubleAt(b, 93), 45.5);
  EXPECT_EQ(At<std::int32_t>(b, 101), 65537);
  // 105 + 20 = 125 bytes, the asserted size.
  EXPECT_TRUE(ZeroBytes(b, 105, 20));
}

TEST(EnergySnapshotTest, SecondCardFieldsAreZeroWhenItDidNotAnswer) {
  EnergySnapshot s;
  s.time = QDateTime(QDate(2024, 1, 31), QTime(18, 0));
  s.first = FixedReading();
  s.secondReading = FixedReading();
  s.gwT = 45.5;
  const QByteArray b = EnergySnapshotBytes(s);
  // Fourteen zero bytes span 59..72, the whole second-card block: secondReading is filled, but
  // second is left false.
  EXPECT_TRUE(ZeroBytes(b, 59, 14));
  // gwT is set to 45.5 but reaches offset 93 only when the second card answered.
  EXPECT_EQ(DoubleAt(b, 93), 0.0);
}

TEST(BrundoAnalogRecordTest, FillsTheRecordFromTheReading) {
  BrundoAnalogRecord record = BrundoAnalogFrom(FixedReading());
  // Only the time is overwritten after BrundoAnalogFrom, so every other field comes from the
  // reading.
  record.time = RecordTimeOf(QDateTime(QDate(2024, 1, 31), QTime(18, 0, 5)));
  const auto bytes = EncodeRecord(record);
  const QByteArray b(reinterpret_cast<const char*>(bytes.data()), BrundoAnalogRecord::kSize);
  ASSERT_EQ(b.size(), 62);
  EXPECT_EQ(DoubleAt(b, 8), 61.5);
  EXPECT_EQ(DoubleAt(b, 16), 12.25);
  EXPECT_EQ(DoubleAt(b, 24), 0.0);  // T4 0
  EXPECT_EQ(DoubleAt(b, 32), 0.0);  // T3 below 0
  // Five words from offset 40 hold W2, W4, W6, W8 and W10; for example, k = 4 gives offset 48 and
  // 10010.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(At<std::uint16_t>(b, 40 + 2 * k), 1000 * (2 * k + 2) + 2 * k + 2);
  EXPECT_EQ(At<std::uint8_t>(b, 50), 0x0A);
  EXPECT_EQ(At<std::uint8_t>(b, 51), 0x85);
  // B1 204 becomes the percentage 80 (204 / 2.55), and B2 1 gives 0.39 %, truncated to 0.
  EXPECT_EQ(At<std::uint8_t>(b, 52), 80);
  EXPECT_EQ(At<std::uint8_t>(b, 53), 0);
  // L2, not L1, is stored at 54.
  EXPECT_EQ(At<std::uint32_t>(b, 54), 0xCAFE1234u);
  EXPECT_TRUE(ZeroBytes(b, 58, 4));
}

TEST(EnergyFileNamesTest, NameEachFileOfTheSystem) {
  TempTree tree;
  // Plain roots rather than real folders, since only the composed names are compared.
  ProdDir = QStringLiteral("/p/");
  SynkDir = QStringLiteral("/s/");
  SynkDir2 = QStringLiteral("/s2/");
  ErrorDir = QStringLiteral("/e/");
  // The first days of January keep the old ISO week with the new year.
  const QDate newYear(2027, 1, 2);
  // 2 January 2027 falls in ISO week 53. The week log joins that week to the calendar year 2027,
  // while the events and filter-message names carry only the week.
  EXPECT_EQ(EnergyWeekLogFile(2, newYear), QStringLiteral("/p/2ZOVBrundo532027.txt"));
  EXPECT_EQ(EnergyEventsFile(2, newYear), QStringLiteral("/p/2ZOVBrundoEvents53.txt"));
  EXPECT_EQ(SavedEnergyFile(2, newYear), QStringLiteral("/p/2SavedEnergy2027.txt"));
  EXPECT_EQ(FilterMessageFile(2, newYear), QStringLiteral("/p/2FilterMessage53.txt"));
  EXPECT_EQ(FilterServiceFile(2), QStringLiteral("/p/2FilterService.txt"));
  EXPECT_EQ(WashingFile(2), QStringLiteral("/p/2Washing.txt"));
  EXPECT_EQ(WashStatusFile(), QStringLiteral("/e/WashStatus.txt"));
  // The first number is padded to five digits (42 → 00042), and the system number follows the
  // name.
  EXPECT_EQ(ScadaFile(42, 2), QStringLiteral("/p/00042ScadaData2.csv"));
  // The snapshot and its twin share a name and differ only in folder, SynkDir against SynkDir2.
  EXPECT_EQ(EnergySnapshotFile(2), QStringLiteral("/s/2brundo.Rec"));
  EXPECT_EQ(EnergySnapshotTwin(2), QStringLiteral("/s2/2brundo.Rec"));
}

TEST(EnergyLogLinesTest, ScadaLineWithASecondCardEndsInItsFourFields) {
  ScadaValues v;
  v.time = QDateTime(QDate(2024, 1, 31), QTime(18, 0));
  v.t1 = 61.5;
  v.t2 = 12.4;
  v.t4 = 9.6;
  v.t3 = -3.5;
  v.w2 = 1600;
  v.w4 = 470;
  v.b1 = 160;
  v.b2 = 200;
  v.l1 = 85;
  v.energyTotal = 953;
  v.dayKwh = 12;
  v.pH1 = 72;
  v.pH2 = 68;
  v.filterWashing = true;
  // Temperatures are rounded to whole degrees, half away from zero (61.5 → 62, -3.5 → -4), and go
  // out in the order t1, t2, t4, t3. Without a second card the line has 17 fields.
  EXPECT_EQ(ScadaLine(v), QStringLiteral("31.01.2024 18:00:00;62;12;10;-4;1600;470;160;200;85;953;12;72;68;0;1;0"));
  v.secondCard = true;
  v.secondW4 = 1670;
  v.secondW8 = 33;
  const QString line = ScadaLine(v);
  // The second card adds four fields: 17 + 4 = 21.
  EXPECT_EQ(line.count(QLatin1Char(';')) + 1, 21);
  EXPECT_TRUE(line.endsWith(QStringLiteral(";1670;160;33;99")));
}

TEST(EnergyLogLinesTest, AnEmptyIntervalAveragesToZero) {
  EnergyInterval interval;
  EXPECT_EQ(interval.T1(), 0);
  PlantReading r;
  r.T1 = -5;  // not above 0: not counted
  interval.Add(r);
  EXPECT_EQ(interval.T1(), 0);
  // The -5 reading was dropped, so the average covers only the next two readings.
  r.T1 = 10.4;
  interval.Add(r);
  r.T1 = 11.0;
  interval.Add(r);
  EXPECT_EQ(interval.T1(), 11);  // 10.7 rounded
}

TEST(EnergySnapshotTest, AFolderThatCannotBeWrittenIsSkippedAndNothingIsCopied) {
  TempTree tree;
  SynkDir = tree.Path(QStringLiteral("missing/"));
  SynkDir2 = tree.Path(QStringLiteral("twin/"));
  EnergySnapshot s;
  s.time = QDateTime(QDate(2024, 1, 31), QTime(18, 0));
  // The missing folder makes the write fail, and the twin under SynkDir2 is then not written
  // either, so neither file exists.
  EXPECT_FALSE(WriteEnergySnapshot(1, s));
  EXPECT_FALSE(tree.Exists(QStringLiteral("twin/1brundo.Rec")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("missing/1brundo.Rec")));
}

}  // namespace
}  // namespace zov::test
