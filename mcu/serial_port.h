#pragma once
// The lowest layer of the serial lines: ports COM1..COM10 opened, configured and closed on
// the POSIX terminal interface, single bytes moved with 200 ms time-outs. The line layer
// (serial_line.h) is its only user; nothing here takes a lock.
//
// Port n is the device named by the registry value "COM<n>", by default /dev/ttyS<n-1>.
// The line settings are kept in the form the plant's settings were written for (a device
// control block with its flag word), and mapped onto termios and the modem lines when
// applied.
#include <QString>

#include <cstdint>
#include <termios.h>

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 10;

inline bool IsComPortNumber(int port) { return port >= kFirstComPort && port <= kLastComPort; }

// Flag bits of the line settings' flags word.
namespace DcbFlag {
inline constexpr std::uint32_t OutxCtsFlow = 0x0004;       // output gated by CTS
inline constexpr std::uint32_t OutxDsrFlow = 0x0008;       // output gated by DSR
inline constexpr std::uint32_t DtrControlEnable = 0x0010;  // DTR raised while open
inline constexpr std::uint32_t DtrControlMask = 0x0030;
inline constexpr std::uint32_t TxContinueOnXoff = 0x0080;
inline constexpr std::uint32_t OutX = 0x0100;              // XON/XOFF on output
inline constexpr std::uint32_t InX = 0x0200;               // XON/XOFF on input
inline constexpr std::uint32_t RtsControlEnable = 0x1000;  // RTS raised while open
inline constexpr std::uint32_t RtsControlHandshake = 0x2000;
inline constexpr std::uint32_t RtsControlMask = 0x3000;
}  // namespace DcbFlag

enum DcbParity : std::uint8_t { NoParity = 0, OddParity = 1, EvenParity = 2 };
enum DcbStopBits : std::uint8_t { OneStopBit = 0, TwoStopBits = 2 };

struct LineSettingsRecord {
  std::uint32_t BaudRate = 9600;
  std::uint8_t ByteSize = 8;
  std::uint8_t Parity = NoParity;
  std::uint8_t StopBits = OneStopBit;
  std::uint16_t XonLim = 0;
  std::uint16_t XoffLim = 0;
  std::uint32_t Flags = 0;
};

void SetDcbFlags(LineSettingsRecord& settings, std::uint32_t mask);
void ClearDcbFlags(LineSettingsRecord& settings, std::uint32_t mask);

struct ComTimeOuts {
  std::uint32_t ReadIntervalTimeout = 0;
  std::uint32_t ReadTotalTimeoutMultiplier = 0;
  std::uint32_t ReadTotalTimeoutConstant = 0;
  std::uint32_t WriteTotalTimeoutMultiplier = 0;
  std::uint32_t WriteTotalTimeoutConstant = 0;
};

// The port record, one per port number, kept for the life of the program.
struct ComType {
  int Handle = -1;  // the open device; -1 while closed
  QString Name;     // "COM<n>", also the port's settings section
  QString Device;   // the device path opened
  LineSettingsRecord LineSettings;
  termios Terminal{};  // the device's settings as read at opening, the base of every apply
  bool XonXoff = false;
  bool RtsCts = false;
  bool DtrDsr = false;
  bool HandShake = false;
  ComTimeOuts TimeOuts;
};

extern ComType ComPortTable[kLastComPort + 1];  // index 1..10

// The device path of port n: registry value "COM<n>", or /dev/ttyS<n-1>.
QString ComPortDevice(int port);

// Opens and configures the port from VarFil [COM<n>]. A device that is missing or in use
// gives ok false without a message; a configuration the port cannot take shows the
// step's message box and leaves the port closed.
void OpenWinCom(int port, bool& ok);
// Lowers RTS and DTR, applies the settings once more and closes the device.
void CloseWinCom(int port);
// CloseWinCom in two halves, for a caller that closes under a lock: the close itself,
// false when the port would not take the closing settings, and then, with the lock
// released, the box that tells the operator so.
bool CloseWinComDevice(int port);
void ShowCloseWinComFailure(int port);

// How long one byte may take to come, or to be taken by the driver.
inline constexpr std::uint32_t kComByteTimeOutMs = 200;

// The byte time-out in force: kComByteTimeOutMs unless a test has shortened it, so that a
// silent card costs a test milliseconds instead of a fifth of a second a byte. Read on
// every byte; the setter returns the value it replaced (0 or less restores the default).
std::uint32_t ComByteTimeOutMs();
std::uint32_t SetComByteTimeOutMs(std::int64_t ms);

// One byte with the read time-out (ComByteTimeOutMs); ok false on a time-out or an error.
void ReadWinComByte(int port, std::uint8_t& value, bool& ok);
void WriteWinComByte(int port, std::uint8_t value, bool& ok);

void SetWinComRts(int port, bool on);
void SetWinComDtr(int port, bool on);
// cts true: the CTS state, false: the DSR state; false when the status cannot be read.
bool GetWinComCtsDsr(int port, bool cts);

// The termios speed for a baud rate; false when the terminal interface has none.
bool BaudRateSpeed(std::uint32_t baud, speed_t& speed);
