/*
 * Keeps one table of forty washer slots and thirty queue-group busy flags that RequestDosingTurn
 * fills, GrantDosingTurn decides on and ReleaseDosingTurn empties, all under QueueLock.
 * DoseInQueueTurn drives a washer through that sequence, polling GrantDosingTurn through the
 * caller's one-second sleep and logging queue events to week-numbered files in the error folder.
 * InitDosingQueue sets each washer's priority group, which GrantDosingTurn reads. The read-only
 * helpers hand out copies, and SaveDosingQueue writes a snapshot. Powder requests take a lock of
 * their own and only append to a log.
 */
#include "washer/dosing_queue.h"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "washer/washer_keys.h"
#include "washer/setup_tables.h"

namespace {

// A washer's place: empty marks a free slot, and granted is set only by GrantDosingTurn and
// cleared by ReleaseDosingTurn or a new request.
struct QueueEntry {
  bool empty = true;
  QDateTime entryTime;
  std::int64_t entryMs = 0;  // the same instant, for the comparisons
  int dosingGroup = 0;
  int queueGroup = 0;
  bool granted = false;
};

// Every array is one longer than its count so that washer n and group n index directly; index 0 is
// never used. priority is per request, priorityGroup per washer from set-up.
struct QueueTable {
  std::array<QueueEntry, kDosingQueueSlots + 1> entries;
  std::array<bool, kDosingQueueGroups + 1> groupBusy{};
  std::array<bool, kDosingQueueSlots + 1> priority{};
  std::array<int, kDosingQueueSlots + 1> priorityGroup{};
};

// The table and its lock live as long as the program: washer threads that outlive the
// main window's close may still release their turn.
QueueTable& Queue() {
  static auto* table = new QueueTable;
  return *table;
}
std::mutex& QueueLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
// The powder log has its own lock so that a powder file append never holds up the queue.
std::mutex& PowderLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

bool WasherInQueueRange(int washer) { return washer >= 1 && washer <= kDosingQueueSlots; }


// The oldest occupied slot that `fits`, the lowest number on equal times.
std::optional<int> OldestSlot(const QueueTable& q, const std::function<bool(int)>& fits) {
  std::optional<int> best;
  for (int n = 1; n <= kDosingQueueSlots; ++n) {
    const QueueEntry& e = q.entries[n];
    if (e.empty || !fits(n)) continue;
    // The strict comparison keeps the earlier, lower-numbered slot on equal times: washers 4 and 9
    // entered in the same millisecond give 4.
    if (!best || e.entryMs < q.entries[*best].entryMs) best = n;
  }
  return best;
}

const QString kQueueLogHeader = QStringLiteral("Time;Type;Maskin;ParaGruppe;Gruppe;B;MinTurNaa");

// The week number is part of the file name, so each week gets its own MStatus and KoeError files.
QString QueueLogFile(const QString& name) { return ErrorDir + WeekNumberText(zov::Now().date()) + name; }

void AppendQueueLine(const QString& name, const QString& text) {
  AppendLogLine(QueueLogFile(name), kQueueLogHeader, DateTimeText(zov::Now()) + text);
}

}  // namespace

void InitDosingQueue() {
  std::array<int, kDosingQueueSlots + 1> groups{};
  // The settings are read before the lock is taken, so no file read happens under it.
  for (int n = 1; n <= kDosingQueueSlots; ++n)
    groups[n] = ReadVarFilInt(WasherSection(n), QStringLiteral("PriorityGroup"),
                               WasherKeyDefaultInt(QStringLiteral("PriorityGroup")));
  std::lock_guard<std::mutex> guard(QueueLock());
  QueueTable& q = Queue();
  q.entries.fill(QueueEntry{});
  q.groupBusy.fill(false);
  q.priority.fill(false);
  q.priorityGroup = groups;
}

void RequestDosingTurn(int washer, int queueGroup, int dosingGroup, bool& thrownOut, bool& granted, bool priority) {
  granted = false;
  if (!WasherInQueueRange(washer)) {
    thrownOut = true;
    return;
  }
  {
    std::lock_guard<std::mutex> guard(QueueLock());
    QueueTable& q = Queue();
    // An out-of-range group is folded into group 1 rather than refused, so it shares group 1's
    // turn.
    if (queueGroup < 1 || queueGroup > kDosingQueueGroups) queueGroup = 1;
    QueueEntry& e = q.entries[washer];
    // A washer that asks again while it holds the turn gives the turn up: its group
    // stays busy only while a slot of it is granted.
    if (!e.empty && e.granted) q.groupBusy[e.queueGroup] = false;
    const QDateTime now = zov::Now();
    // The slot is overwritten whole, so a repeated request goes to the back by entry time and
    // loses any earlier grant.
    e = QueueEntry{false, now, zov::NowEpochMs(), dosingGroup, queueGroup, false};
    q.priority[washer] = priority;
  }
  // GrantDosingTurn takes QueueLock itself, so it is called only after the scope above has let it
  // go; std::mutex is not recursive.
  granted = GrantDosingTurn(washer, thrownOut);
}

bool GrantDosingTurn(int washer, bool& thrownOut) {
  thrownOut = false;
  if (!WasherInQueueRange(washer)) {
    thrownOut = true;
    return false;
  }
  std::lock_guard<std::mutex> guard(QueueLock());
  QueueTable& q = Queue();
  QueueEntry& me = q.entries[washer];
  // A slot emptied by ReleaseDosingTurn from another thread while this washer still polled reports
  // the washer thrown out.
  if (me.empty) {
    thrownOut = true;
    return false;
  }
  const int group = me.queueGroup;
  // While another slot of the group holds the turn, no one in the group is chosen, whatever its
  // priority.
  if (q.groupBusy[group]) return false;
  // The priority pass ignores groups: a waiting priority request in another group makes the
  // candidate not this washer, so this one waits until that request is granted and released.
  std::optional<int> candidate = OldestSlot(q, [&q](int n) { return q.priority[n]; });
  const int priorityGroup = q.priorityGroup[washer];
  if (!candidate && priorityGroup != 0)
    candidate = OldestSlot(q, [&q, group, priorityGroup](int n) {
      return q.entries[n].queueGroup == group && q.entries[n].dosingGroup == priorityGroup;
    });
  if (!candidate) candidate = OldestSlot(q, [&q, group](int n) { return q.entries[n].queueGroup == group; });
  // An empty candidate also differs from washer. Example: washers 3 and 5 in group 2 without
  // priority, 5 entered first: on 3's call the candidate is 5, so 3 waits until 5 is released.
  if (candidate != washer) return false;
  me.granted = true;
  q.groupBusy[group] = true;
  return true;
}

void ReleaseDosingTurn(int washer) {
  if (!WasherInQueueRange(washer)) return;
  std::lock_guard<std::mutex> guard(QueueLock());
  QueueTable& q = Queue();
  QueueEntry& e = q.entries[washer];
  if (e.empty) return;
  // The group is freed only when this slot held the turn, so taking out a waiting washer leaves
  // the holder's group busy.
  if (e.granted) q.groupBusy[e.queueGroup] = false;
  e.empty = true;
  e.granted = false;
}

int DosingQueueWaitSeconds(int washer) {
  if (!WasherInQueueRange(washer)) return -1;
  // The time is read before the lock; a wait 2999 ms after entry reads 2 by the integer division.
  const std::int64_t now = zov::NowEpochMs();
  std::lock_guard<std::mutex> guard(QueueLock());
  const QueueEntry& e = Queue().entries[washer];
  if (e.empty) return -1;
  return static_cast<int>((now - e.entryMs) / 1000);
}

int CountQueuedWashers() {
  std::lock_guard<std::mutex> guard(QueueLock());
  int count = 0;
  for (int n = 1; n <= kDosingQueueSlots; ++n)
    if (!Queue().entries[n].empty) ++count;
  return count;
}

DosingQueueSlot DosingQueueSlotOf(int washer) {
  if (!WasherInQueueRange(washer)) return {};
  std::lock_guard<std::mutex> guard(QueueLock());
  const QueueEntry& e = Queue().entries[washer];
  return DosingQueueSlot{e.empty, e.entryTime, e.dosingGroup, e.queueGroup, e.granted, Queue().priority[washer]};
}

bool DosingQueueGroupBusy(int queueGroup) {
  if (queueGroup < 1 || queueGroup > kDosingQueueGroups) return false;
  std::lock_guard<std::mutex> guard(QueueLock());
  return Queue().groupBusy[queueGroup];
}

void SaveDosingQueue() {
  std::array<QueueEntry, kDosingQueueSlots + 1> entries;
  {
    std::lock_guard<std::mutex> guard(QueueLock());
    // The table is copied under the lock and written after it, keeping the file write outside
    // QueueLock.
    entries = Queue().entries;
  }
  // One rewrite for all forty washers: the close must not flush the file forty times.
  std::vector<zov::IniFile::SectionEntries> sections;
  for (int n = 1; n <= kDosingQueueSlots; ++n) {
    const QueueEntry& e = entries[n];
    // An empty slot writes only Empty; granted and priority are written for no slot.
    std::vector<std::pair<QString, QString>> keys{{QStringLiteral("Empty"), BoolToText(e.empty)}};
    if (!e.empty) {
      keys.emplace_back(QStringLiteral("DateTime"),
                        DateText(e.entryTime.date()) + QLatin1Char(' ') + TimeText(e.entryTime.time()));
      keys.emplace_back(QStringLiteral("Stepp"), QString::number(e.dosingGroup));
      keys.emplace_back(QStringLiteral("Gruppe"), QString::number(e.queueGroup));
    }
    sections.emplace_back(WasherSection(n), std::move(keys));
  }
  WriteIniSectionsKeys(QStringLiteral("Queue"), sections);
}

void AddPowderRequest(int unit, int valve, int seconds) {
  const QDateTime now = zov::Now();
  std::lock_guard<std::mutex> guard(PowderLock());
  AppendLogLine(ErrorDir + QStringLiteral("PowderQueue") + WeekNumberText(now.date()) + QLatin1Char('_') +
                    QString::number(unit) + QStringLiteral(".Txt"),
                QStringLiteral("DateTime;Unit;Valve;Timer"),
                DateTimeText(now) + QLatin1Char(';') + QString::number(unit) + QLatin1Char(';') +
                    QString::number(valve) + QLatin1Char(';') +
                    QStringLiteral("%1").arg(seconds, 4, 10, QLatin1Char('0')) + QStringLiteral(";Queue"));
}

bool DoseInQueueTurn(int washer, int queueGroup, int dosingGroup, const DosingTurnCalls& calls) {
  // Both settings are read at every batch, so a change applies from the next dosing.
  const bool priority = ReadVarFilBool(WasherSection(washer), QStringLiteral("DosingPriority"), false);
  const bool logging = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("KoeLogging"), false);
  bool thrownOut = false, granted = false;
  RequestDosingTurn(washer, queueGroup, dosingGroup, thrownOut, granted, priority);
  const QString fields = QLatin1Char(';') + QString::number(washer) + QLatin1Char(';') + QString::number(queueGroup) +
                         QLatin1Char(';') + QString::number(dosingGroup) + QLatin1Char(';') + BoolToText(priority);
  // Every way out gives the turn back; only a washer the queue threw out says so in the
  // status file, whether or not the queue events are logged.
  const auto leave = [washer, &thrownOut] {
    ReleaseDosingTurn(washer);
    if (thrownOut)
      AppendQueueLine(QStringLiteral("MStatus.Txt"), QStringLiteral(";kastet ut av koe;") + QString::number(washer));
  };
  if (thrownOut) {
    AppendQueueLine(QStringLiteral("KoeError.Txt"), QStringLiteral(";KøError") + fields + QLatin1Char(';') +
                                                        BoolToText(granted));
    leave();
    return false;
  }
  bool dosed = false;
  try {
    // queued and everySecond are skipped when empty, while sleepOneSecond and dose are called
    // without such a check.
    if (calls.queued) calls.queued();
    if (logging) AppendQueueLine(QStringLiteral("MStatus.Txt"), QStringLiteral(";InnPåKø") + fields);
    while (!granted && !thrownOut) {
      // A stop request ends the wait without a turn; the slot is then released and the function
      // returns false.
      if (!calls.sleepOneSecond()) break;
      if (calls.everySecond) calls.everySecond();
      granted = GrantDosingTurn(washer, thrownOut);
    }
    if (granted) {
      if (logging)
        AppendQueueLine(QStringLiteral("MStatus.Txt"), QStringLiteral(";InnTilDosering;") + QString::number(washer));
      calls.dose();
      dosed = true;
      if (logging) AppendQueueLine(QStringLiteral("MStatus.Txt"), QStringLiteral(";UtavKø;") + QString::number(washer));
    }
  } catch (...) {
    // An exception from queued, the wait or the dose still releases the slot and frees its group
    // before it goes on to the caller.
    leave();
    throw;
  }
  leave();
  return dosed;
}
