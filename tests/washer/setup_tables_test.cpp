// The washer set-up table readers and the product look-ups on real ini files.
#include "washer/setup_tables.h"

#include "shell/thread_table.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/qt_print.h"
#include "washer/dosing_lookups.h"

namespace {

using zov::test::ClockedTree;

// Fixture over the clocked test tree: each test writes ini text into the tree's Data folder, and
// the readers then read exactly those files.
class SetupTablesTest : public ClockedTree {
 protected:
  void Write(const char* file, const QByteArray& text) {
    tree.WriteFile(QStringLiteral("Data/") + QLatin1String(file), text);
  }
};

// Each ';' entry is one field position, and a ',' splits it into paired fields. Traced: entry 11
// "1,2" gives waterCounter 1 and productCounter 2, entry 12 "5,0" gives the pump and auxiliary
// outputs, and entry 20 "50,0" gives efficiencyLimit 50 and redosingAllowed 0. Entry 25 "1000" is
// the first capacity; the other capacities and all averagePulses are absent, so they read 0.
TEST_F(SetupTablesTest, GoldenIORowDecodesFieldByField) {
  Write("MachineIO.ini",
        "[Extractor2]\r\n3=1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;0;0;0;0;1000;\r\n");
  const WasherIORow r = ReadWasherIORow(2, 3);
  EXPECT_EQ(r.finalWater, 1);
  EXPECT_EQ(r.FinalWaterSeconds(), 1);
  EXPECT_EQ(r.finalAir, 0);
  EXPECT_EQ(r.preWater, 2);
  EXPECT_EQ(r.timeLimitPercent, 150);
  EXPECT_EQ(r.minimumPulsePercent, 0);
  EXPECT_EQ(r.errorDosingUnit, 0);
  EXPECT_EQ(r.minimumWaterPulses, 0);
  EXPECT_EQ(r.flowType, 1);
  EXPECT_EQ(r.productValve, 0);
  EXPECT_EQ(r.field9, 0);
  EXPECT_EQ(r.dosingGroup, 1);
  EXPECT_EQ(r.waterCounter, 1);
  EXPECT_EQ(r.productCounter, 2);
  EXPECT_EQ(r.pumpOutput, 5);
  EXPECT_EQ(r.auxiliaryOutput, 0);
  EXPECT_EQ(r.dosingValve, 0);
  EXPECT_EQ(r.dosingValveMcu, 0);
  EXPECT_EQ(r.waterValve, 6);
  EXPECT_EQ(r.alternateWaterValve, 0);
  EXPECT_EQ(r.airValve, 0);
  EXPECT_EQ(r.mcu, 1);
  EXPECT_EQ(r.field19, 0);
  EXPECT_EQ(r.efficiencyLimit, 50);
  EXPECT_EQ(r.redosingAllowed, 0);
  EXPECT_EQ(r.timeoutCount, 0);
  EXPECT_EQ(r.dosingErrorLimit, 0);
  EXPECT_EQ(r.stopRelayRelease, 0);
  EXPECT_EQ(r.capacity, (std::array<std::uint16_t, 3>{1000, 0, 0}));
  EXPECT_EQ(r.averagePulses, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(r.analogOutput, 0);
  // A missing row reads as zeros: dosing group 0 matches no step.
  const WasherIORow none = ReadWasherIORow(2, 4);
  // A missing row has final water 0, which FinalWaterSeconds turns into 11 s, the same as row 1 of
  // IORowFieldRules.
  EXPECT_EQ(none.dosingGroup, 0);
  EXPECT_EQ(none.FinalWaterSeconds(), 11);
}

TEST_F(SetupTablesTest, IORowFieldRules) {
  Write("MachineIO.ini",
        "[Extractor1]\r\n"
        "1=0;\r\n"                                  // final water 0 -> 11 s
        "2=15;0;0;0;0;20;\r\n"                      // 15 with field 6 = 20 -> 5 s
        "3=15;\r\n"                                 // 15 without water pulses stays
        "4=7:label;x;-3;80,;0;0;0;0;0;0;3,:b;\r\n"  // a label, no number, '-', missing b
        "5=0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1400;30;900;20;300;10;0;0;2;120,500;60,100;\r\n");
  EXPECT_EQ(ReadWasherIORow(1, 1).FinalWaterSeconds(), 11);
  EXPECT_EQ(ReadWasherIORow(1, 2).FinalWaterSeconds(), 5);
  EXPECT_EQ(ReadWasherIORow(1, 3).FinalWaterSeconds(), 15);
  // Row 4 traced: "7:label" gives 7 and "x" gives 0. "80," gives 80 with an empty second part read
  // as 0. Entry 11 "3,:b" gives waterCounter 3 and productCounter 0.
  const WasherIORow odd = ReadWasherIORow(1, 4);
  EXPECT_EQ(odd.finalWater, 7);
  EXPECT_EQ(odd.finalAir, 0);
  EXPECT_EQ(odd.preWater, -3);
  EXPECT_EQ(odd.timeLimitPercent, 80);
  EXPECT_EQ(odd.minimumPulsePercent, 0);
  EXPECT_EQ(odd.waterCounter, 3);
  EXPECT_EQ(odd.productCounter, 0);
  // Row 5 has 24 zeros, so the speed block starts at field 25. Fields 25..30 alternate capacity
  // and average pulses (1400/30, 900/20, 300/10), field 33 is the analog output, and fields 34 and
  // 35 each give one speedValue,speedLargestDose pair.
  const WasherIORow speeds = ReadWasherIORow(1, 5);
  EXPECT_EQ(speeds.capacity, (std::array<std::uint16_t, 3>{1400, 900, 300}));
  EXPECT_EQ(speeds.averagePulses, (std::array<int, 3>{30, 20, 10}));
  EXPECT_EQ(speeds.analogOutput, 2);
  EXPECT_EQ(speeds.speedValue, (std::array<std::uint8_t, 2>{120, 60}));
  EXPECT_EQ(speeds.speedLargestDose, (std::array<std::uint16_t, 2>{500, 100}));
}

// Washer 1 with columns 1..5: group 2 on columns 1, 3 and 5 (para groups 4, 6, 7),
// column 3 hidden in MachineDosing, column 5 hidden in MachineDosing1.
const QByteArray kParaIO =
    "[Extractor1]\r\n"
    "1=0;0;0;0;0;0;0;0;0;2;0;0;0;0;0;0;0;4;\r\n"
    "2=0;0;0;0;0;0;0;0;0;1;0;0;0;0;0;0;0;9;\r\n"
    "3=0;0;0;0;0;0;0;0;0;2;0;0;0;0;0;0;0;6;\r\n"
    "4=0;0;0;0;0;0;0;0;0;3;0;0;0;0;0;0;0;0;\r\n"
    "5=0;0;0;0;0;0;0;0;0;2;0;0;0;0;0;0;0;7;\r\n"
    "6=0;0;0;0;0;0;0;0;0;3;0;0;0;0;0;0;0;41;\r\n";

// Field 10 of each row is the dosing group and field 18 the para group. The ColWidths list has two
// leading widths, then one width per column; a 0 hides that column. Table2 picks the recipe file:
// False reads MachineDosing, where column 3 is hidden, so group 2 keeps columns 1 and 5. True
// reads MachineDosing1, where column 5 is hidden, so the result is columns 1 and 3. In both cases
// paraGroup is that of the last kept column, 7 and then 6.
TEST_F(SetupTablesTest, ParaGroupsFollowTheWashersOwnRecipeFile) {
  Write("MachineIO.ini", kParaIO);
  Write("MachineDosing.ini", "[Heading]\r\nColWidths=30;100;50;50;0;50;50;50;\r\n");
  Write("MachineDosing1.ini", "[Heading]\r\nColWidths=30;100;50;50;50;50;0;50;\r\n");
  Write("VarFil.ini", "[Extractor1]\r\nTable2=False\r\n");
  ParaGroups g = ReadParaGroups(1, 2);
  EXPECT_EQ(g.columns, (std::vector<int>{1, 5}));
  EXPECT_EQ(g.first, 1);
  EXPECT_EQ(g.count, 2);
  EXPECT_EQ(g.paraGroup, 7);
  EXPECT_FALSE(g.paraGroupError);
  EXPECT_FALSE(WasherColumnInUse(1, 3));

  Write("VarFil.ini", "[Extractor1]\r\nTable2=True\r\n");
  g = ReadParaGroups(1, 2);
  EXPECT_EQ(g.columns, (std::vector<int>{1, 3}));
  EXPECT_EQ(g.paraGroup, 6);
  EXPECT_TRUE(WasherColumnInUse(1, 3));
  EXPECT_FALSE(WasherColumnInUse(1, 5));

  // Para group 0 (column 4) and 41 (column 6): both become 1, reported.
  g = ReadParaGroups(1, 3);
  EXPECT_EQ(g.columns, (std::vector<int>{4, 6}));
  EXPECT_EQ(g.paraGroup, 1);
  EXPECT_TRUE(g.paraGroupError);
  // The appended rows add column 7 to group 3 with para group 0. The result stays 1, with the
  // error flag set.
  Write("MachineIO.ini", kParaIO + "6=0;0;0;0;0;0;0;0;0;9;\r\n7=0;0;0;0;0;0;0;0;0;3;0;0;0;0;0;0;0;0;\r\n");
  g = ReadParaGroups(1, 3);
  EXPECT_EQ(g.paraGroup, 1);
  EXPECT_TRUE(g.paraGroupError);
  // No row has dosing group 15, so the count is 0.
  EXPECT_EQ(ReadParaGroups(1, 15).count, 0);
}

// WasherDosingGroups lists the para groups of the visible columns in column order and leaves out 0
// (column 4). Unlike ReadParaGroups, it keeps 41 as it stands. With Table2=False, MachineDosing
// hides column 2, so 9 drops out as well.
TEST_F(SetupTablesTest, WasherThreadGroupsUseTheWashersOwnRecipeFile) {
  Write("MachineIO.ini", kParaIO);
  Write("MachineDosing.ini", "[Heading]\r\nColWidths=30;100;50;0;50;50;50;50;\r\n");
  Write("MachineDosing1.ini", "[Heading]\r\nColWidths=30;100;50;50;50;50;50;50;\r\n");
  Write("VarFil.ini", "[Extractor1]\r\nTable2=True\r\n");
  EXPECT_EQ(WasherDosingGroups(1), (std::vector<int>{4, 9, 6, 7, 41}));
  Write("VarFil.ini", "[Extractor1]\r\nTable2=False\r\n");
  EXPECT_EQ(WasherDosingGroups(1), (std::vector<int>{4, 6, 7, 41}));
}

// Row 7's first entry is the program name, and the amounts follow per column. Column 2's 0 is left
// out of both lists, "2,5" reads with a decimal comma, and the long value compares equal to 1.25.
// For products, column 3 maps to product 7, column 1 to product 3, and column 4, beyond the list,
// maps to 0.
TEST_F(SetupTablesTest, RecipeAmountsProductsAndName) {
  Write("MachineDosing.ini",
        "[MachineDosing]\r\nProducts=3;5;7;\r\n7=Hotel;2,5;0;1.250000000999;\r\n8=;\r\n");
  const RecipeAmounts a = ReadRecipeAmounts(1, 7, {1, 2, 3});
  EXPECT_EQ(a.columns, (std::vector<int>{1, 3}));
  EXPECT_EQ(a.amounts, (std::vector<double>{2.5, 1.25}));
  EXPECT_TRUE(a.any);
  EXPECT_FALSE(ReadRecipeAmounts(1, 8, {1, 2, 3}).any);
  EXPECT_EQ(ReadRecipeProducts(1, {3, 1, 4}), (std::vector<int>{7, 3, 0}));
  EXPECT_EQ(ReadProgramName(1, 7), QStringLiteral("Hotel"));
}

struct RecipeRowCase {
  const char* name;
  const char* file;
  QByteArray text;
  std::vector<int> products;
  std::vector<double> amounts;
};

// Each case writes its own file. The section name is derived from the file name without ".ini":
// CBWDosing reads section Tunnel1, and every other file reads section MachineDosing. Row 4 is then
// read.
class RecipeRowTest : public SetupTablesTest, public ::testing::WithParamInterface<RecipeRowCase> {};

// There is one entry per listed product, hidden columns included; a hidden column's amount is 0,
// as the first two cases show.
TEST_P(RecipeRowTest, ReadsOneAmountPerProduct) {
  const RecipeRowCase& c = GetParam();
  Write(c.file, c.text);
  const QString file = QString::fromLatin1(c.file).chopped(4);
  const auto entries = ReadDosingRecipeRow(file, file == QLatin1String("CBWDosing") ? QStringLiteral("Tunnel1")
                                                                                  : QStringLiteral("MachineDosing"),
                                           4);
  std::vector<int> products;
  std::vector<double> amounts;
  for (const RecipeRowEntry& e : entries) {
    products.push_back(e.product);
    amounts.push_back(e.amount);
  }
  EXPECT_EQ(products, c.products);
  EXPECT_EQ(amounts, c.amounts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecipeRowTest,
    ::testing::Values(
        // Widths from [Heading]; column 2 hidden; the label after ':' ignored.
        RecipeRowCase{"MachineDosingHeading", "MachineDosing.ini",
                      "[MachineDosing]\r\nProducts=3;5;7;\r\nColWidths=1;1;0;0;0;\r\n4=R4;2,5:g;3;1.5;\r\n"
                      "[Heading]\r\nColWidths=30;100;50;0;50;\r\n",
                      {3, 5, 7},
                      {2.5, 0, 1.5}},
        // Any other file takes the widths from its own section.
        RecipeRowCase{"CBWDosingSection", "CBWDosing.ini",
                      "[Tunnel1]\r\nProducts=3;5;\r\nColWidths=30;100;0;50;\r\n4=R4;2;3;\r\n"
                      "[Heading]\r\nColWidths=30;100;50;50;\r\n",
                      {3, 5},
                      {0, 3}},
        // Fewer amounts than products: the missing read 0.
        RecipeRowCase{"FewerAmounts", "MachineDosing1.ini",
                      "[MachineDosing]\r\nProducts=1;2;3;\r\n4=R4;4;\r\n[Heading]\r\nColWidths=30;100;50;50;50;\r\n",
                      {1, 2, 3},
                      {4, 0, 0}},
        // The last entry without its ';' is shorter than 2 characters: the loop ends.
        RecipeRowCase{"ShortLastEntry", "MachineDosing.ini",
                      "[MachineDosing]\r\nProducts=1;2\r\n4=R4;4;5;\r\n[Heading]\r\nColWidths=30;100;50;50;\r\n",
                      {1},
                      {4}}),
    [](const ::testing::TestParamInfo<RecipeRowCase>& info) { return std::string(info.param.name); });

// Forty products, amounts, widths and group-2 IO rows are written. Both the recipe row reader and
// ReadParaGroups stop at 36.
TEST_F(SetupTablesTest, NoMoreThan36ColumnsAreRead) {
  QByteArray products = "[MachineDosing]\r\nProducts=", row = "4=R4;", widths = "[Heading]\r\nColWidths=30;100;";
  QByteArray io = "[Extractor1]\r\n";
  for (int c = 1; c <= 40; ++c) {
    products += QByteArray::number(c) + ";";
    row += "1;";
    widths += "50;";
    io += QByteArray::number(c) + "=0;0;0;0;0;0;0;0;0;2;0;0;0;0;0;0;0;3;\r\n";
  }
  Write("MachineDosing.ini", products + "\r\n" + row + "\r\n" + widths + "\r\n");
  Write("MachineIO.ini", io);
  EXPECT_EQ(ReadDosingRecipeRow(QStringLiteral("MachineDosing"), QStringLiteral("MachineDosing"), 4).size(), 36u);
  EXPECT_EQ(ReadParaGroups(1, 2).count, 36);
  // A product entry that is no number is product 0.
  Write("MachineDosing.ini", "[MachineDosing]\r\nProducts=3;x;7;\r\n");
  EXPECT_EQ(ReadRecipeProducts(1, {1, 2, 3}), (std::vector<int>{3, 0, 7}));
}

// The recipe number is the leading number of the first field, so "07:Hotel sheets" and "7" both
// give 7. Field(4) reading 2 and fields[15] reading "A7" show that field positions count from 1
// with the program text at 1, so Kilo, 45, is field 2. Min and Max each hold program then kilo.
TEST_F(SetupTablesTest, ProgramRowsAndLimits) {
  Write("MachineSetups.ini",
        "[Extractor3]\r\n12=07:Hotel sheets;45;3;2;60;90;30;1;600;60;0;0;0;1;A7;\r\n13=7;\r\n"
        "Min=1;5;\r\nMax=99;180;\r\n");
  const WasherProgramRow r = ReadWasherProgramRow(3, 12);
  EXPECT_EQ(r.recipe, 7);
  EXPECT_EQ(r.recipeText, QStringLiteral("07:Hotel sheets"));
  EXPECT_EQ(r.Kilo(), 45);
  EXPECT_EQ(r.Field(4), 2);
  EXPECT_TRUE(r.Hygiene());
  EXPECT_EQ(r.fields[15], QStringLiteral("A7"));
  EXPECT_EQ(ReadWasherProgramRow(3, 13).recipe, 7);
  const WasherProgramRow missing = ReadWasherProgramRow(3, 14);
  EXPECT_EQ(missing.recipe, 0);
  EXPECT_EQ(missing.Kilo(), 0);
  const WasherProgramLimits limits = ReadWasherProgramLimits(3);
  EXPECT_EQ(limits.minProgram, 1);
  EXPECT_EQ(limits.maxProgram, 99);
  EXPECT_EQ(limits.minKilo, 5);
  EXPECT_EQ(limits.maxKilo, 180);
}

// The two lists differ only in fields 11 and 12, which are left out when the flag is true.
TEST(SetupTables, GroupCopyFields) {
  EXPECT_EQ(MachineIOGroupCopyFields(false),
            (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 18, 19, 21, 24, 25, 26, 27, 28, 29, 30, 32, 33}));
  EXPECT_EQ(MachineIOGroupCopyFields(true),
            (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 19, 21, 24, 25, 26, 27, 28, 29, 30, 32, 33}));
}

// A weight that is 0, 0,01, missing or not a number reads 1.0. Both "1,15" and "1.3" read as
// numbers. The list stops at the first empty name (Product4), so Softener is not listed, while "x"
// is.
TEST_F(SetupTablesTest, ProductNamesWeightsAndList) {
  Write("VarFil.ini",
        "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\nProduct3=x\r\nProduct4=\r\nProduct5=Softener\r\n"
        "[ProductWeight]\r\nWeight1=1,15\r\nWeight2=0\r\nWeight3=0,01\r\nWeight5=abc\r\nWeight6=1.3\r\n");
  EXPECT_DOUBLE_EQ(ReadProductWeight(1), 1.15);
  EXPECT_DOUBLE_EQ(ReadProductWeight(2), 1.0);
  EXPECT_DOUBLE_EQ(ReadProductWeight(3), 1.0);
  EXPECT_DOUBLE_EQ(ReadProductWeight(4), 1.0);  // missing
  EXPECT_DOUBLE_EQ(ReadProductWeight(5), 1.0);  // no number
  EXPECT_DOUBLE_EQ(ReadProductWeight(6), 1.3);
  EXPECT_EQ(ReadProductName(2), QStringLiteral("Acid"));
  EXPECT_EQ(ReadProductName(0), QString());
  EXPECT_EQ(ReadProductList(), (QStringList{"Alkali", "Acid", "x"}));
}

// The kilo is the second field of the program row, and a missing row reads 0. In the IO row, each
// fieldN takes the N-th ';' entry, and the a/b members take the two ',' parts. Entries 19 and 23
// hold 0 and are read by no checked member.
TEST_F(SetupTablesTest, TunnelTableReaders) {
  Write("CBWSetup.ini", "[Tunnel2]\r\n5=Towels;60;3;\r\n");
  Write("CBWIO.ini", "[Tunnel2]\r\n3=1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17,18;19,20;0;21;22;23;0;24;25,26;\r\n");
  EXPECT_EQ(ReadTunnelProgramKilo(5, QStringLiteral("Tunnel2")), 60);
  EXPECT_EQ(ReadTunnelProgramKilo(6, QStringLiteral("Tunnel2")), 0);
  const TunnelIORowFields f = ReadTunnelIORow(2, 3);
  EXPECT_EQ(f.field2, 2);
  EXPECT_EQ(f.field3, 3);
  EXPECT_EQ(f.field7, 7);
  EXPECT_EQ(f.field8, 8);
  EXPECT_EQ(f.field16, 16);
  EXPECT_EQ(f.field17a, 17);
  EXPECT_EQ(f.field17b, 18);
  EXPECT_EQ(f.field18a, 19);
  EXPECT_EQ(f.field18b, 20);
  EXPECT_EQ(f.field20, 21);
  EXPECT_EQ(f.field21, 22);
  EXPECT_EQ(f.field22, 23);
  EXPECT_EQ(f.field24, 24);
  EXPECT_EQ(f.field25a, 25);
  EXPECT_EQ(f.field25b, 26);
}

}  // namespace
