#pragma once
// The tunnel recipe table editor: one row per recipe of one tunnel, one column per dosing
// column, amounts in gram of product. Besides the grid base it lays the columns out by
// the tunnel's products, shows an administrator each column's module, logs changes,
// keeps the program table's recipe names current after a save, and opens the product
// windows, the calibration and column tests of the column under the mouse, the
// calibration switches of the dosing groups and the module text window.
#include <QString>

#include <vector>

#include "tunnel/cbw_table_support.h"

class QAction;
class QMenu;
class QPushButton;

class TCBWDosings : public TCbwTableForm {
  Q_OBJECT

 public:
  explicit TCBWDosings(QWidget* parent = nullptr);
  ~TCBWDosings() override;

  static constexpr int kMaxProductColumns = 35;

  // The product number of each product column, grid column 2 first.
  std::vector<int> ColumnProducts;
  // Set when "Products" holds an entry that is no number: the columns are not known, so
  // the window writes nothing.
  bool ProductListBroken = false;

  QAction* Regigerkolonnenavn1;
  QAction* Productnames1;
  QAction* Heading2values1;
  QAction* Editerhelptextes1;
  QAction* CopyColumntonexttunnel1;
  QAction* PumpCalibrate1;
  QAction* PumpTest1;
  QAction* WaterTest1;
  QAction* AirTest1;
  QMenu* Calibrategroup1;

  void LoadTunnel() override;
  void LagreClick() override;
  void PopupMenuPopup();
  void Regigerkolonnenavn1Click();
  void Productnames1Click();
  void Heading2values1Click();
  void Editerhelptextes1Click();
  void CopyColumntonexttunnel1Click();
  void PumpCalibrate1Click();
  // kind: 1 pump, 2 water, 3 air.
  void PumpTest1Click(int kind);
  // Toggles the calibration switch of the item's dosing group.
  void KalibrerGruppeClick(QAction* item);
  // One item per shown product column whose group is 1..20.
  void BuildCalibrateGroupMenu();
  // The dosing group of dosing column `column`: CBWIO field 12 modulo 100.
  int ColumnGroup(int column) const;
  int PopupColumn() const;
  void SetCaption();

 protected:
  bool CanSave() override;
  void BeforeLoad() override;
  void ColumnHovered() override;
  void LogCellChange(int column, int row, const QString& oldText, const QString& newText) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // As if the window closed on the old tunnel and opened again on the new one.
  void StepTunnel(int step) override;

 private:
  void ApplyRights();
  void CheckTypedDosage(int column, int row);
  int ProductOfColumn(int gridColumn) const;
  void LoadGeometry();
  void SaveGeometry();
  void CloseIoTable();
};

extern TCBWDosings* CBWDosings;

// The editor of the texts in the recipe table's second heading row.
class TModuleNumberForm : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kRows = 33;

  explicit TModuleNumberForm(QWidget* parent = nullptr);
  ~TModuleNumberForm() override;

  int Tunnel = 1;
  TMultiGrid* Grid;
  QPushButton* Button1;

  // Fills the rows from the recipe grid and the tunnel's "Heading" and shows the window.
  void visoppsett(int tunnel, const TMultiGrid& recipeGrid);
  void GridClick();
  // Writes column 1 of every row, each followed by ';', as "Heading".
  void Button1Click();
};

extern TModuleNumberForm* ModuleNumberForm;
