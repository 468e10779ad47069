// The main thread's share of one washer batch: the washer thread doses one group (queue,
// pre-water, a counted pump run of 30 s, final water) against a simulated card on a pty,
// on a manual clock so the batch's minutes pass at once, while the main thread serves its
// frame updates on a real washer frame in a shown window. The figure is the main thread's
// CPU time over the whole batch; the wall time of the batch is beside it.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QWidget>

#include <memory>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "washer/dosing_queue.h"
#include "washer/maskin.h"
#include "washer/maskin_frame.h"

namespace {

constexpr int kBatchPort = 3;

void WriteDataFile(const QString& name, const QByteArray& text) {
  QFile file(DataDir + name);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

void WriteBatchTables() {
  WriteDataFile(QStringLiteral("VarFil.ini"),
                "[Program]\r\nMCUCom=3\r\nWashExtractors=1\r\nControlWaterWashers=0\r\n"
                "[Extractor1]\r\nWasherType=4\r\nMCUInterFaceNr=1\r\nStopRelay=10\r\n"
                "[Products]\r\nProduct1=Alkali\r\n[ProductWeight]\r\nWeight1=1,2\r\n");
  WriteDataFile(QStringLiteral("MachineIO.ini"),
                "[Extractor1]\r\n1=1;0;2;150,0;0;0;1;0;0;1;1,2;5,0;0;0;6,0;0;1;1;0;50,0;0;0;0;0;1000;\r\n");
  WriteDataFile(QStringLiteral("MachineDosing.ini"),
                "[MachineDosing]\r\n3=Recipe3;10;\r\nProducts=1;\r\n[Heading]\r\nColWidths=20;80;40;\r\n");
  WriteDataFile(QStringLiteral("MachineSetups.ini"), "[Extractor1]\r\n3=03:Recipe3;60;0;0;0;0;0;0;0;0;0;0;0;0;0;\r\n");
  QByteArray chart = "[Extractor1]\r\n1=31.01.2024 09:00;";
  for (int i = 0; i < 30; ++i) chart += "20;";
  WriteDataFile(QStringLiteral("HzChart.ini"), chart + "\r\n");
}

// The washer thread that runs one batch of group 1 of program 3 at 60 kg and ends.
class OneBatchWasher : public TMaskin {
 public:
  OneBatchWasher() : TMaskin(1) {}

 protected:
  void Execute() override {
    Batch.dosingGroup = 1;
    Batch.program = 3;
    Batch.dosingProgram = 3;
    Batch.kilo = 60;
    Batch.waitingForReset = 1;
    RunDosingBatch();
  }
};

double ThreadCpuSeconds() { return static_cast<double>(ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID)) * 1e-9; }

void BM_OneBatchMainThreadTime(benchmark::State& state) {
  BenchmarkMcuLine line(kBatchPort, 1, 0);
  zov::ManualClock clock(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2)));
  zov::SetClock(&clock);
  {
    zov::test::SimCard sim(line.Pty());
    zov::test::SimMcu12Card cards(sim);
    cards.Set(1, [](zov::test::SimMcu12State& s) { s.pulseRates[2] = 20; });
    WriteBatchTables();
    NumberOfWashers = 1;
    QWidget box;
    auto* frame = new TMaskinFrame(&box);
    frame->setObjectName(QStringLiteral("Maskin1"));
    frame->Setup(1);
    box.resize(190, 240);
    box.show();
    CurrentScreenTargets().washerFrame = [frame](int washer) -> TMaskinFrameOps* {
      return washer == 1 ? frame : nullptr;
    };
    QCoreApplication::processEvents();

    double wall = 0;
    for (auto _ : state) {
      InitDosingQueue();
      OneBatchWasher washer;
      const auto wallStart = std::chrono::steady_clock::now();
      const double cpuStart = ThreadCpuSeconds();
      // The main thread sleeps in its event loop between the washer's calls.
      QEventLoop loop;
      QObject::connect(&washer, &QThread::finished, &loop, &QEventLoop::quit);
      washer.start();
      loop.exec();
      state.SetIterationTime(ThreadCpuSeconds() - cpuStart);
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
      washer.wait();
    }
    state.counters["batch_wall_ms"] =
        benchmark::Counter(wall * 1000.0 / static_cast<double>(state.iterations()));
    CurrentScreenTargets().washerFrame = nullptr;
  }
  zov::SetClock(nullptr);
}
BENCHMARK(BM_OneBatchMainThreadTime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
