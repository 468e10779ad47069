#pragma once
// The Micro screen's recipe table (recipes 1..100, 24 dosing values each) and the program
// table of one washer: how they are filled from the flash image, how a cell is checked
// when it is left, and what their Saves store and log. Main thread; the grids are passed
// in, so the work runs on any grid the tests build.
#include <QList>
#include <QString>

#include <optional>

class TStringGridDraw;

// Recipe table layout: header rows 1..3 ("Group", "Max Grams", "ProductNo"), recipe k in
// row k + 3; column 1 the name, value columns 2..25.
inline constexpr int kMicroRecipeFirstRow = 4;
inline constexpr int kMicroRecipeCount = 100;
inline constexpr int kMicroFirstValueCol = 2;
inline constexpr int kMicroLastValueCol = 25;

// A stored dosing value (tenths) as the table shows it: "0.#" (123 -> "12.3", 120 -> "12").
QString DosingValueText(int tenths);
// A cell as the Save reads it: a decimal with ',' or '.', text after a ':' ignored.
std::optional<double> ParseDosingValue(const QString& cell);

// The check of a value cell when it is left: held at the column's "Max Grams" (when that
// is above 0) or at 0. The corrected text and the message to show, or nothing when the
// cell may stay as it is.
struct DosingCheck {
  QString text;
  QString message;
};
std::optional<DosingCheck> CheckDosingValue(const QString& cell, int maxGrams);

// Rows 1..3 and every recipe row (all 100, whatever the rows shown) from pages 3..17 and 43.
void FillRecipeTable(TStringGridDraw& grid);

// The recipe Save: every cell checked first (a value cell that is no number refuses the
// whole Save and names the cell); then names and values that differ from the image are
// stored, one change-log line per changed value cell, the MachineDosing file written.
// `changedPages` are the pages 3..17 that really changed.
struct RecipeSaveResult {
  bool ok = true;
  QString badCell;
  QList<int> changedPages;
  int loggedCells = 0;
};
RecipeSaveResult StoreRecipeTable(const TStringGridDraw& grid);
// "DosingSettings<yyyy>.Txt" in ProdDir.
QString DosingSettingsLogPath();
// The MachineDosing settings file from the table as it stands, and [ZovMicro] DosingRows.
void WriteMachineDosingFile(const TStringGridDraw& grid, int rowsShown);

// Program table of washer w: columns "Nr", "Program WEx:" w (recipe "n;name"), "Kilo",
// "l/w", "Stop", "Hyg"; rows 1..m.
void FillProgramTable(TStringGridDraw& grid, int washer, int rows);
// The program word of one row's cells: kilo (0 or less, or no number, gives 10; held at
// 1023), "Stop" and "Hyg" (an empty cell counts as 1, held at 0..1).
std::uint16_t ProgramWordOfCells(const QString& kilo, const QString& stop, const QString& hygiene);
// "l/w": 0 or less, or no number, gives 11; 256 or more gives 255 (`heldCell` then "255").
int WaterPerKiloOfCell(const QString& cell, QString* heldCell = nullptr);
// The program Save into page 17 + w; cells corrected by it are set in the grid.
void StoreProgramTable(TStringGridDraw& grid, int washer);
// The silent check of a program cell when it is left: the corrected text, or nothing.
std::optional<QString> CheckProgramCell(int washer, int col, const QString& cell);

// The commissioning test's start-project defaults, only while the project file is the
// start project "macro_start.rec" of the data folder: recipe 1 without a name and with
// its first four values 0, washer 1's program 1 on recipe 1 with 10 kilo, value columns 2
// and 3 on product 1; page 43 marked. False when the project is another one.
bool ApplyMicroStartProjectDefaults(TStringGridDraw& recipes, TStringGridDraw& programs, int washerShown);
