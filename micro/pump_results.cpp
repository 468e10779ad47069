/*
 * Works out the rows for the pump results windows from the weekly results log: the file name, the
 * headers and widths, the conversion of log lines into grid rows with a sum of results, the filter
 * to one product, the rows whose times differ and the chart bars. All of it works on plain string
 * lists, so the windows only copy rows into and out of tables.
 */
#include "micro/pump_results.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"

namespace {

// The leading integer of a text ("95:3" → 95); 0 when there is none.
int LeadingInt(const QString& text) {
  const QString head = text.section(u':', 0, 0).trimmed();
  bool ok = false;
  const int v = head.toInt(&ok);
  return ok ? v : 0;
}

// The digits of a text as one number ("12 ( +3)" → 123 is not wanted, so callers cut first).
long long DigitsOf(const QString& text) { return DigitsNumber(text, 18); }

double NumberOf(QString text) {
  // Accepts a decimal comma, so "12,5" reads as 12.5; unreadable text gives 0.
  text = text.trimmed().replace(u',', u'.');
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok ? v : 0.0;
}

}  // namespace

QString PumpResultsFile(const QDate& day) {
  return LoggDir + QStringLiteral("PumpResults_") + WeekStamp(day) + QStringLiteral(".txt");
}

QStringList PumpResultHeaders() {
  return {"No", "Product", "P.Time", "C.Time", "Result", "TimeOut", "C.Puls", "P.Puls", "DateTime", "DosCol"};
}

QList<int> PumpResultWidths() { return {20, 50, 60, 40, 40, 40, 35, 35, 108, 38}; }

PumpResultRows PumpResultsFromLines(const QStringList& lines, bool constructor) {
  PumpResultRows out;
  out.rows.reserve(lines.size());
  for (qsizetype k = lines.size() - 1; k >= 1; --k) {
    const QStringList f = lines[k].split(u';');
    QStringList row(kPumpResultColumns);
    // Log fields 0..2 fill Product, P.Time and C.Time; field 3 is the result, fields 4..7 fill
    // columns 5..8, field 8 the No column and field 9 DosCol.
    for (int c = 1; c <= 3; ++c) row[c] = f.value(c - 1);
    // The sum takes the logged result even when it is shown as 100%; a result of 0 or none adds
    // nothing and is not counted.
    const int r = LeadingInt(f.value(3));
    out.sum += r;
    if (r > 0) ++out.counted;
    row[4] = QString::number(r) + u'%';
    if (r < 100) {
      if (constructor) {
        // Result 80 with P.Time "30" and C.Time "36" shows the constructor "30 ( +6)" and 80%,
        // everybody else "36" and 100%.
        row[2] = f.value(1) + QStringLiteral(" ( +") + QString::number(DigitsOf(f.value(2)) - DigitsOf(f.value(1))) +
                 u')';
      } else {
        row[2] = f.value(2);
        row[4] = QStringLiteral("100%");
      }
    }
    for (int c = 5; c <= 8; ++c) row[c] = f.value(c - 1);
    row[0] = f.value(8);
    row[9] = f.value(9);
    // A C.Puls of "0" overwrites columns 4 to 7 with the words "Very", "low", "speed" and an empty
    // cell.
    if (row[6].trimmed() == QStringLiteral("0")) {
      row[4] = QStringLiteral("Very");
      row[5] = QStringLiteral("low");
      row[6] = QStringLiteral("speed");
      row[7].clear();
    }
    out.rows.push_back(row);
  }
  return out;
}

QString PumpAverageText(long long sum, int count) {
  // Sum 285 over 3 counted rows gives "95.0 %".
  if (count <= 0) return QStringLiteral("-");
  return QString::number(static_cast<double>(sum) / count, 'f', 1) + QStringLiteral(" %");
}

PumpResultRows PumpProductRows(const QList<QStringList>& source, const QString& product) {
  PumpResultRows out;
  for (const QStringList& row : source) {
    if (row.value(1) != product) continue;
    out.rows.push_back(row.mid(0, kPumpPerformanceColumns));
    // The sum takes the digits of the Result cell, so "95%" adds 95.
    out.sum += DigitsOf(row.value(4));
    ++out.counted;
  }
  return out;
}

QList<QStringList> PumpBadPerformanceRows(const QList<QStringList>& rows) {
  QList<QStringList> out;
  for (const QStringList& row : rows)
    if (row.value(2) != row.value(3)) out.push_back(row);
  return out;
}

QList<PumpChartBar> PumpChartBars(const QList<QStringList>& rows, int first, int last) {
  QList<PumpChartBar> out;
  // A first row below 1 starts at row 1.
  for (int r = std::max(first, 1); r <= last && r <= rows.size(); ++r) {
    const QStringList& row = rows[r - 1];
    // The programmed time is the digits before any "(", so "30 ( +6)" gives 30; the overrun is
    // C.Time minus that, 36 - 30 = 6, and is negative when the dosing took less time.
    const double programmed = static_cast<double>(DigitsOf(row.value(2).section(u'(', 0, 0)));
    out.push_back({r, programmed, NumberOf(row.value(3)) - programmed});
  }
  return out;
}
