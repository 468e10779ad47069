#pragma once
// The text protocol of the Primus washer controllers on the washer-controller line.
// Request: SOH, address as two upper-case hex digits, STX, command, ETX, two hex digits
// of the byte sum SOH..ETX, CR. Reply: ACK, then the same frame with the data text.
// No thread, no state: every call runs in the calling washer thread.
#include <QByteArray>
#include <QString>

#include <cstdint>

// The answer to "S3" after its first, skipped field.
struct PrimusStatus {
  std::uint8_t Prg = 0;
  std::uint8_t BlockNo = 0;
  std::int32_t RestTimeSec = 0;  // the whole value, not cut to a byte
  std::uint8_t Weight = 0;
  std::uint8_t ReqTemp = 0;
  std::uint8_t ActTemp = 0;
  std::uint8_t ActiveSoapOutputs = 0;
  std::uint8_t Stop = 0;
  std::uint8_t StepType = 0;
  std::uint8_t ActiveWash = 0;
  std::uint8_t ActiveDrain = 0;
};

// A chattering line must not hold the line lock and the washer thread for ever: a reply
// gives up after this many bytes without CR, a drain after this many bytes, and both
// together end by kReplyDeadlineMs (serial_line.h) after the request, however slowly the
// bytes come.
inline constexpr int kPrimusMaxReplyBytes = 255;
// The pause before a reply that failed its checks is drained from the line.
inline constexpr int kPrimusDrainPauseMs = 500;

int PrimusByteSum(const QByteArray& text);
// The text before the first ':' into `field`, the rest after it back into `list`; without
// a ':' the whole text and an empty rest.
void PrimusNextField(QByteArray& list, QByteArray& field);
// The next field read as hexadecimal; 0 when empty or malformed.
std::int32_t PrimusHexField(QByteArray& list);

// The request frame for `command` to `address`.
QByteArray PrimusRequestFrame(int address, const QByteArray& command);

// Writes the request byte by byte; stops at the first byte that cannot be written.
// The caller holds the line lock.
void PrimusSendCommand(int port, int address, const QByteArray& command, bool& ok);
// Reads and checks one reply; `data` is the text between STX and ETX (left as it was when
// no usable frame came). The caller holds the line lock; a reply not complete within
// kReplyDeadlineMs fails.
void PrimusReadReply(int port, int address, QByteArray& data, bool& ok);
// One status poll under the line lock; `status` is assigned only when ok.
void PrimusReadStatus(int port, int address, PrimusStatus& status, bool& ok);
