/*
 * Turns tunnel numbers into ini section names and reads rows of the three tunnel tables by field
 * position. Each reader fetches one key of [Tunnel<n>] with ReadIni. It splits the text with
 * GetFieldInt, GetFieldPair, GetFieldQuad or GetFieldText. ScanCbwIoRows repeats ReadCbwIoRow in
 * row order. The CbwRowInUse overloads test the dosing file's ColWidths list.
 */
#include "tunnel/cbw_tables.h"

#include "core/ini_access.h"
#include "core/settings_rows.h"

QString TunnelSection(int tunnel) { return QStringLiteral("Tunnel") + QString::number(tunnel); }

QString CbwHelpSection(const QString& file, int tunnel) {
  // The comparison ignores case, so "cbwsetup" also gets the single [Help]. Any other file gets
  // [Help<n>]; for example, tunnel 2 gives Help2.
  if (file.compare(QLatin1String(kCbwSetupFile), Qt::CaseInsensitive) == 0) return QStringLiteral("Help");
  return QStringLiteral("Help") + QString::number(tunnel);
}

bool ReadCbwIoRow(int tunnel, int r, CbwIoRow& row) {
  // The row is reset first, so on a missing row the caller gets zeros and no values left over from
  // an earlier read.
  row = CbwIoRow{};
  const QString text = ReadIni(QLatin1String(kCbwIoFile), TunnelSection(tunnel), QString::number(r), QString());
  // An empty string covers both a missing key and an empty one.
  if (text.isEmpty()) return false;
  row.finalWater = GetFieldInt(text, 1);
  row.finalAir = GetFieldInt(text, 2);
  row.preWater = GetFieldInt(text, 3);
  // Field 4 holds two values, which are split into the limit and the minimum pulse percent.
  GetFieldPair(text, 4, row.overdosingLimit, row.minimumPulsePercent);
  row.errorDosingUnit = GetFieldInt(text, 5);
  row.pulsesBeforeStart = GetFieldInt(text, 6);
  row.flowType = GetFieldInt(text, 7);
  row.pumpCapacity = GetFieldInt(text, 8);
  row.spare = GetFieldInt(text, 9);
  row.delayToRun = GetFieldInt(text, 10);
  row.moveType = GetFieldInt(text, 11);
  row.groupField = GetFieldInt(text, 12);
  row.module = GetFieldInt(text, 13);
  GetFieldPair(text, 14, row.sequence, row.syncPoint);
  row.input = GetFieldInt(text, 15);
  row.mcu = GetFieldInt(text, 16);
  GetFieldPair(text, 17, row.waterCounter, row.productCounter);
  GetFieldPair(text, 18, row.pumpOutput, row.auxiliaryOutput);
  row.field19 = GetFieldInt(text, 19);
  row.waterValve = GetFieldInt(text, 20);
  row.airMcu = GetFieldInt(text, 21);
  row.airOutput = GetFieldInt(text, 22);
  row.field23 = GetFieldInt(text, 23);
  row.valveMcu = GetFieldInt(text, 24);
  GetFieldPair(text, 25, row.threeWayValve, row.flushOutput);
  row.threeWayValveTime = GetFieldInt(text, 26);
  row.averagePulses = GetFieldInt(text, 27);
  row.kiloRule = GetFieldInt(text, 28);
  row.logLevel = GetFieldInt(text, 29);
  GetFieldPair(text, 30, row.efficiencyLimit, row.redosingAllowed);
  row.shortDosingCount = GetFieldInt(text, 31);
  row.shortDosingLimit = GetFieldInt(text, 32);
  return true;
}

// Row r is tested against ColWidths field r + 2, so row 1 reads field 3. An r of 0 or less is
// never in use.
bool CbwRowInUse(const QString& colWidths, int r) { return r >= 1 && GetFieldInt(colWidths, r + 2) > 0; }

bool CbwRowInUse(int tunnel, int r) {
  return CbwRowInUse(
      ReadIni(QLatin1String(kCbwDosingFile), TunnelSection(tunnel), QLatin1String(kTableColWidthsKey), QString()), r);
}

std::vector<NumberedCbwIoRow> ScanCbwIoRows(int tunnel) {
  std::vector<NumberedCbwIoRow> rows;
  for (int r = 1; r <= kMaxCbwRows; ++r) {
    NumberedCbwIoRow entry;
    entry.number = r;
    // The scan stops at the first missing row, so a gap hides every later row. If rows 1, 2 and 4
    // exist, only 1 and 2 are returned.
    if (!ReadCbwIoRow(tunnel, r, entry.row)) break;
    rows.push_back(entry);
  }
  return rows;
}

CbwProgramRow ReadCbwProgramRow(int tunnel, int program) {
  CbwProgramRow p;
  const QString text =
      ReadIni(QLatin1String(kCbwSetupFile), TunnelSection(tunnel), QString::number(program), QString());
  // A missing row returns the default-built row, with recipe 0, kilo 0 and an empty recipeText.
  if (text.isEmpty()) return p;
  // Field 1 is kept both as stored text and as a number.
  p.recipeText = GetFieldText(text, 1);
  p.recipe = GetFieldInt(text, 1);
  p.kilo = GetFieldInt(text, 2);
  p.hygieneTime = GetFieldInt(text, 3);
  p.hygieneTemperature = GetFieldInt(text, 4);
  // Field 5 is not read.
  p.hygieneCheck = GetFieldInt(text, 6);
  for (int k = 0; k < 4; ++k) {
    auto& c = p.phChecks[static_cast<std::size_t>(k)];
    // pH channel k + 1 reads field 7 + k: channel 1 reads field 7 and channel 4 reads field 10.
    GetFieldQuad(text, 7 + k, c.minimum, c.maximum, c.delay, c.errors);
  }
  p.energyRecovery = GetFieldInt(text, 11);
  p.accumulationCode = GetFieldText(text, 12);
  return p;
}

std::vector<int> ReadCbwProducts(int tunnel) {
  const QString list =
      ReadIni(QLatin1String(kCbwDosingFile), TunnelSection(tunnel), QLatin1String(kCbwProductsKey), QString());
  std::vector<int> products;
  QString rest = list;
  while (!rest.isEmpty() && static_cast<int>(products.size()) < kMaxCbwProducts) products.push_back(TakeFieldNumber(rest));
  return products;
}

QString ReadCbwRecipeName(int tunnel, int recipe) {
  return GetFieldText(
      ReadIni(QLatin1String(kCbwDosingFile), TunnelSection(tunnel), QString::number(recipe), QString()), 1);
}
