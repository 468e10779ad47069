#pragma once
// The tank plant view: one frame per tank system, polled on the view's timer whether or
// not the window is shown. Every 30 ticks it writes the status file "Tank.Rec".
#include <QString>

#include <vector>

#include "core/basis_form.h"

class QAction;
class QMenu;
class QScrollArea;
class QTimer;
class TTankSystemFrame;

class TPlantForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TPlantForm(QWidget* parent = nullptr);
  ~TPlantForm() override;

  QTimer* Timer;
  int Tick = 0;
  bool SmallSymbols = true;
  int TankColumns = 25;
  std::vector<TTankSystemFrame*> Frames;  // tank order
  QScrollArea* Bakgrunn;
  QMenu* Popup;
  QAction *ShowAll, *OnlyProducts, *Hide, *SmallSymbolsItem, *ColumnsItem, *CloseItem;

  void TimerTimer();
  void FormShow();
  void FormClose();
  void ApplyUserRights() {}
  // Frees the frames and makes them again at the next FormShow.
  void ForceRebuild() { rebuild_ = true; }
  void PreparePopup();
  void OnlyProductsClick();
  void ShowAllClick();
  void HideClick();
  void SmallSymbolsClick();
  void ColumnsClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildFrames(int count);
  QString LayoutKey(const char* key) const;
  bool rebuild_ = false;
};

extern TPlantForm* PlantForm;
