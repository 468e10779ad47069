#include "mcu/serial_port.h"

#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "mcu/modem_lines.h"
#include "platform/registry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

ComType ComPortTable[kLastComPort + 1];

namespace {

std::atomic<std::uint32_t> byteTimeOutMs{kComByteTimeOutMs};

void ClosePortHandle(ComType& com) {
  if (com.Handle >= 0) ::close(com.Handle);
  com.Handle = -1;
}

// The settings as the terminal interface takes them. RTS handshake has no termios form of
// its own (CRTSCTS would also gate output on CTS), so it keeps RTS raised; output flow
// control by DSR has none at all.
bool ApplyLineSettings(int port, ComType& com) {
  const LineSettingsRecord& s = com.LineSettings;
  speed_t speed;
  if (!BaudRateSpeed(s.BaudRate, speed)) return false;
  tcflag_t size;
  switch (s.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
  }
  termios t = com.Terminal;
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD | size;
  if (s.Parity == OddParity) t.c_cflag |= PARENB | PARODD;
  if (s.Parity == EvenParity) t.c_cflag |= PARENB;
  if (s.StopBits == TwoStopBits) t.c_cflag |= CSTOPB;
  if (s.Flags & DcbFlag::OutxCtsFlow) t.c_cflag |= CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  if (s.Flags & DcbFlag::InX) t.c_iflag |= IXOFF;
  if (s.Flags & DcbFlag::OutX) t.c_iflag |= IXON;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
  if (tcsetattr(com.Handle, TCSANOW, &t) != 0) return false;
  // A device without modem lines (a pseudo-terminal) refuses these; its data still flows.
  zov::ModemLines& lines = zov::CurrentModemLines();
  lines.Set(port, com.Handle, zov::ModemLine::Rts, (s.Flags & DcbFlag::RtsControlMask) != 0);
  lines.Set(port, com.Handle, zov::ModemLine::Dtr, (s.Flags & DcbFlag::DtrControlMask) != 0);
  return true;
}

void FailOpen(ComType& com, const char* caption, const QString& text) {
  ClosePortHandle(com);
  ShowMessageBox(QString::fromLatin1(caption), text);
}

using ByteDeadline = std::chrono::steady_clock::time_point;

ByteDeadline ByteTimeOut() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ComByteTimeOutMs());
}

// Waits until the device is ready in `events`, at most until `deadline`.
bool WaitReady(int fd, short events, ByteDeadline deadline) {
  using namespace std::chrono;
  for (;;) {
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left < 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    return (p.revents & events) != 0;
  }
}

ComType* OpenPort(int port) {
  if (!IsComPortNumber(port) || ComPortTable[port].Handle < 0) return nullptr;
  return &ComPortTable[port];
}

}  // namespace

std::uint32_t ComByteTimeOutMs() { return byteTimeOutMs.load(std::memory_order_relaxed); }

std::uint32_t SetComByteTimeOutMs(std::int64_t ms) {
  const std::uint32_t value = ms > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(ms, kComByteTimeOutMs))
                                     : kComByteTimeOutMs;
  return byteTimeOutMs.exchange(value);
}

void SetDcbFlags(LineSettingsRecord& settings, std::uint32_t mask) { settings.Flags |= mask; }
void ClearDcbFlags(LineSettingsRecord& settings, std::uint32_t mask) { settings.Flags &= ~mask; }

bool BaudRateSpeed(std::uint32_t baud, speed_t& speed) {
  static const struct {
    std::uint32_t baud;
    speed_t speed;
  } kSpeeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                 {150, B150},       {200, B200},       {300, B300},       {600, B600},
                 {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                 {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                 {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
                 {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
  for (const auto& s : kSpeeds)
    if (s.baud == baud) {
      speed = s.speed;
      return true;
    }
  return false;
}

QString ComPortDevice(int port) {
  QString device;
  zov::Registry::ReadValue(QStringLiteral("COM%1").arg(port), &device);
  device = device.trimmed();
  if (device.isEmpty()) device = QStringLiteral("/dev/ttyS%1").arg(port - 1);
  return device;
}

void OpenWinCom(int port, bool& ok) {
  ok = false;
  if (!IsComPortNumber(port)) return;
  ComType& com = ComPortTable[port];
  ClosePortHandle(com);
  com.Name = QStringLiteral("COM%1").arg(port);
  com.Device = ComPortDevice(port);

  // Unshared: a second opener, in this program or another, is refused.
  const QByteArray device = com.Device.toLocal8Bit();
  com.Handle = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (com.Handle < 0) return;
  if (::flock(com.Handle, LOCK_EX | LOCK_NB) != 0) {
    ClosePortHandle(com);
    return;
  }
  ::ioctl(com.Handle, TIOCEXCL);

  // The terminal interface has fixed driver buffers: there is nothing to reserve.
  if (tcgetattr(com.Handle, &com.Terminal) != 0) {
    FailOpen(com, "GetCommState", QStringLiteral("Får ikke tak i DCB"));
    return;
  }

  const QString& section = com.Name;
  LineSettingsRecord& s = com.LineSettings;
  s = LineSettingsRecord();
  s.BaudRate = static_cast<std::uint32_t>(ReadVarFilInt(section, QStringLiteral("Baud"), 9600));
  s.XonLim = 32;
  s.XoffLim = 16;
  s.ByteSize = static_cast<std::uint8_t>(ReadVarFilInt(section, QStringLiteral("Bit"), 8) & 0xFF);
  const QString parity = ReadVarFil(section, QStringLiteral("Paritet"), QStringLiteral("N"));
  s.Parity = parity.startsWith(QLatin1Char('E'))   ? EvenParity
             : parity.startsWith(QLatin1Char('O')) ? OddParity
                                                   : NoParity;
  s.StopBits = ReadVarFilInt(section, QStringLiteral("StoppBit"), 1) == 2 ? TwoStopBits : OneStopBit;
  s.Flags = 0;

  com.XonXoff = ReadVarFilBool(section, QStringLiteral("XonXoff"), false);
  com.RtsCts = ReadVarFilBool(section, QStringLiteral("RtsCts"), false);
  if (com.RtsCts)
    SetDcbFlags(s, DcbFlag::RtsControlHandshake | DcbFlag::DtrControlEnable | DcbFlag::TxContinueOnXoff);
  else
    SetDcbFlags(s, DcbFlag::RtsControlEnable | DcbFlag::DtrControlEnable | DcbFlag::TxContinueOnXoff);
  // Read again with another default: this value decides CTS flow control below.
  com.RtsCts = ReadVarFilBool(section, QStringLiteral("RtsCts"), !com.XonXoff);
  com.DtrDsr = ReadVarFilBool(section, QStringLiteral("DtrDsr"), !com.XonXoff);
  com.HandShake = ReadVarFilBool(section, QStringLiteral("HandShake"), false);
  if (com.HandShake) {
    if (com.XonXoff) SetDcbFlags(s, DcbFlag::InX);
    if (com.RtsCts) SetDcbFlags(s, DcbFlag::OutxCtsFlow);
    if (com.DtrDsr) SetDcbFlags(s, DcbFlag::OutxDsrFlow);
  } else {
    com.XonXoff = false;
  }
  // RTS and DTR stay low until the program drives them: RTS is the RS-485 turn-around,
  // and a raised RTS would hold the bus. COM2 keeps them raised.
  if (port != 2) ClearDcbFlags(s, DcbFlag::RtsControlMask | DcbFlag::DtrControlEnable);

  if (!ApplyLineSettings(port, com)) {
    FailOpen(com, "SetCommState", QStringLiteral("Klarer ikke å sette DCB"));
    return;
  }
  const std::uint32_t byteTimeOut = ComByteTimeOutMs();
  com.TimeOuts = {byteTimeOut, byteTimeOut, 0, byteTimeOut, 0};
  ok = true;
}

void CloseWinCom(int port) {
  if (!CloseWinComDevice(port)) ShowCloseWinComFailure(port);
}

bool CloseWinComDevice(int port) {
  ComType* com = OpenPort(port);
  if (!com) return true;
  ClearDcbFlags(com->LineSettings, DcbFlag::RtsControlMask | DcbFlag::DtrControlEnable);
  const bool applied = ApplyLineSettings(port, *com);
  ClosePortHandle(*com);
  return applied;
}

void ShowCloseWinComFailure(int port) {
  ShowMessageBox(TranslateText(QString::fromLatin1(StatusTexts[59])) + QLatin1Char(':') + QString::number(port),
                 TranslateText(QString::fromLatin1(StatusTexts[55])));
}

void ReadWinComByte(int port, std::uint8_t& value, bool& ok) {
  ok = false;
  ComType* com = OpenPort(port);
  if (!com) return;
  // A reply mostly arrives whole, so the byte is usually there already: read first and
  // wait only when the device has nothing (a raw terminal reads 0 bytes then, or EAGAIN).
  // A wake-up without data (EAGAIN) waits on for the rest of the time-out; a device that
  // says it is ready and then gives nothing is gone.
  std::optional<ByteDeadline> deadline;
  for (;;) {
    std::uint8_t byte;
    const ssize_t n = ::read(com->Handle, &byte, 1);
    if (n == 1) {
      value = byte;
      ok = true;
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;
    if (n == 0 && deadline) return;
    if (!deadline) deadline = ByteTimeOut();
    if (!WaitReady(com->Handle, POLLIN, *deadline)) return;
  }
}

void WriteWinComByte(int port, std::uint8_t value, bool& ok) {
  ok = false;
  ComType* com = OpenPort(port);
  if (!com) return;
  // The driver takes the byte at once unless its buffer is full; only then is there
  // anything to wait for, at most the write time-out.
  std::optional<ByteDeadline> deadline;
  for (;;) {
    const ssize_t n = ::write(com->Handle, &value, 1);
    if (n == 1) {
      ok = true;
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return;
    if (!deadline) deadline = ByteTimeOut();
    if (!WaitReady(com->Handle, POLLOUT, *deadline)) return;
  }
}

void SetWinComRts(int port, bool on) {
  if (ComType* com = OpenPort(port)) zov::CurrentModemLines().Set(port, com->Handle, zov::ModemLine::Rts, on);
}

void SetWinComDtr(int port, bool on) {
  if (ComType* com = OpenPort(port)) zov::CurrentModemLines().Set(port, com->Handle, zov::ModemLine::Dtr, on);
}

bool GetWinComCtsDsr(int port, bool cts) {
  ComType* com = OpenPort(port);
  bool on = false;
  if (!com || !zov::CurrentModemLines().Get(port, com->Handle, cts ? zov::ModemLine::Cts : zov::ModemLine::Dsr, on))
    return false;
  return on;
}
