/*
 * Builds Girbau request frames, writes them byte by byte to the serial line under the port's line
 * lock, and reads the reply with a small state machine that checks the echoed address, command and
 * checksum. GirbauReadStatus and GirbauReadDosing wrap GirbauExchange for commands 10 and 102 and
 * unpack the reply at fixed offsets. A trace line per byte read goes to a weekly file only while
 * the washer's trace flag is set.
 */
#include "washer/girbau_protocol.h"

#include <mutex>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

namespace {

constexpr std::uint8_t kGirbauStx = 0x02;

// The range check keeps the address a valid index into WasherDmisKiloLog.
bool GirbauTraceOn(std::uint8_t address) { return address >= 1 && address <= kMaxWashers && WasherDmisKiloLog[address]; }

QString GirbauTraceFile() {
  return ErrorDir + QStringLiteral("GirBau_") + QString::number(DecodeWeek(zov::Now().date()).week) +
         QStringLiteral(".Txt");
}

// Reads the byte unsigned, so values above 127 are not sign-extended.
std::uint8_t GirbauAt(const QByteArray& bytes, qsizetype k) { return static_cast<std::uint8_t>(bytes[k]); }

std::uint16_t GirbauWordAt(const QByteArray& bytes, qsizetype k) {
  // High byte first: bytes 0x01, 0x2C give 300.
  return static_cast<std::uint16_t>(GirbauAt(bytes, k) << 8 | GirbauAt(bytes, k + 1));
}

}  // namespace

std::uint8_t GirbauChecksum(const QByteArray& bytes) {
  const std::uint8_t x = ComputeXorCheck(bytes);
  // A checksum equal to STX is sent as 3, so the last byte never looks like a frame start.
  return x == kGirbauStx ? 3 : x;
}

QByteArray GirbauRequestFrame(std::uint8_t address, std::uint8_t command, const QByteArray& data) {
  QByteArray frame;
  frame.append(static_cast<char>(kGirbauStx));
  // N counts only the data bytes, not the header or the checksum.
  frame.append(static_cast<char>(data.size()));
  frame.append(static_cast<char>(address));
  frame.append(static_cast<char>(command));
  frame.append('\0');
  frame.append(data);
  // The checksum covers every byte appended so far, header included.
  frame.append(static_cast<char>(GirbauChecksum(frame)));
  return frame;
}

void GirbauExchange(int port, std::uint8_t address, std::uint8_t command, const QByteArray& data,
                    QByteArray& reply, bool& ok) {
  // Cleared first, so each early return reports a failed exchange with an empty reply.
  ok = false;
  reply.clear();
  if (!IsComPortNumber(port)) return;
  const bool trace = GirbauTraceOn(address);
  const QString traceFile = trace ? GirbauTraceFile() : QString();
  // Taken before the first trace line too: the washers on the line share the trace file.
  std::lock_guard<zov::CountedMutex> line(ComLineStates[port].LineLock);
  if (trace) AppendTextLine(traceFile, QStringLiteral("Ny kommando: ") + QString::number(command));
  for (char c : GirbauRequestFrame(address, command, data)) {
    WriteComByte(port, static_cast<std::uint8_t>(c), ok);
    // A failed write ends the exchange at once; no reply is read.
    if (!ok) {
      EndTraceLine(port);
      return;
    }
  }
  // States: 0 waits for STX, 1 has STX, 2 has N, 3 has the right address, 4 has the right command,
  // 5 has a matching checksum. Bytes before STX are dropped; a wrong echo leaves the state where
  // it is, so the exchange runs out of reads or time and fails.
  int state = 0;
  qsizetype n = 0;
  std::uint8_t byte = 0;
  const ReplyDeadline deadline;
  for (int reads = 0; reads < kGirbauMaxReads; ++reads) {
    std::uint8_t got = 0;
    bool read = false;
    deadline.ReadByte(port, got, read);
    if (read) {
      byte = got;
      const qsizetype position = reply.size();
      if (state == 0 && position == 0 && byte == kGirbauStx) {
        state = 1;
      } else if (state == 1 && position == 1) {
        n = byte;
        state = 2;
      } else if (state == 2 && position == 2 && byte == address) {
        state = 3;
      } else if (state == 3 && position == 3 && byte == command) {
        state = 4;
      } else if (state == 4 && position == n + 5 && byte == GirbauChecksum(reply)) {
        state = 5;
      }
      if (state > 0) reply.append(static_cast<char>(byte));
    }
    if (trace)
      AppendTextLine(traceFile, DateTimeText(zov::Now()) + QLatin1Char(';') + QString::number(byte) +
                                    QLatin1Char(';') + QString::number(state) + QLatin1Char(';') +
                                    BoolToText(read));
    // Each missing byte ends the loop; the trace still logs the last byte read with False.
    if (!read || state == 5) break;
  }
  ok = state == 5;
  EndTraceLine(port);
}

void GirbauReadStatus(int port, std::uint8_t address, GirbauStatus& status, bool& ok) {
  QByteArray reply;
  GirbauExchange(port, address, kGirbauStatusCommand, QByteArray(12, 'c'), reply, ok);
  // 18 bytes are 12 data bytes and the six framing bytes.
  if (ok && reply.size() != 18) ok = false;
  if (!ok) return;
  // Offset 4 is the reply's answer byte; the two words are high byte first.
  status.StatusByte1 = GirbauAt(reply, 4);
  status.StatusByte2 = GirbauAt(reply, 5);
  status.StatusByte3 = GirbauAt(reply, 6);
  status.StatusByte4 = GirbauAt(reply, 7);
  status.StatusWord1 = GirbauWordAt(reply, 8);
  status.StatusByte5 = GirbauAt(reply, 10);
  status.StatusByte6 = GirbauAt(reply, 11);
  status.StatusWord2 = GirbauWordAt(reply, 12);
  status.StatusByte7 = GirbauAt(reply, 14);
  status.StatusByte8 = GirbauAt(reply, 15);
  status.StatusByte9 = GirbauAt(reply, 16);
}

void GirbauReadDosing(int port, std::uint8_t address, std::uint8_t data1, std::uint8_t data2,
                      GirbauDosingBlock& block, GirbauErrorFlags& errors, bool& ok) {
  errors.fill(false);
  QByteArray data;
  data.append(static_cast<char>(data1));
  data.append(static_cast<char>(data2));
  QByteArray reply;
  bool exchanged = false;
  GirbauExchange(port, address, kGirbauDosingCommand, data, reply, exchanged);
  // 24 bytes are 18 data bytes and the six framing bytes.
  ok = exchanged && reply.size() == 24;
  if (ok) {
    for (int k = 0; k < 18; ++k) block[static_cast<size_t>(k)] = GirbauAt(reply, 5 + k);
    return;
  }
  // An error answer has two code bytes at 5 and 6; any other pair sets no flag, and ok stays false
  // in every case.
  if (!exchanged || reply.size() != 8) return;
  const std::uint8_t code1 = GirbauAt(reply, 5);
  const std::uint8_t code2 = GirbauAt(reply, 6);
  if (code1 == 0 && code2 == 0)
    errors[1] = true;
  else if (code1 == 0 && code2 == 1)
    errors[2] = true;
  else if (code1 == 1 && code2 == 0)
    errors[3] = true;
}
