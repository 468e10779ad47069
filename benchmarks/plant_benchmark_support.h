#pragma once
// What the benchmarks over a plant's settings share: a temporary folder standing for
// every directory of the program with the plant's VarFil.ini in it, and a main that runs
// the benchmarks with a Qt application on the offscreen platform.
#include "benchmarks/qt_benchmark_main.h"
#include "core/directories.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

class BenchmarkPlantFolders {
 public:
  explicit BenchmarkPlantFolders(const QByteArray& varfil) {
    const QString root = root_.path() + QLatin1Char('/');
    for (QString* dir : {&DataDir, &AlarmDir, &SynkDir, &SynkDir2, &ErrorDir}) *dir = root;
    QFile f(root + QStringLiteral("VarFil.ini"));
    if (f.open(QIODevice::WriteOnly)) f.write(varfil);
    lines_ = static_cast<int>(varfil.count('\n'));
  }
  ~BenchmarkPlantFolders() {
    for (QString* dir : {&DataDir, &AlarmDir, &SynkDir, &SynkDir2, &ErrorDir}) dir->clear();
  }
  BenchmarkPlantFolders(const BenchmarkPlantFolders&) = delete;
  BenchmarkPlantFolders& operator=(const BenchmarkPlantFolders&) = delete;
  int Lines() const { return lines_; }

 private:
  QTemporaryDir root_;
  int lines_ = 0;
};
