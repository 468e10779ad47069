#pragma once
// The binary protocol of the Girbau washer controllers on the washer-controller line.
// Frame, both ways: STX, N (data bytes), address, command, 0x00 in a request (the first
// answer byte in a reply), data, and the XOR of all bytes before it, where a XOR of 2
// (the value of STX) is sent as 3. No thread, no state: every call runs in the calling
// washer thread.
//
// Trace: ErrorDir + "GirBau_" + ISO week (no leading zero) + ".Txt", "Ny kommando: " and
// the command before each request, then one line per byte read attempt
// (date time;byte;state;True|False). A line a byte costs some tens of megabytes a washer a
// day, so the trace is written only while the washer's "DmisKiloLog" is set (the address
// is the washer number).
#include <QByteArray>

#include <array>
#include <cstdint>

struct GirbauStatus {
  std::uint8_t StatusByte1 = 0;
  std::uint8_t StatusByte2 = 0;
  std::uint8_t StatusByte3 = 0;  // the program number
  std::uint8_t StatusByte4 = 0;
  std::uint16_t StatusWord1 = 0;
  std::uint8_t StatusByte5 = 0;
  std::uint8_t StatusByte6 = 0;
  std::uint16_t StatusWord2 = 0;
  std::uint8_t StatusByte7 = 0;  // the bath temperature, °C
  std::uint8_t StatusByte8 = 0;
  std::uint8_t StatusByte9 = 0;
};

using GirbauDosingBlock = std::array<std::uint8_t, 18>;
// Error flags 1..3 of an error answer to the dosing read; index 0 unused.
using GirbauErrorFlags = std::array<bool, 4>;

inline constexpr std::uint8_t kGirbauStatusCommand = 10;
inline constexpr std::uint8_t kGirbauDosingCommand = 102;
// Longer than any frame: a chattering line gives up after this many reads without a
// complete reply, and in any case by kReplyDeadlineMs (serial_line.h) after the request,
// instead of holding the line lock and the washer thread for ever.
inline constexpr int kGirbauMaxReads = 300;

std::uint8_t GirbauChecksum(const QByteArray& bytes);
QByteArray GirbauRequestFrame(std::uint8_t address, std::uint8_t command, const QByteArray& data);
// One request and its reply under the line lock; ok exactly when a whole reply with the
// right echo and checksum came.
void GirbauExchange(int port, std::uint8_t address, std::uint8_t command, const QByteArray& data,
                    QByteArray& reply, bool& ok);
// Command 10; the record is filled only when ok (an 18-byte reply).
void GirbauReadStatus(int port, std::uint8_t address, GirbauStatus& status, bool& ok);
// Command 102; the flags are cleared first; ok only for the 24-byte answer, whose bytes
// 5..22 fill the block. An 8-byte answer sets flag 1, 2 or 3 for (0,0), (0,1), (1,0).
void GirbauReadDosing(int port, std::uint8_t address, std::uint8_t data1, std::uint8_t data2,
                      GirbauDosingBlock& block, GirbauErrorFlags& errors, bool& ok);
