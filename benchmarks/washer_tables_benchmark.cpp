// What a washer batch reads from its set-up tables when it starts a dosing group, on full
// tables: MachineIO with 40 washers of 36 rows, a recipe table of 100 recipes of 36
// columns. Every read goes to the files, as the program does it.
#include "tests/support/temp_tree.h"
#include "washer/setup_tables.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

QByteArray FullTables(QByteArray& recipes) {
  QByteArray io;
  for (int washer = 1; washer <= 40; ++washer) {
    io += "[Extractor" + QByteArray::number(washer) + "]\r\n";
    for (int c = 1; c <= 36; ++c)
      io += QByteArray::number(c) + "=12;5;8;150,20;0;30;1;7;0;" + QByteArray::number(1 + c % 6) +
            ";1,2;5,0;3;1;6,0;9;1;" + QByteArray::number(1 + c % 4) +
            ";0;50,1;0;3;0;0;1400;30;900;20;300;10;0;0;2;120,500;60,100;\r\n";
  }
  recipes = "[MachineDosing]\r\nProducts=";
  for (int c = 1; c <= 36; ++c) recipes += QByteArray::number(c) + ";";
  recipes += "\r\n";
  for (int r = 1; r <= 100; ++r) {
    recipes += QByteArray::number(r) + "=Recipe " + QByteArray::number(r) + ";";
    for (int c = 1; c <= 36; ++c) recipes += (c % 3 == 0 ? QByteArray("0") : QByteArray("2,5")) + ";";
    recipes += "\r\n";
  }
  recipes += "[Heading]\r\nColWidths=30;100;";
  for (int c = 1; c <= 36; ++c) recipes += "50;";
  recipes += "\r\n";
  return io;
}

void BM_BatchStartReads(benchmark::State& state) {
  zov::test::TempTree tree;
  tree.UseStandardDirectories();
  QByteArray recipes;
  tree.WriteFile(QStringLiteral("Data/MachineIO.ini"), FullTables(recipes));
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"), recipes);
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Extractor20]\r\nTable2=False\r\n");
  for (auto _ : state) {
    const ParaGroups groups = ReadParaGroups(20, 3);
    const RecipeAmounts amounts = ReadRecipeAmounts(20, 57, groups.columns);
    benchmark::DoNotOptimize(ReadRecipeProducts(20, amounts.columns));
    for (int k = 0; k < 12; ++k) benchmark::DoNotOptimize(ReadWasherIORow(20, 1 + 3 * k));
  }
}
BENCHMARK(BM_BatchStartReads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
