#pragma once
// The shared MV/MVC card records as a test sets and reads them: each under the card's
// lock, the way the card polling leaves them.
#include "core/global_settings.h"

#include <functional>
#include <mutex>

namespace zov::test {

inline void ChangeMvcRecord(int n, const std::function<void(TMvcCard&)>& change) {
  std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
  change(MvcCards[n]);
}

inline TMvcCard MvcRecordOf(int n) {
  std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
  return MvcCards[n];
}

}  // namespace zov::test
