// The Micro card thread's read-all of the 44 image pages (704 block reads) against a
// simulated Micro card that answers at once on a pty, the thread running for real and the
// main thread serving its marshalled calls.
//  - BM_ReadAllManualClock: the fixed waits (200 ms after each request, MCU3SendDelay,
//    the turn's 3 s and the start's 1.5 s) taken out by a manual clock. Counters:
//    "x_line": the read's time over the line time of its bytes at 9600 baud (704 exchanges
//    of 88 bytes of 10 bits, 64.5 s); goal under 0.1. "stall_ms": the longest the main
//    thread spent in one pass of its event loop; goal under 50.
//  - BM_ReadPageRealWaits: one page read with the real waits at MCU3SendDelay 1, and
//    "read_all_s", the read-all those waits give: 1.5 s + 44 turns of 3 s and one page.
//   build-release/benchmarks/micro_read_all_benchmark
#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "core/ini_access.h"
#include "mcu/card_families.h"
#include "micro/flash_image.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_shared.h"
#include "platform/clock.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_micro_card.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kBenchPort = 4;
constexpr double kReadAllLineSeconds = 704 * 88 * 10 / 9600.0;

void PrepareLine() {
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("MicroCom"), QString::number(kBenchPort));
  MicroFlashImage.Clear();
  ClearMicroPageDirty();
  FlashRequest = 0;
}

void BM_ReadAllManualClock(benchmark::State& state) {
  BenchmarkMcuLine line(kBenchPort, 0, 0);
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMicroCard card(sim);
  QByteArray image(TFlash::kImageSize, '\0');
  for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i % 249);
  card.SeedFlash(image);
  PrepareLine();
  zov::ManualClock clock;
  zov::SetClock(&clock);
  bool ok = line.Open();
  double stallMs = 0;
  double seconds = 0;
  for (auto _ : state) {
    MicroFilTread thread;
    FlashRequest = 2;
    const auto start = std::chrono::steady_clock::now();
    thread.start();
    while (thread.Turns() < 44) {
      const auto pass = std::chrono::steady_clock::now();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - pass;
      stallMs = std::max(stallMs, spent.count());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    thread.StopAndWait();
    ok = ok && MicroFlashImage.Byte(56, 7) == static_cast<std::uint8_t>(image[56 * 512 + 7]);
  }
  zov::SetClock(nullptr);
  seconds /= static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["read_s"] = seconds;
  state.counters["x_line"] = seconds / kReadAllLineSeconds;
  state.counters["stall_ms"] = stallMs;
  if (!ok) state.SkipWithError("the read-all failed");
}
BENCHMARK(BM_ReadAllManualClock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReadPageRealWaits(benchmark::State& state) {
  BenchmarkMcuLine line(kBenchPort, 0, 0);
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMicroCard card(sim);
  PrepareLine();
  const int sendDelay = Mcu3SendDelay.exchange(1);
  bool ok = line.Open();
  MicroFilTread thread;
  const LoopWallClock loopClock;
  for (auto _ : state) ok = thread.ReadFlashPage(3, false) && ok;
  const double page = loopClock.SecondsPerIteration(state);
  Mcu3SendDelay = sendDelay;
  state.counters["page_s"] = page;
  state.counters["read_all_s"] = 1.5 + 44 * (3.0 + page);
  if (!ok) state.SkipWithError("the page read failed");
}
BENCHMARK(BM_ReadPageRealWaits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
