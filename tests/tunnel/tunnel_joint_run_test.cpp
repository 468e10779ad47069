// A tunnel's supervision thread and one of its dosing groups running together on one
// card: the bag code on the card's inputs reaches the loading place and its record in
// Graf4.Rec, while the group walks its rows.
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <set>

#include "core/record_files.h"
#include "tests/tunnel/tunnel_thread_fixture.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_view_model.h"

namespace {

using zov::test::TunnelThreadTest;

// Time for threads that run side by side: a sleeping thread wakes when the clock reaches
// its time, and the clock moves on only while every taking part thread sleeps, to the
// earliest waking time. Sleeps of other threads (the simulated card) do not move it. At
// the stop time the taking part threads are asked to stop and from then on sleep not at all.
class LockstepClock : public zov::ManualClock {
 public:
  using ManualClock::ManualClock;

  void TakePart(TMCU* thread) {
    std::lock_guard<std::mutex> hold(lock_);
    threads_.insert(thread);
  }
  void StopAt(std::int64_t tick) { stopAt_ = tick; }

  void SleepMs(std::int64_t ms) override {
    std::unique_lock<std::mutex> hold(lock_);
    auto* self = dynamic_cast<TMCU*>(QThread::currentThread());
    if (stopped_ || !self || threads_.count(self) == 0) return;
    const std::int64_t wake = TickMs() + ms;
    const auto mine = wakes_.insert(wake);
    if (wakes_.size() == threads_.size()) {
      const std::int64_t next = *wakes_.begin();
      if (next > stopAt_) {
        stopped_ = true;
        for (TMCU* t : threads_) t->RequestStop();
      } else {
        Advance(next - TickMs());
      }
      woken_.notify_all();
    }
    woken_.wait(hold, [&] { return stopped_ || TickMs() >= wake; });
    wakes_.erase(mine);
  }

 private:
  std::mutex lock_;
  std::condition_variable woken_;
  std::set<TMCU*> threads_;
  std::multiset<std::int64_t> wakes_;
  std::int64_t stopAt_ = 0;
  bool stopped_ = false;
};

class RecordingGroup : public TTunnelGr {
 public:
  using TTunnelGr::TTunnelGr;
  std::atomic<int> steps{0};

 protected:
  void ProcessModule(int, int) override { ++steps; }
};

TEST_F(TunnelThreadTest, TheSupervisionAndADosingGroupRunTogetherOnOneCard) {
  VarFil("[Tunnel1]\r\nMCUInterface=1\r\nNumberOfBagBit=8\r\nNumberOfCustomerBit=0\r\nScaleType=0\r\n");
  Data("CBWSetup.ini", "[Tunnel1]\r\n5=1:Flat;45;\r\n");
  Data("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=10;100;40;40;\r\n");
  Data("CBWIO.ini", "[Tunnel1]\r\n1=0;0;0;0;0;1;1;0;0;0;1;1;2;1,0;5;\r\n2=0;0;0;0;0;1;1;0;0;0;1;1;3;2,0;6;\r\n");
  view->Model().ShowBagData(kFrameLoading, 1, 1, 0, 0, 0);
  SetInputs(1, 0x05);
  CloseGrafRecFile();

  LockstepClock lockstep(zov::test::kMcuTestStart);
  zov::SetClock(&lockstep);
  const std::int64_t start = lockstep.TickMs();
  // When the loading place first shows the bag, by the clock.
  std::int64_t shownAt = -1;
  const auto repaint = view->Model().positionChanged;
  view->Model().positionChanged = [&](int kind, int tunnel, int module) {
    if (kind == kFrameLoading && tunnel == 1 && module == 1 && shownAt < 0) shownAt = lockstep.TickMs() - start;
    if (repaint) repaint(kind, tunnel, module);
  };

  auto supervision = std::make_unique<TTunnel>(1);
  auto group = std::make_unique<RecordingGroup>(1, 1);
  ASSERT_EQ(group->MCUInterface, 1);
  lockstep.TakePart(supervision.get());
  lockstep.TakePart(group.get());
  // Long enough for the group's first pass after its 2.5 s pause.
  lockstep.StopAt(start + 3000);
  supervision->start();
  group->start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return supervision->isFinished() && group->isFinished(); }, 60000));
  EXPECT_GE(group->steps, 1) << "the group walked its rows beside the supervision";
  supervision.reset();
  group.reset();
  view->Model().positionChanged = repaint;
  zov::SetClock(&clock_);

  EXPECT_GE(shownAt, 0);
  EXPECT_LE(shownAt, 2000);
  EXPECT_EQ(Loading(1), QStringLiteral("005/45/0000"));
  CloseGrafRecFile();
  GrafRecord record;
  ASSERT_TRUE(ReadGrafRecord(1, 1, record));
  EXPECT_EQ(record.programNumber, 5);
  EXPECT_DOUBLE_EQ(record.kilo, 45);
}

}  // namespace
