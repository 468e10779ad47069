#pragma once
// The measurements of the tunnel modules: TCBWStatus sets up one module (or the outlet):
// its temperature and pH channels, how the temperature is logged and supervised, the
// pH limits and alarms of its pH channel, with a live chart of both values; TAnalogSetups
// shows the temperature modules of a tunnel side by side with a few of the same values.
// Both edit VarFil [Tunnel<n>]; the tunnel thread reloads when told.
#include <QString>

#include "core/basis_form.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class TModuleReader;
class TMultiGrid;
class TPlotFrame;
struct ModuleReading;
class TunnelKeyCheck;
class TunnelKeyCombo;
class TunnelKeySpin;

class TCBWStatus : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kOutlet = 22;

  explicit TCBWStatus(QWidget* parent = nullptr);
  ~TCBWStatus() override;

  // Shows the module modally; true when a change needs the tunnel restarted.
  bool Vis(const QString& tunnelName, int module, int tunnel);
  // Everything Vis does before the window is shown (the chart filled, the timer started).
  void Prepare(const QString& tunnelName, int module, int tunnel);
  // What Vis does once the window has closed.
  void Finish();
  void LoadModule();

  int Tunnel() const { return tunnel_; }
  int Module() const { return module_; }
  bool RestartNeeded() const { return restartNeeded_; }
  // The chosen pH channel 1..8 (0 none).
  int PhChannel() const;
  int TempChannel() const;

  QTabWidget* PageControl;
  QWidget* TempPage;  // "Temp-Loggging"
  QWidget* pHPage;    // "pH-Logging"
  QGroupBox* ChartGroup;
  TPlotFrame* Plot;
  QLabel* Temp;
  QLabel* pH;
  QLabel* TempLabel;
  QLabel* pHLabel;
  QTimer* Timer;
  // Reads the card for the timer, off the main thread.
  TModuleReader* Reader;
  QWidget* BottomPanel;
  QPushButton* Lagre;
  QPushButton* Button1;  // "Close"
  QPushButton* Button2;  // ">"
  QPushButton* Button3;  // "<"

  TunnelKeyCombo* TempBox;
  TunnelKeyCombo* pHBox;
  TunnelKeySpin* Skala;
  TunnelKeySpin* steg;
  TunnelKeyCombo* LoggType;
  QLabel* MinTempLabel;
  TunnelKeySpin* MinTemp;
  TunnelKeySpin* TempDropp;
  QLabel* TempKammerLabel;
  TunnelKeySpin* TempKammer;
  TunnelKeySpin* MaxTempCh;
  TunnelKeyCheck* TaVekkImage;
  QGroupBox* CondAlarm;
  TunnelKeySpin* CondAlarmOff;
  TunnelKeySpin* CondAlarmMCU;
  TunnelKeySpin* CondAlarmRelay;
  QGroupBox* pHLimits;
  TunnelKeySpin* pHMax;
  TunnelKeySpin* pHMin;
  QLabel* pHTimerLabel;
  TunnelKeySpin* pHTimer;
  TunnelKeySpin* pHAlarm;
  TunnelKeyCheck* pHMsg;
  TunnelKeyCheck* HentFraKol;
  TunnelKeySpin* AlarmTid;
  TunnelKeySpin* pHalarmMCU;
  TunnelKeySpin* pHAlarmRele;

  // Starts a read of the module's channels; its values reach the chart later.
  void TimerTimer();
  // A read under way that has not reached the chart yet.
  bool ReadPending() const;
  void Button2Click();
  void Button3Click();
  void TempBoxChange();
  void pHBoxChange();
  void LoggTypeChange();
  void AlarmTidChange();
  // A click on the delay's label: no delay.
  void pHTimerLabelClick();
  bool LagreClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPages();
  void FillChart();
  void ShowReading(const ModuleReading& reading);
  void PhLimitChanged();
  void Edited();

  int tunnel_ = 1;
  int module_ = 1;
  int modules_ = 1;
  int mcu_ = 1;
  bool plc_ = false;
  bool restartNeeded_ = false;
  bool loading_ = false;
  QString tunnelName_;
};

extern TCBWStatus* CBWStatus;

class TAnalogSetups : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kSavedColumns = 8;

  explicit TAnalogSetups(QWidget* parent = nullptr);
  ~TAnalogSetups() override;

  // Shows the tunnel's temperature modules modally.
  void Vis(int tunnel);
  void FormShow();
  void GridDblClick();
  bool Button1Click();

  int Tunnel = 1;
  TMultiGrid* Grid;
  QPushButton* Button1;  // "Save"
  QPushButton* Close;
};

extern TAnalogSetups* AnalogSetups;
