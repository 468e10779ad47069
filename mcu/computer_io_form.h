#pragma once
// The computer control card's windows: the live view "ComputerControlCard" of the card
// on the alarm line (card 1) with its outputs, inputs, watchdog, clock and cooling fan,
// and the set-up of the procedure tied to one of its three inputs. Their settings live
// in VarFil [ComputerCard1]. Only an administrator changes anything: without the right
// both windows only show.
#include <QString>

#include <bitset>

#include "core/basis_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class TIoCheckList;

inline constexpr char kComputerCardSection[] = "ComputerCard1";

class TComputerIOForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TComputerIOForm(QWidget* parent = nullptr);
  ~TComputerIOForm() override;

  static constexpr int kOutputs = 8;
  static constexpr int kInputs = 3;
  static constexpr int kCardAddress = 1;
  // The output that switches the card between manual and automatic mode.
  static constexpr int kManualModeOutput = 9;

  TIoCheckList* Ut;
  QLabel* InputPanel[kInputs];
  QLabel* InputIndicator[kInputs];
  QLabel* CoolingFanIndicator;
  QCheckBox* CoolingFanActive;
  QLabel* FanStartTemp;
  QSpinBox* StopTimer;
  QComboBox* DogBox;
  QLabel* WatchDog;
  QLabel* DateTime;
  QLabel* WdCntPanel;
  QLabel* StCntPanel;
  QLabel* Manual;
  QLabel* Av;
  QLabel* Paa;
  QTimer* Timer1;
  QPushButton* CloseButton;

  // Enables the setting controls exactly for an administrator.
  void Adgang();
  // The one-second poll of the card.
  void Timer1Timer();
  // Outputs the operator switched on in this window.
  bool IsHandSet(int output) const { return output >= 0 && output < 256 && handSet_.test(output); }
  // The indicator's picture name ("Button1" or "Button0").
  static QString IndicatorState(const QLabel* indicator);
  // The stored fan start threshold (the label's help keyword).
  QString StoredThreshold() const { return threshold_; }

  // The handlers, as the controls call them.
  void UtClickCheck(int output);
  void StopTimerChange();
  void CoolingFanActiveClick();
  void FanStartTempClick();
  void DogBoxChange();
  void DateTimeClick();
  // selector 1: the watchdog reset count, 2: the restart count.
  void CounterPanelClick(int selector);
  void ManualClick(bool on);
  void InputPanelMouseDown(int input, Qt::MouseButton button);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void SetIndicator(QLabel* indicator, bool on);
  void ComError(const QString& format);
  bool AnswerFromCard(bool ok, const QString& format);
  void ApplyStopTimer();
  void ApplyCoolingFan();
  void ApplyDogSpeed();
  void ShowCardClock();
  void SaveLayout();

  std::bitset<256> handSet_;
  bool dogSpeedWritten_ = false;
  bool filling_ = false;
  QString threshold_;
};

class TComputerForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TComputerForm(QWidget* parent = nullptr);
  ~TComputerForm() override;

  static const char* const kOutputTypes[5];

  QSpinBox* InputOnTimer;
  QComboBox* OutputType;
  QLabel* OutputOnTimerLabel;
  QSpinBox* OutputOnTimer;
  QCheckBox* ActivateProcedure;
  QCheckBox* SetOutputOff;
  QGroupBox* Setups;
  QPushButton* Save;
  QPushButton* CloseButton;

  // The values set before the window opens: whether it may change anything and the
  // input it sets up (1..3).
  bool EnableFlag = false;
  int Input = 1;

  // Sets the two values and shows the window.
  void Open(int input, bool enable);
  void SaveClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void Changed();
  bool filling_ = false;
};

extern TComputerIOForm* ComputerIOForm;
extern TComputerForm* ComputerForm;
