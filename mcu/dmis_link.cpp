/*
 * Frames, sends and checks DMIS telegrams on an RS-485 line and keeps running exchange statistics.
 * BuildDmisTelegram splits each data byte into its low seven bits plus one bit gathered into a
 * shared byte, and closes the telegram with a two-byte sum; ParseDmisReply finds the end, checks
 * the sum and reassembles the data. ExchangeDmisTelegram holds the port's line lock across up to
 * kDmisTries attempts with growing pauses, traces each attempt and counts the result in
 * gDmisStats. WriteDmisLog turns the counted period into one line of a monthly log and starts a
 * new period.
 */
#include "mcu/dmis_link.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_logs.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Added to the high part of the sum, so the last byte has bit 7 set; ParseDmisReply finds the end
// of a reply by that bit.
constexpr std::uint8_t kDmisEndMark = 0xC0;
// The pause after try k is k times this, e.g. 500 ms, then 1000 ms.
constexpr int kDmisPauseStepMs = 500;

std::mutex gDmisStatsLock;  // leaf: taken inside a line lock, never around another lock
DmisStatistics gDmisStats;

const QString kDmisLogHeader = QStringLiteral("StartTime;StopTime;Error%;NoCmdOK;NoCmdError;Try/Cmd");

// For example, a byte sum of 300 appends 300 & 0x7F = 0x2C, then (300 >> 7) + 0xC0 = 0xC2.
void AppendDmisChecks(QByteArray& telegram) {
  std::uint16_t sum = 0;
  for (char c : telegram) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(c));
  telegram.append(static_cast<char>(sum & 0x7F));
  telegram.append(static_cast<char>(((sum >> 7) + kDmisEndMark) & 0xFF));
}

void ClearDmisCountersLocked() {
  gDmisStats = DmisStatistics();
  gDmisStats.DmisStatStart = gDmisStats.DmisStatLast = zov::Now();
}

QString DmisNote(const char* text, int tries) {
  return QLatin1String(text) + QStringLiteral(" - ") + QString::number(tries);
}

}  // namespace

// Bit 7 of each data byte is shifted into collected, first byte first. For example, n = 2 with
// {0x85, 0x10} sends 0x05, 0x10 and then collected = 2.
QByteArray BuildDmisTelegram(int n, std::uint8_t address, std::uint8_t command, const DmisData& data) {
  n = std::clamp(n, 0, kMaxDmisDataBytes);
  QByteArray telegram;
  telegram.append(static_cast<char>(kDmisHeader));
  telegram.append(static_cast<char>(address));
  telegram.append(static_cast<char>(command));
  int collected = 0;
  for (int k = 0; k < n; ++k) {
    collected = collected * 2 + (data[k] >> 7);
    telegram.append(static_cast<char>(data[k] & 0x7F));
  }
  telegram.append(static_cast<char>(collected));
  AppendDmisChecks(telegram);
  return telegram;
}

bool ParseDmisReply(const QByteArray& reply, std::uint8_t& address, std::uint8_t& command, DmisData& data) {
  // Positions are 1-based, so at(1) is the first byte.
  const auto at = [&reply](int position) { return static_cast<std::uint8_t>(reply[position - 1]); };
  const int length = static_cast<int>(reply.size());
  // The telegram ends with its first byte from the fifth on that has bit 7 set.
  int end = 5;
  while (end < length && !(at(end) & 0x80)) ++end;
  // For example, a 9-byte reply whose first bit-7 byte is the ninth gives l = 9, i.e. three data
  // bytes.
  const int l = std::min(end, length);
  // Accepts 5 bytes (no data) or 7..13 bytes (1..7 data bytes); a length of 6 is rejected.
  if (l != 5 && (l < 7 || l > 13)) return false;

  int sum = 0;
  for (int position = 1; position <= l - 2; ++position) sum += at(position);
  // The sum covers every byte before the two check bytes and must match both of them.
  bool ok = (sum & 0x7F) == at(l - 1) && (sum >> 7) + kDmisEndMark == at(l);
  // A wrong sum is accepted when the DMISChk setting for the reply's address is false.
  if (!ok && !ReadDmisCheckSetting(at(2))) ok = true;

  address = at(2);
  command = at(3);
  DmisData decoded{};
  // For l = 5 there is neither data nor a collected byte; for l >= 7, data byte k takes back bit
  // k-1 of collected.
  const int count = l > 6 ? l - 6 : 0;
  const std::uint8_t collected = count > 0 ? at(l - 2) : 0;
  for (int k = 1; k <= count; ++k)
    decoded[k - 1] = static_cast<std::uint8_t>(at(k + 3) | (((collected >> (k - 1)) & 1) << 7));
  data = decoded;
  return ok;
}

// Read from section "Extractor" plus the address; it defaults to true, which means the check
// applies.
bool ReadDmisCheckSetting(int address) {
  return ReadVarFilBool(QStringLiteral("Extractor") + QString::number(address), QStringLiteral("DMISChk"), true);
}

void ExchangeDmisTelegram(const QString& tag, int port, int n, std::uint8_t address, std::uint8_t command,
                          const DmisData& data, std::uint8_t& replyAddress, std::uint8_t& replyCommand,
                          DmisData& replyData, bool& ok) {
  ok = false;
  // For a port that is not a COM port, ok stays false and the reply outputs are untouched.
  if (!IsComPortNumber(port)) return;
  std::uint8_t gotAddress = 0;
  std::uint8_t gotCommand = 0;
  DmisData got{};
  {
    // Held over every try and pause: the other washers on the line wait their turn.
    std::lock_guard<zov::CountedMutex> line(ComLineStates[port].LineLock);
    // Built once and resent unchanged on every try.
    const QByteArray telegram = BuildDmisTelegram(n, address, command, data);
    WriteTraceNote(port, true, tag + QLatin1Char(';'));
    int tries = 0;
    for (;;) {
      ++tries;
      QByteArray reply;
      bool complete = false;
      WriteReadRs485(port, kDmisReplyWaitMs, telegram, complete, reply);
      if (complete) {
        ok = ParseDmisReply(reply, gotAddress, gotCommand, got);
        if (!ok) WriteTraceNote(port, false, DmisNote("DMIS.Sjekksum feilet", tries));
      } else {
        WriteTraceNote(port, false, DmisNote("DMIS.SkrivOgLes feilet", tries));
      }
      // There is no pause after the last try or after a success.
      if (ok || tries >= kDmisTries) break;
      zov::SleepMs(std::int64_t{tries} * kDmisPauseStepMs);
    }
    WriteTraceNote(port, false, DmisNote(ok ? "DMIS.OK" : "DMIS.Feil", tries));
    EndTraceLine(port);
    // Counted while the line lock is held, which the stats lock allows because it is a leaf.
    CountDmisExchange(ok, tries);
  }
  zov::SleepMs(0);
  // The reply outputs are written only on success.
  if (!ok) return;
  replyAddress = gotAddress;
  replyCommand = gotCommand;
  replyData = got;
}

void CountDmisExchange(bool ok, int tries) {
  const QDateTime now = zov::Now();
  std::lock_guard<std::mutex> guard(gDmisStatsLock);
  if (ok)
    ++gDmisStats.DmisOkCount;
  else
    ++gDmisStats.DmisErrorCount;
  // A success adds its tries and a failure adds one more, e.g. success on try 2 adds 2 and failure
  // after 3 tries adds 4.
  gDmisStats.DmisTrySum += ok ? tries : tries + 1;
  gDmisStats.DmisStatLast = now;
}

void ClearDmisCounters() {
  std::lock_guard<std::mutex> guard(gDmisStatsLock);
  ClearDmisCountersLocked();
}

void ResetDmisStatistics() { ClearDmisCounters(); }

DmisStatistics CopyDmisStatistics() {
  std::lock_guard<std::mutex> guard(gDmisStatsLock);
  return gDmisStats;
}

void WriteDmisLog() {
  DmisStatistics period;
  {
    // Closed and cleared in one step, so no exchange falls between two periods.
    std::lock_guard<std::mutex> guard(gDmisStatsLock);
    // No line is written when nothing was counted or no time has passed since the period started.
    if (gDmisStats.DmisOkCount + gDmisStats.DmisErrorCount < 1 ||
        !(gDmisStats.DmisStatLast > gDmisStats.DmisStatStart))
      return;
    period = gDmisStats;
    ClearDmisCountersLocked();
  }
  const std::int64_t total = period.DmisOkCount + period.DmisErrorCount;
  // For example, 95 OK, 5 errors and a try sum of 110 give "5", "95", "5" and "1.10".
  const QStringList fields = {
      DateTimeText(period.DmisStatStart),
      TimeText(period.DmisStatLast.time()),
      QString::number(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(period.DmisErrorCount) * 100 /
                                                               static_cast<double>(total)))),
      QString::number(period.DmisOkCount),
      QString::number(period.DmisErrorCount),
      QString::number(static_cast<double>(period.DmisTrySum) / static_cast<double>(total), 'f', 2)};
  // One file per month, named from the current year and month.
  AppendLogLine(ErrorDir + QStringLiteral("DmisLog") + zov::Now().toString(QStringLiteral("yyyyMM")) +
                    QStringLiteral(".Txt"),
                kDmisLogHeader, fields.join(QLatin1Char(';')));
}
