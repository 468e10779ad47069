// The day tanks and the tank plant view at rest, on the real clock, with their cards
// simulated on one MCU line's pseudo-terminal.
//
// BM_IdleDayTanksBesideIdleWashers: 18 day tanks whose level switches all rest (every
// pass an idle pass), beside 18 washers at rest (WasherType 4, no program signal), in one
// run. One benchmark round is one second of the plant.
//   day_tanks_ms_per_minute  CPU time of the 18 day-tank threads per minute of the plant
//   washers_ms_per_minute    CPU time of the 18 washer threads per minute of the plant
//   day_tanks_to_washers     the first over the second (goal: at most 1)
//
// BM_PlantViewActingTick: the plant view with 25 large meters on analog channels of
// simulated cards. One round is one acting tick of the view's timer, and beside it 25
// bare smoothed reads of the same channels.
//   view_tick_us             main-thread time of the acting tick
//   bare_reads_us            main-thread time of the 25 bare reads
//   view_to_bare             the first over the second (goal: at most 2)
// The simulated cards' own thread is the plant's hardware and is not counted.
//   build-release/benchmarks/plant_utilities_benchmark
#include <QElapsedTimer>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "mcu/analog_channels.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "utilities/day_tank.h"
#include "utilities/day_tank_state.h"
#include "utilities/plant_form.h"
#include "utilities/tank_state.h"
#include "washer/maskin.h"

namespace {

constexpr int kLine = 3;
constexpr int kTanks = 18;
constexpr int kMeters = 25;

QByteArray DayTankPlant() {
  QByteArray text = "[Program]\r\nMCUCom=3\r\nNumberOfDayTanks=18\r\nWashExtractors=18\r\n";
  for (int n = 1; n <= kTanks; ++n) {
    text += QByteArray("[Extractor") + QByteArray::number(n) + "]\r\nName=Washer " + QByteArray::number(n) +
            "\r\nWasherType=4\r\nMCUInterFaceNr=1\r\nMCUInterFacePosNr=1\r\nStopRelay=0\r\n";
    text += QByteArray("[DayTank") + QByteArray::number(n) + "]\r\nLevelMCU=" + QByteArray::number(1 + (n - 1) % 2) +
            "\r\nPumpMCU=" + QByteArray::number(1 + (n - 1) % 2) + "\r\nPump=5\r\n";
  }
  return text;
}

using MeasuredDayTank = CpuMeasuredThread<TDayTank>;
using MeasuredMaskin = CpuMeasuredThread<TMaskin>;

void BM_IdleDayTanksBesideIdleWashers(benchmark::State& state) {
  BenchmarkMcuLine line(kLine, 2, 0);
  if (!BenchmarkPlantReady(state, line, DayTankPlant())) return;
  NumberOfWashers = kTanks;
  ResetDayTankState();
  for (int n = 1; n <= kTanks; ++n) {
    DayTankSettings(n).LevelMCU = 1 + (n - 1) % 2;
    DayTankSettings(n).PumpMCU = 1 + (n - 1) % 2;
    DayTankSettings(n).Pump = 5;
  }
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card cards(sim);

  std::vector<std::unique_ptr<MeasuredDayTank>> tanks;
  std::vector<std::unique_ptr<MeasuredMaskin>> washers;
  for (int n = 1; n <= kTanks; ++n) {
    tanks.push_back(std::make_unique<MeasuredDayTank>(n));
    washers.push_back(std::make_unique<MeasuredMaskin>(n));
  }
  for (auto& t : tanks) t->start();
  for (auto& w : washers) w->start();
  ServeMainThreadFor(6000);

  const auto cpu = [](const auto& threads) {
    std::int64_t sum = 0;
    for (const auto& t : threads) sum += t->CpuNsSoFar();
    return sum;
  };
  const std::int64_t tanksStart = cpu(tanks);
  const std::int64_t washersStart = cpu(washers);
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) ServeMainThreadFor(1000);
  const double minutes = static_cast<double>(wall.nsecsElapsed()) / 60e9;
  const double tanksNs = static_cast<double>(cpu(tanks) - tanksStart);
  const double washersNs = static_cast<double>(cpu(washers) - washersStart);

  for (auto& t : tanks) t->RequestStop();
  for (auto& w : washers) w->RequestStop();
  for (auto& t : tanks) t->StopAndWait();
  for (auto& w : washers) w->StopAndWait();
  NumberOfWashers = 0;
  ResetDayTankState();

  if (washersNs <= 0 || minutes <= 0) {
    state.SkipWithError("the threads did not run");
    return;
  }
  state.counters["day_tanks_ms_per_minute"] = tanksNs / minutes / 1e6;
  state.counters["washers_ms_per_minute"] = washersNs / minutes / 1e6;
  state.counters["day_tanks_to_washers"] = tanksNs / washersNs;
}
BENCHMARK(BM_IdleDayTanksBesideIdleWashers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_PlantViewActingTick(benchmark::State& state) {
  BenchmarkMcuLine line(kLine, 4, 0);
  QByteArray text = "[Program]\r\nMCUCom=3\r\nNumberOfTanks=25\r\nTankSystem=False\r\nTankCol=9\r\n";
  for (int n = 1; n <= kMeters; ++n)
    text += QByteArray("[TankSystem") + QByteArray::number(n) + "]\r\nAnalog=True\r\nMCU=" +
            QByteArray::number(1 + (n - 1) / 8) + "\r\nAnalogCh=" + QByteArray::number(1 + (n - 1) % 8) +
            "\r\nFirstLabel=Tank " + QByteArray::number(n) + "\r\n";
  if (!BenchmarkPlantReady(state, line, text)) return;
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card cards(sim);
  for (int mcu = 1; mcu <= 4; ++mcu)
    cards.Set(mcu, [](zov::test::SimMcu12State& s) {
      for (int ch = 1; ch <= 8; ++ch) s.analogInputs[static_cast<size_t>(ch)] = static_cast<std::uint16_t>(40 + ch);
    });
  ClearAnalogCache();
  auto view = std::make_unique<TPlantForm>();
  view->Timer->stop();
  view->show();

  std::int64_t viewNs = 0;
  std::int64_t bareNs = 0;
  QElapsedTimer timer;
  int round = 0;
  for (auto _ : state) {
    // The two in turn, each first every other round, so that neither gains from the
    // line's or the cards' state the other left.
    const auto viewTick = [&] {
      view->Tick = 0;  // the next tick acts
      timer.start();
      view->TimerTimer();
      viewNs += timer.nsecsElapsed();
    };
    const auto bareReads = [&] {
      timer.start();
      for (int n = 1; n <= kMeters; ++n) {
        double value = 0;
        bool ok = false;
        ReadAnalogSmoothed(QStringLiteral("Meter"), 1 + (n - 1) / 8, 1 + (n - 1) % 8, value, ok);
      }
      bareNs += timer.nsecsElapsed();
    };
    if (round++ % 2 == 0) {
      viewTick();
      bareReads();
    } else {
      bareReads();
      viewTick();
    }
  }
  view.reset();
  ClearAnalogCache();
  ResetTankState();
  const double rounds = static_cast<double>(state.iterations());
  state.counters["view_tick_us"] = static_cast<double>(viewNs) / rounds / 1e3;
  state.counters["bare_reads_us"] = static_cast<double>(bareNs) / rounds / 1e3;
  state.counters["view_to_bare"] = bareNs > 0 ? static_cast<double>(viewNs) / static_cast<double>(bareNs) : 0;
}
BENCHMARK(BM_PlantViewActingTick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
