// The set-up, chart and recipe files of a full Micro system (12 washers, 99 program lines
// each, 100 recipes, every chart): each written and read back into the screen, the import
// running the screen's Saves and saving the project file. The import lock is not part of
// it (it only enables buttons later).
#include <QFile>

#include "benchmarks/micro_image_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "micro/commissioning.h"
#include "micro/flash_image.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/setup_export.h"
#include "tests/support/temp_tree.h"

namespace {

// Builds the full plant in the global image and saves it before any form exists, so the form's
// Init1 reads this plant. Chart values are (p*s)%200+1, which keeps them in 1..200: product 14 at
// step 36 gives 504%200+1 = 105.
void FullSetup() {
  StartFullMicroImage();
  SetMicroValue("PumpOutPutSpin", 30);
  for (int m = 1; m <= 12; ++m) {
    // Machine outputs run from 11 for machine 1 to 22 for machine 12.
    SetMicroValue("MachineOutPutNo", static_cast<std::uint32_t>(10 + m), m);
    SetMicroText("MachineName", QStringLiteral("WEx%1").arg(m), m);
  }
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Product %1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
    for (int s = 1; s <= 36; ++s)
      for (const char* chart : {"HighFlowChart", "HighCapacityChart", "LowFlowChart", "LowCapacityChart"})
        SetMicroValue(chart, static_cast<std::uint32_t>((p * s) % 200 + 1), p, s);
  }
  for (int k = 1; k <= 100; ++k) {
    SetMicroText("RecipeName", QStringLiteral("Recipe %1").arg(k), k);
    for (int j = 0; j < 24; ++j) SetMicroValue("RecipeValue", static_cast<std::uint32_t>(k * 10 + j), k, j);
  }
  for (int w = 1; w <= 12; ++w)
    for (int r = 1; r <= 99; ++r) {
      SetMicroValue("ProgramRecipe", static_cast<std::uint32_t>(r), w, r);
      SetMicroValue("ProgramKiloWord", static_cast<std::uint32_t>(20 + r), w, r);
      SetMicroValue("ProgramWaterPerKilo", 11, w, r);
    }
  // The save must come last, after every value is set, or the screen would start from a partial
  // image.
  SaveMicroImage(MicroProjectFilePath());
}

// The enumerators are the benchmark's argument at its registration and are cast back from
// range(0), so their order must match the Arg calls.
enum Kind { kSetup, kChart, kRecipe };

void BM_MicroExportThenImport(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  zov::test::BoxRecorder boxes;
  FullSetup();
  TMicroForm form;
  form.Init1();
  // The transfer is a reference into the form and is valid only while the form lives.
  TMicroSetupTransfer& transfer = form.Commissioning().Transfer();
  const QString file = tree.Path(QStringLiteral("export.ini"));
  bool ok = true;
  for (auto _ : state) {
    // Each round exports to the same file and imports it back. The && skips the import when the
    // export fails, leaving ok false.
    switch (static_cast<Kind>(state.range(0))) {
      case kSetup: ok = transfer.ExportSetup(QStringLiteral("Program"), file) && transfer.ImportSetup(QStringLiteral("Program"), file); break;
      case kChart: ok = transfer.ExportChartData(true, file) && transfer.ImportChartData(true, file); break;
      case kRecipe: ok = transfer.ExportRecipes(file) && transfer.ImportRecipes(file); break;
    }
    benchmark::DoNotOptimize(ok);
  }
  // ok holds the outcome of the last round, since each round assigns it anew.
  if (!ok) state.SkipWithError("the import refused its own export");
  // Size of the file the last round wrote, so the three kinds can be compared by volume.
  state.counters["fileBytes"] = static_cast<double>(QFile(file).size());
  // The dirty marks and the image are process-wide, and are cleared so the next benchmark in this
  // run starts from an empty image.
  ClearMicroPageDirty();
  MicroFlashImage.Clear();
}
BENCHMARK(BM_MicroExportThenImport)->Arg(kSetup)->Arg(kChart)->Arg(kRecipe)->ArgName("kind")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
