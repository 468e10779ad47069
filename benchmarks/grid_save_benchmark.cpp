// The set-up table's Save: 60 rows of 36 columns of a mirrored dosing table, every row
// changed, in a file that also holds nine other tunnels' tables; the table read, logged
// and rewritten under one hold of the ini lock, the mirror copied to the second sync
// folder once.
#include "benchmarks/qt_benchmark_main.h"
#include "core/basis_grid_form.h"
#include "core/grid_multi.h"
#include "core/rights.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr int kRows = 60;
constexpr int kColumns = 36;

class TBenchTable : public TBasisGridForm {
 public:
  TBenchTable() {
    IniFile = QStringLiteral("CBWDosing");
    IniSection = QStringLiteral("Tunnel1");
    Grid->SetColCount(kColumns);
    Grid->SetRowCount(kRows + 1);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
  }
};

QByteArray DosingTable() {
  QByteArray file;
  for (int tunnel = 1; tunnel <= 10; ++tunnel) {
    file += "[Tunnel" + QByteArray::number(tunnel) + "]\r\n";
    for (int row = 1; row <= kRows; ++row) {
      file += QByteArray::number(row) + '=';
      for (int col = 1; col < kColumns; ++col) file += QByteArray::number((row * col) % 997) + ';';
      file += "\r\n";
    }
  }
  return file;
}

void BM_GridSave(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), DosingTable());
  RightSaveActive = true;
  TBenchTable table;
  table.LogChanges = state.range(0) != 0;
  table.show();
  int value = 0;
  for (auto _ : state) {
    // Every row changed, as after a paste into a whole column: each row is rewritten.
    ++value;
    for (int row = 1; row <= kRows; ++row) table.Grid->SetCells(3, row, QString::number(value));
    table.LagreClick();
  }
  state.counters["file_kB"] = static_cast<double>(DosingTable().size()) / 1000.0;
  RightSaveActive = false;
}
BENCHMARK(BM_GridSave)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
