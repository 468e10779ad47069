#pragma once
// TMaskinGr: a group unit thread. In group unit mode a washer is not dosed by one washer
// thread but by one of these per group unit number (MachineIO field 18) among its visible
// dosing columns. The thread watches a 5-bit field of one MCU input word: 1..10 ask for
// the dosing entry of that number (the columns whose field 10 holds it), 16 is the
// program end and 17..31 transfer program 1..15. It doses each entry once per appearance
// of its value with the pump run, switching the entry's valve around it, and keeps the
// washer's frame current. It does not use the dosing queue.
//
// A dosing unit may serve several washers: every thread of one group unit number, of any
// washer, doses under that number's lock, so the unit doses for one washer at a time.
// The lock is held for a whole entry, across its card commands and screen updates; the
// main thread never takes it, so a marshalled call made under it is always served.
#include <QString>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "washer/dosing_thread.h"
#include "washer/setup_tables.h"

inline constexpr int kGroupUnitLockCount = 40;
inline constexpr int kGroupUnitEntryCount = 10;
inline constexpr int kGroupUnitEntryColumns = 10;

// A group unit's lock. It is held for a whole entry, so a thread that wants it may have
// to wait for another washer's whole pump run: that wait ends as soon as the waiting
// thread is stopped, so a stop or a restart never waits for the other washer.
class GroupUnitLock {
 public:
  // Waits until the lock is taken (true) or `stopped` tells that the waiting thread is
  // stopped (false, the lock not taken). A stop gives no wake-up here, so it is asked
  // every few milliseconds while the lock is held by another thread.
  bool LockUnless(const std::function<bool()>& stopped);
  void lock();
  bool try_lock();
  void unlock();

 private:
  std::mutex state_;
  std::condition_variable released_;
  bool held_ = false;
};

// One lock per group unit number 1..40 (index 0 unused): a column's field 18 may hold
// any of them. They live as long as the program.
extern std::array<GroupUnitLock, kGroupUnitLockCount + 1> GroupUnitLocks;
// Taking or releasing the lock of a number outside 1..40 does nothing. Acquire returns
// false when it gave up the wait because `stopped` said so.
bool AcquireGroupUnitLock(int n, const std::function<bool()>& stopped = {});
void ReleaseGroupUnitLock(int n);

// Holds a group unit's lock for its scope, so a stop or an exception never leaves it
// held. A stop during the wait leaves it not held (Held() false).
class GroupUnitLockHold {
 public:
  GroupUnitLockHold(int n, const std::function<bool()>& stopped) : n_(n), held_(AcquireGroupUnitLock(n, stopped)) {}
  ~GroupUnitLockHold() {
    if (held_) ReleaseGroupUnitLock(n_);
  }
  GroupUnitLockHold(const GroupUnitLockHold&) = delete;
  GroupUnitLockHold& operator=(const GroupUnitLockHold&) = delete;
  bool Held() const { return held_; }

 private:
  int n_;
  bool held_;
};

class TMaskinGr : public TBatteri {
 public:
  // One dosing entry: the columns that a signal value e asks for.
  struct Entry {
    std::uint32_t matchValue = 0;  // e in the field's place; 0: not in use
    std::uint32_t mask = 0;        // the field's five bits
    int number = 0;                // e
    int columnCount = 0;
    int valveCloseTime = 0;                             // seconds
    bool armed = true;                                  // may dose at the next appearance of its value
    bool dosed = false;                                 // dosed this cycle, its valve still to be closed
    std::array<int, kGroupUnitEntryColumns> columns{};  // MachineIO rows, in table order
  };

  // What the dose calculation gives one column.
  struct Dose {
    double weight = 1;
    double amount = 0;          // grams per kilo
    double grams = 0;           // the dose
    int capacity = 0;           // ml per minute
    std::uint16_t runTime = 0;  // tenths of a second
    std::uint16_t expectedPulses = 0;
    bool chartMissing = false;  // a counted column whose chart holds no pulses
  };

  // Created in the main thread, not yet running: reads the entry table and the frame's
  // kilo, classification (as the program) and customer. The line is [Program] "MCUCom",
  // the tag "Extractor" + n. `eventsFlag`: this is the washer's first group unit
  // thread, the one that writes the program start and end events.
  TMaskinGr(int washer, int groupUnit, bool eventsFlag, QObject* parent = nullptr);

  const int Washer;
  const int GroupUnit;
  const bool EventsFlag;
  const QString Section;  // "Extractor" + n

  // The thread keeps no counters.
  void SaveState() override {}

  // The entries from the washer's MachineIO rows of this group unit that are visible.
  void LoadGroupTable();
  const Entry& EntryAt(int e) const { return entries_[static_cast<std::size_t>(e)]; }

  // The valve of an entry: on at its first column's row, off at its last column's row.
  void SwitchGroupValve(int e, bool on);
  // Whether the entry's columns ask for any product in the running dosing program.
  bool EntryHasDosing(int e);
  // Doses the entry's columns one after another under the group unit's lock.
  void DoseEntry(int e);
  // The dose of column i (1-based within the entry) of entry e, whose MachineIO row is `row`.
  Dose CalcDosing(int e, int i, double amount, const WasherIORow& row);

  QString RecipeName(int dosingProgram) const;
  int ProductNumber(int e, int i) const;
  QString ProductName(int e, int i) const;
  // Grams per ml as stored; below 0.025 it is reported and taken as 1.
  double ProductWeight(int e, int i);
  // The column's amount in the running dosing program; 0, a negative or no number
  // doses nothing and counts as 0.
  double ColumnAmount(int e, int i) const;
  WasherIORow ReadColumnRow(int e, int i) const;
  // While an emergency button is operated the frame says so and nothing is dosed.
  void WaitEmergencyStop();

 protected:
  void Execute() override;

 private:
  int ColumnRow(int e, int i) const {
    return entries_[static_cast<std::size_t>(e)].columns[static_cast<std::size_t>(i - 1)];
  }
  // One cycle's evaluation of the entries on the debounced input word.
  void EvaluateEntries(std::uint32_t word);
  void CloseDosedValves();
  // The program field c of the cycle's first read.
  void DecodeProgramField(int c);
  void TransferProgram(int c);
  // An event (or error) with its text from the tables and its colour from the colour
  // settings; number 0 lines have no text.
  void WriteGroupEvent(bool isError, int number, int defaultColour, const QString& detail);
  void WriteLogLine(const QString& detail);
  int LogColour() const;

  int interface_ = 1;
  int position_ = 1;
  int valveCloseTime_ = 0;
  bool readNewKilo_ = false;
  bool customerInUse_ = false;
  int program_ = 0;
  int dosingProgram_ = 0;
  // The batch's kilo as shown and reported (-1 while "ReadNewKilo" waits for the
  // operator's), and the kilo the doses are calculated with.
  int kilo_ = -1;
  int doseKilo_ = -1;
  int customer_ = -1;
  bool programEndSeen_ = true;
  QString startText_;
  std::array<Entry, kGroupUnitEntryCount + 1> entries_{};  // 1..10
};
