/*
 * Adds check-box cells, picture cells and per-cell hints to the string grid through its drawing,
 * editing and mouse hooks. Whether a data cell is a check box is read from the fixed cells of its
 * column and row, and its value is its own text, which ToggleCheck rewrites through SetCells.
 * Picture indices sit in a [column][row] table that DrawCell grows to cover each painted cell. A
 * one-second timer, restarted on every mouse move, turns the hint off.
 */
#include "core/grid_multi.h"

#include <QCursor>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

#include "core/text_conversions.h"

// Linear search; asking for a cell without a record adds an empty one, so read-only callers such
// as IsCheckBoxCell and MouseMove grow the list too.
TCellStruct* TStructs::GetCell(int col, int row) {
  const int index = IndexOfCell(col, row);
  if (index >= 0) return list_[index].get();
  auto cell = std::make_unique<TCellStruct>();
  cell->Col = col;
  cell->Row = row;
  list_.push_back(std::move(cell));
  return list_.back().get();
}

int TStructs::IndexOfCell(int col, int row) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i]->Col == col && list_[i]->Row == row) return static_cast<int>(i);
  return -1;
}

TMultiGrid::TMultiGrid(QWidget* parent) : TStringGridDraw(parent) {
  GrowImageTable(ColCount() - 1, RowCount() - 1);
  hintTimer_.setInterval(1000);
  connect(&hintTimer_, &QTimer::timeout, this, &TMultiGrid::HideHint);
}

TMultiGrid::~TMultiGrid() = default;

// Keeps every column the same length, so imageTable_[0] gives the row count. Example: a 2-column
// table of 3 rows grown for (4, 1) gets 5 columns and rows = max(2, 3) = 3, so the three new
// columns are filled with -1 up to 3 rows.
void TMultiGrid::GrowImageTable(int col, int row) {
  if (col < 0 || row < 0) return;
  // With an empty table col < 0 is false, so imageTable_[0] is only read when a column exists.
  const bool covered = col < static_cast<int>(imageTable_.size()) && row < static_cast<int>(imageTable_[0].size());
  if (covered) return;
  if (static_cast<int>(imageTable_.size()) <= col) imageTable_.resize(col + 1);
  const size_t rows = std::max<size_t>(row + 1, imageTable_.empty() ? 0 : imageTable_.front().size());
  for (std::vector<int>& column : imageTable_)
    if (column.size() < rows) column.resize(rows, -1);
}

void TMultiGrid::SetCellImage(int col, int row, int index) {
  if (index < 0 || col < 0 || row < 0) return;
  GrowImageTable(col, row);
  imageTable_[col][row] = index;
  viewport()->update();
}

int TMultiGrid::CellImage(int col, int row) const {
  if (col < 0 || row < 0 || col >= static_cast<int>(imageTable_.size())) return -1;
  const std::vector<int>& column = imageTable_[col];
  return row < static_cast<int>(column.size()) ? column[row] : -1;
}

bool TMultiGrid::MarksCheckBoxes(int col, int row) {
  // A fixed cell marks its column or row by its record flag, an object marker, or its object
  // number or text found in the check-box list regardless of case.
  if (Structs().GetCell(col, row)->CheckBox) return true;
  const int object = Objects(col, row);
  if (object == kCheckBoxMarker || object == kBoolTextMarker) return true;
  return checkboxList_.contains(QString::number(object), Qt::CaseInsensitive) ||
         checkboxList_.contains(Cells(col, row), Qt::CaseInsensitive);
}

bool TMultiGrid::IsCheckBoxCell(int col, int row) {
  // Data rows look at every fixed row above them and data columns at every fixed column to their
  // left; a cell inside both the fixed rows and the fixed columns is never a check box.
  if (FixedRows() > 0 && row >= FixedRows())
    for (int r = 0; r < FixedRows(); ++r)
      if (MarksCheckBoxes(col, r)) return true;
  if (FixedCols() > 0 && col >= FixedCols())
    for (int c = 0; c < FixedCols(); ++c)
      if (MarksCheckBoxes(c, row)) return true;
  return false;
}

bool TMultiGrid::IsBoolText(int col, int row) const {
  const QString text = Cells(col, row);
  return Objects(col, row) == kBoolTextMarker || text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
         text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

bool TMultiGrid::IsNumberBool(int col, int row) {
  const QString text = Cells(col, row);
  int value = 0;
  // Any integer but -1 qualifies, and so does an empty text; IsChecked counts only 1 as ticked, so
  // "5" and "" both show unticked.
  return Structs().GetCell(col, row)->CheckBox || text.isEmpty() || Objects(col, row) == kCheckBoxMarker ||
         (TextToInt(text, &value) && value != -1);
}

bool TMultiGrid::IsCheckable(int col, int row) { return IsBoolText(col, row) || IsNumberBool(col, row); }

bool TMultiGrid::IsChecked(int col, int row) {
  if (!IsCheckable(col, row)) return false;
  const QString text = Cells(col, row);
  if (IsBoolText(col, row)) return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
  int value = 0;
  return TextToInt(text, &value) && value == 1;
}

void TMultiGrid::ToggleCheck(int col, int row) {
  // An unticked numeric cell becomes "1" whatever it held, so "5" turns into "1".
  if (!IsCheckable(col, row)) return;
  const bool ticked = IsChecked(col, row);
  if (IsBoolText(col, row))
    SetCells(col, row, ticked ? QStringLiteral("False") : QStringLiteral("True"));
  else
    SetCells(col, row, ticked ? QStringLiteral("0") : QStringLiteral("1"));
  MarkModified();
}

bool TMultiGrid::CanEditShow(int col, int row) {
  return !IsCheckBoxCell(col, row) && TStringGridDraw::CanEditShow(col, row);
}

void TMultiGrid::DrawCell(int col, int row, const QRect& rect, GridDrawState state) {
  GrowImageTable(col, row);
  GridCanvas& canvas = Canvas();
  const int image = CellImage(col, row);
  if (image >= 0) {
    // The base drawing runs first so the owner's handler can choose the canvas brush; FillRect
    // then paints over its text, and the picture, when its index lies within Images, is drawn on
    // that brush, clipped to the cell.
    TStringGridDraw::DrawCell(col, row, rect, state);
    canvas.FillRect(rect);
    if (Images && image < Images->size()) {
      canvas.painter->save();
      canvas.painter->setClipRect(rect, Qt::IntersectClip);
      canvas.painter->drawPixmap(rect.topLeft(), Images->at(image));
      canvas.painter->restore();
    }
  } else if (IsCheckBoxCell(col, row) && IsCheckable(col, row)) {
    canvas.FillRect(rect);
    // The box is a square 4 pixels smaller than the cell's shorter side, centred: a 60 by 20 cell
    // gets a 16-pixel box at offset (22, 2). This branch skips the base drawing, so the owner's
    // draw handler is not called.
    const int side = std::max(0, std::min(rect.width(), rect.height()) - 4);
    QStyleOptionButton box;
    box.initFrom(this);
    box.rect = QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side);
    box.state = QStyle::State_Enabled | (IsChecked(col, row) ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, canvas.painter, this);
  } else {
    TStringGridDraw::DrawCell(col, row, rect, state);
  }
}

void TMultiGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  TStringGridDraw::MouseMove(shift, x, y);
  int col = -1, row = -1;
  MouseToCell(QPoint(x, y), col, row);
  QString rowHint, colHint;
  if (col >= 0 && row >= 0) {
    // The row's hint is the record of the last fixed column, the column's that of the last fixed
    // row; with both the hint reads "row: column".
    if (FixedCols() > 0) rowHint = Structs().GetCell(FixedCols() - 1, row)->Hint;
    if (FixedRows() > 0) colHint = Structs().GetCell(col, FixedRows() - 1)->Hint;
  }
  QString hint;
  if (!rowHint.isEmpty() && !colHint.isEmpty())
    hint = rowHint + QStringLiteral(": ") + colHint;
  else
    hint = rowHint.isEmpty() ? colHint : rowHint;
  // An open tool tip is changed in place, so it follows the cell under the mouse.
  if (hint != toolTip() && QToolTip::isVisible() && underMouse()) {
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(QCursor::pos(), hint, this);
  }
  setToolTip(hint);
  ShowHint = true;
  hintTimer_.start();
}

void TMultiGrid::HideHint() {
  ShowHint = false;
  hintTimer_.stop();
  if (underMouse() && QToolTip::isVisible()) QToolTip::hideText();
}

void TMultiGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (button == Qt::LeftButton) {
    int col = -1, row = -1;
    MouseToCell(QPoint(x, y), col, row);
    // A toggle needs a left release on the current cell (col >= 0 rules out points on no cell);
    // the base handler runs afterwards, so OnMouseUp sees the new value.
    if (col >= 0 && col == Col() && row == Row() && IsCheckBoxCell(col, row)) {
      ToggleCheck(col, row);
      SetEditorMode(false);
      setFocus();
    }
  }
  TStringGridDraw::MouseUp(button, shift, x, y);
}
