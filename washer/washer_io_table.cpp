/*
 * Shows and edits one washer's dosing table from MachineIO, one grid row per product of the
 * washer's recipe file and one column per heading, on top of TBasisGridForm's loading and saving.
 * The constructor wraps the grid's select and edit callbacks so that users below administrator
 * only reach operator columns and typed dosages are checked, and adds copy and help-editing
 * entries to the popup menu. BeforeLoad shapes the grid and names its rows for the section in
 * IniSection, which showEvent and LoadWasher point at the washer in Maskin. Saving writes the
 * washer's rows, copies the shared fields from each machine group's first washer to its other
 * washers, and reloads the grid.
 */
#include "washer/washer_io_table.h"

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
#include "washer/setup_tables.h"
#include "washer/washer_table_support.h"

TWashExtractorSettings* WashExtractorSettings = nullptr;

namespace {

// One ini file holds every washer's table, each washer in its own section.
const QString kIoTableFile = QStringLiteral("MachineIO");
// Row 0 holds the headings and row 1 the column numbers; products start at row 2.
constexpr int kIoFixedRows = 2;
// In the column-number row, column 5 shows as a check box.
constexpr int kIoCheckBoxColumn = 5;
// Grid columns of the flow type and of the time-out count, used by LagreClick.
constexpr int kFlowTypeField = 7;
constexpr int kTimeoutCountField = 21;
// The column that copying to the next washer never offers.
constexpr int kNoColumnCopyField = 13;


}  // namespace

TWashExtractorSettings::TWashExtractorSettings(QWidget* parent) : TBasisGridForm(parent) {
  setObjectName(QStringLiteral("WashExtractorSettings"));
  IniFile = kIoTableFile;
  // Starts on washer 1; showEvent and LoadWasher move it to Maskin.
  IniSection = WasherSection(1);
  MaxMinSection = QStringLiteral("Heading");
  ColumnSetupSection = QStringLiteral("Heading");
  HelpSection = QStringLiteral("Help");
  FirstRowKey = 1;
  // A first shape only; BeforeLoad sizes the grid from the headings and products.
  Grid->SetColCount(5);
  Grid->SetRowCount(kIoFixedRows + 1);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(kIoFixedRows);
  Grid->Structs().GetCell(kIoCheckBoxColumn, 1)->CheckBox = true;
  // Room for the caption the panel repeats.
  InfoPanel->resize(440, InfoPanel->height());
  resize(900, 500);

  PopupMenu->addSeparator();
  Kopierkolonnetilnestemaskin1 = PopupMenu->addAction(QStringLiteral("Copy Column to next washer"));
  Kopierkolonnetilnestemaskin1->setObjectName(QStringLiteral("Kopierkolonnetilnestemaskin1"));
  KopierAlle = PopupMenu->addAction(QStringLiteral("Copy Column to all washers"));
  KopierAlle->setObjectName(QStringLiteral("KopierAlle"));
  EditerHelpTextandMinMax1 = PopupMenu->addAction(QStringLiteral("Edit HelpText and Min/Max"));
  EditerHelpTextandMinMax1->setObjectName(QStringLiteral("EditerHelpTextandMinMax1"));
  connect(Kopierkolonnetilnestemaskin1, &QAction::triggered, this,
          &TWashExtractorSettings::Kopierkolonnetilnestemaskin1Click);
  connect(KopierAlle, &QAction::triggered, this, &TWashExtractorSettings::KopierAlleClick);
  connect(EditerHelpTextandMinMax1, &QAction::triggered, this, &TWashExtractorSettings::EditerHelpTextandMinMax1Click);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TWashExtractorSettings::PopupMenuPopup);
  connect(Neste, &QPushButton::clicked, this, &TWashExtractorSettings::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TWashExtractorSettings::ForrigeClick);

  // Below administrator level only the fields an operator tunes may be selected,
  // whatever the save right says.
  const auto baseSelect = Grid->OnSelectCell;
  // The callback the base form set is captured and still runs first, so its other effects stay.
  Grid->OnSelectCell = [this, baseSelect](int col, int row, bool& canSelect) {
    if (baseSelect) baseSelect(col, row, canSelect);
    canSelect = AdminAccess || OpenToEveryUser(col);
  };
  const auto baseEdit = Grid->OnSetEditText;
  Grid->OnSetEditText = [this, baseEdit](int col, int row, const QString& value) {
    if (baseEdit) baseEdit(col, row, value);
    // The dosage check runs after the base handler has taken the typed text.
    CheckTypedDosage(col, row);
  };
  WashExtractorSettings = this;
}

TWashExtractorSettings::~TWashExtractorSettings() {
  if (WashExtractorSettings == this) WashExtractorSettings = nullptr;
}

bool TWashExtractorSettings::OpenToEveryUser(int column) {
  switch (column) {
    // Columns open to operators; every other column needs administrator access.
    case 1: case 2: case 3: case 4: case 6: case 7: case 25: return true;
    default: return false;
  }
}

void TWashExtractorSettings::SelectWasher(int washer) {
  // While the window is visible the shown washer is not changed from outside; Neste and Forrige
  // step it instead.
  if (isVisible()) return;
  // Clamped to 1 up to WasherTableCount, so 0 becomes 1.
  Maskin = std::clamp(washer, 1, WasherTableCount());
}

void TWashExtractorSettings::showEvent(QShowEvent* event) {
  // IniSection must point at Maskin before the base show loads the grid.
  if (!event->spontaneous()) {
    LoadWasherTableGeometry(*this);
    Maskin = std::clamp(Maskin, 1, WasherTableCount());
    IniSection = WasherSection(Maskin);
    EditerHelpTextandMinMax1->setVisible(AdminAccess);
  }
  TBasisGridForm::showEvent(event);
  if (!event->spontaneous()) {
    Forrige->setEnabled(Maskin > 1);
    Neste->setEnabled(Maskin < WasherTableCount());
    VisMaskinNavn();
    // Change logging is switched on only after the base show has loaded the grid.
    LogChanges = true;
  }
}

void TWashExtractorSettings::closeEvent(QCloseEvent* event) {
  TBasisGridForm::closeEvent(event);
  // Geometry is only kept when the close was accepted.
  if (event->isAccepted()) SaveWasherTableGeometry(*this);
}

void TWashExtractorSettings::LoadWasher() {
  IniSection = WasherSection(Maskin);
  Forrige->setEnabled(Maskin > 1);
  Neste->setEnabled(Maskin < WasherTableCount());
  // FormShow reloads the grid from the new section.
  FormShow();
  VisMaskinNavn();
}

void TWashExtractorSettings::VisMaskinNavn() {
  const QString name = ReadVarFil(WasherSection(Maskin), QStringLiteral("Name"), QString::number(Maskin));
  const QString text = QLatin1Char('[') + objectName() + QStringLiteral("] ") + name + QStringLiteral(" (") +
                       QString::number(Maskin) + QLatin1Char(')');
  setWindowTitle(text);
  InfoPanel->setText(text);
}

void TWashExtractorSettings::BeforeLoad() {
  // Headings are the fields of the MachineIO Heading key; at least one empty heading is kept so
  // the grid has a data column.
  QStringList headings = TableRowFields(
      ReadIni(kIoTableFile, QStringLiteral("Heading"), QStringLiteral("Heading"), QStringLiteral("Ingen;Heading;I;Filen")));
  if (headings.isEmpty()) headings.append(QString());

  const QString recipeFile = MachineDosingIniName(Maskin);
  QString products = ReadIni(recipeFile, QStringLiteral("MachineDosing"), QStringLiteral("Products"), QStringLiteral("0"));
  RowProducts.clear();
  while (!products.isEmpty()) RowProducts.push_back(TakeFieldNumber(products));
  if (RowProducts.empty()) RowProducts.push_back(0);
  // The recipe file's ColWidths decide which product rows are shown.
  const QString widths = ReadIni(recipeFile, QStringLiteral("Heading"), QStringLiteral("ColWidths"), QString());
  const bool extraTable = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("ExtraDosingTableWashers"), false);

  Grid->SetColCount(static_cast<int>(headings.size()) + 1);
  Grid->SetRowCount(kIoFixedRows + static_cast<int>(RowProducts.size()));
  Grid->SetCells(0, 0, TranslateText(QStringLiteral("Product")));
  Grid->SetCells(0, 1, QString());
  for (int c = 1; c < Grid->ColCount(); ++c) {
    Grid->SetCells(c, 0, headings[c - 1]);
    Grid->SetCells(c, 1, QString::number(c));
  }
  int shown = 0;
  for (int i = 0; i < static_cast<int>(RowProducts.size()); ++i) {
    const int row = kIoFixedRows + i;
    const int column = i + 1;
    // Product i shows when ColWidths field i + 3 is non-zero, so the second product reads field 4;
    // the first product of washers 1 to 7 also shows when the extra dosing table is on.
    const bool visible = GetFieldInt(widths, column + 2) != 0 || (extraTable && column == 1 && Maskin <= 7);
    Grid->SetRowHeights(row, visible ? Grid->DefaultRowHeight() : 0);
    if (visible) ++shown;
    // Shown rows are numbered 1, 2 and on in order, hidden rows read 0: with only the first and
    // third products shown they read 1, 0 and 2.
    Grid->SetCells(0, row, QString::number(visible ? shown : 0) + QStringLiteral(": ") +
                               GetProductName(RowProducts[static_cast<std::size_t>(i)]));
  }
}

void TWashExtractorSettings::ColumnHovered() {
  InfoPanel->setText(TranslateFormText(this, 20, QStringLiteral("Column")) + QLatin1Char(':') +
                     QString::number(HoveredCol) + QStringLiteral("  ") + ReadColumnHelp(HoveredCol));
}

void TWashExtractorSettings::CheckTypedDosage(int column, int row) {
  // Fixed heading cells are never checked.
  if (column < Grid->FixedCols() || row < Grid->FixedRows()) return;
  KeepTypedDosage(*Grid, column, row);
}

void TWashExtractorSettings::LogCellChange(int column, int row, const QString& oldText, const QString& newText) {
  // Columns 0 and 1 are not logged.
  if (column <= 1) return;
  const QDateTime now = zov::Now();
  // One log file per year in DataDir.
  const QString file = DataDir + QStringLiteral("IOSettings") + QString::number(now.date().year()) + QStringLiteral(".Txt");
  // Machine is written as 100 plus the washer and Row counts from the first product row: washer 3,
  // grid row 4 gives 103 and 2.
  const QString line = DateTimeText(now) + QLatin1Char(';') + QString::number(100 + Maskin) + QLatin1Char(';') +
                       ReadActiveUser() + QLatin1Char(';') + QString::number(row - kIoFixedRows) + QLatin1Char(';') +
                       Grid->Cells(0, row) + QLatin1Char(';') + QString::number(column) + QLatin1Char(';') +
                       Grid->Cells(column, 0) + QLatin1Char(';') + oldText + QLatin1Char(';') + newText +
                       QLatin1Char(';');
  AppendChangeLogLine(file, QStringLiteral("DateTime;Machine;User;Row;Product;Col;Function;From;To"), line);
}

void TWashExtractorSettings::LagreClick() {
  if (!RightSaveActive) return;
  // A pump without flow measurement (flow type 0) has no time-out count to keep.
  if (kTimeoutCountField < Grid->ColCount())
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
      if (Grid->Cells(kFlowTypeField, r) == QLatin1String("0") &&
          Grid->Cells(kTimeoutCountField, r) > QLatin1String("0"))
        Grid->SetCells(kTimeoutCountField, r, QStringLiteral("0"));
  // Nothing is copied or reloaded when the washer's own rows could not be saved.
  if (!SaveGridRows()) return;
  const bool copied = CopyMachineGroups();
  // The grid shows what the file holds now: a shared field edited on a later washer of
  // its group is back to the group's first washer's value.
  LoadGrid();
  if (!copied) {
    // The washer's own rows are stored; its group's other washers are not up to date,
    // so the window stays marked changed and Save stays available to try again.
    Grid->SetModified(true);
    Lagre->setEnabled(true);
  }
}

// Groups are taken as 1, 2 and on until the first number with no washer, so a gap ends the
// copying; each group's lowest-numbered washer is the source for the others.
bool TWashExtractorSettings::CopyMachineGroups() {
  const int washers = WasherTableCount();
  // Which fields are shared depends on NOTPumpCopyExtractors.
  const std::vector<int> copySet = MachineIOGroupCopyFields(
      ReadVarFilBool(QStringLiteral("program"), QStringLiteral("NOTPumpCopyExtractors"), false));
  // Indexed by washer number; slot 0 stays unused.
  std::vector<int> groups(static_cast<std::size_t>(washers + 1));
  for (int n = 1; n <= washers; ++n) groups[static_cast<std::size_t>(n)] = WasherMachineGroupOf(n);
  QStringList failed;
  // No return lies between here and IniEndWrite, so the write bracket is always closed, also after
  // failures.
  IniBeginWrite();
  for (int g = 1;; ++g) {
    std::vector<int> members;
    for (int n = 1; n <= washers; ++n)
      if (groups[static_cast<std::size_t>(n)] == g) members.push_back(n);
    if (members.empty()) break;
    const IniSectionValues sourceRows(kIoTableFile, WasherSection(members.front()));
    std::vector<QStringList> source;
    // Source rows are keys 1, 2 and on up to the first empty one.
    for (int key = 1;; ++key) {
      const QString row = sourceRows.Text(QString::number(key), QString());
      if (row.isEmpty()) break;
      source.push_back(TableRowFields(row));
    }
    for (std::size_t i = 1; i < members.size(); ++i) {
      const QString section = WasherSection(members[i]);
      const IniSectionValues ownRows(kIoTableFile, section);
      std::vector<std::pair<QString, QString>> rows;
      for (std::size_t k = 0; k < source.size(); ++k) {
        const QString key = QString::number(static_cast<int>(k) + 1);
        // A row missing in the member's section reads as empty, so its own fields become empty.
        const QStringList own = TableRowFields(ownRows.Text(key, QString()));
        QString value;
        for (int f = 0; f < source[k].size(); ++f) {
          // copySet holds field numbers from 1, hence f + 1: with field 3 shared, the member keeps
          // fields 1, 2 and 4 and takes field 3 from the source. The row gets as many fields as
          // the source row, so member fields beyond that are dropped.
          const bool shared = std::find(copySet.begin(), copySet.end(), f + 1) != copySet.end();
          value += (shared ? source[k][f] : (f < own.size() ? own[f] : QString())) + QLatin1Char(';');
        }
        rows.emplace_back(key, value);
      }
      // Failed sections are listed with their keys and reported once after all groups.
      if (!rows.empty() && !WriteIniKeysChecked(kIoTableFile, section, rows)) {
        QStringList keys;
        for (const auto& row : rows) keys.append(row.first);
        failed.append(section + QStringLiteral(": ") + keys.join(QStringLiteral(", ")));
      }
    }
  }
  IniEndWrite();
  if (failed.isEmpty()) return true;
  ReportUnwrittenRows(IniFilePath(kIoTableFile, QStringLiteral(".ini")), failed);
  return false;
}

// The column under the mouse when there is one, else the grid's current column.
int TWashExtractorSettings::PopupColumn() const { return HoveredCol >= 0 ? HoveredCol : Grid->Col(); }

void TWashExtractorSettings::PopupMenuPopup() {
  const int column = PopupColumn();
  // Group-shared fields and kNoColumnCopyField are not offered for copying to the next washer.
  const bool shared =
      std::find(kMachineIOGroupCopyFields.begin(), kMachineIOGroupCopyFields.end(), column) != kMachineIOGroupCopyFields.end();
  Kopierkolonnetilnestemaskin1->setEnabled(AdminAccess && column >= 1 && !shared && column != kNoColumnCopyField &&
                                           Maskin < WasherTableCount());
  // Copying to all washers is only offered with constructor access.
  KopierAlle->setVisible(ConstructorAccess);
  KopierAlle->setEnabled(ConstructorAccess && column >= 1 && Maskin < WasherTableCount());
  EditerHelpTextandMinMax1->setVisible(AdminAccess);
}

void TWashExtractorSettings::Kopierkolonnetilnestemaskin1Click() {
  if (!AdminAccess || Maskin >= WasherTableCount()) return;
  const int column = PopupColumn();
  if (column < 1) return;
  // Only washer Maskin + 1 receives the column.
  CopyGridColumnToWashers(kIoTableFile, *Grid, FirstRowKey, column, Maskin + 1, Maskin + 1);
}

void TWashExtractorSettings::KopierAlleClick() {
  if (!ConstructorAccess || Maskin >= WasherTableCount()) return;
  const int column = PopupColumn();
  if (column < 1) return;
  // Every washer after the current one up to the last receives the column.
  CopyGridColumnToWashers(kIoTableFile, *Grid, FirstRowKey, column, Maskin + 1, WasherTableCount());
}

void TWashExtractorSettings::EditerHelpTextandMinMax1Click() {
  if (!AdminAccess) return;
  // own keeps an editor made for this call alive until the function returns.
  std::unique_ptr<THelpMaxMinEdit> own;
  THelpMaxMinEdit& editor = WasherTableColumnEditor(own);
  editor.EditColumns(kIoTableFile, QStringLiteral("Heading"), QString(), QStringLiteral("Help"), QStringLiteral("Heading"),
                     Grid, true, true);
  // The min/max, headings and column setup are read again so the grid follows the edited
  // definitions.
  LoadMaxMin();
  BeforeLoad();
  LoadColumnSetup();
}

void TWashExtractorSettings::NesteClick() {
  // LoadWasher only runs when StepTableWasher returns true.
  if (StepTableWasher(*this, Maskin, 1)) LoadWasher();
}

void TWashExtractorSettings::ForrigeClick() {
  if (StepTableWasher(*this, Maskin, -1)) LoadWasher();
}

void ShowWashExtractorSettings(int washer) {
  // Does nothing until the window exists.
  if (!WashExtractorSettings) return;
  WashExtractorSettings->SelectWasher(washer);
  ShowWasherTableWindow(WashExtractorSettings);
}
