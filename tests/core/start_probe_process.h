#pragma once
// The start probe (tests/probes/start_probe.cpp, beside the test binaries) run as a
// process of its own: the program's start sequence as the plant PC runs it, with what it
// prints on its way.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "tests/support/temp_tree.h"

namespace zov::test {

class StartProbe {
 public:
  StartProbe(const QProcessEnvironment& env, const QStringList& arguments = {}) {
    process_.setProcessEnvironment(env);
    process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/start_probe"));
    process_.setArguments(arguments);
    process_.start();
  }
  ~StartProbe() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  bool WaitForOutput(const QByteArray& text, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!output_.contains(text) && t.elapsed() < ms) {
      process_.waitForReadyRead(100);
      output_ += process_.readAllStandardOutput();
      if (process_.state() == QProcess::NotRunning) {
        output_ += process_.readAllStandardOutput();
        break;
      }
    }
    return output_.contains(text);
  }
  bool WaitForExit(int ms = 15000) {
    const bool done = process_.waitForFinished(ms);
    output_ += process_.readAllStandardOutput();
    return done;
  }
  QByteArray Output() const { return output_; }
  int ExitCode() const { return process_.exitCode(); }
  // Ended by a signal rather than by itself.
  bool Killed() const { return process_.exitStatus() == QProcess::CrashExit; }
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
  QByteArray output_;
};

// Points the program's data, picture and error folders at folders of the tree, in the
// tree's registry; gives the registry's bytes.
inline QByteArray UseProbeFolders(const TempTree& tree) {
  for (const char* d : {"Data", "Bmp", "Err"}) QDir().mkpath(tree.Path(QLatin1String(d)));
  const QByteArray registry = "[MelbZovC]\r\nDataDir=" + tree.Path(QStringLiteral("Data")).toUtf8() +
                              "\r\nBmpDir=" + tree.Path(QStringLiteral("Bmp")).toUtf8() +
                              "\r\nErrorDir=" + tree.Path(QStringLiteral("Err")).toUtf8() + "\r\n";
  tree.WriteFile(QStringLiteral("etc/registry.ini"), registry);
  return registry;
}

// The rest of the probe's line that starts with `tag` and a space; empty for none.
inline QString ProbeLine(const QByteArray& output, const QByteArray& tag) {
  for (const QByteArray& line : output.split('\n'))
    if (line.startsWith(tag + ' ')) return QString::fromLocal8Bit(line.mid(tag.size() + 1));
  return QString();
}

}  // namespace zov::test
