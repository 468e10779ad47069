#pragma once
// The Micro card thread's day summary: the washers' day figures into the yearly Stop
// and WasherKilo files, the I/O logging period, the week's counters file with the card's
// counter reset, and the screen's pressure day.
#include <QDate>
#include <QString>

// ProdDir + "Energy" + ISO week (2 digits) + week-year + ".txt" of the counting day.
QString MicroCountersFile(const QDate& day);
// Where the image keeps the card's count of counter `counter` (1..4) of washer `washer`
// at the last day's close: the base the day's figure and the next count are taken from.
int MicroCounterBaseAt(int washer, int counter);
