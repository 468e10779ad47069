// A new message on a day list of 2,000 rows, with the hiding test over every row against
// a VarFil.ini of a full plant: the list alone and the main window's grid.
//   build/benchmarks/event_list_benchmark
#include "benchmarks/plant_benchmark_support.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"

namespace {

constexpr int kDayRows = 2000;

// The settings file of a plant with 40 washers, 8 tunnels and 33 MCU sections, and the
// per-message keys of both lists (about 4,000 lines).
QByteArray PlantVarFil() {
  QByteArray text = "[Program]\r\n";
  for (int k = 0; k < 250; ++k) text += "Setting" + QByteArray::number(k) + "=" + QByteArray::number(k * 7) + "\r\n";
  auto section = [&text](const QByteArray& name, int keys) {
    text += "\r\n[" + name + "]\r\n";
    for (int k = 0; k < keys; ++k)
      text += "Value" + QByteArray::number(k) + "=" + QByteArray::number(k) + ";12;0;1;Pump " + QByteArray::number(k) + "\r\n";
  };
  for (int n = 1; n <= 40; ++n) section("Extractor" + QByteArray::number(n), 30);
  for (int n = 1; n <= 8; ++n) section("Tunnel" + QByteArray::number(n), 60);
  for (int n = 0; n <= 32; ++n) section("MCU" + QByteArray::number(n), 20);
  auto messages = [&text](const QByteArray& name, int count) {
    text += "\r\n[" + name + "]\r\n";
    for (int n = 1; n <= count; ++n) {
      const QByteArray no = QByteArray::number(n);
      text += "ShowMessage" + no + "=False\r\nMessageActive" + no + "=False\r\nMessageRecivers" + no +
              "=\r\nExtraMsg" + no + "=\r\nEnabled" + no + "=True\r\nHideForNONAdmin" + no + "=" +
              (n % 5 == 0 ? "True" : "False") + "\r\n";
    }
  };
  messages("Events", 75);
  messages("Errors", 76);
  return text;
}

class PlantFolders : public BenchmarkPlantFolders {
 public:
  PlantFolders() : BenchmarkPlantFolders(PlantVarFil()) { RightCalibratePumps = false; }
};

QString Line(int i) {
  return QStringLiteral("M%1;255;10:%2:00;%3:Dosing time-out pump %1:[(%1) (2)].")
      .arg(i % 40 + 1)
      .arg(i % 60, 2, 10, QLatin1Char('0'))
      .arg(i % 75 + 1);
}

void FillDayList(TEventListModel& list) {
  list.Clear();
  for (int i = 0; i < kDayRows; ++i) list.AppendLine(Line(i) + QLatin1Char(';'));
}

void BM_AddLineOnDayList(benchmark::State& state) {
  PlantFolders folders;
  TEventListModel list(QStringLiteral("events"));
  FillDayList(list);
  int i = 0;
  for (auto _ : state) {
    list.AddLine(Line(i++));
    if (list.LastRow() >= kDayRows + 50) {
      state.PauseTiming();
      FillDayList(list);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddLineOnDayList)->Unit(benchmark::kMillisecond);

// What the hiding test over the same rows costs when every row reads its setting from
// the file: the figure that made the list parse the settings once per file change.
void BM_HideTestReadingEveryRow(benchmark::State& state) {
  PlantFolders folders;
  TEventListModel list(QStringLiteral("events"));
  FillDayList(list);
  for (auto _ : state) {
    int hidden = 0;
    for (int row = 1; row <= list.LastRow(); ++row) {
      const QString& message = list.Row(row).message;
      hidden += ReadIniBool(QStringLiteral("VarFil"), QStringLiteral("events"),
                            QStringLiteral("HideForNONAdmin") + message.left(message.indexOf(QLatin1Char(':'))), false);
    }
    benchmark::DoNotOptimize(hidden);
  }
}
BENCHMARK(BM_HideTestReadingEveryRow)->Unit(benchmark::kMillisecond);

// The same on the main window's grid, with the rows in view moved and their heights set.
void BM_GridAddLineOnDayList(benchmark::State& state) {
  PlantFolders folders;
  const QString dayFile = AlarmDir + QStringLiteral("031524_1.Txt");
  {
    TEventListModel list(QStringLiteral("events"));
    FillDayList(list);
    list.SaveToFile(dayFile);
  }
  TStringGridEvAl grid(nullptr, QStringLiteral("events"));
  grid.LoadFromFile(dayFile);
  grid.ApplyAdminHide(false);
  int i = 0;
  for (auto _ : state) {
    grid.AddLine(Line(i++));
    if (grid.RowCount() >= kDayRows + 50) {
      state.PauseTiming();
      grid.LoadFromFile(dayFile);
      grid.ApplyAdminHide(false);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridAddLineOnDayList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
