/*
 * Supplies the system clock behind the program's time seam and the ManualClock that tests drive.
 * An atomic pointer holds the current clock and defaults to a file-static SystemClock. SetClock
 * swaps it with release ordering, and CurrentClock reads it with acquire ordering. SleepWake keeps
 * a flag that is set under its mutex and never cleared, so a wakeable sleep can end early.
 * ManualClock builds wall time from a start instant plus a wall offset plus its tick, so sleeping
 * or advancing moves both wall time and tick.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace zov {
namespace {

class SystemClock : public Clock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
  std::int64_t NowEpochMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
  std::int64_t TickMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(std::int64_t ms) override {
    // A sleep of 0 gives the processor to another thread, as callers that release a
    // line lock and take it again rely on.
    if (ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
      std::this_thread::yield();
  }
  bool WakeableSleeps() const override { return true; }
  void SleepMsWakeable(std::int64_t ms, SleepWake& wake) override {
    if (ms > 0)
      wake.WaitMs(ms);
    else
      std::this_thread::yield();
  }
};

SystemClock gSystemClock;
std::atomic<Clock*> gClock{&gSystemClock};

}  // namespace

void SleepWake::Wake() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    set_ = true;
  }
  woken_.notify_all();
}

bool SleepWake::Woken() const {
  std::lock_guard<std::mutex> guard(lock_);
  return set_;
}

void SleepWake::WaitMs(std::int64_t ms) {
  std::unique_lock<std::mutex> guard(lock_);
  // The predicate makes a wait that begins after Wake return at once, and it keeps spurious
  // wakeups from ending the wait early.
  woken_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return set_; });
}

Clock& CurrentClock() { return *gClock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) { gClock.store(clock ? clock : &gSystemClock, std::memory_order_release); }

ManualClock::ManualClock(QDateTime start) : startMs_(start.toMSecsSinceEpoch()) {}

QDateTime ManualClock::Now() const { return QDateTime::fromMSecsSinceEpoch(NowEpochMs()); }

std::int64_t ManualClock::NowEpochMs() const { return startMs_ + wallOffsetMs_.load() + tick_.load(); }

std::int64_t ManualClock::TickMs() const { return tick_.load(); }

void ManualClock::SleepMs(std::int64_t ms) {
  if (ms > 0) tick_.fetch_add(ms);
  std::this_thread::yield();
}

void ManualClock::Advance(std::int64_t ms) { tick_.fetch_add(ms); }

void ManualClock::SetNow(const QDateTime& now) {
  // The offset subtracts the current tick so that later ticks still add to wall time. For example,
  // with a start of 08:00 and a tick of 5000, SetNow(08:10) stores 600000 - 5000 = 595000.
  // NowEpochMs then gives 08:10, and TickMs stays 5000.
  wallOffsetMs_.store(now.toMSecsSinceEpoch() - startMs_ - tick_.load());
}

}  // namespace zov
