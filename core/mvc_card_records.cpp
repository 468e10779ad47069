/*
 * Maps MV/MVC card addresses to MvcCards record numbers and back. With washers configured, record
 * n belongs to washer n and its address is that washer's MCUInterFaceNr; without washers the
 * mapping is a fixed offset.
 */
#include "core/mvc_card_records.h"

#include <algorithm>

#include "core/global_settings.h"
#include "core/ini_access.h"

namespace {

constexpr int kMvcRecordFirstAddress = 40;
constexpr int kMvcRecordLastAddress = kMvcRecordFirstAddress + kMaxMvcCards - 1;  // 80
// Record n answers at n + 39 without washers: address 40 is record 1, and record 3 answers at 42.
constexpr int kMvcRecordAddressBase = kMvcRecordFirstAddress - 1;

bool IsMvcRecordAddress(int address) { return address >= kMvcRecordFirstAddress && address <= kMvcRecordLastAddress; }

int WasherCount() { return std::min(NumberOfWashers.load(), kMaxWashers); }

int WasherInterface(int washer) {
  return ReadVarFilInt(QStringLiteral("Extractor") + QString::number(washer), QStringLiteral("MCUInterFaceNr"), 1);
}

}  // namespace

int MvcRecordOfAddress(int address) {
  if (!IsMvcRecordAddress(address)) return 0;
  const int washers = WasherCount();
  if (washers <= 0) return address - kMvcRecordAddressBase;
  for (int n = 1; n <= washers; ++n)
    if (WasherInterface(n) == address) return n;
  return 0;
}

int MvcAddressOfRecord(int n) {
  if (n < 1 || n > kMaxMvcCards) return 0;
  if (WasherCount() <= 0) return n + kMvcRecordAddressBase;
  if (n > WasherCount()) return 0;
  const int address = WasherInterface(n);
  return IsMvcRecordAddress(address) ? address : 0;
}
