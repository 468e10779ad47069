#include "mcu/mcu_thread.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <stdexcept>

namespace {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::McuLineTest;
using zov::test::RecordingThreadServices;
using zov::test::SpinUntil;

// A worker thread whose loop the test writes.
class TestThread : public TMCU {
 public:
  using Body = std::function<void(TestThread&)>;
  explicit TestThread(Body body, const QString& tag = QStringLiteral("Extractor1"))
      : TMCU(kMcuTestPort, tag), body_(std::move(body)) {}
  ~TestThread() override { StopAndWait(); }
  void SaveState() override {}

  using TMCU::Pause;
  using TMCU::Synchronize;
  std::atomic<int> cycles{0};
  std::atomic<int> executions{0};

 protected:
  void Execute() override {
    ++executions;
    body_(*this);
  }

 private:
  Body body_;
};

// A status read of card 1 from outside the thread, as the supervision thread polls it.
bool PollCard(const TMCU& thread) {
  McuStatus status;
  bool ok = false;
  LesStatus(QStringLiteral("Trobbel"), thread.Port, 1, 1, status, ok);
  return ok;
}

// A loop as the heirs write it: poll, show, pause.
void PollAndShow(TestThread& t) {
  while (!t.IsTerminated()) {
    McuStatus status;
    bool answered = false;
    t.LesStatus(1, 0, 1, status, answered);
    t.ShowProduction(answered ? t.cycles + 1 : -1);
    ++t.cycles;
    t.Pause(1000);
  }
}

class McuThreadTest : public McuLineTest {
 protected:
  McuThreadTest() { Sim().Reply(0, Bytes({0x01, 0xFF})); }
  ~McuThreadTest() override { ResetMcuAnswered(); }

  std::vector<RecordingThreadServices::Call> CallsOf(const char* what) const {
    std::vector<RecordingThreadServices::Call> out;
    for (const auto& c : services_.Calls())
      if (c.what == QLatin1String(what)) out.push_back(c);
    return out;
  }

  RecordingThreadServices services_;
};

TEST_F(McuThreadTest, CreatedThreadWaitsForItsCreator) {
  TestThread thread([](TestThread& t) { ++t.cycles; });
  EXPECT_EQ(thread.Port, kMcuTestPort);
  EXPECT_EQ(thread.Tag, QStringLiteral("Extractor1"));
  EXPECT_FALSE(thread.isRunning());
  EXPECT_FALSE(thread.IsTerminated());
  thread.start();
  ASSERT_TRUE(thread.wait(QDeadlineTimer(60000)));
  EXPECT_EQ(thread.cycles, 1);
}

TEST_F(McuThreadTest, PollingThreadShowsThroughTheMainThreadAndStopsOnRequest) {
  TestThread thread(PollAndShow);
  bool finishedSignal = false;
  QObject::connect(&thread, &QThread::finished, [&finishedSignal] { finishedSignal = true; });
  thread.start();
  ASSERT_TRUE(SpinUntil([&] { return CallsOf("ShowProduction").size() >= 3; }));
  // The main window closes: it asks the thread to stop and keeps its event loop running
  // until the end notification.
  thread.RequestStop();
  ASSERT_TRUE(SpinUntil([&] { return finishedSignal; }));
  EXPECT_TRUE(thread.isFinished());

  const auto shown = CallsOf("ShowProduction");
  ASSERT_GE(shown.size(), 3u);
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(shown[i].inMainThread);
    EXPECT_EQ(shown[i].value, static_cast<double>(i + 1));  // every poll answered, every update in order
  }
  EXPECT_EQ(shown.size(), static_cast<size_t>(thread.cycles.load()));
  // The thread's tag goes with its commands into the line trace.
  EXPECT_TRUE(Trace().contains("![Extractor1-"));
}

TEST_F(McuThreadTest, StopWhileTheMainThreadNoLongerRunsItsEventLoop) {
  TestThread thread(PollAndShow);
  thread.start();
  // The main thread is closing and serves no events: the thread's next update blocks.
  ASSERT_TRUE(Sim().WaitForRequests(1, 60000));
  thread.StopAndWait();
  EXPECT_TRUE(thread.isFinished());
  // The update the thread was blocked in was served, in the main thread, and only once
  // although its posted event is still in the queue.
  const size_t served = CallsOf("ShowProduction").size();
  EXPECT_EQ(served, static_cast<size_t>(thread.cycles.load()));
  QCoreApplication::processEvents();
  EXPECT_EQ(CallsOf("ShowProduction").size(), served);
  for (const auto& c : CallsOf("ShowProduction")) EXPECT_TRUE(c.inMainThread);
}

TEST_F(McuThreadTest, CallDiscardedByTheClosingApplicationReleasesTheThread) {
  std::atomic<int> result{-1};
  std::atomic<bool> calling{false};
  TestThread thread([&](TestThread& t) {
    calling = true;
    result = t.Synchronize([] {}) ? 1 : 0;
  });
  thread.start();
  while (!thread.wait(QDeadlineTimer(10)))
    if (calling) QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  EXPECT_EQ(result, 0);
}

TEST_F(McuThreadTest, ServicesRunInTheMainThreadWithTheThreadsArguments) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nWashExtractors=6\r\n[MCU2]\r\nMark2=False\r\n");
  NumberOfWashers = 0;
  TestThread thread([](TestThread& t) {
    t.SetAlarmOutput(2, 22, 10);
    t.PostMachineStopMessage(1, 3, QStringLiteral("Tunnel 3 stopped"));
    t.AddProduction(5, 12.4);
    t.RestartAnalogStopTimer(0);
    t.WriteEventLine(true, 7, 255, 34, QStringLiteral("Lost communication to MCU"), QStringLiteral("[(2)]."));
  });
  thread.start();
  ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));

  const auto calls = services_.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].what, QStringLiteral("ActivateAlarmRelays"));
  EXPECT_EQ(std::tuple(calls[0].a, calls[0].b, calls[0].c), std::tuple(2, 22, 10));
  EXPECT_EQ(calls[1].what, QStringLiteral("SetStandingMessage"));
  EXPECT_EQ(calls[1].a, 650);
  EXPECT_EQ(calls[1].text, QStringLiteral("Tunnel 3 stopped"));
  EXPECT_EQ(calls[2].what, QStringLiteral("AddProduction"));
  EXPECT_EQ(calls[2].a, 5);
  EXPECT_EQ(calls[2].value, 12.4);
  EXPECT_EQ(calls[3].what, QStringLiteral("AnalogStopUntil"));
  EXPECT_EQ(calls[4].what, QStringLiteral("AddEventLine"));
  EXPECT_TRUE(calls[4].flag);
  EXPECT_EQ(calls[4].text, QStringLiteral("M7;255;10:15:02;34:Lost communication to MCU:[(2)]."));
  for (const auto& c : calls)
    EXPECT_EQ(c.inMainThread, c.what != QLatin1String("AnalogStopUntil")) << c.what.toStdString();

  EXPECT_EQ(NumberOfWashers, 6);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("ShowButtonStartMachines"), QString()),
            QStringLiteral("True"));
}

TEST_F(McuThreadTest, AlarmOutputTakesRelay24WhenTheCardIsMarked) {
  TestThread thread([](TestThread&) {});
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[MCU2]\r\nMark2=True\r\n");
  thread.SetAlarmOutput(2, 22, 10);
  thread.SetAlarmOutput(1, 22, 10);
  thread.PostMachineStopMessage(0, 5, QStringLiteral("Extractor 5 stopped"));
  const auto relays = CallsOf("ActivateAlarmRelays");
  ASSERT_EQ(relays.size(), 2u);
  EXPECT_EQ(std::tuple(relays[0].a, relays[0].b, relays[0].c), std::tuple(2, 24, 10));
  EXPECT_EQ(std::tuple(relays[1].a, relays[1].b, relays[1].c), std::tuple(1, 22, 10));
  EXPECT_EQ(CallsOf("SetStandingMessage").at(0).a, 612);
}

TEST_F(McuThreadTest, AnExceptionEndsTheThreadWithOneLineAndTheEndNotification) {
  // A loop that fails in its second cycle, after its start work and one shown update.
  TestThread thread([](TestThread& t) {
    ++t.cycles;  // start work
    for (int cycle = 1; !t.IsTerminated(); ++cycle) {
      if (cycle == 2) throw std::runtime_error("index out of range");
      t.ShowProduction(cycle);
      t.Pause(1000);
    }
  });
  bool finishedSignal = false;
  QObject::connect(&thread, &QThread::finished, [&finishedSignal] { finishedSignal = true; });
  thread.start();
  // No stop request: the exception alone ends it, as a return from Execute would.
  ASSERT_TRUE(SpinUntil([&] { return finishedSignal; }));
  EXPECT_FALSE(thread.IsTerminated());
  EXPECT_EQ(thread.executions, 1) << "the loop is not run again from the top";
  EXPECT_EQ(thread.cycles, 1) << "nor its start work";
  EXPECT_EQ(CallsOf("ShowProduction").size(), 1u);
  const QByteArray errors = tree_.RuntimeErrors(2024);
  EXPECT_EQ(errors.count("\r\n"), 2) << "the file's empty header line and one line: " << errors.constData();
  EXPECT_TRUE(errors.endsWith(";Extractor1;index out of range\r\n")) << errors.constData();
}

TEST_F(McuThreadTest, AnExceptionOfNoStandardKindEndsTheThreadAsWell) {
  TestThread thread([](TestThread&) { throw 42; });
  thread.start();
  ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));
  EXPECT_EQ(thread.executions, 1);
  EXPECT_TRUE(tree_.RuntimeErrors(2024).endsWith(";Extractor1;Unknown exception\r\n"))
      << tree_.RuntimeErrors(2024).constData();
}

TEST_F(McuThreadTest, ExceptionInTheMainThreadHalfIsCaughtThere) {
  services_.OnNextCall([] { throw std::runtime_error("list full"); });
  TestThread thread([](TestThread& t) {
    t.WriteEventLine(false, 1, 0, 12, QStringLiteral("first"), QString());
    t.WriteEventLine(false, 1, 0, 13, QStringLiteral("second"), QString());
  });
  thread.start();
  ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));
  const auto lines = CallsOf("AddEventLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, QStringLiteral("M1;0;10:15:02;13:second"));
  EXPECT_TRUE(tree_.RuntimeErrors(2024).contains(";Extractor1;list full\r\n"));
}

TEST_F(McuThreadTest, WaitForContactEndsOnAStopRequest) {
  McuAnswered[1] = false;
  std::atomic<int> result{-1};
  TestThread thread([&result](TestThread& t) { result = t.WaitForContact(1) ? 1 : 0; });
  thread.start();
  // Three checks have found no contact.
  ASSERT_TRUE(SpinUntil([&] { return clock_.TickMs() >= 3000; }));
  thread.RequestStop();
  ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Sim().Requests().empty());  // asking for contact sends nothing
}

TEST_F(McuThreadTest, WaitForContactSeesAnotherThreadsAnsweredExchange) {
  McuAnswered[1] = false;
  std::atomic<int> result{-1};
  TestThread thread([&result](TestThread& t) { result = t.WaitForContact(1) ? 1 : 0; });
  thread.start();
  ASSERT_TRUE(SpinUntil([&] { return clock_.TickMs() >= 2000; }));
  EXPECT_EQ(result, -1);
  ASSERT_TRUE(PollCard(thread));  // the supervision thread's status read, here from the test
  ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));
  EXPECT_EQ(result, 1);
}

TEST_F(McuThreadTest, WaitForContactAfterAStopRequestReturnsAtOnce) {
  TestThread thread([](TestThread&) {});
  thread.RequestStop();
  McuAnswered[1] = false;
  EXPECT_FALSE(thread.WaitForContact(1));
  McuAnswered[1] = true;
  EXPECT_FALSE(thread.WaitForContact(1));
  EXPECT_LT(clock_.TickMs(), 1000);
}

// The program's own clock: a pause of an hour still ends on a stop request, both the
// thread's own, which wakes it, and the bare interruption request with which the thread
// table stops every kind of thread, which wakes nobody and is seen at the next step.
TEST(McuThreadRealClock, LongPauseEndsOnAStopRequest) {
  const std::function<void(TestThread&)> stops[] = {[](TestThread& t) { t.RequestStop(); },
                                                    [](TestThread& t) { t.requestInterruption(); }};
  for (const auto& stop : stops) {
    std::atomic<bool> paused{false};
    std::atomic<int> result{-1};
    TestThread thread([&](TestThread& t) {
      paused = true;
      result = t.Pause(3600000) ? 1 : 0;
    });
    thread.start();
    while (!paused) QThread::yieldCurrentThread();
    stop(thread);
    EXPECT_TRUE(thread.wait(QDeadlineTimer(60000)));
    EXPECT_EQ(result, 0);
  }
}

}  // namespace
