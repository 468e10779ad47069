#pragma once
// TMaskin: the dosing thread of one washer-extractor. Once a second it reads the washer's
// program signal (the inputs of an MCU card, the card buffer of an MVC card, or the
// washer's own controller), shows it on the washer's frame and hands a new value to the
// decoding; a value that names a dosing group starts the batch. It also holds the washer
// through its stop relay, keeps the washer's copy of its MVC card buffer, and saves its
// counters when it has ended.
//
// TMaskinNy stands in a washer slot that is configured as a placeholder: it only sleeps.
//
// The decoding of a signal is in maskin_decode.cpp, the batch that doses a decoded group in
// maskin_batch.cpp, the controller reads in controller_reads.h, the pH and temperature
// supervision in maskin_supervision.cpp.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <cstddef>

#include "core/global_settings.h"
#include "washer/cycle_records.h"
#include "washer/controller_reads.h"
#include "washer/dosing_queue.h"
#include "washer/dosing_thread.h"
#include "washer/setup_tables.h"
#include "washer/washer_keys.h"

// The settings of [Extractor<n>] (and the few of [Program] and [MVC<n>]) the thread reads
// when it is created; defaults from the washer key table.
struct TMaskinSettings {
  int mcuCom = 1;
  bool extraFile = false;
  bool xeqGroup = false;
  int washerType = 1;
  bool multiClass = false;
  bool failSafe = false;
  int interfaceMcu = 1;
  int interfacePos = 1;
  int alarmMcu = 1;
  int stopRelay = 0;
  int signalOnTimer = 0;
  int signalOffTimer = 0;
  int valveCloseTimer = 0;
  int autoBleach = 0;
  int autoStarch = 0;
  bool signalLogging = false;
  bool dmisLiquid = true;
  int dmisMachineNumber = 1;
  bool dmisKilo = false;
  bool dmisDoorOpen = false;
  bool dmisStop = false;
  int dmisStep = 0;
  bool fourDosingSteps = false;
  int readNewKilo = 0;
  int waterChannel = 0;
  int pHChannel = 0;
  int kiloChannel = 0;
  bool pHValidation = false;
  int wheelKiloMcu = 0;
  int protocolPos = 1;
  int energyChannel = 0;
  bool enabled = true;
  bool dmisActive = true;
  bool customerInUse = false;  // the plant and this washer use customers
  int readNewProgram = 0;
  int girbauCounter = 6;
  int signalControl = 2;
  int tempLogType = 0;
  int checkTempTime = 120;
  int minTimepHLow = 10, minTimepHigh = 10;
  int pHAlarmOutRelay = 22, pHAlarmOffTime = 10, pHAlarmOutMcu = 1, pHMaxLow = 1;
  int tempChannel = 0;
  int groupValve = 0;
  int groupValveMcu = 17;
  bool progOnlyFromTerminal = false;
  bool terminalError = false;
  int terminalAlarmMcu = 17, terminalAlarmRelay = 12;
  int prgDataMcuChannel = 0;
  bool dataInBcd = false;
  bool resetSpecial = false;
  int maxDosingTimer = 3600;
  bool redosingInUse = false;
  bool quaskelTempLog = false;
  bool dmisKiloLog = false;
  bool port31MachineLog = false;
  bool port31MachineAlarm = false;
  int quaskelLogTimer = 30;
  bool colTemp = false;
  int minTempValue = 80;
  int tempSeconds = 0;  // "TempSekunder"

  // Serial types: the washer's own controller gives the signal.
  bool SerialType() const { return WasherTypeHasController(washerType); }
  // A serial type whose controller link is used.
  bool ActiveSerialLink() const { return SerialType() && dmisActive; }
};

class TMaskin : public TBatteri {
 public:
  // Thread name and tag "Extractor" + n, on the line of [Program] "MCUCom". Reads the
  // settings and does the creation's work; the main window starts the thread.
  explicit TMaskin(int washer, QObject* parent = nullptr);

  const int Washer;
  const QString Section;  // "Extractor" + n
  const TMaskinSettings& Settings() const { return settings_; }

  // Main thread, after the thread has ended: the stop relay of a fail-safe washer, the
  // counters and states to VarFil.
  void SaveState() override;

  // Holds (on) or releases (off) the washer through its stop relay on card `mcu`; `reason`
  // (1 creation, 2 shutdown, 3 queue entry, 4..7 the dosing columns) is not used
  // otherwise. The time held goes into WasherQueueTime.
  void SetStopRelay(int mcu, bool& ok, bool on, int reason, int relay, int washer);
  // The signal value the decoding reads: 0 while a redosing decision is pending.
  int CurrentSignal() const;
  // The washer's copy of its MVC card buffer, taken and given back under the card's lock.
  void LoadMvcBuffer();
  void StoreMvcBuffer();
  // The copy as last taken: terminal inputs (the signal word), contact (read-ok), program,
  // kilo and customer number, the relay status whose outputs 1 and 3 are the flags.
  const TMvcCard& MvcBuffer() const { return mvc_; }
  // While an emergency button is operated: the frame says so and the thread waits.
  void WaitEmergencyStop();
  // Shows the last program, kilo, customer and group again (this PC became master) and
  // clears the washer's resend flag.
  void ResendWasherState();
  // Reads the log settings the washer's settings window changed, once.
  void ReloadWasherLogSettings();
  // Program, kilo and customer from the inputs of "PrgDataMCUCh", shown on the frame.
  void ReadProgramDataFromInputs();

  // The cycle records of this washer.
  void WriteCycleStartRecord() { records_.WriteCycleStartRecord(); }
  void EndCycle() { records_.EndCycle(); }
  WasherCycleRecords& Records() { return records_; }

  // The signal value below which a value starts a dosing, by WasherType.
  static int MaxDosingGroup(int washerType);
  // The signal width in bits, by WasherType.
  static int SignalWidth(int washerType);
  // Whether the decoded group counts, by "SignalControl".
  bool GroupAllowed() const;
  // Group 2 with "AutoBleach" (or 8 with "AutoStarch") above 0 becomes group 7 (or 6) with
  // that many seconds of delay; the frame shows the new group.
  void CheckAutoDelay();

  // The decoding of a new signal value, the batch that doses the decoded group, and the
  // wait until the washer's signals are off again; tests stand in for them.
  virtual void DecodeSignal();
  virtual void RunDosingBatch();
  virtual void WaitSignalsOff();
  virtual int ApplyType15Reading(int value);
  // One round of the washer controller's read (types 3, 13 and 14).
  virtual void ReadController();
  const WasherControllerReads& ControllerReads() const { return controllerReads_; }

  // What the dosing calculation of one column gives.
  struct DosingCalculation {
    double volume = 0;        // ml
    double time = 0;          // T, tenths, held at "MaxDosTimer"
    int pulses = 0;           // calibrated pulses from the column's chart
    int speed = 1;            // 1 high, 2 medium, 3 very low
    int speedValue = 0;       // the analog value of the chosen speed (255: high)
    int capacity = 0;         // ml/min of the chosen speed, 1400 for a bad one
    bool chartMissing = false;  // a counted column whose chart gives no pulses
    // T in whole tenths as the card takes it.
    std::uint16_t Tenths() const;
  };
  // The volume, time, speed and calibrated pulses of one column (product `product` of
  // specific weight `weight`, `amount` grams per kilo of the batch's kilo). Writes the
  // weight, capacity, time and chart lines it finds wrong.
  DosingCalculation CalculateDosing(int column, int product, double weight, double amount, const WasherIORow& row,
                                    int timeoutCount);

  // The batch's step counter (counts its dosing steps; the pumps window shows it).
  int StepCounter = 0;

  // The pH and temperature supervision, about once a second from the loops.
  // One pH step; nothing of it escapes: a fault ends this step only.
  void RegulatePH();
  // The disinfection limit and time of the running program, and the seconds kept so far.
  void LoadTempSettings();
  // The disinfection step ("TempLogType" 1..3) or the over-temperature alarm (above 3).
  void RunTempStep();
  void RunExtendedTempStep();
  // The step of the temperature supervision that "TempLogType" chooses.
  void RunTemperatureStep();
  // A line of the daily temperature log while the plant's analog logging runs.
  void WriteTempLogLine();
  // How a batch of this washer meets the dosing queue: the pH step every second of the wait.
  DosingTurnCalls QueueTurnCalls(std::function<void()> dose);

  // The supervision's own state; the results the records read are in Batch.
  struct SupervisionState {
    int pHLow = 0, pHHigh = 0, pHWaitSeconds = 0;
    bool pHAlarm = false;
    bool pHLimitsLoaded = false;
    int pHLowCount = 0, pHHighCount = 0;
    std::int64_t pHStepTick = 0, pHHighTick = 0, pHLowTick = 0;
    std::int64_t tempStartTick = 0;
    int tempTime = 0;  // the extended step's seconds above the limit before the alarm
    int tempAlarmCount = 0;
    bool tempSettingsLoaded = false;
    int steamMcu = 0, steamRelay = 0, steamAlarmMinutes = 10;
    bool tempLogStarted = false;
    std::int64_t tempLogTick = 0;
  } Supervision;

  // The batch and signal state (the thread's own; tests read them after it ended).
  WasherBatch Batch;
  std::uint32_t SignalWord = 0;
  bool ReadOk = false;
  int MultiStepValue = 0;
  int WashStepValue = 0;
  int VerIruvValue = 15;
  int ControllerStep = 0;  // the step the controller read decoded last
  int LastSignal = 0;
  int TempLogStep = 0;     // "QuaskelStep"
  int TempLogIntervalSeconds = 15;
  int DmisDetailIntervalSeconds = 0;
  int pHLoggingStep = 0;
  int CheckTempLimit = 0;
  bool AutoDelay = false;
  int AutoDelaySeconds = 0;
  int FirstClass = 0;  // the first class of a multi-class program
  int MvcLastProgram = 0;
  int MvcLastCustomer = 0;

 protected:
  void Execute() override;

 private:
  // One round of the polling loop (steps 2.1 to 2.7); true when the loop is left.
  bool PollRound(int& value);
  // Reads the signal word from the controller, the MVC buffer or the interface's inputs.
  void ReadSignal();
  void ShowStatus(const QString& text, int okFlag = 0);
  bool WasherInRange() const { return Washer >= 1 && Washer <= kMaxWashers; }
  // The reads of the washer's own controller fill the batch, the frame and the step.
  friend class WasherControllerReads;

  // The decoding's pieces (maskin_decode.cpp).
  void DecodeByType(int value);
  void StartProgram();
  void EndProgram(bool withPh, const QString& message = QString());
  bool TerminalProgramMissing();
  int StepGroup(bool reportInvalid);
  void TakeDosingProgram(const char* errorFile, const char* errorKind);
  void ReadOperatorProgram();
  bool ReadProtocol(int& bitCount, QString& text);
  void LogProtocol31(int bitCount, const QString& text);
  void RunStartTail();
  QString ProgramMessage() const;
  QString ProgramEndDetail(bool withPh) const;
  void WriteEvent(bool isError, int number, int defaultColour, const QString& detail);
  void ShowBatch();
  bool startFlag_ = false;

  // The batch's pieces (maskin_batch.cpp).
  struct BatchRun;
  void DoseGroup(BatchRun& run);
  void DoseColumn(BatchRun& run, std::size_t index);
  bool JudgeColumn(BatchRun& run, int column, const WasherIORow& row, const QString& productName, int timeoutCount);
  void HoldForRedosing(BatchRun& run, int column, const WasherIORow& row, const DosingCalculation& calc,
                       const QString& productName, int timeoutCount, int deliveredPulses, int counter);
  void RunFinalSteps(BatchRun& run);
  void EndBatch(const BatchRun& run);
  void ReportGroupWithoutAmounts(int group);
  void WriteBatchResetEvent(int kilo);
  void SwitchDosingLine(const WasherIORow& row, bool on);
  void ReleaseStopRelay(int reason);
  void ShowDosingText(int seconds, const QString& text);
  void RunBathSteps();
  TMaskinSettings settings_;
  WasherRecordSettings recordSettings_;
  WasherCycleRecords records_;
  TMvcCard mvc_;
  bool mvcProductionChanged_ = false;  // StoreMvcBuffer gives back only this
  bool signalSeen_ = false;
  std::int64_t holdStartMs_ = 0;  // 0: not held
  // What the frame's status shows now, kept when the batch values are shown.
  QString lastStatusText_;
  int lastOkFlag_ = 0;

  WasherControllerReads controllerReads_{*this};
};

// The operator's answer to a washer's hygiene redosing hold (the re-dosing window): with
// `cancel` the hold ends (state 0); otherwise a held washer (state 1..100) is released
// (state + 100) and re-doses only the columns that were short. A washer not held stays
// as it is.
void ReleaseWasherRedosing(int washer, bool cancel);

// The placeholder washer thread: it keeps the slot running and saves nothing.
class TMaskinNy : public TBatteri {
 public:
  explicit TMaskinNy(int washer, QObject* parent = nullptr);
  const int Washer;
  void SaveState() override {}

 protected:
  void Execute() override;
};
