/*
 * Draws a one-page PDF check report and opens it. It shows a title, today's date line, the plant's
 * project name as customer, a dashed table of fixed check points with their results, and the
 * active user as the checker. The file name carries yesterday's date, while the page shows
 * today's.
 */
#include "reports/hygiene_stop_report.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "core/utilities.h"
#include "platform/clock.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

namespace {

// The stroke colour set before the title, which stays in force for the rules and lines after it.
constexpr int kHygieneGreen = 32768;

// y is where a row's text goes; its dashed rule is drawn 24 points lower.
struct HygieneCheckPoint {
  double y;
  const char* text;
  const char* result;
};

// The points of the service and function check, each with the result the check leads to.
constexpr HygieneCheckPoint kHygieneCheckPoints[] = {
    {151, "Sevice og funksjonsjekk av tilbakeløps ventil", "Byttet ok"},
    {176, "Sevice og funksjonsjekk av produkt sensor", "Testet ok"},
    {201, "Funksjonsjekk av signal lampe", "Testet ok"},
    {226, "Funksjonsjekk av stop signal", "Testet ok"},
};

}  // namespace

void MakeHygieneStopReport(const QString& reportName) {
  const QDate today = zov::Now().date();
  const QString arial = QStringLiteral("Arial");
  TPdfDocument pdf;
  pdf.AutoLaunch = true;
  // addDays(-1) puts yesterday's date in the file name.
  pdf.FileName = ProdDir + QStringLiteral("pdf/") + MakeSafeFileName(reportName) +
                 today.addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf");
  pdf.BeginDoc();
  const int width = pdf.PageWidth();
  DrawStandardPageFrame(pdf);
  pdf.SetStrokeColor(kHygieneGreen);
  pdf.SetLineWidth(1);
  pdf.SetFont(arial, true, 16);
  pdf.TextOut(27, 30, 0, TranslateText(QStringLiteral("Sjekkrapport for hygine stop funksjon til doseringsanlegg")));
  pdf.SetFillColor(kReportBlack);
  pdf.SetTextRendering(TPdfDocument::TextRendering::Fill);
  pdf.SetCharacterSpacing(0);
  pdf.SetFont(arial, false, 12);
  pdf.TextOut(27, 60, 0, ReportDateLine(today));
  pdf.SetFont(arial, true, 20);
  pdf.TextOut(27, 93, 0,
              QStringLiteral("Kunde: ") + ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString()) +
                  QLatin1Char('.'));
  pdf.SetLineWidth(3);
  DrawRule(pdf, 140, 2, 0, 20, 30);
  DrawRule(pdf, 140, 0, 0, 20, 30);
  pdf.SetLineWidth(0);
  pdf.SetFont(arial, false, 12);
  pdf.SetDash(5);
  // The rows are 25 apart, so each rule at y+24 sits just above the next row's text. The last one
  // falls at 250.
  for (const HygieneCheckPoint& point : kHygieneCheckPoints) {
    pdf.TextOut(27, point.y, 0, QString::fromUtf8(point.text));
    pdf.TextOut(width - 85, point.y, 0, QString::fromUtf8(point.result));
    DrawRule(pdf, point.y + 24, 0, 0, 20, 30);
  }
  pdf.NoDash();
  // The result column's divider runs from that last rule at 250 up to the heavy rule at 140.
  DrawColumnLine(pdf, width - 85, 250, 140, 0);
  pdf.SetFont(arial, false, 14);
  pdf.TextOut(27, 501, 0, QStringLiteral("Sjekk utført av"));
  pdf.SetFont(arial, false, 12);
  pdf.TextOut(27, 526, 0, ReadActiveUser());
  pdf.SetFont(arial, false, 6);
  DrawFooter(pdf, today);
  DrawLogo(pdf);
  pdf.EndDoc();
}
