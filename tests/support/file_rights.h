#pragma once
// Root reads and writes every file whatever its permissions. For the calling thread this
// takes those rights away for the guard's life, so a file or folder without the
// permission is as closed to the test as it is to the plant's own user.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zov::test {

class WithoutFileRightsOverride {
 public:
  WithoutFileRightsOverride() { Set(false); }
  ~WithoutFileRightsOverride() { Set(true); }
  WithoutFileRightsOverride(const WithoutFileRightsOverride&) = delete;
  WithoutFileRightsOverride& operator=(const WithoutFileRightsOverride&) = delete;

 private:
  static void Set(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2];
    if (::syscall(SYS_capget, &header, data) != 0) return;
    const auto bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (on)
      data[0].effective |= bits & data[0].permitted;
    else
      data[0].effective &= ~bits;
    ::syscall(SYS_capset, &header, data);
  }
};

}  // namespace zov::test
