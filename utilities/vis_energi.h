#pragma once
// TVisEnergi: the three energy counters of the MCU card at address 17 with the names of
// its inputs 27, 28 and 29; the first may be shown as money saved.
#include <array>

#include "core/basis_form.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

class TVisEnergi : public TBasisForm {
  Q_OBJECT

 public:
  explicit TVisEnergi(QWidget* parent = nullptr);
  ~TVisEnergi() override;

  static constexpr int kCard = 17;

  std::array<QLabel*, 3> NamePanels{};
  std::array<QLabel*, 3> ValuePanels{};
  QTimer* Timer1;
  QMenu* PopupMenu1;
  QAction* Spartkroner1;  // "Spart kroner"

  void FormShow();
  void Timer1Timer();
  void Oppdater();
  void FormClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

extern TVisEnergi* VisEnergi;
