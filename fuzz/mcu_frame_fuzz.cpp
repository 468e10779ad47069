// The card's side of the MCU line: whatever bytes come back after a request, the frame
// receive, the repeat and resend rules and each command's reply checks and decoding stay
// within their read limits, send at most one extra frame, keep the answered flag true to
// the result and leave every lock free.
//
// Input: byte 1 picks the exchange, byte 2 the firmware date the program has read from
// the card, the rest is what the card sends.
#include "core/global_settings.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"
#include "mcu/card_families.h"
#include "mcu/input_cache.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu3_commands.h"
#include "mcu/mcu5_commands.h"
#include "mcu/mcu_frame.h"
#include "mcu/mv_commands.h"
#include "mcu/serial_line.h"

#include <array>
#include <functional>

namespace {

constexpr int kMcuFuzzPort = 3;
// A receive reads at most 50 bytes looking for STX and 255 more up to ETX; a reply
// takes two receives and a drain of 50; the transaction's end drains 50 more.
constexpr int kMcuFuzzMostRead = 2 * (50 + 255) + 50 + 50;

const std::array<std::int32_t, 8> kMcuFuzzFirmware = {20030101, 20040118, 20050213, 20080228,
                                                      20080229, 20080230, 20081005, kFirmwareDateUnread};

const QString kMcuFuzzTag = QStringLiteral("Fuzz");

// The exchanges the fuzzer picks from: the bare reply handling, then commands of every
// family with decoders of every kind (status bits, dates, texts, counters, flash data,
// the RS-485 answer through an MCU2 card).
struct McuFuzzExchange {
  int address;
  std::function<void(bool&)> run;
  int commands = 1;  // card commands it runs
};

const std::vector<McuFuzzExchange>& McuFuzzExchanges() {
  static const std::vector<McuFuzzExchange> exchanges = {
      {1, [](bool& ok) { McuStatus s; LesStatus(kMcuFuzzTag, kMcuFuzzPort, 1, 1, s, ok); }},
      {17, [](bool& ok) { McuStatus s; LesStatus(kMcuFuzzTag, kMcuFuzzPort, 17, 0, s, ok); }},
      {1, [](bool& ok) { QDate d; LesVersjon(kMcuFuzzTag, kMcuFuzzPort, 1, d, ok); }},
      {1, [](bool& ok) { std::uint32_t in = 0; LesInnganger(kMcuFuzzTag, kMcuFuzzPort, 1, 0, in, ok); }},
      {17, [](bool& ok) { std::array<std::uint32_t, 6> c{}; LesTellere(kMcuFuzzTag, kMcuFuzzPort, 17, c, ok); }},
      {1, [](bool& ok) { std::uint32_t o = 0; LesUtganger(kMcuFuzzTag, kMcuFuzzPort, 1, o, ok); }},
      {1, [](bool& ok) { std::uint16_t v = 0; LesAnalog(kMcuFuzzTag, kMcuFuzzPort, 1, 3, v, ok); }},
      {1,
       [](bool& ok) {
         std::uint16_t c = 0, t = 0;
         bool a = false, b = false;
         LesPumpeStatus(kMcuFuzzTag, kMcuFuzzPort, 1, 2, c, t, a, b, ok);
       }},
      {1,
       [](bool& ok) {
         std::uint8_t count = 0;
         QByteArray values;
         bool a = false, b = false;
         LesKalibrerStatus(kMcuFuzzTag, kMcuFuzzPort, 1, 0, count, values, a, b, ok);
       }},
      {17,
       [](bool& ok) {
         int customer = 0, kilo = 0, program = 0, bits = 0;
         QString text;
         LesProtokoll1(kMcuFuzzTag, kMcuFuzzPort, 17, 1, 1, customer, kilo, program, bits, text, ok);
       }},
      {17,
       [](bool& ok) {
         int customer = 0, kilo = 0, program = 0;
         QString text;
         bool complete = false;
         LesProtokoll2(kMcuFuzzTag, kMcuFuzzPort, 17, 1, customer, kilo, program, text, complete, ok);
       }},
      {17,
       [](bool& ok) {
         int customer = 0, kilo = 0, program = 0, extra = 0;
         std::uint8_t count = 0;
         QString text;
         bool complete = false;
         LesProtokoll3(kMcuFuzzTag, kMcuFuzzPort, 17, 0, 1, customer, kilo, program, extra, count, text, complete, ok);
       }},
      {17,
       [](bool& ok) {
         QByteArray answer;
         SkrivOgLes485(kMcuFuzzTag, kMcuFuzzPort, 17, 0, QByteArray("\x01\x02", 2), answer, ok);
       },
       2},
      {1, [](bool& ok) { McuFlashBlock b{}; LesFlashData(kMcuFuzzTag, kMcuFuzzPort, 1, 7, b, ok); }},
      {1,
       [](bool& ok) {
         std::uint16_t a = 0, b = 0, c = 0;
         GetDigTemperatures(kMcuFuzzTag, kMcuFuzzPort, 1, a, b, c, ok);
       }},
      {33, [](bool& ok) { Mcu3ProcessValues v; ProcessValues(kMcuFuzzTag, kMcuFuzzPort, 33, true, v, ok); }},
      {34, [](bool& ok) { Mcu3EepromSetup s; MCU3ReadEEProm(kMcuFuzzTag, kMcuFuzzPort, 34, s, ok); }},
      {35,
       [](bool& ok) { std::array<std::uint32_t, 6> c{}; MCU3Counters(kMcuFuzzTag, kMcuFuzzPort, 35, 1, c, ok); }},
      {40, [](bool& ok) { TMvcCard card; MVCStatus(kMcuFuzzTag, kMcuFuzzPort, 40, card, ok); }},
      {41,
       [](bool& ok) {
         std::array<std::uint8_t, 4> kinds{};
         std::array<std::uint32_t, 4> counts{};
         MVCCounters(kMcuFuzzTag, kMcuFuzzPort, 41, 0, 0, kinds, counts, ok);
       }},
      {42, [](bool& ok) { std::array<std::uint16_t, 11> v{}; TouchscreenStatus(kMcuFuzzTag, kMcuFuzzPort, 42, v, ok); }},
      {1, [](bool& ok) { QDateTime t; MCU5GetDateTime(kMcuFuzzTag, kMcuFuzzPort, 1, t, ok); }},
      {0,
       [](bool& ok) {
         std::uint32_t l3 = 0, l7 = 0;
         std::uint8_t b11 = 0;
         MCU5WatchDog(kMcuFuzzTag, kMcuFuzzPort, 0, 1, l3, l7, b11, ok);
       }},
  };
  return exchanges;
}

int CountMcuFuzzFrames(const QByteArray& sent) { return static_cast<int>(sent.count('\x02')); }

void CheckMcuFuzzLocksFree(int address) {
  ZOV_FUZZ_CHECK(ComLineStates[kMcuFuzzPort].LineLock.try_lock());
  ComLineStates[kMcuFuzzPort].LineLock.unlock();
  if (IsMcu2Address(address)) {
    ZOV_FUZZ_CHECK(Mcu2AddressLocks[address].try_lock());
    Mcu2AddressLocks[address].unlock();
  }
}

}  // namespace

ZOV_FUZZ_TARGET(McuFrame) {
  zov::fuzz::UseFuzzEnvironment();
  if (size < 2) return;
  // The plant is set for every input: the replay test puts the settings back after each
  // target, and a repeated run starts the target again.
  NumberOfMCU1 = 16;
  NumberOfMCU2 = 16;
  for (auto& active : McuActive) active = true;
  McuComPort = kMcuFuzzPort;
  static const bool started = [] {
    InitMcuCom();
    return true;
  }();
  (void)started;
  const QByteArray card(reinterpret_cast<const char*>(data) + 2, static_cast<qsizetype>(size - 2));
  const std::int32_t firmware = kMcuFuzzFirmware[data[1] % kMcuFuzzFirmware.size()];
  for (auto& date : McuFirmwareDate) date = firmware;
  ClearMcuInputCache();
  ResetLoadStatistics();

  zov::fuzz::FuzzLine line(kMcuFuzzPort, card);
  const auto& exchanges = McuFuzzExchanges();
  const std::size_t pick = data[0] % (exchanges.size() + 1);
  if (pick == exchanges.size()) {
    // The reply handling alone, after a request of its own.
    bool sent = false;
    SendMcuFrame(kMcuFuzzPort, 5, 0x0F, sent);
    ZOV_FUZZ_CHECK(sent);
    const int before = CountMcuFuzzFrames(line.Sent());
    QByteArray payload;
    bool ok = false;
    ReadMcuReply(kMcuFuzzPort, 5, payload, ok);
    ZOV_FUZZ_CHECK(CountMcuFuzzFrames(line.Sent()) - before <= 1);
    ZOV_FUZZ_CHECK(McuAnswered[5] == ok);
    if (ok) ZOV_FUZZ_CHECK(ComputeXorCheck(payload) == 0);
    ZOV_FUZZ_CHECK(payload.size() <= 127);
    ZOV_FUZZ_CHECK(card.size() - line.Unread() <= 2 * (50 + 255) + 50);
    return;
  }
  const McuFuzzExchange& exchange = exchanges[pick];
  bool ok = false;
  exchange.run(ok);
  // Each request, and at most one repeat request or resend per request; a command whose
  // own checks refuse the card's firmware sends nothing and fails.
  const int frames = CountMcuFuzzFrames(line.Sent());
  ZOV_FUZZ_CHECK(frames <= 2 * exchange.commands);
  ZOV_FUZZ_CHECK(frames > 0 || !ok);
  ZOV_FUZZ_CHECK(card.size() - line.Unread() <= exchange.commands * kMcuFuzzMostRead);
  if (ok) {
    ZOV_FUZZ_CHECK(McuAnswered[exchange.address]);
    ZOV_FUZZ_CHECK(CopyLoadStatistics().ErrorCount == 0);
  }
  CheckMcuFuzzLocksFree(exchange.address);
}
