#pragma once
// What the three washer set-up table windows share: their size in the per-PC layout
// file, the number check of typed amounts and the column copy into other washers' rows.
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TBasisGridForm;
class THelpMaxMinEdit;
class TMultiGrid;

// The window's height and width from the layout file [Program] <name>Height/Width.
void LoadWasherTableGeometry(QWidget& form);
void SaveWasherTableGeometry(const QWidget& form);

// A typed amount: its first ',' read as '.', and a '0' appended (so "5," and "." pass)
// it must read as a number. Pair fields such as "5,80" pass as a decimal.
bool IsDosageNumber(const QString& text);

// A typed amount that is no number: the warning "Is NOT a valid dosage" and the cell
// emptied. False when the cell was refused.
bool KeepTypedDosage(TMultiGrid& grid, int column, int row);

// The column editor created at start, or one of the caller's own (kept in `own`) where
// there is none.
THelpMaxMinEdit& WasherTableColumnEditor(std::unique_ptr<THelpMaxMinEdit>& own);

// Moves `washer` by `step` within 1..number of washers once the table's unsaved edits
// are saved or given up (the table's question; Cancel stays). True when it moved.
bool StepTableWasher(TBasisGridForm& table, int& washer, int step);

// Shows a table window, or brings it to the front.
void ShowWasherTableWindow(QWidget* form);

// The ';'-separated fields of a stored row or list, in order ("a;b;" and "a;b" both give
// a and b; an empty row none).
QStringList TableRowFields(QString row);

// The number of washers the tables step through: at least 1.
int WasherTableCount();

// Field `column` of every row of the washers firstWasher..lastWasher in `file` takes the
// grid's cells of that column. False when a row could not be written; the user was shown
// which.
bool CopyGridColumnToWashers(const QString& file, const TMultiGrid& grid, int firstKey, int column, int firstWasher,
                             int lastWasher);
