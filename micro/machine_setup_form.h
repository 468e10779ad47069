#pragma once
// The machine set-up window of the Micro station: a machine's name, or a product shuttle
// valve's name, or a machine's routing valve, flush timers, kilo from the terminal and
// water dosing. It edits the flash image and saves the project file; the frame that
// opened it marks the pages for sending from the two flags it reports.
#include <QString>

#include "core/basis_form.h"
#include "micro/process_frames.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

class TMicroMaskinSetupForm : public TBasisForm {
  Q_OBJECT
 public:
  // The mode values the openers pass: product name 0, machine 1; machine settings is the
  // machine mode with the settings panels in place of the name panel.
  enum class Mode { ProductName, MachineName, MachineSettings };

  explicit TMicroMaskinSetupForm(QWidget* parent = nullptr);

  // What the opener sets before showing the window.
  void Prepare(Mode mode, int number);
  int Number() const { return number_; }

  void LoadMachine();
  // The routing-valve output check; an illegal output raises the error box.
  bool LovligVerdi(int output);
  // The reason an output is illegal, tested in order; empty when it is legal.
  static QString IllegalOutputReason(int output);
  void PrevClick();
  void NextClick();
  void SaveClick();

  bool nameChanged = false;
  bool settingsChanged = false;

  QLineEdit* NameEdit;
  QLabel* NameLabel;
  QSpinBox* WaterFlushTimer;
  QSpinBox* AirFlushTimer;
  QCheckBox* KiloFromTerminal;
  QSpinBox* OutPutNo;
  QCheckBox* WaterDosing;
  QPushButton* PrevButton;
  QPushButton* NextButton;
  QPushButton* SaveButton;
  QLabel* BottomPanel;
  QWidget* NamePanel;
  QWidget* SettingsPanel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SettingChanged();
  void NameEdited();
  void UpdateNavigation();
  Mode mode_ = Mode::MachineSettings;
  int number_ = 1;
  bool loading_ = false;
};

// The openers of the process-picture frames: each shows the window modally.
MicroNameEditResult EditMicroName(int number, bool machine, const QString& name);
MicroMachineSetupResult OpenMicroMachineSetup(int machine);
