#pragma once
// The card's wash events (program start, dosing step, card message, program end) as the
// Micro card thread takes them in, and the helpers its batch records share.
#include <QDateTime>
#include <QString>

#include <cstdint>

// The program number a program-start code carries: code - 16, then 16, 32 and 64 off
// while bits 5, 6 and 7 are set, at most 99.
int MicroProgramNumber(int code);

// The event time of a 9-byte record in the year of `now`, a month later than now's moved
// into the year before. An hour above 24 or a minute or second above 59 takes now's.
// Invalid (false) when the date does not exist; `time` is then now.
bool DecodeWashEventTime(const std::uint8_t* record, const QDateTime& now, QDateTime& time);

// The trimmed name of recipe k and ";".
QString RecipeNameField(int recipe);
// 24 fields "x;" of the value columns: the recipe's dose scaled by the washer's dosing
// result (0 taken as 100) as "0.#", "0" for a column not in use.
QString DosingAmountList(int washer, int recipe);
// A batch failed: a column dosed in part, or (firmware from "150521" on) water pressure
// or water pulses too low.
bool MicroColumnFailed(int result, bool oldFirmware);
// The card's firmware is older than the dosing-result codes 251 and 252.
bool MicroOldFirmware();
