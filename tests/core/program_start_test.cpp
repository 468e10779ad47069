// The start sequence run as real processes: a second copy brings the first forward and
// ends with code 0 without a window of its own.
#include "tests/support/temp_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using zov::test::TempTree;

namespace {

class StartProbe {
 public:
  explicit StartProbe(const TempTree& tree) {
    process_.setProcessEnvironment(tree.ProgramEnvironment());
    process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/start_probe"));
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
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
  QByteArray output_;
};

class SecondInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"run", "tmp", "Data", "Bmp", "Err"}) QDir().mkpath(tree.Path(QLatin1String(d)));
    QDir(tree.Path(QStringLiteral("run"))).setPath(tree.Path(QStringLiteral("run")));
    QFile::setPermissions(tree.Path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);
    tree.WriteFile(QStringLiteral("etc/registry.ini"),
                   "[MelbZovC]\r\nDataDir=" + tree.Path(QStringLiteral("Data")).toUtf8() +
                       "\r\nBmpDir=" + tree.Path(QStringLiteral("Bmp")).toUtf8() +
                       "\r\nErrorDir=" + tree.Path(QStringLiteral("Err")).toUtf8() + "\r\n");
  }
  TempTree tree;
};

TEST_F(SecondInstance, RestoresTheFirstCopyAndEndsWithZero) {
  StartProbe first(tree);
  ASSERT_TRUE(first.WaitForOutput("FIRST")) << first.Output().constData();
  EXPECT_TRUE(first.Output().contains("FIRST title=Zov-Control"));
  EXPECT_FALSE(first.Output().contains("BOX:"));

  StartProbe second(tree);
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_FALSE(second.Output().contains("FIRST")) << second.Output().constData();

  ASSERT_TRUE(first.WaitForOutput("RESTORED")) << first.Output().constData();
  ASSERT_TRUE(first.WaitForExit());
  EXPECT_EQ(first.ExitCode(), 5);
}

TEST_F(SecondInstance, StaleLockOfACrashedCopyIsTakenOver) {
  {
    StartProbe crashed(tree);
    ASSERT_TRUE(crashed.WaitForOutput("FIRST"));
    ::kill(static_cast<pid_t>(crashed.Pid()), SIGKILL);
    crashed.WaitForExit();
  }
  StartProbe next(tree);
  EXPECT_TRUE(next.WaitForOutput("FIRST")) << next.Output().constData();
}

}  // namespace
