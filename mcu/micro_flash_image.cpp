#include "mcu/micro_flash_image.h"

TFlash MicroFlashImage;

std::uint8_t TFlash::Byte(int page, int offset) const {
  if (page < 0 || page >= kPageCount || offset < 0 || offset >= kPageSize) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  return pages_[static_cast<std::size_t>(page)][static_cast<std::size_t>(offset)];
}

void TFlash::Write(int page, int offset, std::span<const std::uint8_t> bytes) {
  if (page < 0 || page >= kPageCount || offset < 0) return;
  std::lock_guard<std::mutex> guard(lock_);
  auto& target = pages_[static_cast<std::size_t>(page)];
  for (std::size_t i = 0; i < bytes.size() && offset + static_cast<int>(i) < kPageSize; ++i)
    target[static_cast<std::size_t>(offset) + i] = bytes[i];
}

void TFlash::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& page : pages_) page.fill(0);
}
