// The production day report reads a whole week's log to print one day: it should cost
// little more than reading that log. The large grid report has no goal; its figure is kept
// for comparison.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/directories.h"
#include "core/text_logs.h"
#include "reports/grid_report.h"
#include "reports/production_report.h"

namespace {

// A week of a 40-washer plant: about 20,000 batches.
struct ReportTree {
  // The temporary folder exists before the saved paths are taken, and since members are destroyed
  // after the destructor body, it is still there while the globals are put back.
  QTemporaryDir dir;
  QString log;
  // These initialisers run before the constructor body, so they hold the paths as they were before
  // the tree points them at the temporary folder.
  QString oldData = DataDir, oldProd = ProdDir, oldBmp = BmpDir;

  ReportTree() {
    // All three directories share the temporary folder, so the report reads the log and writes its
    // output into the same place.
    DataDir = dir.path() + QStringLiteral("/");
    ProdDir = DataDir;
    BmpDir = DataDir;
    QDir().mkpath(ProdDir + QStringLiteral("pdf"));
    log = ProdDir + QStringLiteral("EX202410.Txt");
    QFile f(log);
    // If the log cannot be opened, the constructor returns with only the directories set and no
    // log.
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write("Date;Time;Customer;Extractor;Class;ClassName;Kilo;Soap;Softener;\r\n");
    // 7 days of 2,860 lines give 20,020 batches on 2024-03-04 to 03-10. For example, batch 130
    // becomes 01:10:00, customer 4, extractor 11, class 11 named "Program 11", kilo "30,5"; both
    // %6 take the same value.
    for (int day = 0; day < 7; ++day)
      for (int batch = 0; batch < 2860; ++batch)
        f.write(QStringLiteral("2024-03-%1;%2:%3:00;%4;%5;%6;Program %6;%7,5;120;40;\r\n")
                    .arg(4 + day, 2, 10, QLatin1Char('0'))
                    .arg(batch / 120 % 24, 2, 10, QLatin1Char('0'))
                    .arg(batch % 60, 2, 10, QLatin1Char('0'))
                    .arg(batch % 7)
                    .arg(batch % 40 + 1)
                    .arg(batch % 30 + 1)
                    .arg(20 + batch % 40)
                    .toLatin1());
  }
  ~ReportTree() {
    DataDir = oldData;
    ProdDir = oldProd;
    BmpDir = oldBmp;
  }
};

// This is the reference figure: the week log read and split on ';'. Each line has nine separators
// and so ten parts; the sum goes to DoNotOptimize so the work is kept.
void BM_ReadAndSplitWeekLog(benchmark::State& state) {
  ReportTree tree;
  for (auto _ : state) {
    qsizetype fields = 0;
    for (const QString& line : ReadTextFileLines(tree.log)) fields += line.split(QLatin1Char(';')).size();
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(BM_ReadAndSplitWeekLog)->Unit(benchmark::kMillisecond);

void BM_ProductionDayReport(benchmark::State& state) {
  ReportTree tree;
  for (auto _ : state) {
    bool noData = false;
    // 2024-03-06 is the third of the seven days, so the report has to pass over the whole file to
    // print one day of it.
    MakeProductionReport(tree.log, QStringLiteral("Ex"), false, QDate(2024, 3, 6), 0, 0, noData);
    benchmark::DoNotOptimize(noData);
  }
}
BENCHMARK(BM_ProductionDayReport)->Unit(benchmark::kMillisecond);

void BM_GridReport10000Rows(benchmark::State& state) {
  ReportTree tree;
  // The header and 10,000 rows are built outside the timed loop, so only MakeGridReport is
  // measured.
  QList<QStringList> rows{{QStringLiteral("Time"), QStringLiteral("Unit"), QStringLiteral("Text")}};
  for (int n = 0; n < 10000; ++n)
    rows.append({QStringLiteral("10:%1").arg(n % 60), QStringLiteral("M%1").arg(n % 40 + 1),
                 QStringLiteral("Event number %1 of the day").arg(n)});
  GridReportOptions options;
  for (auto _ : state) MakeGridReport(rows, QStringLiteral("Events"), options);
}
BENCHMARK(BM_GridReport10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
