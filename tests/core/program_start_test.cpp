// The start sequence run as real processes: a second copy brings the first forward and
// ends with code 0 without a window of its own, whatever its runtime and temp folders.
#include "tests/core/start_probe_process.h"
#include "tests/support/temp_tree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

using zov::test::StartProbe;
using zov::test::TempTree;
using zov::test::UseProbeFolders;

namespace {

class SecondInstance : public ::testing::Test {
 protected:
  void SetUp() override { UseProbeFolders(tree); }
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
