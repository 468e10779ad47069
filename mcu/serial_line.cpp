#include "mcu/serial_line.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "platform/clock.h"
#include "platform/file_paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ComLineState ComLineStates[kLastComPort + 1];

namespace {

// The RS-485 driver needs this long after the last byte before RTS may drop.
constexpr int kRs485TurnAroundMs = 33;
// The longest reply read by the RS-485 and terminal exchanges: a telegram or a terminal
// answer is a handful of bytes, and a device that keeps sending without its end byte
// must not hold the line for ever.
constexpr qsizetype kMaxReplyBytes = 255;

const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "TAB", "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "XON", "DC2", "XOFF", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Asked at the end of every exchange: compared as instants, without the time zone.
bool TraceDue() { return zov::NowEpochMs() <= ComTraceUntil.EpochMs(); }

QString TraceFileName(int port) {
  return zov::ResolvePath(ErrorDir + zov::Now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("Com") +
                          QString::number(port) + QStringLiteral(".Log"));
}

// Each mark goes to the file in one write, so the trace is complete up to the last byte
// when the program stops abruptly.
bool TraceWrite(ComLineState& line, const QByteArray& text) {
  if (line.Trace < 0) return false;
  qsizetype done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(line.Trace, text.constData() + done, static_cast<size_t>(text.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool OpenTraceFile(int port, const char* mark) {
  ComLineState& line = ComLineStates[port];
  const QByteArray name = TraceFileName(port).toLocal8Bit();
  line.Trace = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (line.Trace >= 0 && TraceWrite(line, QByteArray(mark) + "\r\n")) return true;
  if (line.Trace >= 0) ::close(line.Trace);
  line.Trace = -1;
  return false;
}

void CloseTraceFile(ComLineState& line) {
  if (line.Trace >= 0) ::close(line.Trace);
  line.Trace = -1;
  line.TraceOpen = false;
}

QByteArray NoteMark(const QString& text) { return "![" + text.toUtf8() + "]"; }

void WriteBytes(int port, const QByteArray& data, bool& ok) {
  ok = true;
  for (qsizetype i = 0; i < data.size() && ok; ++i) WriteComByte(port, static_cast<std::uint8_t>(data[i]), ok);
}

}  // namespace

bool ComLineOpen(int port) { return IsComPortNumber(port) && ComLineStates[port].LineOpen.load(); }

void ClearComLineStates() {
  for (int port = kFirstComPort; port <= kLastComPort; ++port) ComLineStates[port].LineOpen = false;
}

void OpenComPort(int port, bool& ok) {
  ok = false;
  if (!IsComPortNumber(port)) return;
  ComLineState& line = ComLineStates[port];
  line.KeptAddress = 0;
  line.KeptCommand = 0;
  line.KeptData.clear();
  line.LockWaitMs = 0;
  OpenWinCom(port, ok);
  line.LineOpen = ok;
  CloseTraceFile(line);
  if (ok && TraceDue()) StartComTrace(port);
}

void CloseComPort(int port) {
  if (!IsComPortNumber(port)) return;
  ComLineState& line = ComLineStates[port];
  bool closed;
  {
    // An exchange still running finishes first; later users find the line closed.
    std::lock_guard<zov::CountedMutex> guard(line.LineLock);
    closed = CloseWinComDevice(port);
    line.LineOpen = false;
    if (line.TraceOpen) {
      TraceWrite(line, "![STOP]\r\n");
      CloseTraceFile(line);
    }
  }
  // The box waits for the operator: not with the line locked, which a timer of the main
  // thread or another thread may want meanwhile.
  if (!closed) ShowCloseWinComFailure(port);
}

void ReadComByte(int port, std::uint8_t& value, bool& ok) {
  ReadWinComByte(port, value, ok);
  ComLineState& line = ComLineStates[port];
  if (!line.TraceOpen) return;
  if (ok)
    TraceWrite(line, "#" + FormatTraceChar(value).toLatin1());
  else
    TraceWrite(line, "![TimeOut]");
}

// Taken with the byte time-out in force, so a shortened one keeps the same rule: the last
// read starts while a whole byte time-out is left.
ReplyDeadline::ReplyDeadline(std::int64_t ms) : lastReadStart_(zov::TickMs() + ms - ComByteTimeOutMs()) {}

bool ReplyDeadline::Passed() const { return zov::TickMs() > lastReadStart_; }

void ReplyDeadline::ReadByte(int port, std::uint8_t& value, bool& ok) const {
  if (!Passed()) {
    ReadComByte(port, value, ok);
    return;
  }
  ok = false;
  ComLineState& line = ComLineStates[port];
  if (line.TraceOpen) TraceWrite(line, "![TimeOut]");
}

void WriteComByte(int port, std::uint8_t value, bool& ok) {
  WriteWinComByte(port, value, ok);
  ComLineState& line = ComLineStates[port];
  if (ok && line.TraceOpen) TraceWrite(line, "@" + FormatTraceChar(value).toLatin1());
}

QString FormatTraceChar(std::uint8_t value) {
  if (value < 32) return QStringLiteral("[%1]").arg(QLatin1String(kControlNames[value]));
  if (value == 32) return QStringLiteral("[SPACE]");
  if (value >= 127 || value == '!' || value == '#' || value == '@' || value == '[' || value == ']')
    return QStringLiteral("[%1]").arg(value);
  return QString(QLatin1Char(static_cast<char>(value)));
}

void StartComTrace(int port) {
  if (!IsComPortNumber(port)) return;
  ComLineStates[port].TraceOpen = OpenTraceFile(port, "![START]");
}

void WriteTraceNote(int port, bool withTime, const QString& text) {
  if (!IsComPortNumber(port)) return;
  ComLineState& line = ComLineStates[port];
  if (!line.TraceOpen) return;
  QByteArray note;
  if (withTime) note = NoteMark(DateTimeText(zov::Now()));
  TraceWrite(line, note + NoteMark(text));
}

void WriteTraceNoteLocked(int port, const QString& text, bool endLine) {
  if (!IsComPortNumber(port) || !ComLineStates[port].TraceOpen) return;
  {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[port].LineLock);
    WriteTraceNote(port, true, text);
    if (endLine) EndTraceLine(port);
  }
  zov::SleepMs(0);
}

void EndTraceLine(int port) {
  if (!IsComPortNumber(port)) return;
  ComLineState& line = ComLineStates[port];
  if (line.TraceOpen) {
    TraceWrite(line, "\r\n");
    if (!TraceDue()) {
      TraceWrite(line, "![CLOSED]\r\n");
      CloseTraceFile(line);
    }
  }
  if (!line.TraceOpen && TraceDue()) {
    line.TraceOpen = OpenTraceFile(port, "![OPEN]");
    // Not again on every exchange: tracing stays off until the setting is changed.
    if (!line.TraceOpen) ComTraceUntil = zov::Now();
  }
}

void SetComRts(int port, bool on) { SetWinComRts(port, on); }
void SetComDtr(int port, bool on) { SetWinComDtr(port, on); }
bool GetComCtsDsr(int port, bool cts) { return GetWinComCtsDsr(port, cts); }

void WriteComString(int port, const QString& note, const QByteArray& data, bool& ok, bool endLine) {
  ok = false;
  if (!IsComPortNumber(port)) return;
  {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[port].LineLock);
    if (!note.isEmpty()) WriteTraceNote(port, true, note);
    WriteBytes(port, data, ok);
    if (endLine) EndTraceLine(port);
  }
  zov::SleepMs(0);
}

void WriteReadComString(int port, int waitMs, bool rs485, const QString& note, const QByteArray& terminator,
                        const QByteArray& data, QByteArray& reply, bool& ok) {
  ok = false;
  reply.clear();
  if (!IsComPortNumber(port)) return;
  {
    std::lock_guard<zov::CountedMutex> guard(ComLineStates[port].LineLock);
    if (rs485) SetComRts(port, true);
    if (!note.isEmpty()) WriteTraceNote(port, true, note + QLatin1Char(':') + QString::number(waitMs));
    WriteBytes(port, data, ok);
    if (rs485) {
      zov::SleepMs(kRs485TurnAroundMs);
      SetComRts(port, false);
    }
    zov::SleepMs(waitMs);
    reply.clear();
    // Only a one-character terminator can end the reply; a longer one never matches.
    char last = ' ';
    const auto atTerminator = [&] { return terminator.size() == 1 && last == terminator[0]; };
    // A device that keeps sending without the terminator (or without falling silent), in
    // a flood or a byte now and then, must not hold the line: 255 bytes or the reply
    // deadline end it, and neither is a reply.
    const ReplyDeadline deadline;
    bool late = false;
    while (ok && !atTerminator()) {
      if (reply.size() >= kMaxReplyBytes) {
        ok = false;
        break;
      }
      std::uint8_t value = 0;
      if (deadline.Passed()) {
        late = true;
        deadline.ReadByte(port, value, ok);  // traces the time-out and fails
        break;
      }
      ReadComByte(port, value, ok);
      if (!ok) break;
      last = static_cast<char>(value);
      if (!atTerminator()) reply.append(last);
    }
    if (!ok) ok = !late && terminator.isEmpty() && !reply.isEmpty() && reply.size() < kMaxReplyBytes;
    if (rs485) SetComRts(port, true);
    EndTraceLine(port);
  }
  zov::SleepMs(0);
}

void WriteReadRs485(int port, int waitMs, const QByteArray& data, bool& ok, QByteArray& reply) {
  SetComRts(port, true);
  WriteBytes(port, data, ok);
  zov::SleepMs(kRs485TurnAroundMs);
  SetComRts(port, false);
  WriteTraceNote(port, false, QStringLiteral(";"));
  zov::SleepMs(waitMs);
  reply.clear();
  const ReplyDeadline deadline;
  std::uint8_t last = 0;
  while (ok && last < 0xC0) {
    if (reply.size() >= kMaxReplyBytes) {
      ok = false;
      break;
    }
    deadline.ReadByte(port, last, ok);
    if (ok) reply.append(static_cast<char>(last));
  }
  SetComRts(port, true);
}
