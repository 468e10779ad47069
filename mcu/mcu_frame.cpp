/*
 * Builds, sends and reads the hex-text frames of the card protocol, and keeps a per-address flag
 * of whether the last reply was good. SendMcuFrame stores every frame it sends as the line's kept
 * address, command and data. ReadMcuReply reads through ReceiveMcuFrame and uses those kept values
 * to choose between one repeat request and one resend of the request. It then drains the line
 * after a broken read and books the outcome in McuAnswered. The decoders read fields out of a
 * received payload by 1-based position.
 */
#include "mcu/mcu_frame.h"

#include "core/text_conversions.h"
#include "mcu/serial_line.h"

#include <algorithm>

std::atomic<bool> McuAnswered[kAnsweredFlagCount];

void ResetMcuAnswered() {
  // Addresses 1..39 start as answering; address 0 and addresses 40..79 start as not answering.
  for (int address = 0; address < kAnsweredFlagCount; ++address) McuAnswered[address] = address >= 1 && address <= 39;
}

namespace {

// Runs ResetMcuAnswered during static initialisation, so the flags hold their start values before
// any exchange.
[[maybe_unused]] const bool gAnsweredFlagsSet = (ResetMcuAnswered(), true);

// The counters are decremented before the loop test, so 50 allows 49 useful reads for STX and 255
// allows 254 body bytes.
constexpr int kStxSearchReads = 50;
constexpr int kBodyReads = 255;
constexpr int kDrainReads = 50;

// Accepts hex digits in either case; any other character gives -1, which ReceiveMcuFrame treats as
// a hex error.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Position 1 is the first payload byte; 0 and positions past the end give 0, so a short reply
// decodes as zeros.
std::uint8_t PayloadByte(const QByteArray& payload, int position) {
  return position >= 1 && position <= payload.size() ? static_cast<std::uint8_t>(payload[position - 1]) : 0;
}

// The XOR is taken over the whole payload with the check byte included, so a good payload gives 0.
bool CheckedPayload(const QByteArray& payload) { return ComputeXorCheck(payload) == 0; }

}  // namespace

char EncodeHexDigit(int nibble) { return HexDigit(nibble).toLatin1(); }

// Example: 0x3A gives the digits for 3 and for 10.
QByteArray EncodeHexByte(std::uint8_t value) {
  QByteArray text(2, '0');
  text[0] = EncodeHexDigit(value >> 4);
  text[1] = EncodeHexDigit(value & 0x0F);
  return text;
}

std::uint8_t ComputeXorCheck(const QByteArray& bytes) {
  std::uint8_t check = 0;
  for (char b : bytes) check ^= static_cast<std::uint8_t>(b);
  return check;
}

// Example: address 5, command 1 and no data give the payload 05 01 04, since 5 XOR 1 = 4, sent as
// STX, "050104", ETX. The kept fields are set before the first write, so even a failed send
// becomes the kept frame.
void SendMcuFrame(int port, std::uint8_t address, std::uint8_t command, bool& ok, const QByteArray& data) {
  ok = false;
  if (!IsComPortNumber(port) || data.size() > kMaxMcuDataBytes) return;
  ComLineState& line = ComLineStates[port];
  line.KeptAddress = address;
  line.KeptCommand = command;
  line.KeptData = data;

  QByteArray payload;
  payload.append(static_cast<char>(address));
  payload.append(static_cast<char>(command));
  payload.append(data);
  payload.append(static_cast<char>(ComputeXorCheck(payload)));
  QByteArray text(1, static_cast<char>(kStx));
  for (char b : payload) text.append(EncodeHexByte(static_cast<std::uint8_t>(b)));
  text.append(static_cast<char>(kEtx));

  ok = true;
  // Stops at the first failed byte, leaving ok false.
  for (qsizetype i = 0; i < text.size() && ok; ++i) WriteComByte(port, static_cast<std::uint8_t>(text[i]), ok);
}

void ReceiveMcuFrame(int port, std::uint8_t, QByteArray& payload, bool& ok, bool& hexOk, bool& stxSearchExhausted,
                     bool& anyByte) {
  payload.clear();
  anyByte = false;
  hexOk = true;

  // Cards on some lines set bit 7 of the framing bytes.
  std::uint8_t value = 0;
  int counter = kStxSearchReads;
  do {
    bool read = false;
    ReadComByte(port, value, read);
    if (read && (value == 0x82 || value == 0x83)) value = kStx;
    anyByte = anyByte || read;
    --counter;
    // The loop stops on a read time-out or when the budget is used up; stxSearchExhausted below
    // tells the second case apart.
    ok = read && counter > 0;
  } while (ok && value != kStx);
  stxSearchExhausted = counter == 0;

  QByteArray text;
  if (ok) {
    counter = kBodyReads;
    do {
      bool read = false;
      ReadComByte(port, value, read);
      if (read && value >= 0x80) value -= 0x80;
      // Bit 7 is cleared first, so 0x83 also ends the body; the ETX itself is not kept.
      if (read && value != kEtx) text.append(static_cast<char>(value));
      --counter;
      ok = read && counter > 0;
    } while (ok && value != kEtx);
  }

  // Decodes whatever text arrived, even after a failed read. Pairs become bytes, and an odd last
  // digit becomes a byte of its own value, so "1A3" gives 0x1A and 0x03. A bad digit stops
  // decoding with hexOk false, keeping the bytes decoded so far.
  for (qsizetype i = 0; hexOk && i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = i + 1 < text.size() ? HexValue(text[i + 1]) : 0;
    const bool single = i + 1 >= text.size();
    if (high < 0 || low < 0) {
      hexOk = false;
      break;
    }
    payload.append(static_cast<char>(single ? high : high * 16 + low));
  }
}

void DrainMcuLine(int port) {
  for (int i = 0; i < kDrainReads; ++i) {
    std::uint8_t value;
    bool read = false;
    ReadComByte(port, value, read);
    if (!read) break;
  }
}

void ReadMcuReply(int port, std::uint8_t address, QByteArray& payload, bool& ok) {
  ok = false;
  if (!IsComPortNumber(port)) return;
  const ComLineState& line = ComLineStates[port];
  bool received, hexOk, exhausted, anyByte;
  ReceiveMcuFrame(port, address, payload, received, hexOk, exhausted, anyByte);

  // Garbled: ask the card for its reply once more.
  if (anyByte && (!hexOk || payload.isEmpty() || !CheckedPayload(payload)) && line.KeptCommand != kRepeatCommand) {
    bool sent;
    SendMcuFrame(port, address, kRepeatCommand, sent);
    if (sent) ReceiveMcuFrame(port, address, payload, received, hexOk, exhausted, anyByte);
  }
  // Silent, or the card asks for the request again: send it once more. A repeat request
  // sent above is the kept frame now, so one exchange never sends both.
  const bool cardAsksAgain = received && hexOk && payload.size() >= 2 && CheckedPayload(payload) &&
                             PayloadByte(payload, 2) == kRepeatCommand;
  if ((!anyByte || cardAsksAgain) && line.KeptCommand != kRepeatCommand) {
    bool sent;
    SendMcuFrame(port, line.KeptAddress, line.KeptCommand, sent, QByteArray(line.KeptData));
    if (sent) ReceiveMcuFrame(port, address, payload, received, hexOk, exhausted, anyByte);
  }
  // The drain runs whenever no frame was received, except when the STX search used up its reads.
  if (!received && !exhausted) DrainMcuLine(port);

  ok = received && hexOk && CheckedPayload(payload);
  // The flag of an address of 80 or above is left untouched.
  if (address < kAnsweredFlagCount) McuAnswered[address] = ok;
}

// Example: bytes 0x01 and 0x02 at positions 3 and 4 give 0x0102 = 258 here, and 0x0201 = 513 in
// DecodeLittleEndian.
std::uint32_t DecodeBigEndian(const QByteArray& payload, int from, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | PayloadByte(payload, from + i);
  return value;
}

std::uint32_t DecodeLittleEndian(const QByteArray& payload, int from, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | PayloadByte(payload, from + i);
  return value;
}

// Example: hi 0x12 and lo 0x34 give (2 * 256 + 52) / 10 = 56.4, negated to -56.4 because hi >= 16.
double DecodeMcu3Value(std::uint8_t hi, std::uint8_t lo) {
  const double value = ((hi & 0x0F) * 256 + lo) / 10.0;
  return hi >= 16 ? -value : value;
}

QString ReverseString(const QString& text) {
  QString reversed = text;
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}
