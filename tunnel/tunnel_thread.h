#pragma once
// TTunnel: the supervision thread of one tunnel washer. It doses nothing itself: it loads
// the tunnel's settings into the values the dosing group threads and the tunnel view
// share, takes the next bag's loading data (bag code on the card's inputs, a protocol
// card or the PLC) into the loading place of the view, counts drops, holds the tunnel's
// stop relay while it runs, watches module temperatures, conductivity and pH, the cycle
// signal and the pH-OK and dosing-OK outputs, and saves the tunnel's counters at its end.
//
// Its loop: every second the loading data and the cycle signals, every ten seconds the
// module measurements and a settings reload when the settings window asked for one. A
// card that did not answer its last exchange holds the whole pass for a second.
//
// The steps are public so that a test can run them one by one, as the loop does.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

#include "core/global_settings.h"
#include "washer/dosing_thread.h"

// The loading side's BCD scale value: its BCD digits in tenths of a kilo.
double DecodeScaleBcd(std::uint32_t value);

class TTunnel : public TBatteri {
  Q_OBJECT

 public:
  explicit TTunnel(int tunnel, QObject* parent = nullptr);
  ~TTunnel() override;

  const int tunnel;
  const QString section;  // "Tunnel" + tunnel

  // The settings of module k (1..module count), VarFil [Tunnel<n>] key + k.
  struct ModuleSettings {
    int TempModule = 0;  // analog channel of the temperature (or conductivity)
    int pHModule = 0;    // pH module number, also its analog channel
    int TempLogType = 0;
    int MinTempValue = 0;
    int DropTemp = 0;
    int LastCycleModuleTemp = 75;
    int GetTempFromModule = 0;
    int MaxTempCh = 5;
    bool pHFromProgramTable = false;
  };
  // How long a module has stayed at its required temperature: running since the first
  // check at temperature, the tick of the last check and the time added then (days).
  struct TimeAtTemperature {
    bool running = false;
    std::int64_t lastTick = 0;
    double lastIncrement = 0;
  };

  int MCUInterface = 1;
  int AlarmMCU = 1;
  std::array<ModuleSettings, kMaxTunnelModules + 1> modules{};
  std::array<TimeAtTemperature, kMaxTunnelModules + 1> timeAtTemperature{};
  // Loading settings.
  int BagValue = 1, NumberOfBagBit = 1, CustomerStartInput = 1, NumberOfCustomerBit = 1, CustomerBagValue = 1;
  int ScaleType = 1, KiloCh = 1, ScaleValue = 1, ScaleStartInput = 1, NumberOfScaleBit = 1;
  int NumberOfDrop = 1;
  bool ReadD1 = false;
  int DataSignalInput = 0;
  int SleepDelay = 2000;
  // Outputs and switches.
  int StopRelay = 0;
  bool FailSafe = false;
  bool plcMode = false;
  bool Prot31KiloFromTable = false;
  bool pHOkSignal = false;
  bool DosOKSignal = false;
  bool DropDependOnCycle = false;
  int MaxTimerToCycleSignal = 1800;
  // State.
  int latchIndex = 0;  // the thread's input watch, 0 = none
  int nextProgram = 0, nextCustomer = 0;
  double nextKilo = 0;
  int lastMessageWord = -1;
  bool dropEdge = false;
  bool loadEdge = false;
  bool bagCodeError = false;
  double scaleKilo = 0;  // the kept scale reading
  std::int64_t cycleTimer = 0;
  // Per pH module 1..8: when its value was last shown and its logging timer; error
  // counts of the logged modules 1..4.
  std::array<std::int64_t, 9> pHDisplayTimer{};
  std::array<std::int64_t, 9> pHErrorTimer{};
  std::array<int, 9> pHErrorCount{};
  std::int64_t conductivityTimer = 0;
  int conductivityCount = 0;
  int pHOkCounter = 0;
  int dosOkCounter = 0;
  QDateTime lastRunning;
  QDateTime haltedSince;
  bool halted = false;
  // The last answers of the stop-dosing and drop inputs, kept over a failed read.
  bool dosingReleased = true;
  bool dropInputOn = false;

  void SaveState() override;
  void ReloadSettings();
  // The next bag from the loading side into the view's loading place.
  void ReadLoadingData();
  // With "DropDependOnCycle": a new drop signal counts the tunnel's drop number up.
  void CountDrop();
  // The view takes the tunnel's counters and bags again (this computer became master).
  void RequestViewReload();
  // The tunnel may dose: no stop-dosing input, or that input (PLC status bit 35) is on.
  bool DosingReleased();
  // The tunnel's drop input (a PLC move bit with the PLC) is on; false without one.
  bool DropInputOn();
  // The scale's kilo: read from the kilo channel when there is no data-signal input or
  // its bit in `word` is set, else the reading kept from before; rounded.
  int ReadScaleKilo(std::uint32_t word);
  // The energy card's maximum temperature for the bag in the loading place.
  void WriteBrundoTemp();
  // Module temperatures (or conductivity) and pH: shown, timed at temperature, checked.
  void CheckConductivity();
  // The missing-cycle watchdog, the run state and the pH-OK and dosing-OK pulses.
  void CheckCycleSignals();
  // The temperature module k must reach: "MinTempValue" k, or with "TempDegreesFromTable"
  // the hygiene temperature of the program of the bag now in module k.
  int RequiredModuleTemp(int k);
  // The temperature the view shows for module k - 1, rounded.
  int ReadViewModuleTemp(int k);
  // The pH logging limits of pH module c from the program of the bag in module k.
  void LoadpHLimitsFromProgram(int k, int c);

 protected:
  void Execute() override;
  // One pass of the loop: ten seconds of loading data and cycle signals, then the
  // measurements. False when the thread was asked to stop.
  bool RunPass();

 private:
  void ReadModuleSettings(bool show);
  void ReadKeyTable();
  // Each true when it took a new next bag.
  bool ReadBagCode();
  bool ReadProtocolBag();
  bool ReadPlcBag();
  // The loading input's rising edge writes the maximum temperature; true while it is on.
  bool CheckLoadInputEdge();
  void ShowNextBag();
  void RestartLoggingTimers();
  void CheckModuleTemperature(int k);
  void CheckModulepH(int k);
  void CheckMissingCycle();
  void CheckpHOkSignal();
  void CheckDosingOkSignal();
  void WriteTunnelEvent(bool isError, int number, const QString& list, int defaultColour, const QString& detail);
  int ListMachine() const;
  // An input of the tunnel's card, or with the PLC its status bit `plcBit`; a failed read
  // keeps `last`, which is returned.
  bool ReadTunnelInput(int input, int plcBit, bool& last);
};
