/*
 * Runs one washer's dosing thread. Creation reads the washer's keys from the Program section and
 * its own section, publishes some of them in the shared per-washer arrays and prepares the record
 * settings, card counters and stop relay. Execute then runs poll rounds once a second: each round
 * regulates pH, logs temperature, reads the signal from an I/O card, the MVC buffer or the serial
 * controller, and debounces it with the on and off timers. A round that yields a group to dose
 * hands over to RunDosingBatch, otherwise the thread waits for the signals to go off. SetStopRelay
 * holds and releases the machine and adds held time to the queue time; SaveState writes the
 * counters back. The MVC buffer is shared with the card polling under a per-washer mutex.
 */
#include "washer/maskin.h"

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/mcu_exchange.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "shell/thread_table.h"
#include "supervision/supervision_state.h"
#include "washer/washer_keys.h"
#include "washer/setup_tables.h"

namespace {

// Numbers in the translated status and event tables, not bit values.
constexpr int kWaitingText = 4;
constexpr int kIoSignalText = 5;
constexpr int kEmergencyText = 11;
constexpr int kRedosingText = 74;
constexpr int kDelayOffEvent = 44;
// The relay card's outputs the buffer's flags stand for: bit 0 output 1, bit 2 output 3.
constexpr std::uint16_t kMvcFlagsOutput1 = 1;
constexpr std::uint16_t kMvcFlagsOutput3 = 4;
// At most six writes, 100 ms apart, so at most 500 ms of sleeping.
constexpr int kStopRelayTries = 6;
constexpr int kStopRelayRetryMs = 100;
// DMIS command bytes sent to hold or release the machine on a serial washer.
constexpr std::uint8_t kDmisHold = 85;
constexpr std::uint8_t kDmisRelease = 90;
// Queue time is kept in days, so held milliseconds are divided by this.
constexpr double kMsPerDay = 86400000.0;

// Example: washer 3 gives "MVC3".
QString MaskinMvcSection(int washer) { return QStringLiteral("MVC") + QString::number(washer); }

// A section's stored values read once, each key's default taken from the key table.
class WasherKeyReader {
 public:
  WasherKeyReader(const QString& section, WasherKeySection kind)
      : values_(IniSectionValues::VarFil(section)), kind_(kind) {}
  int Int(const char* key) const {
    const QString k = QLatin1String(key);
    return values_.Int(k, WasherKeyDefaultInt(k, kind_));
  }
  // Takes the caller's default instead of the key table's.
  int Int(const char* key, int defaultValue) const { return values_.Int(QLatin1String(key), defaultValue); }
  bool Bool(const char* key) const {
    const QString k = QLatin1String(key);
    return values_.Bool(k, WasherKeyDefaultBool(k, kind_));
  }
  // A text that is no number gives the default.
  double Float(const char* key) const {
    const QString k = QLatin1String(key);
    const double fallback = WasherKeyDefaultFloat(k, kind_);
    QString text = values_.Text(k, QString()).trimmed();
    // A comma is read as a decimal point: "2,5" gives 2.5. An infinite or NaN value also gives the
    // default.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
  }

 private:
  IniSectionValues values_;
  WasherKeySection kind_;
};

// A total as VarFil keeps it, as the cycle end writes "TotalKilo".
QString TotalText(double value) { return QString::number(value, 'g', 15); }

}  // namespace

// ---------------------------------------------------------------------------- creation

TMaskin::TMaskin(int washer, QObject* parent)
    : TBatteri(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"),
                             WasherKeyDefaultInt(QStringLiteral("MCUCom"), WasherKeySection::Program)),
               WasherSection(washer), parent),
      Washer(washer),
      Section(WasherSection(washer)),
      records_(*this, recordSettings_, Batch) {
  // Program-wide keys come from the Program section, the washer's own keys from its section, each
  // with the default of its key table.
  const WasherKeyReader program(QStringLiteral("Program"), WasherKeySection::Program);
  const WasherKeyReader x(Section, WasherKeySection::Extractor);
  TMaskinSettings& s = settings_;
  // The port the base class was opened on, read from "MCUCom".
  s.mcuCom = Port;
  s.extraFile = program.Bool("ExtraFile");
  s.xeqGroup = program.Bool("XeqGroup");
  s.washerType = x.Int("WasherType");
  s.multiClass = x.Bool("MultiClass");
  s.failSafe = x.Bool("FailSafe");
  s.interfaceMcu = x.Int("MCUInterFaceNr");
  s.interfacePos = x.Int("MCUInterFacePosNr");
  s.alarmMcu = x.Int("AlarmMCU");
  Batch.waitingForReset = x.Int("WaitingForReset");
  s.stopRelay = x.Int("StopRelay");
  s.signalOnTimer = x.Int("SignalOnTimer");
  s.signalOffTimer = x.Int("SignalOffTimer");
  s.valveCloseTimer = x.Int("ValveCloseTimer");
  s.autoBleach = x.Int("AutoBleach");
  s.autoStarch = x.Int("AutoStarch");
  s.signalLogging = x.Bool("SignalLogging");
  MultiStepValue = x.Int("MultiStepValue");
  s.dmisLiquid = x.Bool("DmisLiquid");
  s.dmisMachineNumber = x.Int("DMisMachineNumber");
  s.dmisKilo = x.Bool("DmisKilo");
  s.dmisDoorOpen = x.Bool("DMisDorOpen");
  s.dmisStop = x.Bool("DmisStop");
  s.dmisStep = x.Int("DmisStep");
  // A step outside 1..9, such as 0, becomes 9.
  if (s.dmisStep < 1 || s.dmisStep > 9) s.dmisStep = 9;
  WashStepValue = x.Int("WashStepValue");
  s.fourDosingSteps = x.Bool("4DosingSteps");
  VerIruvValue = x.Int("VerIruvValue");
  s.readNewKilo = x.Int("ReadNewKilo");
  s.waterChannel = x.Int("WaterCh");
  s.pHChannel = x.Int("pHCh");
  s.kiloChannel = x.Int("KiloCh");
  s.pHValidation = x.Bool("pHValidation");
  // The wheel kilo card is read only for kilo channel 5.
  if (s.kiloChannel == 5) s.wheelKiloMcu = x.Int("HjulKiloMCU");
  s.protocolPos = x.Int("ProtoColPos");
  Batch.waterTotal = x.Float("WaterUsage");
  s.energyChannel = x.Int("EnergyCh");
  Batch.energyTotal = x.Float("EnergyUsage");
  s.enabled = x.Bool("Enabled");
  s.dmisActive = x.Bool("DMisActive");
  // Customers count only when both the global switch and the washer's own key are set.
  s.customerInUse = CustomerInUse && x.Bool("CustomerInUse");
  const double queueTime = x.Float("QueueTime");
  s.readNewProgram = x.Int("ReadNewProgram");
  s.girbauCounter = x.Int("GirbauwCntNr");
  s.signalControl = x.Int("SignalControl");
  Batch.lastDosingGroup = x.Int("LastDosingGroup");
  Batch.tempLoggingStep = x.Int("TempLoggingStep");
  s.tempLogType = x.Int("TempLogType");
  s.checkTempTime = x.Int("CheckTempTim");
  s.minTimepHLow = x.Int("MinTimepHLow");
  s.minTimepHigh = x.Int("MinTimepHigh");
  pHLoggingStep = x.Int("pHLoggingStep");
  s.pHAlarmOutRelay = x.Int("pHAlarmOutRelay");
  s.pHAlarmOffTime = x.Int("pHAlarmOffTim");
  s.pHAlarmOutMcu = x.Int("pHAlarmOutMCU");
  s.pHMaxLow = x.Int("pHMaxLow");
  s.tempChannel = x.Int("TempCh");
  s.groupValve = x.Int("GroupValve");
  s.groupValveMcu = x.Int("GroupValveMCU");
  s.progOnlyFromTerminal = x.Bool("ProgOnlyFromTerminal");
  s.terminalError = x.Bool("TerminalError");
  s.terminalAlarmMcu = x.Int("TerminalAlarmMCU");
  s.terminalAlarmRelay = x.Int("TerminalAlarmRelay");
  s.prgDataMcuChannel = x.Int("PrgDataMCUCh");
  s.dataInBcd = x.Bool("WashersDataInBCD");
  s.resetSpecial = x.Bool("ResetSpesial");
  s.maxDosingTimer = x.Int("MaxDosTimer");
  s.redosingInUse = x.Bool("RedoseringIBruk");
  MvcLastProgram = x.Int("MVCLastPrg");
  MvcLastCustomer = x.Int("MVCLastCustomer");
  s.quaskelTempLog = x.Bool("QuaskelTemplogg");
  s.dmisKiloLog = x.Bool("DmisKiloLog");
  s.port31MachineLog = program.Bool("Port31MachineLog");
  s.port31MachineAlarm = x.Bool("Port31MachineAlarm");
  s.quaskelLogTimer = x.Int("QuaskelLoggTimer");
  s.colTemp = x.Bool("ColTemp");
  s.minTempValue = x.Int("MinTempValue");
  s.tempSeconds = x.Int("TempSekunder");
  // Disinfection seconds go on from the saved TempSekunder, which SaveState writes back.
  Batch.accumulatedDisinfectionSeconds = s.tempSeconds;
  // Kept from run to run by SaveState; the supervision and the temperature log fill them.
  CheckTempLimit = x.Int("CheckTempLimit", 0);
  TempLogStep = x.Int("QuaskelStep", 0);

  // Only washer 1 assigns ExtraFileLog; every washer copies its current value into the record
  // settings below.
  if (Washer == 1) ExtraFileLog = s.extraFile;
  // records_ was built with a reference to recordSettings_, so it sees these values from here on.
  recordSettings_.washer = Washer;
  recordSettings_.interfaceMcu = s.interfaceMcu;
  recordSettings_.waterChannel = s.waterChannel;
  recordSettings_.energyChannel = s.energyChannel;
  recordSettings_.pHChannel = s.pHChannel;
  recordSettings_.tempChannel = s.tempChannel;
  recordSettings_.tempLogType = s.tempLogType;
  recordSettings_.customerInUse = s.customerInUse;
  recordSettings_.xeqGroup = s.xeqGroup;
  recordSettings_.extraFileLog = ExtraFileLog;
  // For an MVC washer (interface 40 and above) a counted cycle sets the production mark and pushes
  // it to the shared card buffer; mvcProductionChanged_ tells the buffer calls that the mark is
  // this thread's own.
  records_.OnCycleCounted = [this] {
    if (settings_.interfaceMcu < 40) return;
    mvc_.productionChanged = 1;
    mvcProductionChanged_ = true;
    StoreMvcBuffer();
  };

  // The shared arrays are written only for a washer number inside their range.
  if (WasherInRange()) {
    WasherFailSafe[Washer] = s.failSafe;
    WasherDmisActive[Washer] = s.dmisActive;
    WasherSignalLogging[Washer] = s.signalLogging;
    WasherDmisStep[Washer] = s.dmisStep;
    WasherQueueTime[Washer] = queueTime;
    WasherDmisKiloLog[Washer] = s.dmisKiloLog;
  }
  // These flags are only ever set here: one washer with a channel turns them on for all.
  if (s.waterChannel > 0) WasherWaterChUsed = true;
  if (s.energyChannel > 0) WasherEnergyChUsed = true;
  if (s.tempChannel > 0) WasherTempChUsed = true;

  // Keys Redosing1 to Redosing36 are emptied at each start when redosing is in use.
  if (s.redosingInUse) {
    std::vector<std::pair<QString, QString>> cleared;
    for (int k = 1; k <= 36; ++k) cleared.emplace_back(QStringLiteral("Redosing") + QString::number(k), QString());
    WriteVarFilKeys(Section, cleared);
  }
  if (s.interfaceMcu >= 40) {
    const WasherKeyReader mvc(MaskinMvcSection(Washer), WasherKeySection::Mvc);
    // The MVC section's value wins, the washer section's value is its default, and both are cut to
    // 16 bits: 70000 becomes 4464.
    MvcLastProgram = mvc.Int("LastProgam", MvcLastProgram) & 0xFFFF;
    MvcLastCustomer = mvc.Int("LastCustomer", MvcLastCustomer) & 0xFFFF;
  }

  // Creation also: the operator's values of the frame (the first read commits its edits).
  int kilo = -1, classification = -1, group = -1, customer = -1;
  // A value left at -1 was not given and keeps the batch's value.
  for (int read = 0; read < 2; ++read) Screen.ReadWasherOperatorValues(Washer, kilo, classification, group, customer);
  if (kilo >= 0) Batch.kilo = kilo;
  if (classification >= 0) Batch.program = classification;
  if (group >= 0) Batch.dosingGroup = group;
  if (customer >= 0) Batch.customer = customer;
  // Capped at kMaxWashers so the loop stays inside WasherMachineGroup.
  const int washers = std::min(NumberOfWashers.load(), kMaxWashers);
  for (int n = 1; n <= washers; ++n)
    if (WasherMachineGroup[n] > 1) MachineGroupsInUse = true;
  // 15 s until ReloadWasherLogSettings sets the interval from QuaskelLoggTimer.
  TempLogIntervalSeconds = 15;
  if (s.ActiveSerialLink()) DmisDetailIntervalSeconds = 45;
  if (s.washerType == 6) Screen.ShowWasherState(Washer, -1, -1, 1, -1, 0, QString(), QString());
  // A type-10 washer starts its counter on input girbauCounter + 4 and begins at group 16, which
  // is MaxDosingGroup for type 10.
  if (s.washerType == 10) {
    bool ok = false;
    StartTeller(s.interfaceMcu, s.girbauCounter + 4, 0, 0, ok);
    Batch.dosingGroup = 16;
  }
  // A release at creation: holdStartMs_ is still 0, so no queue time is counted, and with
  // fail-safe the relay is switched on.
  if (s.failSafe && !s.SerialType()) {
    bool ok = false;
    SetStopRelay(s.interfaceMcu, ok, false, 1, s.stopRelay, Washer);
  }
  // A disabled washer's thread ends a few seconds after its start; that end must not
  // close the main window.
  if (!s.enabled) setProperty(kThreadEndsOnItsOwn, true);
}

// ---------------------------------------------------------------------------- the loop

void TMaskin::Execute() {
  // A disabled washer waits 5 s and its thread ends.
  if (!settings_.enabled) {
    Pause(5000);
    return;
  }
  while (!IsTerminated()) {
    // Pause returning false is treated as a stop request.
    if (!Pause(1000)) break;
    // Contact shows only through other traffic to the card; without it nothing is read.
    if (!Kontakt(Tag, Port, settings_.interfaceMcu)) continue;
    int value = 0;
    // Repeats rounds until one has a group to dose, AutoDelay is set, a redosing is released (101
    // and above) or a stop cut the round short.
    while (!PollRound(value)) {
    }
    // A round cut short by a stop is not acted on.
    if (IsTerminated()) break;
    LastSignal = value;
    // TempLogStep follows the last signal above 0.
    if (value > 0) TempLogStep = value;
    RestartAnalogStopTimer(0);
    const bool releasedRedosing = WasherInRange() && WasherRedosingState[Washer] >= 101;
    // Example: type 2 has maximum 2, so values 0 and 1 dose and 2 or more waits for signals off. A
    // 0 from an AutoDelay or redosing round also goes to RunDosingBatch.
    if (value < MaxDosingGroup(settings_.washerType))
      RunDosingBatch();
    else if (!AutoDelay && !releasedRedosing)
      WaitSignalsOff();
  }
}

bool TMaskin::PollRound(int& value) {
  const TMaskinSettings& s = settings_;
  // Cards 40 and above are loaded here; cards 32..39 in ReadSignal.
  if (s.interfaceMcu > 39) LoadMvcBuffer();
  // Reloaded only when the change flag names this washer.
  if (WasherSettingsChanged == Washer) ReloadWasherLogSettings();
  RegulatePH();
  if (s.prgDataMcuChannel > 0) ReadProgramDataFromInputs();
  RunTemperatureStep();
  if (s.quaskelTempLog) WriteTempLogLine();

  ReadSignal();
  value = CurrentSignal();
  if (s.SerialType() && value == 0) ShowStatus(TranslatedStatusText(kWaitingText));

  if (s.washerType == 15) value = ApplyType15Reading(value);
  if (!s.SerialType())
    ShowStatus(value > 0 ? TranslatedStatusText(kIoSignalText) + QStringLiteral(" (") + QString::number(value) +
                               QLatin1Char(')')
                         : TranslatedStatusText(kWaitingText));

  // Debounce: the signal must still stand after SignalOnTimer seconds; with 3, the washer is read
  // again 3 s later.
  if (ReadOk && value > 0) {
    signalSeen_ = true;
    // A stop during the delay ends the round with true so Execute can see the stop.
    if (!Pause(static_cast<std::int64_t>(s.signalOnTimer) * 1000)) return true;
    // Only a signal that still stands is decoded; a failed read leaves the word as it was
    // and decodes nothing.
    ReadSignal();
    value = CurrentSignal();
    // A type-15 washer's group is its value less 16, also on the second look.
    if (s.washerType == 15 && value > 16) value = ApplyType15Reading(value);
    if (ReadOk && value > 0) DecodeSignal();
  } else if (ReadOk && value == 0 && signalSeen_) {
    for (int k = 1; k <= s.signalOffTimer; ++k) {
      ShowStatus(TranslatedEventText(kDelayOffEvent) + QStringLiteral(" (") + QString::number(k) +
                 QStringLiteral(") (") + QString::number(s.signalOffTimer) + QLatin1Char(')'));
      // A stop during the off delay leaves signalSeen_ set.
      if (!Pause(1000)) return true;
    }
    signalSeen_ = false;
  }

  const int redosing = WasherInRange() ? WasherRedosingState[Washer].load() : 0;
  if (redosing > 0) ShowStatus(TranslatedStatusText(kRedosingText));
  // Another part of the program asks for the saved state to be shown again.
  if (WasherInRange() && WasherResendState[Washer]) ResendWasherState();

  if (!Pause(1000)) return true;
  // GroupAllowed compares the batch's dosing group with the last group dosed.
  return (value >= 1 && GroupAllowed()) || AutoDelay || redosing >= 101;
}

void TMaskin::ReadSignal() {
  const int iface = settings_.interfaceMcu;
  // A serial link takes precedence over every card number.
  if (settings_.ActiveSerialLink()) {
    ReadController();
  } else if (iface > 31) {
    // The buffer of a card 32..39 is not taken at the start of the round.
    if (iface <= 39) LoadMvcBuffer();
    // Cards above 31 give the low 5 bits of the buffer's terminal inputs; a card with no contact
    // marks the read failed.
    SignalWord = mvc_.terminalInputs & 0x1F;
    ReadOk = mvc_.contact != 0;
  } else {
    std::uint32_t word = 0;
    bool ok = false;
    LesInnganger(iface, 0, word, ok);
    // A failed read keeps the previous word.
    if (ok) SignalWord = word;
    ReadOk = ok;
  }
}

int TMaskin::CurrentSignal() const {
  // A pending hygiene redosing decision holds the washer: no new group until released.
  if (WasherInRange() && WasherRedosingState[Washer] > 0) return 0;
  // Cards 40 and above use the masked word as it is, 0..31; cards 32..39 still go through
  // ExtractBits below.
  if (settings_.interfaceMcu >= 40) return static_cast<int>(SignalWord);
  if (settings_.SerialType()) return ControllerStep;
  // Example: position 5 and width 4 (type 1) take bits 5..8, so word 0x130 gives 3.
  return static_cast<int>(ExtractBits(SignalWord, settings_.interfacePos, SignalWidth(settings_.washerType)));
}

// Bits per signal by washer type; type 3's width of 0 makes ExtractBits return 0, so a type-3 I/O
// washer reads 0 on each read.
int TMaskin::SignalWidth(int washerType) {
  switch (washerType) {
    case 1:
    case 5: return 4;
    case 2: return 2;
    case 3: return 0;
    case 8: return 3;
    default: return 5;
  }
}

// The first signal value that no longer starts a dosing batch.
int TMaskin::MaxDosingGroup(int washerType) {
  switch (washerType) {
    case 2:
    case 8: return 2;
    case 3:
    case 4:
    case 10: return 16;
    case 7: return 17;
    default: return 15;
  }
}

// Example with last group 3: group 3 passes with control 0 but not with 1; group 4 passes with
// both; other control values allow any group.
bool TMaskin::GroupAllowed() const {
  switch (settings_.signalControl) {
    case 1: return Batch.dosingGroup > Batch.lastDosingGroup;
    case 0: return Batch.dosingGroup >= Batch.lastDosingGroup;
    default: return true;
  }
}

// The text and flag are kept so the full redraws in ReadProgramDataFromInputs and
// ResendWasherState repeat them.
void TMaskin::ShowStatus(const QString& text, int okFlag) {
  lastStatusText_ = text;
  lastOkFlag_ = okFlag;
  Screen.ShowWasherState(Washer, -1, -1, 0, -1, okFlag, text, QString());
}

void TMaskin::ReadProgramDataFromInputs() {
  std::uint32_t w = 0;
  bool ok = false;
  LesInnganger(settings_.prgDataMcuChannel, 0, w, ok);
  int program = 0, kilo = 0, customer = 0;
  // BCD layout: program bits 0..8, kilo 9..17, customer 18..28; binary layout: program bits 0..6,
  // kilo 7..15, customer 16..26.
  if (settings_.dataInBcd) {
    program = BcdToInt(static_cast<std::uint16_t>(w & 0x1FF));
    kilo = BcdToInt(static_cast<std::uint16_t>((w >> 9) & 0x1FF));
    if (settings_.customerInUse) customer = BcdToInt(static_cast<std::uint16_t>((w >> 18) & 0x7FF));
  } else {
    program = static_cast<int>(w & 0x7F);
    kilo = static_cast<int>((w >> 7) & 0x1FF);
    if (settings_.customerInUse) customer = static_cast<int>((w >> 16) & 0x7FF);
  }
  // Values decoded from a failed read, or with program 0, are not shown.
  if (ok && program != 0)
    Screen.ShowWasherState(Washer, kilo, program, CurrentSignal(), customer, lastOkFlag_, lastStatusText_, QString());
}

void TMaskin::WaitEmergencyStop() {
  // Polls the global flag once a second until it clears or a stop is requested.
  while (EmergencyStopActive && !IsTerminated()) {
    ShowStatus(TranslatedStatusText(kEmergencyText));
    if (!Pause(1000)) break;
  }
}

void TMaskin::ResendWasherState() {
  const IniSectionValues x = IniSectionValues::VarFil(Section);
  // Reloads the saved keys into the batch and the shared counters; a missing DosingProgram gives
  // 1.
  Batch.program = x.Int(QStringLiteral("ProgNr"), 0);
  Batch.kilo = x.Int(QStringLiteral("Kilo"), 0);
  Batch.customer = x.Int(QStringLiteral("CustomerNu"), 0);
  Batch.dosingGroup = x.Int(QStringLiteral("DosingGroup"), 0);
  Screen.ShowWasherState(Washer, Batch.kilo, Batch.program, Batch.dosingGroup, Batch.customer, lastOkFlag_,
                         lastStatusText_, QString());
  if (WasherInRange()) {
    WasherCycles[Washer] = x.Int(QStringLiteral("Cycles"), 0);
    WasherTotalKilo[Washer] = ParseFloatText(x.Text(QStringLiteral("TotalKilo"), QStringLiteral("0")));
  }
  Batch.dosingProgram = x.Int(QStringLiteral("DosingProgram"), 1);
  Batch.waterTotal = ParseFloatText(x.Text(QStringLiteral("WaterUsage"), QStringLiteral("0")));
  Batch.energyTotal = ParseFloatText(x.Text(QStringLiteral("EnergyUsage"), QStringLiteral("0")));
  // A serial link keeps its own step and does not take the saved one.
  if (!settings_.ActiveSerialLink()) TempLogStep = x.Int(QStringLiteral("QuaskelStep"), 0);
  // Cleared last, after every value is in place.
  if (WasherInRange()) WasherResendState[Washer] = false;
}

void TMaskin::ReloadWasherLogSettings() {
  settings_.port31MachineLog = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Port31MachineLog"),
                                              WasherKeyDefaultBool(QStringLiteral("Port31MachineLog"),
                                                                   WasherKeySection::Program));
  const WasherKeyReader x(Section, WasherKeySection::Extractor);
  settings_.port31MachineAlarm = x.Bool("Port31MachineAlarm");
  settings_.dmisKiloLog = x.Bool("DmisKiloLog");
  settings_.quaskelLogTimer = x.Int("QuaskelLoggTimer");
  TempLogIntervalSeconds = settings_.quaskelLogTimer;
  if (WasherInRange()) WasherDmisKiloLog[Washer] = settings_.dmisKiloLog;
  // Another washer's change made meanwhile stays for that washer.
  int mine = Washer;
  // Clears the flag only if it still names this washer.
  WasherSettingsChanged.compare_exchange_strong(mine, 0);
}

// ---------------------------------------------------------------------------- MVC buffer

void TMaskin::LoadMvcBuffer() {
  // Only washer numbers 0..kMaxMvcCards have a buffer and a lock.
  if (Washer < 0 || Washer > kMaxMvcCards) return;
  std::lock_guard<std::mutex> guard(MvcCardLocks[Washer]);
  const std::uint8_t changed = mvc_.productionChanged;
  // The whole card buffer is copied under its lock.
  mvc_ = MvcCards[Washer];
  // A mark the thread has not given back yet stays.
  if (mvcProductionChanged_) mvc_.productionChanged = changed;
}

void TMaskin::StoreMvcBuffer() {
  if (Washer < 0 || Washer > kMaxMvcCards) return;
  std::lock_guard<std::mutex> guard(MvcCardLocks[Washer]);
  // Only what this thread changed: the card polling's newer values stay.
  if (mvcProductionChanged_) MvcCards[Washer].productionChanged = mvc_.productionChanged;
  // Cleared on every call, also when the washer is out of range and nothing was stored.
  mvcProductionChanged_ = false;
}

// ---------------------------------------------------------------------------- stop relay

void TMaskin::SetStopRelay(int mcu, bool& ok, bool on, int /*reason*/, int relay, int washer) {
  const std::int64_t now = zov::NowEpochMs();
  if (on) {
    // A second hold restarts the count from now.
    holdStartMs_ = now;
  } else if (holdStartMs_ != 0) {
    // Only a hold that was started: a release at creation has none to count.
    if (washer >= 1 && washer <= kMaxWashers)
      WasherQueueTime[washer].fetch_add((now - holdStartMs_) / kMsPerDay);
    holdStartMs_ = 0;
  }

  // Serial washers have no relay: ok stays true unless DmisStop is set, and then the DMIS exchange
  // sets it.
  if (settings_.SerialType()) {
    ok = true;
    if (!settings_.dmisStop) return;
    std::uint8_t replyAddress = 0, replyCommand = 0;
    DmisData reply{};
    DmisExchange(settings_.interfaceMcu, 0, static_cast<std::uint8_t>(settings_.dmisMachineNumber),
                 on ? kDmisHold : kDmisRelease, DmisData{}, replyAddress, replyCommand, reply, ok);
    return;
  }

  // With fail-safe the output is inverted: a hold switches it off, a release on.
  const bool state = settings_.failSafe ? !on : on;
  // A relay number of 0 or below has nothing to switch and reports ok.
  ok = relay <= 0;
  if (relay <= 0) return;
  int tries = 0;
  while (tries < kStopRelayTries) {
    ++tries;
    // Cards above 31 take a timed output of 0xFFFF or 0; lower cards a plain on or off.
    if (mcu > 31)
      TMCUtTid(mcu, static_cast<std::uint8_t>(relay), state ? 0xFFFF : 0, ok);
    else
      SettUtgang(mcu, relay, state ? 1 : 0, ok);
    if (ok) break;
    // Also at the end of a run, where the thread is already asked to stop.
    if (tries < kStopRelayTries) zov::SleepMs(kStopRelayRetryMs);
  }
  // Logged only when the first write failed and "KoeLogging" is set; the count includes the first
  // write.
  if (tries > 1 && ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("KoeLogging"), false))
    AppendLogLine(ErrorDir + QStringLiteral("StoppRele.Txt"), QStringLiteral("Time;Maskin;MCUCh,Rele;Stilling;AntFeil"),
                  DateTimeText(zov::Now()) + QStringLiteral(";StoppRele resat;") + QString::number(washer) +
                      QLatin1Char(';') + QString::number(mcu) + QLatin1Char(';') + QString::number(relay) +
                      QLatin1Char(';') + BoolToText(state) + QLatin1Char(';') + QString::number(tries));
}

// ---------------------------------------------------------------------------- save

void TMaskin::SaveState() {
  const TMaskinSettings& s = settings_;
  bool ok = false;
  // With fail-safe the machine is held first, also when saving is switched off.
  if (s.failSafe) SetStopRelay(s.interfaceMcu, ok, true, 2, s.stopRelay, Washer);
  if (ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("DoNotSaveFiles"), false)) return;

  const int n = Washer;
  const bool inRange = WasherInRange();
  std::vector<std::pair<QString, QString>> keys;
  auto put = [&keys](const char* key, const QString& value) { keys.emplace_back(QLatin1String(key), value); };
  auto putInt = [&put](const char* key, long long value) { put(key, QString::number(value)); };
  // A washer out of range writes 0 for its counters.
  putInt("Cycles", inRange ? WasherCycles[n].load() : 0);
  put("TotalKilo", TotalText(inRange ? WasherTotalKilo[n].load() : 0.0));
  putInt("WaitingForReset", Batch.waitingForReset);
  putInt("MultiStepValue", MultiStepValue);
  putInt("WashStepValue", WashStepValue);
  putInt("VerIruvValue", VerIruvValue);
  // WaterUsage follows the global flag, so it is written when any washer uses a water channel;
  // EnergyUsage only for this washer's own channel.
  if (WasherWaterChUsed) put("WaterUsage", TotalText(Batch.waterTotal));
  if (s.energyChannel > 0) put("EnergyUsage", TotalText(Batch.energyTotal));
  if (s.SerialType()) {
    put("DMisDorOpen", BoolToText(s.dmisDoorOpen));
    putInt("DmisStep", inRange ? WasherDmisStep[n].load() : s.dmisStep);
  }
  // Six decimals keep small day fractions of queue time.
  put("QueueTime", QString::number(inRange ? WasherQueueTime[n].load() : 0.0, 'f', 6));
  putInt("LastDosingGroup", Batch.lastDosingGroup);
  putInt("pHLoggingStep", pHLoggingStep);
  // A finished temperature log (3) starts again with the next program.
  putInt("TempLoggingStep", Batch.tempLoggingStep == 3 ? 0 : Batch.tempLoggingStep);
  putInt("CheckTempLimit", CheckTempLimit);
  putInt("TempSekunder", Batch.accumulatedDisinfectionSeconds);
  WriteVarFilKeys(Section, keys);
  WriteVarFil(QStringLiteral("Customerdata"), QStringLiteral("Kunder"), QString::number(Batch.customer));

  if (s.interfaceMcu >= 40) {
    // Reloaded to get the card's current active state and relay status.
    LoadMvcBuffer();
    WriteVarFilKeys(MaskinMvcSection(n), {{QStringLiteral("LastProgam"), QString::number(MvcLastProgram)},
                                          {QStringLiteral("LastCustomer"), QString::number(MvcLastCustomer)},
                                          {QStringLiteral("CardActive"), BoolToText(mvc_.cardActive)}});
    if (s.failSafe) {
      // With fail-safe, outputs the relay status shows as on are switched off: output 1 through
      // the stop relay's number, output 3 directly.
      if (mvc_.relayStatus & kMvcFlagsOutput1) TMCUtTid(s.interfaceMcu, static_cast<std::uint8_t>(s.stopRelay), 0, ok);
      if (mvc_.relayStatus & kMvcFlagsOutput3) TMCUtTid(s.interfaceMcu, 3, 0, ok);
    }
  }
  // Written after the key block as a single key.
  WriteVarFil(Section, QStringLiteral("QuaskelStep"), QString::number(TempLogStep));
}

// Reads the serial controller through controllerReads_, which sets the step.
void TMaskin::ReadController() { controllerReads_.Read(); }

// ---------------------------------------------------------------------------- TMaskinNy

TMaskinNy::TMaskinNy(int washer, QObject* parent)
    : TBatteri(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"),
                             WasherKeyDefaultInt(QStringLiteral("MCUCom"), WasherKeySection::Program)),
               WasherSection(washer), parent),
      Washer(washer) {}

// Waits in 1 s pauses until a stop is requested; nothing is polled.
void TMaskinNy::Execute() {
  while (Pause(1000)) {
  }
}
