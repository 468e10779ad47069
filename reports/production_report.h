#pragma once
// One day of a weekly production log summed by program or classification and printed as a
// paged PDF: kilos or wash cycles per entry and the day's total.
#include <QDate>
#include <QList>
#include <QString>

struct ProductionSum {
  QString key;  // number + ";" + name, or name + ";" + number when sorted by name
  double sum = 0;
};

struct ProductionDay {
  QList<ProductionSum> sums;  // sorted by key as text
  double total = 0;
};

// The sums of the lines of `day` in the log's text lines (header first). `tunnel` names an
// empty class "Empty module" instead of "Unknown recipe name". Throws std::runtime_error
// naming `logFile` and the line when a line's date field is no date.
ProductionDay SumProductionDay(const QStringList& lines, const QString& logFile, const QDate& day, bool cycles,
                               bool nameFirst, bool tunnel);

// The production day report of `logFile`. Throws PdfError when the PDF cannot be written
// and std::runtime_error on a line without a date; nothing is then written.
void MakeProductionReport(const QString& logFile, const QString& reportName, bool show, const QDate& day, int number,
                          int mode, bool& noData);

// A sum as the report prints it: no exponent, no trailing zeros.
QString ProductionSumText(double value);
