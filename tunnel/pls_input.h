#pragma once
// The PLC move latch: per subscriber (a tunnel dosing group of a tunnel with rail system
// 4) the module-move bits the PLC reported, kept until the subscriber has seen and cleared
// them. Bits are numbered 1..64 (bit n is bit n - 1 of the mask); entries 1..50. One lock
// guards the table, held only for the table operations.
#include <cstdint>
#include <mutex>

inline constexpr int kPlsInputEntries = 50;

extern int PlsInputCount;  // the highest entry in use
extern int PlsInputKeys[kPlsInputEntries + 1];
extern std::uint64_t PlsInputMasks[kPlsInputEntries + 1];
extern bool PlsInputLive[kPlsInputEntries + 1];
extern std::mutex PlsInputLock;

// Every entry free (program start; tests).
void ClearPlsInputs();
// Takes the lowest free entry for the key, its mask empty. Only when all 50 are live is
// entry 50 taken over.
void PlsInputRegister(int key, int& index);
// Frees an entry (its subscriber ends), so a restarted subscriber does not use up the table.
void PlsInputRelease(int index);
// ORs the bits into every live entry of the key.
void PlsInputSetBits(int key, std::uint64_t bits);
void PlsInputClearBit(int index, int bit);
// An index outside 1..50 (or a free entry) reads as empty, with ok true.
void PlsInputRead(int index, std::uint64_t& bits, bool& ok);
void PlsInputTestBit(int index, int bit, bool& set, bool& ok);
