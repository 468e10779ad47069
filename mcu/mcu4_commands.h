#pragma once
// Commands of the Micro card, the central card of the liquid dosing system (addresses
// 33..39, normally 33, on the Micro line): it runs the system's pumps and valves, talks to
// slave and multivoltage cards of its own, keeps events and a project image in its data
// flash and shows texts on a touch screen.
//
// Every command runs the command skeleton with the MCU3/MCU4 family: the card's address
// lock, the card's pacing (MCU3SendDelay after its last exchange) and the family's wait
// between sending and reading (200 ms; 450 ms while the card writes its flash buffer,
// 400 ms while it asks its slave cards). Each takes (tag, port, address, its own
// arguments, ok); results are written only when ok. Request values travel most significant
// byte first; results are named by their reply position (B4 = the byte at 4, W6 = the
// 16-bit value at 6..7, L16 = the 32-bit value at 16..19).
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kMcu4BlockSize = 32;
inline constexpr int kMcu4TouchscreenLength = 20;
// The card address and line the main window and the retry forms use.
inline constexpr int kDefaultMicroCardAddress = 33;

using Mcu4Block = std::array<std::uint8_t, kMcu4BlockSize>;

// The slave status (91), by reply position. 3..4 and 5..8 come least significant byte
// first, everything from 9 on most significant first.
struct Mcu4SlaveStatus {
  std::uint16_t W3 = 0;
  bool L5Flag = false;       // bit 31 of 5..8
  std::uint32_t L5Value = 0; // bits 0..29 of 5..8
  std::uint8_t B9 = 0, B10 = 0, B11 = 0, B12 = 0, B13 = 0;
  std::uint16_t W14 = 0;
  std::array<std::uint16_t, 5> W16{};  // at 16, 18, 20, 22, 24
  std::uint8_t B26 = 0, B27 = 0;
  std::array<std::uint8_t, 5> B28{};   // at 28..32
  std::uint32_t L33 = 0;
  std::array<std::uint16_t, 4> W37{};  // at 37, 39, 41, 43
  std::uint8_t B45 = 0, B46 = 0, B47 = 0;
  std::array<std::uint16_t, 5> W48{};  // at 48, 50, 52, 54, 56
  std::uint8_t B58 = 0, B59 = 0;
  std::uint32_t L60 = 0;
  std::uint8_t B64 = 0;
};

// The result codes of the slave status, written only on failure.
enum Mcu4SlaveStatusCode : std::uint8_t {
  kSlaveStatusNoValidReply = 1,
  kSlaveStatusTooShort = 2,
  kSlaveStatusAddressEchoWrong = 3,
  kSlaveStatusCommandEchoWrong = 4,
  kSlaveStatusSendFailed = 5,
  kSlaveStatusBadAddress = 255,
};

// The multivoltage card status (96), by reply position.
struct Mcu4MultivoltageStatus {
  std::uint8_t B4 = 0, B5 = 0;
  std::uint16_t W6 = 0, W8 = 0;
  std::uint8_t B10 = 0;
  std::uint16_t W11 = 0, W13 = 0;
  std::uint8_t B15 = 0;
  std::uint32_t L16 = 0, L20 = 0, L24 = 0, L28 = 0;
  std::uint8_t B32 = 0, B33 = 0;
};

// The extended system status (105), by reply position. L17 starts where B17 does.
struct Mcu4SystemStatusExtra {
  std::uint8_t B3 = 0, B4 = 0;
  std::uint32_t L5 = 0;
  std::uint16_t W9 = 0, W11 = 0, W13 = 0, W15 = 0;
  std::uint8_t B17 = 0;
  std::uint32_t L17 = 0, L21 = 0, L25 = 0, L29 = 0, L33 = 0, L37 = 0;
  std::uint32_t T41 = 0;  // 24 bits at 41..43
};

using Mcu4Event = std::array<std::uint8_t, 9>;
using Mcu4A1Record = std::array<std::uint16_t, 3>;

// 80: a control word; the four bytes at 3..6.
void MCU4SystemControlAndStatus(const QString& tag, int port, int address, std::uint16_t control, std::uint8_t& B3,
                                std::uint8_t& B4, std::uint8_t& B5, std::uint8_t& B6, bool& ok);
// 83: 32 bytes of the data flash: word 1 = byte offset within the page, word 2 = page.
void MCU4ReadFlash32B(const QString& tag, int port, int address, std::uint16_t word1, std::uint16_t word2,
                      Mcu4Block& data, bool& ok);
// 85: 32 bytes into the card's flash page buffer, addressed as the read.
void MCU4WriteBuffer32B(const QString& tag, int port, int address, std::uint16_t word1, std::uint16_t word2,
                        const Mcu4Block& data, bool& ok);
// 90: erases a flash page.
void MCU4ErasePage(const QString& tag, int port, int address, std::uint16_t page, bool& ok);
// 91: the status of the card's slave cards. No ok: the result code is written only on
// failure (Mcu4SlaveStatusCode), so callers set it to 0 first. A reply of 55..64 bytes
// decodes the fields it holds; the others read 0.
void MCU4LesSlaveStatus(const QString& tag, int port, int address, std::uint8_t& resultCode, Mcu4SlaveStatus& status);
// 92: a text on a touch screen terminal, padded with spaces and cut to 20 characters.
void MCU4DisplayTouchscreen(const QString& tag, int port, int address, std::uint8_t terminal, std::uint8_t p1,
                            std::uint8_t p2, std::uint8_t p3, std::uint16_t value, const QString& text,
                            std::uint8_t& result, bool& ok);
// 93: the next four wash events of the card's flash.
void MCU4ReadEventsFromTheFlash(const QString& tag, int port, int address, std::array<Mcu4Event, 4>& events,
                                bool& ok);
// 94: reads or sets an input counter of a slave card; the reply echoes the slave at 3.
void MCU4ReadSetSlaveInputCounter(const QString& tag, int port, int address, std::uint8_t slave, std::uint8_t p1,
                                  std::uint8_t p2, std::uint16_t value, std::uint8_t& B4, std::uint8_t& B6,
                                  std::uint32_t& L7, bool& ok);
// 95: an output of a slave card: 0xFFFF on, 0 off, else on for that many tenths of a
// second; the reply echoes slave and output at 3 and 4.
void MCU4SetSlaveRemoteOutput(const QString& tag, int port, int address, std::uint8_t slave, std::uint8_t output,
                              std::uint16_t value, bool& ok);
// 96: the status of a multivoltage card; the reply echoes the card at 3.
void MCU4MultivoltageStatus(const QString& tag, int port, int address, std::uint8_t card,
                            const std::array<std::uint8_t, 9>& p, Mcu4MultivoltageStatus& status, bool& ok);
// 97: b, 0, 0; a check that the card answers (its value at 3..6 is not returned).
void MCU4Status(const QString& tag, int port, int address, std::uint8_t b, bool& ok);
// 98: the clock exchange. Sends selector, mode byte, `dateTime` and the output value;
// answers mode byte := B3, dateTime := the card's clock (4..9), output value := W10 and
// the card's values B13, B12, W14..W20. A card clock that is no valid date and time
// fails, and dateTime becomes now.
void MCU4SetDateTimeVOut(const QString& tag, int port, int address, std::uint8_t selector, std::uint8_t& mode,
                         std::uint8_t& B13, std::uint8_t& B12, QDateTime& dateTime, std::uint16_t& outputValue,
                         std::uint16_t& W14, std::uint16_t& W16, std::uint16_t& W18, std::uint16_t& W20, bool& ok);
// 99: time calibration; selector := B3.
void MCU4ReadTimeCal(const QString& tag, int port, int address, std::uint8_t& selector, std::uint16_t& W4,
                     std::uint16_t& W6, std::uint16_t& W8, std::uint16_t& W10, bool& ok);
// 100: six output bytes and a time. No ok: the result (B3) is written only on success,
// so callers preset it.
void MCU4SetOutputs(const QString& tag, int port, int address, const std::array<std::uint8_t, 6>& outputs,
                    std::uint16_t value, std::uint8_t& result);
// 101: runs a pump; result = B3.
void MCU4KjorPumpe(const QString& tag, int port, int address, const std::array<std::uint8_t, 4>& p,
                   std::uint16_t amount1, std::uint16_t amount2, std::uint8_t& result, bool& ok);
// 102: two counters; selector := B3.
void MCU4LesCounters(const QString& tag, int port, int address, std::uint8_t& selector, std::uint32_t& L4,
                     std::uint32_t& L8, bool& ok);
// 103: a factory calibration step; result = B3.
void MCU4FactoryCalibration(const QString& tag, int port, int address, std::uint8_t c1, std::uint8_t c2,
                            std::uint8_t c3, std::uint8_t& result, bool& ok);
// 104: the MVC I/O log; b1 := B3, b2 := B4.
void MCU4MVCIOLogg(const QString& tag, int port, int address, std::uint8_t& b1, std::uint8_t& b2, std::uint8_t& B5,
                   std::uint8_t& B10, std::uint32_t& L6, bool& ok);
// 105: the extended system status, sent a selector and four 32-bit values.
void SystemStatusExtra(const QString& tag, int port, int address, std::uint8_t selector,
                       const std::array<std::uint32_t, 4>& q, Mcu4SystemStatusExtra& status, bool& ok);
// 106: pump control counters.
void PumpControlCounters(const QString& tag, int port, int address, std::uint8_t c1, std::uint8_t c2,
                         std::uint8_t& B3, std::uint8_t& B4, std::uint32_t& L5, bool& ok);
// 107: eight 16-bit values (3..18) and eight records of three 16-bit values (19..66).
void A1InBuffer(const QString& tag, int port, int address, std::array<std::uint16_t, 8>& values,
                std::array<Mcu4A1Record, 8>& records, bool& ok);

// The retry forms, on the Micro line: up to 4 tries, 1 s of rest after every failed try
// (the last included); the result is the last try's ok.
// 95 to slave 0: the output on (0xFFFF) or off (0).
bool MCU4SetSlaveRemoteOutputRetry(const QString& tag, int address, std::uint8_t output, bool on);
// 98 with the PC's date-time (taken once, before the first try) and output value 0; only
// W14..W20 are passed back.
bool MCU4SetDateTimeVOutRetry(const QString& tag, int address, std::uint8_t selector, std::uint8_t mode,
                              std::uint16_t& W14, std::uint16_t& W16, std::uint16_t& W18, std::uint16_t& W20);
// 96 with card, p1, p2 and seven bytes 0; the status is not passed back.
bool MCU4MultivoltageStatusRetry(const QString& tag, int address, std::uint8_t card, std::uint8_t p1,
                                 std::uint8_t p2);

// The Micro card's own clock: selector 0 (read the clock), mode 0, output value 0 to VarFil
// [ZovMicro] "MCUCh" (default 33) on the Micro line. True with the clock only when the
// exchange held.
bool ReadMicroCardClock(const QString& tag, QDateTime& clock);

// A packed date of the Micro data, hi * 256 + lo: two-digit year in bits 15..10, month
// in 9..5, day in 4..0. Compact: "YYMMDD", which also compares as dates do; otherwise
// "DD:MM:YY".
QString FormatPackedDate(std::uint8_t hi, std::uint8_t lo, bool compact);

// The touch screen text as it goes to the card: one byte per character in the program's
// code page, padded with spaces and cut to 20.
QByteArray Mcu4TouchscreenText(const QString& text);
