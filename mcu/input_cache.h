#pragma once
// Digital inputs of the MCU and MCU2 cards. Many threads read the same card's inputs
// within a second and a short pulse may come and go between two reads, so the input read
// keeps per card address a short-lived copy of the last read (its life is MCUSec) and two
// latches fed by every ordinary read; threads may register watches that latch changes of
// one card's inputs for them until they reset the latch.
//
// Input n is bit n-1 of a 32-bit word throughout.
//
// Locks: the cache has its own leaf lock, taken inside the line lock (by the read) or on
// its own (the cache test, the latch read) and never held while another lock is taken.
// InputWatchLock comes after the line lock and is never held while a line lock is taken.
#include <QString>

#include <cstdint>

inline constexpr int kMaxInputWatches = 50;

struct McuInputCacheEntry {
  std::uint32_t Inputs = 0;               // the last cached read
  std::uint32_t AlwaysOnLatch = ~0u;      // on at every read since program start
  std::uint32_t SeenOnLatch = 0;          // seen on at any read since program start
  std::int64_t ValidUntilMs = 0;          // ms since the epoch: Inputs may answer until then
  std::int64_t LastReadMs = 0;            // ms since the epoch of the last cached read
};

// Every entry as at program start, so that the first read of each card goes to the line.
// Part of InitMcuCom; uses McuSec.
void ClearMcuInputCache();
// A consistent copy of one address's entry (0..32).
McuInputCacheEntry CopyMcuInputCache(int address);

// Command 11. time 0 is the ordinary read: it may be answered from the cache and feeds
// the cache, its latches and the watches. Any other time makes a fresh read that neither
// uses nor updates them. inputs is written only when ok.
void LesInnganger(const QString& tag, int port, int address, std::uint8_t time, std::uint32_t& inputs, bool& ok);
// One input (1..16 on an MCU card, 1..32 on an MCU2 card) through the ordinary read.
void LesInngang(const QString& tag, int port, int address, int input, bool& value, bool& ok);
// After an ordinary read: onWanted true: the input is on now or was seen on at any read
// since program start; onWanted false: it is off now or was seen off at any read since
// then. False when the read failed.
bool LesInngangLatch(const QString& tag, int port, int address, int input, bool onWanted, bool& ok);

// Input watches, numbered 1..50: a registration takes the lowest free watch; only with all
// 50 live does it take over watch 50. A watch lives until its owner removes it.
void AddInputWatch(int address, int& slot);
// Frees a watch (its owner ends), so a restarted owner does not use up the table.
void RemoveInputWatch(int slot);
// Restarts both latches of one input of a watch.
void ResetInputWatchLatch(int slot, int input);
// Fed by every ordinary read of the address.
void MergeInputWatchLatches(int address, std::uint32_t alwaysOnMask, std::uint32_t seenOnMask);
// Reads the watch's card on the MCU line (tag "MCUInput", the cache may answer) and
// combines the inputs with the watch's latch: onWanted: on now or seen on since the latch
// was reset; otherwise on now and at every read since then. bits is written only when ok.
void ReadInputWatch(int slot, bool onWanted, std::uint32_t& bits, bool& ok);
bool ReadInputWatchBit(int slot, int input, bool onWanted, bool& ok);

struct InputWatch {
  int Address = 0;
  std::uint32_t OnLatch = 0;
  std::uint32_t OffLatch = ~0u;
};
int InputWatchesRegistered();
// A copy of one watch; a slot outside the registered ones reads as an empty watch.
InputWatch CopyInputWatch(int slot);
// No watch registered, as at program start.
void ClearInputWatches();
