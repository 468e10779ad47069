// The washer batch viewer on the week's batch records of a plant of 40 washer-extractors:
// about 34,000 records, 4,800 of them today, from the window's show to its filled grid,
// beside one bare reading of the same week file.
#include "benchmarks/qt_benchmark_main.h"
#include "core/grid_multi.h"
#include "core/record_files.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "reports/record_viewers.h"
#include "tests/support/temp_tree.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWashers = 40;
constexpr int kRecordsToday = 4800;
constexpr int kRecordsBefore = 29200;
// Friday of week 10 of 2024: Monday to Thursday hold the earlier records.
const QDateTime kNow(QDate(2024, 3, 8), QTime(18, 0, 0));

class FortyWasherWeek {
 public:
  FortyWasherWeek() {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    // The reader names its file in a box first; nobody is there to close it.
    zov::SetBoxHandler([](const zov::MessageBoxRequest&) { return int{zov::IdOk}; });
    QByteArray file;
    file.reserve((kRecordsBefore + kRecordsToday) * LogERecord::kSize);
    auto add = [&file](const QDateTime& when, int n) {
      LogERecord r;
      r.time = RecordTimeOf(when);
      r.washerNumber = static_cast<std::uint8_t>(n % kWashers + 1);
      r.cycle = static_cast<std::uint8_t>(n);
      r.kilo = static_cast<std::uint16_t>(20 + n % 40);
      r.programName = QStringLiteral("Program %1").arg(n % 30);
      r.customerName = QStringLiteral("Customer %1").arg(n % 50);
      r.pH = 70;
      const auto bytes = EncodeRecord(r);
      file.append(reinterpret_cast<const char*>(bytes.data()), LogERecord::kSize);
    };
    const QDateTime monday(QDate(2024, 3, 4), QTime(0, 0));
    for (int n = 0; n < kRecordsBefore; ++n) add(monday.addSecs(n * 11), n);
    for (int n = 0; n < kRecordsToday; ++n) add(QDateTime(kNow.date(), QTime(0, 0)).addSecs(n * 13), n);
    QFile out(WeekRecFileName(QStringLiteral("LogE"), 2024, 3, 8));
    if (out.open(QIODevice::WriteOnly)) out.write(file);
  }
  ~FortyWasherWeek() {
    zov::SetBoxHandler(nullptr);
    zov::SetClock(nullptr);
  }

 private:
  zov::test::TempTree tree_;
  zov::ManualClock clock_{kNow};
};

void BM_MachineRecordShow(benchmark::State& state) {
  FortyWasherWeek week;
  TMachineRecord viewer;
  for (auto _ : state) {
    viewer.FormShow();
    if (viewer.Grid->RowCount() != kRecordsToday + 1) state.SkipWithError("not one row per record of today");
  }
}
BENCHMARK(BM_MachineRecordShow)->Unit(benchmark::kMillisecond);

void BM_BareReadLogEWeek(benchmark::State& state) {
  FortyWasherWeek week;
  for (auto _ : state) {
    int today = 0;
    ReadLogEWeek([&today](const LogERecord& r) { today += r.time.day == 8 ? 1 : 0; }, kNow.date());
    if (today != kRecordsToday) state.SkipWithError("the week file is not as written");
  }
}
BENCHMARK(BM_BareReadLogEWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
