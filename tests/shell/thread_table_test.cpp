// The worker-thread table against stand-in threads: the slots each plant gets and the
// classes they are created with, the end of the last thread, the restart of one machine's
// threads (also when an old thread will not end), the close and the dosing-queue check.
#include "shell/thread_table.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/outbox_queue.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/temp_tree.h"

using zov::test::StandInThread;
using zov::test::TempTree;
using zov::test::ThreadLog;

namespace {

// Records each call the table makes on its window: every caption in order, counts of closes,
// tunnel view rebuilds and rights applications, and the washer frames reinitialised in order.
class RecordingOwner : public ThreadTableOwner {
 public:
  QString Caption() const override { return caption; }
  // Keeps the current caption for Caption() and also appends it to the history, so a test can see
  // captions like "Stop" and "Waiting" that were later replaced.
  void SetCaption(const QString& text) override {
    caption = text;
    captions.push_back(text);
  }
  void SetBusyCursor(bool) override {}
  void CloseWindow() override { ++closes; }
  void RecreateTunnelView() override { ++tunnelViews; }
  void ApplyTunnelViewRights() override { ++rights; }
  void ReinitWasherFrame(int washer) override { reinitWashers.push_back(washer); }
  // Only a thread that is a TMCU has its state saved; for any other thread, such as a plain
  // QThread given as the FTP thread, the cast yields null and nothing happens.
  void SaveThreadState(QThread* thread) override {
    if (auto* t = dynamic_cast<TMCU*>(thread)) t->SaveState();
  }

  // The starting caption; a finished restart is expected to leave it as "Plant" again.
  QString caption = QStringLiteral("Plant");
  std::vector<QString> captions;
  int closes = 0;
  int tunnelViews = 0;
  int rights = 0;
  std::vector<int> reinitWashers;
};

// Each test gets a temporary tree with the standard directories and a VarFil.ini holding only an
// empty [Program] section, plant counts reset to zero, and factories that build logged threads and
// track them by tag.
class ThreadTableTest : public ::testing::Test {
 protected:
  ThreadTableTest() {
    tree.UseStandardDirectories();
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\n");
    // The plant counts and flags below are globals, so they are reset here to keep one test's
    // setup out of the next.
    ClearNeighbourServices();
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    NumberOfTerminals = 0;
    TermComPort = 0;
    UseMachineGroupUnits = false;
    // Each factory logs its thread under a tag built from its name and arguments, so log.Tags()
    // gives the creation order; CreateMaskinGr(1, 5, false), for example, is logged as
    // "MaskinGr1/5/next".
    WasherDosing().CreateMaskin = [this](int n) { return Track(log.Make(QStringLiteral("Maskin%1").arg(n))); };
    WasherDosing().CreateMaskinNy = [this](int n) { return Track(log.Make(QStringLiteral("MaskinNy%1").arg(n))); };
    WasherDosing().CreateMaskinGr = [this](int n, int g, bool first) {
      return Track(log.Make(QStringLiteral("MaskinGr%1/%2/%3").arg(n).arg(g).arg(first ? "first" : "next")));
    };
    TunnelDosing().CreateTunnel = [this](int n) { return Track(log.Make(QStringLiteral("Tunnel%1").arg(n))); };
    TunnelDosing().CreateTunnelGr = [this](int n, int g) {
      return Track(log.Make(QStringLiteral("TunnelGr%1/%2").arg(n).arg(g)));
    };
  }
  // Stops every thread, lets go of the StandInThreads that hold on until released, and waits up to
  // 5 s for no thread object to run before the table is destroyed; a tracked thread already freed
  // has a null QPointer, and the cast skips it.
  ~ThreadTableTest() override {
    if (table) {
      table->StopAllThreads();
      for (const auto& [tag, thread] : threads)
        if (auto* t = dynamic_cast<StandInThread*>(thread.data())) t->Release();
      EXPECT_TRUE(QTest::qWaitFor([this] { return table->RunningThreadObjects() == 0; }, 5000));
      table.reset();
    }
    ClearNeighbourServices();
    // Uninstalls whatever clock a test or StubbornWashers set.
    zov::SetClock(nullptr);
  }

  // Keyed by tag, so a later thread with the same tag replaces the entry; the QPointer becomes
  // null once the table deletes the thread object.
  QThread* Track(StandInThread* thread) {
    threads[thread->Tag] = thread;
    return thread;
  }
  // The table holds the owner by reference; members are destroyed in reverse order of declaration,
  // so the table goes before the owner.
  void MakeTable() { table = std::make_unique<TThreadTable>(owner); }
  // Washers whose threads end only when the test lets them go; a restart's wait runs on
  // the manual clock.
  void StubbornWashers(int count) {
    // The restart's wait then advances this clock rather than real time, so a thread that will not
    // end costs the test no real waiting.
    zov::SetClock(&manualClock);
    NumberOfWashers = count;
    WasherDosing().CreateMaskin = [this](int n) { return Track(log.Make(QStringLiteral("Maskin%1").arg(n), true)); };
  }
  // qWaitFor keeps the Qt event loop running while it polls for up to 5000 ms, so thread-end
  // notifications delivered through the loop reach the table; it returns false on timeout.
  bool WaitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

  zov::ManualClock manualClock;
  TempTree tree;
  ThreadLog log;
  RecordingOwner owner;
  std::map<QString, QPointer<QThread>> threads;
  std::unique_ptr<TThreadTable> table;
};

// Column widths start at the third field, so the four columns have widths 40, 40, 40 and 0; the
// fourth column's group 7 is hidden, and the two columns of group 2 share one slot.
TEST_F(ThreadTableTest, MachineGroupUnitsGiveOneSlotPerGroupOfTheVisibleColumns) {
  // Columns 1..4: groups 2, 2, 5 visible; column 4 (group 7) has width 0.
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"), "[Heading]\r\nColWidths=x;y;40;40;40;0\r\n");
  // Each row is keyed by its column number 1..4, and its group is the 18th field, after 17 filler
  // fields.
  QByteArray rows = "[Extractor1]\r\n";
  int c = 1;
  for (int group : {2, 2, 5, 7})
    rows += QByteArray::number(c++) + "=" + QByteArray("f;").repeated(17) + QByteArray::number(group) + "\r\n";
  tree.WriteFile(QStringLiteral("Data/MachineIO.ini"), rows);
  NumberOfWashers = 1;
  UseMachineGroupUnits = true;

  // {2, 2, 5, 7} becomes {2, 5}: the repeated 2 counts once and 7 drops out because its column
  // width is 0.
  EXPECT_EQ(WasherDosingGroups(1), (std::vector<int>{2, 5}));
  MakeTable();
  table->StartPlantThreads(0, false);
  ASSERT_EQ(table->SlotCount(), 2);
  EXPECT_EQ(table->Slot(1).group, 2);
  EXPECT_EQ(table->Slot(2).group, 5);
  // Only the first group thread is created with first set to true.
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"MaskinGr1/2/first", "MaskinGr1/5/next"}));
  EXPECT_EQ(table->LiveThreadCount(), 2);
}

// Washer 1 is marked as a thread that ends on its own: its end lowers the live count from 2 to 1
// without closing the window, and the close comes only when washer 2, the last one, ends.
TEST_F(ThreadTableTest, TheEndOfAThreadThatEndsOnItsOwnClosesNothing) {
  NumberOfWashers = 2;
  WasherDosing().CreateMaskin = [this](int n) {
    StandInThread* thread = log.Make(QStringLiteral("Maskin%1").arg(n));
    if (n == 1) thread->setProperty(kThreadEndsOnItsOwn, true);  // a disabled washer
    return Track(thread);
  };
  MakeTable();
  table->StartPlantThreads(0, false);
  EXPECT_EQ(table->LiveThreadCount(), 2);
  // The stop is asked for directly on the thread; the table learns of the end through the event
  // loop, hence the wait.
  dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin1")].data())->RequestStop();
  ASSERT_TRUE(WaitUntil([&] { return table->LiveThreadCount() == 1; }));
  EXPECT_EQ(owner.closes, 0);
  dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin2")].data())->RequestStop();
  ASSERT_TRUE(WaitUntil([&] { return table->LiveThreadCount() == 0; }));
  EXPECT_EQ(owner.closes, 1);
}

// Widths 30, 30 and 0 leave columns 1 and 2 visible. Their groups 103 and 3 both become 3 (103 %
// 100 = 3), so one group slot is made, and column 3's group 4 is hidden. VarFil.ini then gets
// NumberOfGroups=3, the last visible group.
TEST_F(ThreadTableTest, TunnelGroupsAreTakenModuloHundredAndTheLastVisibleGroupIsStored) {
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\nColWidths=a;b;30;30;0\r\n");
  QByteArray rows = "[Tunnel1]\r\n";
  int c = 1;
  for (int group : {103, 3, 4})
    rows += QByteArray::number(c++) + "=" + QByteArray("f;").repeated(11) + QByteArray::number(group) + "\r\n";
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), rows);
  NumberOfTunnels = 1;

  MakeTable();
  table->StartPlantThreads(0, false);
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Tunnel1", "TunnelGr1/3"}));
  // Slot 1 holds the tunnel's own thread, whose kind is 0; the group thread follows it in slot 2.
  EXPECT_EQ(table->Slot(1).kind, 0);
  EXPECT_EQ(table->Slot(2).group, 3);
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Data/VarFil.ini")).contains("NumberOfGroups=3"));
}

// Stored values 0, 2, 5 and 6 give the QThread priorities below; -1 and 7, just outside that
// range, fall back to InheritPriority.
TEST(ThreadPriority, StoredValuesKeepTheAdministratorFormsMeaning) {
  EXPECT_EQ(ThreadPriorityFor(-1), QThread::InheritPriority);
  EXPECT_EQ(ThreadPriorityFor(7), QThread::InheritPriority);
  EXPECT_EQ(ThreadPriorityFor(0), QThread::LowestPriority);
  EXPECT_EQ(ThreadPriorityFor(2), QThread::NormalPriority);
  EXPECT_EQ(ThreadPriorityFor(5), QThread::TimeCriticalPriority);
  EXPECT_EQ(ThreadPriorityFor(6), QThread::TimeCriticalPriority);
}

// The supervision thread has no slot and is not counted, so its end only clears
// SupervisionThread(). The end of the one counted washer thread empties its slot, closes the
// window and frees the thread object.
TEST_F(ThreadTableTest, TheLastSlotThreadsEndClosesTheWindowButTheSupervisionThreadsEndDoesNot) {
  NumberOfWashers = 1;
  MakeTable();
  table->StartSupervisionThread(log.Make(QStringLiteral("Trobbel")));
  table->StartPlantThreads(0, false);
  ASSERT_EQ(table->LiveThreadCount(), 1);
  const int savedBefore = StandInThread::SaveCount();
  QPointer<QThread> supervision = table->SupervisionThread();

  supervision->requestInterruption();
  ASSERT_TRUE(WaitUntil([&] { return table->SupervisionThread() == nullptr; }));
  EXPECT_EQ(table->LiveThreadCount(), 1) << "an uncounted thread must not count down";
  EXPECT_EQ(owner.closes, 0);

  QPointer<QThread> washer = threads[QStringLiteral("Maskin1")];
  washer->requestInterruption();
  ASSERT_TRUE(WaitUntil([&] { return owner.closes == 1; }));
  EXPECT_EQ(table->LiveThreadCount(), 0);
  EXPECT_EQ(table->Slot(1).thread, nullptr);
  // SaveCount is shared by all StandInThreads, so the change since the value taken before is
  // compared, not the total.
  EXPECT_EQ(StandInThread::SaveCount() - savedBefore, 2);
  EXPECT_TRUE(WaitUntil([&] { return washer.isNull(); })) << "an ended thread is joined and freed";
}

// A washer thread whose loop fails in its first cycle.
class FailingWasherThread : public TMCU {
 public:
  // The name passed to TMCU is the one that appears in the runtime error line checked below.
  explicit FailingWasherThread(std::atomic<int>& saves) : TMCU(0, QStringLiteral("Extractor1")), saves_(saves) {}
  void SaveState() override { ++saves_; }

 protected:
  // The loop throws at its first check, so its body runs at most once; the exception, not a stop
  // request, ends the thread.
  void Execute() override {
    while (!IsTerminated()) throw std::out_of_range("dosing column 37");
  }

 private:
  // Refers to the test's counter, which must outlive the thread.
  std::atomic<int>& saves_;
};

TEST_F(ThreadTableTest, AThreadWhoseLoopFailsEndsAsOneWhoseLoopReturns) {
  // A fixed clock time gives the runtime error line a known timestamp.
  zov::ManualClock clock(QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
  zov::SetClock(&clock);
  NumberOfWashers = 1;
  std::atomic<int> saves{0};
  // This thread is neither logged nor tracked, so the fixture's destructor only waits for it
  // through the table.
  WasherDosing().CreateMaskin = [&saves](int) { return new FailingWasherThread(saves); };
  MakeTable();
  table->StartPlantThreads(0, false);
  ASSERT_EQ(table->LiveThreadCount(), 1);

  // Nobody asks it to stop: the failure alone ends it, with the usual end handling.
  ASSERT_TRUE(WaitUntil([&] { return owner.closes == 1; }));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(table->Slot(1).thread, nullptr);
  EXPECT_EQ(table->LiveThreadCount(), 0);
  // The runtime error file for the clock's year gets one line of timestamp, thread name and
  // exception message, below an empty first line.
  EXPECT_EQ(tree.RuntimeErrors(2024),
            "\r\n04.03.2024 12:00:00;Extractor1;dosing column 37\r\n")
      << "one line under the file's empty header";
}

// RestartThreads(kind, number) takes kind 1 for a washer and 0 for a tunnel; here only washer 2 is
// rebuilt, while washer 1 keeps the same thread object.
TEST_F(ThreadTableTest, RestartOfOneWasherReplacesOnlyItsThread) {
  NumberOfWashers = 3;
  MakeTable();
  table->StartPlantThreads(0, false);
  QPointer<QThread> old2 = threads[QStringLiteral("Maskin2")];
  QPointer<QThread> keep1 = threads[QStringLiteral("Maskin1")];

  // Returns with the restart complete, because washer 2's old thread ended within the wait.
  table->RestartThreads(1, 2);
  EXPECT_FALSE(table->RestartingThreads());
  EXPECT_EQ(owner.caption, QStringLiteral("Plant"));
  // During the restart the caption passes through "Stop", then "Waiting", then "Restarting",
  // before "Plant" comes back.
  EXPECT_EQ(owner.captions[0], QStringLiteral("Stop"));
  EXPECT_EQ(owner.captions[1], QStringLiteral("Waiting"));
  EXPECT_NE(std::find(owner.captions.begin(), owner.captions.end(), QStringLiteral("Restarting")), owner.captions.end());
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2", "Maskin3", "Maskin2"}));
  EXPECT_EQ(table->LiveThreadCount(), 3);
  EXPECT_TRUE(table->Slot(1).thread == keep1.data());
  EXPECT_NE(table->Slot(2).thread, nullptr);
  EXPECT_NE(table->Slot(2).thread, old2.data());
  EXPECT_EQ(owner.tunnelViews, 1);
  EXPECT_EQ(owner.reinitWashers, std::vector<int>{2});
  EXPECT_EQ(owner.closes, 0);
  // The restart error file is written only when an old thread outlives the wait.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Error/TreadsRestartError.Txt")));
}

TEST_F(ThreadTableTest, AnOldThreadThatOutlivesTheWaitIsReplacedOnlyWhenItEnds) {
  zov::ManualClock clock(QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
  zov::SetClock(&clock);
  NumberOfTunnels = 1;
  // The true argument makes this tunnel thread hold on until Release is called.
  TunnelDosing().CreateTunnel = [this](int n) { return Track(log.Make(QStringLiteral("Tunnel%1").arg(n), true)); };
  MakeTable();
  table->StartPlantThreads(0, false);
  auto* old = dynamic_cast<StandInThread*>(threads[QStringLiteral("Tunnel1")].data());
  // The factory is swapped after the start so that the replacement's "New" tag sets it apart from
  // the old thread in the log.
  TunnelDosing().CreateTunnel = [this](int n) { return Track(log.Make(QStringLiteral("New%1").arg(n))); };

  // Returns once the manual clock has passed the wait, while the old thread still runs: the error
  // line carries the clock time after the wait, the slot keeps the old thread, and the restart
  // stays pending.
  table->RestartThreads(0, 1);
  // The 20 s passed on the manual clock; the old thread still runs.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Error/TreadsRestartError.Txt")), "04.03.2024 12:00:20;1/0/1\r\n");
  EXPECT_EQ(log.Tags(), std::vector<QString>{"Tunnel1"}) << "no second thread beside the old one";
  EXPECT_TRUE(table->RestartingThreads());
  EXPECT_EQ(owner.tunnelViews, 0) << "the tunnel view stays while the old thread may marshal into it";
  EXPECT_EQ(table->Slot(1).thread, old);

  // When the old thread ends, the pending restart finishes by itself: New1 is created and the
  // tunnel view rebuilt, and this end does not count as the last thread's end.
  old->Release();
  ASSERT_TRUE(WaitUntil([&] { return !table->RestartingThreads(); }));
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Tunnel1", "New1"}));
  EXPECT_EQ(owner.tunnelViews, 1);
  EXPECT_EQ(table->LiveThreadCount(), 1);
  EXPECT_EQ(owner.closes, 0) << "the old thread's end during the restart must not close the window";
}

// Each machine's pending restart waits only for its own old thread, so washers 1 and 2 are
// replaced in the order their old threads end, not the order the restarts were asked for.
TEST_F(ThreadTableTest, EachMachinesReplacementStartsWhenItsOwnOldThreadEnds) {
  StubbornWashers(2);
  MakeTable();
  table->StartPlantThreads(0, false);
  auto* old1 = dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin1")].data());
  auto* old2 = dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin2")].data());
  WasherDosing().CreateMaskin = [this](int n) { return Track(log.Make(QStringLiteral("New%1").arg(n))); };
  // Both restarts outlive the wait: washer 1's old thread hangs on.
  table->RestartThreads(1, 1);
  table->RestartThreads(1, 2);
  ASSERT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2"}));

  old2->Release();
  ASSERT_TRUE(WaitUntil([&] { return table->Slot(2).thread != nullptr && table->Slot(2).thread != old2; }))
      << "washer 2 gets its new thread without waiting for washer 1's old one";
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2", "New2"}));
  EXPECT_EQ(owner.reinitWashers, std::vector<int>{2});
  EXPECT_TRUE(table->RestartingThreads()) << "washer 1's restart still waits";

  old1->Release();
  ASSERT_TRUE(WaitUntil([&] { return !table->RestartingThreads(); }));
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2", "New2", "New1"}));
  EXPECT_EQ(owner.reinitWashers, (std::vector<int>{2, 1}));
  EXPECT_EQ(table->LiveThreadCount(), 2);
  EXPECT_EQ(owner.closes, 0);
}

// While RestartThreads waits for washer 1's old thread, it keeps the event loop running, so this
// zero-delay timer fires inside that wait; RestartWaiting() confirms it. The queued requests then
// run once each, in order, after washer 1's restart.
TEST_F(ThreadTableTest, RestartsAskedForWhileARestartWaitsRunAfterItEachOnce) {
  NumberOfWashers = 3;
  NumberOfTunnels = 1;
  MakeTable();
  table->StartPlantThreads(0, false);
  // Asked for by the window's events while washer 1's restart waits for its old thread:
  // a washer frame twice, a settings window for the tunnel, and washer 1 itself again.
  int askedDuringWait = 0;
  QTimer::singleShot(0, [&] {
    askedDuringWait += table->RestartWaiting() ? 1 : 0;
    // Washer 3 is asked for twice but is rebuilt only once.
    table->RestartThreads(1, 3);
    table->RestartThreads(1, 3);
    table->RestartThreads(0, 1);
    // Nothing is rebuilt for this request, because washer 1's new thread was already started after
    // its wait.
    table->RestartThreads(1, 1);
  });
  table->RestartThreads(1, 1);
  ASSERT_EQ(askedDuringWait, 1) << "the requests came during the wait";
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2", "Maskin3", "Tunnel1", "Maskin1", "Maskin3",
                                              "Tunnel1"}))
      << "each request once, in the order asked, after the restart in progress; washer 1's own new thread "
         "started after the wait already";
  EXPECT_EQ(owner.reinitWashers, (std::vector<int>{1, 3}));
  // Three restarts ran (washer 1, washer 3, tunnel 1), and each one rebuilt the tunnel view.
  EXPECT_EQ(owner.tunnelViews, 3);
  EXPECT_FALSE(table->RestartingThreads());
  EXPECT_EQ(table->LiveThreadCount(), 4);
  EXPECT_EQ(owner.caption, QStringLiteral("Plant"));
  EXPECT_EQ(owner.closes, 0);
}

// A request made during the wait is not lost when the wait runs out with the old thread still
// alive: washer 2's restart then runs, and its old thread has been asked to stop by the time the
// outer call returns.
TEST_F(ThreadTableTest, ARestartAskedForDuringTheWaitOfOneThatOutlivesItStillRuns) {
  StubbornWashers(2);
  MakeTable();
  table->StartPlantThreads(0, false);
  auto* old1 = dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin1")].data());
  WasherDosing().CreateMaskin = [this](int n) { return Track(log.Make(QStringLiteral("New%1").arg(n))); };
  QTimer::singleShot(0, [&] { table->RestartThreads(1, 2); });
  table->RestartThreads(1, 1);  // washer 1's old thread hangs on past the wait
  // The "Maskin2" entry is still the old thread, because New2 cannot start until it is released.
  auto* old2 = dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin2")].data());
  ASSERT_NE(old2, nullptr);
  EXPECT_TRUE(old2->IsTerminated()) << "washer 2's restart ran after washer 1's wait";
  old2->Release();
  ASSERT_TRUE(WaitUntil([&] { return table->Slot(2).thread != nullptr && table->Slot(2).thread != old2; }));
  old1->Release();
  ASSERT_TRUE(WaitUntil([&] { return !table->RestartingThreads(); }));
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2", "New2", "New1"}));
  EXPECT_EQ(table->LiveThreadCount(), 2);
}

// A close while a restart is pending drops that restart: no replacement for washer 1 is ever
// created, and the window closes only after both the FTP thread and the stubborn washer have
// ended.
TEST_F(ThreadTableTest, ACloseDuringAPendingRestartStartsNothingAndWaitsForEveryThread) {
  StubbornWashers(1);
  MakeTable();
  table->StartFtpThread(log.Make(QStringLiteral("Ftp")));
  table->StartPlantThreads(0, false);
  table->RestartThreads(1, 1);
  ASSERT_TRUE(table->RestartingThreads());

  // While the pending restart is dropped, the FTP thread, which ends on request, still counts as
  // live until it has ended.
  EXPECT_TRUE(table->StopAllThreads());
  EXPECT_EQ(table->LiveThreadCount(), 2) << "the FTP thread is awaited too";
  EXPECT_FALSE(table->RestartingThreads());
  ASSERT_TRUE(WaitUntil([&] { return table->FtpThread() == nullptr; }));
  EXPECT_EQ(owner.closes, 0);
  dynamic_cast<StandInThread*>(threads[QStringLiteral("Maskin1")].data())->Release();
  ASSERT_TRUE(WaitUntil([&] { return owner.closes == 1; }));
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Ftp", "Maskin1"}));
}

// A plain FTP thread busy with a transfer: at a stop request it finishes the transfer in
// hand, which takes it 200 ms, then stops, and says whether its run ended by itself.
class BusyFtpThread : public QThread {
 public:
  // Set only once run() returns by its own path, after the 200 ms transfer.
  std::atomic<bool> endedNormally{false};

 protected:
  // Polls the interruption flag every 5 ms; once asked, it sleeps another 200 ms before returning.
  void run() override {
    while (!isInterruptionRequested()) QThread::msleep(5);
    QThread::msleep(200);
    endedNormally = true;
  }
};

TEST_F(ThreadTableTest, TheForcedEndAsksTheFtpThreadToStopAndGivesItTime) {
  NumberOfWashers = 1;
  MakeTable();
  auto* ftp = new BusyFtpThread;
  table->StartFtpThread(ftp);
  table->StartPlantThreads(0, false);
  table->StopAllThreads();
  // The washer has ended, and the FTP thread is still within its 200 ms.
  ASSERT_TRUE(WaitUntil([&] { return table->LiveThreadCount() == 1; }));
  // The transfer ends while the close's last resort waits.
  table->ForceThreadsEnded();
  EXPECT_TRUE(ftp->endedNormally) << "the thread left its run by itself, it was not killed";
  EXPECT_EQ(table->LiveThreadCount(), 0);
  EXPECT_EQ(table->RunningThreadObjects(), 0);
}

// A plain FTP thread that does not stop when asked until the test lets it go (or, should
// the close wait for it, after a while of its own).
class StuckFtpThread : public QThread {
 public:
  // Set by the test to let run() return.
  std::atomic<bool> release{false};
  // Lets the test wait until run() has actually begun, before asking for a stop.
  std::atomic<bool> started{false};

 protected:
  // Ignores interruption requests and ends only when released, or after 20 s of real time measured
  // by QElapsedTimer rather than the program clock.
  void run() override {
    started = true;
    QElapsedTimer alive;
    alive.start();
    while (!release && alive.elapsed() < 20000) QThread::msleep(1);
  }
};

TEST_F(ThreadTableTest, TheForcedEndDoesNotWaitLongForAnFtpThreadThatWillNotStop) {
  MakeTable();
  auto* ftp = new StuckFtpThread;
  table->StartFtpThread(ftp);
  ASSERT_TRUE(WaitUntil([&] { return ftp->started.load(); }));
  table->StopAllThreads();
  table->ForceThreadsEnded();
  // The forced end gives up on the thread and no longer counts it as live, but the table still
  // counts it among its running thread objects until it really ends.
  EXPECT_TRUE(ftp->isRunning()) << "the close went on without waiting for the thread to end";
  EXPECT_EQ(table->LiveThreadCount(), 0);
  EXPECT_EQ(table->RunningThreadObjects(), 1) << "the program ends without joining it";
  ftp->release = true;
  ASSERT_TRUE(WaitUntil([&] { return table->RunningThreadObjects() == 0; }));
}

// RestartFtpThread installs the new thread at once and asks the old one to stop; the old object
// stays alive until its run ends, and its end leaves FtpThread() pointing at the new one.
TEST_F(ThreadTableTest, ASilentFtpThreadIsReplacedAtOnceAndFreedOnlyOnceItHasEnded) {
  MakeTable();
  auto* old = new StuckFtpThread;
  QPointer<QThread> oldObject(old);
  table->StartFtpThread(old);
  ASSERT_TRUE(WaitUntil([&] { return old->started.load(); }));
  auto* fresh = new StuckFtpThread;
  table->RestartFtpThread(fresh);
  EXPECT_EQ(table->FtpThread(), fresh);
  ASSERT_TRUE(WaitUntil([&] { return fresh->started.load(); })) << "the new thread runs beside the old one";
  EXPECT_TRUE(old->isInterruptionRequested());
  // Gives the event loop 50 ms in which any early deletion of the old object would show up.
  QTest::qWait(50);
  EXPECT_FALSE(oldObject.isNull()) << "still running: not freed";
  old->release = true;
  ASSERT_TRUE(WaitUntil([&] { return oldObject.isNull(); }));
  EXPECT_EQ(table->FtpThread(), fresh) << "the old one's end leaves the new one in place";
  fresh->release = true;
  ASSERT_TRUE(WaitUntil([&] { return table->FtpThread() == nullptr; }));
}

// The 40 washers take slots 1..40 and each tunnel takes three (its thread and two groups), so 40 +
// 8 × 3 = 64 slots are filled; the terminal would need slot 65, which the caption reports.
TEST_F(ThreadTableTest, SlotsBeyondSixtyFourAndFailedCreationsShowInTheCaption) {
  zov::ManualClock clock;
  zov::SetClock(&clock);
  NumberOfWashers = 40;
  NumberOfTunnels = 8;
  TermComPort = 1;
  NumberOfTerminals = 1;
  QByteArray dosing, io;
  for (int t = 1; t <= 8; ++t) {
    // Widths 30 and 30 leave both columns visible, and their groups 1 and 2 give each tunnel two
    // group slots.
    dosing += "[Tunnel" + QByteArray::number(t) + "]\r\nColWidths=a;b;30;30\r\n";
    io += "[Tunnel" + QByteArray::number(t) + "]\r\n1=" + QByteArray("f;").repeated(11) + "1\r\n2=" +
          QByteArray("f;").repeated(11) + "2\r\n";
  }
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), dosing);
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), io);
  // With no group factory, each group creation fails. Tunnel 1's first group slot is slot 42,
  // right after its own thread in slot 41, and that failure is shown in a caption.
  TunnelDosing().CreateTunnelGr = nullptr;  // group threads are not built in

  MakeTable();
  table->StartPlantThreads(0, false);
  // 40 washers, per tunnel its thread and two group slots: the terminal would be slot 65.
  EXPECT_EQ(table->SlotCount(), 64);
  EXPECT_EQ(owner.caption, QStringLiteral("Threads=65"));
  EXPECT_NE(std::find(owner.captions.begin(), owner.captions.end(),
                      QStringLiteral("Error restarting tunnel group thread 42 (1/1)")),
            owner.captions.end());
  // Only the 40 washer and 8 tunnel threads run: the group slots and the terminal have none.
  EXPECT_EQ(table->LiveThreadCount(), 40 + 8);
}

// SjekkKoe takes out of the dosing queue a washer that has waited past the limit: a wait of 900 s
// leaves washer 1 alone, while 901 s takes washer 2 out, clears its dosing flag and restarts its
// thread.
TEST_F(ThreadTableTest, AWasherLeftInTheDosingQueueIsTakenOutAndRestarted) {
  NumberOfWashers = 2;
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nFrigiStoppMail=+4799999999;ops@example.org\r\n");
  std::vector<int> released;
  WasherDosing().CountQueuedWashers = [] { return 2; };
  WasherDosing().DosingQueueWaitSeconds = [](int n) { return n == 2 ? 901 : 900; };
  WasherDosing().ReleaseDosingTurn = [&](int n) { released.push_back(n); };
  MakeTable();
  table->StartPlantThreads(0, false);
  // Marks washer 2 as dosing so the check has a flag to clear.
  WasherDosingActive[2] = true;

  table->SjekkKoe();
  EXPECT_EQ(released, std::vector<int>{2});
  EXPECT_FALSE(WasherDosingActive[2]);
  EXPECT_EQ(log.Tags(), (std::vector<QString>{"Maskin1", "Maskin2", "Maskin2"}));
  // The line in KoeFeilNy.Txt ends with the queue count, 2, taken from CountQueuedWashers.
  const QString line = QString::fromUtf8(tree.ReadFile(QStringLiteral("Error/KoeFeilNy.Txt")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral(
                  "^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d;Maskin :2 tatt ut av kø etter 900 sec;2\r\n$"))
                  .match(line)
                  .hasMatch())
      << line.toStdString();
  // The message in the outbox file goes to the recipients stored as FrigiStoppMail in VarFil.ini,
  // and its text includes the window caption "Plant" and the queue count.
  const QString outbox = QString::fromUtf8(tree.ReadFile(QStringLiteral("Data/SMSTemp.ini")));
  EXPECT_TRUE(outbox.contains(QStringLiteral("Phone=+4799999999;ops@example.org"))) << outbox.toStdString();
  EXPECT_TRUE(outbox.contains(QStringLiteral(" Plant Maskin: 2 tatt ut av kø etter 900 sec, antall i koe=2")))
      << outbox.toStdString();
}

}  // namespace
