#pragma once
// The one seam for time. Every "now", tick and sleep of the program goes through the
// current clock, so tests can run a timer of minutes or a day change in milliseconds.
// Ticks are 64-bit monotonic milliseconds: nothing wraps after 49 days.
#include <QDateTime>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zov {

// Cuts short a wakeable sleep: once woken it stays woken, so a sleep begun after the wake
// returns at once.
class SleepWake {
 public:
  void Wake();
  bool Woken() const;
  // Waits up to `ms` or until woken.
  void WaitMs(std::int64_t ms);

 private:
  mutable std::mutex lock_;
  std::condition_variable woken_;
  bool set_ = false;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const = 0;        // local wall time
  // The same instant as milliseconds since the epoch (UTC). Cheaper than Now(), which
  // consults the time zone: for comparing instants on the paths every exchange takes.
  virtual std::int64_t NowEpochMs() const { return Now().toMSecsSinceEpoch(); }
  virtual std::int64_t TickMs() const = 0;  // monotonic
  virtual void SleepMs(std::int64_t ms) = 0;
  // Whether SleepMsWakeable really ends on a wake. A thread that must notice a request
  // that gives no wake as well sleeps in long steps on such a clock, in short ones on
  // another; sleeping threads at rest then cost the processor almost nothing.
  virtual bool WakeableSleeps() const { return false; }
  // A sleep that `wake` may end early. Here a plain sleep, so a clock that tests drive
  // sees every step as a sleep of its own.
  virtual void SleepMsWakeable(std::int64_t ms, SleepWake& /*wake*/) { SleepMs(ms); }
};

Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). The caller keeps ownership.
void SetClock(Clock* clock);

inline QDateTime Now() { return CurrentClock().Now(); }
inline std::int64_t NowEpochMs() { return CurrentClock().NowEpochMs(); }
inline std::int64_t TickMs() { return CurrentClock().TickMs(); }
inline void SleepMs(std::int64_t ms) { CurrentClock().SleepMs(ms); }

// A clock that tests drive. Sleeping advances it at once, so loops that sleep run
// through their time without waiting.
class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
  QDateTime Now() const override;
  std::int64_t NowEpochMs() const override;
  std::int64_t TickMs() const override;
  void SleepMs(std::int64_t ms) override;
  void Advance(std::int64_t ms);
  void SetNow(const QDateTime& now);  // moves the wall clock only, as a clock setting would

 private:
  mutable std::atomic<std::int64_t> tick_{0};
  std::atomic<std::int64_t> wallOffsetMs_{0};
  std::int64_t startMs_;
};

}  // namespace zov
