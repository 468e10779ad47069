/*
 * Shows the energy system's log files in a grid, newest line first: the week log, the events, the
 * saved energy and the filter service or washing history. TEnergyLogViewer builds the shared
 * window: a grid with a column-width menu, a status label and a Close button. Its LoadFile skips
 * the file's first line, reverses the rest, lets a subclass rewrite calculated cells in AdjustRows
 * and fills the grid below a heading row. Each subclass stores itself in a global pointer when it
 * is the first of its class. RegisterEnergyLogViewers routes the display's hooks to those windows
 * through ShowFor, which sets the system number before FormShow loads anything. Window sizes and
 * column widths are kept in the "forms" settings file under the window's object name.
 */
#include "utilities/energy_log_viewers.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"

// Each pointer is set by the first window of its class to be constructed and is cleared by that
// window's destructor; the hooks at the end reach the windows only through these pointers.
THeatExchangerloggform* HeatExchangerloggform = nullptr;
TEventLogg* EventLogg = nullptr;
THeatExchangerSaveForm* HeatExchangerSaveForm = nullptr;
TFilterserviceForm* FilterserviceForm = nullptr;

namespace {

const QString kFormsFile = QStringLiteral("forms");
const QString kFormsSection = QStringLiteral("program");
const QString kWeekLogName = QStringLiteral("HeatExchangerloggform");

struct WeekLogColumn {
  const char* heading;
  int headingKey;  // 0: literal
  const char* description;
  int descriptionKey;  // 0: literal
};

// One entry per week-log column, in grid order, so an entry's index is the column number that
// CalculateWeekLogColumns and the divisor edits use (10, 11, 12, 13, 14, 25).
constexpr std::array<WeekLogColumn, kWeekLogColumns> kWeekLogColumnTable = {{
    {"DateTime", 80, "", 0},
    {"T4", 81, "Average Inlet temperature warm greywater", 100},
    {"T3", 82, "Average Outlet temperature greywater", 101},
    {"T2", 83, "Average Inlet temperature process water", 102},
    {"T1", 84, "Average Outlet temperature process water", 103},
    {"A1", 85, "Analogue value hot greywater-tank", 104},
    {"L1", 86, "Average Liter value in hot greywater-tank", 105},
    {"A2", 87, "Analogue value from pit-tank", 106},
    {"L2", 88, "Litre value from pit-tank", 107},
    {"A3", 99, "Analogue value after the hot grey water-pump", 118},
    {"L3", 73, "Average Pressure in (bars) hot grey water-pump", 122},
    {"SpeedP1", 74, "Average Speed (%) of hot grey water-pump", 124},
    {"Flow", 89, "Average Process water flow m3/t", 108},
    {"Energy", 90, "Saved energy in kW/t", 109},
    {"kWt/Kg", 76, "Saved energy in kW/t divided by production last hour", 123},
    {"Wash kg", 0, "Sec of Filterwash", 0},
    {"Spare2", 0, "Spare2", 0},
    {"Spare3", 0, "Spare3", 0},
    {"2-A1", 91, "Analogue value cold grey water-tank", 110},
    {"2-L1", 92, "Litre value in cold grey water-tank", 111},
    {"2-A2", 93, "Analogue value process water-tank", 112},
    {"2-L2", 94, "Litre value in process water-tank", 113},
    {"2-A3", 95, "Analogue value cold grey water-pump", 114},
    {"2-P3", 96, "Pressure in (0.1 bars) cold grey water-pump", 115},
    {"2-A4", 97, "Analogue value process water-pump", 116},
    {"2-P4", 98, "Pressure in (0.1 bars) process water-pump", 117},
    {"Gw-T", 70, "Temperature of reused Greywater", 119},
    {"Gw-Kw/t", 71, "Recovered Energy from reused Greywater", 120},
    {"Gw-Liter", 72, "Reused water from Grey water tank (l)", 121},
}};

// A key of 0 or below gives the literal unchanged; any other key is looked up in the week log's
// translation section, with the literal passed along.
QString SectionText(int key, const char* text) {
  const QString literal = QString::fromUtf8(text);
  return key > 0 ? TranslateSectionText(kWeekLogName, key, literal) : literal;
}

// "#": the whole number, nothing for 0.
QString WholeOrEmpty(double x) {
  // Rounds to the nearest whole number, so 12.6 gives "13"; -0.4 rounds to -0, which equals 0 and
  // gives an empty text.
  const double r = std::round(x);
  return r == 0 ? QString() : QString::number(static_cast<long long>(r));
}

// "00.0": one decimal, at least two digits before it.
QString TwoDigitsOneDecimal(double x) {
  QString text = FormatFixed(std::fabs(x), 0, 1).trimmed();
  // The sign is dropped before padding: 5.2 reads "5.2", its dot sits at index 1, so it becomes
  // "05.2", while 12.0 stays "12.0".
  if (text.indexOf(QLatin1Char('.')) < 2) text.prepend(QLatin1Char('0'));
  // The sign is put back in front of the padded text, so -5.2 gives "-05.2"; a negative value that
  // reads "00.0" gets no sign.
  return x < 0 && text != QLatin1String("00.0") ? QLatin1Char('-') + text : text;
}

// The new texts of one row's calculated cells, given to the row at once.
struct WeekLogRowChanges {
  // Six slots cover the most changes CalculateWeekLogColumns makes in one row (columns 10, 11, 12,
  // 25, 13 and 14); Add does not check count, so a row must get at most six.
  std::array<GridRowText::Change, 6> changes;
  std::size_t count = 0;
  void Add(int column, QString text) { changes[count++] = {column, std::move(text)}; }
  // The span covers only the filled entries, not the whole array.
  std::span<const GridRowText::Change> All() const { return {changes.data(), count}; }
};

// value / divisor in "0.00" when the value is above 0; a divisor of 0 leaves the file's text.
void DivideWeekLogColumn(const GridRowText& row, int column, int divisor, WeekLogRowChanges& out) {
  // With divisor 100, a value of 250 gives "2.50"; a value of 0 or below gives an empty cell, but
  // only when the divisor is not 0.
  if (divisor == 0) return;
  const double value = FieldToFloat(row.value(column));
  out.Add(column, value > 0 ? FormatFixed(value / divisor, 0, 2).trimmed() : QString());
}

QPushButton* ViewerButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  // This keeps the button from becoming the default button when it takes focus, which QPushButton
  // does in dialogs.
  button->setAutoDefault(false);
  return button;
}

// The full path of the VarFil settings file in the data folder, which the divisor and factor edits
// write to directly.
QString DataVarFil() { return DataDir + QStringLiteral("VarFil"); }

}  // namespace

// ---------------------------------------------------------------- plain steps

GridRows RowsNewestFirst(const QStringList& fileLines, int columns) {
  // The file's first line is the heading and is never shown, so lines [heading, a, b, c] give the
  // rows c, b, a; an empty or one-line file gives no rows.
  GridRows rows;
  const qsizetype shown = fileLines.size() > 1 ? fileLines.size() - 1 : 0;
  rows.reserve(static_cast<std::size_t>(shown));
  for (qsizetype i = fileLines.size() - 1; i >= 1; --i) {
    GridRowText row = GridRowText::FromLine(fileLines[i], QLatin1Char(';'), columns);
    // Padding brings a short line up to the grid's column count, so later reads by column index
    // find a cell.
    row.pad(columns);
    rows.push_back(std::move(row));
  }
  return rows;
}

// With no rows, the grid keeps only row 0, the headings, and no fixed rows; otherwise the data
// starts at row 1 below a single fixed heading row.
void FillGridRows(TStringGridDraw& grid, GridRows rows) {
  if (rows.empty()) {
    grid.SetFixedRows(0);
    grid.SetRowCount(1);
    return;
  }
  grid.SetRowCount(static_cast<int>(rows.size()) + 1);
  grid.SetFixedRows(1);
  grid.SetRowsCells(1, std::move(rows));
}

void FillGridNewestFirst(TStringGridDraw& grid, const QStringList& fileLines) {
  FillGridRows(grid, RowsNewestFirst(fileLines, grid.ColCount()));
}

int DivisorFromText(const QString& text) {
  int value = 0;
  // " 250 " gives 250, while an empty or non-numeric text gives 100; an entered 0 is kept, and
  // DivideWeekLogColumn then leaves those cells as read.
  return TextToInt(text.trimmed(), &value) ? value : 100;
}

// Rows arrive newest first, and each row is rewritten only at its own turn. Because the loop runs
// upward from 0, rows[r + 1] still holds the file's running totals when row r reads it. The oldest
// row has no older row, so it keeps the raw values in columns 13 and 14.
void CalculateWeekLogColumns(GridRows& rows, const WeekLogDivisors& divisors, bool energyDifferences) {
  const std::size_t count = rows.size();
  for (std::size_t r = 0; r < count; ++r) {
    GridRowText& row = rows[r];
    // Rows shorter than the full week log are left as read.
    if (row.size() < kWeekLogColumns) continue;
    WeekLogRowChanges changes;
    DivideWeekLogColumn(row, 10, divisors.d10, changes);
    const double speed = FieldToFloat(row.value(11));
    // Scales a raw 0–255 speed to percent: 255 gives 100 and 128 gives 50; 0 or below gives an
    // empty cell.
    changes.Add(11, speed > 0 ? QString::number(static_cast<long long>(std::nearbyint(speed / 2.55))) : QString());
    DivideWeekLogColumn(row, 12, divisors.d12, changes);
    DivideWeekLogColumn(row, 25, divisors.d25, changes);
    if (energyDifferences && r + 1 < count && rows[r + 1].size() >= kWeekLogColumns) {
      // The next row is older and not yet rewritten.
      const GridRowText& older = rows[r + 1];
      // Example: energy totals 1500 in this row and 1450 in the older row give 50; production
      // totals 2000 and 1900 then give 100 / 50, shown as "02.0".
      const double energy = FieldToFloat(row.value(13)) - FieldToFloat(older.value(13));
      const double production = FieldToFloat(row.value(14)) - FieldToFloat(older.value(14));
      changes.Add(13, WholeOrEmpty(energy));
      // When the energy difference is 0 or below, column 14 keeps the file's text.
      if (energy > 0) changes.Add(14, TwoDigitsOneDecimal(production / energy));
    }
    row.ReplaceCells(changes.All());
  }
}

QString WeekLogHeading(int column) {
  // Out-of-range columns give an empty heading.
  if (column < 0 || column >= kWeekLogColumns) return QString();
  const WeekLogColumn& c = kWeekLogColumnTable[static_cast<std::size_t>(column)];
  return SectionText(c.headingKey, c.heading);
}

QString WeekLogColumnStatus(int column, const QString& text) {
  // Column 0 gives no status. For example, column 12 holding "3.20" gives "Average Process water
  // flow m3/t: (3.20) [12]." when the description is untranslated.
  if (column < 1 || column >= kWeekLogColumns) return QString();
  const WeekLogColumn& c = kWeekLogColumnTable[static_cast<std::size_t>(column)];
  return SectionText(c.descriptionKey, c.description) + QStringLiteral(": (") + text + QStringLiteral(") [") +
         QString::number(column) + QStringLiteral("].");
}

// Column 2 holds a running total. Column 1 becomes this row's total minus the next, older row's
// total, so 5400 over 5250 gives "150".
void CalculateSavedEnergyDays(GridRows& rows) {
  const std::size_t count = rows.size();
  for (std::size_t r = 0; r < count; ++r) {
    // Rows with fewer than three cells are skipped.
    if (rows[r].size() < 3) continue;
    // The oldest row has no day before it.
    const GridRowText::Change day{
        1, r + 1 < count ? QString::number(TextDigitsToInt(rows[r].value(2)) - TextDigitsToInt(rows[r + 1].value(2)))
                         : QString()};
    rows[r].ReplaceCells({&day, 1});
  }
}

SavedEnergyHover SavedEnergyHoverTexts(const TStringGridDraw& grid, int row, double co2Factor, double oilFactor) {
  SavedEnergyHover hover;
  long long value = 0;
  // Row 0 (headings) and row 1 (the newest row) both show the total from row 1; lower rows show
  // their own total minus the total in the row below.
  if (row <= 1) {
    value = TextDigitsToInt(grid.Cells(2, 1));
    hover.caption = QStringLiteral("Total recovered Kw/t=") + QString::number(value);
  } else {
    const QString older = row + 1 < grid.RowCount() ? grid.Cells(2, row + 1) : QString();
    value = static_cast<long long>(TextDigitsToInt(grid.Cells(2, row))) - TextDigitsToInt(older);
    hover.caption = QStringLiteral("Day recovered Kw/t=") + QString::number(value);
  }
  // Multiplies the shown value by both factors: 1000 with 0.28 and 0.11 gives "(280 Kilo CO²) or
  // (110 Kilo Oil).".
  hover.status = QStringLiteral("(") + FormatFixed(static_cast<double>(value) * co2Factor, 0, 0).trimmed() +
                 QStringLiteral(" Kilo CO²) or (") +
                 FormatFixed(static_cast<double>(value) * oilFactor, 0, 0).trimmed() + QStringLiteral(" Kilo Oil).");
  return hover;
}

bool ParseFactorText(const QString& text, double* value) {
  QString t = text.trimmed();
  // A decimal comma is accepted, so "0,28" reads as 0.28. On failure, *value is left as it was; a
  // null value only checks the text.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (ok && value) *value = v;
  return ok;
}

// ---------------------------------------------------------------- common window

TEnergyLogViewer::TEnergyLogViewer(QWidget* parent, const char* name, int designWidth, int designHeight)
    : TBasisForm(parent), designWidth_(designWidth), designHeight_(designHeight) {
  // The object name is the prefix of every size and column-width key that this window reads or
  // writes.
  setObjectName(QLatin1String(name));
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
  resize(designWidth, designHeight);

  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetRowCount(1);
  Grid->SetFixedRows(0);
  Grid->SetFixedCols(0);
  Grid->SetDefaultRowHeight(18);
  Grid->SetOptions(Grid->Options() | goColSizing);
  Grid->setMouseTracking(true);
  Grid->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    Grid->MouseToCell(QPoint(x, y), col, row);
    GridMouseMove(col, row);
  };
  Grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // Only the left button reaches GridMouseDown; the right button opens the custom context menu
    // set up below.
    if (button != Qt::LeftButton) return;
    int col = -1, row = -1;
    Grid->MouseToCell(QPoint(x, y), col, row);
    GridMouseDown(col, row, shift);
  };

  Menu = new QMenu(this);
  Menu->setObjectName(QStringLiteral("Menu"));
  ColWidth1 = Menu->addAction(QStringLiteral("ColWidth"));
  ColWidth1->setObjectName(QStringLiteral("ColWidth1"));
  connect(ColWidth1, &QAction::triggered, this, [this] { ColWidth1Click(); });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Menu->popup(Grid->mapToGlobal(at)); });

  Panel2 = new QLabel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Avslutt = ViewerButton(this, "Avslutt", QStringLiteral("&Close"));
  connect(Avslutt, &QPushButton::clicked, this, [this] { AvsluttClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  auto* bottom = new QHBoxLayout;
  bottom->setObjectName(QStringLiteral("Bottom"));
  bottom->addWidget(Panel2, 1);
  bottom->addWidget(Avslutt);
  layout->addLayout(bottom);
}

void TEnergyLogViewer::AddHistoricalButton() {
  Button1 = ViewerButton(this, "Button1", QStringLiteral("Historical"));
  // Inserted at index 1 of the bottom row. This gives Panel2, Historical, Close, or, in the week
  // log where CheckBox1 is inserted first, CheckBox1, Historical, Panel2, Close.
  if (auto* bottom = findChild<QHBoxLayout*>(QStringLiteral("Bottom"))) bottom->insertWidget(1, Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { Historical(); });
}

void TEnergyLogViewer::ReadSize() {
  const QString name = objectName();
  // Keys such as "EventLoggWidth" and "EventLoggHeight"; the design size applies when a key is
  // missing.
  resize(ReadIniInt(kFormsFile, kFormsSection, name + QStringLiteral("Width"), designWidth_),
         ReadIniInt(kFormsFile, kFormsSection, name + QStringLiteral("Height"), designHeight_));
}

void TEnergyLogViewer::WriteSize() {
  const QString name = objectName();
  WriteIniKeys(kFormsFile, kFormsSection,
               {{name + QStringLiteral("Height"), QString::number(height())},
                {name + QStringLiteral("Width"), QString::number(width())}});
}

void TEnergyLogViewer::ReadColumnWidths(bool perSystem) {
  // perSystem puts the system number into the key, for example "HeatExchangerloggform1Col0", so
  // these calls depend on n_ already being set by ShowFor.
  const QString prefix = objectName() + (perSystem ? QString::number(n_) : QString()) + QStringLiteral("Col");
  LoadGridColumnWidths(kFormsFile, kFormsSection, prefix, *Grid);
}

void TEnergyLogViewer::WriteColumnWidths(bool perSystem) {
  const QString prefix = objectName() + (perSystem ? QString::number(n_) : QString()) + QStringLiteral("Col");
  std::vector<std::pair<QString, QString>> entries;
  for (int c = 0; c < Grid->ColCount(); ++c) entries.emplace_back(prefix + QString::number(c), QString::number(Grid->ColWidths(c)));
  WriteIniKeys(kFormsFile, kFormsSection, entries);
}

bool TEnergyLogViewer::LoadFile(const QString& path) {
  // A missing file returns false and leaves the grid and title untouched.
  if (!QFileInfo::exists(path)) return false;
  // BeforeLoad runs before AdjustRows, so values a subclass reads there are current when rows are
  // rewritten.
  BeforeLoad();
  // Unless keepCaption_ is set, the path replaces any title that FormShow set.
  if (!keepCaption_) setWindowTitle(path);
  shownFile_ = path;
  GridRows rows = RowsNewestFirst(ReadTextFileLines(path), Grid->ColCount());
  AdjustRows(rows);
  FillGridRows(*Grid, std::move(rows));
  return true;
}

void TEnergyLogViewer::LoadChosenFile(const QString& path) {
  if (LoadFile(path)) return;
  MessageBoxError(this, TranslateText(QStringLiteral("Open userfileon file")),
                  TranslateText(QStringLiteral("File do not exist")) + QLatin1Char(' ') + path);
}

void TEnergyLogViewer::RunHistoricalDialog(const QString& pattern) {
  // For system 1 and "zovbrundo*.txt" this builds "Files (1zovbrundo*.txt)"; the system number
  // goes before the pattern.
  const QString filter = TranslateText(QStringLiteral("Files")) + QStringLiteral(" (") + QString::number(n_) +
                         pattern + QLatin1Char(')');
  const QString chosen = ChooseOpenFile(this, Button1 ? Button1->text() : QString(), ProdDir, filter);
  // A cancelled dialog gives an empty path and loads nothing.
  if (!chosen.isEmpty()) LoadChosenFile(chosen);
}

void TEnergyLogViewer::ColWidth1Click() {
  // Does nothing when ColWidthForm does not exist.
  if (ColWidthForm) ColWidthForm->EditColumnWidths(Grid, 0);
}

void TEnergyLogViewer::AvsluttClick() { close(); }

void TEnergyLogViewer::ShowFor(int n) {
  // n_ must be set before FormShow, which picks the section and the files by system number.
  n_ = n;
  FormShow();
  show();
  raise();
}

QString TEnergyLogViewer::Section() const { return EnergySystemSection(n_); }

void TEnergyLogViewer::closeEvent(QCloseEvent* event) {
  // Only windows with writeAtClose_ save here, under per-system keys; the events and filter
  // windows save only through their own Close button, under shared keys.
  if (writeAtClose_) {
    WriteSize();
    WriteColumnWidths(true);
  }
  TBasisForm::closeEvent(event);
}

// ---------------------------------------------------------------- week log

THeatExchangerloggform::THeatExchangerloggform(QWidget* parent)
    : TEnergyLogViewer(parent, "HeatExchangerloggform", 900, 520) {
  // A second window of this class does not replace the first in the global pointer.
  if (!HeatExchangerloggform) HeatExchangerloggform = this;
  writeAtClose_ = true;
  setWindowTitle(QStringLiteral("HeatExchanger"));
  Grid->SetColCount(kWeekLogColumns);
  for (int c = 0; c < kWeekLogColumns; ++c) Grid->SetCells(c, 0, WeekLogHeading(c));
  CheckBox1 = new QCheckBox(QStringLiteral("Calculated energy values"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  if (auto* bottom = findChild<QHBoxLayout*>(QStringLiteral("Bottom"))) bottom->insertWidget(0, CheckBox1);
  AddHistoricalButton();
  // Button1 exists only after AddHistoricalButton, so this step must come after it.
  for (QPushButton* b : {Avslutt, Button1}) b->setText(TranslateText(b->text()));
  ReadSize();
}

THeatExchangerloggform::~THeatExchangerloggform() {
  if (HeatExchangerloggform == this) HeatExchangerloggform = nullptr;
}


void THeatExchangerloggform::FormShow() {
  ReadColumnWidths(true);
  setWindowTitle(Section());
  const IniSectionValues values = IniSectionValues::VarFil(Section());
  // Each divisor comes from the system's VarFil section, with 100 when the key is missing or is
  // not a number.
  divisors_.d10 = DivisorFromText(values.Text(QStringLiteral("Grid_10"), QStringLiteral("100")));
  divisors_.d12 = DivisorFromText(values.Text(QStringLiteral("Grid_12"), QStringLiteral("100")));
  divisors_.d25 = DivisorFromText(values.Text(QStringLiteral("Grid_25"), QStringLiteral("100")));
  // Loads the week log file for the current date; that load's title replaces the section title set
  // just above.
  LoadFile(EnergyWeekLogFile(n_, zov::Now().date()));
}

void THeatExchangerloggform::AdjustRows(GridRows& rows) {
  CalculateWeekLogColumns(rows, divisors_, CheckBox1->isChecked());
}

// A reload is needed because AdjustRows reads the check box, so columns 13 and 14 switch between
// running totals and differences.
void THeatExchangerloggform::CheckBox1Click() { LoadFile(EnergyWeekLogFile(n_, zov::Now().date())); }

void THeatExchangerloggform::GridMouseMove(int col, int row) {
  // Column 0 and positions outside the grid show nothing; row 0 shows the heading text inside the
  // parentheses.
  if (col < 1 || row < 0 || col >= Grid->ColCount() || row >= Grid->RowCount()) return;
  Panel2->setText(WeekLogColumnStatus(col, Grid->Cells(col, row)));
}

void THeatExchangerloggform::GridMouseDown(int col, int row, Qt::KeyboardModifiers shift) {
  // Only an administrator with Ctrl held can edit, and only the three divisor columns 10, 12 and
  // 25 are accepted.
  if (!AdminAccess || !(shift & Qt::ControlModifier) || row < 0) return;
  if (col != 10 && col != 12 && col != 25) return;
  const QString key = QStringLiteral("Grid_") + QString::number(col);
  QString answer = ReadVarFil(Section(), key, QStringLiteral("100"));
  bool ok = false;
  if (!AskForm) return;
  AskForm->Ask(Grid->Cells(col, 0), QStringLiteral("Col:") + QString::number(col), answer, ok, true);
  if (!ok) return;
  // The typed text is stored as entered, but a text that is not a number gives the divisor 100.
  // The grid is not refreshed here, so the new divisor shows at the next load.
  const int divisor = DivisorFromText(answer);
  (col == 10 ? divisors_.d10 : col == 12 ? divisors_.d12 : divisors_.d25) = divisor;
  // By full path: the data folder's settings file only, no copy to the second sync folder.
  WriteIni(DataVarFil(), Section(), key, answer);
}

void THeatExchangerloggform::Historical() { RunHistoricalDialog(QStringLiteral("zovbrundo*.txt")); }


// ---------------------------------------------------------------- events

TEventLogg::TEventLogg(QWidget* parent) : TEnergyLogViewer(parent, "EventLogg", 640, 480) {
  // This window does not set writeAtClose_; its size and widths are saved only by its Close
  // button.
  if (!EventLogg) EventLogg = this;
  setWindowTitle(QStringLiteral("Events"));
  Grid->SetColCount(2);
  Grid->SetCells(0, 0, QStringLiteral("DateTime"));
  Grid->SetCells(1, 0, QStringLiteral("Events"));
  Grid->SetColWidths(0, 130);
  Grid->SetColWidths(1, 460);
  AddHistoricalButton();
}

TEventLogg::~TEventLogg() {
  if (EventLogg == this) EventLogg = nullptr;
}

void TEventLogg::FormShow() {
  // Captions, size and widths are read at every show, not only once in the constructor.
  for (QPushButton* b : {Avslutt, Button1}) b->setText(TranslateText(b->text()));
  ReadSize();
  ReadColumnWidths(false);
  LoadFile(EnergyEventsFile(n_, zov::Now().date()));
}

void TEventLogg::Historical() { RunHistoricalDialog(QStringLiteral("zovbrundoevent*.txt")); }

void TEventLogg::AvsluttClick() {
  WriteSize();
  WriteColumnWidths(false);
  close();
}

// ---------------------------------------------------------------- saved energy

THeatExchangerSaveForm::THeatExchangerSaveForm(QWidget* parent)
    : TEnergyLogViewer(parent, "HeatExchangerSaveForm", 560, 480) {
  if (!HeatExchangerSaveForm) HeatExchangerSaveForm = this;
  // Saves its size and per-system column widths when closed by any means.
  writeAtClose_ = true;
  setWindowTitle(QStringLiteral("HeatExchanger"));
  Grid->SetColCount(5);
  const char* headings[] = {"DateTime", "Kw/t-Day", "Kw/t-Tot", "Grey-water l", "Grey water Kw"};
  for (int c = 0; c < 5; ++c) Grid->SetCells(c, 0, TranslateText(QLatin1String(headings[c])));
  AddHistoricalButton();
  for (QPushButton* b : {Avslutt, Button1}) b->setText(TranslateText(b->text()));
  ReadSize();
}

THeatExchangerSaveForm::~THeatExchangerSaveForm() {
  if (HeatExchangerSaveForm == this) HeatExchangerSaveForm = nullptr;
}


void THeatExchangerSaveForm::FormShow() {
  ReadColumnWidths(true);
  setWindowTitle(Section());
  // The title shows the section until a row is hovered, when the hover caption replaces it.
  LoadYear();
}

void THeatExchangerSaveForm::LoadYear() {
  const QString path = SavedEnergyFile(n_, zov::Now().date());
  if (LoadFile(path)) return;
  // When the year's file is missing, BeforeLoad still runs so that the factors are read, and then
  // an error box names the path.
  BeforeLoad();
  ShowErrorBox(TranslateText(QStringLiteral("File do not exist")), path);
}

void THeatExchangerSaveForm::BeforeLoad() {
  const IniSectionValues values = IniSectionValues::VarFil(Section());
  // The fallback text goes to the settings lookup, and the fallback value is used when the stored
  // text does not parse.
  const auto factor = [&values](const char* key, const char* fallback, double fallbackValue) {
    double v = fallbackValue;
    return ParseFactorText(values.Text(QLatin1String(key), QLatin1String(fallback)), &v) ? v : fallbackValue;
  };
  co2_ = factor("Co2Factor", "0,28", 0.28);
  oil_ = factor("OilFactor", "0,11", 0.11);
  // Read like the others; no view shows a price.
  kwt_ = factor("KwTFactor", "0.75", 0.75);
}

void THeatExchangerSaveForm::AdjustRows(GridRows& rows) { CalculateSavedEnergyDays(rows); }

void THeatExchangerSaveForm::GridMouseMove(int col, int row) {
  // While the mouse moves, the window title carries the hover caption and Panel2 carries the CO²
  // and oil amounts.
  if (col < 1 || row < 0 || col >= Grid->ColCount() || row >= Grid->RowCount()) return;
  const SavedEnergyHover hover = SavedEnergyHoverTexts(*Grid, row, co2_, oil_);
  setWindowTitle(hover.caption);
  Panel2->setText(hover.status);
}

void THeatExchangerSaveForm::GridMouseDown(int col, int row, Qt::KeyboardModifiers shift) {
  // Needs the pump-calibration right and Ctrl held. Columns 0, 1 and 2 choose the CO², oil and
  // price factors in that order; other columns do nothing.
  if (!RightCalibratePumps || !(shift & Qt::ControlModifier) || row < 0) return;
  struct FactorKey {
    const char* key;
    const char* title;
    const char* fallback;
    double* value;
  };
  // "0,75" here and "0.75" in BeforeLoad both parse to 0.75 through ParseFactorText.
  const std::array<FactorKey, 3> keys = {{{"Co2Factor", "Kw/t to CO² factor", "0,28", &co2_},
                                          {"OilFactor", "Kw/t to Oil factor", "0,11", &oil_},
                                          {"KwTFactor", "Kw/t to € factor", "0,75", &kwt_}}};
  if (col < 0 || col > 2 || !AskForm) return;
  const FactorKey& f = keys[static_cast<std::size_t>(col)];
  const QString key = QLatin1String(f.key);
  QString answer = ReadVarFil(Section(), key, QLatin1String(f.fallback));
  bool ok = false;
  AskForm->Ask(QString::fromUtf8(f.title), key, answer, ok, true);
  if (!ok) return;
  double value = 0;
  // A text that is not a number shows an error, and the factor and stored text stay unchanged.
  if (!ParseFactorText(answer, &value)) {
    ShowErrorBox(QString::fromUtf8(f.title),
                 TranslateText(QStringLiteral("Not a number")) + QStringLiteral(": \"") + answer + QLatin1Char('"'));
    return;
  }
  *f.value = value;
  // The factor in memory has already changed, so the next hover uses it; the stored text keeps its
  // comma as typed.
  WriteIni(DataVarFil(), Section(), key, answer);
}

void THeatExchangerSaveForm::Historical() { RunHistoricalDialog(QStringLiteral("SavedEnergy*.txt")); }


// ---------------------------------------------------------------- filter service / washing

TFilterserviceForm::TFilterserviceForm(QWidget* parent) : TEnergyLogViewer(parent, "FilterserviceForm", 520, 400) {
  if (!FilterserviceForm) FilterserviceForm = this;
  // keepCaption_ keeps LoadFile from replacing the "Filter-service" and "Washing" titles with the
  // file path.
  keepCaption_ = true;
  setWindowTitle(QStringLiteral("Filter-service"));
  // Editing is allowed to look closer at a cell; nothing is written back.
  Grid->SetOptions(Grid->Options() | goEditing);
  Grid->SetColCount(6);
  Avslutt->setText(TranslateText(Avslutt->text()));
  ReadSize();
  // Widths are read once here under shared keys, since this window has no per-system widths.
  ReadColumnWidths(false);
}

TFilterserviceForm::~TFilterserviceForm() {
  if (FilterserviceForm == this) FilterserviceForm = nullptr;
}

void TFilterserviceForm::ShowFor(int n, int mode) {
  // Any mode other than 1 becomes 0, the filter-service view.
  mode_ = mode == 1 ? 1 : 0;
  TEnergyLogViewer::ShowFor(n);
}

void TFilterserviceForm::FormShow() {
  // The column count is set before LoadFile because RowsNewestFirst sizes each row by the grid's
  // current column count.
  if (mode_ == 0) {
    Grid->SetColCount(3);
    Grid->SetCells(0, 0, TranslateText(QStringLiteral("DateTime")));
    Grid->SetCells(1, 0, QStringLiteral("Next service"));
    Grid->SetCells(2, 0, QStringLiteral("User"));
    setWindowTitle(QStringLiteral("Filter-service"));
    LoadFile(FilterServiceFile(n_));
  } else {
    Grid->SetColCount(6);
    const char* headings[] = {"DateTime", "Next step", "Message", "MCU-Ch", "L. tank", "E. level"};
    for (int c = 0; c < 6; ++c) Grid->SetCells(c, 0, TranslateText(QLatin1String(headings[c])));
    setWindowTitle(QStringLiteral("Washing"));
    LoadFile(WashingFile(n_));
  }
}

void TFilterserviceForm::AvsluttClick() {
  WriteSize();
  // Shared keys, as in the constructor, so all systems share one width set.
  WriteColumnWidths(false);
  close();
}

// ---------------------------------------------------------------- display entries

void RegisterEnergyLogViewers() {
  // Each hook opens a window only if one has been constructed; otherwise the call does nothing.
  EnergyWindowHooks& hooks = EnergyWindows();
  hooks.openLogViewer = [](int n) {
    if (HeatExchangerloggform) HeatExchangerloggform->ShowFor(n);
  };
  hooks.openEventsViewer = [](int n) {
    if (EventLogg) EventLogg->ShowFor(n);
  };
  hooks.openSavingsViewer = [](int n) {
    if (HeatExchangerSaveForm) HeatExchangerSaveForm->ShowFor(n);
  };
  hooks.openFilterHistory = [](int n, int mode) {
    if (FilterserviceForm) FilterserviceForm->ShowFor(n, mode);
  };
}
