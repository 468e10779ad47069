#include "platform/watchdog_device.h"

#include <fcntl.h>
#include <linux/watchdog.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zov {

namespace {

class KernelWatchdogDevice final : public WatchdogDevice {
 public:
  ~KernelWatchdogDevice() override { Close(); }

  bool Open(const QString& path) override {
    Close();
    const QByteArray name = path.toLocal8Bit();
    // Without O_NONBLOCK a FIFO named by mistake would hold the start in open() until
    // something reads it; a terminal must not become the program's controlling one.
    int fd = -1;
    do {
      fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    // Only a device driver can be a watchdog; a plain file or a pipe would take the
    // keep-alives and let the PC run unguarded.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
      ::close(fd);
      return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
  }

  bool QuerySupport(bool& magicClose) override {
    if (fd_ < 0) return false;
    watchdog_info info{};
    if (::ioctl(fd_, WDIOC_GETSUPPORT, &info) != 0) return false;
    magicClose = (info.options & WDIOF_MAGICCLOSE) != 0;
    return true;
  }

  bool SetTimeout(int seconds) override {
    if (fd_ < 0) return false;
    int value = seconds;
    return ::ioctl(fd_, WDIOC_SETTIMEOUT, &value) == 0;
  }

  void KeepAlive() override {
    if (fd_ < 0) return;
    int dummy = 0;
    ::ioctl(fd_, WDIOC_KEEPALIVE, &dummy);
  }

  void WriteMagic() override {
    if (fd_ < 0) return;
    const char magic = 'V';
    while (::write(fd_, &magic, 1) < 0 && errno == EINTR) {
    }
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::atomic<WatchdogDevice*> installedWatchdogDevice{nullptr};

}  // namespace

WatchdogDevice& CurrentWatchdogDevice() {
  if (WatchdogDevice* device = installedWatchdogDevice.load()) return *device;
  static KernelWatchdogDevice kernel;
  return kernel;
}

void SetWatchdogDevice(WatchdogDevice* device) { installedWatchdogDevice.store(device); }

}  // namespace zov
