// One MCU status watch of the supervision thread over a full line: 16 MCU and 16 MCU2
// cards, every one answering, simulated on a pseudo-terminal at its real speed. The watch
// has to end well within the eight seconds of a cycle.
//   build/benchmarks/trobbel_benchmark
#include "core/global_settings.h"
#include "mcu/card_families.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "supervision/supervision_state.h"
#include "supervision/trobbel.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/temp_tree.h"

#include "benchmarks/plant_benchmark_support.h"

namespace {

constexpr int kLine = 3;

void BM_StatusWatchOf32Cards(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  zov::test::PtyPair pty;
  pty.AssignToPort(kLine);
  NumberOfMCU1 = 16;
  NumberOfMCU2 = 16;
  for (auto& active : McuActive) active = true;
  McuComPort = kLine;
  InitMcuCom();
  ResetMcuAnswered();
  bool ok = false;
  OpenComPort(kLine, ok);
  if (!ok) {
    state.SkipWithError("the line did not open");
    return;
  }
  {
    zov::test::SimCard sim(pty);
    zov::test::SimMcu12Card cards(sim);
    TTrobbel trobbel(kLine, QDate::currentDate());
    for (auto _ : state) trobbel.StatusWatch();
    if (!McuCommOk) state.SkipWithError("a card did not answer");
  }
  CloseComPort(kLine);
}
BENCHMARK(BM_StatusWatchOf32Cards)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
