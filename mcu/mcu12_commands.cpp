/*
 * Builds each card command as an McuCommand: the command code, its data bytes, the reply lengths
 * it accepts, and callbacks that check the arguments, check the bytes the card echoes, and decode
 * the reply. It then hands the command to RunMcuCommand with the caller's tag, port and address.
 * Many commands choose their data layout, reply length or decoding from the firmware date that
 * LesVersjon stores for the card in McuFirmwareDate. The RS-485 commands split their work over
 * separate transactions and release the card's MCU2 lock themselves. SettFasteUtganger repeats
 * SettUtgang for each card that has a fixed output configured.
 */
#include "mcu/mcu12_commands.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "mcu/card_families.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu_command.h"
#include "mcu/mcu_exchange.h"
#include "mcu/mcu_frame.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace {

// Firmware dates at which the cards' formats changed.
constexpr std::int32_t kFirmwareStatusSelector = 20040119;   // LesStatus takes and echoes a selector
constexpr std::int32_t kFirmwarePumpTime = 20031211;         // LesPumpeStatus reports the run time after it
constexpr std::int32_t kFirmwareCounterMode = 20040622;      // StartTeller takes a mode
constexpr std::int32_t kFirmwareCounterValue = 20070221;     // StartTeller takes a start value
constexpr std::int32_t kFirmwareTimeTenths = 20050202;       // SettUtgangTid in tenths up to 25 s
constexpr std::int32_t kFirmwareTimeWord = 20080229;         // SettUtgangTid in tenths as 16 bits
constexpr std::int32_t kFirmwarePumpExtra = 20070514;        // KjoerPumpe takes the extra byte
constexpr std::int32_t kFirmwareLastNumberCheck = 20080228;  // later cards check pump and counter numbers
// From this date ProtokollInit sends the extra byte after the mode.
constexpr std::int32_t kFirmwareProtocolInitExtra = 20060321;
constexpr std::int32_t kFirmwareProtocolKind2Default = 20080229;  // after it kind 0 of input 1 means 2
constexpr std::int32_t kFirmwareProtocolBcd = 20050213;      // LesProtokoll2 on cards after it
constexpr std::int32_t kFirmwareProtocolText = 20080229;     // LesProtokoll3 from it
constexpr std::int32_t kFirmwareProtocolThroughText = 20080230;  // the older protocol reads go through it
// From this date LesStatus accepts the stack word whatever its value.
constexpr std::int32_t kFirmwareStackCheckedByCard = 20081006;
// Before this date LesProtokoll1 also accepts a bit count of 0 as a whole protocol.
constexpr std::int32_t kFirmwareProtocolBitsMissing = 20040305;

// Skriv485 and SkrivOgLes485 send nothing for a longer text and report failure.
constexpr int kRs485TextLimit = 20;
// LesProtokoll3 keeps at most this many characters of the protocol text.
constexpr int kProtocolTextLimit = 35;
// SettFasteUtganger tries each card's fixed output up to 5 times and pauses 500 ms after each
// failed try.
constexpr int kFixedOutputAttempts = 5;
constexpr int kFixedOutputPauseMs = 500;

// An address outside 0..kMaxMcuAddress is never used as an index; it yields kFirmwareDateUnread,
// and every date comparison then treats that value as the card's date.
std::int32_t FirmwareOfCard(int address) {
  return address >= 0 && address <= kMaxMcuAddress ? McuFirmwareDate[address].load() : kFirmwareDateUnread;
}

McuCommand McuCommandNamed(std::uint8_t code, const char* name, std::function<bool(int)> lengthOk) {
  McuCommand c;
  c.code = code;
  c.name = QString::fromLatin1(name);
  c.lengthOk = std::move(lengthOk);
  return c;
}

// A command whose first data byte (a channel, pump, counter or selector) the card echoes
// at position 3.
McuCommand FirstByteEchoed(std::uint8_t code, const char* name, std::function<bool(int)> lengthOk, int first) {
  McuCommand c = McuCommandNamed(code, name, std::move(lengthOk));
  AppendMcuByte(c.data, first);
  c.echoesOk = [first](const McuReply& r) { return r.Byte(3) == (first & 0xFF); };
  return c;
}

// Pump and counter numbers are checked only for cards that cannot check them themselves.
bool PumpCounterNumberOk(int address, int number, bool pump, bool timerMode) {
  // Cards dated after kFirmwareLastNumberCheck pass any number here; only older ones go through
  // CheckPumpCounterNumber.
  if (FirmwareOfCard(address) > kFirmwareLastNumberCheck) return true;
  bool ok = false;
  return CheckPumpCounterNumber(address, number, pump, ok, timerMode);
}

// Only the return value of CheckOutputNumber decides; its ok output is discarded.
bool OutputNumberOk(int address, int output) {
  bool ok = false;
  return CheckOutputNumber(address, output, ok);
}

McuCommand AnalogChannelCommand(std::uint8_t code, const char* name, std::function<bool(int)> lengthOk, int channel) {
  // Both the channel echo and a range check by CheckAnalogChannel apply to each analog command.
  McuCommand c = FirstByteEchoed(code, name, std::move(lengthOk), channel);
  c.argumentsOk = [channel] {
    bool ok = false;
    return CheckAnalogChannel(channel, ok);
  };
  return c;
}

// Example: 0x47 gives 4 for the high digit and 7 for the low one.
std::uint8_t BcdDigit(std::uint8_t value, bool high) { return high ? value >> 4 : value & 0x0F; }

// A bit string, least significant bit first: characters from..from+count-1 (counted
// from 1); a missing character counts as 0.
int BitStringValue(const QString& text, int from, int count) {
  // Example: "1011" read from character 1 with count 4 gives 1 + 4 + 8 = 13. The characters past
  // the end of a shorter text add nothing.
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype at = from - 1 + i;
    if (at < text.size() && text[at] == QLatin1Char('1')) value |= 1 << i;
  }
  return value;
}

// The decimal number at a 0-based offset; 0 when the characters there are no number.
int ProtocolFieldNumber(const QString& text, int offset, int length) {
  int value = 0;
  // A negative offset or length is clamped to 0. Example: "A12B" with offset 1 and length 2 reads
  // "12" and gives 12.
  return TextToInt(text.mid(std::max(offset, 0), std::max(length, 0)), &value) ? value : 0;
}

struct ProtocolFields {
  int progStart, progLength, kiloStart, kiloLength, customerStart, customerLength;
};

// The positions come from section "Tunnel<n>" of the var file, for example "Tunnel3". The defaults
// are programme 1/2, kilo 9/3 and customer 3/6. They are 0-based offsets, because
// ProtocolFieldNumber takes them so.
ProtocolFields ReadProtocolFields(int tunnel) {
  const QString section = QStringLiteral("Tunnel") + QString::number(tunnel);
  const auto key = [&section](const char* name, int defaultValue) {
    return ReadVarFilInt(section, QString::fromLatin1(name), defaultValue);
  };
  return ProtocolFields{key("ProgStart", 1),     key("ProgLength", 2),     key("KiloStart", 9),
                        key("KiloLength", 3),    key("CustomerStart", 3), key("CustomerLength", 6)};
}

// The RS-485 write: the card's MCU2 lock is taken with the transaction and kept when it
// ends, which is booked under address 0.
McuCommand Rs485Write(const QByteArray& text, const char* name) {
  // The card must answer with 4 bytes more than the text: a 10-byte text expects a 14-byte reply.
  // The data is a length byte followed by the text.
  McuCommand c = McuCommandNamed(19, name, ReplyLengthIs(static_cast<int>(text.size()) + 4));
  AppendMcuByte(c.data, static_cast<int>(text.size()));
  c.data.append(text);
  c.endAddress = 0;
  return c;
}

}  // namespace

// Causes 5 and above 7 give "Unknown value". Example: 3 gives "3:Watchdog fail".
QString GetResetCauseText(std::uint8_t cause) {
  const char* name;
  switch (cause) {
    case 0: name = "Old version"; break;
    case 1: name = "Reset pin"; break;
    case 2: name = "Clock monitor fail"; break;
    case 3: name = "Watchdog fail"; break;
    case 4: name = "Illegal OP"; break;
    case 6: name = "XIRQ"; break;
    case 7: name = "IRQ"; break;
    default: name = "Unknown value"; break;
  }
  return QString::number(cause) + QLatin1Char(':') + QString::fromLatin1(name);
}

void LesStatus(const QString& tag, int port, int address, std::uint8_t selector, McuStatus& status, bool& ok) {
  // The status is reset first, so a failed read leaves every field at its default.
  status = McuStatus();
  const std::int32_t firmware = FirmwareOfCard(address);
  const bool newForm = firmware >= kFirmwareStatusSelector;
  McuCommand c = McuCommandNamed(0, "LesStatus", ReplyLengthAtLeast(5));
  if (newForm) {
    AppendMcuByte(c.data, selector);
  } else {
    // The old cards do not echo the selector; put it where the new ones do.
    c.adjustReply = [selector](QByteArray& payload) {
      if (payload.size() >= 4) payload.insert(2, static_cast<char>(selector));
    };
  }
  c.echoesOk = [selector](const McuReply& r) { return r.Byte(3) == selector; };
  c.decode = [&status, firmware, newForm](const McuReply& r) {
    const std::uint8_t s = r.Byte(4);
    const int n = r.Length();
    // Bits 0, 1, 3 and 4 are active low: a clear bit 0 reports an emergency stop.
    status.EmergencyStop = !(s & 0x01);
    status.Missing24Vac = !(s & 0x02);
    status.ResetOutputsSignal = (s & 0x04) != 0;
    status.NoRxError = !(s & 0x08);
    status.StatusBit4Clear = !(s & 0x10);
    if (n >= 6) status.Scsr = r.Byte(5);
    // A reply shorter than 8 bytes leaves the stack, restart and later fields at their defaults.
    // Each later field also needs its own length.
    if (n < 8) return;
    const std::uint16_t stack = r.Word(6);
    // On older cards only a stack word from 417 to 511 counts as healthy.
    status.StackOk = firmware >= kFirmwareStackCheckedByCard || (stack > 416 && stack <= 511);
    if (newForm) status.Restarted = (s & 0x20) != 0;
    if (n >= 10) status.CounterConfigOk = !(r.Byte(8) & 0x04);
    if (n >= 11) status.ResetCause = r.Byte(10);
    if (n >= 12) status.StatusByte11 = r.Byte(11);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesAnalog(const QString& tag, int port, int address, int channel, std::uint16_t& value, bool& ok) {
  McuCommand c = AnalogChannelCommand(2, "LesAnalog", ReplyLengthAtLeast(5), channel);
  // A 5-byte reply carries a single byte; a longer one carries a 16-bit word at position 4.
  c.decode = [&value](const McuReply& r) { value = r.Length() == 5 ? r.Byte(4) : r.Word(4); };
  RunMcuCommand(tag, port, address, c, ok);
}

void SettUtgang(const QString& tag, int port, int address, int output, std::uint8_t state, bool& ok) {
  McuCommand c = McuCommandNamed(3, "SettUtgang", ReplyLengthIs(5));
  // A card that did not answer its last exchange gets no output commands until another
  // command to it succeeded.
  c.argumentsOk = [address, output] { return OutputNumberOk(address, output) && McuAnswered[address].load(); };
  AppendMcuByte(c.data, output);
  AppendMcuByte(c.data, state);
  // Both the output and the requested state must come back. A reply that echoes the output with
  // another state fails.
  c.echoesOk = [output, state](const McuReply& r) { return r.Byte(3) == output && r.Byte(4) == state; };
  // Each command writes one log line when OutputLogEnabled is set, for example
  // "Com=3;MCU=2;OutPut=5;Status=1;Result=True". The tag is captured by reference, so the callback
  // must run before SettUtgang returns.
  c.beforeEnd = [&tag, port, address, output, state](bool result) {
    if (!OutputLogEnabled.load()) return;
    WriteOutPutLog(tag, QStringLiteral("Com=%1;MCU=%2;OutPut=%3;Status=%4;Result=%5")
                            .arg(port)
                            .arg(address)
                            .arg(output)
                            .arg(state)
                            .arg(result ? QStringLiteral("True") : QStringLiteral("False")));
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void KjoerPumpe(const QString& tag, int port, int address, int output, int pump, std::uint16_t amount1,
                std::uint16_t amount2, std::uint8_t mode, std::uint8_t extra, bool& ok) {
  McuCommand c = McuCommandNamed(4, "KjoerPumpe", ReplyLengthBetween(10, 11));
  c.argumentsOk = [address, output, pump] {
    return OutputNumberOk(address, output) && PumpCounterNumberOk(address, pump, true, false);
  };
  AppendMcuByte(c.data, output);
  AppendMcuByte(c.data, pump);
  AppendMcuWord(c.data, amount1);
  AppendMcuWord(c.data, amount2);
  AppendMcuByte(c.data, mode);
  // The extra byte is sent only to cards from kFirmwarePumpExtra on. The echo checks it only when
  // the reply has 11 bytes; a 10-byte reply skips that check.
  if (FirmwareOfCard(address) >= kFirmwarePumpExtra) AppendMcuByte(c.data, extra);
  c.echoesOk = [=](const McuReply& r) {
    return r.Byte(3) == (output & 0xFF) && r.Byte(4) == (pump & 0xFF) && r.Word(5) == amount1 &&
           r.Word(7) == amount2 && r.Byte(9) == mode && (r.Length() != 11 || r.Byte(10) == extra);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesPumpeStatus(const QString& tag, int port, int address, int pump, std::uint16_t& count, std::uint16_t& time,
                    bool& pumpActive, bool& pumpState2, bool& ok) {
  // Strictly after kFirmwarePumpTime: a card of exactly that date is read in the 7-byte form.
  const bool withTime = FirmwareOfCard(address) > kFirmwarePumpTime;
  McuCommand c = FirstByteEchoed(5, "LesPumpeStatus", [](int n) { return n == 7 || n == 9; }, pump);
  // The outputs are cleared only after the pump number passed. A rejected number leaves the
  // caller's values as they were.
  c.argumentsOk = [&, address, pump] {
    if (!PumpCounterNumberOk(address, pump, true, false)) return false;
    pumpActive = false;  // from here on a failed read reports the pump stopped
    pumpState2 = false;
    return true;
  };
  c.decode = [&, withTime](const McuReply& r) {
    count = r.Word(4);
    std::uint8_t state;
    // A 9-byte reply from an older card is read like the 7-byte form: time 0 and state from byte
    // 6.
    if (r.Length() == 9 && withTime) {
      time = r.Word(6);
      state = r.Byte(8);
    } else {
      time = 0;
      state = r.Byte(6);
    }
    pumpActive = state != 0;
    pumpState2 = state == 2;
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void SettUtgangTid(const QString& tag, int port, int address, int output, double seconds, bool& ok) {
  ok = false;
  // Times below 0.05 s, and NaN, fail before anything is sent.
  if (!(seconds >= 0.05)) return;
  const std::int32_t firmware = FirmwareOfCard(address);
  McuCommand c = McuCommandNamed(6, "SettUtgangTid", ReplyLengthAtLeast(5));
  c.argumentsOk = [address, output] { return OutputNumberOk(address, output); };
  AppendMcuByte(c.data, output);
  // Example for 12.3 s: word firmware sends 123; tenths firmware sends 123 followed by 255; older
  // cards send 12, plus a 0 marker on tenths firmware. With tenths firmware, 30 s sends 30 and 0.
  // On older cards, 300 s is held at 255.
  if (firmware >= kFirmwareTimeWord) {
    // Tenths as 16 bits; a longer time is held at the longest the card can take.
    AppendMcuWord(c.data, static_cast<std::uint16_t>(std::min(std::nearbyint(seconds * 10), 65535.0)));
  } else if (firmware >= kFirmwareTimeTenths && seconds <= 25) {
    AppendMcuByte(c.data, static_cast<int>(std::nearbyint(seconds * 10)));
    AppendMcuByte(c.data, 255);  // tenths
  } else {
    AppendMcuByte(c.data, seconds > 255 ? 255 : static_cast<int>(std::nearbyint(seconds)));
    if (firmware >= kFirmwareTimeTenths) AppendMcuByte(c.data, 0);  // whole seconds
  }
  // Byte 0 of the data is the output, so byte 1 is the first time byte. In the word form it is the
  // first byte AppendMcuWord wrote.
  const std::uint8_t firstTimeByte = static_cast<std::uint8_t>(c.data[1]);
  c.echoesOk = [output, firstTimeByte](const McuReply& r) {
    return r.Byte(3) == (output & 0xFF) && r.Byte(4) == firstTimeByte;
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void StartKalibrering(const QString& tag, int port, int address, std::uint8_t b1, std::uint8_t counter,
                      std::uint8_t b3, bool& ok) {
  // The 6-byte reply must echo all three data bytes in order.
  McuCommand c = McuCommandNamed(7, "StartKalibrering", ReplyLengthIs(6));
  AppendMcuByte(c.data, b1);
  AppendMcuByte(c.data, counter);
  AppendMcuByte(c.data, b3);
  c.echoesOk = [b1, counter, b3](const McuReply& r) {
    return r.Byte(3) == b1 && r.Byte(4) == counter && r.Byte(5) == b3;
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesKalibrerStatus(const QString& tag, int port, int address, std::uint8_t selector, std::uint8_t& count,
                       QByteArray& values, bool& pumpActive, bool& pumpState2, bool& ok) {
  McuCommand c = FirstByteEchoed(8, "LesKalibrerStatus", ReplyLengthBetween(6, 37), selector);
  c.argumentsOk = [&] {
    count = 0;  // from here on a failed read reports no run
    pumpActive = false;
    pumpState2 = false;
    return true;
  };
  // The reply ends with the count three bytes from the end and the state in its last byte.
  // Example: a 10-byte reply gives values from bytes 4 to 6, count from byte 7 and state from byte
  // 9.
  c.decode = [&](const McuReply& r) {
    const int n = r.Length();
    values = r.Bytes(4, n - 7);
    count = r.Byte(n - 3);
    const std::uint8_t state = r.Byte(n - 1);
    pumpActive = state != 0;
    pumpState2 = state == 2;
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesUtganger(const QString& tag, int port, int address, std::uint32_t& outputs, bool& ok) {
  // Two output bytes at least, then the check byte.
  McuCommand c = McuCommandNamed(9, "LesUtganger", ReplyLengthAtLeast(5));
  c.decode = [&outputs](const McuReply& r) {
    // A 5-byte reply gives 16 output bits. A longer one shifts them up 8 bits and adds byte 5, so
    // 0x1234 and 0x56 give 0x123456.
    std::uint32_t value = r.Word(3);
    if (r.Length() >= 6) value = value << 8 | r.Byte(5);
    outputs = value;
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void ResetUtganger(const QString& tag, int port, int address, bool& ok) {
  // No data is sent and no callbacks are set; only the 3-byte reply length is checked.
  RunMcuCommand(tag, port, address, McuCommandNamed(10, "ResetUtganger", ReplyLengthIs(3)), ok);
}

void StartTeller(const QString& tag, int port, int address, int counter, std::uint8_t mode, int value, bool& ok) {
  const std::int32_t firmware = FirmwareOfCard(address);
  // The reply length follows the card's date: before kFirmwareCounterMode 4 (counter only), before
  // kFirmwareCounterValue 5 (adds the mode), otherwise 6 (adds the start byte).
  const int length = firmware < kFirmwareCounterMode ? 4 : firmware < kFirmwareCounterValue ? 5 : 6;
  McuCommand c = McuCommandNamed(12, "StartTeller", ReplyLengthIs(length));
  c.argumentsOk = [address, counter, mode] { return PumpCounterNumberOk(address, counter, false, mode != 0); };
  AppendMcuByte(c.data, counter);
  if (length >= 5) AppendMcuByte(c.data, mode);
  // For a start value of 10 the byte is 246. The echo check accepts the reply when 10 + 246 is 0
  // modulo 256.
  if (length == 6) AppendMcuByte(c.data, 256 - (value & 0xFF));  // the card counts up to 0
  c.echoesOk = [counter, mode, value](const McuReply& r) {
    return r.Byte(3) == (counter & 0xFF) && (r.Length() <= 4 || r.Byte(4) == mode) &&
           (r.Length() != 6 || ((value + r.Byte(5)) & 0xFF) == 0);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesTeller(const QString& tag, int port, int address, int counter, std::uint32_t& value, bool& ok) {
  McuCommand c = FirstByteEchoed(13, "LesTeller", ReplyLengthIs(8), counter);
  c.argumentsOk = [address, counter] { return PumpCounterNumberOk(address, counter, false, false); };
  // Four bytes from position 4, read as one 32-bit value.
  c.decode = [&value](const McuReply& r) { value = r.Long(4); };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesTellere(const QString& tag, int port, int address, std::array<std::uint32_t, 6>& counters, bool& ok) {
  McuCommand c = McuCommandNamed(14, "LesTellere", ReplyLengthIs(27));
  c.decode = [&counters](const McuReply& r) {
    // The six counters are 4 bytes each, at positions 3, 7, 11, 15, 19 and 23.
    for (int k = 1; k <= 6; ++k) counters[k - 1] = r.Long(4 * k - 1);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesVersjon(const QString& tag, int port, int address, QDate& date, bool& ok) {
  McuCommand c = McuCommandNamed(15, "LesVersjon", ReplyLengthIs(7));
  bool calendarDate = false;
  c.decode = [&, address](const McuReply& r) {
    const int year = r.Word(3);
    const int month = r.Byte(5);
    const int day = r.Byte(6);
    // The date is stored as yyyymmdd before its validity is checked. A card reporting 2008-02-30
    // stores 20080230, while the caller gets ok false and an unchanged date.
    McuFirmwareDate[address] = year * 10000 + month * 100 + day;
    const QDate read(year, month, day);
    calendarDate = read.isValid();
    if (calendarDate) date = read;
  };
  RunMcuCommand(tag, port, address, c, ok);
  ok = ok && calendarDate;
}

void LesProtokoll3(const QString& tag, int port, int address, std::uint8_t selector, int tunnel, int& customer,
                   int& kilo, int& program, int& extra, std::uint8_t& count, QString& text, bool& complete,
                   bool& ok) {
  // The outputs are cleared first, so an early return reports empty text and a count of 0.
  // Firmware before kFirmwareProtocolText returns ok false without sending anything.
  text.clear();
  complete = false;
  count = 0;
  ok = FirmwareOfCard(address) >= kFirmwareProtocolText;
  if (!ok) return;
  // Field positions are read from the var file only for selector 0; the bit layout ignores them.
  const ProtocolFields fields = selector == 0 ? ReadProtocolFields(tunnel) : ProtocolFields{};
  McuCommand c = FirstByteEchoed(23, "LesProtokoll3", ReplyLengthIs(41), selector);
  c.decode = [&, selector](const McuReply& r) {
    count = r.Byte(39);
    extra = r.Byte(40);
    // At most count characters are kept, and never more than kProtocolTextLimit.
    text = QString::fromLatin1(r.Bytes(4, std::min<int>(count, kProtocolTextLimit)));
    if (selector != 0) {
      // The bit layout fills characters 1 to 31: programme 7 bits, kilo 10 bits, customer 14 bits.
      // So a count of 31 marks the protocol complete.
      program = BitStringValue(text, 1, 7);
      kilo = BitStringValue(text, 8, 10);
      customer = BitStringValue(text, 18, 14);
      complete = count >= 31;
    } else {
      program = ProtocolFieldNumber(text, fields.progStart, fields.progLength);
      customer = ProtocolFieldNumber(text, fields.customerStart, fields.customerLength);
      kilo = ProtocolFieldNumber(text, fields.kiloStart, fields.kiloLength);
      complete = count > 10;
    }
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesProtokoll1(const QString& tag, int port, int address, std::uint8_t selector, int tunnel, int& customer,
                   int& kilo, int& program, int& bitCount, QString& text, bool& ok) {
  bitCount = 0;
  text.clear();
  const std::int32_t firmware = FirmwareOfCard(address);
  // Cards from kFirmwareProtocolThroughText on are read through LesProtokoll3, with its character
  // count used as the bit count.
  if (firmware >= kFirmwareProtocolThroughText) {
    int extra = 0;
    std::uint8_t count = 0;
    bool complete = false;
    LesProtokoll3(tag, port, address, selector, tunnel, customer, kilo, program, extra, count, text, complete, ok);
    bitCount = count;
    text.truncate(kProtocolTextLimit);
    return;
  }
  McuCommand c = FirstByteEchoed(16, "LesProtokoll1", ReplyLengthIs(9), selector);
  bool anyValue = false;
  c.decode = [&, firmware](const McuReply& r) {
    // Bits 0-6 hold the programme, bits 7-16 the kilo and bits 17-30 the customer. Example: 5 +
    // (120 << 7) + (4321 << 17) with 31 bits gives 5, 120 and 4321.
    const std::uint32_t w = r.Long(4);
    int p = static_cast<int>(w & 0x7F);
    int k = static_cast<int>((w >> 7) & 0x3FF);
    int cu = static_cast<int>((w >> 17) & 0x3FFF);
    int bits = r.Byte(8);
    // Cards that received a whole protocol may report 1 bit, or 0 on the oldest firmware.
    if (bits == 1 && k > 0) bits = 31;
    if (bits == 0 && k > 0 && firmware < kFirmwareProtocolBitsMissing) bits = 31;
    // A partial protocol keeps only the fields it covers completely: with 20 bits the customer is
    // zeroed, while kilo and programme stay.
    if (bits < 31) cu = 0;
    if (bits < 17) k = 0;
    if (bits < 7) p = 0;
    customer = cu;
    kilo = k;
    program = p;
    bitCount = bits;
    anyValue = cu > 0 || k > 0 || p > 0;
  };
  RunMcuCommand(tag, port, address, c, ok);
  // A reply with all three values zero counts as a failed read.
  ok = ok && anyValue;
}

void LesProtokoll2(const QString& tag, int port, int address, int tunnel, int& customer, int& kilo, int& program,
                   QString& text, bool& complete, bool& ok) {
  text.clear();
  complete = false;
  const std::int32_t firmware = FirmwareOfCard(address);
  if (firmware >= kFirmwareProtocolThroughText) {
    int extra = 0;
    std::uint8_t count = 0;
    LesProtokoll3(tag, port, address, 0, tunnel, customer, kilo, program, extra, count, text, complete, ok);
    return;
  }
  // Strictly after kFirmwareProtocolBcd; older cards get ok false without a command being sent.
  ok = firmware > kFirmwareProtocolBcd;
  if (!ok) return;
  McuCommand c = McuCommandNamed(18, "LesProtokoll2", ReplyLengthIs(10));
  c.decode = [&](const McuReply& r) {
    const auto digit = [&r](int position, bool high) { return int{BcdDigit(r.Byte(position), high)}; };
    // The digits are packed as BCD. Example: bytes 3-8 = 01 21 23 45 60 75 give programme 12,
    // customer 123456 and kilo 75.
    program = digit(3, false) * 10 + digit(4, true);
    customer = 0;
    const int customerDigits[6][2] = {{4, 0}, {5, 1}, {5, 0}, {6, 1}, {6, 0}, {7, 1}};
    for (const auto& d : customerDigits) customer = customer * 10 + digit(d[0], d[1] != 0);
    kilo = digit(7, false) * 100 + digit(8, true) * 10 + digit(8, false);
    complete = r.Byte(9) == 1;
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void ProtokollInit(const QString& tag, int port, int address, int kind1, int kind2, int kind3, int kind4,
                   std::uint8_t extra, bool& ok) {
  const std::int32_t firmware = FirmwareOfCard(address);
  // On cards after kFirmwareProtocolKind2Default, kind1 0 is sent as 2.
  if (firmware > kFirmwareProtocolKind2Default && kind1 == 0) kind1 = 2;
  // Bits 0 (kind1 > 0), 1 (kind1 2), 2 (kind2 1), 4 (kind3 1) and 6 (kind4 1). Example: kind1 2
  // with kind3 1 gives 1 + 2 + 16 = 19.
  const std::uint8_t mode = static_cast<std::uint8_t>((kind4 == 1) * 64 + (kind3 == 1) * 16 + (kind2 == 1) * 4 +
                                                      (kind1 == 2) * 2 + (kind1 > 0));
  McuCommand c = McuCommandNamed(17, "ProtokollInit", ReplyLengthAtLeast(4));
  AppendMcuByte(c.data, mode);
  if (firmware >= kFirmwareProtocolInitExtra) AppendMcuByte(c.data, extra);
  c.echoesOk = [mode](const McuReply& r) { return r.Byte(3) == mode; };
  RunMcuCommand(tag, port, address, c, ok);
}

void Skriv485(const QString& tag, int port, int address, int waitMs, const QByteArray& text, bool& ok) {
  ok = false;
  if (text.size() > kRs485TextLimit) return;
  // A CheckFailed result returns without waiting or unlocking. Any other result waits and then
  // releases the card's MCU2 lock, even when the write failed.
  if (RunMcuCommand(tag, port, address, Rs485Write(text, "Skriv485"), ok) == McuCommandResult::CheckFailed) return;
  // The card stays reserved while its device answers; the line serves other cards.
  zov::SleepMs(std::max(waitMs, 0));
  if (IsMcu2Address(address)) Mcu2AddressLocks[address].unlock();
  zov::SleepMs(0);
}

void SkrivOgLes485(const QString& tag, int port, int address, int waitMs, const QByteArray& text,
                   QByteArray& answer, bool& ok) {
  ok = false;
  // Only MCU2 addresses are served, since the read must release that card's lock.
  if (text.size() > kRs485TextLimit || !IsMcu2Address(address)) return;
  bool written = false;
  if (RunMcuCommand(tag, port, address, Rs485Write(text, "SkrivOgLes485-1"), written) ==
      McuCommandResult::CheckFailed)
    return;
  zov::SleepMs(std::max(waitMs, 0));
  // The line lock only: the card's MCU2 lock is still held from the write and is
  // released when this transaction ends under the card's address.
  BeginMcuTransaction(tag, port, 0);
  // A failed write still opens and closes the second transaction with ok false, so that the card's
  // lock is released.
  if (written) {
    constexpr std::uint8_t kFetchAnswer = 20;
    bool sent = false;
    SendMcuFrame(port, static_cast<std::uint8_t>(address), kFetchAnswer, sent);
    QByteArray payload;
    bool read = false;
    if (sent) ReadMcuReply(port, static_cast<std::uint8_t>(address), payload, read);
    const McuReply reply(payload);
    // Any length that holds the echoes and the check byte.
    ok = read && reply.Length() >= 3 && reply.Byte(1) == address && reply.Byte(2) == kFetchAnswer;
    // The answer is every reply byte from position 3 to the end.
    if (ok) answer = reply.Bytes(3, reply.Length() - 3);
  }
  EndMcuTransaction(port, address, tag, QStringLiteral("SkrivOgLes485-2"), ok);
}

void SettAnalogUtgang(const QString& tag, int port, int address, int channel, std::uint8_t& value, bool& ok) {
  McuCommand c = AnalogChannelCommand(21, "SettAnalogUtgang", ReplyLengthIs(5), channel);
  // The value is both the setting sent and the output: it is replaced by byte 4 of the card's
  // reply.
  AppendMcuByte(c.data, value);
  c.decode = [&value](const McuReply& r) { value = r.Byte(4); };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesAnalogUtgang(const QString& tag, int port, int address, int channel, std::uint8_t& value, bool& ok) {
  McuCommand c = AnalogChannelCommand(22, "LesAnalogUtgang", ReplyLengthIs(5), channel);
  c.decode = [&value](const McuReply& r) { value = r.Byte(4); };
  RunMcuCommand(tag, port, address, c, ok);
}

void GetDigTemperatures(const QString& tag, int port, int address, std::uint16_t& t1, std::uint16_t& t2,
                        std::uint16_t& t3, bool& ok) {
  McuCommand c = McuCommandNamed(26, "GetDigTemperatures", ReplyLengthIs(9));
  c.decode = [&](const McuReply& r) {
    // Three 16-bit values at positions 3, 5 and 7 of the 9-byte reply.
    t1 = r.Word(3);
    t2 = r.Word(5);
    t3 = r.Word(7);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void SkrivFlashData(const QString& tag, int port, int address, std::uint16_t block, const McuFlashBlock& data,
                    bool& ok) {
  McuCommand c = McuCommandNamed(30, "SkrivFlashData", ReplyLengthIs(37));
  AppendMcuWord(c.data, block);
  for (std::uint8_t b : data) AppendMcuByte(c.data, b);
  const QByteArray sent = c.data;
  // The echo must match the block word and all the data bytes sent, compared with 34 reply bytes
  // from position 3.
  c.echoesOk = [sent](const McuReply& r) { return r.Bytes(3, 34) == sent; };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesFlashData(const QString& tag, int port, int address, std::uint16_t block, McuFlashBlock& data, bool& ok) {
  McuCommand c = McuCommandNamed(31, "LesFlashData", ReplyLengthIs(37));
  AppendMcuWord(c.data, block);
  c.echoesOk = [block](const McuReply& r) { return r.Word(3) == block; };
  c.decodeAnyReply = true;
  c.decode = [&data](const McuReply& r) {
    // data.size() bytes from position 5, after the echoed block word, are copied over the caller's
    // block.
    const QByteArray held = r.Bytes(5, static_cast<int>(data.size()));
    std::copy(held.begin(), held.end(), data.begin());
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void KjoerPumpeAnalogSpeed(const QString& tag, int port, int address, int output, std::uint8_t output2,
                           std::uint8_t pump, std::uint8_t speed, std::uint8_t speedByte1, std::uint8_t speedByte2,
                           std::uint16_t amount1, std::uint16_t amount2, bool& ok) {
  McuCommand c = McuCommandNamed(94, "KjoerPumpeAnalogSpeed", ReplyLengthIs(4));
  c.argumentsOk = [address, output] { return OutputNumberOk(address, output); };
  // The data order differs from the parameter order: output2, speedByte2, speed and speedByte1
  // follow the amounts. Only the output is echoed, in a 4-byte reply.
  AppendMcuByte(c.data, output);
  AppendMcuByte(c.data, pump);
  AppendMcuWord(c.data, amount1);
  AppendMcuWord(c.data, amount2);
  AppendMcuByte(c.data, output2);
  AppendMcuByte(c.data, speedByte2);
  AppendMcuByte(c.data, speed);
  AppendMcuByte(c.data, speedByte1);
  c.echoesOk = [output](const McuReply& r) { return r.Byte(3) == (output & 0xFF); };
  RunMcuCommand(tag, port, address, c, ok);
}

// For each card 1..NumberOfMCU1 whose section "MCU<n>" holds a FixedOutput above 0, that output is
// switched on with tag MCUCom on McuComPort. Cards without one are skipped. The result is false
// when any configured card failed all its tries, and true when no card has a fixed output.
bool SettFasteUtganger() {
  bool allOn = true;
  const int cards = NumberOfMCU1.load();
  for (int n = 1; n <= cards; ++n) {
    const int output = ReadVarFilInt(QStringLiteral("MCU") + QString::number(n), QStringLiteral("FixedOutput"), 0);
    if (output <= 0) continue;
    bool ok = false;
    for (int attempt = 0; attempt < kFixedOutputAttempts && !ok; ++attempt) {
      SettUtgang(QStringLiteral("MCUCom"), McuComPort.load(), n, output, 1, ok);
      // The pause also follows the last failed try, so a card that never answers costs 5 tries and
      // 2.5 s of pauses.
      if (!ok) zov::SleepMs(kFixedOutputPauseMs);
    }
    if (!ok) allOn = false;
  }
  return allOn;
}
