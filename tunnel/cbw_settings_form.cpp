/*
 * Edits a tunnel's IO settings table on top of the shared tunnel table form, with one grid row per
 * product of the tunnel and one column per field named in the table's heading list. The
 * constructor chains its own handlers after the grid's select, edit and mouse handlers. Operators
 * below administrator level may select only some columns, every typed value is checked, and a left
 * click on a row title opens the row editor. LoadTunnel lets BeforeLoad size and title the grid
 * before the rows, limits and column set-up are loaded. Changed cells are appended to a yearly
 * log, and a save flags the tunnel's dosing groups for reload.
 */
#include "tunnel/cbw_settings_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <memory>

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
#include "tunnel/cbw_table_support.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/io_edit_form.h"
#include "washer/washer_table_support.h"

TCBWSettings* CBWSettings = nullptr;

namespace {

// Row 0 holds the field titles and row 1 the column numbers, so the product rows start at grid row
// 2.
constexpr int kCbwIoFixedRows = 2;
// Marked as a check box on heading row 1, and CheckTypedNumber never checks this column.
constexpr int kCbwIoCheckBoxColumn = 5;
constexpr int kCbwFlowTypeField = 7;
constexpr int kCbwShortDosingCountField = 31;
// Typed numbers are checked only in columns 1 up to this field.
constexpr int kCbwLastCheckedField = 32;
// LagreClick sets the reload flags of groups 1 to 20.
constexpr int kCbwGroupsToReload = 20;

}  // namespace

TCBWSettings::TCBWSettings(QWidget* parent) : TCbwTableForm(kCbwIoFile, parent) {
  setObjectName(QStringLiteral("CBWSettings"));
  FirstRowKey = 1;
  // These sizes only hold until BeforeLoad sets them from the headings and products.
  Grid->SetColCount(5);
  Grid->SetRowCount(kCbwIoFixedRows + 1);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(kCbwIoFixedRows);
  Grid->Structs().GetCell(kCbwIoCheckBoxColumn, 1)->CheckBox = true;
  // Room for the row titles until a column set-up is stored.
  Grid->SetColWidths(0, 120);
  InfoPanel->resize(560, InfoPanel->height());
  InfoPanel->setAutoFillBackground(true);
  resize(1000, 500);

  PopupMenu->addSeparator();
  Kopierkolonnetilnestemaskin1 = PopupMenu->addAction(QStringLiteral("Copy Column to next tunnel"));
  Kopierkolonnetilnestemaskin1->setObjectName(QStringLiteral("Kopierkolonnetilnestemaskin1"));
  EditerHelpTextandMinMax1 = PopupMenu->addAction(QStringLiteral("Edit HelpText and Min/Max"));
  EditerHelpTextandMinMax1->setObjectName(QStringLiteral("EditerHelpTextandMinMax1"));
  connect(Kopierkolonnetilnestemaskin1, &QAction::triggered, this, &TCBWSettings::Kopierkolonnetilnestemaskin1Click);
  connect(EditerHelpTextandMinMax1, &QAction::triggered, this, &TCBWSettings::EditerHelpTextandMinMax1Click);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TCBWSettings::PopupMenuPopup);

  // Below administrator level only the fields an operator tunes may be selected.
  const auto baseSelect = Grid->OnSelectCell;
  Grid->OnSelectCell = [this, baseSelect](int col, int row, bool& canSelect) {
    if (baseSelect) baseSelect(col, row, canSelect);
    canSelect = AdminAccess || OpenToEveryUser(col);
  };
  const auto baseEdit = Grid->OnSetEditText;
  // Every edit is checked after the base handler has stored the text.
  Grid->OnSetEditText = [this, baseEdit](int col, int row, const QString& value) {
    if (baseEdit) baseEdit(col, row, value);
    CheckTypedNumber(col, row);
  };
  const auto baseDown = Grid->OnMouseDown;
  Grid->OnMouseDown = [this, baseDown](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (baseDown) baseDown(button, shift, x, y);
    // Runs after the base handler, which gets all buttons, while GridMouseDown acts only on left
    // clicks.
    GridMouseDown(button, x, y);
  };
  CBWSettings = this;
}

TCBWSettings::~TCBWSettings() {
  if (CBWSettings == this) CBWSettings = nullptr;
}

// Columns 1 to 4, 6 to 8 and 18. Column 5, the check box, can thus be selected only by an
// administrator.
bool TCBWSettings::OpenToEveryUser(int column) {
  return (column >= 1 && column <= 4) || (column >= 6 && column <= 8) || column == 18;
}

// Only the listed columns may be copied to the next tunnel. Any other column, for example 9,
// disables the popup item and is ignored by its click.
bool TCBWSettings::CopiedToNextTunnel(int column) {
  switch (column) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 11: case 12: case 13: case 14: case 15:
    case 17: case 18: case 19: case 20:
    case 22: case 25: case 26: case 29: case 30: case 33:
      return true;
    default:
      return false;
  }
}

// Sizes are kept per tunnel, so tunnel 3 reads Height3 and Width3, with the current size as the
// default. A zero or negative value leaves the size unchanged.
void TCBWSettings::LoadGeometry() {
  const QString suffix = QString::number(Tunnel);
  const int height =
      ReadIniInt(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Height") + suffix, this->height());
  const int width = ReadIniInt(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Width") + suffix, this->width());
  if (height > 0 && width > 0) resize(width, height);
}

void TCBWSettings::SaveGeometry() {
  const QString suffix = QString::number(Tunnel);
  WriteIniKeys(QLatin1String(kLayoutIniFile), objectName(),
               {{QStringLiteral("Height") + suffix, QString::number(height())},
                {QStringLiteral("Width") + suffix, QString::number(width())}});
}

void TCBWSettings::showEvent(QShowEvent* event) {
  // Only a show made by the program reloads the tunnel state. A show that comes from the window
  // system, such as restoring the window, skips it.
  if (!event->spontaneous()) {
    // Keeps Tunnel within 1 and the number of tunnel tables before anything reads its sections.
    Tunnel = std::clamp(Tunnel, 1, TunnelTableCount());
    LoadGeometry();
    SetSections();
    ShowTunnelPosition();
    Kopierkolonnetilnestemaskin1->setEnabled(false);
    EditerHelpTextandMinMax1->setEnabled(AdminAccess);
  }
  TBasisGridForm::showEvent(event);
  if (!event->spontaneous()) {
    SetCaption();
    // Logging is switched on only after the base form has handled the show.
    LogChanges = true;
  }
}

void TCBWSettings::closeEvent(QCloseEvent* event) {
  TBasisGridForm::closeEvent(event);
  // The size is stored only when the close was accepted.
  if (event->isAccepted()) SaveGeometry();
}

void TCBWSettings::SetCaption() {
  // When "Name" is missing, the tunnel number serves as the name. With 4 washers, tunnel 2 is
  // shown as machine 6.
  const QString name = ReadVarFil(TunnelSection(Tunnel), QStringLiteral("Name"), QString::number(Tunnel));
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ") + name + QStringLiteral(" (") +
                 QString::number(Tunnel) + QStringLiteral(")     [") + TranslateText(QStringLiteral("Machine")) +
                 QStringLiteral(" :") + QString::number(NumberOfWashers + Tunnel) + QLatin1Char(']'));
}

void TCBWSettings::LoadTunnel() {
  SetSections();
  ShowTunnelPosition();
  SetCaption();
  // The grid must get its columns and rows here before LoadGrid fills them.
  BeforeLoad();
  LoadGrid();
  LoadMaxMin();
  LoadColumnSetup();
}

void TCBWSettings::BeforeLoad() {
  QStringList headings = TableRowFields(TableHeadingList(QLatin1String(kCbwIoFile), IniSection));
  // An empty heading list still yields one data column, and an empty product list yields one row
  // for product 0.
  if (headings.isEmpty()) headings.append(QString());
  RowProducts = ReadCbwProducts(Tunnel);
  if (RowProducts.empty()) RowProducts.push_back(0);
  const QString widths =
      ReadIni(QLatin1String(kCbwDosingFile), TunnelSection(Tunnel), QLatin1String(kTableColWidthsKey), QString());
  const bool admin = AdminAccess;

  Grid->SetColCount(static_cast<int>(headings.size()) + 1);
  Grid->SetRowCount(kCbwIoFixedRows + static_cast<int>(RowProducts.size()));
  Grid->SetCells(0, 0, TranslateText(QStringLiteral("Product")));
  Grid->SetCells(0, 1, QString());
  for (int c = 1; c < Grid->ColCount(); ++c) {
    Grid->SetCells(c, 0, headings[c - 1]);
    Grid->SetCells(c, 1, QString::number(c));
  }
  int shown = 0;
  for (int i = 0; i < static_cast<int>(RowProducts.size()); ++i) {
    const int row = kCbwIoFixedRows + i;
    const int r = i + 1;
    // Row r (1-based) is hidden with height 0 when the widths stored in the dosing file mark it
    // unused.
    const bool visible = CbwRowInUse(widths, r);
    Grid->SetRowHeights(row, visible ? Grid->DefaultRowHeight() : 0);
    if (visible) ++shown;
    // Visible rows are numbered in order and hidden rows get 0. With three products where the
    // second is unused, the titles start " 1:", " 0:", " 2:", and VisibleRowCount becomes 3.
    QString title = QStringLiteral("%1").arg(visible ? shown : 0, 2) + QLatin1Char(':') +
                    GetProductName(RowProducts[static_cast<std::size_t>(i)]).leftJustified(6, QLatin1Char(' '));
    if (admin) title += QStringLiteral(" (") + QString::number(r) + QLatin1Char(')');
    Grid->SetCells(0, row, title);
  }
  VisibleRowCount = shown + 1;
}

void TCBWSettings::ColumnHovered() {
  const int column = HoveredCol;
  QString text = TranslateText(QStringLiteral("Column")) + QLatin1Char(':') + QString::number(column) +
                 QStringLiteral(", (") + Grid->Cells(column, 0) + QStringLiteral(")  ") + ReadColumnHelp(column);
  // Columns 1 and 2 carry a warning on a red panel, and all other columns use a navy panel.
  const bool sequenceWarning = column == 1 || column == 2;
  if (sequenceWarning)
    text += QLatin1Char(' ') + TranslateText(QStringLiteral("ONLY INSERT VALUE IN HIGHEST SEQUENCE (Column 14)"));
  QPalette palette = InfoPanel->palette();
  palette.setColor(QPalette::Window, sequenceWarning ? QColor(Qt::red) : QColor(0, 0, 128));
  palette.setColor(QPalette::WindowText, Qt::white);
  InfoPanel->setPalette(palette);
  InfoPanel->setText(text);
}

void TCBWSettings::CheckTypedNumber(int column, int row) {
  // Heading rows, the title column, the check box column and fields past 32 are left as typed.
  // Every other cell goes through KeepTypedDosage.
  if (row < Grid->FixedRows()) return;
  if (column < 1 || column == kCbwIoCheckBoxColumn || column > kCbwLastCheckedField) return;
  KeepTypedDosage(*Grid, column, row);
}

void TCBWSettings::LogCellChange(int column, int row, const QString& oldText, const QString& newText) {
  // Changes in the title column and in column 1 are not logged.
  if (column <= 1) return;
  const QDateTime now = zov::Now();
  // One file per year, so a change in 2024 goes to iosettings2024.Txt in DataDir.
  const QString file = DataDir + QStringLiteral("iosettings") + QString::number(now.date().year()) + QStringLiteral(".Txt");
  // The row is logged from 0, so grid row 4 is written as 2.
  const QString line = DateTimeText(now) + QLatin1Char(';') + QString::number(Tunnel) + QLatin1Char(';') +
                       ReadActiveUser() + QLatin1Char(';') + QString::number(row - kCbwIoFixedRows) + QLatin1Char(';') +
                       Grid->Cells(0, row) + QLatin1Char(';') + QString::number(column) + QLatin1Char(';') +
                       Grid->Cells(column, 0) + QLatin1Char(';') + oldText + QLatin1Char(';') + newText +
                       QLatin1Char(';');
  AppendChangeLogLine(file, QStringLiteral("DateTime;Machine;User;Row;Product;Col;Function;From;To"), line);
}

void TCBWSettings::LagreClick() {
  if (!RightSaveActive) return;
  // A column without flow measurement cannot run short: its count starts again at 0.
  if (kCbwShortDosingCountField < Grid->ColCount())
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
      if (Grid->Cells(kCbwFlowTypeField, r) == QLatin1String("0") &&
          FieldToFloat(Grid->Cells(kCbwShortDosingCountField, r)) > 0)
        Grid->SetCells(kCbwShortDosingCountField, r, QStringLiteral("0"));
  // When the rows are not saved, no group is flagged for reload.
  if (!SaveGridRows()) return;
  // The running dosing groups take the new rows at their next pass.
  for (int g = 1; g <= kCbwGroupsToReload; ++g) TunnelGroupReload[Tunnel][g] = true;
}

// Uses the column under the mouse when one is known, else the grid's current column.
int TCBWSettings::PopupColumn() const { return HoveredCol >= 0 ? HoveredCol : Grid->Col(); }

void TCBWSettings::PopupMenuPopup() {
  Kopierkolonnetilnestemaskin1->setEnabled(AdminAccess && CopiedToNextTunnel(PopupColumn()));
  EditerHelpTextandMinMax1->setEnabled(AdminAccess);
}

void TCBWSettings::Kopierkolonnetilnestemaskin1Click() {
  const int column = PopupColumn();
  // The whitelist is checked again, so a column outside it is never copied.
  if (CopiedToNextTunnel(column)) CopyColumnToNextTunnel(column);
}

void TCBWSettings::EditerHelpTextandMinMax1Click() {
  if (!AdminAccess) return;
  // The editor comes from WasherTableColumnEditor, which may hand a new one over through `own`.
  // When that happens, it is freed when this method returns.
  std::unique_ptr<THelpMaxMinEdit> own;
  THelpMaxMinEdit& editor = WasherTableColumnEditor(own);
  editor.EditColumns(QLatin1String(kCbwIoFile), IniSection, QString(), HelpSection, MaxMinSection, Grid, true, true);
  // Headings and row titles are read again, then the limits, so the edited texts and min/max
  // values show at once.
  BeforeLoad();
  LoadMaxMin();
}

void TCBWSettings::GridMouseDown(Qt::MouseButton button, int x, int y) {
  if (button != Qt::LeftButton) return;
  int col = -1, row = -1;
  Grid->MouseToCell(QPoint(x, y), col, row);
  // Clicks outside the title column, on a heading row or below the last row are ignored.
  if (col != 0 || row < kCbwIoFixedRows || row >= Grid->RowCount()) return;
  OpenRowEditor(row);
}

void TCBWSettings::OpenRowEditor(int row) {
  std::unique_ptr<TIOEditForm> own;
  // The shared editor is used when it exists. Otherwise a temporary one lives until this method
  // returns.
  if (!IOEditForm) own = std::make_unique<TIOEditForm>();
  TIOEditForm& editor = own ? *own : *IOEditForm;
  // Remembers the button's state so that a cancelled edit does not disable a save that was already
  // pending.
  const bool saveBefore = Lagre->isEnabled();
  const bool saved = editor.Edit(Grid, row, VisibleRowCount) == QDialog::Accepted;
  if (saved) {
    // The editor's values take the checks of typed cells, and the limits of the columns.
    const int edited = editor.CurrentRow;
    for (TEditorFrame* frame : editor.Frames) {
      if (!frame) continue;
      CheckTypedNumber(frame->Column, edited);
      ClampCellToMaxMin(frame->Column, edited);
    }
    Grid->SetModified(true);
  }
  Lagre->setEnabled(saveBefore || saved);
  editor.FreeFrames();
}
