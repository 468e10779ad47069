// The kernel's watchdog device is a character device. A path that names anything else
// (a FIFO, a plain file) is no watchdog: opening it fails at once instead of holding the
// start, and the keep-alives never go into it.
#include "platform/watchdog_device.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class KernelWatchdogDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { zov::SetWatchdogDevice(nullptr); }
  void TearDown() override { zov::CurrentWatchdogDevice().Close(); }
  QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
  QTemporaryDir dir;
};

TEST_F(KernelWatchdogDeviceTest, AFifoWithoutAReaderFailsAtOnce) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("watchdog")).constData(), 0600), 0);
  bool opened = true;
  std::thread opening([&] { opened = zov::CurrentWatchdogDevice().Open(Path("watchdog")); });
  // A reader lets an open() that waits for one go on, so a waiting open shows as a
  // success here instead of hanging the test.
  const int reader = ::open(QFile::encodeName(Path("watchdog")).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  opening.join();
  ::close(reader);
  EXPECT_FALSE(opened);
}

TEST_F(KernelWatchdogDeviceTest, AFifoWithAReaderOrAPlainFileIsNoWatchdog) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
  const int reader = ::open(QFile::encodeName(Path("fifo")).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(zov::CurrentWatchdogDevice().Open(Path("fifo")));
  ::close(reader);

  QFile plain(Path("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_FALSE(zov::CurrentWatchdogDevice().Open(Path("plain")));
  zov::CurrentWatchdogDevice().KeepAlive();
  zov::CurrentWatchdogDevice().WriteMagic();
  EXPECT_EQ(QFile(Path("plain")).size(), 0) << "nothing was written into the file";

  EXPECT_FALSE(zov::CurrentWatchdogDevice().Open(Path("missing")));
}

// A character device that is no watchdog opens; its identity query then fails.
TEST_F(KernelWatchdogDeviceTest, ACharacterDeviceOpens) {
  ASSERT_TRUE(zov::CurrentWatchdogDevice().Open(QStringLiteral("/dev/null")));
  bool magicClose = false;
  EXPECT_FALSE(zov::CurrentWatchdogDevice().QuerySupport(magicClose));
}

}  // namespace
