#pragma once
// The manual clock with an action at every sleep: there a test plays the supervision
// thread (a silent card answers again), the operator (a stop request) or the washer (its
// signal drops), at an exact point of the thread's run.
#include <functional>

#include "platform/clock.h"

namespace zov::test {

class SleepHookClock : public zov::Clock {
 public:
  explicit SleepHookClock(zov::ManualClock& base) : base_(base) {}
  QDateTime Now() const override { return base_.Now(); }
  std::int64_t NowEpochMs() const override { return base_.NowEpochMs(); }
  std::int64_t TickMs() const override { return base_.TickMs(); }
  void SleepMs(std::int64_t ms) override {
    base_.SleepMs(ms);
    if (onSleep) onSleep();
  }
  // Set before the threads that sleep start, cleared after they ended.
  std::function<void()> onSleep;

 private:
  zov::ManualClock& base_;
};

}  // namespace zov::test
