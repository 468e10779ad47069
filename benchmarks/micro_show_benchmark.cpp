// The Micro screen's show on a full plant (14 product valves, 12 machines on three card
// strips, an IO.txt of 20,000 lines) and the I/O log view alone, as main-thread CPU time.
#include <QFile>

#include <time.h>

#include "benchmarks/micro_image_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/micro_display.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kIoLogLines = 20000;

void FullPlant(const zov::test::TempTree& tree) {
  StartFullMicroImage();
  for (int j = 0; j < 24; ++j) SetMicroValue("DosingColProdNo", static_cast<std::uint32_t>(j % 14 + 1), j);
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Product %1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
    SetMicroValue("ProductOutPutNo", static_cast<std::uint32_t>(p + 2), p);
  }
  for (int m = 1; m <= 12; ++m) {
    SetMicroText("MachineName", QStringLiteral("Washer %1").arg(m), m);
    SetMicroValue("MachineOutPutNo", static_cast<std::uint32_t>(16 + m), m);
  }
  SaveMicroImage(MicroProjectFilePath());
  WriteVarFil("ZovMicro", "IOLogging", "True");
  QByteArray log = "01.02.2026 10:00:00\r\n";
  for (int i = 1; i <= kIoLogLines; ++i)
    log += QByteArray::number(i) + ";[ 10011 ]  (19);" + QByteArray::number(i * 11) + ";10:00:01;01.02.2026;0;HoldON\r\n";
  tree.WriteFile(QStringLiteral("Error/IO.txt"), log);
}

// The show's MVC buffer check asks a card that is not there; its pauses between tries go
// by on a manual clock, so only the main thread's own work is measured.
struct ManualClockForShow {
  ManualClockForShow() { zov::SetClock(&clock); }
  ~ManualClockForShow() { zov::SetClock(nullptr); }
  zov::ManualClock clock;
};

// A full plant in a temp tree on the manual clock; the globals the show sets are put back
// when it goes, after the form is gone.
struct FullPlantBench {
  FullPlantBench() {
    tree.UseStandardDirectories();
    FullPlant(tree);
  }
  ~FullPlantBench() {
    MicroUpdateEnabled = false;
    ClearMicroPageDirty();
    MicroFlashImage.Clear();
  }
  ManualClockForShow clock;
  zov::test::TempTree tree;
};

double MainThreadSeconds(std::int64_t startNs) {
  return static_cast<double>(ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID) - startNs) / 1e9;
}

void BM_MicroFormShowFullPlant(benchmark::State& state) {
  FullPlantBench plant;
  TMicroForm form;
  form.Init1();
  for (auto _ : state) {
    const std::int64_t start = ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID);
    form.FormShow();
    state.SetIterationTime(MainThreadSeconds(start));
  }
  state.counters["ioRows"] = form.Display().Grid14->RowCount();
  state.counters["washers"] = form.Display().WashExtractorsMicro;
}
BENCHMARK(BM_MicroFormShowFullPlant)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first show of a new screen: every frame and the strip built for the first time.
void BM_MicroFormFirstShow(benchmark::State& state) {
  FullPlantBench plant;
  for (auto _ : state) {
    TMicroForm form;
    form.Init1();
    const std::int64_t start = ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID);
    form.FormShow();
    state.SetIterationTime(MainThreadSeconds(start));
  }
}
BENCHMARK(BM_MicroFormFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MicroIoLogView(benchmark::State& state) {
  FullPlantBench plant;
  TMicroForm form;
  form.Init1();
  form.FormShow();
  for (auto _ : state) {
    const std::int64_t start = ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID);
    form.Display().FillIoLog();
    state.SetIterationTime(MainThreadSeconds(start));
  }
  state.counters["ioRows"] = form.Display().Grid14->RowCount();
}
BENCHMARK(BM_MicroIoLogView)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
