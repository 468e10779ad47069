#pragma once
// The "Calibrate" sheet of the Micro screen's flow-chart tab: the card measures a
// product pump's capacity itself; the screen starts and watches the card's calibration
// program, asks for the quantity pumped into the measuring cup, turns it into the
// product's pump capacity in the capacity chart and cleans the transport tube with timed
// water and air flushes. One timer (Timer2, its state in Timer2Tag) drives the steps and
// also follows the chart read-back, the version-list read-back and the paced temperature
// chart update of the same tab. Main thread only; the card's answers are awaited with
// the main thread blocked, as the card needs a second between tries.
//
// The test buttons of the same sheet (valve and pump tests) are TMicroValveTests.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "micro/valve_tests.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;
class TMicroForm;
class TStringGridDraw;
enum class MicroSubCommand : std::uint8_t;

// The calibration state the screen's status display reads ("Prepare"'s help context).
enum PrepareState {
  kPrepareIdle = 0,
  kPrepareStarted = 1,
  kCalibrationStarted = 2,
  kCalibrationFinished = 3,
  kWaterFlushStarted = 4,
  kQueuePurged = 5,
};

// The capacity entry's limits and its mode byte flag.
inline constexpr int kCapacityEntryMin = 200;
inline constexpr int kCapacityEntryMax = 10000;
inline constexpr int kTwentySecondModeFlag = 64;
// The calibration log's header.
inline constexpr const char* kCalibrationInfoHeader = "DateTime;ProductNo;Gram;Weight";

// The mode byte of a calibration: 2 low speed, 3 high speed, + 64 for a 20-second run at
// high speed.
int CalibrationModeByte(bool highSpeed, bool twentySeconds);
// The capacity stored for a capacity-entry value: weight % of the value (three times
// the entry after a 20-second run at high speed), rounded; nullopt-like -1 when the
// entry is no number or outside 200..10000.
int CapacityFromEntry(const QString& entry, int weightPercent, bool tripled);

class TPumpCalibration {
 public:
  TPumpCalibration(TMicroForm& form, QWidget* sheet);
  ~TPumpCalibration();
  TPumpCalibration(const TPumpCalibration&) = delete;
  TPumpCalibration& operator=(const TPumpCalibration&) = delete;

  // True, after posting "Do not calibrate while download to flash", while the flash
  // update window is shown.
  bool FlashUpdateBlocks();
  void ProductValgChange();
  int ProductOfChoice() const;
  void PrepareClick();
  void BitBtn47Click();  // "Calibrate"
  void WaterFlushClick();
  void AirFlush1Click();
  void StopCal1Click();
  void InsertPChartClick();  // "Devide P.Cap"
  void CalWaterChange();
  void Timer2Timer();
  void Timer5Timer();
  // The other long jobs of the tab: the chart read-back (state 1), the version list read-back
  // (state 10) and the temperature chart update (state 30, refused unless idle).
  void StartChartRead();
  void StartVersionRead();
  bool StartTempChartUpdate();

  // Controls of the sheet.
  QCheckBox* CalibrateHighSpeed;
  QSpinBox* TestValve;
  QSpinBox* CalWater;
  QSpinBox* CalAir;
  QPushButton* Prepare;
  QPushButton* BitBtn47;
  QPushButton* WaterFlush;
  QPushButton* AirFlush1;
  QPushButton* InsertPChart;
  QPushButton* StopCal;
  QPushButton* Button23;  // "StepInfo"
  QPushButton* ReadCntChartFraFlash;  // "Read new chart"
  QPushButton* HentVersjon;           // "Update version list"
  QPushButton* BitBtn50;              // "Update temp chart"
  QProgressBar* ChartBar;
  QProgressBar* ProgressBar3;
  QLabel* Label64;
  QLabel* Label65;
  QLabel* Label57;
  QLabel* Label58;
  QLabel* AVerdi;
  QLabel* CntImage;
  QLabel* Glasses;
  QLabel* LiterMaal1;
  QWidget* Sheet;
  QWidget* PageControl2;  // the calibration pages, disabled while the chart is read back
  QTimer* Timer2;
  QTimer* Timer5;

  // The state the sheet's controls keep in their tags and help contexts.
  int Timer2Tag = 0;
  int PrepareTag = 0;
  int PrepareHelpContext = kPrepareIdle;
  int BitBtn47Tag = 0;
  int WaterFlushHelpContext = 0;
  int AirFlush1HelpContext = 0;
  int Label57HelpContext = 0;  // 1: log the calibration when the next water flush ends
  int InsertPChartTag = 0;     // the capacity, grams per 60 s
  int ReadChartHelpContext = 3;
  int BitBtn50HelpContext = 0;
  int ProgressBar3Tag = 0;
  int LastStatus = 0;          // the card's last calibration status byte
  int RunProduct = 0;          // PageControl2.Tag: the product of the running calibration
  QString RunProductText;      // PageControl2.HelpKeyword
  int RunMode = 0;             // the mode byte the calibration was prepared with
  bool Timer5Tag = false;

  // The card version list rebuilt after its read-back; the screen's version page sets it.
  std::function<void()> VersionListChanged;
  // Where the events go; the screen's intake unless a test records them.
  std::function<void(const QString&)> PostEvent;

 private:
  void CapacityEntry();
  void EnableAfterFlush();
  void CloseFlush();
  bool FactoryCalibration(int product, int mode, int output, int& status);
  bool SetOutputs(int a, int b, int c, int seconds10);
  // The card's clock exchange with `parameter` as its mode byte, four tries.
  bool CardClockCommand(MicroSubCommand sub, int parameter);
  void LogCalibration();
  void ComError(int step);
  // Timer2 in `state`, ticking every `intervalMs`.
  void StartTimer2(int state, int intervalMs);
  void StopTimer2();
  void SetChartControls(bool enabled);
  TStringGridDraw& CapacityChart() const;
  int RoutingValve() const;

  TMicroForm& form_;
};

// The sheet and the test buttons the Micro screen holds as one.
class TMicroCalibrationSheet {
 public:
  explicit TMicroCalibrationSheet(TMicroForm& form);
  ~TMicroCalibrationSheet();
  QWidget* Sheet;  // "CalibrerSheet"
  std::unique_ptr<TPumpCalibration> Calibration;
  std::unique_ptr<TMicroValveTests> Valves;
};
