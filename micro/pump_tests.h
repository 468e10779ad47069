#pragma once
// The short tests of the "FlowChart" tab's test pages: the dosing counter against a timed
// pump run ("Cnt test"), the bubble sensor ("BoubleCheck") and the very-low-speed pump
// calibration ("VeryLowSpeed"). Each refuses to start while the card doses a washer, and
// the first two keep one line per run in a text log of the error folder.
#include <QObject>
#include <QString>

#include <cstdint>

#include "micro/mvc_log.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QWidget;
class TMicroForm;

class TMicroPumpTests : public QObject {
 public:
  TMicroPumpTests(TMicroForm& form, MicroServicePost post);
  ~TMicroPumpTests() override;

  QWidget* Panel() const { return panel_; }

  void TestCntClick();
  void BitBtn46Click();
  // The bubble test's product changed: its name and sensitivity shown, the choice kept.
  void SpinEdit8Change();
  void Button51Click();
  void VeryLowCalProductChange();

  QSpinBox* SpinEdit2;  // counter test output 1..9
  QSpinBox* SpinEdit4;  // counter test seconds 5..60
  QCheckBox* HighSpeedTest;
  QPushButton* TestCnt;
  QPushButton* BitBtn46;
  QSpinBox* VeryLowCalProduct;
  QSpinBox* VeryLowSpeedTestTim;
  QPushButton* Button51;

 private:
  bool Dosing(const QString& refusal);
  bool ResetAndStartCounter(int counter, int seconds);
  // ZADAV: the inverter on and its speed; false when the speed could not be set.
  int StartInverter();
  void StopInverter();
  bool RunOutputs(std::uint8_t first, std::uint8_t second, int tenths);
  void Post(const QString& text, int colour, int machine = 0);

  TMicroForm& form_;
  MicroServicePost post_;
  QWidget* panel_ = nullptr;
};

// The counter test's result line.
QString CounterTestLine(bool answered, std::uint32_t pulses, int output, int seconds, int speed, bool zadav,
                        const QString& user);
