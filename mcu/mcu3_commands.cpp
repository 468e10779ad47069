/*
 * Sends the MCU3 card commands. Each function builds one McuCommand through Mcu3Command from its
 * command code, a request made of bytes and 16-bit words, and a rule for the reply length. Where
 * the reply carries data, it attaches a decode lambda that writes into the caller's output
 * references. It then hands the command to RunMcuCommand, which sets ok. Two helpers at the top
 * build the six-byte request and read the six-word reply that several commands share.
 */
#include "mcu/mcu3_commands.h"

#include "mcu/mcu_command.h"
#include "mcu/mv_family_command.h"
#include "mcu/mcu_frame.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

namespace {

// Every command in this file goes through here with the MCU3/MCU4 family. The caller picks the
// length rule: an exact length, or a minimum where the reply may be longer.
McuCommand Mcu3Command(std::uint8_t code, const char* name, QByteArray data, std::function<bool(int)> lengthOk) {
  return FamilyCommand(McuFamily::Mcu34, code, name, std::move(data), std::move(lengthOk));
}

// Six 16-bit values from position 3 on, the form several replies share.
void DecodeSixWords(const McuReply& r, std::array<std::uint16_t, 6>& values) {
  // Word k sits at positions 3 + 2k and 4 + 2k. The six words fill positions 3..14, so a 15-byte
  // reply holds exactly them.
  for (int k = 0; k < 6; ++k) values[k] = r.Word(3 + 2 * k);
}

// Each byte goes through AppendMcuByte, the same path that the single values in the other requests
// take.
QByteArray SixBytes(const std::array<std::uint8_t, 6>& bytes) {
  QByteArray data;
  for (std::uint8_t b : bytes) AppendMcuByte(data, b);
  return data;
}

}  // namespace

// Example: a five-character text gives five bytes and seven spaces. A fifteen-character text keeps
// only its first 12 bytes.
QByteArray Mcu3DisplayText(const QString& text) {
  // One byte per character on the card, so pad and cut the bytes.
  QByteArray bytes = zov::EncodeWindows1252(text).left(kMcu3DisplayLength);
  return bytes.leftJustified(kMcu3DisplayLength, ' ');
}

void ProcessValues(const QString& tag, int port, int address, bool decodeFlag, Mcu3ProcessValues& values, bool& ok) {
  // Reply layout: inputs at 3 and outputs at 4. Four two-byte fast values sit at 5..12. Five value
  // pairs fill 13..32, with value k at 13 + 4k and its second value two bytes on. Three single
  // bytes follow at 33..35, then the 32-bit counters at 36 and 40, and the status byte at 44.
  McuCommand c = Mcu3Command(48, "ProcessValues", {}, ReplyLengthIs(45));
  c.decode = [&values, decodeFlag](const McuReply& r) {
    values.Inputs = r.Byte(3);
    values.Outputs = r.Byte(4);
    for (int k = 0; k < 4; ++k) {
      const int at = 5 + 2 * k;
      // With decodeFlag set, the two bytes go to DecodeMcu3Value separately. Without it, the same
      // two bytes are read as one raw word.
      values.FastAnalog[k] = decodeFlag ? DecodeMcu3Value(r.Byte(at), r.Byte(at + 1)) : r.Word(at);
    }
    for (int k = 0; k < 5; ++k) {
      values.AnalogValue[k] = r.Word(13 + 4 * k);
      values.AnalogSecond[k] = r.Word(15 + 4 * k);
    }
    values.AnalogOut1 = r.Byte(33);
    values.AnalogOut2 = r.Byte(34);
    values.EepromStatus = r.Byte(35);
    values.Counter1 = r.Long(36);
    values.Counter2 = r.Long(40);
    values.StatusByte = r.Byte(44);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU3Counters(const QString& tag, int port, int address, std::uint8_t selector,
                  std::array<std::uint32_t, 6>& counters, bool& ok) {
  // The selector goes in as one raw byte, not through AppendMcuByte. The reply length is 27 = 3 +
  // 6 × 4, with counter k at 3 + 4k, so the last counter fills positions 23..26.
  McuCommand c = Mcu3Command(49, "MCU3Counters", QByteArray(1, static_cast<char>(selector)), ReplyLengthIs(27));
  c.decode = [&counters](const McuReply& r) {
    for (int k = 0; k < 6; ++k) counters[k] = r.Long(3 + 4 * k);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU3ReadEEProm(const QString& tag, int port, int address, Mcu3EepromSetup& setup, bool& ok) {
  // A minimum rather than an exact length, so the reply must reach the last field read, the byte
  // at 25. Longer replies also pass.
  McuCommand c = Mcu3Command(50, "MCU3ReadEEProm", {}, ReplyLengthAtLeast(26));
  c.decode = [&setup](const McuReply& r) {
    // Day at 3, month at 4 and year - 2000 at 5. A month byte of 13, or a day past the month's
    // end, makes the date invalid; the set-up date then becomes today and ok does not turn false.
    const QDate date(2000 + r.Byte(5), r.Byte(4), r.Byte(3));
    setup.date = date.isValid() ? date : zov::Now().date();
    setup.Setup12 = r.Byte(12);
    setup.Setup13 = r.Byte(13);
    setup.Setup14 = r.Byte(14);
    setup.Setup15 = r.Byte(15);
    setup.Setup16 = r.Byte(16);
    setup.Setup17 = r.Byte(17);
    setup.Word21 = r.Word(21);
    setup.Word23 = r.Word(23);
    setup.Byte25 = r.Byte(25);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU3WriteEEProm(const QString& tag, int port, int address, const std::array<std::uint8_t, 6>& bytes,
                     std::uint16_t w1, std::uint16_t w2, std::uint16_t w3, bool& ok) {
  // Request order: the six bytes, then w1, w2 and w3 as words, 12 data bytes in all. The 3-byte
  // reply carries nothing to decode.
  QByteArray data = SixBytes(bytes);
  AppendMcuWord(data, w1);
  AppendMcuWord(data, w2);
  AppendMcuWord(data, w3);
  RunMcuCommand(tag, port, address, Mcu3Command(51, "MCU3WriteEEProm", data, ReplyLengthIs(3)), ok);
}

void MCU3WriteEEPromClock(const QString& tag, int port, int address, std::uint8_t selector, std::uint8_t fill,
                          const QDateTime& dateTime, std::uint8_t c1, std::uint8_t c2, bool& ok) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  QByteArray data;
  // Twelve bytes in this order. The fill byte takes the three places after the selector, and the
  // year goes as a two-digit offset from 2000.
  for (int value : {int{selector}, int{fill}, int{fill}, int{fill}, time.hour(), time.minute(), time.second(),
                    date.day(), date.month(), date.year() - 2000, int{c1}, int{c2}})
    AppendMcuByte(data, value);
  McuCommand c = Mcu3Command(52, "MCU3WriteEEProm", data, ReplyLengthIs(3));
  // This is the only command in this file that sets commandEchoFirst before it runs.
  c.commandEchoFirst = true;
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU3SetValues(const QString& tag, int port, int address, const std::array<std::uint8_t, 6>& values, bool& ok) {
  RunMcuCommand(tag, port, address, Mcu3Command(53, "MCU3SetValues", SixBytes(values), ReplyLengthIs(3)), ok);
}

void MCU3Melding(const QString& tag, int port, int address, const QString& text, bool& ok) {
  // Any reply length will do, as long as it holds the echoes and its check byte.
  RunMcuCommand(tag, port, address, Mcu3Command(54, "MCU3Melding", Mcu3DisplayText(text), ReplyLengthAtLeast(3)),
                ok);
}

void MCU3EkstraData1Write(const QString& tag, int port, int address, std::uint8_t b, std::uint16_t w1,
                          std::uint16_t w2, std::uint16_t w3, std::uint16_t w4, bool& ok) {
  QByteArray data;
  AppendMcuByte(data, b);
  for (std::uint16_t w : {w1, w2, w3, w4}) AppendMcuWord(data, w);
  // Three raw zero bytes end the request: 1 + 4 × 2 + 3 = 12 data bytes.
  data.append(3, '\0');
  RunMcuCommand(tag, port, address, Mcu3Command(55, "MCU3EkstraData1", data, ReplyLengthIs(3)), ok);
}

void MCU3EkstraData1Read(const QString& tag, int port, int address, std::uint8_t selector,
                         std::array<std::uint16_t, 6>& values, bool& ok) {
  // Like the counters, this sends the selector as one raw byte. The 15-byte reply is exactly the
  // six words that DecodeSixWords reads.
  McuCommand c = Mcu3Command(57, "MCU3EkstraData1", QByteArray(1, static_cast<char>(selector)), ReplyLengthIs(15));
  c.decode = [&values](const McuReply& r) { DecodeSixWords(r, values); };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU3Kalibrering(const QString& tag, int port, int address, std::uint8_t b1, std::uint8_t b2, std::uint16_t w1,
                     std::uint16_t w2, std::array<std::uint16_t, 6>& values, bool& ok) {
  QByteArray data;
  // On the wire the order is b1, w1, w2, b2, which is not the order of the parameters.
  AppendMcuByte(data, b1);
  AppendMcuWord(data, w1);
  AppendMcuWord(data, w2);
  AppendMcuByte(data, b2);
  McuCommand c = Mcu3Command(59, "MCU3Kalibrering", data, ReplyLengthIs(15));
  c.decode = [&values](const McuReply& r) { DecodeSixWords(r, values); };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU3AnalogOutScalerValues(const QString& tag, int port, int address, const std::array<std::uint8_t, 12>& scalers,
                               std::array<std::uint8_t, 12>& held, bool& ok) {
  QByteArray data;
  for (std::uint8_t s : scalers) AppendMcuByte(data, s);
  // Twelve scaler bytes go out. The 15-byte reply returns twelve bytes at positions 3..14, and
  // these fill held.
  McuCommand c = Mcu3Command(60, "MCU3AnalogOutScalerValues", data, ReplyLengthIs(15));
  c.decode = [&held](const McuReply& r) {
    for (int k = 0; k < 12; ++k) held[k] = r.Byte(3 + k);
  };
  RunMcuCommand(tag, port, address, c, ok);
}
