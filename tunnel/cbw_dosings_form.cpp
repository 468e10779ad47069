/*
 * Edits one tunnel's dosing table: a product column for each entry of the tunnel's product list
 * and one row per recipe from 1, under two heading rows of product names and module or heading
 * texts. BeforeLoad parses the product list and sizes the grid, and LoadTunnel reloads everything
 * for the current tunnel. The popup menu opens product, help, calibration and column-test actions,
 * gated by the rights flags that ApplyRights applies. Calibration groups come from the tunnel's
 * I/O rows and toggle a shared per-tunnel flag. TModuleNumberForm edits the heading texts that
 * non-admin users see in row 1, and window size is stored per tunnel.
 */
#include "tunnel/cbw_dosings_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/application.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "tunnel/cbw_classifications_form.h"
#include "tunnel/cbw_settings_form.h"
#include "tunnel/cbw_table_support.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/list_field.h"
#include "washer/product_forms.h"
#include "washer/table_editor_hooks.h"
#include "washer/washer_table_support.h"

TCBWDosings* CBWDosings = nullptr;
TModuleNumberForm* ModuleNumberForm = nullptr;

namespace {

// Row 0 holds product names; row 1 holds module numbers or heading texts.
constexpr int kCbwDosingFixedRows = 2;
// Highest grid column that ColumnHovered explains as a dosing column.
constexpr int kCbwLastProductGridColumn = 36;
// Field indexes within a tunnel's I/O row: 12 holds the calibration group and 13 the module
// number.
constexpr int kCbwGroupField = 12;
constexpr int kCbwModuleField = 13;
// Only groups 1 to 20 can be calibrated; other groups never appear in the group menu.
constexpr int kCalibratedGroups = 20;

QAction* CbwDosingPopupItem(QMenu* menu, const char* name, const char* caption, int helpNumber = -1) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QLatin1String(name));
  // The same number serves as the column-test kind that the test actions pass to PumpTest1Click.
  if (helpNumber >= 0) action->setProperty(kHelpContextProperty, helpNumber);
  return action;
}

}  // namespace

TCBWDosings::TCBWDosings(QWidget* parent) : TCbwTableForm(kCbwDosingFile, parent) {
  setObjectName(QStringLiteral("CBWDosings"));
  setWindowTitle(QStringLiteral("Cbw Dosing"));
  // Recipe rows are keyed from 1.
  FirstRowKey = 1;
  Grid->SetColCount(3);
  Grid->SetRowCount(kCbwDosingFixedRows + 1);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(kCbwDosingFixedRows);
  Forrige->setText(QStringLiteral("First"));
  resize(1000, 500);

  PopupMenu->addSeparator();
  Regigerkolonnenavn1 = CbwDosingPopupItem(PopupMenu, "Regigerkolonnenavn1", "Change products");
  Productnames1 = CbwDosingPopupItem(PopupMenu, "Productnames1", "Product names");
  Heading2values1 = CbwDosingPopupItem(PopupMenu, "Heading2values1", "Heading 2 values");
  Editerhelptextes1 = CbwDosingPopupItem(PopupMenu, "Editerhelptextes1", "Edit HelpText and Max/Min");
  CopyColumntonexttunnel1 = CbwDosingPopupItem(PopupMenu, "CopyColumntonexttunnel1", "Copy Column to next tunnel");
  PopupMenu->addSeparator();
  PumpCalibrate1 = CbwDosingPopupItem(PopupMenu, "PumpCalibrate1", "Calibrate/Test");
  PumpTest1 = CbwDosingPopupItem(PopupMenu, "PumpTest1", "Column Pump Test", 1);
  PumpTest1->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  WaterTest1 = CbwDosingPopupItem(PopupMenu, "WaterTest1", "Column Water test", 2);
  WaterTest1->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
  AirTest1 = CbwDosingPopupItem(PopupMenu, "AirTest1", "Column Air Test", 3);
  AirTest1->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
  Calibrategroup1 = PopupMenu->addMenu(QStringLiteral("Calibrate group"));
  Calibrategroup1->setObjectName(QStringLiteral("Calibrategroup1"));
  // Added to the window with a children context, so the shortcuts fire while the grid has focus
  // and not only from the open menu.
  for (QAction* shortcut : {PumpTest1, WaterTest1, AirTest1}) {
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(shortcut);
  }
  connect(Regigerkolonnenavn1, &QAction::triggered, this, &TCBWDosings::Regigerkolonnenavn1Click);
  connect(Productnames1, &QAction::triggered, this, &TCBWDosings::Productnames1Click);
  connect(Heading2values1, &QAction::triggered, this, &TCBWDosings::Heading2values1Click);
  connect(Editerhelptextes1, &QAction::triggered, this, &TCBWDosings::Editerhelptextes1Click);
  connect(CopyColumntonexttunnel1, &QAction::triggered, this, &TCBWDosings::CopyColumntonexttunnel1Click);
  connect(PumpCalibrate1, &QAction::triggered, this, &TCBWDosings::PumpCalibrate1Click);
  for (QAction* test : {PumpTest1, WaterTest1, AirTest1})
    connect(test, &QAction::triggered, this,
            [this, test] { PumpTest1Click(test->property(kHelpContextProperty).toInt()); });
  connect(Calibrategroup1, &QMenu::triggered, this, &TCBWDosings::KalibrerGruppeClick);
  // The I/O table's rows follow the product columns: it closes when a column is added.
  connect(Leggtilkolonne1, &QAction::triggered, this, &TCBWDosings::CloseIoTable);
  connect(AddanewcolumnLeftside1, &QAction::triggered, this, &TCBWDosings::CloseIoTable);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TCBWDosings::PopupMenuPopup);

  const auto baseEdit = Grid->OnSetEditText;
  // Runs the base edit handler first, then checks the typed dosage.
  Grid->OnSetEditText = [this, baseEdit](int col, int row, const QString& value) {
    if (baseEdit) baseEdit(col, row, value);
    CheckTypedDosage(col, row);
  };
  CBWDosings = this;
}

TCBWDosings::~TCBWDosings() {
  if (CBWDosings == this) CBWDosings = nullptr;
}

// The layout keys carry the tunnel number as the window shows it, 1 with a single tunnel.
void TCBWDosings::LoadGeometry() {
  // For example, tunnel 2 gives the keys "2CBWDosingsHeight" and "2CBWDosingsWidth" in the Program
  // section.
  const QString prefix = QString::number(Tunnel) + objectName();
  const int height =
      ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), prefix + QStringLiteral("Height"), this->height());
  const int width =
      ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), prefix + QStringLiteral("Width"), this->width());
  // A stored zero or negative size is ignored and the current size kept.
  if (height > 0 && width > 0) resize(width, height);
}

void TCBWDosings::SaveGeometry() {
  const QString prefix = QString::number(Tunnel) + objectName();
  WriteIniKeys(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
               {{prefix + QStringLiteral("Height"), QString::number(height())},
                {prefix + QStringLiteral("Width"), QString::number(width())}});
}

void TCBWDosings::showEvent(QShowEvent* event) {
  // Only shows requested by the program re-clamp the tunnel and reload geometry.
  if (!event->spontaneous()) {
    Tunnel = std::clamp(Tunnel, 1, TunnelTableCount());
    SetSections();
    LoadGeometry();
  }
  TBasisGridForm::showEvent(event);
  if (event->spontaneous()) return;
  // Tunnel navigation is shown only when there is more than one tunnel.
  const bool several = TunnelTableCount() > 1;
  MNummer->setVisible(several);
  Forrige->setVisible(several);
  Neste->setVisible(several);
  ShowTunnelPosition();
  SetCaption();
  ApplyRights();
  LogChanges = true;
  BuildCalibrateGroupMenu();
}

void TCBWDosings::closeEvent(QCloseEvent* event) {
  TBasisGridForm::closeEvent(event);
  if (event->isAccepted()) SaveGeometry();
}

void TCBWDosings::SetCaption() {
  const QString name = ReadVarFil(TunnelSection(Tunnel), QStringLiteral("Name"), QStringLiteral("Tunnel"));
  // The machine number counts tunnels after the washers: 12 washers and tunnel 2 give "Machine
  // :14".
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] (") + QString::number(Tunnel) +
                 QStringLiteral(") ") + name + QStringLiteral("     [") + TranslateText(QStringLiteral("Machine")) +
                 QStringLiteral(" :") + QString::number(NumberOfWashers + Tunnel) + QLatin1Char(']'));
}

void TCBWDosings::ApplyRights() {
  const bool admin = AdminAccess;
  Grid->SetOptions(admin ? Grid->Options() | goColSizing : Grid->Options() & ~goColSizing);
  Regigerkolonnenavn1->setEnabled(admin);
  Productnames1->setEnabled(admin);
  Heading2values1->setEnabled(admin);
  Editerhelptextes1->setEnabled(admin);
  Editerhelptextes1->setVisible(admin);
  CopyColumntonexttunnel1->setVisible(admin);
  PumpCalibrate1->setEnabled(RightCalibratePumps);
  for (QAction* test : {PumpTest1, WaterTest1, AirTest1}) test->setVisible(RightColumnTest);
  // The group menu is shown only while CalibrateMenuOpen is set, and is usable only with the
  // calibration right.
  Calibrategroup1->menuAction()->setVisible(CalibrateMenuOpen);
  Calibrategroup1->setEnabled(RightCalibratePumps);
}

void TCBWDosings::LoadTunnel() {
  ShowTunnelPosition();
  // A short title; the full one, with name and machine number, comes from SetCaption on show.
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ( ") + QString::number(Tunnel) +
                 QStringLiteral(" )"));
  SetSections();
  LoadMaxMin();
  BeforeLoad();
  LoadGrid();
  LoadColumnSetup();
  // Built last because it reads the column widths that LoadColumnSetup sets.
  BuildCalibrateGroupMenu();
}

void TCBWDosings::BeforeLoad() {
  const bool admin = AdminAccess;
  const QString section = TunnelSection(Tunnel);
  // The default "0" is one character, so a tunnel without a list gets no product columns and a
  // two-column grid.
  QString products = ReadIni(QLatin1String(kCbwDosingFile), section, QLatin1String(kCbwProductsKey), QStringLiteral("0"));
  ColumnProducts.clear();
  ProductListBroken = false;
  // Columns are built while at least two characters of the list are left.
  while (products.size() >= 2 && static_cast<int>(ColumnProducts.size()) < kMaxProductColumns) {
    QString field;
    TakeField(products, field);
    int number = 0;
    // A non-integer field stops parsing, keeps the columns read so far and blocks saving through
    // CanSave.
    if (!TextToInt(field.trimmed(), &number)) {
      ProductListBroken = true;
      HandleAppException(this, QLatin1Char('\'') + field + QStringLiteral("' is not a valid integer value"));
      break;
    }
    ColumnProducts.push_back(number);
  }
  const int recipes =
      std::max(1, ReadVarFilInt(section, QLatin1String(kDosingRecipesKey), kDefaultTableRows));
  // Column 0 is the recipe number and column 1 the recipe name; product list entry r sits in
  // column r + 1.
  Grid->SetColCount(static_cast<int>(ColumnProducts.size()) + 2);
  Grid->SetRowCount(kCbwDosingFixedRows + recipes);
  Grid->SetCells(0, 0, TranslateFormText(this, 201, QStringLiteral("Nu")));
  Grid->SetCells(1, 0, TranslateFormText(this, 202, QStringLiteral("Recipe")) + QLatin1Char('/') +
                           TranslateFormText(this, 203, QStringLiteral("Products")));
  Grid->SetCells(0, 1, QString());
  Grid->SetCells(1, 1, TranslateFormText(this, 204, QStringLiteral("Module")));
  const IniSectionValues ioRows(QLatin1String(kCbwIoFile), section);
  const QStringList texts = TableRowFields(ReadIni(QLatin1String(kCbwDosingFile), section, QLatin1String(kTableHeadingKey), QString()));
  for (int r = 1; r <= static_cast<int>(ColumnProducts.size()); ++r) {
    Grid->SetCells(r + 1, 0, GetProductName(ColumnProducts[static_cast<std::size_t>(r - 1)]));
    // Admins see the module field of I/O row r; others see the r-th heading text that
    // TModuleNumberForm saves.
    Grid->SetCells(r + 1, 1,
                   admin ? GetFieldText(ioRows.Text(QString::number(r), QString()), kCbwModuleField)
                         : (r - 1 < texts.size() ? texts[r - 1] : QString()));
  }
  // Recipe k sits in row k + 1.
  for (int k = 1; k <= recipes; ++k) Grid->SetCells(0, kCbwDosingFixedRows + k - 1, QString::number(k));
}

bool TCBWDosings::CanSave() { return !ProductListBroken; }

int TCBWDosings::ProductOfColumn(int gridColumn) const {
  // Grid column 2 is the first product; any column outside the list gives 0.
  const int index = gridColumn - 2;
  if (index < 0 || index >= static_cast<int>(ColumnProducts.size())) return 0;
  return ColumnProducts[static_cast<std::size_t>(index)];
}

void TCBWDosings::ColumnHovered() {
  const int column = HoveredCol;
  if (column == 1) {
    InfoPanel->setText(Grid->Cells(1, 0));
  } else if (column >= 2 && column <= kCbwLastProductGridColumn) {
    InfoPanel->setText(TranslateFormText(this, 206, QStringLiteral("Dosing in gram of product")) + QStringLiteral(": ") +
                       QString::number(column - 1) + QStringLiteral(", ") + Grid->Cells(column, 0) +
                       QStringLiteral("  ") + ReadColumnHelp(column));
  }
}

void TCBWDosings::CheckTypedDosage(int column, int row) {
  // Columns 0 and 1 and the heading rows hold no dosages.
  if (column <= 1 || row < Grid->FixedRows()) return;
  KeepTypedDosage(*Grid, column, row);
}

void TCBWDosings::LogCellChange(int column, int row, const QString& oldText, const QString& newText) {
  // Changes to recipe numbers or names are not logged.
  if (column <= 1) return;
  const QDateTime now = zov::Now();
  // One log file per year, kept in ProdDir.
  const QString file =
      ProdDir + QStringLiteral("DosingSettings") + QString::number(now.date().year()) + QStringLiteral(".Txt");
  const QString line = DateTimeText(now) + QLatin1Char(';') + QString::number(Tunnel) + QLatin1Char(';') +
                       ReadActiveUser() + QLatin1Char(';') + Grid->Cells(1, row) + QLatin1Char(';') +
                       QString::number(row - 1) + QLatin1Char(';') + Grid->Cells(column, 0) + QLatin1Char(';') +
                       QString::number(column) + QLatin1Char(';') + oldText + QLatin1Char(';') + newText +
                       QLatin1Char(';');
  AppendChangeLogLine(file, QStringLiteral("DateTime;Machine;User;Recipe;Row;Product;Col;From;To"), line);
}

void TCBWDosings::LagreClick() {
  SaveGridRows();
  // The program table names the recipes as they are stored now, shown or not.
  if (CBWClassifications) CBWClassifications->RecipesChanged();
}

int TCBWDosings::PopupColumn() const { return HoveredCol >= 0 ? HoveredCol : Grid->Col(); }

void TCBWDosings::PopupMenuPopup() { ApplyRights(); }

int TCBWDosings::ColumnGroup(int column) const {
  // Takes the group field of the I/O row for that dosing column and keeps only the last two
  // digits: 305 gives 5.
  return ReadIniRowFieldInt(QLatin1String(kCbwIoFile), TunnelSection(Tunnel), column, kCbwGroupField) % 100;
}

void TCBWDosings::BuildCalibrateGroupMenu() {
  Calibrategroup1->clear();
  for (int c = 2; c < Grid->ColCount(); ++c) {
    // Hidden columns get no menu item.
    if (Grid->ColWidths(c) <= 0) continue;
    // Grid column c is dosing column c - 1, which indexes the I/O row.
    const int group = ColumnGroup(c - 1);
    if (group < 1 || group > kCalibratedGroups) continue;
    QAction* item = Calibrategroup1->addAction(QStringLiteral("(") + QString::number(group) + QStringLiteral(") :") +
                                               Grid->Cells(c, 0));
    item->setObjectName(QStringLiteral("Calibrategroup") + QString::number(c));
    item->setCheckable(true);
    // The Tag property carries the group to KalibrerGruppeClick.
    item->setProperty("Tag", group);
    item->setChecked(TunnelGroupCalibrate[Tunnel][group]);
  }
}

void TCBWDosings::KalibrerGruppeClick(QAction* item) {
  if (!item || !RightCalibratePumps) return;
  const int group = item->property("Tag").toInt();
  if (group < 1 || group > kCalibratedGroups) return;
  // Toggles the tunnel's shared flag for this group.
  const bool on = !TunnelGroupCalibrate[Tunnel][group];
  TunnelGroupCalibrate[Tunnel][group] = on;
  // Columns of one group share the switch.
  for (QAction* other : Calibrategroup1->actions())
    if (other->property("Tag").toInt() == group) other->setChecked(on);
}

void TCBWDosings::PumpCalibrate1Click() {
  if (!RightCalibratePumps) return;
  const int column = PopupColumn();
  // Only product columns count; the number and recipe columns are ignored.
  if (column < 2 || column >= Grid->ColCount()) return;
  const int dosingColumn = column - 1;
  // Opens nothing when no hook is installed.
  if (WasherTableEditorHooks().openPumpCalibration)
    WasherTableEditorHooks().openPumpCalibration(true, Tunnel, dosingColumn, ProductOfColumn(column),
                                                 ColumnGroup(dosingColumn));
}

void TCBWDosings::PumpTest1Click(int kind) {
  if (!RightColumnTest) return;
  const int column = PopupColumn();
  if (column < 2 || column >= Grid->ColCount()) return;
  if (WasherTableEditorHooks().openColumnTest)
    WasherTableEditorHooks().openColumnTest(true, Tunnel, column - 1, kind, ProductOfColumn(column));
}

void TCBWDosings::Regigerkolonnenavn1Click() {
  if (!AdminAccess) return;
  std::unique_ptr<TProdEditForm> own;
  if (!ProdEditForm) own = std::make_unique<TProdEditForm>();
  // Uses the registered form when there is one, otherwise a temporary one that is freed on return.
  TProdEditForm& form = own ? *own : *ProdEditForm;
  form.RecipeFile = QLatin1String(kCbwDosingFile);
  form.ProductsSection = TunnelSection(Tunnel);
  form.WidthsSection = TunnelSection(Tunnel);
  // Preselects the dosing column, never below 1.
  form.SelectColumn = std::max(1, PopupColumn() - 1);
  if (form.exec() != QDialog::Accepted) return;
  // On accept, only headings, column setup and the group menu are rebuilt; recipe cells are not
  // reloaded.
  BeforeLoad();
  LoadColumnSetup();
  BuildCalibrateGroupMenu();
}

void TCBWDosings::Productnames1Click() {
  if (!AdminAccess || !ProductSetups) return;
  ProductSetups->show();
  ProductSetups->raise();
}

void TCBWDosings::Heading2values1Click() {
  if (!AdminAccess) return;
  // Does nothing if no module form window exists.
  if (ModuleNumberForm) ModuleNumberForm->visoppsett(Tunnel, *Grid);
}

void TCBWDosings::Editerhelptextes1Click() {
  if (!AdminAccess) return;
  std::unique_ptr<THelpMaxMinEdit> own;
  THelpMaxMinEdit& editor = WasherTableColumnEditor(own);
  editor.EditColumns(QLatin1String(kCbwDosingFile), IniSection, QString(), HelpSection, MaxMinSection, Grid, false,
                     true);
  BeforeLoad();
  LoadMaxMin();
}

void TCBWDosings::CopyColumntonexttunnel1Click() {
  CopyColumnToNextTunnel(PopupColumn());
}

void TCBWDosings::CloseIoTable() {
  if (CBWSettings) CBWSettings->close();
}

void TCBWDosings::StepTunnel(int step) {
  int next = Tunnel;
  // StepTableTunnel picks the next tunnel and returns false when there is none, leaving the window
  // as it is.
  if (!StepTableTunnel(*this, next, step)) return;
  // Geometry is saved under the old tunnel's keys before switching, then the new tunnel's geometry
  // is loaded.
  SaveGeometry();
  Tunnel = next;
  LoadGeometry();
  LoadTunnel();
}

// --------------------------------------------------------------------------- TModuleNumberForm

TModuleNumberForm::TModuleNumberForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("ModuleNumberForm"));
  setWindowTitle(QStringLiteral("Moduletext"));
  auto* layout = new QVBoxLayout(this);
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(2);
  Grid->SetRowCount(kRows);
  Grid->SetFixedRows(0);
  Grid->SetFixedCols(0);
  Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing);
  Grid->SetColWidths(1, 160);
  layout->addWidget(Grid, 1);
  Button1 = PlainButton(this, "Button1", "Save");
  Button1->setEnabled(false);
  layout->addWidget(Button1);
  resize(260, 600);
  // Any click or edit in the grid enables Save.
  Grid->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridClick(); };
  Grid->OnSetEditText = [this](int, int, const QString&) { GridClick(); };
  connect(Button1, &QPushButton::clicked, this, &TModuleNumberForm::Button1Click);
  ModuleNumberForm = this;
}

TModuleNumberForm::~TModuleNumberForm() {
  if (ModuleNumberForm == this) ModuleNumberForm = nullptr;
}

void TModuleNumberForm::visoppsett(int tunnel, const TMultiGrid& recipeGrid) {
  // Shows the window before filling it; Save stays disabled until a change.
  Tunnel = tunnel;
  show();
  raise();
  Button1->setEnabled(false);
  const QStringList texts = TableRowFields(
      ReadIni(QLatin1String(kCbwDosingFile), TunnelSection(tunnel), QLatin1String(kTableHeadingKey), QString()));
  // Every row is cleared and given its normal height, so nothing from the previous tunnel remains.
  for (int k = 0; k < kRows; ++k) {
    Grid->SetCells(0, k, QString());
    Grid->SetCells(1, k, QString());
    Grid->SetRowHeights(k, Grid->DefaultRowHeight());
  }
  // Row k mirrors product column k + 2: its module number from row 1 and the k-th saved heading
  // text.
  for (int k = 0; k + 2 < recipeGrid.ColCount() && k < kRows; ++k) {
    Grid->SetCells(0, k, recipeGrid.Cells(k + 2, 1));
    Grid->SetCells(1, k, k < texts.size() ? texts[k] : QString());
    // Hidden product columns get a zero-height row, so rows stay aligned with column positions.
    if (recipeGrid.ColWidths(k + 2) <= 0) Grid->SetRowHeights(k, 0);
  }
  Grid->SetModified(false);
}

void TModuleNumberForm::GridClick() { Button1->setEnabled(true); }

void TModuleNumberForm::Button1Click() {
  QString value;
  // Every row is written, each followed by ';', including empty ones, so positions keep matching
  // product columns.
  for (int k = 0; k < kRows; ++k) value += FieldText(Grid->Cells(1, k)) + QLatin1Char(';');
  const QString section = TunnelSection(Tunnel);
  // On a failed write, the error is reported and Save stays enabled for another try.
  if (!WriteIniChecked(QLatin1String(kCbwDosingFile), section, QLatin1String(kTableHeadingKey), value)) {
    TBasisGridForm::ReportUnwrittenRows(IniFilePath(QLatin1String(kCbwDosingFile), QStringLiteral(".ini")),
                                        {section + QStringLiteral(": ") + QLatin1String(kTableHeadingKey)});
    return;
  }
  Button1->setEnabled(false);
}
