// The start sequence run as real processes: a second copy brings the first forward and
// ends with code 0 without a window of its own, whatever its runtime and temp folders.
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
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
  QByteArray output_;
};

class SecondInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"Data", "Bmp", "Err"}) QDir().mkpath(tree.Path(QLatin1String(d)));
    tree.WriteFile(QStringLiteral("etc/registry.ini"),
                   "[MelbZovC]\r\nDataDir=" + tree.Path(QStringLiteral("Data")).toUtf8() +
                       "\r\nBmpDir=" + tree.Path(QStringLiteral("Bmp")).toUtf8() +
                       "\r\nErrorDir=" + tree.Path(QStringLiteral("Err")).toUtf8() + "\r\n");
  }
  TempTree tree;
};

TEST_F(SecondInstance, RestoresTheFirstCopyAndEndsWithZeroHavingWrittenNothing) {
  StartProbe first(tree.ProgramEnvironment(QStringLiteral("-service")));
  ASSERT_TRUE(first.WaitForOutput("FIRST")) << first.Output().constData();
  EXPECT_TRUE(first.Output().contains("FIRST title=Zov-Control"));
  EXPECT_FALSE(first.Output().contains("BOX:"));
  // The first copy wrote the default sync folders to the registry; a start-up that ran
  // before the check would write them again.
  QByteArray registry = tree.ReadFile(QStringLiteral("etc/registry.ini"));
  ASSERT_TRUE(registry.contains("SynkDir="));
  registry = "[MelbZovC]\r\nDataDir=" + tree.Path(QStringLiteral("Data")).toUtf8() +
             "\r\nBmpDir=" + tree.Path(QStringLiteral("Bmp")).toUtf8() +
             "\r\nErrorDir=" + tree.Path(QStringLiteral("Err")).toUtf8() + "\r\n";
  tree.WriteFile(QStringLiteral("etc/registry.ini"), registry);

  // Another login: other runtime and temp folders.
  StartProbe second(tree.ProgramEnvironment(QStringLiteral("-login")));
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_FALSE(second.Output().contains("FIRST")) << second.Output().constData();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("etc/registry.ini")), registry);

  ASSERT_TRUE(first.WaitForOutput("RESTORED")) << first.Output().constData();
  ASSERT_TRUE(first.WaitForExit());
  EXPECT_EQ(first.ExitCode(), 5);
}

TEST_F(SecondInstance, StaleLockOfACrashedCopyIsTakenOver) {
  {
    StartProbe crashed(tree.ProgramEnvironment());
    ASSERT_TRUE(crashed.WaitForOutput("FIRST"));
    ::kill(static_cast<pid_t>(crashed.Pid()), SIGKILL);
    crashed.WaitForExit();
  }
  EXPECT_TRUE(QFile::exists(tree.InstanceFolder() + QStringLiteral("/Zov-Control.lock")));
  StartProbe next(tree.ProgramEnvironment());
  EXPECT_TRUE(next.WaitForOutput("FIRST")) << next.Output().constData();
}

// A lock folder that cannot hold the lock file does not stop the plant: the program
// starts with a warning, and the socket alone still keeps a second copy out.
TEST_F(SecondInstance, UnusableLockFolderWarnsAndTheSocketStillKeepsASecondCopyOut) {
  tree.WriteFile(QStringLiteral("not-a-folder"), "x");
  auto env = [this](const QString& session) {
    QProcessEnvironment e = tree.ProgramEnvironment(session);
    e.insert(QStringLiteral("ZOV_INSTANCE_DIR"), tree.Path(QStringLiteral("not-a-folder/lock")));
    return e;
  };
  StartProbe first(env(QStringLiteral("1")));
  ASSERT_TRUE(first.WaitForOutput("FIRST")) << first.Output().constData();
  EXPECT_TRUE(first.Output().contains("BOX:Warning !!!\nFIRST")) << first.Output().constData();

  StartProbe second(env(QStringLiteral("2")));
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_FALSE(second.Output().contains("FIRST")) << second.Output().constData();
  EXPECT_TRUE(first.WaitForOutput("RESTORED")) << first.Output().constData();
}

TEST_F(SecondInstance, ACopyThatReleasedItsClaimLetsTheNextOneStart) {
  StartProbe first(tree.ProgramEnvironment(QStringLiteral("1")), {QStringLiteral("release")});
  ASSERT_TRUE(first.WaitForOutput("RELEASED")) << first.Output().constData();
  StartProbe next(tree.ProgramEnvironment(QStringLiteral("2")));
  EXPECT_TRUE(next.WaitForOutput("FIRST")) << next.Output().constData();
  EXPECT_FALSE(first.Output().contains("RESTORED"));
}

// The tunnel graphic's table, open from its first use, is closed when the program ends.
TEST_F(SecondInstance, TheTunnelGraphicTableIsClosedAtTheEnd) {
  StartProbe probe(tree.ProgramEnvironment(), {QStringLiteral("graf")});
  ASSERT_TRUE(probe.WaitForExit()) << probe.Output().constData();
  EXPECT_EQ(probe.ExitCode(), 7) << probe.Output().constData();
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/Graf4.Rec")));
  EXPECT_TRUE(probe.Output().contains("GRAF CLOSED")) << probe.Output().constData();
}

}  // namespace
