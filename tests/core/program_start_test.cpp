// The start sequence run as real processes: a second copy brings the first forward and
// ends with code 0 without a window of its own, whatever its runtime and temp folders;
// what merely holds the one-copy place keeps no copy out; nothing on the way waits for an
// operator, and a stop during the start ends it cleanly.
#include "tests/core/start_probe_process.h"
#include "tests/support/instance_squatter.h"
#include "tests/support/temp_tree.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using zov::test::InstanceSquatter;
using zov::test::StartProbe;
using zov::test::TempTree;
using zov::test::UseProbeFolders;

namespace {

class SecondInstance : public ::testing::Test {
 protected:
  void SetUp() override { UseProbeFolders(tree); }
  // A place for the lock file that cannot hold it (a folder under a plain file).
  QProcessEnvironment UnusableLockFolder(const QString& session) const {
    if (!tree.Exists(QStringLiteral("not-a-folder"))) tree.WriteFile(QStringLiteral("not-a-folder"), "x");
    QProcessEnvironment e = tree.ProgramEnvironment(session);
    e.insert(QStringLiteral("ZOV_INSTANCE_DIR"), tree.Path(QStringLiteral("not-a-folder/lock")));
    return e;
  }
  QByteArray RuntimeErrors() const {
    return tree.ReadFile(QStringLiteral("Err/RuntimeError%1.txt").arg(QDate::currentDate().year()));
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
  registry = UseProbeFolders(tree);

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
  StartProbe first(UnusableLockFolder(QStringLiteral("1")));
  ASSERT_TRUE(first.WaitForOutput("FIRST")) << first.Output().constData();
  EXPECT_TRUE(first.Output().contains("BOX:Warning !!!\nFIRST")) << first.Output().constData();

  StartProbe second(UnusableLockFolder(QStringLiteral("2")));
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

// The warning about the lock folder stays on screen while the start goes on: an
// unattended PC does not wait for a click. The run-time error file has it too.
TEST_F(SecondInstance, TheLockFolderWarningDoesNotHoldTheStart) {
  StartProbe probe(UnusableLockFolder(QString()), {QStringLiteral("boxes")});
  ASSERT_TRUE(probe.WaitForOutput("FIRST")) << probe.Output().constData();
  EXPECT_TRUE(probe.Output().contains("SHOWN:Warning !!!")) << probe.Output().constData();
  const QByteArray errors = RuntimeErrors();
  EXPECT_EQ(errors.count(";Single copy check;"), 1) << errors.constData();
  EXPECT_TRUE(errors.contains(";Single copy check;The check for another running copy of the program could not use "
                              "its lock file"))
      << errors.constData();
}

// What holds the lock file and the socket name without being a copy of the program of this
// account keeps no copy out: the program starts and names the holder in one line.
struct HolderCase {
  const char* name;
  InstanceSquatter::Socket socket;
  bool otherAccount;
  const char* named;
};

class HeldPlace : public SecondInstance, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(HeldPlace, TheProgramStartsAndNamesTheHolder) {
  const HolderCase& c = GetParam();
  const uid_t other = InstanceSquatter::OtherAccount();
  if (c.otherAccount && other == static_cast<uid_t>(-1)) GTEST_SKIP() << "needs root to run a child as nobody";
  const QString lock = tree.InstanceFolder() + QStringLiteral("/Zov-Control.lock");
  ASSERT_LE(lock.toUtf8().size(), 100) << "the socket bears the lock file's name";
  tree.ProgramEnvironment();  // makes the instance folder
  InstanceSquatter squatter(lock, lock, {true, c.socket, c.otherAccount ? other : static_cast<uid_t>(-1)});
  ASSERT_TRUE(squatter.Ready());

  StartProbe probe(tree.ProgramEnvironment());
  ASSERT_TRUE(probe.WaitForOutput("FIRST")) << probe.Output().constData();
  EXPECT_FALSE(probe.Output().contains("BOX:")) << probe.Output().constData();
  const QByteArray errors = RuntimeErrors();
  EXPECT_EQ(errors.count(";Single copy check;"), 1) << errors.constData();
  EXPECT_TRUE(errors.contains(";Single copy check;Not a copy of the program: the lock file " + lock.toUtf8()))
      << errors.constData();
  EXPECT_TRUE(errors.contains(c.named)) << errors.constData();
  EXPECT_TRUE(errors.contains("process " + QByteArray::number(squatter.Pid()))) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldPlace,
    ::testing::Values(HolderCase{"ListenerThatHangsUp", InstanceSquatter::Socket::Hangs, false, "did not answer"},
                      HolderCase{"OtherAccountAnsweringAsTheProgram", InstanceSquatter::Socket::AnswersAsProgram,
                                 true, "another account"}),
    [](const ::testing::TestParamInfo<HolderCase>& info) { return std::string(info.param.name); });

// The service manager's stop or the session's end during the start, before the main
// window exists: the step under way finishes, no window is made and the program ends
// with 0.
class StopDuringStart : public SecondInstance, public ::testing::WithParamInterface<int> {};

TEST_P(StopDuringStart, EndsWithZeroAfterTheStepUnderWay) {
  StartProbe probe(tree.ProgramEnvironment(), {QStringLiteral("slowstep")});
  ASSERT_TRUE(probe.WaitForOutput("STEP BEGUN")) << probe.Output().constData();
  ::kill(static_cast<pid_t>(probe.Pid()), GetParam());
  ASSERT_TRUE(probe.WaitForExit()) << probe.Output().constData();
  EXPECT_FALSE(probe.Killed()) << probe.Output().constData();
  EXPECT_EQ(probe.ExitCode(), 0);
  EXPECT_TRUE(probe.Output().contains("STEP DONE")) << probe.Output().constData();
  EXPECT_FALSE(probe.Output().contains("FIRST")) << probe.Output().constData();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringStart, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace
