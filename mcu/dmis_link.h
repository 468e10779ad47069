#pragma once
// The link to washers with their own controller: telegrams of raw bytes on RS-485, either
// on a line of their own (driven here with RTS turn-around) or through an MCU2 card's
// RS-485 port (the worker-thread base does that with the builder, parser and statistics
// here).
//
// Telegram, n data bytes (0..7), n + 6 bytes:
//   0xB1, address, command, d1..dn with bit 7 cleared, the collected bit-7 byte,
//   S AND 0x7F, ((S shr 7) + 0xC0) AND 0xFF       S = 16-bit sum of the bytes before
// The last byte is always 0xC0 or above and ends the telegram. In a request d1's bit 7
// is the highest collected bit; in a reply data byte 1's bit 7 is bit 0.
//
// The exchange statistics are shared by the washer threads and the main thread under one
// leaf lock; WriteDmisLog closes a period into ErrorDir + "DmisLog" + yyyymm + ".Txt".
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

inline constexpr std::uint8_t kDmisHeader = 0xB1;
inline constexpr int kMaxDmisDataBytes = 7;
inline constexpr int kDmisTries = 5;
inline constexpr int kDmisReplyWaitMs = 2500;

using DmisData = std::array<std::uint8_t, kMaxDmisDataBytes>;

// The request from the first n data bytes (n limited to 0..7).
QByteArray BuildDmisTelegram(int n, std::uint8_t address, std::uint8_t command, const DmisData& data);
// Cuts the reply after its end byte and checks it. A reply of a length no telegram has
// returns false and writes nothing; otherwise address, command and the data bytes are
// written (data beyond the reply's data count as 0) and the result is whether the sums
// held, or true whatever they are when the controller's check is switched off.
bool ParseDmisReply(const QByteArray& reply, std::uint8_t& address, std::uint8_t& command, DmisData& data);
// VarFil [Extractor<address>] "DMISChk", default true.
bool ReadDmisCheckSetting(int address);

// One complete exchange on a DMIS line: up to five tries under the line lock, with
// pauses of 500, 1000, 1500 and 2000 ms between them, trace notes and the statistics.
// The reply is written only when ok.
void ExchangeDmisTelegram(const QString& tag, int port, int n, std::uint8_t address, std::uint8_t command,
                          const DmisData& data, std::uint8_t& replyAddress, std::uint8_t& replyCommand,
                          DmisData& replyData, bool& ok);

struct DmisStatistics {
  QDateTime DmisStatStart;  // start of the period
  QDateTime DmisStatLast;   // the last counted exchange
  std::int64_t DmisOkCount = 0;
  std::int64_t DmisErrorCount = 0;
  std::int64_t DmisTrySum = 0;  // tries of every exchange, a failed one with one extra
};

// One exchange into the statistics.
void CountDmisExchange(bool ok, int tries);
// A new period from now.
void ClearDmisCounters();
void ResetDmisStatistics();
DmisStatistics CopyDmisStatistics();
// Closes the period into the monthly log, when it counted any exchange; a file error is
// swallowed and the period starts anew all the same.
void WriteDmisLog();
