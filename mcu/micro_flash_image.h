#pragma once
// The PC's mirror of the Micro card's data flash: 57 pages of 512 bytes, page 0 the
// card's system page. The Micro card thread fills it; until it has, every byte reads 0.
// Windows of other folders only read single bytes of it (the highest machine number,
// the flag that chooses the descriptions of error 72). Any thread.
#include <array>
#include <cstdint>
#include <mutex>
#include <span>

class TFlash {
 public:
  static constexpr int kPageCount = 57;
  static constexpr int kPageSize = 512;

  // 0 for a place outside the image.
  std::uint8_t Byte(int page, int offset) const;
  // Copies bytes into one page from `offset` on; bytes past the page's end are dropped.
  void Write(int page, int offset, std::span<const std::uint8_t> bytes);
  // Every byte back to 0.
  void Clear();

 private:
  mutable std::mutex lock_;
  std::array<std::array<std::uint8_t, kPageSize>, kPageCount> pages_{};
};

extern TFlash MicroFlashImage;
