#pragma once
// The dosing queue: washers that share dosing equipment (one queue group) dose one at a
// time. A washer thread requests its turn, polls once a second until it is granted,
// doses, and releases it; the main window's watchdog takes out a washer that waited too
// long. One table for the whole program under one lock that lives as long as the
// program; no operation holds it across another call, a file write or a sleep.
//
// Washers 1..40, queue groups 1..30. A queue group is busy exactly while one of its
// slots is granted.
#include <QDateTime>
#include <QString>

#include <functional>

inline constexpr int kDosingQueueSlots = 40;
inline constexpr int kDosingQueueGroups = 30;

// One washer's place in the queue, as a copy.
struct DosingQueueSlot {
  bool empty = true;
  QDateTime entryTime;
  int dosingGroup = 0;
  int queueGroup = 0;
  bool granted = false;
  bool priority = false;
};

// Empties the queue and reads each washer's VarFil [Extractor<n>] "PriorityGroup".
// Called by the main window when it is created.
void InitDosingQueue();
// Puts the washer in the queue (again, with a new entry time, when it was there) and
// tries to grant its turn at once. A washer outside 1..40 is thrown out; a queue group
// outside 1..30 counts as group 1.
void RequestDosingTurn(int washer, int queueGroup, int dosingGroup, bool& thrownOut, bool& granted, bool priority);
// Whether the washer may dose now. Thrown out when its slot was emptied meanwhile.
// Within each pass the oldest entry wins, on equal times the lowest washer: (1) any
// priority request of any group, (2) the requester's group entries of its priority
// group, (3) the requester's group.
bool GrantDosingTurn(int washer, bool& thrownOut);
// Takes the washer out and frees its queue group when it held the turn.
void ReleaseDosingTurn(int washer);
// Whole seconds since the washer entered the queue; -1 when it is not queued.
int DosingQueueWaitSeconds(int washer);
int CountQueuedWashers();
// Writes the queue to "Queue" in the data folder, for service; nothing reads it back.
void SaveDosingQueue();
// For status displays and tests.
DosingQueueSlot DosingQueueSlotOf(int washer);
bool DosingQueueGroupBusy(int queueGroup);

// A powder column is not pumped: the request goes to the error folder's
// "PowderQueue<ww>_<unit>.Txt" under a lock of its own.
void AddPowderRequest(int unit, int valve, int seconds);

// How one batch of a washer meets the queue.
struct DosingTurnCalls {
  // Sleeps about a second; false when the thread is asked to stop.
  std::function<bool()> sleepOneSecond;
  // Run once a second while the washer waits (the pH supervision).
  std::function<void()> everySecond;
  // The dosing itself, run in the washer's turn.
  std::function<void()> dose;
  // Run once the washer stands in the queue (not when it was thrown out at its
  // request), before the wait: the washer is held there while it waits for its turn.
  std::function<void()> queued;
};
// The washer's way through the queue: request (with VarFil [Extractor<n>]
// "DosingPriority"), wait once a second until granted, dose, release. The turn is
// released also when the dosing throws (the exception goes on to the caller) or the
// thread stops while waiting. A washer thrown out at its request gives up with a
// "KoeError" line; a washer thrown out, at its request or while waiting, gets a "kastet
// ut av koe" line in the "MStatus" file whatever "KoeLogging" says. With VarFil
// [Program] "KoeLogging" the queue events go to the "MStatus" file as well.
// True when the dosing ran.
bool DoseInQueueTurn(int washer, int queueGroup, int dosingGroup, const DosingTurnCalls& calls);
