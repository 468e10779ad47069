#pragma once
// The basic settings of every washer side by side: one column per washer, one row per
// setting, so that an administrator compares and changes them at once. A key that is not
// stored shows, and so saves, the default the washer's readers use.
#include <QString>

#include <array>
#include <vector>

#include "core/basis_form.h"

class QLabel;
class QPushButton;
class TMultiGrid;

class TAllMachineForm : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kRows = 28;

  explicit TAllMachineForm(QWidget* parent = nullptr);
  ~TAllMachineForm() override;

  TMultiGrid* StringGrid1;
  QLabel* MaskinPanel;  // the washer number of the column under the mouse
  // One help label per row (index = row); rows without a help text of their own have none.
  std::array<QLabel*, kRows + 1> HelpLabels{};
  QPushButton* Lagre;
  QPushButton* Avslutt;

  void FormShow();
  void GridClick();
  void GridMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void LagreClick();
  void AvsluttClick();

  // The stored key of a grid row; empty for the row that is never stored.
  static QString RowKey(int row);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefuseNonNumber(int col, int row, const QString& value);
  int helpRow_ = -1;
  // The cells as last loaded or accepted, so that a refused entry gets its value back.
  std::vector<std::array<QString, kRows + 1>> accepted_;
};

extern TAllMachineForm* AllMachineForm;
