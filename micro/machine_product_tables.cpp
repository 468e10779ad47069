/*
 * Saves the Micro screen's machine and product tables into the flash image and the settings files.
 * StoreMachineTable and StoreProductTable turn each cell into a stored value through
 * StoreMicroGridCell. Cells that are not numbers are replaced by defaults, and illegal routing
 * valves are refused. The whole product Save is refused when a row-11 cell is not a number.
 * StoreRecipeColumns and StoreProductColumnWidths copy header rows and column widths, clamped to a
 * byte.
 */
#include "micro/machine_product_tables.h"

#include <algorithm>

#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/machine_setup_form.h"
#include "micro/recipe_tables.h"
#include "micro/setup_grids.h"
#include "micro/system_setup_tab.h"

namespace {

constexpr int kProductCount = 14;

// Machine rows with the value a cell that is no number stores.
struct MachineRowDefault {
  int row;
  int fallback;
};
// Row and fallback pairs. A machine cell that is not a number stores its row's fallback; for
// example, "abc" in row 3 stores 30.
constexpr MachineRowDefault kMachineDefaults[] = {{3, 30}, {4, 10}, {5, 3}, {6, 0}, {7, 0}, {8, 10}, {9, 100}, {10, 0}};

// Searches the machine grid rows in order and returns nullptr when the row is not listed.
const MicroGridRow* MachineRow(int row) {
  for (const MicroGridRow& r : MicroMachineGridRows())
    if (r.row == row) return &r;
  return nullptr;
}

QString NumberOr(const QString& cell, int fallback) {
  // A whole-number cell is stored trimmed, so " 12 " stores "12".
  return MicroWholeNumber(cell) ? cell.trimmed() : QString::number(fallback);
}

}  // namespace

std::optional<QString> RoutingValveRefusal(int machine, int output) {
  const QString reason = TMicroMaskinSetupForm::IllegalOutputReason(output);
  if (reason.isEmpty()) return std::nullopt;
  return QStringLiteral("Machine :%1\r\rUnlegal output number used for the Routing valve :%2\r\r"
                        "Please change to a different value\r\rViolation problem. Selected Output equal to :%3")
      .arg(machine)
      .arg(output)
      .arg(reason);
}

MachineSaveResult StoreMachineTable(TStringGridDraw& grid) {
  MachineSaveResult result;
  // At most 12 machines are saved, and never more than the grid has value columns.
  const int machines = std::min<int>(static_cast<int>(MicroValue("MachineCount")), 12);
  QString targets;
  for (int m = 1; m <= machines && m < grid.ColCount(); ++m) {
    if (grid.ColWidths(m) <= 0) {
      targets += QStringLiteral("0;");
      continue;
    }
    // Rows 6..11 are compared with the stored values before the stores below overwrite them;
    // compared afterwards they would always match, and page 48 would never be marked.
    for (int row = 6; row <= 11; ++row)
      if (const MicroGridRow* r = MachineRow(row); r && grid.Cells(m, row).trimmed() != MicroGridCellText(*r, m))
        result.page48Changed = true;
    SetMicroText("MachineName", grid.Cells(m, 1).left(10).leftJustified(10, QLatin1Char(' ')), m);
    for (const MachineRowDefault& d : kMachineDefaults) {
      const QString text = NumberOr(grid.Cells(m, d.row), d.fallback);
      if (d.row == 5) {
        // An illegal routing valve skips only row 5's store. The machine's other rows are still
        // saved, and the refusal text is collected.
        if (auto refusal = RoutingValveRefusal(m, text.toInt())) {
          result.refusals << *refusal;
          continue;
        }
      }
      StoreMicroGridCell(*MachineRow(d.row), m, text);
    }
    const QString target = grid.Cells(m, 11).trimmed();
    // The list has one entry per visited column. For example, three machines with the second
    // hidden give "200;0;150;".
    targets += target + QLatin1Char(';');
    WriteVarFil(QStringLiteral("Extractor%1").arg(m), QStringLiteral("ProductioncapacityKilo"), target);
  }
  WriteIni(QStringLiteral("Json"), QStringLiteral("Program"), QStringLiteral("MachineDayTargetKilo"), targets);
  // Names are written for every machine, hidden ones included, read from the image after the
  // stores above.
  for (int m = 1; m <= machines; ++m)
    WriteVarFil(QStringLiteral("Extractor%1").arg(m), QStringLiteral("Name"), MicroMachineName(m).trimmed());
  return result;
}

ProductSaveResult StoreProductTable(TStringGridDraw& grid) {
  ProductSaveResult result;
  // Every product's row 11 is checked before anything is written, so one bad cell leaves the image
  // untouched.
  for (int p = 1; p <= kProductCount && p < grid.ColCount(); ++p)
    if (!MicroWholeNumber(grid.Cells(p, 11))) {
      result.badCell = QStringLiteral("Row 11 Col %1").arg(p);
      return result;
    }
  // The five flag masks are zeroed for all 14 products before any row is stored.
  for (const char* mask : {"WIPVUnit", "PumpAndWaterflush", "HighViscosity", "ProductStop", "HygineStop"})
    for (int p = 1; p <= kProductCount; ++p) SetMicroValue(mask, 0, p);
  for (int p = 1; p <= kProductCount && p < grid.ColCount(); ++p) {
    // Out-of-range values are replaced in the grid too, so the table shows what is stored: 250 in
    // row 2 becomes 100, and 300 in row 3 becomes 255.
    if (MicroWholeNumber(grid.Cells(p, 2)).value_or(0) > 200) grid.SetCells(p, 2, QStringLiteral("100"));
    if (MicroWholeNumber(grid.Cells(p, 3)).value_or(0) >= 256) grid.SetCells(p, 3, QStringLiteral("255"));
    for (const MicroGridRow& row : MicroProductGridRows()) {
      QString text = grid.Cells(p, row.row);
      // Text rows are cut or padded to 10 characters. A bit cell other than "1" stores "0". A
      // row-17 cell that is not a number stores the product's own number.
      if (row.value == MicroGridValue::Text) text = text.left(10).leftJustified(10, QLatin1Char(' '));
      else if (row.value == MicroGridValue::Bit) text = text == QLatin1String("1") ? text : QStringLiteral("0");
      else if (row.row == 17 && !MicroWholeNumber(text)) text = QString::number(p);
      StoreMicroGridCell(row, p, text);
    }
  }
  WriteMicroRealtimeProducts();
  return result;
}

void WriteMicroRealtimeProducts() {
  QString names;
  for (int p = 1; p <= kProductCount; ++p) names += MicroProductName(p).trimmed() + QLatin1Char(';');
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("MicroRealtimeProducts"), names);
}

void StoreRecipeColumns(const TStringGridDraw& recipes, bool rebuildVisibleMask) {
  for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol && c < recipes.ColCount(); ++c) {
    const int j = c - kMicroFirstValueCol;
    // Header cells are clamped to a byte, and a non-number counts as 0: "300" stores 255 and "-5"
    // stores 0.
    auto number = [&](int row) {
      return static_cast<std::uint32_t>(std::clamp<long long>(MicroWholeNumber(recipes.Cells(c, row)).value_or(0), 0, 255));
    };
    SetMicroValue("DosingMaxGram", number(2), j);
    SetMicroValue("DosingColGroup", number(1), j);
    SetMicroValue("DosingColProdNo", number(3), j);
  }
  // Widths start at column 0, so width entry c and value entry c - kMicroFirstValueCol describe
  // the same column.
  for (int c = 0; c <= kMicroLastValueCol && c < recipes.ColCount(); ++c)
    SetMicroValue("DosingColWidth", static_cast<std::uint32_t>(std::clamp(recipes.ColWidths(c), 0, 255)), c);
  if (!rebuildVisibleMask) return;
  // The visible-column mask has 22 entries, one per value column from kMicroFirstValueCol, each
  // set to 1 when that column is wider than 0.
  for (int i = 0; i <= 21; ++i)
    SetMicroValue("VisibleColumns", recipes.ColWidths(i + kMicroFirstValueCol) > 0 ? 1 : 0, i);
}

void StoreProductColumnWidths(const TStringGridDraw& products) {
  for (int c = 0; c <= kProductCount && c < products.ColCount(); ++c)
    SetMicroValue("ProductGridColWidth", static_cast<std::uint32_t>(std::clamp(products.ColWidths(c), 0, 255)), c);
}
