/*
 * Holds the wait and done bit sets shared by the dosing groups. SetSyncMask fills a group's wait
 * set before a module step, and WaitSyncPoint empties it point by point as groups arrive. An
 * arriving group clears its own wait bit and adds its dosed flag to the tunnel's done set. It then
 * polls until no group of the tunnel still waits on the point, and finally reads back whether any
 * arrival dosed. Only ClearSyncPoints touches index 0 of the tables; the other functions act only
 * from tunnel and group 1.
 */
#include "tunnel/sync_points.h"

#include "mcu/mcu_thread.h"
#include "platform/clock.h"

SyncPointSet SyncWaitMasks[kMaxTunnels + 1][kSyncGroups + 1];
SyncPointSet SyncDoneMasks[kMaxTunnels + 1];
std::mutex SyncLock;

namespace {

// With 1000 ms between questions, a wait lasts about 59 s at most.
constexpr int kSyncQuestions = 60;
constexpr int kSyncPauseMs = 1000;

bool SyncTunnel(int tunnel) { return tunnel >= 1 && tunnel <= kMaxTunnels; }
bool SyncGroup(int group) { return group >= 1 && group <= kSyncGroups; }
// 0..255 matches the 256 bits of a SyncPointSet.
bool SyncPoint(int point) { return point >= 0 && point <= 255; }

}  // namespace

void ClearSyncPoints() {
  std::lock_guard<std::mutex> hold(SyncLock);
  for (auto& tunnel : SyncWaitMasks)
    for (SyncPointSet& group : tunnel) group.reset();
  for (SyncPointSet& done : SyncDoneMasks) done.reset();
}

void SetSyncMask(int tunnel, int group, const SyncPointSet& mask) {
  if (SyncTunnel(tunnel) && SyncGroup(group)) {
    std::lock_guard<std::mutex> hold(SyncLock);
    SyncWaitMasks[tunnel][group] = mask;
    // Emptying the tunnel's done set starts the collection of dosed flags for a new step.
    SyncDoneMasks[tunnel].reset();
  }
  // The pause is taken even when tunnel or group is out of range.
  zov::SleepMs(kSyncPauseMs);
}

bool AnyGroupWaitingOnSync(int tunnel, int point) {
  if (!SyncTunnel(tunnel) || !SyncPoint(point)) return false;
  std::lock_guard<std::mutex> hold(SyncLock);
  for (int g = 1; g <= kSyncGroups; ++g)
    if (SyncWaitMasks[tunnel][g].test(static_cast<std::size_t>(point))) return true;
  return false;
}

bool WaitSyncPoint(const std::function<bool()>& terminated, int tunnel, int group, int point, bool& dosed,
                   QString& info) {
  const bool valid = SyncTunnel(tunnel) && SyncPoint(point);
  if (valid) {
    std::lock_guard<std::mutex> hold(SyncLock);
    // A group out of range still marks the done set and waits; it just has no wait bit to clear.
    if (SyncGroup(group)) SyncWaitMasks[tunnel][group].reset(static_cast<std::size_t>(point));
    if (dosed) SyncDoneMasks[tunnel].set(static_cast<std::size_t>(point));
  }
  bool waiting = false;
  bool stopped = false;
  for (int question = 1; question <= kSyncQuestions; ++question) {
    // A stop ends the wait at once and makes the result false, whatever the last answer was.
    if (terminated && terminated()) {
      stopped = true;
      break;
    }
    waiting = AnyGroupWaitingOnSync(tunnel, point);
    if (!waiting) break;
    // The last question is not followed by a pause: its answer is the result.
    if (question < kSyncQuestions) zov::SleepMs(kSyncPauseMs);
  }
  if (valid) {
    std::lock_guard<std::mutex> hold(SyncLock);
    // Only ORed in, so a caller that arrived with true keeps true.
    dosed = dosed || SyncDoneMasks[tunnel].test(static_cast<std::size_t>(point));
  }
  info.clear();
  return !stopped && !waiting;
}

bool WaitSyncPoint(const TMCU* thread, int tunnel, int group, int point, bool& dosed, QString& info) {
  // A null thread never counts as stopped.
  return WaitSyncPoint([thread] { return thread && thread->IsTerminated(); }, tunnel, group, point, dosed, info);
}
