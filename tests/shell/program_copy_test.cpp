// The real program, started twice on one plant: the second copy hands over to the first
// and ends with code 0 before it creates any window of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/temp_tree.h"

using zov::test::TempTree;

namespace {

// The program sits in the build tree's app folder, beside the tests' folder.
QString ProgramPath() {
  return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../app")).absoluteFilePath(QStringLiteral("zov-control"));
}

class Program {
 public:
  explicit Program(const TempTree& tree) {
    process_.setProcessEnvironment(tree.ProgramEnvironment());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(ProgramPath(), {});
    process_.waitForStarted(10000);
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  QProcess& Process() { return process_; }

 private:
  QProcess process_;
};

TEST(ProgramCopies, ASecondCopyOfTheProgramEndsWithZero) {
  if (!QFileInfo(ProgramPath()).isExecutable()) GTEST_SKIP() << "program not built: " << ProgramPath().toStdString();
  TempTree tree;
  for (const char* d : {"run", "tmp", "Data", "Pictures", "Errors", "Alarm"}) QDir().mkpath(tree.Path(QLatin1String(d)));
  QFile::setPermissions(tree.Path(QStringLiteral("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  tree.WriteFile(QStringLiteral("etc/registry.ini"),
                 "[MelbZovC]\r\nDataDir=" + tree.Path(QStringLiteral("Data")).toUtf8() +
                     "\r\nBmpDir=" + tree.Path(QStringLiteral("Pictures")).toUtf8() +
                     "\r\nErrorDir=" + tree.Path(QStringLiteral("Errors")).toUtf8() +
                     "\r\nAlarmDir=" + tree.Path(QStringLiteral("Alarm")).toUtf8() + "\r\n");
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMcuCom=0\r\nMicroCom=0\r\nVer=Quenmar V8\r\n");

  Program first(tree);
  // The first copy's main window was created once its start line is written.
  const QString startLog = tree.Path(QStringLiteral("Errors/StartStopTime") +
                                     QString::number(QDate::currentDate().year()) + QStringLiteral(".Txt"));
  QElapsedTimer waited;
  waited.start();
  while (!QFileInfo::exists(startLog) && waited.elapsed() < 20000 &&
         first.Process().state() != QProcess::NotRunning)
    QThread::msleep(20);
  ASSERT_TRUE(QFileInfo::exists(startLog)) << first.Process().readAll().constData();

  Program second(tree);
  ASSERT_TRUE(second.Process().waitForFinished(20000));
  EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.Process().exitCode(), 0);
  EXPECT_EQ(first.Process().state(), QProcess::Running);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Errors/StartStopTime") + QString::number(QDate::currentDate().year()) +
                          QStringLiteral(".Txt"))
                .count("Start software"),
            1)
      << "the second copy created no main window";
}

}  // namespace
