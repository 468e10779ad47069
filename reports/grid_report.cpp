/*
 * Turns a grid of text rows into a paged PDF table, then records the file in the ZovMail settings
 * and queues mail, both shaped by a report type from 0 to 8. MakeGridReport builds a ReportGrid,
 * regrouped first by GroupEventRowsByMachine for type 0, and works out which rows print and how
 * many fit on a page. It then drives a GridPrinter, which writes each row's cells and then the
 * page's vertical lines at x positions from options.columnPositions. Every printed row is also
 * kept as a semicolon-joined line for the optional text copy of types 0 and 1. SignalName numbers
 * protocol codes with a counter that persists between calls.
 */
#include "reports/grid_report.h"

#include <QFileInfo>

#include <algorithm>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "core/service_address.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "reports/pdf_document.h"
#include "reports/report_layout.h"

namespace {

// Shared by SignalName and ResetSignalNameCounter. MakeGridReport never resets it, so protocol
// numbering carries on from one report to the next unless ResetSignalNameCounter is called.
int signalCounter = 0;

const QString kArial = QStringLiteral("Arial");
const QString kZovMail = QStringLiteral("ZovMail");

// The grid as the report reads it: cells and colours past a row's end are empty and black.
struct ReportGrid {
  // Rows may differ in length; Cell and Colour cover the gaps, so callers can ask for fixed column
  // numbers.
  QList<QStringList> rows;
  // Parallel to rows, one colour per cell.
  QList<QList<int>> colours;
  // Indexed by column; a width of zero or less hides that column.
  QList<int> widths;
  // Length of the longest row, set by MakeGridReport after the rows are filled in.
  int columnCount = 0;

  // Returning empty for any index out of range lets PrintRow ask for fixed columns, and for the
  // row one past the end, without checks.
  QString Cell(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size()) return QString();
    return rows[row][column];
  }
  int Colour(int row, int column) const {
    if (row < 0 || row >= colours.size() || column < 0 || column >= colours[row].size()) return kReportBlack;
    return colours[row][column];
  }
  // A column with no width entry counts as shown; only an explicit width of zero or less hides it.
  bool Shown(int column) const { return column >= widths.size() || widths[column] > 0; }
};

// n is 1-based. A position that is missing gives x 0, so with three positions n = 4 draws at the
// page edge.
int PositionOf(const GridReportOptions& options, int n) {
  return n >= 1 && n <= options.columnPositions.size() ? options.columnPositions[n - 1] : 0;
}

// The printed grid rows: from 1 up to the row count itself (one past the end) for the list
// types, from the heading row to the last row for the others.
bool PrintsHeadingRow(int type) { return type >= 2 && type <= 8 && type != 5; }

// Any other type, such as -1 or 9, gets type 1's layout, row range and mail handling.
int EffectiveType(int type) { return type >= 0 && type <= 8 ? type : 1; }

// Holds references to the PDF, grid and options, so all three must outlive it. PrintRow writes one
// row's text; DrawColumnLines then closes a page's block. In x(n) and PositionOf, n is 1-based.
class GridPrinter {
 public:
  GridPrinter(TPdfDocument& pdf, const ReportGrid& grid, const GridReportOptions& options, int type)
      : pdf_(pdf), grid_(grid), options_(options), type_(type) {}

  // The text sits 1 point below the row's top y. A fill colour set here stays in force for later
  // text until another call changes it.
  void PrintRow(int row, double y) {
    const double ty = y + 1;
    auto cell = [&](int column) { return grid_.Cell(row, column); };
    auto x = [&](int n) { return PositionOf(options_, n); };
    switch (type_) {
      // The row takes column 0's colour. Column 1 goes at the left margin (x 25) and column 0 at
      // position 1.
      case 0: {
        pdf_.SetFillColor(grid_.Colour(row, 0));
        pdf_.TextOut(25, ty, 0, cell(1));
        pdf_.TextOut(x(1) + 5, ty, 0, cell(0));
        // The first two characters of column 2 choose a smaller font for this one cell. The font
        // is set back to 10 afterwards, which is the page font for type 0.
        const QString start = cell(2).left(2);
        if (start == QLatin1String("31") || start == QLatin1String("21") || start == QLatin1String("30"))
          pdf_.SetFont(kArial, false, 7);
        else if (start == QLatin1String("27"))
          pdf_.SetFont(kArial, false, 9);
        pdf_.TextOut(x(2) + 5, ty, 0, cell(2));
        pdf_.SetFont(kArial, false, 10);
        break;
      }
      // Prints a 1-based row number at the left. Column 1 goes at position 1, and each later shown
      // column goes 30 points further from position 2. With columns 1 to 4 shown, column 2 is at
      // x(2)+5 and column 3 at x(2)+35.
      case 2: {
        pdf_.TextOut(25, ty, 0, QString::number(row + 1));
        int k = 0;
        for (int c = 1; c < grid_.columnCount; ++c) {
          if (!grid_.Shown(c)) continue;
          ++k;
          if (c == 1)
            pdf_.TextOut(x(1) + 5, ty, 0, cell(1));
          else
            pdf_.TextOut(x(2) + 5 + (k - 2) * 30, ty, 0, cell(c));
        }
        break;
      }
      case 3:
      case 4:
      case 6:
      // Column 0 is printed at the left even when hidden. k counts shown columns, column 0
      // included, and only the second and later are printed, one CellStep apart from x(1)+1. For
      // type 3 with columns 0 to 3 shown, columns 1, 2 and 3 land at x(1)+1, x(1)+49 and x(1)+97.
      // Only type 6 colours each cell.
      case 7: {
        if (type_ == 6) pdf_.SetFillColor(grid_.Colour(row, 0));
        pdf_.TextOut(25, ty, 0, cell(0));
        int k = grid_.Shown(0) ? 1 : 0;
        for (int c = 1; c < grid_.columnCount; ++c) {
          if (!grid_.Shown(c)) continue;
          ++k;
          if (k < 2) continue;
          if (type_ == 6) pdf_.SetFillColor(grid_.Colour(row, c));
          pdf_.TextOut(x(1) + 1 + (k - 2) * CellStep(c), ty, 0, cell(c));
        }
        break;
      }
      // Columns 0 to 7 are printed with their own colours, whatever their widths.
      case 8: {
        pdf_.SetFillColor(grid_.Colour(row, 0));
        pdf_.TextOut(25, ty, 0, cell(0));
        for (int c = 1; c <= 7; ++c) {
          pdf_.SetFillColor(grid_.Colour(row, c));
          pdf_.TextOut(x(c) + 5, ty, 0, cell(c));
        }
        break;
      }
      // If column 3 parses as a number, it is used as the colour for the whole row; otherwise the
      // row is black, and that includes the empty row past the end. The columns print in the order
      // 0, 4, 3, 1, 2, 5, 6. Columns 4, 2, 5 and 6 print only when shown.
      default: {  // 1, 5
        bool isNumber = false;
        const int colour = cell(3).trimmed().toInt(&isNumber);
        pdf_.SetFillColor(isNumber ? colour : kReportBlack);
        pdf_.TextOut(25, ty, 0, cell(0));
        if (grid_.Shown(4)) pdf_.TextOut(x(1) + 5, ty, 0, cell(4));
        pdf_.TextOut(x(2) + 5, ty, 0, cell(3));
        pdf_.TextOut(x(3) + 5, ty, 0, cell(1));
        if (grid_.Shown(2)) pdf_.TextOut(x(4) + 5, ty, 0, cell(2));
        if (grid_.Shown(5)) pdf_.TextOut(x(5) + 5, ty, 0, cell(5));
        if (grid_.Shown(6)) pdf_.TextOut(x(5) + 200, ty, 0, cell(6));
        // The row past the grid's end stays empty.
        if (row < grid_.rows.size()) {
          // Each call to SignalName may advance the shared counter, so the numbers follow print
          // order. Size 8 is restored because it is the page font for types 1 and 5.
          pdf_.SetFont(kArial, false, 7);
          pdf_.TextOut(x(6) + 5, y + 2, 0, SignalName(SignalCodeOfCell(cell(1))));
          pdf_.SetFont(kArial, false, 8);
        }
        break;
      }
    }
  }

  // Lines run from the table's top down to the last row's bottom. Position 1 gets a line for every
  // type.
  void DrawColumnLines(double top, double bottom) {
    DrawColumnLine(pdf_, PositionOf(options_, 1), bottom, top, 0);
    const int x1 = PositionOf(options_, 1);
    switch (type_) {
      // Lines start at x(2)+1 and step 30 for each shown column, which puts them just left of the
      // cells PrintRow places.
      case 2: {
        int k = 0;
        for (int c = 1; c < grid_.columnCount; ++c) {
          if (!grid_.Shown(c)) continue;
          ++k;
          DrawColumnLine(pdf_, PositionOf(options_, 2) + 1 + (k - 1) * 30, bottom, top, 0);
        }
        break;
      }
      case 3:
      case 4:
      case 6:
      case 7: {
        // Types 6 and 7 stop one column earlier than 3 and 4. Lines fall at x1 + k·LineStep. For
        // type 3 with columns 1 to 3 shown, they land at x1+48, x1+96 and x1+144.
        const int last = type_ == 3 || type_ == 4 ? grid_.columnCount - 1 : grid_.columnCount - 2;
        int k = 0;
        for (int c = 1; c <= last; ++c) {
          if (!grid_.Shown(c)) continue;
          ++k;
          DrawColumnLine(pdf_, x1 + k * LineStep(c), bottom, top, 0);
        }
        break;
      }
      case 8:
        for (int c = 1; c <= 7; ++c)
          if (grid_.Shown(c)) DrawColumnLine(pdf_, PositionOf(options_, c), bottom, top, 0);
        break;
      default:  // 0, 1, 5
        for (int n = 2; n <= 6; ++n) DrawColumnLine(pdf_, PositionOf(options_, n), bottom, top, 0);
        break;
    }
  }

 private:
  // The spacing between printed cells. Type 6 uses 58 for the last column and 52 for the rest;
  // type 7 uses 58 up to column 3 and 88 after it.
  int CellStep(int column) const {
    switch (type_) {
      case 6:
        return column == grid_.columnCount - 1 ? 58 : 52;
      case 7:
        return column <= 3 ? 58 : 88;
      default:
        return 48;
    }
  }
  // The line spacing that goes with CellStep. Here type 6's wide step is at columnCount-2, and
  // type 7 switches to 88 from column 3.
  int LineStep(int column) const {
    switch (type_) {
      case 6:
        return column == grid_.columnCount - 2 ? 58 : 52;
      case 7:
        return column >= 3 ? 88 : 58;
      default:
        return 48;
    }
  }

  TPdfDocument& pdf_;
  const ReportGrid& grid_;
  const GridReportOptions& options_;
  int type_;
};

// The ZovMail key that holds a type's recipients. MakeGridReport reads it only for types 3 to 8.
QString MailKeyOfType(int type) {
  switch (type) {
    case 3:
    case 4:
      return QStringLiteral("HoldTimeEdit");
    case 5:
      return QStringLiteral("IOLogEdit");
    case 6:
      return QStringLiteral("PumpPerformanceReportAdress");
    case 7:
      return QStringLiteral("A3PressureReportAdress");
    case 8:
      return QStringLiteral("RedosingReportAdress");
    default:
      return QString();
  }
}

// Each cell is followed by ';' and the line is padded to columnCount. With three columns, the row
// {"a","b"} gives "a;b;;". The row past the end gives an empty line.
QString TextCopyLine(const ReportGrid& grid, int row) {
  if (row >= grid.rows.size()) return QString();
  QString line;
  for (int c = 0; c < grid.columnCount; ++c) line += grid.Cell(row, c) + QLatin1Char(';');
  return line;
}

}  // namespace

// The counted texts raise the counter before printing it, so the first after a reset shows (1).
// Codes 5, 32, 64 give "Dosing group :5", "…CLK (1)", "…DATA (2)". Codes 0, 254, 255 and unknown
// codes leave the counter as it is.
QString SignalName(int code) {
  auto counted = [](const char* text) {
    ++signalCounter;
    return TranslateText(QLatin1String(text)) + QStringLiteral(" (") + QString::number(signalCounter) +
           QLatin1Char(')');
  };
  if (code == 0) return TranslateText(QStringLiteral("Off"));
  if (code >= 1 && code <= 15) {
    signalCounter = 0;
    return TranslateText(QStringLiteral("Dosing group")) + QStringLiteral(" :") + QString::number(code);
  }
  if (code == 16) {
    signalCounter = 0;
    return TranslateText(QStringLiteral("Reset End"));
  }
  if (code >= 17 && code <= 31) {
    signalCounter = 0;
    return TranslateText(QStringLiteral("New program transfer"));
  }
  if (code == 32) return counted("31 bit protocol CLK");
  if (code == 64) return counted("31 bit protocol DATA");
  if (code == 96) return counted("31 bit protocol CLK and DATA");
  if (code == 254) return TranslateText(QStringLiteral("To low signal.. Or?"));
  if (code == 255) return TranslateText(QStringLiteral("Error (repeated signal)"));
  return TranslateText(QStringLiteral("Unknow signal"));
}

// After this, the next code 32, 64 or 96 is numbered (1).
void ResetSignalNameCounter() { signalCounter = 0; }

// The three characters include the '(' itself, so "x (32)" yields "(32", which gives 32. With no
// '(' the first three characters are used, so "M1 x" gives 1. No digits gives 0, which SignalName
// shows as Off.
int SignalCodeOfCell(const QString& cell) {
  const qsizetype open = cell.indexOf(QLatin1Char('('));
  QString digits;
  for (QChar ch : cell.mid(open < 0 ? 0 : open, 3))
    if (ch.isDigit()) digits += ch;
  return digits.toInt();
}

// Row 0 is copied whole as the header. Each kept row is cut to its first three cells plus an empty
// fourth, and its colour row moves along with it. An empty input still gets an empty header row.
GridRowsAndColours GroupEventRowsByMachine(const QList<QStringList>& rows, const QList<QList<int>>& colours,
                                           bool byMachine) {
  GridRowsAndColours out;
  out.rows.append(rows.value(0));
  out.colours.append(colours.value(0));
  auto keep = [&](int r) {
    const QStringList& cells = rows[r];
    out.rows.append({cells.value(0), cells.value(1), cells.value(2), QString()});
    out.colours.append(colours.value(r));
  };
  if (byMachine) {
    // With a Micro system, the count is WashExtractorsMicro + 1; otherwise it is washers plus
    // tunnels. Four washers and one tunnel give 5, and the loop tries M1 to M6.
    const int units = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) >= 1
                          ? ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("WashExtractorsMicro"), 0) + 1
                          : ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("WashExtractors"), 0) +
                                ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTunnels"), 0);
    // Rows come out machine by machine, keeping their order within each machine. Column 1 must
    // equal "M<j>" exactly; any other row is dropped. Since the names differ, no row is kept
    // twice.
    for (int j = 1; j <= units + 1; ++j) {
      const QString unit = QStringLiteral("M") + QString::number(j);
      for (int r = 1; r < rows.size(); ++r)
        if (rows[r].value(1) == unit) keep(r);
    }
  } else {
    for (int r = 1; r < rows.size(); ++r) keep(r);
  }
  // The closing empty line lies past the grid's end: the report prints it as an empty row.
  return out;
}

// Allows 14 points per row. A height of 842 gives 60 rows, or 64 for A3 portrait.
int GridRowsPerPage(int pageHeight, bool a3, bool landscape) {
  int rows = pageHeight / 14;
  if (!a3 && landscape) rows -= 3;
  if (a3 && !landscape) rows += 4;
  return rows;
}

void MakeGridReport(const QList<QStringList>& rows, const QString& reportName, const GridReportOptions& options) {
  const int type = EffectiveType(options.reportType);
  ReportGrid grid;
  if (type == 0) {
    // sortOnMachine off still cuts the rows to three cells and keeps all of them.
    GridRowsAndColours grouped = GroupEventRowsByMachine(rows, options.cellColours, options.sortOnMachine);
    grid.rows = std::move(grouped.rows);
    grid.colours = std::move(grouped.colours);
  } else {
    grid.rows = rows;
    grid.colours = options.cellColours;
  }
  grid.widths = options.columnWidths;
  for (const QStringList& row : grid.rows) grid.columnCount = std::max<int>(grid.columnCount, row.size());

  const QString safeName = MakeSafeFileName(reportName);
  const QString pdfName = safeName + QStringLiteral(".pdf");
  const QString pdfFile = ProdDir + QStringLiteral("pdf/") + pdfName;

  const int rowCount = grid.rows.size();
  // Types 0, 1 and 5 print rows 1 to rowCount, so the row one past the end comes out empty. For 10
  // rows that means rows 1 to 10, with row 10 blank, and an empty grid prints one blank row. The
  // other types print rows 0 to 9. For an empty grid the count is clamped to 0.
  const int firstRow = PrintsHeadingRow(type) ? 0 : 1;
  const int lastRow = PrintsHeadingRow(type) ? rowCount - 1 : std::max(rowCount, 1);
  const int printedRows = std::max(0, lastRow - firstRow + 1);
  // An interval of 0 or less is treated as 1, a rule after every row.
  const int interval = std::max(1, options.rowLineInterval);

  TPdfDocument pdf;
  pdf.AutoLaunch = options.showPdf;
  pdf.FileName = pdfFile;
  pdf.BeginDoc(true);
  const int top = pdf.AddOutline(pdfName);
  pdf.SetPageSize(options.a3 ? TPdfDocument::PageSize::A3 : TPdfDocument::PageSize::A4);
  pdf.SetOrientation(options.landscape ? TPdfDocument::Orientation::Landscape : TPdfDocument::Orientation::Portrait);
  // One row fewer than GridRowsPerPage gives, at least 1. A page is made even when nothing prints,
  // so the frame and footer still appear.
  const int perPage = std::max(1, GridRowsPerPage(pdf.PageHeight(), options.a3, options.landscape) - 1);
  const int pages = std::max(1, (printedRows + perPage - 1) / perPage);
  const QString projectName = ReportProjectName();
  const QDate today = zov::Now().date();
  GridPrinter printer(pdf, grid, options, type);
  QStringList textCopy;

  // Runs across pages; the inner loop advances it, so each page carries on where the last one
  // stopped.
  int row = firstRow;
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) pdf.NewPage();
    pdf.AddOutline(QStringLiteral("Event Page: ") + QString::number(page), top);
    DrawStandardPageFrame(pdf);
    pdf.SetLineWidth(1);
    pdf.SetStrokeColor(kReportBlack);
    double y = 20;
    DrawProjectTitle(pdf, projectName, 22, 23);
    pdf.SetFont(kArial, false, 12);
    // Types below 6 put the file name at the top right. The others print options.title instead and
    // start the table lower, at 77.
    if (type < 6) {
      pdf.TextOut(pdf.PageWidth() - 250, 30, 0, pdfName);
      y = 55;
    } else {
      pdf.TextOut(22, 55, 0, options.title);
      y = 77;
    }
    DrawTitleRule(pdf, y);
    const double tableTop = y;
    // This is the cell font for the page; type 0 changes it only for single cells.
    pdf.SetFont(kArial, false, type == 2 || type == 1 || type == 5 ? 8 : 10);
    pdf.SetLineWidth(0);
    pdf.SetDash(5);
    for (int onPage = 1; onPage <= perPage && row <= lastRow; ++onPage, ++row) {
      textCopy.append(TextCopyLine(grid, row));
      printer.PrintRow(row, y);
      y += 12;
      // onPage counts from 1 on each page, so with an interval of 5 dashed rules follow rows 5, 10
      // and 15 of every page.
      if (interval == 1 || (onPage + 1) % interval == 1) DrawRule(pdf, y, 0, 20, 20, 50);
    }
    pdf.NoDash();
    // Dashing is switched off first, so the table's closing rule is solid.
    DrawRule(pdf, y, 0, 20, 20, 50);
    printer.DrawColumnLines(tableTop, y);
    pdf.SetFillColor(kReportBlack);
    pdf.SetFont(kArial, false, 8);
    DrawFooter(pdf, today);
    DrawPageNumber(pdf, page, pages);
    if (options.showLogo && type != 6) DrawLogo(pdf);
  }
  pdf.EndDoc();

  // Recorded only now: the mail sender must never be pointed at a file that was not written.
  std::vector<std::pair<QString, QString>> mailKeys;
  // Keeps one entry per key. A second value replaces the first in place, so the key stays where it
  // was first set. That is why setting the same slot at two steps writes it only once.
  auto setKey = [&mailKeys](const QString& key, const QString& value) {
    for (auto& entry : mailKeys)
      if (entry.first == key) {
        entry.second = value;
        return;
      }
    mailKeys.emplace_back(key, value);
  };
  auto lastDelivered = [](int slot) { return QStringLiteral("LastDelivered") + QString::number(slot); };
  // This records the PDF for every type whose mailSlot is above 0, mailed or not.
  if (options.mailSlot > 0) setKey(lastDelivered(options.mailSlot), pdfFile);
  QStringList queued;  // recipients, one entry per "Prodfile"
  if (type == 0 || type == 1) {
    // The PDF and the text copy each queue one message to the same recipients. LastDate is set
    // when either is asked for, even if the text file fails to write.
    if (options.addPdf || options.addTextFile) {
      const QString recipients =
          ReadVarFil(kZovMail, QStringLiteral("AutoEventReportAdress"), QLatin1String(kMakerServiceMailAddress));
      if (options.addPdf) {
        setKey(lastDelivered(options.mailSlot), pdfFile);
        queued.append(recipients);
      }
      if (options.addTextFile) {
        const QString textName = safeName + QStringLiteral(".txt");
        QString text;
        for (const QString& line : textCopy) text += line + QStringLiteral("\r\n");
        // The slot after mailSlot records only the text file's name, not its directory, and only
        // if the write succeeded.
        if (WriteTextFile(ProdDir + QStringLiteral("pdf/") + textName, text)) {
          setKey(lastDelivered(options.mailSlot + 1), textName);
          queued.append(recipients);
        }
      }
      setKey(QStringLiteral("LastDate"), pdfName + QStringLiteral(" :") + ReportDateLine(today));
    }
  } else if (type >= 3) {
    // Type 8 mails only when RedoisingMailReport is on. Types 3 to 8 always use slot 0, and type 2
    // never queues anything.
    if (type != 8 || ReadVarFilBool(kZovMail, QStringLiteral("RedoisingMailReport"), false)) {
      setKey(lastDelivered(0), pdfFile);
      queued.append(ReadVarFil(kZovMail, MailKeyOfType(type), QString()));
    }
  }
  // All keys are written in one call, before any message is queued.
  if (!mailKeys.empty()) WriteVarFilKeys(kZovMail, mailKeys);
  for (const QString& recipients : queued) QueueOutboxMessage(recipients, QStringLiteral("Prodfile"));
}
