// Forty washers of WasherType 4 at rest on one MCU line: forty real washer threads, no
// program signal on their inputs, three washers to a card on fourteen simulated MCU cards
// on a pseudo-terminal, their frames in a shown window on the main thread, which also runs
// the main window's 1 s count of every frame's used time. Real clock: one benchmark round
// is one second of the plant.
//
// Counters:
//   cpu_us_per_washer_round  CPU time of the washer threads per polling round of one washer
//   main_ms_per_second       the main thread's CPU time per second (serving the frames)
//   core_percent             washer threads and main thread together, in % of one core
//   rounds_per_second        polling rounds of all washers per second (about 40)
// The simulated cards' own thread is the plant's hardware and is not counted. Goal: under
// 5 % of one core in all.
//   build-release/benchmarks/idle_washers_benchmark
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "mcu/mcu_frame.h"
#include "shell/screen_updates.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "washer/maskin.h"
#include "washer/maskin_frame.h"

namespace {

constexpr int kIdleLine = 3;
constexpr int kIdleWashers = 40;
constexpr int kWashersPerCard = 3;  // 5 signal bits each on a card's 16 inputs
constexpr int kIdleCards = (kIdleWashers + kWashersPerCard - 1) / kWashersPerCard;

QByteArray IdlePlantSettings() {
  QByteArray varFil = "[Program]\r\nMCUCom=" + QByteArray::number(kIdleLine) + "\r\nWashExtractors=" +
                      QByteArray::number(kIdleWashers) + "\r\n";
  for (int n = 1; n <= kIdleWashers; ++n) {
    const int card = (n - 1) / kWashersPerCard + 1;
    const int position = (n - 1) % kWashersPerCard * 5 + 1;
    varFil += "[Extractor" + QByteArray::number(n) + "]\r\nName=Washer " + QByteArray::number(n) +
              "\r\nWasherType=4\r\nMCUInterFaceNr=" + QByteArray::number(card) + "\r\nMCUInterFacePosNr=" +
              QByteArray::number(position) + "\r\nStopRelay=0\r\n";
  }
  return varFil;
}

using MeasuredMaskin = CpuMeasuredThread<TMaskin>;

// A washer's frame that counts the thread's state updates: a washer at rest shows its
// state once per polling round.
class CountingFrame : public TMaskinFrameOps {
 public:
  CountingFrame(TMaskinFrame& frame, std::atomic<long>& rounds) : frame_(frame), rounds_(rounds) {}
  QWidget* Widget() override { return frame_.Widget(); }
  void Setup(int washer) override { frame_.Setup(washer); }
  void SaveValues() override { frame_.SaveValues(); }
  void EnableEdits(bool allowed) override { frame_.EnableEdits(allowed); }
  void ShowUserControls() override { frame_.ShowUserControls(); }
  void RefreshProduction() override { frame_.RefreshProduction(); }
  void TickUsedTime() override { frame_.TickUsedTime(); }
  void SetStatusText(const QString& text) override { frame_.SetStatusText(text); }
  void ShowMachineState(int kilo, int classification, int dosingGroup, int customer, int calculatedTime, int okFlag,
                        const QString& statusText, const QString& messageLines) override {
    ++rounds_;
    frame_.ShowMachineState(kilo, classification, dosingGroup, customer, calculatedTime, okFlag, statusText,
                            messageLines);
  }
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    frame_.ReadOperatorValues(kilo, classification, dosingGroup, customer);
  }

 private:
  TMaskinFrame& frame_;
  std::atomic<long>& rounds_;
};

void BM_FortyIdleWashersOnOneLine(benchmark::State& state) {
  BenchmarkMcuLine line(kIdleLine, kIdleCards, 0);
  ResetMcuAnswered();
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return;
  }
  QFile settings(DataDir + QStringLiteral("VarFil.ini"));
  const QByteArray plant = IdlePlantSettings();
  if (!settings.open(QIODevice::WriteOnly) || settings.write(plant) != plant.size()) {
    state.SkipWithError("VarFil.ini not written");
    return;
  }
  settings.close();
  NumberOfWashers = kIdleWashers;
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card cards(sim);

  std::atomic<long> rounds = 0;
  QWidget box;
  std::vector<std::unique_ptr<CountingFrame>> frames;
  for (int n = 1; n <= kIdleWashers; ++n) {
    auto* frame = new TMaskinFrame(&box);
    frame->setObjectName(QStringLiteral("Maskin") + QString::number(n));
    frame->move(180 * ((n - 1) % 10), 240 * ((n - 1) / 10));
    frame->Setup(n);
    frames.push_back(std::make_unique<CountingFrame>(*frame, rounds));
  }
  box.resize(1810, 970);
  box.show();
  CurrentScreenTargets().washerFrame = [&frames](int washer) -> TMaskinFrameOps* {
    return washer >= 1 && washer <= kIdleWashers ? frames[static_cast<std::size_t>(washer - 1)].get() : nullptr;
  };
  // The main window counts every frame's used time once a second.
  QTimer tick;
  tick.setInterval(1000);
  QObject::connect(&tick, &QTimer::timeout, [&frames] {
    for (const auto& frame : frames) frame->TickUsedTime();
  });
  tick.start();

  std::vector<std::unique_ptr<MeasuredMaskin>> washers;
  for (int n = 1; n <= kIdleWashers; ++n) washers.push_back(std::make_unique<MeasuredMaskin>(n));
  for (const auto& washer : washers) washer->start();
  // Every thread past its first round before the measuring starts.
  ServeMainThreadFor(3000);

  auto washerCpu = [&washers] {
    std::int64_t sum = 0;
    for (const auto& washer : washers) sum += washer->CpuNsSoFar();
    return sum;
  };
  const std::int64_t washerStart = washerCpu();
  const std::int64_t mainStart = ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID);
  const long roundsStart = rounds;
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) ServeMainThreadFor(1000);
  const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  const double washerNs = static_cast<double>(washerCpu() - washerStart);
  const double mainNs = static_cast<double>(ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID) - mainStart);
  const double measuredRounds = static_cast<double>(rounds - roundsStart);

  for (const auto& washer : washers) washer->RequestStop();
  for (const auto& washer : washers) washer->StopAndWait();
  tick.stop();
  CurrentScreenTargets().washerFrame = nullptr;
  NumberOfWashers = 0;

  bool allReady = true;
  for (const auto& washer : washers) allReady = allReady && washer->ClockReady();
  if (!allReady || measuredRounds <= 0 || seconds <= 0) {
    state.SkipWithError("the washer threads did not run their rounds");
    return;
  }
  state.counters["cpu_us_per_washer_round"] = washerNs / measuredRounds / 1e3;
  state.counters["main_ms_per_second"] = mainNs / seconds / 1e6;
  state.counters["core_percent"] = (washerNs + mainNs) / (seconds * 1e9) * 100.0;
  state.counters["rounds_per_second"] = measuredRounds / seconds;
}
BENCHMARK(BM_FortyIdleWashersOnOneLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
