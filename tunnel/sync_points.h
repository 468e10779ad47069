#pragma once
// Sync points: the dosing groups of one tunnel meet at numbered points (0..255) while they
// dose one module step, so that the after-dosing outputs are switched only when every
// group taking part has finished, and every group learns whether any of them dosed.
// One lock guards both tables; it is held only for the short table operations, never
// across a sleep, and no other lock is taken under it.
#include <QString>

#include <bitset>
#include <functional>
#include <mutex>

#include "core/global_settings.h"

class TMCU;

inline constexpr int kSyncGroups = 20;
using SyncPointSet = std::bitset<256>;

extern SyncPointSet SyncWaitMasks[kMaxTunnels + 1][kSyncGroups + 1];
extern SyncPointSet SyncDoneMasks[kMaxTunnels + 1];
extern std::mutex SyncLock;

// Empties every wait and done set (once at program start).
void ClearSyncPoints();
// Replaces the group's wait set and empties the tunnel's done set, then sleeps 1000 ms
// outside the lock so that the other groups of the same move publish theirs.
void SetSyncMask(int tunnel, int group, const SyncPointSet& mask);
// Whether any group 1..20 of the tunnel still has the point in its wait set.
bool AnyGroupWaitingOnSync(int tunnel, int point);
// Arrives at the point and waits (at most 60 questions 1000 ms apart) until no group of
// the tunnel waits on it. `dosed` comes back true when any arriving group dosed. False on
// a stop of the calling thread, or when a group still waited at the 60th question.
bool WaitSyncPoint(const TMCU* thread, int tunnel, int group, int point, bool& dosed, QString& info);
bool WaitSyncPoint(const std::function<bool()>& terminated, int tunnel, int group, int point, bool& dosed,
                   QString& info);
