// The monthly production report reads a year's day production file and the cost-group
// files of every unit to print one month: it should cost at most 20 times reading and
// splitting those files bare. One Micro batch's process report (the card thread waits for
// it) has no goal; its figure is kept for comparison.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/directories.h"
#include "core/text_logs.h"
#include "reports/monthly_report.h"
#include "reports/process_report.h"

namespace {

// Cost-group files are written for units 0 to 8, so nine files are read, one more than the tunnel
// count.
constexpr int kTunnels = 8;

// A leap year of days and a plant of 8 tunnels with cost groups.
struct MonthTree {
  QTemporaryDir dir;
  // The four directories are saved here, before the constructor body points them all at the temp
  // folder, and the destructor restores them; because they share one folder, a file written
  // through DataDir is also found through ProdDir.
  QString oldData = DataDir, oldProd = ProdDir, oldBmp = BmpDir, oldError = ErrorDir;

  MonthTree() {
    DataDir = dir.path() + QStringLiteral("/");
    ProdDir = DataDir;
    BmpDir = DataDir;
    ErrorDir = DataDir;
    for (const char* folder : {"pdf", "reportpdf", "reportjson"}) QDir().mkpath(ProdDir + QLatin1String(folder));
    Write(QStringLiteral("VarFil.ini"), "[Program]\r\nProjectname=Laundry\r\nXeqGroup=True\r\nNumberOfTunnels=" +
                                             QByteArray::number(kTunnels) + "\r\n[Counters]\r\nNewReset=400\r\n"
                                                                            "NewProgramTransfer=410\r\n");
    // One line per day of 2024, 366 plus the header: kilo is 8000 plus the day of the year (1 Feb
    // gives 8032), the ninth field is 1240 and the tenth the weekday name.
    QByteArray days = "Dato;Kilo;Timer;Kg/Time\r\n";
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1))
      days += day.toString(QStringLiteral("dd.MM")).toLatin1() + ';' + QByteArray::number(8000 + day.dayOfYear()) +
              ";;;;;;;1240;" + day.toString(QStringLiteral("dddd")).toLatin1() + "\r\n";
    Write(QStringLiteral("2024_ProdFile.txt"), days);
    // Xeq1 for unit u is 1000·u + 11, so unit 3 gives 3011; Xeq2 and Xeq3 are the same in every
    // file.
    for (int unit = 0; unit <= kTunnels; ++unit)
      Write(CostGroupFile(unit), "[kilo]\r\nXeq1=" + QByteArray::number(1000 * unit + 11) + "\r\nXeq2=250\r\nXeq3=75\r\n");
  }
  ~MonthTree() {
    DataDir = oldData;
    ProdDir = oldProd;
    BmpDir = oldBmp;
    ErrorDir = oldError;
  }
  static QString CostGroupFile(int unit) { return QStringLiteral("Xeq%1.ini").arg(unit); }
  void Write(const QString& name, const QByteArray& bytes) const {
    QFile f(DataDir + name);
    // If the file cannot be opened nothing is written and the file is simply missing.
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
};

// The baseline: the same year file split on ';' and the cost-group files split on '=', with the
// field count passed to DoNotOptimize so the splitting is kept.
void BM_ReadAndSplitYearAndCostGroups(benchmark::State& state) {
  MonthTree tree;
  for (auto _ : state) {
    qsizetype fields = 0;
    for (const QString& line : ReadTextFileLines(ProdDir + QStringLiteral("2024_ProdFile.txt")))
      fields += line.split(QLatin1Char(';')).size();
    for (int unit = 0; unit <= kTunnels; ++unit)
      for (const QString& line : ReadTextFileLines(DataDir + MonthTree::CostGroupFile(unit)))
        fields += line.split(QLatin1Char('=')).size();
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(BM_ReadAndSplitYearAndCostGroups)->Unit(benchmark::kMillisecond);

void BM_MonthlyReport31Days(benchmark::State& state) {
  MonthTree tree;
  // The same files and arguments every round, so each report reads identical input.
  for (auto _ : state)
    MakeMonthlyProductionReport(QStringLiteral("2024_ProdFile.txt"), QStringLiteral("2024"), 1, 12, false, true, false);
}
BENCHMARK(BM_MonthlyReport31Days)->Unit(benchmark::kMillisecond);

void BM_ProcessReport(benchmark::State& state) {
  MonthTree tree;
  // Sixteen header lines, three products, 12 events (codes 1 to 12 at 09:00 to 09:11) and 40 curve
  // points (09:00:30 to 09:39:30, values 20 to 59), built once outside the loop.
  const QStringList lines{"Laundry;Hotel Nord", "Report;Process report", "Date;2024-03-05 10:15:00",
                          "Machine;3;(Washer 3)", "Customer;0", "Program;12", "Recipe name;Sheets", "Kilo load;60",
                          "Total process time;00:00:00", "Process number;7", "Water usage;450", "Energy usage;12.5",
                          "Dosing result;Ok;1", "Termical result;Ok;1;635;600", "Chemical result;Ok;1",
                          "pH result;Ok;1"};
  const QStringList products{"Detergent (1);12;720;100%", "Bleach (2);4;240;98%", "Softener (5);2;120;100%"};
  QStringList events, curve;
  for (int n = 0; n < 12; ++n) events << QStringLiteral("%1;2024-03-05 09:%2:00").arg(n % 15 + 1).arg(n, 2, 10, QLatin1Char('0'));
  for (int n = 0; n < 40; ++n) curve << QStringLiteral("2024-03-05 09:%1:30;%2;7.5").arg(n, 2, 10, QLatin1Char('0')).arg(20 + n);
  for (auto _ : state) MakeProcessReport(lines, products, events, curve, false);
}
BENCHMARK(BM_ProcessReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
