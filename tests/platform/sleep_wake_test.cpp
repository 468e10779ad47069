// Wakeable sleeps of the program's clock: a stop request ends a long sleep of the system
// clock at once, while a clock that tests drive keeps sleeping in steps of its own.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

constexpr std::int64_t kTenMinutesMs = 600000;

TEST(SleepWakeTest, AWakeEndsASleepOfTheSystemClockThatWouldLastTenMinutes) {
  zov::SetClock(nullptr);
  zov::Clock& clock = zov::CurrentClock();
  ASSERT_TRUE(clock.WakeableSleeps());
  zov::SleepWake wake;
  std::atomic<bool> sleeping{false};
  auto sleeper = std::async(std::launch::async, [&] {
    sleeping = true;
    clock.SleepMsWakeable(kTenMinutesMs, wake);
  });
  while (!sleeping) std::this_thread::yield();
  wake.Wake();
  // Without the wake the sleep would outlast the test run's own time-out.
  EXPECT_EQ(sleeper.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(wake.Woken());
}

TEST(SleepWakeTest, ASleepBegunAfterTheWakeReturnsAtOnce) {
  zov::SetClock(nullptr);
  zov::SleepWake wake;
  EXPECT_FALSE(wake.Woken());
  wake.Wake();
  wake.Wake();
  auto sleeper = std::async(std::launch::async, [&] { zov::CurrentClock().SleepMsWakeable(kTenMinutesMs, wake); });
  EXPECT_EQ(sleeper.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(SleepWakeTest, AManualClockSleepsTheWholeStepAsAPlainSleep) {
  zov::ManualClock manual;
  zov::SetClock(&manual);
  EXPECT_FALSE(zov::CurrentClock().WakeableSleeps());
  zov::SleepWake wake;
  wake.Wake();
  zov::CurrentClock().SleepMsWakeable(50, wake);
  EXPECT_EQ(manual.TickMs(), 50);
  zov::SetClock(nullptr);
}

}  // namespace
