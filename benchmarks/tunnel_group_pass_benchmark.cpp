// One 2.5 s pass of every dosing group of a full plant at rest: 8 tunnels of 6 groups with
// 3 rows each, no bag moving, so each row's module step only looks at its move input.
#include "benchmarks/qt_benchmark_main.h"
#include "core/global_settings.h"
#include "mcu/input_cache.h"
#include "mcu/mcu_frame.h"
#include "tests/support/temp_tree.h"
#include "tunnel/tunnel_group_thread.h"

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A group whose module step finds no move on its input, as at rest.
class IdleGroup : public TTunnelGr {
 public:
  using TTunnelGr::TTunnelGr;
  using TTunnelGr::RunPass;
  int seen = 0;

 protected:
  void ProcessModule(int input, int) override {
    bool ok = false;
    if (ReadInputWatchBit(latchIndex, input, true, ok)) ++seen;
  }
};

constexpr int kBenchTunnels = 8;
constexpr int kBenchGroups = 6;

void FullPlant(zov::test::TempTree& tree) {
  tree.UseStandardDirectories();
  QByteArray io, dosing, varfil;
  for (int t = 1; t <= kBenchTunnels; ++t) {
    const QByteArray section = "[Tunnel" + QByteArray::number(t) + "]\r\n";
    io += section;
    int r = 0;
    for (int g = 1; g <= kBenchGroups; ++g)
      for (int k = 1; k <= 3; ++k) {
        ++r;
        // Three rows of a group on three move inputs, one module each.
        io += QByteArray::number(r) + "=0;0;0;0;0;1;1;0;0;0;" + QByteArray::number(r) + ";" +
              QByteArray::number(g) + ";" + QByteArray::number(k + 1) + ";" + QByteArray::number(r) + ",0;0;\r\n";
      }
    // A row is in use where its column has a width.
    dosing += section + "Products=1;2;3;4;\r\nColWidths=10;100" + QByteArray(";40").repeated(r) + ";\r\n";
    varfil += section + "MCUInterface=17\r\n";
  }
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), io);
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), dosing);
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil);
  NumberOfTunnels = kBenchTunnels;
  NumberOfWashers = 2;
  for (int t = 1; t <= kBenchTunnels; ++t) {
    TunnelModuleCount[t] = 8;
    TunnelDropCount[t] = 1;
  }
  McuAnswered[17] = true;
}

void BM_AllGroupsOnePass(benchmark::State& state) {
  zov::test::TempTree tree;
  FullPlant(tree);
  std::vector<std::unique_ptr<IdleGroup>> groups;
  for (int t = 1; t <= kBenchTunnels; ++t)
    for (int g = 1; g <= kBenchGroups; ++g) groups.push_back(std::make_unique<IdleGroup>(t, g));
  int rows = 0;
  for (auto& g : groups) {
    g->LoadTables();
    rows += g->rowCount;
  }
  for (auto _ : state)
    for (auto& g : groups) g->RunPass();
  // The share of one core is the CPU time per iteration over the 2.5 s between passes.
  state.counters["rows"] = rows;
  McuAnswered[17] = false;
}
BENCHMARK(BM_AllGroupsOnePass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
