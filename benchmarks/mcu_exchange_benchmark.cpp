// One card exchange through the command layer (LesStatus to MCU 1: checks, transaction,
// statistics, frame, reply rules, decoding) against a card that answers at once on a
// pty, beside a bare termios loop that moves the same bytes one at a time on a pty of its
// own with the same instant card. Tracing is off, as on a plant in normal running. The
// layer should cost at most 1.2 times the bare loop: the counter "x_bare" of the exchange
// is its time over the bare loop's, measured in the same run (the bare loop is registered
// first, so it runs first; run the two together).
//   build-release/benchmarks/mcu_exchange_benchmark
#include "benchmarks/mcu_line_benchmark_support.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu12_commands.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBenchPort = 3;
constexpr std::uint8_t kBenchAddress = 1;
constexpr std::uint8_t kBenchSelector = 1;

// LesStatus of MCU 1 with the selector, and a full status reply: no emergency stop, 24 VAC
// present, a sound stack.
const QByteArray kRequest = zov::test::SimCard::Frame(QByteArray::fromHex("010001"));
const QByteArray kReply = zov::test::SimCard::Frame(QByteArray::fromHex("01000103000001B000000100"));

// The seconds of one round of the bare loop in this run; zero until it ran.
double& BareLoopSeconds() {
  static double seconds = 0;
  return seconds;
}

void BM_BareTermiosLoop(benchmark::State& state) { BareLoopSeconds() = RunBareTermiosLoop(state, kRequest, kReply); }
// Registered before the exchange, which sets its time against this one's.
BENCHMARK(BM_BareTermiosLoop)->UseRealTime();

void BM_LesStatus(benchmark::State& state) {
  BenchmarkMcuLine line(kBenchPort, 2, 0);
  InstantCard card(line.Pty().MasterFd(), kReply);
  StartLoadStatistics();
  bool ok = line.Open();
  McuStatus status;
  const LoopWallClock loopClock;
  for (auto _ : state) {
    bool answered = false;
    LesStatus(QStringLiteral("Bench"), kBenchPort, kBenchAddress, kBenchSelector, status, answered);
    ok = ok && answered;
  }
  const double seconds = loopClock.SecondsPerIteration(state);
  if (BareLoopSeconds() > 0) state.counters["x_bare"] = seconds / BareLoopSeconds();
  if (!ok) state.SkipWithError("the exchange failed");
}
BENCHMARK(BM_LesStatus)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
