// The main thread's time for one tick of the main window's busiest timers on a running
// plant: three MCU cards on the MCU line and the computer control card on the alarm line,
// all simulated on pseudo-terminals, so the card exchanges take the time a serial line
// and the cards' answers give them.
//   build/benchmarks/main_timers_benchmark
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "benchmarks/qt_benchmark_main.h"

#include <memory>

#include "tests/shell/main_window_rig.h"
#include "tests/shell/shell_test_threads.h"

namespace {

using namespace zov::test;

// The window of a running plant on the system's clock, its timers stopped for the
// benchmark to tick them.
class RunningPlant : public MainWindowRig {
 public:
  RunningPlant() : MainWindowRig(std::nullopt) {
    VarFil("McuCom=4\r\nAlarmCom=5\r\nNumberOfMCU1=3\r\nNumberOfMCU2=0\r\nWashExtractors=2\r\nWatchDog=True\r\n"
           "NewWatchDogNumber=4\r\nLostComMCU=1\r\nLostComRelay=12\r\nExternalAlarmBlitzRelay=6\r\n"
           "AutoResetTimer=100000\r\n");
    Cards();
    ComputerCard();
    WasherDosing().CreateMaskin = [](int n) { return new StandInThread(QStringLiteral("Maskin%1").arg(n)); };
    Show();
    StopTimers();
  }
  TZovMCUControl& Window() { return *window; }
  // Card exchanges on both lines so far.
  double Exchanges() { return static_cast<double>(sim->Requests().size() + AlarmSim().Requests().size()); }
};

// The event bars, the stop switch and the computer control card's status, fan and
// watchdog retrigger.
void BM_BlinkTimerTickWithComputerCard(benchmark::State& state) {
  RunningPlant plant;
  const double before = plant.Exchanges();
  for (auto _ : state) plant.Window().BlinkTimerTimer();
  state.counters["exchanges"] = benchmark::Counter(plant.Exchanges() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BlinkTimerTickWithComputerCard)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// An IOTimer tick with an alarm running: the auto reset's count, the alarm time, the
// lost-communication relay on its card and the lists' save every 60th tick.
void BM_IOTimerTick(benchmark::State& state) {
  RunningPlant plant;
  plant.Window().ActivateAlarmRelays(2, 22, 3600);
  const double before = plant.Exchanges();
  for (auto _ : state) plant.Window().IOTimerTimer();
  state.counters["exchanges"] = benchmark::Counter(plant.Exchanges() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IOTimerTick)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
