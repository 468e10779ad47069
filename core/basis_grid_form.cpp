/*
 * Runs a set-up table window around a TMultiGrid. The constructor builds the grid, a bottom panel
 * of buttons and a popup menu, and wires the grid's callbacks to the private handlers. A show
 * issued by the program reads the bounds, loads each data row's ini value into cells split at ';',
 * keeps a copy of the loaded cells in loaded_, and then applies the column colours and widths.
 * Save rewrites the whole section under the ini write lock, merging the cells nobody changed with
 * the file's current fields, logs changes only once the write succeeded, and then renews loaded_.
 * Copy turns in-place editing off so a range can be selected, and paste turns it back on.
 */
#include "core/basis_grid_form.h"

#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/message_box.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fixed height of the bottom panel; the grid takes all the remaining height because it is added
// with stretch 1.
constexpr int kBottomPanelHeight = 41;

QAction* PopupItem(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QLatin1String(name));
  return action;
}

// Every panel button is 75 x 25; its position is set afterwards by the constructor or by
// PlaceButtons.
QPushButton* PanelButton(QWidget* panel, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), panel);
  button->setObjectName(QLatin1String(name));
  button->resize(75, 25);
  return button;
}

}  // namespace

TBasisGridForm::TBasisGridForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("BasisGridForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                   goEditing);
  layout->addWidget(Grid, 1);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFixedHeight(kBottomPanelHeight);
  layout->addWidget(BottomPanel);
  Forrige = PanelButton(BottomPanel, "Forrige", "Previous");
  Neste = PanelButton(BottomPanel, "Neste", "Next");
  InfoPanel = new QLabel(BottomPanel);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  Skjul = PanelButton(BottomPanel, "Skjul", "Hide");
  Lagre = PanelButton(BottomPanel, "Lagre", "Save");
  Lagre->setEnabled(false);
  Avslutt = PanelButton(BottomPanel, "Avslutt", "Exit");
  Forrige->move(8, 8);
  Neste->move(88, 8);
  Skjul->move(176, 8);
  // Lagre and Avslutt stay at x 0 only until PlaceButtons moves them to the right edge on show and
  // on every resize.
  Lagre->move(0, 8);
  Avslutt->move(0, 8);
  InfoPanel->setGeometry(260, 8, 200, 25);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  Lagrekolonnebredde1 = PopupItem(PopupMenu, "Lagrekolonnebredde1", "Save Colum Setups");
  Velgfargefordennekolonnen1 = PopupItem(PopupMenu, "Velgfargefordennekolonnen1", "Change color for current colum");
  Leggtilkolonne1 = PopupItem(PopupMenu, "Leggtilkolonne1", "Add a new column (Right side)");
  AddanewcolumnLeftside1 = PopupItem(PopupMenu, "AddanewcolumnLeftside1", "Add a new column (Left side)");
  Fjernkolonne1 = PopupItem(PopupMenu, "Fjernkolonne1", "Delete current column");
  PopupMenu->addSeparator();
  Kopierfragrid1 = PopupItem(PopupMenu, "Kopierfragrid1", "Copy from grid");
  Kopierfragrid1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  Liminnigrid1 = PopupItem(PopupMenu, "Liminnigrid1", "Paste in grid");
  Liminnigrid1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
  // Paste stays disabled until Kopierfragrid1Click has copied a cell.
  Liminnigrid1->setEnabled(false);
  // Added to the window, Ctrl+C and Ctrl+V work while the popup is closed; the context limits them
  // to this window and its children.
  for (QAction* shortcut : {Kopierfragrid1, Liminnigrid1}) {
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(shortcut);
  }
  // The default answer opens the real dialog. An invalid colour means the user cancelled, and then
  // the colour passed in is left untouched.
  ColorDialog1 = [this](QColor& colour) {
    const QColor chosen = QColorDialog::getColor(colour, this);
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
  };
  // Every colour slot starts as the grid's base colour, and LoadColumnSetup overwrites the slots
  // it has values for.
  ColumnColours.fill(Grid->palette().color(QPalette::Base));

  connect(Lagre, &QPushButton::clicked, this, &TBasisGridForm::LagreClick);
  connect(Skjul, &QPushButton::clicked, this, &TBasisGridForm::SkjulClick);
  connect(Avslutt, &QPushButton::clicked, this, &QWidget::close);
  connect(Lagrekolonnebredde1, &QAction::triggered, this, &TBasisGridForm::Lagrekolonnebredde1Click);
  connect(Velgfargefordennekolonnen1, &QAction::triggered, this, &TBasisGridForm::Velgfargefordennekolonnen1Click);
  connect(Leggtilkolonne1, &QAction::triggered, this, &TBasisGridForm::Leggtilkolonne1Click);
  connect(AddanewcolumnLeftside1, &QAction::triggered, this, &TBasisGridForm::AddanewcolumnLeftside1Click);
  connect(Fjernkolonne1, &QAction::triggered, this, &TBasisGridForm::Fjernkolonne1Click);
  connect(Kopierfragrid1, &QAction::triggered, this, &TBasisGridForm::Kopierfragrid1Click);
  connect(Liminnigrid1, &QAction::triggered, this, &TBasisGridForm::Liminnigrid1Click);
  connect(PopupMenu, &QMenu::aboutToShow, this, &TBasisGridForm::NumberPopupItems);
  // The requested position is in viewport coordinates, so it is mapped from the viewport to place
  // the popup at the cursor.
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu->popup(Grid->viewport()->mapToGlobal(pos)); });

  // Save is enabled exactly while the grid reports itself modified.
  Grid->OnModified = [this] { Lagre->setEnabled(Grid->Modified()); };
  Grid->OnSelectCell = [this](int col, int row, bool& canSelect) { GridSelectCell(col, row, canSelect); };
  Grid->OnDrawCell = [this](int col, int row, const QRect& rect, GridDrawState) { GridDrawCell(col, row, rect); };
  Grid->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers shift, int, int) { GridMouseDown(shift); };
  Grid->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) { GridMouseMove(x, y); };
  Grid->OnSetEditText = [this](int col, int row, const QString& value) { GridSetEditText(col, row, value); };
}

TBasisGridForm::~TBasisGridForm() = default;

// Example: text "a;b;c" gives field "a" and leaves "b;c"; text "c" gives field "c" and leaves "";
// ";x" gives field "" and leaves "x".
void TBasisGridForm::SplitField(QString& text, QString& field) {
  const int at = static_cast<int>(text.indexOf(QLatin1Char(';')));
  if (at < 0) {
    field = text;
    text.clear();
    return;
  }
  field = text.left(at);
  text = text.mid(at + 1);
}

void TBasisGridForm::SetModified(bool flag) { Grid->SetModified(flag); }

// Help texts are keyed by the plain column number in HelpSection; a missing key gives an empty
// text.
QString TBasisGridForm::ReadColumnHelp(int column) const {
  return ReadIni(IniFile, HelpSection, QString::number(column), QString());
}

// A single selected cell does not count, so the ordinary current cell is not painted blue by
// GridDrawCell.
bool TBasisGridForm::IsInMultiSelection(int column, int row) const {
  const GridRect s = Grid->Selection();
  const bool inside = column >= s.left && column <= s.right && row >= s.top && row <= s.bottom;
  return inside && (s.left != s.right || s.top != s.bottom);
}

bool TBasisGridForm::AppendChangeLogLine(const QString& file, const QString& header, const QString& line) {
  return AppendLogLine(file, header, line);
}

QString TBasisGridForm::ChangeLogFile() const { return DataDir + IniFile + QStringLiteral(".CSV"); }

// Grid row to ini key: with one fixed row and FirstRowKey 1, row 1 gives "1" and row 5 gives "5";
// with FirstRowKey 0, row 1 gives "0".
QString TBasisGridForm::Key(int row) const { return QString::number(row - Grid->FixedRows() + FirstRowKey); }

// --------------------------------------------------------------------------- show and load

void TBasisGridForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only a show issued by the program reloads; a spontaneous show would otherwise run LoadGrid
  // again and overwrite unsaved edits.
  if (!event->spontaneous()) FormShow();
}

void TBasisGridForm::FormShow() {
  // Resetting to -1 means the first GridSelectCell has no previous cell to clamp.
  SelectedCol = SelectedRow = HoveredCol = HoveredRow = -1;
  LoadMaxMin();
  setWindowTitle(IniFile);
  BeforeLoad();
  LoadGrid();
  LoadColumnSetup();
  const bool admin = AdminAccess;
  // Paste is left out of this list, so its enabled state stays under the control of copy and
  // paste.
  for (QAction* item : {Lagrekolonnebredde1, Velgfargefordennekolonnen1, Kopierfragrid1, Leggtilkolonne1,
                        AddanewcolumnLeftside1, Fjernkolonne1})
    item->setEnabled(admin);
  // Skjul's HelpContext property holds the hide state: 1 means empty rows are hidden, so the
  // button offers "Show".
  Skjul->setText(TranslateText(QString::fromLatin1(Skjul->property(kHelpContextProperty).toInt() == 1 ? "Show" : "Hide")));
  PlaceButtons();
}

// Both are ';' lists; their fields follow the data columns, counted from 1 (see
// ClampCellToMaxMin).
void TBasisGridForm::LoadMaxMin() {
  MaxList = ReadIni(IniFile, MaxMinSection, QStringLiteral("Max"), QString());
  MinList = ReadIni(IniFile, MaxMinSection, QStringLiteral("Min"), QString());
}

// Fields fill the columns from FixedCols on. Example: with ColCount 4, FixedCols 1 and the value
// "5;7;", column 1 gets "5" and column 2 gets "7", the text is then empty, and column 3 keeps
// whatever it held.
void TBasisGridForm::LoadGrid() {
  const int first = Grid->FixedCols();
  loaded_.assign(static_cast<std::size_t>(Grid->RowCount()), {});
  const IniSectionValues stored(IniFile, IniSection);
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
    QString text = stored.Text(Key(r), QString());
    QString field;
    int c = first;
    // A do-while, so even an empty value writes "" into the first data column.
    do {
      SplitField(text, field);
      if (c < Grid->ColCount()) Grid->SetCells(c, r, field);
      ++c;
    } while (!text.isEmpty() && c < Grid->ColCount());
    std::vector<QString>& loaded = loaded_[static_cast<std::size_t>(r)];
    // The copy holds every column, fixed ones included, indexed by grid column as RowValue
    // compares them.
    for (int col = 0; col < Grid->ColCount(); ++col) loaded.push_back(Grid->Cells(col, r));
  }
  // Filling the cells is not an edit, so Save starts disabled.
  Grid->SetModified(false);
}

void TBasisGridForm::LoadColumnSetup() {
  QString marker = ReadIni(IniFile, ColumnSetupSection, QStringLiteral("Marker"), QString());
  // An empty Marker sets DefaultText, and GridDrawCell then leaves all painting to the grid.
  Grid->DefaultText = marker.isEmpty();
  const QColor own = Grid->palette().color(QPalette::Base);
  int c = Grid->FixedCols();
  while (!marker.isEmpty() && c <= kMaxColourColumn) {
    const int value = TakeFieldNumber(marker);
    // A negative value in column 1 selects the application's base colour instead of a converted
    // value.
    ColumnColours[static_cast<std::size_t>(c)] =
        c == 1 && value < 0 ? QApplication::palette().color(QPalette::Base) : ColourFromValue(value);
    ++c;
  }
  // Columns the marker did not reach, up to column 50, get the grid's own base colour.
  for (; c <= std::min(Grid->ColCount() - 1, kMaxColourColumn); ++c) ColumnColours[static_cast<std::size_t>(c)] = own;

  QString widths = ReadIni(IniFile, ColumnSetupSection, QStringLiteral("ColWidths"), QString());
  // Widths start at column 0, fixed columns included, matching what Lagrekolonnebredde1Click
  // writes.
  for (int col = 0; !widths.isEmpty() && col < Grid->ColCount(); ++col) Grid->SetColWidths(col, TakeFieldNumber(widths));
  Grid->viewport()->update();
}

// --------------------------------------------------------------------------- save

QString TBasisGridForm::RowValue(int row, const QString& stored) const {
  QString rest = stored, field;
  QStringList storedFields;
  while (!rest.isEmpty()) {
    SplitField(rest, field);
    storedFields.append(field);
  }
  const std::vector<QString>* loaded =
      row < static_cast<int>(loaded_.size()) ? &loaded_[static_cast<std::size_t>(row)] : nullptr;
  QString value;
  for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c) {
    const int index = c - Grid->FixedCols();
    const QString cell = Grid->Cells(c, row);
    // A cell nobody changed here takes what the file holds now, so a field a worker
    // thread wrote since the window loaded is kept.
    const bool unchanged = loaded && c < static_cast<int>(loaded->size()) && (*loaded)[static_cast<std::size_t>(c)] == cell;
    value += (unchanged && index < storedFields.size() ? storedFields[index] : SingleLineValue(cell)) + QLatin1Char(';');
  }
  // Fields beyond the grid's columns (a table shown with fewer headings than its rows
  // hold) are not the window's to drop.
  for (int index = Grid->ColCount() - Grid->FixedCols(); index < storedFields.size(); ++index)
    value += storedFields[index] + QLatin1Char(';');
  return value;
}

void TBasisGridForm::LagreClick() { SaveGridRows(); }

bool TBasisGridForm::SaveGridRows() {
  // The sub-class veto CanSave comes before the right check.
  if (!CanSave()) return false;
  // Without the right to change set-up tables nothing is written, whoever pasted.
  if (!RightSaveActive) return false;
  const int first = Grid->FixedCols();
  std::vector<std::pair<QString, QString>> rows;
  struct Change {
    int column, row;
    QString from, to;
  };
  std::vector<Change> changes;
  bool written = false;
  {
    // One read, and one rewrite of the whole table under the write side of the ini lock,
    // as the row writers of the worker threads take it: no row a thread writes meanwhile
    // is lost, and the file and its mirror are written once, not once a row.
    IniBeginWrite();
    // Read inside the lock, so the merge works on the file's current state.
    const IniSectionValues stored(IniFile, IniSection);
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
      const QString key = Key(r);
      const QString old = stored.Text(key, QString());
      const QString value = RowValue(r, old);
      if (LogChanges) {
        QString rest = old, next = value, oldField, newField;
        // Pairs the fields until the old value runs out, so fields that only the new value has
        // (for example every field of a row that was empty before) are not logged.
        for (int c = first; !rest.isEmpty(); ++c) {
          SplitField(rest, oldField);
          SplitField(next, newField);
          if (oldField != newField) changes.push_back({c, r, oldField, newField});
        }
      }
      rows.emplace_back(key, value);
    }
    // No return may come between IniBeginWrite and IniEndWrite, or the write lock would stay held.
    written = WriteIniKeysChecked(IniFile, IniSection, rows);
    IniEndWrite();
  }
  if (!written) {
    // The grid keeps the user's values and stays modified: nothing of it is stored.
    QStringList keys;
    for (const auto& row : rows) keys.append(row.first);
    ReportUnwrittenRows(IniFilePath(IniFile, QStringLiteral(".ini")), keys);
    Grid->SetModified(true);
    Lagre->setEnabled(true);
    return false;
  }
  // Only what was stored goes to the change log.
  for (const Change& change : changes) LogCellChange(change.column, change.row, change.from, change.to);
  // The grid shows what was stored.
  loaded_.resize(static_cast<std::size_t>(Grid->RowCount()));
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
    // rows holds the data rows in grid order, so r - FixedRows indexes them. Cells now show the
    // merged value, including fields a worker wrote, and the copy matches them for the next save.
    QString shown = rows[static_cast<std::size_t>(r - Grid->FixedRows())].second, field;
    std::vector<QString>& loaded = loaded_[static_cast<std::size_t>(r)];
    loaded.assign(static_cast<std::size_t>(Grid->ColCount()), QString());
    for (int c = 0; c < Grid->ColCount(); ++c) {
      if (c >= first) {
        SplitField(shown, field);
        if (Grid->Cells(c, r) != field) Grid->SetCells(c, r, field);
      }
      loaded[static_cast<std::size_t>(c)] = Grid->Cells(c, r);
    }
  }
  Grid->SetModified(false);
  Grid->HideCombos();
  Lagre->setEnabled(false);
  return true;
}

void TBasisGridForm::ReportUnwrittenRows(const QString& file, const QStringList& rows) {
  // An empty list shows no box.
  if (rows.isEmpty()) return;
  ShowErrorBox(TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !!!"),
               TranslateText(QStringLiteral("Could not write")) + QLatin1Char(' ') + file + QStringLiteral("\r") +
                   TranslateText(QStringLiteral("Rows not written")) + QStringLiteral(": ") +
                   rows.join(QStringLiteral(", ")));
}

void TBasisGridForm::LogCellChange(int column, int row, const QString& oldText, const QString& newText) {
  // Each line reads time;section;column;row;from;to; and the header is passed along with every
  // line.
  AppendChangeLogLine(ChangeLogFile(), QStringLiteral("DateTime;Section;Col;Row;From;To;"),
                      DateTimeText(zov::Now()) + QLatin1Char(';') + IniSection + QLatin1Char(';') +
                          QString::number(column) + QLatin1Char(';') + QString::number(row) + QLatin1Char(';') +
                          oldText + QLatin1Char(';') + newText + QLatin1Char(';'));
}

// --------------------------------------------------------------------------- cells

void TBasisGridForm::ClampCellToMaxMin(int column, int row) {
  // Fixed cells and cells outside the grid are left alone.
  if (column < Grid->FixedCols() || row < Grid->FixedRows() || column >= Grid->ColCount() || row >= Grid->RowCount())
    return;
  // n is the 1-based field position: column FixedCols reads field 1 of MaxList and MinList.
  const int n = column - Grid->FixedCols() + 1;
  const double max = GetFieldFloat(MaxList, n);
  const double min = GetFieldFloat(MinList, n);
  // Clamping applies only when max > 0 and max >= min, so a max of 0 switches it off for that
  // column.
  if (!(max >= min && max > 0)) return;
  const QString text = Grid->Cells(column, row);
  const double value = FieldToFloat(text);
  QString clamped = text;
  // Example: max 100, min 10: "150" becomes "100", "5" becomes "10", "50" is kept; a max of 99.6
  // is written as "100".
  if (value > max)
    clamped = QString::number(static_cast<long long>(std::nearbyint(max)));
  else if (value < min)
    clamped = QString::number(static_cast<long long>(std::nearbyint(min)));
  if (clamped != text) Grid->SetCells(column, row, clamped);
}

void TBasisGridForm::GridSelectCell(int column, int row, bool& canSelect) {
  // Users without the right cannot select cells. The cell being left is still clamped, and the new
  // position is still recorded, even when the selection is refused.
  canSelect = RightSaveActive;
  if (SelectedCol >= 0 && SelectedRow >= 0) ClampCellToMaxMin(SelectedCol, SelectedRow);
  SelectedCol = column;
  SelectedRow = row;
}

void TBasisGridForm::GridDrawCell(int column, int row, const QRect& rect) {
  if (Grid->DefaultText) return;
  GridCanvas& canvas = Grid->Canvas();
  // Only data cells up to column 50 have a colour slot. Fixed cells and later columns keep the
  // canvas brush as it already is.
  if (column >= Grid->FixedCols() && row >= Grid->FixedRows() && column <= kMaxColourColumn) {
    if (IsInMultiSelection(column, row))
      canvas.brushColor = Qt::blue;
    else if (CtrlHeld && row == Grid->Row())
      canvas.brushColor = Qt::yellow;
    else
      canvas.brushColor = ColumnColours[static_cast<std::size_t>(column)];
  }
  canvas.FillRect(rect);
  // The column's bit in RightAlignedColumns chooses the text alignment.
  if (Grid->RightAlignedColumns.test(static_cast<std::size_t>(column)))
    Grid->DrawTextRight(column, row, rect);
  else
    Grid->DrawTextLeft(column, row, rect);
}

void TBasisGridForm::GridMouseDown(Qt::KeyboardModifiers shift) {
  // Remembered at every click; the repaint shows or removes the yellow row straight away.
  CtrlHeld = (shift & Qt::ControlModifier) != 0;
  Grid->viewport()->update();
}

void TBasisGridForm::GridMouseMove(int x, int y) {
  int col = -1, row = -1;
  Grid->MouseToCell(QPoint(x, y), col, row);
  // The hooks fire once on entering a new visible column or row; hidden ones (width or height 0)
  // and positions off the cells are skipped.
  if (col >= 0 && col != HoveredCol && Grid->ColWidths(col) > 0) {
    HoveredCol = col;
    ColumnHovered();
  }
  if (row >= 0 && row != HoveredRow && Grid->RowHeights(row) > 0) {
    HoveredRow = row;
    RowHovered();
  }
}

bool TBasisGridForm::ReplaceSemicolons(QString& text) const {
  if (!text.contains(QLatin1Char(';'))) return false;
  text.replace(QLatin1Char(';'), QLatin1Char(' '));
  return true;
}

void TBasisGridForm::SemicolonWarning() const {
  ShowErrorBox(TranslateText(QStringLiteral("Warning !!!")),
               QStringLiteral("; ") + TranslateText(QStringLiteral("NOT a valide in this table")));
}

// Only typed text that contains ';' is rewritten, with blanks and one warning; any other text
// stays as the grid took it.
void TBasisGridForm::GridSetEditText(int column, int row, const QString& value) {
  if (column < Grid->FixedCols() || row < Grid->FixedRows()) return;
  QString text = value;
  if (!ReplaceSemicolons(text)) return;
  Grid->SetCells(column, row, text);
  SemicolonWarning();
}

// --------------------------------------------------------------------------- commands

void TBasisGridForm::SkjulClick() {
  // Toggles the state: hiding gives height 0 to data rows whose data cells are all empty, and
  // showing gives every data row the default height again.
  const bool hide = Skjul->property(kHelpContextProperty).toInt() != 1;
  Skjul->setProperty(kHelpContextProperty, hide ? 1 : 0);
  Skjul->setText(TranslateText(QString::fromLatin1(hide ? "Show" : "Hide")));
  for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
    if (!hide) {
      Grid->SetRowHeights(r, Grid->DefaultRowHeight());
      continue;
    }
    bool empty = true;
    // Stops at the first non-empty cell.
    for (int c = Grid->FixedCols(); c < Grid->ColCount() && empty; ++c) empty = Grid->Cells(c, r).isEmpty();
    if (empty) Grid->SetRowHeights(r, 0);
  }
}

void TBasisGridForm::Leggtilkolonne1Click() {
  const int current = Grid->Col();
  // If a column exists to the right, it only gets the default width back, which re-shows a column
  // hidden by Fjernkolonne1Click.
  if (current + 1 < Grid->ColCount()) {
    Grid->SetColWidths(current + 1, Grid->DefaultColWidth());
    return;
  }
  if (Grid->ColCount() >= kMaxColumns) {
    MessageBoxError(this,
                    TranslateText(QStringLiteral("Caution")) + QStringLiteral(" ! ") +
                        TranslateText(QStringLiteral("To many colums totaly")),
                    TranslateText(QStringLiteral("Max number of colums")) + QStringLiteral(" :") +
                        TranslateText(QStringLiteral("36")));
    return;
  }
  // The new column has no entries in loaded_, so RowValue treats its cells as changed.
  Grid->SetColCount(Grid->ColCount() + 1);
  loaded_.resize(static_cast<std::size_t>(Grid->RowCount()));
}

void TBasisGridForm::AddanewcolumnLeftside1Click() {
  const int current = Grid->Col();
  // Only re-shows a hidden column and never adds one; the target is current - 1, and only when
  // that is at least 1.
  if (current > 1) Grid->SetColWidths(current - 1, Grid->DefaultColWidth());
}

// Only hides the column at width 0: its cells and its fields in the file are still saved.
void TBasisGridForm::Fjernkolonne1Click() { Grid->SetColWidths(Grid->Col(), 0); }

void TBasisGridForm::Lagrekolonnebredde1Click() {
  QString widths, marker;
  for (int c = 0; c < Grid->ColCount(); ++c) widths += QString::number(Grid->ColWidths(c)) + QLatin1Char(';');
  // Columns beyond 50 share slot 50's colour value.
  for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c)
    marker += QString::number(ColourValueOf(ColumnColours[static_cast<std::size_t>(std::min(c, kMaxColourColumn))])) +
              QLatin1Char(';');
  WriteIniKeys(IniFile, ColumnSetupSection, {{QStringLiteral("ColWidths"), widths}, {QStringLiteral("Marker"), marker}});
}

void TBasisGridForm::Velgfargefordennekolonnen1Click() {
  const int column = Grid->Col();
  if (column < 0 || column > kMaxColourColumn) return;
  QColor colour = ColumnColours[static_cast<std::size_t>(column)];
  // A cancelled dialog changes nothing; the chosen colour is kept on disk only by
  // Lagrekolonnebredde1Click.
  if (!ColorDialog1 || !ColorDialog1(colour)) return;
  ColumnColours[static_cast<std::size_t>(column)] = colour;
  Grid->viewport()->update();
}

void TBasisGridForm::Kopierfragrid1Click() {
  // Only the current cell is copied, never a range.
  QApplication::clipboard()->setText(Grid->Cells(Grid->Col(), Grid->Row()));
  Liminnigrid1->setEnabled(true);
  // Without in-place editing a range of cells can be selected to paste into.
  Grid->SetOptions(Grid->Options() & ~goEditing);
}

// The one clipboard text goes into every data cell of the selection, each clamped to its bounds;
// editing is turned back on and paste disabled, so each paste needs a new copy.
void TBasisGridForm::Liminnigrid1Click() {
  QString text = QApplication::clipboard()->text();
  const bool hadSemicolon = ReplaceSemicolons(text);
  const GridRect s = Grid->Selection();
  for (int r = s.top; r <= s.bottom; ++r)
    for (int c = s.left; c <= s.right; ++c) {
      if (c < Grid->FixedCols() || r < Grid->FixedRows()) continue;
      Grid->SetCells(c, r, text);
      ClampCellToMaxMin(c, r);
    }
  Grid->SetOptions(Grid->Options() | goEditing);
  Liminnigrid1->setEnabled(false);
  // Pasted cells are changes like typed ones: Save is enabled and a close asks first.
  Grid->SetModified(true);
  Lagre->setEnabled(true);
  if (hadSemicolon) SemicolonWarning();
}

void TBasisGridForm::NumberPopupItems() {
  int number = 0;
  for (QAction* item : PopupMenu->actions()) {
    if (item->isSeparator()) continue;
    QString caption = item->text();
    const int colon = static_cast<int>(caption.indexOf(QLatin1Char(':')));
    // Drops the old "n:" prefix so repeated openings do not stack numbers. Example: "Copy from
    // grid" becomes "6:Copy from grid", because the separator is not counted.
    if (colon >= 0) caption = caption.mid(colon + 1);
    item->setText(QString::number(++number) + QLatin1Char(':') + caption);
  }
}

// --------------------------------------------------------------------------- close and layout

bool TBasisGridForm::ConfirmSaveChanges() {
  // Yes saves through the virtual LagreClick; No closes and gives the changes up; Cancel, or
  // closing the box, keeps the window open.
  if (!Grid->Modified()) return true;
  zov::MessageBoxRequest request;
  request.caption = TranslateText(QStringLiteral("Warning")) + QStringLiteral(" !");
  request.text = TranslateText(QStringLiteral("Do you want to Save changed data before closing this menu")) +
                 QStringLiteral(" ????");
  request.icon = zov::BoxIcon::Warning;
  request.buttons = zov::BoxButtons::YesNoCancel;
  switch (zov::ShowBox(request)) {
    case zov::IdYes:
      LagreClick();
      // A save that was refused keeps the window and its changes.
      return !Grid->Modified();
    case zov::IdNo:
      return true;
    default:
      return false;
  }
}

void TBasisGridForm::closeEvent(QCloseEvent* event) {
  if (!ConfirmSaveChanges()) {
    // Ignoring the event keeps the window open with its changes.
    event->ignore();
    return;
  }
  TBasisForm::closeEvent(event);
}

void TBasisGridForm::resizeEvent(QResizeEvent* event) {
  TBasisForm::resizeEvent(event);
  PlaceButtons();
}

void TBasisGridForm::PlaceButtons() {
  // Example: Avslutt 75 wide gives a = 94 (93.75 rounded); in a 600-wide panel Avslutt goes to x
  // 506 and Lagre to x 412, and their y stays as it is.
  const int a = static_cast<int>(std::nearbyint(Avslutt->width() * 1.25));
  const int width = BottomPanel->width();
  Avslutt->move(width - a, Avslutt->y());
  Lagre->move(width - 2 * a, Lagre->y());
}
