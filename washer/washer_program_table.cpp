/*
 * Edits the program rows of one washer in the MachineSetups file, one grid row per wash program
 * below two header rows, with the stored section picked by the shown washer number Maskin. A
 * requested show reads the program count and group switch, sizes the grid and fills the recipe
 * drop-down from the washer's recipe file; LoadGrid then renames each recipe cell after the recipe
 * table's current names. Next and previous step Maskin and reload, typed cells are checked as
 * numbers, and administrators may copy a column to the next washer or edit headings, help and
 * limits.
 */
#include "washer/washer_program_table.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <memory>

#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "washer/washer_table_support.h"
#include "washer/setup_tables.h"

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so the free functions below see null when no window exists.
TWashExtractorClassifications* WashExtractorClassifications = nullptr;

namespace {

const QString kProgramTableFile = QStringLiteral("MachineSetups");
constexpr int kProgramFixedRows = 2;
constexpr int kRecipeColumn = 1;
constexpr int kHygieneColumn = 14;
constexpr int kAccumulationColumn = 15;
constexpr int kLastHelpColumn = 16;


// Zero-pads the number to at least two digits: recipe 3 named "Cotton" gives "03:Cotton", and 100
// or more keeps all its digits.
QString RecipeEntry(int number, const QString& name) {
  return QStringLiteral("%1:").arg(number, 2, 10, QLatin1Char('0')) + name;
}

// The name is the first field of the recipe's stored row; an unstored number gives an empty name,
// which ends the drop-down list.
QString StoredRecipeName(const IniSectionValues& recipes, int number) {
  return FirstField(recipes.Text(QString::number(number), QString()));
}

}  // namespace

TWashExtractorClassifications::TWashExtractorClassifications(QWidget* parent) : TBasisGridForm(parent) {
  setObjectName(QStringLiteral("WashExtractorClassifications"));
  IniFile = kProgramTableFile;
  IniSection = WasherSection(1);
  MaxMinSection = WasherSection(1);
  ColumnSetupSection = QStringLiteral("Heading");
  HelpSection = QStringLiteral("Help");
  FirstRowKey = 1;
  Grid->SetColCount(5);
  Grid->SetRowCount(kProgramFixedRows + 1);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(kProgramFixedRows);
  for (int column : {8, 11, 14}) Grid->Structs().GetCell(column, 1)->CheckBox = true;
  InfoPanel->resize(440, InfoPanel->height());
  resize(900, 500);

  PopupMenu->addSeparator();
  CopyColumntonextwasher1 = PopupMenu->addAction(QStringLiteral("Copy Column to next washer"));
  CopyColumntonextwasher1->setObjectName(QStringLiteral("CopyColumntonextwasher1"));
  maxmin1 = PopupMenu->addAction(QStringLiteral("Edit HelpText and Min/Max"));
  maxmin1->setObjectName(QStringLiteral("maxmin1"));
  connect(CopyColumntonextwasher1, &QAction::triggered, this,
          &TWashExtractorClassifications::CopyColumntonextwasher1Click);
  connect(maxmin1, &QAction::triggered, this, &TWashExtractorClassifications::maxmin1Click);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TWashExtractorClassifications::PopupMenuPopup);
  connect(Neste, &QPushButton::clicked, this, &TWashExtractorClassifications::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TWashExtractorClassifications::ForrigeClick);

  // The grid's earlier edit handler is kept and called first, so the number check sees the cell
  // that handler has just set.
  const auto baseEdit = Grid->OnSetEditText;
  Grid->OnSetEditText = [this, baseEdit](int col, int row, const QString& value) {
    if (baseEdit) baseEdit(col, row, value);
    CheckTypedNumber(col, row);
  };
  WashExtractorClassifications = this;
}

TWashExtractorClassifications::~TWashExtractorClassifications() {
  if (WashExtractorClassifications == this) WashExtractorClassifications = nullptr;
}

// An open window keeps its washer; otherwise the number is clamped, e.g. 0 gives 1 and 12 with
// eight washers gives 8.
void TWashExtractorClassifications::SelectWasher(int washer) {
  if (isVisible()) return;
  Maskin = std::clamp(washer, 1, WasherTableCount());
}

void TWashExtractorClassifications::showEvent(QShowEvent* event) {
  // Only shows the program requests reload; a spontaneous show from the window system leaves the
  // grid as it is.
  if (!event->spontaneous()) {
    LoadWasherTableGeometry(*this);
    XeqGroup = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("XeqGroup"), false);
    const int programs =
        std::max(1, ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("WasherWashProgram"), 100));
    // The program count is at least 1, so one program row always exists; the default 100 gives 102
    // grid rows.
    Grid->SetRowCount(kProgramFixedRows + programs);
    Maskin = std::clamp(Maskin, 1, WasherTableCount());
    IniSection = WasherSection(Maskin);
    MaxMinSection = WasherSection(Maskin);
    // The drop-down column and the program numbers in column 0 are set on the first show only.
    if (FirstShow) {
      ColumnSet combos;
      combos.set(kRecipeColumn);
      Grid->SetComboColumns(this, combos);
      for (int r = 0; r < programs; ++r) Grid->SetCells(0, kProgramFixedRows + r, QString::number(r + 1));
      FirstShow = false;
    }
    RefreshRecipeList();
  }
  TBasisGridForm::showEvent(event);
  if (event->spontaneous()) return;
  SettMaskinNavn();
  Forrige->setEnabled(Maskin > 1);
  Neste->setEnabled(Maskin < WasherTableCount());
  // Column resizing and the limits editor are for administrators only; the popup re-checks the
  // editor's visibility each time it opens.
  const bool admin = AdminAccess;
  Grid->SetOptions(admin ? Grid->Options() | goColSizing : Grid->Options() & ~goColSizing);
  maxmin1->setVisible(admin);
}

void TWashExtractorClassifications::closeEvent(QCloseEvent* event) {
  TBasisGridForm::closeEvent(event);
  // Geometry is saved only when the base accepted the close.
  if (event->isAccepted()) SaveWasherTableGeometry(*this);
}

void TWashExtractorClassifications::SettMaskinNavn() {
  setWindowTitle(QStringLiteral("[Programs] (") + QString::number(Maskin) + QStringLiteral(") ") +
                 ReadVarFil(WasherSection(Maskin), QStringLiteral("Name"), QStringLiteral("Extractor")));
}

// Fixed texts come from a 4×2 table of translation numbers and defaults indexed [column][row],
// then every column from 1 on is overwritten where the stored Heading or FreeText list reaches it.
// The column count is the Heading field count plus one, at least 2: the default
// "No;Heading;In;File" has four fields and gives five columns.
void TWashExtractorClassifications::BeforeLoad() {
  struct Default {
    int number;
    const char* text;
  };
  static constexpr Default kDefaults[4][2] = {{{200, "Prg"}, {201, "No"}},
                                              {{202, "Recipe"}, {203, "From dosing table"}},
                                              {{204, "Kilo"}, {205, "Load"}},
                                              {{206, "Dos"}, {207, "Step"}}};
  const IniSectionValues heading(kProgramTableFile, QStringLiteral("Heading"));
  const QStringList row0 = TableRowFields(heading.Text(QStringLiteral("Heading"), QStringLiteral("No;Heading;In;File")));
  const QStringList row1 = TableRowFields(heading.Text(QStringLiteral("FreeText"), QString()));
  Grid->SetColCount(std::max(2, static_cast<int>(row0.size()) + 1));
  for (int c = 0; c < 4 && c < Grid->ColCount(); ++c)
    for (int r = 0; r < 2; ++r)
      Grid->SetCells(c, r, TranslateFormText(this, kDefaults[c][r].number, QString::fromLatin1(kDefaults[c][r].text)));
  for (int c = 1; c < Grid->ColCount(); ++c) {
    if (c - 1 < row0.size()) Grid->SetCells(c, 0, row0[c - 1]);
    if (c - 1 < row1.size()) Grid->SetCells(c, 1, row1[c - 1]);
  }
}

void TWashExtractorClassifications::LoadGrid() {
  TBasisGridForm::LoadGrid();
  // The recipe cells name the recipe as the recipe table calls it now.
  const IniSectionValues recipes(MachineDosingIniName(Maskin), QStringLiteral("MachineDosing"));
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
    // Whatever CutAtColon leaves is trimmed and read as a number, and text that is no number gives
    // 0; the cell is then rewritten as that number plus the recipe's current name.
    const int number = CutAtColon(Grid->Cells(kRecipeColumn, r)).trimmed().toInt();
    const QString text = RecipeEntry(number, StoredRecipeName(recipes, number));
    if (Grid->Cells(kRecipeColumn, r) != text) Grid->SetCells(kRecipeColumn, r, text);
  }
}

void TWashExtractorClassifications::RefreshRecipeList() {
  const IniSectionValues recipes(MachineDosingIniName(Maskin), QStringLiteral("MachineDosing"));
  Grid->ClearComboItems(kRecipeColumn, font().pointSize());
  // Items run from recipe 1 up to the first unnamed number; the recipe table's save writes "-"
  // into gaps so a hole does not cut the list short.
  for (int n = 1;; ++n) {
    const QString name = StoredRecipeName(recipes, n);
    if (name.isEmpty()) break;
    Grid->AddComboItem(kRecipeColumn, RecipeEntry(n, name));
  }
  // A hidden window refreshes only the drop-down; stored row values are re-read into a shown grid
  // alone.
  if (!isVisible()) return;
  const IniSectionValues rows(kProgramTableFile, WasherSection(Maskin));
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
    // Grid row r reads stored key r - 2 + FirstRowKey, so the first program row, r = 2, reads key
    // "1"; column 15 is re-read only with the XeqGroup switch on.
    const QString stored = rows.Text(QString::number(r - Grid->FixedRows() + FirstRowKey), QString());
    if (kHygieneColumn < Grid->ColCount()) Grid->SetCells(kHygieneColumn, r, GetFieldText(stored, kHygieneColumn));
    if (XeqGroup && kAccumulationColumn < Grid->ColCount())
      Grid->SetCells(kAccumulationColumn, r, GetFieldText(stored, kAccumulationColumn));
  }
}

void TWashExtractorClassifications::ColumnHovered() {
  const int column = HoveredCol;
  // Help is shown for columns 1 to 16 only, as "heading [ n ] help".
  if (column < 1 || column > kLastHelpColumn) return;
  InfoPanel->setText(Grid->Cells(column, 0) + QStringLiteral(" [ ") + QString::number(column) + QStringLiteral(" ] ") +
                     ReadColumnHelp(column));
}

void TWashExtractorClassifications::CheckTypedNumber(int column, int row) {
  // Column 0 holds program numbers and column 1 recipe entries, and header rows are skipped; any
  // other non-empty cell IsDosageNumber rejects is emptied before the message.
  if (column <= kRecipeColumn || row < Grid->FixedRows()) return;
  const QString text = Grid->Cells(column, row);
  if (text.isEmpty() || IsDosageNumber(text)) return;
  Grid->SetCells(column, row, QString());
  ShowMessageBox(TranslateText(QStringLiteral("Error")), TranslateText(QStringLiteral("Not a valid number")));
}

// A negative HoveredCol means no column is under the mouse, so the grid's current column is used.
int TWashExtractorClassifications::PopupColumn() const { return HoveredCol >= 0 ? HoveredCol : Grid->Col(); }

void TWashExtractorClassifications::PopupMenuPopup() {
  // Enabled only for an administrator, on a data column, when a later washer exists; the handler
  // checks the same conditions again before copying.
  CopyColumntonextwasher1->setEnabled(AdminAccess && PopupColumn() >= 1 && Maskin < WasherTableCount());
  maxmin1->setVisible(AdminAccess);
}

void TWashExtractorClassifications::CopyColumntonextwasher1Click() {
  if (!AdminAccess || Maskin >= WasherTableCount()) return;
  const int column = PopupColumn();
  if (column < 1) return;
  CopyGridColumnToWashers(kProgramTableFile, *Grid, FirstRowKey, column, Maskin + 1, Maskin + 1);
}

void TWashExtractorClassifications::maxmin1Click() {
  if (!AdminAccess) return;
  std::unique_ptr<THelpMaxMinEdit> own;
  THelpMaxMinEdit& editor = WasherTableColumnEditor(own);
  editor.EditColumns(kProgramTableFile, QStringLiteral("Heading"), QStringLiteral("FreeText"), QStringLiteral("Help"),
                     WasherSection(Maskin), Grid, true, true);
  // Headings and limits are re-read after the editor, so edited texts show without reopening.
  BeforeLoad();
  LoadMaxMin();
}

void TWashExtractorClassifications::LoadWasher() {
  // The sections must name the new washer before FormShow loads it; the recipe list follows
  // afterwards because it reads the loaded rows.
  IniSection = WasherSection(Maskin);
  MaxMinSection = WasherSection(Maskin);
  Forrige->setEnabled(Maskin > 1);
  Neste->setEnabled(Maskin < WasherTableCount());
  FormShow();
  SettMaskinNavn();
  RefreshRecipeList();
}

void TWashExtractorClassifications::NesteClick() {
  if (StepTableWasher(*this, Maskin, 1)) LoadWasher();
}

void TWashExtractorClassifications::ForrigeClick() {
  if (StepTableWasher(*this, Maskin, -1)) LoadWasher();
}

void ShowWashExtractorClassifications(int washer) {
  // Nothing happens before the window object exists; the washer is chosen before showing, and an
  // open window ignores it.
  if (!WashExtractorClassifications) return;
  WashExtractorClassifications->SelectWasher(washer);
  ShowWasherTableWindow(WashExtractorClassifications);
}

void RefreshProgramTableRecipes(int washer) {
  TWashExtractorClassifications* table = WashExtractorClassifications;
  // Washers are compared by recipe file name: any washer sharing the shown washer's recipe file
  // refreshes the list.
  if (!table || MachineDosingIniName(table->Maskin) != MachineDosingIniName(washer)) return;
  table->RefreshRecipeList();
}
