#pragma once
// Commands of the MV/MVC multivoltage cards (addresses 40..80) at the washers, some with a
// touch screen: they count washer signals, give analog and timed outputs and read the
// washers' 31-bit program protocol.
//
// Every command runs the command skeleton with the MV family: one lock per address and
// 20 ms between sending and reading. Each takes (tag, port, address, its own arguments,
// ok); results, in/out arguments included, are written only when ok.
#include <QString>

#include <array>
#include <cstdint>

#include "core/global_settings.h"

inline constexpr int kTouchScreenTextLength = 20;

// 120: sets the analog output; value := the output the card holds.
void TMCAout(const QString& tag, int port, int address, std::uint8_t& value, bool& ok);
// 121: timed output (time 0xFFFF: on, 0: off); output and time := what the card answers.
void TMCUtTid(const QString& tag, int port, int address, std::uint8_t& output, std::uint16_t& time, bool& ok);
// 122: the card's firmware identification, four bytes.
void MVCFirmWare(const QString& tag, int port, int address, std::array<std::uint8_t, 4>& firmware, bool& ok);
// The card's status is not read from the line: returns at once and leaves the record and
// ok as they are.
void MVCStatus(const QString& tag, int port, int address, TMvcCard& status, bool& ok);
// 124: the four counters as (kind, count) pairs. b1 is the counter command (0 read,
// 3 reset, 255 off, 2 pulse counter, 5 time counter), b2 the counter. A request that
// cannot be written to the line shows "sending error" on the main thread once the locks
// are released, and the command fails.
void MVCCounters(const QString& tag, int port, int address, std::uint8_t b1, std::uint8_t b2,
                 std::array<std::uint8_t, 4>& kinds, std::array<std::uint32_t, 4>& counts, bool& ok);
// 125: eleven 16-bit values of the touch screen.
void TouchscreenStatus(const QString& tag, int port, int address, std::array<std::uint16_t, 11>& values, bool& ok);
// 126: one touch-screen setting; item and value := what the card echoes.
void TouchScreenCfgRead(const QString& tag, int port, int address, std::uint8_t& item, std::uint16_t& value,
                        bool& ok);
// 127: one display line of at most 20 characters; item := the card's echo and text := the
// 20 characters from reply position 4, of which the last is the reply's check byte.
void TouchScreenCfgWrite(const QString& tag, int port, int address, std::uint8_t& item, std::uint8_t b,
                         QString& text, bool& ok);
// 129: the 31-bit program protocol (0 inactive, 1 active, 255 read); b := the card's state.
void Bit31protocol(const QString& tag, int port, int address, std::uint8_t& b, bool& ok);
