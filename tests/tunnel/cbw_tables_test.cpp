// The tunnel set-up table readers on real ini files.
#include "tunnel/cbw_tables.h"

#include "tests/core/clocked_tree.h"
#include "washer/setup_tables.h"

namespace {

using zov::test::ClockedTree;

// The fixture writes real CBWIO, CBWDosing and CBWSetup files for the readers below.
class CbwTablesTest : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // Row 1 fills every field, including comma pairs. Row 2 has 999, group 101 and a labelled
    // "4:Main", and row 3 has text, empty and paired text fields. Row 4 is absent, so the scan
    // stops before row 5.
    tree.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                   "[Tunnel1]\r\n"
                   // every field, pairs included
                   "1=10;5;3;150,20;1;2;1;1400;9;4;2;103;5;7,30;12;17;1,2;5,6;0;7;18;8;0;19;11,12;6;300;0;2;80,1;3;22;\r\n"
                   "2=999;0;0;150;0;0;0;0;0;0;0;101;4:Main;1;\r\n"
                   "3=x;;;a,b;0;0;0;0;0;0;0;2;300;\r\n"
                   "\r\n"
                   "5=1;\r\n"
                   "[Tunnel2]\r\n"
                   "1=0;\r\n");
    // The 0 in ColWidths is the width that leaves column 2 hidden in the cases below, and row 7
    // writes one amount with a comma and one with a dot.
    tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                   "[Tunnel1]\r\nProducts=4;5;6;\r\nColWidths=40;120;50;0;50;\r\n"
                   "7=Whites;2,5;2.5;1;\r\n");
    // Row 7 is a full program row with a labelled recipe, and row 8 has only a recipe and a kilo.
    tree.WriteFile(QStringLiteral("Data/CBWSetup.ini"),
                   "[Tunnel1]\r\n"
                   "7=07:Whites;40;600;85;0;1;40,120,30,3;0;0;55,90;1;A7;\r\n"
                   "8=8;35;\r\n");
  }
};

TEST_F(CbwTablesTest, TheIoRowReadsEveryFieldByMeaning) {
  CbwIoRow r;
  ASSERT_TRUE(ReadCbwIoRow(1, 1, r));
  // The fields are listed in file order, and the pair "150,20" gives overdosingLimit 150 and
  // minimumPulsePercent 20.
  const std::vector<int> got = {r.finalWater, r.finalAir, r.preWater, r.overdosingLimit, r.minimumPulsePercent,
                                r.errorDosingUnit, r.pulsesBeforeStart, r.flowType, r.pumpCapacity, r.spare,
                                r.delayToRun, r.moveType, r.groupField, r.module, r.sequence, r.syncPoint, r.input,
                                r.mcu, r.waterCounter, r.productCounter, r.pumpOutput, r.auxiliaryOutput, r.field19,
                                r.waterValve, r.airMcu, r.airOutput, r.field23, r.valveMcu, r.threeWayValve,
                                r.flushOutput, r.threeWayValveTime, r.averagePulses, r.kiloRule, r.logLevel,
                                r.efficiencyLimit, r.redosingAllowed, r.shortDosingCount, r.shortDosingLimit};
  EXPECT_EQ(got, (std::vector<int>{10, 5, 3, 150, 20, 1, 2, 1, 1400, 9, 4, 2, 103, 5, 7, 30, 12, 17, 1, 2, 5, 6, 0, 7,
                                   18, 8, 0, 19, 11, 12, 6, 300, 0, 2, 80, 1, 3, 22}));
}

// Each case holds a description, the read it makes and the number expected.
struct ReaderCase {
  const char* what;
  std::function<int()> read;
  int expected;
};

TEST_F(CbwTablesTest, ReaderRules) {
  // The helper ignores the reader's result, so a missing row yields a default CbwIoRow.
  auto io = [](int tunnel, int row) {
    CbwIoRow r;
    ReadCbwIoRow(tunnel, row, r);
    return r;
  };
  const std::vector<ReaderCase> cases = {
      {"field 12 = 103 is group 3", [&] { return io(1, 1).Group(); }, 3},
      {"101 is the same group as 1", [&] { return io(1, 2).Group(); }, 1},
      {"a width-0 column is not in use", [] { return CbwRowInUse(1, 2) ? 1 : 0; }, 0},
      {"a shown column is in use", [] { return CbwRowInUse(1, 3) ? 1 : 0; }, 1},
      {"no ColWidths entry: not in use", [] { return CbwRowInUse(2, 1) ? 1 : 0; }, 0},
      {"\"07:name\" is recipe 7", [] { return ReadCbwProgramRow(1, 7).recipe; }, 7},
      {"\"8\" is recipe 8", [] { return ReadCbwProgramRow(1, 8).recipe; }, 8},
      {"pH minimum", [] { return ReadCbwProgramRow(1, 7).phChecks[0].minimum; }, 40},
      {"pH maximum", [] { return ReadCbwProgramRow(1, 7).phChecks[0].maximum; }, 120},
      {"pH delay", [] { return ReadCbwProgramRow(1, 7).phChecks[0].delay; }, 30},
      {"pH errors", [] { return ReadCbwProgramRow(1, 7).phChecks[0].errors; }, 3},
      {"pH channel 4 of a shorter cell", [] { return ReadCbwProgramRow(1, 7).phChecks[3].minimum; }, 55},
      {"\"150\": a pair without b, a", [&] { return io(1, 2).overdosingLimit; }, 150},
      {"\"150\": a pair without b, b", [&] { return io(1, 2).minimumPulsePercent; }, 0},
      {"a label after ':'", [&] { return io(1, 2).module; }, 4},
      {"a missing CBWSetup row: recipe 0", [] { return ReadCbwProgramRow(1, 9).recipe; }, 0},
      {"a missing CBWSetup row: kilo 0", [] { return ReadCbwProgramRow(1, 9).kilo; }, 0},
      {"kilo of a program", [] { return ReadCbwProgramRow(1, 7).kilo; }, 40},
      {"hygiene time", [] { return ReadCbwProgramRow(1, 7).hygieneTime; }, 600},
      {"hygiene temperature", [] { return ReadCbwProgramRow(1, 7).hygieneTemperature; }, 85},
      {"hygiene check", [] { return ReadCbwProgramRow(1, 7).hygieneCheck; }, 1},
      {"energy recovery", [] { return ReadCbwProgramRow(1, 7).energyRecovery; }, 1},
      {"999 in field 1 stays as stored", [&] { return io(1, 2).finalWater; }, 999},
      {"a non-numeric field reads 0", [&] { return io(1, 3).finalWater; }, 0},
      {"a non-numeric pair reads 0", [&] { return io(1, 3).overdosingLimit; }, 0},
      {"a missing field reads 0", [&] { return io(1, 3).preWater; }, 0},
      {"an empty row reads as none", [] {
         CbwIoRow r;
         return ReadCbwIoRow(1, 4, r) ? 1 : 0;
       }, 0},
      {"the scan stops at the first empty row", [] { return static_cast<int>(ScanCbwIoRows(1).size()); }, 3},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
  EXPECT_EQ(ReadCbwProgramRow(1, 7).accumulationCode, QStringLiteral("A7"));
  EXPECT_EQ(ReadCbwProgramRow(1, 7).recipeText, QStringLiteral("07:Whites"));
}

TEST_F(CbwTablesTest, RecipeAmountsProductsAndNames) {
  // "2,5" and "2.5" are the same amount; a hidden column gives 0.
  const std::vector<RecipeRowEntry> row = ReadDosingRecipeRow(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), 7);
  ASSERT_EQ(row.size(), 3u);
  // "2,5" reads as 2.5, the same amount as "2.5".
  EXPECT_DOUBLE_EQ(row[0].amount, 2.5);
  EXPECT_DOUBLE_EQ(row[1].amount, 0);  // column 2 is hidden (width 0)
  EXPECT_EQ(row[0].product, 4);
  EXPECT_EQ(ReadCbwProducts(1), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(ReadCbwRecipeName(1, 7), QStringLiteral("Whites"));
  // The rewritten file lists 38 products, more than the reader keeps. It also shows every column,
  // so the second amount is now read as 2.5.
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                 "[Tunnel1]\r\nProducts=1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;\r\n"
                 "ColWidths=1;1;1;1;\r\n7=Whites;1;2.5;\r\n");
  EXPECT_EQ(ReadCbwProducts(1).size(), static_cast<std::size_t>(kMaxCbwProducts));
  EXPECT_DOUBLE_EQ(ReadDosingRecipeRow(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), 7)[1].amount, 2.5);
}

TEST_F(CbwTablesTest, SectionAndHelpNames) {
  EXPECT_EQ(TunnelSection(3), QStringLiteral("Tunnel3"));
  // The I/O and dosing files keep one help section per tunnel, while the setup file shares a
  // single "Help" section.
  EXPECT_EQ(CbwHelpSection(QLatin1String(kCbwIoFile), 2), QStringLiteral("Help2"));
  EXPECT_EQ(CbwHelpSection(QLatin1String(kCbwDosingFile), 2), QStringLiteral("Help2"));
  EXPECT_EQ(CbwHelpSection(QLatin1String(kCbwSetupFile), 2), QStringLiteral("Help"));
}

}  // namespace
