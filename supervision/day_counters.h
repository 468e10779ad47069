#pragma once
// The day counters. The cards count pulses of water meters, energy meters and the like in
// six 32-bit counters per MCU card (four on an MV/MVC terminal card). Once a day, at the
// supervision thread's day change, every counter's day total goes as one line into the
// week's energy file beside the energy-recovery values of the day, and the counters on
// the cards are cleared. A card that restarts (or is swapped) starts counting from 0
// again: an offset per counter carries the count it had, so a day total runs on across
// the restart. The offsets and the last values read survive a program restart in the
// settings file "varfil2".
//
// Counter positions 1..32 are MCU addresses; a position above 16 may stand for the
// MV/MVC card of washer p - 16 instead (CounterPositionMvcCard).
#include <QDate>
#include <QString>

#include <atomic>
#include <cstdint>

inline constexpr int kCounterPositions = 32;
inline constexpr int kCountersPerCard = 6;

// The last raw value read of each counter, and the amount added to the card's raw value:
// a counter's day total is raw + offset, modulo 2^32. Indexed [position 1..32][counter
// 1..6]. The supervision thread's counter logging keeps them current; the day log and
// that logging never work on one position at the same time.
inline std::atomic<std::uint32_t> CounterLastValues[kCounterPositions + 1][kCountersPerCard + 1];
inline std::atomic<std::uint32_t> CounterOffsets[kCounterPositions + 1][kCountersPerCard + 1];
// The position has at least one counter in use (filled by the counter set-up load).
inline std::atomic<bool> McuHasCounters[kCounterPositions + 1];

// The MV/MVC card (1..41, address card + 39) counted at a position: a position above 16
// stands for washer p - 16, whose interface ([Extractor<p - 16>] MCUInterFaceNr, default
// 1) above 39 is a card. 0: the position is the MCU card of that address.
int CounterPositionMvcCard(int position);

// A stored counter value: an unsigned 32-bit decimal. Anything else (a sign, a fraction,
// letters, a value beyond 32 bits) reads 0.
std::uint32_t UnsignedCounterText(const QString& text);

// At start, after the lines are open and before any thread runs: the offsets saved at the
// last close, plus the last value saved for a counter the card now reads below it (the
// card restarted while the program was off).
void LoadCounterOffsets();
// At close, after the threads ended: the last values and offsets of the configured MCU
// cards into "varfil2".
void SaveCounterOffsets();

// Writes the day line of `productionDay` (the production day that ended) and clears the
// counters on the cards. A card already known out of contact gets one try in the whole
// line (its read); when that fails it is taken as a failed read and not asked to clear. False when the energy file could not be opened or written or
// something failed on the way; that is noted in the yearly runtime-error file with the
// day, since the caller does not look at the result.
bool LogDayEnergyCounters(const QDate& productionDay);
// Makes LogDayEnergyCounters the day log of the supervision thread's day change.
void InstallDayEnergyLogger();

// The week's energy file of a day: ProdDir + "Energy" + week (two digits) + week-year +
// ".txt".
QString EnergyDayFileName(const QDate& day);
