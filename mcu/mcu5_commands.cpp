/*
 * Builds each computer control card command as an MCU5-family McuCommand with a fixed reply length
 * and runs it through RunMcuCommand. Request bytes are appended most significant first. Results
 * are written by decode lambdas, which run only when every reply test held, because none of these
 * commands sets decodeAnyReply. The two clock commands share the helpers that read year, month,
 * day, hour, minute and second from reply bytes 3..8.
 */
#include "mcu/mcu5_commands.h"

#include "mcu/mcu_command.h"
#include "mcu/mv_family_command.h"
#include "platform/clock.h"

namespace {

// Every command here expects exactly `replyLength` bytes, so a reply of any other length fails as
// LengthWrong before any echo is tested.
McuCommand Mcu5Command(std::uint8_t code, const char* name, QByteArray data, int replyLength) {
  return FamilyCommand(McuFamily::Mcu5, code, name, std::move(data), ReplyLengthIs(replyLength));
}

// The card's clock in six reply bytes: year - 2000, month, day, hour, minute, second.
QDate Mcu5ClockDate(const McuReply& r) { return QDate(2000 + r.Byte(3), r.Byte(4), r.Byte(5)); }
// A byte out of range, such as hour 24 or second 60, gives an invalid QTime, which MCU5GetDateTime
// treats as a failed echo.
QTime Mcu5ClockTime(const McuReply& r) { return QTime(r.Byte(6), r.Byte(7), r.Byte(8)); }

}  // namespace

void MCU5SystemControlAndStatus2(const QString& tag, int port, int address, std::uint16_t controlWord,
                                 std::array<std::uint8_t, 17>& status, bool& ok) {
  QByteArray data;
  AppendMcuWord(data, controlWord);
  // The 20 bytes are the address echo, the command echo and then the 17 status bytes at 3..19.
  McuCommand c = Mcu5Command(112, "MCU5SystemControlAndStatus2", data, 20);
  c.decode = [&status](const McuReply& r) {
    for (int k = 0; k < 17; ++k) status[k] = r.Byte(3 + k);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU5SettUtgangsTid(const QString& tag, int port, int address, std::uint8_t state, std::uint8_t output,
                        std::uint16_t time, bool& ok) {
  QByteArray data;
  AppendMcuByte(data, state);
  AppendMcuByte(data, output);
  AppendMcuWord(data, time);
  // The three-byte reply is only checked and never decoded.
  RunMcuCommand(tag, port, address, Mcu5Command(113, "MCU5SettUtgangsTid", data, 3), ok);
}

void MCU5GetDateTime(const QString& tag, int port, int address, QDateTime& dateTime, bool& ok) {
  McuCommand c = Mcu5Command(114, "MCU5GetDateTime", {}, 9);
  // This check runs only after the address and command echoes held. When it fails, RunMcuCommand
  // returns EchoWrong with ok false, so decode never builds a QDateTime from invalid parts.
  c.echoesOk = [](const McuReply& r) { return Mcu5ClockDate(r).isValid() && Mcu5ClockTime(r).isValid(); };
  c.decode = [&dateTime](const McuReply& r) { dateTime = QDateTime(Mcu5ClockDate(r), Mcu5ClockTime(r)); };
  // A card that answers with a clock it does not have leaves the caller with the PC's.
  if (RunMcuCommand(tag, port, address, c, ok) == McuCommandResult::EchoWrong) dateTime = zov::Now();
}

void MCU5SetDateTime(const QString& tag, int port, int address, const QDateTime& dateTime, bool& ok) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  QByteArray data;
  // Only the low eight bits of each value are kept, so 2025 goes out as 25, and a year outside
  // 2000..2255 wraps.
  for (int value : {date.year() - 2000, date.month(), date.day(), time.hour(), time.minute()})
    AppendMcuByte(data, value);
  RunMcuCommand(tag, port, address, Mcu5Command(115, "MCU5SetDateTime", data, 3), ok);
}

void MCU5WatchDog(const QString& tag, int port, int address, std::uint8_t selector, std::uint32_t& l3,
                  std::uint32_t& l7, std::uint8_t& b11, bool& ok) {
  // The selector is the only request byte. The 12-byte reply holds L3 at 3..6, L7 at 7..10 and
  // B11.
  McuCommand c = Mcu5Command(116, "MCU5WatchDog", QByteArray(1, static_cast<char>(selector)), 12);
  c.decode = [&](const McuReply& r) {
    l3 = r.Long(3);
    l7 = r.Long(7);
    b11 = r.Byte(11);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU5GetTemperatureSetTreshold(const QString& tag, int port, int address, std::uint8_t b, std::uint16_t threshold,
                                   std::uint8_t& b3, std::uint16_t& w4, std::uint16_t& w6, bool& ok) {
  QByteArray data;
  AppendMcuByte(data, b);
  AppendMcuWord(data, threshold);
  // The request is b followed by the threshold, high byte first. The 8-byte reply ends with W6 at
  // 6..7.
  McuCommand c = Mcu5Command(119, "MCU5GetTemperatureSetTreshold", data, 8);
  c.decode = [&](const McuReply& r) {
    b3 = r.Byte(3);
    w4 = r.Word(4);
    w6 = r.Word(6);
  };
  RunMcuCommand(tag, port, address, c, ok);
}
