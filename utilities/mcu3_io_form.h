#pragma once
// TMCU3IOForm: the service window of the MCU3 cards of the energy-recovery plants. It
// shows the live state of one card (inputs, outputs, temperature and analog channels,
// analog outputs, operating mode, card type and programming date) and lets entitled
// users switch outputs by hand, set the analog outputs, change the mode, send the PC
// clock, rename the I/O, choose the logged trend channels and open the calibration,
// trend and analog set-up windows. Card index i is the card at address i + 32.
//
// All card traffic runs in the main thread through the command layer with the tag
// "MCU3IOForm"; a refresh blocks the window for one exchange.
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "core/basis_form.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QWidget;

class TMCU3IOForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMCU3IOForm(QWidget* parent = nullptr);
  ~TMCU3IOForm() override;

  static constexpr int kAddressOffset = 32;

  // Window state.
  int CardIndex = 1;
  int FirstCard = 1;
  int LastCard = 0;
  int ComLine = 0;
  QString IoSection;
  QString CardText;
  std::uint8_t StatusByte = 0;
  std::uint8_t CardType = 0;
  QDate CardDate;
  QSet<int> ManualOutputs;
  bool Track1Armed = false, Track2Armed = false;
  QStringList ChannelNames;
  int LogScale = 10, LogSteps = 5;
  std::array<bool, 9> AnalogActive{};  // 1..8

  int Address() const { return CardIndex + kAddressOffset; }

  // Components.
  QListWidget* Inn;
  QListWidget* Ut;
  QGroupBox* GroupBox1;
  QListWidget* AnalogFast;
  QListWidget* AnalogFastverdi;
  QGroupBox* GroupBox2;
  QListWidget* Analog;
  QListWidget* Analogverdi;
  QWidget* Panel1;
  QWidget* Panel3;
  std::array<QCheckBox*, 7> CheckBoxes{};  // CheckBox1..7
  QGroupBox* GroupBox3;
  QSlider* TrackBar1;
  QLineEdit* A1Ut;
  QPushButton* Button2;
  QGroupBox* GroupBox4;
  QSlider* TrackBar2;
  QLineEdit* A2Ut;
  QPushButton* Button3;
  QGroupBox* Drift1;
  QButtonGroup* Drift1Items;
  QPushButton* Kalibrer;
  QPushButton* Kurver;
  QSpinBox* ComPort;
  QSpinBox* SpinEdit1;
  QPushButton* Button1;
  QPushButton* Neste;
  QPushButton* Forrige;
  QPushButton* Lukk;
  QLabel* PaaL;
  QLabel* AvL;
  QTimer* Timer;
  QTimer* Timer1;
  QMenu* PopupMenu1;
  QAction* ProcedureSetup;
  QAction* Digitalanaloginputs;
  QAction* ShowanalogueoutputsA11;
  QAction* ShowanalogueoutputsA21;
  QAction* AnalogueSetups;
  QAction* SetTime;
  QAction* Save;

  void FormShow();
  void TimerTimer();
  void Timer1Timer();
  void LesNavn();
  void Adgang();
  void SjekkAnalogUt();
  void NesteClick();
  void ForrigeClick();
  void UtClickCheck(int k);
  void TrackBar1Change();
  void TrackBar2Change();
  void Button2Click();
  void Button3Click();
  void Drift1Click(int mode);
  void SetTimeClick();
  // Renaming: inputs, temperature channels, analog channels (row 0-based) and outputs.
  void InnClick(int row);
  void AnalogFastClick(int row);
  void AnalogClick(int row);
  void Button1Click();
  void DigitalanaloginputsClick();
  void ShowanalogueoutputsA11Click();
  void ShowanalogueoutputsA21Click();
  void SaveClick();
  void ComPortChange();
  void KalibrerClick();
  void KurverClick();
  void AnalogueSetupsClick();
  void ProcedureSetupClick();
  void LukkClick();
  // The lamp of a list item ("Paa", "Av" or "Manual"); an output drawn off leaves the
  // hand-switched set.
  QString IODrawItem(bool output, int row);
  int DriftIndex() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetDriftIndex(int mode);
  void SelectCard(int index);
  bool SendSetValues(const std::array<std::uint8_t, 6>& values);
  void EnableSteps();
  void SetupTrend();
  void Rename(QListWidget* list, int row, const QString& key);
  void ToggleShown(QAction* action, const QString& key, QWidget* box);

  bool refreshing_ = false;
  std::array<bool, 8> outputMarks_{};  // the check marks of Ut as last seen
  bool settingDrift_ = false;
};

extern TMCU3IOForm* MCU3IOForm;

// Fills the window's hooks: rights, the energy display's "MCU-3" and the reopened windows.
void RegisterMcu3IoWindow(TMCU3IOForm* form);
