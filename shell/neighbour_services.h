#pragma once
// What the main window uses of the subsystems above it: the washer, tunnel, Micro,
// plant-utility and report subsystems own their threads, frames and windows, and each
// fills in its table here once at start (app/ wires them). This library links to none
// of them. An entry left empty means that part of the plant is not built in: its
// threads cannot be created and its windows do not exist, and the main window goes on
// without them as it does for any thread that fails to start.
//
// Every entry is called in the main thread. Factories create a thread unstarted; the
// main window hooks its end and starts it.
#include <QDate>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/global_settings.h"
#include "supervision/supervision_state.h"

class QThread;
class QWidget;
struct RedosingRecord;

// The washer frame on the main window, one per washer-extractor.
class TMaskinFrameOps {
 public:
  virtual ~TMaskinFrameOps() = default;
  virtual QWidget* Widget() = 0;
  // Initialise for washer n from VarFil [Extractor<n>].
  virtual void Setup(int washer) = 0;
  // Kilo, program, dosing group, customer and production result back to [Extractor<n>].
  virtual void SaveValues() = 0;
  virtual void EnableEdits(bool allowed) = 0;
  virtual void ShowUserControls() = 0;
  virtual void RefreshProduction() = 0;
  // Once a second.
  virtual void TickUsedTime() = 0;
  virtual void SetStatusText(const QString& text) = 0;
  // Values below 0 leave the shown value as it is (the dosing group: 0 and below). The
  // status text is always replaced; message lines without a ';' leave the lines shown.
  virtual void ShowMachineState(int kilo, int classification, int dosingGroup, int customer, int calculatedTime,
                                int okFlag, const QString& statusText, const QString& messageLines) = 0;
  // The edit fields as integers, -1 for an empty or non-numeric field.
  virtual void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) = 0;
};

// A module frame's bag data as the tunnel view gives it out: the batch, the dosing state
// of each of the 36 columns, and per measurement channel 1..8 the average, minimum and
// maximum of the samples, with the loading time (time of day) and the accumulated time
// at temperature (days).
struct TBagData {
  double kilo = 0;
  int program = 0;
  int customer = 0;
  std::array<std::uint8_t, 36> columnStates{};
  std::array<double, 8> averages{};
  std::array<double, 8> minima{};
  std::array<double, 8> maxima{};
  double loadingTime = 0;
  double accumulatedTime = 0;
};

// The tunnel view, freed and created again when tunnel threads restart. Frames are
// addressed by kind (0 loading, 1 tunnel, 2 outlet) and tunnel number.
class TGrafFormOps {
 public:
  virtual ~TGrafFormOps() = default;
  virtual QWidget* Window() = 0;
  virtual void ShowTunnelButtons(bool recipe, bool program, bool setups) = 0;
  virtual void SetFramesEnabled(bool enabled) = 0;
  // False, with `data` untouched, for a position that does not exist.
  virtual bool ReadBagData(int kind, int tunnel, int module, bool resetCounts, TBagData& data) = 0;
  // A value below 0 leaves its field as it is.
  virtual void ShowBagData(int kind, int tunnel, int module, double kilo, int program, int customer) = 0;
  // Kind 1 temperature, 2 pH (value in tenths); timeValue in days.
  virtual void ShowModuleMeasurement(bool record, int tunnel, int module, int kind, double value,
                                     double timeValue) = 0;
  virtual void MoveBagData(int sourceKind, int sourceTunnel, int sourceModule, int destinationKind,
                           int destinationTunnel, int destinationModule, bool clear) = 0;
  virtual void MoveBagsForward(int kind, int tunnel, int first, int last, int outletKind, int outletTunnel,
                               int outletModule) = 0;
  virtual void ShowTunnelStatus(int tunnel, int kind, const QString& text) = 0;
  virtual void UpdateModuleTimer(int tunnel, int module, int delta) = 0;
  virtual void ShowTunnelRunState(int tunnel, int colour, double time) = 0;
  virtual void SetColumnState(int tunnel, int module, int column, int state) = 0;
  // The tunnel's counters from VarFil and its modules again from the bag file.
  virtual void ReloadTunnel(int tunnel) = 0;
};

// The tunnel process picture.
class TTunnelprosessform2Ops {
 public:
  virtual ~TTunnelprosessform2Ops() = default;
  virtual void ShowDropProgram(int tunnel, int program) = 0;
  virtual void ShowPumpState(int tunnel, int processNumber, int group, int kind, int value) = 0;
  // The program of the bag now in a tunnel module.
  virtual void ShowModuleProgram(int /*tunnel*/, int /*module*/, int /*program*/) {}
};

// The washer process picture.
class TMaskinprosessOps {
 public:
  virtual ~TMaskinprosessOps() = default;
  virtual void ShowPumpState(int pumpGroup, int washer, int pump, int kind, int value) = 0;
  virtual void ShowColumnProgress(int pumpGroup, int washer, int kind, int value) = 0;
};

// The pumps-and-counters window.
class TPumpsAndCntOps {
 public:
  virtual ~TPumpsAndCntOps() = default;
  virtual void ShowPumpRun(int machine, std::uint8_t a, std::uint8_t b, int step, int dosingGroup, int c,
                           const QString& rowText, int d, std::uint8_t e) = 0;
};

// The re-dosing window: pending re-doses restored at start.
class TRedoseringsFormOps {
 public:
  virtual ~TRedoseringsFormOps() = default;
  virtual void AddRedosingRow(int entry, int moduleOrMachine, const QString& rowText) = 0;
  virtual void AddResetButton(int entry, const QString& rowText) = 0;
  // A re-dose run's progress on the row of (page, column): run state 0..4 and progress
  // kind 0..3; a total or value below 0 leaves its text as it is.
  virtual void ShowRedosingProgress(int /*page*/, int /*column*/, int /*state*/, int /*kind*/, int /*total*/,
                                    int /*value*/) {}
  // The last re-dose of a tunnel is done: the window closes when it is shown.
  virtual void CloseRedosingWindow() {}
};

struct WasherDosingServices {
  std::function<QThread*(int washer)> CreateMaskin;
  std::function<QThread*(int washer)> CreateMaskinNy;
  std::function<QThread*(int washer, int group, bool first)> CreateMaskinGr;
  std::function<QThread*(int line, int terminal)> CreateTerminal;
  std::function<void()> InitDosingQueue;
  std::function<void()> SaveDosingQueue;
  std::function<int()> CountQueuedWashers;
  // Seconds since the washer entered the queue, -1 when its slot is empty.
  std::function<int(int washer)> DosingQueueWaitSeconds;
  std::function<void(int washer)> ReleaseDosingTurn;
  // 0: every interface.
  std::function<void(int interfaceNumber)> SendProtocolTables;
  // Created with the main window's washer box as owner: Widget() is a child of owner.
  // The main window keeps the frame and frees it before the box, frame widget or not.
  std::function<std::unique_ptr<TMaskinFrameOps>(QWidget* owner, int washer)> CreateWasherFrame;
  std::function<TPumpsAndCntOps*()> PumpsWindow;
  std::function<TMaskinprosessOps*()> WasherPicture;
  // The washer whose programme and settings tables open next (the menus choose 1).
  std::function<void(int washer)> SelectTableWasher;
};

struct TunnelDosingServices {
  std::function<QThread*(int tunnel)> CreateTunnel;
  std::function<QThread*(int tunnel, int group)> CreateTunnelGr;
  // The tunnel view: created at start and again after a restart of tunnel threads.
  std::function<TGrafFormOps*()> CreateTunnelView;
  std::function<void(TGrafFormOps*)> FreeTunnelView;
  std::function<TTunnelprosessform2Ops*()> TunnelPicture;
  std::function<TRedoseringsFormOps*()> RedosingWindow;
  // The close: every re-dose run still going is asked to stop and waited for.
  std::function<void()> StopRedosingRuns;
  // Shows the dosing table (programmes false) or the programme table of a tunnel.
  std::function<void(bool programmes, int tunnel)> ShowTunnelTable;
  // The tunnel (its number and section) the three tunnel tables open on next.
  std::function<void(int tunnel)> SelectTableTunnel;
  // The re-dosing window's runs, each made, started and left to free itself when it ends.
  // A tunnel row's run takes the row's copy of the column's record with the counts of
  // the record as VarFil holds it now (earlier runs change them); a washer's run only
  // releases the washer's stop relay.
  std::function<void(const RedosingRecord& copy, const RedosingRecord& current)> StartRedosing;
  std::function<void(int washer)> StartWasherRedosing;
};

struct MicroDosingServices {
  std::function<QThread*()> CreateMicroFilTread;
  // Prepares the Micro screen after its thread started, and shows it.
  std::function<void()> InitAndShowMicroForm;
};

struct PlantUtilityServices {
  std::function<QThread*(int tank)> CreateDayTank;
  std::function<QThread*(int plant)> CreateHeatExchangerTread;
  std::function<QThread*()> CreateDivTread;
  // One energy display per energy-recovery plant, created with the main window.
  std::function<QWidget*(int plant)> CreateHeatExchangerForm;
  // The plant view's own timer stops when the program closes.
  std::function<void()> StopPlantViewTimer;
};

struct ReportServices {
  std::function<QThread*()> CreateFtpThread;
  std::function<void(int mode)> WriteWebJson;
  std::function<void(int mode)> ShowServiceReminder;
  // The checklist window built for a mode (1 system, 2 computer, 3 on-site training,
  // 4 Micro report, 5 service) and shown.
  std::function<void(int mode)> ShowChecklist;
  // The water-flushing results window.
  std::function<void()> ShowWaterFlushingResults;
  // Empties the log of the FTP status window (TFtpVisForm).
  std::function<void()> ClearLog;
  // The Upgrade menu's install of a downloaded software package.
  std::function<void()> UpgradeClick;
  // The Micro commissioning: the start-up checklist "MicroCheckList" reset to unchecked.
  std::function<void()> ResetMicroChecklist;
};

// The supervision thread stands outside the slot table; it comes from below, but it is
// built in the same way as the others.
struct SupervisionServices {
  std::function<QThread*(int mcuLine, const QDate& productionDate)> CreateTrobbel;
};

WasherDosingServices& WasherDosing();
TunnelDosingServices& TunnelDosing();
MicroDosingServices& MicroDosing();
PlantUtilityServices& PlantUtilities();
ReportServices& Reports();
SupervisionServices& Supervision();
// Empties every table (tests).
void ClearNeighbourServices();

// Values shared with the washer threads, indexed by washer number 1..40.
extern std::atomic<int> WasherCycles[kMaxWashers + 1];
extern std::atomic<int> WasherMachineGroup[kMaxWashers + 1];
extern std::atomic<double> WasherTotalKilo[kMaxWashers + 1];
// The time each washer stood held today, in days.
extern std::atomic<double> WasherQueueTime[kMaxWashers + 1];
// A washer's hygiene redosing: above 0 a decision is pending and the washer's signal reads
// 0; 101 and above the operator released it. Written by the washer thread, the redosing
// window and the frames; the redosing scan shows a row for each washer above 0.
extern std::atomic<int> WasherRedosingState[kMaxWashers + 1];
// [Extractor<n>] "FailSafe": the stop relay is inverted.
extern std::atomic<bool> WasherFailSafe[kMaxWashers + 1];
// [Extractor<n>] "DMisActive": the washer's own controller link is used.
extern std::atomic<bool> WasherDmisActive[kMaxWashers + 1];
// [Extractor<n>] "SignalLogging": an event line per dosed product.
extern std::atomic<bool> WasherSignalLogging[kMaxWashers + 1];
// The last step the washer's controller reported (1..9 kept from the settings).
extern std::atomic<int> WasherDmisStep[kMaxWashers + 1];
// The seconds the washer's bath has stayed above its disinfection limit this program.
extern std::atomic<int> WasherTempSeconds[kMaxWashers + 1];
// What a washer's own controller reported last, for the washer's live view: program,
// actual and required temperature (°C), remaining time (s), the DMIS phase and dosing
// signal bytes, and the controller's kilo.
extern std::atomic<int> WasherDmisProgram[kMaxWashers + 1];
extern std::atomic<int> WasherDmisActTemp[kMaxWashers + 1];
extern std::atomic<int> WasherDmisReqTemp[kMaxWashers + 1];
extern std::atomic<int> WasherDmisRestTime[kMaxWashers + 1];
extern std::atomic<int> WasherDmisPhase[kMaxWashers + 1];
extern std::atomic<int> WasherDmisSignal[kMaxWashers + 1];
extern std::atomic<int> WasherDmisKilo[kMaxWashers + 1];
// Some washer counts water, energy, or has a temperature channel; some washer's machine
// group is above 1. Set by the washer threads at creation.
extern std::atomic<bool> WasherWaterChUsed;
extern std::atomic<bool> WasherEnergyChUsed;
extern std::atomic<bool> WasherTempChUsed;
extern std::atomic<bool> MachineGroupsInUse;
// The number of the washer whose log settings were changed by its settings window; that
// washer's thread reloads them and sets it back to 0.
extern std::atomic<int> WasherSettingsChanged;

// Values shared with the tunnel threads, indexed by tunnel number 1..8; the day change
// starts them again from 0.
extern std::atomic<int> TunnelCycleCount[kMaxTunnels + 1];
// Dosing errors of each tunnel (missing water, dosing faults), raised by its threads.
extern std::atomic<int> TunnelDosingErrorCount[kMaxTunnels + 1];
extern std::atomic<double> TunnelKilos[kMaxTunnels + 1];
extern std::atomic<int> TunnelEmptyCycleCount[kMaxTunnels + 1];
extern std::atomic<double> TunnelWaterUsage[kMaxTunnels + 1];
extern std::atomic<double> TunnelCycleStop[kMaxTunnels + 1];
extern std::atomic<int> TunnelRunningSec[kMaxTunnels + 1];

// 1 set by the day change: the Micro card thread writes its day summary and sets 0.
extern std::atomic<int> MicroDayChangePending;
// The day's powder usage, written and started again by the day change.
extern std::atomic<double> PowderUsage;

// The FTP thread's last loop (set each second) and its logon test state (1 requested,
// 2 ok, 3 and more failed).
extern AtomicDateTime FtpHeartbeat;
extern std::atomic<int> FtpLogonTestState;
// 1: the Micro screen's service commands ask the FTP thread for a restore from the
// server; 0 after a restore or a refused logon, raised by one after a failed transfer.
extern std::atomic<int> FtpRestoreRequest;
// 1 requested by the day change, 2 when the FTP thread made the backup copy.
extern std::atomic<int> CFDiskBackupState;
// The state of a software upgrade (0 idle, 2 a package downloaded, ...); the close keeps
// it as [Program] UpDate.
extern std::atomic<int> UpgradeState;

// The dosing-queue time-out check runs ([Program] KoeSjekking).
extern std::atomic<bool> QueueCheckEnabled;
// Every user is logged off after an hour without input ([Program] AllUsersOut).
extern std::atomic<bool> AutoLogoffEnabled;
// Minutes between the FTP thread's uploads ([ftp] Timer), set by the settings editor.
extern std::atomic<int> FtpUploadMinutes;
// The customer routine's settings were saved: the auxiliary control thread reloads them
// and clears it.
extern std::atomic<bool> CustomerSettingsChanged;
// The production day as a whole day number (days since 30.12.1899).
extern std::atomic<int> ProductionDayNumber;
