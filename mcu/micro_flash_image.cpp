/*
 * Keeps the data-flash mirror as 57 arrays of 512 bytes behind one mutex, with the single instance
 * MicroFlashImage. The page calls check page and offset against the constants before taking the
 * lock, and on a bad place return zeros or do nothing. The range calls treat the image as one run
 * of 29184 bytes, map each image offset to page at / 512 and offset at % 512, and report a bad
 * range with false.
 */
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
  // Stops at the page's end: offset 510 with five bytes writes offsets 510 and 511 and drops the
  // other three.
  for (std::size_t i = 0; i < bytes.size() && offset + static_cast<int>(i) < kPageSize; ++i)
    target[static_cast<std::size_t>(offset) + i] = bytes[i];
}

void TFlash::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& page : pages_) page.fill(0);
}

TFlash::Page TFlash::ReadPage(int page) const {
  if (page < 0 || page >= kPageCount) return Page{};
  std::lock_guard<std::mutex> guard(lock_);
  return pages_[static_cast<std::size_t>(page)];
}

void TFlash::WritePage(int page, const Page& bytes) {
  if (page < 0 || page >= kPageCount) return;
  std::lock_guard<std::mutex> guard(lock_);
  pages_[static_cast<std::size_t>(page)] = bytes;
}

namespace {
bool RangeInsideFlashImage(int imageOffset, std::size_t size) {
  // The range may end exactly at the image's end but not past it: offset 29000 with 184 bytes ends
  // at 29184 and passes, while 185 bytes fail.
  return imageOffset >= 0 && static_cast<std::size_t>(imageOffset) + size <= static_cast<std::size_t>(TFlash::kImageSize);
}
}  // namespace

bool TFlash::ReadRange(int imageOffset, std::span<std::uint8_t> out) const {
  if (!RangeInsideFlashImage(imageOffset, out.size())) return false;
  std::lock_guard<std::mutex> guard(lock_);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(imageOffset) + i;
    // Image offset 600 lands on page 1, offset 88.
    out[i] = pages_[at / kPageSize][at % kPageSize];
  }
  return true;
}

bool TFlash::WriteRange(int imageOffset, std::span<const std::uint8_t> bytes) {
  if (!RangeInsideFlashImage(imageOffset, bytes.size())) return false;
  std::lock_guard<std::mutex> guard(lock_);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(imageOffset) + i;
    pages_[at / kPageSize][at % kPageSize] = bytes[i];
  }
  return true;
}
