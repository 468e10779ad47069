// The MCU status watch of the supervision thread: once per cycle every active MCU and
// MCU2 card is asked for its status; loss and return of contact, the emergency button,
// the supplies, a card's own requests and restarts are reported, shown as standing
// messages and acted on. The overall state also goes out to a watchdog: the computer
// control card's outputs, or the RTS line of the alarm port.
#include "supervision/trobbel.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "mcu/mcu5_commands.h"
#include "mcu/mcu_exchange.h"
#include "mcu/reload_flags.h"
#include "platform/clock.h"
#include "supervision/standing_messages.h"
#include "supervision/supervision_state.h"

namespace {

// The watch asks for the card's status as the start-up check does.
constexpr std::uint8_t kStatusSelector = 1;
constexpr int kKindComm = 0;
constexpr int kKindSupply = 1;
constexpr int kKindTroubleStop = 2;

constexpr int kEmergencyButton = 14;
constexpr int kPowerError24Vdc = 22;
constexpr int kLostCommunication = 34;
constexpr int kStatusEmergency = 11;
constexpr int kStatus24VacMissing = 12;

// The alarm relay of MCU 1 that an emergency on another card pulses, and the one a
// missing supply pulses.
constexpr int kAlarmRelay = 22;
constexpr int kEmergencyRelaySeconds = 5;
constexpr int kSupplyRelaySeconds = 2;

// The computer control card on the alarm line, and its signal outputs.
constexpr int kWatchdogComputerCard = 4;
constexpr std::uint16_t kComputerCardAlways = 65535;
constexpr int kSignalLost = 10;
constexpr int kSignalNormal = 0;

QString WatchFamily(int address) { return address > 16 ? QStringLiteral("2") : QStringLiteral("1"); }

// "MCU<family> Ch:<address>, " — the head of the card's standing messages.
QString WatchCardHead(int address) {
  return QStringLiteral("MCU") + WatchFamily(address) + QStringLiteral(" Ch:") + QString::number(address) +
         QStringLiteral(", ");
}

QString WatchErrorText(int number) { return QString::fromLatin1(ErrorTexts[number]); }

}  // namespace

void TTrobbel::StatusWatch() {
  bool allAnswered = true;
  for (int address : PolledMcuAddresses()) {
    // A close mid-watch ends it; a card whose poll the close cut short is not judged.
    if (IsTerminated()) return;
    if (!McuActive[address]) continue;
    WatchCard(address, allAnswered);
  }
  if (IsTerminated()) return;

  McuCommOk = allAnswered;
  // The watchdog card shows the state of the whole line: normal only once every card
  // answered, not at the first card that answers after a lost one (that would take the
  // alarm back while a card is still lost).
  if (allAnswered && newWatchDogNumber_ == kWatchdogComputerCard && computerCardSignal_ == kSignalLost)
    ComputerCardSignal(false);
  FindActiveStatusMessage();
  if (TroubleSetupChanged) {
    LoadTroubleSetup(false);
    TroubleSetupChanged = false;
    plageTid_ = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("PlageTid"), 0);
  }
  HoldHandshake();
}

void TTrobbel::WatchCard(int address, bool& allAnswered) {
  McuWatchState& state = mcu_[static_cast<std::size_t>(address)];
  McuStatus status;
  bool answered = false;
  // A card in contact gets one more try before it counts as lost; a lost one is asked
  // once a cycle.
  LesStatus(address, state.CommOk ? 1 : 0, kStatusSelector, status, answered);
  if (!answered && IsTerminated()) return;
  if (answered) {
    CardAnswered(address, status);
  } else {
    CardSilent(address);
    allAnswered = false;
  }
}

void TTrobbel::CardAnswered(int address, const McuStatus& status) {
  McuWatchState& state = mcu_[static_cast<std::size_t>(address)];
  const QString family = WatchFamily(address);
  const QString channel = QStringLiteral("Ch:") + QString::number(address);
  const QString cause = GetResetCauseText(status.ResetCause);

  if (!state.CommOk)
    WriteEventLine(true, 0, 0, 0, QStringLiteral("Restored communication to MCU:"),
                   QString::number(address) + QStringLiteral(", ") + cause);
  if (!state.CommOk) ReleaseAfterRestoredComm(address);

  if (status.EmergencyStop) {
    SetStatusMessage(address, kKindComm, WatchCardHead(address) + TranslatedStatusText(kStatusEmergency));
    if (address > 1) SetAlarmOutput(1, kAlarmRelay, kEmergencyRelaySeconds);
    if (!state.EmergencyActive) {
      WriteEventLine(true, PlantEventMachine(), ReadMsgColour(QStringLiteral("Error"), kEmergencyButton, 255),
                     kEmergencyButton, WatchErrorText(kEmergencyButton),
                     QStringLiteral("[(MCU") + family + QStringLiteral(") (") + channel + QStringLiteral(")]"));
      AppendEmergencyLine(address, true);
    }
    state.EmergencyActive = true;
    EmergencyStopActive = true;
    bool switched = false;
    StopMachines(true, switched);
  } else {
    if (state.EmergencyActive || !state.CommOk) {
      SetStatusMessage(address, kKindComm, QString());
      AppendEmergencyLine(address, false);
    }
    state.EmergencyActive = false;
  }
  state.CommOk = true;

  if (status.Missing24Vac) {
    if (!state.Vac24Missing)
      SetStatusMessage(address, kKindSupply, WatchCardHead(address) + TranslatedStatusText(kStatus24VacMissing));
    state.Vac24Missing = true;
    SetAlarmOutput(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("24VACMissingAlarmMCU"), 1), kAlarmRelay,
                   kSupplyRelaySeconds);
  } else if (state.Vac24Missing) {
    SetStatusMessage(address, kKindSupply, QString());
    state.Vac24Missing = false;
  }

  // Both reported at once: the card's 24 VDC supply failed.
  if (status.EmergencyStop && status.Missing24Vac) {
    WriteEventLine(true, PlantEventMachine(), ReadMsgColour(QStringLiteral("Error"), kPowerError24Vdc, 255),
                   kPowerError24Vdc, TranslatedErrorText(kPowerError24Vdc),
                   QStringLiteral("[(") + QString::number(address) + QStringLiteral(")]"));
    if (state.Dc24Count == 1)
      SetStatusMessage(address, kKindSupply, WatchCardHead(address) + TranslatedErrorText(kPowerError24Vdc));
    if (state.Dc24Count < 2) ++state.Dc24Count;
  } else {
    state.Dc24Count = 0;
  }

  if (status.ResetOutputsSignal) {
    AppendMcuStatusLine(QStringLiteral("Reset Outputs from ") + channel);
    ReleaseMachineStopsInMainThread(address);
    FixedOutputsOn();
  }

  const QString scsr = QStringLiteral(", SCSR: ") + ByteToHex(status.Scsr);
  if (!status.NoRxError) {
    WriteEventLine(true, PlantEventMachine(), 255, 0, QStringLiteral("RX-Error in Comunication line. MCU") + family,
                   channel + scsr);
    AppendMcuStatusLine(QStringLiteral("Error in Comunication line. MCU") + family + QStringLiteral("-Rx ") + channel +
                        scsr);
  }
  if (!status.StackOk) {
    WriteEventLine(true, 0, 255, 0, QStringLiteral("Stack error. MCU") + family, channel + scsr);
    AppendMcuStatusLine(QStringLiteral("Stack error. MCU") + family + QLatin1Char(' ') + channel + scsr);
  }

  if (status.Restarted) {
    WriteEventLine(true, 0, 255, 0, QStringLiteral("MCU restarted: MCU") + family,
                   channel + QStringLiteral(". (") + cause + QLatin1Char(')'));
    AppendMcuStatusLine(QStringLiteral("MCU restarted. MCU") + family + QLatin1Char(' ') + channel +
                        QStringLiteral(" (") + cause + QLatin1Char(')'));
    // The card may have come back with other firmware: the command layer chooses its
    // formats by the date read here.
    QDate firmware;
    bool ok = false;
    LesVersjon(address, firmware, ok);
    // A restarted MCU2 card has lost the protocol tables of its washers.
    if (address >= 16) SendProtocolTablesInMainThread(address);
    ReleaseMachineStopsInMainThread(address);
    FixedOutputsOn();
    LoadCounterSetup();
  }

  if (!status.CounterConfigOk && state.CounterConfigOk) {
    WriteEventLine(true, 0, 255, 0, QStringLiteral("Counter config error. MCU") + family, channel);
    AppendMcuStatusLine(QStringLiteral("Config error. MCU") + family + QLatin1Char(' ') + channel);
  }
  state.CounterConfigOk = status.CounterConfigOk;
}

void TTrobbel::CardSilent(int address) {
  McuWatchState& state = mcu_[static_cast<std::size_t>(address)];
  const QString lost = WatchErrorText(kLostCommunication);
  SetStatusMessage(address, kKindComm, lost + QStringLiteral(": ") + QString::number(address));
  if (state.CommOk)
    WriteEventLine(true, 0, ReadMsgColour(QStringLiteral("Error"), kLostCommunication, 255), kLostCommunication,
                   lost + QStringLiteral(": ") + QString::number(address), QString());
  if (newWatchDogNumber_ == kWatchdogComputerCard && computerCardSignal_ == kSignalNormal) ComputerCardSignal(true);
  AppendMcuStatusLine(lost + QStringLiteral(" MCU") + WatchFamily(address) + QStringLiteral(" Ch:") +
                      QString::number(address));
  if (state.CommOk) StopAfterLostComm(address);
  state.CommOk = false;
}

void TTrobbel::ComputerCardSignal(bool lost) {
  // Output 7 carries the alarm (3 flashing), output 4 the all-well signal.
  const struct {
    std::uint8_t output;
    std::uint8_t value;
  } signal[2] = {{7, static_cast<std::uint8_t>(lost ? 3 : 0)}, {4, static_cast<std::uint8_t>(lost ? 0 : 1)}};
  for (const auto& s : signal) {
    bool ok = false;
    MCU5SettUtgangsTid(Tag, AlarmComPort, kComputerCardAddress, s.value, s.output, kComputerCardAlways, ok);
  }
  computerCardSignal_ = lost ? kSignalLost : kSignalNormal;
}

void TTrobbel::HoldHandshake() {
  switch (GetHoldState()) {
    case 1: {  // a trouble input with stop fired
      bool switched = false;
      StopMachines(true, switched);
      SetHoldState(2);
      break;
    }
    case 3: {  // reset pressed, or the input that stopped the plant went inactive
      ResetTroubleRows();
      bool switched = false;
      StopMachines(false, switched);
      SetHoldState(0);
      for (int m = 1, n = NumberOfMCU1; m <= n && m <= 16; ++m) SetStatusMessage(m, kKindTroubleStop, QString());
      for (int m = 17, last = std::min(16 + NumberOfMCU2.load(), kMaxWatchedMcu); m <= last; ++m)
        SetStatusMessage(m, kKindTroubleStop, QString());
      break;
    }
    default: break;
  }
}

void TTrobbel::AlarmLineSignal(int tickNumber) {
  if (newWatchDogNumber_ < 1 || newWatchDogNumber_ > 3) return;
  // Every card's communication slot, active or not; read in one call into the main thread.
  const std::vector<int> addresses = PolledMcuAddresses();
  Sync.Int[0] = 0;
  Sync.Int[1] = 0;
  Synchronize([this, &addresses] {
    for (int address : addresses) {
      const bool standing = !GetStandingMessage(McuStandingSlot(address, kKindComm)).isEmpty();
      ++Sync.Int[standing ? 0 : 1];
    }
  });
  const int standing = Sync.Int[0], clear = Sync.Int[1];
  bool on = false;
  if (standing > 0 && clear == 0) {
    on = true;  // every card lost: steady
  } else if (standing > 0) {
    // Some lost: five short pulses every 40 ticks.
    const int phase = tickNumber % 40;
    on = phase == 1 || phase == 3 || phase == 5 || phase == 7 || phase == 9;
  }
  SettRtsDtr(AlarmComPort, true, false, on);
}

QString McuStatusFileName(const QDate& date) {
  return ErrorDir + YearWeekText(date) + QStringLiteral("MCUStatus.Txt");
}

void TTrobbel::AppendMcuStatusLine(const QString& text) {
  const QDateTime now = zov::Now();
  AppendTextLine(McuStatusFileName(now.date()),
                 DateText(now.date()) + QLatin1Char(' ') + TimeText(now.time()) + QLatin1Char('\t') + text);
}

void TTrobbel::AppendEmergencyLine(int address, bool on) {
  const QDateTime now = zov::Now();
  AppendTextLine(ErrorDir + WeekNumberText(now.date()) + QStringLiteral("EmergencySwitch.Txt"),
                 WatchErrorText(kEmergencyButton) + QStringLiteral(" [(MCU") + WatchFamily(address) + QStringLiteral(") (Ch:") +
                     QString::number(address) + (on ? QStringLiteral(")] Signal ON;") : QStringLiteral(")] Signal OFF;")) +
                     DateTimeText(now));
}

void TTrobbel::FixedOutputsOn() {
  if (SettFasteUtganger()) return;
  AppendTextLine(ErrorDir + QString::number(zov::Now().date().year()) + QStringLiteral("MainRelay.txt"),
                 QStringLiteral("Not set to on"));
}
