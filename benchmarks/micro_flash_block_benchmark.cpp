// One 32-byte flash block read from the Micro card through the command layer (code 83:
// checks, the card's lock and pacing, transaction, statistics, frame, reply rules,
// decoding) against a card that answers at once on a pty, beside the bare termios loop
// that moves the same 16 request and 72 reply bytes. The card family's fixed waits (200 ms
// after sending, MCU3SendDelay between exchanges) are taken out by a manual clock, on
// which sleeps pass at once; what is left is the layer's own time. Tracing is off.
// Goals, as counters of the exchange measured in the same run (the bare loop runs first):
//   "x_line": its time over the line time of its bytes at 9600 baud (88 bytes of 10 bits,
//             91.7 ms); under 0.05;
//   "x_bare": its time over the bare loop's; under 1.2.
//   build-release/benchmarks/micro_flash_block_benchmark
#include "benchmarks/mcu_line_benchmark_support.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu4_commands.h"
#include "platform/clock.h"
#include "tests/support/sim_card.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBenchPort = 4;
constexpr int kBenchAddress = kDefaultMicroCardAddress;
constexpr std::uint16_t kBenchOffset = 96;
constexpr std::uint16_t kBenchPage = 2;
constexpr double kLineSecondsAt9600 = (16 + 72) * 10 / 9600.0;

QByteArray BlockRequest() {
  return zov::test::SimCard::Frame(QByteArray::fromHex("2153") + QByteArray::fromHex("00600002"));
}

QByteArray BlockReply() {
  QByteArray payload = QByteArray::fromHex("2153");
  for (int k = 0; k < kMcu4BlockSize; ++k) payload.append(static_cast<char>(k * 7));
  return zov::test::SimCard::Frame(payload);
}

double& BareLoopSeconds() {
  static double seconds = 0;
  return seconds;
}

void BM_BareTermiosLoopFlashBlock(benchmark::State& state) {
  const QByteArray request = BlockRequest();
  const QByteArray reply = BlockReply();
  if (request.size() != 16 || reply.size() != 72) state.SkipWithError("the frames are not the block's");
  BareLoopSeconds() = RunBareTermiosLoop(state, request, reply);
}
// Registered before the exchange, which sets its time against this one's.
BENCHMARK(BM_BareTermiosLoopFlashBlock)->UseRealTime();

void BM_ReadFlash32B(benchmark::State& state) {
  BenchmarkMcuLine line(kBenchPort, 0, 0);
  InstantCard card(line.Pty().MasterFd(), BlockReply());
  zov::ManualClock clock;
  zov::SetClock(&clock);
  StartLoadStatistics();
  bool ok = line.Open();
  Mcu4Block block{};
  const LoopWallClock loopClock;
  for (auto _ : state) {
    bool read = false;
    MCU4ReadFlash32B(QStringLiteral("Bench"), kBenchPort, kBenchAddress, kBenchOffset, kBenchPage, block, read);
    ok = ok && read && block[1] == 7;
  }
  const double seconds = loopClock.SecondsPerIteration(state);
  zov::SetClock(nullptr);
  state.counters["x_line"] = seconds / kLineSecondsAt9600;
  if (BareLoopSeconds() > 0) state.counters["x_bare"] = seconds / BareLoopSeconds();
  if (!ok) state.SkipWithError("the exchange failed");
}
BENCHMARK(BM_ReadFlash32B)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
