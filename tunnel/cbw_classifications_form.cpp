/*
 * Edits one tunnel's program table: two heading rows (titles, then free texts) above one row per
 * wash program from 0. Column 1 is a drop-down of the tunnel's recipes, shown as "NN:name". The
 * first non-spontaneous show sizes the grid, makes column 1 a combo column and fills its items.
 * LoadTunnel reloads headings, data, limits and column setup in that order, and RecipesChanged
 * lets the recipe window refresh the names after it saves. Ctrl + left click on a pH cell opens a
 * TpHLoggeVerdier dialog, whose four spin values are written back as one comma-separated text.
 */
#include "tunnel/cbw_classifications_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include <algorithm>
#include <memory>

#include "core/col_width_form.h"
#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "tunnel/cbw_table_support.h"
#include "tunnel/cbw_tables.h"
#include "washer/washer_table_support.h"

// Set by the constructor and cleared by the destructor only while it still points at that window.
TCBWClassifications* CBWClassifications = nullptr;
TpHLoggeVerdier* pHLoggeVerdier = nullptr;

namespace {

// Row 0 holds column titles and row 1 free texts; program rows follow.
constexpr int kCbwProgramFixedRows = 2;
constexpr int kCbwRecipeColumn = 1;
constexpr int kFirstPhColumn = 7;
// Inclusive: columns 7, 8, 9 and 10 hold pH settings.
constexpr int kLastPhColumn = 10;

// Zero-pads to two digits: 5 and "Towels" give "05:Towels", while 123 gives "123:" plus the name.
QString CbwRecipeEntry(int number, const QString& name) {
  return QStringLiteral("%1:").arg(number, 2, 10, QLatin1Char('0')) + name;
}

}  // namespace

TCBWClassifications::TCBWClassifications(QWidget* parent) : TCbwTableForm(kCbwSetupFile, parent) {
  setObjectName(QStringLiteral("CBWClassifications"));
  // Program rows are keyed from 0, unlike the recipe table's rows.
  FirstRowKey = 0;
  Grid->SetColCount(5);
  Grid->SetRowCount(kCbwProgramFixedRows + 1);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(kCbwProgramFixedRows);
  // Columns 6 and 11 of the free-text row show check boxes.
  for (int column : {6, 11}) Grid->Structs().GetCell(column, 1)->CheckBox = true;
  resize(1000, 500);

  PopupMenu->addSeparator();
  CopyColumntonextwasher1 = PopupMenu->addAction(QStringLiteral("Copy Column to next tunnel"));
  CopyColumntonextwasher1->setObjectName(QStringLiteral("CopyColumntonextwasher1"));
  maxmin1 = PopupMenu->addAction(QStringLiteral("Edit HelpText and Min/Max"));
  maxmin1->setObjectName(QStringLiteral("maxmin1"));
  connect(CopyColumntonextwasher1, &QAction::triggered, this, &TCBWClassifications::CopyColumntonextwasher1Click);
  connect(maxmin1, &QAction::triggered, this, &TCBWClassifications::maxmin1Click);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TCBWClassifications::PopupMenuPopup);
  // Keeps the base handler and runs it first, then adds the Ctrl + left click handling.
  const auto baseDown = Grid->OnMouseDown;
  Grid->OnMouseDown = [this, baseDown](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (baseDown) baseDown(button, shift, x, y);
    if (button == Qt::LeftButton) GridMouseDown(shift, x, y);
  };
  CBWClassifications = this;
}

TCBWClassifications::~TCBWClassifications() {
  if (CBWClassifications == this) CBWClassifications = nullptr;
}

void TCBWClassifications::SetProgramRows() {
  // Negative counts become 0. The grid gets one row per program from 0 to programs, so 20 programs
  // give 23 rows, with numbers 0 to 20 in rows 2 to 22.
  const int programs =
      std::max(0, ReadVarFilInt(TunnelSection(Tunnel), QLatin1String(kTunnelWashProgramKey), kDefaultTableRows));
  Grid->SetRowCount(kCbwProgramFixedRows + programs + 1);
  for (int p = 0; p <= programs; ++p) Grid->SetCells(0, kCbwProgramFixedRows + p, QString::number(p));
}

void TCBWClassifications::showEvent(QShowEvent* event) {
  // Only a show requested by the program reloads; a spontaneous show from the window system keeps
  // the grid as it is.
  if (!event->spontaneous()) {
    Tunnel = std::clamp(Tunnel, 1, TunnelTableCount());
    LoadWasherTableGeometry(*this);
    SetSections();
    SetProgramRows();
    // Combo columns are set once, on the first show; RebuildRecipeItems returns early until then.
    if (FirstShow) {
      ColumnSet combos;
      combos.set(kCbwRecipeColumn);
      Grid->SetComboColumns(this, combos);
      FirstShow = false;
    }
    RebuildRecipeItems();
  }
  TBasisGridForm::showEvent(event);
  if (event->spontaneous()) return;
  SetCaption();
  ShowTunnelPosition();
  const bool admin = AdminAccess;
  maxmin1->setEnabled(admin);
  CopyColumntonextwasher1->setEnabled(admin);
  Grid->SetOptions(admin ? Grid->Options() | goColSizing : Grid->Options() & ~goColSizing);
}

void TCBWClassifications::closeEvent(QCloseEvent* event) {
  TBasisGridForm::closeEvent(event);
  // Geometry is stored only when the base close left the event accepted.
  if (event->isAccepted()) SaveWasherTableGeometry(*this);
}

void TCBWClassifications::SetCaption() {
  setWindowTitle(QStringLiteral("[Programs] (") + QString::number(Tunnel) + QStringLiteral(") ") +
                 ReadVarFil(TunnelSection(Tunnel), QStringLiteral("Name"), QStringLiteral("Tunnel")));
}

void TCBWClassifications::LoadTunnel() {
  ShowTunnelPosition();
  SetSections();
  // Headings, free texts and the number of columns are the tunnel's own.
  BeforeLoad();
  // BeforeLoad runs first, so the column count and headings exist before LoadGrid fills the cells.
  LoadGrid();
  SetCaption();
  LoadMaxMin();
  LoadColumnSetup();
  RebuildRecipeItems();
}

void TCBWClassifications::BeforeLoad() {
  const QStringList titles = TableRowFields(TableHeadingList(QLatin1String(kCbwSetupFile), IniSection));
  const QStringList freeTexts =
      TableRowFields(ReadIni(QLatin1String(kCbwSetupFile), IniSection, QLatin1String(kTableFreeTextKey), QString()));
  // Column 0 holds the program number, so ten titles give eleven columns; at least two columns
  // always remain, keeping the recipe column.
  Grid->SetColCount(std::max(2, static_cast<int>(titles.size()) + 1));
  Grid->SetCells(0, 0, TranslateFormText(this, 200, QStringLiteral("Prg")));
  Grid->SetCells(0, 1, QString());
  // Column 1 keeps "Free Text" unless the list has a first entry; later columns without an entry
  // are cleared.
  Grid->SetCells(1, 1, TranslateFormText(this, 205, QStringLiteral("Free Text")));
  for (int c = 1; c < Grid->ColCount(); ++c) {
    Grid->SetCells(c, 0, c - 1 < titles.size() ? titles[c - 1] : QString());
    if (c - 1 < freeTexts.size())
      Grid->SetCells(c, 1, freeTexts[c - 1]);
    else if (c > 1)
      Grid->SetCells(c, 1, QString());
  }
}

void TCBWClassifications::RenameRecipes() {
  const IniSectionValues recipes(QLatin1String(kCbwDosingFile), TunnelSection(Tunnel));
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
    // The number is taken before the colon, so "05:Old name" becomes 5; a cell without a number
    // reads as 0.
    const int number = CutAtColon(Grid->Cells(kCbwRecipeColumn, r)).trimmed().toInt();
    const QString text = CbwRecipeEntry(number, FirstField(recipes.Text(QString::number(number), QString())));
    // Writes only cells whose text differs, leaving equal ones untouched.
    if (Grid->Cells(kCbwRecipeColumn, r) != text) Grid->SetCells(kCbwRecipeColumn, r, text);
  }
}

void TCBWClassifications::LoadGrid() {
  TBasisGridForm::LoadGrid();
  // The recipe cells name the recipe as the recipe table calls it now.
  RenameRecipes();
}

void TCBWClassifications::RebuildRecipeItems() {
  if (!Grid->ComboColumns().test(kCbwRecipeColumn)) return;
  const IniSectionValues recipes(QLatin1String(kCbwDosingFile), TunnelSection(Tunnel));
  Grid->ClearComboItems(kCbwRecipeColumn, font().pointSize());
  // Recipes are listed from 1 up to the first number with no name, so with names for 1, 2 and 4,
  // only 01 and 02 are offered.
  for (int n = 1;; ++n) {
    const QString name = FirstField(recipes.Text(QString::number(n), QString()));
    if (name.isEmpty()) break;
    Grid->AddComboItem(kCbwRecipeColumn, CbwRecipeEntry(n, name));
  }
}

void TCBWClassifications::RecipesChanged() {
  if (FirstShow) return;  // never shown: its first showing loads everything
  // An unmodified grid is reloaded whole; a modified one keeps its cells and only refreshes the
  // list and the names.
  if (!Grid->Modified()) {
    LoadTunnel();
    return;
  }
  RebuildRecipeItems();
  RenameRecipes();
}

void TCBWClassifications::ShowColumnHelp() {
  // Row 0 and negative columns show no help.
  if (HoveredRow <= 0 || HoveredCol < 0) return;
  InfoPanel->setText(QStringLiteral("[Col:") + QString::number(HoveredCol) + QStringLiteral("]. ") +
                     ReadColumnHelp(HoveredCol));
}

// The hovered column when there is one, otherwise the grid's current column.
int TCBWClassifications::PopupColumn() const { return HoveredCol >= 0 ? HoveredCol : Grid->Col(); }

void TCBWClassifications::PopupMenuPopup() {
  const bool admin = AdminAccess;
  maxmin1->setEnabled(admin);
  CopyColumntonextwasher1->setEnabled(admin);
}

void TCBWClassifications::CopyColumntonextwasher1Click() {
  CopyColumnToNextTunnel(PopupColumn());
}

void TCBWClassifications::maxmin1Click() {
  if (!AdminAccess) return;
  std::unique_ptr<THelpMaxMinEdit> own;
  THelpMaxMinEdit& editor = WasherTableColumnEditor(own);
  editor.EditColumns(QLatin1String(kCbwSetupFile), IniSection, QLatin1String(kTableFreeTextKey), HelpSection,
                     MaxMinSection, Grid, true, true);
  // Reloads headings, free texts and limits after the edit; cell data is left as it was.
  BeforeLoad();
  LoadMaxMin();
}

void TCBWClassifications::GridMouseDown(Qt::KeyboardModifiers shift, int x, int y) {
  if (!(shift & Qt::ControlModifier)) return;
  int col = -1, row = -1;
  Grid->MouseToCell(QPoint(x, y), col, row);
  // Accepts only program rows and pH columns that exist: a nine-column grid leaves only columns 7
  // and 8 editable this way.
  if (row < kCbwProgramFixedRows || row >= Grid->RowCount() || col < kFirstPhColumn || col > kLastPhColumn ||
      col >= Grid->ColCount())
    return;
  EditPhCell(col, row);
}

bool TCBWClassifications::EditPhCell(int column, int row) {
  std::unique_ptr<TpHLoggeVerdier> own;
  // Uses the registered dialog when one exists, otherwise a temporary one that is freed when this
  // method returns.
  if (!pHLoggeVerdier) own = std::make_unique<TpHLoggeVerdier>();
  TpHLoggeVerdier& dialog = own ? *own : *pHLoggeVerdier;
  // The title joins the column heading, " Program:" and the program number from column 0.
  dialog.setWindowTitle(Grid->Cells(column, 0) + QStringLiteral(" Program:") + Grid->Cells(0, row));
  int minimum = 0, maximum = 0, delay = 0, errors = 0;
  // Splits the cell's comma-separated text into minimum, maximum, delay and error count.
  GetFieldQuad(Grid->Cells(column, row), -1, minimum, maximum, delay, errors);
  // A stored value outside a spin edit's limits shows as the nearest limit.
  dialog.SpinEdit1->setValue(minimum);
  dialog.SpinEdit2->setValue(maximum);
  dialog.SpinEdit3->setValue(delay);
  dialog.SpinEdit4->setValue(errors);
  // Cancel leaves both the cell and the modified state untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  Grid->SetCells(column, row, dialog.ValueText());
  // Written by the window's Save, which needs the right to change set-up tables.
  Grid->SetModified(true);
  Lagre->setEnabled(true);
  return true;
}

// --------------------------------------------------------------------------- TpHLoggeVerdier

TpHLoggeVerdier::TpHLoggeVerdier(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("pHLoggeVerdier"));
  setWindowTitle(QStringLiteral("pH"));
  auto* layout = new QGridLayout(this);
  struct Spin {
    const char* name;
    const char* label;
    int minimum, maximum, initial;
  };
  // QSpinBox raises initial values below a range's minimum, so the two pH spins start at 30 and
  // 50.
  static constexpr Spin kSpins[4] = {{"SpinEdit1", "Min. pH value (*0.1)", 30, 100, 0},
                                     {"SpinEdit2", "Max. pH value (*0.1)", 50, 140, 0},
                                     {"SpinEdit3", "Delay timer (sec), before validate of pH", 10, 600, 10},
                                     {"SpinEdit4", "Number of errors before audibe alarm", 1, 10, 2}};
  QSpinBox** targets[4] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(QString::fromLatin1(kSpins[i].label), this);
    label->setObjectName(QStringLiteral("Label") + QString::number(i + 1));
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QLatin1String(kSpins[i].name));
    spin->setRange(kSpins[i].minimum, kSpins[i].maximum);
    spin->setValue(kSpins[i].initial);
    layout->addWidget(label, i, 0);
    layout->addWidget(spin, i, 1);
    *targets[i] = spin;
  }
  Insert = PlainButton(this, "Insert", "Insert");
  layout->addWidget(Insert, 4, 1);
  // Insert closes the dialog as accepted, which EditPhCell needs before it writes the cell.
  connect(Insert, &QPushButton::clicked, this, &QDialog::accept);
  // Registers itself, so EditPhCell reuses it instead of creating a temporary one.
  pHLoggeVerdier = this;
}

TpHLoggeVerdier::~TpHLoggeVerdier() {
  if (pHLoggeVerdier == this) pHLoggeVerdier = nullptr;
}

// For example, 45, 90, 30 and 2 give "45,90,30,2", the form that GetFieldQuad reads back.
QString TpHLoggeVerdier::ValueText() const {
  return QString::number(SpinEdit1->value()) + QLatin1Char(',') + QString::number(SpinEdit2->value()) +
         QLatin1Char(',') + QString::number(SpinEdit3->value()) + QLatin1Char(',') +
         QString::number(SpinEdit4->value());
}
