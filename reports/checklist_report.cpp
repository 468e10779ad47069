#include "reports/checklist_report.h"

#include <QByteArray>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/micro_flash_image.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

namespace {

// The column positions X1..X9 of one checklist report; only some are used.
struct ChecklistColumns {
  // x1 starts the number and item text, x3 the comment, x5 the comment heading, x8 the result; x4,
  // x7 and x9 are not read in this file.
  double x1, x2, x3, x4, x5, x6, x7, x8, x9;
};
// The four sets differ only in x3, the comment column: 290, 230, 300 and 250.
constexpr ChecklistColumns kStartupColumns{25, 60, 290, 320, 370, 425, 505, 525, 575};
constexpr ChecklistColumns kComputerColumns{25, 60, 230, 320, 370, 425, 505, 525, 575};
constexpr ChecklistColumns kDosingColumns{25, 60, 300, 320, 370, 425, 505, 525, 575};
constexpr ChecklistColumns kCertificateColumns{25, 60, 250, 320, 370, 425, 505, 525, 575};

const QString kChecklistFont = QStringLiteral("Arial");
// The rules of these reports run from x 20 to the page width − 30.
constexpr double kRuleLeft = 20;
constexpr double kRuleMargin = 30;

// Field n (from 1) of list line `line`; empty when either is missing.
QString ListField(const QStringList& list, int line, int n) {
  // A missing line or field gives an empty text; for a line "a;b", field 3 is "".
  return list.value(line).split(QLatin1Char(';')).value(n - 1);
}

QString CheckedByName(const QStringList& list) { return list.value(0); }

QString NowText() { return DateTimeText(zov::Now()); }

void Rule(TPdfDocument& pdf, double y, double width) { DrawRule(pdf, y, width, 0, kRuleLeft, kRuleMargin); }

void BlueRule(TPdfDocument& pdf, double y, double width) {
  // Only the stroke colour changes here; StartTableLines sets black again after the head.
  pdf.SetStrokeColor(kReportBlue);
  Rule(pdf, y, width);
}

// The table's own lines follow the headings: black, hairline, dashed.
void StartTableLines(TPdfDocument& pdf) {
  pdf.SetStrokeColor(kReportBlack);
  // Width 0 and the dash stay in force for all later strokes; each report calls NoDash once its
  // rows are drawn.
  pdf.SetLineWidth(0);
  pdf.SetDash(5);
}

// The table's head: a blue rule at `top`, the three headings 5 below it over the text,
// comment and result columns, a blue rule at `bottom`; then the table's own lines.
void DrawTableHead(TPdfDocument& pdf, const ChecklistColumns& x, double top, double bottom, double ruleWidth,
                   const QString& items, const QString& comments, const QString& results) {
  BlueRule(pdf, top, ruleWidth);
  pdf.TextOut(x.x2, top + 5, 0, items);
  pdf.TextOut(x.x5 + 2, top + 5, 0, comments);
  pdf.TextOut(x.x8 + 5, top + 5, 0, results);
  BlueRule(pdf, bottom, ruleWidth);
  StartTableLines(pdf);
}

void BeginChecklistDocument(TPdfDocument& pdf, const QString& file, bool show) {
  pdf.AutoLaunch = show;
  pdf.FileName = file;
  pdf.BeginDoc();
  // The page frame is drawn before any content, so the report's text lies over it.
  DrawStandardPageFrame(pdf);
}

// The footer line with the maker's notice, the logo a point above the other reports' and
// the file's own path at the bottom; then the file is written.
void FinishChecklistDocument(TPdfDocument& pdf, const QString& footerText, double logoShift = -1) {
  pdf.SetFont(kChecklistFont, false, 6);
  const QDate today = zov::Now().date();
  // The notice ends in " (c) ", the current year and a period.
  pdf.TextOut(22, pdf.PageHeight() - 40, 0,
              TranslateText(footerText) + QStringLiteral(" (c) ") + QString::number(today.year()) + QLatin1Char('.'));
  // The start-up report passes 0; the others keep -1.
  DrawLogo(pdf, logoShift);
  pdf.TextOut(22, pdf.PageHeight() - 20, 0, pdf.FileName);
  // EndDoc comes last; the whole page must be drawn before it.
  pdf.EndDoc();
}

const QString kReportFooter = QStringLiteral("This report is generated based by data from the Pomra-System");

// The item lines of the list, from line 2 on.
QStringList ItemLines(const QStringList& list) { return list.size() > 2 ? list.mid(2) : QStringList(); }

// The rows of the dosing checklist and the training certificate: number, text and result
// in Arial 10, the comment in Arial 8, the sub-text in Arial 7, a dashed rule between
// rows. Gives the last row's top (the first row's top − 20 without rows).
double DrawItemRows(TPdfDocument& pdf, const QStringList& items, const ChecklistColumns& x, double firstY) {
  // Rows are 20 points apart, with a dashed rule between rows and none after the last. Three items
  // from 105 have tops 105, 125 and 145, so 145 is returned and callers put the closing rule at
  // 165.
  double y = firstY;
  double lastTop = firstY - 20;
  for (qsizetype k = 0; k < items.size(); ++k) {
    const QStringList fields = items[k].split(QLatin1Char(';'));
    pdf.SetFont(kChecklistFont, false, 10);
    pdf.TextOut(x.x1 + 1, y + 1, 0, QString::number(k + 1) + QLatin1Char(':'));
    pdf.TextOut(x.x1 + 20, y + 1, 0, fields.value(0));
    pdf.TextOut(x.x8 + 10, y + 1, 0, fields.value(1));
    pdf.SetFont(kChecklistFont, false, 8);
    pdf.TextOut(x.x3, y + 1, 0, fields.value(2));
    pdf.SetFont(kChecklistFont, false, 7);
    pdf.TextOut(x.x1 + 25, y + 11, 0, QLatin1Char('-') + fields.value(3));
    lastTop = y;
    y += 20;
    if (k + 1 < items.size()) Rule(pdf, y, 1);
  }
  return lastTop;
}

QString SerialNumberLine(const QString& label, const QString& family) {
  QString line = label;
  // The count defaults to 1; a count of 2 gives "label1:<first>;2:<second>;", each number read
  // from the Checklist section as family_n.
  const int count = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOf") + family, 1);
  for (int i = 1; i <= count; ++i)
    line += QString::number(i) + QLatin1Char(':') +
            ReadVarFil(QStringLiteral("Checklist"), family + QLatin1Char('_') + QString::number(i), QString()) +
            QLatin1Char(';');
  return line;
}

QString ComputerImageVersion() {
  QString version;
  ReadDirectorySetting(false, QStringLiteral("Computer"), version);
  return version;
}

}  // namespace

QString ComputerChecklistFileName(const QString& computerNumber) {
  // ".pdf" is added unless the text after the first dot starts with "pdf" in any case. "A12"
  // becomes DataDir + "A12.pdf" and "A12.PDF" is kept, while "A.1.pdf" gets ".pdf" appended
  // because only the first dot is checked.
  const QString safe = MakeSafeFileName(computerNumber);
  const qsizetype dot = safe.indexOf(QLatin1Char('.'));
  const bool hasPdf = dot >= 0 && safe.mid(dot + 1, 3).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
  return DataDir + safe + (hasPdf ? QString() : QStringLiteral(".pdf"));
}

QString MicroPageZeroText(int offset, int width) {
  QByteArray bytes;
  // Reads at most `width` bytes of flash page 0 from `offset`, stopping at the first zero byte,
  // then decodes them as Windows-1252 and trims them.
  for (int i = 0; i < width; ++i) {
    const std::uint8_t byte = MicroFlashImage.Byte(0, offset + i);
    if (byte == 0) break;
    bytes.append(char(byte));
  }
  return zov::DecodeWindows1252(bytes).trimmed();
}

void MakeDosingChecklistReport(const QStringList& list, bool show) {
  const ChecklistColumns& x = kDosingColumns;
  TPdfDocument pdf;
  BeginChecklistDocument(pdf, ListField(list, 1, 1), show);
  pdf.SetLineWidth(1);
  pdf.SetFont(kChecklistFont, true, 14);
  pdf.TextOut(27, 30, 0, QStringLiteral("Checklist: ZOV Dosing system / Inspection and testing"));
  // Only the part before the first "_" is the ID: "A7_3" gives "A7", and a number without "_"
  // gives an empty ID.
  const QString systemNumber = ListField(list, 1, 2);
  const qsizetype underscore = systemNumber.indexOf(QLatin1Char('_'));
  pdf.TextOut(27, 55, 0,
              QStringLiteral("Customer:") + ReadVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), QString()) +
                  QStringLiteral(". ID Number: ") + (underscore < 0 ? QString() : systemNumber.left(underscore)));
  pdf.SetFont(kChecklistFont, false, 10);
  DrawTableHead(pdf, x, 80, 105, 1, QStringLiteral("CheckItems"), QStringLiteral("Comments"), QStringLiteral("Result"));
  const double y = DrawItemRows(pdf, ItemLines(list), x, 105);
  pdf.NoDash();
  Rule(pdf, y + 20, 1);
  DrawColumnLine(pdf, x.x3 - 5, y + 15, 80, 0);
  DrawColumnLine(pdf, x.x8 - 5, y + 15, 80, 0);
  // The serial-number lines follow the table at 15-point steps.
  pdf.TextOut(26, y + 31, 0,
              QStringLiteral("Computer serienumber: ") +
                  ReadVarFil(QStringLiteral("Checklist"), QStringLiteral("Computer"), QString()));
  pdf.TextOut(26, y + 46, 0, SerialNumberLine(QStringLiteral("MCU1 serienumbers: "), QStringLiteral("MCU1")));
  pdf.TextOut(26, y + 61, 0, SerialNumberLine(QStringLiteral("MCU2 serienumbers: "), QStringLiteral("MCU2")));
  pdf.TextOut(26, y + 76, 0, QStringLiteral("XPE Image version: ") + ComputerImageVersion());
  pdf.TextOut(27, y + 100, 0, QStringLiteral("Checked by:") + CheckedByName(list));
  pdf.TextOut(x.x3 + 2, y + 100, 0, QStringLiteral("Date:") + NowText());
  FinishChecklistDocument(pdf, kReportFooter);
}

void MakeComputerChecklistReport(const QStringList& list, bool show) {
  const ChecklistColumns& x = kComputerColumns;
  TPdfDocument pdf;
  BeginChecklistDocument(
      pdf,
      ComputerChecklistFileName(ReadVarFil(QStringLiteral("ComputerChecklist"), QStringLiteral("ComputerNumber"), QString())),
      show);
  pdf.SetLineWidth(1);
  pdf.SetFont(kChecklistFont, true, 14);
  pdf.TextOut(27, 30, 0, QStringLiteral("Checklist: ZOV Computer / Inspection and testing"));
  pdf.TextOut(27, 55, 0,
              QStringLiteral("Computer serie number :") + ListField(list, 1, 2) +
                  QStringLiteral(". Computer card number :") + ListField(list, 1, 3));
  pdf.SetFont(kChecklistFont, false, 10);
  pdf.SetLineWidth(2);
  DrawTableHead(pdf, x, 80, 105, 1, QStringLiteral("CheckItems"), QStringLiteral("Comments"), QStringLiteral("Result"));
  const QStringList items = ItemLines(list);
  double y = 105;
  // Rows are 25 points apart, each with its rule 20 below its top, the last one included. With no
  // items lastTop stays 80, so the XPE line lands at 105.
  double lastTop = 80;
  for (qsizetype k = 0; k < items.size(); ++k) {
    const QStringList fields = items[k].split(QLatin1Char(';'));
    pdf.SetFont(kChecklistFont, false, 10);
    pdf.TextOut(x.x1 + 4, y + 3, 0, QString::number(k + 1) + QLatin1Char(':'));
    pdf.TextOut(x.x1 + 20, y + 3, 0, fields.value(0));
    pdf.TextOut(x.x8 + 10, y + 3, 0, fields.value(1));
    pdf.SetFont(kChecklistFont, false, 8);
    pdf.TextOut(x.x3, y + 3, 0, fields.value(2));
    Rule(pdf, y + 20, 1);
    lastTop = y;
    y += 25;
  }
  pdf.NoDash();
  pdf.SetFont(kChecklistFont, false, 10);
  pdf.TextOut(27, lastTop + 25, 0, QStringLiteral("XPE version:") + ComputerImageVersion());
  // The closing lines and the signature sit at y 600 whatever the number of rows.
  DrawColumnLine(pdf, x.x3 - 5, 600, 80, 0);
  DrawColumnLine(pdf, x.x8 - 5, 600, 80, 0);
  BlueRule(pdf, 600, 1);
  pdf.TextOut(27, 610, 0, QStringLiteral("Checked by:") + CheckedByName(list));
  pdf.TextOut(x.x5 - 5, 610, 0, QStringLiteral("Date:") + NowText());
  FinishChecklistDocument(pdf, kReportFooter);
}

void MakeTrainingCertificate(const QStringList& list, bool show) {
  const ChecklistColumns& x = kCertificateColumns;
  TPdfDocument pdf;
  BeginChecklistDocument(pdf, ListField(list, 1, 1), show);
  pdf.SetLineWidth(1);
  pdf.SetFont(kChecklistFont, true, 14);
  pdf.TextOut(27, 30, 0, TranslateText(QStringLiteral("On site training Certificate for Pomra-ZADAV System")));
  BlueRule(pdf, 55, 2);
  pdf.TextOut(27, 65, 0,
              TranslateText(QStringLiteral("Trained company")) + QStringLiteral(": ") +
                  ReadVarFil(QStringLiteral("OnSiteTraining"), QStringLiteral("Company"), QString()) + QLatin1Char('.'));
  pdf.SetFont(kChecklistFont, false, 10);
  QString participants = TranslateText(QStringLiteral("Participants")) + QStringLiteral(": ");
  // Each participant is followed by one space, including the last.
  for (const QString& name :
       ReadVarFil(QStringLiteral("OnSiteTraining"), QStringLiteral("participants"), QString()).split(QLatin1Char(';')))
    participants += name + QLatin1Char(' ');
  pdf.TextOut(27, 90, 0, participants);
  pdf.SetFont(kChecklistFont, false, 8);
  // The head runs from 115 to 140, and the rows start at 140.
  DrawTableHead(pdf, x, 115, 140, 2, TranslateText(QStringLiteral("Area of knowledge")), QStringLiteral("Comments"),
                QStringLiteral("Examine"));
  const double y = DrawItemRows(pdf, ItemLines(list), x, 140);
  pdf.NoDash();
  Rule(pdf, y + 20, 1);
  DrawColumnLine(pdf, x.x3 - 5, y + 20, 115, 0);
  DrawColumnLine(pdf, x.x8 - 5, y + 20, 115, 0);
  pdf.SetFont(kChecklistFont, false, 10);
  pdf.TextOut(27, y + 45, 0, QStringLiteral("Teatcher:") + CheckedByName(list));
  pdf.TextOut(x.x3 + 2, y + 45, 0, QStringLiteral("Date:") + NowText());
  FinishChecklistDocument(pdf, QStringLiteral("This diploma is generated based by data from the Pomra-System"));
}

void MakeMicroStartupReport(const QStringList& list, bool show) {
  const ChecklistColumns& x = kStartupColumns;
  TPdfDocument pdf;
  BeginChecklistDocument(pdf, ListField(list, 1, 1), show);
  pdf.SetLineWidth(1);
  pdf.SetFont(kChecklistFont, true, 14);
  // The ZovMicro ZADAV setting picks which system the title names.
  pdf.TextOut(27, 30, 0,
              ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("ZADAV"), false)
                  ? QStringLiteral("System startup check report for ZADAV-System")
                  : QStringLiteral("System startup check report for MICRO-System"));
  pdf.TextOut(27, 65, 0, QStringLiteral("Project name:"));
  pdf.TextOut(x.x2 + 100, 65, 0, MicroPageZeroText(0, 21));
  pdf.TextOut(27, 100, 0, MicroPageZeroText(28, 31));
  // Byte 27 of flash page 0, as a decimal number, is the key looked up in the Country file of the
  // program's folder.
  pdf.TextOut(x.x3, 100, 0,
              ReadIni(ExeDirectory() + QStringLiteral("Country"), QStringLiteral("Country"),
                      QString::number(MicroFlashImage.Byte(0, 27)), QString()));
  BlueRule(pdf, 135, 2);
  pdf.SetFont(kChecklistFont, false, 10);
  pdf.TextOut(x.x1 + 5, 140, 0, QStringLiteral("Checked points"));
  pdf.TextOut(x.x8 + 5, 140, 0, QStringLiteral("Status"));
  BlueRule(pdf, 160, 1);
  pdf.SetStrokeColor(kReportBlack);
  pdf.SetLineWidth(0);
  const QStringList items = ItemLines(list);
  double y = 170;
  // Only the text and status are printed. The rows are 20 apart from 170 without rules between
  // them, and the font stays Arial 10 from the heading.
  for (qsizetype k = 0; k < items.size(); ++k, y += 20) {
    const QStringList fields = items[k].split(QLatin1Char(';'));
    pdf.TextOut(x.x1 + 4, y + 1, 0, QString::number(k + 1) + QLatin1Char(':'));
    pdf.TextOut(x.x1 + 20, y + 1, 0, fields.value(0));
    pdf.TextOut(x.x8 + 10, y + 1, 0, fields.value(1));
  }
  DrawColumnLine(pdf, 500, 600, 135, 0);
  BlueRule(pdf, 600, 1);
  pdf.TextOut(27, 610, 0, QStringLiteral("Checked by:") + CheckedByName(list));
  pdf.TextOut(x.x5 - 5, 610, 0, QStringLiteral("Date:") + NowText());
  // This report passes logo shift 0.
  FinishChecklistDocument(pdf, kReportFooter, 0);
}

void MakeServiceReport(const QStringList& list, const QStringList& memo, bool show) {
  const ChecklistColumns& x = kCertificateColumns;
  TPdfDocument pdf;
  BeginChecklistDocument(pdf, ListField(list, 1, 1), show);
  pdf.SetLineWidth(1);
  pdf.SetFont(kChecklistFont, true, 14);
  pdf.TextOut(27, 30, 0, TranslateText(QStringLiteral("Regularly service for Pomra-System")));
  pdf.SetFont(kChecklistFont, false, 8);
  DrawTableHead(pdf, x, 55, 80, 1, TranslateText(QStringLiteral("Checked unity")),
                TranslateText(QStringLiteral("Comments")), TranslateText(QStringLiteral("Status")));
  const QStringList items = ItemLines(list);
  // Rows are 20 apart from 80. The sub-text is printed only when field 3 is not empty, and the
  // rules between rows are drawn at width 0.
  double y = 80;
  for (qsizetype k = 0; k < items.size(); ++k) {
    const QStringList fields = items[k].split(QLatin1Char(';'));
    pdf.SetFont(kChecklistFont, false, 9);
    pdf.TextOut(x.x1 + 1, y + 5, 0, QString::number(k + 1) + QLatin1Char(':'));
    pdf.TextOut(x.x1 + 15, y + 5, 0, fields.value(0));
    pdf.TextOut(x.x8 + 10, y + 5, 0, fields.value(1));
    pdf.SetFont(kChecklistFont, false, 8);
    pdf.TextOut(x.x3, y + 5, 0, fields.value(2));
    if (!fields.value(3).isEmpty()) {
      pdf.SetFont(kChecklistFont, false, 7);
      pdf.TextOut(x.x1 + 25, y + 15, 0, QLatin1Char('-') + fields.value(3));
    }
    y += 20;
    if (k + 1 < items.size()) Rule(pdf, y, 0);
  }
  // y is the last row's bottom from here on.
  pdf.NoDash();
  Rule(pdf, y, 1);
  DrawColumnLine(pdf, x.x3 - 5, y, 55, 0);
  DrawColumnLine(pdf, x.x8 - 5, y, 55, 0);
  // Without memo lines the signature line sits 20 below the table. Three memo lines start 50 below
  // it at 12-point steps, which puts the signature at 106 below.
  if (!memo.isEmpty()) {
    pdf.SetFont(kChecklistFont, true, 7);
    pdf.TextOut(27, y + 25, 0, TranslateText(QStringLiteral("Additional comments")));
    pdf.SetFont(kChecklistFont, false, 8);
    y += 50;
    for (const QString& line : memo) {
      pdf.TextOut(27, y, 0, line);
      y += 12;
    }
  }
  pdf.SetFont(kChecklistFont, false, 8);
  pdf.TextOut(27, y + 20, 0,
              TranslateText(QStringLiteral("Service performed by")) + QStringLiteral(": ") + CheckedByName(list) +
                  QStringLiteral(". ") + TranslateText(QStringLiteral("Acive user")) + QStringLiteral(": ") +
                  ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString()));
  // The date shares the signature's line at x6 − 5, which is 420.
  pdf.TextOut(x.x6 - 5, y + 20, 0, TranslateText(QStringLiteral("Date")) + QLatin1Char(':') + NowText());
  FinishChecklistDocument(pdf, QStringLiteral("Service report generated by Pomra-System"));
}
