/*
 * Caches each card's last ordinary input read with two latches, and keeps a table of watches that
 * latch one card's inputs for their owners. LesInnganger answers a time-0 read from the cache
 * while it is still valid. Otherwise it sends command 11 and decodes two to four input bytes. On a
 * time-0 read it then books the result into the cache through StoreInputRead and into the watches
 * through MergeInputWatchLatches. The cache lock and InputWatchLock are each taken on their own
 * and are never nested. ReadInputWatch drops the watch lock before it reads.
 */
#include "mcu/input_cache.h"

#include "core/global_settings.h"
#include "mcu/card_families.h"
#include "mcu/mcu_command.h"
#include "platform/clock.h"

#include <array>
#include <cmath>
#include <mutex>

namespace {

constexpr std::uint8_t kReadInputsCommand = 11;
// From this firmware the card takes a time byte and echoes it before the inputs.
constexpr std::int32_t kInputTimeByteFirmware = 20070218;
constexpr int kLongInputReplyLength = 15;  // inputs, always-on mask and seen-on mask

std::mutex gInputCacheLock;
// Indexed directly by card address 0..kMaxMcuAddress.
std::array<McuInputCacheEntry, kMaxMcuAddress + 1> McuInputCache;

// The watch table; guarded by InputWatchLock.
std::mutex InputWatchLock;
// The highest registered slot. Every loop runs over 1..InputWatchCount, and index 0 of each array
// is unused.
int InputWatchCount = 0;
std::array<int, kMaxInputWatches + 1> InputWatchAddress{};
std::array<std::uint32_t, kMaxInputWatches + 1> InputWatchOnLatch{};
std::array<std::uint32_t, kMaxInputWatches + 1> InputWatchOffLatch{};
std::array<bool, kMaxInputWatches + 1> InputWatchLive{};

std::int64_t InputCacheNowMs() { return zov::NowEpochMs(); }

bool CacheAddress(int address) { return address >= 0 && address <= kMaxMcuAddress; }

// Shifts as the cards count: the input number taken modulo 32.
std::uint32_t InputNumberBit(int input) { return std::uint32_t{1} << ((input - 1) & 31); }

bool CachedInputs(int address, std::uint32_t& inputs) {
  if (!CacheAddress(address)) return false;
  const std::int64_t now = InputCacheNowMs();
  std::lock_guard<std::mutex> guard(gInputCacheLock);
  const McuInputCacheEntry& entry = McuInputCache[address];
  // A last read in the future (the clock went back) is treated as stale, just like an expired one.
  if (entry.LastReadMs > now || now > entry.ValidUntilMs) return false;
  inputs = entry.Inputs;
  return true;
}

// Books an ordinary read into the cache and its latches and returns the masks the
// watches are fed with.
void StoreInputRead(int address, std::uint32_t inputs, std::uint32_t& alwaysOnMask, std::uint32_t& seenOnMask) {
  // The masks are narrowed by this read before anything is booked. For a short reply (~0u and 0)
  // both become exactly the inputs. The watches get the masks even for an address outside the
  // cache.
  alwaysOnMask &= inputs;
  seenOnMask |= inputs;
  if (!CacheAddress(address)) return;
  const std::int64_t now = InputCacheNowMs();
  std::lock_guard<std::mutex> guard(gInputCacheLock);
  McuInputCacheEntry& entry = McuInputCache[address];
  entry.LastReadMs = now;
  // With McuSec 2 the read may answer until 2000 ms after it was taken.
  entry.ValidUntilMs = now + std::int64_t{McuSec.load()} * 1000;
  entry.Inputs = inputs;
  entry.AlwaysOnLatch &= alwaysOnMask;
  entry.SeenOnLatch |= seenOnMask;
}

// Slot 0 and slots above the highest registered one are refused.
bool RegisteredWatchSlot(int slot) { return slot >= 1 && slot <= InputWatchCount; }

}  // namespace

void ClearMcuInputCache() {
  const std::int64_t now = InputCacheNowMs();
  std::lock_guard<std::mutex> guard(gInputCacheLock);
  for (McuInputCacheEntry& entry : McuInputCache) {
    entry = McuInputCacheEntry();
    entry.LastReadMs = now;
    // The validity is set 2 * McuSec seconds in the past, so CachedInputs fails until the card has
    // really been read.
    entry.ValidUntilMs = now - 2 * std::int64_t{McuSec.load()} * 1000;
  }
}

McuInputCacheEntry CopyMcuInputCache(int address) {
  if (!CacheAddress(address)) return McuInputCacheEntry();
  std::lock_guard<std::mutex> guard(gInputCacheLock);
  return McuInputCache[address];
}

void LesInnganger(const QString& tag, int port, int address, std::uint8_t time, std::uint32_t& inputs, bool& ok) {
  if (!CheckMcuAddress(port, address, ok)) return;
  // Only a time-0 read may be answered from the cache; the line is then not used at all.
  if (time == 0 && CachedInputs(address, inputs)) {
    ok = true;
    return;
  }
  // The firmware date of this address decides the layout; older cards get no time byte and t stays
  // 0.
  const int t = McuFirmwareDate[address].load() >= kInputTimeByteFirmware ? 1 : 0;
  McuCommand c;
  c.code = kReadInputsCommand;
  c.name = QStringLiteral("LesInnganger");
  // The time is scaled and rounded. Time 10: 1000 / 8.19 = 122.1, plus 0.49 is 122.59, which
  // rounds to byte 123.
  if (t == 1) AppendMcuByte(c.data, static_cast<int>(std::nearbyint(time * 100 / 8.19 + 0.49)));
  // With the time echo the inputs start one byte later; a reply too short to hold two
  // input bytes before its check byte is refused.
  c.lengthOk = [t](int n) { return n == 5 + t || n == 6 || n == 7 || n == kLongInputReplyLength + t; };
  c.decode = [&, t](const McuReply& reply) {
    const int n = reply.Length();
    // The first two input bytes come from a word, and each further byte is shifted in below them.
    // With t 0 and n 7, bytes 5 and 6 follow, giving 32 bits. With n 5 only the 16-bit word is
    // used.
    std::uint32_t read = reply.Word(3 + t);
    if (n >= 6 + t) read = read << 8 | reply.Byte(5 + t);
    if (n >= 7 + t) read = read << 8 | reply.Byte(6 + t);
    inputs = read;
    // A timed read leaves the cache, its latches and the watches untouched.
    if (time != 0) return;
    std::uint32_t alwaysOnMask = ~0u;
    std::uint32_t seenOnMask = 0;
    // Only the long reply carries the card's own masks. Otherwise they start neutral, so that only
    // this read counts.
    if (n == kLongInputReplyLength + t) {
      alwaysOnMask = reply.Long(7 + t);
      seenOnMask = reply.Long(11 + t);
    }
    // This order matters: StoreInputRead narrows the masks with this read before the watches merge
    // them.
    StoreInputRead(address, read, alwaysOnMask, seenOnMask);
    MergeInputWatchLatches(address, alwaysOnMask, seenOnMask);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void LesInngang(const QString& tag, int port, int address, int input, bool& value, bool& ok) {
  if (!CheckMcuAddress(port, address, ok) || !CheckInputNumber(address, input, ok)) return;
  std::uint32_t inputs = 0;
  LesInnganger(tag, port, address, 0, inputs, ok);
  if (ok) value = (inputs & InputNumberBit(input)) != 0;
}

// ok stays false unless the read below succeeds; a separate flag keeps a failed read from
// reporting ok.
bool LesInngangLatch(const QString& tag, int port, int address, int input, bool onWanted, bool& ok) {
  ok = false;
  if (!CheckMcuAddress(port, address, ok)) return false;
  std::uint32_t inputs = 0;
  bool read = false;
  LesInnganger(tag, port, address, 0, inputs, read);
  if (!read) return false;
  ok = true;
  const std::uint32_t m = InputNumberBit(input);
  const McuInputCacheEntry entry = CopyMcuInputCache(address);
  // The input is on now, or was on at some read since program start.
  if (onWanted) return ((entry.SeenOnLatch | inputs) & m) != 0;
  // True when the input is off now or its always-on latch bit is clear. For example, an input on
  // now but off at one earlier read gives true.
  return (entry.AlwaysOnLatch & inputs & m) == 0;
}

void AddInputWatch(int address, int& slot) {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  // The lowest free watch; only with all of them live is the last one taken over.
  slot = kMaxInputWatches;
  for (int i = 1; i <= kMaxInputWatches; ++i)
    if (!InputWatchLive[static_cast<std::size_t>(i)]) {
      slot = i;
      break;
    }
  InputWatchLive[static_cast<std::size_t>(slot)] = true;
  // The count only grows to the highest slot in use.
  if (slot > InputWatchCount) InputWatchCount = slot;
  InputWatchAddress[slot] = address;
  InputWatchOnLatch[slot] = 0;
  // The latches start neutral (on 0, off all ones), so the first merged read defines them.
  InputWatchOffLatch[slot] = ~0u;
}

void RemoveInputWatch(int slot) {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  if (!RegisteredWatchSlot(slot)) return;
  const auto i = static_cast<std::size_t>(slot);
  InputWatchLive[i] = false;
  InputWatchAddress[i] = -1;  // no card: no read feeds it
  InputWatchOnLatch[i] = 0;
  InputWatchOffLatch[i] = ~0u;
  while (InputWatchCount > 0 && !InputWatchLive[static_cast<std::size_t>(InputWatchCount)]) --InputWatchCount;
}

void ResetInputWatchLatch(int slot, int input) {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  if (!RegisteredWatchSlot(slot)) return;
  const std::uint32_t m = InputNumberBit(input);
  // The on latch bit is cleared and the off latch bit is set, so both start again from the next
  // read.
  InputWatchOnLatch[slot] &= ~m;
  InputWatchOffLatch[slot] |= m;
}

void MergeInputWatchLatches(int address, std::uint32_t alwaysOnMask, std::uint32_t seenOnMask) {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  for (int slot = 1; slot <= InputWatchCount; ++slot) {
    // Only watches on the card that was just read take the masks.
    if (InputWatchAddress[slot] != address) continue;
    InputWatchOnLatch[slot] |= seenOnMask;
    InputWatchOffLatch[slot] &= alwaysOnMask;
  }
}

void ReadInputWatch(int slot, bool onWanted, std::uint32_t& bits, bool& ok) {
  ok = false;
  int address;
  {
    // The address is copied under the lock and the lock is released before the read, which takes
    // the line lock.
    std::lock_guard<std::mutex> guard(InputWatchLock);
    if (!RegisteredWatchSlot(slot)) return;
    address = InputWatchAddress[slot];
  }
  std::uint32_t inputs = 0;
  LesInnganger(QStringLiteral("MCUInput"), McuComPort.load(), address, 0, inputs, ok);
  if (!ok) return;
  std::lock_guard<std::mutex> guard(InputWatchLock);
  // The read has already merged itself into the latches when it went to the line. On: inputs | on
  // latch; off: inputs & off latch.
  bits = onWanted ? inputs | InputWatchOnLatch[slot] : inputs & InputWatchOffLatch[slot];
}

bool ReadInputWatchBit(int slot, int input, bool onWanted, bool& ok) {
  std::uint32_t bits = 0;
  ReadInputWatch(slot, onWanted, bits, ok);
  // A failed read returns false whatever the input is.
  return ok && (bits & InputNumberBit(input)) != 0;
}

int InputWatchesRegistered() {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  return InputWatchCount;
}

InputWatch CopyInputWatch(int slot) {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  if (!RegisteredWatchSlot(slot)) return InputWatch();
  return InputWatch{InputWatchAddress[slot], InputWatchOnLatch[slot], InputWatchOffLatch[slot]};
}

void ClearInputWatches() {
  std::lock_guard<std::mutex> guard(InputWatchLock);
  InputWatchCount = 0;
  InputWatchLive.fill(false);
  InputWatchAddress.fill(0);
  InputWatchOnLatch.fill(0);
  InputWatchOffLatch.fill(~0u);
}
