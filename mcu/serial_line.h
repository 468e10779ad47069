#pragma once
// The line layer over the serial ports: one lock per line so that request and reply of
// one exchange never interleave with another thread's traffic, the MCU frame last sent
// (kept for a resend), and a daily trace of every byte, time-out and caller's note while
// tracing is due. Callers block; the layer has no thread of its own.
//
// Trace file: ErrorDir + yyyymmdd (day of opening) + "Com" + port + ".Log". Marks: "@" a
// byte sent, "#" a byte received, "![...]" a note; bytes that could be mistaken for a
// mark are written as their decimal value in brackets, so a trace splits back into bytes.
// Tracing runs while now is not later than ComTraceUntil (global settings); a trace file
// that cannot be opened sets it to now, which stops further attempts.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "mcu/serial_port.h"
#include "platform/counted_mutex.h"

// The line-state record of one serial line.
struct ComLineState {
  // Serialises all traffic on the line. It lives as long as the program, so a thread
  // still waiting for it when the line closes cannot meet a freed lock; LineOpen stands
  // for the lock being present.
  zov::CountedMutex LineLock;
  std::atomic<bool> LineOpen{false};
  // The last MCU frame sent on the line (written under LineLock).
  std::uint8_t KeptAddress = 0;
  std::uint8_t KeptCommand = 0;
  QByteArray KeptData;
  // Milliseconds callers have waited for LineLock since the line opened.
  std::atomic<std::int64_t> LockWaitMs{0};
  // Tick when the current transaction got LineLock (written under LineLock).
  std::int64_t TransactionStartTick = 0;
  // The trace file while TraceOpen; written only by the holder of LineLock.
  int Trace = -1;
  std::atomic<bool> TraceOpen{false};
};

extern ComLineState ComLineStates[kLastComPort + 1];  // index 1..10

// True when the line was opened and not closed since.
bool ComLineOpen(int port);

void OpenComPort(int port, bool& ok);
void CloseComPort(int port);
void ClearComLineStates();

// Traced bytes; the caller holds the line lock.
void ReadComByte(int port, std::uint8_t& value, bool& ok);
void WriteComByte(int port, std::uint8_t value, bool& ok);

// The longest a device may take over one reply where its exchange names no other bound.
inline constexpr std::int64_t kReplyDeadlineMs = 2000;

// A bound in time on reading one reply, on the clock seam's ticks. The byte time-out alone
// does not end a read: a device or a noisy line that sends a byte now and then without
// ever completing its reply would hold the line, and every exchange waiting for it, for
// as long as it pleases. A read begins only while a whole byte time-out is left, so the
// reply is given up by the deadline whatever arrives.
class ReplyDeadline {
 public:
  explicit ReplyDeadline(std::int64_t ms = kReplyDeadlineMs);
  bool Passed() const;
  // ReadComByte while time is left; after that a time-out, traced as one.
  void ReadByte(int port, std::uint8_t& value, bool& ok) const;

 private:
  std::int64_t lastReadStart_;
};

QString FormatTraceChar(std::uint8_t value);
void StartComTrace(int port);
void WriteTraceNote(int port, bool withTime, const QString& text);
void WriteTraceNoteLocked(int port, const QString& text, bool endLine);
void EndTraceLine(int port);

// Modem lines; no lock.
void SetComRts(int port, bool on);
void SetComDtr(int port, bool on);
bool GetComCtsDsr(int port, bool cts);

// Terminal exchanges; they take the line lock themselves.
void WriteComString(int port, const QString& note, const QByteArray& data, bool& ok, bool endLine);
// Writes data (with the RS-485 turn-around when rs485), waits waitMs and reads up to the
// one-character terminator, which is not stored. With an empty terminator it reads until
// the line is silent for one byte time-out and succeeds when anything came. 255 bytes
// read without the terminator (or without silence), or no end by kReplyDeadlineMs after
// the wait, fail with the partial reply.
void WriteReadComString(int port, int waitMs, bool rs485, const QString& note, const QByteArray& terminator,
                        const QByteArray& data, QByteArray& reply, bool& ok);

// RS-485 exchange; the caller holds the line lock. The reply ends with its first byte of
// 0xC0 or above, which is kept; a time-out before it, 255 bytes without it, or no end by
// kReplyDeadlineMs after the wait, fails with the partial reply.
void WriteReadRs485(int port, int waitMs, const QByteArray& data, bool& ok, QByteArray& reply);
