/*
 * Provides three windows over the pump results log and the helpers they share for filling tables
 * and sending them as grid reports. TPumpResultForm shows this week's results of all products, or
 * a file picked by year from the log directory, with the average result. Clicking a row or the
 * header hands the whole grid to its TPerformanceChart, which keeps only one product's rows and
 * can switch to those whose times differ. That window opens a TChartForm, created once and then
 * reused, which draws the rows as paged bar pairs. Building rows and paging is left to the pump
 * results functions; these classes move rows between widgets.
 */
#include "micro/pump_result_forms.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "micro/micro_texts.h"

namespace {

// Report kind passed to the mail setup dialog from both windows.
const QString kReportKind = QStringLiteral("PumpPerformance");


// Every table here is read-only, selects whole rows and has no row-number column.
QTableWidget* NewTable(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  return grid;
}

// Translates the first columns of the untranslated result headers; mid simply returns all of them
// when more columns are asked for than exist.
QStringList TranslatedHeaders(int columns) {
  QStringList out;
  for (const QString& h : PumpResultHeaders().mid(0, columns)) out << TranslateText(h);
  return out;
}

// Returns without sending when no grid report function is registered. The rows go over header
// first, with fixed column positions, and the ZovMail setting PumpPerformanceShow decides whether
// the PDF is shown.
void SendPumpReport(const QTableWidget& grid, const QString& name, const QString& title, int mailSlot) {
  if (!ReportCalls().MakeGridReport) return;
  GridReportOptions options;
  options.title = title;
  options.mailSlot = mailSlot;
  options.columnPositions = {60, 140, 350, 400, 450, 600};
  options.showPdf = ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("PumpPerformanceShow"), false);
  ReportCalls().MakeGridReport(PumpTableRows(grid), MakeSafeFileName(name), options);
}

void OpenMailSetup() {
  if (ReportCalls().ShowMailSetup) ReportCalls().ShowMailSetup(kReportKind);
}

}  // namespace

// Updates are switched off while the table is rebuilt, so it repaints once at the end. Rows
// shorter than the header give empty cells, cells past the header are dropped and widths beyond
// the column count are ignored.
void FillPumpTable(QTableWidget& grid, const QStringList& headers, const QList<int>& widths,
                   const QList<QStringList>& rows) {
  grid.setUpdatesEnabled(false);
  grid.clear();
  grid.setColumnCount(static_cast<int>(headers.size()));
  grid.setHorizontalHeaderLabels(headers);
  for (int c = 0; c < widths.size() && c < headers.size(); ++c) grid.setColumnWidth(c, widths[c]);
  grid.setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < headers.size(); ++c) grid.setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
  grid.setUpdatesEnabled(true);
}

// Missing header or cell items become empty strings, so each returned row has exactly
// columnCount() entries.
QList<QStringList> PumpTableRows(const QTableWidget& grid) {
  QList<QStringList> out;
  QStringList header;
  for (int c = 0; c < grid.columnCount(); ++c)
    header << (grid.horizontalHeaderItem(c) ? grid.horizontalHeaderItem(c)->text() : QString());
  out << header;
  for (int r = 0; r < grid.rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < grid.columnCount(); ++c) row << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
    out << row;
  }
  return out;
}

// --- TPumpResultForm ----------------------------------------------------------------------

TPumpResultForm::TPumpResultForm(QWidget* parent) : TBasisForm(parent) {
  // The year box and the file list stay hidden until historical files are chosen, and Send Pdf
  // starts disabled until rows are shown. The performance window is a child of this form but gets
  // its own top-level frame.
  setObjectName(QStringLiteral("PumpResultForm"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Pump performance"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  HistoricalFiles = new QCheckBox(QStringLiteral("Historical files"), this);
  YearEdit = new QSpinBox(this);
  // A two-digit year, as in the results file names that YearChanged matches.
  YearEdit->setRange(0, 99);
  YearEdit->hide();
  AveragePanel = new QLabel(this);
  top->addWidget(HistoricalFiles);
  top->addWidget(YearEdit);
  top->addWidget(AveragePanel);
  layout->addLayout(top);
  FileList = new QListWidget(this);
  FileList->hide();
  layout->addWidget(FileList);
  Grid = NewTable(this);
  layout->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  SendPdf = PlainButton(this, "SendPdf", "Send Pdf");
  MailSetup = PlainButton(this, "MailSetup", "Mail-setup");
  SendPdf->setEnabled(false);
  buttons->addWidget(SendPdf);
  buttons->addWidget(MailSetup);
  layout->addLayout(buttons);
  Performance = new TPerformanceChart(this);
  Performance->setWindowFlag(Qt::Window);

  connect(HistoricalFiles, &QCheckBox::clicked, this, &TPumpResultForm::HistoricalClick);
  connect(YearEdit, &QSpinBox::valueChanged, this, &TPumpResultForm::YearChanged);
  connect(FileList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ListClick(item->text()); });
  connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int) { GridClick(row); });
  // A header click passes -1, which makes GridClick take the text of header column 1 instead of a
  // row's product.
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) { GridClick(-1); });
  connect(SendPdf, &QPushButton::clicked, this, &TPumpResultForm::SendPdfClick);
  connect(MailSetup, &QPushButton::clicked, this, &TPumpResultForm::MailSetupClick);
}

void TPumpResultForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Each show clears the grid to bare headers, sets the year to the current two-digit year and loads
// this week's file.
void TPumpResultForm::FormShow() {
  HistoricalFiles->setText(MicroTr("Historical files"));
  FillPumpTable(*Grid, TranslatedHeaders(kPumpResultColumns), PumpResultWidths(), {});
  move(65, 1);
  resize(width(), 600);
  // Blocking signals keeps setValue from filling the file list through YearChanged before
  // historical mode is chosen.
  const QSignalBlocker quiet(YearEdit);
  YearEdit->setValue(zov::Now().date().year() % 100);
  LoadCurrentWeek();
}

void TPumpResultForm::LoadCurrentWeek() {
  HistoricalFiles->setChecked(false);
  YearEdit->hide();
  const QString file = PumpResultsFile(zov::Now().date());
  // Without this week's file the grid keeps only its headers and the average panel keeps its
  // previous text.
  if (!QFile::exists(file)) return;
  AveragePanel->setToolTip(file);
  FileList->hide();
  ShowResults(ReadTextFileLines(file));
}

void TPumpResultForm::LoadFile(const QString& file) {
  // The title is the file name unless ShowResults replaces it.
  setWindowTitle(QFileInfo(file).fileName());
  ShowResults(ReadTextFileLines(file));
}

void TPumpResultForm::ShowResults(const QStringList& lines) {
  // ConstructorAccess decides whether short results are shown with their real percentage and the
  // time taken over the programmed one.
  const PumpResultRows results = PumpResultsFromLines(lines, ConstructorAccess);
  FillPumpTable(*Grid, TranslatedHeaders(kPumpResultColumns), PumpResultWidths(), results.rows);
  // A positive sum of results replaces the title with the all-products caption.
  if (results.sum > 0) setWindowTitle(MicroTr("Pump performance all products"));
  AveragePanel->setText(PumpAverageText(results.sum, results.counted));
  // Send Pdf is offered only when there are rows to send.
  SendPdf->setEnabled(!results.rows.isEmpty());
  show();
}

void TPumpResultForm::HistoricalClick() {
  // Unchecking does nothing here; closeEvent and the next show return the form to the current
  // week.
  if (!HistoricalFiles->isChecked()) return;
  HistoricalFiles->setText(QStringLiteral("Select file from the list below"));
  AveragePanel->clear();
  YearEdit->show();
  FileList->show();
  YearChanged();
}

void TPumpResultForm::YearChanged() {
  FileList->clear();
  // Pads the year to two digits, e.g. 5 becomes "05", and lists the log directory's files named
  // PumpResults_05 plus two more characters, sorted by name.
  const QString year = QStringLiteral("%1").arg(YearEdit->value(), 2, 10, QLatin1Char('0'));
  FileList->addItems(
      QDir(LoggDir).entryList({QStringLiteral("PumpResults_") + year + QStringLiteral("??.txt")}, QDir::Files, QDir::Name));
}

void TPumpResultForm::ListClick(const QString& name) {
  // The list holds bare file names, so the log directory is put in front.
  LoadFile(LoggDir + name);
  FileList->hide();
}

void TPumpResultForm::GridClick(int row) {
  // Column 1 holds the product; a missing item gives an empty product.
  const QString product = row >= 0 && Grid->item(row, 1) ? Grid->item(row, 1)->text()
                                                         : (Grid->horizontalHeaderItem(1) ? Grid->horizontalHeaderItem(1)->text() : QString());
  Performance->ShowProduct(*Grid, product);
}

void TPumpResultForm::SendPdfClick() {
  // Disabled while the report is made, so a second click cannot start another; afterwards it is
  // enabled again only if the grid has rows.
  SendPdf->setEnabled(false);
  SendPumpReport(*Grid, windowTitle(),
                 QStringLiteral("Logged pump performance :All products = ") + AveragePanel->text(), 1);
  SendPdf->setEnabled(Grid->rowCount() > 0);
}

void TPumpResultForm::MailSetupClick() { OpenMailSetup(); }

// Closing resets the historical-file controls so the form starts again on the current week.
void TPumpResultForm::closeEvent(QCloseEvent* event) {
  AveragePanel->clear();
  FileList->hide();
  YearEdit->hide();
  HistoricalFiles->setChecked(false);
  TBasisForm::closeEvent(event);
}

// --- TPerformanceChart --------------------------------------------------------------------

TPerformanceChart::TPerformanceChart(QWidget* parent) : TBasisForm(parent) {
  // Grid and BadGrid share one place in the layout and only one is visible at a time; the bad-only
  // switch sits in the context menu.
  setObjectName(QStringLiteral("PerformanceChart"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  AveragePanel = new QLabel(this);
  layout->addWidget(AveragePanel);
  Grid = NewTable(this);
  BadGrid = NewTable(this);
  BadGrid->hide();
  layout->addWidget(Grid);
  layout->addWidget(BadGrid);
  auto* buttons = new QHBoxLayout;
  SendPdf = PlainButton(this, "SendPdf", "Send Pdf");
  MailSetup = PlainButton(this, "MailSetup", "Mail-setup");
  Chart = PlainButton(this, "Chart", "Chart");
  for (QPushButton* b : {SendPdf, MailSetup, Chart}) buttons->addWidget(b);
  layout->addLayout(buttons);
  BadOnly = new QAction(QStringLiteral("Show bad performance only"), this);
  BadOnly->setCheckable(true);
  addAction(BadOnly);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(BadOnly, &QAction::toggled, this, &TPerformanceChart::ShowBadPerformanceOnly);
  connect(SendPdf, &QPushButton::clicked, this, &TPerformanceChart::SendPdfClick);
  connect(MailSetup, &QPushButton::clicked, this, &TPerformanceChart::MailSetupClick);
  connect(Chart, &QPushButton::clicked, this, &TPerformanceChart::ChartClick);
}

TPerformanceChart::~TPerformanceChart() = default;

// Copies the source grid's rows, drops the DosCol column from the header and keeps the given
// product's rows; rows_ holds them for the bad-rows view, the report button and the chart.
void TPerformanceChart::ShowProduct(const QTableWidget& source, const QString& product) {
  move(65, 1);
  resize(width(), 600);
  product_ = product;
  QList<QStringList> all = PumpTableRows(source);
  // An empty source gives an empty header, which clears the table to no columns.
  const QStringList header = all.isEmpty() ? QStringList() : all.takeFirst().mid(0, kPumpPerformanceColumns);
  const PumpResultRows rows = PumpProductRows(all, product);
  rows_ = rows.rows;
  // The switch is reset silently so the toggled slot does not rebuild the bad-rows grid for the
  // previous product.
  const QSignalBlocker quiet(BadOnly);
  BadOnly->setChecked(false);
  // The bad-only option is offered only when the first row's product is "W.Flush".
  BadOnly->setVisible(!rows_.isEmpty() && rows_.first().value(1) == QStringLiteral("W.Flush"));
  FillPumpTable(*Grid, header, PumpResultWidths().mid(0, kPumpPerformanceColumns), rows_);
  Grid->show();
  BadGrid->hide();
  setWindowTitle(MicroTr("Pump performance for") + u' ' + product);
  AveragePanel->setText(PumpAverageText(rows.sum, rows.counted));
  SendPdf->setEnabled(!rows_.isEmpty());
  show();
}

void TPerformanceChart::ShowBadPerformanceOnly(bool on) {
  if (on) {
    QStringList header;
    // The bad-rows table takes the headers currently shown by the normal grid.
    for (int c = 0; c < Grid->columnCount(); ++c) header << Grid->horizontalHeaderItem(c)->text();
    FillPumpTable(*BadGrid, header, PumpResultWidths().mid(0, kPumpPerformanceColumns), PumpBadPerformanceRows(rows_));
  }
  // Turning the switch off only swaps the tables back; BadGrid keeps its rows until it is switched
  // on again.
  BadGrid->setVisible(on);
  Grid->setVisible(!on);
}

void TPerformanceChart::SendPdfClick() {
  SendPdf->setEnabled(false);
  // The report covers whichever table the switch currently shows.
  const QTableWidget& shown = BadOnly->isChecked() ? *BadGrid : *Grid;
  SendPumpReport(shown, windowTitle(),
                 QStringLiteral("Logged pump performance :") + product_ + QStringLiteral(" = ") + AveragePanel->text(), 0);
  // Enabled again whenever the product has rows.
  SendPdf->setEnabled(!rows_.isEmpty());
}

void TPerformanceChart::MailSetupClick() { OpenMailSetup(); }

void TPerformanceChart::ChartClick() {
  // The chart window is made on the first click, owned by this window and reused afterwards.
  if (!chart_) {
    chart_ = new TChartForm(this);
    chart_->setWindowFlag(Qt::Window);
  }
  // The chart always gets all of rows_, whichever table is shown.
  chart_->ShowChart(rows_, product_ + u' ' + AveragePanel->text());
}

// --- TChartForm ---------------------------------------------------------------------------

TChartForm::TChartForm(QWidget* parent) : TBasisForm(parent) {
  // The stretch leaves the upper part of the window free for paintEvent's bars; the caption and
  // the buttons sit at the bottom.
  setObjectName(QStringLiteral("ChartForm"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  BottomPanel = new QLabel(this);
  layout->addWidget(BottomPanel);
  auto* buttons = new QHBoxLayout;
  Next = PlainButton(this, "Next", "Next->");
  CloseButton = PlainButton(this, "CloseButton", "Close");
  buttons->addWidget(Next);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  connect(Next, &QPushButton::clicked, this, &TChartForm::NextClick);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
}

void TChartForm::ShowChart(const QList<QStringList>& rows, const QString& text) {
  setWindowTitle(MicroTr("Pump performance chart"));
  Next->setText(MicroTr("Next") + QStringLiteral("->"));
  CloseButton->setText(MicroTr("Close"));
  rows_ = rows;
  title_ = MicroTr("Pump-performance for product") + QStringLiteral(" :") + text;
  BottomPanel->setText(title_);
  // Paging starts again at page 0 for the new rows; Next is shown only when there are more than 50
  // rows.
  paging_ = PumpChartPaging{static_cast<int>(rows.size()), 0};
  Next->setVisible(paging_.NextShown());
  DrawRows(paging_.First(), paging_.Last());
  showMaximized();
}

void TChartForm::NextClick() {
  // Moves one page on and redraws the row range PumpChartPaging gives for it.
  ++paging_.page;
  DrawRows(paging_.First(), paging_.Last());
}

void TChartForm::DrawRows(int first, int last) {
  // The bars are rebuilt from the stored rows, the button states follow the new page, and update()
  // schedules the repaint.
  bars_ = PumpChartBars(rows_, first, last);
  Next->setEnabled(paging_.NextEnabled());
  CloseButton->setEnabled(paging_.CloseEnabled());
  update();
}

void TChartForm::paintEvent(QPaintEvent* event) {
  TBasisForm::paintEvent(event);
  QPainter painter(this);
  // The plot area leaves 40 px on the left, 30 above for the title, 20 on the right and 80 below
  // for the row labels and the controls.
  const QRect area = rect().adjusted(40, 30, -20, -80);
  painter.drawText(QRect(0, 5, width(), 20), Qt::AlignCenter, title_);
  if (bars_.isEmpty() || area.width() <= 0 || area.height() <= 0) return;
  // The top of the scale is the largest programmed time plus positive overrun, at least 1 so a
  // page of zeros never divides by zero; a negative overrun counts as none.
  double top = 1;
  for (const PumpChartBar& b : bars_) top = std::max(top, b.programmed + std::max(0.0, b.over));
  // Each bar pair gets an equal slot: 500 px for 50 bars gives 10 px slots and 4 px bars (half the
  // slot less 1, never under 1).
  const double slot = static_cast<double>(area.width()) / bars_.size();
  const double scale = area.height() / top;
  for (int k = 0; k < bars_.size(); ++k) {
    const PumpChartBar& b = bars_[k];
    const int x = area.left() + static_cast<int>(k * slot);
    const int w = std::max(1, static_cast<int>(slot / 2) - 1);
    // Blue bars show the programmed time and red bars beside them the time over it, both growing
    // up from the area's bottom; a zero or negative overrun draws no red bar.
    const int hp = static_cast<int>(b.programmed * scale);
    const int ho = static_cast<int>(b.over * scale);
    painter.fillRect(x, area.bottom() - hp, w, hp, QColor(Qt::blue));
    if (ho > 0) painter.fillRect(x + w, area.bottom() - ho, w, ho, QColor(Qt::red));
    // Each pair is labelled under the area with its 1-based row number.
    painter.drawText(x, area.bottom() + 14, QString::number(b.row));
  }
}
