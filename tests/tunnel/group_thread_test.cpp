// The tunnel dosing group thread running on the clock seam, with a stand-in for the
// module step.
#include "tunnel/tunnel_group_thread.h"

#include <QTest>

#include <mutex>
#include <stdexcept>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/tunnel/stopping_clock.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/tunnel/tunnel_fixture.h"
#include "tunnel/pls_input.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/tunnel_state.h"

namespace {

using zov::test::TunnelPlant;

// The manual clock that stops the thread once it has reached a tick.
using GroupClock = zov::test::StoppingClock;

// One recorded module step: the input, the 1-based row, and the clock tick in milliseconds at
// which it ran.
struct Call {
  int input, row;
  std::int64_t tick;
};

// A group whose ProcessModule records calls instead of stepping a module. The group thread appends
// while the test thread reads, so Calls returns a copy taken under the same lock. accept and
// throwOnStep are set before start() and not changed while the thread runs.
class StandInGroup : public TTunnelGr {
 public:
  using TTunnelGr::TTunnelGr;
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  // The module step accepts the move as the module processing does.
  bool accept = false;
  bool throwOnStep = false;
  using TTunnelGr::ClearMoveLatch;

 protected:
  // i is the 1-based row, hence rows[i - 1]. Accepting records the drop number seen, clears the
  // input's move latch and disarms the row, as a taken move would.
  void ProcessModule(int input, int i) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      calls_.push_back({input, i, zov::TickMs()});
    }
    if (throwOnStep) throw std::runtime_error("boom");
    if (accept) {
      TunnelIORow& row = rows[static_cast<std::size_t>(i - 1)];
      row.dropNumberSeen = TunnelDropNumber[tunnel];
      ClearMoveLatch(input);
      row.armed = false;
    }
  }

 private:
  std::mutex lock_;
  std::vector<Call> calls_;
};

// Collects event lines and standing messages under a lock the test also takes, since the group
// thread calls these methods.
class StandingMessages : public MessageListServices {
 public:
  void AddEventLine(bool, const QString& line) override {
    std::lock_guard<std::mutex> hold(lock);
    lines << line;
  }
  void SetStandingMessage(int slot, const QString& text) override {
    std::lock_guard<std::mutex> hold(lock);
    standing << QString::number(slot) + QStringLiteral(" ") + text;
  }
  std::mutex lock;
  QStringList lines, standing;
};

class GroupThreadTest : public TunnelPlant {
 protected:
  // The manual clock is installed before any group exists. McuAnswered[17] marks interface 17, the
  // MCUInterface group default in the key table, as answered. The four rows have sequences 1 to 4
  // and inputs 0, 5, 5 and 6.
  void SetUp() override {
    TunnelPlant::SetUp();
    zov::SetClock(&groupClock);
    SetMessageListServices(&messages);
    ClearPlsInputs();
    McuAnswered[17] = true;
    TunnelDropNumber[1] = 1;
    Data("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;3;4;\r\nColWidths=10;100;40;40;40;40;\r\n");
    Rows("1=0;0;0;0;0;1;1;0;0;0;1;1;2;1,0;0;\r\n"
         "2=0;0;0;0;0;1;1;0;0;0;1;1;2;2,0;5;\r\n"
         "3=0;0;0;0;0;1;1;0;0;0;0;1;2;3,0;5;\r\n"
         "4=0;0;0;0;0;1;1;0;0;0;1;1;3;4,0;6;\r\n");
  }
  // The thread is stopped and joined before any shared value it reads is reset.
  void TearDown() override {
    if (group) {
      group->RequestStop();
      group->wait();
      group.reset();
    }
    McuAnswered[17] = false;
    TunnelGroupCalibrate[1][1] = false;
    TunnelGroupReload[1][1] = false;
    // A reload scans the tunnel's I/O table into shared values the next tests read.
    TunnelIoLastModule[1] = 0;
    TunnelIoMoveFlag[1] = false;
    for (auto& entries : TunnelModuleEntries[1]) entries = 0;
    SetMessageListServices(nullptr);
    ClearPlsInputs();
    TunnelPlant::TearDown();
  }
  void Rows(const QByteArray& rows) { Data("CBWIO.ini", "[Tunnel1]\r\n" + rows); }
  StandInGroup& Make() {
    group = std::make_unique<StandInGroup>(1, 1);
    return *group;
  }
  // Stopping one millisecond past tick lets the pass at exactly tick finish; the thread then stops
  // in the pause that follows. The real-time wait only bounds a stuck thread.
  void RunUntil(std::int64_t tick) {
    // Stopped in the pause after the pass at `tick`.
    groupClock.StopAt(groupClock.TickMs() + tick + 1, group.get());
    group->start();
    ASSERT_TRUE(group->wait(QDeadlineTimer(60000)));
  }

  GroupClock groupClock{QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30))};
  StandingMessages messages;
  std::unique_ptr<StandInGroup> group;
};

// Each pass makes one step per run of equal inputs. Row 1 is on input 0 and gets none, rows 2 and
// 3 share input 5 and only row 2 steps, and row 4 steps on input 6. That gives two calls at each
// of 2500, 5000 and 7500, for example k = 3 is row 4 at 5000.
TEST_F(GroupThreadTest, OneModuleStepPerRunOfEqualInputsEvery2500Ms) {
  StandInGroup& g = Make();
  EXPECT_EQ(g.Tag, QStringLiteral("Tunnel1/Group1"));
  EXPECT_FALSE(g.isRunning());
  RunUntil(3 * 2500);
  const std::vector<Call> calls = g.Calls();
  ASSERT_EQ(calls.size(), 6u);
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // The rows in sequence order: input 0, 5, 5, 6: the first on 5 (row 2) and row 4.
    EXPECT_EQ(calls[k].input, k % 2 == 0 ? 5 : 6);
    EXPECT_EQ(calls[k].row, k % 2 == 0 ? 2 : 4);
    EXPECT_EQ(calls[k].tick, static_cast<std::int64_t>(k / 2 + 1) * 2500);
  }
}

TEST_F(GroupThreadTest, NoContactNoModuleStep) {
  McuAnswered[17] = false;
  StandInGroup& g = Make();
  // Without an answer from interface 17, four passes go by with no module step.
  RunUntil(4 * 2500);
  EXPECT_TRUE(g.Calls().empty());
}

TEST_F(GroupThreadTest, ASecondMoveWithinOneDropIsDiscarded) {
  // TunnelDropNumber stays 1, so the first pass takes one move per input and later moves in the
  // same drop are cleared unseen. Row 2 is armed again afterwards. The DropDependOnCycle setting
  // is reported once as an event line.
  Data("VarFil.ini", "[Tunnel1]\r\nDropDependOnCycle=True\r\n");
  StandInGroup& g = Make();
  g.accept = true;
  RunUntil(3 * 2500);
  // Each input's first move is taken; in the same drop the next ones are cleared unseen.
  EXPECT_EQ(g.Calls().size(), 2u);
  EXPECT_TRUE(g.rows[1].armed);
  QStringList lines;
  {
    std::lock_guard<std::mutex> hold(messages.lock);
    lines = messages.lines;
  }
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("M3;255;")));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("DROP DEPEND ON CYCLE IS SET TO ON FOR TUNNEL:1")));
}

TEST_F(GroupThreadTest, CalibrationHoldsTheGroupAndShowsItsTextOnce) {
  TunnelGroupCalibrate[1][1] = true;
  StandInGroup& g = Make();
  // A stop tick that is never reached, so the test stops the thread itself. It waits for the
  // calibration text, then ten passes with no step, then clears the flag and waits for steps. The
  // empty text sent at the end removes the standing message.
  groupClock.StopAt(1LL << 60, &g);
  g.start();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        std::lock_guard<std::mutex> hold(messages.lock);
        return !messages.standing.isEmpty();
      },
      20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return groupClock.TickMs() > 10 * 2500; }, 20000));
  EXPECT_TRUE(g.Calls().empty()) << "no walk while calibrating";
  TunnelGroupCalibrate[1][1] = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !g.Calls().empty(); }, 20000));
  g.RequestStop();
  ASSERT_TRUE(g.wait(QDeadlineTimer(60000)));
  std::lock_guard<std::mutex> hold(messages.lock);
  EXPECT_EQ(messages.standing,
            (QStringList{QStringLiteral("648 Tunnel :1. Group :1 ready for pump calibration"), QStringLiteral("648 ")}));
}

// The exception is logged in each pass. The timestamps are whole seconds 2.5 s and 5 s after the
// clock start, and the next pass still runs.
TEST_F(GroupThreadTest, AnExceptionInTheStepIsLoggedAndTheNextPassFollows) {
  StandInGroup& g = Make();
  g.throwOnStep = true;
  RunUntil(2 * 2500);
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/1_10CBWExeptions.Txt")),
            QByteArray("ExeCute:6:boom;05.03.2024 10:15:32\r\nExeCute:6:boom;05.03.2024 10:15:35\r\n"));
}

TEST_F(GroupThreadTest, AReloadRequestLoadsTheTablesAgain) {
  // Four rows are loaded at construction. The reload flag makes the thread read the new one-row
  // table, clear the flag, and step on its input 7.
  StandInGroup& g = Make();
  EXPECT_EQ(g.rowCount, 4);
  Rows("1=0;0;0;0;0;1;1;0;0;0;1;1;2;1,0;7;\r\n");
  TunnelGroupReload[1][1] = true;
  RunUntil(2500);
  EXPECT_EQ(g.rowCount, 1);
  EXPECT_FALSE(TunnelGroupReload[1][1].load());
  ASSERT_EQ(g.Calls().size(), 1u);
  EXPECT_EQ(g.Calls()[0].input, 7);
}

TEST_F(GroupThreadTest, APlcTunnelUsesTheLatchAndSavesItsState) {
  // RailSystem=4 makes the group use PLS latch index 1 instead of registering an input watch.
  Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\n");
  const int watchesBefore = InputWatchesRegistered();
  StandInGroup& g = Make();
  EXPECT_TRUE(g.plcMode);
  EXPECT_EQ(g.latchIndex, 1);
  EXPECT_EQ(InputWatchesRegistered(), watchesBefore);
  // 0x10 is bit 4 counted from 0, which is input 5. ClearMoveLatch(5) clears it from that latch.
  PlsInputSetBits(1, 0x10);
  g.ClearMoveLatch(5);
  bool set = true, ok = false;
  PlsInputTestBit(g.latchIndex, 5, set, ok);
  EXPECT_FALSE(set);
  TunnelBlocking[1] = true;
  g.SaveState();
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("NewStart"), QString()), QStringLiteral("True"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Tunnel1"), QStringLiteral("Blocking"), QString()), QStringLiteral("True"));
  TunnelBlocking[1] = false;
}

TEST_F(GroupThreadTest, RestartedGroupsDoNotUseUpTheLatch) {
  Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\n[Tunnel2]\r\nRailSystem=4\r\n");
  Data("CBWDosing.ini", "[Tunnel1]\r\nColWidths=10;100;40;\r\n[Tunnel2]\r\nColWidths=10;100;40;\r\n");
  // Sixty short-lived groups are built and destroyed first. The two later groups still get latch
  // slots 1 and 2, so a destroyed group gives its slot back. Bits set on one latch are not seen on
  // the other.
  for (int cycle = 0; cycle < 60; ++cycle) StandInGroup(1, 1);
  StandInGroup one(1, 1), two(2, 1);
  EXPECT_EQ(one.latchIndex, 1);
  EXPECT_EQ(two.latchIndex, 2);
  PlsInputSetBits(1, 0x1);
  PlsInputSetBits(2, 0x2);
  bool set = false, ok = false;
  PlsInputTestBit(one.latchIndex, 1, set, ok);
  EXPECT_TRUE(set);
  PlsInputTestBit(one.latchIndex, 2, set, ok);
  EXPECT_FALSE(set);
  PlsInputTestBit(two.latchIndex, 2, set, ok);
  EXPECT_TRUE(set);
  PlsInputTestBit(two.latchIndex, 1, set, ok);
  EXPECT_FALSE(set);
}

TEST_F(GroupThreadTest, RestartedGroupsDoNotUseUpTheInputWatches) {
  ClearInputWatches();
  // Same as the latch test, for input watches. Each watch takes its address from the tunnel's
  // MCUInterface, so card 3's latch bits reach only the first group's watch.
  Data("VarFil.ini", "[Tunnel1]\r\nMCUInterface=3\r\n[Tunnel2]\r\nMCUInterface=4\r\n");
  for (int cycle = 0; cycle < 60; ++cycle) StandInGroup(1, 1);
  StandInGroup one(1, 1), two(2, 1);
  EXPECT_EQ(one.latchIndex, 1);
  EXPECT_EQ(two.latchIndex, 2);
  EXPECT_EQ(CopyInputWatch(one.latchIndex).Address, 3);
  EXPECT_EQ(CopyInputWatch(two.latchIndex).Address, 4);
  // Card 3's reads reach only the first group's watch.
  MergeInputWatchLatches(3, 0x1, 0x1);
  EXPECT_EQ(CopyInputWatch(one.latchIndex).OnLatch, 0x1u);
  EXPECT_EQ(CopyInputWatch(two.latchIndex).OnLatch, 0u);
  ClearInputWatches();
}

// Group 2 is built but not started. Group 25 is outside 1 to 20, so the factory gives nullptr and
// logs a runtime error.
TEST_F(GroupThreadTest, TheFactoryMakesGroups1To20Only) {
  RegisterTunnelServices();
  std::unique_ptr<QThread> made(TunnelDosing().CreateTunnelGr(1, 2));
  ASSERT_NE(dynamic_cast<TTunnelGr*>(made.get()), nullptr);
  EXPECT_FALSE(made->isRunning());
  EXPECT_EQ(TunnelDosing().CreateTunnelGr(1, 25), nullptr);
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains("No dosing group thread for tunnel 1, group 25"));
}

// The group thread on a real serial line with a card behind it.
class GroupOnLineTest : public zov::test::McuLineTest {
 protected:
  // Runs on a real serial line set up from the MCUCom setting, with a simulated card answering.
  // SetUp writes the plant globals and tables directly, and TearDown resets them after joining the
  // thread.
  GroupOnLineTest() : McuLineTest("[Program]\r\nMCUCom=3\r\n") {}
  void SetUp() override {
    TunnelDosing().TunnelPicture = [this]() -> TTunnelprosessform2Ops* { return &picture; };
    NumberOfTunnels = 1;
    NumberOfWashers = 2;
    TunnelModuleCount[1] = 5;
    TunnelDropCount[1] = 1;
    ClearPlsInputs();
    tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                    "[Tunnel1]\r\nProducts=1;2;3;4;\r\nColWidths=10;100;40;40;\r\n");
    tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                    "[Tunnel1]\r\n1=0;0;0;0;0;1;1;0;0;0;1;1;2;1,0;5;\r\n2=0;0;0;0;0;1;1;0;0;0;1;1;3;2,0;6;\r\n");
  }
  void TearDown() override {
    if (group) {
      group->RequestStop();
      group->wait();
      group.reset();
    }
    ClearPlsInputs();
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    TunnelModuleCount[1] = 0;
    TunnelDropCount[1] = 0;
    TunnelDosing().TunnelPicture = nullptr;
  }

  zov::test::RecordingTunnelPicture picture;
  std::unique_ptr<StandInGroup> group;
};

TEST_F(GroupOnLineTest, ACardThatDidNotAnswerGetsNoInputReadFromTheGroup) {
  zov::test::SimMcu12Card card(Sim());
  // The card is on the line but marked as not answered, so the group must not read inputs from it.
  McuAnswered[17] = false;
  group = std::make_unique<StandInGroup>(1, 1);
  ASSERT_EQ(group->Port, zov::test::kMcuTestPort);
  group->start();
  // The manual clock lets the passes run at once; several must have gone by. Waiting on the
  // trace itself, not on the clock: a pass's line is written after its sleep has begun.
  auto checkLines = [this] {
    int n = 0;
    for (const QByteArray& line : TraceBody().split('\n')) n += line.contains("Tunnel1/Group1") ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return checkLines() >= 4; }, 60000));
  group->RequestStop();
  ASSERT_TRUE(group->wait(QDeadlineTimer(60000)));
  EXPECT_TRUE(group->Calls().empty());
  // No request with command 11 reaches any address while the interface is marked unanswered.
  for (const zov::test::SimRequest& r : Sim().Requests()) EXPECT_NE(r.command, 11) << "address " << int(r.address);
  // The contact check itself puts nothing on the line: its trace lines are the thread's only ones.
  int checks = 0;
  for (const QByteArray& line : TraceBody().split('\n')) {
    if (!line.contains("Tunnel1/Group1")) continue;
    EXPECT_TRUE(line.contains("![Kontakt-Tunnel1/Group1-0ms]")) << line.toStdString();
    ++checks;
  }
  EXPECT_GE(checks, 4);
}

}  // namespace
