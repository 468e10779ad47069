#pragma once
// The washer I/O table editor: the MachineIO rows of one washer, one grid row per dosing
// column (laid out by the products of the washer's recipe file), one grid column per
// field. Besides the grid base it limits which fields a user below administrator level
// may select, checks typed numbers, logs every changed cell, copies the machine group's
// shared fields from its first washer on save and copies a column to other washers.
#include <QString>

#include <vector>

#include "core/basis_grid_form.h"

class QAction;

class TWashExtractorSettings : public TBasisGridForm {
  Q_OBJECT

 public:
  explicit TWashExtractorSettings(QWidget* parent = nullptr);
  ~TWashExtractorSettings() override;

  // The shown washer, 1..number of washers.
  int Maskin = 1;
  // The product number of each data row, from the recipe file's "Products".
  std::vector<int> RowProducts;

  QAction* Kopierkolonnetilnestemaskin1;
  QAction* KopierAlle;
  QAction* EditerHelpTextandMinMax1;

  // The washer the window opens on next; an open window keeps the washer it shows.
  void SelectWasher(int washer);
  void NesteClick();
  void ForrigeClick();
  void LagreClick() override;
  void PopupMenuPopup();
  void Kopierkolonnetilnestemaskin1Click();
  void KopierAlleClick();
  void EditerHelpTextandMinMax1Click();
  // Caption and bottom panel: "[" + form name + "] " + washer name + " (" + m + ")".
  void VisMaskinNavn();
  // The field numbers a user below administrator level may select.
  static bool OpenToEveryUser(int column);
  // The column the popup acts on: the one under the mouse, else the current one.
  int PopupColumn() const;

 protected:
  void BeforeLoad() override;
  void ColumnHovered() override;
  void LogCellChange(int column, int row, const QString& oldText, const QString& newText) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadWasher();
  void CheckTypedDosage(int column, int row);
  // Rewrites the copy-set fields of every later washer of each machine group from the
  // group's first washer. False when a washer's rows could not be written (shown).
  bool CopyMachineGroups();
};

extern TWashExtractorSettings* WashExtractorSettings;

// Opens the I/O table on a washer (the washer frame's button; the menu opens washer 1).
void ShowWashExtractorSettings(int washer);
