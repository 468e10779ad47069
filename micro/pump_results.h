#pragma once
// The pump results of the Micro station: the week's log of every product dosing of the
// main pump, listed for all products, filtered to one product with its average, and
// drawn as bars. The rows are worked out here, apart from the windows, which show them.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int kPumpResultColumns = 10;     // "No" .. "DosCol"
inline constexpr int kPumpPerformanceColumns = 9;  // without "DosCol"
inline constexpr int kPumpChartPage = 50;

// LoggDir + "PumpResults_" + the week stamp + ".txt".
QString PumpResultsFile(const QDate& day);
// The results log's headers (untranslated) and column widths.
QStringList PumpResultHeaders();
QList<int> PumpResultWidths();

struct PumpResultRows {
  QList<QStringList> rows;  // data rows, newest first, kPumpResultColumns cells each
  long long sum = 0;        // of the results
  int counted = 0;          // rows the average divides by
};

// The grid rows of a log's lines (the first is the header). The constructor sees short
// results and the time they took over the programmed one; everybody else sees them as
// 100 % in the time they took.
PumpResultRows PumpResultsFromLines(const QStringList& lines, bool constructor);
// sum / count with one decimal and " %"; "-" when nothing was counted.
QString PumpAverageText(long long sum, int count);

// The rows of one product (columns 0 to 8) and the sum of their results; every row counts.
PumpResultRows PumpProductRows(const QList<QStringList>& source, const QString& product);
// The rows whose programmed time differs from the time taken.
QList<QStringList> PumpBadPerformanceRows(const QList<QStringList>& rows);

// One bar pair of the chart: the programmed time, and the time taken over it.
struct PumpChartBar {
  int row;  // 1-based data row
  double programmed;
  double over;
};
// Bars of data rows first..last (1-based, both included; rows past the end are left out).
QList<PumpChartBar> PumpChartBars(const QList<QStringList>& rows, int first, int last);

// The chart's paging: the first page is rows 1 to 50 (or all when fewer), page p the rows
// 50p to 50(p + 1). Next is offered with more than 50 rows and while rows are left.
struct PumpChartPaging {
  int dataRows = 0;
  int page = 0;
  int First() const { return page == 0 ? 1 : kPumpChartPage * page; }
  int Last() const {
    return page == 0 ? (dataRows <= kPumpChartPage ? dataRows : kPumpChartPage) : kPumpChartPage * (page + 1);
  }
  bool NextShown() const { return dataRows > kPumpChartPage; }
  // The grid counts its header row with the data rows.
  bool NextEnabled() const { return Last() < dataRows + 1; }
  bool CloseEnabled() const { return dataRows < kPumpChartPage || dataRows + 1 < Last(); }
};
