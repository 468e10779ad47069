#pragma once
// The program's string grid. Cells are addressed (column, row) from 0 with the fixed
// rows and columns counted, exactly as every table of the program stores and reads
// them: a fixed row is a real row of the grid that is shown as a header and stays in
// view while the data scrolls. A row or column the user may not see stays in the grid
// with height or width 0 and is carried along by every pass over the cells.
//
// On top of the plain grid it keeps a Modified flag with its event, drop-down editors
// for chosen columns, right-aligned columns, text drawing helpers for owners' draw
// handlers and a copy of the whole grid to the clipboard.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTableWidget>

#include <array>
#include <bitset>
#include <functional>
#include <span>
#include <vector>

#include "core/settings_rows.h"

class QComboBox;
class QHeaderView;
class QPainter;
class GridFixedHeader;

// One direction of a grid: its sections (the columns or the rows), how many of them
// are fixed and the sizes of the fixed ones, which are painted in a band of their own.
// A size of 0 is a section the user does not see.
struct GridAxis {
  QHeaderView* sections = nullptr;
  int fixed = 0;
  std::vector<int> fixedSizes;
  int defaultSize = 0;

  int Count() const;
  int Size(int i) const;
  // True when a fixed size changed (the bands need a new layout).
  bool SetSize(int i, int size);
  void SetFixed(int count);
  void SetDefaultSize(int size);
  int FixedExtent() const;
  int FixedOffset(int i) const;
  // The fixed section at `pos` counted from the band's start, -1 past them.
  int FixedAt(int pos) const;
};

// A set of grid columns 0..255.
using ColumnSet = std::bitset<256>;

// The brush and font of the cell being painted. Owners' draw handlers set the colours
// and then draw through the helpers of the grid.
struct GridCanvas {
  QPainter* painter = nullptr;
  QColor brushColor;
  QColor fontColor;
  QFont font;

  void FillRect(const QRect& rect) const;
  // Fills rect with the brush and writes text with its top-left corner at (x, y),
  // clipped to rect.
  void TextRect(const QRect& rect, int x, int y, const QString& text) const;
  int TextWidth(const QString& text) const;
};

struct GridDrawState {
  bool selected = false;
  bool focused = false;
  bool fixed = false;
};

// Inclusive cell range.
struct GridRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const GridRect&) const = default;
};

enum GridOption : unsigned {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goDrawFocusSelected = 1u << 5,
  goRowSizing = 1u << 6,
  goColSizing = 1u << 7,
  goEditing = 1u << 8,
  goRowSelect = 1u << 9,
  goAlwaysShowEditor = 1u << 10,
  goTabs = 1u << 11,
};
inline constexpr unsigned kDefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

// The texts of one grid row: one string holding every cell followed by a separator,
// and where each cell starts. A row taken from a file line keeps the line itself and
// only notes where its cells start, so a week of log lines costs one string per line
// instead of one per cell. Cells are found by position alone: a cell may hold any
// character, the separator too.
class GridRowText {
 public:
  GridRowText() = default;
  explicit GridRowText(const QStringList& cells);
  // The first `columns` cells of a line split at `separator`; fewer when it has fewer.
  static GridRowText FromLine(const QString& line, QChar separator, int columns);

  int size() const { return starts_.empty() ? 0 : static_cast<int>(starts_.size()) - 1; }
  // Cell c; empty past the end. The view is valid while the row is unchanged.
  QStringView view(int c) const;
  QString value(int c) const { return view(c).toString(); }
  QStringList ToList() const;
  // Keeps the first `count` cells.
  void truncate(int count);
  // Adds empty cells up to `count`.
  void pad(int count);

  struct Change {
    int column = 0;
    QString text;
  };
  // Gives the cells named in `changes` their new texts (a column past the end is left
  // out; of two changes of one column the last wins), making the row's text once.
  void ReplaceCells(std::span<const Change> changes);

  bool operator==(const GridRowText& other) const;

 private:
  QString text_;
  // size() + 1 entries: cell c runs from starts_[c] up to the character before
  // starts_[c + 1], its separator, whatever that holds. The separator after a line's
  // last cell is the line's end; a cell added by pad is empty and may lie past the text.
  std::vector<int> starts_;
};

class TStringGridDraw : public QTableWidget, public GridTextSource {
  Q_OBJECT

 public:
  explicit TStringGridDraw(QWidget* parent = nullptr);
  ~TStringGridDraw() override;

  // Size and layout.
  int ColCount() const { return columnCount(); }
  void SetColCount(int count);
  int RowCount() const { return rowCount(); }
  void SetRowCount(int count);
  int FixedCols() const { return cols_.fixed; }
  void SetFixedCols(int count);
  int FixedRows() const { return rows_.fixed; }
  void SetFixedRows(int count);
  int DefaultColWidth() const { return cols_.defaultSize; }
  void SetDefaultColWidth(int width);
  int DefaultRowHeight() const { return rows_.defaultSize; }
  void SetDefaultRowHeight(int height);
  // 0 for a column or row the user does not see.
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);
  unsigned Options() const { return options_; }
  void SetOptions(unsigned options);

  // Cells. The object slot of a cell holds a number (markers such as -1 and -2).
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  // Whole rows at once, from firstRow on: every cell of row firstRow + i gets the text
  // at its column in rows[i], empty past the end of that list, as SetCells would give
  // it. Rows and texts past the grid are left out. For long tables (a week of log
  // lines): the rows are kept as they are given, beside the table's items, instead of
  // one item per cell. Everything that reads a cell through Cells sees them (drawing,
  // editing, copying); a later SetCells or SetObjects of a cell takes its text along.
  // Items put in through the table's own setItem are not looked for.
  void SetRowsCells(int firstRow, const QList<QStringList>& rows);
  // The same with rows already made, taken over as they are.
  void SetRowsCells(int firstRow, std::vector<GridRowText> rows);
  int Objects(int col, int row) const;
  void SetObjects(int col, int row, int number);

  // The current cell and the selection.
  int Col() const;
  int Row() const;
  // Moves the current cell as a user would: SelectCell decides. False when refused.
  bool SetCurrentCell(int col, int row);
  GridRect Selection() const;
  void SetSelection(const GridRect& rect);
  int TopRow() const;
  void SetTopRow(int row);
  bool EditorMode() const;
  void SetEditorMode(bool on);

  // Cell geometry in the grid's own coordinates (those of the mouse handlers).
  QRect CellRect(int col, int row) const;
  // (-1, -1) when the point is on no cell.
  void MouseToCell(QPoint pos, int& col, int& row) const;

  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool on) { defaultDrawing_ = on; }
  // Valid while a cell is painted (inside DrawCell and the owner's draw handler).
  GridCanvas& Canvas() { return canvas_; }

  // True: the grid draws the cell texts itself; false: only the owner's draw handler
  // paints them.
  bool DefaultText = true;
  // Columns whose texts are drawn right-aligned; owners' draw handlers consult it too.
  ColumnSet RightAlignedColumns;

  // The grid's hint is its tool tip; it shows while ShowHint is on.
  bool ShowHint = true;

  bool Modified() const { return modified_; }
  void SetModified(bool value);

  // The owner's events.
  std::function<void()> OnModified;
  std::function<void(int col, int row, const QRect& rect, GridDrawState state)> OnDrawCell;
  std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
  std::function<void(int col, int row, const QString& value)> OnSetEditText;
  std::function<void()> OnExit;
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;
  std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;

  // Text helpers for draw handlers: opaque, clipped to rect.
  void DrawTextLeft(int col, int row, const QRect& rect);
  void DrawTextRight(int col, int row, const QRect& rect);

  // Drop-down editors. Each column of the set gets a hidden combo box owned by `form`.
  void SetComboColumns(QWidget* form, const ColumnSet& columns);
  const ColumnSet& ComboColumns() const { return comboColumns_; }
  QComboBox* ComboBox(int col) const;
  void ClearComboItems(int col, int fontSize);
  void AddComboItem(int col, const QString& text);
  void ComboChange(QComboBox* sender);
  void HideCombos();

  // The whole grid, fixed cells and hidden rows included, as TAB-separated lines each
  // ended by CR LF.
  QString AllCellsText() const;
  void CopyAllToClipboard() const;

  // GridTextSource.
  int GridRowCount() const override { return RowCount(); }
  int GridFixedRows() const override { return FixedRows(); }
  QString GridCell(int column, int row) const override { return Cells(column, row); }

  // Paints one cell: the common background, then DrawCell. Used by the data area and
  // by the fixed bands.
  void PaintCell(QPainter* painter, int col, int row, const QRect& rect, GridDrawState state);

 protected:
  virtual void DrawCell(int col, int row, const QRect& rect, GridDrawState state);
  // The plain string-grid drawing: the text when default drawing is on, then the
  // owner's draw handler.
  void DrawCellDefault(int col, int row, const QRect& rect, GridDrawState state);
  // Called before the current cell moves; false keeps it where it is.
  virtual bool SelectCell(int col, int row);
  // An edit of a cell by the user (in-place editor or drop-down).
  virtual void SetEditText(int col, int row, const QString& value);
  virtual bool CanEditShow(int col, int row);
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // Sets Modified and fires OnModified even when it was set already.
  void MarkModified();

  // Qt plumbing.
  using QTableWidget::edit;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyboardSearch(const QString&) override {}
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class GridFixedHeader;
  friend class GridCellDelegate;

  QTableWidgetItem* ItemFor(int col, int row);
  void UpdateFixedBands();
  void EnsureCurrentCell();
  void HideComboBoxes();
  void DropComboBoxes();
  void PaintFixedCell(QPainter* painter, int col, int row, const QRect& rect);
  void PlaceCombo(int col, int row);
  void PaintCorner(QPainter* painter);
  void ForwardMouse(QWidget* source, QMouseEvent* event);
  bool ShowHintAt(const QPoint& globalPos);

  GridAxis cols_;
  GridAxis rows_;
  unsigned options_ = kDefaultGridOptions;
  bool defaultDrawing_ = true;
  bool modified_ = false;
  GridCanvas canvas_;
  GridFixedHeader* topBand_ = nullptr;
  GridFixedHeader* leftBand_ = nullptr;
  QWidget* corner_ = nullptr;
  QPointer<QWidget> activeEditor_;

  // The rows given to SetRowsCells, by row; a cell's item, where it has one, wins.
  std::vector<GridRowText> rowTexts_;
  // The rows where the grid made an item, so that a long fill looks for items only there.
  std::vector<bool> itemRows_;
  QString StoredText(int col, int row) const;
  // Repaints the fixed bands that show the cell (col, row).
  void UpdateFixedCells(int col, int row);

  ColumnSet comboColumns_;
  std::array<QPointer<QComboBox>, 256> combos_;
  int comboCol_ = -1;
  int comboRow_ = -1;
};
