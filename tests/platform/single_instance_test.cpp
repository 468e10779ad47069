#include "platform/single_instance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using zov::SingleInstance;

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

}  // namespace
