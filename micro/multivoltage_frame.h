#pragma once
// The frame of one machine's multivoltage card on the Micro screen: its program-signal
// inputs, the 24 V AC supply, the hold relay and two extra outputs, up to four counters,
// a temperature, a 4-20 mA value and the analogue output. An administrator picks the
// parts the card has, opens the card set-up, renames and resets counters and forces the
// outputs. Main thread; each command blocks for its exchange on the Micro line.
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "micro/multivoltage_form.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSlider;
class TMicroImage;

// The parts a card may have, by their bit in the option word.
struct MvcOption {
  const char* text;
  std::uint16_t bit;
};
const std::array<MvcOption, 13>& MvcOptions();

class TMicroMulitvoltage : public QWidget {
  Q_OBJECT
 public:
  explicit TMicroMulitvoltage(QWidget* parent = nullptr);

  void Init(int machine);
  void SettIOFarge(std::uint16_t status, int temperature, int analogue, int spare,
                   const std::array<std::uint32_t, 4>& counters, int analogOut);
  // Units of a raw analogue value by the calibration pair; 0 without a usable pair.
  int AnalogToUnits(int raw) const;
  void Enable(bool on);
  void ApplyRights();
  void LesAnaloge();
  void VisTellernavn();

  void OptionClick(int index);  // index into MvcOptions()
  void CardSetup();
  void CounterValueClick(int k);  // 1..4
  void CounterNameClick(int k);
  // The hold lamp (0), output 1 (1) and output 2 (2).
  void OutputClick(int lamp);

  std::uint16_t OptionWord() const;

  // The set-up window's opener; tests put their own in.
  static std::function<MvcSetupMarks(int machine)>& SetupOpener();

  QGroupBox* OuterGroup;
  QGroupBox* SignalGroup;
  QGroupBox* OutputGroup;
  QGroupBox* CounterGroup;
  QGroupBox* AnalogGroup;
  std::array<TMicroImage*, 5> InputLamps{};
  std::array<QWidget*, 5> InputRows{};
  std::array<TMicroImage*, 3> OutputLamps{};  // hold, output 1, output 2
  std::array<QWidget*, 2> OutputRows{};
  std::array<TMicroImage*, 4> CounterLamps{};
  std::array<QLabel*, 4> CounterNames{};
  std::array<QLabel*, 4> CounterValues{};
  std::array<QWidget*, 4> CounterRows{};
  QLabel* Temperature;
  QWidget* TemperatureRow;
  QLabel* MilliAmps;
  QWidget* MilliAmpsRow;
  QSlider* AnalogOut;
  QMenu* Menu;
  std::array<QAction*, 13> OptionItems{};
  QAction* CardSetupItem;

  // Per output lamp: forced from this frame, the switch value the next click sends, and
  // whether a forcing waits for the next status.
  std::array<bool, 3> HandMark{};
  std::array<int, 3> SwitchValue{1, 1, 1};
  std::array<QString, 3> Pending{"0", "0", "0"};

 private:
  void StoreOptionWord(std::uint16_t word);
  void ShowParts();
  int machine_ = 1;
  int cardAddress_ = 33;
  bool microSystem_ = false;
  int unitLow_ = 0, rawLow_ = 0, unitHigh_ = 0, rawHigh_ = 0;
};
