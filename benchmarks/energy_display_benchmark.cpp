// One energy-recovery system with its display shown: the energy thread polls its two
// cards (the flow running, so every pass changes texts, gauges and pictures) and hands
// each pass's update codes to the display through marshalled calls, which the main
// thread serves; the display has the plant's picture set. One benchmark round is one
// second of the plant.
//
// Counters:
//   main_ms_per_pass    CPU time of the main thread (the display) per pass of the thread
//   energy_ms_per_pass  CPU time of the energy thread per pass
//   main_to_energy      the first over the second
// Goal: the display's time per pass at most the energy thread's own.
//   build-release/benchmarks/energy_display_benchmark
#include <QElapsedTimer>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/heater_pictures.h"
#include "utilities/energy_display_ops.h"
#include "utilities/heat_exchanger_form.h"
#include "utilities/heat_exchanger_tread.h"

namespace {

constexpr int kLine = 3;
// The thread waits three seconds after each pass.
constexpr double kSecondsPerPass = 3.0;

const QByteArray kPlant =
    "[Program]\r\nMCUCom=3\r\nNumberOfMCU3=2\r\n"
    "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nBrundoMCUCh2=36\r\nFilterServiceIntervall=0\r\nPitTank=True\r\n"
    "Greywater=True\r\nMainWater=True\r\n";

// The flow running, the pumps at speed, the tanks filling.
void Running(zov::test::SimMcu3State& s) {
  s.inputs = 0;
  s.outputs = 0x25;
  s.fastAnalog = {450, 300, 280, 310};
  s.analogValue = {11, 13, 15, 17, 19};
  s.analogSecond = {1200, 400, 70, 70, 100};
  s.analogOut1 = 180;
  s.analogOut2 = 90;
  s.counter1 = 250;
  s.counter2 = 12345;
}

using MeasuredEnergy = CpuMeasuredThread<HeatExchangerTread>;

void BM_DisplayOfOneSystemBesideItsThread(benchmark::State& state) {
  BenchmarkMcuLine line(kLine, 1, 0);
  if (!BenchmarkPlantReady(state, line, kPlant)) return;
  // The plant's picture set, so that the display loads and paints its pictures as on a plant.
  if (!zov::test::WriteHeaterPictures(32)) {
    state.SkipWithError("the pictures were not written");
    return;
  }
  NumberOfMCU3 = 2;
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu3Card mcu3(sim);
  mcu3.Edit(Running);

  THeatExchangerForm display(nullptr, 1);
  display.show();
  EnergyDisplay(1) = &display;
  MeasuredEnergy energy(1);
  energy.start();
  ServeMainThreadFor(6000);

  const std::int64_t energyStart = energy.CpuNsSoFar();
  const std::int64_t mainStart = ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID);
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) ServeMainThreadFor(1000);
  const double passes = static_cast<double>(wall.nsecsElapsed()) / 1e9 / kSecondsPerPass;
  const double mainNs = static_cast<double>(ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID) - mainStart);
  const double energyNs = static_cast<double>(energy.CpuNsSoFar() - energyStart);

  energy.RequestStop();
  energy.StopAndWait();
  EnergyDisplay(1) = nullptr;
  NumberOfMCU3 = 0;

  if (!energy.ClockReady() || energyNs <= 0 || passes <= 0) {
    state.SkipWithError("the thread did not run");
    return;
  }
  state.counters["main_ms_per_pass"] = mainNs / passes / 1e6;
  state.counters["energy_ms_per_pass"] = energyNs / passes / 1e6;
  state.counters["main_to_energy"] = mainNs / energyNs;
}
BENCHMARK(BM_DisplayOfOneSystemBesideItsThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
