/*
 * Lays out one MCU card's I/O rows as a PDF table of four columns, kIOListRowsPerPage rows to a
 * page. Each page repeats a red customer title, the MCU heading, the file's full path and the
 * column headings, then the rows with dashed rules between them. It ends with the column lines,
 * footer, page number and logo.
 */
#include "reports/io_list_report.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

void MakeIOListReport(const QStringList& rows, bool show, int mcuNumber) {
  const QString arial = QStringLiteral("Arial");
  const double columns[] = {27, 70, 150, 250};
  const QString title = TranslateText(QStringLiteral("Customer")) + QStringLiteral(": ") +
                        ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString()) +
                        QLatin1Char('.');
  // Worked out once from the title text and applied on every page.
  const TitleFont titleFont = TitleFontForName(title);
  // Rounds up and gives at least one page. Fifty-six rows make 2 pages; no rows make one page with
  // headings only.
  const int pages = std::max<int>(1, int((rows.size() + kIOListRowsPerPage - 1) / kIOListRowsPerPage));
  const QDate today = zov::Now().date();

  TPdfDocument pdf;
  pdf.AutoLaunch = show;
  pdf.FileName = ProdDir + QStringLiteral("pdf/MCUIO") + QString::number(mcuNumber) + QStringLiteral(".pdf");
  pdf.BeginDoc();
  // Carries across pages, so each page resumes where the last stopped.
  qsizetype row = 0;
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) pdf.NewPage();
    DrawStandardPageFrame(pdf);
    pdf.SetLineWidth(1);
    pdf.SetFillColor(kReportRed);
    pdf.SetTextRendering(TPdfDocument::TextRendering::FillAndStroke);
    pdf.SetCharacterSpacing(titleFont.spacing);
    pdf.SetFont(arial, true, titleFont.size);
    pdf.TextOut(27, 33, 0, title);
    pdf.SetFont(arial, true, 14);
    pdf.SetFillColor(kReportBlack);
    pdf.SetTextRendering(TPdfDocument::TextRendering::Fill);
    pdf.SetCharacterSpacing(0);
    pdf.TextOut(27, 55, 0,
                TranslateText(QStringLiteral("IO Report for MCU Number")) + QStringLiteral(" : ") +
                    QString::number(mcuNumber));
    pdf.SetFont(arial, false, 10);
    pdf.TextOut(250, 55, 0, pdf.FileName);
    pdf.SetLineWidth(3);
    DrawRule(pdf, 80, 2, 0, 20, 30);
    pdf.SetStrokeColor(kReportBlack);
    pdf.SetFont(arial, true, 10);
    const char* headings[] = {"IO", "Name", "Comments", "Terminator"};
    for (int c = 0; c < 4; ++c) pdf.TextOut(columns[c], 85, 0, TranslateText(QLatin1String(headings[c])));
    DrawRule(pdf, 105, 0, 0, 20, 30);
    pdf.SetLineWidth(0);
    pdf.SetFont(arial, false, 8);
    pdf.SetDash(5);
    // The first row starts on the heading rule at 105, and each row takes 11 points.
    double y = 105;
    for (int n = 0; n < kIOListRowsPerPage && row < rows.size(); ++n, ++row) {
      // A row of fewer fields leaves the missing columns empty.
      for (int c = 0; c < 4; ++c) pdf.TextOut(columns[c], y + 1, 0, GetFieldText(rows[row], c + 1));
      y += 11;
      // The dashed rule is skipped after the last row of the list or of the page, where the solid
      // rule follows.
      if (row + 1 < rows.size() && n + 1 < kIOListRowsPerPage) DrawRule(pdf, y, 0, 0, 20, 30);
    }
    pdf.NoDash();
    DrawRule(pdf, y, 0, 0, 20, 30);
    // Each line sits 2 points left of a column's text. It runs from the last row up to the heavy
    // rule at 80.
    for (double x : {68.0, 148.0, 248.0}) DrawColumnLine(pdf, x, y, 80, 0);
    pdf.SetFont(arial, false, 6);
    DrawFooter(pdf, today);
    DrawPageNumber(pdf, page, pages);
    DrawLogo(pdf);
  }
  pdf.EndDoc();
}
