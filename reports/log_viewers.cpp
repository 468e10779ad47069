/*
 * Builds the small viewer windows declared alongside and fills them from text and ini files. Each
 * grid window gets its grid from NewGrid with only a header row, sets its columns with SetColumns,
 * adds one row for each accepted input line by raising the row count, and ends with FinishRows.
 * The water-flush and pressure windows keep a line only when its first ';' field equals the
 * DateText of the picked date. When they set that date themselves, a QSignalBlocker keeps the
 * change handler from also running, so each load happens once. The customer and text-file windows
 * refill themselves from showEvent on every show.
 */
#include "reports/log_viewers.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One grid column: its header text, translated or not depending on SetColumns' flag, and the width
// handed to SetColWidths.
struct ViewerColumn {
  const char* header;
  int width;
};

// Sets the column count to the number of entries and writes the headers into row 0 in list order,
// so column c gets the c-th entry. With translate false the text goes in as written; TrHForm uses
// this for its mostly empty headers.
void SetColumns(TStringGridDraw* grid, std::initializer_list<ViewerColumn> columns, bool translate) {
  grid->SetColCount(static_cast<int>(columns.size()));
  int c = 0;
  for (const ViewerColumn& column : columns) {
    const QString header = QLatin1String(column.header);
    grid->SetCells(c, 0, translate ? TranslateText(header) : header);
    grid->SetColWidths(c, column.width);
    ++c;
  }
}

// The lines of a text file; empty when it is missing or unreadable.
QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The file is decoded as UTF-8 and split on '\n' only, and the '\r' of Windows line ends is
  // stripped from each line below. Example: "a;b\r\nc\r\n" gives "a;b", "c" and one empty trailing
  // part.
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  // A file that ends in a line break leaves one empty last part, which is dropped here. An empty
  // file gives a single empty part, which is also dropped, so the result is empty.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Every grid starts with only the header row and no fixed columns. Callers add data rows by
// raising the row count one at a time.
TStringGridDraw* NewGrid(QWidget* owner) {
  auto* grid = new TStringGridDraw(owner);
  grid->setObjectName(QStringLiteral("Grid"));
  grid->SetRowCount(1);
  grid->SetFixedCols(0);
  return grid;
}

// Rows below the header; the header is fixed only when there are rows, the last one
// selected.
void FinishRows(TStringGridDraw* grid) {
  // A fixed row needs at least one row below it, so it is 0 while only the header exists. Example:
  // a header plus 3 data rows gives RowCount 4, one fixed row and the current cell at column 0,
  // row 3.
  grid->SetFixedRows(grid->RowCount() > 1 ? 1 : 0);
  if (grid->RowCount() > 1) grid->SetCurrentCell(0, grid->RowCount() - 1);
}

}  // namespace

// --- water flush

TVannSpylForm::TVannSpylForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("VannSpylForm"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  DatePicker = new QDateEdit(this);
  DatePicker->setObjectName(QStringLiteral("DatePicker"));
  DatePicker->setCalendarPopup(true);
  ErrorsOnly = new QPushButton(QStringLiteral("Errors only"), this);
  ErrorsOnly->setObjectName(QStringLiteral("ErrorsOnly"));
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  top->addWidget(DatePicker);
  top->addWidget(ErrorsOnly);
  top->addWidget(Panel1, 1);
  Grid = NewGrid(this);
  layout->addLayout(top);
  layout->addWidget(Grid, 1);
  resize(700, 400);
  // Both reload paths go through LoadFile. A date change loads that date's week file filtered to
  // the day; the button loads the year's error file unfiltered.
  connect(DatePicker, &QDateEdit::userDateChanged, this, [this] { DateChange(); });
  connect(ErrorsOnly, &QPushButton::clicked, this, [this] { ErrorsOnlyClick(); });
}

// The name depends only on the date's year-week text, so any date in the same week gives the same
// file. LoadFile's date filter then narrows it to one day.
QString TVannSpylForm::WeekFile(const QDate& date) {
  return ErrorDir + YearWeekText(date) + QStringLiteral("_WaterFlush.Txt");
}

void TVannSpylForm::FormShow() {
  move(10, 5);
  SetColumns(Grid,
             {{"Row", 40}, {"Date", 70}, {"Time", 60}, {"Machine", 55}, {"C.Pulses", 60}, {"R.Pulses", 60},
              {"C.Time", 50}, {"U.Time", 50}, {"Result", 45}, {"Group", 90}},
             true);
  // Without the blocker, setDate could also run DateChange, and the file would load twice.
  const QSignalBlocker quiet(DatePicker);
  DatePicker->setDate(zov::Now().date());
  LoadFile(WeekFile(DatePicker->date()), true);
  show();
  raise();
}

void TVannSpylForm::DateChange() { LoadFile(WeekFile(DatePicker->date()), true); }

void TVannSpylForm::ErrorsOnlyClick() {
  // This uses today's year, not the picked date's year. Passing false lists every line of that
  // file, whatever its date.
  LoadFile(ErrorDir + QString::number(zov::Now().date().year()) + QStringLiteral("_ErrorWaterFlush.Txt"), false);
}

// The grid is rebuilt on every call: it goes back to the header row alone before the file is read,
// so a missing file leaves an empty grid and a title naming the path.
void TVannSpylForm::LoadFile(const QString& path, bool onlyChosenDate) {
  setWindowTitle(path);
  Grid->SetRowCount(1);
  QString failures;
  if (QFileInfo::exists(path)) {
    const QStringList lines = FileLines(path);
    const QString chosen = DateText(DatePicker->date());
    // The loop starts at 1, so the file's first line is never listed.
    for (qsizetype i = 1; i < lines.size(); ++i) {
      // A short line shows the fields it has.
      QStringList fields = lines[i].split(QLatin1Char(';'));
      if (onlyChosenDate && fields.value(0) != chosen) continue;
      while (fields.size() < 9) fields.append(QString());
      const int row = Grid->RowCount();
      Grid->SetRowCount(row + 1);
      Grid->SetCells(0, row, QString::number(row));
      // Fields 0 to 6 go unchanged to columns 1 to 7. Column 0 holds the running row number, not a
      // value from the file.
      for (int f = 0; f < 7; ++f) Grid->SetCells(f + 1, row, fields[f]);
      // Only the exact text "True" counts as success. Anything else, including an empty padded
      // field, shows as Failed.
      const bool ok = fields[7] == QStringLiteral("True");
      Grid->SetCells(8, row, TranslateText(ok ? QStringLiteral("Ok") : QStringLiteral("Failed")));
      // Failed rows are joined with '+'. Example: rows 2 and 5 fail, giving "2+5+", which becomes
      // "2+5" after the loop.
      if (!ok) failures += QString::number(row) + QLatin1Char('+');
      bool isNumber = false;
      // A numeric group field such as " 12" shows as "12 " followed by that event's translated
      // text. A non-numeric field is shown as it stands.
      const int group = fields[8].trimmed().toInt(&isNumber);
      Grid->SetCells(9, row, isNumber ? QString::number(group) + QLatin1Char(' ') + TranslatedEventText(group)
                                      : fields[8]);
    }
  }
  FinishRows(Grid);
  if (onlyChosenDate) {
    // Drops the trailing '+'. On an empty list chop does nothing and Panel1 ends up empty.
    failures.chop(1);
    Panel1->setText(failures);
    Grid->SetColWidths(8, 45);
  } else {
    Panel1->clear();
    // Width 0 hides the Result column in the error-file view.
    Grid->SetColWidths(8, 0);
  }
}

// --- customers

TCustomerForm::TCustomerForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("CustomerForm"));
  auto* layout = new QVBoxLayout(this);
  Grid = NewGrid(this);
  Save = new QPushButton(QStringLiteral("Save"), this);
  Save->setObjectName(QStringLiteral("Save"));
  Close = new QPushButton(QStringLiteral("Close"), this);
  Close->setObjectName(QStringLiteral("Close"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Save);
  buttons->addWidget(Close);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  connect(Close, &QPushButton::clicked, this, &QWidget::close);
}

// The grid is refilled from the ini file on every show, not once at construction.
void TCustomerForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TCustomerForm::FormShow() {
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  Save->hide();
  const QString file = DataDir + QStringLiteral("CustomerData.ini");
  bool isNumber = false;
  // The row count comes from [Program] Kunder. A missing or non-numeric value becomes 0 and the
  // clamp raises it to 1, so at least one row is always built; values above kMaxCustomers are cut
  // to it. Example: "25" gives rows 1 to 25 below the header.
  int count = zov::IniFile::Read(file, QStringLiteral("Program"), QStringLiteral("Kunder"), QString())
                  .trimmed()
                  .toInt(&isNumber);
  if (!isNumber) count = 0;
  count = std::clamp(count, 1, kMaxCustomers);
  Grid->SetColCount(3);
  Grid->SetRowCount(count + 1);
  Grid->SetFixedRows(1);
  Grid->SetCells(0, 0, TranslateFormText(this, 21, QStringLiteral("No")));
  Grid->SetCells(1, 0, TranslateFormText(this, 22, QStringLiteral("Name")));
  Grid->SetCells(2, 0, TranslateFormText(this, 23, QStringLiteral("Code")));
  const QString section = QStringLiteral("Kunder");
  for (int n = 1; n <= count; ++n) {
    QString name = zov::IniFile::Read(file, section, QString::number(n), QString());
    // A name stored as "prefix:name" keeps only what follows the first colon. A name without a
    // colon is kept whole.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0) name = name.mid(colon + 1);
    Grid->SetCells(0, n, QString::number(n));
    Grid->SetCells(1, n, name);
    // The code comes from the key "Kort" plus the row number in the same section, for example
    // Kort3 for row 3.
    Grid->SetCells(2, n, zov::IniFile::Read(file, section, QStringLiteral("Kort") + QString::number(n), QString()));
    // A row whose name is empty gets height 0, so unused numbers stay in the grid but cannot be
    // seen.
    Grid->SetRowHeights(n, name.isEmpty() ? 0 : Grid->DefaultRowHeight());
  }
}

// --- pressure

TTrykkForm::TTrykkForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TrykkForm"));
  auto* layout = new QVBoxLayout(this);
  DatePicker = new QDateEdit(this);
  DatePicker->setObjectName(QStringLiteral("DatePicker"));
  DatePicker->setCalendarPopup(true);
  Grid = NewGrid(this);
  layout->addWidget(DatePicker);
  layout->addWidget(Grid, 1);
  connect(DatePicker, &QDateEdit::userDateChanged, this, [this] { ShowDate(); });
}

// The lines are only stored here. Nothing is drawn until FormShow or a date change runs ShowDate.
void TTrykkForm::SetLines(const QStringList& lines, int helpContext) {
  lines_ = lines;
  helpContext_ = helpContext;
}

void TTrykkForm::FormShow() {
  setWindowTitle(helpContext_ == 1 ? QStringLiteral("Water pressure") : QStringLiteral("Air pressure"));
  SetColumns(Grid, {{"Row", 40}, {"Time", 65}, {"Press", 45}}, true);
  // Blocks the change signal, so setDate does not run ShowDate a second time alongside the
  // explicit call below.
  const QSignalBlocker quiet(DatePicker);
  DatePicker->setDate(zov::Now().date());
  ShowDate();
}

// The grid is rebuilt from the stored lines on every call. Missing fields show as empty cells
// because value() returns an empty string past the end.
void TTrykkForm::ShowDate() {
  Grid->SetRowCount(1);
  const QString chosen = DateText(DatePicker->date());
  for (const QString& line : lines_) {
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.value(0) != chosen) continue;
    const int row = Grid->RowCount();
    Grid->SetRowCount(row + 1);
    Grid->SetCells(0, row, QString::number(row));
    Grid->SetCells(1, row, fields.value(1));
    Grid->SetCells(2, row, fields.value(2));
  }
  FinishRows(Grid);
}

// --- humidity and temperature

TrHForm::TrHForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("rHForm"));
  auto* layout = new QVBoxLayout(this);
  Grid = NewGrid(this);
  Lukk = new QPushButton(QStringLiteral("Lukk"), this);
  Lukk->setObjectName(QStringLiteral("Lukk"));
  layout->addWidget(Grid, 1);
  layout->addWidget(Lukk, 0, Qt::AlignRight);
  connect(Lukk, &QPushButton::clicked, this, &QWidget::close);
}

// A number above 100 maps to washer machine-100 and uses one file with no year or week in its
// name; otherwise the name carries the year and week number. Example: washer 3 named "W3" on a
// date in week 7 of year Y gives ProdDir + "W3_Y_7.csv", while 103 gives ProdDir + "W3.csv". An
// unset name falls back to the washer number.
QString TrHForm::LogFile(int machine, const QDate& date) {
  const int washer = machine > 100 ? machine - 100 : machine;
  const QString name = ReadVarFil(QStringLiteral("Extractor") + QString::number(washer), QStringLiteral("Name"),
                                  QString::number(washer));
  if (machine > 100) return ProdDir + name + QStringLiteral(".csv");
  return ProdDir + name + QLatin1Char('_') + QString::number(date.year()) + QLatin1Char('_') +
         QString::number(date.weekNumber()) + QStringLiteral(".csv");
}

void TrHForm::LoadFile(int machine) {
  move(15, 5);
  const QString path = LogFile(machine, zov::Now().date());
  setWindowTitle(QFileInfo(path).fileName());
  SetColumns(Grid, {{"Nr", 40}, {"", 70}, {"", 60}, {"", 55}, {"", 60}}, false);
  Grid->SetRowCount(1);
  const QStringList lines = FileLines(path);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringList fields = lines[i].split(QLatin1Char(';'));
    const int row = static_cast<int>(i);
    // Row 0 already exists, so the count grows only from row 1 on.
    if (row > 0) Grid->SetRowCount(row + 1);
    Grid->SetCells(0, row, row == 0 ? QStringLiteral("Nr") : QString::number(row));
    for (int f = 0; f < 4; ++f) Grid->SetCells(f + 1, row, fields.value(f));
  }
  FinishRows(Grid);
}

// --- text files

TDosingForm::TDosingForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("DosingForm"));
  setWindowTitle(QStringLiteral("DosingForm"));
  auto* layout = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  Select = new QPushButton(QStringLiteral("Select"), this);
  Select->setObjectName(QStringLiteral("Select"));
  layout->addWidget(ListBox1, 1);
  layout->addWidget(Select, 0, Qt::AlignRight);
  connect(ListBox1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { setWindowTitle(DataDir + item->text()); });
}

void TDosingForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TDosingForm::FormShow() {
  ListBox1->clear();
  QStringList names;
  // Lists files with a "txt" suffix in any letter case. Prepending over a name-sorted listing
  // reverses the order: with a.txt and b.txt, b.txt comes first.
  for (const QFileInfo& file : QDir(DataDir).entryInfoList(QDir::Files, QDir::Name))
    if (file.suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0) names.prepend(file.fileName());
  ListBox1->addItems(names);
}

// --- column names

TKolForm::TKolForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("KolForm"));
  setWindowTitle(QStringLiteral("Editering av kolonnenavn"));
  auto* layout = new QVBoxLayout(this);
  Grid = NewGrid(this);
  Grid->SetColCount(2);
  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setObjectName(QStringLiteral("OK"));
  Avbryt = new QPushButton(QStringLiteral("Avbryt"), this);
  Avbryt->setObjectName(QStringLiteral("Avbryt"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OK);
  buttons->addWidget(Avbryt);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
}
