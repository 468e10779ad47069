/*
 * Holds the per-page dirty flags, which the main thread sets when an editor changes a flash page
 * and the card thread takes back, and copies single pages into and out of the Micro flash image.
 * It also holds the atomics the screen and the card thread both read and write.
 */
#include "micro/micro_shared.h"

#include <algorithm>

#include "micro/flash_update.h"

std::array<std::atomic<bool>, TFlash::kPageCount> MicroPageDirty{};
std::atomic<bool> MicroUpdateEnabled{false};

namespace {
bool MicroPageInImage(int page) { return page >= 0 && page < TFlash::kPageCount; }
}  // namespace

void MarkMicroPageDirty(int page) {
  if (!MicroPageInImage(page) || !MicroUpdateEnabled.load()) return;
  MicroPageDirty[static_cast<std::size_t>(page)].store(true);
  if (FlashUpdate != nullptr) FlashUpdate->AddPage(page);
}

bool TakeMicroPageDirty(int page) {
  if (!MicroPageInImage(page)) return false;
  // The flag is read and cleared in one atomic step, so a mark set between a separate load and
  // store cannot be lost.
  return MicroPageDirty[static_cast<std::size_t>(page)].exchange(false);
}

void ClearMicroPageDirty() {
  for (auto& flag : MicroPageDirty) flag.store(false);
}

TFlash::Page CopyMicroPage(int page) { return MicroFlashImage.ReadPage(page); }

void ReplaceMicroPage(int page, std::span<const std::uint8_t, TFlash::kPageSize> bytes) {
  TFlash::Page copy;
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  MicroFlashImage.WritePage(page, copy);
}

std::atomic<int> MicroPollPause{0};
std::atomic<int> MicroDosingMachine{0};
std::atomic<int> FlashRequest{0};
std::atomic<bool> MicroTimeDosingForced{false};
