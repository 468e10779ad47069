// Settings are read at the moment they are needed, never cached, by every thread: a read
// of the main settings file is the program's most frequent file operation.
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A settings file of the size a large plant has: 120 sections of 30 keys.
QString MakeSettingsFile(const QTemporaryDir& dir) {
  const QString path = dir.path() + QStringLiteral("/VarFil.ini");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return path;
  for (int s = 0; s < 120; ++s) {
    f.write(QStringLiteral("[Section%1]\r\n").arg(s).toUtf8());
    for (int k = 0; k < 30; ++k) f.write(QStringLiteral("Key%1=value %2;1;2;3;4\r\n").arg(k).arg(s * k).toUtf8());
  }
  return path;
}

void BM_ReadKey(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = MakeSettingsFile(dir);
  int section = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zov::IniFile::Read(path, QStringLiteral("Section%1").arg(section), QStringLiteral("Key17"), {}));
    section = (section + 1) % 120;
  }
}
BENCHMARK(BM_ReadKey);

void BM_WriteKey(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = MakeSettingsFile(dir);
  int n = 0;
  for (auto _ : state) zov::IniFile::Write(path, QStringLiteral("Section60"), QStringLiteral("Key3"), QString::number(n++));
}
BENCHMARK(BM_WriteKey);

}  // namespace

BENCHMARK_MAIN();
