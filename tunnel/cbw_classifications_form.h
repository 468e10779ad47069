#pragma once
// The tunnel program table editor: the CBWSetup program rows of one tunnel, one row per
// wash program number from 0, naming the recipe (a drop-down of the tunnel's recipes) and
// the program's kilo, hygiene and pH settings. A pH cell is edited through a small dialog
// opened by Ctrl + click.
#include <QString>

#include "core/basis_form.h"
#include "tunnel/cbw_table_support.h"

class QAction;
class QLabel;
class QPushButton;
class QSpinBox;

class TCBWClassifications : public TCbwTableForm {
  Q_OBJECT

 public:
  explicit TCBWClassifications(QWidget* parent = nullptr);
  ~TCBWClassifications() override;

  QAction* CopyColumntonextwasher1;
  QAction* maxmin1;

  void LoadTunnel() override;
  void PopupMenuPopup();
  void CopyColumntonextwasher1Click();
  void maxmin1Click();
  // Ctrl + click on a program's pH cell (columns 7..10) opens the pH dialog.
  void GridMouseDown(Qt::KeyboardModifiers shift, int x, int y);
  // The pH dialog on one cell; true when its values went into the cell.
  bool EditPhCell(int column, int row);
  // After the recipe table was saved: the recipe names as stored now. Unsaved edits of
  // this window are kept; only the recipe list and the names in column 1 follow.
  void RecipesChanged();
  void SetCaption();
  int PopupColumn() const;

 protected:
  void BeforeLoad() override;
  void LoadGrid() override;
  void ColumnHovered() override { ShowColumnHelp(); }
  void RowHovered() override { ShowColumnHelp(); }
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowColumnHelp();
  void SetProgramRows();
  void RebuildRecipeItems();
  void RenameRecipes();
};

extern TCBWClassifications* CBWClassifications;

// The pH check of one program: lowest and highest pH in tenths, the delay before the pH
// counts and the number of errors before the audible alarm.
class TpHLoggeVerdier : public TBasisForm {
  Q_OBJECT

 public:
  explicit TpHLoggeVerdier(QWidget* parent = nullptr);
  ~TpHLoggeVerdier() override;

  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit2;
  QSpinBox* SpinEdit3;
  QSpinBox* SpinEdit4;
  QPushButton* Insert;

  // The four values as "min,max,delay,errors".
  QString ValueText() const;
};

extern TpHLoggeVerdier* pHLoggeVerdier;
