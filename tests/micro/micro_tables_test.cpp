// The work of the Micro screen's tabs on real grids and the real flash image: the recipe
// and program tables, the system setup rules, the product and machine tables and the charts.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>

#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/machine_product_tables.h"
#include "micro/micro_charts.h"
#include "micro/micro_shared.h"
#include "micro/recipe_tables.h"
#include "micro/setup_grids.h"
#include "micro/system_setup_tab.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::ImageBytes;

// Each test runs in its own temporary directory tree set up as the standard directories, so logs
// and ini files land there. The image and the forced time-dosing flag are reset both before and
// after each test.
class MicroTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
    MicroTimeDosingForced = false;
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    MicroTimeDosingForced = false;
  }
  zov::test::TempTree tree_;
};

// Column c of the recipe grid is product c-2. "12.34" in column 2 is stored as 123 tenths,
// dropping the hundredths, and reads back as "12.3". The comma in "2,5" is accepted as a decimal
// point.
TEST_F(MicroTablesTest, RecipeValueIsStoredInTenthsAndShownWithOneDecimal) {
  TMultiGrid grid;
  FillRecipeTable(grid);
  grid.SetCells(2, 0, QStringLiteral("Soap"));
  grid.SetCells(2, kMicroRecipeFirstRow, QStringLiteral("12.34"));
  grid.SetCells(3, kMicroRecipeFirstRow + 10, QStringLiteral("2,5"));
  grid.SetCells(1, kMicroRecipeFirstRow + 20, QStringLiteral("Towels"));
  const RecipeSaveResult result = StoreRecipeTable(grid);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(MicroRecipeValue(1, 0), 123);
  EXPECT_EQ(MicroRecipeValue(11, 1), 25);
  // Recipe 11 lies on the second row page, recipe 21's name on the second name page.
  EXPECT_EQ(result.changedPages, (QList<int>{4, 8, 9}));
  EXPECT_EQ(result.loggedCells, 2);  // renaming logs nothing
  TMultiGrid shown;
  FillRecipeTable(shown);
  EXPECT_EQ(shown.Cells(2, kMicroRecipeFirstRow), QStringLiteral("12.3"));
  EXPECT_EQ(shown.Cells(3, kMicroRecipeFirstRow + 10), QStringLiteral("2.5"));
  EXPECT_EQ(shown.Cells(1, kMicroRecipeFirstRow + 20), QStringLiteral("Towels"));

  QFile log(DosingSettingsLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("DateTime;Machine;User;Recipe;Row;Product;Col;From;To"));
  // The log line records the typed text "12.34" as the new value, not the stored tenths, with the
  // previous value 0 before it and an empty user and recipe field.
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";0;;;3;Soap;2;0;12.34;"))) << lines[1].toStdString();
  // A second Save of the same cells changes and logs nothing.
  const RecipeSaveResult again = StoreRecipeTable(shown);
  // The shown grid holds "12.3", which parses back to the same 123 tenths, so no page differs and
  // nothing is logged.
  EXPECT_TRUE(again.changedPages.isEmpty());
  EXPECT_EQ(again.loggedCells, 0);
}

// The "7" cell is valid, yet one text cell anywhere aborts the whole save. The image bytes stay
// equal and the settings log is never created, so checking finishes before anything is written.
TEST_F(MicroTablesTest, RecipeSaveWithATextCellWritesNothing) {
  TMultiGrid grid;
  FillRecipeTable(grid);
  grid.SetCells(2, kMicroRecipeFirstRow, QStringLiteral("7"));
  grid.SetCells(4, kMicroRecipeFirstRow + 3, QStringLiteral("abc"));
  const QByteArray before = ImageBytes();
  const RecipeSaveResult result = StoreRecipeTable(grid);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.badCell, QStringLiteral("Row 7 Col 4"));
  EXPECT_EQ(ImageBytes(), before);
  EXPECT_FALSE(QFile::exists(DosingSettingsLogPath()));
}

TEST_F(MicroTablesTest, DosingValueHeldAtMaxGrams) {
  struct Row {
    const char* cell;
    int maxGrams;
    const char* held;  // nullptr: the cell stays
  };
  // Values above the max are held to it and a value equal to it passes. Below zero becomes "0",
  // and a max of 0 sets no upper limit. "12:x" is still held to its max of 10.
  const Row rows[] = {{"60", 50, "50"}, {"50", 50, nullptr}, {"-3", 50, "0"}, {"900", 0, nullptr}, {"12:x", 10, "10"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cell);
    const auto check = CheckDosingValue(QLatin1String(row.cell), row.maxGrams);
    ASSERT_EQ(check.has_value(), row.held != nullptr);
    if (check) {
      EXPECT_EQ(check->text, QLatin1String(row.held));
    }
  }
  // The message prints the max with one decimal.
  EXPECT_EQ(CheckDosingValue(QStringLiteral("60"), 50)->message,
            QStringLiteral("Dosing Value above max :50.0\rMax value therfore inserted"));
}

TEST_F(MicroTablesTest, ProgramRowCellsMakeTheProgramWord) {
  struct Row {
    const char *kilo, *stop, *hyg;
    std::uint16_t word;
  };
  // Kilo 25 with stop and hygiene set gives 25 + 3072 = 3097, and kilo 0 or text gives 10. 5000 is
  // held to 1023, and hygiene "2" alone adds 2048. Empty stop and hygiene cells give the same word
  // as "1" in both.
  const Row rows[] = {{"25", "1", "1", 3097}, {"0", "0", "0", 10},   {"x", "0", "0", 10},
                      {"25", "", "", 3097},   {"5000", "0", "0", 1023}, {"25", "0", "2", 25 + 2048}};
  for (const Row& row : rows)
    EXPECT_EQ(ProgramWordOfCells(QLatin1String(row.kilo), QLatin1String(row.stop), QLatin1String(row.hyg)), row.word)
        << row.kilo << ' ' << row.stop << ' ' << row.hyg;
  QString held;
  // Water per kilo above 255 is held to 255, and the held text is handed back through the pointer.
  // 0 becomes 11.
  EXPECT_EQ(WaterPerKiloOfCell(QStringLiteral("300"), &held), 255);
  EXPECT_EQ(held, QStringLiteral("255"));
  EXPECT_EQ(WaterPerKiloOfCell(QStringLiteral("0")), 11);
  EXPECT_EQ(WaterPerKiloOfCell(QStringLiteral("40")), 40);
}

TEST_F(MicroTablesTest, ProgramTableRoundTripsThroughPageOfTheWasher) {
  TMultiGrid grid;
  // Washer 3's program table; ProgramRecipe takes the number before the semicolon in "7;Towels".
  FillProgramTable(grid, 3, 5);
  grid.SetCells(1, 2, QStringLiteral("7;Towels"));
  grid.SetCells(2, 2, QStringLiteral("25"));
  grid.SetCells(3, 2, QStringLiteral("300"));
  grid.SetCells(4, 2, QStringLiteral("1"));
  grid.SetCells(5, 2, QStringLiteral("1"));
  StoreProgramTable(grid, 3);
  // StoreProgramTable writes the held "255" back into the water cell as well as storing 255 in the
  // image.
  EXPECT_EQ(grid.Cells(3, 2), QStringLiteral("255"));
  EXPECT_EQ(MicroValue("ProgramRecipe", 3, 2), 7U);
  EXPECT_EQ(MicroValue("ProgramKiloWord", 3, 2), 3097U);
  EXPECT_EQ(MicroFlashImage.Byte(20, 301 + 1), 255);
  EXPECT_EQ(MicroValue("ProgramKiloWord", 2, 2), 0U);  // another washer's page untouched
}

TEST_F(MicroTablesTest, SystemSetupRules) {
  EXPECT_EQ(PrePumpPulses(10, 25, 5), 125);
  // A zero third argument yields no pulse count at all.
  EXPECT_FALSE(PrePumpPulses(10, 25, 0));
  // The speed byte scales 255 to 50.0 Hz: 100 × 50 / 255 = 19.6.
  EXPECT_EQ(SpeedHzText(255), QStringLiteral("50.0Hz"));
  EXPECT_EQ(SpeedHzText(100), QStringLiteral("19.6Hz"));
  EXPECT_EQ(SystemTypeOfItem(1), 2);
  EXPECT_EQ(SystemItemOfType(4), 3);
  // Type 9 has no item in the list.
  EXPECT_FALSE(SystemItemOfType(9));
}

TEST_F(MicroTablesTest, SystemNumberAboveSixteenBitsIsRefusedLikeText) {
  // A system number must be a non-negative number that fits in sixteen bits. 70000 and -1 are
  // refused the same way as text.
  EXPECT_EQ(ParseSystemNumber(QStringLiteral("4464")), 4464);
  EXPECT_FALSE(ParseSystemNumber(QStringLiteral("70000")));
  EXPECT_FALSE(ParseSystemNumber(QStringLiteral("abc")));
  EXPECT_FALSE(ParseSystemNumber(QStringLiteral("-1")));
  // Storing the system number also writes it as the FTP user name in the settings.
  StoreSystemNumber(4464);
  EXPECT_EQ(MicroValue("SystemNumber"), 4464U);
  EXPECT_EQ(ReadVarFil("ftp", "FtpUserName", ""), QStringLiteral("4464"));
  EXPECT_EQ(FallbackSystemNumber(), 0);  // "systemnumber", the default
  WriteVarFil("Program", "System", "812");
  EXPECT_EQ(FallbackSystemNumber(), 812);
}

TEST_F(MicroTablesTest, MaxTimesAreComparedAsNumbers) {
  struct Row {
    const char* cell;
    std::uint32_t stored;
  };
  // Every entry starts from 77, so a refused cell shows up as an unchanged value.
  for (int o = 1; o <= 5; ++o) SetMicroValue("MaxRunTime", 77, o);
  // "*" stores 0xFFFF and shows back as "*". "0" and text leave the old 77, while "9" and "10" are
  // stored as they are.
  const Row rows[] = {{"*", 0xFFFF}, {"9", 9}, {"10", 10}, {"0", 77}, {"abc", 77}};
  QStringList cells;
  for (const Row& row : rows) cells << QLatin1String(row.cell);
  StoreMaxTimes(cells);
  for (int o = 1; o <= 5; ++o) EXPECT_EQ(MicroValue("MaxRunTime", o), rows[o - 1].stored) << rows[o - 1].cell;
  EXPECT_EQ(MaxTimeCellText(1), QStringLiteral("*"));
  EXPECT_EQ(MaxTimeCellText(2), QStringLiteral("9"));
}

TEST_F(MicroTablesTest, TimeDosingAndBackRestoresTheTimeouts) {
  SetMicroValue("TimeoutPercent", 135, 1);
  // Product 2 starts at 100 and comes back from volume dosing as 150. Product 1's 135 and the
  // water pulse timeout 33 are restored exactly.
  SetMicroValue("TimeoutPercent", 100, 2);
  SetMicroValue("WaterPulsTmeout", 33);
  // Time dosing forces TimeoutPercent to 100, WaterPulsTmeout to 10 and TimeOutCounter to "4", and
  // sets the forced flag.
  SwitchMicroToTimeDosing();
  EXPECT_TRUE(TimeDosingOn());
  EXPECT_TRUE(MicroTimeDosingForced.load());
  EXPECT_EQ(MicroValue("TimeoutPercent", 1), 100U);
  EXPECT_EQ(MicroValue("WaterPulsTmeout"), 10U);
  EXPECT_EQ(ReadVarFil("ZovMicro", "TimeOutCounter", ""), QStringLiteral("4"));
  SwitchMicroToVolumeDosing();
  EXPECT_FALSE(TimeDosingOn());
  EXPECT_EQ(MicroValue("TimeoutPercent", 1), 135U);
  EXPECT_EQ(MicroValue("TimeoutPercent", 2), 150U);
  EXPECT_EQ(MicroValue("WaterPulsTmeout"), 33U);
  EXPECT_EQ(ReadVarFil("ZovMicro", "TimeOutCounter", ""), QStringLiteral("0"));
  // Each switch appends an ON or OFF line to this year's silent mode log.
  const QByteArray log = tree_.ReadFile(QStringLiteral("Error/silent_mode%1.txt").arg(QDate::currentDate().year()));
  EXPECT_TRUE(log.contains(";ON")) << log.toStdString();
  EXPECT_TRUE(log.contains(";OFF"));
}

TEST_F(MicroTablesTest, PumpSpeedLogGetsItsHeaderOnce) {
  // Two appends leave one header and two data lines; the user field at the end is empty.
  ASSERT_TRUE(AppendPumpSpeedLine(120, 100));
  ASSERT_TRUE(AppendPumpSpeedLine(100, 90));
  const QStringList lines = QString::fromLocal8Bit(tree_.ReadFile(QStringLiteral("Error/PumpSpeed.txt"))).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("DateTime;OldASpeed;NewASpeed;User"));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral(";100;90;")));
}

TEST_F(MicroTablesTest, ProductWeightAndTimeoutAreHeld) {
  TMultiGrid grid;
  grid.SetColCount(15);
  grid.SetRowCount(23);
  // Every sensitivity cell in row 11 gets a number, because a text cell there refuses the whole
  // save.
  for (int p = 1; p <= 14; ++p) grid.SetCells(p, 11, QStringLiteral("5"));
  // A weight of 250 is held to 100 and a timeout of 300 to 255, and both held values are written
  // back to the grid.
  grid.SetCells(1, 2, QStringLiteral("250"));
  grid.SetCells(1, 3, QStringLiteral("300"));
  grid.SetCells(2, 4, QStringLiteral("1"));
  grid.SetCells(3, 4, QStringLiteral("yes"));
  ASSERT_FALSE(StoreProductTable(grid).badCell);
  EXPECT_EQ(MicroValue("ProductWeight", 1), 100U);
  EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("100"));
  EXPECT_EQ(MicroValue("TimeoutPercent", 1), 255U);
  EXPECT_EQ(grid.Cells(1, 3), QStringLiteral("255"));
  EXPECT_EQ(MicroValue("HighViscosity", 2), 1U);
  EXPECT_EQ(MicroValue("HighViscosity", 3), 0U);  // only "1" sets the bit
  EXPECT_EQ(MicroValue("LowLevelInput", 4), 4U);   // no number: the product's own number
}

TEST_F(MicroTablesTest, ProductSaveWithATextSensitivityWritesNothing) {
  TMultiGrid grid;
  grid.SetColCount(15);
  grid.SetRowCount(23);
  grid.SetCells(1, 2, QStringLiteral("250"));
  for (int p = 1; p <= 14; ++p) grid.SetCells(p, 11, QStringLiteral("5"));
  // Column 6's "x" refuses the save even though column 1's weight was valid. The bad cell is named
  // row first, then column.
  grid.SetCells(6, 11, QStringLiteral("x"));
  const QByteArray before = ImageBytes();
  EXPECT_EQ(StoreProductTable(grid).badCell, QStringLiteral("Row 11 Col 6"));
  EXPECT_EQ(ImageBytes(), before);
}

TEST_F(MicroTablesTest, RoutingValveRefusalsNameTheReason) {
  // Outputs 9, 8 and 12 are taken by the pump, the inverter and the audible alarm. Output 4 is
  // refused as too low, while 6 passes.
  SetMicroValue("PumpOutPutSpin", 9);
  SetMicroValue("InverterSpin1", 8);
  SetMicroValue("AudibleAlarmOutPutSpin", 12);
  struct Row {
    int output;
    const char* ending;
  };
  const Row rows[] = {{4, "To low value"}, {9, "Pump Output"}, {8, "Inverter Output"}, {12, "Audible alarm Output"}};
  for (const Row& row : rows) {
    const auto refusal = RoutingValveRefusal(2, row.output);
    ASSERT_TRUE(refusal) << row.output;
    EXPECT_TRUE(refusal->endsWith(QLatin1String(row.ending))) << refusal->toStdString();
    EXPECT_TRUE(refusal->startsWith(QStringLiteral("Machine :2\r\r")));
  }
  EXPECT_FALSE(RoutingValveRefusal(2, 6));
}

TEST_F(MicroTablesTest, MachineSaveKeepsAnIllegalValveAndMarksPage48ByChange) {
  SetMicroValue("MachineCount", 2);
  SetMicroValue("MultiVoltageCards", 0b11);
  SetMicroValue("MachineOutPutNo", 6, 1);
  SetMicroValue("MachineOutPutNo", 7, 2);
  SetMicroValue("PumpOutPutSpin", 9);
  TMultiGrid grid;
  grid.SetRowCount(12);
  grid.SetColCount(3);
  FillMachineGrid(grid);
  // Output 9 collides with the pump output, so the save reports one refusal and keeps machine 1's
  // output at 6. With no other change, page48Changed stays false.
  grid.SetCells(1, 5, QStringLiteral("9"));
  MachineSaveResult result = StoreMachineTable(grid);
  EXPECT_EQ(result.refusals.size(), 1);
  EXPECT_EQ(MicroValue("MachineOutPutNo", 1), 6U);
  EXPECT_FALSE(result.page48Changed);
  // Changing machine 2's minimum kilo, at row 8 of column 2, is what sets page48Changed.
  grid.SetCells(2, 8, QStringLiteral("12"));
  result = StoreMachineTable(grid);
  EXPECT_TRUE(result.page48Changed);
  EXPECT_EQ(MicroValue("MinKilo", 2), 12U);
}

TEST_F(MicroTablesTest, ViscousProductGetsItsFirstCapacityColumnsRecalculated) {
  TMultiGrid grid;
  SetUpCapacityChart(grid);
  // Only product 1, at viscosity 240, has its first columns recalculated from the 1200 capacity.
  // Product 2, at 150, keeps its 0.
  SetMicroValue("Viscosity", 240, 1);
  SetMicroValue("Viscosity", 150, 2);
  for (int row : {1, 2}) {
    grid.SetRowHeights(row, 20);
    for (int c = 1; c <= 36; ++c) grid.SetCells(c, row, QStringLiteral("0"));
    grid.SetCells(kCapPCapCol, row, QStringLiteral("1200"));
  }
  RecalcCapacity(grid);
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("10"));
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("15"));
  EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("0"));
}

TEST_F(MicroTablesTest, NegativeCapacityBecomesTwentyHighAndOneLow) {
  TMultiGrid high, low;
  SetUpCapacityChart(high);
  SetUpCapacityChart(low);
  for (TMultiGrid* grid : {&high, &low})
    for (int p = 1; p <= 14; ++p) {
      // Only row 3 is visible; every other row has height 0 and its bytes are left alone by the
      // save.
      grid->SetRowHeights(p, p == 3 ? 20 : 0);
      for (int c = 1; c <= 36; ++c) grid->SetCells(c, p, QStringLiteral("4"));
    }
  // Negative seconds are replaced by 20 in the high chart and 1 in the low chart, and the high
  // grid cell is rewritten. Only the low note names the line.
  high.SetCells(7, 3, QStringLiteral("-2"));
  low.SetCells(8, 3, QStringLiteral("-5"));
  const CapacitySaveResult result = StoreCapacityCharts(high, low, true);
  ASSERT_FALSE(result.badCell);
  EXPECT_EQ(MicroValue("HighCapacityChart", 3, 7), 20U);
  EXPECT_EQ(MicroValue("LowCapacityChart", 3, 8), 1U);
  EXPECT_EQ(high.Cells(7, 3), QStringLiteral("20"));
  EXPECT_EQ(result.notes, (QStringList{"High speed. Negative value found in sec :7",
                                       "Low speed. Negative value found in sec :8 Line :3"}));
  EXPECT_EQ(MicroValue("HighCapacityChart", 4, 1), 0U);  // hidden rows keep their bytes
}

TEST_F(MicroTablesTest, ChartSaveWithADecimalCellWritesNothing) {
  TMultiGrid high, low;
  SetUpCountChart(high);
  SetUpCountChart(low);
  for (TMultiGrid* grid : {&high, &low})
    for (int p = 1; p <= 14; ++p)
      for (int c = 1; c <= 36; ++c) grid->SetCells(c, p, QStringLiteral("3"));
  // "1,5" is refused in a count chart even though recipe cells accept a comma. The error names the
  // low chart, then row, then column, and nothing is stored from either chart.
  low.SetCells(12, 5, QStringLiteral("1,5"));
  const QByteArray before = ImageBytes();
  EXPECT_EQ(StoreCountCharts(high, low, false), QStringLiteral("Low Row 5 Col 12"));
  EXPECT_EQ(ImageBytes(), before);
  low.SetCells(12, 5, QStringLiteral("1"));
  // A save that succeeds returns no error text.
  EXPECT_FALSE(StoreCountCharts(high, low, false));
  EXPECT_EQ(MicroValue("LowFlowChart", 5, 12), 1U);
}

TEST_F(MicroTablesTest, TwentySecondCalibrationRepeatsTheLastFiveSeconds) {
  // Each second of row 2 in the stored high calibration chart holds its own number, 1 to 36, so
  // each shown cell reveals which second it came from.
  for (int s = 1; s <= 36; ++s) SetMicroValue("HighCalibrationChart", static_cast<std::uint32_t>(s), 2, s);
  TMultiGrid high, low;
  SetUpCountChart(high);
  SetUpCountChart(low);
  FillCountCharts(high, low, true);
  // In the twenty-second layout, columns 21 to 35 repeat seconds 16 to 20 in turns of five: 21, 26
  // and 31 show 16, while 25, 30 and 35 show 20. Column 36 shows 20. The normal layout shows each
  // column's own second.
  for (int c : {25, 30, 35, 36}) EXPECT_EQ(high.Cells(c, 2), QStringLiteral("20")) << c;
  for (int c : {21, 26, 31}) EXPECT_EQ(high.Cells(c, 2), QStringLiteral("16")) << c;
  EXPECT_EQ(high.Cells(20, 2), QStringLiteral("20"));
  FillCountCharts(high, low, false);
  EXPECT_EQ(high.Cells(36, 2), QStringLiteral("36"));
}

TEST_F(MicroTablesTest, ChartAverageOverTheClickedColumns) {
  TMultiGrid grid;
  SetUpCountChart(grid);
  for (int c = 1; c <= 36; ++c) grid.SetCells(c, 1, QString::number(c));
  // The average runs from the given column to column 36. From column 30 it is (30+…+36)/7 = 231/7
  // = 33, and from 36 it is just 36.
  EXPECT_EQ(ChartAverage(grid, 1, 36), 36);
  EXPECT_EQ(ChartAverage(grid, 1, 30), 33);  // seven columns 30..36
}

TEST_F(MicroTablesTest, SaveChartRefusesALowAverageAndCopiesTheRest) {
  TMultiGrid high, low;
  SetUpCountChart(high);
  SetUpCountChart(low);
  for (int p = 1; p <= 14; ++p) {
    // Row 1 holds 1 per second and row 2 holds 9. Only those two high rows are visible, and all
    // low rows are hidden.
    high.SetRowHeights(p, p <= 2 ? 20 : 0);
    low.SetRowHeights(p, 0);
    for (int c = 1; c <= 36; ++c) high.SetCells(c, p, QString::number(p == 1 ? 1 : 9));
  }
  const ChartApproval approval = ApproveCountCharts(high, low, false, 2);
  // Row 1's low average gives the one warning and is not copied, so its byte stays 0, while row 2
  // is copied.
  EXPECT_EQ(approval.copied, 1);
  ASSERT_EQ(approval.warnings.size(), 1);
  EXPECT_TRUE(approval.warnings[0].startsWith(QStringLiteral("Error in Col Awr\r")));
  EXPECT_EQ(MicroValue("HighFlowChart", 2, 36), 9U);
  EXPECT_EQ(MicroValue("HighFlowChart", 1, 36), 0U);
  for (int p = 1; p <= 14; ++p) high.SetRowHeights(p, 0);
  // With no visible row in either chart, the result reports noneSelected.
  EXPECT_TRUE(ApproveCountCharts(high, low, false, 2).noneSelected);
}

TEST_F(MicroTablesTest, StoredCalibrationFillsBothChartRows) {
  QStringList fields;
  for (int i = 1; i <= 72; ++i) fields << QString::number(i <= 36 ? 2 : 7);
  WriteIni("calibratedata", "Micro", "1", "Soap 12;3;2026");
  // The list comes back sorted by name, Acid before Soap, regardless of the key order in the
  // section.
  WriteIni("calibratedata", "Micro", "2", "Acid 4;5;2026");
  // The chart line has 72 fields: the first 36 fill the count row and the rest fill the capacity
  // row.
  WriteIni("calibratedata", "Chart_MicroHigh", "Soap 12", fields.join(';') + ';');
  EXPECT_EQ(StoredCalibrations(false), (QStringList{"Acid 4;5;2026", "Soap 12;3;2026"}));
  EXPECT_TRUE(StoredCalibrations(true).isEmpty());
  // The stored entry's second field is 3, so asking with 3 raises no question while 5 does.
  EXPECT_FALSE(CalibrationValveQuestion("Soap 12;3;2026", 3));
  const auto question = CalibrationValveQuestion("Soap 12;3;2026", 5);
  ASSERT_TRUE(question);
  EXPECT_TRUE(question->startsWith(QStringLiteral("Productvalve mistake.3\r\rSeleced product is calibrated for Productvalve :5")));
  TMultiGrid count, capacity;
  SetUpCountChart(count);
  SetUpCapacityChart(capacity);
  ASSERT_TRUE(TakeStoredCalibration(count, capacity, 3, "Soap 12;3;2026", true, false));
  EXPECT_EQ(count.Cells(36, 3), QStringLiteral("2"));
  // The count total is the sum of 36 twos, which is 72.
  EXPECT_EQ(count.Cells(kCountTotalCol, 3), QStringLiteral("72"));
  EXPECT_EQ(capacity.Cells(1, 3), QStringLiteral("7"));
  EXPECT_FALSE(TakeStoredCalibration(count, capacity, 3, "Acid 4;5;2026", true, false));  // no chart stored
  // Row 0 is refused.
  EXPECT_FALSE(TakeStoredCalibration(count, capacity, 0, "Soap 12;3;2026", true, false));
}

TEST_F(MicroTablesTest, CopyCapSpreadsColumnOneAndStepsOn) {
  TMultiGrid count, capacity;
  SetUpCountChart(count);
  SetUpCapacityChart(capacity);
  capacity.SetCells(1, 14, QStringLiteral("6"));
  count.SetCells(1, 14, QStringLiteral("3"));
  // The capacity row's column 1 is spread over all 36 columns, and the count row's too when one is
  // given. The return is the next row, wrapping from 14 back to 1, so row 2 gives 3.
  EXPECT_EQ(CopyCapacityRow(capacity, &count, 14), 1);
  EXPECT_EQ(capacity.Cells(36, 14), QStringLiteral("6"));
  EXPECT_EQ(capacity.Cells(kCapPCapCol, 14), QStringLiteral("360"));
  EXPECT_EQ(count.Cells(20, 14), QStringLiteral("3"));
  EXPECT_EQ(CopyCapacityRow(capacity, nullptr, 2), 3);
}

TEST_F(MicroTablesTest, StartProjectDefaultsOnlyForTheStartProject) {
  SetMicroText("RecipeName", QStringLiteral("Old"), 1);
  SetMicroValue("RecipeValue", 55, 1, 2);
  TMultiGrid recipes, programs;
  FillRecipeTable(recipes);
  FillProgramTable(programs, 1, 5);
  EXPECT_FALSE(ApplyMicroStartProjectDefaults(recipes, programs, 1));  // "MicroData.Rec"
  EXPECT_EQ(MicroRecipeName(1), QStringLiteral("Old"));
  // The defaults apply only when the project file setting is "macro_start.rec".
  WriteVarFil("ZovMicro", "ProjectFile", "macro_start.rec");
  ASSERT_TRUE(ApplyMicroStartProjectDefaults(recipes, programs, 1));
  EXPECT_EQ(MicroRecipeName(1), QString());
  EXPECT_EQ(MicroRecipeValue(1, 2), 0);
  EXPECT_EQ(recipes.Cells(4, kMicroRecipeFirstRow), QStringLiteral("0"));
  // The defaults empty names and values and set each program cell to "1;" with kilo word 10, the
  // word of a zero kilo cell. They also mark page 43 dirty.
  EXPECT_EQ(programs.Cells(1, 1), QStringLiteral("1;"));
  EXPECT_EQ(MicroValue("ProgramKiloWord", 1, 1), 10U);
  EXPECT_EQ(MicroValue("DosingColProdNo", 1), 1U);
  EXPECT_TRUE(MicroPageDirty[43].load());
  // TearDown does not clear page flags, so the test clears the mark it left.
  ClearMicroPageDirty();
}

TEST_F(MicroTablesTest, MachineDosingFileFollowsTheTable) {
  TMultiGrid grid;
  FillRecipeTable(grid);
  grid.SetCells(1, kMicroRecipeFirstRow + 1, QStringLiteral("Towels"));
  grid.SetCells(2, kMicroRecipeFirstRow + 1, QStringLiteral("12.5"));
  grid.SetCells(2, 3, QStringLiteral("4"));
  WriteMachineDosingFile(grid, 5);
  // The recipe row after the first becomes key "2". A five-row table writes no key "6".
  EXPECT_EQ(ReadIni("MachineDosing", "MachineDosing", "2", "").left(12), QStringLiteral("Towels;12.5;"));
  // The cell at column 2, row 3 starts the Products line.
  EXPECT_TRUE(ReadIni("MachineDosing", "MachineDosing", "Products", "").startsWith(QStringLiteral("4;")));
  EXPECT_EQ(ReadIni("MachineDosing", "MachineDosing", "6", "x"), QStringLiteral("x"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "DosingRows", ""), QStringLiteral("5"));
  // ColWidths has 26 semicolon-ended fields, one per grid column from 0 to 25.
  EXPECT_EQ(ReadIni("MachineDosing", "Heading", "ColWidths", "").count(';'), 26);
}

TEST_F(MicroTablesTest, RecipeColumnSaveRebuildsTheVisibleMask) {
  TMultiGrid grid;
  FillRecipeTable(grid);
  // All 26 columns start visible with width 30, and every mask entry is set.
  for (int c = 0; c <= 25; ++c) grid.SetColWidths(c, 30);
  for (int i = 0; i <= 21; ++i) SetMicroValue("VisibleColumns", 1, i);
  // Hiding column 6 clears mask entry 4, since column c is entry c-2. DosingColWidth, however, is
  // indexed by the grid column itself.
  grid.SetColWidths(6, 0);
  // Row 2 holds the max grams, where the text "x" stores 0. Row 1 holds the column group, here 130
  // for entry 1.
  grid.SetCells(6, 2, QStringLiteral("x"));
  grid.SetCells(3, 1, QStringLiteral("130"));
  StoreRecipeColumns(grid, true);
  EXPECT_EQ(MicroValue("VisibleColumns", 4), 0U);
  EXPECT_EQ(MicroValue("VisibleColumns", 3), 1U);
  EXPECT_EQ(MicroValue("DosingMaxGram", 4), 0U);  // no number stores 0
  EXPECT_EQ(MicroValue("DosingColGroup", 1), 130U);
  EXPECT_EQ(MicroValue("DosingColWidth", 6), 0U);
}

TEST_F(MicroTablesTest, ViscosityProfiles) {
  // Viscosity 1 to 10 gives profile 1, 11 to 100 gives 2, and 101 to 200 gives 3. Above 200, or 0,
  // gives 4.
  const std::pair<int, int> rows[] = {{0, 4}, {1, 1}, {10, 1}, {11, 2}, {100, 2}, {101, 3}, {200, 3}, {201, 4}};
  for (const auto& [viscosity, profile] : rows) EXPECT_EQ(ViscosityProfile(viscosity), profile) << viscosity;
}

}  // namespace
