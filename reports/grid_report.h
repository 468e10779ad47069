#pragma once
// A grid of the program (event and error lists, re-dosing results, pump and pressure logs,
// Micro tables) as a paged PDF report, with its text copy and mail hand-off by report type.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/report_calls.h"

// Throws PdfError when the document cannot be written; nothing is then recorded or queued.
void MakeGridReport(const QList<QStringList>& rows, const QString& reportName, const GridReportOptions& options);

// The text of a card's signal code. Codes 1 to 31 reset the protocol counter, 32, 64 and
// 96 raise it; it lasts from one report to the next.
QString SignalName(int code);
void ResetSignalNameCounter();
// The code of a signal cell: the digits among the three characters from its first "(".
int SignalCodeOfCell(const QString& cell);

// Type 0's rows: the header, then the data rows (machine by machine when `byMachine`, a
// row naming no unit of the plant dropped), then one empty row; the colours move along.
struct GridRowsAndColours {
  QList<QStringList> rows;
  QList<QList<int>> colours;
};
GridRowsAndColours GroupEventRowsByMachine(const QList<QStringList>& rows, const QList<QList<int>>& colours,
                                           bool byMachine);

// Table rows a page has room for, one fewer being printed.
int GridRowsPerPage(int pageHeight, bool a3, bool landscape);
