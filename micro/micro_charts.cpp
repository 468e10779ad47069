/*
 * Builds, fills, checks and stores the FlowChart tab's count and capacity grids. Row 0 and column
 * 0 hold headings, rows 1..14 are products and columns 1..36 are chart seconds, followed by
 * summary columns that differ by grid kind. Values come from the flash image through the Fill
 * functions. They go back through StoreCountCharts, StoreCapacityCharts and ApproveCountCharts,
 * which refuse all storing when any cell is not a whole number and cap each stored value at 255. A
 * row's visibility (height above 0) decides whether its product is recalculated, stored or
 * approved. Stored calibrations are read from the calibratedata ini as ';'-separated fields.
 */
#include "micro/micro_charts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "micro/flash_image.h"
#include "micro/micro_texts.h"
#include "micro/system_setup_tab.h"

namespace {

// Every loop over products stops at this count, whatever the grid's row count.
constexpr int kChartProducts = 14;

// A row hidden by zero height counts as an unused product.
bool RowShown(const TStringGridDraw& grid, int row) { return grid.RowHeights(row) > 0; }

// Scans row by row and left to right within a row, so the topmost, then leftmost, bad cell is
// named, for example "High Row 3 Col 12". Rows beyond the grid's row count are skipped.
std::optional<QString> FirstNonNumber(const TStringGridDraw& grid, const char* which) {
  for (int row = 1; row <= kChartProducts && row < grid.RowCount(); ++row)
    for (int col = 1; col <= kMicroChartColumns; ++col)
      if (!MicroWholeNumber(grid.Cells(col, row)))
        return QStringLiteral("%1 Row %2 Col %3").arg(QLatin1String(which)).arg(row).arg(col);
  return std::nullopt;
}

// Text that is not a whole number reads as 0. Callers that sum cells without first calling
// FirstNonNumber therefore count bad text as zero.
int CellNumber(const TStringGridDraw& grid, int col, int row) {
  return static_cast<int>(MicroWholeNumber(grid.Cells(col, row)).value_or(0));
}

// "Awg" cells are read by their digits, as typed averages may carry a unit.
int ChartCellDigits(const QString& text) { return static_cast<int>(DigitsNumber(text, 9)); }

// The log line is the row name, the fixed text (which ends in ';') and the active user. It goes to
// the yearly calibrationinfo log under the given header.
void LogChartUpdate(const QString& rowName, const char* text, const char* header) {
  AppendYearLog(rowName + QLatin1Char(';') + QLatin1String(text) +
                    ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()),
                QLatin1String(header), QStringLiteral("calibrationinfo"));
}

}  // namespace

// Columns 31..36 step by 5 seconds: column 31 gives 35 and column 36 gives 60. Any column outside
// 1..36 gets an empty heading.
QString ChartColumnHeading(int col) {
  if (col >= 1 && col <= 30) return QString::number(col);
  if (col > 30 && col <= kMicroChartColumns) return QString::number(30 + 5 * (col - 30));
  return {};
}

namespace {
// Gives columns 1..36 their headings and the chart width. The caller then labels the columns
// beyond 36. The 15 rows leave row 0 as the heading row.
void SetUpChartColumns(TStringGridDraw& grid, int columns, int chartWidth) {
  grid.SetColCount(columns);
  grid.SetRowCount(kChartProducts + 1);
  grid.SetCells(0, 0, QStringLiteral("Product"));
  grid.SetColWidths(0, 65);
  for (int c = 1; c <= kMicroChartColumns; ++c) {
    grid.SetCells(c, 0, ChartColumnHeading(c));
    grid.SetColWidths(c, chartWidth);
  }
}
}  // namespace

// Index 0 is Product, 1..36 the chart, and 37..40 Awg, Total, Ok and Factor. Width 0 hides columns
// 1..5, Total and Factor.
void SetUpCountChart(TStringGridDraw& grid) {
  SetUpChartColumns(grid, 41, 15);
  for (int c = 1; c <= 5; ++c) grid.SetColWidths(c, 0);
  const struct {
    int col;
    const char* head;
    int width;
  } tail[] = {{kCountAwgCol, "Awg", 25}, {kCountTotalCol, "Total", 0}, {kCountOkCol, "Ok", 30}, {kCountFactorCol, "Factor", 0}};
  for (const auto& t : tail) {
    grid.SetCells(t.col, 0, QLatin1String(t.head));
    grid.SetColWidths(t.col, t.width);
  }
}

// Index 0 is Product, 1..36 the chart, and 37..39 P-Cap, Viscosity and Weight. No column is
// hidden.
void SetUpCapacityChart(TStringGridDraw& grid) {
  SetUpChartColumns(grid, 40, 20);
  const struct {
    int col;
    const char* head;
    int width;
  } tail[] = {{kCapPCapCol, "P-Cap", 35}, {kCapViscosityCol, "Viscosity", 45}, {kCapWeightCol, "Weight", 40}};
  for (const auto& t : tail) {
    grid.SetCells(t.col, 0, QLatin1String(t.head));
    grid.SetColWidths(t.col, t.width);
  }
}

void FillCountCharts(TStringGridDraw& high, TStringGridDraw& low, bool twentySeconds) {
  for (int p = 1; p <= kChartProducts; ++p) {
    // In a 20-second run, column 21 reads second 16, column 25 second 20 and column 26 second 16
    // again. From column 35 on, the min pins the second at 20. The low chart always reads its own
    // column number.
    for (int c = 1; c <= kMicroChartColumns; ++c) {
      // A 20-second run measured seconds 1..20; the later columns repeat seconds 16..20.
      const int second = twentySeconds && c > 20 ? 16 + (std::min(c, 35) - 21) % 5 : c;
      high.SetCells(c, p, QString::number(MicroValue("HighCalibrationChart", p, second)));
      low.SetCells(c, p, QString::number(MicroValue("LowCalibrationChart", p, c)));
    }
  }
}

// Columns 31..36 each stand for 5 seconds, so they count five times. For example, 10 in every cell
// gives 300 + 300 = 600. The mask keeps 16 bits, so 70000 becomes 4464.
int CapacityTotal(const TStringGridDraw& grid, int row) {
  int total = 0;
  for (int c = 1; c <= kMicroChartColumns; ++c) total += (c <= 30 ? 1 : 5) * CellNumber(grid, c, row);
  return total & 0xFFFF;
}

void FillCapacityCharts(TStringGridDraw& high, TStringGridDraw& low) {
  const struct {
    TStringGridDraw& grid;
    const char* field;
  } charts[] = {{high, "HighCapacityChart"}, {low, "LowCapacityChart"}};
  for (const auto& chart : charts)
    for (int p = 1; p <= kChartProducts; ++p) {
      for (int c = 1; c <= kMicroChartColumns; ++c)
        chart.grid.SetCells(c, p, QString::number(MicroValue(chart.field, p, c)));
      // P-Cap is computed from the cells just written for this row, so it must follow the column
      // loop.
      chart.grid.SetCells(kCapPCapCol, p, QString::number(CapacityTotal(chart.grid, p)));
      chart.grid.SetCells(kCapViscosityCol, p, QString::number(MicroValue("Viscosity", p)));
      chart.grid.SetCells(kCapWeightCol, p, QString::number(MicroValue("ProductWeight", p)));
    }
}

// Uses integer division over columns firstCol..36. With firstCol 30 there are 7 columns, so a sum
// of 100 gives 14. A firstCol outside 1..36 gives 0.
int ChartAverage(const TStringGridDraw& grid, int row, int firstCol) {
  if (firstCol < 1 || firstCol > kMicroChartColumns) return 0;
  int sum = 0;
  for (int c = firstCol; c <= kMicroChartColumns; ++c) sum += CellNumber(grid, c, row);
  return sum / (kMicroChartColumns - firstCol + 1);
}

std::optional<QString> StoreCountCharts(const TStringGridDraw& high, const TStringGridDraw& low, bool zadav) {
  // Both grids are checked before anything is written, so a bad cell in the low grid still leaves
  // the high chart unstored.
  if (auto bad = FirstNonNumber(high, "High")) return bad;
  if (auto bad = FirstNonNumber(low, "Low")) return bad;
  for (int p = 1; p <= kChartProducts; ++p)
    for (int c = 1; c <= kMicroChartColumns; ++c) {
      // Values are clamped into a byte: -5 is stored as 0 and 300 as 255.
      SetMicroValue("HighFlowChart", static_cast<std::uint32_t>(std::clamp(CellNumber(high, c, p), 0, 255)), p, c);
      SetMicroValue("LowFlowChart", static_cast<std::uint32_t>(std::clamp(CellNumber(low, c, p), 0, 255)), p, c);
    }
  (void)zadav;  // page 51 is written on every system; only its transfer depends on the type
  return std::nullopt;
}

// Only visible rows whose product has a viscosity above 200 and a positive P-Cap change. For
// example, P-Cap 600 sets column 1 to 5 and column 2 to round(7.5) = 8.
void RecalcCapacity(TStringGridDraw& grid) {
  for (int p = 1; p <= kChartProducts && p < grid.RowCount(); ++p) {
    if (!RowShown(grid, p) || MicroValue("Viscosity", p) <= 200) continue;
    const int total = CellNumber(grid, kCapPCapCol, p);
    if (total <= 0) continue;
    grid.SetCells(1, p, QString::number(std::lround(total / 60.0 * 0.5)));
    grid.SetCells(2, p, QString::number(std::lround(total / 60.0 * 0.75)));
  }
}

CapacitySaveResult StoreCapacityCharts(TStringGridDraw& high, TStringGridDraw& low, bool zadav) {
  CapacitySaveResult result;
  (void)zadav;  // both pages are written; only their transfer depends on the type
  // Recalculation runs before validation, so the cells it rewrites are checked and stored like
  // typed ones.
  RecalcCapacity(high);
  RecalcCapacity(low);
  // The low grid is checked only when the high grid passed. Either failure returns with nothing
  // stored.
  if ((result.badCell = FirstNonNumber(high, "High")) || (result.badCell = FirstNonNumber(low, "Low"))) return result;
  const struct {
    TStringGridDraw& grid;
    const char* field;
    int replacement;
    bool high;
  } charts[] = {{high, "HighCapacityChart", 20, true}, {low, "LowCapacityChart", 1, false}};
  for (const auto& chart : charts) {
    for (int p = 1; p <= kChartProducts; ++p) {
      // A hidden row keeps whatever its product had stored.
      if (!RowShown(chart.grid, p)) continue;
      for (int c = 1; c <= kMicroChartColumns; ++c) {
        int value = CellNumber(chart.grid, c, p);
        // A negative cell is replaced in both the grid and storage, with one note per cell. A
        // value above 255 is capped without a note.
        if (value < 0) {
          value = chart.replacement;
          chart.grid.SetCells(c, p, QString::number(value));
          // The high-speed note names only the second; the low-speed note also names the row.
          result.notes << (chart.high ? QStringLiteral("High speed. Negative value found in sec :%1").arg(c)
                                      : QStringLiteral("Low speed. Negative value found in sec :%1 Line :%2").arg(c).arg(p));
        }
        SetMicroValue(chart.field, static_cast<std::uint32_t>(std::min(value, 255)), p, c);
      }
    }
  }
  return result;
}

// Every visible row first gets its Awg from columns 30..36 and Ok set to 1. The approval count
// that follows is therefore the number of visible rows in both grids.
ChartApproval ApproveCountCharts(TStringGridDraw& high, TStringGridDraw& low, bool zadav, int averageMin) {
  ChartApproval approval;
  for (TStringGridDraw* grid : {&high, &low})
    for (int p = 1; p <= kChartProducts; ++p) {
      if (!RowShown(*grid, p)) continue;
      grid->SetCells(kCountAwgCol, p, QString::number(ChartAverage(*grid, p, 30)));
      grid->SetCells(kCountOkCol, p, QStringLiteral("1"));
    }
  int approved = 0;
  for (TStringGridDraw* grid : {&high, &low})
    for (int p = 1; p <= kChartProducts; ++p)
      if (RowShown(*grid, p) && grid->Cells(kCountOkCol, p) == QLatin1String("1")) ++approved;
  // With no visible row in either grid, nothing is stored.
  if (approved == 0) {
    approval.noneSelected = true;
    return approval;
  }
  const struct {
    TStringGridDraw& grid;
    const char* field;
    const char* log;
    const char* header;
    bool run;
  } charts[] = {{high, "HighFlowChart", "High speed dosing Chart updated;", "DateTime;ProductNo;Gram;Weight", true},
                {low, "LowFlowChart", "Low speed dosing Chart updated;", "DateTime;ProductNo;Gram;Weight", zadav}};
  for (const auto& chart : charts) {
    // The low chart is stored only on ZADAV systems; the high chart always is.
    if (!chart.run) continue;
    for (int p = 1; p <= kChartProducts; ++p) {
      if (!RowShown(chart.grid, p) || chart.grid.Cells(kCountOkCol, p) != QLatin1String("1")) continue;
      const int average = ChartCellDigits(chart.grid.Cells(kCountAwgCol, p));
      // A row whose average is below the minimum gets a warning and keeps Ok at 1, with nothing
      // stored for it.
      if (average < averageMin) {
        approval.warnings << MicroTr("Error in Col Awr") + QLatin1Char('\r') + MicroTr("Product") + QStringLiteral(" :") +
                                 chart.grid.Cells(0, p) + QLatin1Char('\r') + MicroTr("Value found") +
                                 QStringLiteral(" :") + QString::number(average) + QLatin1Char('\r') +
                                 MicroTr("Min legal value") + QStringLiteral(" = ") + QString::number(averageMin);
        continue;
      }
      for (int c = 1; c <= kMicroChartColumns; ++c)
        SetMicroValue(chart.field, static_cast<std::uint32_t>(std::clamp(CellNumber(chart.grid, c, p), 0, 255)), p, c);
      // Ok is reset to 0 once the row is stored. The log names the product from column 0.
      chart.grid.SetCells(kCountOkCol, p, QStringLiteral("0"));
      LogChartUpdate(chart.grid.Cells(0, p), chart.log, chart.header);
      ++approval.copied;
    }
  }
  // Also reports none selected when rows were approved but none were stored or warned, for example
  // only low rows on a non-ZADAV system.
  if (approval.copied == 0 && approval.warnings.isEmpty()) approval.noneSelected = true;
  return approval;
}

// 1..10 gives 1, 11..100 gives 2 and 101..200 gives 3. Zero, negatives and anything above 200 give
// 4.
int ViscosityProfile(int viscosity) {
  if (viscosity >= 1 && viscosity <= 10) return 1;
  if (viscosity >= 11 && viscosity <= 100) return 2;
  if (viscosity >= 101 && viscosity <= 200) return 3;
  return 4;
}

// Keys are read from 1 upward and stop at the first empty value, so a gap hides every later entry.
// The list is sorted as text.
QStringList StoredCalibrations(bool zadav) {
  const QString section = zadav ? QStringLiteral("Macro") : QStringLiteral("Micro");
  QStringList list;
  for (int key = 1;; ++key) {
    const QString value = ReadIni(QStringLiteral("calibratedata"), section, QString::number(key), QString());
    if (value.isEmpty()) break;
    list << value;
  }
  list.sort();
  return list;
}

std::optional<QString> CalibrationValveQuestion(const QString& comboText, int row) {
  // The valve is field 2 of the ';'-separated combo text. In the question, %1 takes that valve and
  // %2 the row.
  const QString valve = comboText.section(QLatin1Char(';'), 1, 1).trimmed();
  if (valve == QString::number(row)) return std::nullopt;
  return QStringLiteral("Productvalve mistake.%1\r\rSeleced product is calibrated for Productvalve :%2\r\r"
                        "This X-Ref is only posible for low viscosety products\r\rPress <Yes> button to overwrite")
      .arg(valve)
      .arg(row);
}

// The section is Chart_ followed by Macro or Micro and High or Low. The key is field 1 of the
// combo text.
bool TakeStoredCalibration(TStringGridDraw& count, TStringGridDraw& capacity, int row, const QString& comboText,
                           bool high, bool zadav) {
  if (row <= 0) return false;
  const QString section = QStringLiteral("Chart_%1%2").arg(zadav ? QStringLiteral("Macro") : QStringLiteral("Micro"),
                                                           high ? QStringLiteral("High") : QStringLiteral("Low"));
  const QString key = comboText.section(QLatin1Char(';'), 0, 0).trimmed();
  const QStringList fields = ReadIni(QStringLiteral("calibratedata"), section, key, QString()).split(QLatin1Char(';'));
  // An empty entry splits into a single field, so it is refused here.
  if (key.isEmpty() || fields.size() < 2) return false;
  int total = 0;
  // Fields 1..36 fill the count row and are summed into Total, and fields 37..72 fill the capacity
  // row. A missing field leaves an empty cell that adds 0.
  for (int c = 1; c <= kMicroChartColumns; ++c) {
    const QString counted = fields.value(c - 1).trimmed();
    count.SetCells(c, row, counted);
    total += counted.toInt();
    capacity.SetCells(c, row, fields.value(c + kMicroChartColumns - 1).trimmed());
  }
  count.SetCells(kCountTotalCol, row, QString::number(total));
  return true;
}

int CopyCapacityRow(TStringGridDraw& capacity, TStringGridDraw* count, int row) {
  // A row outside 1..14 changes nothing and returns 1.
  if (row < 1 || row > kChartProducts) return 1;
  const QString first = capacity.Cells(1, row);
  for (int c = 2; c <= kMicroChartColumns; ++c) capacity.SetCells(c, row, first);
  // P-Cap is column 1 times 60. This equals CapacityTotal for a row of equal cells: with 4, that
  // is 30×4 + 6×5×4 = 240.
  capacity.SetCells(kCapPCapCol, row, QString::number(CellNumber(capacity, 1, row) * 60));
  if (count) {
    const QString counted = count->Cells(1, row);
    for (int c = 2; c <= kMicroChartColumns; ++c) count->SetCells(c, row, counted);
  }
  // Row 3 returns 4, and row 14 wraps to 1.
  return row % kChartProducts + 1;
}
