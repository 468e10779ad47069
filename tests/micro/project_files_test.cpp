/*
 * Checks how record files move into and out of the global flash image. Loading copies whole
 * 512-byte pages, up to the image's 57 pages (29184 bytes), and sets one range of zero bytes on
 * page 43 to 1. Saving writes the whole image and fails without touching the old file. Listing
 * reads header fields from every full-size .Rec file without loading any. Each test starts and
 * ends with a cleared image.
 */
#include "micro/project_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>

#include <unistd.h>

#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "tests/support/qt_print.h"
#include "tests/support/file_rights.h"
#include "tests/support/temp_tree.h"

namespace {

class ProjectFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
  }
  void TearDown() override { MicroFlashImage.Clear(); }

  // A file whose page p holds the byte p + 1 everywhere.
  static QByteArray Pages(int bytes) {
    QByteArray file(bytes, '\0');
    for (int i = 0; i < bytes; ++i) file[i] = static_cast<char>(i / 512 + 1);
    return file;
  }
  // Filling the whole image with one marker byte shows which pages a load overwrote.
  static void FillImage(std::uint8_t value) {
    std::vector<std::uint8_t> bytes(TFlash::kImageSize, value);
    MicroFlashImage.WriteRange(0, bytes);
  }

  zov::test::TempTree tree_;
};

struct LoadRow {
  int fileBytes;
  int pagesLoaded;
};

TEST_F(ProjectFilesTest, LoadTakesWholeRecordsOnly) {
  // 1300 bytes loads only 2 pages, because the 276 bytes of the partial third page are dropped. A
  // file longer than 57 pages loads just the first 57, and an empty file loads none and still
  // succeeds.
  const LoadRow rows[] = {{29184, 57}, {1024, 2}, {1300, 2}, {0, 0}, {29184 + 1024, 57}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fileBytes);
    FillImage(0xEE);
    tree_.WriteFile("Data/p.Rec", Pages(row.fileBytes));
    const auto result = LoadMicroImage(tree_.Path("Data/p.Rec"));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    for (int page = 0; page < 57; ++page) {
      const std::uint8_t expected = page < row.pagesLoaded ? static_cast<std::uint8_t>(page + 1) : 0xEE;
      ASSERT_EQ(MicroFlashImage.Byte(page, 7), expected) << page;
    }
  }
}

// On page 43, the zero bytes at offsets 75 and 100 become 1, those at 74 and 101 stay 0, and a
// nonzero byte keeps its value.
TEST_F(ProjectFilesTest, LoadTurnsUncolouredColumnsToWhite) {
  QByteArray file(29184, '\0');
  file[43 * 512 + 74] = 0;
  file[43 * 512 + 80] = 5;
  tree_.WriteFile("Data/c.Rec", file);
  ASSERT_TRUE(LoadMicroImage(tree_.Path("Data/c.Rec")).ok);
  EXPECT_EQ(MicroFlashImage.Byte(43, 74), 0);
  EXPECT_EQ(MicroFlashImage.Byte(43, 75), 1);
  EXPECT_EQ(MicroFlashImage.Byte(43, 80), 5);
  EXPECT_EQ(MicroFlashImage.Byte(43, 100), 1);
  EXPECT_EQ(MicroFlashImage.Byte(43, 101), 0);
}

TEST_F(ProjectFilesTest, MissingFileReportsAndLeavesTheImage) {
  FillImage(0x33);
  const auto result = LoadMicroImage(tree_.Path("Data/none.Rec"));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.contains("none.Rec")) << result.error.toStdString();
  EXPECT_EQ(MicroFlashImage.Byte(43, 80), 0x33);
}

// The project name is padded with spaces to 20 bytes and followed by a zero byte: "Laundry" plus
// 13 spaces, then NUL.
TEST_F(ProjectFilesTest, SaveWritesTheImageAndAFailedSaveKeepsTheOldFile) {
  FillImage(0);
  SetMicroText("ProjectName", "Laundry");
  ASSERT_TRUE(SaveMicroImage(tree_.Path("Data/s.Rec")).ok);
  const QByteArray saved = tree_.ReadFile("Data/s.Rec");
  ASSERT_EQ(saved.size(), 29184);
  EXPECT_EQ(saved.left(21), QByteArray("Laundry             \0", 21));

  // A save that cannot write fails with its reason (a missing folder is not made).
  const auto missing = SaveMicroImage(tree_.Path("nofolder/s.Rec"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.contains("nofolder")) << missing.error.toStdString();
  EXPECT_FALSE(tree_.Exists("nofolder/s.Rec"));
}

TEST_F(ProjectFilesTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  // The folder is made read and execute only for its owner. The guard makes the save run without
  // the test's file-rights override, and permissions are restored right after, so the tree can
  // still be cleaned up.
  const QString folder = tree_.Path("ro");
  tree_.WriteFile("ro/s.Rec", "old");
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const auto result = [&] {
    const zov::test::WithoutFileRightsOverride asThePlantsUser;
    return SaveMicroImage(folder + "/s.Rec");
  }();
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(tree_.ReadFile("ro/s.Rec"), "old");
}

// The header holds the name at offset 0 and 31 bytes at offset 28, and the list shows bytes 27,
// 21, 26 and 22 in that order. A file one byte short and a non-.Rec file are both left out, and
// the image's first and last bytes show the listing loaded nothing.
TEST_F(ProjectFilesTest, ListShowsOnlyWholeProjectsAndLeavesTheImage) {
  QByteArray project(29184, '\0');
  project.replace(0, 6, QByteArray("Hotel\0", 6));
  project.replace(28, 31, QByteArray(31, 'L'));
  project[27] = 4;
  project[21] = 10;
  project[26] = 3;
  project[22] = 16;
  tree_.WriteFile("Proj/a.Rec", project);
  tree_.WriteFile("Proj/short.Rec", QByteArray(29183, '\0'));
  tree_.WriteFile("Proj/other.txt", QByteArray(29184, '\0'));
  FillImage(0x44);
  QStringList list;
  ASSERT_TRUE(ListMicroProjects(tree_.Path("Proj/"), list).ok);
  EXPECT_EQ(list, QStringList{"a.Rec;Hotel;" + QString(31, 'L') + ";4;10;3;16"});
  EXPECT_EQ(MicroFlashImage.Byte(0, 0), 0x44);
  EXPECT_EQ(MicroFlashImage.Byte(56, 511), 0x44);
}

// A bare file name resolves into DataDir, while an absolute path is used as it is.
TEST_F(ProjectFilesTest, ProjectFileLiesInTheDataFolderUnlessNamedWithOne) {
  EXPECT_EQ(MicroProjectFilePath(), DataDir + "MicroData.Rec");
  WriteVarFil("ZovMicro", "ProjectFile", "Plant.Rec");
  EXPECT_EQ(MicroProjectFilePath(), DataDir + "Plant.Rec");
  WriteVarFil("ZovMicro", "ProjectFile", "/srv/micro/Plant.Rec");
  EXPECT_EQ(MicroProjectFilePath(), "/srv/micro/Plant.Rec");
}

// A lowercase file on disk is loaded through a mixed-case name, and a save then rewrites that same
// file instead of creating a second one.
TEST_F(ProjectFilesTest, ProjectFileIsFoundWhateverTheCaseOfItsName) {
  tree_.WriteFile("Data/microdata.rec", Pages(512));
  ASSERT_TRUE(LoadMicroImage(DataDir + "MicroData.Rec").ok);
  EXPECT_EQ(MicroFlashImage.Byte(0, 0), 1);
  ASSERT_TRUE(SaveMicroImage(DataDir + "MicroData.Rec").ok);
  EXPECT_EQ(tree_.ReadFile("Data/microdata.rec").size(), 29184);
  EXPECT_FALSE(QFile::exists(DataDir + "MicroData.Rec"));
}

}  // namespace
