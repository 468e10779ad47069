#pragma once
// Commands of the computer control card (address 0 or 1, normally on the alarm line): it
// watches the PC, knows which PC of a master/slave pair is active, keeps a clock,
// measures the cabinet temperature and switches a few outputs.
//
// Every command runs the command skeleton with the MCU5 family: one lock for both
// addresses (Mcu5Lock), 20 ms between sending and reading except for the output timer.
// Each takes (tag, port, address, its own arguments, ok); results are written only when
// ok, unless said otherwise below.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

// The address the program talks to the computer control card at (the alarm line's card).
inline constexpr int kComputerCardAddress = 1;

// 112: sends the control word; the card answers with 17 status bytes.
void MCU5SystemControlAndStatus2(const QString& tag, int port, int address, std::uint16_t controlWord,
                                 std::array<std::uint8_t, 17>& status, bool& ok);
// 113: switches an output for a time; read at once.
void MCU5SettUtgangsTid(const QString& tag, int port, int address, std::uint8_t state, std::uint8_t output,
                        std::uint16_t time, bool& ok);
// 114: the card's clock. A clock that is not a valid date and time fails and gives now.
void MCU5GetDateTime(const QString& tag, int port, int address, QDateTime& dateTime, bool& ok);
// 115: sets the card's clock to the minute; seconds are not sent.
void MCU5SetDateTime(const QString& tag, int port, int address, const QDateTime& dateTime, bool& ok);
// 116: the watchdog: two 32-bit values (L3, L7) and a byte (B11).
void MCU5WatchDog(const QString& tag, int port, int address, std::uint8_t selector, std::uint32_t& l3,
                  std::uint32_t& l7, std::uint8_t& b11, bool& ok);
// 119: sets the temperature threshold; the card answers B3, W4 and W6.
void MCU5GetTemperatureSetTreshold(const QString& tag, int port, int address, std::uint8_t b, std::uint16_t threshold,
                                   std::uint8_t& b3, std::uint16_t& w4, std::uint16_t& w6, bool& ok);
