// The main thread's share of one second of a plant of 40 washers: each washer thread
// shows its state in its frame once a second and the main window's 1 s timer counts every
// frame's used time, on real frames in a shown window whose repaint is included. Idle:
// every washer waits for its program signal; dosing: every washer doses against its
// calculated time, so every used time changes each second.
#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "benchmarks/qt_benchmark_main.h"
#include "core/global_settings.h"
#include "shell/screen_updates.h"
#include "tests/support/temp_tree.h"
#include "washer/maskin_frame.h"

namespace {

constexpr int kWashers = 40;

QByteArray PlantSettings() {
  QByteArray varFil = "[Program]\r\nWashExtractors=40\r\n";
  for (int n = 1; n <= kWashers; ++n)
    varFil += "[Extractor" + QByteArray::number(n) + "]\r\nName=Washer " + QByteArray::number(n) +
              "\r\nKilo=60\r\nProgNr=3\r\nDosingGroup=2\r\nCustomerNu=1\r\nMachineDayTargetKilo=2000\r\n";
  return varFil;
}

QByteArray ProgramTable() {
  QByteArray table;
  for (int n = 1; n <= kWashers; ++n)
    table += "[Extractor" + QByteArray::number(n) + "]\r\nMin=1;10\r\nMax=99;250\r\n3=3:Recipe3;60\r\n";
  return table;
}

class FortyWashers {
 public:
  FortyWashers() {
    tree_.UseStandardDirectories();
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), PlantSettings());
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), ProgramTable());
    tree_.WriteFile(QStringLiteral("Data/MachineDosing.ini"), "[MachineDosing]\r\n3=Recipe3;1;2\r\n");
    NumberOfWashers = kWashers;
    for (int n = 1; n <= kWashers; ++n) {
      auto* frame = new TMaskinFrame(&box_);
      frame->setObjectName(QStringLiteral("Maskin") + QString::number(n));
      frame->move(180 * n - 170, 0);
      frame->Setup(n);
      frame->RefreshProduction();
      frames_.push_back(frame);
      threads_.push_back(std::make_unique<TScreenUpdates>());
    }
    box_.resize(180 * kWashers + 10, 240);
    box_.show();
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      return washer >= 1 && washer <= kWashers ? frames_[static_cast<std::size_t>(washer - 1)] : nullptr;
    };
    QCoreApplication::processEvents();
  }
  ~FortyWashers() { CurrentScreenTargets().washerFrame = nullptr; }

  TScreenUpdates& Thread(int washer) { return *threads_[static_cast<std::size_t>(washer - 1)]; }
  void TickAll() {
    for (TMaskinFrame* frame : frames_) frame->TickUsedTime();
  }

 private:
  zov::test::TempTree tree_;
  QWidget box_;
  std::vector<TMaskinFrame*> frames_;
  std::vector<std::unique_ptr<TScreenUpdates>> threads_;
};

void BM_FortyIdleWashersOneSecond(benchmark::State& state) {
  FortyWashers plant;
  const QString waiting = QStringLiteral("Waiting");
  for (auto _ : state) {
    for (int n = 1; n <= kWashers; ++n) plant.Thread(n).ShowWasherState(n, -1, -1, -1, -1, 0, waiting, QString());
    plant.TickAll();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_FortyIdleWashersOneSecond)->Unit(benchmark::kMillisecond);

// The same second with the updates coming from a worker thread, each handed to the main
// thread and waited for as the washer threads do it: the main thread's dispatch is
// included.
void BM_FortyIdleWashersOneSecondFromAThread(benchmark::State& state) {
  FortyWashers plant;
  const QString waiting = QStringLiteral("Waiting");
  std::atomic<int> requested{0};
  std::atomic<int> served{0};
  std::atomic<bool> stop{false};
  std::thread washers([&] {
    int seen = 0;
    while (!stop) {
      if (requested.load() == seen) {
        std::this_thread::yield();
        continue;
      }
      ++seen;
      for (int n = 1; n <= kWashers; ++n) plant.Thread(n).ShowWasherState(n, -1, -1, -1, -1, 0, waiting, QString());
      served = seen;
    }
  });
  int round = 0;
  for (auto _ : state) {
    requested = ++round;
    while (served.load() != round) QCoreApplication::processEvents();
    plant.TickAll();
    QCoreApplication::processEvents();
  }
  stop = true;
  washers.join();
}
BENCHMARK(BM_FortyIdleWashersOneSecondFromAThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FortyDosingWashersOneSecond(benchmark::State& state) {
  FortyWashers plant;
  const QString dosing = QStringLiteral("Dosing Product:Alkali");
  for (int n = 1; n <= kWashers; ++n) {
    plant.Thread(n).ShowWasherState(n, 60, 3, 2, 1, 1, dosing, QString());
    plant.Thread(n).ShowWasherDosingTime(n, 600, dosing);
  }
  for (auto _ : state) {
    for (int n = 1; n <= kWashers; ++n) plant.Thread(n).ShowWasherState(n, -1, -1, -1, -1, 1, dosing, QString());
    plant.TickAll();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_FortyDosingWashersOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
