#pragma once
// A device, or a noisy line, that sends a byte now and then and never completes a reply:
// bytes on the master side of a pty, a gap of the manual clock apart. The clock moves on
// by the gap only once the reader has taken the byte (as `taken` counts), so the reader
// meets byte k at the clock's time for it, (k - 1) gaps after the first, however slowly
// it runs; a byte left untaken for half a real second ends the chatter.
#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/clock.h"
#include "tests/support/pty_pair.h"

namespace zov::test {

class SlowChatter {
 public:
  SlowChatter(const PtyPair& pty, ManualClock& clock, char byte, int count, int gapMs, std::function<int()> taken)
      : thread_([this, &pty, &clock, byte, count, gapMs, taken = std::move(taken)] {
          for (int k = 1; k <= count && !stop_; ++k) {
            if (!pty.Write(QByteArray(1, byte))) return;
            ++sent_;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (taken() < k) {
              if (stop_ || std::chrono::steady_clock::now() > giveUp) return;
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            clock.Advance(gapMs);
          }
        }) {}
  ~SlowChatter() { Stop(); }
  SlowChatter(const SlowChatter&) = delete;
  SlowChatter& operator=(const SlowChatter&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Sent() const { return sent_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  std::thread thread_;
};

}  // namespace zov::test
