/*
 * Turns one finished calibration run into stored values. Run computes the capacity and builds the
 * chart text and product name once, then walks either the washer columns or the tunnel columns
 * that dose the same product through the same pump output. For each such column, WriteColumn
 * stores the chart, capacity and average and records every row it could not write. Saved adds the
 * message and log line only when all of that column's writes succeeded. outcome_ is reset at the
 * start of Run, so calling Run again starts from an empty outcome.
 */
#include "washer/calibration_save.h"

#include <algorithm>
#include <cmath>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_logs.h"
#include "washer/dosing_lookups.h"
#include "washer/setup_tables.h"

namespace {

// Reads the shared washer count and clamps it to 0..kMaxWashers, so the washer walks below never
// step past the tables whatever count is stored.
int CalibrationLastWasherNumber() { return std::clamp(NumberOfWashers.load(), 0, kMaxWashers); }


}  // namespace

// Wraps each value in brackets and joins them with spaces: {"3","5"} gives ": [(3) (5)]", and an
// empty list gives ": [()]".
QString CalibrationDetail(const QStringList& values) {
  return QStringLiteral(": [(") + values.join(QStringLiteral(") (")) + QStringLiteral(")]");
}

// A second that the card did not report is written as 0. For example, pulses {10,12} with average
// 11 give "10;12;" followed by 27 "0;" and then "11;".
QString CalibrationChartText(const QByteArray& pulses, int average) {
  QString chart;
  for (int k = 1; k <= kCalibrationRunSeconds - 1; ++k)
    chart += QString::number(CalibrationPulse(pulses, k)) + QLatin1Char(';');
  return chart + QString::number(average) + QLatin1Char(';');
}

// Scales the 30-second result up to one minute: 150 ml gives 150/30*60 = 300. With grams and a
// product weight of 1.2, 300 becomes 250. The result is rounded to the nearest whole number.
int CalibrationCapacity(int measured, bool grams, double productWeight) {
  double capacity = measured / static_cast<double>(kCalibrationRunSeconds) * 60.0;
  if (grams) capacity /= productWeight;
  return static_cast<int>(std::nearbyint(capacity));
}

// Speed index 1 gives 0, 2 gives 50 and 3 gives 100. Index 0 ("no choice") also gives 0 through
// the max.
int CalibrationSpeedOffset(bool speedControlled, int speedIndex) {
  return speedControlled ? 50 * std::max(speedIndex - 1, 0) : 0;
}

// Walks forward while the next washer's group is not higher than this one's. With groups 3:2, 4:2,
// 5:1 and 6:3, starting at washer 3 passes 4 and 5 and stops before 6, returning 5.
int CalibrationLabelLastWasher(int washer) {
  const int group = WasherMachineGroupOf(washer);
  int last = washer;
  while (last < CalibrationLastWasherNumber() && WasherMachineGroupOf(last + 1) <= group) ++last;
  return last;
}

CalibrationSave::CalibrationSave(CalibrationSaveRequest request) : request_(std::move(request)) {}

CalibrationSaveOutcome CalibrationSave::Run() {
  // Clears the previous outcome first, so messages and unwritten rows never pile up across runs.
  outcome_ = CalibrationSaveOutcome();
  outcome_.capacity =
      CalibrationCapacity(request_.measured, request_.grams, request_.grams ? ReadProductWeight(request_.product) : 1.0);
  chart_ = CalibrationChartText(request_.pulses, request_.average);
  productName_ = ReadProductName(request_.product);
  if (request_.washer)
    SaveWasherColumns();
  else
    SaveTunnelColumns();
  return outcome_;
}

bool CalibrationSave::WriteColumn(const QString& ioFile, const QString& section, const QString& chartKey,
                                  const QString& key, std::pair<int, int> fields) {
  bool all = true;
  // Records a failed row once per distinct (file, "section: row") pair and folds every result into
  // `all`. Later writes are still tried after one fails, so the outcome lists every row that could
  // not be stored.
  const auto note = [&](bool written, const QString& file, const QString& row) {
    const std::pair<QString, QString> entry{file, section + QStringLiteral(": ") + row};
    auto& unwritten = outcome_.unwritten;
    if (!written && std::find(unwritten.begin(), unwritten.end(), entry) == unwritten.end()) unwritten.push_back(entry);
    all = all && written;
  };
  // The chart and the average are written for every flow type above 0, while Saved picks its
  // message with IsChartFlowType (types 1 and 2 only).
  const bool chart = request_.flowType > 0;
  // The chart row begins with the run's time, e.g. "05.03.2024 14:07;", followed by the 30 chart
  // values.
  const QString stamp = request_.when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QLatin1Char(';');
  if (chart)
    note(WriteIniChecked(QStringLiteral("HzChart"), section, chartKey, stamp + chart_), QStringLiteral("HzChart"),
         chartKey);
  note(WriteIniRowField(ioFile, section, key, QString::number(outcome_.capacity), fields.first), ioFile, key);
  if (chart) note(WriteIniRowField(ioFile, section, key, QString::number(request_.average), fields.second), ioFile, key);
  return all;
}

// Only what was stored is said saved and logged.
void CalibrationSave::Saved(int machine, int logMachine, int column, int chartMessage, int timeMessage) {
  // Message numbers come in pairs: the chart message for flow types 1 and 2, the time message
  // otherwise. The log line is product;column;old capacity;new capacity;chart.
  outcome_.messages.push_back({IsChartFlowType(request_.flowType) ? chartMessage : timeMessage,
                               CalibrationDetail({QString::number(machine), QString::number(column),
                                                  QString::number(request_.measured),
                                                  QString::number(outcome_.capacity)})});
  AppendPumpCalibrationLine(logMachine, productName_ + QLatin1Char(';') + QString::number(column) +
                                            QLatin1Char(';') + request_.oldCapacity + QLatin1Char(';') +
                                            QString::number(outcome_.capacity) + QLatin1Char(';') + chart_);
}

void CalibrationSave::SaveWasherColumns() {
  const int offset = request_.speedOffset;
  // The speed offset picks the capacity field and the average goes in the field after it. Offset 0
  // gives 25/26, 50 gives 27/28 and 100 gives 29/30. The chart key is the column plus the offset,
  // so column 3 at medium speed writes chart key "53".
  const int capacityField = offset == 0 ? 25 : offset < 100 ? 27 : 29;
  const int group = WasherMachineGroupOf(request_.machine);
  std::vector<int> columns;
  for (int j = 1; j <= kMaxDosingColumns; ++j) columns.push_back(j);
  // This washer and those after it of the same machine group.
  for (int l = request_.machine;
       l == request_.machine || (l <= CalibrationLastWasherNumber() && WasherMachineGroupOf(l) == group); ++l) {
    const QString section = WasherSection(l);
    const std::vector<int> products = ReadRecipeProducts(l, columns);
    for (int j = 1; j <= kMaxDosingColumns; ++j) {
      // A column is written only when its recipe product matches, the column is in use, and (on
      // the next line) its pump output is the calibrated one.
      if (products[static_cast<std::size_t>(j - 1)] != request_.product || !WasherColumnInUse(l, j)) continue;
      if (ReadWasherIORow(l, j).pumpOutput != request_.pumpOutput) continue;
      if (WriteColumn(QStringLiteral("MachineIO"), section, QString::number(j + offset), QString::number(j),
                      {capacityField, capacityField + 1}))
        Saved(l, l, j, 35, 50);
    }
  }
}

void CalibrationSave::SaveTunnelColumns() {
  const int tunnel = request_.machine;
  if (tunnel >= 1 && tunnel <= kMaxTunnels && request_.dosingGroup >= 1 && request_.dosingGroup <= kMaxTunnelGroups)
    TunnelGroupReload[tunnel][request_.dosingGroup] = true;
  const QString section = QStringLiteral("Tunnel") + QString::number(tunnel);
  const QString products = ReadIni(QStringLiteral("CBWDosing"), section, QStringLiteral("Products"), QString());
  const QString widths = ReadIni(QStringLiteral("CBWDosing"), section, QStringLiteral("ColWidths"), QString());
  for (int j = 1; j <= kMaxDosingColumns; ++j) {
    // Field j+2 of ColWidths is the width of column j. A width of 0 or less, or a different
    // product, skips the column.
    if (GetFieldInt(products, j) != request_.product || GetFieldInt(widths, j + 2) <= 0) continue;
    if (ReadTunnelIORow(tunnel, j).field18a != request_.pumpOutput) continue;
    const QString key = QString::number(j);
    // Tunnel capacity goes to field 8 and the average to field 27. The log is numbered after the
    // washers, so tunnel 2 with 10 washers logs as machine 12.
    if (WriteColumn(QStringLiteral("CBWIO"), section, key, key, {8, 27})) Saved(tunnel, NumberOfWashers + tunnel, j, 36, 51);
  }
}
