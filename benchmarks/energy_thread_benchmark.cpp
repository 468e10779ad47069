// One energy-recovery system at rest beside one washer at rest, in one run on the real
// clock: the energy thread polls its two cards and its drain channel of two sensors (flow
// 0, outputs unchanged, drain values below their limits), the washer thread (WasherType
// 4, no program signal) its card, all on one MCU line of simulated cards on a
// pseudo-terminal. One benchmark round is one second of the plant.
//
// Counters:
//   energy_ms_per_minute  CPU time of the energy thread per minute of the plant
//   washer_ms_per_minute  CPU time of the washer thread per minute of the plant
//   energy_to_washer      the first over the second
// The simulated cards' own thread is the plant's hardware and is not counted. Goal: the
// energy thread at most 3 times the washer thread.
//   build-release/benchmarks/energy_thread_benchmark
#include <QElapsedTimer>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/sim_mcu3_card.h"
#include "utilities/heat_exchanger_tread.h"
#include "washer/maskin.h"

namespace {

constexpr int kLine = 3;

const QByteArray kPlant =
    "[Program]\r\nMCUCom=3\r\nWashExtractors=1\r\nNumberOfMCU3=3\r\n"
    "[Extractor1]\r\nName=Washer 1\r\nWasherType=4\r\nMCUInterFaceNr=1\r\nMCUInterFacePosNr=1\r\nStopRelay=0\r\n"
    "[HeatExchanger1]\r\nBrundoMCUCh=33\r\nBrundoMCUCh2=36\r\nFilterServiceIntervall=0\r\n"
    "[pHTemp1]\r\nNumberOfpHTemp=1\r\n"
    "[pHSystem1_1]\r\npHTempMCUCh=34\r\npH1Active=True\r\npH2Active=True\r\n";

// Flow 0, every output off, pH 7.0 and 30 degrees on the drain card.
void AtRest(zov::test::SimMcu3State& s) {
  s.inputs = 0;
  s.outputs = 0;
  s.fastAnalog = {400, 300, 300, 300};
  s.analogValue = {11, 13, 15, 17, 19};
  s.analogSecond = {1200, 400, 70, 70, 100};
  s.analogOut1 = 0;
  s.analogOut2 = 0;
  s.counter1 = 0;
  s.counter2 = 12345;
}

using MeasuredEnergy = CpuMeasuredThread<HeatExchangerTread>;
using MeasuredMaskin = CpuMeasuredThread<TMaskin>;

void BM_IdleEnergySystemBesideIdleWasher(benchmark::State& state) {
  BenchmarkMcuLine line(kLine, 1, 0);
  if (!BenchmarkPlantReady(state, line, kPlant)) return;
  NumberOfWashers = 1;
  NumberOfMCU3 = 3;
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card cards(sim);
  zov::test::SimMcu3Card mcu3(sim);
  mcu3.Edit(AtRest);

  MeasuredEnergy energy(1);
  MeasuredMaskin washer(1);
  energy.start();
  washer.start();
  // Both threads past their start and first passes before the measuring starts.
  ServeMainThreadFor(6000);

  const std::int64_t energyStart = energy.CpuNsSoFar();
  const std::int64_t washerStart = washer.CpuNsSoFar();
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) ServeMainThreadFor(1000);
  const double minutes = static_cast<double>(wall.nsecsElapsed()) / 60e9;
  const double energyNs = static_cast<double>(energy.CpuNsSoFar() - energyStart);
  const double washerNs = static_cast<double>(washer.CpuNsSoFar() - washerStart);

  energy.RequestStop();
  washer.RequestStop();
  energy.StopAndWait();
  washer.StopAndWait();
  NumberOfWashers = 0;
  NumberOfMCU3 = 0;

  if (!energy.ClockReady() || !washer.ClockReady() || washerNs <= 0 || minutes <= 0) {
    state.SkipWithError("the threads did not run");
    return;
  }
  state.counters["energy_ms_per_minute"] = energyNs / minutes / 1e6;
  state.counters["washer_ms_per_minute"] = washerNs / minutes / 1e6;
  state.counters["energy_to_washer"] = energyNs / washerNs;
}
BENCHMARK(BM_IdleEnergySystemBesideIdleWasher)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
