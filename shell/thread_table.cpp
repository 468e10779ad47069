#include "shell/thread_table.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <exception>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/settings_rows.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"

namespace {

constexpr int kMaxRememberedGroup = 255;
// A washer that waited this long in the dosing queue is taken out of it.
constexpr int kQueueTimeoutSeconds = 900;
// How long the close's last resort waits for the FTP thread to stop.
constexpr int kForcedEndWaitMs = 2000;

// Each group above 0 once, in the order the rows give them.
void AddGroupOnce(std::vector<int>& groups, std::array<bool, kMaxRememberedGroup + 1>& seen, int group) {
  if (group <= 0) return;
  if (group <= kMaxRememberedGroup) {
    if (seen[static_cast<std::size_t>(group)]) return;
    seen[static_cast<std::size_t>(group)] = true;
  }
  groups.push_back(group);
}

QString SlotCreationFailure(int slot, const TThreadSlot& s) {
  const QString at = QString::number(slot) + QStringLiteral(" (") + QString::number(s.number);
  if (s.kind != 0) return QStringLiteral("Error restarting machine thread ") + at + QLatin1Char(')');
  if (s.group == 0) return QStringLiteral("Error restarting tunnel thread ") + at + QLatin1Char(')');
  return QStringLiteral("Error restarting tunnel group thread ") + at + QLatin1Char('/') + QString::number(s.group) +
         QLatin1Char(')');
}

template <typename Factory, typename... Args>
QThread* CallFactory(const Factory& factory, Args... args) {
  return factory ? factory(args...) : nullptr;
}

}  // namespace

std::vector<int> WasherDosingGroups(int washer) {
  const QString section = QStringLiteral("Extractor") + QString::number(washer);
  // "In use" comes from the washer's own recipe table ([Extractor<n>] Table2).
  const QString widths = ReadIni(MachineDosingIniName(washer), QStringLiteral("Heading"),
                                 QStringLiteral("ColWidths"), QString());
  std::vector<int> groups;
  std::array<bool, kMaxRememberedGroup + 1> seen{};
  for (int c = 1;; ++c) {
    const QString row = ReadIni(QStringLiteral("MachineIO"), section, QString::number(c), QString());
    if (row.isEmpty()) break;
    if (GetFieldInt(widths, c + 2) > 0) AddGroupOnce(groups, seen, GetFieldInt(row, 18));
  }
  return groups;
}

std::vector<int> TunnelDosingGroups(int tunnel) {
  const QString section = QStringLiteral("Tunnel") + QString::number(tunnel);
  const QString widths = ReadIni(QStringLiteral("CBWDosing"), section, QStringLiteral("ColWidths"), QString());
  std::vector<int> groups;
  std::array<bool, kMaxRememberedGroup + 1> seen{};
  bool anyVisible = false;
  int lastGroup = 0;
  for (int c = 1;; ++c) {
    const QString row = ReadIni(QStringLiteral("CBWIO"), section, QString::number(c), QString());
    if (row.isEmpty()) break;
    if (GetFieldInt(widths, c + 2) <= 0) continue;
    const int group = GetFieldInt(row, 12) % 100;
    AddGroupOnce(groups, seen, group);
    anyVisible = true;
    lastGroup = group;
  }
  // Each visible column wrote its group in turn; only the last one stays.
  if (anyVisible) WriteVarFil(section, QStringLiteral("NumberOfGroups"), QString::number(lastGroup));
  return groups;
}

QThread::Priority ThreadPriorityFor(int stored) {
  if (stored < 0 || stored > 6) return QThread::InheritPriority;
  return static_cast<QThread::Priority>(std::min(QThread::LowestPriority + stored, int(QThread::TimeCriticalPriority)));
}

TThreadTable::TThreadTable(ThreadTableOwner& owner, QObject* parent) : QObject(parent), owner_(owner) {}

TThreadTable::~TThreadTable() {
  // A thread still running cannot be freed; it keeps its object. Ended ones are joined.
  for (QThread* thread : owned_) {
    if (thread->isRunning()) {
      thread->requestInterruption();
      continue;
    }
    thread->wait();
    delete thread;
  }
}

int TThreadTable::ThreadCount() const { return (supervision_ ? 1 : 0) + slotCount_ + (ftp_ ? 1 : 0); }

void TThreadTable::Hook(QThread* thread) {
  owned_.insert(thread);
  connect(thread, &QThread::finished, this, [this, thread] { ThreadTerminated(thread); }, Qt::QueuedConnection);
}

void TThreadTable::StartSupervisionThread(QThread* thread) {
  if (!thread) return;
  supervision_ = thread;
  Hook(thread);
  thread->start();
}

void TThreadTable::StartFtpThread(QThread* thread) {
  if (!thread) return;
  ftp_ = thread;
  Hook(thread);
  thread->start();
}

void TThreadTable::RestartFtpThread(QThread* replacement) {
  // No forced end: a thread killed in the middle of a transfer or a file write would
  // leave its locks held and its files half written. A hung one keeps its object until it
  // ends, or until the program does.
  if (ftp_) ftp_->requestInterruption();
  ftp_ = nullptr;
  StartFtpThread(replacement);
}

void TThreadTable::StartPlantThreads(int energyPlants, bool micro) {
  for (int n = 1; n <= NumberOfWashers; ++n) {
    if (!UseMachineGroupUnits) {
      AddSlot(SlotRole::Washer, 1, n, 0);
      continue;
    }
    for (int group : WasherDosingGroups(n)) AddSlot(SlotRole::Washer, 1, n, group);
  }
  for (int n = 1; n <= NumberOfTunnels; ++n) {
    InitTunnelLogHeader(n);
    AddSlot(SlotRole::Tunnel, 0, n, 0);
    for (int group : TunnelDosingGroups(n)) AddSlot(SlotRole::Tunnel, 0, n, group);
  }
  if (TermComPort > 0)
    for (int n = 1; n <= NumberOfTerminals; ++n) AddSlot(SlotRole::Terminal, 1, 0, n);
  const int dayTanks = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfDayTanks"), 0);
  for (int n = 1; n <= dayTanks; ++n) AddSlot(SlotRole::DayTank, 1, 0, -n);
  for (int n = 1; n <= energyPlants; ++n) AddSlot(SlotRole::EnergyPlant, 1, 0, 0, n);
  if (ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("CustomerSoftware"), 0) > 0)
    AddSlot(SlotRole::Auxiliary, 1, 0, 0);
  if (micro) AddSlot(SlotRole::Micro, 1, 0, 0);
}

bool TThreadTable::AddSlot(SlotRole role, std::uint8_t kind, int number, int group, int plant) {
  const int slot = slotCount_ + 1;
  if (slot > kMaxThreadSlots) {
    owner_.SetCaption(QStringLiteral("Threads=") + QString::number(slot));
    return false;
  }
  TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
  s = TThreadSlot();
  s.role = role;
  s.kind = kind;
  s.number = number;
  s.group = group;
  s.plant = plant;
  slotCount_ = slot;
  return CreateSlotThread(slot);
}

QThread* TThreadTable::CreateThreadFor(const TThreadSlot& s, bool first) {
  switch (s.role) {
    case SlotRole::Washer:
      if (s.group != 0) return CallFactory(WasherDosing().CreateMaskinGr, s.number, s.group, first);
      if (UseMachineGroupUnits) return CallFactory(WasherDosing().CreateMaskinNy, s.number);
      return CallFactory(WasherDosing().CreateMaskin, s.number);
    case SlotRole::Tunnel:
      if (s.group != 0) return CallFactory(TunnelDosing().CreateTunnelGr, s.number, s.group);
      return CallFactory(TunnelDosing().CreateTunnel, s.number);
    case SlotRole::Terminal: return CallFactory(WasherDosing().CreateTerminal, TermComPort.load(), s.group);
    case SlotRole::DayTank: return CallFactory(PlantUtilities().CreateDayTank, -s.group);
    case SlotRole::EnergyPlant: return CallFactory(PlantUtilities().CreateHeatExchangerTread, s.plant);
    case SlotRole::Auxiliary: return CallFactory(PlantUtilities().CreateDivTread);
    case SlotRole::Micro: return CallFactory(MicroDosing().CreateMicroFilTread);
  }
  return nullptr;
}

bool TThreadTable::CreateSlotThread(int slot) {
  if (slot > kMaxThreadSlots) {
    owner_.SetCaption(QStringLiteral("Threads=") + QString::number(slot));
    return false;
  }
  if (slot < 1 || slot > slotCount_) return false;
  TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
  // The first group slot of a washer, which sets up what its groups share.
  const bool first = slot == 1 || slots_[static_cast<std::size_t>(slot - 2)].number < s.number;
  QThread* thread = nullptr;
  try {
    thread = CreateThreadFor(s, first);
  } catch (const std::exception& e) {
    AppendRuntimeErrorLine(QStringLiteral("ThreadTable"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    AppendRuntimeErrorLine(QStringLiteral("ThreadTable"), QStringLiteral("thread creation failed"));
  }
  if (!thread) {
    owner_.SetCaption(SlotCreationFailure(slot, s));
    PauseAfterFailure();
    return false;
  }
  Hook(thread);
  s.thread = thread;
  counted_.insert(thread);
  ++liveThreadCount_;
  if (!thread->property(kThreadEndsOnItsOwn).toBool()) ++closingCount_;
  thread->start(priority_);
  return true;
}

void TThreadTable::PauseAfterFailure() { zov::SleepMs(1000); }

void TThreadTable::RestartThreads(int kind, int number) {
  if (closing_) return;
  const std::pair<int, int> request{kind, number};
  if (restartRunning_) {
    // A restart runs the window's events while it waits, and one of them may ask for
    // another (a washer frame, a settings window, the timer): it runs after this one.
    // One for the machine whose old threads are being waited for is met by this
    // restart, whose new threads start after the wait.
    const bool metByCurrent = inRestartWait_ && request == currentRestart_;
    if (!metByCurrent && std::find(queuedRestarts_.begin(), queuedRestarts_.end(), request) == queuedRestarts_.end())
      queuedRestarts_.push_back(request);
    return;
  }
  RunRestart(kind, number);
  while (!queuedRestarts_.empty() && !closing_) {
    const std::pair<int, int> next = queuedRestarts_.front();
    queuedRestarts_.pop_front();
    RunRestart(next.first, next.second);
  }
}

void TThreadTable::RunRestart(int kind, int number) {
  struct Running {
    TThreadTable& table;
    Running(TThreadTable& t, int kind, int number) : table(t) {
      table.restartRunning_ = true;
      table.currentRestart_ = {kind, number};
    }
    ~Running() {
      table.restartRunning_ = false;
      table.currentRestart_ = {-1, -1};
    }
  } running(*this, kind, number);
  owner_.SetBusyCursor(true);
  restarting_ = true;
  restartCaption_ = owner_.Caption();
  owner_.SetCaption(QStringLiteral("Stop"));

  auto matches = [&](const TThreadSlot& s) { return s.kind == kind && s.number == number; };
  int expected = liveThreadCount_;
  for (int slot = 1; slot <= slotCount_; ++slot) {
    TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    if (!matches(s) || !s.thread) continue;
    s.thread->requestInterruption();
    --expected;
  }

  const std::int64_t deadline = zov::TickMs() + kRestartWaitMs;
  owner_.SetCaption(QStringLiteral("Waiting"));
  inRestartWait_ = true;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    owner_.SetCaption(QString::number(liveThreadCount_) + QStringLiteral(" -> ") + QString::number(expected));
    if (liveThreadCount_ <= expected || zov::TickMs() >= deadline || closing_) break;
    zov::SleepMs(10);
  }
  inRestartWait_ = false;
  bool ok = liveThreadCount_ == expected;
  owner_.SetCaption(QStringLiteral("Stopped"));
  if (closing_) {
    // The window is closing meanwhile: nothing is started again.
    restarting_ = false;
    owner_.SetBusyCursor(false);
    return;
  }

  // A thread that outlived the wait keeps its slot; its replacement starts when it ends,
  // never beside it.
  int stillRunning = 0;
  for (int slot = 1; slot <= slotCount_; ++slot) {
    const TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    if (matches(s) && s.thread) ++stillRunning;
  }
  if (stillRunning == 0) owner_.RecreateTunnelView();
  owner_.SetCaption(QStringLiteral("Restarting"));
  for (int slot = 1; slot <= slotCount_; ++slot) {
    TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    if (!matches(s)) continue;
    if (s.thread) {
      if (!s.restartPending) ++pendingRestarts_;
      s.restartPending = true;
    } else if (!CreateSlotThread(slot)) {
      ok = false;
    }
  }
  if (ok) {
    owner_.SetCaption(restartCaption_);
  } else {
    AppendTextLine(ErrorDir + QStringLiteral("TreadsRestartError.Txt"),
                   DateTimeText(zov::Now()) + QLatin1Char(';') + QString::number(liveThreadCount_) + QLatin1Char('/') +
                       QString::number(expected) + QLatin1Char('/') + QString::number(slotCount_));
  }
  if (stillRunning > 0) {
    owner_.SetBusyCursor(false);
    return;
  }
  if (kind == 1) owner_.ReinitWasherFrame(number);
  FinishRestart();
  owner_.SetBusyCursor(false);
}

void TThreadTable::FinishRestart() {
  // A restart whose old threads still run keeps the flag until they have ended, and so
  // does one that is waiting for its threads now.
  if (pendingRestarts_ == 0 && !inRestartWait_) restarting_ = false;
  owner_.ApplyTunnelViewRights();
}

void TThreadTable::StartReplacements(int kind, int number) {
  for (int slot = 1; slot <= slotCount_; ++slot) {
    const TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    if (s.restartPending && s.kind == kind && s.number == number && s.thread) return;
  }
  // The last old thread of this washer or tunnel has ended: its new ones may start.
  owner_.RecreateTunnelView();
  for (int slot = 1; slot <= slotCount_; ++slot) {
    TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    if (!s.restartPending || s.kind != kind || s.number != number) continue;
    s.restartPending = false;
    --pendingRestarts_;
    CreateSlotThread(slot);
  }
  if (kind == 1) owner_.ReinitWasherFrame(number);
  FinishRestart();
}

void TThreadTable::ThreadTerminated(QThread* thread) {
  if (!owned_.count(thread)) return;
  owner_.SaveThreadState(thread);
  bool replacementDue = false;
  int endedKind = 0, endedNumber = 0;
  for (int slot = 1; slot <= slotCount_; ++slot) {
    TThreadSlot& s = slots_[static_cast<std::size_t>(slot - 1)];
    if (s.thread != thread) continue;
    s.thread = nullptr;
    if (!s.restartPending) continue;
    replacementDue = true;
    endedKind = s.kind;
    endedNumber = s.number;
  }
  if (ftp_ == thread) ftp_ = nullptr;
  if (supervision_ == thread) supervision_ = nullptr;
  const bool counted = counted_.erase(thread) > 0;
  // A disabled washer's thread ends by itself a few seconds after the start; a plant
  // whose every washer is disabled would otherwise close itself. During a close every
  // end counts, so the close goes on once the last thread has ended.
  const bool endsOnItsOwn = thread->property(kThreadEndsOnItsOwn).toBool();
  if (counted) {
    --liveThreadCount_;
    if (!endsOnItsOwn && closingCount_ > 0) --closingCount_;
  }
  Release(thread);

  if (replacementDue) StartReplacements(endedKind, endedNumber);
  const bool lastEnded = closing_ ? liveThreadCount_ == 0 : !endsOnItsOwn && closingCount_ == 0;
  if (counted && lastEnded && !restarting_) owner_.CloseWindow();
}

void TThreadTable::Release(QThread* thread) {
  owned_.erase(thread);
  // The thread has left its run: this join returns at once.
  thread->wait();
  thread->deleteLater();
}

bool TThreadTable::StopAllThreads() {
  // After a forced end nothing is awaited any longer.
  if (forcedEnd_) return false;
  closing_ = true;
  // Restarts still waiting for an old thread are dropped: nothing starts during a close.
  for (int slot = 1; slot <= slotCount_; ++slot) slots_[static_cast<std::size_t>(slot - 1)].restartPending = false;
  pendingRestarts_ = 0;
  queuedRestarts_.clear();
  restarting_ = false;
  for (QThread* outside : {supervision_, ftp_}) {
    if (outside && outside->isRunning() && counted_.insert(outside).second) ++liveThreadCount_;
  }
  for (QThread* thread : owned_) thread->requestInterruption();
  return liveThreadCount_ > 0;
}

void TThreadTable::ForceThreadsEnded() {
  if (ftp_ && ftp_->isRunning()) {
    // Never a forced end (it would leave the thread's locks held and its files half
    // written): the close waits a little longer and then leaves a thread that does not
    // stop behind; the program then ends without joining it.
    ftp_->requestInterruption();
    ftp_->wait(QDeadlineTimer(kForcedEndWaitMs));
  }
  liveThreadCount_ = 0;
  closingCount_ = 0;
  counted_.clear();
  forcedEnd_ = true;
}

int TThreadTable::RunningThreadObjects() const {
  int running = 0;
  for (QThread* thread : owned_)
    if (thread->isRunning()) ++running;
  return running;
}

void TThreadTable::SjekkKoe() {
  const auto& washer = WasherDosing();
  if (!washer.CountQueuedWashers || !washer.DosingQueueWaitSeconds) return;
  const int count = washer.CountQueuedWashers();
  if (count == 0) return;
  for (int n = 1; n <= NumberOfWashers; ++n) {
    if (washer.DosingQueueWaitSeconds(n) <= kQueueTimeoutSeconds) continue;
    const QString stamp = DateTimeText(zov::Now());
    AppendTextLine(ErrorDir + QStringLiteral("KoeFeilNy.Txt"),
                   stamp + QStringLiteral(";Maskin :") + QString::number(n) +
                       QStringLiteral(" tatt ut av kø etter 900 sec;") + QString::number(count));
    if (washer.ReleaseDosingTurn) washer.ReleaseDosingTurn(n);
    RestartThreads(1, n);
    WasherDosingActive[n] = false;
    QueueOutboxMessage(ReadVarFil(QStringLiteral("Program"), QStringLiteral("FrigiStoppMail"), QString()),
                       stamp + QLatin1Char(' ') + owner_.Caption() + QStringLiteral(" Maskin: ") + QString::number(n) +
                           QStringLiteral(" tatt ut av kø etter 900 sec, antall i koe=") + QString::number(count));
  }
}
