#pragma once
// Commands of the MCU3 process cards (addresses 33..39): analog inputs and outputs, a few
// digital inputs and outputs, counters, a set-up EEPROM and a 12-character display. They
// serve energy recovery, pH and temperature control and the tunnels' extra signals.
//
// Every command runs the command skeleton with the MCU3/MCU4 family: the card's address
// lock, the card's pacing (MCU3SendDelay after its last exchange) and 20 ms between
// sending and reading (none for the process values). Each takes (tag, port, address, its
// own arguments, ok); results are written only when ok, 16- and 32-bit values travel most
// significant byte first.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

// The process values reply of 45 bytes.
struct Mcu3ProcessValues {
  std::uint8_t Inputs = 0;   // digital inputs 1..4, input n = bit n-1
  std::uint8_t Outputs = 0;  // digital outputs 1..8
  // Fast analog inputs: decoded tenths with a sign flag, or the raw 16-bit value.
  std::array<double, 4> FastAnalog{};
  // Analog value k with its second value (0xFFFF: none), index 0 = channel 1.
  std::array<std::uint16_t, 5> AnalogValue{};
  std::array<std::uint16_t, 5> AnalogSecond{};
  std::uint8_t AnalogOut1 = 0;
  std::uint8_t AnalogOut2 = 0;
  std::uint8_t EepromStatus = 0;
  std::uint32_t Counter1 = 0;
  std::uint32_t Counter2 = 0;
  std::uint8_t StatusByte = 0;
};

// The set-up the card keeps in its EEPROM, as it reads back.
struct Mcu3EepromSetup {
  QDate date;  // the set-up date; today when the card holds no valid date
  std::uint8_t Setup12 = 0, Setup13 = 0, Setup14 = 0, Setup15 = 0, Setup16 = 0;
  std::uint16_t Word21 = 0, Word23 = 0;
  std::uint8_t Byte25 = 0;
  std::uint8_t Setup17 = 0;
};

inline constexpr int kMcu3DisplayLength = 12;

// 48: digital and analog inputs, analog outputs, counters and status in one reply.
void ProcessValues(const QString& tag, int port, int address, bool decodeFlag, Mcu3ProcessValues& values, bool& ok);
// 49: six 32-bit counters.
void MCU3Counters(const QString& tag, int port, int address, std::uint8_t selector,
                  std::array<std::uint32_t, 6>& counters, bool& ok);
// 50: the EEPROM set-up. An invalid set-up date reads as today and does not fail.
void MCU3ReadEEProm(const QString& tag, int port, int address, Mcu3EepromSetup& setup, bool& ok);
// 51: six bytes and three 16-bit values into the EEPROM.
void MCU3WriteEEProm(const QString& tag, int port, int address, const std::array<std::uint8_t, 6>& bytes,
                     std::uint16_t w1, std::uint16_t w2, std::uint16_t w3, bool& ok);
// 52: sets the card's clock (the year as year - 2000); booked as "MCU3WriteEEProm".
void MCU3WriteEEPromClock(const QString& tag, int port, int address, std::uint8_t selector, std::uint8_t fill,
                          const QDateTime& dateTime, std::uint8_t c1, std::uint8_t c2, bool& ok);
// 53: six set values.
void MCU3SetValues(const QString& tag, int port, int address, const std::array<std::uint8_t, 6>& values, bool& ok);
// 54: the display message, padded with spaces and cut to 12 characters.
void MCU3Melding(const QString& tag, int port, int address, const QString& text, bool& ok);
// 55: extra data; booked as "MCU3EkstraData1".
void MCU3EkstraData1Write(const QString& tag, int port, int address, std::uint8_t b, std::uint16_t w1,
                          std::uint16_t w2, std::uint16_t w3, std::uint16_t w4, bool& ok);
// 57: six 16-bit values of the extra data; booked as "MCU3EkstraData1".
void MCU3EkstraData1Read(const QString& tag, int port, int address, std::uint8_t selector,
                         std::array<std::uint16_t, 6>& values, bool& ok);
// 59: a calibration step; the card answers with six 16-bit values.
void MCU3Kalibrering(const QString& tag, int port, int address, std::uint8_t b1, std::uint8_t b2, std::uint16_t w1,
                     std::uint16_t w2, std::array<std::uint16_t, 6>& values, bool& ok);
// 60: the scalers of the analog outputs; results are the scalers the card holds afterwards.
void MCU3AnalogOutScalerValues(const QString& tag, int port, int address, const std::array<std::uint8_t, 12>& scalers,
                               std::array<std::uint8_t, 12>& held, bool& ok);

// The display message as it goes to the card: 12 characters, padded with spaces.
QByteArray Mcu3DisplayText(const QString& text);
