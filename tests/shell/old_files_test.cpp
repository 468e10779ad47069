// Deleting old files by year and by age, in a real folder whose files carry the times
// the cases need.
#include "shell/old_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/temp_tree.h"

using zov::test::TempTree;

namespace {

// Both instants are local time and sit one minute apart across the year boundary, so a year cut in
// UTC or by calendar date alone would fail the cases below.
const QDateTime kLastMinuteOf2019(QDate(2019, 12, 31), QTime(23, 59));
const QDateTime kFirstMomentOf2020(QDate(2020, 1, 1), QTime(0, 0));

// Two files fall before the cut and one falls exactly on it. The cut is the first instant of the
// year, and only files strictly before it go.
TEST(DeleteFilesBefore, TheYearBeginsAtMidnightOfTheFirstOfJanuaryLocalTime) {
  TempTree tree;
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/010119_1.Txt"), kLastMinuteOf2019, "x\r\n"));
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/010120_1.Txt"), kFirstMomentOf2020, "x\r\n"));
  // One millisecond before midnight still counts as 2019 and is deleted, along with the file a
  // minute earlier.
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/last.txt"), kFirstMomentOf2020.addMSecs(-1), "x\r\n"));
  DeleteFilesBefore(tree.Path(QStringLiteral("Log/")), 2020, ClosingCleanupPatterns());
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/010119_1.Txt"))) << "31.12.2019 23:59 is before 2020";
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/last.txt")));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Log/010120_1.Txt"))) << "01.01.2020 00:00 is not before 2020";
}

// One file name, and whether the close's cleanup patterns should remove it when it is old enough.
struct KindCase {
  const char* name;
  bool deleted;
};

class DeleteFilesBeforeKinds : public ::testing::TestWithParam<KindCase> {};

// A folder shared by the settings, the language files and the day files: only the kinds
// the close cleans go, whatever the case of their names.
TEST_P(DeleteFilesBeforeKinds, InAFolderSharedWithTheSettings) {
  const KindCase& c = GetParam();
  TempTree tree;
  // Each case puts its file directly in the folder, written before 2020, so only its name decides
  // the outcome.
  const QString file = QStringLiteral("Data/") + QLatin1String(c.name);
  ASSERT_TRUE(tree.WriteFileAt(file, kLastMinuteOf2019, "x\r\n"));
  DeleteFilesBefore(tree.Path(QStringLiteral("Data/")), 2020, ClosingCleanupPatterns());
  // The name is streamed so a failure shows which case broke.
  EXPECT_EQ(!tree.Exists(file), c.deleted) << c.name;
}

// The extension matches whatever its letter case (Txt, TXT, PDF). Settings (.ini), graphics
// (.Rec), names without an extension, and names where .txt is not the last extension are all kept.
INSTANTIATE_TEST_SUITE_P(Names, DeleteFilesBeforeKinds,
                         ::testing::Values(KindCase{"010119_1.Txt", true}, KindCase{"StartStopTime2019.TXT", true},
                                           KindCase{"Production1901.csv", true}, KindCase{"trace.log", true},
                                           KindCase{"report.PDF", true}, KindCase{"VarFil.ini", false},
                                           KindCase{"UK.INI", false}, KindCase{"Graf4.Rec", false},
                                           KindCase{"notes.txt.ini", false}, KindCase{"README", false},
                                           KindCase{"a.txt.bak", false}));

// Everything here is old enough to go, so only the kind of entry keeps it: files in a subfolder
// are not visited, and a folder or link whose name matches is not deleted.
TEST(DeleteFilesBefore, LinksAndSubFoldersAreLeftAlone) {
  TempTree tree;
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Elsewhere/precious.txt"), kLastMinuteOf2019, "x\r\n"));
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("Log/sub/old.txt"), kLastMinuteOf2019, "x\r\n"));
  QDir().mkpath(tree.Path(QStringLiteral("Log/folder.txt")));
  // The link's target is itself an old .txt outside the folder; it must survive too.
  ASSERT_TRUE(QFile::link(tree.Path(QStringLiteral("Elsewhere/precious.txt")), tree.Path(QStringLiteral("Log/link.txt"))));
  DeleteFilesBefore(tree.Path(QStringLiteral("Log/")), 2020, ClosingCleanupPatterns());
  EXPECT_TRUE(QFileInfo(tree.Path(QStringLiteral("Log/link.txt"))).isSymLink());
  EXPECT_TRUE(tree.Exists(QStringLiteral("Elsewhere/precious.txt")));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Log/sub/old.txt")));
  EXPECT_TRUE(QFileInfo(tree.Path(QStringLiteral("Log/folder.txt"))).isDir());
}

// The working folder is switched to one holding an old .txt, so an empty or blank path that
// resolved to the working folder would delete it.
TEST(DeleteFilesBefore, AMissingOrEmptyFolderDeletesNothingAndSaysNothing) {
  TempTree tree;
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("old.txt"), kLastMinuteOf2019, "x\r\n"));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(tree.Root()));
  DeleteFilesBefore(QString(), 2020, ClosingCleanupPatterns());
  // A path of a single space is treated like an empty one.
  DeleteFilesBefore(QStringLiteral(" "), 2020, ClosingCleanupPatterns());
  DeleteFilesBefore(tree.Path(QStringLiteral("none/")), 2020, ClosingCleanupPatterns());
  // The working folder is restored before checking, so later tests run where they started.
  QDir::setCurrent(before);
  EXPECT_TRUE(tree.Exists(QStringLiteral("old.txt"))) << "an empty folder setting is not the working folder";
}

TEST(DeleteFilesWrittenBefore, TheSyncMaskTakesEveryOldFileWithOrWithoutADot) {
  TempTree tree;
  const QDateTime limit(QDate(2024, 1, 17), QTime(10, 0));
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("sync/LogA2402.Rec"), limit.addSecs(-1), "x\r\n"));
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("sync/NoDot"), limit.addSecs(-1), "x\r\n"));
  // A file written exactly at the limit is kept; only strictly older files are deleted.
  ASSERT_TRUE(tree.WriteFileAt(QStringLiteral("sync/Fresh.Rec"), limit, "x\r\n"));
  // The return value counts the deleted files: the .Rec file and the file without a dot.
  EXPECT_EQ(DeleteFilesWrittenBefore(tree.Path(QStringLiteral("sync/")), {QStringLiteral("*.*")}, limit, true), 2);
  EXPECT_FALSE(tree.Exists(QStringLiteral("sync/LogA2402.Rec")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("sync/NoDot")));
  EXPECT_TRUE(tree.Exists(QStringLiteral("sync/Fresh.Rec")));
}

}  // namespace
