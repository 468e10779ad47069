#pragma once
// Theatmenu: the settings of one energy-recovery system: its cards, logging, counter
// names, message recipients, tank valves, performance watch and filter service.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class Theatmenu : public QDialog {
  Q_OBJECT

 public:
  explicit Theatmenu(QWidget* parent = nullptr);
  ~Theatmenu() override;

  // Set by the opener before showing.
  int System = 1;

  QTabWidget* PageControl1;
  QSpinBox *BrundoMCUCh, *BrundoMCUCh2, *LogTimer;
  QCheckBox *RemovePitPump, *RemovePitTank, *RemovePitText, *WaterCounter;
  QLineEdit *EnergyName1, *EnergyName2, *EnergyName3, *EnergyName4, *EnergyName5, *SMS;
  QLabel *EnergyLabel3, *EnergyLabel4, *EnergyLabel5;
  QSpinBox *OutLetValveGreyHotWater, *TankCleaning1OutPut, *OutLetValveGreyColdWater, *TankCleaning2OutPut;
  QSpinBox *LowFlowCheck, *LowTempInc, *LowTempTimer;
  QComboBox* FilterType;
  QSpinBox *MaxFilterFlushTim, *InterVall;
  QLabel* Label17;
  QPushButton* Lagre;

  void FormShow();
  void BrundoMCUChChange();
  void LagreClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString Section() const;
  void ShowNextService();
  bool loading_ = false;
};

// The program's one settings window (none before the form table made it).
extern Theatmenu* heatmenu;

// The display's Setup: the settings window of system n, modal.
void ShowHeatMenu(QWidget* parent, int n);
