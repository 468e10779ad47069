/*
 * Shows a table of strings with fixed header rows and columns, built on QTableWidget. Cell texts
 * live in two places: packed per-row texts (GridRowText) filled by bulk writes, and table items
 * created lazily for single writes or object numbers, with an item's text taking precedence. Fixed
 * sections are hidden in the data area and painted by the two band headers and the corner button;
 * GridAxis keeps their sizes. Every cell paint runs PaintCell, then DrawCell, then DrawCellDefault
 * and the owner's draw callback, through a shared canvas that holds a painter only during that
 * call. Moving the current cell by key, mouse or code passes through SelectCell, which can show a
 * column's drop-down list and lets the owner refuse the move.
 */
#include "core/grid_draw.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Item data role under which SetObjects stores a cell's integer and Objects reads it back.
constexpr int kObjectRole = Qt::UserRole + 1;

// Bounds of the 256-bit column sets and of combos_; a column outside is never right-aligned and
// never has a drop-down list.
bool InColumnRange(int col) { return col >= 0 && col < 256; }

}  // namespace

// --- one row's texts -------------------------------------------------------------

namespace {
// What follows each cell of a row the grid made itself; cells are found by position,
// so any character serves.
constexpr char16_t kGridRowSeparator = u';';
}  // namespace

// Packs the cells one after another, each closed by a separator; starts_ holds each cell's first
// offset plus one final entry past the last separator. Example: {"ab","c"} gives text "ab;c;" and
// starts {0,3,5}, so cell 1 spans 5-3-1 = 1 character.
GridRowText::GridRowText(const QStringList& cells) {
  qsizetype length = 0;
  // One separator per cell is counted, so the reserve is exact.
  for (const QString& cell : cells) length += cell.size() + 1;
  text_.reserve(length);
  starts_.reserve(static_cast<std::size_t>(cells.size()) + 1);
  starts_.push_back(0);
  for (const QString& cell : cells) {
    text_ += cell;
    text_ += QChar(kGridRowSeparator);
    starts_.push_back(static_cast<int>(text_.size()));
  }
}

// Keeps the line as the text and only records where cells start; the line's own separators close
// the cells. It stops after columns cells, or earlier at the line's end, so the row may have fewer
// cells than columns. Example: "a,b" with ',' and 3 columns gives starts {0,2,4}: two cells, the
// last closed by a virtual separator at offset 3, just past the text.
GridRowText GridRowText::FromLine(const QString& line, QChar separator, int columns) {
  GridRowText row;
  // Zero or negative columns give a row with no cells.
  if (columns <= 0) return row;
  row.text_ = line;
  row.starts_.reserve(static_cast<std::size_t>(columns) + 1);
  row.starts_.push_back(0);
  qsizetype from = 0;
  // Each push grows size(), which ends the loop after columns cells.
  while (row.size() < columns) {
    const qsizetype at = line.indexOf(separator, from);
    // The line's end closes its last cell as a separator would.
    const qsizetype end = at < 0 ? line.size() : at;
    row.starts_.push_back(static_cast<int>(end + 1));
    if (at < 0) break;
    from = at + 1;
  }
  return row;
}

// Out-of-range cells and empty cells both give an empty view.
QStringView GridRowText::view(int c) const {
  if (c < 0 || c >= size()) return {};
  const int start = starts_[static_cast<std::size_t>(c)];
  // The minus one drops the separator that closes the cell.
  const int length = starts_[static_cast<std::size_t>(c) + 1] - start - 1;
  return length > 0 ? QStringView(text_).mid(start, length) : QStringView();
}

QStringList GridRowText::ToList() const {
  QStringList cells;
  cells.reserve(size());
  for (int c = 0; c < size(); ++c) cells.append(value(c));
  return cells;
}

// Only the start table shrinks; the dropped cells' characters stay in text_ but no view reaches
// them.
void GridRowText::truncate(int count) {
  if (count >= size()) return;
  if (count <= 0) {
    *this = GridRowText();
    return;
  }
  starts_.resize(static_cast<std::size_t>(count) + 1);
}

// Appends empty cells whose starts step by one, as if each had a separator, though text_ is not
// extended. Example: "a;" with starts {0,2} padded to 3 becomes {0,2,3,4}; cells 1 and 2 read as
// empty and lie past the text.
void GridRowText::pad(int count) {
  if (count <= size()) return;
  // A row with no cells has no first start yet.
  if (starts_.empty()) starts_.push_back(0);
  starts_.reserve(static_cast<std::size_t>(count) + 1);
  while (size() < count) starts_.push_back(starts_.back() + 1);
}

// Rebuilds text_ in one pass: a changed cell takes its new text, a run of unchanged cells still
// inside the old text is copied as one slice with its starts shifted, and padded cells are written
// one by one. Afterwards every cell has a separator of its own in text_. Columns not below size()
// are ignored.
void GridRowText::ReplaceCells(std::span<const Change> changes) {
  // Linear search that keeps the last match, so of two changes for one column the later wins.
  const auto changeOf = [changes](int c) {
    const Change* found = nullptr;
    for (const Change& candidate : changes)
      if (candidate.column == c) found = &candidate;
    return found;
  };
  const int count = size();
  const int oldLength = static_cast<int>(text_.size());
  // A reserve hint: the old text, one separator for a line's last cell, and every new text.
  qsizetype length = text_.size() + 1;
  for (const Change& change : changes) length += change.text.size();
  QString text;
  text.reserve(length);
  const QChar separator(kGridRowSeparator);
  // starts_[c + 1] is rewritten once cell c is written; oldStart is where cell c began.
  int oldStart = 0;
  for (int c = 0; c < count;) {
    if (const Change* change = changeOf(c)) {
      text += change->text;
      text += separator;
      // Stores where the next cell now starts and takes where it started in the old text.
      oldStart = std::exchange(starts_[static_cast<std::size_t>(c) + 1], static_cast<int>(text.size()));
      ++c;
      continue;
    }
    // end becomes the next changed column, or count.
    int end = c + 1;
    while (end < count && !changeOf(end)) ++end;
    const int oldEnd = starts_[static_cast<std::size_t>(end)];
    // A line's last cell ends at oldLength + 1; a run reaching further contains padded cells.
    // Example: "a,b" (starts {0,2,4}) with cell 0 changed to "xy": "xy;" is written, the run {1}
    // has oldEnd 4 = 3 + 1, so "b" and a ';' follow and starts becomes {0,3,5}.
    if (oldEnd <= oldLength + 1) {
      // Unchanged cells lying in the old text are taken with their separators in one
      // piece; only a line's last cell lacks its own.
      const int shift = static_cast<int>(text.size()) - oldStart;
      // The slice keeps the old separators, whichever character they are; the min stops short of
      // the virtual separator past the text.
      text += QStringView(text_).mid(oldStart, std::min(oldEnd, oldLength) - oldStart);
      if (oldEnd > oldLength) text += separator;
      for (int k = c + 1; k <= end; ++k) starts_[static_cast<std::size_t>(k)] += shift;
      oldStart = oldEnd;
      c = end;
      continue;
    }
    // Cells added by pad lie past the old text: one by one.
    for (; c < end; ++c) {
      const std::size_t next = static_cast<std::size_t>(c) + 1;
      const int oldNext = starts_[next];
      if (oldNext - oldStart > 1) text += QStringView(text_).mid(oldStart, oldNext - oldStart - 1);
      text += separator;
      starts_[next] = static_cast<int>(text.size());
      oldStart = oldNext;
    }
  }
  // Leftover characters past the last cell (from truncate or a long line) are not carried over.
  text_ = std::move(text);
}

// Compares cell contents, so rows with different separators or leftover text can be equal.
bool GridRowText::operator==(const GridRowText& other) const {
  if (size() != other.size()) return false;
  for (int c = 0; c < size(); ++c)
    if (view(c) != other.view(c)) return false;
  return true;
}

// Does nothing outside PaintCell, which sets the painter only for the duration of one cell.
void GridCanvas::FillRect(const QRect& rect) const {
  if (painter) painter->fillRect(rect, brushColor);
}

// y is the top of the text; the baseline lies one ascent lower. Text is clipped to the rect inside
// any clip already set, and save/restore leaves the painter as it was.
void GridCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) const {
  if (!painter) return;
  painter->save();
  painter->fillRect(rect, brushColor);
  painter->setClipRect(rect, Qt::IntersectClip);
  painter->setFont(font);
  painter->setPen(fontColor);
  painter->drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
  painter->restore();
}

// Pixel width of the text in the canvas font.
int GridCanvas::TextWidth(const QString& text) const { return QFontMetrics(font).horizontalAdvance(text); }

// The fixed rows are painted in the band above the data (they scroll sideways with
// the data columns), the fixed columns in the band on the left (they scroll up and
// down with the data rows). Both are header views of the table, so Qt keeps them in
// place and in step with the data.
class GridFixedHeader : public QHeaderView {
 public:
  // Sections are not clickable or highlighted, may be as small as one pixel, and the band may
  // shrink to nothing; mouse tracking lets moves without a button reach the grid's event filter.
  GridFixedHeader(Qt::Orientation orientation, TStringGridDraw* grid) : QHeaderView(orientation, grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    if (orientation == Qt::Horizontal)
      setMinimumHeight(0);
    else
      setMinimumWidth(0);
    viewport()->setMouseTracking(true);
  }

  // The band's thickness is the sum of the fixed sections of the other axis.
  QSize sizeHint() const override {
    if (orientation() == Qt::Horizontal) return QSize(length(), grid_->rows_.FixedExtent());
    return QSize(grid_->cols_.FixedExtent(), length());
  }

 protected:
  // For the top band the section is a data column, and each fixed row is stacked into it from the
  // top; for the left band each fixed column is laid side by side in a data row. Zero-sized fixed
  // sections take no room.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    int offset = 0;
    if (orientation() == Qt::Horizontal) {
      for (int r = 0; r < grid_->rows_.fixed; ++r) {
        const int h = grid_->rows_.fixedSizes[r];
        if (h <= 0) continue;
        grid_->PaintFixedCell(painter, logicalIndex, r, QRect(rect.left(), rect.top() + offset, rect.width(), h));
        offset += h;
      }
    } else {
      for (int c = 0; c < grid_->cols_.fixed; ++c) {
        const int w = grid_->cols_.fixedSizes[c];
        if (w <= 0) continue;
        grid_->PaintFixedCell(painter, c, logicalIndex, QRect(rect.left() + offset, rect.top(), w, rect.height()));
        offset += w;
      }
    }
  }

 private:
  TStringGridDraw* grid_;
};

class GridCellDelegate : public QStyledItemDelegate {
 public:
  explicit GridCellDelegate(TStringGridDraw* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  // Data sections only reach here, as fixed ones are hidden in the data area; the focus mark needs
  // both the current index and the grid's focus.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    GridDrawState state;
    state.selected = option.state.testFlag(QStyle::State_Selected);
    state.focused = index == grid_->currentIndex() && grid_->hasFocus();
    grid_->PaintCell(painter, index.column(), index.row(), option.rect, state);
  }

  // The editor is recorded so SetEditorMode can commit and close it later.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(grid_->font());
    grid_->activeEditor_ = editor;
    return editor;
  }

  // Loads the editor from Cells, so a cell without an item shows its stored text.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(grid_->Cells(index.column(), index.row()));
  }

  // Commits through SetEditText, which marks the grid modified and calls the owner back; the model
  // is not written directly.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) grid_->SetEditText(index.column(), index.row(), line->text());
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }

 private:
  TStringGridDraw* grid_;
};

int GridAxis::Count() const { return sections->count(); }

// Out-of-range indexes give 0; fixed sections report their band size, since their header sections
// are hidden; hidden data sections report 0.
int GridAxis::Size(int i) const {
  if (i < 0 || i >= Count()) return 0;
  if (i < fixed) return fixedSizes[i];
  return sections->isSectionHidden(i) ? 0 : sections->sectionSize(i);
}

// Returns true only for a fixed section, whose band must be laid out anew. Zero hides a data
// section and keeps its header size; negative sizes count as zero.
bool GridAxis::SetSize(int i, int size) {
  if (i < 0 || i >= Count()) return false;
  size = std::max(size, 0);
  if (i < fixed) {
    fixedSizes[i] = size;
    return true;
  }
  sections->setSectionHidden(i, size == 0);
  if (size > 0) sections->resizeSection(i, size);
  return false;
}

// The clamp keeps at least one data section. Example: with 5 sections, SetFixed(9) makes 4 fixed.
void GridAxis::SetFixed(int count) {
  count = std::clamp(count, 0, std::max(0, Count() - 1));
  // A fixed section is painted in the band: the data area hides it and the band keeps
  // its size; it gets the size back when it becomes a data section again.
  while (fixed < count) {
    // Read before the section becomes fixed, so this is its header size, or 0 if hidden.
    fixedSizes.push_back(Size(fixed));
    sections->setSectionHidden(fixed, true);
    ++fixed;
  }
  while (fixed > count) {
    --fixed;
    const int size = fixedSizes.back();
    fixedSizes.pop_back();
    // A section that was zero-sized stays hidden as a data section.
    if (size > 0) {
      sections->setSectionHidden(fixed, false);
      sections->resizeSection(fixed, size);
    }
  }
}

// The header's default stays at least 1 even when defaultSize is 0. Every section that is not
// zero-sized is set to the new size; a size of 0 hides them.
void GridAxis::SetDefaultSize(int size) {
  defaultSize = std::max(size, 0);
  sections->setDefaultSectionSize(std::max(defaultSize, 1));
  for (int i = 0; i < Count(); ++i)
    if (Size(i) > 0) SetSize(i, defaultSize);
}

int GridAxis::FixedExtent() const { return FixedOffset(fixed); }

// Sum of the fixed sizes before i, with i clamped to [0, fixed]. Example: sizes {64,30} give
// FixedOffset(1) = 64 and FixedOffset(5) = 94.
int GridAxis::FixedOffset(int i) const {
  return std::accumulate(fixedSizes.begin(), fixedSizes.begin() + std::clamp(i, 0, fixed), 0);
}

// Which fixed section covers pos, or -1 for negative positions or ones past the band; a zero-sized
// section is never found. Example: with {64,30}, pos 70 gives 1 and pos 94 gives -1.
int GridAxis::FixedAt(int pos) const {
  int end = 0;
  for (int i = 0; i < fixed; ++i) {
    end += fixedSizes[i];
    if (pos < end) return pos >= 0 ? i : -1;
  }
  return -1;
}

TStringGridDraw::TStringGridDraw(QWidget* parent) : QTableWidget(parent) {
  // The first button child is taken as the table's corner button, which paints the fixed-by-fixed
  // cells; it may be null, and later uses check it.
  corner_ = findChild<QAbstractButton*>();
  topBand_ = new GridFixedHeader(Qt::Horizontal, this);
  leftBand_ = new GridFixedHeader(Qt::Vertical, this);
  setHorizontalHeader(topBand_);
  setVerticalHeader(leftBand_);
  cols_.sections = topBand_;
  // The axes need their headers before any size is set.
  rows_.sections = leftBand_;
  // The platform grid's cell size at creation.
  cols_.SetDefaultSize(64);
  rows_.SetDefaultSize(24);
  setItemDelegate(new GridCellDelegate(this));
  setCornerButtonEnabled(false);
  setWordWrap(false);
  viewport()->setMouseTracking(true);
  // Paints, mouse events and tooltips of the bands and the corner come to eventFilter.
  for (QWidget* w : {static_cast<QWidget*>(topBand_->viewport()), static_cast<QWidget*>(leftBand_->viewport()), corner_}) {
    if (!w) continue;
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }
  // The platform grid's shape at creation: 5 x 5 cells, one fixed row and column.
  setColumnCount(5);
  setRowCount(5);
  SetFixedCols(1);
  SetFixedRows(1);
  SetOptions(kDefaultGridOptions);
}

// The lists belong to the form, so they are removed here before their connections to the grid
// could outlive it.
TStringGridDraw::~TStringGridDraw() { DropComboBoxes(); }

// --- size and layout -----------------------------------------------------------

void TStringGridDraw::SetColCount(int count) {
  // At least one column; the fixed count drops first so a data column remains.
  count = std::max(count, 1);
  if (count <= cols_.fixed) SetFixedCols(count - 1);
  // A column taken away loses its texts, as the table drops its items.
  for (GridRowText& texts : rowTexts_) texts.truncate(count);
  setColumnCount(count);
  UpdateFixedBands();
  EnsureCurrentCell();
}

void TStringGridDraw::SetRowCount(int count) {
  count = std::max(count, 1);
  if (count <= rows_.fixed) SetFixedRows(count - 1);
  // The text and item-row tables only shrink here; they grow when rows are written.
  if (rowTexts_.size() > static_cast<std::size_t>(count)) rowTexts_.resize(static_cast<std::size_t>(count));
  if (itemRows_.size() > static_cast<std::size_t>(count)) itemRows_.resize(static_cast<std::size_t>(count));
  setRowCount(count);
  UpdateFixedBands();
  EnsureCurrentCell();
}

void TStringGridDraw::SetFixedCols(int count) {
  cols_.SetFixed(count);
  UpdateFixedBands();
  EnsureCurrentCell();
}

void TStringGridDraw::SetFixedRows(int count) {
  rows_.SetFixed(count);
  UpdateFixedBands();
  EnsureCurrentCell();
}

void TStringGridDraw::SetDefaultColWidth(int width) {
  cols_.SetDefaultSize(width);
  UpdateFixedBands();
}

void TStringGridDraw::SetDefaultRowHeight(int height) {
  rows_.SetDefaultSize(height);
  UpdateFixedBands();
}

// Fixed columns report their band width, data columns their header width.
int TStringGridDraw::ColWidths(int col) const { return cols_.Size(col); }

void TStringGridDraw::SetColWidths(int col, int width) {
  // Only a fixed column change needs the bands laid out again.
  if (cols_.SetSize(col, width)) UpdateFixedBands();
}

int TStringGridDraw::RowHeights(int row) const { return rows_.Size(row); }

void TStringGridDraw::SetRowHeights(int row, int height) {
  if (rows_.SetSize(row, height)) UpdateFixedBands();
}

// Editing triggers exist only with goEditing, and goAlwaysShowEditor adds opening the editor
// whenever the current cell changes. Either grid-line flag turns on the table's grid, which draws
// both directions together; the fixed-line flags are used by PaintFixedCell instead.
void TStringGridDraw::SetOptions(unsigned options) {
  options_ = options;
  EditTriggers triggers = NoEditTriggers;
  if (options & goEditing) {
    triggers = DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed;
    if (options & goAlwaysShowEditor) triggers |= CurrentChanged;
  }
  setEditTriggers(triggers);
  setSelectionBehavior((options & goRowSelect) ? SelectRows : SelectItems);
  setSelectionMode((options & goRangeSelect) ? ContiguousSelection : SingleSelection);
  setShowGrid((options & (goVertLine | goHorzLine)) != 0);
  setTabKeyNavigation((options & goTabs) != 0);
  topBand_->setSectionResizeMode((options & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
  leftBand_->setSectionResizeMode((options & goRowSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
  UpdateFixedBands();
}

// A band is shown only while there are fixed sections on the other axis; the geometry updates let
// the table reserve the band thickness given by sizeHint.
void TStringGridDraw::UpdateFixedBands() {
  topBand_->setVisible(rows_.fixed > 0);
  leftBand_->setVisible(cols_.fixed > 0);
  topBand_->updateGeometry();
  leftBand_->updateGeometry();
  updateGeometries();
  topBand_->viewport()->update();
  leftBand_->viewport()->update();
  if (corner_) corner_->update();
  viewport()->update();
}

void TStringGridDraw::EnsureCurrentCell() {
  // Without a data cell there is nothing to make current.
  if (cols_.fixed >= ColCount() || rows_.fixed >= RowCount()) return;
  if (currentColumn() >= cols_.fixed && currentRow() >= rows_.fixed) return;
  // A grid always has a current cell; it starts at the first data cell.
  const QModelIndex first = model()->index(rows_.fixed, cols_.fixed);
  selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

// --- cells ------------------------------------------------------------------------

QTableWidgetItem* TStringGridDraw::ItemFor(int col, int row) {
  // The new item starts with the stored text, so the cell looks unchanged; the row is marked so
  // bulk writes keep its items in step.
  QTableWidgetItem* it = item(row, col);
  if (!it) {
    it = new QTableWidgetItem(StoredText(col, row));
    setItem(row, col, it);
    if (itemRows_.size() <= static_cast<std::size_t>(row)) itemRows_.resize(static_cast<std::size_t>(row) + 1);
    itemRows_[static_cast<std::size_t>(row)] = true;
  }
  return it;
}

QString TStringGridDraw::Cells(int col, int row) const {
  const QTableWidgetItem* it = item(row, col);
  // An item's text wins over the stored text.
  return it ? it->text() : StoredText(col, row);
}

void TStringGridDraw::SetCells(int col, int row, const QString& text) {
  // Cells outside the grid are ignored; a write always creates an item for the cell.
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return;
  ItemFor(col, row)->setText(text);
  UpdateFixedCells(col, row);
}

void TStringGridDraw::UpdateFixedCells(int col, int row) {
  // The bands and the corner are not driven by table items, so fixed cells are repainted by hand.
  if (row < rows_.fixed) topBand_->viewport()->update();
  if (col < cols_.fixed) leftBand_->viewport()->update();
  if (corner_ && row < rows_.fixed && col < cols_.fixed) corner_->update();
}

void TStringGridDraw::SetRowsCells(int firstRow, const QList<QStringList>& rows) {
  if (firstRow < 0) return;
  // Rows that fall past the grid are not packed. Example: 10 rows, firstRow 8 and 5 lists give 2.
  const qsizetype shown = std::clamp<qsizetype>(RowCount() - firstRow, 0, rows.size());
  std::vector<GridRowText> texts;
  texts.reserve(static_cast<std::size_t>(shown));
  for (qsizetype i = 0; i < shown; ++i) texts.emplace_back(rows[i]);
  SetRowsCells(firstRow, std::move(texts));
}

void TStringGridDraw::SetRowsCells(int firstRow, std::vector<GridRowText> rows) {
  if (firstRow < 0) return;
  // Example: firstRow 8, 5 rows and RowCount 10 give lastRow min(13,10) - 1 = 9.
  const int lastRow = static_cast<int>(std::min<qsizetype>(firstRow + static_cast<qsizetype>(rows.size()), RowCount())) - 1;
  const int columns = ColCount();
  if (lastRow < firstRow) return;
  // The text table grows to cover the written rows; earlier rows left untouched stay empty.
  if (rowTexts_.size() <= static_cast<std::size_t>(lastRow)) rowTexts_.resize(static_cast<std::size_t>(lastRow) + 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    GridRowText& texts = rowTexts_[static_cast<std::size_t>(row)];
    texts = std::move(rows[static_cast<std::size_t>(row - firstRow)]);
    // A cell that has an item (an object number, an earlier single write) keeps it.
    if (static_cast<std::size_t>(row) >= itemRows_.size() || !itemRows_[static_cast<std::size_t>(row)]) continue;
    for (int col = 0; col < columns; ++col)
      if (QTableWidgetItem* it = item(row, col)) it->setText(texts.value(col));
  }
  // Stored texts send no model signals; the data area is repainted and reads them through Cells.
  viewport()->update();
  UpdateFixedCells(0, firstRow);
}

QString TStringGridDraw::StoredText(int col, int row) const {
  // Empty for rows never written and for columns past the grid.
  if (row < 0 || static_cast<std::size_t>(row) >= rowTexts_.size() || col < 0 || col >= ColCount()) return QString();
  return rowTexts_[static_cast<std::size_t>(row)].value(col);
}

int TStringGridDraw::Objects(int col, int row) const {
  const QTableWidgetItem* it = item(row, col);
  // 0 for a cell without an item.
  return it ? it->data(kObjectRole).toInt() : 0;
}

void TStringGridDraw::SetObjects(int col, int row, int number) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return;
  // Creating the item copies the stored text, so the cell's text stays the same.
  ItemFor(col, row)->setData(kObjectRole, number);
}

// --- current cell and selection -------------------------------------------------

int TStringGridDraw::Col() const {
  const int c = currentColumn();
  // Without a current cell the first data column is reported.
  return c < 0 ? cols_.fixed : c;
}

int TStringGridDraw::Row() const {
  const int r = currentRow();
  return r < 0 ? rows_.fixed : r;
}

bool TStringGridDraw::SetCurrentCell(int col, int row) {
  // Only data cells can be current, and SelectCell may refuse.
  if (col < cols_.fixed || col >= ColCount() || row < rows_.fixed || row >= RowCount()) return false;
  if (!SelectCell(col, row)) return false;
  setCurrentCell(row, col);
  return true;
}

GridRect TStringGridDraw::Selection() const {
  const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
  // Without a selection the current cell is the selection.
  if (ranges.isEmpty()) return {Col(), Row(), Col(), Row()};
  // The bounding box of all selected ranges, cut at the left and top to the data area.
  GridRect r{ranges[0].leftColumn(), ranges[0].topRow(), ranges[0].rightColumn(), ranges[0].bottomRow()};
  for (const QTableWidgetSelectionRange& range : ranges) {
    r.left = std::min(r.left, range.leftColumn());
    r.top = std::min(r.top, range.topRow());
    r.right = std::max(r.right, range.rightColumn());
    r.bottom = std::max(r.bottom, range.bottomRow());
  }
  r.left = std::max(r.left, cols_.fixed);
  r.top = std::max(r.top, rows_.fixed);
  return r;
}

void TStringGridDraw::SetSelection(const GridRect& rect) {
  // Clipped to the data area; an empty result leaves selection and current cell as they were.
  const int left = std::max(rect.left, cols_.fixed), top = std::max(rect.top, rows_.fixed);
  const int right = std::min(rect.right, ColCount() - 1), bottom = std::min(rect.bottom, RowCount() - 1);
  if (left > right || top > bottom) return;
  // Moves the current index without selecting, and without passing through SelectCell.
  selectionModel()->setCurrentIndex(model()->index(top, left), QItemSelectionModel::NoUpdate);
  clearSelection();
  setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

int TStringGridDraw::TopRow() const {
  // rowAt(0) is -1 for an empty view; the first data row is reported then.
  const int r = rowAt(0);
  return r < 0 ? rows_.fixed : r;
}

void TStringGridDraw::SetTopRow(int row) {
  if (row < rows_.fixed || row >= RowCount()) return;
  // The scroll needs an index, taken in the current column or the first data column.
  scrollTo(model()->index(row, std::max(Col(), cols_.fixed)), PositionAtTop);
}

bool TStringGridDraw::EditorMode() const { return state() == EditingState; }

void TStringGridDraw::SetEditorMode(bool on) {
  if (on) {
    const QModelIndex current = currentIndex();
    // Opens an editor only on a cell CanEditShow allows and only if none is open.
    if (!EditorMode() && current.isValid() && CanEditShow(current.column(), current.row())) edit(current);
    return;
  }
  // An editor already closed by the user (Enter, Escape) is gone from the view even
  // while it waits for deletion.
  if (QWidget* editor = activeEditor_.data(); editor && EditorMode()) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

QRect TStringGridDraw::CellRect(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return QRect();
  // In grid coordinates: fixed sections are placed from their band's origin plus the fixed
  // offsets, data sections from the viewport's origin plus the header position.
  const int x = col < cols_.fixed ? leftBand_->geometry().left() + cols_.FixedOffset(col)
                                  : viewport()->geometry().left() + columnViewportPosition(col);
  const int y = row < rows_.fixed ? topBand_->geometry().top() + rows_.FixedOffset(row)
                                  : viewport()->geometry().top() + rowViewportPosition(row);
  // The grid line belongs to the gap after the cell.
  const int w = ColWidths(col), h = RowHeights(row);
  // Example: a 64 x 24 cell gives a 63 x 23 rect; a zero-sized cell gives a 0 x 0 rect.
  return QRect(x, y, std::max(w - 1, 0), std::max(h - 1, 0));
}

void TStringGridDraw::MouseToCell(QPoint pos, int& col, int& row) const {
  // In a band the fixed sections lie side by side from its start; elsewhere the data
  // area says which section is under the point.
  const int bandCol = cols_.fixed > 0 ? cols_.FixedAt(pos.x() - leftBand_->geometry().left()) : -1;
  const int bandRow = rows_.fixed > 0 ? rows_.FixedAt(pos.y() - topBand_->geometry().top()) : -1;
  const QRect data = viewport()->geometry();
  col = bandCol >= 0 ? bandCol : (pos.x() >= data.left() ? columnAt(pos.x() - data.left()) : -1);
  row = bandRow >= 0 ? bandRow : (pos.y() >= data.top() ? rowAt(pos.y() - data.top()) : -1);
  // A miss on either axis makes both -1.
  if (col < 0 || row < 0) col = row = -1;
}

// --- drawing ------------------------------------------------------------------------

void TStringGridDraw::PaintCell(QPainter* painter, int col, int row, const QRect& rect, GridDrawState state) {
  // Fixed cells take button colours; a selected data cell is highlighted unless it is focused, and
  // goDrawFocusSelected or goRowSelect highlight the focused one too.
  const QPalette& pal = palette();
  const bool highlighted = state.selected && !state.fixed &&
                           (!state.focused || (options_ & (goDrawFocusSelected | goRowSelect)) != 0);
  if (state.fixed) {
    canvas_.brushColor = pal.color(QPalette::Button);
    canvas_.fontColor = pal.color(QPalette::ButtonText);
  } else if (highlighted) {
    canvas_.brushColor = pal.color(QPalette::Highlight);
    canvas_.fontColor = pal.color(QPalette::HighlightedText);
  } else {
    canvas_.brushColor = pal.color(QPalette::Base);
    canvas_.fontColor = pal.color(QPalette::Text);
  }
  canvas_.font = font();
  canvas_.painter = painter;
  painter->save();
  // The owner can turn the fill off through defaultDrawing_.
  if (defaultDrawing_) canvas_.FillRect(rect);
  DrawCell(col, row, rect, state);
  painter->restore();
  // Drawn after the owner's drawing so it stays on top, one pixel inside the rect; with
  // goRowSelect no cell gets a focus frame.
  if (state.focused && !state.fixed && !(options_ & goRowSelect)) {
    painter->save();
    painter->setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
  canvas_.painter = nullptr;
}

void TStringGridDraw::PaintFixedCell(QPainter* painter, int col, int row, const QRect& rect) {
  const bool vertical = (options_ & goFixedVertLine) != 0, horizontal = (options_ & goFixedHorzLine) != 0;
  // A pixel is kept free on the right and bottom for each fixed grid line that is turned on.
  const QRect inner = rect.adjusted(0, 0, vertical ? -1 : 0, horizontal ? -1 : 0);
  GridDrawState state;
  state.fixed = true;
  PaintCell(painter, col, row, inner, state);
  painter->save();
  painter->setPen(palette().color(QPalette::Dark));
  if (vertical) painter->drawLine(rect.topRight(), rect.bottomRight());
  if (horizontal) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  painter->restore();
}

void TStringGridDraw::PaintCorner(QPainter* painter) {
  // Corner coordinates start at 0, the corner button's own origin; zero-sized fixed sections are
  // skipped.
  for (int r = 0; r < rows_.fixed; ++r)
    for (int c = 0; c < cols_.fixed; ++c)
      if (cols_.fixedSizes[c] > 0 && rows_.fixedSizes[r] > 0)
        PaintFixedCell(painter, c, r,
                       QRect(cols_.FixedOffset(c), rows_.FixedOffset(r), cols_.fixedSizes[c], rows_.fixedSizes[r]));
}

void TStringGridDraw::DrawCell(int col, int row, const QRect& rect, GridDrawState state) {
  // Text drawn by the grid itself is black; the fill keeps the brush PaintCell picked.
  canvas_.fontColor = Qt::black;
  bool drawn = false;
  // In a right-aligned column the text is drawn here and default drawing is turned off, so
  // DrawCellDefault only runs the owner's callback.
  if (InColumnRange(col) && RightAlignedColumns.test(col) && DefaultText) {
    DrawTextRight(col, row, rect);
    drawn = true;
  }
  const bool saved = defaultDrawing_;
  if (!DefaultText || drawn) defaultDrawing_ = false;
  // An owner's draw handler that fails leaves the cell as far as it got; the grid
  // must keep painting the other cells.
  try {
    DrawCellDefault(col, row, rect, state);
  } catch (...) {
  }
  // Restored so the next cell starts with the owner's setting.
  defaultDrawing_ = saved;
}

void TStringGridDraw::DrawCellDefault(int col, int row, const QRect& rect, GridDrawState state) {
  // Left-aligned text inset two pixels from the top-left, then the owner's callback.
  if (defaultDrawing_) canvas_.TextRect(rect, rect.left() + 2, rect.top() + 2, Cells(col, row));
  if (OnDrawCell) OnDrawCell(col, row, rect, state);
}

void TStringGridDraw::DrawTextLeft(int col, int row, const QRect& rect) {
  canvas_.TextRect(rect, rect.left() + 2, rect.top() + 2, Cells(col, row));
}

void TStringGridDraw::DrawTextRight(int col, int row, const QRect& rect) {
  const QString text = Cells(col, row);
  // The text starts w from the right edge, leaving a two-pixel gap; a text wider than the cell
  // starts at its left edge and is clipped. Example: rect left 10, width 60, text width 30 give w
  // = 32 and x = 38.
  const int w = std::min(canvas_.TextWidth(text) + 2, rect.width());
  canvas_.TextRect(rect, rect.left() + rect.width() - w, rect.top() + 2, text);
}

// --- editing ------------------------------------------------------------------------

void TStringGridDraw::SetModified(bool value) {
  // The callback runs only when the flag changes; MarkModified below calls it every time.
  if (value == modified_) return;
  modified_ = value;
  if (OnModified) OnModified();
}

void TStringGridDraw::MarkModified() {
  modified_ = true;
  if (OnModified) OnModified();
}

void TStringGridDraw::SetEditText(int col, int row, const QString& value) {
  // Only a differing text marks the grid modified; the write and the callback happen every time.
  if (value != Cells(col, row)) SetModified(true);
  SetCells(col, row, value);
  if (OnSetEditText) OnSetEditText(col, row, value);
}

bool TStringGridDraw::CanEditShow(int col, int row) {
  // Only data cells, with editing on and rows not selected as a whole.
  return (options_ & goEditing) && !(options_ & goRowSelect) && col >= cols_.fixed && row >= rows_.fixed;
}

bool TStringGridDraw::SelectCell(int col, int row) {
  QComboBox* combo = ComboBox(col);
  // A drop-down list is shown only in a combo column below the first row, when it has entries and
  // the row is visible.
  if (combo && row > 0 && combo->count() > 0 && RowHeights(row) > 0) {
    comboCol_ = col;
    comboRow_ = row;
    PlaceCombo(col, row);
    {
      // Signals are blocked so loading the cell's text does not write it back through ComboChange.
      const QSignalBlocker quiet(combo);
      const QString text = Cells(col, row);
      // A text not in the list gives index -1; setEditText then shows the text anyway.
      combo->setCurrentIndex(combo->findText(text));
      combo->setEditText(text);
    }
    combo->show();
    combo->raise();
    combo->setFocus();
  } else {
    HideComboBoxes();
  }
  bool canSelect = true;
  // The owner may refuse the move by clearing canSelect.
  if (OnSelectCell) OnSelectCell(col, row, canSelect);
  return canSelect;
}

// --- drop-down editors -------------------------------------------------------------

QComboBox* TStringGridDraw::ComboBox(int col) const {
  // Null for columns without a list and after the list was deleted, which clears the QPointer.
  return InColumnRange(col) && comboColumns_.test(col) ? combos_[col].data() : nullptr;
}

void TStringGridDraw::SetComboColumns(QWidget* form, const ColumnSet& columns) {
  // Earlier lists are deleted and the combo cell forgotten before the new set is built.
  DropComboBoxes();
  comboColumns_ = columns;
  comboCol_ = comboRow_ = -1;
  for (int col = 0; col < 256; ++col) {
    if (!columns.test(col)) continue;
    auto* combo = new QComboBox(form);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->hide();
    if (form) combo->setFont(form->font());
    // The connection ends with the grid, as it is its context object.
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { ComboChange(combo); });
    // Watched for focus-out, so a typed text is committed when the user leaves the list.
    combo->lineEdit()->installEventFilter(this);
    combos_[col] = combo;
  }
}

void TStringGridDraw::ClearComboItems(int col, int fontSize) {
  QComboBox* combo = ComboBox(col);
  if (!combo) return;
  {
    // Clearing silently keeps the cell text from being written back.
    const QSignalBlocker quiet(combo);
    combo->clear();
  }
  if (fontSize > 0) {
    QFont f = combo->font();
    f.setPointSize(fontSize);
    combo->setFont(f);
  }
}

void TStringGridDraw::AddComboItem(int col, const QString& text) {
  QComboBox* combo = ComboBox(col);
  if (!combo) return;
  const QSignalBlocker quiet(combo);
  // Blocked because adding an entry can change the current text and would call ComboChange.
  combo->addItem(text);
}

void TStringGridDraw::ComboChange(QComboBox* sender) {
  // Writes only while the list's cell is still current and the sender is that column's list.
  if (!sender || comboCol_ < 0 || Col() != comboCol_ || Row() != comboRow_) return;
  if (ComboBox(comboCol_) != sender) return;
  // Only a text that differs marks the grid modified: passing through a drop-down
  // cell changes nothing.
  SetEditText(comboCol_, comboRow_, sender->currentText());
}

void TStringGridDraw::DropComboBoxes() {
  // The drop-down lists belong to the form; once dropped they must not call back.
  for (QPointer<QComboBox>& combo : combos_) {
    if (!combo) continue;
    // Connection and filter go first so nothing reaches the grid during the deletion.
    combo->disconnect(this);
    combo->lineEdit()->removeEventFilter(this);
    delete combo.data();
    combo = nullptr;
  }
}

void TStringGridDraw::HideComboBoxes() {
  for (int col = 0; col < 256; ++col)
    if (QComboBox* combo = ComboBox(col)) combo->hide();
}

void TStringGridDraw::HideCombos() {
  // The editor stays open with goAlwaysShowEditor.
  if (!(options_ & goAlwaysShowEditor)) SetEditorMode(false);
  if (OnExit) OnExit();
  HideComboBoxes();
}

void TStringGridDraw::PlaceCombo(int col, int row) {
  QComboBox* combo = ComboBox(col);
  if (!combo) return;
  const QRect cell = CellRect(col, row);
  QWidget* form = combo->parentWidget();
  // The cell's corner in grid coordinates is mapped to the form through global coordinates.
  const QPoint at = form ? form->mapFromGlobal(mapToGlobal(cell.topLeft())) : cell.topLeft();
  // One pixel outward at the left and top. Example: a 63 x 23 cell gives a 66 x 24 list.
  combo->setGeometry(at.x() - 1, at.y() - 1, cell.width() + 3, cell.height() + 1);
}

// --- clipboard ----------------------------------------------------------------------

QString TStringGridDraw::AllCellsText() const {
  // Every row and column, fixed ones included, tab-separated, with each row ended by CR LF.
  // Example: a 2 x 2 grid gives "a\tb\r\nc\td\r\n".
  QString text;
  for (int r = 0; r < RowCount(); ++r) {
    for (int c = 0; c < ColCount(); ++c) {
      if (c > 0) text += QLatin1Char('\t');
      text += Cells(c, r);
    }
    text += QLatin1String("\r\n");
  }
  return text;
}

void TStringGridDraw::CopyAllToClipboard() const { QApplication::clipboard()->setText(AllCellsText()); }

// --- mouse, keyboard and focus ------------------------------------------------------

void TStringGridDraw::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // The mouse callbacks get grid coordinates, whether the event came from the data area or a band.
  if (OnMouseDown) OnMouseDown(button, shift, x, y);
}

void TStringGridDraw::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(shift, x, y);
}

void TStringGridDraw::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(button, shift, x, y);
}

bool TStringGridDraw::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Refuses any editor on a cell CanEditShow rejects, whatever the trigger.
  if (index.isValid() && !CanEditShow(index.column(), index.row())) return false;
  return QTableWidget::edit(index, trigger, event);
}

QModelIndex TStringGridDraw::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex target = QTableWidget::moveCursor(cursorAction, modifiers);
  // A move refused by SelectCell leaves the cursor on the current cell.
  if (target.isValid() && target != currentIndex() && !SelectCell(target.column(), target.row()))
    return currentIndex();
  return target;
}

void TStringGridDraw::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Only the left button moves the current cell; a right click keeps the selection
  // for the pop-up menu.
  if (event->button() == Qt::LeftButton) {
    const QModelIndex index = indexAt(pos);
    // A click outside any cell goes to the table; a refused cell swallows it.
    if (!index.isValid() || SelectCell(index.column(), index.row()))
      QTableWidget::mousePressEvent(event);
    else
      event->accept();
  } else {
    event->accept();
  }
  // Data-area positions are mapped to grid coordinates to match the band events.
  const QPoint at = viewport()->mapTo(this, pos);
  MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TStringGridDraw::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  bool pass = true;
  if (event->buttons() & Qt::LeftButton) {
    const QModelIndex index = indexAt(pos);
    // Dragging into another cell asks SelectCell; a refusal keeps the selection from following the
    // drag.
    if (index.isValid() && index != currentIndex()) pass = SelectCell(index.column(), index.row());
  }
  if (pass) QTableWidget::mouseMoveEvent(event);
  const QPoint at = viewport()->mapTo(this, pos);
  MouseMove(event->modifiers(), at.x(), at.y());
}

void TStringGridDraw::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  const QPoint at = viewport()->mapTo(this, event->position().toPoint());
  MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void TStringGridDraw::focusOutEvent(QFocusEvent* event) {
  QTableWidget::focusOutEvent(event);
  QWidget* now = QApplication::focusWidget();
  // OnExit runs only when focus leaves the grid and its children, such as the editor, and not for
  // a pop-up.
  if (event->reason() != Qt::PopupFocusReason && (!now || !isAncestorOf(now)) && OnExit) OnExit();
}

bool TStringGridDraw::ShowHintAt(const QPoint& globalPos) {
  if (ShowHint && !toolTip().isEmpty())
    QToolTip::showText(globalPos, toolTip(), this);
  else
    QToolTip::hideText();
  // The tooltip event is taken as handled either way.
  return true;
}

bool TStringGridDraw::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return ShowHintAt(static_cast<QHelpEvent*>(event)->globalPos());
  return QTableWidget::viewportEvent(event);
}

void TStringGridDraw::ForwardMouse(QWidget* source, QMouseEvent* event) {
  // Band and corner positions are mapped to grid coordinates.
  const QPoint at = source->mapTo(this, event->position().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      MouseDown(event->button(), event->modifiers(), at.x(), at.y());
      break;
    case QEvent::MouseMove:
      MouseMove(event->modifiers(), at.x(), at.y());
      break;
    case QEvent::MouseButtonRelease:
      MouseUp(event->button(), event->modifiers(), at.x(), at.y());
      break;
    default:
      break;
  }
}

bool TStringGridDraw::eventFilter(QObject* watched, QEvent* event) {
  // The filter watches two kinds of objects: the band viewports with the corner, and the lines of
  // the drop-down lists.
  const bool band = watched == topBand_->viewport() || watched == leftBand_->viewport() || watched == corner_;
  if (band) {
    switch (event->type()) {
      case QEvent::Paint:
        // The corner's own painting is replaced; the bands keep painting through their headers.
        if (watched == corner_) {
          QPainter painter(corner_);
          PaintCorner(&painter);
          return true;
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        // Forwarded and not consumed, so the headers still handle resizing.
        ForwardMouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
        break;
      case QEvent::ToolTip:
        return ShowHintAt(static_cast<QHelpEvent*>(event)->globalPos());
      default:
        break;
    }
    return QTableWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    // A list's line edit has the list as its parent.
    auto* combo = watched->parent() ? qobject_cast<QComboBox*>(watched->parent()) : nullptr;
    QWidget* now = QApplication::focusWidget();
    // Committed unless focus moved to the list itself or one of its children.
    if (combo && (!now || (now != combo && !combo->isAncestorOf(now)))) ComboChange(combo);
  }
  return QTableWidget::eventFilter(watched, event);
}

void TStringGridDraw::scrollContentsBy(int dx, int dy) {
  QTableWidget::scrollContentsBy(dx, dy);
  // Keeps a shown list over its cell as the view scrolls; with no combo cell, ComboBox(-1) gives
  // null.
  if (QComboBox* combo = ComboBox(comboCol_); combo && combo->isVisible()) PlaceCombo(comboCol_, comboRow_);
}
