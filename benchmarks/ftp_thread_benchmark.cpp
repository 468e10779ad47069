// The FTP thread at rest on the data folder of a plant of 40 washer-extractors: one pass
// of its loop with the outbox empty and no upload due (the second's sleep passes at once
// on a manual clock), beside one bare read each of VarFil.ini and Json.ini. And one full
// week zip of that plant, for the record.
#include "benchmarks/qt_benchmark_main.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "mcu/analog_channels.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "reports/ftp_thread.h"
#include "reports/week_zip.h"
#include "shell/neighbour_services.h"
#include "tests/support/temp_tree.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWashers = 40;
// Fixed moment for the manual clock; the alarm day files and ProductionDayNumber are both derived
// from its date, so the thread sees one consistent day.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 15, 30));

// Only the size of each file matters to the benchmarks, so every byte is the same character.
QByteArray Filler(int bytes, char c) { return QByteArray(bytes, c); }

// The folders of a plant of 40 washers in a week of work: settings, records, logs.
class FortyWasherPlant {
 public:
  // Builds the plant's folders, installs the manual clock so every time read returns kNow, and
  // overwrites NumberOfWashers, ProductionDayNumber and the analog channels, which the destructor
  // restores or resets.
  FortyWasherPlant() {
    tree_.UseStandardDirectories();
    zov::SetClock(&clock_);
    QByteArray varFil = "[Program]\r\nProjectname=Laundry\r\nWashExtractors=40\r\nJSon=True\r\nAnalogStopTimer=30\r\n";
    for (int n = 1; n <= kWashers; ++n) {
      varFil += "[Extractor" + QByteArray::number(n) + "]\r\n";
      for (int k = 1; k <= 40; ++k)
        varFil += "Key" + QByteArray::number(k) + "=" + QByteArray::number(n * 100 + k) + "\r\n";
    }
    varFil += "[ftp]\r\nFtpHost=127.0.0.1:1\r\nFtpUserName=plant\r\nTimer=15\r\naktive=False\r\n";
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varFil);
    tree_.WriteFile(QStringLiteral("Data/Json.ini"), "[Program]\r\nNewStringValue=False\r\n");
    for (const char* f : {"MachineIO.ini", "MachineDosing.ini", "MachineSetups.ini", "MsgColour.ini", "forms.ini"})
      tree_.WriteFile(QStringLiteral("Data/") + QLatin1String(f), Filler(40000, 'a'));
    for (const char* r : {"logr", "logra", "loga", "logd", "loge", "logf", "logt", "Efficiency"})
      tree_.WriteFile(QStringLiteral("Log/sync/") + QLatin1String(r) + QStringLiteral("2410.rec"), Filler(400000, 'r'));
    tree_.WriteFile(QStringLiteral("Prod/EX2410.Txt"), Filler(300000, 'e'));
    for (int i = 1; i <= kWashers; ++i)
      tree_.WriteFile(QStringLiteral("Log/sync/EXTEMP20240305%1.Txt").arg(i, 2, 10, QLatin1Char('0')), Filler(20000, 't'));
    for (int k = 0; k < 7; ++k) {
      // Alarm day files are named MMddyy for kNow and the six days before it: k = 0 gives 030524,
      // and k = 6 gives 022824, since February 2024 has 29 days.
      const QString e = kNow.date().addDays(-k).toString(QStringLiteral("MMddyy"));
      tree_.WriteFile(QStringLiteral("Alarm/") + e + QStringLiteral("_1.Txt"), Filler(30000, 'v'));
      tree_.WriteFile(QStringLiteral("Alarm/") + e + QStringLiteral("_2.Txt"), Filler(30000, 'v'));
    }
    for (const char* f : {"SMS_2024.txt", "system_errors2024.txt", "MCULoad202403.Txt", "StopError2024.Txt"})
      tree_.WriteFile(QStringLiteral("Error/") + QLatin1String(f), Filler(50000, 'x'));
    // The previous washer count is kept so the destructor can put it back after this plant
    // overrides it.
    washers_ = NumberOfWashers;
    NumberOfWashers = kWashers;
    InitAnalogChannels();
    // The idle-pass check compares the thread's last upload day against this value.
    ProductionDayNumber = DayNumber(kNow.date());
  }
  // The clock is detached here, in the destructor body, which runs before the clock_ member is
  // destroyed, so no pointer to a dead clock stays installed.
  ~FortyWasherPlant() {
    NumberOfWashers = washers_;
    ProductionDayNumber = 0;
    FtpHeartbeat = QDateTime();
    zov::SetClock(nullptr);
  }

 private:
  zov::test::TempTree tree_;
  // Declared after tree_, so it is built after the folders and destroyed before them.
  zov::ManualClock clock_{kNow};
  int washers_ = 0;
};

void BM_FtpThreadIdlePass(benchmark::State& state) {
  FortyWasherPlant plant;
  TFtpThread thread;
  // The loop is started once, outside the timing; each iteration then times a single Pass.
  thread.StartLoop();
  for (auto _ : state) thread.Pass();
  // Any change in the counter or the last upload day after the passes is taken as an upload having
  // run, and the result is marked as an error.
  if (thread.Counter() < 0 || thread.LastUploadDay() != ProductionDayNumber) state.SkipWithError("an upload ran");
}
BENCHMARK(BM_FtpThreadIdlePass);

void BM_BareVarFilAndJsonRead(benchmark::State& state) {
  FortyWasherPlant plant;
  const QString varFil = DataDir + QStringLiteral("VarFil.ini");
  const QString json = DataDir + QStringLiteral("Json.ini");
  for (auto _ : state) {
    benchmark::DoNotOptimize(zov::IniFile::Read(varFil, QStringLiteral("ftp"), QStringLiteral("aktive"), QString()));
    benchmark::DoNotOptimize(zov::IniFile::Read(json, QStringLiteral("Program"), QStringLiteral("NewStringValue"), QString()));
  }
}
BENCHMARK(BM_BareVarFilAndJsonRead);

void BM_WeekZipOfTheWeek(benchmark::State& state) {
  FortyWasherPlant plant;
  for (auto _ : state) {
    state.PauseTiming();
    // Deleting the archive from the previous iteration is left out of the timing, so every timed
    // call builds the zip from scratch.
    QFile::remove(ZipDir + QStringLiteral("ftpdataFiles2410.zip"));
    state.ResumeTiming();
    if (!BuildWeekZipArchive(kNow.date(), kNow.date()).built) state.SkipWithError("the archive failed");
  }
}
BENCHMARK(BM_WeekZipOfTheWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
