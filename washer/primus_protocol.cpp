/*
 * Talks to a device over a serial line with a framed ASCII protocol. A request is SOH, the address
 * as a hex byte, STX, the command, ETX, a hex byte-sum and CR. A reply begins with ACK, runs up to
 * CR, and is accepted only when both its sum and its address match. PrimusReadStatus is the entry
 * point: it holds the port's line lock through sending and reading, then, outside the lock, splits
 * the colon-separated hex fields of the reply into a PrimusStatus.
 */
#include "washer/primus_protocol.h"

#include <mutex>
#include <thread>

#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

namespace {

constexpr char kPrimusAck = 0x06;
constexpr char kPrimusSoh = 0x01;
constexpr char kPrimusStx = 0x02;
constexpr char kPrimusEtx = 0x03;
constexpr char kPrimusCr = 0x0D;

// Only the low 8 bits are encoded, so a sum of 0x1F3 is sent as F3.
QByteArray PrimusHexByte(int value) { return EncodeHexByte(static_cast<std::uint8_t>(value & 0xFF)); }

// Ends the trace line and releases the line lock on every way out of a poll.
class PrimusLineHold {
 public:
  // The lock is taken on construction. The destructor body ends the trace line before the member
  // lock_ is destroyed, so the trace ends while the line is still held.
  explicit PrimusLineHold(int port) : port_(port), lock_(ComLineStates[port].LineLock) {}
  ~PrimusLineHold() { EndTraceLine(port_); }
  PrimusLineHold(const PrimusLineHold&) = delete;
  PrimusLineHold& operator=(const PrimusLineHold&) = delete;

 private:
  int port_;
  std::lock_guard<zov::CountedMutex> lock_;
};

}  // namespace

// Each byte is added as an unsigned value, so bytes above 0x7F do not lower the sum.
int PrimusByteSum(const QByteArray& text) {
  int sum = 0;
  for (char c : text) sum += static_cast<std::uint8_t>(c);
  return sum;
}

// "A:B" gives the field "A" and leaves "B" in the list. Without a colon the whole rest becomes the
// field and the list is emptied.
void PrimusNextField(QByteArray& list, QByteArray& field) {
  const qsizetype colon = list.indexOf(':');
  if (colon < 0) {
    field = list;
    list.clear();
    return;
  }
  field = list.left(colon);
  list = list.mid(colon + 1);
}

std::int32_t PrimusHexField(QByteArray& list) {
  QByteArray field;
  PrimusNextField(list, field);
  // Empty fields, fields longer than eight digits and any non-hex character all give 0, so a bad
  // field reads the same as a zero.
  if (field.isEmpty() || field.size() > 8) return 0;
  std::uint32_t value = 0;
  for (char c : field) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return 0;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // "1F" gives 31, and "FFFFFFFF" gives -1 once cast to 32 bits signed.
  return static_cast<std::int32_t>(value);
}

QByteArray PrimusRequestFrame(int address, const QByteArray& command) {
  QByteArray frame;
  frame.append(kPrimusSoh);
  frame.append(PrimusHexByte(address));
  frame.append(kPrimusStx);
  frame.append(command);
  frame.append(kPrimusEtx);
  // The sum covers every byte from SOH through ETX, address included.
  frame.append(PrimusHexByte(PrimusByteSum(frame)));
  frame.append(kPrimusCr);
  return frame;
}

void PrimusSendCommand(int port, int address, const QByteArray& command, bool& ok) {
  ok = false;
  for (char c : PrimusRequestFrame(address, command)) {
    // Sending stops at the first byte that fails to write, leaving ok false.
    WriteComByte(port, static_cast<std::uint8_t>(c), ok);
    if (!ok) return;
  }
}

void PrimusReadReply(int port, int address, QByteArray& data, bool& ok) {
  ok = false;
  QByteArray text;
  bool lastRead = false;
  const ReplyDeadline deadline;
  for (;;) {
    std::uint8_t byte = 0;
    deadline.ReadByte(port, byte, lastRead);
    if (!lastRead) break;
    text.append(static_cast<char>(byte));
    if (byte == kPrimusCr) break;
    // A reply that reaches the byte limit without a CR counts as unread.
    if (text.size() >= kPrimusMaxReplyBytes) {
      lastRead = false;
      break;
    }
  }
  const qsizetype ack = text.indexOf(kPrimusAck);
  // Bytes before the first ACK are dropped; ack > 0 only when the ACK is not already first.
  if (ack > 0) text = text.mid(ack);
  if (!lastRead || text.size() < 8 || text[0] != kPrimusAck) return;

  // Stripping the ACK and the CR leaves SOH, two address characters, STX, the data, ETX and two
  // sum characters. The data therefore starts at offset 4 and is length - 7 bytes long, so a
  // 10-byte frame holds 3 data bytes. Data is set even when the check fails.
  const QByteArray frame = text.mid(1, text.size() - 2);
  const qsizetype length = frame.size();
  const bool sumOk = PrimusHexByte(PrimusByteSum(frame.left(length - 2))) == frame.right(2);
  const bool addressOk = frame.mid(1, 2) == PrimusHexByte(address);
  ok = sumOk && addressOk;
  data = frame.mid(4, std::max<qsizetype>(0, length - 7));
  if (ok) return;
  // What follows a garbled reply would be read as the start of the next one. The pause
  // counts against the reply's deadline: the drain only takes what time is left.
  zov::SleepMs(kPrimusDrainPauseMs);
  for (int drained = 0; drained < kPrimusMaxReplyBytes; ++drained) {
    std::uint8_t byte = 0;
    bool read = false;
    deadline.ReadByte(port, byte, read);
    if (!read) break;
  }
}

void PrimusReadStatus(int port, int address, PrimusStatus& status, bool& ok) {
  ok = false;
  // Port numbers that are not valid fail at once, before any lock is taken.
  if (!IsComPortNumber(port)) return;
  std::this_thread::yield();
  QByteArray data;
  {
    PrimusLineHold hold(port);
    PrimusSendCommand(port, address, QByteArrayLiteral("S3"), ok);
    if (!ok) return;
    PrimusReadReply(port, address, data, ok);
  }
  if (!ok) return;
  QByteArray skipped;
  PrimusNextField(data, skipped);
  // Fields are taken in a fixed order and cut to 8 bits, except RestTimeSec. A field missing from
  // a short reply reads as 0.
  status.Prg = static_cast<std::uint8_t>(PrimusHexField(data));
  status.BlockNo = static_cast<std::uint8_t>(PrimusHexField(data));
  status.RestTimeSec = PrimusHexField(data);
  status.Weight = static_cast<std::uint8_t>(PrimusHexField(data));
  status.ReqTemp = static_cast<std::uint8_t>(PrimusHexField(data));
  status.ActTemp = static_cast<std::uint8_t>(PrimusHexField(data));
  status.ActiveSoapOutputs = static_cast<std::uint8_t>(PrimusHexField(data));
  status.Stop = static_cast<std::uint8_t>(PrimusHexField(data));
  status.StepType = static_cast<std::uint8_t>(PrimusHexField(data));
  status.ActiveWash = static_cast<std::uint8_t>(PrimusHexField(data));
  status.ActiveDrain = static_cast<std::uint8_t>(PrimusHexField(data));
}
