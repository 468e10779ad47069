// The twin of a week record file in the second sync folder after every record written,
// whatever happened to the twin or the file in between.
#include "core/directories.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

using zov::test::TempTree;

namespace {

// 10 January 2024 falls in ISO week 2 of 2024, which gives the 2402 in the file names.
const QDateTime kMirrorNow(QDate(2024, 1, 10), QTime(8, 0));  // week 2402
const QString kWeekFile = QStringLiteral("Log/sync/1BrundoAnalog2402.Rec");
const QString kTwin = QStringLiteral("Log/sync2/1BrundoAnalog2402.Rec");

struct MirrorCase {
  const char* name;
  // Done to the tree after the first two records, before the third.
  std::function<void(TempTree&)> between;
};

// Setup and teardown live in the constructor and destructor, so each parameter run gets a fresh
// tree and clock.
class RecordMirror : public ::testing::TestWithParam<MirrorCase> {
 protected:
  RecordMirror() {
    tree.UseStandardDirectories();
    zov::SetClock(&clock);
  }
  ~RecordMirror() override { zov::SetClock(nullptr); }
  // Distinct counters make each record's bytes differ, so a twin that has lost or repeated a
  // record cannot compare equal.
  void Write(std::uint32_t counter) {
    BrundoAnalogRecord record;
    record.counter2 = counter;
    ASSERT_TRUE(WriteBrundoAnalogRecord(1, record));
    clock.Advance(3000);
  }
  // The twin's inode shows whether it was appended to in place or replaced by a new file.
  ino_t TwinInode() const {
    struct stat st {};
    ::stat(QFile::encodeName(tree.Path(kTwin)).constData(), &st);
    return st.st_ino;
  }

  TempTree tree;
  zov::ManualClock clock{kMirrorNow};
};

TEST_P(RecordMirror, TheTwinEqualsTheWeekFileAfterEveryWrite) {
  for (std::uint32_t k = 1; k <= 2; ++k) {
    Write(k);
    ASSERT_EQ(tree.ReadFile(kTwin), tree.ReadFile(kWeekFile));
  }
  // Applies one disturbance, after which the next writes must bring the twin back to equal the
  // week file.
  GetParam().between(tree);
  for (std::uint32_t k = 3; k <= 4; ++k) {
    Write(k);
    EXPECT_EQ(tree.ReadFile(kTwin), tree.ReadFile(kWeekFile)) << GetParam().name << ", record " << k;
  }
}

void AppendTo(TempTree& tree, const QString& relative, const QByteArray& bytes) {
  tree.WriteFile(relative, tree.ReadFile(relative) + bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Twins, RecordMirror,
    ::testing::Values(MirrorCase{"untouched", [](TempTree&) {}},
                      MirrorCase{"deleted", [](TempTree& t) { QFile::remove(t.Path(kTwin)); }},
                      MirrorCase{"cut short",
                                 [](TempTree& t) { t.WriteFile(kTwin, t.ReadFile(kTwin).left(70)); }},
                      MirrorCase{"grown", [](TempTree& t) { AppendTo(t, kTwin, "stray"); }},
                      MirrorCase{"week file torn", [](TempTree& t) { AppendTo(t, kWeekFile, "torn!"); }},
                      MirrorCase{"both torn alike",
                                 [](TempTree& t) {
                                   AppendTo(t, kWeekFile, "torn!");
                                   AppendTo(t, kTwin, "torn!");
                                 }},
                      MirrorCase{"twin not writable",
                                 [](TempTree& t) {
                                   // Read-only for the owner, so the next write cannot simply
                                   // append to the twin.
                                   QFile::setPermissions(t.Path(kTwin), QFileDevice::ReadOwner);
                                 }}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) {
      // Spaces become underscores, since a test parameter name may contain only letters, digits
      // and underscores.
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(RecordMirror, ATwinInStepTakesOnlyTheNewRecord) {
  Write(1);
  const ino_t before = TwinInode();
  Write(2);
  EXPECT_EQ(TwinInode(), before);  // appended to, not replaced by a copy
  // Two BrundoAnalog records of 62 bytes each make 124.
  EXPECT_EQ(tree.ReadFile(kTwin).size(), 2 * BrundoAnalogRecord::kSize);
}

TEST_F(RecordMirror, TestModeCopiesNothing) {
  InTestMode = true;
  Write(1);
  // Test mode is switched off again before checking that no twin was created.
  InTestMode = false;
  EXPECT_FALSE(tree.Exists(kTwin));
}

}  // namespace
