#pragma once
// Readers of the tunnels' three set-up tables: the I/O table "CBWIO" (one row per dosing
// column), the recipe table "CBWDosing" (amounts per column, the product list and which
// columns are in use) and the program table "CBWSetup". Every read goes to the file at
// the moment of use; nothing is cached, so an edit reaches a running tunnel at its next
// reload or module step.
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

inline constexpr char kCbwIoFile[] = "CBWIO";
inline constexpr char kCbwDosingFile[] = "CBWDosing";
inline constexpr char kCbwSetupFile[] = "CBWSetup";

// The keys the editors keep beside the rows of a tunnel section.
inline constexpr char kTableHeadingKey[] = "Heading";
inline constexpr char kTableColWidthsKey[] = "ColWidths";
inline constexpr char kTableMarkerKey[] = "Marker";
inline constexpr char kTableMaxKey[] = "Max";
inline constexpr char kTableMinKey[] = "Min";
inline constexpr char kTableFreeTextKey[] = "FreeText";
inline constexpr char kCbwProductsKey[] = "Products";
// Shown as the heading when a table has none yet.
inline constexpr char kPlaceholderHeading[] = "Ingen;Heading;I;Filen";
// How many recipe and program rows the editors show: VarFil [Tunnel<n>] keys and defaults.
inline constexpr char kDosingRecipesKey[] = "DosingRecipes";
inline constexpr char kTunnelWashProgramKey[] = "TunnelWashProgram";
inline constexpr int kDefaultTableRows = 100;

// No reader looks at more rows than this, nor at more products than kMaxCbwProducts.
inline constexpr int kMaxCbwRows = 36;
inline constexpr int kMaxCbwProducts = 35;

QString TunnelSection(int tunnel);  // "Tunnel<n>"
// The help sections: [Help<n>] in CBWIO and CBWDosing, the one [Help] in CBWSetup.
QString CbwHelpSection(const QString& file, int tunnel);

// One CBWIO row by meaning (fields counted from 1).
struct CbwIoRow {
  int finalWater = 0;           // 1, s; 999: the three-way valve alone for field 26
  int finalAir = 0;             // 2, s
  int preWater = 0;             // 3, s
  int overdosingLimit = 0;      // 4 a, %
  int minimumPulsePercent = 0;  // 4 b, %
  int errorDosingUnit = 0;      // 5
  int pulsesBeforeStart = 0;    // 6
  int flowType = 0;             // 7
  int pumpCapacity = 0;         // 8, ml/min
  int spare = 0;                // 9
  int delayToRun = 0;           // 10, s
  int moveType = 0;             // 11
  int groupField = 0;           // 12 as stored; Group() is the dosing group
  int module = 0;               // 13
  int sequence = 0;             // 14 a
  int syncPoint = 0;            // 14 b
  int input = 0;                // 15
  int mcu = 0;                  // 16
  int waterCounter = 0;         // 17 a
  int productCounter = 0;       // 17 b
  int pumpOutput = 0;           // 18 a
  int auxiliaryOutput = 0;      // 18 b
  int field19 = 0;              // not read by anyone
  int waterValve = 0;           // 20
  int airMcu = 0;               // 21
  int airOutput = 0;            // 22
  int field23 = 0;              // not read by anyone
  int valveMcu = 0;             // 24
  int threeWayValve = 0;        // 25 a
  int flushOutput = 0;          // 25 b
  int threeWayValveTime = 0;    // 26, s
  int averagePulses = 0;        // 27
  int kiloRule = 0;             // 28
  int logLevel = 0;             // 29
  int efficiencyLimit = 0;      // 30 a, %
  int redosingAllowed = 0;      // 30 b
  int shortDosingCount = 0;     // 31
  int shortDosingLimit = 0;     // 32

  int Group() const { return groupField % 100; }
};

// CBWIO [Tunnel<tunnel>] row r; false (and a zero row) for a missing or empty row.
bool ReadCbwIoRow(int tunnel, int r, CbwIoRow& row);
// Row r of the tunnel is in use: CBWDosing [Tunnel<tunnel>] "ColWidths" entry r + 2
// above 0.
bool CbwRowInUse(int tunnel, int r);
// The same against a "ColWidths" list already read.
bool CbwRowInUse(const QString& colWidths, int r);
// Rows 1.. up to the first empty row, at most kMaxCbwRows: row numbers and rows, in use
// or not (the caller applies CbwRowInUse).
struct NumberedCbwIoRow {
  int number = 0;
  CbwIoRow row;
};
std::vector<NumberedCbwIoRow> ScanCbwIoRows(int tunnel);

// One CBWSetup program row.
struct CbwProgramRow {
  int recipe = 0;              // 1: the integer before ':'
  QString recipeText;          // 1 as stored
  int kilo = 0;                // 2
  int hygieneTime = 0;         // 3, s
  int hygieneTemperature = 0;  // 4, degrees
  int hygieneCheck = 0;        // 6
  struct PhCheck {
    int minimum = 0, maximum = 0, delay = 0, errors = 0;  // tenths of pH, s, count
  };
  std::array<PhCheck, 4> phChecks{};  // fields 7..10, pH channels 1..4
  int energyRecovery = 0;             // 11
  QString accumulationCode;           // 12
};
// CBWSetup [Tunnel<tunnel>] row `program`; a missing row reads recipe 0 and kilo 0.
CbwProgramRow ReadCbwProgramRow(int tunnel, int program);

// CBWDosing [Tunnel<tunnel>] "Products": product numbers of dosing columns 1.., at most
// kMaxCbwProducts.
std::vector<int> ReadCbwProducts(int tunnel);
// The recipe's name: field 1 of its CBWDosing row.
QString ReadCbwRecipeName(int tunnel, int recipe);
