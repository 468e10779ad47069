// The real program as a process of its own: started twice on one plant, the second copy
// hands over to the first and ends with code 0 before it creates any window of its own;
// on a copy of the demo plant, the service manager's stop ends it cleanly with code 0 and
// the daily restart ends it with the code the outer restarter reads.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/main_window.h"
#include "tests/support/demo_plant.h"
#include "tests/support/temp_tree.h"

using zov::test::CopyDemoPlant;
using zov::test::DemoPlantFolder;
using zov::test::TempTree;

namespace {

// The program sits in the build tree's app folder, beside the tests' folder.
QString ProgramPath() {
  return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../app")).absoluteFilePath(QStringLiteral("zov-control"));
}

class Program {
 public:
  explicit Program(const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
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

// A service and a login shell start the program with different runtime and temp folders;
// the second copy must still find the first, and change nothing under it.
TEST(ProgramCopies, ASecondCopyWithOtherRuntimeAndTempFoldersEndsWithZeroAndWritesNothing) {
  ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << "program not built: " << ProgramPath().toStdString();
  TempTree tree;
  for (const char* d : {"Data", "Pictures", "Errors", "Alarm"}) QDir().mkpath(tree.Path(QLatin1String(d)));
  const QByteArray registry = "[MelbZovC]\r\nDataDir=" + tree.Path(QStringLiteral("Data")).toUtf8() +
                              "\r\nBmpDir=" + tree.Path(QStringLiteral("Pictures")).toUtf8() +
                              "\r\nErrorDir=" + tree.Path(QStringLiteral("Errors")).toUtf8() +
                              "\r\nAlarmDir=" + tree.Path(QStringLiteral("Alarm")).toUtf8() + "\r\n";
  tree.WriteFile(QStringLiteral("etc/registry.ini"), registry);
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMcuCom=0\r\nMicroCom=0\r\nVer=Quenmar V8\r\n");

  Program first(tree.ProgramEnvironment(QStringLiteral("-service")));
  // The first copy's main window was created once its start line is written.
  const QString startLog = QStringLiteral("Errors/StartStopTime") + QString::number(QDate::currentDate().year()) +
                           QStringLiteral(".Txt");
  QElapsedTimer waited;
  waited.start();
  while (!tree.Exists(startLog) && waited.elapsed() < 20000 && first.Process().state() != QProcess::NotRunning)
    QThread::msleep(20);
  ASSERT_TRUE(tree.Exists(startLog)) << first.Process().readAll().constData();

  // What a start-up that ran before the check would change: the default sync folders it
  // writes back to the registry, and an old tunnel graphic file it would convert.
  tree.WriteFile(QStringLiteral("etc/registry.ini"), registry);
  tree.WriteFile(QStringLiteral("Data/Graf.Rec"), QByteArray(440, '\1'));

  Program second(tree.ProgramEnvironment(QStringLiteral("-login")));
  ASSERT_TRUE(second.Process().waitForFinished(20000));
  EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.Process().exitCode(), 0) << second.Process().readAll().constData();
  EXPECT_EQ(first.Process().state(), QProcess::Running);
  EXPECT_EQ(tree.ReadFile(startLog).count("Start software"), 1) << "the second copy created no main window";
  EXPECT_EQ(tree.ReadFile(QStringLiteral("etc/registry.ini")), registry);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/Graf1.Rec")));
}

TEST(ProgramCopies, TheDemoPlantStoppedBySigtermClosesCleanlyWithZero) {
  ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << "program not built: " << ProgramPath().toStdString();
  ASSERT_TRUE(QFileInfo(DemoPlantFolder() + QStringLiteral("/registry.ini")).isFile());
  TempTree tree;
  const QString plant = CopyDemoPlant(tree);
  auto active = [&] {
    QFile file(plant + QStringLiteral("Data/VarFil.ini"));
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray text = file.readAll();
    const int at = text.indexOf("Active=");
    return at < 0 ? QByteArray() : text.mid(at + 7, text.indexOf('\r', at) - at - 7);
  };

  Program program(tree.ProgramEnvironment());
  const QString startLog = plant + QStringLiteral("Errors/StartStopTime") + QString::number(QDate::currentDate().year()) +
                           QStringLiteral(".Txt");
  QElapsedTimer waited;
  waited.start();
  while (!(QFileInfo::exists(startLog) && active() == "True") && waited.elapsed() < 20000 &&
         program.Process().state() != QProcess::NotRunning)
    QThread::msleep(20);
  ASSERT_EQ(active(), "True") << program.Process().readAll().constData();

  program.Process().terminate();  // SIGTERM, as the service manager stops a service
  ASSERT_TRUE(program.Process().waitForFinished(20000));
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << program.Process().readAll().constData();
  EXPECT_EQ(program.Process().exitCode(), 0);
  EXPECT_EQ(active(), "False") << "a clean close, not an unclean stop at the next start";
  bool stopEvent = false;
  QDirIterator days(plant + QStringLiteral("Events"), {QStringLiteral("*_1.Txt")}, QDir::Files);
  while (days.hasNext()) {
    QFile day(days.next());
    if (day.open(QIODevice::ReadOnly) && day.readAll().contains("29:Stop of Zov-Control")) stopEvent = true;
  }
  EXPECT_TRUE(stopEvent) << "the close's stop event is in the day file";
}

// The restarter sees the exit status the kernel keeps: 8 bits.
class DailyRestartExit : public ::testing::TestWithParam<bool> {};

TEST_P(DailyRestartExit, TheRestarterReadsTheRestartOrRebootCode) {
  const bool reboot = GetParam();
  ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable()) << "program not built: " << ProgramPath().toStdString();
  TempTree tree;
  const QString plant = CopyDemoPlant(tree);
  ASSERT_FALSE(plant.isEmpty());
  // A restart time of midnight has always passed: the first minute tick restarts.
  ASSERT_TRUE(zov::Registry::WriteValue(QStringLiteral("StopTime"), QStringLiteral("00:00:00")));
  if (reboot) {
    QByteArray varFil = tree.ReadFile(QStringLiteral("plant/Data/VarFil.ini"));
    ASSERT_TRUE(varFil.startsWith("[Program]\n"));
    varFil.insert(10, "RebootComputer=True\n");
    tree.WriteFile(QStringLiteral("plant/Data/VarFil.ini"), varFil);
  }

  Program program(tree.ProgramEnvironment());
  ASSERT_TRUE(program.Process().waitForFinished(30000)) << program.Process().readAll().constData();
  EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << program.Process().readAll().constData();
  EXPECT_EQ(program.Process().exitCode(), reboot ? 33 : 111);
  EXPECT_EQ(program.Process().exitCode(), reboot ? kExitReboot : kExitRestart);
  const QByteArray log = tree.ReadFile(QStringLiteral("plant/Errors/Autorestart") +
                                       QString::number(QDate::currentDate().year()) + QStringLiteral(".Txt"));
  EXPECT_TRUE(log.endsWith(reboot ? ";Reboot;333\r\n" : ";Restart;111\r\n")) << log.constData();
}

INSTANTIATE_TEST_SUITE_P(Codes, DailyRestartExit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Reboot" : "Restart");
                         });

}  // namespace
