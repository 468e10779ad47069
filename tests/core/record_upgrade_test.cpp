// The start-up conversion of the old module and tunnel-view tables.
#include "core/directories.h"
#include "core/record_layouts.h"
#include "core/record_upgrade.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>

using zov::test::BoxRecorder;
using zov::test::TempTree;

namespace {

// Each test gets a temporary tree with the standard folders and a manual clock, so runtime-error
// lines carry a fixed date. TearDown clears the clock pointer before the fixture's own clock
// member is destroyed, so later code never reaches a dead object.
class RecordUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    zov::SetClock(&clock);
  }
  void TearDown() override { zov::SetClock(nullptr); }
  // Lists only the regular files in the tree's Data folder, sorted by name, so a test can compare
  // the whole listing and see any stray target or temporary file.
  QStringList DataFiles() const {
    return QDir(tree.Path(QStringLiteral("Data"))).entryList(QDir::Files, QDir::Name);
  }

  TempTree tree;
  zov::ManualClock clock;
  BoxRecorder boxes;
};

// Records of `size` bytes, each filled with its own number plus one.
QByteArray NumberedRecords(int count, int size) {
  // Record i is filled entirely with the byte i + 1, so each converted record shows where it came
  // from. For example, count 2 and size 10 give ten 0x01 bytes followed by ten 0x02 bytes.
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += QByteArray(size, static_cast<char>(i + 1));
  return bytes;
}

// Overwrites sizeof value bytes at offset in place; offset plus that size must lie inside bytes,
// because nothing here checks the bounds.
void Put(QByteArray& bytes, int offset, const auto& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);  // the host is little-endian like the files
}

template <typename T>
T Get(const QByteArray& bytes, int offset) {
  // memcpy rather than a cast, so reading at an offset that is not aligned for T stays well
  // defined.
  T value;
  std::memcpy(&value, bytes.constData() + offset, sizeof value);
  return value;
}

// A 472-byte record becomes 481 bytes: its old bytes unchanged, then 9 zero bytes. With 3 records
// the result is 1443 bytes. The old file must stay as it was, and a successful conversion shows no
// message box.
TEST_F(RecordUpgrade, OldModuleTableGainsNineZeroBytesPerRecordInTheLogFolder) {
  const QByteArray old = NumberedRecords(3, 472);
  tree.WriteFile(QStringLiteral("Log/Module.Rec"), old);
  UpgradeRecordFiles();
  const QByteArray converted = tree.ReadFile(QStringLiteral("Log/Module1.Rec"));
  ASSERT_EQ(converted.size(), 3 * 481);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(converted.mid(i * 481, 481), old.mid(i * 472, 472) + QByteArray(9, '\0')) << i;
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/Module.Rec")), old);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// One call converts Graf2 (316 bytes per record) to Graf3 (320) and then Graf3 to Graf4 (448). The
// int32 at offset 8 becomes an 8-byte real, so every later field moves 4 bytes: 12 to 16, 20 to
// 24, 164 to 168, 236 to 240, 300 to 304.
TEST_F(RecordUpgrade, GrafTwoRunsThroughThreeToFourAtTheSameStart) {
  QByteArray graf2 = NumberedRecords(2, 316);
  Put(graf2, 0, std::int32_t{12});        // program
  Put(graf2, 4, std::int32_t{3456});      // customer
  Put(graf2, 8, std::int32_t{-45});       // value, becomes a real
  Put(graf2, 12, std::int32_t{111});      // moves to 16
  Put(graf2, 20, std::int32_t{-1});       // first column state, moves to 24
  Put(graf2, 164, 5.0);                   // first channel, first set: 168
  Put(graf2, 236, 2.0);                   // first channel, second set: 240
  Put(graf2, 300, std::int16_t{-300});    // third set: 304
  tree.WriteFile(QStringLiteral("Data/Graf2.Rec"), graf2);

  UpgradeRecordFiles();

  const QByteArray graf3 = tree.ReadFile(QStringLiteral("Data/Graf3.Rec"));
  const QByteArray graf4 = tree.ReadFile(QStringLiteral("Data/Graf4.Rec"));
  ASSERT_EQ(graf3.size(), 2 * 320);
  ASSERT_EQ(graf4.size(), 2 * 448);
  // Graf4 keeps each Graf3 record as its first 320 bytes; the second record therefore starts at
  // 448 in Graf4 but at 320 in Graf3.
  EXPECT_EQ(graf4.left(320), graf3.left(320));
  EXPECT_EQ(graf3.mid(320), graf4.mid(448, 320));
  EXPECT_EQ(Get<std::int32_t>(graf3, 0), 12);
  EXPECT_EQ(Get<std::int32_t>(graf3, 4), 3456);
  EXPECT_EQ(Get<double>(graf3, 8), -45.0);
  // Bytes 12 to 315 of the old record land unchanged at 16 to 319, which is the 4-byte shift of
  // the widened value.
  EXPECT_EQ(graf3.mid(16, 304), graf2.mid(12, 304));

  const auto rec = DecodeRecord<GrafRecord>(reinterpret_cast<const std::uint8_t*>(graf4.constData()));
  EXPECT_EQ(rec.columnStates[0], -1);
  EXPECT_EQ(rec.channels3[0], -300);
  // The 2.0 written into the second set (new offset 240) reads back as the first channel's
  // minimum, and the 5.0 in the first set (new offset 168) as its maximum.
  EXPECT_EQ(rec.channelMinimum[0], 2.0);
  EXPECT_EQ(rec.channelMaximum[0], 5.0);
  // The other channels hold the fill bytes of the record in both sets: equal minimum and maximum.
  EXPECT_EQ(rec.channelMinimum[1], rec.channels1[1]);
  EXPECT_EQ(rec.channelMaximum[1], rec.channels1[1]);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A conversion is skipped whenever its target already exists, and the check ignores the case of
// the target's name. Graf3 is therefore not turned into a second Graf4 beside graf4.rec, and
// Module.Rec is left alone because Module1.Rec exists.
TEST_F(RecordUpgrade, NothingIsConvertedOnceTheSuccessorExists) {
  tree.WriteFile(QStringLiteral("Data/Graf3.Rec"), NumberedRecords(1, 320));
  tree.WriteFile(QStringLiteral("Data/graf4.rec"), QByteArray("keep"));  // any case of the name
  tree.WriteFile(QStringLiteral("Log/Module.Rec"), NumberedRecords(1, 472));
  tree.WriteFile(QStringLiteral("Log/Module1.Rec"), QByteArray("keep"));
  UpgradeRecordFiles();
  // Only the two files written by the test remain: no Graf4.Rec spelled another way, and no
  // temporary file.
  EXPECT_EQ(DataFiles(), (QStringList{QStringLiteral("Graf3.Rec"), QStringLiteral("graf4.rec")}));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/graf4.rec")), QByteArray("keep"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/Module1.Rec")), QByteArray("keep"));
}

TEST_F(RecordUpgrade, OldestGrafFileWidensThroughEveryStepWhoseInputIsWhole) {
  // 23 records of 440 bytes make 23 of 448, which are also 28 whole records of 368 for
  // the next step; its 28 records of 448 are no whole number of 316-byte records.
  tree.WriteFile(QStringLiteral("Data/Graf.Rec"), NumberedRecords(23, 440));
  UpgradeRecordFiles();
  const QByteArray graf1 = tree.ReadFile(QStringLiteral("Data/Graf1.Rec"));
  ASSERT_EQ(graf1.size(), 23 * 448);
  // The second record is 440 bytes of 0x02 followed by 8 zero bytes, so the Graf to Graf1 step
  // appends its new bytes at the end of each record.
  EXPECT_EQ(graf1.mid(448, 448), QByteArray(440, '\2') + QByteArray(8, '\0'));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/Graf2.Rec")).size(), 28 * 448);
  // The chain stops at the first step whose input is not a whole number of records. That step
  // leaves no target and writes a runtime-error line to the file for the clock's year instead of
  // showing a box.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/Graf3.Rec")));
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains("Graf2.Rec not converted to Graf3.Rec"))
      << tree.RuntimeErrors(2024).toStdString();
  EXPECT_TRUE(boxes.Boxes().empty());
}

// 1000 bytes lie between 2 × 368 = 736 and 3 × 368 = 1104, so Graf1.Rec is skipped. The error file
// then holds its empty first line and one entry from the RecordFiles source.
TEST_F(RecordUpgrade, InputOfTheWrongSizeIsSkippedWithARuntimeErrorLine) {
  tree.WriteFile(QStringLiteral("Data/Graf1.Rec"), QByteArray(1000, 'x'));
  UpgradeRecordFiles();
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/Graf2.Rec")));
  const QByteArray errors = tree.RuntimeErrors(2024);
  EXPECT_EQ(errors.count("\r\n"), 2) << errors.toStdString();  // the empty header line and one line
  EXPECT_TRUE(errors.contains(";RecordFiles;")) << errors.toStdString();
  EXPECT_TRUE(errors.contains("no whole number of records of 368")) << errors.toStdString();
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The target lies in a folder that does not exist yet, so the first expansion fails. It shows
// exactly one box naming both files and leaves neither a partial nor a temporary file. Once the
// folder exists, the same call widens 2 records of 10 bytes to 12 bytes each (24 bytes in all)
// without another box.
TEST_F(RecordUpgrade, FailedStepShowsItsBoxLeavesNoTargetAndRunsAgainLater) {
  tree.WriteFile(QStringLiteral("Data/Old.Rec"), NumberedRecords(2, 10));
  ExpandRecordFile(DataDir, QStringLiteral("Old.Rec"), QStringLiteral("sub/New.Rec"), 2, 12);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Error expanding file"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Filename: Old.Rec --> sub/New.Rec"));
  EXPECT_EQ(DataFiles(), QStringList{QStringLiteral("Old.Rec")});  // no partial or temporary file

  ASSERT_TRUE(QDir().mkpath(tree.Path(QStringLiteral("Data/sub"))));
  ExpandRecordFile(DataDir, QStringLiteral("Old.Rec"), QStringLiteral("sub/New.Rec"), 2, 12);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/sub/New.Rec")),
            QByteArray(10, '\1') + QByteArray(2, '\0') + QByteArray(10, '\2') + QByteArray(2, '\0'));
}

}  // namespace
