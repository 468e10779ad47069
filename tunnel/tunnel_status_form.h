#pragma once
// The per-tunnel settings of VarFil [Tunnel<n>] on seven pages: the interface card,
// modules, stop relay and stop-dosing input, the cycle watchdog, bag kilos, the dosing-OK
// and pH-OK pulses, hygiene, water and steam metering, the chemical hygiene product
// alarm, re-dosing, automatic pH regulation, the cross reference of the logged
// temperature channels and the automatic messages. Opened modally from the tunnel view.
#include <QFrame>
#include <QString>

#include <vector>

#include "core/basis_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TMultiGrid;
class TunnelKeyCheck;
class TunnelKeyCombo;
class TunnelKeySpin;
class IniSectionValues;

// A small frame with one list of MCU addresses; the choice is stored the moment it
// changes.
class TMCUValg : public QFrame {
  Q_OBJECT

 public:
  explicit TMCUValg(QWidget* parent = nullptr);

  QComboBox* MCUValgBox;

  // Fills the list with the MCU1 and MCU2 cards and selects the one VarFil [section] key
  // names (`defaultAddress` when the key is missing; none when no item has it).
  void Setup(const QString& section, const QString& key, int defaultAddress = 0);
  void MCUValgBoxChange();
  // The address of the chosen item, 0 for none.
  int Address() const;
  const std::vector<int>& Addresses() const { return addresses_; }

 private:
  QString section_, key_;
  std::vector<int> addresses_;
  bool loading_ = false;
};

class TTunnelStatus : public TBasisForm {
  Q_OBJECT

 public:
  explicit TTunnelStatus(QWidget* parent = nullptr);
  ~TTunnelStatus() override;

  // Loads the window for the tunnel and shows it modally.
  void Vis(const QString& text, int tunnel);
  // Everything Vis does before the window is shown.
  void Prepare(const QString& text, int tunnel);

  int Tunnel() const { return tunnel_; }

  QTabWidget* PageControl;
  QPushButton* Button2;  // "Save"
  QPushButton* Button3;  // "Update Tunnel-data"
  QPushButton* Button1;  // "Close"

  // "Setup"
  QLineEdit* TunnelNavn;
  QLabel* MCUInterfaceLabel;
  TunnelKeySpin* MCUInterface;
  TunnelKeySpin* AntKammer;
  TunnelKeySpin* AlarmMCU;
  TunnelKeyCheck* SignalLogging;
  TunnelKeySpin* StoppRele;
  TunnelKeyCheck* FeilSafe;
  TunnelKeySpin* StoppDosering;
  TunnelKeyCheck* DropCycle;
  TunnelKeyCombo* DriftsTimer;
  TunnelKeySpin* MaxTid;
  TunnelKeyCheck* Kammer1Alarm;
  TunnelKeyCheck* Kammer2Alarm;
  TunnelKeySpin* MaxTemp;
  TunnelKeySpin* DosingRecipes;
  TunnelKeySpin* TunnelWashProgram;
  // "Dosing calculations"
  TunnelKeyCheck* SekkKilo;
  TunnelKeySpin* StandardKilo;
  TunnelKeySpin* MinKilo;
  TunnelKeySpin* MaksKilo;
  TunnelKeyCheck* MaxKiloFromCol2;
  TunnelKeySpin* MaxDosTid;
  TunnelKeyCheck* DosOKSignal;
  QGroupBox* DosOkGroup;
  TunnelKeySpin* DosOKRele;
  TunnelKeySpin* DosOkMCU;
  TunnelKeySpin* DosOkTimer;
  TunnelKeySpin* DosSignalTimer;
  TunnelKeyCheck* VisDosOkMelding;
  // "Hygiene setups"
  TunnelKeyCheck* HygAktiv;
  QGroupBox* HygieneGroup;
  TunnelKeyCheck* BrukTab;
  TunnelKeySpin* HygTid;
  TunnelKeyCheck* BrukTempTab;
  TunnelKeyCheck* HygieneMld;
  QGroupBox* AudibleGroup;
  TMCUValg* MCUValg1;
  TunnelKeySpin* HygieneAlarmUtg;
  TunnelKeyCheck* ErrorOrEventMSG;
  TunnelKeyCheck* HygieneStopp;
  TunnelKeyCheck* VannForbruk;
  QGroupBox* WaterGroup;
  TunnelKeyCombo* VannBox;
  QLabel* WaterFactor;
  TunnelKeyCheck* SteamForbruk;
  QGroupBox* SteamGroup;
  TunnelKeyCombo* SteamBox;
  QLabel* SteamFactor;
  QGroupBox* ChemicalGroup;
  TunnelKeySpin* HygieneProdukt;
  QLabel* HygieneProduktName;
  TunnelKeySpin* KjemiAlarmMCU;
  TunnelKeySpin* KjemiAlarmRele;
  TunnelKeySpin* KjemiAlarmTid;
  TunnelKeyCheck* Redosing;
  // "Automatic pH regulation"
  TunnelKeyCheck* AnalogpHSystem;
  TunnelKeyCombo* pHCombo;
  TunnelKeyCheck* pHOkSignal;
  QGroupBox* pHOkGroup;
  TunnelKeySpin* pHokrele;
  TunnelKeySpin* pHokmcu;
  TunnelKeySpin* pHOkTimer;
  TunnelKeySpin* pHSignalTimer;
  TunnelKeySpin* pHLavVerdi;
  TunnelKeySpin* pHHoyVerdi;
  TunnelKeyCheck* pHSignalLogg;
  TunnelKeySpin* pHVenteTid;
  TunnelKeySpin* MaksRepetisjon;
  TunnelKeySpin* pHEkstraDosering;
  TunnelKeyCheck* pHLogging;
  TunnelKeyCheck* SetpHAlarm;
  // "Logg X-Ref"
  QWidget* XRefPage;
  TMultiGrid* XRefGrid;
  // "AutoMsg"
  TunnelKeyCheck* EmptyModuleMsg;
  QLineEdit* EmptyModuleMsgReceivers;
  TunnelKeyCheck* MissingCycleMsg;
  QLineEdit* MissingCycleMsgReceivers;
  // "Various"
  TunnelKeyCheck* HidePress;
  TunnelKeyCheck* HideDrop;

  // Save; false (Save stays enabled) when a key could not be stored.
  bool Button2Click();
  void Button3Click();
  void Button1Click();
  // The counters the tunnel-active list offers (6, or 2 for a card before 2008-02-29).
  int ActiveCounterCount() const { return activeCounters_; }

 private:
  void BuildSetupPage(QWidget* page);
  void BuildDosingPage(QWidget* page);
  void BuildHygienePage(QWidget* page);
  void BuildPhPage(QWidget* page);
  void BuildXRefPage(QWidget* page);
  void BuildMessagePages(QWidget* autoMsg, QWidget* various);
  void LoadControls();
  void LoadXRef(int mcu);
  void FillCounterList(TunnelKeyCombo* box, int mcu, const QString& notUsed, int counters);
  void ApplyVisibility();
  void ApplyRights();
  void ShowFactor(QLabel* label, const TunnelKeyCombo* box);
  // Any edit; `restart` for the controls whose change needs the tunnel restarted.
  void Edited(bool restart);
  void HygieneProduktChange();
  QString Section() const;

  int tunnel_ = 1;
  int rail_ = 0;
  int mcu_ = 17;
  int activeCounters_ = 6;
  bool loading_ = false;
  QString caption_;
};

extern TTunnelStatus* TunnelStatus;
