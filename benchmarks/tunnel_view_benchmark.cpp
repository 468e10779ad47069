// The main thread's share of one module move of a full tunnel: 21 modules and the outlet,
// every position rewritten in Graf4.Rec and every tunnel module's record replaced in
// Module1.Rec, as the view does it for the dosing group that moves the bags.
#include "core/global_settings.h"
#include "tests/support/temp_tree.h"
#include "tunnel/tunnel_view_model.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

void BM_MoveBagsForwardFullTunnel(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  QByteArray setups = "[Tunnel1]\r\n";
  for (int p = 0; p <= 100; ++p) setups += QByteArray::number(p) + "=" + QByteArray::number(p % 20) + ":Recipe;40;\r\n";
  tree.WriteFile(QStringLiteral("Data/CbwSetup.ini"), setups);
  QByteArray customers = "[Kunder]\r\n";
  for (int c = 1; c <= 200; ++c) customers += QByteArray::number(c) + "=Customer " + QByteArray::number(c) + "\r\n";
  tree.WriteFile(QStringLiteral("Data/CustomerData.ini"), customers);
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Tunnel1]\r\nCodeZero=False\r\n");
  NumberOfTunnels = 1;
  TunnelModuleCount[1] = 21;
  TunnelDropCount[1] = 1;
  TTunnelViewModel model;
  for (int m = 1; m <= 21; ++m) model.ShowBagData(kFrameTunnel, 1, m, 40 + m * 0.5, m, m);
  for (auto _ : state) {
    model.ShowBagData(kFrameTunnel, 1, 1, 45.5, 7, 12);
    model.MoveBagsForward(kFrameTunnel, 1, 1, 21, kFrameOutlet, 1, 1);
  }
}
BENCHMARK(BM_MoveBagsForwardFullTunnel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
