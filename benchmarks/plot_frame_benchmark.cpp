// The trend plot: adding a point costs the same however many the plot holds (the
// 10,000th against the 10th), and drawing the whole plot again from ten series of 10,000
// points each.
#include "benchmarks/qt_benchmark_main.h"
#include "mcu/plot_frame.h"
#include "platform/clock.h"

#include <chrono>

namespace {

const QDateTime kBenchStart(QDate(2024, 5, 6), QTime(0, 0));

// A plot of `series` series holding `points` points each, one second apart, the plot
// scrolled along as the program's monitors do.
void FillPlot(TPlotFrame& frame, zov::ManualClock& clock, int series, int points) {
  clock.SetNow(kBenchStart);
  frame.Setup(series, 0, 100, 4, 0, 0, 0, 1, 0, 1000000, QStringLiteral("%"), QString(), 5, nullptr, false);
  for (int i = 0; i < points; ++i) {
    clock.Advance(1000);
    for (int n = 1; n <= series; ++n) frame.AddPoint(n, true, clock.Now(), (i * 7 + n * 13) % 100);
  }
}

// A shown plot on the manual clock.
struct ShownPlot {
  ShownPlot() {
    zov::SetClock(&clock);
    frame.resize(800, 300);
    frame.show();
    QApplication::processEvents();
  }
  ~ShownPlot() { zov::SetClock(nullptr); }
  zov::ManualClock clock{kBenchStart};
  TPlotFrame frame;
};

void BM_PlotAddPoint(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0)) - 1;
  ShownPlot plot;
  TPlotFrame& frame = plot.frame;
  zov::ManualClock& clock = plot.clock;
  for (auto _ : state) {
    FillPlot(frame, clock, 1, held);
    clock.Advance(1000);
    // Only the one call is timed, with the wall clock.
    const auto start = std::chrono::steady_clock::now();
    frame.AddPoint(1, true, clock.Now(), 42);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_PlotAddPoint)->Arg(10)->Arg(10000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PlotRedraw(benchmark::State& state) {
  ShownPlot plot;
  TPlotFrame& frame = plot.frame;
  FillPlot(frame, plot.clock, 10, 10000);
  state.counters["plot_width"] = frame.PaintBox->width();
  for (auto _ : state) {
    frame.RedrawPicture();
    frame.PaintBox->repaint();
  }
}
BENCHMARK(BM_PlotRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
