#pragma once
// The Micro screen's set-up grids and the flash image: which cell shows which field. The
// product grid has one column per product, the machine grid one per machine; both are
// filled from the image here, and the grids' save handlers write back through the same
// rows, so a cell is read from and written to one place.
#include <QString>

#include <span>
#include <string_view>

class TStringGridDraw;

// When a row of the product grid is shown.
enum class MicroGridShown { Always, Never, Constructor, HardwareAbove2, Hygiene, Bubbles, SystemType2 };
enum class MicroGridValue { Number, Bit, Text, DayTargetKilo, Hidden };

struct MicroGridRow {
  int row;
  std::string_view head;
  std::string_view field;  // the image field (micro/flash_image.h), indexed by product or machine
  MicroGridValue value;
  MicroGridShown shown = MicroGridShown::Always;
};

std::span<const MicroGridRow> MicroProductGridRows();
std::span<const MicroGridRow> MicroMachineGridRows();

// A cell's text for product or machine n ("1"/"0" for a bit); empty for rows without a field.
QString MicroGridCellText(const MicroGridRow& row, int n);
// Writes a cell's text back: a number that is no number stores 0, a value is held at the
// field's largest. False for rows without an image field.
bool StoreMicroGridCell(const MicroGridRow& row, int n, const QString& text);
// Whether a product-grid row is shown now (rights and page-0 settings).
bool MicroGridRowShown(MicroGridShown shown);

// Rows 1 to 22 of columns 1 to the last of the product grid, and which rows show.
void FillProductGrid(TStringGridDraw& grid);
// One column per machine 1 to the page-0 machine count, headed "Machine:" + m; a column
// whose multivoltage card is not in use gets width 0.
void FillMachineGrid(TStringGridDraw& grid);
// Row 0 of the recipe table's value columns (2 on): the product's name, or its number and ":???".
void FillRecipeHeadings(TStringGridDraw& grid);
