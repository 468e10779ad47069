// Appending to and reading the weekly record files.
//   build/benchmarks/record_files_benchmark
#include "core/directories.h"
#include "core/record_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

namespace {

// A scratch tree that stands in for the program's folders for one benchmark.
class ScratchFolders {
 public:
  ScratchFolders() {
    for (QString* dir : {&SynkDir, &SynkDir2, &ErrorDir, &DataDir}) *dir = root_.path() + QLatin1Char('/');
    SynkDir2 = root_.path() + QStringLiteral("/sync2/");
    QDir().mkpath(SynkDir2);
  }
  ~ScratchFolders() { InTestMode = false; }

 private:
  QTemporaryDir root_;
};

void Truncate(const QString& file, qint64 size) { QFile(file).resize(size); }

LogERecord Batch() {
  LogERecord r;
  r.washerNumber = 3;
  r.programNumber = 12;
  r.customerName = QStringLiteral("Hotel Nord");
  r.programName = QStringLiteral("Bed linen 60");
  for (int i = 0; i < 36; ++i) r.products[i] = static_cast<std::int16_t>(i * 10);
  return r;
}

// The bare append: open, align, write, close.
void BM_AppendRecord(benchmark::State& state) {
  ScratchFolders folders;
  const QString file = SynkDir + QStringLiteral("LogE2402.Rec");
  const auto bytes = EncodeRecord(Batch());
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AppendRecord(file, bytes.data(), LogERecord::kSize));
    if (++n % 4096 == 0) {
      state.PauseTiming();
      Truncate(file, 0);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendRecord);

// A logged analog value as the supervision thread writes it, without the mirror copy.
void BM_WriteLogARecordTestMode(benchmark::State& state) {
  ScratchFolders folders;
  InTestMode = true;
  LogARecord r;
  r.code = 17;
  std::int64_t n = 0;
  for (auto _ : state) {
    r.value = static_cast<std::int32_t>(n);
    benchmark::DoNotOptimize(WriteLogARecord(r));
    if (++n % 4096 == 0) {
      state.PauseTiming();
      for (const QString& f : QDir(SynkDir).entryList({QStringLiteral("LogA*")})) Truncate(SynkDir + f, 0);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLogARecordTestMode);

// A washer batch with its verified mirror copy, into a week file already holding
// state.range(0) records: the copy grows with the week.
void BM_WriteLogERecordMirrored(benchmark::State& state) {
  ScratchFolders folders;
  LogERecord r = Batch();
  WriteLogERecord(r, true);
  const QString file = WeekRecFileName(QStringLiteral("LogE"), r.time.year, r.time.month, r.time.day);
  const auto bytes = EncodeRecord(r);
  QByteArray week;
  for (int i = 0; i < state.range(0); ++i) week.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto reset = [&] {
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(week);
  };
  reset();
  std::int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteLogERecord(r, true));
    if (++n % 64 == 0) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLogERecordMirrored)->Arg(0)->Arg(1000)->Arg(5000);

template <typename Record>
void FillWeek(const QString& kind, const QDate& date, const Record& record, std::int64_t count) {
  const auto bytes = EncodeRecord(record);
  QByteArray week;
  week.reserve(count * Record::kSize);
  for (std::int64_t i = 0; i < count; ++i) week.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  QFile f(WeekRecFileName(kind, date.year(), date.month(), date.day()));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(week);
}

// A full week of analog values read back under the LogA lock.
void BM_ReadLogAWeek(benchmark::State& state) {
  ScratchFolders folders;
  const QDate date(2024, 1, 10);
  LogARecord r;
  r.time = RecordTimeOf(QDateTime(date, QTime(8, 0)));
  r.code = 17;
  FillWeek(QStringLiteral("LogA"), date, r, state.range(0));
  for (auto _ : state) {
    std::int64_t count = 0, sum = 0;
    ReadLogAWeek([&](const LogARecord& rec) { sum += rec.value + rec.code, ++count; }, date);
    benchmark::DoNotOptimize(sum);
    if (count != state.range(0)) state.SkipWithError("the week file did not read whole");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * LogARecord::kSize);
}
BENCHMARK(BM_ReadLogAWeek)->Arg(10000)->Arg(100000);

// A week of tunnel bags, each with its program name decoded.
void BM_ReadLogRWeek(benchmark::State& state) {
  ScratchFolders folders;
  const QDate date(2024, 1, 10);
  LogRRecord r;
  r.time = RecordTimeOf(QDateTime(date, QTime(8, 0)));
  r.programName = QStringLiteral("Workwear heavy soil");
  FillWeek(QStringLiteral("LogR"), date, r, state.range(0));
  for (auto _ : state) {
    std::int64_t count = 0;
    qsizetype chars = 0;
    ReadLogRWeek([&](const LogRRecord& rec) { chars += rec.programName.size(), ++count; }, date);
    benchmark::DoNotOptimize(chars);
    if (count != state.range(0)) state.SkipWithError("the week file did not read whole");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * LogRRecord::kSize);
}
BENCHMARK(BM_ReadLogRWeek)->Arg(5000);

// An energy system's record of one poll with its mirror, into a week file and twin that
// hold a full week of 3 s polls (about 12 MB), set against the bare append of the same 62
// bytes to a file of that length, the two taken turn about in one run.
void BM_WriteBrundoAnalogWeekMirrored(benchmark::State& state) {
  ScratchFolders folders;
  constexpr std::int64_t kWeekOfPolls = 7 * 24 * 3600 / 3;
  BrundoAnalogRecord r;
  WriteBrundoAnalogRecord(1, r);
  const QDate date = r.time.Date();
  const QString kind = QStringLiteral("1BrundoAnalog");
  const QString file = WeekRecFileName(kind, date.year(), date.month(), date.day());
  const QString twin = WeekRecTwinFileName(kind, date.year(), date.month(), date.day());
  const QString plain = SynkDir + QStringLiteral("Plain.Rec");
  FillWeek(kind, date, r, kWeekOfPolls);
  QFile::remove(twin);
  QFile::copy(file, twin);
  QFile::remove(plain);
  QFile::copy(file, plain);
  const qint64 weekBytes = kWeekOfPolls * BrundoAnalogRecord::kSize;
  const auto bytes = EncodeRecord(r);
  std::int64_t mirroredNs = 0, plainNs = 0, n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(WriteBrundoAnalogRecord(1, r));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(AppendRecord(plain, bytes.data(), BrundoAnalogRecord::kSize));
    const auto t2 = std::chrono::steady_clock::now();
    mirroredNs += std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    plainNs += std::chrono::duration_cast<std::chrono::nanoseconds>(t2 - t1).count();
    if (++n % 1024 == 0) {
      state.PauseTiming();
      for (const QString& f : {file, twin, plain}) Truncate(f, weekBytes);
      state.ResumeTiming();
    }
  }
  if (n == 0 || plainNs == 0) return;
  state.counters["mirrored_us"] = static_cast<double>(mirroredNs) / static_cast<double>(n) / 1e3;
  state.counters["plain_us"] = static_cast<double>(plainNs) / static_cast<double>(n) / 1e3;
  state.counters["mirrored_to_plain"] = static_cast<double>(mirroredNs) / static_cast<double>(plainNs);
}
BENCHMARK(BM_WriteBrundoAnalogWeekMirrored);

}  // namespace

BENCHMARK_MAIN();
