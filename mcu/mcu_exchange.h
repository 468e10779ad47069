#pragma once
// The transaction every card command runs in: the MCU2 address lock and the line lock,
// a trace note with the caller's tag and the time it waited, the load statistics, and at
// the end the booking of a failure as "<address>:<tag>.<command>", the drain of the line
// after a failure and the end of the trace line.
#include <QString>

#include <cstdint>

void BeginMcuTransaction(const QString& tag, int port, int address);
void EndMcuTransaction(int port, int address, const QString& tag, const QString& commandName, bool ok);

// Whether the card's last exchange succeeded, read under the line lock; sends nothing.
// Address 80 has no flag and reads as not answering.
bool Kontakt(const QString& tag, int port, int address);

// Sets RTS (setRts) and DTR (setDtr) of the line to `on`, under the line lock.
void SettRtsDtr(int port, bool setRts, bool setDtr, bool on);
// The CTS (cts) or DSR state of the line, under the line lock; false for a port outside 1..10.
bool LesCtsDsr(int port, bool cts);
