#pragma once
// The Micro screen's "FlowChart" tab: the count charts (pulses per second of a pump run)
// and the pump-capacity charts, high and low speed, filled from and saved to the flash
// image. Main thread; the grids are passed in.
#include <QString>
#include <QStringList>

#include <optional>

class TStringGridDraw;

inline constexpr int kMicroChartColumns = 36;
// Count chart columns after the chart; capacity chart columns after the chart.
inline constexpr int kCountAwgCol = 37, kCountTotalCol = 38, kCountOkCol = 39, kCountFactorCol = 40;
inline constexpr int kCapPCapCol = 37, kCapViscosityCol = 38, kCapWeightCol = 39;

// The seconds a chart column stands for: 1..30, then 35, 40, .. 60.
QString ChartColumnHeading(int col);
// Sizes, headings and widths of a count chart (41 columns) or a capacity chart (40).
void SetUpCountChart(TStringGridDraw& grid);
void SetUpCapacityChart(TStringGridDraw& grid);

// The measured count charts (pages 46 and 52) into the count grids. With a 20-second
// calibration, high-speed columns 21..36 repeat seconds 16..20.
void FillCountCharts(TStringGridDraw& high, TStringGridDraw& low, bool twentySeconds);
// The capacity rows (pages 49 and 53) with P-Cap, viscosity and weight.
void FillCapacityCharts(TStringGridDraw& high, TStringGridDraw& low);
// The row's total: the sum of columns 1..30 plus 5 x each of columns 31..36, 16 bits.
int CapacityTotal(const TStringGridDraw& grid, int row);
// Whole-number average of columns first..36 of a row (digits of each cell).
int ChartAverage(const TStringGridDraw& grid, int row, int firstCol);

// Every chart cell of rows 1..14 must be a whole number before anything is stored; the
// first cell that is not is named and nothing is written.
std::optional<QString> StoreCountCharts(const TStringGridDraw& high, const TStringGridDraw& low, bool zadav);

// Recalc P.Cap: rows of a product whose viscosity is above 200 get column 1 :=
// round(total / 60 x 0.5) and column 2 := round(total / 60 x 0.75).
void RecalcCapacity(TStringGridDraw& grid);
// The capacity rows into pages 49 and 53 for visible rows (height above 0); a negative
// capacity becomes 20 (high) or 1 (low) in the cell too, and a line for the memo.
// Refuses like the count charts on a cell that is no whole number.
struct CapacitySaveResult {
  std::optional<QString> badCell;
  QStringList notes;
};
CapacitySaveResult StoreCapacityCharts(TStringGridDraw& high, TStringGridDraw& low, bool zadav);

// Save Chart: rows approved with "Ok" and an average of at least `averageMin` copied into
// page 45 (and on ZADAV systems 51). The refused rows' messages and the rows copied.
struct ChartApproval {
  QStringList warnings;
  int copied = 0;
  bool noneSelected = false;
};
ChartApproval ApproveCountCharts(TStringGridDraw& high, TStringGridDraw& low, bool zadav, int averageMin);

// The viscosity profile the "Devide P.Cap" factors are chosen by.
int ViscosityProfile(int viscosity);

// The stored calibrations of "calibratedata" ([Micro], on ZADAV systems [Macro]): keys
// "1", "2", ... until an empty one, sorted.
QStringList StoredCalibrations(bool zadav);
// The question before a calibration made for another product valve (field 2 of the
// combo text) is put on row `row`; nothing when the valve matches.
std::optional<QString> CalibrationValveQuestion(const QString& comboText, int row);
// Takes the stored calibration named by field 1 of the combo text into row `row`: the
// capacity row from fields 37..72, the count row from fields 1..36 and its "Total". False
// when the row is 0 or the key holds nothing.
bool TakeStoredCalibration(TStringGridDraw& count, TStringGridDraw& capacity, int row, const QString& comboText,
                           bool high, bool zadav);
// CopyCap: columns 2..36 of the row take column 1, "P-Cap" := column 1 x 60; with a count
// chart given its row likewise. The next row (1..14, after 14 back to 1).
int CopyCapacityRow(TStringGridDraw& capacity, TStringGridDraw* count, int row);
