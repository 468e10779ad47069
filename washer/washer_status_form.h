#pragma once
// The settings and status window of one washer: its VarFil [Extractor<n>] settings on eight
// pages, saved by an administrator, stepping through the washers with "Previous" and "Next",
// and while it shows a washer, the values its thread publishes, its counters and a trend of
// its temperature and pH.
//
// A key that is not stored shows, and so saves, the default the washer's readers use. A
// stored value a control cannot show (out of its range, or naming no list entry) stays as
// stored until that control is edited.
#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

#include "core/basis_form.h"
#include "core/record_layouts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QWidget;
class TPlotFrame;

class TWashExtractorStatus : public TBasisForm {
  Q_OBJECT

 public:
  explicit TWashExtractorStatus(QWidget* parent = nullptr);
  ~TWashExtractorStatus() override;

  static constexpr int kFullHeight = 625;
  static constexpr int kShortHeight = 306;
  static constexpr int kTimerMs = 2500;
  // The pages, in their order on the page control.
  enum Page { kIoPage, kTimersPage, kTempPage, kTerminalPage, kBasicPage, kDmisPage, kPhPage, kEnergyPage };

  QTabWidget* PageControl;
  QLabel* QueueTimePanel;
  QPushButton* Lagre;
  QPushButton* Forrige;
  QPushButton* Neste;
  QPushButton* Lukk;
  QPushButton* LagreSignal;  // the Timers page's own Save
  QCheckBox* SignalLogging1;
  QCheckBox* HjulLogging;
  QCheckBox* ProtLogging;
  QCheckBox* ProtAlarm;
  QCheckBox* RSLog;
  QSpinBox* QuaskelTimer;
  QTimer* Timer;

  // The live side.
  QWidget* StatusPanel;  // the values of a washer's own controller
  QLabel* RestTime;
  QLabel* ActTemp;
  QLabel* ReqTemp;
  QLabel* StepPanel;
  QLabel* StepText;
  QLabel* SignalCaption;
  QLabel* SignalPanel;
  QLabel* KiloCaption;
  QLabel* KiloPanel;
  QLabel* ProgramPanel;
  QLabel* TempTimer;  // the remaining time; a click opens the day's temperature log
  QWidget* ChartPanel;
  TPlotFrame* Plott;
  QWidget* ScalePanel;
  QLabel* TempCaption;
  QLabel* TempPanel;
  QLabel* PhPanel;
  QWidget* WaterPanel;
  QLabel* VannTeller;   // counter value
  QLabel* VannFaktor;   // factor
  QLabel* VannForbruk;  // usage = factor x counter
  QLabel* VannFaktorCaption;
  QWidget* EnergyPanel;
  QLabel* EnergiTeller;
  QLabel* EnergiFaktor;
  QLabel* EnergiForbruk;
  QLabel* EnergiFaktorCaption;

  // Washer n, modally; "Previous" and "Next" go on with the neighbour, "Close" ends.
  void ShowWasher(int n);
  // Washer n (kept within 1..NumberOfWashers) loaded, chart set up and pre-filled, rights
  // and buttons applied: the form as each round of ShowWasher shows it, without the modal
  // loop and without starting the timer.
  void SelectWasher(int n);
  void LoadSettings();
  void LagreClick();
  void SettKnapper();
  void NesteClick();
  void ForrigeClick();
  void SignalLoggingSaveClick();
  void RSLogClick();
  void TimerTimer();
  void TellerPanelClick();
  void SteamResultatClick();
  void TempTimerClick();
  // A LogA record of this week: plotted when it is of today, at most an hour old, and of
  // the washer's temperature or pH channel.
  void PlotLoggedAnalogRecord(const LogARecord& record);

  int Washer() const { return washer_; }
  bool Loaded() const { return loaded_; }
  // The point budget of the chart for VarFil [Program] "MaxLogMinutes".
  static int ChartPointBudget(int maxLogMinutes);
  // The usage a counter shows: its value times the factor as stored (',' or '.'); a factor
  // that is no number counts as 0.
  static double CounterUsage(const QString& factor, quint32 counter);

  // The control that edits `key` ([Extractor<n>] keys; nullptr when there is none).
  QWidget* Control(const QString& key) const;
  // Whether the control of `key` (and its caption) is shown on its page.
  bool Shown(const QString& key) const;
  // What the control of `key` shows now, as Save would store it.
  QString Value(const QString& key) const;
  // A user's change of the control of `key` to `text` (a list: the entry starting with it).
  void Edit(const QString& key, const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  struct Setting;
  void BuildPages();
  void BuildLiveSide();
  void FillLists();
  void ApplyVisibility();
  void Changed(const QString& key);
  bool StoreAtOnce(const QString& section, const QString& key, const QString& value);
  int TypeShown() const;
  int ListNumber(const QString& key) const;
  int InterfaceShown() const;
  void SetUpChart();
  void PreFillChart();
  void RefreshLiveValues();
  void ReadCounter(int channel, QLabel* counter, QLabel* factor, QLabel* usage);
  void ShowCaption();

  int washer_ = 1;
  int interfaceMcu_ = 1;
  bool loaded_ = false;
  bool loading_ = false;
  QDateTime prefillNow_;
  std::vector<Setting*> settings_;
  std::map<QString, Setting*> byKey_;
};

extern TWashExtractorStatus* WashExtractorStatus;
