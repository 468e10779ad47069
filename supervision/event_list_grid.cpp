/*
 * Mirrors a TEventListModel into the grid. Every change goes to the model first and is then shown,
 * either by redrawing all rows (ShowAll) or, when the model grew by exactly one row, by inserting
 * only that row. Each row's colour is kept in the grid object of column 0, and DrawCell paints
 * every cell of the row in it. Hidden rows get height 0 instead of being removed, so grid row
 * numbers stay those of the model.
 */
#include "supervision/event_list_grid.h"

#include "core/colour_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>

TStringGridEvAl::TStringGridEvAl(QWidget* owner, const QString& name) : TStringGridDraw(owner), model_(name) {
  setObjectName(name);
  SetColCount(TEventListModel::kColumnCount);
  SetFixedCols(0);
  SetRowCount(1);
  SetDefaultRowHeight(16);
  ShowAll();
}

// Row 0 is the heading and gets colour 0. The colour is stored in column 0 only, because DrawCell
// reads it from there for every column of the row.
void TStringGridEvAl::ShowRow(int row) {
  for (int col = 0; col < TEventListModel::kColumnCount; ++col) SetCells(col, row, model_.Cell(col, row));
  SetObjects(0, row, row == 0 ? 0 : model_.Row(row).colour);
}

void TStringGridEvAl::ShowHeights() {
  for (int row = 1; row < RowCount(); ++row) {
    const int height = model_.RowHidden(row) ? 0 : DefaultRowHeight();
    // Heights are set only where they differ, so rows whose visibility did not change are left
    // alone.
    if (RowHeights(row) != height) SetRowHeights(row, height);
  }
}

void TStringGridEvAl::ShowAll() {
  SetRowCount(model_.RowCount());
  SetFixedRows(model_.FixedRows());
  for (int row = 0; row < RowCount(); ++row) ShowRow(row);
  ShowHeights();
}

void TStringGridEvAl::ShowNewRow(int row) {
  // Any other difference, such as several rows arriving or the grid having missed a change, falls
  // back to a full redraw so the view cannot drift from the model.
  if (RowCount() + 1 != model_.RowCount()) {
    ShowAll();
    return;
  }
  // The rows in view below it move down with their cells; only the new row is written,
  // and the heights follow the model's row positions.
  insertRow(row);
  SetFixedRows(model_.FixedRows());
  ShowRow(row);
  ShowHeights();
}

void TStringGridEvAl::AddLine(const QString& line) {
  model_.AddLine(line);
  ShowNewRow(1);
}

void TStringGridEvAl::AppendLine(const QString& storedLine) {
  model_.AppendLine(storedLine);
  // The model inserts behind the rows in view, and that index equals the grid's row count before
  // the insert.
  ShowNewRow(RowCount());
}

void TStringGridEvAl::LoadFromFile(const QString& file) {
  model_.LoadFromFile(file);
  ShowAll();
}

bool TStringGridEvAl::SaveToFile(const QString& file) { return model_.SaveToFile(file); }

void TStringGridEvAl::Clear() {
  model_.Clear();
  ShowAll();
}

void TStringGridEvAl::SetCollapsed(bool collapse) {
  model_.SetCollapsed(collapse);
  ShowAll();
}

void TStringGridEvAl::CopySelection() const {
  const GridRect s = Selection();
  QApplication::clipboard()->setText(model_.SelectionText(s.left, s.top, s.right, s.bottom));
}

void TStringGridEvAl::Retranslate() {
  model_.Retranslate();
  ShowAll();
}

void TStringGridEvAl::ApplyAdminHide(bool showAll) {
  model_.ApplyAdminHide(showAll);
  ShowHeights();
}

void TStringGridEvAl::SetMessageColour(int number, int colour) {
  // The model answers false when no row changed; then nothing is rewritten or repainted.
  if (!model_.SetMessageColour(number, colour)) return;
  for (int row = 1; row < RowCount(); ++row) SetObjects(0, row, model_.Row(row).colour);
  viewport()->update();
}

int TStringGridEvAl::FittingColWidth(int col) const {
  const QFontMetrics metrics(font());
  int digit = 0;
  for (char d = '0'; d <= '9'; ++d) digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(d)));
  const int colon = metrics.horizontalAdvance(QLatin1Char(':'));
  int text = metrics.horizontalAdvance(Cells(col, 0));
  // "hh:mm:ss", and "M" with the plant's two-digit machine numbers.
  if (col == 0) text = std::max(text, 6 * digit + 2 * colon);
  if (col == 1) text = std::max(text, metrics.horizontalAdvance(QLatin1Char('M')) + 2 * digit);
  // The text stands 2 pixels in, keeps 2 free at its end, and the grid line takes one.
  return 2 + text + 2 + 1;
}

int TStringGridEvAl::FittingRowHeight() const { return 2 + QFontMetrics(font()).height() + 1; }

void TStringGridEvAl::DrawCell(int col, int row, const QRect& rect, GridDrawState) {
  GridCanvas& canvas = Canvas();
  canvas.brushColor = row == 0 ? palette().color(QPalette::Button) : QColor(Qt::white);
  canvas.fontColor = ColourFromValue(Objects(0, row));
  canvas.FillRect(rect);
  canvas.TextRect(rect, rect.left() + 2, rect.top() + 2, Cells(col, row));
}
