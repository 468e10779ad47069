#pragma once
// The MCU2 monitor: the MCU I/O monitor for the MCU2 cards (17 .. 16 + NumberOfMCU2) with
// 32 inputs and 12 outputs, plus the card's eight analog inputs (names, live values,
// active switches, logging intervals and start inputs), calibration, the live trend graph
// and the six counters on inputs 27..32. Its settings are the ones the supervision thread
// uses for counter and analog logging.
#include <QStringList>

#include "mcu/mcu_io_form.h"

class QLineEdit;
class QListWidget;

class TMCU2IOForm : public TMCUIOForm {
  Q_OBJECT

 public:
  explicit TMCU2IOForm(QWidget* parent = nullptr);
  ~TMCU2IOForm() override;

  static constexpr int kChannels = 8;

  void LoadIoNames() override;
  void LoadCounterSettings() override;

  int LoggScala() const { return loggScala_; }
  int LoggSteps() const { return loggSteps_; }
  int ActiveChannels() const { return activeChannels_; }

  QGroupBox* AnalogBox;
  QListWidget* Analog;
  QListWidget* Analogverdi;
  std::array<QCheckBox*, kChannels> CheckBoxes{};  // CheckBox1..8
  QPushButton* Kalibrer;
  QPushButton* Kurver;
  QPushButton* Lagre;
  QGroupBox* LoggTimerBox;
  std::array<QLabel*, kChannels> NameLabels2{};  // Label7..Label14
  std::array<QSpinBox*, kChannels> LoggTim{};    // LoggTim1..8
  std::array<QSpinBox*, kChannels> LoggIO{};     // LoggIO1..8
  QPushButton* LagreAnalog;
  QLabel* Label28;
  QLabel* ShowInputsLabel;
  QLineEdit* ShowInputsEdit;
  QAction* Analogepanel1;

  void FormShow() override;
  void TimerTimer() override;
  void LagreClick();
  void CheckBox1Click();
  void LagreAnalogClick();
  void LoggTim1Change();
  void LagreTellerClick() override;
  void KurverClick();
  void KalibrerClick();
  void Label17DblClick(int k) override;
  void Analogepanel1Click();
  void ShowInputsEditChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool McuActiveRight() const override;

 private:
  void ApplyAnalogPanel(bool shown);

  QStringList names_;
  int loggScala_ = 10;
  int loggSteps_ = 5;
  int activeChannels_ = 0;
  int baseWidth_ = 0;
};

extern TMCU2IOForm* MCU2IOForm;
