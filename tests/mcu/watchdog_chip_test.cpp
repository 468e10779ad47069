/*
 * Drives StartWatchdogChip, KickWatchdogChip and StopWatchdogChip against a fake device that
 * registers itself globally and logs each call as text, so each test compares the exact call
 * sequence. A start opens the device path (/dev/watchdog unless a directory setting names
 * another), asks for support and sets a 45 second timeout. Once found, a kick keeps the chip alive
 * and a stop writes "V" and closes. When the chip is not found, or after a stop, kick and stop
 * make no calls.
 */
#include "mcu/watchdog_chip.h"

#include "core/directories.h"
#include "platform/clock.h"
#include "platform/watchdog_device.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Records every call; answers as a device that is missing, a watchdog (with or without
// magic close) or some other device.
class FakeWatchdogDevice final : public zov::WatchdogDevice {
 public:
  // Missing fails Open. Watchdog and WatchdogNoMagicClose both pass QuerySupport, but only
  // Watchdog reports magic close. NotWatchdog opens but fails support.
  enum class Kind { Missing, Watchdog, WatchdogNoMagicClose, NotWatchdog };
  // The fake is the registered device only for its own lifetime.
  explicit FakeWatchdogDevice(Kind kind) : kind_(kind) { zov::SetWatchdogDevice(this); }
  ~FakeWatchdogDevice() override { zov::SetWatchdogDevice(nullptr); }

  bool Open(const QString& path) override {
    calls.append(QStringLiteral("open ") + path);
    return kind_ != Kind::Missing;
  }
  bool QuerySupport(bool& magicClose) override {
    calls.append(QStringLiteral("support"));
    magicClose = kind_ == Kind::Watchdog;
    return kind_ == Kind::Watchdog || kind_ == Kind::WatchdogNoMagicClose;
  }
  // Every timeout is accepted, so start fails only on open or support.
  bool SetTimeout(int seconds) override {
    calls.append(QStringLiteral("timeout %1").arg(seconds));
    return true;
  }
  void KeepAlive() override { calls.append(QStringLiteral("keepalive")); }
  void WriteMagic() override { calls.append(QStringLiteral("V")); }
  void Close() override { calls.append(QStringLiteral("close")); }

  QStringList calls;

 private:
  Kind kind_;
};

// The destructor stops the chip so no test leaves it started.
class WatchdogChipTest : public ::testing::Test {
 protected:
  WatchdogChipTest() { tree_.UseStandardDirectories(); }
  ~WatchdogChipTest() override { StopWatchdogChip(); }
  zov::test::TempTree tree_;
};

using Kind = FakeWatchdogDevice::Kind;

struct WatchdogCase {
  const char* name;
  Kind kind;
  bool found;
  const char* message;
  QStringList startCalls;
  // The calls of a kick and then a stop.
  QStringList laterCalls;
};

class WatchdogChipCaseTest : public WatchdogChipTest, public ::testing::WithParamInterface<WatchdogCase> {};

// Calls are cleared after start, so laterCalls covers only a kick, a stop, then a second kick and
// stop.
TEST_P(WatchdogChipCaseTest, StartKickStop) {
  const WatchdogCase& c = GetParam();
  FakeWatchdogDevice device(c.kind);
  QString message;
  EXPECT_EQ(StartWatchdogChip(message), c.found);
  EXPECT_EQ(message, QString::fromLatin1(c.message));
  EXPECT_EQ(device.calls, c.startCalls);
  device.calls.clear();
  KickWatchdogChip();
  StopWatchdogChip();
  // After a stop, kick and stop do nothing.
  KickWatchdogChip();
  StopWatchdogChip();
  EXPECT_EQ(device.calls, c.laterCalls);
  EXPECT_FALSE(WatchdogChipFound());
}

// NoDevice makes no close after the failed open. NotAWatchdog closes during start. Found sends
// keepalive, then "V" and close, and the second kick and stop add nothing.
INSTANTIATE_TEST_SUITE_P(
    Devices, WatchdogChipCaseTest,
    ::testing::Values(
        WatchdogCase{"NoDevice", Kind::Missing, false, "Failed to open I/O-port driver", {"open /dev/watchdog"}, {}},
        WatchdogCase{"Found",
                     Kind::Watchdog,
                     true,
                     "",
                     {"open /dev/watchdog", "support", "timeout 45"},
                     {"keepalive", "V", "close"}},
        WatchdogCase{"NotAWatchdog",
                     Kind::NotWatchdog,
                     false,
                     "Can't find watchdog chip! (W83977EF)",
                     {"open /dev/watchdog", "support", "close"},
                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The WatchdogDevice directory setting replaces the default path.
TEST_F(WatchdogChipTest, DeviceNamedByThePcsRegistryValue) {
  WriteDirectorySetting(true, QStringLiteral("WatchdogDevice"), QStringLiteral("/dev/watchdog1"));
  FakeWatchdogDevice device(Kind::Watchdog);
  QString message;
  ASSERT_TRUE(StartWatchdogChip(message));
  EXPECT_EQ(device.calls.first(), QStringLiteral("open /dev/watchdog1"));
}

// A driver without magic close still counts as found. Stopping twice logs exactly one ";Watchdog;"
// line in that year's runtime errors, and "V" and close still follow the three start calls.
TEST_F(WatchdogChipTest, ADriverWithoutMagicCloseIsNamedInOneRuntimeErrorLine) {
  FakeWatchdogDevice device(Kind::WatchdogNoMagicClose);
  QString message;
  ASSERT_TRUE(StartWatchdogChip(message));
  const int year = zov::Now().date().year();
  StopWatchdogChip();
  StopWatchdogChip();
  const QList<QByteArray> lines = tree_.RuntimeErrors(year).split('\n');
  int count = 0;
  for (const QByteArray& line : lines)
    if (line.contains(";Watchdog;")) ++count;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(device.calls.mid(3), (QStringList{"V", "close"}));
}

}  // namespace
