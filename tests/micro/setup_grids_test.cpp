/*
 * Checks the fillers that copy the flash image and settings into TMultiGrid sheets, and
 * StoreMicroGridCell, which writes a cell back. Tests set bytes or named values in
 * MicroFlashImage, call FillProductGrid, FillMachineGrid or FillRecipeHeadings, and read back
 * cells, row heights and column widths. A hidden row or column is one whose height or width is 0.
 * Each test starts from a cleared image and the standard temp directories. TearDown clears the
 * image and ConstructorAccess again, so no test sees another's data or rights.
 */
#include "micro/setup_grids.h"

#include <gtest/gtest.h>

#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

// Byte 1024, the start of page 2 at 512 bytes a page; every product-table offset below is counted
// from here.
constexpr int kPage2 = 2 * 512;

class SetupGridsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
    // Fifteen columns give column 0 plus products 1 to 14, the range the saving test walks.
    // Twenty-three rows give a heading row plus rows 1 to 22.
    products_.SetColCount(15);
    products_.SetRowCount(23);
    machines_.SetRowCount(12);
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    ConstructorAccess = false;
  }

  zov::test::TempTree tree_;
  TMultiGrid products_, machines_;
};

TEST_F(SetupGridsTest, ProductColumnReadsEveryCellFromItsOffset) {
  // Product 4 of a hand-made image: each byte offset of the table holds its own row number
  // times ten, each bit word has bit 3 set, the viscosity word 1234.
  const int n = 4;
  struct Byte {
    int row, offset;
  };
  // Byte fields hold one byte per product, at offset + n - 1. For row 2 that is 1024 + 182 + 3 =
  // 1209, holding 20. Row 12 is never written, and its expected cell is empty.
  for (const Byte b : {Byte{2, 182}, {3, 168}, {7, 201}, {9, 252}, {10, 266}, {11, 280}, {13, 308}, {14, 350},
                       {15, 364}, {16, 420}, {17, 464}, {18, 478}, {19, 492}, {21, 324}})
    WriteMicroNumber(kPage2 + b.offset + n - 1, 1, static_cast<std::uint32_t>(b.row * 10));
  // These 2-byte words hold one bit per product, bit n - 1, which is 8 here. They give the "1"
  // expected in rows 4, 5, 6, 8 and 20.
  for (const int word : {338, 196, 199, 243, 322}) WriteMicroNumber(kPage2 + word, 2, 1u << (n - 1));
  // Two bytes per product: 1024 + 392 + 6 = 1422 for product 4, read back as row 22.
  WriteMicroNumber(kPage2 + 392 + 2 * (n - 1), 2, 1234);
  // Names take 11 bytes per product, so product 4 starts 33 bytes into the page.
  WriteMicroTextAt(kPage2 + 11 * (n - 1), 11, QStringLiteral("Softener"));

  FillProductGrid(products_);

  const QStringList expected = {"Softener", "20", "30", "1", "1", "1", "70", "1", "90", "100", "110", "",
                                "130",      "140", "150", "160", "170", "180", "190", "1", "210", "1234"};
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(products_.Cells(n, row), expected[row - 1]) << "row " << row;
  // Column 3 reads bit 2 of the same word, which was never set.
  EXPECT_EQ(products_.Cells(3, 4), QStringLiteral("0"));  // the neighbour's bit is clear
}

TEST_F(SetupGridsTest, ProductRowsShowByRightsAndSettings) {
  struct Row {
    const char* name;
    std::function<void()> set;
    int row;
  };
  const std::vector<Row> rows = {
      {"constructor", [] { ConstructorAccess = true; }, 4},
      {"hardware 3", [] { SetMicroValue("HardwareVersion", 3); }, 5},
      {"hygiene product", [] { SetMicroValue("HygieneProduktNr", 2); }, 8},
      {"bubbles", [] { SetMicroValue("BoubleActive", 1); }, 10},
      {"system type 2", [] { SetMicroValue("System1", 2); }, 15},
  };
  FillProductGrid(products_);
  // With no rights and nothing set, each listed row and row 12 have height 0, while row 16 keeps
  // the default height.
  for (const Row& r : rows) EXPECT_EQ(products_.RowHeights(r.row), 0) << r.name;
  EXPECT_EQ(products_.RowHeights(12), 0);
  EXPECT_EQ(products_.RowHeights(16), products_.DefaultRowHeight());
  // All five settings are applied before the second fill, so this proves only that each row is
  // shown once every setting is on.
  for (const Row& r : rows) r.set();
  FillProductGrid(products_);
  for (const Row& r : rows) EXPECT_EQ(products_.RowHeights(r.row), products_.DefaultRowHeight()) << r.name;
  // Row 12 stays hidden even with every setting on.
  EXPECT_EQ(products_.RowHeights(12), 0);
}

TEST_F(SetupGridsTest, HiddenHygieneRowKeepsItsBitsAndSavingKeepsTheViscosityBit) {
  SetMicroValue("HighViscosity", 1, 4);
  SetMicroValue("HygineStop", 1, 2);
  // Row 8 is the hygiene row; HygieneProduktNr is unset, so it is hidden while its bit for product
  // 2 stays set in the image.
  FillProductGrid(products_);
  EXPECT_EQ(products_.Cells(4, 4), QStringLiteral("1"));
  EXPECT_EQ(products_.RowHeights(8), 0);
  const auto rows = MicroProductGridRows();
  // Every row of products 1 to 14 is written back from the grid, the hidden hygiene row included,
  // and both bits must survive.
  for (const MicroGridRow& row : rows)
    for (int n = 1; n <= 14; ++n) StoreMicroGridCell(row, n, products_.Cells(n, row.row));
  EXPECT_EQ(MicroValue("HighViscosity", 4), 1u);
  EXPECT_EQ(MicroValue("HygineStop", 2), 1u);
}

TEST_F(SetupGridsTest, StoredCellsAreHeldToTheField) {
  const MicroGridRow& weight = MicroProductGridRows()[1];
  const MicroGridRow& viscosity = MicroProductGridRows()[21];
  struct Row {
    const MicroGridRow* row;
    const char* text;
    std::uint32_t stored;
  };
  // Text above the field's range is clamped: 255 for a byte field, 65535 for a word field. Text
  // that is not a number, or is negative, stores 0. Surrounding spaces are ignored.
  for (const Row& r : {Row{&weight, "300", 255}, Row{&weight, "abc", 0}, Row{&weight, "-3", 0},
                       Row{&viscosity, "70000", 65535}, Row{&viscosity, " 812 ", 812}}) {
    // The call returns true even for "abc" and "-3".
    EXPECT_TRUE(StoreMicroGridCell(*r.row, 5, QString::fromLatin1(r.text)));
    EXPECT_EQ(MicroValue(r.row->field, 5), r.stored) << r.text;
  }
}

TEST_F(SetupGridsTest, MachineGridHasAColumnPerMachine) {
  SetMicroValue("MachineCount", 0);
  FillMachineGrid(machines_);
  // With no machines only the heading column remains.
  EXPECT_EQ(machines_.ColCount(), 1);

  SetMicroValue("MachineCount", 3);
  // Bits 0 and 2 set: machines 1 and 3 keep the default column width, and machine 2's column is
  // hidden.
  SetMicroValue("MultiVoltageCards", 0b101);
  SetMicroText("MachineName", QStringLiteral("Washer B"), 2);
  SetMicroValue("MaxKilo", 400, 2);
  SetMicroValue("Temp", 60, 2);
  // The day targets are one semicolon list indexed by machine, so machine 2 gets the second entry,
  // 250, in row 11.
  WriteIni("Json", "Program", "MachineDayTargetKilo", "100;250;75");
  FillMachineGrid(machines_);
  EXPECT_EQ(machines_.ColCount(), 4);
  EXPECT_EQ(machines_.Cells(2, 0), QStringLiteral("Machine:2"));
  EXPECT_EQ(machines_.ColWidths(1), machines_.DefaultColWidth());
  EXPECT_EQ(machines_.ColWidths(2), 0);
  EXPECT_EQ(machines_.ColWidths(3), machines_.DefaultColWidth());
  EXPECT_EQ(machines_.Cells(2, 1), QStringLiteral("Washer B"));
  EXPECT_EQ(machines_.Cells(2, 6), QStringLiteral("60"));
  EXPECT_EQ(machines_.Cells(2, 9), QStringLiteral("400"));
  EXPECT_EQ(machines_.Cells(2, 11), QStringLiteral("250"));
  EXPECT_EQ(machines_.RowHeights(2), 0);
}

TEST_F(SetupGridsTest, RecipeHeadingsNameTheProductOrMarkTheNumber) {
  TMultiGrid recipes;
  recipes.SetColCount(5);
  recipes.SetRowCount(4);
  SetMicroText("ProductName", QStringLiteral("Alkali"), 3);
  SetMicroValue("DosingColProdNo", 3, 0);
  SetMicroValue("DosingColProdNo", 0, 1);
  SetMicroValue("DosingColProdNo", 15, 2);
  FillRecipeHeadings(recipes);
  EXPECT_EQ(recipes.Cells(2, 0), QStringLiteral("Alkali"));
  EXPECT_EQ(recipes.Cells(3, 0), QStringLiteral("0:???"));
  EXPECT_EQ(recipes.Cells(4, 0), QStringLiteral("15:???"));
}

}  // namespace
