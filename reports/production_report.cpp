/*
 * Sums one day of a weekly production log and prints the sums as a paged PDF. SumProductionDay
 * reads the log's text lines and keeps those dated `day`. It adds each line's kilos, or 1 per line
 * when counting cycles, under a key built from program number and name. MakeProductionReport calls
 * it and lays the key-sorted sums out 44 rows per page, with the day's total in every page
 * heading. Only after the PDF is finished does it record the file's name and path in the ZovMail
 * settings. ProductionSumText formats every printed number.
 */
#include "reports/production_report.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <stdexcept>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

namespace {

// Rows of sums per page; the page count is the ceiling of sums over this, so 44 sums give 1 page
// and 45 give 2.
constexpr int kProductionRowsPerPage = 44;

// The log writers' "yyyy-mm-dd", read without the general parser: a week's log has
// thousands of lines of other days.
QDate IsoLogDate(const QString& field) {
  // Only the exact shape dddd-dd-dd is tried here; any other shape returns an invalid date and
  // leaves the line to the general parser in SumProductionDay.
  if (field.size() != 10 || field[4] != QLatin1Char('-') || field[7] != QLatin1Char('-')) return QDate();
  auto number = [&field](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
      const char16_t c = field[i].unicode();
      // A non-digit gives -1 for that part, which QDate rejects as a month or day; a year of -1
      // ends below 1900 and is sent on to the general parser.
      if (c < u'0' || c > u'9') return -1;
      value = value * 10 + (c - u'0');
    }
    return value;
  };
  return QDate(number(0, 4), number(5, 2), number(8, 2));
}

bool IsLogDate(const QString& field) {
  // Anything the log writers never write, or a day before the calendar's start, is no date.
  const QDateTime when = ParseDateTimeText(field, QDateTime());
  return when.isValid() && when > QDateTime(QDate(1899, 12, 31), QTime(0, 0));
}

}  // namespace

QString ProductionSumText(double value) {
  // Three decimals, then trailing zeros and a bare point are dropped: 12.500 becomes "12.5" and
  // 40.000 becomes "40"; a tiny negative rounds to "-0.000", ends as "-0" and is printed as "0".
  QString text = QString::number(value, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

ProductionDay SumProductionDay(const QStringList& lines, const QString& logFile, const QDate& day, bool cycles,
                               bool nameFirst, bool tunnel) {
  const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
  const QString unknown =
      TranslateText(tunnel ? QStringLiteral("Empty module") : QStringLiteral("Unknown recipe name"));
  QMap<QString, double> sums;
  ProductionDay result;
  // Starts at 1 to pass the header line; `n + 1` in the error is then the file's own 1-based line
  // number.
  for (qsizetype n = 1; n < lines.size(); ++n) {
    const QString& line = lines[n];
    if (line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char(';'));
    const QString& date = fields[0];
    // Fast path: a date field in the same text form as `dayText` matches by string compare, and a
    // valid ISO date from 1900 on that differs is another day. Only other spellings reach the
    // general parser, which throws on a non-date and otherwise compares calendar days.
    if (date != dayText) {
      const QDate iso = IsoLogDate(date);
      if (iso.isValid() && iso.year() >= 1900) continue;
      if (!IsLogDate(date))
        throw std::runtime_error(
            QStringLiteral("%1 line %2: no date in \"%3\"").arg(logFile).arg(n + 1).arg(line).toStdString());
      if (ParseDateTimeText(date, QDateTime()).date() != day) continue;
    }
    const QString number = fields.value(4);
    QString name = fields.value(5);
    if (name.isEmpty()) name = unknown;
    // In cycle mode each line counts as one wash cycle; otherwise field 6 is parsed as the line's
    // kilos.
    const double value = cycles ? 1.0 : ParseFloatText(fields.value(6));
    // The fields come from splitting on ';', so neither part holds one and the report can split
    // the key back at its first ';'. Missing fields read as empty.
    sums[nameFirst ? name + QLatin1Char(';') + number : number + QLatin1Char(';') + name] += value;
    result.total += value;
  }
  // QMap keeps its keys in text order, which the report lists them in.
  for (auto it = sums.cbegin(); it != sums.cend(); ++it) result.sums.append({it.key(), it.value()});
  return result;
}

void MakeProductionReport(const QString& logFile, const QString& reportName, bool show, const QDate& day, int number,
                          int mode, bool& noData) {
  noData = false;
  // A missing log file, or a day without any lines, sets `noData` and writes neither a PDF nor the
  // mail settings.
  if (!QFileInfo(logFile).isFile()) {
    noData = true;
    return;
  }
  const bool cycles = mode == 1;
  const bool nameFirst = ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("AlfaSortOut"), false);
  const bool tunnel = reportName.startsWith(QLatin1String("CBW"), Qt::CaseInsensitive);
  const ProductionDay data =
      SumProductionDay(ReadTextFileLines(logFile), logFile, day, cycles, nameFirst, tunnel);
  if (data.sums.isEmpty()) {
    noData = true;
    return;
  }

  const QDate today = zov::Now().date();
  // The file is named by the day before the clock's date (report name, yyyyMMdd, ".pdf") and goes
  // into the pdf folder under ProdDir.
  const QString pdfName = reportName + today.addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf");
  const QString pdfFile = ProdDir + QStringLiteral("pdf/") + pdfName;
  const int pages = int((data.sums.size() + kProductionRowsPerPage - 1) / kProductionRowsPerPage);
  const QString projectName = ReportProjectName();
  const QString arial = QStringLiteral("Arial");

  TPdfDocument pdf;
  pdf.AutoLaunch = show;
  pdf.FileName = pdfFile;
  pdf.BeginDoc();
  qsizetype entry = 0;
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) pdf.NewPage();
    const int width = pdf.PageWidth();
    DrawStandardPageFrame(pdf);
    pdf.SetLineWidth(1);
    pdf.SetFont(arial, true, 14);
    const QString title =
        tunnel ? TranslateText(QStringLiteral("Production report")) + QStringLiteral(" :") +
                     TranslateText(QStringLiteral("Tunnel")) + QLatin1Char(':') + QString::number(number) +
                     QLatin1Char('.')
               : TranslateText(QStringLiteral("Production report")) + QStringLiteral(" :") +
                     TranslateText(QStringLiteral("Washers")) + QLatin1Char('.');
    pdf.TextOut(27, 30, 0, title);
    if (cycles)
      pdf.TextOut(width - 150, 30, 0,
                  ProductionSumText(data.total) + QLatin1Char(' ') + TranslateText(QStringLiteral("Wash cycles")));
    else
      pdf.TextOut(width - 130, 30, 0,
                  ProductionSumText(data.total) + QLatin1Char(' ') + TranslateText(QStringLiteral("kg")));
    pdf.SetFont(arial, true, 16);
    pdf.TextOut(27, 50, 0, projectName + QLatin1Char('.'));
    pdf.SetFillColor(kReportBlack);
    pdf.SetTextRendering(TPdfDocument::TextRendering::Fill);
    pdf.SetCharacterSpacing(0);
    pdf.SetFont(arial, false, 12);
    pdf.TextOut(width - 250, 55, 0, ReportDateLine(day));
    pdf.SetLineWidth(3);
    DrawTitleRule(pdf, 80);
    pdf.SetFont(arial, true, 10);
    pdf.TextOut(27, 83, 0, TranslateText(QStringLiteral("Pos")));
    pdf.TextOut(50, 85, 0, TranslateText(QStringLiteral("Prg")));
    pdf.TextOut(80, 85, 0, TranslateText(QStringLiteral("Classification")));
    pdf.TextOut(width - 75, 85, 0, TranslateText(cycles ? QStringLiteral("Cycles") : QStringLiteral("Kilo")));
    DrawRule(pdf, 105, 0, 20, 20, 50);
    pdf.SetLineWidth(0);
    pdf.SetFont(arial, false, 10);
    pdf.SetDash(5);
    double y = 105;
    // Rows step 16 units down from 105 under the column heads. A dashed rule is drawn only when
    // another row follows on this page, and the solid rule after the loop closes the last row.
    for (int row = 0; row < kProductionRowsPerPage && entry < data.sums.size(); ++row, ++entry) {
      const ProductionSum& sum = data.sums[entry];
      const qsizetype split = sum.key.indexOf(QLatin1Char(';'));
      const QString first = sum.key.left(split);
      const QString second = sum.key.mid(split + 1);
      pdf.TextOut(27, y + 1, 0, QString::number(entry + 1));
      // With name-first keys the name is the first part, so the parts swap to keep the number
      // under Prg and the name under Classification.
      pdf.TextOut(50, y + 1, 0, nameFirst ? second : first);
      pdf.TextOut(80, y + 1, 0, nameFirst ? first : second);
      pdf.TextOut(width - 75, y + 1, 0, ProductionSumText(sum.sum));
      y += 16;
      if (entry + 1 < data.sums.size() && row + 1 < kProductionRowsPerPage) DrawRule(pdf, y, 0, 20, 20, 50);
    }
    pdf.NoDash();
    DrawRule(pdf, y, 0, 20, 20, 50);
    DrawColumnLine(pdf, 48, y, 80, 0);
    DrawColumnLine(pdf, 78, y, 80, 0);
    DrawColumnLine(pdf, width - 77, y, 80, 0);
    pdf.SetFont(arial, false, 6);
    DrawFooter(pdf, today);
    DrawPageNumber(pdf, page, pages);
    DrawLogo(pdf);
  }
  pdf.EndDoc();
  // Only a written report is offered to the mail sender.
  WriteVarFilKeys(QStringLiteral("ZovMail"),
                  {{QStringLiteral("LastDate"), pdfName + QStringLiteral(" :") + ReportDateLine(today)},
                   {QStringLiteral("LastDelivered") + QString::number(number), pdfFile}});
}
