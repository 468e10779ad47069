#pragma once
// The Micro card thread's status poll: the slave status, the pump and water-flush result
// lines, the motor and I/O logs, one washer's multivoltage card, the hand-over to the
// Micro screen, one pump counter, the wash events with their confirm, the multivoltage
// reset log and the counter records every 900 s.
#include <QString>

#include <cstdint>

#include "mcu/mcu4_commands.h"

struct MicroStatusSnapshot;

// The text of a failed slave-status read's result code.
QString SlaveStatusErrorText(int code);

// The screen's snapshot of a good slave status; the washers' multivoltage values are the
// thread's own.
MicroStatusSnapshot MicroSnapshotOf(const Mcu4SlaveStatus& s, int activeProduct,
                                    const std::array<std::array<std::uint16_t, 4>, 12>& mvcValues);

// The pump result line of a finished pump run of product `product` (1..14), or empty
// when the run's time is 0. `now` the date and time of the line.
QString PumpResultLine(const Mcu4SlaveStatus& s, int product, int column, const QString& now);

// Counter k (1..48) has a counter mode set on its washer.
bool MicroPumpCounterInUse(int k);
// The pump counter after `cursor`, stepping over the boxes page-0 byte 23 leaves out.
int NextMicroPumpCounter(int cursor);
