#pragma once
// The day tanks' two setup dialogs: one tank's settings at a time ("FeedTankSetup") and
// the settings all tanks share ("DayTankSetups"). Both put what they save into the tables
// the running day-tank threads read, so a change takes effect at once.
#include <QString>

#include <array>

#include "core/basis_form.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class TDagTankSetupForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TDagTankSetupForm(QWidget* parent = nullptr);
  ~TDagTankSetupForm() override;

  int CurrentTank = 1;
  int StartTank = 1;
  int TankCount = 0;

  QSpinBox *LL, *HL, *HHL, *LevelMCU, *FillTimer, *TimeOut, *Pump, *PumpMCU, *LLAlarm;
  QCheckBox *LLNC, *HLNC, *HHLNC;
  QLabel* NotInUse;
  QPushButton *Lagre, *Forrige, *Neste;
  QWidget* Fields;

  void FormShow();
  void ShowTank();
  void Move(int step);
  void FieldChanged();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::array<QSpinBox*, 9> Spins() const;
  void ShowLowSwitch();
  bool loading_ = false;
};

class TDayTankSetups : public TBasisForm {
  Q_OBJECT

 public:
  explicit TDayTankSetups(QWidget* parent = nullptr);
  ~TDayTankSetups() override;

  QSpinBox *AlarmRele, *AlarmMCU, *AlarmAvTid, *HLDelayTimer;
  QPushButton *Lagre, *Lukk;

  void FormShow();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool loading_ = false;
};

extern TDagTankSetupForm* DagTankSetupForm;
extern TDayTankSetups* DayTankSetups;
