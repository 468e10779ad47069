/*
 * Tests the page layer over the flash image: where recipe names, recipe values and program words
 * sit as page and offset, how a program word packs a kilo and two flags, the location text's
 * length limit, and which pages each named Save marks dirty. Marks live in the global
 * MicroPageDirty array and depend on the global MicroUpdateEnabled switch, so the fixture clears
 * image, marks and switch before and after each test and works in a temporary directory tree. The
 * upgrade steps PageUpdate1 to PageUpdate9 must run once and then do nothing, guarded by their
 * PageUpdate keys in the ZovMicro var file.
 */
#include "micro/flash_pages.h"

#include <gtest/gtest.h>

#include <QColor>

#include <functional>
#include <vector>

#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

class FlashPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
  }
  // Scans every page's atomic dirty flag and returns the marked pages in rising order, the form
  // the expected vectors use.
  static std::vector<int> Dirty() {
    std::vector<int> pages;
    for (int p = 0; p < TFlash::kPageCount; ++p)
      if (MicroPageDirty[static_cast<std::size_t>(p)].load()) pages.push_back(p);
    return pages;
  }

  zov::test::TempTree tree_;
};

TEST_F(FlashPagesTest, RecipeAndProgramPlaces) {
  // Recipe names take 25-byte slots, 20 per page from page 3: recipe 20 sits at 19 * 25 = 475,
  // recipe 21 starts page 4 and recipe 100 ends page 7; 101 gets no place.
  EXPECT_EQ(MicroRecipeNamePlace(1), (MicroPlace{3, 0}));
  EXPECT_EQ(MicroRecipeNamePlace(20), (MicroPlace{3, 475}));
  EXPECT_EQ(MicroRecipeNamePlace(21), (MicroPlace{4, 0}));
  EXPECT_EQ(MicroRecipeNamePlace(100), (MicroPlace{7, 475}));
  EXPECT_FALSE(MicroRecipeNamePlace(101));
  // Recipe values take 48 bytes per recipe, 10 recipes per page from page 8, 2 bytes per value:
  // recipe 10 value 1 is at 9 * 48 = 432 on page 8, recipe 11 value 24 at (24 - 1) * 2 = 46 on
  // page 9.
  EXPECT_EQ(MicroRecipeValuePlace(10, 1), (MicroPlace{8, 432}));
  EXPECT_EQ(MicroRecipeValuePlace(11, 24), (MicroPlace{9, 46}));
  EXPECT_FALSE(MicroRecipeValuePlace(10, 25));
  // Program words lie on page 17 + machine from offset 99, two bytes each: machine 25 word 99 is
  // page 42 offset 99 + 98 * 2 = 295.
  EXPECT_EQ(MicroProgramWordPlace(1, 1), (MicroPlace{18, 99}));
  EXPECT_EQ(MicroProgramWordPlace(25, 99), (MicroPlace{42, 295}));
}

TEST_F(FlashPagesTest, ProgramWordPacksKiloStopAndHygiene) {
  // 3097 = 25 + 1024 + 2048: the kilo fills the low ten bits, the first flag is 1024 and the
  // second 2048, as 25 + 2048 for the second flag alone shows.
  EXPECT_EQ(PackMicroProgramWord({25, true, true}), 3097);
  EXPECT_EQ(UnpackMicroProgramWord(3097), (MicroProgramEntry{25, true, true}));
  EXPECT_EQ(PackMicroProgramWord({25, false, true}), 25 + 2048);
  // Too big a kilo stays out of the flag bits.
  EXPECT_EQ(PackMicroProgramWord({5000, false, false}), 1023);
}

TEST_F(FlashPagesTest, ThirtyCharacterLocationComesBackWhole) {
  const QString location = QStringLiteral("Industrivegen 12, 7080 Heimdal");
  ASSERT_EQ(location.size(), 30);
  // Sted starts at byte 28 of page 0, so 28 + 30 puts the NUL at 58.
  SetMicroText("Sted", location);
  EXPECT_EQ(MicroText("Sted"), location);
  EXPECT_EQ(MicroFlashImage.Byte(0, 58), 0);  // the NUL of the last byte
  SetMicroText("Sted", location + QStringLiteral("XYZ"));
  EXPECT_EQ(MicroText("Sted"), location);
  EXPECT_EQ(MicroFlashImage.Byte(0, 59), 0);  // the next field untouched
}

TEST_F(FlashPagesTest, PaletteIndexTwoDrawsRed) {
  EXPECT_EQ(MicroPaletteColour(2), QColor(0xFF, 0x00, 0x00));  // Windows 0x0000FF
  EXPECT_EQ(MicroPaletteColour(1), QColor(0xFF, 0xFF, 0xFF));
}

// One row per Save: the pages it marks with "Update" off and on, and the reload flag.
struct SaveRow {
  const char* save;
  // Pages passed in the save context; projectSaved tells whether the project file is written, the
  // same with Update on or off.
  std::vector<int> edited;
  std::vector<int> offMarks;
  std::vector<int> onMarks;
  bool reloadOff;
  bool reloadOn;
  bool projectSaved;
};

TEST_F(FlashPagesTest, SaveMarksFollowTheirTable) {
  // DoseringerLagret marks just the pages passed as edited, MaskinProgramLagre marks its edited
  // page only with Update, and BitBtn11 sets the reload flag even without Update.
  const SaveRow rows[] = {
      {"LageSystemOppsett", {}, {0}, {0}, false, false, true},
      {"LagremaskinOppsett", {}, {}, {1}, false, false, true},
      {"LagremaskinOppsett", {48}, {48}, {1, 48}, false, false, true},
      {"LagreProduktOppsett", {}, {}, {2}, true, true, true},
      {"LagreProduktKol", {}, {}, {2}, false, false, false},
      {"LageColOppsett", {}, {}, {43}, false, false, false},
      {"DoseringerLagret", {}, {}, {}, false, false, true},
      {"DoseringerLagret", {4, 9}, {4, 9}, {4, 9}, false, false, true},
      {"MaskinProgramLagre", {20}, {}, {20}, false, true, true},
      {"LagreStepNames", {}, {47}, {47}, false, false, true},
      {"LagreMaxTid", {}, {}, {50}, false, false, true},
      {"MultiVoltSave", {}, {0}, {0}, false, false, true},
      {"BitBtn8", {}, {}, {45}, false, false, true},
      {"BitBtn30", {}, {49}, {49}, false, false, true},
      {"Panel80", {}, {}, {0, 2}, false, true, false},
      {"BitBtn11", {}, {0}, {0}, true, true, false},
  };
  for (const auto& row : rows) {
    for (bool update : {false, true}) {
      SCOPED_TRACE(std::string(row.save) + (update ? " with Update" : " without Update"));
      // Image, marks and project file are reset for each run, so projectSaved reflects this save
      // alone.
      MicroFlashImage.Clear();
      ClearMicroPageDirty();
      QFile::remove(MicroProjectFilePath());
      MicroUpdateEnabled = update;
      MicroSaveContext context;
      for (int p : row.edited) context.editedPages << p;
      EXPECT_TRUE(FinishMicroSave(row.save, context));
      EXPECT_EQ(Dirty(), update ? row.onMarks : row.offMarks);
      EXPECT_EQ(MicroValue("ReloadFlag") == 1, update ? row.reloadOn : row.reloadOff);
      EXPECT_EQ(QFile::exists(MicroProjectFilePath()), row.projectSaved);
    }
  }
  // The table holds 14 save names and the rows above use all 14.
  EXPECT_EQ(MicroSaveMarks().size(), 14U);
}

TEST_F(FlashPagesTest, ProgramSaveWithUpdateSetsTheChangeMask) {
  MicroUpdateEnabled = true;
  // Page 20 is machine 3's program page by the 17 + machine rule; with Update the save sets that
  // machine's ChangedRows to 0x0FFF, without it they stay 0.
  FinishMicroSave("MaskinProgramLagre", {{20}});
  EXPECT_EQ(MicroValue("ChangedRows", 3), 0x0FFFU);
  MicroUpdateEnabled = false;
  SetMicroValue("ChangedRows", 0, 3);
  FinishMicroSave("MaskinProgramLagre", {{20}});
  EXPECT_EQ(MicroValue("ChangedRows", 3), 0U);
}

TEST_F(FlashPagesTest, ZadavSavesAlsoMarkTheLowSpeedPages) {
  // With System1 at 2, BitBtn8 and BitBtn30 also mark pages 51 and 53 beside their table marks 45
  // and 49.
  SetMicroValue("System1", 2);
  MicroUpdateEnabled = true;
  FinishMicroSave("BitBtn8");
  FinishMicroSave("BitBtn30");
  EXPECT_EQ(Dirty(), (std::vector<int>{45, 49, 51, 53}));
}

// Each step once: its effect, its key, and no second run.
struct UpgradeRow {
  // step is the 1-based index into steps; prepare seeds image and var file, expect checks the
  // result, marks are the pages the first run leaves dirty.
  int step;
  std::function<void()> prepare;
  std::function<void()> expect;
  std::vector<int> marks;
};

TEST_F(FlashPagesTest, EachUpgradeStepRunsOnceAndNotTwice) {
  using Step = MicroUpgradeResult (*)();
  // Kept in step order so steps[row.step - 1] picks each row's step.
  const Step steps[] = {PageUpdate1, PageUpdate2, PageUpdate3, PageUpdate4, PageUpdate5,
                        PageUpdate6, PageUpdate7, PageUpdate8, PageUpdate9};
  const UpgradeRow rows[] = {
      {1,
       [] {
         // Step 1 acts only with PageUpdate1 true and a Pages1 list: it moves the WIPV unit from
         // index 2 to the product in OldWIPVProduct with the timer from OldWIPVTimer, clears index
         // 2 and Pages1, and marks the listed pages 3 and 18.
         WriteVarFil("ZovMicro", "PageUpdate1", "True");
         WriteVarFil("ZovMicro", "Pages1", "3;18;");
         SetMicroValue("OldWIPVProduct", 4);
         SetMicroValue("OldWIPVTimer", 9);
         SetMicroValue("WIPVUnit", 1, 2);
         SetMicroValue("WIPVTimer", 7, 2);
       },
       [] {
         EXPECT_EQ(MicroValue("WIPVUnit", 4), 1U);
         EXPECT_EQ(MicroValue("WIPVUnit", 2), 0U);
         EXPECT_EQ(MicroValue("WIPVTimer", 4), 9U);
         EXPECT_EQ(MicroValue("WIPVTimer", 2), 0U);
         EXPECT_EQ(ReadVarFil("ZovMicro", "Pages1", "x"), QString());
       },
       {3, 18}},
      {2, [] { SetMicroValue("Counter34Setup", 0x21, 5); SetMicroValue("Counter12Setup", 0x12, 25); },
       [] { EXPECT_EQ(MicroValue("Counter34Setup", 5) + MicroValue("Counter12Setup", 25), 0U); }, {}},
      {3,
       [] {
         SetMicroValue("PumpAndWaterflush", 1, 3);
         SetMicroValue("ProductSpare506", 7, 5);
         SetMicroValue("Viscosity", 300, 14);
         SetMicroValue("PumpLogg", 1);
       },
       [] {
         EXPECT_EQ(MicroValue("PumpAndWaterflush", 3), 0U);
         EXPECT_EQ(MicroFlashImage.Byte(2, 511), 0);
         EXPECT_EQ(MicroValue("Viscosity", 14), 0U);
         EXPECT_EQ(MicroValue("PumpLogg"), 0U);
       },
       {}},
      {4, [] { SetMicroValue("HardwareVersion", 2); SetMicroValue("PreWaterPulses", 50); },
       [] { EXPECT_EQ(MicroValue("PreWaterPulses"), 5U); }, {}},
      {5, [] { SetMicroValue("PumpWaterTid", 17); SetMicroValue("InverterSignal", 14); },
       [] {
         EXPECT_EQ(MicroValue("PumpFlushTimer", 1), 17U);
         EXPECT_EQ(MicroValue("PumpFlushTimer", 14), 17U);
         EXPECT_EQ(MicroValue("InverterSignal"), 0U);
       },
       {2}},
      {6, [] { SetMicroValue("System1", 2); },
       [] {
         EXPECT_EQ(MicroValue("WaterPulsSec1"), 80U);
         EXPECT_EQ(MicroValue("WaterPulsTmeout"), 40U);
         EXPECT_EQ(MicroValue("PumpLogg"), 1U);
       },
       {0}},
      {7, [] { SetMicroValue("OptionBits", 1, 3); SetMicroValue("Reserved25", 9); },
       [] {
         EXPECT_EQ(MicroValue("OptionBits", 3), 0U);
         EXPECT_EQ(MicroValue("Reserved25"), 0U);
         EXPECT_EQ(MicroValue("VeryLowPumpcapacity"), 329U);
         EXPECT_EQ(ReadIni("Json", "Program", "MachineDayKiloHeading", ""),
                   QStringLiteral("100;200;300;400;500;600;700;800;900;1000;1100;1200;"));
       },
       {0}},
      {8, [] {}, [] { EXPECT_EQ(MicroValue("MaxRunTime", 30), 0xFFFFU); }, {50}},
      {9, [] { SetMicroValue("HardwareVersion", 2); SetMicroValue("DeCompressTim", 5); },
       [] {
         EXPECT_EQ(MicroValue("PumpInPosSpeed"), 255U);
         EXPECT_EQ(MicroValue("DeCompressTim"), 0U);
       },
       {0}},
  };
  // Update stays on for every step so each step's marks show.
  MicroUpdateEnabled = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    row.prepare();
    const auto first = steps[row.step - 1]();
    EXPECT_TRUE(first.ran);
    row.expect();
    EXPECT_EQ(Dirty(), row.marks);
    // The default makes a missing key fail: step 1 must leave PageUpdate1 false, every other step
    // must leave its key true.
    EXPECT_EQ(ReadVarFilBool("ZovMicro", "PageUpdate" + QString::number(row.step), row.step == 1), row.step != 1);
    // A second show leaves the image alone.
    MicroFlashImage.Clear();
    // After the image is cleared, a second call must report it did not run and page 0 must still
    // be all zero.
    EXPECT_FALSE(steps[row.step - 1]().ran);
    EXPECT_EQ(MicroFlashImage.ReadPage(0), TFlash::Page{});
  }
}

TEST_F(FlashPagesTest, FirstUpgradeStepReportsItsPagesOnlyWithUpdate) {
  WriteVarFil("ZovMicro", "PageUpdate1", "True");
  WriteVarFil("ZovMicro", "Pages1", "3;18;");
  // Without Update, step 1 reports no events and marks nothing.
  const auto result = PageUpdate1();
  EXPECT_TRUE(result.events.isEmpty());
  EXPECT_EQ(Dirty(), std::vector<int>{});
  // The keys are written again because the first call consumed them; with Update the events name
  // each listed page.
  WriteVarFil("ZovMicro", "PageUpdate1", "True");
  WriteVarFil("ZovMicro", "Pages1", "3;18;");
  MicroUpdateEnabled = true;
  EXPECT_EQ(PageUpdate1().events, (QStringList{"Update flash page :3", "Update flash page :18"}));
}

}  // namespace
