#pragma once
// The analog side of the MCU cards in two small windows: the live trend graph of one
// card's eight analog channels, which the MCU2 monitor (and the MCU3 window) set up, feed
// and show, drawing demonstration values when no MCU line is configured; and the analog
// page of an MCU1 card with its named inputs, active switches, digital temperatures, two
// analog outputs set by hand and access to calibration.
#include <QDialog>

#include <array>

#include "core/basis_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class TPlotFrame;

class TAnalogMCU2Form : public TBasisForm {
  Q_OBJECT

 public:
  explicit TAnalogMCU2Form(QWidget* parent = nullptr);
  ~TAnalogMCU2Form() override;

  static constexpr int kChannels = 8;

  // Set by the caller before it shows the window.
  void SetCard(int address, int scale, int steps);
  int Address() const { return address_; }
  bool ChannelActive(int c) const { return active_[c - 1]; }

  TPlotFrame* Plott;
  QPushButton* Avslutt;
  QSpinBox* steg;
  QSpinBox* Skala;
  QPushButton* Lagre;
  QLabel* TidLabel;
  std::array<QLabel*, kChannels> Labels{};  // Label1..Label8
  QTimer* Timer1;

  void FormShow();
  void SkalaChange();
  void LagreClick();
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ArrangePanels();

  int address_ = 0;
  int scale_ = 250;
  int steps_ = 5;
  std::array<bool, kChannels> active_{};
  bool loading_ = false;
};

class TMCU1AForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMCU1AForm(QWidget* parent = nullptr);
  ~TMCU1AForm() override;

  static constexpr int kChannels = 8;

  // The MCU I/O monitor's "Analog": the card to show, then shown.
  void ShowCard(int address);
  int Address() const { return address_; }
  QString Section() const { return section_; }

  QListWidget* Analog;
  QListWidget* Analogverdi;
  QPushButton* Kalibrer;
  std::array<QCheckBox*, kChannels> CheckBoxes{};  // CheckBox1..8, help keyword "1".."8"
  QPushButton* BitBtn1;  // "Activate Vout1", help context 1
  QPushButton* BitBtn2;  // "Activate Vout2", help context 2
  QSpinBox* SpinEdit1;
  QLineEdit* VOut1;
  QLineEdit* VOut2;
  QPushButton* Button1;  // "Reset"
  QLabel* T1;
  QLabel* T2;
  QLabel* T3;
  QPushButton* Neste;    // "->", help context 0
  QPushButton* Forrige;  // "<-", help context 1
  QTimer* Timer1;

  void FormShow();
  void NesteClick(int helpContext);
  void Timer1Timer();
  void CheckBox1Click(int c);
  void AnalogMouseDown();
  void KalibrerClick();
  void VOut1Change();
  void BitBtn1Click(int channel);
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SelectCard();
  void LoadNames();
  void LoadAnalogSetup();

  int address_ = 1;
  QString section_;
  bool loading_ = false;
};

// "0.#": at most one decimal, none when it rounds to a whole number; halves to even.
QString FormatOneDecimal(double value);

extern TAnalogMCU2Form* AnalogMCU2Form;
extern TMCU1AForm* MCU1AForm;
