// The tunnels' module steps with the real step, not a stand-in.
//
// BM_EightIdleTunnelsOfTwentyModules: 8 tunnels of 20 modules, one row per module, each row
// on its own move input of its tunnel's MCU2 card (cards 17..24, simulated on a
// pseudo-terminal), four dosing groups of five rows per tunnel: 32 real group threads at
// rest on the real clock, every row's step reading its move input and showing it on the
// tunnel process picture (kind 20) through the main thread. One benchmark iteration is one
// 2.5 s round of the groups.
//   group_ms_per_round  CPU time of all group threads in one round   goal, with main: < 50
//   main_ms_per_round   the main thread's share (the kind-20 calls)  goal: < 10
//   kind20_per_round    picture calls per round (160 rows)
// The simulated cards' own thread is the plant's hardware and is not counted.
//
// BM_CycleMoveOfATwentyModuleTunnel: one move of a 20-module tunnel by a move-type-12 row
// (all bags one module on, the loading bag into module 1, the 20 module timers reset),
// the move bits coming from the tunnel's PLC, the real tunnel view on the main thread,
// which writes every position to Graf4.Rec. The dosing of the row is not part of it. The
// manual clock takes the sync mask's pause out of the wall time. Goal: under 20 ms.
//   build-release/benchmarks/tunnel_module_step_benchmark
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <memory>
#include <vector>

#include "benchmarks/mcu_line_benchmark_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "benchmarks/tunnel_benchmark_support.h"
#include "benchmarks/thread_cpu_support.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "mcu/mcu_frame.h"
#include "mcu/plc_server.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/temp_tree.h"
#include "tunnel/graf_form.h"
#include "tunnel/pls_input.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_view_model.h"

namespace {

constexpr int kStepLine = 3;
constexpr int kStepTunnels = 8;
constexpr int kStepModules = 20;
constexpr int kRowsPerGroup = 5;
constexpr int kGroupsPerTunnel = kStepModules / kRowsPerGroup;
constexpr double kRoundSeconds = 2.5;

// One CBWIO row: move type, group, module, sequence and move input.
QByteArray StepRow(int key, int moveType, int group, int module, int input) {
  return QByteArray::number(key) + "=0;0;0;0;0;1;1;0;0;0;" + QByteArray::number(moveType) + ";" +
         QByteArray::number(group) + ";" + QByteArray::number(module) + ";" + QByteArray::number(key) + ",0;" +
         QByteArray::number(input) + ";\r\n";
}

// 20 columns in use, where their width is set.
QByteArray TwentyColumns(const QByteArray& section) {
  return section + "Products=" + QByteArray("1;").repeated(kStepModules) + "\r\nColWidths=10;100" +
         QByteArray(";40").repeated(kStepModules) + ";\r\n";
}

void WriteIdlePlant(const QString& dataDir) {
  QByteArray io, dosing, varfil = "[Program]\r\nMCUCom=" + QByteArray::number(kStepLine) + "\r\n";
  for (int t = 1; t <= kStepTunnels; ++t) {
    const QByteArray section = "[Tunnel" + QByteArray::number(t) + "]\r\n";
    io += section;
    for (int r = 1; r <= kStepModules; ++r) io += StepRow(r, 1, (r - 1) / kRowsPerGroup + 1, r, r);
    dosing += TwentyColumns(section);
    varfil += section + "MCUInterface=" + QByteArray::number(16 + t) + "\r\n";
  }
  auto write = [&dataDir](const char* name, const QByteArray& text) {
    QFile file(dataDir + QLatin1String(name));
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  };
  write("CBWIO.ini", io);
  write("CBWDosing.ini", dosing);
  write("VarFil.ini", varfil);
}

using MeasuredGroup = CpuMeasuredThread<TTunnelGr>;

// The tunnel process picture: counts the move-input states shown on it.
class CountingPicture : public TTunnelprosessform2Ops {
 public:
  void ShowDropProgram(int, int) override {}
  void ShowPumpState(int, int, int, int kind, int) override {
    if (kind == 20) ++kind20;
  }
  std::atomic<long> kind20 = 0;
};

void BM_EightIdleTunnelsOfTwentyModules(benchmark::State& state) {
  BenchmarkMcuLine line(kStepLine, 0, kStepTunnels);
  if (!line.Open()) {
    state.SkipWithError("the line did not open");
    return;
  }
  ResetMcuAnswered();
  WriteIdlePlant(DataDir);
  NumberOfTunnels = kStepTunnels;
  NumberOfWashers = 0;
  for (int t = 1; t <= kStepTunnels; ++t) {
    TunnelModuleCount[t] = kStepModules;
    TunnelDropCount[t] = 1;
    TunnelRailSystem[t] = 0;
  }
  zov::test::SimCard sim(line.Pty());
  zov::test::SimMcu12Card cards(sim);
  // MCU2 cards: the 20 move inputs need more than 16 bits, and the long reply has them.
  for (int t = 1; t <= kStepTunnels; ++t)
    cards.Set(16 + t, [](zov::test::SimMcu12State& s) { s.longInputReply = true; });
  CountingPicture picture;
  TunnelDosing().TunnelPicture = [&picture]() -> TTunnelprosessform2Ops* { return &picture; };

  std::vector<std::unique_ptr<MeasuredGroup>> groups;
  for (int t = 1; t <= kStepTunnels; ++t)
    for (int g = 1; g <= kGroupsPerTunnel; ++g) groups.push_back(std::make_unique<MeasuredGroup>(t, g));
  for (const auto& group : groups) group->start();
  // Every group past its first pass, which arms its rows, before the measuring starts.
  ServeMainThreadFor(6000);

  auto groupCpu = [&groups] {
    std::int64_t sum = 0;
    for (const auto& group : groups) sum += group->CpuNsSoFar();
    return sum;
  };
  const std::int64_t groupStart = groupCpu();
  const std::int64_t mainStart = ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID);
  const long callsStart = picture.kind20;
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) ServeMainThreadFor(static_cast<int>(kRoundSeconds * 1000));
  const double rounds = static_cast<double>(wall.nsecsElapsed()) / 1e9 / kRoundSeconds;
  const double groupNs = static_cast<double>(groupCpu() - groupStart);
  const double mainNs = static_cast<double>(ThreadCpuNs(CLOCK_THREAD_CPUTIME_ID) - mainStart);
  const double calls = static_cast<double>(picture.kind20 - callsStart);

  for (const auto& group : groups) group->RequestStop();
  for (const auto& group : groups) group->StopAndWait();
  TunnelDosing().TunnelPicture = nullptr;
  NumberOfTunnels = 0;

  bool allReady = true;
  for (const auto& group : groups) allReady = allReady && group->ClockReady();
  if (!allReady || calls <= 0 || rounds <= 0) {
    state.SkipWithError("the group threads did not run their passes");
    return;
  }
  state.counters["group_ms_per_round"] = groupNs / rounds / 1e6;
  state.counters["main_ms_per_round"] = mainNs / rounds / 1e6;
  state.counters["all_ms_per_round"] = (groupNs + mainNs) / rounds / 1e6;
  state.counters["kind20_per_round"] = calls / rounds;
}
BENCHMARK(BM_EightIdleTunnelsOfTwentyModules)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// A group whose rows dose nothing: the move alone is measured.
class MovingGroup : public TTunnelGr {
 public:
  using TTunnelGr::ProcessModule;
  using TTunnelGr::TTunnelGr;

 protected:
  void DoseModule(int, bool) override {}
};

QByteArray PlcMoveRecord(std::uint32_t bits) {
  QByteArray r(kPlsRecordSize, '\0');
  for (int k = 0; k < 4; ++k) r[14 + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  return r;
}

void BM_CycleMoveOfATwentyModuleTunnel(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  WriteTunnelProgramsAndCustomers(tree);
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Tunnel1]\r\nRailSystem=4\r\n");
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), "[Tunnel1]\r\n" + StepRow(1, 12, 1, kStepModules, 1));
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), TwentyColumns("[Tunnel1]\r\n"));
  NumberOfTunnels = 1;
  NumberOfWashers = 0;
  TunnelModuleCount[1] = kStepModules;
  TunnelDropCount[1] = 1;
  TunnelRailSystem[1] = 4;
  ClearPlsSlots();
  ClearPlsInputs();
  PlsInputSetBits() = [](int tunnel, std::uint64_t bits) { PlsInputSetBits(tunnel, bits); };
  zov::ManualClock clock;
  zov::SetClock(&clock);

  TGrafForm view;
  view.show();
  CurrentScreenTargets().tunnelView = [&view]() -> TGrafFormOps* { return &view; };
  for (int m = 1; m <= kStepModules; ++m) view.ShowBagData(kFrameTunnel, 1, m, 40 + m * 0.5, m, m);
  MovingGroup group(1, 1);
  int bag = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.ShowBagData(kFrameLoading, 1, 1, 45.5, ++bag % 100 + 1, 12);
    PlsStoreTunnelRecord(1, PlcMoveRecord(0));
    group.ProcessModule(1, 1);  // seen off: armed
    PlsStoreTunnelRecord(1, PlcMoveRecord(1));
    PlsStoreTunnelRecord(1, PlcMoveRecord(0));
    state.ResumeTiming();
    group.ProcessModule(1, 1);
  }
  CurrentScreenTargets().tunnelView = nullptr;
  PlsInputSetBits() = nullptr;
  ClearPlsSlots();
  ClearPlsInputs();
  zov::SetClock(nullptr);
  TunnelRailSystem[1] = 0;
  NumberOfTunnels = 0;
}
BENCHMARK(BM_CycleMoveOfATwentyModuleTunnel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
