#pragma once
// The two-point calibration of one analog channel of an MCU card (1..32), an MCU3 card
// (33..39) or an MV/MVC card (40..79): the live raw value is taken over as the low and
// the high raw value against two known physical values, and Save stores gain and offset
// (value = raw × Gain + Offs) in VarFil and, for MV/MVC cards, in the shared card table.
// An MCU3 card also takes the two points into its EEPROM.
#include <array>
#include <cstdint>

#include "core/basis_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

class TAnalogKalForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TAnalogKalForm(QWidget* parent = nullptr);
  ~TAnalogKalForm() override;

  // Opens the window modally for the channel. The 12-bit flag chooses the range 0..4095
  // (set) or 0..255; MV/MVC cards have 0..1000 on channels 1 and 2 and 0..1024 on 3 and 4.
  void ShowCalibration(int line, int card, int channel, bool bit12);

  int Card() const { return card_; }
  int Channel() const;
  int Range() const { return range_; }
  // The MvcCards record an MV/MVC card's window shows and saves into (0 for none, and for
  // other cards).
  int MvcRecord() const { return mvcRecord_; }
  QString Section() const { return section_; }
  // The last live value read, -1 before any.
  double LiveValue() const { return live_; }

  QSpinBox* Kanal;
  QLabel* Label1;
  QGroupBox* SensorBox;
  QLineEdit* VLav;
  QLineEdit* VHoy;
  QPushButton* EEProm1;
  QPushButton* EEProm2;
  QGroupBox* McuBox;
  QLineEdit* ALav;
  QLineEdit* AHoy;
  QPushButton* LavBtn;
  QPushButton* HoeyBtn;
  QLabel* MCU;
  QGroupBox* GroupBox4;
  std::array<QLabel*, 6> Mcu3Labels{};  // _AxL, _AxADCL, _AxH, _AxADCH, _AxTresholdL, _AxTresholdH
  QProgressBar* Gauge1;
  QLabel* Beregnet;
  QLabel* BottomPanel;
  QPushButton* Lagre;
  QPushButton* Avslutt;
  QCheckBox* Realvalues;
  QPushButton* Button1;
  QLabel* Image2;
  QTimer* LesAnalogTimer;
  QTimer* Timer1;

  // The handlers, public so that tests reach them as the controls do.
  void LesAnalogTimerTimer();
  void KanalChange();
  void LavBtnClick();
  void HoeyBtnClick();
  void VLavChange();
  void VHoyChange();
  // False when a raw field was no whole number (nothing written).
  bool LagreClick();
  void Button1Click();
  void EEProm1Click();
  void EEProm2Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Family { Mcu, Mcu3, Mvc };
  Family CardFamily() const;
  void LoadChannel();
  void ReadMcu3Calibration();
  void WriteMcu3Point(bool high);
  // The record of an MV/MVC card in MvcCards, fixed when the window opens; 0 for none.
  int mvcRecord_ = 0;

  int line_ = 0;
  int card_ = 0;
  int range_ = 255;
  double live_ = -1;
  int gearStep_ = 0;
  QString section_;
  bool loading_ = false;
};

extern TAnalogKalForm* AnalogKalForm;
