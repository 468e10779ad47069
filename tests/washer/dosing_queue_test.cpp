// The dosing queue: scripted calls on the manual clock, threads at random, and the
// files it writes.
#include "washer/dosing_queue.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/qt_print.h"
#include "shell/neighbour_services.h"
#include "washer/washer_services.h"

#include <QFile>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

using zov::test::ClockedTree;

// The fixture runs on ClockedTree's manual clock. SetUp writes a plant giving Extractor2 priority
// group 4 before InitDosingQueue; TearDown reinitialises the global queue so no slots or busy
// groups leak into the next test.
class DosingQueueTest : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Extractor2]\r\nPriorityGroup=4\r\n");
    InitDosingQueue();
  }
  void TearDown() override {
    InitDosingQueue();
    ClockedTree::TearDown();
  }
  // A queue group is busy exactly while one of its slots is granted.
  static void ExpectBusyFlagsMatchGrants() {
    for (int g = 1; g <= kDosingQueueGroups; ++g) {
      bool granted = false;
      for (int n = 1; n <= kDosingQueueSlots; ++n) {
        const DosingQueueSlot s = DosingQueueSlotOf(n);
        granted = granted || (!s.empty && s.granted && s.queueGroup == g);
      }
      EXPECT_EQ(DosingQueueGroupBusy(g), granted) << "group " << g;
    }
  }
  // Returns the file's lines from ErrorDir split on CRLF. Empty parts are skipped, so the trailing
  // newline adds no element; a file that cannot be opened gives an empty list.
  QStringList ErrorFileLines(const QString& name) const {
    QFile file(ErrorDir + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
};

// One scripted call: 'R' request (expect: granted), 'G' grant (expect: granted), 'T'
// grant that must throw the washer out, 'X' release, 'A' one second passes.
struct QueueCall {
  char op;
  int washer = 0;
  int queueGroup = 0;
  int dosingGroup = 0;
  bool priority = false;
  // The expected granted value for 'R' and 'G'. The other ops ignore it.
  bool expect = false;
};
QueueCall Request(int washer, int queueGroup, int dosingGroup, bool granted, bool priority = false) {
  return {'R', washer, queueGroup, dosingGroup, priority, granted};
}
QueueCall Grant(int washer, bool granted) { return {'G', washer, 0, 0, false, granted}; }
// Aggregate initialisation leaves the group fields, priority and expect at their defaults.
QueueCall ThrownOut(int washer) { return {'T', washer}; }
QueueCall Release(int washer) { return {'X', washer}; }
QueueCall Second() { return {'A'}; }

struct QueueCase {
  const char* name;
  std::vector<QueueCall> calls;
};

class QueueScriptTest : public DosingQueueTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueScriptTest, GrantsFollowThePasses) {
  // Counts steps so each failure message names the call in the script that failed.
  int step = 0;
  for (const QueueCall& c : GetParam().calls) {
    ++step;
    bool thrownOut = false, granted = false;
    switch (c.op) {
      case 'R':
        RequestDosingTurn(c.washer, c.queueGroup, c.dosingGroup, thrownOut, granted, c.priority);
        EXPECT_EQ(granted, c.expect) << "step " << step;
        EXPECT_FALSE(thrownOut) << "step " << step;
        break;
      case 'G':
        EXPECT_EQ(GrantDosingTurn(c.washer, thrownOut), c.expect) << "step " << step;
        EXPECT_FALSE(thrownOut) << "step " << step;
        break;
      case 'T':
        EXPECT_FALSE(GrantDosingTurn(c.washer, thrownOut)) << "step " << step;
        EXPECT_TRUE(thrownOut) << "step " << step;
        break;
      case 'X':
        ReleaseDosingTurn(c.washer);
        break;
      case 'A':
        // One second on the manual clock, so the next request is strictly later. Scripts without
        // it give equal times, which the lower washer number then wins.
        clock.Advance(1000);
        break;
    }
    // Checked after every step, including releases and clock steps, not only at the end.
    ExpectBusyFlagsMatchGrants();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueueScriptTest,
    ::testing::Values(
        QueueCase{"OlderEntryWins",
                  {Request(1, 1, 1, true), Second(), Request(2, 1, 1, false), Second(), Request(3, 1, 1, false),
                   Release(1), Grant(3, false), Grant(2, true), Grant(3, false), Release(2), Grant(3, true)}},
        QueueCase{"EqualTimesGoToTheLowerWasher",
                  {Request(1, 1, 1, true), Request(3, 1, 1, false), Request(2, 1, 1, false), Release(1),
                   Grant(3, false), Grant(2, true)}},
        QueueCase{"OtherGroupsDoNotWait", {Request(1, 1, 1, true), Request(2, 2, 1, true), Request(3, 3, 1, true)}},
        // Washer 2's priority group is 4: its entry of dosing group 4 goes before an older
        // one of its queue group.
        QueueCase{"PriorityGroupEntryGoesFirst",
                  {Request(1, 1, 1, true), Second(), Request(3, 1, 2, false), Second(), Request(2, 1, 4, false),
                   Release(1), Grant(2, true), Grant(3, false)}},
        QueueCase{"WithoutAPriorityGroupEntryTheOlderWins",
                  {Request(1, 1, 1, true), Second(), Request(3, 1, 2, false), Second(), Request(2, 1, 5, false),
                   Release(1), Grant(2, false), Grant(3, true)}},
        QueueCase{"PriorityFlagHoldsBackEveryGroup",
                  {Request(5, 2, 1, true), Second(), Request(4, 2, 1, false, true), Second(), Request(1, 1, 1, false),
                   Release(5), Grant(1, false), Grant(4, true), Grant(1, false), Release(4), Grant(1, true)}},
        QueueCase{"QueueGroups0And31AreGroup1",
                  {Request(1, 0, 1, true), Request(2, 31, 1, false), Request(3, 2, 1, true), Release(1),
                   Grant(2, true)}},
        QueueCase{"ReleasingAWasherNeverGrantedKeepsTheGroupBusy",
                  {Request(1, 1, 1, true), Request(2, 1, 1, false), Release(2), Release(1)}},
        QueueCase{"RequeueWhileGrantedGivesTheTurnUp",
                  {Request(1, 1, 1, true), Second(), Request(2, 1, 1, false), Second(), Request(1, 1, 1, false),
                   Grant(2, true)}},
        QueueCase{"TakenOutWhileWaitingIsThrownOut",
                  {Request(1, 1, 1, true), Request(2, 1, 1, false), Release(2), ThrownOut(2), ThrownOut(0),
                   ThrownOut(41)}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST_F(DosingQueueTest, WashersOutsideTheTableAreThrownOut) {
  // granted starts true to show that RequestDosingTurn clears it for a washer outside the table.
  bool thrownOut = false, granted = true;
  RequestDosingTurn(41, 1, 1, thrownOut, granted, false);
  EXPECT_TRUE(thrownOut);
  EXPECT_FALSE(granted);
  RequestDosingTurn(0, 1, 1, thrownOut, granted, false);
  EXPECT_TRUE(thrownOut);
  EXPECT_EQ(DosingQueueWaitSeconds(41), -1);
  EXPECT_EQ(CountQueuedWashers(), 0);
}

TEST_F(DosingQueueTest, WaitSecondsAndCount) {
  bool thrownOut = false, granted = false;
  EXPECT_EQ(DosingQueueWaitSeconds(3), -1);
  RequestDosingTurn(3, 1, 1, thrownOut, granted, false);
  RequestDosingTurn(4, 1, 1, thrownOut, granted, false);
  // Waits are counted in whole seconds: 61500 ms gives 61, not 62. A washer that is not queued
  // gives -1.
  clock.Advance(61500);
  EXPECT_EQ(DosingQueueWaitSeconds(3), 61);
  EXPECT_EQ(CountQueuedWashers(), 2);
  ReleaseDosingTurn(3);
  EXPECT_EQ(DosingQueueWaitSeconds(3), -1);
  EXPECT_EQ(CountQueuedWashers(), 1);
}

// Threads that request, grant and release at random; with the watchdog taking washers out
// meanwhile (a washer it takes out loses its turn, so only the end state is checked then).
void RunQueueThreads(bool withWatchdog, std::atomic<bool>& overlap) {
  constexpr int kThreads = 8;
  // Indexed by group 1 to 3; index 0 is unused. A holder count other than 1 after the increment
  // means two washers held the group at once.
  std::array<std::atomic<int>, 4> holders{};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int washer = 1; washer <= kThreads; ++washer) {
    threads.emplace_back([washer, &holders, &overlap] {
      // Each thread is seeded with its washer number, so its sequence of groups repeats from run
      // to run, though the interleaving does not.
      std::mt19937 random(static_cast<unsigned>(washer));
      for (int round = 0; round < 200; ++round) {
        const int group = 1 + static_cast<int>(random() % 3);
        bool thrownOut = false, granted = false;
        RequestDosingTurn(washer, group, 1, thrownOut, granted, random() % 10 == 0);
        while (!granted && !thrownOut) {
          std::this_thread::yield();
          granted = GrantDosingTurn(washer, thrownOut);
        }
        if (granted) {
          if (++holders[group] != 1 || !DosingQueueGroupBusy(group)) overlap = true;
          std::this_thread::yield();
          --holders[group];
        }
        ReleaseDosingTurn(washer);
      }
    });
  }
  // The watchdog releases washers at random until done is set, which happens only after every
  // washer thread has joined.
  std::thread watchdog([&done, withWatchdog] {
    std::mt19937 random(99);
    while (withWatchdog && !done) {
      ReleaseDosingTurn(1 + static_cast<int>(random() % kThreads));
      std::this_thread::yield();
    }
  });
  for (std::thread& t : threads) t.join();
  done = true;
  watchdog.join();
}

TEST_F(DosingQueueTest, GroupsAreHeldByOneWasherAtATimeUnderThreads) {
  std::atomic<bool> overlap{false};
  RunQueueThreads(false, overlap);
  EXPECT_FALSE(overlap);
  std::atomic<bool> ignored{false};
  // With the watchdog, a holder can be taken out while another washer gets the group, so overlap
  // is ignored. Only the empty end state is checked.
  RunQueueThreads(true, ignored);
  EXPECT_EQ(CountQueuedWashers(), 0);
  for (int g = 1; g <= kDosingQueueGroups; ++g) EXPECT_FALSE(DosingQueueGroupBusy(g)) << g;
}

TEST_F(DosingQueueTest, TheMainWindowReachesTheQueueThroughItsTable) {
  RegisterWasherServices();
  WasherDosingServices& washer = WasherDosing();
  // The table is asserted to be filled before it is called, so an empty entry fails the test
  // instead of calling through a null function.
  ASSERT_TRUE(washer.InitDosingQueue && washer.SaveDosingQueue && washer.CountQueuedWashers &&
              washer.DosingQueueWaitSeconds && washer.ReleaseDosingTurn);
  washer.InitDosingQueue();
  bool thrownOut = false, granted = false;
  RequestDosingTurn(6, 1, 1, thrownOut, granted, false);
  // 901000 ms gives 901 whole seconds.
  clock.Advance(901000);
  EXPECT_EQ(washer.CountQueuedWashers(), 1);
  EXPECT_EQ(washer.DosingQueueWaitSeconds(6), 901);
  washer.ReleaseDosingTurn(6);  // the watchdog's take-out
  EXPECT_FALSE(GrantDosingTurn(6, thrownOut));
  EXPECT_TRUE(thrownOut);
  // Unregisters the table so later tests do not reach the queue through it.
  ClearNeighbourServices();
}

TEST_F(DosingQueueTest, SaveWritesEverySlotForService) {
  bool thrownOut = false, granted = false;
  // Washer 3 asks for queue group 2 and dosing group 5. The file stores them as Gruppe and Stepp.
  RequestDosingTurn(3, 2, 5, thrownOut, granted, false);
  SaveDosingQueue();
  const QString file = QStringLiteral("Queue");
  EXPECT_EQ(ReadIni(file, QStringLiteral("Extractor3"), QStringLiteral("Empty"), QString()), QStringLiteral("False"));
  EXPECT_EQ(ReadIni(file, QStringLiteral("Extractor3"), QStringLiteral("DateTime"), QString()),
            QStringLiteral("05.03.2024 10:15:30"));
  EXPECT_EQ(ReadIni(file, QStringLiteral("Extractor3"), QStringLiteral("Stepp"), QString()), QStringLiteral("5"));
  EXPECT_EQ(ReadIni(file, QStringLiteral("Extractor3"), QStringLiteral("Gruppe"), QString()), QStringLiteral("2"));
  // Slots 1 and 40 stand for the empty ones: they are written with Empty=True and no DateTime key,
  // so the default "none" comes back.
  for (int n : {1, 40}) {
    const QString section = QStringLiteral("Extractor") + QString::number(n);
    EXPECT_EQ(ReadIni(file, section, QStringLiteral("Empty"), QString()), QStringLiteral("True"));
    EXPECT_EQ(ReadIni(file, section, QStringLiteral("DateTime"), QStringLiteral("none")), QStringLiteral("none"));
  }
  // The queue goes on working after the save.
  RequestDosingTurn(4, 2, 5, thrownOut, granted, false);
  EXPECT_EQ(CountQueuedWashers(), 2);
}

TEST_F(DosingQueueTest, PowderRequestLine) {
  // The line holds unit 12, valve 7 and the timer padded to four digits, 45 as 0045. A header line
  // comes first.
  AddPowderRequest(12, 7, 45);
  EXPECT_EQ(ErrorFileLines(QStringLiteral("PowderQueue10_12.Txt")),
            (QStringList{"DateTime;Unit;Valve;Timer", "05.03.2024 10:15:30;12;7;0045;Queue"}));
}

// The washer's way through the queue.
struct TurnProbe {
  int seconds = 0;
  int doses = 0;
  DosingTurnCalls Calls(const std::function<void()>& everySecond = {}, const std::function<void()>& dose = {}) {
    DosingTurnCalls calls;
    // Counts waited seconds and returns false on the 31st call, which is why a washer that is
    // never granted shows 31 seconds.
    calls.sleepOneSecond = [this] { return ++seconds <= 30; };
    calls.everySecond = everySecond;
    // Counts each dose and then runs the case's own action, which may throw.
    calls.dose = [this, dose] {
      ++doses;
      if (dose) dose();
    };
    return calls;
  }
};

TEST_F(DosingQueueTest, WasherTurnWithQueueLogging) {
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                 "[Program]\r\nKoeLogging=True\r\n[Extractor1]\r\nDosingPriority=True\r\n");
  TurnProbe probe;
  // The queue is empty, so washer 1 is granted at once. It never sleeps, doses once and leaves the
  // queue.
  EXPECT_TRUE(DoseInQueueTurn(1, 2, 5, probe.Calls()));
  EXPECT_EQ(probe.doses, 1);
  EXPECT_EQ(probe.seconds, 0);
  EXPECT_EQ(CountQueuedWashers(), 0);
  EXPECT_EQ(ErrorFileLines(QStringLiteral("10MStatus.Txt")),
            (QStringList{"Time;Type;Maskin;ParaGruppe;Gruppe;B;MinTurNaa",
                         QStringLiteral("05.03.2024 10:15:30;InnPåKø;1;2;5;True"),
                         "05.03.2024 10:15:30;InnTilDosering;1", QStringLiteral("05.03.2024 10:15:30;UtavKø;1")}));
}

TEST_F(DosingQueueTest, WasherWaitsEverySecondUntilGranted) {
  bool thrownOut = false, granted = false;
  RequestDosingTurn(7, 2, 1, thrownOut, granted, false);
  ASSERT_TRUE(granted);
  TurnProbe probe;
  int checks = 0;
  EXPECT_TRUE(DoseInQueueTurn(1, 2, 5, probe.Calls([&checks] {
    // Washer 7 holds group 2. The third waited second releases it, so washer 1 is granted on its
    // next check.
    if (++checks == 3) ReleaseDosingTurn(7);
  })));
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(probe.doses, 1);
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("10MStatus.Txt")));  // no KoeLogging
}

TEST_F(DosingQueueTest, WasherThrownOutAtItsRequestGivesUp) {
  TurnProbe probe;
  // Washer 41 is thrown out at its request. The error line and the status line are written even
  // without KoeLogging.
  EXPECT_FALSE(DoseInQueueTurn(41, 2, 5, probe.Calls()));
  EXPECT_EQ(probe.doses, 0);
  EXPECT_EQ(ErrorFileLines(QStringLiteral("10KoeError.Txt")),
            (QStringList{"Time;Type;Maskin;ParaGruppe;Gruppe;B;MinTurNaa",
                         QStringLiteral("05.03.2024 10:15:30;KøError;41;2;5;False;False")}));
  EXPECT_EQ(ErrorFileLines(QStringLiteral("10MStatus.Txt")).value(1),
            QStringLiteral("05.03.2024 10:15:30;kastet ut av koe;41"));
}

// Only the washer the queue threw out says so, with or without the queue events logged.
TEST_F(DosingQueueTest, WasherTakenOutOrStoppedWhileWaitingIsReleasedAndOnlyTheThrownOutOneLogged) {
  bool thrownOut = false, granted = false;
  RequestDosingTurn(7, 2, 1, thrownOut, granted, false);
  TurnProbe watchdog;
  // The watchdog releases washer 1 in its first waited second, so its next grant throws it out and
  // a line is logged.
  EXPECT_FALSE(DoseInQueueTurn(1, 2, 5, watchdog.Calls([] { ReleaseDosingTurn(1); })));
  TurnProbe stopped;  // the stop request after 30 s
  // Washer 2 is never granted and gives up when the 31st sleep returns false. It is released
  // without a line.
  EXPECT_FALSE(DoseInQueueTurn(2, 2, 5, stopped.Calls()));
  EXPECT_EQ(stopped.seconds, 31);
  EXPECT_EQ(DosingQueueWaitSeconds(2), -1);
  EXPECT_EQ(ErrorFileLines(QStringLiteral("10MStatus.Txt")),
            (QStringList{"Time;Type;Maskin;ParaGruppe;Gruppe;B;MinTurNaa", "05.03.2024 10:15:30;kastet ut av koe;1"}));
  EXPECT_TRUE(DosingQueueGroupBusy(2));  // washer 7 still holds it

  // The same with the queue events logged: the stopped washer leaves no line of its own.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nKoeLogging=True\r\n");
  // The file is removed so only lines from the logged run are compared.
  QFile::remove(ErrorDir + QStringLiteral("10MStatus.Txt"));
  TurnProbe stoppedLogged;
  EXPECT_FALSE(DoseInQueueTurn(3, 2, 5, stoppedLogged.Calls()));
  EXPECT_EQ(ErrorFileLines(QStringLiteral("10MStatus.Txt")),
            (QStringList{"Time;Type;Maskin;ParaGruppe;Gruppe;B;MinTurNaa",
                         QStringLiteral("05.03.2024 10:15:30;InnPåKø;3;2;5;False")}));
}

TEST_F(DosingQueueTest, DosingThatThrowsReleasesTheTurn) {
  TurnProbe probe;
  // The exception leaves DoseInQueueTurn, yet group 3 is found free and the queue empty
  // afterwards.
  EXPECT_THROW(DoseInQueueTurn(1, 3, 5, probe.Calls({}, [] { throw std::runtime_error("card"); })),
               std::runtime_error);
  EXPECT_FALSE(DosingQueueGroupBusy(3));
  EXPECT_EQ(CountQueuedWashers(), 0);
  // It was not thrown out: no "kastet ut av koe" line.
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("10MStatus.Txt")));
}

}  // namespace
