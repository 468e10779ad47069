#pragma once
// The kilos washed on each day of one month, from the yearly day production file, as a
// paged PDF with the month's total, the check of wash-end against program-transfer
// signals and the cost-group sums of the washers and tunnels.
#include <QDate>
#include <QString>
#include <QStringList>

// The month's lines of a day production file (header first) as "dd.mm;kilo;day name"; a
// day that reads as no date counts as `today`.
QStringList MonthProductionLines(const QStringList& sourceLines, int month, const QDate& today);

// `sourceFileName` is a name in the production folder. A missing source is only noted in
// the month log. Throws PdfError when the PDF cannot be written; nothing is then recorded
// or queued.
void MakeMonthlyProductionReport(const QString& sourceFileName, const QString& suffix, int month, int mailSlot,
                                 bool show, bool signalCheck, bool clearCostGroups);
