// One module step of a dosing group on a PLC tunnel: the move bits come in through the
// PLC record handler as the PLC sends them, the bags move in a recording tunnel view,
// and the time runs on the manual clock.
#include <QStringList>

#include <map>
#include <mutex>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/main_window_services.h"
#include "mcu/analog_channels.h"
#include "mcu/card_families.h"
#include "mcu/plc_server.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu12_card.h"
#include "shell/screen_updates.h"
#include "supervision/supervision_state.h"
#include "tests/tunnel/recording_messages.h"
#include "tests/tunnel/tunnel_fixture.h"
#include "mcu/plc_reply_bits.h"
#include "tunnel/pls_input.h"
#include "tunnel/sync_points.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_view_model.h"

namespace {

using zov::test::TunnelPlant;

// Stands in for the tunnel view and turns the five bag calls the group makes into text lines in
// `calls`. The tests compare these lines joined by '|', so their order is part of each
// expectation. All other overrides do nothing.
class StepRecordingView : public TGrafFormOps {
 public:
  QWidget* Window() override { return nullptr; }
  void ShowTunnelButtons(bool, bool, bool) override {}
  void SetFramesEnabled(bool) override {}
  // Logs the read and fills the bag from `programs` keyed by (kind, module), falling back to
  // program 7. Kilo is always 40 and customer 2, and the read always succeeds. Setting
  // programs[{kFrameTunnel, 1}] = 0 is how a test gives module 1 a bag without a program.
  bool ReadBagData(int kind, int tunnel, int module, bool, TBagData& data) override {
    calls << QStringLiteral("read %1 %2 %3").arg(kind).arg(tunnel).arg(module);
    const auto found = programs.find({kind, module});
    data.program = found == programs.end() ? 7 : found->second;
    data.kilo = 40;
    data.customer = 2;
    return true;
  }
  // The kilo goes through QString::arg(double), so 30 prints as "30" and 40.5 as "40.5". The
  // tests' "show 1 1 1 -1 -1 -1" is a show of all -1 values for kind 1, tunnel 1, module 1.
  void ShowBagData(int kind, int tunnel, int module, double kilo, int program, int customer) override {
    calls << QStringLiteral("show %1 %2 %3 %4 %5 %6").arg(kind).arg(tunnel).arg(module).arg(kilo).arg(program).arg(
                 customer);
  }
  void ShowModuleMeasurement(bool, int, int, int, double, double) override {}
  // Source kind/tunnel/module, then '>' and the target, then the clear flag. The flag prints as 0
  // or 1, as in "move 1 1 2 > 1 1 3 1".
  void MoveBagData(int sk, int st, int sm, int dk, int dt, int dm, bool clear) override {
    calls << QStringLiteral("move %1 %2 %3 > %4 %5 %6 %7").arg(sk).arg(st).arg(sm).arg(dk).arg(dt).arg(dm).arg(clear);
  }
  // Kind and tunnel of the range first..last, then '>' and the kind/tunnel/module the last bag
  // goes on to, e.g. "forward 1 1 4 5 > 2 1 1".
  void MoveBagsForward(int kind, int tunnel, int first, int last, int ok, int ot, int om) override {
    calls << QStringLiteral("forward %1 %2 %3 %4 > %5 %6 %7").arg(kind).arg(tunnel).arg(first).arg(last).arg(ok).arg(
                 ot).arg(om);
  }
  void ShowTunnelStatus(int, int, const QString&) override {}
  // Recorded so the tests can see the five "timer 1 m 0" lines that follow every bag-moving step.
  void UpdateModuleTimer(int tunnel, int module, int delta) override {
    calls << QStringLiteral("timer %1 %2 %3").arg(tunnel).arg(module).arg(delta);
  }
  void ShowTunnelRunState(int, int, double) override {}
  void SetColumnState(int, int, int, int) override {}
  void ReloadTunnel(int) override {}

  QStringList calls;
  // Only the pairs a test sets change the program ReadBagData hands out.
  std::map<std::pair<int, int>, int> programs;  // (kind, module) -> program; 7 otherwise
};

// The module dosing is someone else's: here it only records which rows it was given.
class RecordingStepGroup : public TTunnelGr {
 public:
  using TTunnelGr::ProcessModule;
  using TTunnelGr::TTunnelGr;
  // One entry per DoseModule call: the value it was given, plus " first" when the flag is set. A
  // block of two rows gives {"1 first", "2"}.
  QStringList dosed;
  // What happens on the plant while a row is dosed.
  std::function<void()> whileDosing;

 protected:
  // Replaces the real dosing, so a test sees only which rows reached the dosing step and in what
  // order.
  void DoseModule(int v, bool first) override {
    dosed << QStringLiteral("%1%2").arg(v).arg(first ? QStringLiteral(" first") : QString());
    // Lets a test change the card's inputs or the clock at the exact moment a row doses.
    if (whileDosing) whileDosing();
  }
};

// A clock whose sleeps end the emergency stop once the time has come.
class EmergencyClock : public zov::ManualClock {
 public:
  using ManualClock::ManualClock;
  // Tick in milliseconds at which the stop ends. It is checked only inside SleepMs, so the stop
  // lasts until the group's own sleeps reach it.
  std::int64_t releaseAt = 0;
  // The manual clock advances first, and only then is the tick compared. With releaseAt = now +
  // 5000, the stop clears on the sleep that brings the total to 5000 ms or more.
  void SleepMs(std::int64_t ms) override {
    ManualClock::SleepMs(ms);
    if (TickMs() >= releaseAt) EmergencyStopActive = false;
  }
};

// Builds an all-zero PLS record with the 32-bit move word stored low byte first at bytes 14 to 17.
// Input n is bit n-1, so MoveRecord(1u << 4) for input 5 puts 0x10 in byte 14 and leaves the rest
// zero.
QByteArray MoveRecord(std::uint32_t bits) {
  QByteArray r(kPlsRecordSize, '\0');
  for (int k = 0; k < 4; ++k) r[14 + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  return r;
}

// Runs one group of tunnel 1 against the PLS record store, the recording view and message list,
// and the manual clock of TunnelPlant.
class ModuleProcessingTest : public TunnelPlant {
 protected:
  // The plant is built first so the globals set after it are not overwritten. Every global set
  // here is put back in TearDown.
  void SetUp() override {
    TunnelPlant::SetUp();
    Plant(1, 5, 2);
    // Every view call of the group lands in `view.calls`.
    CurrentScreenTargets().tunnelView = [this]() -> TGrafFormOps* { return &view; };
    SetMessageListServices(&messages);
    ClearPlsInputs();
    ClearPlsSlots();
    // The input-bit hook is pointed at the two-argument PlsInputSetBits, so the group's bit writes
    // reach the PLS input store.
    PlsInputSetBits() = [](int tunnel, std::uint64_t bits) { PlsInputSetBits(tunnel, bits); };
    TunnelRailSystem[1] = 4;
    TunnelDropNumber[1] = 1;
    // Module move counters start at zero, so a row depending on a module sees no move until a test
    // presets one.
    for (auto& moves : TunnelModuleMoves[1]) moves = 0;
    Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\n");
    // Three products with five column widths, one more than the product count, as the CBWDosing
    // section of the tunnel expects here.
    Data("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;3;\r\nColWidths=10;100;40;40;40;\r\n");
  }
  // The group is destroyed first, while the hooks and view it may use are still in place. Every
  // global a test may have changed is then cleared so the next test starts from zero.
  void TearDown() override {
    group.reset();
    PlsInputSetBits() = nullptr;
    ClearPlsSlots();
    ClearPlsInputs();
    SetMessageListServices(nullptr);
    CurrentScreenTargets().tunnelView = nullptr;
    TunnelRailSystem[1] = 0;
    TunnelBlocking[1] = false;
    TunnelEmptyModuleFlag[1] = false;
    TunnelCycleSeen[1] = false;
    EmergencyStopActive = false;
    EmergencyStopChoice = 0;
    for (auto& moves : TunnelModuleMoves[1]) moves = 0;
    TunnelPlant::TearDown();
  }
  // One CBWIO row of group 1: move type, module, sequence and input.
  static QByteArray Row(int key, int moveType, int module, int sequence, int input) {
    // The move type is field 11, module field 13, "sequence,0" field 14 and the input field 15.
    // For example, Row(1, 1, 3, 1, 5) gives "1=0;0;0;0;0;1;1;0;0;0;1;1;3;1,0;5;\r\n".
    return QByteArray::number(key) + "=0;0;0;0;0;1;1;0;0;0;" + QByteArray::number(moveType) + ";1;" +
           QByteArray::number(module) + ";" + QByteArray::number(sequence) + ",0;" + QByteArray::number(input) +
           ";\r\n";
  }
  // The old group is reset before the new one is built, so only one group 1 of tunnel 1 exists at
  // a time. The group reads its rows from CBWIO.ini when constructed. Clearing `view.calls`
  // afterwards keeps construction calls out of the expectations.
  RecordingStepGroup& Make(const QByteArray& rows) {
    Data("CBWIO.ini", "[Tunnel1]\r\n" + rows);
    group.reset();
    group = std::make_unique<RecordingStepGroup>(1, 1);
    view.calls.clear();
    return *group;
  }
  // A pass that sees the input off (and arms the row), then the PLC's move bit, then
  // the pass that takes the move.
  void Move(int input, int i = 1) {
    // First pass with the bit off: the row sees its input off and is armed.
    PlsStoreTunnelRecord(1, MoveRecord(0));
    group->ProcessModule(input, i);
    // The bit goes on and off again before the next pass, so the move reaches that pass only
    // through the latch of the record handler.
    PlsStoreTunnelRecord(1, MoveRecord(1u << (input - 1)));
    PlsStoreTunnelRecord(1, MoveRecord(0));
    // Only the calls of the pass that takes the move are compared.
    view.calls.clear();
    group->ProcessModule(input, i);
  }
  QStringList Lines() { return messages.Lines(); }

  StepRecordingView view;
  zov::test::RecordingMessages messages;
  std::unique_ptr<RecordingStepGroup> group;
};

// Each case puts one row on input 5 and moves it once. It compares the view calls, the module's
// move count and the flags each move type sets.
TEST_F(ModuleProcessingTest, EachMoveTypeMovesTheBagsItsOwnWay) {
  // Expected after every non-empty call list, in module order 1 to 5.
  const QString timers = QStringLiteral("timer 1 1 0|timer 1 2 0|timer 1 3 0|timer 1 4 0|timer 1 5 0");
  const QString closing = QStringLiteral("show 1 1 1 -1 -1 -1");
  struct Case {
    int moveType, module;
    QString calls;
    int moves;  // TunnelModuleMoves of the row's module afterwards
  } cases[] = {
      {1, 3, QStringLiteral("move 1 1 2 > 1 1 3 1|") + closing, 1},
      {9, 5, QStringLiteral("forward 1 1 4 5 > 2 1 1|") + closing, 1},
      {10, 5, QStringLiteral("forward 1 1 1 5 > 2 1 1|") + closing, 1},
      {11, 1, QStringLiteral("move 0 1 2 > 1 1 1 1|read 1 1 1|read 1 1 1|") + closing, 1},
      {12, 5, QStringLiteral("forward 1 1 1 5 > 2 1 1|move 0 1 1 > 1 1 1 1|read 1 1 1|read 1 1 1|") + closing, 1},
      {13, -1, QStringLiteral("forward 0 1 1 2 > 0 1 0|") + closing, 0},
      {14, 1, QStringLiteral("move 0 1 2 > 1 1 1 1|forward 0 1 1 2 > 0 1 0|") + closing, 1},
      {16, 2, QString(), 0},
      {0, 2, QString(), 0},
  };
  // Each case rebuilds the group, but the counters and flags are globals, so they are reset by
  // hand.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moveType);
    for (auto& moves : TunnelModuleMoves[1]) moves = 0;
    TunnelEmptyModuleFlag[1] = false;
    TunnelCycleSeen[1] = false;
    TunnelBlocking[1] = false;
    // The rows of module 3 wait for nothing: their module has moved already.
    RecordingStepGroup& g = Make(Row(1, c.moveType, c.module, 1, 5));
    // A dependent module preset to 9 moves lets the wait end at once instead of running into the
    // 60-second timeout. If that module is the row's own, the check below takes the count modulo
    // 9: 9 + 1 gives 1.
    if (g.rows[0].dependsOnOthers && g.rows[0].dependentModule >= 1) TunnelModuleMoves[1][g.rows[0].dependentModule] = 9;
    Move(5);
    QString expected = c.calls;
    // Move types 0 and 16 move no bags and produce no view calls at all, not even the timer lines.
    if (!expected.isEmpty()) expected += QLatin1Char('|') + timers;
    EXPECT_EQ(view.calls.join(QLatin1Char('|')), expected);
    if (c.module >= 1) {
      // Move type 13 has module -1 and no counter to check.
      EXPECT_EQ(TunnelModuleMoves[1][c.module] % 9, c.moves);
    }
    // Only the cycle moves 9, 10 and 12 are expected to set the empty-module and cycle flags, and
    // only 16 sets blocking.
    const bool cycle = c.moveType == 9 || c.moveType == 10 || c.moveType == 12;
    EXPECT_EQ(TunnelEmptyModuleFlag[1].load(), cycle);
    EXPECT_EQ(TunnelCycleSeen[1].load(), cycle);
    EXPECT_EQ(TunnelBlocking[1].load(), c.moveType == 16);
    // Every move type, including 0 and 16, still doses its row once.
    EXPECT_EQ(g.dosed, QStringList{QStringLiteral("1 first")});
    EXPECT_EQ(g.stepCounter, 0);
  }
}

// The input must be seen off before a move counts, and a short pulse between two passes is taken
// through the latch exactly once.
TEST_F(ModuleProcessingTest, AMoveIsTakenOnlyAfterTheInputWasSeenOff) {
  RecordingStepGroup& g = Make(Row(1, 1, 3, 1, 5));
  // On at start: not armed, so the live bit is read and the move is not taken.
  PlsStoreTunnelRecord(1, MoveRecord(1u << 4));
  // Two passes with the bit on: the row is never armed, so neither pass doses or counts a move.
  g.ProcessModule(5, 1);
  g.ProcessModule(5, 1);
  EXPECT_TRUE(g.dosed.isEmpty());
  EXPECT_EQ(TunnelModuleMoves[1][3].load(), 0);
  // Seen off, then a pulse between two passes: the latch keeps it.
  PlsStoreTunnelRecord(1, MoveRecord(0));
  // The first pass that sees the input off arms the row.
  g.ProcessModule(5, 1);
  EXPECT_TRUE(g.rows[0].armed);
  // On then off before the pass: the live bit is off again, and only the latch still holds the
  // pulse.
  PlsStoreTunnelRecord(1, MoveRecord(1u << 4));
  PlsStoreTunnelRecord(1, MoveRecord(0));
  const std::int64_t before = clock.TickMs();
  g.ProcessModule(5, 1);
  EXPECT_EQ(g.dosed, QStringList{QStringLiteral("1 first")});
  EXPECT_EQ(TunnelModuleMoves[1][3].load(), 1);
  EXPECT_FALSE(g.rows[0].armed);
  EXPECT_EQ(g.rows[0].dropNumberSeen, 1);
  // The move pass spends exactly 1000 ms of manual clock.
  EXPECT_EQ(clock.TickMs() - before, 1000) << "the sync mask is published with its pause";
  // Taken once: the latch was cleared with the move.
  g.ProcessModule(5, 1);
  EXPECT_EQ(g.dosed.size(), 1);
}

// Rows on one input are sorted by sequence and dosed as one block. Rows on another input stay out
// of it.
TEST_F(ModuleProcessingTest, RowsOnOneInputAreOneBlockDosedInSequenceOrder) {
  // A nonzero move count on module 3 means its rows find their module already moved and do not
  // wait.
  TunnelModuleMoves[1][3] = 4;
  RecordingStepGroup& g = Make(Row(1, 0, 3, 2, 5) + Row(2, 1, 3, 1, 5) + Row(3, 0, 4, 3, 6));
  ASSERT_EQ(g.rowCount, 3);
  // Key 2 has sequence 1, so it sorts ahead of key 1 with sequence 2.
  EXPECT_EQ(g.rows[0].rowNumber, 2);
  Move(5);
  EXPECT_EQ(g.dosed, (QStringList{QStringLiteral("1 first"), QStringLiteral("2")}));
  // The block counts one move, 4 to 5, not one per row. The row on input 6 is not dosed.
  EXPECT_EQ(TunnelModuleMoves[1][3].load(), 5);
}

// MoveAllModule makes the row depend on module 4. With its counter equal to the last seen value,
// each 1 s wait ends without a move.
TEST_F(ModuleProcessingTest, ADependentModuleThatNeverMovesEndsIn60WaitsWithError40) {
  Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\nMoveAllModule=4\r\n");
  RecordingStepGroup& g = Make(Row(1, 0, 3, 1, 5));
  ASSERT_TRUE(g.rows[0].dependsOnOthers);
  ASSERT_EQ(g.rows[0].dependentModule, 4);
  TunnelModuleMoves[1][4] = 2;
  // Counter 2 and seen 2 are equal, so module 4 looks as if it never moved.
  g.moduleMovesSeen[4] = 2;
  const std::int64_t before = clock.TickMs();
  Move(5);
  // 1000 ms sync pause plus 60 waits of 1000 ms = 61000 ms.
  EXPECT_EQ(clock.TickMs() - before, 1000 + 60 * 1000);
  EXPECT_EQ(g.dosed, QStringList{QStringLiteral("1 first")}) << "the dosing goes on";
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E M3;255;"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(
      QStringLiteral("40:Serious errors in system configuration (MOVE column 11 AND Inputs in column 15): [(4)]")))
      << lines[0].toStdString();
  // The timeout file gets one line. The time in it is 60 s after the start time seen in the trace
  // test.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/1_10CBW_TimeOut1.Txt")),
            QByteArray("TimeOut;2;2;4;1;05.03.2024 10:16:31\r\n"));
  // A move of the module releases the next wait at once.
  TunnelModuleMoves[1][4] = 3;
  const std::int64_t second = clock.TickMs();
  Move(5);
  EXPECT_EQ(clock.TickMs() - second, 1000);
  EXPECT_EQ(g.moduleMovesSeen[4], 3);
  EXPECT_EQ(Lines().size(), 1);
}

// Program 0 in tunnel module 1 after a cycle move (type 12) counts as an empty module. With
// EmptyModuleMsg set, it is reported as event 45.
TEST_F(ModuleProcessingTest, AnEmptyModuleOneAfterTheCycleMoveIsReported) {
  view.programs[{kFrameTunnel, 1}] = 0;
  Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\nEmptyModuleMsg=True\r\nEmptyModuleMsgReceivers=a@b.c\r\n");
  RecordingStepGroup& g = Make(Row(1, 12, 5, 1, 5));
  // The next bag's data is what the event line carries; the expected line shows kilo 40.5 as "40".
  g.nextProgram = 3;
  g.nextKilo = 40.5;
  g.nextCustomer = 8;
  Move(5);
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("V M3;255;"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(
      QStringLiteral("45:No program found in drop, when bag was dropped to module 1:[(3) (40) (8)]")))
      << lines[0].toStdString();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/1_10CBW_EmptyMod.Txt")),
            QByteArray("Program is missing in module :1. Tunnel-1.;05.03.2024 10:15:31\r\n"));
}

// Under an emergency stop, choice 1 doses the whole block once the stop ends, and choice 2 doses
// nothing. Either way the stop is over afterwards.
TEST_F(ModuleProcessingTest, EmergencyStopRestartDosesTheBlockAndAnyOtherAnswerEndsIt) {
  EmergencyClock stopClock{QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30))};
  // The group must sleep on the clock that ends the stop. The test clock is put back at the end so
  // later tests run on it again.
  zov::SetClock(&stopClock);
  const int choices[] = {1, 2};
  for (int choice : choices) {
    SCOPED_TRACE(choice);
    TunnelModuleMoves[1][3] = 1;
    RecordingStepGroup& g = Make(Row(1, 1, 3, 1, 5) + Row(2, 0, 3, 2, 5));
    EmergencyStopActive = true;
    EmergencyStopChoice = choice;
    // The stop ends on the sleep that reaches 5 s after the start of this case.
    stopClock.releaseAt = stopClock.TickMs() + 5000;
    Move(5);
    EXPECT_FALSE(EmergencyStopActive.load());
    const QStringList expected =
        choice == 1 ? QStringList{QStringLiteral("1 first"), QStringLiteral("2")} : QStringList{};
    EXPECT_EQ(g.dosed, expected);
  }
  zov::SetClock(&clock);
}

TEST_F(ModuleProcessingTest, TheGroupsTraceShowsTheMoveAndEachRowsDosing) {
  // CBWIOLogging is read when the group is built, which is why the assert follows Make.
  Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\n[program]\r\nCBWIOLogging=True\r\n");
  TunnelModuleMoves[1][3] = 1;
  Make(Row(1, 1, 3, 1, 5) + Row(2, 0, 3, 2, 5));
  ASSERT_TRUE(CbwIoLogging.load());
  Move(5);
  // Cleared before the file is read, so no later test writes to the trace.
  CbwIoLogging = false;
  // One input line stamped at the start, then Start/Done per row of the block one second later,
  // after the sync pause.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/1_10CBWIO_1.Txt")),
            QByteArray("05.03.2024 10:15:30;InputActive-5;Counter=1\r\n"
                       "1;Start-5;10:15:31\r\n1;Done-5;10:15:31\r\n"
                       "2;Start-5;10:15:31\r\n2;Done-5;10:15:31\r\n"));
}

// A forward move (type 10) that leaves module 2 without a program counts as a dosing error when
// EmptyModule2Alarm is on. It is reported as error 36.
TEST_F(ModuleProcessingTest, AnEmptyModuleTwoWithTheAlarmSwitchIsADosingError) {
  view.programs[{kFrameTunnel, 2}] = 0;
  Data("VarFil.ini", "[Tunnel1]\r\nRailSystem=4\r\nEmptyModule1Alarm=True\r\nEmptyModule2Alarm=True\r\n");
  // The counter is global, so the test compares the increase and puts the old value back.
  const int errorsBefore = TunnelDosingErrorCount[1];
  Make(Row(1, 10, 5, 1, 5));
  ASSERT_TRUE(TunnelEmptyModule2Alarm[1].load());
  Move(5);
  TunnelEmptyModule2Alarm[1] = false;
  EXPECT_EQ(TunnelDosingErrorCount[1] - errorsBefore, 1) << "the alarm relay's count";
  TunnelDosingErrorCount[1] = errorsBefore;
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E M3;255;"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("36:Program is missing in module:[(2) (1)]"))) << lines[0].toStdString();
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/1_10CBW_EmptyMod.Txt")),
            QByteArray("Program is missing in module :2. Tunnel-1.;05.03.2024 10:15:31\r\n"));
  // The forward move comes first, then the read of module 2 that finds program 0.
  EXPECT_EQ(view.calls.mid(0, 2), (QStringList{QStringLiteral("forward 1 1 1 5 > 2 1 1"), QStringLiteral("read 1 1 2")}));
}

// The bag that comes into module 1 on a loading move: its kilo held to its program's kilo
// under "MaxKiloFromCol12", and the PLC told whether its program is a hygiene program.
TEST_F(ModuleProcessingTest, TheLoadedBagsKiloAndHygieneBitFollowItsProgramRow) {
  // For loading moves 11 and 12 into module 1, the bag keeps its program's kilo from the view
  // (40). It is cut to the CBWSetup row's kilo only under the switch and only when that kilo is
  // lower. The reply bit follows the row's last field: 65 sets it, 0 clears it.
  struct Case {
    const char* name;
    int moveType;
    bool capSwitch;
    QByteArray programRow;  // CBWSetup row 7, the bag's program (kilo 40 in the view)
    bool capped;
    double kilo;  // the current bag's kilo afterwards
    bool hygieneBit;
  } cases[] = {
      {"cycle move, capped, hygiene", 12, true, "7=07:Prog7;30;0;65;", true, 30, true},
      {"cycle move, below the row", 12, true, "7=07:Prog7;55;0;0;", false, 40, false},
      {"loading move, no cap switch", 11, false, "7=07:Prog7;30;0;65;", false, 40, true},
      {"loading move, capped, no hygiene", 11, true, "7=07:Prog7;30;0;0;", true, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data("VarFil.ini", QByteArray("[Tunnel1]\r\nRailSystem=4\r\nMaxKiloFromCol12=") +
                           (c.capSwitch ? "True" : "False") + "\r\n");
    Data("CBWSetup.ini", "[Tunnel1]\r\n" + c.programRow + "\r\n");
    // The bit as the previous bag left it: the opposite.
    PlsSetTunnelReplyBits(1, !c.hygieneBit, 1);
    RecordingStepGroup& g = Make(Row(1, c.moveType, 1, 1, 5));
    // Ends the row's dependency wait at once, as in the move-type test.
    if (g.rows[0].dependsOnOthers && g.rows[0].dependentModule >= 1) TunnelModuleMoves[1][g.rows[0].dependentModule] = 9;
    Move(5);
    EXPECT_EQ(view.calls.contains(QStringLiteral("show 1 1 1 30 -1 -1")), c.capped)
        << view.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(g.currentKilo, c.kilo);
    // Bit 0 of the reply word is the bit preset above.
    EXPECT_EQ((PlsTunnelReplyWord(1) & 1) != 0, c.hygieneBit);
  }
}

// A row that moves no bags still takes its move, tells the other groups which sync points
// it will meet, and doses.
TEST_F(ModuleProcessingTest, AMoveTypeZeroRowPublishesItsSyncPointsAndDoses) {
  // Only bit 7 is set in the row's own mask, so equality shows the mask was copied whole into the
  // shared slot.
  RecordingStepGroup& g = Make(Row(1, 0, 2, 1, 5));
  g.syncMask.reset();
  g.syncMask.set(7);
  {
    // The shared masks are read by other groups' threads, so they are only touched under SyncLock.
    std::lock_guard<std::mutex> hold(SyncLock);
    SyncWaitMasks[1][1].reset();
  }
  Move(5);
  {
    std::lock_guard<std::mutex> hold(SyncLock);
    EXPECT_EQ(SyncWaitMasks[1][1], g.syncMask);
    SyncWaitMasks[1][1].reset();
  }
  EXPECT_EQ(g.dosed, QStringList{QStringLiteral("1 first")});
  // Move type 0 moves no bag and makes no view calls, not even timer lines.
  EXPECT_TRUE(view.calls.isEmpty());
}

// The same steps on a tunnel whose move inputs and bag protocol come from its I/O card.
class ModuleStepOnLineTest : public zov::test::McuLineTest {
 protected:
  // The card line is set up through MCUCom and MCUInterface, so move inputs and bag data come from
  // the simulated I/O card instead of PLS records.
  ModuleStepOnLineTest()
      : McuLineTest("[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\nRailSystem=3\r\n") {}
  // These globals are set by hand rather than read from the files, and TearDown puts each back to
  // zero.
  void SetUp() override {
    NumberOfTunnels = 1;
    NumberOfWashers = 2;
    TunnelModuleCount[1] = 5;
    TunnelDropCount[1] = 1;
    TunnelRailSystem[1] = 3;
    TunnelDataBagStartInput[1] = 9;
    TunnelMaxKilo[1] = 100;
    CurrentScreenTargets().tunnelView = [this]() -> TGrafFormOps* { return &view; };
    SetMessageListServices(&messages);
    ClearInputWatches();
    for (auto& moves : TunnelModuleMoves[1]) moves = 0;
    tree_.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=10;100;40;40;\r\n");
    // CBWSetup row 5 has kilo 55. It is the program the protocol test falls back to when the
    // protocol gives program 0.
    tree_.WriteFile(QStringLiteral("Data/CBWSetup.ini"), "[Tunnel1]\r\n5=05:Recipe5;55;0;0;\r\n");
    card = std::make_unique<zov::test::SimMcu12Card>(Sim());
    // A card whose bag protocol comes as the 31-bit word of command 16.
    McuFirmwareDate[1] = 20060101;
    card->Set(1, [](zov::test::SimMcu12State& s) { s.firmware = 20060101; });
  }
  // This fixture leaves more globals set than TunnelPlant's tests do, so each one is cleared here.
  void TearDown() override {
    group.reset();
    McuFirmwareDate[1] = kFirmwareDateUnread;
    ClearInputWatches();
    SetMessageListServices(nullptr);
    CurrentScreenTargets().tunnelView = nullptr;
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    TunnelModuleCount[1] = 0;
    TunnelDropCount[1] = 0;
    TunnelRailSystem[1] = 0;
    TunnelDataBagStartInput[1] = 0;
    TunnelMaxKilo[1] = 0;
    TunnelBlocking[1] = false;
    TunnelNewStart[1] = false;
    TunnelCycleCount[1] = 0;
    TunnelpHErrorCount[1] = 0;
    TunnelpHMaxRep[1] = 0;
    TunnelpHAlarmRaised[1] = false;
    for (auto& moves : TunnelModuleMoves[1]) moves = 0;
  }
  // Rows on input 1 of card 1: flow type and move type.
  RecordingStepGroup& Make(int flowType, int moveType, int input = 1) {
    // The flow type is field 7, the move type field 11, and module and sequence are both 1. For
    // example, Make(5, 0, 2) writes "1=0;0;0;0;0;1;5;0;0;0;0;1;1;1,0;2;".
    tree_.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                    "[Tunnel1]\r\n1=0;0;0;0;0;1;" + QByteArray::number(flowType) + ";0;0;0;" +
                        QByteArray::number(moveType) + ";1;1;1,0;" + QByteArray::number(input) + ";\r\n");
    // A new group is built for each call, so state carries between steps only through globals.
    group = std::make_unique<RecordingStepGroup>(1, 1);
    return *group;
  }
  void Inputs(std::uint32_t bits) {
    card->Set(1, [bits](zov::test::SimMcu12State& s) { s.inputs = bits; });
  }
  // The input seen off (the row is armed), then on: the pass that takes the move.
  void Move() {
    // The first 2500 ms gives the card read its own tick before the pass that arms the row.
    Inputs(0);
    clock_.Advance(2500);
    group->ProcessModule(1, 1);
    Inputs(1);
    // The next pass of the loop: the card's inputs are read afresh.
    clock_.Advance(2500);
    view.calls.clear();
    group->ProcessModule(1, 1);
  }
  void Protocol(int program, int kilo, int customer, int bits) {
    // Program sits in bits 0-6, kilo from bit 7 and customer from bit 17. Protocol(3, 40, 5, 31)
    // packs 3 + 40·128 + 5·131072 = 660483, and `bits` tells how many of those bits are valid.
    const std::uint32_t word = static_cast<std::uint32_t>(program) | (static_cast<std::uint32_t>(kilo) << 7) |
                               (static_cast<std::uint32_t>(customer) << 17);
    card->Set(1, [word, bits](zov::test::SimMcu12State& s) {
      s.protocolWord = word;
      s.protocolBits = static_cast<std::uint8_t>(bits);
    });
  }
  QStringList Lines() { return messages.Lines(); }
  // Returns the first show of loading position kind 0, module 1, or an empty string if the step
  // read no protocol data.
  QString LoadingShown() const {
    for (const QString& call : view.calls)
      if (call.startsWith(QStringLiteral("show 0 1 1 "))) return call;
    return QString();
  }

  std::unique_ptr<zov::test::SimMcu12Card> card;
  StepRecordingView view;
  zov::test::RecordingMessages messages;
  std::unique_ptr<RecordingStepGroup> group;
};

// How many protocol bits are valid decides which fields replace the next bag's data. A new start
// uses the values saved in VarFil. Program 0 after a cycle uses UseProgamNumber with its CBWSetup
// kilo.
TEST_F(ModuleStepOnLineTest, BagDataByProtocolFillsTheNextBag) {
  struct Case {
    const char* name;
    int program, kilo, customer, bits;
    bool newStart;
    int cycles;
    QString shown;  // the loading position as shown: kilo, program, customer
  } cases[] = {
      // Ten bits give the program only: kilo and customer stay as they were.
      {"10 bits", 3, 40, 5, 10, false, 0, QStringLiteral("show 0 1 1 35 3 6")},
      {"31 bits", 3, 40, 5, 31, false, 0, QStringLiteral("show 0 1 1 40 3 5")},
      {"new start", 3, 40, 5, 10, true, 0, QStringLiteral("show 0 1 1 30 4 6")},
      {"program 0", 0, 40, 5, 31, false, 1, QStringLiteral("show 0 1 1 55 5 5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\nRailSystem=3\r\nLastProtSort=4\r\n"
                    "LastProtKg=30\r\nLastProtKunde=6\r\nUseProgamNumber=5\r\n");
    RecordingStepGroup& g = Make(1, 11);
    g.nextProgram = 2;
    g.nextKilo = 35;
    g.nextCustomer = 6;
    TunnelNewStart[1] = c.newStart;
    TunnelCycleCount[1] = c.cycles;
    Protocol(c.program, c.kilo, c.customer, c.bits);
    messages.ClearLines();
    Move();
    EXPECT_EQ(LoadingShown(), c.shown);
    // Every case clears the new-start flag, including those that did not set it.
    EXPECT_FALSE(TunnelNewStart[1].load());
    const QStringList lines = Lines();
    if (c.newStart) {
      ASSERT_EQ(lines.size(), 1);
      EXPECT_TRUE(lines[0].endsWith(QStringLiteral("30:System 31 protocol data: Data read from file ! [(4) (30) (6) (9) (10)]")))
          << lines[0].toStdString();
      EXPECT_TRUE(tree_.ReadFile(QStringLiteral("Error/1_Protocol.Txt")).endsWith(";Get Bag Data from file;4;30;6;10\r\n"));
    } else if (c.cycles > 0) {
      ASSERT_EQ(lines.size(), 1);
      EXPECT_TRUE(lines[0].endsWith(QStringLiteral("59:Protocol31 program 0 found:[(0)]"))) << lines[0].toStdString();
    } else {
      EXPECT_TRUE(lines.isEmpty());
      // Only valid fields are saved: with 10 bits, VarFil gets program 3 and kilo and customer 0.
      const int kilo = c.bits >= 17 ? c.kilo : 0;
      const int customer = c.bits >= 31 ? c.customer : 0;
      EXPECT_EQ(ReadVarFilInt(QStringLiteral("Tunnel1"), QStringLiteral("LastProtSort"), -1), c.program);
      EXPECT_EQ(ReadVarFilInt(QStringLiteral("Tunnel1"), QStringLiteral("LastProtKg"), -1), kilo);
      EXPECT_EQ(ReadVarFilInt(QStringLiteral("Tunnel1"), QStringLiteral("LastProtKunde"), -1), customer);
    }
  }
}

// While blocked, a loading row reads no protocol but its move ends the block. A later step with no
// valid bits makes the program send command 17 to card 1.
TEST_F(ModuleStepOnLineTest, BlockedProtocolWaitsForTheLoadingRowAndNoBitsSendTheTablesAgain) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\nRailSystem=3\r\nDataBagStartInput=2\r\n");
  TunnelDataBagStartInput[1] = 2;
  RecordingStepGroup& g = Make(1, 11);
  Protocol(3, 40, 5, 31);
  TunnelBlocking[1] = true;
  Move();
  EXPECT_TRUE(LoadingShown().isEmpty()) << "blocked: no protocol read";
  EXPECT_FALSE(TunnelBlocking[1].load()) << "the loading row's move ends the block";
  EXPECT_EQ(g.dosed.size(), 1);
  Protocol(0, 0, 0, 0);
  // Only requests made after this point count toward the command 17 check.
  const std::size_t before = Sim().Requests().size();
  Move();
  int tables = 0;
  const std::vector<zov::test::SimRequest> requests = Sim().Requests();
  for (std::size_t k = before; k < requests.size(); ++k)
    if (requests[k].command == 17 && requests[k].address == 1) ++tables;
  EXPECT_GE(tables, 1);
}

// An input that drops and comes back while the row doses is a second move signal, reported as
// error 26. The same step without the pulse reports nothing.
TEST_F(ModuleStepOnLineTest, ASecondPulseDuringTheDosingIsError26) {
  for (bool pulse : {false, true}) {
    SCOPED_TRACE(pulse);
    messages.ClearLines();
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\n");
    // Rail system 0 for this step, overriding the 3 SetUp set.
    TunnelRailSystem[1] = 0;
    RecordingStepGroup& g = Make(1, 0);
    TunnelModuleMoves[1][1] = 1;  // the module it waits for has moved
    g.whileDosing = [this, pulse, &g] {
      if (!pulse) return;
      // The move input drops and comes back while the row doses: a new move signal.
      // The card saw input 1 off since its previous reply.
      card->Set(1, [](zov::test::SimMcu12State& s) {
        s.longInputReply = true;
        // Every input but input 1 is reported as having stayed on, so only input 1 shows the off
        // since the last reply.
        s.alwaysOnMask = ~1u;
      });
      // Past the time the last read stands for.
      clock_.Advance(3000);
    };
    Move();
    EXPECT_EQ(g.dosed.size(), 1);
    const QStringList lines = Lines();
    if (!pulse) {
      EXPECT_TRUE(lines.isEmpty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E M3;255;")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("26:SERIOUS ERROR, CYCLETIME/DOSINGTIME:[(1) (1)(1)(1)]")))
        << lines[0].toStdString();
    // Written after the dosing; the clock has not moved since.
    EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/1_05CBWCycleError.txt")),
              "SERIOUS ERROR, CYCLETIME/DOSINGTIME [(1) (1)(1)(1)];" + DateTimeText(clock_.Now()).toLatin1() + "\r\n");
  }
}

// A digital pH row (flow type 5) on input 2 doses while the regulation count is at its limit.
// Above it, the row stops dosing, stays unarmed, and raises error 24 once.
TEST_F(ModuleStepOnLineTest, ADigitalpHRowBeyondItsLimitRaisesError24Once) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\n");
  TunnelRailSystem[1] = 0;
  RecordingStepGroup& g = Make(5, 0, 2);
  TunnelpHMaxRep[1] = 2;
  TunnelpHErrorCount[1] = 2;
  // Inputs(2) is bit 1, input 2, on from the start. No off is needed before the first regulation.
  Inputs(2);
  g.ProcessModule(2, 1);
  EXPECT_EQ(g.dosed.size(), 1) << "at the limit the regulation still runs";
  // 3 is one past the limit of 2.
  TunnelpHErrorCount[1] = 3;
  g.ProcessModule(2, 1);
  // A second pass past the limit must not add a second error line.
  g.ProcessModule(2, 1);
  EXPECT_EQ(g.dosed.size(), 1);
  EXPECT_FALSE(g.rows[0].armed);
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E M3;255;")));
  EXPECT_TRUE(lines[0].endsWith(
      QStringLiteral("24:Max number of pH regulation exceeded:[(3)(Digital pH)(2)(Digital pH)]")))
      << lines[0].toStdString();
  EXPECT_TRUE(TunnelpHAlarmRaised[1].load());
}

// A conveyor move (type 14) whose loading bag has program 0 raises error 41 when ConveyerAlarm and
// TunnelCodeZero are set. The bag still moves in.
TEST_F(ModuleStepOnLineTest, AConveyorBagWithoutProgramIsRaisedAndTheLoadingDataStays) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\nConveyerAlarm=True\r\n");
  TunnelRailSystem[1] = 0;
  TunnelCodeZero[1] = true;
  view.programs[{kFrameLoading, 1}] = 0;
  Make(1, 14);
  Move();
  // Cleared right after the move, because TearDown does not reset it.
  TunnelCodeZero[1] = false;
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E M3;255;"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("41:Program is missing in conveyerbelt:[(1) (1)]")))
      << lines[0].toStdString();
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/1_05ConveyerBelt.Txt")),
            "Program is missing in conveyerbelt. Tunnel-1. InputValue:1;" + DateTimeText(clock_.Now()).toLatin1() +
                "\r\n");
  // The bag goes in all the same, and the loading data read before the move is shown again.
  EXPECT_EQ(view.calls.mid(0, 5), (QStringList{QStringLiteral("read 0 1 1"), QStringLiteral("read 0 1 1"),
                                               QStringLiteral("move 0 1 1 > 1 1 1 1"),
                                               QStringLiteral("forward 0 1 1 1 > 0 1 0"),
                                               QStringLiteral("show 0 1 1 40 0 2")}));
}

// An analog pH row (flow type 4) on input 3 doses only while its channel is active and the raw
// value is above TunnelpHMaxValue. Past the regulation count, it raises error 24 instead.
TEST_F(ModuleStepOnLineTest, AnAnalogpHRowMovesAboveItsLimitAndRaisesError24Once) {
  struct Case {
    const char* name;
    std::uint16_t raw;  // tenths of pH
    bool active;
    int count, limit;
    // 75 is 7.5 pH against a limit of 70 (7.0), so it doses on both passes. 70 is not above the
    // limit and doses on neither.
    int dosed;      // in two passes: a pH row needs no off between two regulations
    QString error;  // the one error line's end, empty: none
  } cases[] = {
      {"above the limit value", 75, true, 2, 2, 2, QString()},
      {"at the limit value", 70, true, 0, 2, 0, QString()},
      {"channel switched off", 75, false, 0, 2, 0, QString()},
      {"beyond the regulation count", 75, true, 3, 2, 0,
       QStringLiteral("24:Max number of pH regulation exceeded:[(3)(pH 7.5)(2)(pH 7.0)]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.ClearLines();
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), QByteArray("[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\n"
                                                                  "[MCU1]\r\nAnalogActive3=") +
                                                           (c.active ? "True" : "False") + "\r\n");
    // The analog cache is cleared before each case, so the new AnalogActive3 setting and raw value
    // are read afresh.
    ClearAnalogCache();
    TunnelRailSystem[1] = 0;
    TunnelpHMaxValue[1] = 70;
    TunnelpHErrorCount[1] = c.count;
    TunnelpHMaxRep[1] = c.limit;
    TunnelpHAlarmRaised[1] = false;
    // The raw value goes into analog input 3, the channel the AnalogActive3 setting switches.
    card->Set(1, [&c](zov::test::SimMcu12State& s) { s.analogInputs[3] = c.raw; });
    RecordingStepGroup& g = Make(4, 0, 3);
    g.ProcessModule(3, 1);
    // The second pass needs no off in between, only time for a fresh card read.
    clock_.Advance(2500);
    g.ProcessModule(3, 1);
    EXPECT_EQ(g.dosed.size(), c.dosed);
    const QStringList lines = Lines();
    if (c.error.isEmpty()) {
      EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
      continue;
    }
    ASSERT_EQ(lines.size(), 1) << "once per tunnel";
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E M3;255;"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(c.error)) << lines[0].toStdString();
    EXPECT_TRUE(TunnelpHAlarmRaised[1].load());
  }
  ClearAnalogCache();
  // Both analog globals are put back here, since TearDown does not reset them.
  TunnelpHMaxValue[1] = 0;
}

// What the protocol's bag data makes of the next bag and which event 30 it writes: with
// the protocol's errors shown, in tenths of a kilo, and above the tunnel's maximum kilo.
TEST_F(ModuleStepOnLineTest, ProtocolBagDataInTenthsAndAboveTheMaximumKilo) {
  // Kilo in tenths is divided by ten, and any kilo above TunnelMaxKilo (100) is shown as 100.
  // Event 30 is written when the errors are shown or the kilo is too high. Incomplete data keeps
  // kilo 35 and reports customer 0.
  struct Case {
    const char* name;
    bool showErrors, tenths;
    int kilo, bits;
    QString shown;
    QString event;  // the one event line's start and end, empty: none
    QString eventEnd;
  } cases[] = {
      {"complete, shown", true, false, 40, 31, QStringLiteral("show 0 1 1 40 3 5"), QStringLiteral("V M3;16711680;"),
       QStringLiteral("30:System 31 protocol data: [(3) (40) (5) (9) (31)]")},
      {"incomplete, shown", true, false, 40, 10, QStringLiteral("show 0 1 1 35 3 6"), QStringLiteral("V M3;255;"),
       QStringLiteral("30:System 31 protocol data: Parameter error ! [(3) (35) (0) (9) (10)]")},
      {"tenths", false, true, 405, 31, QStringLiteral("show 0 1 1 40.5 3 5"), QString(), QString()},
      {"above the maximum", false, false, 150, 31, QStringLiteral("show 0 1 1 100 3 5"), QStringLiteral("V M3;255;"),
       QStringLiteral("30:System 31 protocol data: [(3) (150) (5) (9) (31)]")},
      {"tenths above the maximum", false, true, 1013, 31, QStringLiteral("show 0 1 1 100 3 5"),
       QStringLiteral("V M3;255;"), QStringLiteral("30:System 31 protocol data: [(3) (101) (5) (9) (31)]")},
      // With the errors shown, the complete data's own event is the only one.
      {"above the maximum, shown", true, false, 150, 31, QStringLiteral("show 0 1 1 100 3 5"),
       QStringLiteral("V M3;16711680;"), QStringLiteral("30:System 31 protocol data: [(3) (150) (5) (9) (31)]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\nRailSystem=3\r\n");
    TunnelShowProtocol32Errors[1] = c.showErrors;
    TunnelProt31DesimalPoint[1] = c.tenths;
    RecordingStepGroup& g = Make(1, 11);
    g.nextProgram = 2;
    g.nextKilo = 35;
    g.nextCustomer = 6;
    Protocol(3, c.kilo, 5, c.bits);
    messages.ClearLines();
    Move();
    EXPECT_EQ(LoadingShown(), c.shown);
    const QStringList lines = Lines();
    if (c.event.isEmpty()) {
      EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
      continue;
    }
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(c.event)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(c.eventEnd)) << lines[0].toStdString();
  }
  // These switches are not reset in TearDown, so the test clears them itself.
  TunnelShowProtocol32Errors[1] = false;
  TunnelProt31DesimalPoint[1] = false;
}

// A one-second move pulse that comes and goes between two passes of the loop: the card's
// long reply tells the input watch, and the armed row takes the move; a card that cannot
// tell loses it.
TEST_F(ModuleStepOnLineTest, AOneSecondPulseBetweenTwoPassesIsTakenFromTheCardsLatch) {
  // The card plays input 1 off for the first second of the script, on for the second, then off.
  // Both passes see it off, so only a card that reports what happened between reads lets the armed
  // row take the move.
  for (bool longReply : {true, false}) {
    SCOPED_TRACE(longReply);
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\n");
    TunnelRailSystem[1] = 0;
    TunnelModuleMoves[1][1] = 0;
    RecordingStepGroup& g = Make(1, 1);
    if (g.rows[0].dependsOnOthers && g.rows[0].dependentModule >= 1) TunnelModuleMoves[1][g.rows[0].dependentModule] = 9;
    // The script starts at the first pass's tick: that pass is at 0, the pulse at 1000-2000 ms,
    // and the second pass at 2500 ms.
    const std::int64_t origin = clock_.TickMs() + 2500;
    card->Set(1, [&](zov::test::SimMcu12State& s) {
      s.longInputReply = longReply;
      s.inputs = 0;
      s.scriptOrigin = origin;
      s.inputTimeline = {{0, 0}, {1000, 1}, {2000, 0}};
    });
    clock_.Advance(2500);
    g.ProcessModule(1, 1);  // off: armed
    ASSERT_TRUE(g.rows[0].armed);
    clock_.Advance(2500);
    g.ProcessModule(1, 1);  // off again, but on for a second in between
    EXPECT_EQ(g.dosed.size(), longReply ? 1 : 0);
    // With the long reply the move is taken and the row is disarmed. Without it, the row stays
    // armed for the next move.
    EXPECT_EQ(g.rows[0].armed, !longReply);
    // The script is dropped so the next case starts from plain inputs.
    card->Set(1, [](zov::test::SimMcu12State& s) { s.inputTimeline.clear(); });
  }
}

// Move type 16 holds the protocol's bag data back: the cycle moves after it read none,
// until a loading row (move type 11) has moved.
TEST_F(ModuleStepOnLineTest, MoveType16BlocksTheProtocolUntilALoadingRowMoves) {
  // The protocol data stays set for all four steps. Only TunnelBlocking carries between them,
  // since each step builds a new group.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\n[Tunnel1]\r\nMCUInterface=1\r\nRailSystem=3\r\n");
  TunnelBlocking[1] = false;
  Protocol(3, 40, 5, 31);
  struct Step {
    int moveType;
    bool protocolRead, blockedAfter, bagsMoved;
  } steps[] = {
      {16, true, true, false},
      {12, false, true, true},
      {11, false, false, true},
      {12, true, false, true},
  };
  // 16 reads the protocol and starts the block without moving bags. 12 then moves bags but reads
  // nothing. 11 moves and ends the block, and the next 12 reads again.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.moveType);
    RecordingStepGroup& g = Make(1, s.moveType);
    if (g.rows[0].dependsOnOthers && g.rows[0].dependentModule >= 1) TunnelModuleMoves[1][g.rows[0].dependentModule] = 9;
    Move();
    EXPECT_EQ(!LoadingShown().isEmpty(), s.protocolRead) << view.calls.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TunnelBlocking[1].load(), s.blockedAfter);
    // A step counts as moving bags when it made any move or forward call.
    EXPECT_EQ(view.calls.filter(QStringLiteral("move ")).size() + view.calls.filter(QStringLiteral("forward ")).size() > 0,
              s.bagsMoved);
    EXPECT_EQ(g.dosed.size(), 1);
  }
}

}  // namespace
