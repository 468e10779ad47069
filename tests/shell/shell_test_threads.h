#pragma once
// Stand-in worker threads for the shell's tests: each runs until it is asked to stop,
// or, when stubborn, until the test lets it go. They are TMCU heirs, so the table's end
// handling calls their SaveState as it does for the plant's threads.
#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

#include "mcu/mcu_thread.h"

namespace zov::test {

class StandInThread : public TMCU {
 public:
  explicit StandInThread(const QString& tag, bool stubborn = false)
      : TMCU(0, tag), stubborn_(stubborn) {}

  // Lets a stubborn thread end once it is asked to stop.
  void Release() { released_ = true; }
  bool Saved() const { return saved_; }
  static std::atomic<int>& SaveCount() {
    static std::atomic<int> count{0};
    return count;
  }

  void SaveState() override {
    saved_ = true;
    ++SaveCount();
  }

 protected:
  void Execute() override {
    // Real sleeps: the program's clock may be a manual one that never waits.
    while (!(IsTerminated() && (!stubborn_ || released_))) QThread::msleep(2);
  }

 private:
  const bool stubborn_;
  std::atomic<bool> released_{false};
  std::atomic<bool> saved_{false};
};

// Records what a factory created, by tag, in creation order.
class ThreadLog {
 public:
  StandInThread* Make(const QString& tag, bool stubborn = false) {
    auto* thread = new StandInThread(tag, stubborn);
    std::lock_guard<std::mutex> guard(lock_);
    tags_.push_back(tag);
    return thread;
  }
  std::vector<QString> Tags() const {
    std::lock_guard<std::mutex> guard(lock_);
    return tags_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<QString> tags_;
};

}  // namespace zov::test
