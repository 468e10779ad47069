#pragma once
// The trouble set-up window: the plant's alarm relays and up to 8 trouble groups of 16
// input rows, one group on screen at a time. Everything is read from VarFil.ini when the
// window is shown; Save writes the relay settings and the group on screen and tells the
// supervision thread to load the set-up again. The thread reads the same keys with
// defaults of its own (trouble_inputs.h).
#include "core/basis_form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSpinBox;
class TMultiGrid;

class TTrobbelSetups : public TBasisForm {
  Q_OBJECT

 public:
  explicit TTrobbelSetups(QWidget* parent = nullptr);
  ~TTrobbelSetups() override;

  static constexpr int kGroups = 8;
  static constexpr int kColumns = 15;

  int CurrentGroup() const { return group_; }
  // The grid column (from 0) the mouse was last over, -1 before any.
  int LastMouseColumn() const { return lastMouseCol_; }

  // [Program]
  QSpinBox* AlarmTid;
  QSpinBox* TrobbelAlarmMCU;
  QCheckBox* UavHengigAlarmCh;
  QSpinBox* ExternalAlarmBuzzerMCU;
  QSpinBox* ExternalAlarmBuzzerRelay;
  QSpinBox* ExternalalarmblitzMCU;
  QSpinBox* ExternalalarmblitzRelay;
  // [Trouble<g>]
  QLineEdit* AktivMCU;
  QListWidget* MCUValgBox;
  QSpinBox* MCUUavhengig;
  QPushButton* PreviousTroubleGroup;
  QLabel* GroupCounter;
  QPushButton* NextTroubleGroup;
  TMultiGrid* Grid1;
  QLabel* Panel2;
  QPushButton* Lagre;
  QPushButton* Lukke;
  QMenu* PopupMenu1;
  QAction* ColumSetups;
  QAction* StopSetups;

  // The handlers, public so that the window's users and tests reach them as the
  // controls do.
  void FormShow();
  void LesIONavn();
  void SettKollonneBredde();
  void NextTroubleGroupClick();
  void PreviousTroubleGroupClick();
  void LagreClick();
  void LukkeClick();
  void Grid1Click();
  void UavHengigAlarmChClick();
  void AktivMCUClick();
  void MCUValgBoxChange(QListWidgetItem* item);
  void Grid1SelectCell(int col, int row, bool& canSelect);
  void Grid1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Grid1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Grid1MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  // Enables the pop-up's items for the state at the moment it opens.
  void PopupMenu1Popup();
  void ColumSetupsClick();
  void StopSetupsClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowGroup(int group);
  void FillInputChoices(int address);
  void HideColumnsNotShown();
  void WriteGroup();

  int group_ = 1;
  int lastMouseCol_ = -1;
  bool errorDosingUnit_ = false;
};

extern TTrobbelSetups* TrobbelSetups;
