#pragma once
// The grid with check-box cells, picture cells and per-cell hints.
//
// A data cell shows a check box when a fixed cell of its column (a fixed row) or of its
// row (a fixed column) is marked: by the CheckBox flag of its cell record, by object
// number -1 or -2, or by its text or object number being in CheckboxList. Its value is
// the text "1"/"0" (an empty text counts as not ticked) or "True"/"False".
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

#include "core/grid_draw.h"

// The per-cell record: a check-box mark and the hint text of a fixed cell.
struct TCellStruct {
  int Col = 0;
  int Row = 0;
  bool CheckBox = false;
  QString Hint;
};

// Owning list of cell records, searched by (column, row).
class TStructs {
 public:
  // The record of a cell; an empty one is created and added when there is none.
  TCellStruct* GetCell(int col, int row);
  int IndexOfCell(int col, int row) const;
  void Clear() { list_.clear(); }
  int Count() const { return static_cast<int>(list_.size()); }

 private:
  std::vector<std::unique_ptr<TCellStruct>> list_;
};

// The pictures a grid draws from; not owned by the grid.
using GridImageList = QList<QPixmap>;

// Object numbers that mark check-box cells.
inline constexpr int kCheckBoxMarker = -1;
inline constexpr int kBoolTextMarker = -2;

class TMultiGrid : public TStringGridDraw {
  Q_OBJECT

 public:
  explicit TMultiGrid(QWidget* parent = nullptr);
  ~TMultiGrid() override;

  const GridImageList* Images = nullptr;

  const QStringList& CheckboxList() const { return checkboxList_; }
  void SetCheckboxList(const QStringList& list) { checkboxList_ = list; }
  TStructs& Structs() { return structs_; }

  // Index < 0 is ignored: a cell keeps its picture.
  void SetCellImage(int col, int row, int index);
  // The picture index of a cell, -1 for none.
  int CellImage(int col, int row) const;

  bool IsCheckBoxCell(int col, int row);
  bool IsBoolText(int col, int row) const;
  bool IsNumberBool(int col, int row);
  bool IsCheckable(int col, int row);
  bool IsChecked(int col, int row);
  void ToggleCheck(int col, int row);

  void HideHint();
  bool HintTimerActive() const { return hintTimer_.isActive(); }

 protected:
  bool CanEditShow(int col, int row) override;
  void DrawCell(int col, int row, const QRect& rect, GridDrawState state) override;
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

 private:
  bool MarksCheckBoxes(int col, int row);
  void GrowImageTable(int col, int row);

  QStringList checkboxList_;
  TStructs structs_;
  // [column][row]: picture index, -1 for none. Grows on demand, never shrinks.
  std::vector<std::vector<int>> imageTable_;
  QTimer hintTimer_;
};
