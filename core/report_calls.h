#pragma once
// The report makers belong to the reports subsystem, above every other folder; the code
// below reaches them through this one table, which that subsystem fills once at start
// (app/ wires it). An entry left empty makes no report and the caller goes on as it does
// after a report that failed. Every entry is called in the main thread.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The switches of a grid report.
struct GridReportOptions {
  bool landscape = false;
  bool a3 = false;
  // A text file beside the PDF; with it or with addPdf the report is mailed to
  // [ZovMail] AutoEventReportAdress.
  bool addTextFile = false;
  bool addPdf = false;
  bool sortOnMachine = false;
  // Opens the PDF once written.
  bool showPdf = false;
  // The rest of the report maker's arguments. The defaults are the layout of the event
  // and error lists, whose callers set only the switches above.
  // Printed under the project name for report types 6 and up.
  QString title;
  bool showLogo = true;
  // n of the [ZovMail] "LastDelivered" + n key; 0 for none.
  int mailSlot = 0;
  // X1 .. X7, the column positions in points.
  QList<int> columnPositions{50, 110};
  // 0..8; the type decides the columns printed, the row colours and the recipients.
  int reportType = 0;
  // A dashed line after every n-th row of a page.
  int rowLineInterval = 5;
  // The grid's column widths; a column of width 0 or less is hidden. Empty: all shown.
  QList<int> columnWidths;
  // The grid's colour values (red in the low byte), rows × columns as `rows`; a missing
  // entry is black. Type 0 colours a row by its column 0, types 6 and 8 each cell.
  QList<QList<int>> cellColours;
};

struct ReportCallServices {
  // One day of a weekly production log as a PDF report. `logFile` is the log's full path;
  // `reportName` "Ex" for the washer-extractors, "CBW" + n for tunnel n; `number` the
  // tunnel number and mail slot (0 for the washers); `mode` 1 counts wash cycles, any
  // other value sums kilos. `noData` is set when the log does not exist or holds no line
  // of the day. May throw; the caller logs the error.
  std::function<void(const QString& logFile, const QString& reportName, bool show, const QDate& day, int number,
                     int mode, bool& noData)>
      MakeProductionReport;
  // A grid as a PDF report named `reportName`. `rows` are the grid's rows, the header row
  // first, each a list of its cells. Failures are not reported to the caller.
  std::function<void(const QList<QStringList>& rows, const QString& reportName, const GridReportOptions& options)>
      MakeGridReport;
  // The kilos of every day of one month from the day production file `sourceFileName`
  // (a name in the production folder, year + "_ProdFile.txt"), with `suffix` (the year as
  // text) in the report's name and title.
  std::function<void(const QString& sourceFileName, const QString& suffix, int month, int mailSlot, bool show,
                     bool signalCheck, bool clearCostGroups)>
      MakeMonthlyProductionReport;
  // The fixed hygiene-stop check report as a PDF in the production folder, named by
  // `reportName` and the date.
  std::function<void(const QString& reportName)> MakeHygieneStopReport;
  // The mail list editor (TMailListeForm): shows `lines` (one recipient each) modally and
  // gives true with the edited lines when it was closed with OK.
  std::function<bool(QStringList& lines)> EditMailList;
  // The I/O list of MCU card `mcuNumber` as the PDF MCUIO<n>.pdf in the production
  // folder's pdf folder, from rows "<title>;<label>;<comment>;<I/O number>"; opened once
  // written when `show` is set.
  std::function<void(const QStringList& rows, bool show, int mcuNumber)> MakeIOListReport;
  // The common mail set-up window (TFellesMailForm) for one kind of report ("Redosing"),
  // which is also its caption; shown modally.
  std::function<void(const QString& reportKind)> ShowMailSetup;
  // The mail address book (TMailOppsett) shown modally with the recipients of the
  // VarFil.ini section `section`; "-1" shows the book alone.
  std::function<void(const QString& section)> ShowAddressBook;
  // The report of a finished Micro batch from the card thread's lists: 16 report lines,
  // the dosed products, the wash signals and the curve points. May throw (the PDF could
  // not be written); the card thread goes on.
  std::function<void(const QStringList& reportLines, const QStringList& productLines, const QStringList& eventLines,
                     const QStringList& curveLines, bool showPdf)>
      MakeProcessReport;
  // The commissioning record "SystemCheck_" + n + ".ini" of the data folder as the PDF
  // DataDir + `baseName` + ".pdf", signed by `checker`, and mailed to the maker.
  std::function<void(const QString& baseName, const QString& checker, bool show)> MakeSystemCheckReport;
};

ReportCallServices& ReportCalls();
// Empties the table (tests).
void ClearReportCalls();
