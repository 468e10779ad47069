#pragma once
// The washer recipe table editor: one row per recipe, one column per dosing column of
// the washer's recipe file, amounts in gram of product per kilogram. Besides the grid
// base it lays the columns out by product, shows each column's dosing group to an
// administrator, keeps the recipe list without gaps, logs changes, refreshes the
// program table's recipe list after a save, and opens the calibration, the column tests
// and the product windows for the column under the mouse.
#include <QString>

#include <vector>

#include "core/basis_grid_form.h"

class QAction;
class QLabel;

class TWashExtractorDosings : public TBasisGridForm {
  Q_OBJECT

 public:
  explicit TWashExtractorDosings(QWidget* parent = nullptr);
  ~TWashExtractorDosings() override;

  int Maskin = 1;
  // The product number of each dosing column (entry k of "Products").
  std::vector<int> ColumnProducts;
  // Per washer: a later machine group follows it ("Next" may go on).
  std::vector<bool> LaterGroupAfter;

  QLabel* MaskinNr;
  QAction* Regigerkolonnenavn1;
  QAction* PumpCalibrate1;
  QAction* Editerhelptextes1;
  QAction* PumpTest1;
  QAction* WaterTest1;
  QAction* AirTest1;
  QAction* DeleteDataInRow1;
  QAction* DeleteDataInCol1;
  QAction* Productnames1;

  void NesteClick();
  void ForrigeClick();
  void LagreClick() override;
  void PopupMenuPopup();
  void Regigerkolonnenavn1Click();
  void PumpCalibrate1Click();
  void Editerhelptextes1Click();
  // kind: 1 pump, 2 water, 3 air.
  void PumpTest1Click(int kind);
  // which: 0 the current row, 1 the current column.
  void DeleteDataInRow1Click(int which);
  void Productnames1Click();
  int PopupColumn() const;

 protected:
  bool CanSave() override;
  void BeforeLoad() override;
  void ColumnHovered() override;
  void LogCellChange(int column, int row, const QString& oldText, const QString& newText) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplyRights();
  void LoadWasher();
  void ShowWasherNumber();
  void CheckTypedDosage(int column, int row);
  bool SomeMachineGroupAboveOne() const;
};

extern TWashExtractorDosings* WashExtractorDosings;

// Opens the recipe table; it always starts on washer 1.
void ShowWashExtractorDosings();
