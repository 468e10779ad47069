// The supervision thread's loop, run as a thread against the simulated cards with the
// clock driven by the test: the schedule of ticks and cycles, the thread's own tick checks
// (periodic pulse, cycle simulation, mail result), the day change, its state at the end,
// its guards and its end while it waits for the main thread.
#include "tests/supervision/trobbel_fixture.h"
#include "tests/support/byte_time_out.h"

#include "supervision/loop_guard.h"
#include "tests/support/waiting.h"

#include <stdexcept>

namespace zov::test {
namespace {

// Stops the thread while it sleeps once the clock reaches a tick count (or once `done`
// holds), so the last tick has run whole.
class StoppingClock : public ManualClock {
 public:
  explicit StoppingClock(const QDateTime& start) : ManualClock(start) {}
  void StopAt(std::int64_t tickMs, TMCU* thread) {
    StopWhen([this, tickMs] { return TickMs() >= tickMs; }, thread);
  }
  // Set before the thread starts.
  void StopWhen(std::function<bool()> done, TMCU* thread) {
    done_ = std::move(done);
    thread_ = thread;
  }
  void SleepMs(std::int64_t ms) override {
    ManualClock::SleepMs(ms);
    if (thread_ && done_()) thread_.exchange(nullptr)->RequestStop();
  }

 private:
  std::function<bool()> done_;
  std::atomic<TMCU*> thread_{nullptr};
};

// RTS of the alarm line is set once in every tick: the test's view of where the ticks are.
class TickMarks : public FakeModemLines {
 public:
  struct Mark {
    std::int64_t tickMs;
    size_t requests;  // card frames so far
    size_t calls;     // main window calls so far
    bool rts;
  };
  TickMarks(SimCard& sim, RecordingThreadServices& services) : sim_(sim), services_(services) {}

  bool Set(int port, int fd, ModemLine line, bool on) override {
    FakeModemLines::Set(port, fd, line, on);
    if (port != kMcuTestAlarmPort || line != ModemLine::Rts) return true;
    int tick;
    {
      std::lock_guard<std::mutex> guard(lock_);
      marks_.push_back({zov::TickMs(), sim_.Requests().size(), services_.Count(), on});
      tick = static_cast<int>(marks_.size());
    }
    if (onTick) onTick(tick);
    return true;
  }
  std::vector<Mark> Marks() {
    std::lock_guard<std::mutex> guard(lock_);
    return marks_;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    marks_.clear();
  }
  // Runs in the thread, inside the tick's checks, with the tick's number.
  std::function<void(int)> onTick;

 private:
  SimCard& sim_;
  RecordingThreadServices& services_;
  std::mutex lock_;
  std::vector<Mark> marks_;
};

class TrobbelLoopTest : public TrobbelTest {
 protected:
  explicit TrobbelLoopTest(const QByteArray& varfil = QByteArray())
      : TrobbelTest(varfil), clock_(kMcuTestStart), marks_(Sim(), services_) {
    SetClock(&clock_);
    SetModemLines(&marks_);
    // The cycle simulation drives MCU2 card 22.
    NumberOfMCU2 = 6;
    // The alarm line shows cards lost in pulses, so every tick sets RTS.
    SetStandingMessage(19, QStringLiteral("Lost communication to MCU: 2"));
  }
  ~TrobbelLoopTest() override {
    SetModemLines(&lines_);
    SetClock(&this->McuLineTest::clock_);
  }

  // Runs the thread until the clock reaches the end of tick `ticks`, serving its calls
  // into the main thread meanwhile.
  void RunTicks(TTrobbel& trobbel, int ticks) {
    marks_.Clear();
    clock_.StopAt(clock_.TickMs() + static_cast<std::int64_t>(ticks) * 1000 - 500, &trobbel);
    trobbel.start();
    ASSERT_TRUE(SpinUntil([&] { return trobbel.isFinished(); }));
    ASSERT_EQ(static_cast<int>(marks_.Marks().size()), ticks);
  }
  // The same, counting the ticks rather than the seconds: for runs in which a card that
  // stops answering is asked again after half a second, which puts the ticks off the
  // full seconds.
  void RunCountedTicks(TTrobbel& trobbel, int ticks) {
    marks_.Clear();
    clock_.StopWhen([this, ticks] { return static_cast<int>(marks_.Marks().size()) >= ticks; }, &trobbel);
    trobbel.start();
    ASSERT_TRUE(SpinUntil([&] { return trobbel.isFinished(); }));
    ASSERT_EQ(static_cast<int>(marks_.Marks().size()), ticks);
  }

  // What happened in each tick (1-based) and the cycle part after it: the card commands
  // (status polls and firmware reads left out), the message lines, "watch" when the
  // cycle's status watch ran after the tick.
  std::vector<std::vector<std::string>> PerTick() {
    const auto marks = marks_.Marks();
    const auto requests = Sim().Requests();
    const auto calls = services_.Calls();
    std::vector<std::vector<std::string>> out(marks.size() + 1);
    for (size_t k = 0; k < marks.size(); ++k) {
      const size_t endRequests = k + 1 < marks.size() ? marks[k + 1].requests : requests.size();
      const size_t endCalls = k + 1 < marks.size() ? marks[k + 1].calls : calls.size();
      bool watched = false;
      for (size_t i = marks[k].requests; i < endRequests; ++i) {
        const SimRequest& r = requests[i];
        if (r.command == 0) {
          watched = true;
          continue;
        }
        out[k + 1].push_back(std::to_string(r.address) + ":" + std::to_string(r.command) + ":" +
                             r.data.toHex().toStdString());
      }
      for (size_t i = marks[k].calls; i < endCalls; ++i)
        if (calls[i].what == QLatin1String("AddEventLine")) out[k + 1].push_back(calls[i].text.toStdString());
      if (watched) out[k + 1].push_back("watch");
    }
    return out;
  }

  StoppingClock clock_;
  TickMarks marks_;
};

class ScheduleTest : public TrobbelLoopTest {
 protected:
  ScheduleTest()
      : TrobbelLoopTest("[Program]\r\nPlageTid=10\r\nZovBrundoSystems=2\r\nNewWatchDogNumber=1\r\n") {}
};

TEST_F(ScheduleTest, OneHundredThirtyTicks) {
  tree_.WriteFile(QStringLiteral("Data/MailResult.ini"), "[Program]\r\nError=True\r\nCounter=3\r\nLastMsg=Sent to x\r\n");
  tree_.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Error]\r\n23=65535\r\n");
  SimulateCycles = true;
  // Two energy-recovery systems; the second saves its day only in tick 20.
  DayChangeState[1] = 2;
  DayChangeState[2] = 1;
  DayChangeState[3] = 7;
  std::vector<std::pair<int, QDate>> dayLogs;
  std::atomic<int> tickNow{0};
  DayEnergyLogger() = [&](const QDate& date) {
    dayLogs.emplace_back(tickNow.load(), date);
    return true;
  };
  marks_.onTick = [&](int tick) {
    tickNow = tick;
    if (tick == 20) DayChangeState[2] = 2;
    // The mail sender reports a failure again.
    if (tick == 30)
      tree_.WriteFile(QStringLiteral("Data/MailResult.ini"), "[Program]\r\nError=True\r\nCounter=4\r\nLastMsg=y\r\n");
  };
  // Monotonic time starts at 0 here, as on a PC just switched on.
  ASSERT_EQ(clock_.TickMs(), 0);

  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 30));
  RunTicks(trobbel, 130);

  // A tick a second; the first cycle has one tick, every later one eight and lasts 8 s.
  const auto marks = marks_.Marks();
  for (size_t k = 0; k < marks.size(); ++k) EXPECT_EQ(marks[k].tickMs, static_cast<std::int64_t>(k) * 1000) << k + 1;
  // Per tick: the card commands, then the message lines, then the status watch of the
  // cycle part that followed the tick.
  std::map<int, std::vector<std::string>> commands = {
      // The simulation on MCU 22: machine B's outputs 10 and 12, machine A's output 7, then
      // B's output 8; and output 24 of MCU 1 for 10 s once a minute from the first tick.
      {1, {"22:3:0a01", "22:3:0c01", "1:6:180064"}},
      {2, {"22:3:0701"}},
      {32, {"22:3:0a00", "22:3:0c00"}},
      {33, {"22:3:0700"}},
      {43, {"22:3:0801"}},
      {54, {"22:3:0800"}},
      {61, {"1:6:180064"}},
      {121, {"1:6:180064"}},
  };
  // The mail result, once per report of the mail sender.
  std::map<int, std::vector<std::string>> lines = {
      {1, {"M1;65535;10:15:02;23:Mail sending error: [(3) (Sent to x)]."}},
      {61, {"M1;65535;10:16:02;23:Mail sending error: [(4) (y)]."}},
  };
  std::map<int, std::vector<std::string>> expected;
  for (int tick = 1; tick <= 130; ++tick) {
    auto& e = expected[tick];
    // The outputs-off check reads the outputs of MCU cards 1 and 2 before the simulation.
    if (tick % 5 == 2) e.insert(e.end(), {"1:9:", "2:9:"});
    e.insert(e.end(), commands[tick].begin(), commands[tick].end());
    e.insert(e.end(), lines[tick].begin(), lines[tick].end());
    if (tick == 1 || tick % 8 == 0) e.push_back("watch");
  }

  const auto happened = PerTick();
  for (int tick = 1; tick <= 130; ++tick) {
    EXPECT_EQ(happened[static_cast<size_t>(tick)], expected[tick]) << "tick " << tick;
    const int phase = tick % 40;
    EXPECT_EQ(marks[static_cast<size_t>(tick - 1)].rts, phase == 1 || phase == 3 || phase == 5 || phase == 7 || phase == 9)
        << "tick " << tick;
  }
  EXPECT_EQ(ReadIni(QStringLiteral("MailResult"), QStringLiteral("Program"), QStringLiteral("Error"), QString()),
            QStringLiteral("False"));

  // The day change waited for the second system and then ran once, after tick 24, for the
  // day that ended.
  ASSERT_EQ(dayLogs.size(), 1u);
  EXPECT_EQ(dayLogs[0], std::make_pair(24, QDate(2024, 1, 30)));
  EXPECT_EQ(DayChangeState[1], 0);
  EXPECT_EQ(DayChangeState[2], 0);
  EXPECT_EQ(DayChangeState[3], 7);
  EXPECT_EQ(trobbel.ProductionDate(), QDate(2024, 1, 31));
  EXPECT_EQ(trobbel.TickNumber(), 130);
  EXPECT_TRUE(McuCommOk);
}

TEST_F(ScheduleTest, DayChangeWaitsForTheDayToEnd) {
  clock_.SetNow(QDateTime(QDate(2024, 1, 30), QTime(23, 59, 40)));
  DayChangeState[1] = 2;
  DayChangeState[2] = 2;
  std::vector<QDate> dayLogs;
  DayEnergyLogger() = [&](const QDate& date) {
    dayLogs.push_back(date);
    return false;  // what the log reports does not matter here
  };
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 30));
  // Cycles end at 23:59:40, 23:59:48, 23:59:56 and 00:00:04.
  RunTicks(trobbel, 30);
  EXPECT_EQ(dayLogs, std::vector<QDate>{QDate(2024, 1, 30)});
  EXPECT_EQ(trobbel.ProductionDate(), QDate(2024, 1, 31));
  // No mail result file: nothing to report.
  EXPECT_TRUE(TakeLines().empty());
}

// A card the status watch has just lost costs the day log one try: the ticks go on as if
// every card had answered, rather than half a minute later.
class SilentCardDayLogTest : public TrobbelLoopTest {
 protected:
  SilentCardDayLogTest()
      : TrobbelLoopTest("[Program]\r\nNewWatchDogNumber=1\r\n[MCU2]\r\nCnt1=1\r\nCnt2=1\r\nCnt3=1\r\nCnt4=1\r\nCnt5=1\r\nCnt6=1\r\n") {}
  ~SilentCardDayLogTest() override {
    for (int k = 0; k <= kCountersPerCard; ++k) {
      CounterOffsets[2][k] = 0;
      CounterLastValues[2][k] = 0;
    }
    McuHasCounters[2] = false;
  }
};

TEST_F(SilentCardDayLogTest, TheCycleAfterTheDayLogComesWithinSeconds) {
  Sim().AnswerAddresses({1, 17, 18, 19, 20, 21, 22});  // MCU card 2 is silent
  DayChangeState[1] = 2;
  InstallDayEnergyLogger();
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 30));
  ASSERT_TRUE(McuHasCounters[2]);
  RunCountedTicks(trobbel, 2);
  EXPECT_EQ(trobbel.ProductionDate(), QDate(2024, 1, 31)) << "the day log ran after tick 1";
  EXPECT_TRUE(tree_.Exists(QStringLiteral("Prod/Energy052024.txt")));
  const auto marks = marks_.Marks();
  // The status watch asks the card twice, half a second apart; the cycle then sleeps a
  // second. Nothing else waits.
  EXPECT_LE(marks[1].tickMs - marks[0].tickMs, 2000);
  int reads = 0, clears = 0;
  for (const SimRequest& r : Sim().Requests()) {
    if (r.address != 2) continue;
    reads += r.command == 14;
    clears += r.command == 12;
  }
  EXPECT_EQ(reads, 2) << "one read: its frame and the line's one resend";
  EXPECT_EQ(clears, 0);
}

class SimulationHoursTest : public TrobbelLoopTest {
 protected:
  SimulationHoursTest() : TrobbelLoopTest("[program]\r\nNewWatchDogNumber=1\r\n") {}
};

TEST_F(SimulationHoursTest, OnlyMondayToSaturdayFromSixToEightPm) {
  const struct {
    QDateTime start;
    std::vector<int> ticksWithMachineB;  // ticks 1..3 in which outputs 10 and 12 went on
  } rows[] = {
      {QDateTime(QDate(2024, 2, 4), QTime(10, 0)), {}},                // Sunday
      {QDateTime(QDate(2024, 1, 31), QTime(5, 59, 0)), {}},            // 05:59
      {QDateTime(QDate(2024, 1, 31), QTime(5, 59, 58)), {3}},          // 06:00 at the third tick
      {QDateTime(QDate(2024, 1, 31), QTime(20, 0, 0)), {}},            // 20:00
      {QDateTime(QDate(2024, 2, 3), QTime(19, 59, 59)), {1}},          // Saturday, last second
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.start.toString().toStdString());
    clock_.SetNow(row.start);
    SimulateCycles = true;
    TTrobbel trobbel(kMcuTestPort, row.start.date());
    RunTicks(trobbel, 3);
    const auto happened = PerTick();
    std::vector<int> ticks;
    for (int tick = 1; tick <= 3; ++tick) {
      const auto& events = happened[static_cast<size_t>(tick)];
      if (std::find(events.begin(), events.end(), "22:3:0a01") != events.end()) ticks.push_back(tick);
    }
    EXPECT_EQ(ticks, row.ticksWithMachineB);
  }
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

TEST_F(ScheduleTest, ExceptionInTheCycleIsWrittenOnceAndTheWatchGoesOn) {
  DayChangeState[1] = 2;
  DayChangeState[2] = 2;
  int calls = 0;
  DayEnergyLogger() = [&calls](const QDate&) -> bool {
    ++calls;
    throw std::runtime_error("energy log folder gone");
  };
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 30));
  RunTicks(trobbel, 30);
  // Tried at every cycle, written once, and every cycle still polled the cards.
  EXPECT_EQ(calls, 4);
  const auto happened = PerTick();
  for (int tick : {1, 8, 16, 24})
    EXPECT_EQ(happened[static_cast<size_t>(tick)].back(), "watch") << "tick " << tick;
  const QByteArray errors = tree_.RuntimeErrors(2024);
  // The yearly file starts with its empty header line.
  EXPECT_TRUE(errors.startsWith("\r\n31.01.2024 10:15:02;Trobbel;energy log folder gone\r\n")) << errors.constData();
  EXPECT_EQ(errors.count("\r\n"), 2) << errors.constData();
  EXPECT_EQ(trobbel.ProductionDate(), QDate(2024, 1, 30));
}

TEST(LoopGuard, WritesEachRunOfFailuresOnce) {
  TempTree tree;
  tree.UseStandardDirectories();
  ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
  SetClock(&clock);
  TLoopGuard guard(QStringLiteral("Trobbel"));
  const auto fail = [](const char* what) { return [what] { throw std::runtime_error(what); }; };
  const struct {
    std::function<void()> step;
    bool ran;
    const char* written;  // the line's module and message, or nothing
  } steps[] = {
      {fail("list index out of bounds"), false, "Trobbel;list index out of bounds"},
      {fail("list index out of bounds"), false, nullptr},
      {fail("division by zero"), false, "Trobbel;division by zero"},
      {[] { throw 42; }, false, "Trobbel;Unknown exception"},
      {[] {}, true, nullptr},
      {fail("division by zero"), false, "Trobbel;division by zero"},
  };
  QByteArray expected;  // the yearly file begins with an empty header line
  for (const auto& s : steps) {
    EXPECT_EQ(guard.Run(s.step), s.ran);
    if (s.written) expected += (expected.isEmpty() ? "\r\n" : "") + QByteArray("05.03.2024 12:00:00;") + s.written + "\r\n";
    EXPECT_EQ(tree.RuntimeErrors(2024), expected);
  }
  SetClock(nullptr);
}

class SimulationStateTest : public TrobbelLoopTest {
 protected:
  SimulationStateTest() : TrobbelLoopTest("[program]\r\nNewWatchDogNumber=1\r\n") {}
};

// Machine B's step is kept across restarts; a step that is no step of the machine starts
// it again.
TEST_F(SimulationStateTest, MachineBCarriesOnAfterARestart) {
  const struct {
    const char* stored;
    int ticks;
    std::map<int, std::vector<std::string>> outputs;  // machine B's commands per tick
    const char* saved;
  } rows[] = {
      {"41", 12, {{12, {"22:3:0800"}}}, "50"},
      {"50", 5, {}, "50"},
      {"abc", 2, {{1, {"22:3:0a01", "22:3:0c01"}}}, "10"},
      {"5", 2, {{2, {"22:3:0a01", "22:3:0c01"}}}, "10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("SimulerStegM"), QString::fromLatin1(row.stored));
    SimulateCycles = true;
    TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
    RunTicks(trobbel, row.ticks);
    const auto happened = PerTick();
    for (int tick = 1; tick <= row.ticks; ++tick) {
      std::vector<std::string> machineB;
      for (const std::string& e : happened[static_cast<size_t>(tick)])
        if (e.rfind("22:3:07", 0) != 0 && e.rfind("22:3:", 0) == 0) machineB.push_back(e);
      const auto found = row.outputs.find(tick);
      EXPECT_EQ(machineB, found == row.outputs.end() ? std::vector<std::string>{} : found->second) << "tick " << tick;
    }
    trobbel.SaveState();
    EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("SimulerStegM"), QString()),
              QString::fromLatin1(row.saved));
  }
}

class CloseTest : public TrobbelTest {};

// The main window closes while the thread waits for it in a marshalled call: the close
// serves the call, the thread sees the stop and ends, nothing hangs.
TEST_F(CloseTest, CloseWhileTheThreadWaitsInAMarshalledCall) {
  NumberOfWashers = 0;
  SetCard(17, [](SimMcu12State& s) { s.status = 0x02; });  // emergency button
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  trobbel.start();
  // Once card 17 has its poll, the thread's next step is a call into the main thread,
  // which serves no events now.
  ASSERT_TRUE(Sim().WaitForRequests(3, 60000));
  const bool card17Polled = PollUntil([this] {
    const auto requests = Sim().Requests();
    return std::any_of(requests.begin(), requests.end(), [](const SimRequest& r) { return r.address == 17; });
  });
  trobbel.StopAndWait();
  // Checked once the thread has ended: a thread object must not go while it runs.
  ASSERT_TRUE(card17Polled) << "the close came before the thread's call into the main thread";
  EXPECT_TRUE(trobbel.isFinished());
  EXPECT_EQ(Slot(17, 0), QStringLiteral("MCU2 Ch:17, Emergency button activated"));
  const auto calls = services_.Calls();
  ASSERT_FALSE(calls.empty());
  for (const auto& c : calls) EXPECT_TRUE(c.inMainThread) << c.what.toStdString();
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"E|M1;255;14:Emergency button activated:[(MCU2) (Ch:17)]"});
  // Nothing of the call was left for the event loop to run twice.
  const size_t served = services_.Count();
  QCoreApplication::processEvents();
  EXPECT_EQ(services_.Count(), served);
}

TEST_F(CloseTest, PollCutShortByTheCloseIsNoLostCard) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nWashExtractors=1\r\n[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=2\r\n"
                  "[LostComm]\r\nExtractor1=1\r\n");
  NumberOfWashers = 1;
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  // The close comes while the first card's status is on its way; the card stays silent.
  Sim().OnCommand(0, [&trobbel](const SimRequest&) {
    trobbel.RequestStop();
    return SimReply::Silent();
  });
  trobbel.start();
  ASSERT_TRUE(SpinUntil([&] { return trobbel.isFinished(); }));
  // The watch ended with that card (its frames: the request and the line's one resend),
  // no lost-card error, no machine stopped, and the card still counts as in contact.
  for (int address : TakePolls()) EXPECT_EQ(address, 1);
  EXPECT_TRUE(TakeLines().empty());
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_TRUE(trobbel.McuState(1).CommOk);
  EXPECT_TRUE(McuCommOk);
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

class TroubleInTheLoopTest : public TrobbelLoopTest {
 protected:
  TroubleInTheLoopTest()
      : TrobbelLoopTest(
            "[Program]\r\nNewWatchDogNumber=1\r\nWashExtractors=1\r\n[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=2\r\n"
            "[Trouble1]\r\nTroubleMCU=1\r\nInput1=3\r\nDelayTimer1=5\r\nNumberOfRepeats1=1\r\nStopActiv1=1\r\n"
            "Message1=Door open\r\n") {}
};

// A door contact with stop on MCU 1 through the whole hold handshake: the alarm holds the
// machines, the next status watch shows the reset button, the contact clearing asks for
// the release and the watch after that releases them.
TEST_F(TroubleInTheLoopTest, StopAndReleaseByATroubleInput) {
  NumberOfWashers = 1;
  SetCard(1, [](SimMcu12State& s) { s.inputs = 0x4; });
  marks_.onTick = [this](int tick) {
    if (tick == 20) SetCard(1, [](SimMcu12State& s) { s.inputs = 0; });
  };
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  RunTicks(trobbel, 40);

  const std::string detail = "Door open [(1) (1) (1) (3)].";
  const std::map<int, std::vector<std::string>> expected = {
      {8,
       {"2:3:0501", "M2;16711935;10:15:10;27:Message from trouble system,:" + detail,
        "M2;255;10:15:10;9:All machines are put on hold:" + detail}},
      {16, {"2:3:0501"}},
      {32, {"2:3:0500"}},
  };
  const auto happened = PerTick();
  for (int tick = 1; tick <= 40; ++tick) {
    std::vector<std::string> relaysAndAlarms;
    for (const std::string& e : happened[static_cast<size_t>(tick)])
      if (e.rfind("2:3:", 0) == 0 || e.find(";27:") != std::string::npos || e.find(";9:") != std::string::npos)
        relaysAndAlarms.push_back(e);
    const auto found = expected.find(tick);
    EXPECT_EQ(relaysAndAlarms, found == expected.end() ? std::vector<std::string>{} : found->second) << "tick " << tick;
  }
  EXPECT_EQ(TakeRelays(), std::vector<std::string>{"1/22/10"});
  EXPECT_EQ(PlantHoldState, 0);
  EXPECT_EQ(Slot(1, 2), QString());
  EXPECT_EQ(Slot(1, 3), QString());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("ShowButtonResetKnapp"), QString()),
            QStringLiteral("True"));
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

// Trouble rows judged by the running thread, with the cards' state from the real status
// watch.
class TroubleCardsTest : public TrobbelLoopTest {
 protected:
  // The trouble message lines of each tick, from the message number on (no machine,
  // colour or time).
  std::map<int, std::vector<std::string>> TroubleLines() {
    std::map<int, std::vector<std::string>> out;
    const auto happened = PerTick();
    for (size_t tick = 1; tick < happened.size(); ++tick)
      for (const std::string& e : happened[tick])
        for (const char* number : {";27:", ";51:", ";56:", ";9:"})
          if (const size_t at = e.find(number); at != std::string::npos && e.rfind("M", 0) == 0)
            out[static_cast<int>(tick)].push_back(e.substr(at + 1));
    return out;
  }
  // The trouble alarm relay pulses (10 s) and the ticks they came in.
  std::vector<int> TroubleRelayTicks() {
    std::vector<int> ticks;
    const auto marks = marks_.Marks();
    const auto calls = services_.Calls();
    for (size_t k = 0; k < marks.size(); ++k) {
      const size_t end = k + 1 < marks.size() ? marks[k + 1].calls : calls.size();
      for (size_t i = marks[k].calls; i < end; ++i)
        if (calls[i].what == QLatin1String("ActivateAlarmRelays") && calls[i].c == 10)
          ticks.push_back(static_cast<int>(k + 1));
    }
    return ticks;
  }
  static std::set<int> AllAddresses() {
    std::set<int> all;
    for (int a = 0; a <= 80; ++a) all.insert(a);
    return all;
  }
};

// MCU 2 loses contact, reports its emergency button or loses its 24 V AC for a while,
// its inputs reading off meanwhile. Its rows are not judged then: they keep their counts,
// start times and messages, and the first cycle with the card back judges them by those.
TEST_F(TroubleCardsTest, ACardOutOfContactKeepsItsRowsAndIsJudgedAgainWhenBack) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  enum Outage { kLost, kEmergency, kNoAc };
  for (Outage outage : {kLost, kEmergency, kNoAc}) {
    SCOPED_TRACE(outage == kLost ? "lost" : outage == kEmergency ? "emergency" : "24 V AC missing");
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nNewWatchDogNumber=1\r\n"
                    "[Trouble1]\r\nTroubleMCU=2\r\n"
                    "Input1=3\r\nDelayTimer1=10\r\nRepaetTimer1=1\r\nNumberOfRepeats1=2\r\nMessage1=Tank low\r\n"
                    "Input2=4\r\nDelayTimer2=10\r\nNumberOfRepeats2=1\r\nMessage2=Door\r\n");
    Sim().AnswerAddresses(AllAddresses());
    SetCard(2, [](SimMcu12State& s) {
      s.status = 0x03;
      s.inputs = 0xC;
    });
    clock_.SetNow(kMcuTestStart);
    MarkCallsSeen();
    marks_.onTick = [this, outage](int tick) {
      if (tick == 20) {
        SetCard(2, [outage](SimMcu12State& s) {
          s.inputs = 0;
          if (outage == kEmergency) s.status = 0x02;
          if (outage == kNoAc) s.status = 0x01;
        });
        if (outage == kLost) Sim().AnswerAddresses({1, 17, 18, 19, 20, 21, 22});
      }
      // Back with the tank still low and the door shut.
      if (tick == 88) {
        SetCard(2, [](SimMcu12State& s) {
          s.status = 0x03;
          s.inputs = 0x4;
        });
        Sim().AnswerAddresses(AllAddresses());
      }
    };
    TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
    RunCountedTicks(trobbel, 96);
    if (HasFatalFailure()) return;

    // Both alarms after the 10 s delay; the tank's second one was due at 70 s, in the
    // outage, and comes with the first cycle back.
    const std::map<int, std::vector<std::string>> expected = {
        {16,
         {"27:Message from trouble system,:Tank low [(1) (2) (2) (3)].",
          "27:Message from trouble system,:Door [(1) (1) (2) (4)]."}},
        {88, {"27:Message from trouble system,:Tank low [(2) (2) (2) (3)]."}},
    };
    EXPECT_EQ(TroubleLines(), expected);
    EXPECT_EQ(TroubleRelayTicks(), (std::vector<int>{16, 16, 88}));
    // Asked for its status in the outage's cycles, never for its inputs.
    const auto marks = marks_.Marks();
    const auto requests = Sim().Requests();
    std::set<int> commandsToCard2;
    for (size_t i = marks[20].requests; i < marks[87].requests; ++i)
      if (requests[i].address == 2) commandsToCard2.insert(requests[i].command);
    // (and for its outputs by the outputs-off check).
    EXPECT_EQ(commandsToCard2, (std::set<int>{0, 9}));
    EXPECT_EQ(Slot(2, 3), QStringLiteral("Tank low [(2) (2) (2.3)]."));
    EXPECT_EQ(Slot(2, 4), QString()) << "the door shut during the outage is cleared once the card is back";
    marks_.onTick = nullptr;
    for (int slot = 0; slot < kStandingMessageSlots; ++slot) SetStandingMessage(slot, QString());
  }
}

// The set-up saved while alarms stand: the next status watch reloads it once. A row taken
// out of use loses its standing message and is judged no more; a row kept starts its delay
// again; the periodic pulse and the flash relay take their new values.
TEST_F(TroubleCardsTest, SavedSetupIsReloadedAfterTheStatusWatch) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nNewWatchDogNumber=1\r\n"
                  "[Trouble1]\r\nTroubleMCU=1\r\n"
                  "Input1=3\r\nDelayTimer1=5\r\nRepaetTimer1=1\r\nNumberOfRepeats1=3\r\nMessage1=Pump tripped\r\n"
                  "Input2=4\r\nDelayTimer2=5\r\nRepaetTimer2=1\r\nNumberOfRepeats2=3\r\nMessage2=Door open\r\n");
  SetCard(1, [](SimMcu12State& s) { s.inputs = 0xC; });
  marks_.onTick = [this](int tick) {
    if (tick != 10) return;
    // What Save of the set-up window leaves: row 1 not in use.
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nNewWatchDogNumber=1\r\nPlageTid=10\r\nExternalalarmblitzRelay=6\r\n"
                    "[Trouble1]\r\nTroubleMCU=1\r\n"
                    "Input1=0:Not in use\r\nDelayTimer1=5\r\nRepaetTimer1=1\r\nNumberOfRepeats1=3\r\n"
                    "Message1=Pump tripped\r\n"
                    "Input2=4\r\nDelayTimer2=5\r\nRepaetTimer2=1\r\nNumberOfRepeats2=3\r\nMessage2=Door open\r\n");
    TroubleSetupChanged = true;
  };
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  EXPECT_EQ(ExternalAlarmFlashRelay.load(), 0);
  RunTicks(trobbel, 26);

  const std::map<int, std::vector<std::string>> expected = {
      {8,
       {"27:Message from trouble system,:Pump tripped [(1) (3) (1) (3)].",
        "27:Message from trouble system,:Door open [(1) (3) (1) (4)]."}},
      // Reloaded after tick 16: the door's delay counts from then.
      {24, {"27:Message from trouble system,:Door open [(1) (3) (1) (4)]."}},
  };
  EXPECT_EQ(TroubleLines(), expected);
  EXPECT_EQ(Slot(1, 3), QString());
  EXPECT_EQ(Slot(1, 4), QStringLiteral("Door open [(1) (3) (1.4)]."));
  EXPECT_FALSE(TroubleSetupChanged);
  EXPECT_EQ(ExternalAlarmFlashRelay.load(), 6);
  // PlageTid read again with the set-up: the first pulse in the tick after the reload.
  const auto happened = PerTick();
  for (int tick = 1; tick <= 26; ++tick) {
    const auto& events = happened[static_cast<size_t>(tick)];
    EXPECT_EQ(std::count(events.begin(), events.end(), "1:6:180064"), tick == 17 ? 1 : 0) << "tick " << tick;
  }
}

// Groups on cards the status watch does not poll (between the MCU cards and the MCU2
// cards, beyond the MCU2 cards configured, beyond any card), and on a polled card marked
// not active, are never read nor judged; the group on a polled card is.
TEST_F(TroubleCardsTest, GroupsOnCardsTheWatchDoesNotPollAreNeverJudged) {
  QByteArray varfil = "[Program]\r\nNewWatchDogNumber=1\r\n";
  const int cards[] = {3, 16, 23, 40, 18, 17};
  for (int group = 1; group <= 6; ++group)
    varfil += "[Trouble" + QByteArray::number(group) + "]\r\nTroubleMCU=" + QByteArray::number(cards[group - 1]) +
              "\r\nInput1=1\r\nNumberOfRepeats1=1\r\n";
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil);
  for (int card : cards) SetCard(card, [](SimMcu12State& s) { s.inputs = 0x1; });
  McuActive[18] = false;
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  RunTicks(trobbel, 17);
  McuActive[18] = true;

  std::set<int> inputReads;
  for (const SimRequest& r : Sim().Requests())
    if (r.command == 11) inputReads.insert(r.address);
  EXPECT_EQ(inputReads, std::set<int>{17});
  // Delay 0: the fault log at once, once for its one repeat.
  const std::map<int, std::vector<std::string>> expected = {
      {1, {"51:Message from faults logging:Error message [(1) (1) (17) (1)]."}},
  };
  EXPECT_EQ(TroubleLines(), expected);
  EXPECT_TRUE(TakeRelays().empty());
}

}  // namespace
}  // namespace zov::test
