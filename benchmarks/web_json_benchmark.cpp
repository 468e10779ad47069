// The web production display document of a plant of 40 washer-extractors, 17 active
// counters, 25 tanks and a full week of targets, written once (the main window does so
// each minute, on its own thread), beside one bare read each of Json.ini and VarFil.ini.
// Goal: at most 10 times the bare reads.
#include "benchmarks/qt_benchmark_main.h"
#include "core/directories.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "reports/web_json.h"
#include "tests/support/temp_tree.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The one fixed instant of the benchmarks: the manual clock starts here, and BM_BuildWebJson
// passes it straight to BuildDocument instead of reading the clock.
const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 15, 30));

// Writes a full VarFil.ini and Json.ini into a temporary tree and installs its own manual clock
// for as long as it lives, so each benchmark's writer reads these files and this time.
class WebPlant {
 public:
  WebPlant() {
    tree_.UseStandardDirectories();
    // The clock is a member, so every call that reads the time must happen while the plant lives;
    // the destructor takes the clock away again so no pointer to it is left behind.
    zov::SetClock(&clock_);
    QByteArray varFil = "[Program]\r\nProjectname=Laundry\r\nWashExtractors=40\r\nJSon=True\r\nNumberOfTanks=25\r\n"
                        "NumberOfMCU1=4\r\nSystem=77\r\n";
    // Forty extractor sections of forty plain keys each, valued extractor times 100 plus key
    // (extractor 3 gives Key7=307), ahead of each section's Production line and day target.
    for (int n = 1; n <= 40; ++n) {
      varFil += "[Extractor" + QByteArray::number(n) + "]\r\n";
      for (int k = 1; k <= 40; ++k) varFil += "Key" + QByteArray::number(k) + "=" + QByteArray::number(n * 100 + k) + "\r\n";
      varFil += "Production=" + QByteArray::number(n * 10) + ";P" + QByteArray::number(n) + ";Cotton;60C;12 min;W" +
                QByteArray::number(n) + "\r\nMachineDayTargetKilo=500\r\n";
    }
    // Four MCU sections of six counters each, 24 in all; counter c is named through Input c+10, so
    // counter 1 is Input11=Counter 1.
    for (int m = 1; m <= 4; ++m) {
      varFil += "[MCU" + QByteArray::number(m) + "]\r\n";
      for (int c = 1; c <= 6; ++c)
        varFil += "CntValue" + QByteArray::number(c) + "=" + QByteArray::number(1000 * m + c) + "\r\nEnergyFactor" +
                  QByteArray::number(c) + "=0,5\r\nInput" + QByteArray::number(c + 10) + "=Counter " +
                  QByteArray::number(c) + "\r\n";
    }
    // One display string per tank, 25 in all, as four semicolon-separated fields.
    for (int t = 1; t <= 25; ++t)
      varFil += "[TankSystem" + QByteArray::number(t) + "]\r\nJSonString=Tank " + QByteArray::number(t) +
                ";50 %;img/tank.png;OK\r\n";
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varFil);

    QByteArray all;
    // Nineteen "1;" fields, one per column of every hourly row below.
    for (int c = 1; c <= 19; ++c) all += "1;";
    QByteArray json = "[Program]\r\nKgHour0=" + all + "\r\nKgHour26=kg;kWt;l;l;l;l;l;l;l;l;l;l;l;l;l;l;l;l;l;\r\n"
                      "KgHour27=M;M;M;M;M;M;M;M;M;M;M;M;M;M;M;M;M;M;M;\r\nKgHour28=" + all +
                      "\r\nKgHour29=0;0;0;0;0;0;0;0;0;0;0;0;0;1;1;1;1;1;1;\r\nKgHour31=;;500;500;500;500;500;\r\n"
                      "JsonUsedHours=16777215\r\nHeading=True\r\nMeter1=True\r\nMeter3=True\r\nShowBrundoTotal=True\r\n"
                      "Msg1=Welcome\r\nMsg2=Clean towels\r\n";
    // Seven days of 24 hourly rows of 19 values, 3192 values in all, column c holding 100 + c (101
    // to 119).
    for (int d = 1; d <= 7; ++d) {
      json += "[Day" + QByteArray::number(d) + "]\r\n";
      for (int h = 1; h <= 24; ++h) {
        json += "KgHour" + QByteArray::number(h) + "=";
        for (int c = 1; c <= 19; ++c) json += QByteArray::number(100 + c) + ";";
        json += "\r\n";
      }
    }
    json += "[Counters]\r\n";
    // The 17 counters are spread over MCUs and their counters six at a time: n=1 gives 1;1, n=7
    // gives 2;1, n=17 gives 3;5, so only MCUs 1 to 3 are referenced.
    for (int n = 1; n <= 17; ++n)
      json += QByteArray::number(n) + "=0;" + QByteArray::number((n - 1) / 6 + 1) + ";" + QByteArray::number((n - 1) % 6 + 1) +
              ";Counter " + QByteArray::number(n) + "\r\nOffset" + QByteArray::number(n) + "=900\r\n";
    tree_.WriteFile(QStringLiteral("Data/Json.ini"), json);
  }
  ~WebPlant() { zov::SetClock(nullptr); }
  zov::ManualClock& Clock() { return clock_; }

 private:
  zov::test::TempTree tree_;
  // Initialised from kNow before the constructor body runs, so the clock is already set when it is
  // installed.
  zov::ManualClock clock_{kNow};
};

// The same values every run; in BM_WriteWebJson only the clock makes one minute's document differ
// from the last.
WebJsonPlantValues Values() {
  WebJsonPlantValues v;
  v.todayKilos = QStringLiteral("5230");
  v.hourKilos = 410;
  v.weekKilosBefore = QStringLiteral("10400");
  v.energyCounterNow = 2000;
  v.energyHourStart = 1900;
  v.energySavedTotal = 123456;
  v.caption = QStringLiteral("Zov-Control");
  v.eventPanelText = QStringLiteral("Events");
  return v;
}

// Each run a minute later, so the document changes and is written, as each minute.
void BM_WriteWebJson(benchmark::State& state) {
  WebPlant plant;
  TWebJsonWriter writer;
  const WebJsonPlantValues values = Values();
  for (auto _ : state) {
    plant.Clock().Advance(60000);
    writer.WriteWebJson(0, values);
  }
}
BENCHMARK(BM_WriteWebJson);

// A minute whose document is the last one: built and compared, not written.
void BM_WriteWebJsonUnchanged(benchmark::State& state) {
  WebPlant plant;
  TWebJsonWriter writer;
  const WebJsonPlantValues values = Values();
  // Written once before timing, and the clock is never advanced in the loop, so each timed call
  // builds the same document and finds it already written.
  writer.WriteWebJson(0, values);
  for (auto _ : state) writer.WriteWebJson(0, values);
}
BENCHMARK(BM_WriteWebJsonUnchanged);

void BM_BuildWebJson(benchmark::State& state) {
  WebPlant plant;
  TWebJsonWriter writer;
  const WebJsonPlantValues values = Values();
  // Builds into memory only; nothing is compared or written, so this is the building cost alone.
  for (auto _ : state) benchmark::DoNotOptimize(writer.BuildDocument(values, kNow));
}
BENCHMARK(BM_BuildWebJson);

void BM_ReadWholeFiles(benchmark::State& state) {
  WebPlant plant;
  for (auto _ : state) {
    // Whole-file snapshots of both files on every iteration.
    benchmark::DoNotOptimize(TIniSnapshot::VarFil());
    benchmark::DoNotOptimize(TIniSnapshot(QStringLiteral("Json")));
  }
}
BENCHMARK(BM_ReadWholeFiles);

void BM_BareJsonAndVarFilRead(benchmark::State& state) {
  WebPlant plant;
  const QString varFil = DataDir + QStringLiteral("VarFil.ini");
  const QString json = DataDir + QStringLiteral("Json.ini");
  for (auto _ : state) {
    benchmark::DoNotOptimize(zov::IniFile::Read(varFil, QStringLiteral("Program"), QStringLiteral("System"), QString()));
    // NewStringValue is not among the keys written into Json.ini's Program section.
    benchmark::DoNotOptimize(zov::IniFile::Read(json, QStringLiteral("Program"), QStringLiteral("NewStringValue"), QString()));
  }
}
BENCHMARK(BM_BareJsonAndVarFilRead);

// Both in one loop, so that the other load of the machine weighs on both alike: the
// counter "ratio" is the document's time over the bare reads' time (the goal: at most 10).
void BM_WriteWebJsonOverBareReads(benchmark::State& state) {
  WebPlant plant;
  TWebJsonWriter writer;
  const WebJsonPlantValues values = Values();
  const QString varFil = DataDir + QStringLiteral("VarFil.ini");
  const QString json = DataDir + QStringLiteral("Json.ini");
  // No Advance inside the loop, so each timed write is the unchanged case: built and compared
  // against this first document.
  writer.WriteWebJson(0, values);
  std::chrono::nanoseconds bare{0}, document{0};
  for (auto _ : state) {
    // The two parts are timed back to back in one iteration and summed separately over all
    // iterations.
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(zov::IniFile::Read(varFil, QStringLiteral("Program"), QStringLiteral("System"), QString()));
    benchmark::DoNotOptimize(zov::IniFile::Read(json, QStringLiteral("Program"), QStringLiteral("NewStringValue"), QString()));
    const auto t1 = std::chrono::steady_clock::now();
    writer.WriteWebJson(0, values);
    const auto t2 = std::chrono::steady_clock::now();
    bare += t1 - t0;
    document += t2 - t1;
  }
  // The guard keeps a zero total of bare reads from dividing by zero; 2 ms of bare reads against
  // 15 ms of document gives a ratio of 7.5.
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(document.count()) / static_cast<double>(bare.count()) : 0;
}
BENCHMARK(BM_WriteWebJsonOverBareReads);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
