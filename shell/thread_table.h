#pragma once
// The main window's table of long-running worker threads: up to 64 slots for the washer,
// tunnel, terminal, day-tank, energy, auxiliary and Micro threads, filled once at start
// in a fixed order, plus the supervision and FTP threads outside the slots. The table
// creates each thread unstarted through the subsystems' factories, hooks its end and
// starts it; it restarts the threads of one washer or tunnel, and it tells its owner to
// close when the last slot thread has ended.
//
// Main thread only. A thread's end reaches the table as a queued notification, so the
// table never waits for a running thread: a marshalled call from that thread may be
// pending.
#include <QDate>
#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <utility>
#include <vector>

inline constexpr int kMaxThreadSlots = 64;
// How long a restart waits for the old threads, in milliseconds.
inline constexpr int kRestartWaitMs = 20000;
// A slot thread that carries this property set true ends on its own soon after its
// start (a disabled washer's thread): its end never closes the window, though it counts
// as live while it runs.
inline constexpr char kThreadEndsOnItsOwn[] = "zovThreadEndsOnItsOwn";

// Which thread class a slot holds.
enum class SlotRole { Washer, Tunnel, Terminal, DayTank, EnergyPlant, Auxiliary, Micro };

struct TThreadSlot {
  std::uint8_t kind = 1;  // 1 washer or other plant thread, 0 tunnel
  int number = 0;         // washer or tunnel number; 0 for the other plant threads
  int group = 0;          // machine group, tunnel dosing group, terminal n, day tank -n
  QThread* thread = nullptr;  // none after it ended
  SlotRole role = SlotRole::Washer;
  int plant = 0;  // the energy-recovery plant of an energy slot
  // The old thread did not end within the restart's wait; its end starts the new one.
  bool restartPending = false;
};

// The machine groups of a washer's visible dosing columns, each once, in column order.
std::vector<int> WasherDosingGroups(int washer);
// The dosing groups of a tunnel's visible columns (field 12 of the I/O row modulo 100),
// each once, in column order. Writes VarFil [Tunnel<n>] NumberOfGroups with the group of
// the last visible column.
std::vector<int> TunnelDosingGroups(int tunnel);

// The stored priority setting: 0 (lowest) .. 5 (time-critical); 6 is time-critical as
// well; anything else leaves the platform's default.
QThread::Priority ThreadPriorityFor(int stored);

// What the table needs of the window that owns it.
class ThreadTableOwner {
 public:
  virtual ~ThreadTableOwner() = default;
  virtual QString Caption() const = 0;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // The last slot thread ended outside a restart, or the close may go on.
  virtual void CloseWindow() = 0;
  // The tunnel view is freed and created again once the old threads have ended.
  virtual void RecreateTunnelView() = 0;
  // The tunnel view took the rights of the user logged on.
  virtual void ApplyTunnelViewRights() = 0;
  // A washer's threads were started again: its frame is initialised again.
  virtual void ReinitWasherFrame(int washer) = 0;
  // A thread ended: its state goes to the settings files (runs in the main thread).
  virtual void SaveThreadState(QThread* thread) = 0;
};

class TThreadTable : public QObject {
  Q_OBJECT

 public:
  explicit TThreadTable(ThreadTableOwner& owner, QObject* parent = nullptr);
  ~TThreadTable() override;

  int SlotCount() const { return slotCount_; }
  int LiveThreadCount() const { return liveThreadCount_; }
  bool RestartingThreads() const { return restarting_; }
  // A restart is waiting for old threads to end; the window's events run meanwhile.
  bool RestartWaiting() const { return inRestartWait_; }
  bool Closing() const { return closing_; }
  // Slots 1..SlotCount().
  const TThreadSlot& Slot(int slot) const { return slots_[static_cast<std::size_t>(slot - 1)]; }
  QThread* SupervisionThread() const { return supervision_; }
  QThread* FtpThread() const { return ftp_; }
  // The supervision thread (1 or 0) + SlotCount + the FTP thread (1 or 0).
  int ThreadCount() const;

  // [Program] Priority as stored.
  void SetPriority(int stored) { priority_ = ThreadPriorityFor(stored); }

  // The supervision and FTP threads: hooked and started, not counted as live.
  void StartSupervisionThread(QThread* thread);
  void StartFtpThread(QThread* thread);
  // The FTP thread fell silent: it is asked to stop and `replacement` starts at once in
  // its place. The old one is freed only once it has ended.
  void RestartFtpThread(QThread* replacement);

  // The slot threads of the whole plant in their fixed order: washers, tunnels, terminals,
  // day tanks, energy-recovery plants, the auxiliary control, the Micro card.
  void StartPlantThreads(int energyPlants, bool micro);

  // Adds a slot and starts its thread; false when the table is full or the thread could
  // not be created (the caption says which).
  bool AddSlot(SlotRole role, std::uint8_t kind, int number, int group, int plant = 0);
  // Creates, hooks and starts the thread of a filled slot.
  bool CreateSlotThread(int slot);

  // Stops and recreates the threads of one washer (kind 1) or one tunnel (kind 0). One
  // asked for while another restart runs is kept and runs after it.
  void RestartThreads(int kind, int number);

  // The dosing-queue time-out check: a washer waiting more than 15 minutes is taken out
  // of the queue and its threads restarted.
  void SjekkKoe();

  // The close: the supervision and FTP threads are counted in and every thread is asked
  // to end. Restarts still waiting or asked for are dropped. False when nothing runs.
  bool StopAllThreads();
  // The close's last resort: the FTP thread is asked to stop once more and given a short
  // wait, and the count is forced to 0.
  void ForceThreadsEnded();
  // Threads whose objects are still running (after a forced end).
  int RunningThreadObjects() const;

  // The terminate notification: runs in the main thread for every hooked thread.
  void ThreadTerminated(QThread* thread);

 private:
  void Hook(QThread* thread);
  void RunRestart(int kind, int number);
  QThread* CreateThreadFor(const TThreadSlot& slot, bool first);
  // Starts the new threads of one washer (kind 1) or tunnel (kind 0) once none of its old
  // threads runs any more.
  void StartReplacements(int kind, int number);
  void FinishRestart();
  void Release(QThread* thread);
  // Blocks the main thread for a failed creation, as a pause for the operator to read.
  void PauseAfterFailure();

  ThreadTableOwner& owner_;
  std::array<TThreadSlot, kMaxThreadSlots> slots_{};
  int slotCount_ = 0;
  int liveThreadCount_ = 0;
  bool restarting_ = false;
  bool inRestartWait_ = false;
  bool closing_ = false;
  bool forcedEnd_ = false;
  // Slots whose old thread outlived a restart's wait: the replacement starts, the tunnel
  // view is made again and the washer frame initialised once that washer's or tunnel's
  // last old thread has ended.
  int pendingRestarts_ = 0;
  // The restart running now (its window events may ask for more) and the ones asked for
  // meanwhile, in the order asked, each once.
  bool restartRunning_ = false;
  std::pair<int, int> currentRestart_{-1, -1};
  std::deque<std::pair<int, int>> queuedRestarts_;
  QString restartCaption_;
  QThread::Priority priority_ = QThread::InheritPriority;
  QThread* supervision_ = nullptr;
  QThread* ftp_ = nullptr;
  // Threads counted in LiveThreadCount; only their ends count it down.
  std::set<QThread*> counted_;
  // The counted threads whose end closes the window once none of them runs.
  int closingCount_ = 0;
  // Every thread object hooked and not yet released.
  std::set<QThread*> owned_;
};
