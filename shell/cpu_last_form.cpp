/*
 * A performance log viewer: one month's MCU load log or DMIS log shown in a TMultiGrid. Mode
 * chooses the column table, the ini key prefix, the interval key and the file name, so every
 * change of Mode is followed by lagGrid and then lesFil, which relies on the column count lagGrid
 * set. lesFil reads the whole file, fills one row per line and, for MCU logs of eight rows or
 * more, writes averages into the last row and the gauges. Geometry is saved on every
 * non-spontaneous hide, column widths on request and the sample interval on Save.
 */
#include "shell/cpu_last_form.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/hourglass_cursor.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "shell/main_window.h"

// Set by the constructor and cleared by the destructor only while it still points at that window.
TcpuLastForm* cpuLastForm = nullptr;

namespace {

// A width of 0 hides the column until the user widens it.
struct LogColumn {
  const char* heading;
  int width;
};

// Columns 3 to 8 are headed by the load-log fields beneath them.
constexpr std::array<LogColumn, 12> kMcuColumns = {{{"Cnt", 45},
                                                    {"StartTime / StopTime", 185},
                                                    {"Cmds/S", 55},
                                                    {"L%", 40},
                                                    {"W%", 40},
                                                    {"LS", 40},
                                                    {"WS", 40},
                                                    {"WCnt", 40},
                                                    {"VCnt", 55},
                                                    {"ECnt", 40},
                                                    {"ErrorMCU", 65},
                                                    {"ErrorProcedure", 0}}};
// The grid has six DMIS columns, so field 7 of a DMIS line finds no column and is not shown.
constexpr std::array<LogColumn, 6> kDmisColumns = {
    {{"Cnt", 45}, {"StartTime / StopTime", 185}, {"Error%", 65}, {"NoCmdOK", 65}, {"NoCmdError", 65}, {"Try/Cmd", 65}}};

// The same width as the time column's default; the Time column menu entry switches between it and
// 0.
constexpr int kTimeColumnWidth = 185;
// The columns whose whole numbers an MCU month sums: commands per second, load, wait,
// load and wait seconds, and the error count.
constexpr std::array<int, 6> kSummedColumns = {2, 3, 4, 5, 6, 9};
// Below this many samples a month shows no averages.
constexpr int kRowsForAverages = 8;

const QString kProgramSection = QStringLiteral("Program");

// Rounds to the nearest whole number and clamps to the bar's range: 23.6 becomes 24, and 130 on a
// 0..100 bar becomes 100.
void SetBar(QProgressBar* bar, double value) {
  const int v = static_cast<int>(std::nearbyint(value));
  bar->setValue(std::clamp(v, bar->minimum(), bar->maximum()));
}

QProgressBar* NewGauge(QWidget* parent, const char* name, int maximum) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QLatin1String(name));
  bar->setRange(0, maximum);
  bar->setValue(0);
  return bar;
}

}  // namespace

TcpuLastForm::TcpuLastForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("cpuLastForm"));
  setWindowTitle(QStringLiteral("System performance"));

  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // Row 0 holds the headings and column 0 the sample number.
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(1);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* colums = PopupMenu1->addAction(QStringLiteral("Colums"));
  colums->setObjectName(QStringLiteral("Colums1"));
  QAction* copyAll = PopupMenu1->addAction(QStringLiteral("Copy all"));
  copyAll->setObjectName(QStringLiteral("Copyall1"));
  QAction* timeColumn = PopupMenu1->addAction(QStringLiteral("Time column"));
  timeColumn->setObjectName(QStringLiteral("imecolumn1"));
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });
  connect(colums, &QAction::triggered, this, &TcpuLastForm::Colums1Click);
  connect(copyAll, &QAction::triggered, this, &TcpuLastForm::Copyall1Click);
  connect(timeColumn, &QAction::triggered, this, &TcpuLastForm::imecolumn1Click);
  // Modifiers are dropped; only the position reaches GridMouseMove.
  Grid->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) { GridMouseMove(x, y); };

  Loggtimer = new QSpinBox(this);
  Loggtimer->setObjectName(QStringLiteral("Loggtimer"));
  // Seconds between samples, 60..3600, stepping by 100.
  Loggtimer->setRange(60, 3600);
  Loggtimer->setSingleStep(100);
  Loggtimer->setToolTip(QStringLiteral("CPU load Sample timer in sec."));
  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Openfiles = new QPushButton(QStringLiteral("Historical"), this);
  Openfiles->setObjectName(QStringLiteral("Openfiles"));
  Button1 = new QPushButton(QStringLiteral("Close"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(QStringLiteral("MCU-Log"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  // The property tells the two log buttons apart; Button2Click reads it back to set Mode.
  Button2->setProperty(kHelpContextProperty, 1);
  Button3 = new QPushButton(QStringLiteral("DMIS-Log"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setProperty(kHelpContextProperty, 2);
  for (QPushButton* b : {Lagre, Openfiles, Button1, Button2, Button3}) b->setAutoDefault(false);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  // Maximum 20: an average of 20 commands per second or more fills the bar.
  ProgressBar = NewGauge(Panel2, "ProgressBar", 20);
  Gauge1 = NewGauge(Panel2, "Gauge1", 100);
  Gauge2 = NewGauge(Panel2, "Gauge2", 100);
  auto* gauges = new QHBoxLayout(Panel2);
  gauges->setContentsMargins(0, 0, 0, 0);
  gauges->addWidget(ProgressBar);
  gauges->addWidget(new QLabel(QStringLiteral("Com load %"), Panel2));
  gauges->addWidget(Gauge1);
  gauges->addWidget(new QLabel(QStringLiteral("Com wait %"), Panel2));
  gauges->addWidget(Gauge2);

  Panel9 = new QLabel(this);
  Panel9->setObjectName(QStringLiteral("Panel9"));
  Panel9->setFrameShape(QFrame::Panel);
  Panel9->setFrameShadow(QFrame::Sunken);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  buttons->addWidget(Openfiles);
  buttons->addWidget(Loggtimer);
  buttons->addWidget(Lagre);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addWidget(Panel2);
  layout->addWidget(Panel9);
  layout->addLayout(buttons);

  // Both log buttons share one handler, which decides the mode from the button passed in.
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button2Click(Button3); });
  connect(Openfiles, &QPushButton::clicked, this, &TcpuLastForm::OpenfilesClick);
  connect(Loggtimer, &QSpinBox::valueChanged, this, &TcpuLastForm::LoggtimerChange);
  connect(Lagre, &QPushButton::clicked, this, &TcpuLastForm::LagreClick);
  connect(Button1, &QPushButton::clicked, this, &TcpuLastForm::Button1Click);
  // The global points here before FormCreate runs.
  cpuLastForm = this;
  FormCreate();
}

TcpuLastForm::~TcpuLastForm() {
  if (cpuLastForm == this) cpuLastForm = nullptr;
}

void TcpuLastForm::FormCreate() {
  const QString section = objectName();
  const QRect now = geometry();
  // Position falls back to the current one and size to 760 x 420; SaveGeometry writes the same
  // four keys.
  setGeometry(ReadIniInt(kLayoutIniFile, section, QStringLiteral("Left"), now.left()),
              ReadIniInt(kLayoutIniFile, section, QStringLiteral("Top"), now.top()),
              ReadIniInt(kLayoutIniFile, section, QStringLiteral("Width"), 760),
              ReadIniInt(kLayoutIniFile, section, QStringLiteral("Height"), 420));
  // Without a DMIS port both log buttons are hidden, and only the MCU mode that FormShow picks is
  // reachable.
  const bool dmis = DmisComPort > 0;
  Button3->setVisible(dmis);
  Button2->setVisible(dmis);
  // Save stays off until the interval is edited.
  Lagre->setEnabled(false);
}

void TcpuLastForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TcpuLastForm::hideEvent(QHideEvent* event) {
  // The program ends without destroying its windows: the layout is kept whenever the
  // window closes.
  if (!event->spontaneous()) SaveGeometry();
  TBasisForm::hideEvent(event);
}

// Left, top, width and height of the whole window, under the window's object name.
void TcpuLastForm::SaveGeometry() {
  const QRect g = geometry();
  WriteIniKeys(kLayoutIniFile, objectName(),
               {{QStringLiteral("Height"), QString::number(g.height())},
                {QStringLiteral("Width"), QString::number(g.width())},
                {QStringLiteral("Top"), QString::number(g.top())},
                {QStringLiteral("Left"), QString::number(g.left())}});
}

void TcpuLastForm::FormShow() {
  // Every showing starts again in MCU mode with the current month's file.
  Mode = true;
  lagGrid();
  lesFil(QString());
}

// The prefix differs between the two modes, so each mode keeps its own column widths.
QString TcpuLastForm::ColumnKeyPrefix() const { return QStringLiteral("Col") + BoolToText(Mode); }

void TcpuLastForm::lagGrid() {
  // Rebuilds headings and widths for the current Mode and loads that mode's stored interval, 1800
  // seconds when none is stored.
  const LogColumn* columns = Mode ? kMcuColumns.data() : kDmisColumns.data();
  const int count = Mode ? static_cast<int>(kMcuColumns.size()) : static_cast<int>(kDmisColumns.size());
  Grid->SetColCount(count);
  const QString prefix = ColumnKeyPrefix();
  for (int c = 0; c < count; ++c) {
    Grid->SetCells(c, 0, TranslateText(QString::fromLatin1(columns[c].heading)));
    // A stored width for the column wins over the table's default.
    Grid->SetColWidths(c, ReadIniInt(kLayoutIniFile, objectName(), prefix + QString::number(c), columns[c].width));
  }
  {
    // Taking the stored interval is no edit: Save stays off.
    const QSignalBlocker quiet(Loggtimer);
    Loggtimer->setValue(ReadVarFilInt(kProgramSection, Mode ? QStringLiteral("CPUTimer") : QStringLiteral("DMISTimer"),
                                      1800));
  }
  // In MCU mode the stored interval is handed to the main control each time the grid is built.
  if (Mode && ZovMCUControl) ZovMCUControl->CpuTimer = Loggtimer->value();
  Lagre->setEnabled(false);
  // The time column starts hidden whatever width is stored; hovering shows the time in Panel9 and
  // the Time column menu entry reveals it.
  Grid->SetColWidths(1, 0);
}

// Year and month of the current moment, so a new month reads a new file.
QString TcpuLastForm::MonthFile() const {
  return ErrorDir + (Mode ? QStringLiteral("MCULoad") : QStringLiteral("DmisLog")) +
         zov::Now().toString(QStringLiteral("yyyyMM")) + QStringLiteral(".Txt");
}

// Clears the grid, picks the file, reads it all, fills one row per line and finishes with the
// average row.
void TcpuLastForm::lesFil(const QString& fileName) {
  // 1
  Grid->SetRowCount(2);
  for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, 1, QString());
  // 2
  QString file;
  if (Mode) {
    Panel2->show();
    // Only MCU mode takes a chosen file; DMIS always reads the current month.
    file = fileName.isEmpty() ? MonthFile() : fileName;
    Loggtimer->setToolTip(TranslateText(QStringLiteral("Sample timer in sec. for logging of MCU health status")));
  } else {
    Panel2->hide();
    file = MonthFile();
    Loggtimer->setToolTip(TranslateText(QStringLiteral("Sample timer in sec. for logging of DMIS health status")));
  }
  // 3
  setWindowTitle(file);
  const QString resolved = zov::ResolvePath(file);
  // A missing file gives an error box and leaves the cleared grid, with the path already in the
  // title.
  if (!QFileInfo::exists(resolved)) {
    ShowErrorBox(TranslateText(QStringLiteral("Information")),
                 TranslateText(QStringLiteral("Logfile not found")) + QStringLiteral("\r\r") + file);
    return;
  }
  // 4
  QStringList lines;
  {
    const HourglassCursor hourglass;
    QFile in(resolved);
    // A failed open or read throws std::runtime_error, which this method does not catch.
    if (!in.open(QIODevice::ReadOnly))
      throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(file, in.errorString()).toStdString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
      throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(file, in.errorString()).toStdString());
    lines = zov::DecodeText(bytes).split(QLatin1Char('\n'));
  }
  // A file ending in a newline would otherwise give one extra empty row.
  if (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  const int columns = Grid->ColCount();
  std::array<double, 12> sums{};
  int row = 0;
  for (int i = 1; i < lines.size(); ++i) {  // the header line is skipped
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringList fields = line.split(QLatin1Char(';'));
    // Fields are numbered from 1; one the line lacks reads as empty.
    auto field = [&fields](int n) { return n - 1 < fields.size() ? fields[n - 1] : QString(); };
    ++row;
    // The row count stays one above the data, so a blank last row always follows.
    Grid->SetRowCount(row + 2);
    Grid->SetCells(0, row, QString::number(row));
    Grid->SetCells(1, row, field(1) + QStringLiteral(" / ") + field(2));
    // Fields 3 and on into columns 2 and on, as far as the grid has columns.
    const int lastField = Mode ? 12 : 7;
    for (int f = 3; f <= lastField; ++f)
      if (f - 1 < columns) Grid->SetCells(f - 1, row, field(f));
    if (Mode)
      for (int c : kSummedColumns) {
        bool ok = false;
        // A cell that is not a whole number, such as "12.5" or empty, is left out of the sum but
        // its row still counts in the divisor.
        const int value = Grid->Cells(c, row).toInt(&ok);
        if (ok) sums[c] += value;
      }
  }
  for (int c = 0; c < columns; ++c) Grid->SetCells(c, row + 1, QString());
  // The cursor moves to the blank last row, keeping its column but never in the fixed first
  // column.
  Grid->SetCurrentCell(std::max(Grid->Col(), Grid->FixedCols()), row + 1);
  // 5
  if (!Mode || row < kRowsForAverages) return;
  const int last = row + 1;
  // Averages divide by every data row: commands summing 1200 over 10 rows give 120.0, and the bar
  // clamps to its maximum of 20.
  const double n = row;
  const QString commands = FormatFixed(sums[2] / n, 0, 1);
  Grid->SetCells(2, last, commands);
  SetBar(ProgressBar, sums[2] / n);
  ProgressBar->setToolTip(TranslateText(QStringLiteral("System performance")) + QStringLiteral(": ") + commands +
                          QLatin1Char(' ') + TranslateText(QStringLiteral("Commands/Sec")) + QLatin1Char('.'));
  Grid->SetCells(3, last, FormatFixed(sums[3] / n, 0, 1));
  SetBar(Gauge1, sums[3] / n);
  Grid->SetCells(4, last, FormatFixed(sums[4] / n, 0, 1));
  SetBar(Gauge2, sums[4] / n);
  Grid->SetCells(5, last, FormatFixed(sums[5] / n, 0, 1));
  Grid->SetCells(6, last, FormatFixed(sums[6] / n, 0, 2));
  // The error count is shown as a total, not an average.
  Grid->SetCells(9, last, QString::number(static_cast<qint64>(sums[9])));
  Grid->SetCells(1, last, TranslateText(QStringLiteral("Average values")));
}

void TcpuLastForm::Button2Click(QObject* sender) {
  // Button2's property value 1 gives MCU mode; Button3's value 2 gives DMIS mode.
  Mode = NumberProperty(sender, kHelpContextProperty) == 1;
  lagGrid();
  lesFil(QString());
}

void TcpuLastForm::OpenfilesClick() {
  const QString chosen = ChooseOpenFile(this, TranslateText(QStringLiteral("Historical")), ErrorDir,
                                        QStringLiteral("MCULoad (MCULoad*.txt)"));
  // A cancelled dialog leaves the grid as it was.
  if (!chosen.isEmpty()) lesFil(chosen);
}

// Any change of the interval that lagGrid does not block turns Save on.
void TcpuLastForm::LoggtimerChange() { Lagre->setEnabled(true); }

void TcpuLastForm::LagreClick() {
  Lagre->setEnabled(false);
  if (Mode) {
    // In MCU mode the stored value also reaches the running main control at once.
    WriteVarFil(kProgramSection, QStringLiteral("CPUTimer"), Loggtimer->text());
    if (ZovMCUControl) ZovMCUControl->CpuTimer = Loggtimer->value();
  } else {
    // The main window takes it at its next start.
    WriteVarFil(kProgramSection, QStringLiteral("DMISTimer"), Loggtimer->text());
  }
}

void TcpuLastForm::Colums1Click() {
  // Nothing happens without the column form or when its edit returns false; widths are stored
  // under the current mode's prefix only after the user agrees.
  if (!ColWidthForm || !ColWidthForm->EditColumnWidths(Grid, 0)) return;
  if (AskSaveColumnWidths()) SaveGridColumnWidths(kLayoutIniFile, objectName(), ColumnKeyPrefix(), *Grid);
}

void TcpuLastForm::Copyall1Click() { Grid->CopyAllToClipboard(); }

void TcpuLastForm::imecolumn1Click() {
  // Any width other than exactly 185 counts as hidden, so a click sets it to 185.
  Grid->SetColWidths(1, Grid->ColWidths(1) == kTimeColumnWidth ? 0 : kTimeColumnWidth);
}

// Help text for the hovered column; in DMIS mode column 1 simply echoes the row's time.
QString TcpuLastForm::ColumnHelp(int col, const QString& rowTime) const {
  if (Mode) {
    switch (col) {
      case 0: return TranslateText(QStringLiteral("Sample number"));
      case 1: return TranslateText(QStringLiteral("Start/Stop time of acutal sampling"));
      case 2: return TranslateText(QStringLiteral("Cmds/S: Number of commands sent to the MCUs per sec"));
      case 3:
        return TranslateText(
            QStringLiteral("Load%: Percentage  load in % (If this value is 50% then the actual load is 50%)"));
      case 4:
        return TranslateText(QStringLiteral("Wait%: Waiting time getting acsess to com")) + QStringLiteral(": ") +
               QString::number(McuComPort) + QLatin1Char(' ') + TranslateText(QStringLiteral("in % of testperiod"));
      case 5: return QStringLiteral("LoadS: Belastning i sekund (ref. Load%)");
      case 6: return QStringLiteral("WaitS: Ventetid i sekund (ref. Wait%)");
      case 7: return QStringLiteral("WaitCnt: Antall kommandoer som måtte vente på ledig serielinje");
      case 8: return QStringLiteral("VacantCnt: Antall kommandoer som ikke måtte vente på ledig linje");
      case 9: return QStringLiteral("Number of counted errors");
      case 10: return QStringLiteral("MCU Ch");
      case 11: return QStringLiteral("Error Procedure");
      default: return QString();
    }
  }
  switch (col) {
    case 0: return TranslateText(QStringLiteral("Sample number"));
    case 1: return rowTime;
    case 2: return QStringLiteral("Antall kommandoer som har feilet (etter 5 forsøk).");
    case 3: return QStringLiteral("Antall kommandoer som har feilet (etter 5 forsøk). som ble sendt vaskemaskinen.");
    case 4: return QStringLiteral("Antall kommandoer som feilet (ikke motatt av vaskemaskinen).");
    case 5:
      return QStringLiteral(
          "Gjennomsnittlig antall forsøk pr. kommando (tall mellom 1 og 5) 1.00 betyr helt frisk link, 5.00 betyr helt "
          "død link (ingen respons).");
    default: return QString();
  }
}

void TcpuLastForm::GridMouseMove(int x, int y) {
  int col = -1, row = -1;
  Grid->MouseToCell(QPoint(x, y), col, row);
  // The heading row and points outside the columns show nothing.
  if (row < Grid->FixedRows() || col < 0) return;
  const QString time = Grid->Cells(1, row);
  // The row's time comes first, so the time is visible even while its column is hidden.
  Panel9->setText(time + QLatin1Char(' ') + ColumnHelp(col, time));
}

// Closing hides the window, and hideEvent stores the geometry.
void TcpuLastForm::Button1Click() { close(); }
