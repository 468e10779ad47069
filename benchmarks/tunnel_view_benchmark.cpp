// The main thread's share of one module move of a full tunnel: 21 modules and the outlet,
// every position rewritten in Graf4.Rec and every tunnel module's record replaced in
// Module1.Rec, as the view does it for the dosing group that moves the bags.
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/tunnel_benchmark_support.h"
#include "core/global_settings.h"
#include "tests/support/temp_tree.h"
#include "tunnel/graf_form.h"
#include "tunnel/tunnel_view_model.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A full tunnel's files; the view is made over them.
void FullTunnel(zov::test::TempTree& tree) {
  tree.UseStandardDirectories();
  WriteTunnelProgramsAndCustomers(tree);
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Tunnel1]\r\nCodeZero=False\r\n");
  NumberOfTunnels = 1;
  TunnelModuleCount[1] = 21;
  TunnelDropCount[1] = 1;
}

// The bag positions alone.
void BM_MoveBagsForwardFullTunnel(benchmark::State& state) {
  zov::test::TempTree tree;
  FullTunnel(tree);
  TTunnelViewModel model;
  for (int m = 1; m <= 21; ++m) model.ShowBagData(kFrameTunnel, 1, m, 40 + m * 0.5, m, m);
  for (auto _ : state) {
    model.ShowBagData(kFrameTunnel, 1, 1, 45.5, 7, 12);
    model.MoveBagsForward(kFrameTunnel, 1, 1, 21, kFrameOutlet, 1, 1);
  }
}
BENCHMARK(BM_MoveBagsForwardFullTunnel)->Unit(benchmark::kMillisecond);

// The same through the shown window, with its frames repainted.
void BM_MoveBagsForwardShownView(benchmark::State& state) {
  zov::test::TempTree tree;
  FullTunnel(tree);
  TGrafForm view;
  view.show();
  for (int m = 1; m <= 21; ++m) view.ShowBagData(kFrameTunnel, 1, m, 40 + m * 0.5, m, m);
  for (auto _ : state) {
    view.ShowBagData(kFrameTunnel, 1, 1, 45.5, 7, 12);
    view.MoveBagsForward(kFrameTunnel, 1, 1, 21, kFrameOutlet, 1, 1);
    view.repaint();
  }
}
BENCHMARK(BM_MoveBagsForwardShownView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
