/*
 * Runs the supervision loop of one tunnel washer and keeps its state between the VarFil
 * [Tunnel<n>] section, the per-tunnel shared arrays and the view. The constructor reads the
 * settings, seeds the next bag from the view's loading place, sets the stop relay or the PLC run
 * bit, and registers an input watch. Execute repeats RunPass until the thread is told to stop.
 * Each pass takes ten one-second steps of drop counting, loading data and cycle signals, then
 * measures the modules and reloads the settings when asked. SaveState writes the counters back and
 * releases the relay or the run bit.
 */
#include "tunnel/tunnel_thread.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu3_commands.h"
#include "mcu/mcu_exchange.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "tunnel/cbw_tables.h"
#include "tunnel/tunnel_keys.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_view_model.h"
#include "washer/dosing_lookups.h"
#include "washer/redosing_files.h"

namespace {

// Number of one-second steps in a pass, so the module measurements and the settings reload run
// about every ten seconds.
constexpr int kSupervisionPassSeconds = 10;
// One step in milliseconds. It is also the wait after a pass that threw, or after a card that did
// not answer, so a failing card is retried once a second and not in a tight loop.
constexpr std::int64_t kSupervisionSecondMs = 1000;
// The PLC reply bit that lets a PLC-run tunnel go.
constexpr std::uint16_t kTunnelRunsBit = 8;
// The PLC status bit that stands for the stop-dosing input.
constexpr int kStopDosingPlcBit = 35;
// The relay of the empty-bag-code alarm.
constexpr int kBagCodeAlarmRelay = 22;
// Message numbers of the empty-bag-code error and the protocol-data event. Their texts come from
// MessageTableText, and the colour constant is passed to ReadMsgColour as the default.
constexpr int kBagCodeError = 37;
constexpr int kProtocolDataEvent = 47;
constexpr int kProtocolEventColour = 0xFF0000;
// The energy card's extra-data kind of the maximum temperature.
constexpr std::uint8_t kMaxTemperatureKind = 12;
// The value of BagValue, ScaleValue and CustomerBagValue that makes the read bits count as BCD.
constexpr int kBcdCoded = 2;
// Values of the RailSystem key; each picks one branch of ReadLoadingData, and any other value
// takes no loading data.
constexpr int kRailBagCode = 1;
constexpr int kRailProtocol = 2;
constexpr int kRailProtocolGroups = 3;
constexpr int kRailPlc = 4;
constexpr int kRailProtocolB = 5;
// Values of ScaleType. Any other value takes the kilo from the program table in ReadBagCode.
constexpr int kScaleAnalog = 1;
constexpr int kScaleBits = 2;
constexpr int kScaleUnchanged = 3;

const QString kSupervisionProgramSection = QStringLiteral("Program");

// The tunnel thread's default of a key of the [Tunnel<n>] table (its stem for the
// per-module keys).
QString TunnelThreadDefault(const char* key) {
  // A key missing from the key table gives an empty default, which the helpers below turn into 0,
  // false or whatever ParseFloatText makes of empty text.
  const TunnelKey* entry = FindTunnelKey(QLatin1String(key));
  return entry ? QLatin1String(entry->tunnelDefault) : QString();
}

int TunnelKeyInt(const IniSectionValues& v, const char* key) {
  return v.Int(QLatin1String(key), TunnelThreadDefault(key).toInt());
}
bool TunnelKeyBool(const IniSectionValues& v, const char* key) {
  // The default counts as true only when it is "TRUE" (any case) or "1".
  const QString d = TunnelThreadDefault(key).toUpper();
  return v.Bool(QLatin1String(key), d == QLatin1String("TRUE") || d == QLatin1String("1"));
}
double TunnelKeyFloat(const IniSectionValues& v, const char* key) {
  return ParseFloatText(v.Text(QLatin1String(key), TunnelThreadDefault(key)));
}
// The per-module key is the stem plus the module number, with the stem's default. For example,
// module 3 reads "TempModule3" with the "TempModule" default.
int TunnelModuleKeyInt(const IniSectionValues& v, const char* stem, int k) {
  return v.Int(QLatin1String(stem) + QString::number(k), TunnelThreadDefault(stem).toInt());
}

}  // namespace

// Only the low 16 bits are decoded, because the cast drops the rest. For example, 0x0123 gives
// 123, then 12.3.
double DecodeScaleBcd(std::uint32_t value) { return TBatteri::BcdToInt(static_cast<std::uint16_t>(value)) * 0.1; }

TTunnel::TTunnel(int tunnelNumber, QObject* parent)
    : TBatteri(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MCUCom"), 1),
               QStringLiteral("Tunnel") + QString::number(tunnelNumber), parent),
      tunnel(tunnelNumber),
      section(TunnelSection(tunnelNumber)) {
  // MCUInterface must come first: ReadKeyTable reads the energy factors from [MCU<MCUInterface>],
  // and the relay and the input watch below use the same card.
  MCUInterface = ReadVarFilInt(section, QStringLiteral("MCUInterface"), 1);
  ReadModuleSettings(true);
  ReadKeyTable();
  TBagData bag;
  // The next bag starts as the bag the view already shows in drop 1 of the loading place, so a
  // restart does not blank it.
  Screen.ReadBagData(kFrameLoading, tunnel, 1, 0, bag);
  nextProgram = bag.program;
  nextCustomer = bag.customer;
  nextKilo = bag.kilo;
  Screen.ShowTunnelStatus(tunnel, 3, QString::number(TunnelCycleCount[tunnel].load()));
  // The PLC gets its run bit. On a card with fail-safe, the relay is set to 1 while the thread
  // runs, and SaveState sets it back to 0 when the thread ends.
  if (plcMode) {
    PlsSetTunnelReplyBits(tunnel, true, kTunnelRunsBit);
  } else if (FailSafe && StopRelay > 0) {
    // A waiting re-dose keeps the tunnel stopped until the operator decides.
    const bool redoseWaiting = ReadVarFilBool(section, QStringLiteral("RedosingActive"), false) &&
                               ReadVarFilBool(section, QStringLiteral("Redosing"), false);
    if (!redoseWaiting) {
      bool ok = false;
      // The result of the write is not checked.
      SettUtgang(MCUInterface, StopRelay, 1, ok);
    }
  }
  TunnelDosingErrorCount[tunnel] = 0;
  // All timers start at now, so no logging or cycle timeout counts the time before the thread
  // started.
  const std::int64_t now = zov::TickMs();
  pHErrorTimer.fill(now);
  pHDisplayTimer.fill(now);
  conductivityTimer = now;
  cycleTimer = now;
  lastRunning = zov::Now();
  TunnelpHErrorCount[tunnel] = 1;
  TunnelDropNumber[tunnel] = 1;
  const int rail = TunnelRailSystem[tunnel].load();
  // The drop count reads the drop input through this watch too: the command layer's
  // own latch, once seen on, stays on for good.
  if (DataSignalInput > 0 || rail == kRailProtocol || rail == kRailProtocolB || DropDependOnCycle) {
    AddInputWatch(MCUInterface, latchIndex);
    // Latches left over from before the start are cleared, so an old signal is not taken for a new
    // bag or drop.
    if (DataSignalInput > 0)
      ResetInputWatchLatch(latchIndex, DataSignalInput);
    else if (TunnelLoadInput[tunnel] > 0)
      ResetInputWatchLatch(latchIndex, TunnelLoadInput[tunnel]);
    if (DropDependOnCycle && TunnelDropInput[tunnel] > 0) ResetInputWatchLatch(latchIndex, TunnelDropInput[tunnel]);
  }
}

TTunnel::~TTunnel() {
  // A restarted tunnel registers again: its old watch goes back to the table.
  if (latchIndex > 0) RemoveInputWatch(latchIndex);
}

// Tunnels are numbered after the washers in the event lists. For example, with 4 washers tunnel 2
// is machine 6.
int TTunnel::ListMachine() const { return NumberOfWashers.load() + tunnel; }

void TTunnel::ReadModuleSettings(bool show) {
  const IniSectionValues v = IniSectionValues::VarFil(section);
  // The count is clamped so that k stays within the arrays of kMaxTunnelModules + 1 entries. Index
  // 0 is never filled.
  const int count = std::clamp(TunnelModuleCount[tunnel].load(), 0, kMaxTunnelModules);
  for (int k = 1; k <= count; ++k) {
    ModuleSettings m;
    m.TempModule = TunnelModuleKeyInt(v, "TempModule", k);
    m.pHModule = TunnelModuleKeyInt(v, "pHModule", k);
    m.TempLogType = TunnelModuleKeyInt(v, "TempLogType", k);
    // The temperature keys are read only for a logged module; otherwise they keep the struct
    // defaults. Log type 6 always has a drop temperature of 0.
    if (m.TempLogType > 0) {
      m.MinTempValue = TunnelModuleKeyInt(v, "MinTempValue", k);
      m.DropTemp = m.TempLogType == 6 ? 0 : TunnelModuleKeyInt(v, "DropTemp", k);
      m.LastCycleModuleTemp = TunnelModuleKeyInt(v, "LastCycleModuleTemp", k);
      // Only the constructor passes show = true; a settings reload does not redraw the last cycle
      // temperature.
      if (show) Screen.ShowModuleMeasurement(0, tunnel, k, 1, m.LastCycleModuleTemp, 0);
      m.GetTempFromModule = TunnelModuleKeyInt(v, "GetTempFromModule", k);
      m.MaxTempCh = TunnelModuleKeyInt(v, "MaxTempCh", k);
    }
    m.pHFromProgramTable =
        v.Bool(QStringLiteral("pHFromProgramTable") + QString::number(k), false);
    modules[static_cast<std::size_t>(k)] = m;
    // Each module's time-at-temperature run starts over, also on a settings reload.
    timeAtTemperature[static_cast<std::size_t>(k)] = TimeAtTemperature{};
  }
}

void TTunnel::ReadKeyTable() {
  const IniSectionValues v = IniSectionValues::VarFil(section);
  const int t = tunnel;
  AlarmMCU = TunnelKeyInt(v, "AlarmMCU");
  DropDependOnCycle = TunnelKeyBool(v, "DropDependOnCycle");
  Prot31KiloFromTable = TunnelKeyBool(v, "Prot31KiloFromTable");
  TunnelRailSystem[t] = TunnelKeyInt(v, "RailSystem");
  // PLC mode follows the rail system. It decides how the relay, the drop input and the stop-dosing
  // input are handled for the rest of the thread's life.
  plcMode = TunnelRailSystem[t] == kRailPlc;
  BagValue = TunnelKeyInt(v, "BagValue");
  CustomerStartInput = TunnelKeyInt(v, "CustomerStartInput");
  NumberOfCustomerBit = TunnelKeyInt(v, "NumberOfCustomerBit");
  CustomerBagValue = TunnelKeyInt(v, "CustomerBagValue");
  ScaleType = TunnelKeyInt(v, "ScaleType");
  KiloCh = TunnelKeyInt(v, "KiloCh");
  ScaleValue = TunnelKeyInt(v, "ScaleValue");
  ScaleStartInput = TunnelKeyInt(v, "ScaleStartInput");
  NumberOfScaleBit = TunnelKeyInt(v, "NumberOfScaleBit");
  NumberOfBagBit = TunnelKeyInt(v, "NumberOfBagBit");
  TunnelDataBagStartInput[t] = TunnelKeyInt(v, "DataBagStartInput");
  TunnelMinKilo[t] = TunnelKeyInt(v, "MinKilo");
  TunnelMaxKilo[t] = TunnelKeyInt(v, "MaxKilo");
  TunnelStandardKilo[t] = TunnelKeyInt(v, "StandardKilo");
  TunnelCycleCount[t] = TunnelKeyInt(v, "NumberOfCycles");
  TunnelKilos[t] = TunnelKeyFloat(v, "NumberOfKilo");
  TunnelEmptyCycleCount[t] = TunnelKeyInt(v, "EmptyCycles");
  TunnelWaterUsage[t] = TunnelKeyFloat(v, "WaterUsage");
  TunnelRunningSec[t] = TunnelKeyInt(v, "RunningSec");
  TunnelCycleStop[t] = TunnelKeyFloat(v, "CycleStop");
  TunnelCodeZero[t] = TunnelKeyBool(v, "CodeZero");
  // The name is cut to 50 characters.
  SetTunnelName(t, v.Text(QStringLiteral("Name"), TunnelThreadDefault("Name")).left(50));
  TunnelSignalLogging[t] = TunnelKeyBool(v, "SignalLogging");
  StopRelay = TunnelKeyInt(v, "StopRelay");
  FailSafe = TunnelKeyBool(v, "FailSafe");
  TunnelStopDosingInput[t] = TunnelKeyInt(v, "StopDosingInput");
  pHOkSignal = TunnelKeyBool(v, "pHOkSignal");
  TunnelpHOkSignalTimer[t] = TunnelKeyInt(v, "pHOkSignalTimer");
  TunnelpHLowValue[t] = TunnelKeyInt(v, "pHLowValue");
  TunnelpHHighValue[t] = TunnelKeyInt(v, "pHHighValue");
  TunnelpHOkSignalLogg[t] = TunnelKeyBool(v, "pHOkSignalLogg");
  DosOKSignal = TunnelKeyBool(v, "DosOKSignal");
  TunnelDosOkTimer[t] = TunnelKeyInt(v, "DosOkTimer");
  TunnelDosOkSignalLogg[t] = TunnelKeyBool(v, "DosOkSignalLogg");
  TunnelAlarmpHOffTimer[t] = TunnelKeyInt(v, "AlarmpHOffTimer");
  TunnelWaterCh[t] = TunnelKeyInt(v, "WaterCh");
  TunnelSteamCh[t] = TunnelKeyInt(v, "SteamCh");
  TunnelActiveCh[t] = TunnelKeyInt(v, "ActiveCh");
  // Each factor comes from the card's section. For example, with WaterCh 3 on interface 1 it is
  // [MCU1] EnergyFactor3, and it is 1 when the key is missing.
  const QString card = QStringLiteral("MCU") + QString::number(MCUInterface);
  const QString factor = QStringLiteral("EnergyFactor");
  TunnelWaterFactor[t] = ParseFloatText(ReadVarFil(card, factor + QString::number(TunnelWaterCh[t]), QStringLiteral("1")));
  TunnelSteamFactor[t] = ParseFloatText(ReadVarFil(card, factor + QString::number(TunnelSteamCh[t]), QStringLiteral("1")));
  TunnelHygieneTimer[t] = TunnelKeyInt(v, "hygieneTimer");
  TunnelTempValueFromTable[t] = TunnelKeyBool(v, "TempValueFromTable");
  TunnelTempDegreesFromTable[t] = TunnelKeyBool(v, "TempDegreesFromTable");
  TunnelHygieneControl[t] = TunnelKeyBool(v, "HygieneControl");
  NumberOfDrop = TunnelKeyInt(v, "NumberOfDrop");
  ReadD1 = TunnelKeyBool(v, "ReadD1");
  // One cross-reference entry for each of the logged channels 1 to 8. Each has its own key-table
  // default.
  for (int c = 1; c <= 8; ++c) {
    const QByteArray key = "XRefTab" + QByteArray::number(c);
    TunnelXRefTab[t][c] = v.Int(QString::fromLatin1(key), TunnelThreadDefault(key.constData()).toInt());
  }
  MaxTimerToCycleSignal = TunnelKeyInt(v, "MaxTimerToCycleSignal");
  DataSignalInput = TunnelKeyInt(v, "DataSignalInput");
  SleepDelay = TunnelKeyInt(v, "SleepDelay");
  TunnelShowProtocol32Errors[t] = TunnelKeyBool(v, "ShowProtocol32Errors");
  // What the dosing groups saved at their last end.
  TunnelBlocking[t] = v.Bool(QStringLiteral("Blocking"), false);
}

void TTunnel::ReloadSettings() {
  // Only the module settings, FailSafe and StopRelay are read again. Every other key keeps the
  // value it had when the thread was built.
  ReadModuleSettings(false);
  const IniSectionValues v = IniSectionValues::VarFil(section);
  FailSafe = TunnelKeyBool(v, "FailSafe");
  StopRelay = TunnelKeyInt(v, "StopRelay");
  // Switched to its resting state also while a re-dose waits or a dosing error holds
  // the tunnel: a settings change is the operator's act.
  if (StopRelay > 0) {
    bool ok = false;
    // Without fail-safe, the relay is set to 0.
    SettUtgang(MCUInterface, StopRelay, FailSafe ? 1 : 0, ok);
  }
  // Only this tunnel's request is taken back; one for another tunnel made meanwhile stays.
  int mine = tunnel;
  TunnelSettingsChanged.compare_exchange_strong(mine, 0);
}

void TTunnel::RequestViewReload() { Screen.ReloadTunnel(tunnel); }

void TTunnel::RestartLoggingTimers() {
  // Runs on each counted drop. The pH error timers and the conductivity timing start fresh for the
  // new bag, while pHDisplayTimer keeps its value.
  const std::int64_t now = zov::TickMs();
  pHErrorTimer.fill(now);
  conductivityTimer = now;
  conductivityCount = 0;
}

// Counts once on each rising edge. For example, reads on, on, off, on count two drops. While the
// input stays on after being counted, the card latch is cleared on each read, so the next read
// shows the live state.
void TTunnel::CountDrop() {
  const int input = TunnelDropInput[tunnel].load();
  if (input <= 0) return;
  bool ok = false;
  bool on = false;
  if (plcMode) {
    on = PlsTestTunnelBit(tunnel, input);
    ok = true;
  } else {
    if (latchIndex <= 0) return;
    on = ReadInputWatchBit(latchIndex, input, true, ok);
  }
  // A failed read changes neither the edge nor the count.
  if (!ok) return;
  if (!on) {
    dropEdge = false;
  } else if (dropEdge) {
    if (!plcMode) ResetInputWatchLatch(latchIndex, input);
  } else {
    dropEdge = true;
    ++TunnelDropNumber[tunnel];
    RestartLoggingTimers();
  }
}

bool TTunnel::ReadTunnelInput(int input, int plcBit, bool& last) {
  // A PLC bit read always counts as an answer. On the card, only a successful read updates last.
  if (plcMode) return last = PlsTestTunnelBit(tunnel, plcBit);
  bool on = false, ok = false;
  LesInngang(MCUInterface, input, on, ok);
  if (ok) last = on;
  return last;
}

bool TTunnel::DosingReleased() {
  const int input = TunnelStopDosingInput[tunnel].load();
  // No stop-dosing input means dosing is always released.
  if (input < 1) return dosingReleased = true;
  return ReadTunnelInput(input, kStopDosingPlcBit, dosingReleased);
}

bool TTunnel::DropInputOn() {
  const int input = TunnelDropInput[tunnel].load();
  if (input < 1) return dropInputOn = false;
  // With the PLC, the drop input number doubles as the PLC bit number.
  return ReadTunnelInput(input, input, dropInputOn);
}

int TTunnel::ReadScaleKilo(std::uint32_t word) {
  // The data-signal bit is the bit of word at position DataSignalInput. With KiloCh 0, ok stays
  // false and the kept reading stands.
  if (DataSignalInput == 0 || ExtractBits(word, DataSignalInput, 1) != 0) {
    double value = 0;
    bool ok = false;
    if (KiloCh > 0) ReadAnalogSmoothed(Tag, MCUInterface, KiloCh, value, ok);
    // A channel that is off or silent is no reading: the kept one stands.
    if (ok) scaleKilo = value;
  }
  // Rounded to the nearest whole kilo. For example, 12.6 gives 13.
  return static_cast<int>(std::nearbyint(scaleKilo));
}

void TTunnel::WriteBrundoTemp() {
  // The key names the energy card; 0 or less turns the write off.
  const int card = ReadIniInt(QStringLiteral("varfil"), section, QStringLiteral("MaxBrundoTemp"), 0);
  if (card <= 0) return;
  TBagData bag;
  Screen.ReadBagData(kFrameLoading, tunnel, 1, 0, bag);
  const int temperature = ReadCbwProgramRow(tunnel, bag.program).energyRecovery;
  bool ok = false;
  // The temperature goes out in tenths, clamped to 16 bits. For example, 85 becomes 850. It is
  // sent on McuComPort, not on the thread's Port.
  MCU3EkstraData1Write(Tag, McuComPort.load(), card, kMaxTemperatureKind, 0, 0, 0,
                       static_cast<std::uint16_t>(std::clamp(10 * temperature, 0, 0xFFFF)), ok);
}

// ------------------------------------------------------------------ loading data

void TTunnel::ReadLoadingData() {
  bool taken = false;
  // The protocol-group rail takes no bag here; it only follows the load edge. Its bag is read in
  // SaveState.
  switch (TunnelRailSystem[tunnel].load()) {
    case kRailBagCode:
      taken = ReadBagCode();
      CheckLoadInputEdge();
      break;
    case kRailProtocol:
    case kRailProtocolB:
      taken = ReadProtocolBag();
      break;
    case kRailProtocolGroups:
      CheckLoadInputEdge();
      break;
    case kRailPlc:
      taken = ReadPlcBag();
      break;
    default:
      break;
  }
  if (taken) ShowNextBag();
}

bool TTunnel::ReadBagCode() {
  std::uint32_t word = 0;
  bool read = false;
  const int start = TunnelDataBagStartInput[tunnel].load();
  // Without a data-signal input, all inputs are read every step, and any nonzero word is taken
  // again each second.
  if (DataSignalInput <= 0) {
    LesInnganger(MCUInterface, 0, word, read);
  } else {
    bool ok = false;
    const bool signal = latchIndex > 0 && ReadInputWatchBit(latchIndex, DataSignalInput, true, ok);
    if (ok && !signal) bagCodeError = false;  // the data signal dropped
    // Nothing is read until the latched data signal is on. The latch is then cleared, so the next
    // bag needs a new signal.
    if (!signal) return false;
    ResetInputWatchLatch(latchIndex, DataSignalInput);
    LesInnganger(MCUInterface, 0, word, read);
    // An empty bag code is reported once, with the alarm relay, until a read sees the data signal
    // off again. A nonzero word is still decoded below.
    if (read && static_cast<int>(ExtractBits(word, start, NumberOfBagBit)) < 1 && !bagCodeError) {
      bagCodeError = true;
      WriteTunnelEvent(true, kBagCodeError, QStringLiteral("Errors"), 255,
                       QStringLiteral(" [(") + QString::number(DataSignalInput) + QStringLiteral(") (") +
                           QString::number(word) + QStringLiteral(")]."));
      SetAlarmOutput(AlarmMCU, kBagCodeAlarmRelay, ReadVarFilInt(kSupervisionProgramSection, QStringLiteral("AlarmOffTimer"), 10));
    }
  }
  if (!read || word == 0) return false;
  // With more than one drop, taking the bag waits SleepDelay milliseconds after the read.
  if (SleepDelay > 0 && NumberOfDrop > 1) Pause(SleepDelay);
  // NumberOfBagBit bits from the start input. For example, bits 0x12 with BagValue 2 give program
  // 12.
  int program = static_cast<int>(ExtractBits(word, start, NumberOfBagBit));
  if (BagValue == kBcdCoded) program = BcdToInt(static_cast<std::uint16_t>(program));
  switch (ScaleType) {
    case kScaleAnalog:
      nextKilo = ReadScaleKilo(word);
      break;
    case kScaleBits: {
      const std::uint32_t bits = ExtractBits(word, ScaleStartInput, NumberOfScaleBit);
      // ScaleValue 1 is the raw number, 2 is BCD, 4 is BCD in tenths, and anything else is the raw
      // number in tenths. For example, bits 0x250 give 25.0 with 4 and 59.2 with 3.
      if (ScaleValue == 1)
        nextKilo = bits;
      else if (ScaleValue == kBcdCoded)
        nextKilo = BcdToInt(static_cast<std::uint16_t>(bits));
      else if (ScaleValue == 4)
        nextKilo = DecodeScaleBcd(bits);
      else
        nextKilo = bits * 0.1;
      break;
    }
    // The kilo taken earlier stays, and ShowNextBag leaves the view's kilo untouched.
    case kScaleUnchanged:
      break;
    default:
      nextKilo = ReadTunnelProgramKilo(program, section);
      break;
  }
  // Without customer bits, the customer is 0.
  int customer = 0;
  if (NumberOfCustomerBit > 0) {
    customer = static_cast<int>(ExtractBits(word, CustomerStartInput, NumberOfCustomerBit));
    if (CustomerBagValue == kBcdCoded) customer = BcdToInt(static_cast<std::uint16_t>(customer));
  }
  nextProgram = program;
  nextCustomer = customer;
  return true;
}

// Returns true on every read that finds the input on. The maximum temperature is written only on
// the rising edge. A failed read returns false and keeps the edge as it was.
bool TTunnel::CheckLoadInputEdge() {
  const int input = TunnelLoadInput[tunnel].load();
  if (input <= 0) return false;
  bool on = false, ok = false;
  LesInngang(MCUInterface, input, on, ok);
  if (!ok) return false;
  if (!on) {
    loadEdge = false;
    return false;
  }
  if (!loadEdge) {
    loadEdge = true;
    WriteBrundoTemp();
  }
  return true;
}

bool TTunnel::ReadProtocolBag() {
  // The protocol card is asked on each step while the load input is on, not only at its edge.
  if (!CheckLoadInputEdge()) return false;
  int customer = 0, kilo = 0, program = 0;
  QString text;
  bool complete = false, ok = false;
  LesProtokoll2(MCUInterface, tunnel, customer, kilo, program, text, complete, ok);
  // A card that did not answer leaves the next bag as it was.
  if (!ok) return false;
  // With the decimal-point flag, the card's kilo is in tenths. For example, 253 becomes 25.3. A
  // table kilo replaces it when Prot31KiloFromTable is set.
  double kilos = TunnelProtDesimalPoint[tunnel] ? kilo * 0.1 : kilo;
  if (Prot31KiloFromTable) kilos = ReadTunnelProgramKilo(program, section);
  nextProgram = program;
  nextCustomer = customer;
  nextKilo = kilos;
  if (TunnelShowProtocol32Errors[tunnel]) {
    // The completion flag and the text are added to the event only when the card sent text.
    const QString more = text.isEmpty() ? QString()
                                         : QStringLiteral(") (") + QString::number(complete ? 1 : 0) +
                                               QStringLiteral(") (") + text;
    WriteTunnelEvent(false, kProtocolDataEvent, QStringLiteral("Event"), kProtocolEventColour,
                     QStringLiteral(" [(") + QString::number(program) + QStringLiteral(") (") + PlainNumberText(kilos) +
                         QStringLiteral(") (") + QString::number(customer) + more + QStringLiteral(")]"));
  }
  return true;
}

bool TTunnel::ReadPlcBag() {
  int water = 0;
  bool received = false;
  // The value of word 0 is not used; only whether a record arrived matters.
  PlsReadTunnelWord(tunnel, 0, water, received);
  // No record from the PLC yet: nothing to take.
  if (!received) return false;
  int message = 0, kilo = 0, program = 0, customer = 0;
  PlsReadTunnelData(tunnel, message, kilo, program, customer);
  // lastMessageWord starts at -1, so the first message word is shown, and later ones only when
  // they change.
  if (message != lastMessageWord) {
    lastMessageWord = message;
    Screen.ShowTunnelStatus(tunnel, 6, QString::number(message));
  }
  nextProgram = program;
  nextCustomer = customer;
  nextKilo = kilo;
  return true;
}

void TTunnel::ShowNextBag() {
  // The view's fields take -1 as "leave as is". With CodeZero, a zero program, kilo or customer
  // does not overwrite the field.
  int program = nextProgram, customer = nextCustomer;
  double kilo = nextKilo;
  // -1 leaves the view's field as it is.
  if (TunnelCodeZero[tunnel]) {
    if (program == 0) program = -1;
    if (kilo == 0) kilo = -1;
    if (customer == 0) customer = -1;
  }
  if (TunnelRailSystem[tunnel] == kRailBagCode && ScaleType == kScaleUnchanged) kilo = -1;
  // With ReadD1, the customer and kilo go to drop 1 and the program to drop NumberOfDrop.
  if (NumberOfDrop > 0 && ReadD1) {
    Screen.ShowBagData(kFrameLoading, tunnel, 1, -1, customer, kilo);
    Screen.ShowBagData(kFrameLoading, tunnel, NumberOfDrop, program, -1, -1);
  } else {
    Screen.ShowBagData(kFrameLoading, tunnel, 1, program, customer, kilo);
  }
}

// ------------------------------------------------------------------ life

void TTunnel::SaveState() {
  // The counters go back to VarFil so that the next start's ReadKeyTable continues from them.
  const int t = tunnel;
  WriteVarFilKeys(section, {{QStringLiteral("NumberOfCycles"), QString::number(TunnelCycleCount[t].load())},
                            {QStringLiteral("NumberOfKilo"), PlainNumberText(TunnelKilos[t].load())},
                            {QStringLiteral("EmptyCycles"), QString::number(TunnelEmptyCycleCount[t].load())},
                            {QStringLiteral("WaterUsage"), PlainNumberText(TunnelWaterUsage[t].load())}});
  bool ok = false;
  // Clearing the PLC run bit, or setting the fail-safe relay to 0, undoes what the constructor
  // set.
  if (plcMode) {
    PlsSetTunnelReplyBits(t, false, kTunnelRunsBit);
  } else if (FailSafe && StopRelay > 0) {
    SettUtgang(MCUInterface, StopRelay, 0, ok);
  }
  // The protocol-group rail reads its last bag once here. The bag is logged to <n>_Protocol.Txt in
  // ErrorDir, shown in the loading place and kept in the LastProt keys.
  if (TunnelRailSystem[t] == kRailProtocolGroups) {
    int customer = 0, kilo = 0, program = 0, bits = 0;
    QString text;
    ok = false;
    LesProtokoll1(MCUInterface, static_cast<std::uint8_t>(TunnelDataBagStartInput[t].load()), t, customer, kilo,
                  program, bits, text, ok);
    AppendTextLine(ErrorDir + QString::number(t) + QStringLiteral("_Protocol.Txt"),
                   DateTimeText(zov::Now()) + QStringLiteral(";Saved Bag Data to file;") + QString::number(program) +
                       QLatin1Char(';') + QString::number(kilo) + QLatin1Char(';') + QString::number(customer) +
                       QLatin1Char(';') + BoolToText(ok));
    Screen.ShowBagData(kFrameLoading, t, 1, program, customer, kilo);
    WriteVarFilKeys(section, {{QStringLiteral("LastProtSort"), QString::number(program)},
                              {QStringLiteral("LastProtKg"), QString::number(kilo)},
                              {QStringLiteral("LastProtKunde"), QString::number(customer)}});
  }
  std::uint32_t active = 0;
  ok = false;
  LesTeller(MCUInterface, TunnelActiveCh[t] + 4, active, ok);
  // Active seconds are the card counter plus RunningSec as it was read at the start. When the
  // counter read fails, the shared value keeps whatever it held before.
  if (ok) TunnelActiveSeconds[t] = static_cast<int>(active) + TunnelRunningSec[t];
  std::vector<std::pair<QString, QString>> keys{
      {QStringLiteral("RunningSec"), QString::number(TunnelActiveSeconds[t].load())},
      {QStringLiteral("CycleStop"), PlainNumberText(TunnelCycleStop[t].load())}};
  const int count = std::clamp(TunnelModuleCount[t].load(), 0, kMaxTunnelModules);
  for (int k = 1; k <= count; ++k)
    keys.emplace_back(QStringLiteral("LastCycleModuleTemp") + QString::number(k),
                      QString::number(modules[static_cast<std::size_t>(k)].LastCycleModuleTemp));
  WriteVarFilKeys(section, keys);
}

void TTunnel::Execute() {
  // Status fields 1 to 4 are reset to zero time and count, then filled with the cycle count and
  // the kilos rounded to whole kilos.
  if (plcMode) PlsSetTunnelReplyBits(tunnel, true, kTunnelRunsBit);
  Screen.ShowTunnelStatus(tunnel, 1, QStringLiteral("00:00"));
  Screen.ShowTunnelStatus(tunnel, 2, QStringLiteral("000"));
  Screen.ShowTunnelStatus(tunnel, 3, QString::number(TunnelCycleCount[tunnel].load()));
  Screen.ShowTunnelStatus(tunnel, 4, FormatFixed(TunnelKilos[tunnel].load(), 0, 0));
  while (!IsTerminated()) {
    try {
      // A false pass means the thread was asked to stop, so the loop ends without waiting for
      // IsTerminated.
      if (!RunPass()) break;
    } catch (const std::exception& e) {
      // One pass went wrong; the supervision goes on with the next.
      AppendRuntimeErrorLine(Tag, QString::fromLocal8Bit(e.what()));
      if (!Pause(kSupervisionSecondMs)) break;
    }
  }
  // The final sleep is a plain sleep, because Pause returns at once on a stopping thread. The PLC
  // run bit is cleared only after it.
  if (plcMode) {
    // The pause of a stopping thread ends at once; this one is meant to last.
    zov::SleepMs(kSupervisionSecondMs);
    PlsSetTunnelReplyBits(tunnel, false, kTunnelRunsBit);
  }
}

bool TTunnel::RunPass() {
  // The supervision thread polls the card; one that did not answer holds the pass.
  if (!Kontakt(Tag, Port, MCUInterface)) return Pause(kSupervisionSecondMs);
  for (int i = 0; i < kSupervisionPassSeconds && !IsTerminated(); ++i) {
    // exchange clears the request, so one request reloads the view once.
    if (TunnelResendState[tunnel].exchange(false)) RequestViewReload();
    // Drops are counted before the pause and the loading data after it, so each step waits a full
    // second between the two.
    if (DropDependOnCycle) CountDrop();
    if (!Pause(kSupervisionSecondMs)) return false;
    ReadLoadingData();
    CheckCycleSignals();
  }
  if (IsTerminated()) return false;
  CheckConductivity();
  // Only a request for this tunnel number reloads; a request for another tunnel is left for that
  // tunnel's thread.
  if (TunnelSettingsChanged == tunnel) ReloadSettings();
  return !IsTerminated();
}

void TTunnel::WriteTunnelEvent(bool isError, int number, const QString& list, int defaultColour,
                               const QString& detail) {
  // The colour comes from the message list, with defaultColour passed as the fallback. The text
  // comes from the message table and the detail is appended.
  WriteEventLine(isError, ListMachine(), ReadMsgColour(list, number, defaultColour), number,
                 QString::fromLatin1(MessageTableText(isError, number)), detail);
}
