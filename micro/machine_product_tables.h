#pragma once
// The Saves of the Micro screen's machine table (one column per washer) and product table
// (one column per product): what each cell stores, the defaults of cells that are no
// number, the routing-valve check and the settings-file keys. Main thread.
#include <QString>
#include <QStringList>

#include <optional>

class TStringGridDraw;

// The machine Save. Hidden machine columns only add "0;" to the day-target list. An
// illegal routing valve is not stored and its message is returned; the rest goes on.
// `page48Changed` is true when any of rows 6..11 of a shown column differs from what
// the image and settings held before, so page 48 is marked by what changed.
struct MachineSaveResult {
  QStringList refusals;
  bool page48Changed = false;
};
MachineSaveResult StoreMachineTable(TStringGridDraw& grid);
// The refusal text of a routing valve, or nothing when it is legal.
std::optional<QString> RoutingValveRefusal(int machine, int output);

// The product Save. A "Sensitive" cell that is no number refuses the whole Save and is
// named; nothing is written then. Weight above 200 stores 100, timeout 256 or more 255,
// the cells corrected too.
struct ProductSaveResult {
  std::optional<QString> badCell;
};
ProductSaveResult StoreProductTable(TStringGridDraw& grid);
// VarFil [ZovMicro] MicroRealtimeProducts: the 14 stored product names, trimmed, each
// followed by ';'.
void WriteMicroRealtimeProducts();

// The column Save of the recipe table's header rows (page 43) and widths; `recipeColumns`
// also rebuilds the visible-column mask. The product table's widths into page 2.
void StoreRecipeColumns(const TStringGridDraw& recipes, bool rebuildVisibleMask);
void StoreProductColumnWidths(const TStringGridDraw& products);
