#pragma once
// The multivoltage card set-up window and its message window. The window shows and edits
// the fields of TMultivoltageSetup, which does the work; its controls are copied into the
// set-up before an action and back after it.
#include <QString>

#include <array>

#include "core/basis_form.h"
#include "micro/multivoltage_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

// The message and question window of the set-up.
class TMultivoltageErrorForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TMultivoltageErrorForm(QWidget* parent = nullptr);
  // Fills the window; the caller shows it modally.
  void Fill(bool question, const QString& text, int colour);
  bool Answer() const { return yes_; }

  QLabel* Panel;
  QPushButton* Ok;
  QPushButton* No;
  QPushButton* Yes;

 private:
  bool yes_ = false;
};

class TMultivoltageForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TMultivoltageForm(QWidget* parent = nullptr);
  ~TMultivoltageForm() override;

  TMultivoltageSetup& Setup() { return setup_; }
  // The machine the opener hands over; read at each show.
  int Machine = 1;

  void LoadMachine();
  void ShowSendButtons(bool visible);
  bool ShowNotice(bool question, const QString& text, int colour);
  void UpdateMvcClick();
  void UpdateTerminalClick();
  void CalibrateClick();
  void SaveNamesClick();
  void ReadClick();  // "StartRead" / "Stop"
  void PrevClick();
  void NextClick();
  // Counter label k (1..4): the energy factor prompt.
  void CounterLabelClick(int k);

  QComboBox* TypeList;
  QSpinBox* BleachDelay;
  QSpinBox* DesDelay;
  QSpinBox* StarchDelay;
  QSpinBox* HoldType;
  QSpinBox* SignalCount;
  QListWidget* StepList;
  QCheckBox* InverseSignal;
  QCheckBox* InverseRange;
  QCheckBox* AnalogueActive;
  QSpinBox* MinKilo;
  QSpinBox* MaxKilo;
  QSpinBox* MaxProgram;
  std::array<QComboBox*, kMvcCounters> CounterModes{};
  std::array<QLineEdit*, kMvcCounters> CounterNames{};
  QListWidget* DisplayList;
  QTableWidget* FavouriteGrid;
  QLineEdit* UnitLow;
  QLineEdit* UnitHigh;
  QLineEdit* RawLow;
  QLineEdit* RawHigh;
  QCheckBox* FourTo20;
  QLineEdit* Message;
  QPushButton* UpdateMvc;
  QPushButton* UpdateTerminal;
  QPushButton* Send;
  QPushButton* Calibrate;
  QPushButton* StartRead;
  QPushButton* SaveNames;
  QPushButton* AdminSave;
  QPushButton* CopyLow;   // "<--": the last read value into the raw fields
  QPushButton* CopyHigh;
  QLabel* SignalCountCaption;
  QLabel* StepNote;
  QLabel* BleachDisabled;
  QLabel* DesDisabled;
  QLabel* StarchDisabled;
  QListWidget* CalibrationLog;
  QProgressBar* Progress;
  QLabel* ReadPanel;
  QTimer* ReadTimer;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ToControls();
  void FromControls();
  void ApplyTypeRules();
  void ApplyRights();
  void Edited();
  MvcFields& F() { return setup_.fields; }
  TMultivoltageSetup setup_;
  bool filling_ = false;
};

// The window shown modally for machine m (1 to the page-0 machine count; any other opens
// nothing); the marks the card frame reads are left in `setup`.
struct MvcSetupMarks {
  bool settingsSaved = false;
  bool namesSaved = false;
};
MvcSetupMarks OpenMultivoltageSetup(int machine);
// The window open now, for the card frame's ShowSendButtons; nullptr when none.
TMultivoltageForm* MultivoltageFormShown();
