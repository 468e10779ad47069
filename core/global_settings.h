#pragma once
// The plant configuration the whole program needs at once, read from VarFil.ini when the
// main window is created, before any port is opened or any thread runs. Threads read it
// without a lock; a reload (from the Micro screen) changes values while they run, so
// every value is atomic and every lock here lives as long as the program.
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

inline constexpr int kMaxWashers = 40;
inline constexpr int kMaxTunnels = 8;
inline constexpr int kMaxMcuIndex = 32;        // [MCU0] .. [MCU32]
inline constexpr int kMaxTunnelModules = 21;
inline constexpr int kMaxTunnelGroups = 36;
inline constexpr int kMaxMvcCards = 41;        // card n has address n + 39, 40..80
inline constexpr int kPhLogChannels = 4;

// A date-time that one thread may set while others read it.
class AtomicDateTime {
 public:
  QDateTime load() const;
  void store(const QDateTime& value);
  operator QDateTime() const { return load(); }
  // Milliseconds since the epoch: compared with zov::NowEpochMs() without the time zone.
  std::int64_t EpochMs() const { return msecs_.load(); }
  AtomicDateTime& operator=(const QDateTime& value) {
    store(value);
    return *this;
  }

 private:
  std::atomic<std::int64_t> msecs_{0};  // since the epoch
};

// [Program]
extern std::atomic<int> NumberOfWashers;
extern std::atomic<int> NumberOfTunnels;
extern std::atomic<int> NumberOfTerminals;
extern std::atomic<int> McuComPort;
extern std::atomic<int> AlarmComPort;
extern std::atomic<int> DmisComPort;
extern std::atomic<int> MicroComPort;
extern std::atomic<int> TermComPort;
extern std::atomic<bool> CustomerInUse;
extern std::atomic<int> NumberOfMCU1;
extern std::atomic<int> NumberOfMCU2;
extern std::atomic<int> NumberOfMCU3;
extern std::atomic<int> TunnelLogCount;
extern std::atomic<bool> ExtraFileLog;
extern std::atomic<int> NumberOfMVC;
extern std::atomic<bool> TroubleOutEnabled;
extern std::atomic<bool> OutputLogEnabled;
extern std::atomic<bool> ComLoadLogging;
extern std::atomic<bool> CalibrateMenuOpen;
extern std::atomic<int> McuLoadPercent;
extern std::atomic<int> McuWaitPercent;
extern AtomicDateTime ComTraceUntil;
extern std::atomic<int> EnergyLogInterval;
extern std::atomic<int> LostComMCU;
extern std::atomic<int> LostComRelay;
extern std::atomic<bool> UseMachineGroupUnits;
extern std::atomic<int> WaterFlushCheckLimit;
extern std::atomic<bool> CbwIoLogging;
extern std::atomic<bool> AutoEmergencyReset;
// Every signal of the washers' common data exchange is logged ([Program]
// WashersDataExchangeLogging); read by the supervision thread.
extern std::atomic<bool> WashersDataExchangeLogging;

// The [Program] key of the cost-group registration switch, which the system settings
// editor writes and the washer and tunnel dosing and the monthly report read.
inline constexpr char kCostGroupRegistrationKey[] = "XeqGroup";

// [MCU<n>] "MCUActiv"
extern std::atomic<bool> McuActive[kMaxMcuIndex + 1];

// [Tunnel<n>], indexed from 1.
extern std::atomic<int> TunnelModuleCount[kMaxTunnels + 1];
extern std::atomic<int> TunnelDropCount[kMaxTunnels + 1];
extern std::atomic<int> TunnelMaxpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
extern std::atomic<int> TunnelMinpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
extern std::atomic<int> TunnelTimerpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
extern std::atomic<int> TunnelAlarmpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
extern std::atomic<bool> TunnelMsgpHLogg[kMaxTunnels + 1][kPhLogChannels + 1];
extern std::atomic<int> TunnelpHMaxValue[kMaxTunnels + 1];
extern std::atomic<bool> TunnelpHLogging[kMaxTunnels + 1];
extern std::atomic<int> TunnelpHMaxRep[kMaxTunnels + 1];
extern std::atomic<int> TunnelpHExtra[kMaxTunnels + 1];
extern std::atomic<int> TunnelpHWaitTimer[kMaxTunnels + 1];
extern std::atomic<bool> TunnelpHAlarm[kMaxTunnels + 1];
extern std::atomic<bool> TunnelShowProtocol32Errors[kMaxTunnels + 1];
extern std::atomic<bool> TunnelRemoveKiloWhenProg0[kMaxTunnels + 1];
extern std::atomic<bool> TunnelProtDesimalPoint[kMaxTunnels + 1];
extern std::atomic<bool> TunnelProt31DesimalPoint[kMaxTunnels + 1];
extern std::atomic<int> TunnelHygieneTimer[kMaxTunnels + 1];
extern std::atomic<bool> TunnelEmptyModuleFlag[kMaxTunnels + 1];
// Filled from the tunnel's I/O table by ScanTunnelIOTable.
extern std::atomic<bool> TunnelIoMoveFlag[kMaxTunnels + 1];
extern std::atomic<int> TunnelIoLastModule[kMaxTunnels + 1];
extern std::atomic<int> TunnelModuleEntries[kMaxTunnels + 1][kMaxTunnelModules + 1];

// [Extractor<n>] "DmisKiloLog"
extern std::atomic<bool> WasherDmisKiloLog[kMaxWashers + 1];

// Run-time values shared with the dosing threads, cleared by every load.
extern std::atomic<int> TunnelRestartRequest;
// A tunnel settings window saved tunnel n: its supervision thread reloads and clears it.
extern std::atomic<int> TunnelSettingsChanged;
extern std::atomic<int> EmergencyStopChoice;
extern std::atomic<bool> WasherDosingActive[kMaxWashers + 1];
extern std::atomic<bool> TunnelDosingActive[kMaxTunnels + 1];
// Set when this PC becomes master of a master/slave pair: each dosing thread sends its
// last data to its display again and clears its flag.
extern std::atomic<bool> WasherResendState[kMaxWashers + 1];
extern std::atomic<bool> TunnelResendState[kMaxTunnels + 1];
extern std::atomic<bool> TunnelGroupCalibrate[kMaxTunnels + 1][kMaxTunnelGroups + 1];
// Set by a window that changed a group's tables (the pump calibration); the tunnel's
// dosing group thread reloads its CBWIO and CBWDosing rows and clears it.
extern std::atomic<bool> TunnelGroupReload[kMaxTunnels + 1][kMaxTunnelGroups + 1];

// The shared record of one MV/MVC card: what the set-up load puts there, what the card's
// status read delivers and what the card polling keeps. Read and written only under the
// card's lock in MvcCardLocks.
struct TMvcCard {
  // Filled by the settings load.
  bool cardActive = false;
  std::uint8_t productionChanged = 0;
  std::uint16_t lastProgram = 0;
  std::uint16_t lastCustomer = 0;
  std::uint16_t clockUpdateCount = 0;
  std::uint8_t clockStyle = 0;
  std::uint8_t washerType = 0;
  bool showChannel1 = false;  // [MVC<n>] "1"
  bool showChannel2 = false;  // [MVC<n>] "2"
  std::int8_t channel4InUse = 0;
  std::int8_t channel3InUse = 0;
  bool logging = false;
  double gain3 = 0, offs3 = 0, gain4 = 0, offs4 = 0;
  std::uint16_t highValue4 = 0;
  // Status of the card and the polling's own fields. The card window's offsets of the
  // 141-byte record: 0 digitalInputs, 2 terminalInputs (the MV inputs, which the washer
  // reads as its signal), 4 analogOut, 6 relayStatus (the card's outputs: bit 0 output 1,
  // the valve; bit 1 output 2; bit 2 output 3, the hold), 8 raw4 (4-20 mA), 12 and 14
  // digitalTemperature1/2, 16 displayFlags, 18 programNumber, 22 kilo, 42 value4
  // (4-20 mA), 44 value3 (pt-100), 57 pendingInputs (the manual test), 91 contact,
  // 93 cardActive, 96 channel4InUse, 97 channel3InUse, 98 showChannel1, 99 showChannel2,
  // 100 logging.
  std::uint16_t climateContacts = 0, relayStatus = 0, terminalInputs = 0, alarmWord = 0;
  std::uint16_t digitalInputs = 0;  // bits 0..3
  std::uint16_t analogOut = 0;
  std::uint16_t digitalTemperature1 = 0, digitalTemperature2 = 0;  // 0.1 °C
  std::uint16_t displayFlags = 0;   // touch-screen display, bits 0..9
  std::uint8_t pendingInputs = 0;
  std::uint16_t programNumber = 0, kilo = 0, lastKilo = 0, customerNumber = 0, resetKey = 0;
  std::uint16_t waterCount1 = 0, waterCount2 = 0;
  std::uint16_t value4 = 0, value3 = 0, raw4 = 0, raw3 = 0, temperature = 0;
  std::uint16_t alarmDetail[3] = {0, 0, 0};
  std::uint8_t alarmDetailByte = 0;
  std::uint8_t startCount = 0, contact = 0, lostFlag = 0, pressureLogging = 0;
  std::uint8_t waterCollection1 = 0, waterCollection2 = 0, heaterOn = 0;
  std::uint32_t counters[4] = {0, 0, 0, 0};
  int hourlyLogPeriod = 3600, dailyLogPeriod = 12, thermostatSetPoint = 0, heatingCount = 0;
};

// Indexed by the washer number (washers configured) or the card number (no washers).
extern TMvcCard MvcCards[kMaxMvcCards + 1];
// One lock per card record; they exist for the whole program, every index included.
extern std::mutex MvcCardLocks[kMaxMvcCards + 1];

void LoadSettings();
void ScanTunnelIOTable(int tunnel);
void PrepareSyncDirectories();
void SaveSettingsOnExit();
void BackupSettingsFiles();

// The version upgrades of VarFil by [Program] "Ver" (an empty text is lower than all).
void UpgradeSettingsVersion();
// The folder that stands for the second (flash) disk's copy of `dir`.
QString SecondDiskFolder(const QString& dir);
