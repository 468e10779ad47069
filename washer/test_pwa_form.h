#pragma once
// The column test window: switches one output of a dosing column (the product pump, the
// water valve or the air valve) on for the test time so that an operator can check it at
// the machine, and for pump and water shows the pulses the column's counter receives.
// Modal; every card command goes to the MCU line with the window's name as caller tag.
#include <QString>

#include "core/basis_form.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

class TTestPWA : public TBasisForm {
  Q_OBJECT

 public:
  explicit TTestPWA(QWidget* parent = nullptr);
  ~TTestPWA() override;

  // Set by the opener: 1 the product pump, 2 the water valve, 3 the air valve.
  int Kind = 1;
  bool Washer = true;
  int Machine = 1;
  int Column = 1;
  int Product = 1;

  void FormShow();
  void NyTestClick();
  void Button1Click();
  void Timer1Timer();
  void FormClose();
  void Label4Click();
  void DirekteStartClick();
  void OpneVentilClick();
  void SpeedChange();
  void FormDestroy() {}
  // Switches the tested output (and the ticked dosing valve) on for the test time, or off.
  void SettUtgang(bool on);
  void StartPumpe();

  int Seconds() const { return seconds_; }
  int Counter() const { return counter_; }
  int Output() const { return output_; }

  QGroupBox* GroupBox1;
  QLabel* Utg;
  QLabel* MCU;
  QSpinBox* TestTid;
  QProgressBar* ProgressBar1;
  QLabel* Teller;
  QLabel* CntNr;
  QLabel* Label4;
  QSpinBox* Speed;
  QLabel* AOut;
  QPushButton* NyTest;
  QPushButton* Lukk;
  QMenu* PopupMenu1;
  QAction* DirekteStart;
  QAction* OpneVentil;
  QTimer* Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowCounterName();

  int flowType_ = 0;
  int mcu_ = 0;
  int output_ = 0;
  int counter_ = 0;
  int valve_ = 0;
  int valveMcu_ = 0;
  int analogOutput_ = 0;
  int seconds_ = 0;
  bool showing_ = false;
};

extern TTestPWA* TestPWA;
