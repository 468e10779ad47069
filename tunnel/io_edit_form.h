#pragma once
// The row editor of the tunnel I/O table: one row of the table's grid as a vertical list
// of labelled fields, one frame per shown column with a description of the field, and
// Next/Previous over the shown rows. Save puts the values into the grid only; the table
// window's own Save writes the file.
#include <QFrame>
#include <QString>

#include <vector>

#include "core/basis_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TMultiGrid;

class TEditorFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TEditorFrame(QWidget* parent = nullptr);

  QLabel* Panel2;  // the column title
  QLabel* Panel3;  // the description
  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  int Column = 0;

  // Shows the check box in the edit's place (a 0/1 column).
  void UseCheckBox();
  bool UsesCheckBox() const { return checkBox_; }
  void ShowValue(const QString& text);
  // "1"/"0" from the check box, else the edit's text.
  QString Value() const;

 signals:
  // A user's change of the value.
  void Changed();

 private:
  bool checkBox_ = false;
};

class TIOEditForm : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kDescriptions = 36;

  explicit TIOEditForm(QWidget* parent = nullptr);
  ~TIOEditForm() override;

  // Indexed by grid column; null for a column without a frame (hidden or not a field).
  std::vector<TEditorFrame*> Frames;
  int CurrentRow = 0;
  // Position of the current row among the shown rows, 1 = first.
  int RowIndex = 0;
  bool DescriptionsOn = false;
  int VisibleRowCount = 0;
  TMultiGrid* Grid = nullptr;
  bool Changed = false;

  QScrollArea* ScrollBox1;
  QLabel* Panel1;
  QPushButton* Lagre;
  QPushButton* Neste;
  QPushButton* Forrige;
  QPushButton* BitBtn1;

  // The field description of column k (1..36), empty where there is none.
  static QString Description(int column);

  // Builds the frames for grid row `row` of `grid` (the tunnel I/O window's), without
  // showing the window. visibleRows: the rows in use plus 1.
  void Open(TMultiGrid* grid, int row, int visibleRows, bool descriptions);
  // Open, then modal; QDialog::Accepted when Save closed it.
  int Edit(TMultiGrid* grid, int row, int visibleRows);
  void FreeFrames();
  void NesteClick();
  void ForrigeClick();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void UpdateButtons();
  void ShowRow();
  // The shown data rows of the grid, in order.
  std::vector<int> ShownRows() const;
  void SaveGeometry();
};

extern TIOEditForm* IOEditForm;
