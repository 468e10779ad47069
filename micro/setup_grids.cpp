/*
 * Maps each row of the Micro set-up grids to a flash-image field and moves text between grid cells
 * and those fields. Two constant tables hold the product and machine rows, each with a grid row
 * number, heading, field name, value kind and showing rule. MicroGridCellText reads a cell's text
 * according to its value kind, and StoreMicroGridCell writes it back with numbers clamped. The
 * fill functions walk the tables over the columns a grid has, set cell text, and hide rows or
 * columns by giving them zero height or width.
 */
#include "micro/setup_grids.h"

#include <QStringList>

#include <algorithm>
#include <array>

#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"

namespace {

using V = MicroGridValue;
using S = MicroGridShown;

// clang-format off
constexpr std::array<MicroGridRow, 22> kProductRows = {{
    {1, "1:Product name", "ProductName", V::Text},
    {2, "2:Product weight", "ProductWeight", V::Number},
    {3, "3:Timeout %", "TimeoutPercent", V::Number},
    {4, "4:High viscosity product", "HighViscosity", V::Bit, S::Constructor},
    {5, "5:Pump and Waterflush", "PumpAndWaterflush", V::Bit, S::HardwareAbove2},
    {6, "6:Product stop", "ProductStop", V::Bit, S::Constructor},
    {7, "7:PumpFlushTimer", "PumpFlushTimer", V::Number, S::Constructor},
    {8, "8:Hygine stop", "HygineStop", V::Bit, S::Hygiene},
    {9, "9:BubbleTreshold", "BubbleTreshold", V::Number, S::Bubbles},
    {10, "10:BubbleExtraTimer", "BubbleExtraTimer", V::Number, S::Bubbles},
    {11, "11:Sensitive", "Sensitive", V::Number, S::Bubbles},
    {12, "12:Min puls/sec", "", V::Hidden, S::Never},
    {13, "13:Calculate l/Water", "CalculateWater", V::Number},
    {14, "14:Air Timer", "ProductAirTimer", V::Number},
    {15, "15:AOut", "ProductAOut", V::Number, S::SystemType2},
    {16, "16:OutPut No", "ProductOutPutNo", V::Number},
    {17, "17:LowLevel Input", "LowLevelInput", V::Number},
    {18, "18:Revers Signal", "ReversSignal", V::Number},
    {19, "19:Delay Timer", "DelayTimer", V::Number},
    {20, "20:WIPV Unit", "WIPVUnit", V::Bit},
    {21, "21:WIPV Timer", "WIPVTimer", V::Number},
    {22, "22:Viscosity", "Viscosity", V::Number},
}};

// Row 2 has no field and is only collapsed, never filled. Row 11 reads from the ini day-target
// list instead of the image.
constexpr std::array<MicroGridRow, 11> kMachineRows = {{
    {1, "01:MachineName", "MachineName", V::Text},
    {2, "02:Toutch Term", "", V::Hidden, S::Never},
    {3, "03:Water Timer", "WaterTimer", V::Number},
    {4, "04:Air Timer", "AirTimer", V::Number},
    {5, "05:OutPut No", "MachineOutPutNo", V::Number},
    {6, "06:Temperature", "Temp", V::Number},
    {7, "07:Col l.water", "WaterDos", V::Number},
    {8, "08:Min kilo", "MinKilo", V::Number},
    {9, "09:Max kilo", "MaxKilo", V::Number},
    {10, "10:Kilo type", "KiloType", V::Number},
    {11, "11:Target day Kilo", "", V::DayTargetKilo},
}};
// clang-format on


QStringList DayTargets() {
  // One ini string holds every machine's day target, separated by ';'. Item m-1 belongs to machine
  // m, so "500;800" gives machine 2 the text "800".
  return ReadIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("MachineDayTargetKilo"), QString())
      .split(u';');
}

}  // namespace

// Handing out the same constant tables lets save handlers walk exactly the rows the fill functions
// wrote.
std::span<const MicroGridRow> MicroProductGridRows() { return kProductRows; }
std::span<const MicroGridRow> MicroMachineGridRows() { return kMachineRows; }

// n is the 1-based product or machine number, which is also the grid column.
QString MicroGridCellText(const MicroGridRow& row, int n) {
  switch (row.value) {
    // Blanks around the stored text are dropped, so the cell shows only the name.
    case V::Text: return MicroText(row.field, n).trimmed();
    case V::Number:
    case V::Bit: return QString::number(MicroValue(row.field, n));
    // The list is 0-based while n starts at 1. A machine past the end of the list, or an empty ini
    // entry, gives an empty cell.
    case V::DayTargetKilo: return DayTargets().value(n - 1);
    case V::Hidden: break;
  }
  // Hidden rows fall through to here and get an empty string.
  return {};
}

bool StoreMicroGridCell(const MicroGridRow& row, int n, const QString& text) {
  // Text rows are passed straight to SetMicroText, whose result is returned.
  if (row.value == V::Text) return SetMicroText(row.field, text, n);
  // DayTargetKilo and Hidden rows are never stored from here.
  if (row.value != V::Number && row.value != V::Bit) return false;
  const MicroFieldLayout* field = FindMicroField(row.field);
  // A row whose field is unknown to the image layout writes nothing.
  if (!field) return false;
  bool ok = false;
  // ok is false for empty or non-numeric text, and such text stores 0.
  const long long typed = text.trimmed().toLongLong(&ok);
  // The ceiling follows the field's byte width, capped at 4 bytes. Width 1 gives 255, width 2
  // gives 65535, and width 4 or more gives 4294967295. A bit row allows only 0 or 1.
  const long long largest = row.value == V::Bit ? 1 : (1LL << (8 * std::min(field->width, 4))) - 1;
  // Clamping happens before the narrowing cast. "-5" stores 0, and "300" in a one-byte field
  // stores 255.
  return SetMicroValue(row.field, static_cast<std::uint32_t>(ok ? std::clamp(typed, 0LL, largest) : 0), n);
}

bool MicroGridRowShown(MicroGridShown shown) {
  switch (shown) {
    case S::Always: return true;
    case S::Never: return false;
    // Follows the user's constructor right at the moment of the call.
    case S::Constructor: return ConstructorAccess;
    // This case and the next three read live page-0 image values, so refilling after those values
    // change can show or hide rows.
    case S::HardwareAbove2: return MicroValue("HardwareVersion") > 2;
    case S::Hygiene: return MicroValue("HygieneProduktNr") != 0;
    case S::Bubbles: return MicroValue("BoubleActive") == 1;
    case S::SystemType2: return MicroValue("System1") >= 2;
  }
  // Reached only for an enum value outside the listed cases, which is treated as shown.
  return true;
}

void FillProductGrid(TStringGridDraw& grid) {
  // Column 0 holds the headings, and columns 1 to last are products. The limit is the smaller of
  // the grid's width and kMicroProducts.
  const int last = std::min(grid.ColCount() - 1, kMicroProducts);
  for (const MicroGridRow& row : kProductRows) {
    // A table row beyond the grid's rows is skipped entirely, height included.
    if (row.row >= grid.RowCount()) continue;
    if (row.value != V::Hidden)
      for (int n = 1; n <= last; ++n) grid.SetCells(n, row.row, MicroGridCellText(row, n));
    // Hiding uses a height of 0 rather than removing the row, so the grid's row numbers stay equal
    // to the table's.
    grid.SetRowHeights(row.row, MicroGridRowShown(row.shown) ? grid.DefaultRowHeight() : 0);
  }
}

void FillMachineGrid(TStringGridDraw& grid) {
  // The machine count is read on every fill, so a changed count resizes the grid.
  const int count = static_cast<int>(MicroValue("MachineCount"));
  // The extra column is the heading column 0.
  grid.SetColCount(count + 1);
  const std::uint32_t cards = MicroValue("MultiVoltageCards");
  for (int m = 1; m <= count; ++m) {
    grid.SetCells(m, 0, QStringLiteral("Machine:") + QString::number(m));
    // Bit m-1 of MultiVoltageCards belongs to machine m, and machines above 32 have no bit. For
    // example, cards = 5 (binary 101) shows machines 1 and 3 and hides machine 2.
    grid.SetColWidths(m, m <= 32 && (cards >> (m - 1) & 1) ? grid.DefaultColWidth() : 0);
    for (const MicroGridRow& row : kMachineRows)
      if (row.row < grid.RowCount() && row.value != V::Hidden) grid.SetCells(m, row.row, MicroGridCellText(row, m));
  }
  // Only Hidden rows are collapsed here. All other rows keep whatever height they already have.
  for (const MicroGridRow& row : kMachineRows)
    if (row.value == V::Hidden && row.row < grid.RowCount()) grid.SetRowHeights(row.row, 0);
}

void FillRecipeHeadings(TStringGridDraw& grid) {
  // Columns 0 and 1 are not product columns. Column c reads DosingColProdNo entry c-2, so column 2
  // takes entry 0.
  for (int c = 2; c < grid.ColCount(); ++c) {
    const int product = static_cast<int>(MicroValue("DosingColProdNo", c - 2));
    grid.SetCells(c, 0, product >= 1 && product <= kMicroProducts ? MicroProductName(product)
                                                             : QString::number(product) + QStringLiteral(":???"));
  }
}
