/*
 * Grid windows that each list one kind of logged record for a week, plus the text forms their
 * cells use. TRecordViewer holds the column set and the shared flow. ListRecords writes headers
 * and widths, lets the subclass adjust columns and stores the first day and `only` flag. It then
 * has the subclass's ReadWeek pass each accepted record as a row, fills the grid in one go and
 * names the window after the last row's date. Each subclass reads its week through one
 * ReadLog…Week callback, drops records Listed turns down and formats the rest in its column order.
 */
#include "reports/record_viewers.h"

#include "core/col_width_form.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "shell/neighbour_services.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString TwoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QString StampTime(const RecordTime& t) {
  return TwoDigits(t.hour) + QLatin1Char(':') + TwoDigits(t.minute) + QLatin1Char(':') + TwoDigits(t.second);
}

RecordViewerRow RowOf(const RecordTime& t, QStringList cells) {
  return {t.year, t.month, t.day, std::move(cells)};
}

QString Number(qint64 n) { return QString::number(n); }

}  // namespace

// Machine numbers up to 100 are washers, shown as "Ex:n"; above 100 they are tunnels counted from
// 101, so 103 shows as "CBW:3".
QString RecordMachineText(int n) {
  return n <= 100 ? QStringLiteral("Ex:") + Number(n) : QStringLiteral("CBW:") + Number(n - 100);
}

QString RecordDosingStateText(int n) {
  switch (n) {
    case 0: return QStringLiteral("Ok");
    case 1: return QStringLiteral("In Progress");
    case 2: return QStringLiteral("Error");
    default: return QStringLiteral("UnKnown");
  }
}

QString RecordPhText(int tenths) {
  // "#.#": no digit where the value has none.
  const QString whole = tenths / 10 == 0 ? QString() : Number(tenths / 10);
  // Examples: 72 gives "7.2", 70 gives "7", 5 gives ".5" and 0 gives an empty cell.
  return tenths % 10 == 0 ? whole : whole + QLatin1Char('.') + Number(tenths % 10);
}

TRecordViewer::TRecordViewer(const QString& name, const QString& captionPrefix,
                             std::vector<RecordViewerColumn> columns, QWidget* parent)
    : QWidget(parent, Qt::Window), captionPrefix_(captionPrefix), columns_(std::move(columns)) {
  setObjectName(name);
  setWindowTitle(name);
  auto* layout = new QVBoxLayout(this);
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetRowCount(1);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(0);
  layout->addWidget(Grid, 1);
  resize(800, 400);
}

// Switches ListRecords to widths from the layout file and adds a right-click menu whose Colums
// entry edits and saves them; the tunnel, error and dosing-error viewers call it from their
// constructors.
void TRecordViewer::UseLayoutWidths() {
  layoutWidths_ = true;
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* colums = PopupMenu1->addAction(QStringLiteral("Colums"));
  colums->setObjectName(QStringLiteral("Colums1"));
  connect(colums, &QAction::triggered, this, [this] { ColumsClick(); });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(Grid->viewport()->mapToGlobal(at)); });
}

void TRecordViewer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TRecordViewer::FormShow() {
  const QDate today = zov::Now().date();
  ListRecords(today, today, false);
}

void TRecordViewer::ListRecords(const QDate& date, const QDate& first, bool only) {
  Grid->SetRowCount(1);
  Grid->SetColCount(static_cast<int>(columns_.size()));
  // Headers take translated texts by each column's text number. With layout widths every column
  // starts at 100 before the saved widths are loaded over them; otherwise a negative column width
  // keeps the grid's own.
  for (int c = 0; c < Grid->ColCount(); ++c) {
    const RecordViewerColumn& column = columns_[static_cast<std::size_t>(c)];
    Grid->SetCells(c, 0, TranslateFormText(this, column.number, column.header));
    if (layoutWidths_)
      Grid->SetColWidths(c, 100);
    else if (column.width >= 0)
      Grid->SetColWidths(c, column.width);
  }
  if (layoutWidths_) LoadGridColumnWidths(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Col"), *Grid);
  // Runs after the widths and headers are set, so whatever a subclass sets here wins over both.
  AdjustColumns();

  // The records are gathered first and the grid filled in one go.
  std::vector<RecordViewerRow> rows;
  // The first day as one number, year times 10000 plus month times 100 plus day, so month 3 day 5
  // of year Y becomes Y0305 and later days give larger numbers.
  firstKey_ = first.year() * 10000 + first.month() * 100 + first.day();
  only_ = only;
  ReadWeek(date, [&](RecordViewerRow&& row) { rows.push_back(std::move(row)); });
  // With no rows the grid keeps only its header and the window title stays as it was.
  if (rows.empty()) return;
  const RecordViewerRow& last = rows.back();
  // The title is the prefix followed by the last row's day as dd.mm.yyyy.
  setWindowTitle(captionPrefix_ + TwoDigits(last.day) + QLatin1Char('.') + TwoDigits(last.month) + QLatin1Char('.') +
                 Number(last.year));
  // Painting is held off while every cell is set, then turned back on once.
  Grid->setUpdatesEnabled(false);
  Grid->SetRowCount(1 + static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const QStringList& cells = rows[static_cast<std::size_t>(r)].cells;
    // Cells beyond the grid's column count are not written.
    for (int c = 0; c < cells.size() && c < Grid->ColCount(); ++c) Grid->SetCells(c, r + 1, cells[c]);
  }
  Grid->setUpdatesEnabled(true);
}

void TRecordViewer::ColumsClick() {
  // Nothing happens without a column-width form or when its edit returns false; the widths are
  // saved only when AskSaveColumnWidths returns true.
  if (!ColWidthForm || !ColWidthForm->EditColumnWidths(Grid, 0)) return;
  if (AskSaveColumnWidths())
    SaveGridColumnWidths(QLatin1String(kLayoutIniFile), objectName(), QStringLiteral("Col"), *Grid);
}

// --- the viewers

TTunnelRecord::TTunnelRecord(QWidget* parent)
    : TRecordViewer(QStringLiteral("TunnelRecord"), QStringLiteral("Tunnel records "),
                    [] {
                      // Eight named columns followed by eight analog-channel columns that share
                      // text number 29; AdjustColumns numbers them 1 to 8.
                      std::vector<RecordViewerColumn> c = {{21, QStringLiteral("Time")},   {22, QStringLiteral("CBW")},
                                                           {23, QStringLiteral("Cycle")},  {24, QStringLiteral("Kilo")},
                                                           {25, QStringLiteral("Recipe")}, {26, QStringLiteral("Customer")},
                                                           {27, QStringLiteral("DropTime")}, {28, QStringLiteral("Dosing")}};
                      for (int i = 1; i <= 8; ++i) c.push_back({29, QStringLiteral("A.Ch-")});
                      return c;
                    }(),
                    parent) {
  UseLayoutWidths();
}

void TTunnelRecord::AdjustColumns() {
  // The analog columns share one text number, followed by their channel number.
  const QString analog = TranslateFormText(this, 29, QStringLiteral("A.Ch-"));
  const QString analogHint = TranslateFormText(this, 109, QStringLiteral("Analoge input value for actual module sencor"));
  for (int i = 0; i < 8; ++i) {
    // Columns 8 to 15 get the heads "A.Ch-1" to "A.Ch-8" with the translated prefix and one shared
    // hint; column 6, DropTime, gets its own hint.
    Grid->SetCells(8 + i, 0, analog + Number(i + 1));
    Grid->Structs().GetCell(8 + i, 0)->Hint = analogHint;
  }
  Grid->Structs().GetCell(6, 0)->Hint =
      TranslateFormText(this, 107, QStringLiteral("Clock (time) when this bag enter the tunnel"));
}

void TTunnelRecord::ReadWeek(const QDate& date, const RowSink& sink) {
  ReadLogRWeek(
      [&](const LogRRecord& r) {
        if (!Listed(r.time)) return;
        QStringList cells{StampTime(r.time),
                          Number(r.tunnel),
                          Number(r.cycle),
                          Number(static_cast<qint64>(std::nearbyint(static_cast<double>(r.kilo)))),
                          r.programName,
                          Number(r.customerNumber),
                          TwoDigits(r.entryHour) + QLatin1Char(':') + TwoDigits(r.entryMinute) + QLatin1Char(':') + TwoDigits(r.entrySecond),
                          r.dosingStatus != 0 ? QStringLiteral("Error") : QStringLiteral("Ok")};
        // One cell per channel value after the eight named cells; any beyond the grid's sixteen
        // columns are skipped by ListRecords.
        for (std::uint8_t v : r.channels) cells.append(Number(v));
        sink(RowOf(r.time, std::move(cells)));
      },
      date);
}

TDigitalRecord::TDigitalRecord(QWidget* parent)
    : TRecordViewer(QStringLiteral("DigitalRecord"), QStringLiteral("Digital records "),
                    {{21, QStringLiteral("Time")}, {22, QStringLiteral("Chanal")}, {23, QStringLiteral("Value")}},
                    parent) {}

void TDigitalRecord::ReadWeek(const QDate& date, const RowSink& sink) {
  ReadLogDWeek(
      [&](const LogDRecord& r) {
        if (!Listed(r.time)) return;
        sink(RowOf(r.time, {StampTime(r.time), Number(r.code), Number(r.value)}));
      },
      date);
}

TAnalogRecord::TAnalogRecord(QWidget* parent)
    : TRecordViewer(QStringLiteral("AnalogRecord"), QStringLiteral("Analog records "),
                    {{21, QStringLiteral("DateTime"), 130}, {22, QStringLiteral("Chanal")}, {23, QStringLiteral("Value")}},
                    parent) {
  // A row of year, month and day pickers, the Read button and the check box, inserted at the top
  // of the base class's vertical layout above the grid.
  auto* row = new QHBoxLayout;
  Aar = new QSpinBox(this);
  Aar->setObjectName(QStringLiteral("Aar"));
  Aar->setRange(2000, 2100);
  Mnd = new QSpinBox(this);
  Mnd->setObjectName(QStringLiteral("Mnd"));
  Mnd->setRange(1, 12);
  Dag = new QSpinBox(this);
  Dag->setObjectName(QStringLiteral("Dag"));
  Dag->setRange(1, 31);
  Read = new QPushButton(QStringLiteral("Read"), this);
  Read->setObjectName(QStringLiteral("Read"));
  CheckBox1 = new QCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setToolTip(QStringLiteral("If Checked, data from  the selceted dates are readed"));
  for (QWidget* w : std::initializer_list<QWidget*>{Aar, Mnd, Dag, Read, CheckBox1}) row->addWidget(w);
  row->addStretch();
  static_cast<QVBoxLayout*>(layout())->insertLayout(0, row);
  connect(Read, &QPushButton::clicked, this, [this] { ReadClick(); });
}

void TAnalogRecord::showEvent(QShowEvent* event) {
  // The pickers are set to today before the base showEvent lists today, so they match what is
  // shown.
  const QDate today = zov::Now().date();
  Aar->setValue(today.year());
  Mnd->setValue(today.month());
  Dag->setValue(today.day());
  TRecordViewer::showEvent(event);
}

void TAnalogRecord::ReadClick() {
  const QDate today = zov::Now().date();
  const QDate chosen(Aar->value(), Mnd->value(), Dag->value());
  // Only a checked box with a real calendar day lists that day with `only` set; day 31 of a 30-day
  // month, or an unchecked box, lists today without it.
  if (CheckBox1->isChecked() && chosen.isValid())
    ListRecords(chosen, chosen, true);
  else
    ListRecords(today, today, false);
}

void TAnalogRecord::ReadWeek(const QDate& date, const RowSink& sink) {
  ReadLogAWeek(
      [&](const LogARecord& r) {
        if (!Listed(r.time)) return;
        // Year/month/day without zero padding, then the zero-padded time.
        const QString when = Number(r.time.year) + QLatin1Char('/') + Number(r.time.month) + QLatin1Char('/') +
                             Number(r.time.day) + QLatin1Char(' ') + StampTime(r.time);
        sink(RowOf(r.time, {when, Number(r.code), Number(r.value)}));
      },
      date);
}

TErrorRecord::TErrorRecord(QWidget* parent)
    : TRecordViewer(QStringLiteral("ErrorRecord"), QStringLiteral("Error records "),
                    {{21, QStringLiteral("Time")},
                     {22, QStringLiteral("Machine")},
                     {23, QStringLiteral("Cycle")},
                     {24, QStringLiteral("Step")},
                     {25, QStringLiteral("Message")},
                     {26, QStringLiteral("Consequence")},
                     {27, QStringLiteral("Message string")}},
                    parent) {
  UseLayoutWidths();
}

void TErrorRecord::ReadWeek(const QDate& date, const RowSink& sink) {
  static const char* const kKinds[] = {"Loading Efficiency", "Machine Efficiency", "Hygiene Efficiency",
                                       "pH Efficiency",      "Dosing Efficiency",  "Spare Efficiency"};
  ReadEfficiencyWeek(
      [&](const EfficiencyRecord& r) {
        if (!Listed(r.time)) return;
        const QString machine = RecordMachineText(r.machine);
        // Kinds 1 to 6 name an efficiency class; any other kind puts the machine text in the
        // Message column as well.
        const QString kind = r.kind >= 1 && r.kind <= 6 ? QLatin1String(kKinds[r.kind - 1]) : machine;
        sink(RowOf(r.time, {StampTime(r.time), machine, Number(r.cycle), Number(r.step), kind, Number(r.consequence),
                            r.message}));
      },
      date);
}

TMachineRecord::TMachineRecord(QWidget* parent)
    : TRecordViewer(QStringLiteral("MachineRecord"), QStringLiteral("Machine records "),
                    {{21, QStringLiteral("Time")},
                     {22, QStringLiteral("Machine")},
                     {23, QStringLiteral("Cycle")},
                     {24, QStringLiteral("Kilo")},
                     {25, QStringLiteral("Group")},
                     {26, QStringLiteral("Recipe")},
                     {27, QStringLiteral("Customer")},
                     {28, QStringLiteral("Dosing")},
                     {29, QStringLiteral("Water")},
                     {32, QStringLiteral("Energy")},
                     {30, QStringLiteral("Temp")},
                     {31, QStringLiteral("pH")}},
                    parent) {}

void TMachineRecord::AdjustColumns() {
  // A width of 0 hides a column: water, energy and temperature show only when their washer
  // channels are in use, pH always, and Customer (column 6) only when the Program/Customer setting
  // is on.
  Grid->SetColWidths(8, WasherWaterChUsed ? 40 : 0);
  Grid->SetColWidths(9, WasherEnergyChUsed ? 40 : 0);
  Grid->SetColWidths(10, WasherTempChUsed ? 40 : 0);
  Grid->SetColWidths(11, 40);
  Grid->SetColWidths(6, ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Customer"), false) ? 110 : 0);
}

void TMachineRecord::ReadWeek(const QDate& date, const RowSink& sink) {
  ReadLogEWeek(
      [&](const LogERecord& r) {
        if (!Listed(r.time)) return;
        // The pH value is passed as tenths to RecordPhText, so 72 prints as "7.2".
        sink(RowOf(r.time, {StampTime(r.time), Number(r.washerNumber), Number(r.cycle), Number(r.kilo),
                            Number(r.dosingGroup), r.programName, r.customerName, RecordDosingStateText(r.dosingStatus),
                            Number(r.water), Number(r.energy), Number(r.temperature), RecordPhText(r.pH)}));
      },
      date);
}

TTidRecord::TTidRecord(QWidget* parent)
    : TRecordViewer(QStringLiteral("TidRecord"), QStringLiteral("Digital records "),
                    {{21, QStringLiteral("Time")},
                     {22, QStringLiteral("Machine")},
                     {23, QStringLiteral("ProdNr")},
                     {24, QStringLiteral("DosTime")},
                     {25, QStringLiteral("CalcTim")},
                     {26, QStringLiteral("TimeOut")}},
                    parent) {}

void TTidRecord::ReadWeek(const QDate& date, const RowSink& sink) {
  ReadLogTWeek(
      [&](const LogTRecord& r) {
        if (!Listed(r.time)) return;
        sink(RowOf(r.time, {StampTime(r.time), Number(r.machine), Number(r.product), Number(r.dosingTime),
                            Number(r.calculatedTime), Number(r.timeout)}));
      },
      date);
}

TDosError::TDosError(QWidget* parent)
    : TRecordViewer(QStringLiteral("DosError"), QStringLiteral("Error records "),
                    {{21, QStringLiteral("Time")}, {22, QStringLiteral("Machine")}, {23, QStringLiteral("Cycle")}},
                    parent) {
  UseLayoutWidths();
}

void TDosError::ReadWeek(const QDate& date, const RowSink& sink) {
  ReadLogFWeek(
      [&](const LogFRecord& r) {
        if (!Listed(r.time)) return;
        // Dosing errors show the machine in the same Ex/CBW form as the error records.
        sink(RowOf(r.time, {StampTime(r.time), RecordMachineText(r.machine), Number(r.cycle)}));
      },
      date);
}
