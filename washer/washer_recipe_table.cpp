/*
 * Edits a washer's dosing recipes: one grid row per recipe with its name in column 1 and one
 * column per product after it, stored in the washer's recipe file under "MachineDosing".
 * BeforeLoad lays the columns out from that file's "Products" list and gives administrators a
 * second header row with each column's group from MachineIO. A requested show always starts on
 * washer 1; where machine groups exist, Next moves to the first washer of the next group and First
 * back to washer 1, each asking about unsaved changes. Changed product cells are logged to a
 * yearly file, and a save refreshes the program table's recipe list.
 */
#include "washer/washer_recipe_table.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <memory>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "washer/dosing_queue.h"
#include "washer/product_forms.h"
#include "washer/setup_tables.h"
#include "washer/table_editor_hooks.h"
#include "washer/washer_program_table.h"
#include "washer/washer_table_support.h"

TWashExtractorDosings* WashExtractorDosings = nullptr;

namespace {

const QString kRecipeTableSection = QStringLiteral("MachineDosing");
// Product help is shown for grid columns 2 to 36.
constexpr int kLastProductColumn = 36;

// A helpNumber of 0 or more is stored on the action; the test and delete handlers read it back to
// learn which item was chosen, and the default -1 stores nothing.
QAction* RecipePopupItem(QMenu* menu, const char* name, const char* caption, int helpNumber = -1) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QLatin1String(name));
  if (helpNumber >= 0) action->setProperty(kHelpContextProperty, helpNumber);
  return action;
}

}  // namespace

TWashExtractorDosings::TWashExtractorDosings(QWidget* parent) : TBasisGridForm(parent) {
  setObjectName(QStringLiteral("WashExtractorDosings"));
  setWindowTitle(QStringLiteral("Washer extractor Dosing"));
  IniSection = kRecipeTableSection;
  MaxMinSection = QStringLiteral("Heading");
  ColumnSetupSection = QStringLiteral("Heading");
  HelpSection = QStringLiteral("Help");
  FirstRowKey = 1;
  Grid->SetColCount(2);
  Grid->SetRowCount(2);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(1);
  // ForrigeClick always returns to washer 1, so the button is labelled First.
  Forrige->setText(QStringLiteral("First"));
  MaskinNr = new QLabel(BottomPanel);
  MaskinNr->setObjectName(QStringLiteral("MaskinNr"));
  MaskinNr->setGeometry(470, 8, 60, 25);
  resize(900, 500);

  // The base's items, as this table names them; columns are added on the right only.
  Lagrekolonnebredde1->setText(QStringLiteral("Save Column Setups"));
  Velgfargefordennekolonnen1->setText(QStringLiteral("Change color for current Column"));
  Fjernkolonne1->setText(QStringLiteral("Delete current Column"));
  Kopierfragrid1->setText(QStringLiteral("Copy from cell"));
  AddanewcolumnLeftside1->setVisible(false);
  PopupMenu->addSeparator();
  Regigerkolonnenavn1 = RecipePopupItem(PopupMenu, "Regigerkolonnenavn1", "Change products");
  PumpCalibrate1 = RecipePopupItem(PopupMenu, "PumpCalibrate1", "Calibrate/Test");
  Editerhelptextes1 = RecipePopupItem(PopupMenu, "Editerhelptextes1", "Edit HelpText and Max/Min");
  // The number on each test item is the kind passed to PumpTest1Click: 1 pump, 2 water, 3 air; on
  // the delete items 0 clears a row and 1 a column.
  PumpTest1 = RecipePopupItem(PopupMenu, "PumpTest1", "Column Pump Test", 1);
  PumpTest1->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  WaterTest1 = RecipePopupItem(PopupMenu, "WaterTest1", "Column Water test", 2);
  WaterTest1->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
  AirTest1 = RecipePopupItem(PopupMenu, "AirTest1", "Column Air Test", 3);
  AirTest1->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
  DeleteDataInRow1 = RecipePopupItem(PopupMenu, "DeleteDataInRow1", "Delete Data In Tablerow", 0);
  DeleteDataInCol1 = RecipePopupItem(PopupMenu, "DeleteDataInCol1", "Delete Data In Tablecol", 1);
  Productnames1 = RecipePopupItem(PopupMenu, "Productnames1", "Product names");
  // Added to the window with a widget-with-children context, Ctrl+P, Ctrl+W and Ctrl+A work while
  // focus is anywhere in the form, without opening the popup.
  for (QAction* shortcut : {PumpTest1, WaterTest1, AirTest1}) {
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(shortcut);
  }
  connect(Regigerkolonnenavn1, &QAction::triggered, this, &TWashExtractorDosings::Regigerkolonnenavn1Click);
  connect(PumpCalibrate1, &QAction::triggered, this, &TWashExtractorDosings::PumpCalibrate1Click);
  connect(Editerhelptextes1, &QAction::triggered, this, &TWashExtractorDosings::Editerhelptextes1Click);
  for (QAction* test : {PumpTest1, WaterTest1, AirTest1})
    connect(test, &QAction::triggered, this,
            [this, test] { PumpTest1Click(test->property(kHelpContextProperty).toInt()); });
  for (QAction* remove : {DeleteDataInRow1, DeleteDataInCol1})
    connect(remove, &QAction::triggered, this,
            [this, remove] { DeleteDataInRow1Click(remove->property(kHelpContextProperty).toInt()); });
  connect(Productnames1, &QAction::triggered, this, &TWashExtractorDosings::Productnames1Click);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TWashExtractorDosings::PopupMenuPopup);
  connect(Neste, &QPushButton::clicked, this, &TWashExtractorDosings::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TWashExtractorDosings::ForrigeClick);

  const auto baseEdit = Grid->OnSetEditText;
  Grid->OnSetEditText = [this, baseEdit](int col, int row, const QString& value) {
    if (baseEdit) baseEdit(col, row, value);
    CheckTypedDosage(col, row);
  };
  WashExtractorDosings = this;
}

TWashExtractorDosings::~TWashExtractorDosings() {
  if (WashExtractorDosings == this) WashExtractorDosings = nullptr;
}

// True as soon as any washer is in a machine group above 1; only then are the washer number and
// stepping buttons shown.
bool TWashExtractorDosings::SomeMachineGroupAboveOne() const {
  for (int n = 1; n <= WasherTableCount(); ++n)
    if (WasherMachineGroupOf(n) > 1) return true;
  return false;
}

void TWashExtractorDosings::showEvent(QShowEvent* event) {
  // Each requested show restarts on washer 1 and its recipe file; a spontaneous show keeps the
  // washer shown.
  if (!event->spontaneous()) {
    LoadWasherTableGeometry(*this);
    Maskin = 1;
    IniFile = MachineDosingIniName(Maskin);
    Grid->SetFixedRows(1);
  }
  TBasisGridForm::showEvent(event);
  if (event->spontaneous()) return;
  const bool groups = SomeMachineGroupAboveOne();
  MaskinNr->setVisible(groups);
  Forrige->setVisible(groups);
  Neste->setVisible(groups);
  Neste->setEnabled(WasherTableCount() > 1);
  ShowWasherNumber();
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  ApplyRights();
  const int washers = WasherTableCount();
  // LaterGroupAfter[i] is true when washer i begins a higher group than washer i - 1 and the last
  // washer's group is higher still. With groups 1,1,2,2,3 only entry 3 is true; entries 0, 1, 2, 4
  // and 5 stay false.
  LaterGroupAfter.assign(static_cast<std::size_t>(washers + 1), false);
  const int last = WasherMachineGroupOf(washers);
  for (int i = 2; i < washers; ++i) {
    const int group = WasherMachineGroupOf(i);
    LaterGroupAfter[static_cast<std::size_t>(i)] = group > WasherMachineGroupOf(i - 1) && group < last;
  }
  // Change logging is switched on after the base's show handling has run.
  LogChanges = true;
}

void TWashExtractorDosings::closeEvent(QCloseEvent* event) {
  TBasisGridForm::closeEvent(event);
  if (event->isAccepted()) SaveWasherTableGeometry(*this);
}

// Called on each show and each popup opening: column sizing, product editing, help editing and
// copying need administrator access, calibration and tests their own rights, the delete items
// constructor access.
void TWashExtractorDosings::ApplyRights() {
  const bool admin = AdminAccess;
  Grid->SetOptions(admin ? Grid->Options() | goColSizing : Grid->Options() & ~goColSizing);
  Regigerkolonnenavn1->setEnabled(admin);
  Editerhelptextes1->setEnabled(admin);
  Kopierfragrid1->setEnabled(admin);
  PumpCalibrate1->setEnabled(RightCalibratePumps);
  for (QAction* test : {PumpTest1, WaterTest1, AirTest1}) test->setVisible(RightColumnTest);
  DeleteDataInRow1->setVisible(ConstructorAccess);
  DeleteDataInCol1->setVisible(ConstructorAccess);
}

void TWashExtractorDosings::ShowWasherNumber() { MaskinNr->setText(QString::number(Maskin)); }

void TWashExtractorDosings::BeforeLoad() {
  const bool admin = AdminAccess;
  QString products = ReadIni(IniFile, kRecipeTableSection, QStringLiteral("Products"), QString());
  // Products are read in turn with TakeFieldNumber while at least two characters remain and fewer
  // than kMaxDosingColumns are held.
  ColumnProducts.clear();
  // An entry without its closing ';' at the end of the list is not read.
  while (products.size() >= 2 && static_cast<int>(ColumnProducts.size()) < kMaxDosingColumns)
    ColumnProducts.push_back(TakeFieldNumber(products));
  const int recipes = std::max(1, ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("WasherDosingRecipes"), 100));
  // Administrators get a second header row with each column's group, so recipe 1 sits on grid row
  // 2 for them and row 1 for others.
  const int fixedRows = admin ? 2 : 1;
  // Column 0 numbers the recipes and column 1 holds names; grid column k + 1 is dosing column k
  // and shows ColumnProducts[k - 1], so three products give five columns.
  Grid->SetColCount(static_cast<int>(ColumnProducts.size()) + 2);
  Grid->SetRowCount(fixedRows + recipes);
  Grid->SetFixedRows(fixedRows);
  Grid->SetCells(0, 0, TranslateFormText(this, 201, QStringLiteral("Nu")));
  Grid->SetCells(1, 0, TranslateFormText(this, 202, QStringLiteral("Recipe")) + QLatin1Char('/') +
                           TranslateFormText(this, 203, QStringLiteral("Products")));
  const QString ioSection = QStringLiteral("Extractor") + QString::number(Maskin);
  const IniSectionValues ioRows(QStringLiteral("MachineIO"), ioSection);
  if (admin) {
    Grid->SetCells(0, 1, QString());
    Grid->SetCells(1, 1, TranslateFormText(this, 204, QStringLiteral("Group")));
  }
  for (int k = 1; k <= static_cast<int>(ColumnProducts.size()); ++k) {
    Grid->SetCells(k + 1, 0, GetProductName(ColumnProducts[static_cast<std::size_t>(k - 1)]));
    // The group is field 10 of MachineIO row k in this washer's Extractor section.
    if (admin) Grid->SetCells(k + 1, 1, GetFieldText(ioRows.Text(QString::number(k), QString()), 10));
  }
  for (int r = 0; r < recipes; ++r) Grid->SetCells(0, fixedRows + r, QString::number(r + 1));
}

bool TWashExtractorDosings::CanSave() {
  // Recipes are listed up to the first one without a name: a gap would cut the list.
  bool namedBelow = false;
  // Scanning up from the bottom: names on recipes 1, 2 and 5 give "-" on 3 and 4, while empty rows
  // after 5 stay empty. The save is never refused.
  for (int r = Grid->RowCount() - 1; r >= Grid->FixedRows(); --r) {
    if (!Grid->Cells(1, r).isEmpty())
      namedBelow = true;
    else if (namedBelow)
      Grid->SetCells(1, r, QStringLiteral("-"));
  }
  return true;
}

void TWashExtractorDosings::ColumnHovered() {
  const int column = HoveredCol;
  if (column == 1) {
    InfoPanel->setText(Grid->Cells(1, 0));
  } else if (column >= 2 && column <= kLastProductColumn) {
    InfoPanel->setText(TranslateFormText(this, 24, QStringLiteral("Dosing in gram of product")) + QStringLiteral(", ") +
                       Grid->Cells(column, 0) + QStringLiteral(" (") + QString::number(column - 1) +
                       QStringLiteral(")  ") + ReadColumnHelp(column));
  }
}

void TWashExtractorDosings::CheckTypedDosage(int column, int row) {
  // The number and name columns and header rows are skipped; KeepTypedDosage judges every other
  // cell.
  if (column <= 1 || row < Grid->FixedRows()) return;
  KeepTypedDosage(*Grid, column, row);
}

void TWashExtractorDosings::LogCellChange(int column, int row, const QString& oldText, const QString& newText) {
  // Only product cells are logged, one line each in DosingSettings<year>.Txt, so each calendar
  // year gets its own file; the machine field is written as 0 and Row is the 1-based recipe
  // number.
  if (column <= 1) return;
  const QDateTime now = zov::Now();
  const QString file =
      ProdDir + QStringLiteral("DosingSettings") + QString::number(now.date().year()) + QStringLiteral(".Txt");
  const QString line = DateTimeText(now) + QStringLiteral(";0;") + ReadActiveUser() + QLatin1Char(';') +
                       Grid->Cells(1, row) + QLatin1Char(';') + QString::number(row - Grid->FixedRows() + 1) +
                       QLatin1Char(';') + Grid->Cells(column, 0) + QLatin1Char(';') + QString::number(column) +
                       QLatin1Char(';') + oldText + QLatin1Char(';') + newText + QLatin1Char(';');
  AppendChangeLogLine(file, QStringLiteral("DateTime;Machine;User;Recipe;Row;Product;Col;From;To"), line);
}

void TWashExtractorDosings::LagreClick() {
  // The program table's recipe list is refreshed only after the rows were saved.
  if (!SaveGridRows()) return;
  RefreshProgramTableRecipes(Maskin);
}

int TWashExtractorDosings::PopupColumn() const { return HoveredCol >= 0 ? HoveredCol : Grid->Col(); }

void TWashExtractorDosings::PopupMenuPopup() { ApplyRights(); }

void TWashExtractorDosings::PumpCalibrate1Click() {
  if (!RightCalibratePumps) return;
  if (CountQueuedWashers() > 0) {
    ShowErrorBox(TranslateText(QStringLiteral("Caution")) + QStringLiteral(" !!!"),
                 TranslateText(QStringLiteral("Aktive dosings, Calibration NOT permitted")) + QLatin1Char('.'));
    return;
  }
  const int column = PopupColumn();
  // ColCount is the product count plus 2, so column < ColCount keeps dosingColumn - 1 inside
  // ColumnProducts: with three products column runs 2 to 4 and the index 0 to 2.
  if (column < 2 || column >= Grid->ColCount()) return;
  const int dosingColumn = column - 1;
  // The group passed on is the same MachineIO field 10 that BeforeLoad shows.
  const int group = ReadIniRowFieldInt(QStringLiteral("MachineIO"), QStringLiteral("Extractor") + QString::number(Maskin),
                                       dosingColumn, 10);
  if (WasherTableEditorHooks().openPumpCalibration)
    WasherTableEditorHooks().openPumpCalibration(false, Maskin, dosingColumn,
                                                 ColumnProducts[static_cast<std::size_t>(dosingColumn - 1)], group);
}

void TWashExtractorDosings::PumpTest1Click(int kind) {
  if (!RightColumnTest) return;
  // Air moves no product: its test may run beside a dosing.
  if (kind != 3 && CountQueuedWashers() > 0) {
    ShowErrorBox(TranslateText(QStringLiteral("Caution")) + QStringLiteral(" !!!"),
                 TranslateText(QStringLiteral("Aktive dosings, Pump or Water test NOT permitted")) + QLatin1Char('.'));
    return;
  }
  const int column = PopupColumn();
  if (column < 2 || column >= Grid->ColCount()) return;
  const int dosingColumn = column - 1;
  // Without a registered column test hook nothing happens.
  if (WasherTableEditorHooks().openColumnTest)
    WasherTableEditorHooks().openColumnTest(false, Maskin, dosingColumn, kind,
                                            ColumnProducts[static_cast<std::size_t>(dosingColumn - 1)]);
}

void TWashExtractorDosings::Regigerkolonnenavn1Click() {
  if (!AdminAccess) return;
  std::unique_ptr<TProdEditForm> own;
  // An existing ProdEditForm is reused; otherwise a temporary one lives in own until the method
  // returns.
  if (!ProdEditForm) own = std::make_unique<TProdEditForm>();
  TProdEditForm& form = own ? *own : *ProdEditForm;
  form.RecipeFile = IniFile;
  form.ProductsSection = kRecipeTableSection;
  form.WidthsSection = QStringLiteral("Heading");
  // The form opens on the popup column's dosing column, at least 1, so the name column selects
  // product column 1.
  form.SelectColumn = std::max(1, PopupColumn() - 1);
  if (form.exec() != QDialog::Accepted) return;
  BeforeLoad();
  LoadColumnSetup();
}

void TWashExtractorDosings::Productnames1Click() {
  if (!ProductSetups) return;
  ProductSetups->show();
  ProductSetups->raise();
}

void TWashExtractorDosings::Editerhelptextes1Click() {
  if (!AdminAccess) return;
  std::unique_ptr<THelpMaxMinEdit> own;
  THelpMaxMinEdit& editor = WasherTableColumnEditor(own);
  // Listed by their headings: the product names.
  editor.EditColumns(IniFile, QStringLiteral("Heading"), QString(), QStringLiteral("Help"), QStringLiteral("Heading"),
                     Grid, false, true);
  LoadMaxMin();
}

void TWashExtractorDosings::DeleteDataInRow1Click(int which) {
  if (!ConstructorAccess) return;
  // The cursor cell decides, not the popup column: kind 1 empties the current column in every
  // recipe row, any other kind empties columns 1 onward of the current row, the name included.
  if (which == 1) {
    const int column = Grid->Col();
    if (column < Grid->FixedCols()) return;
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) Grid->SetCells(column, r, QString());
  } else {
    const int row = Grid->Row();
    if (row < Grid->FixedRows()) return;
    for (int c = 1; c < Grid->ColCount(); ++c) Grid->SetCells(c, row, QString());
  }
  // Nothing is written until Save.
  SetModified(true);
  Lagre->setEnabled(true);
}

void TWashExtractorDosings::LoadWasher() {
  // IniFile must name the new washer's recipe file first; limits, layout, rows and column setup
  // are then read from it, the rows after BeforeLoad has sized the grid.
  IniFile = MachineDosingIniName(Maskin);
  LoadMaxMin();
  BeforeLoad();
  LoadGrid();
  LoadColumnSetup();
  ShowWasherNumber();
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ( ") + QString::number(Maskin) +
                 QStringLiteral(" ) ") + IniFile);
}

void TWashExtractorDosings::ForrigeClick() {
  // Typed amounts are the user's work: another washer's table loads only once they are
  // saved or given up.
  if (!ConfirmSaveChanges()) return;
  Maskin = 1;
  LoadWasher();
  Neste->setEnabled(WasherTableCount() > 1);
}

void TWashExtractorDosings::NesteClick() {
  const int washers = WasherTableCount();
  // Nothing moves on the last washer or when ConfirmSaveChanges returns false.
  if (Maskin >= washers || !ConfirmSaveChanges()) return;
  int previousGroup = WasherMachineGroupOf(Maskin);
  // Advances to the first washer whose group is above that of the washer before it, else stops at
  // the last washer; with groups 1,1,2,2,3, washer 1 goes to 3 and washer 3 to 5.
  do {
    ++Maskin;
    const int group = WasherMachineGroupOf(Maskin);
    if (group > previousGroup) break;
    previousGroup = group;
  } while (Maskin < washers);
  LoadWasher();
  // Next stays enabled only where LaterGroupAfter marks a later group: on washer 3 in that
  // example, not on washer 5.
  Neste->setEnabled(Maskin < static_cast<int>(LaterGroupAfter.size()) && LaterGroupAfter[static_cast<std::size_t>(Maskin)]);
}

void ShowWashExtractorDosings() { ShowWasherTableWindow(WashExtractorDosings); }
