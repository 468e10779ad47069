/*
 * Draws the pieces every plant PDF report shares onto a TPdfDocument and keeps the report
 * bookkeeping in VarFil.ini. The drawing helpers change line width, stroke, fill and text state on
 * the document, and most put colour and text state back to black and plain afterwards so the next
 * drawing starts from a known state; DrawPageFrame is the exception and leaves the stroke blue.
 * The date, footer and page texts are built by separate functions from the ones that place them,
 * so the texts can be checked without a document. CountReport and HandOffReportMail only write ini
 * keys and queue a message.
 */
#include "reports/report_layout.h"

#include <QFileInfo>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/translation.h"

void DrawRule(TPdfDocument& pdf, double y, double width, double offset, double x0, double margin) {
  pdf.SetLineWidth(width);
  pdf.MoveTo(x0, y);
  // The end point is page width − margin + offset; for DrawTitleRule (x0 20, margin 50, offset 20)
  // the rule runs from x 20 to page width − 30.
  pdf.LineTo(pdf.PageWidth() - margin + offset, y);
  pdf.Stroke();
}

void DrawTitleRule(TPdfDocument& pdf, double y) {
  pdf.SetStrokeColor(kReportBlue);
  DrawRule(pdf, y, 2, 20, 20, 50);
  pdf.SetStrokeColor(kReportBlack);
}

void DrawColumnLine(TPdfDocument& pdf, double x, double y1, double y0, double width) {
  // An x of 0 means no column line, and nothing is drawn, not even the line width change.
  if (x == 0) return;
  pdf.SetLineWidth(width);
  pdf.MoveTo(x, y0);
  pdf.LineTo(x, y1);
  pdf.Stroke();
}

void DrawPageFrame(TPdfDocument& pdf, double left, double margin, double top, double pageWidth, double pageHeight) {
  pdf.SetLineWidth(2);
  pdf.SetStrokeColor(kReportBlue);
  // For DrawStandardPageFrame this is a box at (20, 25), page width − 50 wide and page height − 50
  // high.
  pdf.Rectangle(left, top, pageWidth - margin, pageHeight - 50);
  pdf.Stroke();
}

void DrawStandardPageFrame(TPdfDocument& pdf) { DrawPageFrame(pdf, 20, 50, 25, pdf.PageWidth(), pdf.PageHeight()); }

TitleFont TitleFontForName(const QString& text) {
  // An empty name is measured as the 12 characters of "Unknown name", so it gets {28, 4}; a
  // 20-character name gets {20, 1}, and 32 characters or more get {16, 0}.
  const qsizetype length = text.isEmpty() ? QStringLiteral("Unknown name").size() : text.size();
  if (length <= 17) return {28, 4};
  if (length <= 31) return {20, 1};
  return {16, 0};
}

QString ReportProjectName() {
  // Any [Program] "ZovMicro" of 1 or more takes the name from the [ZovMicro] section; a missing
  // key reads 0 and uses [Program].
  if (ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) >= 1)
    return ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("Projectname"), QString());
  return ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString());
}

void DrawProjectTitle(TPdfDocument& pdf, const QString& name, double x, double y) {
  const TitleFont font = TitleFontForName(name);
  pdf.SetFillColor(kReportRed);
  pdf.SetLineWidth(1);
  pdf.SetTextRendering(TPdfDocument::TextRendering::FillAndStroke);
  pdf.SetCharacterSpacing(font.spacing);
  pdf.SetFont(QStringLiteral("Arial"), true, font.size);
  pdf.TextOut(x, y, 0, name + QLatin1Char('.'));
  // The outline mode, spacing and fill colour are reset here, so text drawn after the title is
  // plain black again.
  pdf.SetTextRendering(TPdfDocument::TextRendering::Fill);
  pdf.SetCharacterSpacing(0);
  pdf.SetFillColor(kReportBlack);
}

// Qt gives Monday 1 through Sunday 7; % 7 + 1 turns Sunday 7 into 1, Monday 1 into 2 and Saturday
// 6 into 7.
QString ReportDateLine(const QDate& day) {
  // DayName counts from Sunday, Qt from Monday.
  return DayName(day.dayOfWeek() % 7 + 1) + QLatin1Char(' ') + QString::number(day.day()) + QLatin1Char(' ') +
         MonthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

QString ReportFooterText(const QDate& today) {
  return TranslateText(QStringLiteral("This report is generated based by data from the Pomra-System")) +
         QStringLiteral(" (c) ") + QString::number(today.year()) + QLatin1Char('.');
}

void DrawFooter(TPdfDocument& pdf, const QDate& today, double yShift) {
  // The footer sits on the same baseline, page height − 40, as the page number that DrawPageNumber
  // centres at half the page width.
  pdf.TextOut(22, pdf.PageHeight() - 40 + yShift, 0, ReportFooterText(today));
}

QString ReportLogoFile() { return BmpDir + QStringLiteral("ReportLogo.jpg"); }

void DrawLogo(TPdfDocument& pdf, double yShift) {
  // Without the logo file nothing is added to the document and the page keeps no picture.
  if (!QFileInfo(ReportLogoFile()).isFile()) return;
  const int picture = pdf.AddImage(ReportLogoFile());
  pdf.ShowImage(picture, pdf.PageWidth() - 150, pdf.PageHeight() - 83 + yShift, 116, 57);
}

QString PageNumberText(int page, int total) {
  return TranslateText(QStringLiteral("Page")) + QStringLiteral(" :") + QString::number(page) + QLatin1Char(' ') +
         TranslateText(QStringLiteral("of")) + QLatin1Char(' ') + QString::number(total);
}

void DrawPageNumber(TPdfDocument& pdf, int page, int total) {
  pdf.TextOut(pdf.PageWidth() / 2, pdf.PageHeight() - 40, 0, PageNumberText(page, total));
}

void CountReport(const QString& counterSection, const QString& fileNameWithoutFolder) {
  // A missing counter reads 0, so the first report is stored as Counter=1 and key "1"; with
  // Counter 5 the new keys are Counter=6 and "6"=file name, written in one call.
  const int counter = ReadVarFilInt(counterSection, QStringLiteral("Counter"), 0) + 1;
  WriteVarFilKeys(counterSection,
                  {{QStringLiteral("Counter"), QString::number(counter)}, {QString::number(counter), fileNameWithoutFolder}});
}

void HandOffReportMail(int slot, const QString& reportFile, const QString& recipients) {
  // The report is recorded under its slot before the message is queued.
  WriteVarFil(QStringLiteral("ZovMail"), QStringLiteral("LastDelivered") + QString::number(slot), reportFile);
  QueueOutboxMessage(recipients, QStringLiteral("Prodfile"));
}
