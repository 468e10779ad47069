/*
 * Builds one month's production report from a day production file in the production folder,
 * keeping only the rows whose date falls in the requested month and summing their kilos.
 * MonthPages draws these rows as a paged PDF. On each page it adds the signal check and the
 * cost-group lines that CostGroupLines reads from the kilo settings. Only after the PDF is written
 * does MakeMonthlyProductionReport log the row count, write the plain row list and optionally
 * empty the cost groups. It then records the PDF in the ZovMail settings and queues a mail when
 * report recipients are set.
 */
#include "reports/monthly_report.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "reports/pdf_document.h"
#include "reports/production_report.h"
#include "reports/report_layout.h"

namespace {

// Also fixes the page count in MonthPages::Draw, since each page holds this many day rows.
constexpr int kMonthRowsPerPage = 44;
// The cost groups of a unit: file, switch and keys are named from it, as the washers'
// cycle records and the tunnels' bag entries write them.
const QString kCostGroupPrefix = QStringLiteral("Xeq");

// "dd.mm" in the current year; no date when it does not read as one.
QDate DayOfMonthField(const QString& field, int year) {
  // "05.03" gives day 5, month 3 in `year`. "5" or "05.03.24" give no date because the split does
  // not yield exactly two parts.
  const QStringList parts = field.trimmed().split(QLatin1Char('.'));
  if (parts.size() != 2) return QDate();
  bool dayOk = false, monthOk = false;
  const int day = parts[0].toInt(&dayOk);
  const int month = parts[1].toInt(&monthOk);
  // Numbers that parse but name no real day, such as "31.02", make QDate invalid. The caller then
  // treats the row as today.
  return dayOk && monthOk ? QDate(year, month, day) : QDate();
}

// One line a unit, the washers first, naming the groups that hold kilos; an empty line
// for a unit without any. None when the cost groups are not registered.
QStringList CostGroupLines() {
  QStringList lines;
  // When the flag is off the list is empty, so no page prints cost groups and ClearCostGroups is
  // called with zero units.
  if (!ReadVarFilBool(QStringLiteral("Program"), QLatin1String(kCostGroupRegistrationKey), false)) return lines;
  // At least the washers' line and at most eight tunnels, so between one and nine lines.
  const int tunnels = std::clamp(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTunnels"), 0), 0, 8);
  for (int unit = 0; unit <= tunnels; ++unit) {
    QString line = unit == 0 ? TranslateText(QStringLiteral("Washers")) + QStringLiteral(". ")
                             : TranslateText(QStringLiteral("Tunnel")) + QLatin1Char('-') + QString::number(unit) +
                                   QStringLiteral(". ");
    bool any = false;
    // Unit 2 reads section "Xeq2" of the "kilo" settings, with keys "Xeq1" to "Xeq3".
    const IniSectionValues groups(kCostGroupPrefix + QString::number(unit), QStringLiteral("kilo"));
    for (int k = 1; k <= 3; ++k) {
      const QString value = groups.Text(kCostGroupPrefix + QString::number(k), QString());
      if (value.isEmpty()) continue;
      // For example, Xeq1 = 120 under unit 2 gives "Tunnel-2. CostGroup:1 = 120 kg. " with the
      // words translated.
      line += TranslateText(QStringLiteral("CostGroup")) + QLatin1Char(':') + QString::number(k) +
              QStringLiteral(" = ") + value + QLatin1Char(' ') + TranslateText(QStringLiteral("kg")) +
              QStringLiteral(". ");
      any = true;
    }
    // The empty line keeps each unit at its own index, so the list size is the unit count that
    // ClearCostGroups relies on.
    lines << (any ? line : QString());
  }
  return lines;
}

// Writes the three keys empty for units 0 to `units` - 1, which are the same sections
// CostGroupLines read.
void ClearCostGroups(int units) {
  for (int unit = 0; unit < units; ++unit) {
    std::vector<std::pair<QString, QString>> emptied;
    for (int k = 1; k <= 3; ++k) emptied.emplace_back(kCostGroupPrefix + QString::number(k), QString());
    WriteIniKeys(kCostGroupPrefix + QString::number(unit), QStringLiteral("kilo"), emptied);
  }
}

QString MonthLogFile() { return ErrorDir + QStringLiteral("Manedsloggfil.txt"); }

// Draws every page of the month report. It holds references to the caller's rows and cost-group
// lines, so both must outlive Draw.
class MonthPages {
 public:
  MonthPages(TPdfDocument& pdf, const QStringList& rows, int month, const QString& suffix, bool signalCheck,
             const QStringList& costGroupLines)
      : pdf_(pdf), rows_(rows), month_(month), suffix_(suffix), signalCheck_(signalCheck),
        costGroupLines_(costGroupLines) {}

  void Draw(double total) {
    // Rounds up, with at least one page so an empty month still prints its frame. For example, 45
    // rows give (45 + 43) / 44 = 2 pages.
    const int pages = std::max<int>(1, int((rows_.size() + kMonthRowsPerPage - 1) / kMonthRowsPerPage));
    const QString project = ReportProjectName();
    qsizetype row = 0;
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) pdf_.NewPage();
      const int width = pdf_.PageWidth();
      DrawStandardPageFrame(pdf_);
      pdf_.SetLineWidth(1);
      DrawProjectTitle(pdf_, project, 27, 33);
      pdf_.SetFont(kArial, true, 14);
      pdf_.SetFillColor(kReportBlack);
      pdf_.TextOut(27, 70, 0,
                   TranslateText(QStringLiteral("Production report for")) + QStringLiteral(" : ") +
                       MonthName(month_) + QLatin1Char('-') + suffix_);
      pdf_.TextOut(width - 130, 70, 0,
                   ProductionSumText(total) + QLatin1Char(' ') + TranslateText(QStringLiteral("kg")));
      pdf_.SetLineWidth(3);
      DrawTitleRule(pdf_, 95);
      pdf_.SetFont(kArial, true, 10);
      pdf_.TextOut(27, 100, 0, TranslateText(QStringLiteral("Pos")));
      pdf_.TextOut(50, 100, 0, TranslateText(QStringLiteral("Date")));
      pdf_.TextOut(80, 100, 0, TranslateText(QStringLiteral("Day of week")));
      pdf_.TextOut(width - 75, 100, 0, TranslateText(QStringLiteral("Kilo")));
      DrawRule(pdf_, 120, 0, 20, 20, 50);
      pdf_.SetLineWidth(0);
      pdf_.SetFont(kArial, false, 10);
      pdf_.SetDash(5);
      double y = 120;
      // `row` runs on across pages, so the position column numbers the month's rows without
      // restarting at 1 on each page.
      for (int n = 0; n < kMonthRowsPerPage && row < rows_.size(); ++n, ++row) {
        const QString& line = rows_[row];
        pdf_.TextOut(27, y + 1, 0, QString::number(row + 1));
        pdf_.TextOut(50, y + 1, 0, GetFieldText(line, 1));
        pdf_.TextOut(80, y + 1, 0, GetFieldText(line, 3));
        pdf_.TextOut(width - 75, y + 1, 0, GetFieldText(line, 2));
        y += 16;
        // Dashed rules separate rows only. The rule under a page's last row is drawn solid after
        // NoDash.
        if (row + 1 < rows_.size() && n + 1 < kMonthRowsPerPage) DrawRule(pdf_, y, 0, 20, 20, 50);
      }
      pdf_.NoDash();
      DrawRule(pdf_, y, 0, 20, 20, 50);
      for (double x : {48.0, 78.0, 138.0, double(width - 77)}) DrawColumnLine(pdf_, x, y, 95, 0);
      pdf_.SetFont(kArial, false, 10);
      // The signal check and cost groups are repeated under the table on every page, below that
      // page's last row.
      SignalLine(y + 11);
      CostGroups(y);
      pdf_.SetFont(kArial, false, 6);
      DrawFooter(pdf_, zov::Now().date());
      DrawPageNumber(pdf_, page, pages);
      DrawLogo(pdf_);
    }
  }

 private:
  const QString kArial = QStringLiteral("Arial");

  void SignalLine(double y) {
    if (!signalCheck_) {
      pdf_.TextOut(27, y, 0, TranslateText(QStringLiteral("This report was done by hand")) + QLatin1Char('.'));
      return;
    }
    // Only field 1 of the stored transfer value is counted, while the reset counter is read whole.
    const int transfers = TextDigitsToInt(
        GetFieldText(ReadVarFil(QStringLiteral("Counters"), QStringLiteral("NewProgramTransfer"), QStringLiteral("0")), 1));
    const int resets =
        TextDigitsToInt(ReadVarFil(QStringLiteral("Counters"), QStringLiteral("NewReset"), QStringLiteral("0")));
    const QString counts = TranslateText(QStringLiteral("New program transfer signals")) + QStringLiteral(" :") +
                           QString::number(transfers) + QStringLiteral(". ") +
                           TranslateText(QStringLiteral("Reset wash end signals")) + QStringLiteral(" :") +
                           QString::number(resets) + QLatin1Char('.');
    // For example, 12 transfers against 10 resets prints the red lost-kilo warning in front of the
    // counts. The fill colour is set back to black for the text that follows.
    if (resets < transfers) {
      pdf_.SetFillColor(kReportRed);
      pdf_.TextOut(27, y, 0, TranslateText(QStringLiteral("Warning lost kilo")) + QStringLiteral("! ") + counts);
      pdf_.SetFillColor(kReportBlack);
    } else {
      pdf_.TextOut(27, y, 0, counts);
    }
  }

  // Each unit takes 30 points even when its line is empty and unprinted, so the spacing stays the
  // same.
  void CostGroups(double& y) {
    if (costGroupLines_.isEmpty()) return;
    pdf_.SetFillColor(kReportBlack);
    pdf_.SetFont(kArial, false, 10);
    for (const QString& line : costGroupLines_) {
      y += 15;
      if (!line.isEmpty()) pdf_.TextOut(27, y + 16, 0, line);
      y += 15;
    }
  }

  TPdfDocument& pdf_;
  const QStringList& rows_;
  int month_;
  QString suffix_;
  bool signalCheck_;
  const QStringList& costGroupLines_;
};

}  // namespace

QStringList MonthProductionLines(const QStringList& sourceLines, int month, const QDate& today) {
  QStringList kept;
  // The header is skipped; a file of only its header is a month without days.
  for (qsizetype n = 1; n < sourceLines.size(); ++n) {
    const QString& line = sourceLines[n];
    QDate day = DayOfMonthField(GetFieldText(line, 1), today.year());
    // A row with no readable date counts as today and is kept only when today's month is the
    // requested one.
    if (!day.isValid()) day = today;
    if (day.month() != month) continue;
    // The kept row puts the kilos second and the day name third, in the order MonthPages reads
    // them.
    kept << GetFieldText(line, 1) + QLatin1Char(';') + GetFieldText(line, 2) + QLatin1Char(';') +
                GetFieldText(line, 10);
  }
  return kept;
}

void MakeMonthlyProductionReport(const QString& sourceFileName, const QString& suffix, int month, int mailSlot,
                                 bool show, bool signalCheck, bool clearCostGroups) {
  const QDateTime now = zov::Now();
  // MakeSafeFileName keeps the name inside the production folder.
  const QString source = ProdDir + MakeSafeFileName(sourceFileName);
  if (!zov::FileExists(source)) {
    AppendTextLine(MonthLogFile(), DateTimeText(now) + QStringLiteral(";File not found ") + source);
    return;
  }
  const QStringList lines = ReadTextFileLines(source);
  const QStringList rows = MonthProductionLines(lines, month, now.date());
  double total = 0;
  // The total is taken from the kept rows, so it covers exactly the days printed.
  for (const QString& row : rows) total += ParseFloatText(GetFieldText(row, 2));
  const QStringList costGroups = CostGroupLines();

  const QString pdfName = QStringLiteral("Production_") + QString::number(month) + QLatin1Char('_') +
                          MakeSafeFileName(suffix) + QStringLiteral(".pdf");
  TPdfDocument pdf;
  pdf.AutoLaunch = show;
  pdf.FileName = ProdDir + QStringLiteral("pdf/") + pdfName;
  pdf.BeginDoc();
  // A PdfError from Draw or EndDoc leaves this function here, before any log, list, cost-group or
  // mail step below.
  MonthPages(pdf, rows, month, suffix, signalCheck, costGroups).Draw(total);
  pdf.EndDoc();

  // Noted, listed and cleared only once the report exists: a failed report can be made
  // again from the same values.
  AppendTextLine(MonthLogFile(), DateTimeText(now) + QStringLiteral(";;Liste count: ") + QString::number(lines.size()));
  QString list;
  for (const QString& row : rows) list += row + QStringLiteral("\r\n");
  WriteTextFile(ErrorDir + QStringLiteral("prodliste") + QString::number(month) + QStringLiteral(".txt"), list);
  // Passes the number of cost-group lines, which is tunnels + 1 when registered and 0 otherwise.
  if (clearCostGroups) ClearCostGroups(int(costGroups.size()));

  // LastDelivered is keyed by the mail slot, so reports of different slots keep separate last
  // paths.
  WriteVarFilKeys(QStringLiteral("ZovMail"),
                  {{QStringLiteral("LastDate"), pdfName + QStringLiteral(" :") + ReportDateLine(now.date())},
                   {QStringLiteral("LastDelivered") + QString::number(mailSlot), pdf.FileName}});
  const QString recipients = ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("AutoReportAdress1"), QString());
  // The same queue name "Prodfile1" is used whatever the month or slot.
  if (!recipients.isEmpty()) QueueOutboxMessage(recipients, QStringLiteral("Prodfile1"));
}
