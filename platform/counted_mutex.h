#pragma once
// A mutex that knows whether another thread waits for it. The serial exchanges give the
// processor away after releasing a line or card lock, so that a thread waiting for it
// gets its turn before the releasing thread takes it again; with nobody waiting, that
// yield is only cost, paid on every exchange. Usable with std::lock_guard and
// std::unique_lock.
#include <atomic>
#include <mutex>

namespace zov {

class CountedMutex {
 public:
  // Counted before the attempt, so a releasing thread never misses a thread about to
  // block; an uncontended lock is counted for a moment, which costs at most one yield.
  void lock() {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    mutex_.lock();
    waiting_.fetch_sub(1, std::memory_order_relaxed);
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }
  // Whether a thread other than the caller waits to lock it.
  bool Wanted() const { return waiting_.load(std::memory_order_relaxed) > 0; }

 private:
  std::mutex mutex_;
  std::atomic<int> waiting_{0};
};

}  // namespace zov
