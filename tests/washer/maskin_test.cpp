// The washer thread against simulated cards on a pty, on the manual clock: its settings at
// creation, its polling loop with the frame texts, the program data from inputs, the MVC
// buffer, the stop relay, the resend after a master change and the state it saves. The
// batch stands in here and only notes its calls (the batch has tests of its own).
#include "washer/maskin.h"

#include <QFile>
#include <QPointer>

#include <atomic>
#include <memory>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu_frame.h"
#include "mcu/serial_line.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "shell/thread_table.h"
#include "supervision/supervision_state.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/shell/shell_test_frames.h"
#include "tests/support/sim_dmis_controller.h"
#include "tests/support/sim_mv_card.h"
#include "tests/support/waiting.h"
#include "tests/washer/recording_maskin.h"
#include "tests/washer/sleep_hook_clock.h"
#include "washer/washer_keys.h"
#include "washer/washer_services.h"

namespace maskin_test {

using zov::test::Bytes;
using zov::test::kMcuTestPort;
using zov::test::PollUntil;
using zov::test::SimMcu12State;
using zov::test::SimRequest;
using zov::test::SleepHookClock;
using zov::test::SpinUntil;

// The washer frame as the thread sees it: every state shown, in order.
class RecordingFrame : public QuietWasherFrame {
 public:
  // Records every text it is given, repeats included, unlike ShowMachineState below, which records
  // a status only when it changes.
  void SetStatusText(const QString& text) override { statuses << text; }
  // "kilo/classification/group/customer" for the values that are shown.
  void ShowMachineState(int kilo, int classification, int dosingGroup, int customer, int, int,
                        const QString& statusText, const QString&) override {
    // Appends the status only when it differs from the last one recorded, so a state the thread
    // shows on every round appears once in the list.
    if (statuses.isEmpty() || statuses.last() != statusText) statuses << statusText;
    // A value string is recorded only when something is shown: negative kilo, classification or
    // customer and a group of zero or less count as empty. ShowMachineState(-1, -1, 0, -1, …)
    // therefore adds nothing to `values`.
    if (kilo >= 0 || classification >= 0 || dosingGroup > 0 || customer >= 0)
      values << QStringLiteral("%1/%2/%3/%4").arg(kilo).arg(classification).arg(dosingGroup).arg(customer);
  }
  // Hands out fixed operator values (kilo from operatorKilo, classification 4, group 0, customer
  // 2) and counts the reads. The creation test expects them in Batch.kilo, Batch.program and
  // Batch.customer.
  void ReadOperatorValues(int& kilo, int& classification, int& dosingGroup, int& customer) override {
    kilo = operatorKilo;
    classification = 4;
    dosingGroup = 0;
    customer = 2;
    ++operatorReads;
  }

  QStringList statuses;  // each change of the status text
  // Filled only by ShowMachineState, in the "kilo/classification/group/customer" form.
  QStringList values;
  // Read at each ReadOperatorValues call, so a test can change it before the washer reads it.
  int operatorKilo = 55;
  int operatorReads = 0;
};

// The base VarFil for every test. Extractor() appends keys after the closing [Extractor1] header,
// so they land in washer 1's section.
const QByteArray kPlant =
    "[Program]\r\nMCUCom=3\r\nNumberOfWashers=2\r\n"
    "[Extractor1]\r\n";  // WasherType 1 on inputs 1..4 of card 1 by default

// The fixture gives the simulated cards on the pty (sim_), the file tree (tree_) and the manual
// clock (clock_). hooked_ wraps clock_ so that a test can act on each sleep.
class MaskinTest : public zov::test::Mcu12Test {
 protected:
  // Installs the hooked clock first, so every sleep of the washer thread passes onSleep and
  // advances the manual clock. The shared flags are reset so that one test's state does not carry
  // into the next.
  MaskinTest() : Mcu12Test(kPlant), hooked_(clock_) {
    zov::SetClock(&hooked_);
    ResetMcuAnswered();
    NumberOfWashers = 2;
    CustomerInUse = false;
    ResetShared();
    // Only washer 1 has a frame; any other washer gets nullptr.
    CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
      return washer == 1 ? &frame_ : nullptr;
    };
  }
  // The thread is stopped before the hook and the frame target are cleared, because a running
  // washer thread may still call them. Only then is the plain manual clock put back.
  ~MaskinTest() override {
    StopThread();
    hooked_.onSleep = nullptr;
    CurrentScreenTargets().washerFrame = nullptr;
    zov::SetClock(&clock_);
    ResetMcuAnswered();
    ResetShared();
  }
  // The arrays are indexed 0 to kMax inclusive, and each washer's machine group goes back to 1.
  // Each MVC card is reset under its own lock, as the loop tests show other threads reading them.
  static void ResetShared() {
    for (int n = 0; n <= kMaxWashers; ++n) {
      WasherRedosingState[n] = 0;
      WasherResendState[n] = false;
      WasherQueueTime[n] = 0;
      WasherCycles[n] = 0;
      WasherTotalKilo[n] = 0;
      WasherMachineGroup[n] = 1;
    }
    for (int n = 0; n <= kMaxMvcCards; ++n) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
      MvcCards[n] = TMvcCard();
    }
    WasherSettingsChanged = 0;
    EmergencyStopActive = false;
    WasherWaterChUsed = false;
    WasherEnergyChUsed = false;
    WasherTempChUsed = false;
    MachineGroupsInUse = false;
  }

  // Rewrites the whole VarFil each time, so in a looped test each row's keys replace the previous
  // row's.
  void Extractor(const QByteArray& keys) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kPlant + keys);
  }
  // The washer thread made and started; it runs until the test ends it.
  TMaskin& Start(int washer = 1) {
    // The recording subclass notes batch calls instead of running them. The object stays in
    // maskin_ after it stops, so tests can inspect it.
    maskin_ = std::make_unique<zov::test::RecordingMaskin>(washer);
    maskin_->start();
    return *maskin_;
  }
  void StopThread() {
    if (!maskin_) return;
    // Blocks until the thread has ended; a second call on a stopped thread is what each looped row
    // relies on before reset().
    maskin_->StopAndWait();
  }
  // Waits, serving the thread's screen updates, until the frame shows `text`.
  bool Shown(const QString& text) { return SpinUntil([&] { return frame_.statuses.contains(text); }, 60000); }
  // Waits up to 60 s for an exact entry such as "RunDosingBatch 1 5" in the recorded call list.
  bool Called(const QString& call) {
    return SpinUntil([&] { return maskin_->Calls().contains(call); }, 60000);
  }
  // Replaces the whole input word of the card, so Inputs(1, 0) drops every signal.
  void Inputs(int card, std::uint32_t inputs) {
    SetCard(card, [inputs](SimMcu12State& s) { s.inputs = inputs; });
  }
  // Filters the simulator's request log by card address and command, keeping the order in which
  // they were sent.
  std::vector<SimRequest> Frames(int address, int command) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : sim_->Requests())
      if (r.address == address && r.command == command) out.push_back(r);
    return out;
  }
  QString VarFil(const QString& section, const QString& key) {
    return ReadVarFil(section, key, QStringLiteral("<none>"));
  }

  SleepHookClock hooked_;
  zov::test::RecordingThreadServices services_;
  RecordingFrame frame_;
  std::unique_ptr<zov::test::RecordingMaskin> maskin_;
};

// ---- Creation ---------------------------------------------------------------------------

TEST_F(MaskinTest, CreationReadsItsKeysWithTheTableDefaultsAndDoesTheTablesActions) {
  // Malformed values ("soon", "abc", an empty GroupValveMCU, "x") check that the key table's
  // defaults step in.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\n"
                  "[Extractor1]\r\nWasherType=10\r\nMCUInterFaceNr=1\r\nGirbauwCntNr=5\r\nDmisStep=12\r\n"
                  "SignalOnTimer=soon\r\nQueueTime=0,25\r\nRedoseringIBruk=True\r\nRedosing3=1;2;3\r\n"
                  "Redosing36=x\r\nFailSafe=True\r\nStopRelay=6\r\nWaterCh=2\r\nVerIruvValue=abc\r\nGroupValveMCU=\r\n"
                  "[Extractor2]\r\nMCUInterFaceNr=40\r\nMVCLastPrg=3\r\nMVCLastCustomer=4\r\nWasherType=3\r\n"
                  "DmisStep=4\r\nQueueTime=never\r\n"
                  "[MVC2]\r\nLastProgam=71\r\nLastCustomer=70000\r\n");
  // Washer 2's group is set apart from the default 1 before creation; the test then expects
  // MachineGroupsInUse to have become true.
  WasherMachineGroup[2] = 3;
  MachineGroupsInUse = false;
  WasherWaterChUsed = false;

  // Constructed but never started: reading the keys, clearing records and talking to card 1 all
  // happen in the constructor.
  TMaskin first(1);
  EXPECT_EQ(first.Tag, QStringLiteral("Extractor1"));
  EXPECT_EQ(first.Port, kMcuTestPort);
  // No number: the table's default.
  EXPECT_EQ(first.Settings().signalOnTimer, 0);
  // "abc" is no number, so the table default 15 is used, the same value the key-table test checks.
  EXPECT_EQ(first.VerIruvValue, 15);
  EXPECT_EQ(first.Settings().groupValveMcu, 17);
  // The file says DmisStep=12, and the washer is expected to hold 9.
  EXPECT_EQ(WasherDmisStep[1], 9);
  // The comma decimal "0,25" is read as 0.25.
  EXPECT_DOUBLE_EQ(WasherQueueTime[1], 0.25);
  EXPECT_TRUE(WasherFailSafe[1]);
  // WaterCh=2 alone is enough to set the shared water-channel flag.
  EXPECT_TRUE(WasherWaterChUsed);
  EXPECT_TRUE(MachineGroupsInUse);
  // The redosing records are cleared; the key stays.
  const QByteArray varfil = tree_.ReadFile(QStringLiteral("Data/VarFil.ini"));
  EXPECT_TRUE(varfil.contains("Redosing3=\r\n"));
  EXPECT_TRUE(varfil.contains("Redosing36=\r\n"));
  // WasherType 10: its counter started (channel + 4), group 16; the fail-safe relay released.
  const auto starts = Frames(1, 12);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(static_cast<int>(starts[0].data[0]), 9);
  // 16 equals MaxDosingGroup(10) in the type table below.
  EXPECT_EQ(first.Batch.dosingGroup, 16);
  // Relays are numbered from 1: StopRelay=6 is output bit 5, just as StopRelay=5 is mask 0x10 in
  // the stop relay tests.
  EXPECT_TRUE(Card(1).outputs & (1u << 5));  // inverted: released is on
  // The frame's operator values, read twice.
  EXPECT_EQ(frame_.operatorReads, 2);
  // 55 is the frame's default operatorKilo.
  EXPECT_EQ(first.Batch.kilo, 55);
  EXPECT_EQ(first.Batch.program, 4);
  EXPECT_EQ(first.Batch.customer, 2);

  // Washer 2 has both MVCLastPrg in its own section and LastProgam in [MVC2]. The expected 71
  // shows that the [MVC2] value is the one kept.
  TMaskin second(2);
  EXPECT_EQ(WasherDmisStep[2], 4);
  // "never" is no number, so the queue time falls back to 0.
  EXPECT_DOUBLE_EQ(WasherQueueTime[2], 0.0);
  EXPECT_EQ(second.MvcLastProgram, 71);
  // The stored customer keeps only its low 16 bits: 70000 & 0xFFFF = 4464.
  EXPECT_EQ(second.MvcLastCustomer, 70000 & 0xFFFF);
  // Extractor2 has no interval keys, so both intervals are their defaults.
  EXPECT_EQ(second.DmisDetailIntervalSeconds, 45);
  EXPECT_EQ(second.TempLogIntervalSeconds, 15);
}

TEST_F(MaskinTest, KeyTableGivesTheDefaultsTheSettingsWindowsShow) {
  // Lookups ignore case ("groupvalvemcu"). The section argument picks the [Program] or [MVC]
  // table; without it, a [Program] key such as MCUCom gives an empty string.
  EXPECT_EQ(WasherKeyDefault(QStringLiteral("VerIruvValue")), QStringLiteral("15"));
  EXPECT_EQ(WasherKeyDefaultInt(QStringLiteral("groupvalvemcu")), 17);
  EXPECT_TRUE(WasherKeyDefaultBool(QStringLiteral("Enabled")));
  EXPECT_FALSE(WasherKeyDefaultBool(QStringLiteral("FailSafe")));
  EXPECT_EQ(WasherKeyDefaultInt(QStringLiteral("MCUCom"), WasherKeySection::Program), 1);
  EXPECT_EQ(WasherKeyDefaultInt(QStringLiteral("LastProgam"), WasherKeySection::Mvc), 0);
  EXPECT_EQ(WasherKeyDefault(QStringLiteral("MCUCom")), QString());  // not a washer's own key
  // Every key in the table must have a non-empty default in its own section.
  for (const WasherKey& key : WasherKeys())
    EXPECT_FALSE(WasherKeyDefault(QLatin1String(key.key), key.section).isEmpty()) << key.key;
}

TEST_F(MaskinTest, SignalWidthAndDosingLimitFollowTheWasherType) {
  const struct {
    int type, width, limit;
  } rows[] = {{1, 4, 15}, {2, 2, 2}, {3, 0, 16}, {4, 5, 16}, {5, 4, 15}, {7, 5, 17},
              {8, 3, 2},  {10, 5, 16}, {11, 5, 15}, {15, 5, 15}};
  // Each row checks both functions for one WasherType; the type is streamed so that a failure
  // names the row.
  for (const auto& row : rows) {
    EXPECT_EQ(TMaskin::SignalWidth(row.type), row.width) << row.type;
    EXPECT_EQ(TMaskin::MaxDosingGroup(row.type), row.limit) << row.type;
  }
}

// ---- The loop on the card ---------------------------------------------------------------

TEST_F(MaskinTest, DisabledWasherEndsAfterFiveSecondsWithoutTouchingTheCard) {
  Extractor("Enabled=False\r\n");
  // Measured on the installed manual clock, so the 5000 ms come from the thread's hooked sleeps,
  // not from wall time.
  const std::int64_t started = zov::TickMs();
  TMaskin& maskin = Start();
  ASSERT_TRUE(SpinUntil([&] { return maskin.isFinished(); }));
  EXPECT_GE(zov::TickMs() - started, 5000);
  EXPECT_TRUE(sim_->Requests().empty());
  // The thread flags itself as ending by itself; the plant test relies on disabled washers
  // finishing without being stopped.
  EXPECT_TRUE(maskin.property(kThreadEndsOnItsOwn).toBool());
}

TEST_F(MaskinTest, SignalGoneWithinSignalOnTimerIsNotDecoded) {
  // Row 1: the signal stands through the 3 s and is decoded; row 2: it drops meanwhile.
  for (bool drops : {false, true}) {
    SCOPED_TRACE(drops);
    Extractor("SignalOnTimer=3\r\n");
    // Input word 5 on card 1 is the signal under test.
    Inputs(1, 5);
    // Atomics, because onSleep runs in the washer thread while the test thread sets `running`.
    std::atomic<bool> dropped{false};
    std::atomic<TMaskin*> running{nullptr};
    hooked_.onSleep = [&] {
      // The first sleep of the thread after it read the signal is the "SignalOnTimer" one.
      TMaskin* thread = running;
      // Acts once, only in the washer thread (other threads sleep on the same clock), and only
      // after the thread has read signal 5.
      if (drops && !dropped && thread && QThread::currentThread() == thread && thread->SignalWord == 5) {
        Inputs(1, 0);
        dropped = true;
      }
    };
    // Set after start(), so sleeps before that see nullptr and do nothing.
    running = &Start();
    if (drops) {
      ASSERT_TRUE(SpinUntil([&] { return dropped.load(); }));
      // The status falls back to Waiting after "I/O Signal (5)" has been shown, and no dosing
      // follows.
      ASSERT_TRUE(Shown(QStringLiteral("Waiting")));
      EXPECT_TRUE(frame_.statuses.contains(QStringLiteral("I/O Signal (5)")));
      StopThread();
      EXPECT_EQ(maskin_->Calls().filter(QStringLiteral("RunDosingBatch")), QStringList());
      EXPECT_EQ(maskin_->Batch.dosingGroup, 0);
    } else {
      // Decoded as the program's first step: a value below 15 starts a dosing of its group.
      ASSERT_TRUE(Called(QStringLiteral("RunDosingBatch 1 5")));
      StopThread();
      EXPECT_EQ(maskin_->LastSignal, 5);
    }
    // Clears the per-row state so the second row starts from a fresh thread and an empty status
    // list.
    hooked_.onSleep = nullptr;
    maskin_.reset();
    frame_.statuses.clear();
  }
}

TEST_F(MaskinTest, DroppedSignalCountsDelayOffOnTheFrame) {
  // A 2 s SignalOffTimer gives two counted "Delay off" steps.
  Extractor("SignalOffTimer=2\r\n");
  Inputs(1, 15);  // program end of WasherType 1: no dosing, the signals are waited off
  Start();
  ASSERT_TRUE(Shown(QStringLiteral("Signals still on (15)")));
  Inputs(1, 0);
  ASSERT_TRUE(Shown(QStringLiteral("Delay off (2) (2)")));
  // The count runs 1 then 2 out of 2, right after a Waiting status.
  const qsizetype first = frame_.statuses.indexOf(QStringLiteral("Delay off (1) (2)"));
  ASSERT_GE(first, 0);
  EXPECT_EQ(frame_.statuses.mid(first - 1, 3),
            (QStringList{"Waiting", "Delay off (1) (2)", "Delay off (2) (2)"}));
  // After the delay the thread shows Waiting again.
  ASSERT_TRUE(SpinUntil([&] { return frame_.statuses.lastIndexOf(QStringLiteral("Waiting")) > first; }));
}

TEST_F(MaskinTest, WithoutContactNothingIsReadUntilAnotherExchangeSucceeds) {
  // Card 1 is marked as not having answered.
  McuAnswered[1] = false;
  Inputs(1, 3);
  std::atomic<int> sleeps{0};
  // Counts every sleep on the hooked clock, from any thread.
  hooked_.onSleep = [&] { ++sleeps; };
  Start();
  // 30 rounds of one second each: contact is asked, nothing sent.
  ASSERT_TRUE(PollUntil([&] { return sleeps >= 600; }));
  EXPECT_TRUE(Frames(1, 11).empty());
  EXPECT_TRUE(sim_->Requests().empty());
  // The supervision thread's exchange with the card succeeds.
  std::uint32_t outputs = 0;
  bool ok = false;
  ::LesUtganger(QStringLiteral("Trobbel"), kMcuTestPort, 1, outputs, ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(SpinUntil([&] { return !Frames(1, 11).empty(); }));
  ASSERT_TRUE(Shown(QStringLiteral("I/O Signal (3)")));
}

struct ProgramDataCase {
  const char* name;
  bool bcd;
  std::uint32_t word;
  const char* shown;  // kilo/program/signal/customer
};

TEST_F(MaskinTest, ProgramDataFromInputsBinaryAndBcd) {
  // The rows encode program, kilo and customer in one 24-bit word. Binary puts program at bit 0,
  // kilo at bit 7 (×128) and customer at bit 16 (×65536). BCD puts them at bits 0, 9 and 18, as
  // hex digits: 0x45, 0x120 and 0x17 read as 45, 120 and 17. The third shown value, 2, is the
  // signal on card 1.
  const ProgramDataCase rows[] = {
      {"Binary", false, 3 + 60 * 128 + 12 * 65536, "60/3/2/12"},
      {"Bcd", true, 0x45u | (0x120u << 9) | (0x17u << 18), "120/45/2/17"},
  };
  // Both the global and the key enable customers; the 12 or 17 is then shown.
  CustomerInUse = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Extractor(QByteArray("PrgDataMCUCh=17\r\nCustomerInUse=True\r\nWashersDataInBCD=") + (row.bcd ? "True" : "False") +
              "\r\n");
    SetCard(17, [&](SimMcu12State& s) {
      // Three input bytes make card 17 answer with a 24-bit word.
      s.inputBytes = 3;
      s.inputs = row.word;
    });
    Inputs(1, 2);
    Start();
    ASSERT_TRUE(SpinUntil([&] { return frame_.values.contains(QString::fromLatin1(row.shown)); }, 20000))
        << frame_.values.join(QLatin1Char(' ')).toStdString();
    StopThread();
    maskin_.reset();
    frame_.values.clear();
  }
}

// The word holds only kilo 60 (bit 7 onward), with program 0.
TEST_F(MaskinTest, ProgramZeroFromInputsShowsNothing) {
  Extractor("PrgDataMCUCh=17\r\n");
  SetCard(17, [](SimMcu12State& s) {
    s.inputBytes = 3;
    s.inputs = 60 * 128;
  });
  Start();
  // Three input reads of card 17 prove the data was polled repeatedly, not just missed.
  ASSERT_TRUE(SpinUntil([&] { return Frames(17, 11).size() >= 3; }));
  StopThread();
  EXPECT_TRUE(frame_.values.isEmpty());
}

struct MvcSignalCase {
  const char* name;
  int interfaceNumber;
  int position;
  const char* shown;
};

TEST_F(MaskinTest, MvcBufferGivesTheSignal) {
  // Card 40 and above: the buffer word's low 5 bits; 32..39: the bits at the position.
  const MvcSignalCase rows[] = {{"Card40", 40, 1, "I/O Signal (22)"}, {"Interface33", 33, 2, "I/O Signal (11)"}};
  // Marks card 40 as answering, so the washer treats the MVC interface as reachable.
  McuAnswered[40] = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Extractor(QByteArray("MCUInterFaceNr=") + QByteArray::number(row.interfaceNumber) + "\r\nMCUInterFacePosNr=" +
              QByteArray::number(row.position) + "\r\n");
    {
      std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
      MvcCards[1].terminalInputs = 0xF6;  // low 5 bits 10110
      MvcCards[1].contact = 1;
    }
    Start();
    ASSERT_TRUE(Shown(QString::fromLatin1(row.shown)));
    StopThread();
    EXPECT_TRUE(Frames(1, 11).empty());  // no card is asked for inputs
    maskin_.reset();
    frame_.statuses.clear();
  }
}

// EndCycle should only flag the production change and count the cycle. The kilo and terminal
// inputs polled after LoadMvcBuffer must survive.
TEST_F(MaskinTest, CountedCycleMarksTheMvcBufferWithoutOverwritingANewerPoll) {
  Extractor("MCUInterFaceNr=40\r\n");
  {
    std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
    MvcCards[1].kilo = 30;
  }
  TMaskin maskin(1);
  // Takes the card's values at kilo 30 into the washer.
  maskin.LoadMvcBuffer();
  {
    // The card polling brings newer values meanwhile.
    std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
    MvcCards[1].kilo = 45;
    MvcCards[1].terminalInputs = 9;
  }
  maskin.Batch.waitingForReset = 3;  // a program runs
  maskin.Batch.kilo = 20;
  // With a program running, the cycle is counted: WasherCycles goes from 0 to 1.
  maskin.EndCycle();
  EXPECT_EQ(WasherCycles[1], 1);
  std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
  EXPECT_EQ(MvcCards[1].productionChanged, 1);
  EXPECT_EQ(MvcCards[1].kilo, 45);
  EXPECT_EQ(MvcCards[1].terminalInputs, 9);
}

TEST_F(MaskinTest, RedosingHoldReadsZeroAndShowsTheProcedure) {
  Extractor("SignalOnTimer=0\r\n");
  {
    TMaskin idle(1);
    idle.SignalWord = 5;
    EXPECT_EQ(idle.CurrentSignal(), 5);
    WasherRedosingState[1] = 1;
    // While redosing is held, the signal reads 0 even though the word is 5.
    EXPECT_EQ(idle.CurrentSignal(), 0);
  }
  Inputs(1, 5);
  Start();
  ASSERT_TRUE(Shown(QStringLiteral("Redosing procedure")));
  ASSERT_TRUE(SpinUntil([&] { return Frames(1, 11).size() >= 3; }));
  StopThread();
  EXPECT_FALSE(frame_.statuses.contains(QStringLiteral("I/O Signal (5)")));
  // No batch call at all is made during the hold.
  EXPECT_TRUE(maskin_->Calls().isEmpty());
}

TEST_F(MaskinTest, ResendShowsTheStoredBatchAgainAndClearsTheFlag) {
  // TotalKilo uses a comma decimal and WaterUsage a dot decimal; both are expected to parse.
  Extractor("ProgNr=7\r\nKilo=45\r\nCustomerNu=3\r\nDosingGroup=2\r\nCycles=9\r\nTotalKilo=410,5\r\n"
            "DosingProgram=4\r\nWaterUsage=12.5\r\nQuaskelStep=6\r\n");
  WasherResendState[1] = true;
  Start();
  // The thread clears the resend flag itself once it has resent.
  ASSERT_TRUE(SpinUntil([&] { return !WasherResendState[1]; }));
  // Kilo 45, program 7, group 2 and customer 3 from the stored keys.
  ASSERT_TRUE(SpinUntil([&] { return frame_.values.contains(QStringLiteral("45/7/2/3")); }));
  StopThread();
  EXPECT_EQ(WasherCycles[1], 9);
  EXPECT_DOUBLE_EQ(WasherTotalKilo[1], 410.5);
  EXPECT_EQ(maskin_->Batch.dosingProgram, 4);
  EXPECT_DOUBLE_EQ(maskin_->Batch.waterTotal, 12.5);
  EXPECT_EQ(maskin_->TempLogStep, 6);
}

TEST_F(MaskinTest, SettingsChangeOfThisWasherIsReloadedOnce) {
  Extractor("DmisKiloLog=True\r\nQuaskelLoggTimer=45\r\nPort31MachineAlarm=True\r\n");
  TMaskin maskin(1);
  // At creation the interval is 15, although the file already says QuaskelLoggTimer=45.
  EXPECT_EQ(maskin.TempLogIntervalSeconds, 15);
  // 2 names washer 2, so washer 1 must ignore it.
  WasherSettingsChanged = 2;  // another washer's
  Start();
  ASSERT_TRUE(SpinUntil([&] { return Frames(1, 11).size() >= 2; }));
  EXPECT_EQ(WasherSettingsChanged, 2);
  WasherSettingsChanged = 1;
  // The thread sets the flag back to 0 after reloading, so the reload happens once.
  ASSERT_TRUE(SpinUntil([&] { return WasherSettingsChanged == 0; }));
  StopThread();
  EXPECT_EQ(maskin_->TempLogIntervalSeconds, 45);
  EXPECT_TRUE(maskin_->Settings().port31MachineAlarm);
  EXPECT_TRUE(WasherDmisKiloLog[1]);
}

TEST_F(MaskinTest, EmergencyStopIsShownUntilItIsOver) {
  TMaskin maskin(1);
  EmergencyStopActive = true;
  int sleeps = 0;
  // Runs in the test thread, since WaitEmergencyStop is called directly; the 40th sleep ends the
  // stop.
  hooked_.onSleep = [&] {
    if (++sleeps == 40) EmergencyStopActive = false;
  };
  maskin.WaitEmergencyStop();
  // The status list holds a single entry, so the text is recorded once rather than once per sleep.
  EXPECT_EQ(frame_.statuses, QStringList{QStringLiteral("Emergency button activated")});
  EXPECT_GE(sleeps, 40);
}

// ---- Stop relay -------------------------------------------------------------------------

struct StopRelayCase {
  const char* name;
  bool failSafe;
  bool on;
  // The expected state of output bit 0x10 after the call.
  bool outputOn;
};

TEST_F(MaskinTest, StopRelaySwitchesTheInterfaceCardsOutput) {
  // FailSafe inverts the relay: a hold clears the output and a release sets it.
  const StopRelayCase rows[] = {{"Hold", false, true, true},
                                {"Release", false, false, false},
                                {"FailSafeHold", true, true, false},
                                {"FailSafeRelease", true, false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Extractor(QByteArray("StopRelay=5\r\nFailSafe=") + (row.failSafe ? "True" : "False") + "\r\n");
    TMaskin maskin(1);
    // The output starts opposite to the expected state, so each row sees a real change.
    SetCard(1, [&](SimMcu12State& s) { s.outputs = row.outputOn ? 0 : 0x10; });
    bool ok = false;
    maskin.SetStopRelay(1, ok, row.on, 3, 5, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ((Card(1).outputs & 0x10) != 0, row.outputOn);
  }
  // No relay log is written when every first try succeeds.
  EXPECT_FALSE(QFile::exists(ErrorDir + QStringLiteral("StoppRele.Txt")));
}

TEST_F(MaskinTest, StopRelayThatTakesThreeTriesIsLoggedUnderKoeLogging) {
  // On the MVC card: an MCU card that missed a reply takes no output command until
  // another command to it succeeded. The line sends each command a second time when the
  // first gets no answer, so two failed tries are four silent frames.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMCUCom=3\r\nKoeLogging=True\r\n"
                                                     "[Extractor1]\r\nMCUInterFaceNr=40\r\nStopRelay=2\r\n");
  // Answers as an MVC card on the simulated line.
  zov::test::SimMvCard mv(*sim_);
  TMaskin maskin(1);
  // Shortens the wait for each silent frame.
  const zov::test::ShortByteTimeOut shortBytes;
  for (int frame = 0; frame < 4; ++frame) sim_->QueueFault(zov::test::SimFaultKind::Silence);
  bool ok = false;
  maskin.SetStopRelay(40, ok, true, 3, 2, 1);
  EXPECT_TRUE(ok);
  // Five command-121 frames: four silent ones and the answered one. The log line counts 3 tries.
  EXPECT_EQ(Frames(40, 121).size(), 5u);
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/StoppRele.Txt")),
            "Time;Maskin;MCUCh,Rele;Stilling;AntFeil\r\n31.01.2024 10:15:02;StoppRele resat;1;40;2;True;3\r\n");
}

TEST_F(MaskinTest, StopRelayOnAnMvcCardUsesItsTimedOutputAndCountsTheHeldTime) {
  Extractor("MCUInterFaceNr=40\r\nStopRelay=2\r\n");
  zov::test::SimMvCard mv(*sim_);
  TMaskin maskin(1);
  // The queue time before the hold.
  WasherQueueTime[1] = 0.5;
  bool ok = false;
  maskin.SetStopRelay(40, ok, true, 3, 2, 1);
  EXPECT_TRUE(ok);
  // Holding for 6 hours adds 0.25 to the queue time, a quarter of 24 hours: 0.5 + 0.25 = 0.75.
  clock_.Advance(6 * 3600 * 1000);
  maskin.SetStopRelay(40, ok, false, 4, 2, 1);
  const auto timed = Frames(40, 121);
  ASSERT_EQ(timed.size(), 2u);
  // The hold and the release each send one timed frame for output 2.
  EXPECT_EQ(timed[0].data, Bytes({2, 0xFF, 0xFF}));
  EXPECT_EQ(timed[1].data, Bytes({2, 0, 0}));
  EXPECT_NEAR(WasherQueueTime[1], 0.75, 1e-6);
}

TEST_F(MaskinTest, SerialWasherWithDmisStopIsHeldThroughItsController) {
  // A second pty on port 4 carries the simulated DMIS controllers.
  zov::test::PtyPair controllerLine;
  controllerLine.AssignToPort(4);
  bool opened = false;
  OpenComPort(4, opened);
  ASSERT_TRUE(opened);
  // Routes DMIS traffic to port 4; it is reset to 0 after the block.
  DmisComPort = 4;
  {
    zov::test::SimDmisController controllers(controllerLine);
    // WasherType 3 has signal width 0 in the type table; with DmisStop the stop goes to controller
    // 7.
    Extractor("WasherType=3\r\nDmisStop=True\r\nDMisMachineNumber=7\r\nStopRelay=5\r\n");
    TMaskin maskin(1);
    bool ok = false;
    maskin.SetStopRelay(1, ok, true, 3, 5, 1);
    EXPECT_TRUE(ok);
    maskin.SetStopRelay(1, ok, false, 4, 5, 1);
    const auto requests = controllers.Requests();
    // One request for the hold (command 85) and one for the release (command 90), both addressed
    // to machine number 7.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].address, 7);
    EXPECT_EQ(requests[0].command, 85);
    EXPECT_EQ(requests[1].command, 90);
    EXPECT_TRUE(Frames(1, 3).empty());  // no relay output
  }
  DmisComPort = 0;
  CloseComPort(4);
}

// ---- Save -------------------------------------------------------------------------------

TEST_F(MaskinTest, SaveStateWritesItsKeysAsSpelled) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\n"
                  "[Extractor1]\r\nWasherType=3\r\nMCUInterFaceNr=40\r\nDMisDorOpen=True\r\nDmisStep=4\r\n"
                  "EnergyCh=1\r\nTempSekunder=600\r\nCheckTempLimit=82\r\n"
                  "[MVC1]\r\nLastProgam=77\r\nLastCustomer=5\r\n");
  {
    std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
    // An active card, so that CardActive=True is expected in [MVC1].
    MvcCards[1].cardActive = true;
  }
  TMaskin maskin(1);
  WasherCycles[1] = 12;
  WasherTotalKilo[1] = 640.5;
  // Written with six significant digits: 0.1234567 becomes "0.123457".
  WasherQueueTime[1] = 0.1234567;
  maskin.Batch.tempLoggingStep = 3;
  maskin.Batch.customer = 12;
  maskin.Batch.waitingForReset = 2;
  maskin.Batch.lastDosingGroup = 5;
  maskin.Batch.energyTotal = 33.25;
  maskin.TempLogStep = 4;
  maskin.SaveState();

  const QString x = QStringLiteral("Extractor1");
  const std::pair<const char*, const char*> keys[] = {
      {"Cycles", "12"},         {"TotalKilo", "640.5"},       {"WaitingForReset", "2"}, {"MultiStepValue", "0"},
      {"WashStepValue", "0"},   {"VerIruvValue", "15"},       {"EnergyUsage", "33.25"}, {"DMisDorOpen", "True"},
      {"DmisStep", "4"},        {"QueueTime", "0.123457"},    {"LastDosingGroup", "5"}, {"pHLoggingStep", "0"},
      {"TempLoggingStep", "0"}, {"CheckTempLimit", "82"},     {"TempSekunder", "600"},  {"QuaskelStep", "4"}};
  // Each key is checked as spelled, with its value in dot-decimal form.
  for (const auto& [key, value] : keys) EXPECT_EQ(VarFil(x, QLatin1String(key)), QLatin1String(value)) << key;
  // The water usage is not written by SaveState.
  EXPECT_EQ(VarFil(x, QStringLiteral("WaterUsage")), QStringLiteral("<none>"));
  // The batch customer is saved under [Customerdata] as Kunder.
  EXPECT_EQ(VarFil(QStringLiteral("Customerdata"), QStringLiteral("Kunder")), QStringLiteral("12"));
  // The MVC section keeps the file's 77 and 5.
  EXPECT_EQ(VarFil(QStringLiteral("MVC1"), QStringLiteral("LastProgam")), QStringLiteral("77"));
  EXPECT_EQ(VarFil(QStringLiteral("MVC1"), QStringLiteral("LastCustomer")), QStringLiteral("5"));
  EXPECT_EQ(VarFil(QStringLiteral("MVC1"), QStringLiteral("CardActive")), QStringLiteral("True"));
}

TEST_F(MaskinTest, FailSafeWasherOnAnMvcCardIsReleasedOnTheCardWhenSaved) {
  Extractor("MCUInterFaceNr=40\r\nStopRelay=2\r\nFailSafe=True\r\n");
  zov::test::SimMvCard mv(*sim_);
  {
    std::lock_guard<std::mutex> guard(MvcCardLocks[1]);
    // Outputs 1 and 3 are on before saving.
    MvcCards[1].relayStatus = 0x05;  // outputs 1 and 3 on
  }
  TMaskin maskin(1);
  // Drops the creation frames, so that only those sent by SaveState are counted.
  sim_->ClearRequests();
  maskin.SaveState();
  const auto timed = Frames(40, 121);
  // Three timed frames: two for output 2, then one for output 3.
  ASSERT_EQ(timed.size(), 3u);
  EXPECT_EQ(timed[0].data, Bytes({2, 0, 0}));  // the hold at the end, inverted
  EXPECT_EQ(timed[1].data, Bytes({2, 0, 0}));
  EXPECT_EQ(timed[2].data, Bytes({3, 0, 0}));
}

TEST_F(MaskinTest, DoNotSaveFilesLeavesTheSettingsAlone) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\nDoNotSaveFiles=True\r\n[Extractor1]\r\nWasherType=1\r\n");
  TMaskin maskin(1);
  WasherCycles[1] = 12;
  const QByteArray before = tree_.ReadFile(QStringLiteral("Data/VarFil.ini"));
  maskin.SaveState();
  // Byte-for-byte unchanged, even though the cycle count changed.
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/VarFil.ini")), before);
}

// ---- The plant ----------------------------------------------------------------------------

class ClosingOwner : public ThreadTableOwner {
 public:
  QString Caption() const override { return QString(); }
  void SetCaption(const QString&) override {}
  void SetBusyCursor(bool) override {}
  void CloseWindow() override { ++closes; }
  void RecreateTunnelView() override {}
  void ApplyTunnelViewRights() override {}
  void ReinitWasherFrame(int) override {}
  void SaveThreadState(QThread* thread) override {
    // Saves state only for TMCU threads, but counts every call.
    if (auto* t = dynamic_cast<TMCU*>(thread)) t->SaveState();
    ++saved;
  }
  int closes = 0;
  int saved = 0;
};

TEST_F(MaskinTest, PlantOfTwoDisabledWashersStaysOpen) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nMCUCom=3\r\n[Extractor1]\r\nEnabled=False\r\n[Extractor2]\r\nEnabled=False\r\n");
  // Only the washer services are registered, so the table starts washer threads alone.
  ClearNeighbourServices();
  RegisterWasherServices();
  // No machine-group units, terminal port or tunnels, so no other thread kinds start.
  UseMachineGroupUnits = false;
  TermComPort = 0;
  NumberOfTunnels = 0;
  ClosingOwner owner;
  {
    TThreadTable table(owner);
    table.StartPlantThreads(0, false);
    ASSERT_EQ(table.SlotCount(), 2);
    EXPECT_EQ(table.LiveThreadCount(), 2);
    // Each disabled washer ends after its 5 s and the owner saves it; two saves mean both have
    // ended.
    ASSERT_TRUE(SpinUntil([&] { return owner.saved == 2; }));
    EXPECT_EQ(table.LiveThreadCount(), 0);
    // The window stays open although every thread has ended by itself.
    EXPECT_EQ(owner.closes, 0);
    // The close goes on at once: nothing runs.
    EXPECT_FALSE(table.StopAllThreads());
    // Waits for the thread objects to be gone before the table is destroyed.
    SpinUntil([&] { return table.RunningThreadObjects() == 0; });
  }
  ClearNeighbourServices();
  // Neither washer sent anything on the line.
  EXPECT_TRUE(sim_->Requests().empty());
}

}  // namespace maskin_test
