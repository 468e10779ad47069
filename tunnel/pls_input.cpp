/*
 * Keeps the table that the header declares, as parallel arrays indexed by entry. Slot 0 is never
 * used, and no live entry lies above PlsInputCount. Entries are taken and freed with Register and
 * Release. SetBits reaches entries by key, while ClearBit, Read and TestBit reach them by index.
 */
#include "tunnel/pls_input.h"

int PlsInputCount = 0;
int PlsInputKeys[kPlsInputEntries + 1] = {};
std::uint64_t PlsInputMasks[kPlsInputEntries + 1] = {};
bool PlsInputLive[kPlsInputEntries + 1] = {};
std::mutex PlsInputLock;

namespace {

bool PlsEntry(int index) { return index >= 1 && index <= kPlsInputEntries; }
// A bit outside 1..64 gives an empty mask, so clearing or testing it does nothing. For example,
// bit 3 gives 0b100.
std::uint64_t PlsBit(int bit) { return bit >= 1 && bit <= 64 ? std::uint64_t{1} << (bit - 1) : 0; }

}  // namespace

void ClearPlsInputs() {
  std::lock_guard<std::mutex> hold(PlsInputLock);
  PlsInputCount = 0;
  for (int i = 0; i <= kPlsInputEntries; ++i) {
    PlsInputKeys[i] = 0;
    PlsInputMasks[i] = 0;
    PlsInputLive[i] = false;
  }
}

void PlsInputRegister(int key, int& index) {
  std::lock_guard<std::mutex> hold(PlsInputLock);
  // The index starts at the last entry, so when every entry is live, entry 50 is reused and its
  // old mask is dropped.
  index = kPlsInputEntries;
  for (int i = 1; i <= kPlsInputEntries; ++i)
    if (!PlsInputLive[i]) {
      index = i;
      break;
    }
  PlsInputLive[index] = true;
  PlsInputKeys[index] = key;
  PlsInputMasks[index] = 0;
  if (index > PlsInputCount) PlsInputCount = index;
}

// After the release, the count falls past every free entry at the top. With entries 1 and 3 live,
// releasing 3 leaves a count of 1.
void PlsInputRelease(int index) {
  if (!PlsEntry(index)) return;
  std::lock_guard<std::mutex> hold(PlsInputLock);
  PlsInputLive[index] = false;
  PlsInputKeys[index] = 0;
  PlsInputMasks[index] = 0;
  while (PlsInputCount > 0 && !PlsInputLive[PlsInputCount]) --PlsInputCount;
}

void PlsInputSetBits(int key, std::uint64_t bits) {
  std::lock_guard<std::mutex> hold(PlsInputLock);
  for (int i = 1; i <= PlsInputCount; ++i)
    if (PlsInputLive[i] && PlsInputKeys[i] == key) PlsInputMasks[i] |= bits;
}

void PlsInputClearBit(int index, int bit) {
  if (!PlsEntry(index)) return;
  std::lock_guard<std::mutex> hold(PlsInputLock);
  PlsInputMasks[index] &= ~PlsBit(bit);
}

void PlsInputRead(int index, std::uint64_t& bits, bool& ok) {
  // ok is never false. An index out of range returns before the lock is taken, with bits already
  // 0.
  ok = true;
  bits = 0;
  if (!PlsEntry(index)) return;
  std::lock_guard<std::mutex> hold(PlsInputLock);
  bits = PlsInputLive[index] ? PlsInputMasks[index] : 0;
}

void PlsInputTestBit(int index, int bit, bool& set, bool& ok) {
  std::uint64_t bits = 0;
  PlsInputRead(index, bits, ok);
  set = ok && (bits & PlsBit(bit)) != 0;
}
