// The screen updates of the dosing threads, called from a real worker thread: each window
// half runs in the main thread with the thread's arguments, reads come back, and the
// range rules hold, the ones that drop an update before it reaches the main thread too.
#include "shell/screen_updates.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "mcu/mcu_thread.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/qt_print.h"

namespace {

// Keeps each call made on the fakes as a string, and notes whether any call ran outside the
// application's main thread.
struct Recorder {
  QStringList calls;
  bool offMainThread = false;
  void Add(const QString& call) {
    // The thread owning the application object is the main thread.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offMainThread = true;
    calls << call;
  }
};

// A washer frame that records each state shown and answers operator reads with the fixed values
// 55, 3, -1 and 1234.
class FakeFrame : public QuietWasherFrame {
 public:
  explicit FakeFrame(Recorder& r) : r_(r) {}
  void ShowMachineState(int kilo, int cls, int group, int customer, int time, int ok, const QString& status,
                        const QString& lines) override {
    r_.Add(QStringLiteral("state %1 %2 %3 %4 %5 %6 %7 %8").arg(kilo).arg(cls).arg(group).arg(customer).arg(time).arg(ok).arg(
        status, lines));
  }
  void ReadOperatorValues(int& kilo, int& cls, int& group, int& customer) override {
    r_.Add(QStringLiteral("read"));
    kilo = 55;
    cls = 3;
    group = -1;
    customer = 1234;
  }

 private:
  Recorder& r_;
};

// The view methods the tests check are recorded; the rest do nothing. ReadBagData fills a few
// fields and returns true.
class FakeView : public TGrafFormOps {
 public:
  explicit FakeView(Recorder& r) : r_(r) {}
  QWidget* Window() override { return nullptr; }
  void ShowTunnelButtons(bool, bool, bool) override {}
  void SetFramesEnabled(bool) override {}
  bool ReadBagData(int row, int tunnel, int module, bool clear, TBagData& data) override {
    r_.Add(QStringLiteral("readbag %1 %2 %3 %4").arg(row).arg(tunnel).arg(module).arg(clear ? 1 : 0));
    data.kilo = 42.5;
    data.program = 7;
    // An entry deep in each array lets the test check that array contents come back through the
    // marshalled read.
    data.columnStates[35] = 255;
    data.maxima[7] = 9;
    return true;
  }
  void ShowBagData(int row, int tunnel, int module, double kilo, int program, int customer) override {
    r_.Add(QStringLiteral("bag %1 %2 %3 %4 %5 %6").arg(row).arg(tunnel).arg(module).arg(kilo).arg(program).arg(customer));
  }
  void ShowModuleMeasurement(bool, int, int, int, double, double) override {}
  void MoveBagData(int row, int tunnel, int module, int kind, int a, int b, bool clear) override {
    r_.Add(QStringLiteral("move %1 %2 %3 %4 %5 %6 %7").arg(row).arg(tunnel).arg(module).arg(kind).arg(a).arg(b).arg(clear ? 1 : 0));
  }
  void MoveBagsForward(int, int, int, int, int, int, int) override {}
  void ShowTunnelStatus(int, int, const QString&) override {}
  void UpdateModuleTimer(int tunnel, int module, int seconds) override {
    r_.Add(QStringLiteral("timer %1 %2 %3").arg(tunnel).arg(module).arg(seconds));
  }
  void ShowTunnelRunState(int, int, double) override {}
  void SetColumnState(int tunnel, int module, int column, int state) override {
    r_.Add(QStringLiteral("column %1 %2 %3 %4").arg(tunnel).arg(module).arg(column).arg(state));
  }
  void ReloadTunnel(int tunnel) override { r_.Add(QStringLiteral("reload %1").arg(tunnel)); }

 private:
  Recorder& r_;
};

// Records the program drops and pump states sent to the tunnel picture.
class FakeTunnelPicture : public TTunnelprosessform2Ops {
 public:
  explicit FakeTunnelPicture(Recorder& r) : r_(r) {}
  void ShowDropProgram(int tunnel, int program) override { r_.Add(QStringLiteral("drop %1 %2").arg(tunnel).arg(program)); }
  void ShowPumpState(int tunnel, int number, int group, int kind, int value) override {
    r_.Add(QStringLiteral("tunnelpump %1 %2 %3 %4 %5").arg(tunnel).arg(number).arg(group).arg(kind).arg(value));
  }

 private:
  Recorder& r_;
};

class ScreenUpdatesTest : public ::testing::Test {
 protected:
  ScreenUpdatesTest() : frame(r), view(r), picture(r) {
    // Only washer 3 has a frame. Any other number gives null, which the tests use for updates and
    // reads of a washer without a window.
    CurrentScreenTargets().washerFrame = [this](int n) -> TMaskinFrameOps* { return n == 3 ? &frame : nullptr; };
    CurrentScreenTargets().tunnelView = [this] { return &view; };
    TunnelDosing().TunnelPicture = [this] { return &picture; };
  }
  ~ScreenUpdatesTest() override {
    // The targets are process-wide. A default ScreenTargets drops the lambdas that point into this
    // fixture before its members are destroyed.
    CurrentScreenTargets() = ScreenTargets();
    ClearNeighbourServices();
  }

  // Runs `work` on a worker thread while the main thread serves its calls.
  void OnWorker(const std::function<void()>& work) {
    // unique_ptr deletes the thread once it has been waited for.
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    // qWaitFor keeps serving main-thread events while it waits, which lets the worker's marshalled
    // calls run. After 5 s the assert fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 5000));
    // wait makes sure the thread has fully returned before the unique_ptr destroys it.
    worker->wait();
  }

  Recorder r;
  FakeFrame frame;
  FakeView view;
  FakeTunnelPicture picture;
  TScreenUpdates updates;
};

TEST_F(ScreenUpdatesTest, TheDosingTimeKeepsTheBatchAndTheLastStatesFlagAndLines) {
  OnWorker([this] {
    updates.ShowWasherState(3, 50, 2, 4, 77, 1, QStringLiteral("Dosing"), QStringLiteral("one;two;three"));
    // The expected second call shows the dosing-time update passing -1 for kilo, class, group and
    // customer and 120 as the time. It repeats the flag 1 and the lines from the previous state
    // update, while the status comes from this call.
    updates.ShowWasherDosingTime(3, 120, QStringLiteral("Waiting"));
    // Washer 9 has no frame, so this update is dropped and there is no third call.
    updates.ShowWasherState(9, 1, 1, 1, 1, 1, QStringLiteral("no frame"), QString());
  });
  // Every recorded call ran in the main thread, even though all were made from the worker.
  EXPECT_FALSE(r.offMainThread);
  EXPECT_EQ(r.calls, (QStringList{QStringLiteral("state 50 2 4 77 -1 1 Dosing one;two;three"),
                                  QStringLiteral("state -1 -1 -1 -1 120 1 Waiting one;two;three")}));
}

TEST_F(ScreenUpdatesTest, ReadsBringTheWindowsValuesBackToTheThread) {
  int kilo = 0, cls = 0, group = 0, customer = 0;
  int missingKilo = 0;
  TBagData bag;
  OnWorker([&] {
    updates.ReadWasherOperatorValues(3, kilo, cls, group, customer);
    int a, b, c;
    // Washer 4 has no frame, so the read sets kilo to -1 rather than leaving the 0 it held.
    updates.ReadWasherOperatorValues(4, missingKilo, a, b, c);
    // The fourth argument, 1, reaches the view as clear = true.
    updates.ReadBagData(1, 2, 5, 1, bag);
  });
  EXPECT_EQ((std::vector<int>{kilo, cls, group, customer}), (std::vector<int>{55, 3, -1, 1234}));
  EXPECT_EQ(missingKilo, -1);
  EXPECT_EQ(bag.kilo, 42.5);
  EXPECT_EQ(bag.program, 7);
  EXPECT_EQ(bag.columnStates[35], 255);
  EXPECT_EQ(bag.maxima[7], 9);
  EXPECT_TRUE(r.calls.contains(QStringLiteral("readbag 1 2 5 1")));
}

TEST_F(ScreenUpdatesTest, ARefusedReadGivesNoValuesRatherThanThoseOfAnEarlierUpdate) {
  // Once the application closes down a thread's call no longer reaches the main thread.
  bool closingDown = false;
  // Runs the window half at once and returns true. Once closingDown is set it returns false
  // without running it, so this test needs no worker thread.
  TScreenUpdates screen([&](std::function<void()> half) {
    if (closingDown) return false;
    half();
    return true;
  });
  // A successful earlier update, whose values the later read must not hand back.
  screen.ShowWasherState(3, 50, 2, 4, 77, 1, QStringLiteral("Dosing"), QString());
  closingDown = true;
  int kilo = 0, cls = 0, group = 0, customer = 0;
  screen.ReadWasherOperatorValues(3, kilo, cls, group, customer);
  // A refused read sets all four values to -1, not 0 and not 50, 2, 4, 77.
  EXPECT_EQ((std::vector<int>{kilo, cls, group, customer}), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(ScreenUpdatesTest, TheLoadingPlaceAlsoShowsItsProgramOnTheTunnelPicture) {
  OnWorker([this] {
    // The arguments are row, tunnel, module, program, customer and kilo; the view gets kilo before
    // program and customer. Only row 0, module 1 is followed by a drop of its program on the
    // tunnel picture.
    updates.ShowBagData(0, 2, 1, 12, 345, 60.5);
    updates.ShowBagData(0, 2, 2, 13, 345, 60.5);
    updates.ShowBagData(1, 2, 1, 14, 345, 60.5);
    // The six-argument move reaches the view with clear = 1.
    updates.MoveBagData(0, 2, 3, 1, 5, 6);
    // The first argument is not passed on; the remaining five go to the tunnel picture.
    updates.ShowProcessPump(0, 2, 17, 4, 3, 1);
    updates.ReloadTunnel(2);
  });
  EXPECT_EQ(r.calls, (QStringList{QStringLiteral("bag 0 2 1 60.5 12 345"), QStringLiteral("drop 2 12"),
                                  QStringLiteral("bag 0 2 2 60.5 13 345"), QStringLiteral("bag 1 2 1 60.5 14 345"),
                                  QStringLiteral("move 0 2 3 1 5 6 1"), QStringLiteral("tunnelpump 2 17 4 3 1"),
                                  QStringLiteral("reload 2")}));
}

TEST_F(ScreenUpdatesTest, ModulesOutsideTheTunnelAreDroppedBeforeTheMainThread) {
  // The main thread does not serve events here: an update that tried to reach it would
  // block its thread until the wait below gives up.
  std::unique_ptr<QThread> worker(QThread::create([this] {
    updates.UpdateModuleTimer(1, 0, 30);
    updates.UpdateModuleTimer(1, 22, 30);
    updates.SetColumnState(1, 22, 4, 2);
  }));
  worker->start();
  // wait does not serve events. It returns true within 3 s only if no call blocked waiting on the
  // main thread.
  EXPECT_TRUE(worker->wait(3000));
  EXPECT_TRUE(r.calls.isEmpty());

  OnWorker([this] {
    // Module 21 is still accepted, and a time of 0 seconds is passed on.
    updates.UpdateModuleTimer(1, 21, 0);
    // A column-state module of 0 or below is shown as module 1 rather than dropped, as the
    // expected calls show.
    updates.SetColumnState(1, 0, 4, 2);
    updates.SetColumnState(1, -3, 5, 1);
  });
  EXPECT_EQ(r.calls, (QStringList{QStringLiteral("timer 1 21 0"), QStringLiteral("column 1 1 4 2"),
                                  QStringLiteral("column 1 1 5 1")}));
}

// A dosing thread hands its updates over with its own marshalled call, which the main
// thread serves even while it waits for the thread to end.
class WasherThread : public TMCU {
 public:
  WasherThread() : TMCU(0, QStringLiteral("Extractor3")) {}
  void SaveState() override {}

 protected:
  void Execute() override {
    // One update, then the thread loops until it is asked to stop, so the update must be served
    // while the main thread is inside StopAndWait.
    screen_.ShowWasherState(3, 20, 1, 2, 3, 0, QStringLiteral("Ready"), QString());
    while (!IsTerminated()) Pause(5);
  }

 private:
  // The marshaller hands each window half to TMCU's own Synchronize and returns its result.
  TScreenUpdates screen_{[this](std::function<void()> half) { return Synchronize(std::move(half)); }};
};

TEST_F(ScreenUpdatesTest, AThreadsOwnMarshalledCallIsServedWhileTheMainThreadWaitsForIt) {
  WasherThread thread;
  thread.start();
  // StopAndWait blocks the main thread, yet the update still arrives, so Synchronize calls are
  // served during the wait.
  thread.StopAndWait();
  // The empty lines argument leaves a trailing space, and the time is -1 as for any state update.
  EXPECT_EQ(r.calls, QStringList{QStringLiteral("state 20 1 2 3 -1 0 Ready ")});
  EXPECT_FALSE(r.offMainThread);
}

}  // namespace
