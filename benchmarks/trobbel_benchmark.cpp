// One MCU status watch of the supervision thread over a full line: 16 MCU and 16 MCU2
// cards, every one answering, simulated on a pseudo-terminal at its real speed. The watch
// has to end well within the eight seconds of a cycle: the counter "cycle_share" is the
// part of the cycle one watch takes.
//   build/benchmarks/trobbel_benchmark
#include <QFile>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "core/directories.h"
#include "mcu/mcu_frame.h"
#include "supervision/supervision_state.h"
#include "supervision/trobbel.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"

namespace {

constexpr int kLine = 3;

void BM_StatusWatchOf32Cards(benchmark::State& state) {
  BenchmarkMcuLine line(kLine, 16, 16);
  ResetMcuAnswered();
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return;
  }
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card cards(sim);
  TTrobbel trobbel(kLine, QDate::currentDate());
  const LoopWallClock loopClock;
  for (auto _ : state) trobbel.StatusWatch();
  state.counters["cycle_share"] = loopClock.SecondsPerIteration(state) * 1000.0 / TTrobbel::kCycleMs;
  if (!McuCommOk) state.SkipWithError("a card did not answer");
}
BENCHMARK(BM_StatusWatchOf32Cards)->Unit(benchmark::kMillisecond)->UseRealTime();

// A slave tick's settings writes: [MCU<a>] MCUActiv for 24 addresses (MCU2 cards 17..32
// and MCU cards 9..16) in a VarFil.ini of 2,000 lines. The goal is 50 ms.
void BM_SlaveTickWrites(benchmark::State& state) {
  BenchmarkMcuLine line(kLine, 16, 16);
  QByteArray varfil = "[Program]\r\nMasterSlaveStartMCU1=9\r\n";
  int lines = 2;
  for (int a = 1; a <= 32; ++a) {
    varfil += "[MCU" + QByteArray::number(a) + "]\r\nMCUActiv=False\r\n";
    lines += 2;
    for (int k = 1; lines < 2000 && k <= 58; ++k, ++lines)
      varfil += "Input" + QByteArray::number(k) + "=Input name " + QByteArray::number(k) + "\r\n";
  }
  QFile file(DataDir + QStringLiteral("VarFil.ini"));
  if (!file.open(QIODevice::WriteOnly) || file.write(varfil) != varfil.size()) {
    state.SkipWithError("VarFil.ini not written");
    return;
  }
  file.close();
  TTrobbel trobbel(kLine, QDate::currentDate());
  for (auto _ : state) trobbel.SlaveTick();
  state.counters["lines"] = lines;
}
BENCHMARK(BM_SlaveTickWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
