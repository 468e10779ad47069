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

#include "core/ini_access.h"
#include "mcu/serial_line.h"
#include "platform/registry.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/clock_command.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/sim_mcu5_card.h"
#include "tests/support/temp_tree.h"

namespace {

using namespace zov::test;

constexpr int kBenchMcuPort = 4;
constexpr int kBenchAlarmPort = 5;

class RunningPlant {
 public:
  RunningPlant() : clock_(tree_) {
    tree_.UseStandardDirectories();
    clock_.Record();
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nVer=Quenmar V8\r\nMcuCom=4\r\nAlarmCom=5\r\nNumberOfMCU1=3\r\nNumberOfMCU2=0\r\n"
                    "WashExtractors=2\r\nWatchDog=True\r\nNewWatchDogNumber=4\r\nLostComMCU=1\r\nLostComRelay=12\r\n"
                    "ExternalAlarmBlitzRelay=6\r\nAutoResetTimer=100000\r\n");
    mcuPty_.AssignToPort(kBenchMcuPort);
    alarmPty_.AssignToPort(kBenchAlarmPort);
    mcuSim_ = std::make_unique<SimCard>(mcuPty_);
    cards_ = std::make_unique<SimMcu12Card>(*mcuSim_);
    alarmSim_ = std::make_unique<SimCard>(alarmPty_);
    computerCard_ = std::make_unique<SimMcu5Card>(*alarmSim_);
    savedEnd_ = TZovMCUControl::ProgramEnd();
    TZovMCUControl::ProgramEnd() = [this](int, bool) { ended_ = true; };
    WasherDosing().CreateMaskin = [](int n) { return new StandInThread(QStringLiteral("Maskin%1").arg(n)); };
    window_ = new TZovMCUControl;
    window_->show();
    for (QTimer* timer : {window_->BlinkTimer(), window_->IOTimer(), window_->MinuttTimer(), window_->NoedTimer(),
                          window_->HeartBeatTimer()})
      timer->stop();
  }
  ~RunningPlant() {
    window_->close();
    if (!QTest::qWaitFor([this] { return ended_; }, 20000)) qWarning("the plant did not close");
    delete window_;
    TZovMCUControl::ProgramEnd() = savedEnd_;
    ClearNeighbourServices();
    for (int port = 1; port <= kLastComPort; ++port) CloseComPort(port);
  }
  TZovMCUControl& Window() { return *window_; }
  // Card exchanges on both lines so far.
  double Exchanges() const {
    return static_cast<double>(mcuSim_->Requests().size() + alarmSim_->Requests().size());
  }

 private:
  TempTree tree_;
  BoxRecorder boxes_;
  ClockCommand clock_;
  PtyPair mcuPty_;
  PtyPair alarmPty_;
  std::unique_ptr<SimCard> mcuSim_;
  std::unique_ptr<SimMcu12Card> cards_;
  std::unique_ptr<SimCard> alarmSim_;
  std::unique_ptr<SimMcu5Card> computerCard_;
  std::function<void(int, bool)> savedEnd_;
  TZovMCUControl* window_ = nullptr;
  bool ended_ = false;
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
