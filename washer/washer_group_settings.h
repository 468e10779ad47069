#pragma once
// The washers' machine groups and speed-pump volumes (VarFil [Extractor<n>]
// "MachineGroup", "LowSpeedVolume", "MediumSpeedVolume", "HighSpeedVolume"), in a window of
// their own and as a page of the variable settings beside the product list. Values are
// kept as typed. Only an administrator edits and stores them.
#include "core/basis_form.h"

class QPushButton;
class QTabWidget;
class QWidget;
class TMultiGrid;

// The one grid both windows show: header row and one row per washer.
void FillWasherGroupGrid(TMultiGrid& grid, const QObject* form, int firstHeaderText);
// Writes columns 1..4 of every washer row; false when VarFil could not be written (shown).
bool StoreWasherGroupGrid(const TMultiGrid& grid);

class TGroupSetups : public TBasisForm {
  Q_OBJECT

 public:
  explicit TGroupSetups(QWidget* parent = nullptr);
  ~TGroupSetups() override;

  TMultiGrid* StringGrid1;
  QPushButton* Lagre;
  QPushButton* Lukk;

  void FormShow();
  void GridClick();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TGroupSetups* GroupSetups;

class TVariableSettings : public TBasisForm {
  Q_OBJECT

 public:
  explicit TVariableSettings(QWidget* parent = nullptr);
  ~TVariableSettings() override;

  static constexpr int kProductPage = 0;
  static constexpr int kGroupsPage = 1;

  QTabWidget* PageControl;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  TMultiGrid* StringGrid1;  // products
  TMultiGrid* StringGrid2;  // washer groups
  QPushButton* OKBtn;
  QPushButton* Lagre;
  QPushButton* Lukk;
  // Set by a click in the groups grid only.
  bool Changed = false;

  void FormShow();
  void PageControlChange(int page);
  void OKBtnClick();
  void LagreClick();
  void DataChange();
  // Stores one page's grid.
  void StorePage(int page);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadPage(int page);
  // The question before the groups page's changes are lost; Yes stores `page`.
  void AskToStore(int page);
  int shownPage_ = kProductPage;
};

extern TVariableSettings* VariableSettings;
