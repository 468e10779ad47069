#pragma once
// TIdentification ("Setup users"): the editor of the plant's users, an administrator's
// window. One column per user holds the user's name and 46 check boxes, one per right;
// beside the grid stand the number of users, the administrator's level number, the
// recipients warned when the administrator password is used and the system's password
// group. Names and passwords are written at once, everything else by "Save". Each showing
// reloads from VarFil.ini.
#include <QString>

#include "core/basis_form.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class TMultiGrid;

class TIdentification : public TBasisForm {
  Q_OBJECT

 public:
  explicit TIdentification(QWidget* parent = nullptr);
  ~TIdentification() override;

  // The grid: row 0 the user names, rows 1..46 the rights; column 0 the captions.
  static constexpr int kRightRows = 46;

  void FormShow();
  // "Save"
  void LagreClick();
  // "Close": the column widths are kept and the window closes.
  void LukkeClick();
  // A click in the grid or a change of the fields: "Save" is enabled and the grid gets
  // one column per user.
  void Grid1Click();
  // The pop-up opens at (x, y) of the grid: the column under it is the one the items act on.
  void PopupMenu1Popup(int x, int y);
  void Redigerbrukernavn1Click();
  void ChangePassword1Click();
  void ReadPassword1Click();
  void Colums1Click();
  void SystemNumberChange();
  // The mouse over cell (col, row) of the grid.
  void FormMouseMove(int col, int row);

  int PopupColumn() const { return popupColumn_; }

  TMultiGrid* Grid1;
  QSpinBox* AntallBrukere;
  QSpinBox* AdmNummer;
  QSpinBox* SystemNumber;
  QLabel* CellLabel;
  QLineEdit* SMSWarning;
  QPushButton* Lagre;
  QPushButton* Lukke;
  QMenu* PopupMenu1;
  QAction* Redigerbrukernavn1;
  QAction* ChangePassword1;
  QAction* ReadPassword1;
  QAction* Colums1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // True for a user column of the grid; otherwise the selection error box is shown.
  bool UserColumnChosen();
  void StoreColumnWidths();

  int popupColumn_ = -1;
  bool shownOnce_ = false;
  // Values are being put into the fields by the window itself.
  bool loading_ = false;
  // The group and level number as stored and as the fields showed them at opening (a
  // field cannot show a stored value outside its range).
  int storedSystemNumber_ = 0;
  int shownSystemNumber_ = 0;
  int storedAdm_ = 1;
  int shownAdm_ = 1;
};

extern TIdentification* Identification;

// The users stored in VarFil [User], as many as the editor allows (1..10).
inline constexpr int kMaxStoredUsers = 10;
int StoredUserCount();
