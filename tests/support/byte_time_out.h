#pragma once
// A shortened byte time-out on every serial line for the life of the guard, for tests
// that wait for a silent card or controller: each unanswered byte then costs the test a
// few hundredths of a second instead of the program's fifth of one. The time-out it
// replaced comes back at the end, whatever the test did.
#include <cstdint>

#include "mcu/serial_port.h"

namespace zov::test {

// Long enough for a simulated card that does answer to begin its reply on a busy machine.
inline constexpr std::int64_t kShortByteTimeOutMs = 50;

class ShortByteTimeOut {
 public:
  // 0 is the program's own time-out, for a table of which only some rows wait for silence.
  explicit ShortByteTimeOut(std::int64_t ms = kShortByteTimeOutMs) : saved_(SetComByteTimeOutMs(ms)) {}
  ~ShortByteTimeOut() { SetComByteTimeOutMs(saved_); }
  ShortByteTimeOut(const ShortByteTimeOut&) = delete;
  ShortByteTimeOut& operator=(const ShortByteTimeOut&) = delete;

 private:
  std::uint32_t saved_;
};

}  // namespace zov::test
