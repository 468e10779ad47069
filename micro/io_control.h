#pragma once
// The IO-Control window: forces one output of the Micro card on and off by hand for
// service work (a product or machine shuttle valve, the water-flushing valve, the air
// valve, or the pump with its speed), and flushes a WIPV product's line when its valve is
// forced off. At most four are open at a time, counted in the settings file so the
// count is shared by every frame's window. Main thread; each switch blocks the window
// for its exchange and retries.
#include <QString>

#include "core/basis_form.h"
#include "micro/process_frames.h"

class QAction;
class QLabel;
class QPushButton;
class QSpinBox;

class TPaskForm : public TBasisForm {
  Q_OBJECT
 public:
  // Where a kind of window stands, and the pump's kind.
  enum Kind { WaterValve = 1, ProductValve = 2, Pump = 3, MachineValve = 4, AirValve = 5 };
  static constexpr int kMaxOpen = 4;

  TPaskForm(QWidget* owner, int index);
  ~TPaskForm() override;

  // Shows the window for its output; the opener has set TitlePanel and OutputPanel.
  void Setup(TMicroImage* picture, const QString& onPicture, int number, int kind, bool speedControls,
             const QString& offPicture);
  void Panel4Click();
  void SetNewSpeedClick();

  QLabel* TitlePanel;
  QLabel* OutputPanel;
  QLabel* AddressPanel;
  QPushButton* ForcePanel;
  QWidget* SpeedControls;
  QSpinBox* AnalogueValue;
  QPushButton* VeryLowSpeed;
  QPushButton* LowSpeed;
  QPushButton* HighSpeed;
  QPushButton* PositionSpeed;
  QPushButton* SetNewSpeed;
  QAction* ConfirmIoSettings;

  int OutputTag = 0;    // the output switched
  int WipvProduct = 0;  // the product flushed when its valve goes off, 0 = none
  int State = 0;        // 1 = forced on
  int Kind = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Switch(int output, bool on);
  bool SendSpeed(int speed);
  void SetPanel(const QString& text, const QString& colour);
  void PumpClick();
  void WipvFlush();
  void OtherClick();

  int cardAddress_ = 33;
  TMicroImage* picture_ = nullptr;
  QString onPicture_, offPicture_;
};

// The frames' IO-Control hook: each frame keeps its own window from first use.
void OpenMicroIoControlWindow(const MicroIoControlRequest& request);
