// One refresh of the MCU3 card I/O window on a shown window, beside one bare process-value
// exchange with the same simulated card on the same pty, in the same run. The refresh
// runs in the main thread and blocks it for its exchange, so it should cost little more
// than the exchange itself. Run by hand on a Release build.
#include <QTimer>

#include <memory>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "mcu/mcu3_commands.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu3_card.h"
#include "utilities/mcu3_io_form.h"

namespace {

constexpr int kMcu3BenchPort = 6;
constexpr int kMcu3BenchCard = 33;

void BM_Mcu3BareProcessValues(benchmark::State& state) {
  BenchmarkMcuLine line(kMcu3BenchPort, 0, 0);
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return;
  }
  NumberOfMCU3 = 1;
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu3Card card(sim);
  for (auto _ : state) {
    Mcu3ProcessValues values;
    bool ok = false;
    ProcessValues(QStringLiteral("MCU3IOForm"), kMcu3BenchPort, kMcu3BenchCard, true, values, ok);
    benchmark::DoNotOptimize(ok);
  }
}

void BM_Mcu3IoRefresh(benchmark::State& state) {
  BenchmarkMcuLine line(kMcu3BenchPort, 0, 0);
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return;
  }
  NumberOfMCU3 = 1;
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu3Card card(sim);
  auto form = std::make_unique<TMCU3IOForm>();
  form->show();
  form->Timer->stop();
  form->Timer1->stop();
  form->Timer1Timer();
  for (auto _ : state) form->TimerTimer();
  form->close();
}

}  // namespace

BENCHMARK(BM_Mcu3BareProcessValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mcu3IoRefresh)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
