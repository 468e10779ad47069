#include "supervision/trobbel.h"

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "mcu/reload_flags.h"
#include "platform/clock.h"
#include "supervision/machine_stops.h"
#include "supervision/standing_messages.h"
#include "supervision/supervision_state.h"

#include <algorithm>

namespace {

const QString kTrobbelProgram = QStringLiteral("Program");

// The tick loop ends after more ticks than the limit even when the cycle's deadline has
// not come.
constexpr int kTickLimit = 8;
constexpr std::int64_t kTickPauseMs = 1000;

// The periodic output pulse: output 24 of MCU 1, once every six pulse lengths.
constexpr int kPulseMcu = 1;
constexpr int kPulseOutput = 24;
constexpr int kPulseIntervalFactor = 6;

// The cycle simulation switches outputs of this card, Monday to Saturday, 06:00 to 19:59.
constexpr int kSimulationMcu = 22;
constexpr int kSimulationFirstHour = 6;
constexpr int kSimulationLastHour = 19;

constexpr int kMailSendingError = 23;

// The first n entries of DayChangeState the day change waits for.
int DayChangeWaitEntries(int energySystems) { return std::clamp(energySystems, 1, kMaxEnergyPlants); }

}  // namespace

std::function<void(int)>& ProtocolTablesSender() {
  static std::function<void(int)> sender;
  return sender;
}

TTrobbel::TTrobbel(int port, const QDate& productionDate) : TMCU(port, QStringLiteral("Trobbel")) {
  PlantHoldState = 0;
  productionDate_ = productionDate;

  trouble_.LoadPressureLimits = [this] { LoadPressureLimits(); };
  LoadTroubleSetup(true);
  LoadMvcSetup();
  LoadAnalogLogSetup();
  LoadCounterSetup();
  LoadComputerCardSetup();

  for (auto& set : lostCommWashers_) set.reset();
  for (auto& set : lostCommTunnels_) set.reset();

  newWatchDogNumber_ = ReadVarFilInt(kTrobbelProgram, QStringLiteral("NewWatchDogNumber"), 0);
  masterSlaveStartMcu1_ = ReadVarFilInt(kTrobbelProgram, QStringLiteral("MasterSlaveStartMCU1"), 9);
  masterSlaveRole_ = -1;

  // This PC's own value, never a shared directory file's.
  ReadDirectorySetting(true, QStringLiteral("MasterIP"), masterIp_);
  // Ordinal comparison, as the stored address was compared: any address set is above "1".
  if (MasterIpSet()) PrepareMasterSlave();

  onlyLoggingByMvc_ = ReadVarFilBool(kTrobbelProgram, QStringLiteral("OnlyLoggingByMVC"), false);
  waterLowTick_ = airLowTick_ = zov::TickMs();
  simStepB_ = ReadVarFilInt(kTrobbelProgram, QStringLiteral("SimulerStegM"), 0);
  simStampB_ = zov::TickMs();
  simStepA_ = 0;
}

TTrobbel::~TTrobbel() { StopAndWait(); }

const TTrobbel::McuWatchState& TTrobbel::McuState(int address) const {
  static const McuWatchState none;
  return address >= 1 && address <= kMaxWatchedMcu ? mcu_[static_cast<std::size_t>(address)] : none;
}

// ---------------------------------------------------------------------------------------
// The loop.

void TTrobbel::Execute() {
  AnalogLogSetupChanged = true;
  for (McuWatchState& state : mcu_) state = McuWatchState();
  tickGuard_.Run([this] { LoadMaxTimes(); });
  // The first cycle's deadline is now, so the first cycle has one tick and the cards are
  // polled at once.
  std::int64_t deadline = zov::TickMs();
  tickNumber_ = 0;
  plageTid_ = ReadVarFilInt(kTrobbelProgram, QStringLiteral("PlageTid"), 0);

  while (!IsTerminated()) {
    int ticksThisCycle = 0;
    bool endedByCheck = false;
    for (;;) {
      ++tickNumber_;
      ++ticksThisCycle;
      RunTickChecks(tickNumber_);
      if (zov::TickMs() >= deadline || ticksThisCycle > kTickLimit) {
        endedByCheck = true;
        break;
      }
      Pause(kTickPauseMs);
      if (IsTerminated() || zov::TickMs() >= deadline) break;
    }
    if (IsTerminated()) break;
    deadline = zov::TickMs() + kCycleMs;
    RunCyclePart(endedByCheck);
  }
}

// The tick's checks in their fixed order; an exception skips the rest of the list for this
// tick only.
void TTrobbel::RunTickChecks(int tick) {
  tickGuard_.Run([this, tick] {
    if (tick % 5 == 1) WasherDataExchange();                          // 1
    if (ComputerCardSetupChanged) LoadComputerCardSetup();            // 2
    for (int input = 1; input <= 3; ++input) ComputerCardInputProcedure(input);  // 3
    AnalogLogging(tick);                                              // 4
    if (ActiveCounterCount > 0) CounterLogging();                     // 5
    if (AlarmComPort > 0) AlarmLineSignal(tick);                      // 6
    if (tick % 5 == 2) OutputsOffCheck(5);                            // 7
    SmsHourTick();                                                    // 8
    if (MasterIpSet()) MasterSlaveExchange();                         // 9
    MvcPollAll();                                                     // 10
    if (tick % 60 == 1) MailResultCheck();                            // 11
    if (SimulateCycles) CycleSimulation();                            // 12
    if (plageTid_ > 0) PeriodicOutputPulse();                         // 13
    PressureCheck();                                                  // 14
  });
}

void TTrobbel::RunCyclePart(bool endedByCheck) {
  const QDate today = zov::Now().date();
  watchGuard_.Run([this, &today] {
    StatusWatch();
    DayChange(today);
  });
  if (endedByCheck) Pause(kTickPauseMs);
  // The trouble evaluation has a guard of its own too: an exception escaping here would
  // end the thread, and with it the emergency and lost-card watch for the rest of the run.
  troubleGuard_.Run([this] { TroubleDispatch(); });
}

void TTrobbel::DayChange(const QDate& today) {
  if (!(today > productionDate_)) return;
  const int entries = DayChangeWaitEntries(energySystems_);
  for (int n = 1; n <= entries; ++n)
    if (DayChangeState[n] != 2) return;  // an energy-recovery thread has not saved its day yet
  if (const auto& logger = DayEnergyLogger()) logger(productionDate_);
  for (int n = 1; n <= entries; ++n) DayChangeState[n] = 0;
  productionDate_ = today;
}

void TTrobbel::SaveState() {
  SaveAnalogValues();
  SaveHouseLogger();
  WriteVarFil(kTrobbelProgram, QStringLiteral("SimulerStegM"), QString::number(simStepB_));
}

// ---------------------------------------------------------------------------------------
// The thread's own tick checks.

void TTrobbel::MailResultCheck() {
  // Written by the companion mail sender; no file means nothing to report.
  const QString file = QStringLiteral("MailResult");
  if (!ReadIniBool(file, kTrobbelProgram, QStringLiteral("Error"), false)) return;
  const QString counter = ReadIni(file, kTrobbelProgram, QStringLiteral("Counter"), QStringLiteral("0"));
  const QString lastMessage = ReadIni(file, kTrobbelProgram, QStringLiteral("LastMsg"), QString());
  WriteEventLine(true, PlantEventMachine(), ReadMsgColour(QStringLiteral("Errors"), kMailSendingError, 255),
                 kMailSendingError, QString::fromLatin1(ErrorTexts[kMailSendingError]),
                 QStringLiteral(" [(") + counter + QStringLiteral(") (") + lastMessage + QStringLiteral(")]."));
  WriteIni(file, kTrobbelProgram, QStringLiteral("Error"), QStringLiteral("False"));
}

bool TTrobbel::WaitOver(const Stamp& stamp, int seconds) {
  // A timer never stamped has long run out.
  return !stamp || zov::TickMs() - *stamp >= static_cast<std::int64_t>(seconds) * 1000;
}

void TTrobbel::CycleSimulation() {
  const QDateTime now = zov::Now();
  const int hour = now.time().hour();
  if (hour < kSimulationFirstHour || hour > kSimulationLastHour || now.date().dayOfWeek() == Qt::Sunday) return;
  // One step of each machine per tick: a wait is tested, never waited for, so the loop
  // and its status watch keep running through the long pauses.
  SimulationStepA();
  SimulationStepB();
}

void TTrobbel::SimulationSwitch(int output, bool on) {
  bool ok = false;
  SettUtgang(kSimulationMcu, output, on ? 1 : 0, ok);
}

void TTrobbel::SimulationStepA() {
  const auto waitThen = [this](int seconds, int next) {
    if (WaitOver(simStampA_, seconds) || IsTerminated()) simStepA_ = next;
  };
  const auto switchThen = [this](bool on, int next) {
    SimulationSwitch(7, on);
    simStampA_ = zov::TickMs();
    simStepA_ = next;
  };
  switch (simStepA_) {
    case 0: waitThen(15, 1); break;
    case 1: switchThen(true, 10); break;
    case 10: waitThen(30, 20); break;
    case 20: switchThen(false, 30); break;
    case 30: waitThen(130, 1); break;
    default: simStepA_ = 0; break;
  }
}

void TTrobbel::SimulationStepB() {
  const auto waitThen = [this](int seconds, int next) {
    if (WaitOver(simStampB_, seconds) || IsTerminated()) simStepB_ = next;
  };
  const auto switchThen = [this](std::initializer_list<int> outputs, bool on, int next) {
    for (int output : outputs) SimulationSwitch(output, on);
    simStampB_ = zov::TickMs();
    simStepB_ = next;
  };
  // Outputs 8, 9, 11 and 12 each run 10 s, output 10 for 1200 s; 1200 s pass between them.
  switch (simStepB_) {
    case 0: switchThen({10, 12}, true, 10); break;
    case 10: waitThen(30, 20); break;
    case 20: switchThen({10, 12}, false, 30); break;
    case 30: waitThen(10, 40); break;
    case 40: switchThen({8}, true, 41); break;
    case 41: waitThen(10, 42); break;
    case 42: switchThen({8}, false, 50); break;
    case 50: waitThen(1200, 60); break;
    case 60: switchThen({9}, true, 61); break;
    case 61: waitThen(10, 62); break;
    case 62: switchThen({9}, false, 70); break;
    case 70: waitThen(1200, 80); break;
    case 80: switchThen({10}, true, 81); break;
    case 81: waitThen(1200, 82); break;
    case 82: switchThen({10}, false, 90); break;
    case 90: waitThen(1200, 100); break;
    case 100: switchThen({11}, true, 101); break;
    case 101: waitThen(10, 102); break;
    case 102: switchThen({11}, false, 110); break;
    case 110: waitThen(1200, 120); break;
    case 120: switchThen({12}, true, 121); break;
    case 121: waitThen(10, 122); break;
    case 122: switchThen({12}, false, 130); break;
    case 130: waitThen(1200, 0); break;
    // A stored step that is no step of the machine starts it from the beginning.
    default: simStepB_ = 0; break;
  }
}

void TTrobbel::PeriodicOutputPulse() {
  // The first pulse comes at the first tick, however long the PC has been running.
  if (plagePulseTick_ && !WaitOver(plagePulseTick_, plageTid_ * kPulseIntervalFactor)) return;
  bool ok = false;
  SettUtgangTid(kPulseMcu, kPulseOutput, plageTid_, ok);
  plagePulseTick_ = zov::TickMs();
  plageTid_ = ReadVarFilInt(kTrobbelProgram, QStringLiteral("PlageTid"), 0);
}

// ---------------------------------------------------------------------------------------
// Marshalled operations.

int TTrobbel::GetHoldState() {
  Sync.Int[0] = 0;
  Synchronize([this] { Sync.Int[0] = PlantHoldState; });
  return Sync.Int[0];
}

void TTrobbel::SetHoldState(int value) {
  Sync.Int[0] = value;
  Synchronize([this] {
    PlantHoldState = Sync.Int[0];
    WriteVarFil(kTrobbelProgram, QStringLiteral("ShowButtonResetKnapp"), QStringLiteral("True"));
  });
}

QString TTrobbel::GetStatusMessage(int mcu, int kind) {
  Sync.Int[0] = McuStandingSlot(mcu, kind);
  Sync.Text[0].clear();
  Synchronize([this] { Sync.Text[0] = GetStandingMessage(Sync.Int[0]); });
  return Sync.Text[0];
}

void TTrobbel::SetStatusMessage(int mcu, int kind, const QString& text) {
  Sync.Int[0] = McuStandingSlot(mcu, kind);
  Sync.Text[0] = text;
  Synchronize([this] {
    if (!Sync.Text[0].isEmpty() && TroubleOutEnabled) return;
    SetStandingMessage(Sync.Int[0], Sync.Text[0]);
  });
}

void TTrobbel::FindActiveStatusMessage() {
  Synchronize([] { ActiveStatusMessage.store(StandingMessageTable().FirstMcuStatusMessage()); });
}

void TTrobbel::ReleaseMachineStopsInMainThread(int mcu) {
  Sync.Int[0] = mcu;
  Synchronize([this] { ReleaseMachineStops(Sync.Int[0], true); });
}

void TTrobbel::SendProtocolTablesInMainThread(int mcu) {
  Sync.Int[0] = mcu;
  Synchronize([this] {
    if (const auto& sender = ProtocolTablesSender()) sender(Sync.Int[0]);
  });
}
