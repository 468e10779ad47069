#pragma once
// TTrobbel: the plant supervision thread. One runs on the MCU line while the program runs.
// It works in ticks of about a second, grouped into cycles of about eight seconds: each
// tick runs a fixed list of light checks, each cycle polls the status of every MCU card
// (lost and restored communication, emergency buttons, supplies, card restarts), closes
// the energy day when the energy-recovery threads have saved theirs, and evaluates the
// trouble inputs. It holds and releases machines through their stop relays.
//
// It never touches a window: the standing messages, the hold state of the plant, the
// alarm relays and the machine release run in the main thread through TMCU's marshalled
// calls. An exception in a tick, in the cycle's watch or in the trouble evaluation is
// caught where it arises and written once to the run-time error file; the thread goes on
// watching, since the emergency and lost-communication watch must not end silently.
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/global_settings.h"
#include "mcu/mcu_thread.h"
#include "supervision/day_counters.h"
#include "supervision/loop_guard.h"
#include "supervision/trouble_inputs.h"

// Sends the protocol tables of one MCU interface to its card again, after the card
// restarted (the washer dosing's entry; app/ wires it). Called in the main thread. Empty:
// nothing is sent.
std::function<void(int mcuInterface)>& ProtocolTablesSender();

// The status watch's file of the week that holds `date`: ErrorDir + "<yyyy>_<ww>" +
// "MCUStatus.Txt", the calendar year and the two-digit ISO week. Whoever shows the file
// takes its name from here.
QString McuStatusFileName(const QDate& date);

class TTrobbel : public TMCU {
 public:
  // Addresses of the per-card tables: MCU cards 1..16 and MCU2 cards 17..32.
  static constexpr int kMaxWatchedMcu = 32;
  // A cycle lasts this long; the status watch of every card runs once in each.
  static constexpr std::int64_t kCycleMs = 8000;

  // What the status watch knows of one card; the trouble evaluation reads it to decide
  // which cards it can trust.
  struct McuWatchState {
    bool CommOk = true;           // answered its last status poll
    bool EmergencyActive = false; // reported its emergency button at the last poll
    bool Vac24Missing = false;    // reported 24 VAC missing at the last poll
    int Dc24Count = 0;            // consecutive polls with a 24 VDC power error, up to 2
    bool CounterConfigOk = true;  // its counter configuration was reported correct
  };

  // Created on the MCU line with the production day whose counters are being gathered;
  // loads the set-ups the loop needs. The creator starts it.
  TTrobbel(int port, const QDate& productionDate);
  ~TTrobbel() override;

  // Main thread, after the thread has ended: the analog values, the house logger's day
  // values and the simulation's step, so a restart carries on where this run stopped.
  void SaveState() override;

  // The watch's state of card 1..32 (a default state for any other number).
  const McuWatchState& McuState(int address) const;
  // The day whose counters are being gathered; read it while the thread does not run.
  QDate ProductionDate() const { return productionDate_; }
  int TickNumber() const { return tickNumber_; }

  // Once per cycle: polls every active card, reports and acts on what each reports, then
  // runs the trouble set-up reload and the hold handshake.
  void StatusWatch();
  // Every tick while an alarm line is configured: RTS of the alarm line shows whether the
  // cards are in contact (watchdog kinds 1..3 only).
  void AlarmLineSignal(int tickNumber);

  // Holds (stop) or releases every machine with a stop relay or a PLC reply word;
  // `switched` becomes true when a relay command was due.
  void StopMachines(bool stop, bool& switched);
  // Holds the machines whose [LostComm] list names the card; releases them when the last
  // card of their list is back.
  void StopAfterLostComm(int address);
  void ReleaseAfterRestoredComm(int address);

  // --- Counters, analog logging and outputs-off (trobbel_counters.cpp): the loop calls
  // them from its tick checks; they are open so that each can be driven on its own.
  static constexpr int kMaxTimeOutputs = 21;
  // The counter set-up: at creation, while CounterSetupChanged is set and after a card
  // restarted.
  void LoadCounterSetup();
  // At the energy-log interval: one LogD record per counter in use.
  void CounterLogging();
  // Whether counter c (1..6) of position p (1..32) is logged.
  bool CounterUsed(int position, int counter) const;
  // The analog logging set-up of the MCU2 cards.
  void LoadAnalogLogSetup();
  // The analog channels due at this tick.
  void AnalogLogging(int tickNumber);
  // The value last logged of a channel of MCU2 card 17..32; -1 for none.
  int LastAnalogValue(int address, int channel) const;
  // The longest time each MCU output may stay on.
  void LoadMaxTimes();
  // Outputs on for longer than their longest time are switched off (every `interval`
  // ticks).
  void OutputsOffCheck(int interval);
  // SaveState's first step: the analog value of every active channel of the MCU2 cards.
  void SaveAnalogValues();

  // --- MV/MVC card polling (trobbel_mvc.cpp), open as the jobs above.
  // The cards polled, as (record index, address): with washers each washer whose
  // interface is a card address (40 or more), else cards 1..NumberOfMVC at n + 39.
  std::vector<std::pair<int, int>> MvcPolledCards() const;
  // Every tick: each polled card in turn.
  void MvcPollAll();
  // One card: its record index and its address; under the card's lock.
  void MvcPoll(int n, int address);

  // --- Master/slave and plant checks (trobbel_plant_checks.cpp), open as the jobs above.
  void LoadComputerCardSetup();
  void WasherDataExchange();
  void ComputerCardInputProcedure(int input);
  int CardInputStep(int input) const;
  // The tick list's SMS entry: the check once the hour counter passes 3600.
  void SmsHourTick();
  void SmsLimitCheck();
  void MasterSlaveExchange();
  int MasterSlaveRole() const { return masterSlaveRole_; }
  // Every slave tick: the cards the master drives marked inactive in the settings.
  void SlaveTick();
  void PressureCheck();
  // The pressure limits the pressure check compares with; read with every trouble set-up
  // load.
  void LoadPressureLimits();

 protected:
  void Execute() override;

 private:
  // The tick count a timer was stamped with; empty until the first stamp, and a timer
  // never stamped counts as long run out.
  using Stamp = std::optional<std::int64_t>;

  // --- The loop.
  void RunTickChecks(int tickNumber);
  void RunCyclePart(bool endedByCheck);
  void DayChange(const QDate& today);

  // --- This thread's own tick checks.
  void MailResultCheck();
  void CycleSimulation();
  void SimulationStepA();
  void SimulationStepB();
  void SimulationSwitch(int output, bool on);
  void PeriodicOutputPulse();
  static bool WaitOver(const Stamp& stamp, int seconds);

  // --- Status watch (trobbel_status_watch.cpp).
  void WatchCard(int address, bool& allAnswered);
  void CardAnswered(int address, const McuStatus& status);
  void CardSilent(int address);
  void ComputerCardSignal(bool lost);
  void HoldHandshake();
  void AppendMcuStatusLine(const QString& text);
  void AppendEmergencyLine(int address, bool on);
  void FixedOutputsOn();

  // --- Stop relays (trobbel_stop_relays.cpp).
  void LostCommRelays(int address, bool hold);

  // --- Marshalled operations: each runs its half in the main thread.
  int GetHoldState();
  void SetHoldState(int value);
  QString GetStatusMessage(int mcu, int kind);
  // An empty text clears the slot; while the trouble messages are switched out
  // (TroubleOutEnabled) a non-empty text is dropped.
  void SetStatusMessage(int mcu, int kind, const QString& text);
  void FindActiveStatusMessage();
  void ReleaseMachineStopsInMainThread(int mcu);
  void SendProtocolTablesInMainThread(int mcu);

  // --- Trouble inputs (trobbel_trouble.cpp): the evaluation reaches the cards, the main
  // window and the standing messages through this thread.
  class TroubleLink : public TroubleActions {
   public:
    explicit TroubleLink(TTrobbel& thread) : thread_(thread) {}
    bool CardReady(int mcu) override;
    bool ReadInputs(int mcu, std::uint32_t& inputs) override;
    void SetAlarmOutput(int mcu, int relay, int seconds) override;
    void QueueOutboxMessage(const QString& recipients, const QString& text) override;
    bool StopMachines(bool stop) override;
    int GetHoldState() override;
    void SetHoldState(int value) override;
    QString GetStatusMessage(int mcu, int kind) override;
    void SetStatusMessage(int mcu, int kind, const QString& text) override;
    void WriteEventLine(bool isError, int machineNo, int colour, int eventNo, const QString& text,
                        const QString& detail) override;

   private:
    TTrobbel& thread_;
  };
  void LoadTroubleSetup(bool first);
  void TroubleDispatch();
  void ResetTroubleRows();


  // --- MV/MVC cards (trobbel_mvc.cpp).
  void LoadMvcSetup();
  void LoadMvcTargets();
  void ClimatePoll(int n, int address, TMvcCard& card, std::vector<std::function<void()>>& after);
  void TerminalPoll(int n, int address, TMvcCard& card, std::vector<std::function<void()>>& after);
  // The card's contact byte from its last exchange, asking a card without one.
  void LearnMvcContact(int n, int address, TMvcCard& card);
  // One display line; a failed write is reported after the card's lock is released.
  void TerminalText(int address, int line, const QString& text, std::vector<std::function<void()>>& after);
  void SaveHouseLogger();

  // --- Master/slave and plant checks (trobbel_plant_checks.cpp).
  void PrepareMasterSlave();
  bool MasterIpSet() const;
  bool ReadComputerCardStatus(std::uint8_t& status);
  bool SetComputerCardOutput(int output, int value, std::uint16_t time);
  // The MCU2 cards and, when MasterSlaveStartMCU1 is above `threshold`, the MCU1 cards from
  // it on: the cards the master drives and the slave leaves alone.
  std::vector<int> MasterSlaveAddresses(int threshold) const;
  void SwitchRoleOutput(int output, int value);
  void BecomeMaster();
  // False when the thread was asked to stop while it waited for the dosing queue.
  bool BecomeSlave();
  void CopySyncFiles();

  // Cycle.
  QDate productionDate_;
  std::atomic<int> tickNumber_{0};  // never reset while the thread runs
  int plageTid_ = 0;        // seconds of the periodic output pulse; 0 = off
  Stamp plagePulseTick_;    // the last pulse
  int simStepA_ = 0;
  Stamp simStampA_;
  int simStepB_ = 0;        // persisted as [Program] SimulerStegM
  Stamp simStampB_;
  // The energy-recovery systems whose day saves the day change waits for.
  int energySystems_ = 0;
  // The loop's three guards: the tick's checks, the status watch with the day change, and
  // the trouble dispatch.
  TLoopGuard tickGuard_{Tag}, watchGuard_{Tag}, troubleGuard_{Tag};

  // Per MCU address 1..32.
  std::array<McuWatchState, kMaxWatchedMcu + 1> mcu_{};

  // The trouble inputs with their set-up and state.
  TroubleLink troubleLink_{*this};
  TTroubleInputs trouble_{troubleLink_};

  // Lost-communication sets: the cards whose loss holds washer 1..40 and tunnel 1..8.
  std::array<std::bitset<256>, kMaxWashers + 1> lostCommWashers_{};
  std::array<std::bitset<256>, kMaxTunnels + 1> lostCommTunnels_{};

  // Counters: which counters are logged, and when they were last.
  std::array<std::array<bool, 7>, kCounterPositions + 1> counterUsed_{};
  std::int64_t counterLogTick_ = 0;
  // Analog logging per MCU2 card 17..32 (index address - 16) and channel 1..8.
  struct AnalogLogChannel {
    int samplePeriod = 0;     // ticks; 0 = not logged
    int conditionInput = 0;   // 0..32
    bool hasCondition = false;
    int lastValue = -1;
  };
  std::array<std::array<AnalogLogChannel, 9>, 17> analogLog_{};
  // Outputs-off per MCU card 1..16 and output 1..21: the longest on time and the moment
  // from which an output found on is measured (epoch ms of the clock seam).
  std::array<std::array<std::int64_t, kMaxTimeOutputs + 1>, 17> maxTimeMs_{};
  std::array<std::array<std::int64_t, kMaxTimeOutputs + 1>, 17> onSinceMs_{};

  // Master/slave, computer card, pressures, SMS limit.
  int newWatchDogNumber_ = 0;        // 4 = computer control card, 1..3 the other kinds
  int computerCardSignal_ = 0;       // 0 normal or nothing signalled yet, 10 lost signalled
  int masterSlaveStartMcu1_ = 9;
  int masterSlaveRole_ = -1;         // -1 undecided, 1 master, 0 slave
  QString masterIp_;
  bool onlyLoggingByMvc_ = false;
  std::int64_t waterLowTick_ = 0;
  std::int64_t airLowTick_ = 0;
  int smsHourCounter_ = 1;
  // MV/MVC polling.
  struct MvcTarget {
    int index;
    int address;
  };
  std::vector<MvcTarget> mvcTargets_;
  struct MvcLoggerState {
    int hourlyCount = 0;
    double hourlySum4 = 0, hourlySumT = 0;
    int dailyCount = 0;
    double dailySum4 = 0, dailySumT = 0;
    std::int64_t hourlyLogTick = 0, dailyLogTick = 0, heatingTick = 0;
    int thermostatStep = 0;
    bool heaterOffFailed = false;
    std::array<int, 3> waterStep{};
    std::array<std::int64_t, 3> waterTick{};
  };
  std::array<MvcLoggerState, kMaxMvcCards + 1> mvcLoggers_{};
  // Per card record: when the poll last asked a card without contact for its firmware.
  std::array<Stamp, kMaxMvcCards + 1> mvcContactAsked_{};
  int mvcPollCounter_ = 0;
  // Washer data exchange (read by the MVC set-up load).
  bool dataExchange_ = false;
  int dataExchangeMcu_ = 17;
  bool dataInBcd_ = false;
  int prgBits_ = 7, kiloBits_ = 9, customerBits_ = 10;
  // Computer-card input procedures 1..3.
  struct CardInputProcedure {
    int onTime = 10;
    int outputType = 0;
    std::uint16_t outputTime = 10;
    bool active = false;
    bool switchOffAtEnd = false;
    int step = 0;
    std::int64_t startTick = 0;
  };
  std::array<CardInputProcedure, 4> cardInputs_{};
  // Master/slave file copy.
  int syncTicks_ = 0;
  QStringList syncFiles_;
  // Pressures of MCU 1.
  int waterChannel_ = 0, airChannel_ = 0;
  int waterLowLimit_ = 20, airLowLimit_ = 15, waterLowTime_ = 10, airLowTime_ = 10;
  int lastWater_ = 0, lastAir_ = 0;
};

// A terminal display line: exactly 20 characters, cut or padded with spaces.
QString TerminalDisplayText(const QString& text);

