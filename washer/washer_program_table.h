#pragma once
// The washer program table editor: the MachineSetups program rows of one washer, one row
// per wash program number, naming the recipe (a drop-down of the washer's recipes) and
// the program's kilo, pH, temperature and hygiene values, with per-washer limits.
#include <QString>

#include "core/basis_grid_form.h"

class QAction;

class TWashExtractorClassifications : public TBasisGridForm {
  Q_OBJECT

 public:
  explicit TWashExtractorClassifications(QWidget* parent = nullptr);
  ~TWashExtractorClassifications() override;

  int Maskin = 1;
  bool XeqGroup = false;

  QAction* CopyColumntonextwasher1;
  QAction* maxmin1;

  void SelectWasher(int washer);
  void NesteClick();
  void ForrigeClick();
  void PopupMenuPopup();
  void CopyColumntonextwasher1Click();
  void maxmin1Click();
  // "[Programs] (" + m + ") " + washer name.
  void SettMaskinNavn();
  // Fills the recipe drop-down of the shown washer and re-reads the stored accumulation
  // columns of its program rows.
  void RefreshRecipeList();
  int PopupColumn() const;

 protected:
  void BeforeLoad() override;
  void LoadGrid() override;
  void ColumnHovered() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadWasher();
  void CheckTypedNumber(int column, int row);
};

extern TWashExtractorClassifications* WashExtractorClassifications;

// Opens the program table on a washer (the washer frame's button; the menu opens washer 1).
void ShowWashExtractorClassifications(int washer);
// After the recipe table of a washer was saved: the program table's recipe list follows
// when it shows a washer of the same recipe file.
void RefreshProgramTableRecipes(int washer);
