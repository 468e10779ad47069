#pragma once
// The report of one finished Micro batch: a one-page PDF of its values, results, wash
// signals and products, a line of the weekly process-report log, and the batch's
// temperature/pH curve as a small JSON-like text file for the web pages.
#include <QDateTime>
#include <QString>
#include <QStringList>

// The lines the card thread builds, by index.
inline constexpr int kProcessReportLines = 16;
// Wash signals shown on the page; more give the overflow row.
inline constexpr int kProcessEventRows = 11;

// The batch's duration from the first to the last wash signal as a time of day ("?" when
// the last is not later, empty below two signals). An unreadable time counts as `now`.
QString ProcessTimeText(const QStringList& eventLines, const QDateTime& now);
// 2: the batch ended on its one reset signal with at most one program transfer among the
// signals shown; 1: it did not; 0: no signals, or a tunnel above 100.
int ProcessResetCheck(const QStringList& eventLines, int machine);
// The curve file's text, CR LF lines.
QString ProcessCurveText(const QStringList& curveLines);

// Writes the report, then counts it and logs it, then writes the curve file when there
// are points. Throws PdfError when the PDF cannot be written; nothing is then counted,
// logged or written.
void MakeProcessReport(const QStringList& reportLines, const QStringList& productLines, const QStringList& eventLines,
                       const QStringList& curveLines, bool showPdf);
