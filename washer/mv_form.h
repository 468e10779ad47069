#pragma once
// The service window of the MV/MVC I/O cards at the washers: card n belongs to washer n
// and answers on the MCU line at its washer's interface (n + 39 without washers, see
// MvcAddressOfRecord). It shows the card's inputs, two digital temperature sensors, a
// pt-100 and a 4-20 mA channel, four counters, the analogue output and three outputs
// from the card's shared record, and lets a service user name every
// signal, switch the outputs, set the analogue output, set and reset the counters, set up
// the washer's touch screen and the card's protocol-31 mode, and switch the card on or
// off. Commands go to the card directly.
//
// The record is read and written only under the card's lock, and never across a command:
// the supervision thread's poll holds the same lock for a whole poll, so the window may
// wait one poll for it.
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>

#include "core/basis_form.h"
#include "core/global_settings.h"
#include "core/mvc_card_records.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

inline constexpr int kMvCounters = 4;
inline constexpr int kMvInputs = 5;
inline constexpr int kMvDigitalInputs = 4;
inline constexpr int kMvDisplayOptions = 12;  // keys "0".."11"

class TMVForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMVForm(QWidget* parent = nullptr);
  ~TMVForm() override;

  // Shows the window on card n (a washer frame's button).
  void ShowCard(int card);
  int Card() const { return card_; }
  int Address() const { return MvcAddressOfRecord(card_); }
  // Enables what the logged-on user may change (also at log-on and log-off).
  void ApplyRights();

  void FormShow();
  void LoadCard();
  void Timer1Timer();
  void FormClose();

  // Counters.
  void CounterTypeClick(int counter, int index);
  void ReadCounterTypes();
  void CounterValueClick(int counter, Qt::KeyboardModifiers keys);
  void CounterLabelClick(int counter);
  double CounterFactor(int counter) const { return factors_[static_cast<std::size_t>(counter)]; }
  // Protocol 31.
  void ReadProtocol31();
  void Prot31BoxChange(int index);
  void ActivateProt31Click();
  // Touch screen.
  void UpdateClick();
  void ChooserChange(int index);
  void ActivateValueClick();
  void ShowMachineNumberClick();
  // Outputs 1 (valve), 2 and 3 (hold machine).
  void OutputClick(int output);
  bool OutputMarkedOn(int output) const { return outputOn_[static_cast<std::size_t>(output)]; }
  // Analogue output.
  void SetValueClick();
  // Names.
  void OutputNameClick(int k);
  void SensorNameClick(int k);
  void WasherNameClick();
  void InputNameClick(bool digital, int input, Qt::KeyboardModifiers keys);
  void CopyNamesClick();
  // Channel 3 (pt-100) or 4 (4-20 mA).
  void CalibrationClick(int channel);
  // The manual test.
  void SignalClick();
  void AllClick();
  // Card mode.
  void ModePanelClick();
  void ActiveClick(QCheckBox* box);
  // A display option by its key.
  void DisplayOptionClick(int key);
  void NextClick();
  void PreviousClick();

  QLabel* WasherName;
  QPushButton* Previous;
  QPushButton* Next;
  QPushButton* CopyNames;
  QTabWidget* PageControl1;
  QGroupBox* InputsGroup;
  QListWidget* MvInputs;
  QListWidget* DigInputs;
  QCheckBox* Man;
  QFrame* SignalPanel;
  QPushButton* Signal;
  QSpinBox* AllCount;
  QPushButton* All;
  QGroupBox* DigitalSensors;
  QGroupBox* AnalogSensors;
  // Temperature 1, temperature 2, pt-100, 4-20 mA: panel, name, value.
  std::array<QFrame*, 5> SensorPanels{};
  std::array<QLabel*, 5> SensorNames{};
  std::array<QLabel*, 5> SensorValues{};
  QGroupBox* AnalogOut;
  QSpinBox* AoutValue;
  QPushButton* SetValue;
  QGroupBox* Outputs;
  // Index 1 valve (card output 1), 2 output 2, 3 hold machine (card output 3).
  std::array<QFrame*, 4> OutputRows{};
  std::array<QLabel*, 4> OutputImages{};
  std::array<QLabel*, 4> OutputLabels{};
  QGroupBox* Counters;
  std::array<QFrame*, kMvCounters + 1> CounterPanels{};
  std::array<QComboBox*, kMvCounters + 1> CounterTypes{};
  std::array<QLineEdit*, kMvCounters + 1> CounterValues{};
  std::array<QLabel*, kMvCounters + 1> CounterLabels{};
  QFrame* ModePanel;
  QCheckBox* MvcActive;
  QCheckBox* Log;
  QGroupBox* TouchScreen;
  QGroupBox* ValuesInDisplay;
  QLineEdit* PrgEdit;
  QLineEdit* KgEdit;
  // PrgMin, PrgMax, KgMin, KgMax, Customer, CustMin, CustMax.
  std::array<QLineEdit*, 7> DisplayValues{};
  QPushButton* Update;
  QGroupBox* ConfigOfDisplay;
  QComboBox* Chooser;
  QListWidget* DisplayFlags;
  QLabel* NewValueLabel;
  QSpinBox* NewValue;
  QPushButton* ActivateValue;
  QCheckBox* ShowMachineNumber;
  QGroupBox* Protocol31;
  QComboBox* Prot31Box;
  QPushButton* ActivateProt31;
  QMenu* PopupMenu1;
  std::array<QAction*, kMvDisplayOptions> DisplayOptions{};  // by key
  QTimer* Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildInputs(QWidget* page);
  void BuildSensors(QWidget* page);
  void BuildOutputs(QWidget* page);
  void BuildCounters(QWidget* page);
  void BuildConfig(QWidget* page);
  void BuildDisplayOptions();
  void ConnectActions();
  void ApplyDisplayOptions(bool intoRecord);
  void ShowFirmware();
  void ShowOutputImage(int output, bool on);
  void ShowTouchGroups(bool logging);
  QString Section() const;
  TMvcCard RecordCopy() const;
  void WriteRecord(const std::function<void(TMvcCard&)>& change) const;
  bool AskName(const QString& caption, const QString& heading, QString& text);
  std::uint8_t CheckedInputs() const;

  int card_ = 1;
  int requested_ = 0;
  bool firmwareDue_ = false;
  bool armed_ = false;
  std::array<double, kMvCounters + 1> factors_{};
  std::array<bool, 4> outputOn_{};
};

extern TMVForm* MVForm;

// The washer frame's button for the washer's card: the MVC card window on card n.
void ShowMvcCard(int card);
