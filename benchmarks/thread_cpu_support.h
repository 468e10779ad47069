#pragma once
// What the benchmarks of running worker threads share: the CPU time of one thread, a
// worker thread that gives out its own CPU clock, and the main thread's event loop run
// for a while (it serves the workers' marshalled screen calls meanwhile).
#include <QEventLoop>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

// Nanoseconds of CPU time on `clock` (a thread's CPU clock, or CLOCK_THREAD_CPUTIME_ID).
inline std::int64_t ThreadCpuNs(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A worker thread of kind Thread whose CPU clock others may read once it runs.
template <typename Thread>
class CpuMeasuredThread : public Thread {
 public:
  using Thread::Thread;
  bool ClockReady() const { return ready_; }
  std::int64_t CpuNsSoFar() const { return ready_ ? ThreadCpuNs(clock_) : 0; }

 protected:
  void Execute() override {
    pthread_getcpuclockid(pthread_self(), &clock_);
    ready_ = true;
    Thread::Execute();
  }

 private:
  clockid_t clock_{};
  std::atomic<bool> ready_ = false;
};

// Runs the main thread's event loop for `ms` of wall time.
inline void ServeMainThreadFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
