#pragma once
// The product set-up window of the Micro station: one of the 14 products' settings in
// the flash image, saved to the project file. The product frame that opened it marks the
// pages for sending from the two flags it reports.
#include <QString>

#include <vector>

#include "core/basis_form.h"
#include "micro/process_frames.h"

class QAction;
class QCheckBox;
class QPushButton;
class QSpinBox;
class QWidget;

class TMicroProductForm : public TBasisForm {
  Q_OBJECT
 public:
  static constexpr int kProducts = 14;

  explicit TMicroProductForm(QWidget* parent = nullptr);

  void SetProduct(int product) { product_ = product; }
  int Product() const { return product_; }

  void LoadProduct();
  void Synlig();
  void NextClick();
  void SaveClick();

  bool productPageChanged = false;
  bool secondChanged = false;  // bubble, WIPV timer and viscosity values

  QCheckBox* Active;
  QSpinBox* OutPutNumber;
  QSpinBox* ProductWeight;
  QSpinBox* TimeOut;
  QSpinBox* BubbleTreshold;
  QSpinBox* BubbleExtraTimer;
  QSpinBox* BubbleSensitive;
  QSpinBox* PumpSpeed;
  QSpinBox* LowLevelInput;
  QCheckBox* ReversSignal;
  QSpinBox* LowLevelDelay;
  QCheckBox* CalculateWater;
  QCheckBox* Wipv;
  QSpinBox* WipvTimer;
  QCheckBox* WaterAndDosing;
  QCheckBox* HighViscosity;
  QWidget* HighViscosityPanel;
  QSpinBox* Viscosity;
  QWidget* SettingsArea;
  QAction* ShowAllProductValves;
  QPushButton* NextButton;
  QPushButton* SaveButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QSpinBox* Spin(const char* name, const char* caption, int high, bool second);
  QCheckBox* Check(const char* name, const char* caption);
  void Changed(bool second);
  int product_ = 1;
  bool loading_ = false;
  std::vector<QWidget*> rows_;
};

// The product frames' opener: the window shown modally on a product (1..14).
MicroProductSetupResult OpenMicroProductSetup(int product);
