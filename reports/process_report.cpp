/*
 * Turns one batch's report lines, events, products and temperature curve into a one-page PDF, then
 * logs a row to the weekly process log. The curve also becomes a JSON-style file when one was
 * given. ProcessPage reads the report lines by fixed index, with the label in field 1 and the
 * value in field 2. It moves a single y cursor down through its sections, so Draw must call them
 * in order. ProcessTimeText and ProcessResetCheck derive the batch time and reset verdict from the
 * events, and both go into the log row that MakeProcessReport writes after the PDF exists.
 */
#include "reports/process_report.h"

#include <QFileInfo>

#include <algorithm>

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

namespace {

// The column order matches the fields MakeProcessReport joins for each row.
const QString kProcessLogHeader = QStringLiteral(
    "Machine;Customer;Program;RecipieName;Kilo;EventTime;Cycle;WaterUsage;EnergyUsage;WashTime;Dosing Result;"
    "Termical Result;Chemical Result;pH Result;FileName;FilName2;ResetOk");

// Signals 1..15 are dosing steps, 16 the reset, 17 a program transfer; anything higher
// counts as a transfer.
int CappedSignal(const QString& eventLine) { return std::min(GetFieldInt(eventLine, 1), 17); }

class ProcessPage {
 public:
  ProcessPage(TPdfDocument& pdf, const QStringList& lines, int machine, const QString& processTime)
      : pdf_(pdf), lines_(lines), machine_(machine), processTime_(processTime) {}

  void Draw(const QStringList& productLines, const QStringList& eventLines) {
    DrawStandardPageFrame(pdf_);
    pdf_.SetStrokeColor(kReportBlack);
    pdf_.SetLineWidth(1);
    Header();
    Values();
    Usage();
    Results();
    Events(eventLines);
    Products(productLines);
    pdf_.SetFont(kArial, false, 6);
    DrawFooter(pdf_, zov::Now().date());
    DrawLogo(pdf_);
  }

 private:
  const QString kArial = QStringLiteral("Arial");

  QString Field(int line, int n) const { return GetFieldText(lines_[line], n); }
  void Text(double x, const QString& text) { pdf_.TextOut(x, y_ + 3, 0, text); }
  void RowLine() { DrawRule(pdf_, y_, 0, 0, 22, 32); }
  void HeavyRule() { DrawRule(pdf_, y_, 2, 0, 22, 32); }

  void Header() {
    for (int line = 0; line <= 2; ++line) {
      pdf_.SetFont(kArial, line == 0, line == 0 ? 16 : 12);
      Text(27, Field(line, 1) + QLatin1Char(':'));
      Text(102, Field(line, 2));
      y_ += line == 0 ? 20 : 15;
    }
    Text(27, Field(3, 1) + QLatin1Char(':'));
    // A tunnel's number above 100 prints without the hundred, so 103 shows as 3. 100 itself prints
    // unchanged.
    Text(102, QString::number(machine_ > 100 ? machine_ - 100 : machine_) + QLatin1Char(' ') + Field(3, 3));
    y_ += 20;
    HeavyRule();
  }

  void Values() {
    pdf_.SetFont(kArial, false, 10);
    pdf_.SetFillColor(kReportBlack);
    for (int line = 4; line <= 9; ++line) {
      Text(27, Field(line, 1));
      // Row 8 shows the computed batch time in place of its stored value.
      Text(150, line == 8 ? processTime_ : Field(line, 2));
      y_ += 15;
      RowLine();
    }
  }

  void Usage() {
    // Water and energy are per kilo of row 7. For example, 500 l over 50 kg prints 10.0 l/kg.
    // Fewer than one kilo prints 0 and avoids dividing by zero.
    const int kilo = GetFieldInt(lines_[7], 2);
    const double water = kilo < 1 ? 0 : GetFieldFloat(lines_[10], 2) / kilo;
    const double energy = kilo < 1 ? 0 : GetFieldFloat(lines_[11], 2) / kilo;
    Text(27, Field(10, 1) + QStringLiteral(" :") + QString::number(water, 'f', 1) + QStringLiteral(" l/kg"));
    Text(150, Field(11, 1) + QStringLiteral(" :") + QString::number(energy, 'f', 4) + QStringLiteral(" kW/kg"));
    y_ += 15;
    RowLine();
    y_ += 2;
  }

  void Results() {
    for (int line = 12; line <= 15; ++line) {
      QString text = Field(line, 1) + QLatin1Char(' ') + Field(line, 2);
      // The hygiene and setup times are added to the thermal row only when its field 4 reads as 1
      // or more.
      if (line == 13 && GetFieldInt(lines_[line], 4) >= 1)
        text += QStringLiteral("  (Hygine time :") + Field(line, 4) + QStringLiteral(") (Setup time: ") +
                Field(line, 5) + QLatin1Char(')');
      Text(27, text);
      // 01.bmp a good dosing result, 22.bmp a failed chemical one.
      const QString picture = BmpDir + QString::number(line - 12) + Field(line, 3) + QStringLiteral(".bmp");
      // The result icon is drawn only when the picture exists. A picture the PDF cannot load is
      // skipped.
      if (QFileInfo(zov::ResolvePath(picture)).isFile()) {
        const int image = pdf_.AddImage(zov::ResolvePath(picture));
        if (image >= 0) pdf_.ShowImage(image, 350, y_ + 1, 16, 16);
      }
      y_ += 20;
      RowLine();
    }
    HeavyRule();
  }

  void Events(const QStringList& eventLines) {
    pdf_.SetFont(kArial, true, 12);
    Text(250, QStringLiteral("Process Events"));
    y_ += 17;
    HeavyRule();
    pdf_.SetFont(kArial, false, 10);
    if (eventLines.isEmpty()) return;
    const double top = y_;
    // At most kProcessEventRows events are listed. Machines below 100 show the translated signal
    // name with its number, and others show field 1 as it stands.
    for (qsizetype row = 0; row < std::min<qsizetype>(eventLines.size(), kProcessEventRows); ++row) {
      const QString& line = eventLines[row];
      const int signal = CappedSignal(line);
      Text(27, machine_ < 100 ? TranslatedEventText(signal) + QStringLiteral(" (") + QString::number(signal) +
                                    QLatin1Char(')')
                              : GetFieldText(line, 1));
      Text(150, GetFieldText(line, 2));
      y_ += 15;
      RowLine();
    }
    // Longer lists get one extra row noting the overflow instead of the remaining events.
    if (eventLines.size() > kProcessEventRows) {
      Text(150, QStringLiteral("To long event list (") + QString::number(eventLines.size() - 1) +
                    QStringLiteral(") Missing reset signal"));
      y_ += 15;
      RowLine();
    }
    // The divider runs from the first event row down to the current cursor.
    DrawColumnLine(pdf_, 145, y_, top, 0);
  }

  void Products(const QStringList& productLines) {
    const double top = y_;
    pdf_.SetFont(kArial, true, 10);
    Text(27, QStringLiteral("Products"));
    Text(150, QStringLiteral("g/kg"));
    Text(250, QStringLiteral("Gram"));
    Text(350, QStringLiteral("Result"));
    HeavyRule();
    y_ += 17;
    HeavyRule();
    pdf_.SetFont(kArial, false, 8);
    for (const QString& product : productLines) {
      const double x[] = {27, 150, 250, 350};
      for (int n = 1; n <= 4; ++n) Text(x[n - 1], GetFieldText(product, n));
      y_ += 12;
      RowLine();
    }
    pdf_.SetFillColor(kReportBlack);
    for (double x : {145.0, 245.0, 345.0}) DrawColumnLine(pdf_, x, y_, top, 0);
    HeavyRule();
  }

  TPdfDocument& pdf_;
  const QStringList& lines_;
  int machine_;
  QString processTime_;
  // Every section starts from this top margin and moves the cursor down.
  double y_ = 30;
};

}  // namespace

QString ProcessTimeText(const QStringList& eventLines, const QDateTime& now) {
  // Fewer than two events give no time. A last event not after the first gives "?".
  if (eventLines.size() < 2) return QString();
  const QDateTime first = ParseDateTimeText(GetFieldText(eventLines.first(), 2), now);
  const QDateTime last = ParseDateTimeText(GetFieldText(eventLines.last(), 2), now);
  if (first >= last) return QStringLiteral("?");
  // Milliseconds round to the nearest second, so 3 725 400 ms becomes 3725 s, shown as 1 h 2 min 5
  // s.
  const qint64 seconds = (first.msecsTo(last) + 500) / 1000;
  // A batch of more than a day shows the time-of-day part only.
  return TimeText(QTime(0, 0).addSecs(static_cast<int>(seconds % 86400)));
}

int ProcessResetCheck(const QStringList& eventLines, int machine) {
  // 0 means not checked: there are no events, or the machine number is above 100.
  if (eventLines.isEmpty() || machine > 100) return 0;
  int resets = 0, transfers = 0;
  for (qsizetype row = 0; row < std::min<qsizetype>(eventLines.size(), kProcessEventRows); ++row) {
    resets += GetFieldText(eventLines[row], 1) == QLatin1String("16") ? 1 : 0;
    transfers += CappedSignal(eventLines[row]) == 17 ? 1 : 0;
  }
  // 2 needs the last event to be the reset, exactly one reset and at most one transfer among the
  // listed rows. For example, 17, 3, 5, 16 gives 2, and 17, 17, 16 gives 1.
  return GetFieldText(eventLines.last(), 1) == QLatin1String("16") && resets == 1 && transfers <= 1 ? 2 : 1;
}

QString ProcessCurveText(const QStringList& curveLines) {
  const QString end = QStringLiteral("\r\n");
  // Each curve point becomes one object holding temperature, pH and the time. The comma goes only
  // between objects, and no points give an empty data array.
  QString text = QStringLiteral("{") + end + QStringLiteral("success: true,") + end + QStringLiteral("data : [") + end;
  for (qsizetype n = 0; n < curveLines.size(); ++n) {
    const QString& point = curveLines[n];
    text += QStringLiteral("{Temp: ") + GetFieldText(point, 2) + QStringLiteral(", pH: ") + GetFieldText(point, 3) +
            QStringLiteral(", Dato: \"") + GetFieldText(point, 1) + QStringLiteral("\"}") +
            (n + 1 < curveLines.size() ? QStringLiteral(",") : QString()) + end;
  }
  return text + QStringLiteral("]") + end + QStringLiteral("}") + end;
}

void MakeProcessReport(const QStringList& reportLines, const QStringList& productLines, const QStringList& eventLines,
                       const QStringList& curveLines, bool showPdf) {
  // A short list from the card thread reads as empty lines rather than past its end.
  QStringList lines = reportLines;
  while (lines.size() < kProcessReportLines) lines.append(QString());
  const QDateTime now = zov::Now();
  const QString day = now.date().toString(QStringLiteral("yyyyMMdd"));
  // Machines of 100 and above are counted under tunnel names and skip the reset check.
  const int machine = GetFieldInt(lines[3], 2);
  // The fields enter file names: a '/' must not lead out of the folder.
  const QString machineName = MakeSafeFileName(GetFieldText(lines[3], 2));
  const QString process = GetFieldText(lines[9], 2);
  // Machine, process number zero-padded to three digits, and the day. For example, machine 5 and
  // process 7 give "5_007_yyyyMMdd.pdf".
  const QString pdfName = machineName + QLatin1Char('_') +
                          QStringLiteral("%1").arg(GetFieldInt(lines[9], 2), 3, 10, QLatin1Char('0')) +
                          QLatin1Char('_') + day + QStringLiteral(".pdf");
  const QString jsonName =
      machineName + QLatin1Char('_') + MakeSafeFileName(process) + QLatin1Char('_') + day + QStringLiteral(".Json");
  const QString processTime = ProcessTimeText(eventLines, now);

  TPdfDocument pdf;
  pdf.AutoLaunch = showPdf;
  pdf.FileName = ProdDir + QStringLiteral("reportpdf/") + pdfName;
  pdf.BeginDoc();
  ProcessPage(pdf, lines, machine, processTime).Draw(productLines, eventLines);
  pdf.EndDoc();

  // Counted and logged only once the report exists.
  CountReport(machine >= 100 ? QStringLiteral("ReportPdfTunnel") + QString::number(machine) : QStringLiteral("ReportPdf"),
              pdfName);
  QStringList fields;
  for (int line : {3, 4, 5, 6, 7, 2, 9, 10, 11}) fields << GetFieldText(lines[line], 2);
  fields << processTime;
  for (int line = 12; line <= 15; ++line) fields << GetFieldText(lines[line], 3);
  fields << pdfName << jsonName << QString::number(ProcessResetCheck(eventLines, machine));
  const QDate today = now.date();
  // One log per week number and year, with the header given for a new file.
  AppendLogLine(ProdDir + QStringLiteral("ProcessReport_") + QString::number(today.weekNumber()) + QLatin1Char('_') +
                    QString::number(today.year()) + QStringLiteral(".txt"),
                kProcessLogHeader, fields.join(QLatin1Char(';')));

  // Without curve points no JSON file is written or counted, though its name is already in the log
  // row.
  if (curveLines.isEmpty()) return;
  if (WriteTextFile(ProdDir + QStringLiteral("reportJson/") + jsonName, ProcessCurveText(curveLines)))
    CountReport(QStringLiteral("ReportJson"), jsonName);
}
