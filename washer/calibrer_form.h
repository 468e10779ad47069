#pragma once
// The pump calibration window: a service technician measures the capacity of the product
// pump of one dosing column of a washer or a tunnel with a measuring cup, and for columns
// with a flow counter records the counter chart (pulses in each second of a 30 s run).
// The window also tests the column's outputs, runs a volume test by the stored capacity
// and chart, keeps its own settings and its event list. Everything runs in the main
// thread; every card command goes to the MCU line with the caller tag "Kalibrering".
//
// The recipe editors open it, and the column test window, through the two functions at
// the end.
#include <QByteArray>
#include <QString>

#include <array>
#include <utility>
#include <vector>

#include "core/basis_form.h"
#include "washer/calibration_save.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;
class TStringGridDraw;

// The I/O values of the column being calibrated, from its washer or tunnel I/O row.
struct CalibrationColumnIo {
  int flowType = 0;
  int mcu = 0;
  int pumpOutput = 0;
  int waterValve = 0;
  int secondWaterValve = 0;  // washers: 15 b, shown after a "."
  int airValve = 0;
  int airMcu = 0;  // tunnels only: a washer row names no air card
  int waterCounter = 0;    // 11 a (tunnel 17 a): pre-water and water test
  int productCounter = 0;  // 11 b (tunnel 17 b)
  int counter = 0;         // the counter whose pulses are charted
  int dosingValve = 0;
  int dosingValveMcu = 0;
  int analogOutput = 0;  // washers only
  std::array<int, 2> speedValue{};  // medium, very low
  std::array<int, 3> capacity{};    // high, medium, very low (a tunnel has one)
};

// Reads the column's row: washer MachineIO [Extractor<machine>] or tunnel CBWIO
// [Tunnel<machine>] row `column`; missing or non-numeric fields read 0.
CalibrationColumnIo ReadCalibrationColumnIo(bool washer, int machine, int column);

// The calibration procedure's verdict on a 30 s pulse series (one value a second): 0 none,
// 1 too few pulses in a second, 2 unstable, 3 too many, 4 too few in total, 5 zero pulses
// at the start. `details` are the message's bracketed values.
struct ChartVerdict {
  int verdict = 0;
  int average = 0;
  QStringList details;
};
ChartVerdict JudgeChart(const QByteArray& pulses, bool chartFlowType, int minHz, int maxDeviationPercent);

class TCalibrerForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TCalibrerForm(QWidget* parent = nullptr);
  ~TCalibrerForm() override;

  // Set by the opener before the window is shown.
  bool Washer = true;
  int Machine = 1;
  int Column = 1;
  int Product = 1;
  int DosingGroup = 1;  // tunnels

  // Procedure states.
  static constexpr int kIdle = 0;
  static constexpr int kPreWater = 1;
  static constexpr int kProduct = 2;
  static constexpr int kVolumeTest = 3;
  static constexpr int kProductTest = 4;
  static constexpr int kAirTest = 255;
  static constexpr int kRunSeconds = kCalibrationRunSeconds;

  // --- the calibration
  void FormShow();
  void PumpeKalibrerClick();
  void Fortsett1Click();
  void Fortsett2Click();
  void Timer3Timer();
  void TimerTimer();
  void Timer1Timer();
  void Timer5Timer();
  void Timer4Timer();
  void LagreJaClick();
  void IkkeLagreClick();
  void FartValgChange();
  // --- the tests, the volume test, the settings and the event list
  void TestPumpeClick();
  void TestVannClick();
  void LuftTestClick();
  void Timer2Timer();
  void DoserVolumClick();
  void AvsluttClick();
  void StengClick();
  void LagreSetupsClick();
  void StartTidChange();
  void MinHzPulserChange();
  void MaxCNTAvvikChange();
  void GramBoxClick();
  void VolumChange();
  void TellerNummer2Click();
  void Label8Click();
  void EditCntName1Click();
  void HideIO1Click();
  void OpenDosingvalveClick();
  void vannfortype2Click();
  void ListBox1DblClick();
  void ClearEvents1Click();
  void Edit1Click();
  void PopupMenu1Popup();
  void Kopieralt1Click();
  void SaveEvents();
  void Button1Click(int helpNumber);  // "Test Lav" (1) and "Test Hoy" (3)
  void Timer6Timer();

  // Helpers.
  // Adds "<n> <before><text><detail>." at the top of the event list, tagged n.
  void SettInnMld(int number, const QString& detail = QString(), const QString& before = QString());
  void Knapper(bool on);
  void SettAvAlleForsett();
  void SettTreVeisventil(bool on);
  // The volume a run of the calibration's length gives at the shown capacity.
  int TidsVolum() const;

  // What the window works with, for the tests and the opener.
  int State() const { return state_; }
  const CalibrationColumnIo& Io() const { return io_; }
  int CounterShown() const { return counter_; }
  int Average() const { return average_; }
  long long Total() const { return total_; }
  bool CalibrationRunning() const { return running_; }
  QStringList EventLines() const;
  int EventTag(int row) const;
  // The stored capacity shown as current and old capacity.
  int ShownCapacity() const { return shownCapacity_; }

  // Controls (object names as on the form).
  QLabel* MaskinLabel;
  QLabel* ProduktLabel;
  QLabel* VektLabel;
  QGroupBox* IOPanel;
  QLabel* PumpeUtg;
  QLabel* VannUtg;
  QLabel* LuftUtg;
  QLabel* TellerNummer;
  QPushButton* TellerNummer2;
  QPushButton* Label8;
  QLabel* McuNr;
  QGroupBox* FartBox;
  QComboBox* FartValg;
  QLabel* AoutLabel;
  QPushButton* PumpeKalibrer;
  QPushButton* Fortsett1;
  QPushButton* Fortsett2;
  QPushButton* LagreJa;
  QPushButton* IkkeLagre;
  QPushButton* TestPumpe;
  QPushButton* TestVann;
  QPushButton* LuftTest;
  QPushButton* DoserVolum;
  QPushButton* Avslutt;
  QPushButton* Steng;
  QPushButton* TestLav;
  QPushButton* TestHoy;
  QPushButton* TestA;
  QSpinBox* TestAntall;
  QGroupBox* SetupBox;
  QSpinBox* TestTid;
  QSpinBox* LuftTid;
  QSpinBox* TestVolum;
  QSpinBox* StartTid;
  QSpinBox* MinHzPulser;
  QSpinBox* MaxCNTAvvik;
  QLabel* StartTidLabel;
  QLabel* TestTidLabel;
  QLabel* LuftTidLabel;
  QLabel* TestVolumLabel;
  QLabel* MinHzLabel;
  QLabel* MaxCntLabel;
  QPushButton* LagreSetups;
  QComboBox* GramBox;
  QLineEdit* Volum;
  QLabel* Kapasitet;
  QLabel* GammelKap;
  QLabel* Teller;
  QLabel* HovedCnt;
  QLabel* GjennomsnLabel;
  QLabel* Gjennomsn;
  QLabel* VolumCntLabel;
  QLabel* VolumCnt;
  QLabel* Indikator;
  TStringGridDraw* Grid;
  QListWidget* ListBox1;
  QMenu* PopupMenu1;
  QAction* ClearEvents1;
  QAction* HideIO1;
  QAction* OpenDosingvalve;
  QAction* vannfortype2;
  QAction* Edit1;
  QMenu* GridMenu;
  QAction* Kopieralt1;
  QMenu* IOMenu;
  QAction* EditCntName1;
  QTimer* Timer;
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* Timer3;
  QTimer* Timer4;
  QTimer* Timer5;
  QTimer* Timer6;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString Section() const;  // "Extractor<n>" or "Tunnel<n>"
  QString ProductName() const;
  bool SpeedControlled() const { return Washer && io_.analogOutput > 0; }
  int SpeedIndex() const;  // 0 "Select speed", 1 high, 2 medium, 3 very low
  void ReadShownCapacity();
  void ShowCounterName();
  void ClearGrid();
  void AddGridRow(const QString& pulses);
  void SetIndicator(bool on);
  void StartPulseStatusRun(int state, int output, int counter, int seconds);
  QString CardIo(int a, int b) const;
  QString CardIo(int a, int b, int c) const;

  CalibrationColumnIo io_;
  int state_ = kIdle;
  int counter_ = 0;  // the counter shown
  int pollCounter_ = 0;  // the counter the status poll of Timer1Timer reads
  int currentOutput_ = 0;
  QByteArray pulses_;
  long long total_ = 0;
  int average_ = 0;
  unsigned volumePulses_ = 0;
  bool running_ = false;
  bool waterRun_ = false;
  bool lowRateWarned_ = false;
  bool waterOption_ = false;
  bool dosingValveOpen_ = false;
  int shownCapacity_ = 0;
  int evaluationTicks_ = 0;
  int airSeconds_ = 0;
  int gridRows_ = 0;
  int indicatorPhase_ = 0;
  int constructorTestKind_ = 0;
  int expectedPulses_ = 0;
  bool closing_ = false;
  // Settings read at show.
  int volumeCounter_ = 0;
  int bypassValve_ = 0;
  int volumeMcu_ = 1;
  double flowFactor_ = 1.0;
  bool showing_ = false;
};

extern TCalibrerForm* CalibrerForm;

// Opens the calibration window (not modally) for dosing column `column` of washer or
// tunnel `machine`, product `product`; `dosingGroup` is the tunnel column's dosing group.
void OpenPumpCalibration(bool tunnel, int machine, int column, int product, int dosingGroup);
// Opens the column test window modally: kind 1 the product pump, 2 the water valve, 3 the
// air valve of the column.
void OpenColumnTest(bool tunnel, int machine, int column, int kind, int product);
