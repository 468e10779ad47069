#pragma once
// The PC's mirror of the Micro card's data flash: 57 pages of 512 bytes, page 0 the
// card's system page. The Micro card thread fills it; until it has, every byte reads 0.
// Windows of other folders only read single bytes of it (the highest machine number,
// the flag that chooses the descriptions of error 72); the Micro screen and card thread
// move whole pages and ranges. Any thread: every access holds the image's lock for the
// copy only.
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

  using Page = std::array<std::uint8_t, kPageSize>;
  static constexpr int kImageSize = kPageCount * kPageSize;
  // A copy of one page; all zero for a page outside the image.
  Page ReadPage(int page) const;
  // Replaces one page whole; a page outside the image is ignored.
  void WritePage(int page, const Page& bytes);
  // Bytes at an offset of the whole image (page * 512 + offset), free to run from one
  // page into the next. False, and nothing read or written, when the range does not lie
  // inside the image.
  bool ReadRange(int imageOffset, std::span<std::uint8_t> out) const;
  bool WriteRange(int imageOffset, std::span<const std::uint8_t> bytes);

 private:
  mutable std::mutex lock_;
  std::array<std::array<std::uint8_t, kPageSize>, kPageCount> pages_{};
};

extern TFlash MicroFlashImage;
