#include "platform/counted_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

bool WantedWithin(const zov::CountedMutex& lock, bool wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lock.Wanted() != wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The releasing side asks whether anybody waits: yes exactly while a thread is blocked in
// lock(), and never because of its own holding.
TEST(CountedMutexTest, WantedWhileAnotherThreadWaits) {
  zov::CountedMutex lock;
  EXPECT_FALSE(lock.Wanted());
  lock.lock();
  EXPECT_FALSE(lock.Wanted());

  bool got = false;
  std::thread waiter([&] {
    std::lock_guard<zov::CountedMutex> guard(lock);
    got = true;
  });
  EXPECT_TRUE(WantedWithin(lock, true));
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
  waiter.join();
  EXPECT_TRUE(got);
  EXPECT_FALSE(lock.Wanted());
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

}  // namespace
