// One refresh of the MCU I/O monitor (version, status, inputs, outputs and counters of
// one card) against a simulated card on a pty: a card that answers at once, and a card
// that has just fallen silent (its last exchange succeeded, so the refresh asks it and
// waits out the reply time-outs). Run by hand on a Release build.
#include <QSpinBox>
#include <QTimer>

#include <memory>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "mcu/mcu_frame.h"
#include "mcu/mcu_io_form.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"

namespace {

constexpr int kRefreshBenchPort = 5;

void RefreshOnce(benchmark::State& state, bool silent) {
  BenchmarkMcuLine line(kRefreshBenchPort, 1, 0);
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return;
  }
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card card(sim);
  card.Set(1, [](zov::test::SimMcu12State& s) { s.counters[1] = 1234; });
  if (silent) sim.AnswerAddresses({2});
  auto form = std::make_unique<TMCUIOForm>();
  form->show();
  form->Timer->stop();
  form->SpinEdits[0]->setValue(1);  // one counter in use: the refresh reads the counters
  for (auto _ : state) {
    McuAnswered[1] = true;
    form->TimerTimer();
  }
  form->close();
}

void BM_McuIoRefreshPromptCard(benchmark::State& state) { RefreshOnce(state, false); }
void BM_McuIoRefreshSilentCard(benchmark::State& state) { RefreshOnce(state, true); }

}  // namespace

BENCHMARK(BM_McuIoRefreshPromptCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_McuIoRefreshSilentCard)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
