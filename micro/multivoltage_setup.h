#pragma once
// The set-up of one machine's multivoltage card: what the set-up window shows and does,
// kept apart from the window so it runs without one. The window copies its controls into
// `fields` before an action and back after it.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

#include "micro/mvc_commands.h"

// The program-signal types the list offers, in its order.
struct MvcTypeEntry {
  const char* text;
  std::uint8_t code;
};
const std::array<MvcTypeEntry, 6>& MvcTypeEntries();

inline constexpr int kMvcNoticeRed = 255;
inline constexpr int kMvcNoticeGreen = 65280;
inline constexpr int kMvcFavourites = 12;
inline constexpr int kMvcDisplayItems = 11;
inline constexpr int kMvcCounters = 4;
inline constexpr int kMvcStepCount = 4;  // "Prewash", "MainWash", "Bleatch", "Rinse"
inline constexpr int kMvcBleachStep = 2;
inline constexpr int kMvcDelayDisabled = 255;

// The window's editable values, as the controls hold them.
struct MvcFields {
  int typeCode = 0;
  int bleachDelay = 0, desDelay = 0, starchDelay = 0, holdType = 0, signalCount = 0;
  std::array<bool, kMvcStepCount> steps{};
  bool inverseSignal = false, inverseRange = false, analogueActive = false;
  int minKilo = 6, maxKilo = 5, maxProgram = 1;
  std::array<int, kMvcCounters> counterModes{};
  std::array<QString, kMvcCounters> counterNames;
  std::array<bool, kMvcDisplayItems> display{};
  std::array<QString, kMvcFavourites> favourites;
  QString unitLow = QStringLiteral("1"), unitHigh = QStringLiteral("100");
  QString rawLow = QStringLiteral("219"), rawHigh = QStringLiteral("953");
  bool fourTo20 = true;  // unchecked: pt-100
  QString message;       // the test message to the terminal
};

// What the type code shows (and enables).
struct MvcVisibility {
  bool bleachDelay, stepList, starchDelay, desDelay, clockDelayCaption, signalCount, maxProgram, calibrationGroup;
  bool kilos, display, grid, holdType, updateButtons, calibrationArea;
  bool counters12Enabled, counter4;
};
MvcVisibility MvcVisibilityFor(int typeCode);

// The signal count field by type: its caption, range and hint.
struct MvcSignalCountShape {
  QString caption;
  int low = 0, high = 255;
  QString hint;
};
MvcSignalCountShape MvcSignalCountFor(int typeCode);

class TMultivoltageSetup {
 public:
  // A notice of the message window: a question answers true on "Yes".
  using NoticeFn = std::function<bool(bool question, const QString& text, int colour)>;

  explicit TMultivoltageSetup(NoticeFn notice);

  MvcFields fields;
  int machine = 1;
  int cardAddress = kDefaultMicroCardAddress;
  QString tag = QStringLiteral("MultivoltageForm");

  // The window's marks.
  bool loading = false;
  bool limitsChanged = false;
  bool settingsSaved = false;  // read and cleared by the card frame
  bool namesSaved = false;     // read and cleared by the card frame
  bool sent = false;
  bool updateMvcEnabled = false;
  bool updateTerminalEnabled = false;
  bool sendEnabled = false;
  bool calibrateEnabled = false;
  bool saveNamesVisible = false;
  bool reading = false;  // the 5-s analogue read runs
  int progress = 0;      // the progress bar
  QString caption;
  QString bottomText;
  QString readText;      // "Card :" m " A1 :" value
  QString calibrationHint;
  std::array<QString, kMvcCounters> counterHints;
  std::array<QString, kMvcCounters> counterCaptions;
  std::array<int, 26> lastRead{};  // per machine, A1 of the last status read
  QString lowText, highText;       // of the last calibration since program start
  QStringList calibrationLog;
  // Whether the flash update window is showing (then counter modes are not sent).
  std::function<bool()> flashUpdateVisible;

  // Whether a window may open for a machine: 1 to the page-0 machine count.
  static bool MachineInRange(int machine);
  void LoadMachine();
  // The des delay byte by type, stored in the image; for type 2 the checked steps.
  std::uint8_t SettDisDelay();
  // Every field into the image, then the project file.
  void LagreTilFlash();

  void UpdateMvc();
  void UpdateTerminal();
  void FavouriteClicked(int row);  // 0..11
  bool SendTestMessage();
  void CounterModeChanged(int counter, int mode);  // counter 1..4
  void CounterNameEdited(int counter, const QString& name);
  void SaveCounterNames();
  void SetEnergyFactor(int counter, double factor);
  // The counter label's prompt: its caption, and the typed factor (comma or point) taken;
  // false for text that is no number.
  QString EnergyFactorCaption(int counter) const;
  bool EnergyFactorEntered(int counter, const QString& text);

  // One status read; true when the card answered.
  bool ReadAnalogue();
  void CopyReadToLow();
  void CopyReadToHigh();
  bool CalibrationPoints(int targetUnits);
  void Calibrate();
  QString AnalogueInfo() const;

  // "<"/">": false when the user kept the machine (or the target is out of range).
  bool GoTo(int target);
  // True when the window may close.
  bool MayClose();

  // Limits as edited: "Min Kilo" 6..255, "Max Kilo" 5..255.
  void SetMinKilo(int v);
  void SetMaxKilo(int v);
  void SetMaxProgram(int v);
  // A delay caption clicked: the delay becomes 255 (disabled).
  void DisableDelay(int& delay);
  // "Bleatch" can be chosen only with the bleach delay disabled (type 2).
  bool BleachStepEnabled() const;
  QString StepNote() const;
  // The note of type 2 as a load shows it.
  QString LoadedStepNote() const;

 private:
  bool Notice(bool question, const QString& text, int colour) { return notice_ ? notice_(question, text, colour) : false; }
  bool UpdateData() const;
  QString CalibrationSuffix() const;
  void UnlegalValues();
  std::array<bool, kMvcFavourites> rowMarks_{};
  NoticeFn notice_;
};
