// The energy system's day chart and week log viewer beside bare reads of their files.
//
//   DrawEnergyDay        one day drawn in the energy chart from a week file holding a full
//                        week of records at one per 3 s (201,600 records, 12.5 MB)
//   StepEnergyDay        the same, stepping between two days with "Next date" and
//                        "Previous date"
//   ReadBrundoWeekBare   that whole file read through ReadBrundoAnalogFile
//   LoadWeekLog          the week log viewer loading a full week at one line per 30 s
//                        (20,160 lines) with its calculated columns
//   SplitWeekLogBare     the same file read and every line split at ';'
// Goals: DrawEnergyDay at most 5 times ReadBrundoWeekBare, LoadWeekLog at most 5 times
// SplitWeekLogBare.
//   build-release/benchmarks/energy_viewers_benchmark
#include <QCheckBox>
#include <QFile>
#include <QLineSeries>

#include "benchmarks/qt_benchmark_main.h"
#include "core/directories.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"
#include "utilities/energy_charts.h"
#include "utilities/energy_files.h"
#include "utilities/energy_log_viewers.h"

namespace {

constexpr int kSecondsPerRecord = 3;
constexpr int kSecondsPerLogLine = 30;

struct EnergyFiles {
  EnergyFiles() {
    tree.UseStandardDirectories();
    const QDate today = zov::Now().date();
    const ChartWeek week = DefaultChartWeek(today);
    const QDate monday = *IsoWeekMonday(2000 + week.aar, week.uke);
    brundo = SynkDir + EnergyChartFileName(1, week.aar, week.uke);
    QByteArray bytes;
    BrundoAnalogRecord r;
    r.analogSecond = {100, 200, 300, 400, 500};
    for (int s = 0; s < 7 * 86400; s += kSecondsPerRecord) {
      const QDateTime at = QDateTime(monday, QTime(0, 0)).addSecs(s);
      r.time = RecordTimeOf(at);
      r.fastAnalog = {40.0 + s % 7, 35.5, 20.0 + s % 11, 12};
      r.inputs = static_cast<std::uint8_t>(s);
      r.outputs = static_cast<std::uint8_t>(s >> 3);
      r.analogOut1 = static_cast<std::uint8_t>(s % 101);
      const RecordBytes<BrundoAnalogRecord> b = EncodeRecord(r);
      bytes.append(reinterpret_cast<const char*>(b.data()), BrundoAnalogRecord::kSize);
    }
    QFile f(brundo);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();

    weekLog = EnergyWeekLogFile(1, today);
    QByteArray text = kEnergyWeekLogHeader.toUtf8() + "\r\n";
    for (int s = 0; s < 7 * 86400; s += kSecondsPerLogLine) {
      QStringList fields{QDateTime(monday, QTime(0, 0)).addSecs(s).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))};
      for (int c = 1; c < kWeekLogColumns; ++c) fields << QString::number((s / kSecondsPerLogLine) * c % 997);
      text += fields.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    QFile log(weekLog);
    if (log.open(QIODevice::WriteOnly)) log.write(text);
  }
  zov::test::TempTree tree;
  QString brundo;
  QString weekLog;
};

EnergyFiles& Files() {
  static EnergyFiles files;
  return files;
}

void DrawEnergyDay(benchmark::State& state) {
  Files();
  TEnergiChartForm form;
  form.ShowFor(1);
  form.NesteClick();  // Tuesday: a day in the middle of the file
  for (auto _ : state) form.DrawDay();
  state.counters["points"] = form.Series[0]->count();
}
BENCHMARK(DrawEnergyDay)->Unit(benchmark::kMillisecond);

// As the user steps: every drawing is of another day, so the time axis moves too.
void StepEnergyDay(benchmark::State& state) {
  Files();
  TEnergiChartForm form;
  form.ShowFor(1);
  form.NesteClick();
  bool forward = true;
  for (auto _ : state) {
    if (forward)
      form.NesteClick();
    else
      form.ForrigeClick();
    forward = !forward;
  }
  state.counters["points"] = form.Series[0]->count();
}
BENCHMARK(StepEnergyDay)->Unit(benchmark::kMillisecond);

void ReadBrundoWeekBare(benchmark::State& state) {
  const QString file = Files().brundo;
  for (auto _ : state) {
    qint64 count = 0;
    ReadBrundoAnalogFile(file, [&count](const BrundoAnalogRecord& r) { count += r.inputs; });
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(ReadBrundoWeekBare)->Unit(benchmark::kMillisecond);

void LoadWeekLog(benchmark::State& state) {
  Files();
  THeatExchangerloggform form;
  form.ShowFor(1);
  for (auto _ : state) form.CheckBox1Click();
}
BENCHMARK(LoadWeekLog)->Unit(benchmark::kMillisecond);

void SplitWeekLogBare(benchmark::State& state) {
  const QString file = Files().weekLog;
  for (auto _ : state) {
    qsizetype fields = 0;
    for (const QString& line : ReadTextFileLines(file)) fields += line.split(QLatin1Char(';')).size();
    benchmark::DoNotOptimize(fields);
  }
}
BENCHMARK(SplitWeekLogBare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
