// The Micro screen's start on a full image (12 machines, 100 recipes, 25 program pages,
// every chart) with every grid filled, and a one-cell recipe Save: the cell checked, the
// image written, the project file saved and the pages marked.
#include <QFile>

#include "benchmarks/micro_image_support.h"
#include "benchmarks/qt_benchmark_main.h"
#include "core/grid_multi.h"
#include "micro/flash_image.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/recipe_tables.h"
#include "tests/support/temp_tree.h"

namespace {

// Unlike the export benchmark's plant, this one fills six charts including calibration and 25
// program pages. Its chart values are (p*s)%200 without +1, so zero occurs: product 10 at step 20
// gives 200%200 = 0.
void FullImage() {
  StartFullMicroImage();
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Product %1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
    for (int s = 1; s <= 36; ++s) {
      for (const char* chart : {"HighFlowChart", "HighCalibrationChart", "HighCapacityChart", "LowFlowChart",
                                "LowCalibrationChart", "LowCapacityChart"})
        SetMicroValue(chart, static_cast<std::uint32_t>((p * s) % 200), p, s);
    }
  }
  for (int k = 1; k <= 100; ++k) {
    SetMicroText("RecipeName", QStringLiteral("Recipe %1").arg(k), k);
    for (int j = 0; j < 24; ++j) SetMicroValue("RecipeValue", static_cast<std::uint32_t>(k * 10 + j), k, j);
  }
  for (int w = 1; w <= 25; ++w)
    for (int r = 1; r <= 99; ++r) {
      SetMicroValue("ProgramRecipe", static_cast<std::uint32_t>(r), w, r);
      SetMicroValue("ProgramKiloWord", static_cast<std::uint32_t>(20 + r), w, r);
    }
  SaveMicroImage(MicroProjectFilePath());
}

// Init1 is repeated on one form, so each round refills every grid from the image already saved.
void BM_MicroInit1FullImage(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  FullImage();
  TMicroForm form;
  for (auto _ : state) form.Init1();
  // Row count after the last Init1, showing that the recipe grid was actually filled.
  state.counters["recipeRows"] = form.Grid1->RowCount();
  MicroFlashImage.Clear();
}
BENCHMARK(BM_MicroInit1FullImage)->Unit(benchmark::kMillisecond);

void BM_MicroOneCellRecipeSave(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  FullImage();
  TMicroForm form;
  form.Init1();
  // A global flag, set only for the loop and cleared after it so later benchmarks see it off.
  MicroUpdateEnabled = true;
  int value = 0;
  for (auto _ : state) {
    // ++value%100 writes 1, 2, … 99, 0, 1 …, so each round's value differs from the previous
    // round's. Row kMicroRecipeFirstRow+40 is a row well inside the 100 recipes.
    form.Grid1->SetCells(2, kMicroRecipeFirstRow + 40, QString::number(++value % 100));
    form.CheckCell1(2, kMicroRecipeFirstRow + 40);
    // The save's result is kept from being optimised away along with the call.
    benchmark::DoNotOptimize(form.DoseringerLagretClick());
  }
  MicroUpdateEnabled = false;
  // Dirty marks and image are global and are cleared for the benchmarks that follow.
  ClearMicroPageDirty();
  MicroFlashImage.Clear();
}
BENCHMARK(BM_MicroOneCellRecipeSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
