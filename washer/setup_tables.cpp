/*
 * Reads washers' set-up rows from the MachineIO, MachineSetups and recipe ini tables into plain
 * structs, parsing each ';' row field by field with a few shared helpers. Integer fields pass
 * through TableInt, "a,b" pairs through TablePair and amounts through RowAmount. Each reader makes
 * its own ReadIni calls, so its values reflect the files at the moment of the call. ReadParaGroups
 * alone takes a washer's whole MachineIO section in one read.
 */
#include "washer/setup_tables.h"

#include <algorithm>

#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"

namespace {

const QString kMachineIO = QStringLiteral("MachineIO");
const QString kMachineSetups = QStringLiteral("MachineSetups");
const QString kRecipeSection = QStringLiteral("MachineDosing");
const QString kHeading = QStringLiteral("Heading");

// Digits and '-' before the first ':'.
int TableInt(const QString& field) { return TextDigitsToInt(CutAtColon(field)); }

// "12,5" gives 12 and 5, and "12" gives 12 and 0; each half is cut at its own ':', so "7:x,3"
// gives 7 and 3.
void TablePair(const QString& field, int& a, int& b) {
  const int comma = field.indexOf(QLatin1Char(','));
  a = TableInt(comma < 0 ? field : field.left(comma));
  b = comma < 0 ? 0 : TableInt(field.mid(comma + 1));
}

// Field n of a table row as an integer.
int RowInt(const QString& row, int n) { return TableInt(GetFieldText(row, n)); }

// A decimal amount: the first 10 characters, ',' or '.', a label after ':' ignored.
double RowAmount(const QString& field) {
  // TakeFieldFloat consumes from its argument, so the const field is copied first.
  QString rest = field;
  return TakeFieldFloat(rest);
}

QString RecipeRow(int washer, int recipe) {
  return ReadIni(MachineDosingIniName(washer), kRecipeSection, QString::number(recipe), QString());
}

}  // namespace

// Examples: 0 gives 11; 15 gives 5 when field 6 is 2 and 15 when it is 0; 8 gives 8 either way.
int WasherIORow::FinalWaterSeconds() const {
  if (finalWater < 1) return 11;
  if (finalWater > 10 && minimumWaterPulses > 0) return finalWater - 10;
  return finalWater;
}

// Fields 18, 24 and 32 are not read here; field 18 is the para group that ReadParaGroups takes. A
// missing row leaves every member 0.
WasherIORow ReadWasherIORow(int washer, int column) {
  const QString row = ReadIni(kMachineIO, WasherSection(washer), QString::number(column), QString());
  WasherIORow r;
  auto pair = [&row](int n, int& a, int& b) { TablePair(GetFieldText(row, n), a, b); };
  r.finalWater = RowInt(row, 1);
  r.finalAir = RowInt(row, 2);
  r.preWater = RowInt(row, 3);
  pair(4, r.timeLimitPercent, r.minimumPulsePercent);
  r.errorDosingUnit = RowInt(row, 5);
  r.minimumWaterPulses = RowInt(row, 6);
  r.flowType = RowInt(row, 7);
  r.productValve = RowInt(row, 8);
  r.field9 = RowInt(row, 9);
  r.dosingGroup = RowInt(row, 10);
  pair(11, r.waterCounter, r.productCounter);
  pair(12, r.pumpOutput, r.auxiliaryOutput);
  r.dosingValve = RowInt(row, 13);
  r.dosingValveMcu = RowInt(row, 14);
  pair(15, r.waterValve, r.alternateWaterValve);
  r.airValve = RowInt(row, 16);
  r.mcu = RowInt(row, 17);
  r.field19 = RowInt(row, 19);
  pair(20, r.efficiencyLimit, r.redosingAllowed);
  r.timeoutCount = RowInt(row, 21);
  r.dosingErrorLimit = RowInt(row, 22);
  r.stopRelayRelease = RowInt(row, 23);
  // Speed 0 reads fields 25 and 26, speed 1 fields 27 and 28, speed 2 fields 29 and 30.
  for (int speed = 0; speed < 3; ++speed) {
    r.capacity[speed] = static_cast<std::uint16_t>(RowInt(row, 25 + 2 * speed));
    r.averagePulses[speed] = RowInt(row, 26 + 2 * speed);
  }
  r.groupUnitRedosing = RowInt(row, 31);
  r.analogOutput = RowInt(row, 33);
  // k 0 is field 34 (medium) and k 1 is field 35 (very low), each a "value,dose" pair.
  for (int k = 0; k < 2; ++k) {
    int value = 0, dose = 0;
    pair(34 + k, value, dose);
    r.speedValue[k] = static_cast<std::uint8_t>(value);
    r.speedLargestDose[k] = static_cast<std::uint16_t>(dose);
  }
  return r;
}

int WasherMachineGroupOf(int washer) {
  return ReadVarFilInt(WasherSection(washer), QStringLiteral("MachineGroup"), 1);
}

// The first two ColWidths entries belong to the number and name columns, so column 1 is entry 3.
bool WasherColumnInUse(int washer, int column) {
  return RowInt(ReadIni(MachineDosingIniName(washer), kHeading, QStringLiteral("ColWidths"), QString()), column + 2) > 0;
}

ParaGroups ReadParaGroups(int washer, int dosingGroup) {
  ParaGroups result;
  const QString widths = ReadIni(MachineDosingIniName(washer), kHeading, QStringLiteral("ColWidths"), QString());
  // The washer's rows in one read of the file, at this moment.
  const IniSectionValues io(kMachineIO, WasherSection(washer));
  int lastParaGroup = 0;
  // A column is kept only when its field 10 matches the group and its width is above 0.
  // lastParaGroup is overwritten by each kept column, so the last one in column order wins.
  for (int c = 1; c <= kMaxDosingColumns; ++c) {
    const QString row = io.Text(QString::number(c), QString());
    if (RowInt(row, 10) != dosingGroup || RowInt(widths, c + 2) <= 0) continue;
    result.columns.push_back(c);
    lastParaGroup = RowInt(row, 18);
  }
  result.count = static_cast<int>(result.columns.size());
  // With no column in the group, first, count and paraGroup stay 0 and no error is flagged.
  if (result.count == 0) return result;
  result.first = result.columns.front();
  result.paraGroup = lastParaGroup;
  // For example, a para group of 0 or 41 becomes 1 with paraGroupError set.
  if (lastParaGroup < 1 || lastParaGroup > 40) {
    result.paraGroup = 1;
    result.paraGroupError = true;
  }
  return result;
}

RecipeAmounts ReadRecipeAmounts(int washer, int recipe, const std::vector<int>& columns) {
  const QString row = RecipeRow(washer, recipe);
  RecipeAmounts result;
  for (int c : columns) {
    // Field 1 is the recipe's name, so column c sits in field c + 1; zero and negative amounts are
    // dropped along with their column.
    const double amount = RowAmount(GetFieldText(row, c + 1));
    if (amount <= 0) continue;
    result.columns.push_back(c);
    result.amounts.push_back(amount);
  }
  result.any = !result.columns.empty();
  return result;
}

std::vector<int> ReadRecipeProducts(int washer, const std::vector<int>& columns) {
  const QString products = ReadIni(MachineDosingIniName(washer), kRecipeSection, QStringLiteral("Products"), QString());
  std::vector<int> result;
  result.reserve(columns.size());
  // The Products list has no name field, so column c is entry c, not c + 1 as in the recipe row.
  for (int c : columns) result.push_back(RowInt(products, c));
  return result;
}

QString ReadProgramName(int washer, int recipe) { return FirstField(RecipeRow(washer, recipe)); }

std::vector<RecipeRowEntry> ReadDosingRecipeRow(const QString& file, const QString& section, int recipe) {
  return ReadDosingRecipeRow(file, file, section, recipe);
}

std::vector<RecipeRowEntry> ReadDosingRecipeRow(const QString& rowFile, const QString& listFile,
                                                const QString& section, int recipe) {
  QString products = ReadIni(listFile, section, QStringLiteral("Products"), QString());
  // Comparing only 13 characters, case-insensitively, also matches "MachineDosing1".
  const bool machineDosing = listFile.left(13).compare(QLatin1String("MachineDosing"), Qt::CaseInsensitive) == 0;
  QString widths = ReadIni(listFile, machineDosing ? kHeading : section, QStringLiteral("ColWidths"), QString());
  QString row = ReadIni(rowFile, section, QString::number(recipe), QString());
  QString skipped;
  TakeField(row, skipped);  // the recipe's name
  TakeField(widths, skipped);  // the number and name columns
  TakeField(widths, skipped);
  std::vector<RecipeRowEntry> result;
  // Each pass consumes one field from each of the three lists in step. The loop ends when fewer
  // than two characters of Products remain or 36 entries exist. A hidden column still yields an
  // entry with amount 0, and its row amount is still consumed, so later entries keep their
  // positions.
  while (products.size() >= 2 && static_cast<int>(result.size()) < kMaxDosingColumns) {
    RecipeRowEntry entry;
    entry.product = TakeFieldNumber(products);
    const int width = TakeFieldNumber(widths);
    const double amount = TakeFieldFloat(row);
    entry.amount = width > 0 ? amount : 0;
    result.push_back(entry);
  }
  return result;
}

// Only 2..15 are stored, so any other n, including 0 and 1, gives 0.
int WasherProgramRow::Field(int n) const { return n >= 2 && n <= 15 ? TableInt(fields[n]) : 0; }

WasherProgramRow ReadWasherProgramRow(int washer, int program) {
  const QString row = ReadIni(kMachineSetups, WasherSection(washer), QString::number(program), QString());
  WasherProgramRow r;
  r.recipeText = GetFieldText(row, 1);
  r.recipe = TableInt(r.recipeText);
  for (int n = 2; n <= 15; ++n) r.fields[n] = GetFieldText(row, n);
  return r;
}

WasherProgramLimits ReadWasherProgramLimits(int washer) {
  const QString section = WasherSection(washer);
  const QString minRow = ReadIni(kMachineSetups, section, QStringLiteral("Min"), QString());
  const QString maxRow = ReadIni(kMachineSetups, section, QStringLiteral("Max"), QString());
  return WasherProgramLimits{RowInt(minRow, 1), RowInt(maxRow, 1), RowInt(minRow, 2), RowInt(maxRow, 2)};
}

// With notPumpCopy, fields 11 and 12 are dropped, leaving 22 of the 24.
std::vector<int> MachineIOGroupCopyFields(bool notPumpCopy) {
  std::vector<int> fields;
  for (int f : kMachineIOGroupCopyFields)
    if (!notPumpCopy || (f != 11 && f != 12)) fields.push_back(f);
  return fields;
}

// Washer 3 gives "Extractor3".
QString WasherSection(int washer) { return QStringLiteral("Extractor") + QString::number(washer); }
