// The smaller plant checks of the supervision thread: washer data exchange, computer-card
// input procedures, the hourly SMS limit, master/slave computers and pressures.
#include "supervision/trobbel.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/text_tables.h"
#include "core/utilities.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu5_commands.h"
#include "mcu/reload_flags.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "supervision/supervision_state.h"

namespace {

// Settings section for the keys LoadComputerCardSetup reads; each key name ends in the input
// number 1..3.
const QString kCardSection = QStringLiteral("ComputerCard1");
// The computer control card: card 1 on the alarm line; its first status byte carries the
// inputs and the master/slave bits.
constexpr int kPlantCheckCardAddress = 1;
// Index into the 17-byte reply of MCU5SystemControlAndStatus2. Bits 0..2 of this byte are the
// inputs that ComputerCardInputProcedure tests, and bits 0..1 decide the role in
// MasterSlaveExchange.
constexpr int kCardStatusByte = 0;
// Passed as the time for every output that is not on a timer: output type 0, the switch-off at the
// end of a procedure, and both role outputs.
constexpr std::uint16_t kUnlimitedOutputTime = 65535;
// kRedColour marks the SMS-limit event and a pressure below its limit; kLimeColour marks a
// pressure at or above it.
constexpr int kRedColour = 255;
constexpr int kLimeColour = 0xFF00;
constexpr int kNoticeColour = 0xFF0000;
// Attempts SwitchRoleOutput makes, with a 1 s pause between them and no pause after the last one.
constexpr int kRoleTries = 3;
// On the master, CopySyncFiles runs once this counter passes 20. The counter then restarts from 0.
constexpr int kSyncTickLimit = 20;
// Indexes into ErrorTexts and into the Errors colour list for the water and air channels of
// PressureCheck.
constexpr int kWaterPressureError = 66;
constexpr int kAirPressureError = 48;

// Delphi's "#.0": no digit before the point for values below 1.
QString HashPointZero(double value) {
  // One decimal. If the result begins with "0." its zero is removed, so 0.5 gives ".5" while 12.3
  // stays "12.3".
  QString text = FormatFixed(value, 0, 1);
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  return text;
}

// The unsigned field of `width` bits at `shift` of the input word.
int InputField(std::uint32_t word, int shift, int width) {
  // A field with no width, or one that starts beyond bit 31, reads as 0. Widening to 64 bits lets
  // a width of 32 build its mask without shifting 1 by 32. Example: word 0x1234, shift 4, width 8
  // gives 0x23.
  if (width <= 0 || shift >= 32) return 0;
  const std::uint64_t mask = width >= 32 ? 0xFFFFFFFFull : ((std::uint64_t{1} << width) - 1);
  return static_cast<int>((static_cast<std::uint64_t>(word) >> shift) & mask);
}

// A name a settings list gives for a file of the data folder: one plain name, no folder.
bool PlainFileName(const QString& name) {
  // Rejects empty names, "." and "..", and any name with a slash, a backslash or a drive colon.
  // This keeps DataDir + name and ErrorDir + name in CopySyncFiles as files directly inside those
  // folders.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Washer data exchange.

void TTrobbel::WasherDataExchange() {
  if (!dataExchange_) return;
  std::uint32_t word = 0;
  bool ok = false;
  // If the read of the input word fails, nothing is shown and nothing is logged.
  LesInnganger(dataExchangeMcu_, 0, word, ok);
  if (!ok) return;
  int shift = 0;
  // Fields are taken from bit 0 upward in this order: program, kilo, customer, machine. A negative
  // width never moves the position back. Example: widths 8, 8 and 8 put the 4-bit machine number
  // in bits 24..27. With dataInBcd_, a field reading 0x25 becomes 25.
  const auto take = [&](int width) {
    const int value = InputField(word, shift, width);
    shift += std::max(width, 0);
    return dataInBcd_ ? BcdToInt(static_cast<std::uint16_t>(value)) : value;
  };
  const int program = take(prgBits_);
  const int kilo = take(kiloBits_);
  const int customer = take(customerBits_);
  const int machine = take(4);
  // Machine 0 means no washer is reported, so no state is shown. The log line below is still
  // written.
  if (machine > 0) ShowWasherState(machine, kilo, program, 0, customer, 0, QString(), QString());
  if (WashersDataExchangeLogging)
    WriteEventLine(false, 0, kNoticeColour, 0,
                   QStringLiteral("MachineNo :%1. Program :%2. Kilo :%3. Customer :%4. IOValue :%5")
                       .arg(machine)
                       .arg(program)
                       .arg(kilo)
                       .arg(customer)
                       .arg(word),
                   QString());
}

// ---------------------------------------------------------------------------------------
// Computer-card input procedures.

void TTrobbel::LoadComputerCardSetup() {
  // Inputs 1..3 use slots 1..3 of cardInputs_. Defaults are an on-time of 10 s, output type 0 and
  // an output timer of 10.
  for (int i = 1; i <= 3; ++i) {
    CardInputProcedure& p = cardInputs_[static_cast<std::size_t>(i)];
    const QString n = QString::number(i);
    p.onTime = ReadVarFilInt(kCardSection, QStringLiteral("CCCInputON") + n, 10);
    p.outputType = ReadVarFilInt(kCardSection, QStringLiteral("CCCOutPutType") + n, 0);
    p.outputTime = static_cast<std::uint16_t>(ReadVarFilInt(kCardSection, QStringLiteral("CCCOutOnTimer") + n, 10));
    p.active = ReadVarFilBool(kCardSection, QStringLiteral("CCCLogActivate") + n, false);
    p.switchOffAtEnd = ReadVarFilBool(kCardSection, QStringLiteral("CCCSetOutOFF") + n, false);
  }
  // Cleared after the reload, so a later change has to set the flag again.
  ComputerCardSetupChanged = false;
}

// On a failed read, `status` is left as it was. Callers act only when the result is true.
bool TTrobbel::ReadComputerCardStatus(std::uint8_t& status) {
  std::array<std::uint8_t, 17> bytes{};
  bool ok = false;
  MCU5SystemControlAndStatus2(Tag, AlarmComPort, kPlantCheckCardAddress, 0, bytes, ok);
  if (ok) status = bytes[kCardStatusByte];
  return ok;
}

// Value and output are narrowed to bytes. The result is whether the card accepted the command.
bool TTrobbel::SetComputerCardOutput(int output, int value, std::uint16_t time) {
  bool ok = false;
  MCU5SettUtgangsTid(Tag, AlarmComPort, kPlantCheckCardAddress, static_cast<std::uint8_t>(value),
                     static_cast<std::uint8_t>(output), time, ok);
  return ok;
}

// An input outside 1..3 reports step 0.
int TTrobbel::CardInputStep(int input) const {
  return input >= 1 && input <= 3 ? cardInputs_[static_cast<std::size_t>(input)].step : 0;
}

// Advances one step per call. For an active input the steps run 0, 5, 10, 20, 50, 60, 99. On the
// next call, 99 falls to the default and becomes 0, and step 0 restarts the cycle while the
// procedure is still active. Input 1 tests bit 0x01, input 2 tests 0x02 and input 3 tests 0x04.
void TTrobbel::ComputerCardInputProcedure(int input) {
  if (input < 1 || input > 3) return;
  CardInputProcedure& p = cardInputs_[static_cast<std::size_t>(input)];
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (input - 1));
  std::uint8_t status = 0;
  switch (p.step) {
    case 0:
      if (p.active) p.step = 5;
      break;
    case 5:
      // The on-time counts from here, not from when the input goes high. An input that goes high
      // after the on-time has passed moves on at once.
      p.startTick = zov::TickMs();
      p.step = 10;
      break;
    case 10:
      // Example: onTime 10 needs 10000 ms since startTick and the input bit set in the same call.
      // A failed status read waits for another call.
      if (ReadComputerCardStatus(status) && (status & bit) &&
          zov::TickMs() - p.startTick >= static_cast<std::int64_t>(p.onTime) * 1000)
        p.step = 20;
      break;
    case 20: {
      // Output value for each type: types 0 and 2 give 1, type 1 gives 0, type 3 gives 2 and type
      // 4 gives 3.
      static constexpr int kValueByType[] = {1, 0, 1, 2, 3};
      if (p.outputType < 0 || p.outputType > 4) {
        AppendRuntimeErrorLine(Tag, QStringLiteral("[ComputerCard1] CCCOutPutType%1=%2 is no output type (0..4); "
                                                   "nothing is switched")
                                        .arg(input)
                                        .arg(p.outputType));
        // An unknown type skips the switching but still waits for the input to drop at step 50.
        p.step = 50;
        break;
      }
      // Type 0 holds its output with kUnlimitedOutputTime. All other types use the configured
      // timer.
      const std::uint16_t time = p.outputType == 0 ? kUnlimitedOutputTime : p.outputTime;
      SetComputerCardOutput(input, kValueByType[p.outputType], time);
      QString detail = QStringLiteral("CCC Card Input:%1. Output Type: %2. ").arg(input).arg(p.outputType);
      // Types 3 and 4 are logged as "Flashing". Every other type is logged with its timer, so type
      // 0 is logged with 65535.
      detail += p.outputType > 2 ? QStringLiteral("Flashing") : QStringLiteral("Timer:") + QString::number(time);
      WriteEventLine(false, PlantEventMachine(), kNoticeColour, 0, QString(), detail);
      p.step = 50;
      break;
    }
    case 50:
      // Waits until a successful read shows the input low. A failed read keeps the step at 50.
      if (ReadComputerCardStatus(status) && !(status & bit)) p.step = 60;
      break;
    case 60:
      if (p.switchOffAtEnd) SetComputerCardOutput(input, 0, kUnlimitedOutputTime);
      // Step 99 has no case of its own, so the next call resets the procedure to 0 through the
      // default.
      p.step = 99;
      break;
    default:
      p.step = 0;
      break;
  }
}

// ---------------------------------------------------------------------------------------
// SMS limit.

void TTrobbel::SmsHourTick() {
  // A counter of 0 keeps the tick off. Once SmsLimitCheck has set it to 1, each call adds one, and
  // the call that brings it to 3601 runs the check.
  if (smsHourCounter_ > 0 && ++smsHourCounter_ > 3600) SmsLimitCheck();
}

void TTrobbel::SmsLimitCheck() {
  const QString sms = QStringLiteral("SMS");
  if (!ReadVarFilBool(sms, QStringLiteral("Active"), false)) return;
  // Defaults to a limit of 400. The event is written when the count reaches the limit, so a count
  // of 400 with a limit of 400 already reports.
  const int maximum = ReadVarFilInt(sms, QStringLiteral("SMSStop"), 400);
  const int counter = ReadVarFilInt(sms, QStringLiteral("SMSCounter"), 0);
  if (counter >= maximum)
    WriteEventLine(true, PlantEventMachine(), kRedColour, 0, QString::fromLatin1(ErrorTexts[0]),
                   QStringLiteral("Max SMS exceeded. Number of SMS sent by the system:%1. Max number of SMS:%2")
                       .arg(counter)
                       .arg(maximum));
  // Restarts the hourly count. This also starts the count when it was 0.
  smsHourCounter_ = 1;
}

// ---------------------------------------------------------------------------------------
// Master/slave.

void TTrobbel::PrepareMasterSlave() {
  // Reads File1, File2 and so on up to the first empty key, so a gap ends the list. Example:
  // File1, File2, File4 gives two files.
  syncFiles_.clear();
  for (int n = 1;; ++n) {
    const QString file = ReadVarFil(QStringLiteral("ComputerSync"), QStringLiteral("File") + QString::number(n), QString());
    if (file.isEmpty()) break;
    syncFiles_ << file;
  }
}

// Plain text order. Empty text and "1" itself are false. Any text that sorts after "1", such as a
// longer text starting with "1" or one starting with a digit 2..9, is true.
bool TTrobbel::MasterIpSet() const { return masterIp_.compare(QLatin1String("1")) > 0; }

// Collects MCU2 addresses from 17 to 16 + NumberOfMCU2, capped at kMaxMcuIndex. MCU1 addresses
// from masterSlaveStartMcu1_ (at least 1) up to NumberOfMCU1 (at most 16) are added only when the
// start is above threshold. Example: two MCU2, start 3, five MCU1 and threshold 0 give 17, 18, 3,
// 4, 5.
std::vector<int> TTrobbel::MasterSlaveAddresses(int threshold) const {
  std::vector<int> addresses;
  for (int a = 17; a <= std::min(16 + NumberOfMCU2.load(), kMaxMcuIndex); ++a) addresses.push_back(a);
  if (masterSlaveStartMcu1_ > threshold)
    for (int a = std::max(masterSlaveStartMcu1_, 1); a <= std::min(NumberOfMCU1.load(), 16); ++a) addresses.push_back(a);
  return addresses;
}

// Returns after the first accepted command. A false Pause ends the attempts at once, and after
// three failures the method returns without any report.
void TTrobbel::SwitchRoleOutput(int output, int value) {
  for (int attempt = 1; attempt <= kRoleTries; ++attempt) {
    if (SetComputerCardOutput(output, value, kUnlimitedOutputTime)) return;
    if (attempt < kRoleTries && !Pause(1000)) return;
  }
}

// Shows the stored production, washer states and tunnel bags first. Then output 2 goes on, the
// MCUs are enabled in the settings file and in memory, and output 1 goes on. Only after that are
// the role, the directory setting and the resend flags set.
void TTrobbel::BecomeMaster() {
  WriteEventLine(false, PlantEventMachine(), kNoticeColour, 0, QString(), QStringLiteral("[(Computer run as Master)]."));
  ShowProduction(ParseFloatText(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Production"), QStringLiteral("0"))));
  for (int n = 1; n <= std::min(NumberOfWashers.load(), kMaxWashers); ++n) {
    const QString section = QStringLiteral("Extractor") + QString::number(n);
    ShowWasherState(n, ReadVarFilInt(section, QStringLiteral("Kilo"), 0),
                    ReadVarFilInt(section, QStringLiteral("DosingProgram"), 0),
                    ReadVarFilInt(section, QStringLiteral("DosingGroup"), 0),
                    ReadVarFilInt(section, QStringLiteral("CustomerNu"), 0), 0, QString(), QString());
  }
  if (NumberOfTunnels > 0 && OpenGrafRecFile()) {
    for (int t = 1; t <= std::min(NumberOfTunnels.load(), kMaxTunnels); ++t) {
      for (int module = 1; module <= std::min(TunnelModuleCount[t].load(), kGrafRecBoxes); ++module) {
        GrafRecord bag;
        // Only modules whose record reads successfully are shown.
        if (ReadGrafRecord(t + 20, module, bag))
          ShowBagData(1, t, module, bag.programNumber, bag.customerNumber, bag.kilo);
      }
      const QString section = QStringLiteral("Tunnel") + QString::number(t);
      // After the modules, the tunnel's last sort, customer and kilo from its Tunnel section are
      // shown as module 1.
      ShowBagData(0, t, 1, ReadVarFilInt(section, QStringLiteral("LastProtSort"), 0),
                  ReadVarFilInt(section, QStringLiteral("LastProtKunde"), 0),
                  ParseFloatText(ReadVarFil(section, QStringLiteral("LastProtKg"), QStringLiteral("0"))));
    }
  }
  SwitchRoleOutput(2, 1);
  for (int a : MasterSlaveAddresses(0)) {
    WriteVarFil(QStringLiteral("MCU") + QString::number(a), QStringLiteral("MCUActiv"), QStringLiteral("True"));
    McuActive[a] = true;
  }
  SwitchRoleOutput(1, 1);
  masterSlaveRole_ = 1;
  WriteDirectorySetting(true, QStringLiteral("MasterComputer"), QStringLiteral("Yes"));
  // Every tunnel flag is set, but only washers 1..NumberOfWashers.
  for (auto& flag : TunnelResendState) flag = true;
  for (int n = 1; n <= std::min(NumberOfWashers.load(), kMaxWashers); ++n) WasherResendState[n] = true;
}

// Returns false when a Pause fails during the wait. The role is then left unchanged, and
// MasterSlaveExchange tries again on a later call.
bool TTrobbel::BecomeSlave() {
  // A batch being dosed finishes first; a close does not wait for the queue.
  while (CountQueuedWashers() > 0)
    if (!Pause(1000)) return false;
  SwitchRoleOutput(2, 0);
  // The master enables the MCU1 cards from MasterSlaveStartMCU1 when it is above 0; the
  // slave takes the same test, so both PCs never drive those cards at once.
  for (int a : MasterSlaveAddresses(0)) McuActive[a] = false;
  // Reverses BecomeMaster: output 2 off, cards disabled, then output 1 off.
  SwitchRoleOutput(1, 0);
  masterSlaveRole_ = 0;
  WriteDirectorySetting(true, QStringLiteral("MasterComputer"), QStringLiteral("No"));
  WriteEventLine(false, PlantEventMachine(), kNoticeColour, 0, QString(), QStringLiteral("[(Computer run as Slave)]."));
  return true;
}

void TTrobbel::SlaveTick() {
  // Every tick, so a value set meanwhile is put back; a value already "False" is not
  // written again (a write costs a second pass over the file).
  const QString inactive = QStringLiteral("False");
  for (int a : MasterSlaveAddresses(0)) {
    const QString section = QStringLiteral("MCU") + QString::number(a);
    if (ReadVarFil(section, QStringLiteral("MCUActiv"), QString()) != inactive)
      WriteVarFil(section, QStringLiteral("MCUActiv"), inactive);
  }
}

void TTrobbel::CopySyncFiles() {
  // One error file per year in ErrorDir, named ComputerSyncError_ followed by the year and ".Txt".
  // Each failure adds one line of the form "date and time;message".
  const QString errorFile =
      ErrorDir + QStringLiteral("ComputerSyncError_") + QString::number(zov::Now().date().year()) + QStringLiteral(".Txt");
  for (const QString& name : syncFiles_) {
    if (!PlainFileName(name)) {
      AppendTextLine(errorFile, DateTimeText(zov::Now()) + QStringLiteral(";\"") + name +
                                    QStringLiteral("\" is no plain file name; not copied"));
      continue;
    }
    // Only the source path goes through ResolvePath. The copy keeps the same name inside ErrorDir.
    const QString source = zov::ResolvePath(DataDir + name);
    QString failure;
    if (!QFileInfo::exists(source))
      failure = QStringLiteral("File not found: ") + source;
    else if (!zov::CopyFileAtomic(source, ErrorDir + name))
      failure = QStringLiteral("Cannot copy ") + source + QStringLiteral(" to ") + ErrorDir + name;
    if (!failure.isEmpty()) AppendTextLine(errorFile, DateTimeText(zov::Now()) + QLatin1Char(';') + failure);
  }
}

// The role comes from bits 0..1 of the card status. Both bits clear means master, and bit 0 set
// means slave. Only bit 1 set, or a failed read, changes nothing; for example, a status of 2 takes
// neither branch.
void TTrobbel::MasterSlaveExchange() {
  std::uint8_t status = 0;
  if (!ReadComputerCardStatus(status)) return;
  if ((status & 3) == 0) {
    // BecomeMaster runs only on a change of role. Sync counting goes on every call while this PC
    // is master.
    if (masterSlaveRole_ != 1) BecomeMaster();
    if (++syncTicks_ > kSyncTickLimit) {
      CopySyncFiles();
      syncTicks_ = 0;
    }
  } else if (status & 1) {
    // If the change to slave is cut short, SlaveTick is skipped until a later call completes it.
    if (masterSlaveRole_ != 0 && !BecomeSlave()) return;
    SlaveTick();
  }
}

// ---------------------------------------------------------------------------------------
// Pressures.

void TTrobbel::LoadPressureLimits() {
  const QString program = QStringLiteral("program");
  // Limits are in tenths of the shown value, so the default 20 means 2.0. The timers are in
  // seconds.
  waterLowLimit_ = ReadVarFilInt(program, QStringLiteral("VannTrykkAnalogLavVerdi"), 20);
  airLowLimit_ = ReadVarFilInt(program, QStringLiteral("LuftTrykkAnalogLavVerdi"), 15);
  waterLowTime_ = ReadVarFilInt(program, QStringLiteral("VannTrykkAnalogLavTimer"), 10);
  airLowTime_ = ReadVarFilInt(program, QStringLiteral("LuftTrykkAnalogLavTimer"), 10);
}

void TTrobbel::PressureCheck() {
  // No reading is taken while MCU 1 is inactive.
  if (!McuActive[1]) return;
  // The references tie each entry to its member state, so the loop updates lastWater_/lastAir_ and
  // the low-since ticks in place. `value` is filled in the loop for the display.
  struct Channel {
    int channel;
    int limit;
    int lowTime;
    int& last;
    std::int64_t& lowTick;
    const char* file;
    const char* header;
    int error;
    double value = 0;
  };
  Channel channels[] = {
      {waterChannel_, waterLowLimit_, waterLowTime_, lastWater_, waterLowTick_, "Pressure1.Txt",
       "Date;Time;Waterpressure", kWaterPressureError},
      {airChannel_, airLowLimit_, airLowTime_, lastAir_, airLowTick_, "Pressure2.Txt", "Date;Time;Airpressure",
       kAirPressureError},
  };
  bool active = false;
  bool configured = false;
  for (Channel& c : channels) {
    // An unconfigured channel is skipped. Its value stays 0 on the display.
    if (c.channel <= 0) continue;
    configured = true;
    double reading = 0;
    bool ok = false;
    ReadAnalogSmoothed(Tag, 1, c.channel, reading, ok);
    // The raw reading is in tenths; negatives become 0. Example: raw 45 gives 4.5.
    c.value = std::max(reading * 0.1, 0.0);
    const QDateTime now = zov::Now();
    // `active` ends up holding the test of the last configured channel, and that value decides the
    // display below.
    active = now < ReadAnalogStopUntil();
    if (!active) continue;
    // A line is logged only when the whole-number value changes. Example: 4.4 to 4.6 goes from 4
    // to 5 and logs; 4.6 to 5.4 stays at 5 and does not.
    const int rounded = static_cast<int>(std::nearbyint(c.value));
    if (rounded != c.last) {
      AppendLogLine(ErrorDir + YearWeekText(now.date()) + QLatin1String(c.file), QLatin1String(c.header),
                    DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) + QLatin1Char(';') +
                        HashPointZero(c.value));
      c.last = rounded;
    }
    // The pressure is low when the limit exceeds value × 10. Example: limit 20 and value 1.5 give
    // 20 > 15, which is low. The event repeats every lowTime seconds while the pressure stays low.
    if (c.limit > c.value * 10) {
      if (zov::TickMs() - c.lowTick >= static_cast<std::int64_t>(c.lowTime) * 1000) {
        WriteEventLine(true, PlantEventMachine(), ReadMsgColour(QStringLiteral("Errors"), c.error, 255), c.error,
                       QString::fromLatin1(ErrorTexts[c.error]),
                       QStringLiteral(" [(") + HashPointZero(c.limit * 0.1) + QStringLiteral(") (") +
                           HashPointZero(c.value) + QStringLiteral(") (") + QString::number(c.lowTime) +
                           QStringLiteral(")]."));
        c.lowTick = zov::TickMs();
      }
    } else {
      // While the pressure is good, the tick follows each call, so a low period is timed from the
      // last good reading.
      c.lowTick = zov::TickMs();
    }
  }
  // Nothing is shown when neither channel is configured, or when the last configured channel is
  // outside its active time.
  if (!active || !configured) return;
  // Uses the same test as the alarm above, so the colour is red exactly when that channel counts
  // as low.
  const auto colour = [](const Channel& c) { return c.limit > c.value * 10 ? kRedColour : kLimeColour; };
  ShowPressures(HashPointZero(channels[0].value), colour(channels[0]), HashPointZero(channels[1].value),
                colour(channels[1]));
}
