#pragma once
// TKlorForm: the hypochlorite window. An entitled user runs the hypochlorite pump (output
// 1 of MCU 1) by hand, calibrates its pulse rate on card counter 5, and keeps three pulse
// settings in [HypoDosing]. While the auxiliary thread runs its configurable chlorination,
// the caption shows the thread's pass count.
#include <QString>

#include "core/basis_form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

class TKlorForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TKlorForm(QWidget* parent = nullptr);
  ~TKlorForm() override;

  static constexpr int kMcu = 1;
  static constexpr int kOutput = 1;
  static constexpr int kCounter = 5;  // card counter of window counter 1

  QLabel* Pump;  // the pump picture; property "picture": "pumpeAv" or "pumpePaa"
  QLabel* Tank;  // the level picture
  QSpinBox* Level;
  QLineEdit* PulserMin;
  QLineEdit* GramMin;
  QLineEdit* PulserGram;
  QPushButton* Calibrate;
  QPushButton* Save;
  QTimer* Timer1;  // 5 s while calibrating

  void FormShow();
  void LoadSettings();
  void PumpClick();
  void CalibrateClick();
  void Timer1Timer();
  void LevelChange();
  void FieldChange();
  void SaveClick();
  void ShowPassCount(int count);

  QString PumpPicture() const;
  // Pixels from the top of the tank picture where the blue fill starts.
  int FillTop() const { return fillTop_; }
  int CalibrationCount() const { return count_; }
  bool PumpStateOn() const { return pumpOn_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetPumpPicture(bool on);

  // The state the picture stands for; it starts as on although the picture shows off.
  bool pumpOn_ = true;
  int count_ = 0;
  int fillTop_ = 0;
  bool loading_ = false;
};

extern TKlorForm* KlorForm;
