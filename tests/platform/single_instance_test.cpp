#include "platform/clock.h"
#include "platform/single_instance.h"
#include "tests/support/instance_squatter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using zov::SingleInstance;
using zov::test::InstanceSquatter;

namespace {

// Sets environment variables for the life of the object and puts the old values back.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (auto it = old_.rbegin(); it != old_.rend(); ++it) {
      const auto& [name, value] = *it;
      if (value.isNull())
        qunsetenv(name.constData());
      else
        qputenv(name.constData(), value);
    }
  }
  void Set(const char* name, const QByteArray& value) {
    old_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }

 private:
  std::vector<std::pair<QByteArray, QByteArray>> old_;
};

// A service and a login shell have different runtime and temp folders; the one-copy
// check must meet at one place all the same.
TEST(SingleInstanceTest, ThePlaceIsTheSameWhateverTheRuntimeAndTempFolders) {
  const struct {
    const char* runtime;
    const char* temp;
  } cases[] = {{nullptr, nullptr}, {"/run/user/0", "/tmp"}, {"/run/user/1000", "/var/tmp/service"}};
  ScopedEnvironment env;
  env.Set("ZOV_INSTANCE_DIR", QByteArray());
  for (const auto& c : cases) {
    env.Set("XDG_RUNTIME_DIR", c.runtime ? QByteArray(c.runtime) : QByteArray());
    env.Set("TMPDIR", c.temp ? QByteArray(c.temp) : QByteArray());
    EXPECT_EQ(SingleInstance::LockPath(QStringLiteral("Zov-Control")), QStringLiteral("/run/lock/Zov-Control.lock"))
        << (c.runtime ? c.runtime : "unset");
    EXPECT_EQ(SingleInstance::ServerName(QStringLiteral("Zov-Control")), QStringLiteral("/run/lock/Zov-Control.lock"));
  }
  // A folder with a long name still gives a socket name the abstract namespace can hold.
  env.Set("ZOV_INSTANCE_DIR", "/" + QByteArray(150, 'f'));
  EXPECT_LE(SingleInstance::ServerName(QStringLiteral("Zov-Control")).toUtf8().size(), 100);
  EXPECT_NE(SingleInstance::ServerName(QStringLiteral("Zov-Control")),
            SingleInstance::ServerName(QStringLiteral("Other")));
}

TEST(SingleInstanceTest, OneClaimAtATimeAndReleaseLetsTheNextOneIn) {
  QTemporaryDir dir;
  ScopedEnvironment env;
  env.Set("ZOV_INSTANCE_DIR", dir.path().toLocal8Bit());
  int asked = 0;
  SingleInstance first(QStringLiteral("Claim test"), [&asked] { ++asked; });
  ASSERT_TRUE(first.Claim());
  EXPECT_TRUE(first.LockProblem().isEmpty()) << first.LockProblem().toStdString();
  EXPECT_TRUE(first.Held());

  SingleInstance second(QStringLiteral("Claim test"), {});
  EXPECT_FALSE(second.Claim());
  EXPECT_FALSE(second.Held());

  first.Release();
  EXPECT_FALSE(first.Held());
  SingleInstance third(QStringLiteral("Claim test"), {});
  EXPECT_TRUE(third.Claim());
  // Another title is another program.
  SingleInstance other(QStringLiteral("Other test"), {});
  EXPECT_TRUE(other.Claim());
}

// Any account can take the lock file or bind the name; only a copy of the program of this
// account or root, which answers the request as the program does, keeps a copy out.
struct SquatterCase {
  const char* name;
  bool holdLock;
  InstanceSquatter::Socket socket;
  bool otherAccount;
  bool givesWay;
  const char* named;  // what the copy names as the holder
};

class SingleInstanceSquatterTest : public ::testing::TestWithParam<SquatterCase> {};

TEST_P(SingleInstanceSquatterTest, OnlyACopyOfTheProgramKeepsTheNextOneOut) {
  const SquatterCase& c = GetParam();
  const uid_t other = InstanceSquatter::OtherAccount();
  if (c.otherAccount && other == static_cast<uid_t>(-1)) GTEST_SKIP() << "needs root to run a child as nobody";
  QTemporaryDir dir;
  ScopedEnvironment env;
  env.Set("ZOV_INSTANCE_DIR", dir.path().toLocal8Bit());
  // The wait for a copy that holds the lock and is about to listen passes on this clock.
  zov::ManualClock clock;
  zov::SetClock(&clock);
  const struct RestoreClock {
    ~RestoreClock() { zov::SetClock(nullptr); }
  } restoreClock;
  const QString title = QStringLiteral("Squat test");
  InstanceSquatter squatter(SingleInstance::LockPath(title), SingleInstance::ServerName(title),
                            {c.holdLock, c.socket, c.otherAccount ? other : static_cast<uid_t>(-1)});
  ASSERT_TRUE(squatter.Ready());

  SingleInstance copy(title, {});
  EXPECT_EQ(copy.Claim(), !c.givesWay);
  if (c.givesWay) {
    EXPECT_TRUE(copy.Squatter().isEmpty()) << copy.Squatter().toStdString();
    return;
  }
  EXPECT_TRUE(copy.Squatter().contains(QLatin1String(c.named))) << copy.Squatter().toStdString();
  EXPECT_TRUE(copy.Squatter().contains(QString::number(squatter.Pid()))) << copy.Squatter().toStdString();
  // With the lock alone taken, this copy listens: the next copy gives way to it.
  if (c.socket == InstanceSquatter::Socket::None) {
    SingleInstance next(title, {});
    EXPECT_FALSE(next.Claim());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SingleInstanceSquatterTest,
    ::testing::Values(
        SquatterCase{"LockOnly", true, InstanceSquatter::Socket::None, false, false, "the lock file"},
        SquatterCase{"ListenerThatNeverAccepts", false, InstanceSquatter::Socket::NeverAccepts, false, false,
                     "did not answer"},
        SquatterCase{"LockAndAListenerThatHangsUp", true, InstanceSquatter::Socket::Hangs, false, false,
                     "did not answer"},
        SquatterCase{"OtherAccountAnsweringAsTheProgram", true, InstanceSquatter::Socket::AnswersAsProgram, true,
                     false, "another account"},
        SquatterCase{"SameAccountAnsweringAsTheProgram", true, InstanceSquatter::Socket::AnswersAsProgram, false,
                     true, ""}),
    [](const ::testing::TestParamInfo<SquatterCase>& info) { return std::string(info.param.name); });

// The running copy answers from its own thread, so a later copy is answered while the
// first one's main thread is busy; the bring-forward itself runs on the main thread.
TEST(SingleInstanceTest, TheRunningCopyAnswersWhileItsMainThreadIsBusyAndComesForwardLater) {
  QTemporaryDir dir;
  ScopedEnvironment env;
  env.Set("ZOV_INSTANCE_DIR", dir.path().toLocal8Bit());
  int asked = 0;
  SingleInstance first(QStringLiteral("Busy test"), [&asked] { ++asked; });
  ASSERT_TRUE(first.Claim());
  SingleInstance second(QStringLiteral("Busy test"), {});
  EXPECT_FALSE(second.Claim());
  EXPECT_EQ(asked, 0);
  QCoreApplication::sendPostedEvents(&first);
  EXPECT_EQ(asked, 1);
}

}  // namespace
