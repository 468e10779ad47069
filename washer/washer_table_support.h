#pragma once
// What the three washer set-up table windows share: their size in the per-PC layout
// file, the number check of typed amounts, the washers' machine groups and the column
// copy into other washers' rows.
#include <QString>

class QWidget;
class TMultiGrid;

// The window's height and width from the layout file [Program] <name>Height/Width.
void LoadWasherTableGeometry(QWidget& form);
void SaveWasherTableGeometry(const QWidget& form);

// A typed amount: its first ',' read as '.', and a '0' appended (so "5," and "." pass)
// it must read as a number. Pair fields such as "5,80" pass as a decimal.
bool IsDosageNumber(const QString& text);

// The number of washers the tables step through: at least 1.
int WasherTableCount();
// VarFil [Extractor<n>] "MachineGroup", default 1.
int WasherMachineGroupOf(int washer);

// Field `column` of every row of the washers firstWasher..lastWasher in `file` takes the
// grid's cells of that column. False when a row could not be written; the user was shown
// which.
bool CopyGridColumnToWashers(const QString& file, const TMultiGrid& grid, int firstKey, int column, int firstWasher,
                             int lastWasher);
