#pragma once
// Readers of the washers' set-up tables: the I/O table "MachineIO" (one row per dosing
// column of each washer), the recipe table "MachineDosing" or "MachineDosing1" (the
// washer's choice, MachineDosingIniName) and the program table "MachineSetups". Every
// read goes to the file at the moment of use, so an edit reaches a running washer with
// its next batch; nothing is cached.
//
// Rows are ';' field lists counted from 1. An integer field is its digits and '-' before
// the first ':' (0 when there are none); a pair "a,b" reads a missing b as 0; a missing
// row reads as zeros.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kMaxDosingColumns = 36;

// One MachineIO row by meaning. Speeds: [0] high, [1] medium, [2] very low.
struct WasherIORow {
  int finalWater = 0;  // field 1 as stored; FinalWaterSeconds() applies its rule
  int finalAir = 0;
  int preWater = 0;
  int timeLimitPercent = 0;  // 4 a
  int minimumPulsePercent = 0;  // 4 b
  int errorDosingUnit = 0;
  int minimumWaterPulses = 0;  // 6
  int flowType = 0;            // 7: the pump run's dosing mode
  int productValve = 0;        // 8
  int field9 = 0;
  int dosingGroup = 0;         // 10
  int waterCounter = 0;        // 11 a
  int productCounter = 0;      // 11 b
  int pumpOutput = 0;          // 12 a
  int auxiliaryOutput = 0;     // 12 b
  int dosingValve = 0;         // 13
  int dosingValveMcu = 0;      // 14
  int waterValve = 0;          // 15 a
  int alternateWaterValve = 0; // 15 b
  int airValve = 0;            // 16
  int mcu = 0;                 // 17
  int field19 = 0;
  int efficiencyLimit = 0;     // 20 a
  int redosingAllowed = 0;     // 20 b
  int timeoutCount = 0;        // 21
  int dosingErrorLimit = 0;    // 22
  int stopRelayRelease = 0;    // 23
  std::array<std::uint16_t, 3> capacity{};  // fields 25, 27, 29 (ml/min)
  std::array<int, 3> averagePulses{};       // fields 26, 28, 30
  int groupUnitRedosing = 0;   // 31
  int analogOutput = 0;        // 33
  // Fields 34 (medium) and 35 (very low): the analog value and the largest dose in ml.
  std::array<std::uint8_t, 2> speedValue{};
  std::array<std::uint16_t, 2> speedLargestDose{};

  // The final water: below 1 s is 11 s; above 10 s with a minimum water pulse count
  // (field 6) above 0 is 10 s less.
  int FinalWaterSeconds() const;
};

// MachineIO [Extractor<washer>] row <column>.
WasherIORow ReadWasherIORow(int washer, int column);

// The washer's machine group: VarFil [Extractor<n>] "MachineGroup", default 1.
int WasherMachineGroupOf(int washer);

// Whether dosing column c of the washer is in use: entry c + 2 of [Heading] "ColWidths"
// in the washer's own recipe file above 0.
bool WasherColumnInUse(int washer, int column);

// The columns of a dosing group that are in use, in column order, and the para group
// (MachineIO field 18) of the last one found. A para group outside 1..40 becomes 1 with
// paraGroupError set; the washer thread reports it.
struct ParaGroups {
  std::vector<int> columns;
  int first = 0;
  int count = 0;
  int paraGroup = 0;
  bool paraGroupError = false;
};
ParaGroups ReadParaGroups(int washer, int dosingGroup);

// Of `columns`, those whose amount in the washer's recipe row is above 0, in order, with
// their amounts (grams per kilogram).
struct RecipeAmounts {
  std::vector<int> columns;
  std::vector<double> amounts;
  bool any = false;
};
RecipeAmounts ReadRecipeAmounts(int washer, int recipe, const std::vector<int>& columns);
// The product number of each listed column (entry c of "Products").
std::vector<int> ReadRecipeProducts(int washer, const std::vector<int>& columns);
// The recipe's name: field 1 of its row.
QString ReadProgramName(int washer, int recipe);

// A whole recipe row of a washer or tunnel recipe file: for every entry of "Products" in
// `section`, the product number and the amount of that column; a hidden column (its
// "ColWidths" entry c + 2 is 0) gives 0. "ColWidths" comes from [Heading] for a file
// whose name begins with "MachineDosing", else from `section`. At most 36 products.
struct RecipeRowEntry {
  int product = 0;
  double amount = 0;
};
std::vector<RecipeRowEntry> ReadDosingRecipeRow(const QString& file, const QString& section, int recipe);
// The same with the recipe's row from `rowFile` and "Products" and "ColWidths" from
// `listFile`: the washers' production log follows the one product list of MachineDosing
// whichever of the two recipe tables a washer doses from.
std::vector<RecipeRowEntry> ReadDosingRecipeRow(const QString& rowFile, const QString& listFile,
                                                const QString& section, int recipe);

// A program row of MachineSetups [Extractor<washer>]: field 1 "nn:name" as the recipe
// number, fields 2..15 as stored.
struct WasherProgramRow {
  int recipe = 0;
  QString recipeText;
  std::array<QString, 16> fields;  // [2]..[15]
  int Field(int n) const;          // an integer field, 0 for none
  int Kilo() const { return Field(2); }
  bool Hygiene() const { return Field(14) > 0; }
};
WasherProgramRow ReadWasherProgramRow(int washer, int program);
// Entries 1 (program number) and 2 (kilo) of the "Min" and "Max" rows of the washer's
// program table.
struct WasherProgramLimits {
  int minProgram = 0, maxProgram = 0, minKilo = 0, maxKilo = 0;
};
WasherProgramLimits ReadWasherProgramLimits(int washer);

// The MachineIO fields the I/O editor copies from the first washer of a machine group to
// the others when it saves; 11 and 12 stay per washer under VarFil [Program]
// "NOTPumpCopyExtractors".
inline constexpr std::array<int, 24> kMachineIOGroupCopyFields{3,  4,  5,  6,  7,  8,  9,  11, 12, 15, 16, 17,
                                                               18, 19, 21, 24, 25, 26, 27, 28, 29, 30, 32, 33};
std::vector<int> MachineIOGroupCopyFields(bool notPumpCopy);

// The VarFil, MachineIO and MachineSetups section of washer n: "Extractor" + n.
QString WasherSection(int washer);
