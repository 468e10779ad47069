// The main thread's share of one status poll of the Micro station: every frame of a full
// process picture (14 product valves and products, 12 machines with their routing valves,
// the pump, water valve, air junction and counter) set through its setters, in a shown
// window. Idle: every element at rest; dosing: one product doses to one machine, the
// pump runs and every machine's hint is rebuilt. Goal: under 5 ms per poll.
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <vector>

#include "benchmarks/qt_benchmark_main.h"
#include "core/directories.h"
#include "micro/flash_image.h"
#include "micro/process_frames.h"
#include "tests/support/temp_tree.h"

namespace {

// These counts are the loop bounds of the constructor and of Poll; the vectors are indexed
// 0..count-1 with them.
constexpr int kProducts = 14;
constexpr int kMachines = 12;

// Owns a temporary tree and one window, box_, that parents every element. Qt deletes the children
// with box_, so the vectors and pointers only borrow them. Build once, then call Poll repeatedly.
class FullPicture {
 public:
  FullPicture() {
    tree_.UseStandardDirectories();
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[ZovMicro]\r\nMCUCh=33\r\n");
    // Every picture a poll loads, one pixel each.
    QStringList names;
    // 13 name families for n 0..11, giving 156 one-pixel BMP files in BmpDir.
    for (int n = 0; n < 12; ++n)
      names << QStringLiteral("Microshuttlevalve%1").arg(n) << QStringLiteral("MicroshuttlevalveWasher%1").arg(n)
            << QStringLiteral("MicroshuttleMachinePipe%1").arg(n) << QStringLiteral("microproductpipe%1").arg(n)
            << QStringLiteral("microproduct%1").arg(n) << QStringLiteral("micromachine%1").arg(n)
            << QStringLiteral("micromachineStatus%1").arg(n) << QStringLiteral("microsignal%1").arg(n)
            << QStringLiteral("micro_slc_pipe%1").arg(n) << QStringLiteral("MicroWaterValve%1").arg(n)
            << QStringLiteral("micro_junction%1").arg(n) << QStringLiteral("micro_cnt%1").arg(n)
            << QStringLiteral("micro_air_valve%1").arg(n);
    // A single gray pixel keeps image decoding negligible, so a poll's time is the setters and
    // painting.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::gray);
    for (const QString& name : names) pixel.save(BmpDir + name + QStringLiteral(".bmp"), "BMP");
    MicroFlashImage.Clear();
    // Dosing column widths go to columns 2..25 (c+2).
    for (int c = 0; c < 24; ++c) SetMicroValue("DosingColWidth", 40, c + 2);
    // Machine m is given recipe m as its current recipe.
    for (int m = 1; m <= kMachines; ++m) SetMicroCurrentRecipe(m, m);

    for (int n = 1; n <= kProducts; ++n) {
      auto* valve = new TMicroPumpCardOut(&box_);
      valve->Init(true, false, n, n, true);
      // Product valves sit in a row at y 0, products at 60, machine valves at 200 and machines at
      // 260, spaced 40 pixels apart.
      valve->move(40 * n, 0);
      productValves_.push_back(valve);
      auto* product = new TMicroProdukt(&box_);
      product->Init(true, QString::number(n), n);
      product->move(40 * n, 60);
      products_.push_back(product);
    }
    for (int m = 1; m <= kMachines; ++m) {
      auto* valve = new TMicroPumpCardOut(&box_);
      // The third argument is 10+m, so machine 1 gets 11, the same numbering as the machine
      // outputs in the export benchmark.
      valve->Init(true, true, 10 + m, m, true);
      valve->move(40 * m, 200);
      machineValves_.push_back(valve);
      auto* machine = new TMicroMaskin(&box_);
      machine->Init1(true, true, m);
      machine->move(40 * m, 260);
      machines_.push_back(machine);
    }
    pump_ = new TMicroPump(&box_);
    pump_->Init();
    pump_->move(0, 120);
    water_ = new TMicroVann(&box_);
    water_->Init();
    air_ = new TMicroAir(&box_);
    air_->Init();
    counter_ = new TMicroTeller(&box_);
    counter_->Init();
    box_.resize(800, 400);
    box_.show();
    // The first show and layout are handled here, before any timing, so the first measured round
    // does not pay for them.
    QCoreApplication::processEvents();
  }

  // With dosing false every element gets its rest value. With dosing true only product index 2 and
  // machine index 4 take active values, e.g. product valve colour 3 instead of 2 and machine I/O
  // colour 5 instead of 0.
  void Poll(bool dosing) {
    for (int i = 0; i < kProducts; ++i) {
      productValves_[static_cast<std::size_t>(i)]->SettFarge(dosing && i == 2 ? 3 : 2);
      products_[static_cast<std::size_t>(i)]->SettFarge(dosing && i == 2 ? 1 : 0);
      products_[static_cast<std::size_t>(i)]->SettProduktFarg(dosing && i == 2 ? 1 : 0);
    }
    for (int m = 0; m < kMachines; ++m) {
      auto* valve = machineValves_[static_cast<std::size_t>(m)];
      valve->SettFarge(dosing && m == 4 ? 1 : 0);
      valve->SettFargePipe(dosing && m == 4 ? 1 : 0);
      auto* machine = machines_[static_cast<std::size_t>(m)];
      machine->SettFarge(dosing && m == 4 ? 1 : 0);
      // The step colour changes for every machine when dosing (2 instead of 1), not just for the
      // active one.
      machine->SettStepFarge(dosing ? 2 : 1);
      machine->SettIOFarge(dosing && m == 4 ? 5 : 0);
      // Runs for all 12 machines, so the dosing poll includes twelve hint rebuilds.
      if (dosing) machine->SettDosingHint();
    }
    pump_->SettFarge(dosing ? 1 : 0, dosing ? 200 : 0, 10, 20, 30, 0, 1, 3600, dosing, false);
    water_->SettFarge(dosing ? 1 : 0);
    air_->SettFarge(dosing ? 1 : 0);
    counter_->SettFarge(dosing ? 1 : 0, dosing);
    counter_->SettLuft(0);
    // The repaints queued by the setters run here, inside the timed round.
    QCoreApplication::processEvents();
  }

 private:
  zov::test::TempTree tree_;
  QWidget box_;
  std::vector<TMicroPumpCardOut*> productValves_, machineValves_;
  std::vector<TMicroProdukt*> products_;
  std::vector<TMicroMaskin*> machines_;
  TMicroPump* pump_ = nullptr;
  TMicroVann* water_ = nullptr;
  TMicroAir* air_ = nullptr;
  TMicroTeller* counter_ = nullptr;
};

void BM_MicroIdlePoll(benchmark::State& state) {
  // Built outside the loop so that only Poll is timed.
  FullPicture picture;
  for (auto _ : state) picture.Poll(false);
}
BENCHMARK(BM_MicroIdlePoll)->Unit(benchmark::kMillisecond);

void BM_MicroDosingPoll(benchmark::State& state) {
  // Same construction as the idle case; only the dosing argument differs.
  FullPicture picture;
  for (auto _ : state) picture.Poll(true);
}
BENCHMARK(BM_MicroDosingPoll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
