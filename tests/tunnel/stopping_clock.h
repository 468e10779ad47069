#pragma once
// The manual clock that asks a thread to stop once the clock has reached a tick, so a
// test runs a thread's loop through a known stretch of time.
#include <atomic>
#include <cstdint>

#include "mcu/mcu_thread.h"
#include "platform/clock.h"

namespace zov::test {

class StoppingClock : public zov::ManualClock {
 public:
  using ManualClock::ManualClock;
  void StopAt(std::int64_t tick, TMCU* thread) {
    stopTick_ = tick;
    thread_ = thread;
  }
  void SleepMs(std::int64_t ms) override {
    ManualClock::SleepMs(ms);
    if (TMCU* t = thread_.load(); t && TickMs() >= stopTick_) thread_.exchange(nullptr)->RequestStop();
  }

 private:
  std::atomic<std::int64_t> stopTick_{0};
  std::atomic<TMCU*> thread_{nullptr};
};

}  // namespace zov::test
