// The pump results window on a week of 5,000 dosings: the file read and the results grid
// filled, then one product's performance window and its chart's first page.
#include <QTableWidget>

#include "benchmarks/qt_benchmark_main.h"
#include "micro/pump_result_forms.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kLines = 5000;

QByteArray WeekFile() {
  QByteArray file = "Product;P.Time;C.Time;Result;TimeOut;C.Puls;P.Puls;DateTime;No;DosCol\r\n";
  for (int k = 1; k <= kLines; ++k) {
    const int product = k % 14 + 1;
    file += "Product" + QByteArray::number(product) + ';' + QByteArray::number(10 + k % 7) + ';' +
            QByteArray::number(11 + k % 9) + ';' + QByteArray::number(90 + k % 11) + ";30;" +
            QByteArray::number(k % 50) + ";42;11.12.2026 09:" + QByteArray::number(k % 60) + ';' +
            QByteArray::number(k) + ';' + QByteArray::number(k % 24) + "\r\n";
  }
  return file;
}

void BM_PumpResultsWeek(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  zov::ManualClock clock(QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
  zov::SetClock(&clock);
  tree.WriteFile(QStringLiteral("Log/") + PumpResultsFile(clock.Now().date()).section(u'/', -1), WeekFile());
  TPumpResultForm form;
  for (auto _ : state) {
    form.LoadCurrentWeek();
    form.GridClick(0);
    form.Performance->ChartClick();
    benchmark::DoNotOptimize(form.Performance->ChartWindow()->grab());  // the first page painted
  }
  state.counters["rows"] = form.Grid->rowCount();
  zov::SetClock(nullptr);
}
BENCHMARK(BM_PumpResultsWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
