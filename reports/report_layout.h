#pragma once
// What every PDF report of the plant shares: the frame, rules, the project-name title, the
// date line, the footer with logo and page number, the report counters in VarFil.ini and
// the hand-off of a finished report to the mail sender.
#include <QDate>
#include <QString>

#include "reports/pdf_document.h"

// The system's colour values (red in the low byte).
inline constexpr int kReportBlack = 0;
inline constexpr int kReportRed = 0x0000FF;
inline constexpr int kReportGreen = 0x008000;
inline constexpr int kReportBlue = 0xFF0000;

// A line of width `width` from (x0, y) to (page width − margin + offset, y) in the current
// stroke colour and dash.
void DrawRule(TPdfDocument& pdf, double y, double width, double offset, double x0, double margin);
// The blue rule of width 2 under a report's title, across the page; the stroke colour is
// black again afterwards.
void DrawTitleRule(TPdfDocument& pdf, double y);
// A line of width `width` from (x, y0) to (x, y1); nothing when x is 0.
void DrawColumnLine(TPdfDocument& pdf, double x, double y1, double y0, double width);
// A blue rectangle of line width 2 at (left, top), page width − margin wide and page
// height − 50 high; the stroke colour stays blue.
void DrawPageFrame(TPdfDocument& pdf, double left, double margin, double top, double pageWidth, double pageHeight);
// The frame every report starts its pages with.
void DrawStandardPageFrame(TPdfDocument& pdf);

struct TitleFont {
  int size;
  int spacing;
  bool operator==(const TitleFont&) const = default;
};
// By the text's length; an empty text is measured as "Unknown name".
TitleFont TitleFontForName(const QString& text);

// The plant's name: [ZovMicro] or [Program] "Projectname" by [Program] "ZovMicro".
QString ReportProjectName();
// The name followed by "." in red outlined in the current stroke colour, Arial bold in
// its TitleFontForName size, at (x, y); the text state is back to plain black after.
void DrawProjectTitle(TPdfDocument& pdf, const QString& name, double x, double y);
// "Tuesday 4 June 2024".
QString ReportDateLine(const QDate& day);
// The footer text with the maker's notice ending in the year of `today`.
QString ReportFooterText(const QDate& today);
// The footer text at (22, page height − 40 + yShift) in the current font.
void DrawFooter(TPdfDocument& pdf, const QDate& today, double yShift = 0);
// The logo picture of BmpDir, when there is one, at (page width − 150, page height − 83).
QString ReportLogoFile();
void DrawLogo(TPdfDocument& pdf, double yShift = 0);
// "Page : n of total" at (page width / 2, page height − 40).
QString PageNumberText(int page, int total);
void DrawPageNumber(TPdfDocument& pdf, int page, int total);

// Adds one to the counter section's "Counter" and names the report under the new value.
void CountReport(const QString& counterSection, const QString& fileNameWithoutFolder);
// Records the report in [ZovMail] "LastDelivered" + slot and queues "Prodfile" for the
// recipients.
void HandOffReportMail(int slot, const QString& reportFile, const QString& recipients);
