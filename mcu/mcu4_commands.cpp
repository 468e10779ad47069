/*
 * Builds and runs the MCU4 card commands. Each command function sets out a request of bytes, words
 * or longs and gets a fixed reply length from Mcu4Command. Some add an echoesOk check on the bytes
 * that repeat the request. Most add a decode lambda that writes into the caller's references, then
 * run through RunMcuCommand. Local helpers cover the shared pieces: the six-byte date and time,
 * the packed date text, the fixed-width touchscreen text and a tolerant slave status decoder. The
 * Retry wrappers at the end go over MicroComPort through TryOnMicroLine, which tries up to four
 * times and rests one second after each failure.
 */
#include "mcu/mcu4_commands.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu_command.h"
#include "mcu/mcu_frame.h"
#include "mcu/mv_family_command.h"
#include "platform/clock.h"
#include "platform/text_codec.h"

#include <functional>

namespace {

// With four tries and a 1000 ms rest after each failure, a call that never succeeds spends at
// least four seconds asleep, on top of the exchanges themselves.
constexpr int kMicroTries = 4;
constexpr int kMicroRetryRestMs = 1000;
// The shortest slave status reply that passes, and the one that holds every field.
constexpr int kSlaveStatusMinLength = 55;

// Unlike the slave status command, every command built here needs an exact reply length.
McuCommand Mcu4Command(std::uint8_t code, const char* name, QByteArray data, int replyLength) {
  return FamilyCommand(McuFamily::Mcu34, code, name, std::move(data), ReplyLengthIs(replyLength));
}

// Each int is appended as one byte through AppendMcuByte, so a list like {slave, p1, p2} becomes
// three request bytes.
QByteArray Mcu4Bytes(std::initializer_list<int> values) {
  QByteArray data;
  for (int v : values) AppendMcuByte(data, v);
  return data;
}

// Runs one try after another until one holds; rests after every failed try, the last too,
// so a caller that tries again right away still leaves the card its second.
bool TryOnMicroLine(const std::function<bool()>& attempt) {
  bool ok = false;
  for (int k = 0; k < kMicroTries && !ok; ++k) {
    ok = attempt();
    if (!ok) zov::SleepMs(kMicroRetryRestMs);
  }
  return ok;
}

// Six bytes in the same order that McuDateTimeAt reads back, so a request and its reply line up
// field for field.
void AppendMcuDateTime(QByteArray& data, const QDateTime& dateTime) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  for (int v : {time.hour(), time.minute(), time.second(), date.day(), date.month(), date.year() - 2000})
    AppendMcuByte(data, v);
}

// hour, minute, second, day, month, year - 2000 from `position` on; invalid when the bytes
// are no date and time.
QDateTime McuDateTimeAt(const McuReply& r, int position) {
  // For position 4, the hour is at 4, minute at 5, second at 6, day at 7, month at 8 and year -
  // 2000 at 9.
  const QDate date(2000 + r.Byte(position + 5), r.Byte(position + 4), r.Byte(position + 3));
  const QTime time(r.Byte(position), r.Byte(position + 1), r.Byte(position + 2));
  return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

// Turns a failed run into the slave status code that callers receive. CommandEchoWrong and
// EchoWrong share one code, and Done, like any case not listed, gives 0.
std::uint8_t SlaveStatusCode(McuCommandResult result) {
  switch (result) {
    case McuCommandResult::CheckFailed: return kSlaveStatusBadAddress;
    case McuCommandResult::SendFailed: return kSlaveStatusSendFailed;
    case McuCommandResult::NoValidReply: return kSlaveStatusNoValidReply;
    case McuCommandResult::LengthWrong: return kSlaveStatusTooShort;
    case McuCommandResult::AddressEchoWrong: return kSlaveStatusAddressEchoWrong;
    case McuCommandResult::CommandEchoWrong:
    case McuCommandResult::EchoWrong: return kSlaveStatusCommandEchoWrong;
    case McuCommandResult::Done: break;
  }
  return 0;
}

// The slave status fields a reply holds; the last position is its check byte. A field the
// reply ends inside reads 0.
Mcu4SlaveStatus DecodeSlaveStatus(const McuReply& r) {
  // Example with a 55-byte reply: lastData is 54. The word at 52 (52..53) is held, but the word at
  // 54 would need 55, so it and every later field read 0.
  const int lastData = r.Length() - 1;
  const auto held = [lastData](int position, int width) { return position + width - 1 <= lastData; };
  const auto byte = [&](int p) -> std::uint8_t { return held(p, 1) ? r.Byte(p) : 0; };
  const auto word = [&](int p) -> std::uint16_t { return held(p, 2) ? r.Word(p) : 0; };
  const auto dword = [&](int p) -> std::uint32_t { return held(p, 4) ? r.Long(p) : 0; };
  Mcu4SlaveStatus s;
  // W3 and L5 are read little-endian from the payload without the held check, unlike the
  // big-endian r.Word and r.Long reads below.
  s.W3 = static_cast<std::uint16_t>(DecodeLittleEndian(r.Payload(), 3, 2));
  const std::uint32_t l5 = DecodeLittleEndian(r.Payload(), 5, 4);
  // Bit 31 is the flag, and the low 30 bits are the value. For example, 0x80000010 gives flag true
  // and value 16. Bit 30 goes into neither.
  s.L5Flag = (l5 >> 31) != 0;
  s.L5Value = l5 & 0x3FFFFFFF;
  s.B9 = byte(9);
  s.B10 = byte(10);
  s.B11 = byte(11);
  s.B12 = byte(12);
  s.B13 = byte(13);
  s.W14 = word(14);
  for (int k = 0; k < 5; ++k) s.W16[k] = word(16 + 2 * k);
  s.B26 = byte(26);
  s.B27 = byte(27);
  for (int k = 0; k < 5; ++k) s.B28[k] = byte(28 + k);
  s.L33 = dword(33);
  for (int k = 0; k < 4; ++k) s.W37[k] = word(37 + 2 * k);
  s.B45 = byte(45);
  s.B46 = byte(46);
  s.B47 = byte(47);
  for (int k = 0; k < 5; ++k) s.W48[k] = word(48 + 2 * k);
  s.B58 = byte(58);
  s.B59 = byte(59);
  s.L60 = dword(60);
  s.B64 = byte(64);
  return s;
}

}  // namespace

QByteArray Mcu4TouchscreenText(const QString& text) {
  // One byte per character on the card, so pad and cut the bytes: a character outside
  // the code page still takes one place.
  return zov::EncodeWindows1252(text).left(kMcu4TouchscreenLength).leftJustified(kMcu4TouchscreenLength, ' ');
}

// Sixteen bits: year in bits 10..15, month in 5..9, day in 0..4. Example: hi 0x14 and lo 0x69 give
// 5225, so year 5, month 3, day 9. That is "050309" when compact and "09:03:05" otherwise. The
// year field only reaches 63.
QString FormatPackedDate(std::uint8_t hi, std::uint8_t lo, bool compact) {
  const int packed = hi << 8 | lo;
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  const QString year = two(packed >> 10 & 0x3F);
  const QString month = two(packed >> 5 & 0x1F);
  const QString day = two(packed & 0x1F);
  return compact ? year + month + day : day + QLatin1Char(':') + month + QLatin1Char(':') + year;
}

void MCU4SystemControlAndStatus(const QString& tag, int port, int address, std::uint16_t control, std::uint8_t& B3,
                                std::uint8_t& B4, std::uint8_t& B5, std::uint8_t& B6, bool& ok) {
  QByteArray data;
  AppendMcuWord(data, control);
  // The reply is 19 bytes long, but only the four bytes at 3..6 are decoded.
  McuCommand c = Mcu4Command(80, "MCU4SystemControlAndStatus", data, 19);
  c.decode = [&](const McuReply& r) {
    B3 = r.Byte(3);
    B4 = r.Byte(4);
    B5 = r.Byte(5);
    B6 = r.Byte(6);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4ReadFlash32B(const QString& tag, int port, int address, std::uint16_t word1, std::uint16_t word2,
                      Mcu4Block& data, bool& ok) {
  QByteArray request;
  AppendMcuWord(request, word1);
  AppendMcuWord(request, word2);
  // The block is read from position 3, so the reply length follows kMcu4BlockSize.
  McuCommand c = Mcu4Command(83, "MCU4ReadFlash32B", request, 3 + kMcu4BlockSize);
  c.decode = [&data](const McuReply& r) {
    for (int k = 0; k < kMcu4BlockSize; ++k) data[k] = r.Byte(3 + k);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4WriteBuffer32B(const QString& tag, int port, int address, std::uint16_t word1, std::uint16_t word2,
                        const Mcu4Block& data, bool& ok) {
  QByteArray request;
  AppendMcuWord(request, word1);
  AppendMcuWord(request, word2);
  for (std::uint8_t b : data) AppendMcuByte(request, b);
  // Request: the two words, then every byte of the block. The 3-byte reply has nothing to decode.
  RunMcuCommand(tag, port, address, Mcu4Command(85, "MCU4WriteBuffer32B", request, 3), ok);
}

void MCU4ErasePage(const QString& tag, int port, int address, std::uint16_t page, bool& ok) {
  QByteArray request;
  AppendMcuWord(request, page);
  RunMcuCommand(tag, port, address, Mcu4Command(90, "MCU4ErasePage", request, 3), ok);
}

void MCU4LesSlaveStatus(const QString& tag, int port, int address, std::uint8_t& resultCode, Mcu4SlaveStatus& status) {
  // A minimum length, because the decoder reads 0 for any field that a shorter reply leaves out.
  McuCommand c = FamilyCommand(McuFamily::Mcu34, 91, "MCU4LesSlaveStatus", {}, ReplyLengthAtLeast(kSlaveStatusMinLength));
  c.decode = [&status](const McuReply& r) { status = DecodeSlaveStatus(r); };
  bool ok = false;
  const McuCommandResult result = RunMcuCommand(tag, port, address, c, ok);
  // resultCode is written only on failure. On success it keeps the caller's value, and status
  // holds the decoded reply instead.
  if (!ok) resultCode = SlaveStatusCode(result);
}

void MCU4DisplayTouchscreen(const QString& tag, int port, int address, std::uint8_t terminal, std::uint8_t p1,
                            std::uint8_t p2, std::uint8_t p3, std::uint16_t value, const QString& text,
                            std::uint8_t& result, bool& ok) {
  // The text is ready before the card's lock is taken.
  QByteArray request = Mcu4Bytes({terminal, p1, p2, p3});
  AppendMcuWord(request, value);
  // Touchscreen text at its fixed length follows the four bytes and the word, so the text always
  // starts at the same request position.
  request.append(Mcu4TouchscreenText(text));
  McuCommand c = Mcu4Command(92, "MCU4DisplayTouchscreen", request, 4);
  c.decode = [&result](const McuReply& r) { result = r.Byte(3); };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4ReadEventsFromTheFlash(const QString& tag, int port, int address, std::array<Mcu4Event, 4>& events,
                                bool& ok) {
  // 39 = 3 + 4 × 9. Byte i of event k is at 3 + 9k + i, so event 2 starts at 21.
  McuCommand c = Mcu4Command(93, "MCU4ReadEventsFromTheFlash", {}, 39);
  c.decode = [&events](const McuReply& r) {
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 9; ++i) events[k][i] = r.Byte(3 + 9 * k + i);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4ReadSetSlaveInputCounter(const QString& tag, int port, int address, std::uint8_t slave, std::uint8_t p1,
                                  std::uint8_t p2, std::uint16_t value, std::uint8_t& B4, std::uint8_t& B6,
                                  std::uint32_t& L7, bool& ok) {
  QByteArray request = Mcu4Bytes({slave, p1, p2});
  AppendMcuWord(request, value);
  McuCommand c = Mcu4Command(94, "MCU4ReadSetSlaveInputCounter", request, 11);
  // The reply must name the same slave at byte 3, or the command does not count as done. Byte 5 of
  // the reply is not decoded.
  c.echoesOk = [slave](const McuReply& r) { return r.Byte(3) == slave; };
  c.decode = [&](const McuReply& r) {
    B4 = r.Byte(4);
    B6 = r.Byte(6);
    L7 = r.Long(7);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4SetSlaveRemoteOutput(const QString& tag, int port, int address, std::uint8_t slave, std::uint8_t output,
                              std::uint16_t value, bool& ok) {
  QByteArray request = Mcu4Bytes({slave, output});
  AppendMcuWord(request, value);
  McuCommand c = Mcu4Command(95, "MCU4SetSlaveRemoteOutput", request, 5);
  // Both the slave and the output must come back at bytes 3 and 4. A reply for another output does
  // not pass.
  c.echoesOk = [slave, output](const McuReply& r) { return r.Byte(3) == slave && r.Byte(4) == output; };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4MultivoltageStatus(const QString& tag, int port, int address, std::uint8_t card,
                            const std::array<std::uint8_t, 9>& p, Mcu4MultivoltageStatus& status, bool& ok) {
  QByteArray request = Mcu4Bytes({card});
  for (std::uint8_t b : p) AppendMcuByte(request, b);
  // Request: the card byte and the nine bytes of p. The reply must repeat the card at byte 3, and
  // its fields run to byte 33.
  McuCommand c = Mcu4Command(96, "MCU4MultivoltageStatus", request, 34);
  c.echoesOk = [card](const McuReply& r) { return r.Byte(3) == card; };
  c.decode = [&status](const McuReply& r) {
    status.B4 = r.Byte(4);
    status.B5 = r.Byte(5);
    status.W6 = r.Word(6);
    status.W8 = r.Word(8);
    status.B10 = r.Byte(10);
    status.W11 = r.Word(11);
    status.W13 = r.Word(13);
    status.B15 = r.Byte(15);
    status.L16 = r.Long(16);
    status.L20 = r.Long(20);
    status.L24 = r.Long(24);
    status.L28 = r.Long(28);
    status.B32 = r.Byte(32);
    status.B33 = r.Byte(33);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4Status(const QString& tag, int port, int address, std::uint8_t b, bool& ok) {
  // The two zero bytes fill the request to three bytes. The 7-byte reply is checked but not
  // decoded.
  RunMcuCommand(tag, port, address, Mcu4Command(97, "MCU4Status", Mcu4Bytes({b, 0, 0}), 7), ok);
}

void MCU4SetDateTimeVOut(const QString& tag, int port, int address, std::uint8_t selector, std::uint8_t& mode,
                         std::uint8_t& B13, std::uint8_t& B12, QDateTime& dateTime, std::uint16_t& outputValue,
                         std::uint16_t& W14, std::uint16_t& W16, std::uint16_t& W18, std::uint16_t& W20, bool& ok) {
  // mode, dateTime and outputValue go out in the request and come back from the reply, so the
  // caller's values are replaced on success.
  QByteArray request = Mcu4Bytes({selector, mode});
  AppendMcuDateTime(request, dateTime);
  AppendMcuWord(request, outputValue);
  McuCommand c = Mcu4Command(98, "MCU4SetDateTimeVOut", request, 22);
  // A card whose clock is no date and time has not answered the question.
  c.echoesOk = [](const McuReply& r) { return McuDateTimeAt(r, 4).isValid(); };
  c.decode = [&](const McuReply& r) {
    mode = r.Byte(3);
    dateTime = McuDateTimeAt(r, 4);
    outputValue = r.Word(10);
    B12 = r.Byte(12);
    // B12 and B13 are taken from positions 12 and 13, although the parameter list names B13 first.
    B13 = r.Byte(13);
    W14 = r.Word(14);
    W16 = r.Word(16);
    W18 = r.Word(18);
    W20 = r.Word(20);
  };
  // When the run ends in EchoWrong, which the clock check above can cause, dateTime is set to the
  // current time instead of keeping the requested value.
  if (RunMcuCommand(tag, port, address, c, ok) == McuCommandResult::EchoWrong) dateTime = zov::Now();
}

void MCU4ReadTimeCal(const QString& tag, int port, int address, std::uint8_t& selector, std::uint16_t& W4,
                     std::uint16_t& W6, std::uint16_t& W8, std::uint16_t& W10, bool& ok) {
  // The selector is sent and then overwritten with the selector the card echoes at byte 3.
  McuCommand c = Mcu4Command(99, "MCU4ReadTimeCal", Mcu4Bytes({selector}), 12);
  c.decode = [&](const McuReply& r) {
    selector = r.Byte(3);
    W4 = r.Word(4);
    W6 = r.Word(6);
    W8 = r.Word(8);
    W10 = r.Word(10);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4SetOutputs(const QString& tag, int port, int address, const std::array<std::uint8_t, 6>& outputs,
                    std::uint16_t value, std::uint8_t& result) {
  QByteArray request;
  for (std::uint8_t b : outputs) AppendMcuByte(request, b);
  AppendMcuWord(request, value);
  // The outcome of the run is not passed back. Only result, read from reply byte 3, reaches the
  // caller.
  McuCommand c = Mcu4Command(100, "MCU4SetOutputs", request, 4);
  c.decode = [&result](const McuReply& r) { result = r.Byte(3); };
  bool ok = false;
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4KjorPumpe(const QString& tag, int port, int address, const std::array<std::uint8_t, 4>& p,
                   std::uint16_t amount1, std::uint16_t amount2, std::uint8_t& result, bool& ok) {
  QByteArray request;
  for (std::uint8_t b : p) AppendMcuByte(request, b);
  // Request: four bytes of p, then amount1 and amount2 as words.
  AppendMcuWord(request, amount1);
  AppendMcuWord(request, amount2);
  McuCommand c = Mcu4Command(101, "MCU4KjorPumpe", request, 4);
  c.decode = [&result](const McuReply& r) { result = r.Byte(3); };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4LesCounters(const QString& tag, int port, int address, std::uint8_t& selector, std::uint32_t& L4,
                     std::uint32_t& L8, bool& ok) {
  // The selector is sent and then overwritten with the echo at byte 3. The two longs fill 4..7 and
  // 8..11 of the 12-byte reply.
  McuCommand c = Mcu4Command(102, "MCU4LesCounters", Mcu4Bytes({selector}), 12);
  c.decode = [&](const McuReply& r) {
    selector = r.Byte(3);
    L4 = r.Long(4);
    L8 = r.Long(8);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4FactoryCalibration(const QString& tag, int port, int address, std::uint8_t c1, std::uint8_t c2,
                            std::uint8_t c3, std::uint8_t& result, bool& ok) {
  McuCommand c = Mcu4Command(103, "MCU4FactoryCalibration", Mcu4Bytes({c1, c2, c3}), 4);
  c.decode = [&result](const McuReply& r) { result = r.Byte(3); };
  RunMcuCommand(tag, port, address, c, ok);
}

void MCU4MVCIOLogg(const QString& tag, int port, int address, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& B5,
                   std::uint8_t& B10, std::uint32_t& L6, bool& ok) {
  // b1 and b2 go out and come back from bytes 3 and 4. L6 spans 6..9 and B10 is the last data
  // byte.
  McuCommand c = Mcu4Command(104, "MCU4MVCIOLogg", Mcu4Bytes({b1, b2}), 11);
  c.decode = [&](const McuReply& r) {
    b1 = r.Byte(3);
    b2 = r.Byte(4);
    B5 = r.Byte(5);
    L6 = r.Long(6);
    B10 = r.Byte(10);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void SystemStatusExtra(const QString& tag, int port, int address, std::uint8_t selector,
                       const std::array<std::uint32_t, 4>& q, Mcu4SystemStatusExtra& status, bool& ok) {
  QByteArray request = Mcu4Bytes({selector});
  // Request: the selector byte and the four 32-bit values, 17 data bytes.
  for (std::uint32_t value : q) AppendMcuLong(request, value);
  McuCommand c = Mcu4Command(105, "SystemStatusExtra", request, 45);
  c.decode = [&status](const McuReply& r) {
    status.B3 = r.Byte(3);
    status.B4 = r.Byte(4);
    status.L5 = r.Long(5);
    status.W9 = r.Word(9);
    status.W11 = r.Word(11);
    status.W13 = r.Word(13);
    status.W15 = r.Word(15);
    // B17 is the same reply byte that begins L17.
    status.B17 = r.Byte(17);
    status.L17 = r.Long(17);
    status.L21 = r.Long(21);
    status.L25 = r.Long(25);
    status.L29 = r.Long(29);
    status.L33 = r.Long(33);
    status.L37 = r.Long(37);
    // T41 is three bytes, 41..43, read big-endian.
    status.T41 = DecodeBigEndian(r.Payload(), 41, 3);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void PumpControlCounters(const QString& tag, int port, int address, std::uint8_t c1, std::uint8_t c2,
                         std::uint8_t& B3, std::uint8_t& B4, std::uint32_t& L5, bool& ok) {
  McuCommand c = Mcu4Command(106, "PumpControlCounters", Mcu4Bytes({c1, c2}), 9);
  c.decode = [&](const McuReply& r) {
    B3 = r.Byte(3);
    B4 = r.Byte(4);
    L5 = r.Long(5);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void A1InBuffer(const QString& tag, int port, int address, std::array<std::uint16_t, 8>& values,
                std::array<Mcu4A1Record, 8>& records, bool& ok) {
  // Eight words at 3..18, then eight records of three words from 19. Word i of record k is at 19 +
  // 6k + 2i, so the last ends at 66, inside the 67-byte reply.
  McuCommand c = Mcu4Command(107, "A1InBuffer", {}, 67);
  c.decode = [&](const McuReply& r) {
    for (int k = 0; k < 8; ++k) {
      values[k] = r.Word(3 + 2 * k);
      for (int i = 0; i < 3; ++i) records[k][i] = r.Word(19 + 6 * k + 2 * i);
    }
  };
  RunMcuCommand(tag, port, address, c, ok);
}

bool MCU4SetSlaveRemoteOutputRetry(const QString& tag, int address, std::uint8_t output, bool on) {
  // On sends 0xFFFF and off sends 0, always to slave 0 on MicroComPort.
  const std::uint16_t value = on ? 0xFFFF : 0;
  return TryOnMicroLine([&] {
    bool ok = false;
    MCU4SetSlaveRemoteOutput(tag, MicroComPort, address, 0, output, value, ok);
    return ok;
  });
}

bool MCU4SetDateTimeVOutRetry(const QString& tag, int address, std::uint8_t selector, std::uint8_t mode,
                              std::uint16_t& W14, std::uint16_t& W16, std::uint16_t& W18, std::uint16_t& W20) {
  // The time is taken once, so every try sends the same clock value. W14..W20 receive whatever the
  // tries write, and the result is true once any try succeeds.
  const QDateTime now = zov::Now();
  return TryOnMicroLine([&] {
    // Every try sends the same request; the card's clock, mode and B12/B13 stay here.
    std::uint8_t triedMode = mode, B13 = 0, B12 = 0;
    QDateTime dateTime = now;
    std::uint16_t outputValue = 0;
    bool ok = false;
    MCU4SetDateTimeVOut(tag, MicroComPort, address, selector, triedMode, B13, B12, dateTime, outputValue, W14, W16,
                        W18, W20, ok);
    return ok;
  });
}

bool MCU4MultivoltageStatusRetry(const QString& tag, int address, std::uint8_t card, std::uint8_t p1,
                                 std::uint8_t p2) {
  // p1 and p2 lead, and the other seven bytes are zero. The decoded status is dropped, so only
  // success or failure comes back.
  const std::array<std::uint8_t, 9> p = {p1, p2, 0, 0, 0, 0, 0, 0, 0};
  return TryOnMicroLine([&] {
    Mcu4MultivoltageStatus status;
    bool ok = false;
    MCU4MultivoltageStatus(tag, MicroComPort, address, card, p, status, ok);
    return ok;
  });
}

bool ReadMicroCardClock(const QString& tag, QDateTime& clock) {
  // The card address comes from the ZovMicro file under MCUCh, with kDefaultMicroCardAddress when
  // that entry gives none.
  const int address = ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("MCUCh"), kDefaultMicroCardAddress);
  std::uint8_t mode = 0, B13 = 0, B12 = 0;
  QDateTime dateTime = zov::Now();
  std::uint16_t outputValue = 0, W14 = 0, W16 = 0, W18 = 0, W20 = 0;
  bool ok = false;
  // A single try with selector 0 and mode 0 that sends the current time. Unlike the Retry
  // wrappers, it does not try again, and clock changes only when this try succeeds.
  MCU4SetDateTimeVOut(tag, MicroComPort, address, 0, mode, B13, B12, dateTime, outputValue, W14, W16, W18, W20, ok);
  if (ok) clock = dateTime;
  return ok;
}
