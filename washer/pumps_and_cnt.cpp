/*
 * Shows the pump runs of one washer or tunnel as they happen. ShowPumpRun is called by the dosing
 * code and puts each new run at the top of the grid. A one-second timer then either reads that
 * run's counter status from the MCU card, for counted runs, or counts seconds up to the calculated
 * value, for timed runs. From the top row the timer also draws a bar of run time against the
 * calculated and maximum times and, when pie boxes are on, fills the newest gauge with the
 * percent. Machines are numbered washers first, then tunnels. Layout, machine, group and the pie
 * setting are saved on close and read back on creation and show.
 */
#include "washer/pumps_and_cnt.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mcu12_commands.h"

// Set by the constructor. The destructor clears it only if it still points at that form, so the
// dosing code finds either the open form or none.
TPumpsAndCnt* PumpsAndCnt = nullptr;

namespace {

const QString kPumpsTag = QStringLiteral("Pumper");
const QString kPumpsSettings = QStringLiteral("Program");
const QString kPumpsFormName = QStringLiteral("PumpsAndCnt");
// Used for any column whose width the layout file lacks.
constexpr int kPumpsDefaultColWidth = 50;
// PollCard adds one second to a timed run per tick, so this interval is what makes that count
// seconds.
constexpr int kPumpsPollMs = 1000;
// Upper bound of the Group spin box, so a stored group above 20 is shown as 20.
constexpr int kPumpsMostGroups = 20;

// Grid columns.
enum PumpsColumn { kProductCol = 0, kPulsesCol = 3, kRunTimeCol = 4, kCalcTimeCol = 5, kMaxTimeCol = 6, kHzCol = 7, kPercentCol = 8 };

// Heading c is translated with id 21 + c. The order of the entries must match PumpsColumn, for
// example "Pulses" at index 3 as kPulsesCol.
const char* const kPumpsHeadings[TPumpsAndCnt::kColumns] = {
    "Product", "Cnt", "Cal.Pulses", "Pulses", "Run.Tim", "Calc.Tim", "MaxCalc.Tim", "Hz/Sec", "Percent", "Ch", "I/O"};

// Explanations of columns 1..10.
const char* const kPumpsExplanations[TPumpsAndCnt::kColumns] = {
    nullptr,
    "The counter number.",
    "The number of pulses calculated by the software.",
    "The actual pulses under running condition.",
    "The timer in second under running condition. (Timebased dosing is shown approximately (Timer is controled by "
    "the MCU))",
    "The software calculated timer. Products are shown in 1/10 sec. Water and Air are shown in sec.",
    "The calculated time-out. Products are in 1/10 sec. Water and Air are in sec.",
    "The average pulses/second during the running period.",
    "Percent dosing time compare with calculated dosing time.",
    "The MCU (Ch) where the output is activated.",
    "The output relay number.",
};

const QColor kPumpsLime(0, 255, 0);
const QColor kPumpsRed(255, 0, 0);

// Layout keys carry the form name, for example "PumpsAndCntColwidth3" for column 3.
QString PumpsLayoutKey(const QString& suffix) { return kPumpsFormName + suffix; }

// A cell's number; nothing for "-" or any other text.
bool PumpsCellNumber(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 40); }

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The disc is centred, and its diameter is 2 pixels less than the shorter side. A 90×60 widget
  // gives side 58 at (16,1).
  const int side = std::min(width(), height()) - 2;
  const QRect circle((width() - side) / 2, (height() - side) / 2, side, side);
  painter.setPen(Qt::black);
  painter.setBrush(BackColor);
  painter.drawEllipse(circle);
  // With no maximum or no progress only the background disc is drawn. This also keeps the division
  // below from dividing by zero.
  if (MaxValue <= 0 || Progress <= 0) return;
  // Progress above MaxValue fills the whole disc.
  const double share = std::min(1.0, static_cast<double>(Progress) / MaxValue);
  // The pie starts at twelve o'clock and its negative span runs clockwise. A share of 0.25 spans
  // -1440 sixteenths, which is a quarter turn to three o'clock.
  painter.setBrush(ForeColor);
  // Qt counts sixteenths of a degree counter-clockwise from three o'clock.
  painter.drawPie(circle, 90 * 16, -static_cast<int>(std::nearbyint(share * 360 * 16)));
}

TPumpeGauge::TPumpeGauge(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setFixedWidth(90);
  CaptionLabel = new QLabel(this);
  CaptionLabel->setObjectName(QStringLiteral("Caption"));
  CaptionLabel->setAlignment(Qt::AlignCenter);
  Gauge = new TGauge(this);
  Gauge->setObjectName(QStringLiteral("Gauge"));
  // SetValue maps its percent onto 0..100 before it reaches the gauge, so MaxValue 100 gives a
  // full circle at 100 % and again at 200 %.
  Gauge->MaxValue = 100;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(CaptionLabel);
  layout->addWidget(Gauge, 1);
  SetValue(0);
}

void TPumpeGauge::SetValue(double percent) {
  // Up to 100 a lime slice on white shows the share. Above 100 the disc turns lime and a red slice
  // shows the excess: 130 gives a red 30 % slice, and 250 is drawn as 200, a full red disc.
  const double v = std::clamp(percent, 0.0, 200.0);
  if (v <= 100) {
    Gauge->ForeColor = kPumpsLime;
    Gauge->BackColor = Qt::white;
    Gauge->Progress = static_cast<int>(std::nearbyint(v));
  } else {
    Gauge->ForeColor = kPumpsRed;
    Gauge->BackColor = kPumpsLime;
    Gauge->Progress = static_cast<int>(std::nearbyint(v - 100));
  }
  // Colours and progress are plain fields, so a repaint has to be requested here.
  Gauge->update();
}

void TPumpeGauge::SetCaption(const QString& text) { CaptionLabel->setText(text); }

QString TPumpeGauge::Caption() const { return CaptionLabel->text(); }

TPumpBar::TPumpBar(QWidget* parent) : QWidget(parent) { setMinimumHeight(16); }

void TPumpBar::SetTimes(double runTime, double calculatedTime, double maxTime) {
  run_ = runTime;
  calculated_ = calculatedTime;
  max_ = maxTime;
  update();
}

// PollCard passes -1 for a run time it cannot read and 0 for unreadable limits. Either case fails
// this test and leaves the bar blank, which also keeps max_ nonzero in the division in paintEvent.
bool TPumpBar::Drawable() const { return max_ > 0 && run_ >= 0 && calculated_ > 0 && calculated_ <= max_; }

void TPumpBar::paintEvent(QPaintEvent*) {
  if (!Drawable()) return;
  QPainter painter(this);
  const int w = width();
  const int h = height();
  // Maps a time to an x position, capped at the maximum. With max 200 and width 400, a time of 50
  // maps to 100.
  auto at = [&](double v) { return static_cast<int>(std::nearbyint(std::min(v, max_) / max_ * w)); };
  painter.fillRect(0, 0, w, h, Qt::white);
  // Green runs up to the run time or the calculated time, whichever is less. Red covers only the
  // part of a run that went past the calculated time.
  const int green = at(std::min(run_, calculated_));
  painter.fillRect(0, 0, green, h, kPumpsLime);
  if (run_ > calculated_) painter.fillRect(at(calculated_), 0, at(run_) - at(calculated_), h, kPumpsRed);
  painter.setPen(Qt::black);
  // When calculated equals max, its mark would fall at x = w, one pixel outside the widget, so it
  // is pulled back to w - 1.
  const int line = std::min(at(calculated_), w - 1);
  painter.drawLine(line, 0, line, h - 1);
}

TPumpsAndCnt::TPumpsAndCnt(QWidget* parent) : TBasisForm(parent) {
  setObjectName(kPumpsFormName);
  setWindowFlag(Qt::Window);
  Grid = new TStringGridDraw(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(kColumns);
  Grid->SetRowCount(1);
  Grid->SetFixedCols(0);
  // Tracking on both the viewport and the grid lets GridMouseMove follow the pointer without a
  // pressed button.
  Grid->viewport()->setMouseTracking(true);
  Grid->setMouseTracking(true);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* explanations = new QWidget(this);
  auto* explanationLayout = new QVBoxLayout(explanations);
  explanationLayout->setContentsMargins(0, 0, 0, 0);
  // Labels exist only for columns 1..10. Explanations[0] is never set, so every loop over the
  // labels starts at 1.
  for (int c = 1; c < kColumns; ++c) {
    auto* label = new QLabel(QLatin1String(kPumpsExplanations[c]), explanations);
    label->setObjectName(QStringLiteral("Explanation") + QString::number(c));
    label->setWordWrap(true);
    label->hide();
    explanationLayout->addWidget(label);
    Explanations[c] = label;
  }

  GaugePanel = new QWidget(this);
  GaugePanel->setObjectName(QStringLiteral("GaugePanel"));
  bar_ = new TPumpBar(GaugePanel);
  bar_->setObjectName(QStringLiteral("PaintBox1"));
  StatusPanel = new QLabel(GaugePanel);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  auto* barLayout = new QVBoxLayout(GaugePanel);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->addWidget(bar_);
  barLayout->addWidget(StatusPanel);
  // Shown by PollCard only while the top run is counted.
  GaugePanel->hide();

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setWidgetResizable(true);
  ScrollBox->setFixedHeight(130);
  GaugeBox = new QWidget;
  GaugeBox->setObjectName(QStringLiteral("GaugeBox"));
  auto* gaugeLayout = new QHBoxLayout(GaugeBox);
  gaugeLayout->setContentsMargins(0, 0, 0, 0);
  // The stretch stays at the end of the row, because AddGauge inserts each gauge at index 0,
  // before it.
  gaugeLayout->addStretch();
  ScrollBox->setWidget(GaugeBox);
  ScrollBox->hide();

  GroupLabel = new QLabel(QStringLiteral("Group:"), this);
  GroupLabel->setObjectName(QStringLiteral("GroupLabel"));
  Group = new QSpinBox(this);
  Group->setObjectName(QStringLiteral("Group"));
  Group->setRange(1, kPumpsMostGroups);
  Forrige = PlainButton(this, "Forrige", "Previous");
  Neste = PlainButton(this, "Neste", "Next");
  Tunnel = PlainButton(this, "Tunnel", "Tunnel");
  Avslutt = PlainButton(this, "Avslutt", "Close");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Forrige);
  buttons->addWidget(Neste);
  buttons->addWidget(Tunnel);
  buttons->addWidget(GroupLabel);
  buttons->addWidget(Group);
  buttons->addStretch();
  buttons->addWidget(Avslutt);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addWidget(explanations);
  layout->addWidget(GaugePanel);
  layout->addWidget(ScrollBox);
  layout->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  Reset1 = PopupMenu1->addAction(QStringLiteral("Reset grid"));
  Reset1->setObjectName(QStringLiteral("Reset1"));
  Kopieralt1 = PopupMenu1->addAction(QStringLiteral("Copy All"));
  Kopieralt1->setObjectName(QStringLiteral("Kopieralt1"));
  HidePieboxes1 = PopupMenu1->addAction(QStringLiteral("Pie boxes"));
  HidePieboxes1->setObjectName(QStringLiteral("HidePieboxes1"));
  HidePieboxes1->setCheckable(true);

  LesPumpeStatusTimer = new QTimer(this);
  LesPumpeStatusTimer->setObjectName(QStringLiteral("LesPumpeStatusTimer"));
  LesPumpeStatusTimer->setInterval(kPumpsPollMs);

  connect(LesPumpeStatusTimer, &QTimer::timeout, this, &TPumpsAndCnt::LesPumpeStatusTimerTimer);
  connect(Forrige, &QPushButton::clicked, this, &TPumpsAndCnt::ForrigeClick);
  connect(Neste, &QPushButton::clicked, this, &TPumpsAndCnt::NesteClick);
  connect(Tunnel, &QPushButton::clicked, this, &TPumpsAndCnt::TunnelClick);
  // AvsluttClick runs first, and close() then goes through closeEvent and FormClose.
  connect(Avslutt, &QPushButton::clicked, this, [this] {
    AvsluttClick();
    close();
  });
  connect(Reset1, &QAction::triggered, this, &TPumpsAndCnt::Reset1Click);
  connect(Kopieralt1, &QAction::triggered, this, &TPumpsAndCnt::Kopieralt1Click);
  // Toggled by the click itself; the handler takes the new state from the item.
  connect(HidePieboxes1, &QAction::triggered, this, &TPumpsAndCnt::HidePieboxes1Click);
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu entries are adjusted before every popup.
    PopupMenu1Popup();
    PopupMenu1->popup(Grid->viewport()->mapToGlobal(at));
  });
  // The grid's own move hook drives the explanations, and the key modifiers are ignored.
  Grid->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) { GridMouseMove(x, y); };
  FormCreate();
  PumpsAndCnt = this;
}

TPumpsAndCnt::~TPumpsAndCnt() {
  FormDestroy();
  // Clears the pointer only if no later form has taken it.
  if (PumpsAndCnt == this) PumpsAndCnt = nullptr;
}

// Machines 1..NumberOfWashers are washers and the tunnels follow, so machine NumberOfWashers + 1
// is tunnel 1.
int TPumpsAndCnt::MachineCount() const { return NumberOfWashers + NumberOfTunnels; }

void TPumpsAndCnt::FormCreate() {
  const QString layout = QLatin1String(kLayoutIniFile);
  // Missing keys fall back to 720×420 and the current position.
  resize(ReadIniInt(layout, kPumpsSettings, PumpsLayoutKey(QStringLiteral("Width")), 720),
         ReadIniInt(layout, kPumpsSettings, PumpsLayoutKey(QStringLiteral("Height")), 420));
  move(ReadIniInt(layout, kPumpsSettings, PumpsLayoutKey(QStringLiteral("Left")), x()),
       ReadIniInt(layout, kPumpsSettings, PumpsLayoutKey(QStringLiteral("Top")), y()));
  // Not checked here; FormShow limits it to the machines there are.
  machine_ = ReadVarFilInt(kPumpsSettings, QStringLiteral("PumpCntMachineNu"), 1);
  Group->setValue(ReadVarFilInt(kPumpsSettings, QStringLiteral("PumpCntMachineGroup"), 1));
  Tunnel->setVisible(NumberOfTunnels > 0);
}

void TPumpsAndCnt::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TPumpsAndCnt::closeEvent(QCloseEvent* event) {
  FormClose();
  TBasisForm::closeEvent(event);
}

void TPumpsAndCnt::EmptyGrid() {
  Grid->SetRowCount(1);
  lastRun_ = -1;
}

void TPumpsAndCnt::FormShow() {
  // A machine the plant no longer has (a stored number, or washers taken away) is shown as
  // the nearest one there is.
  machine_ = std::clamp(machine_, 1, std::max(1, MachineCount()));
  // A provisional title; VisMaskinNavn below replaces it with the machine's name.
  setWindowTitle(QString::number(machine_));
  active_ = true;
  EmptyGrid();
  for (int c = 0; c < kColumns; ++c)
    Grid->SetCells(c, 0, TranslateFormText(this, 21 + c, QLatin1String(kPumpsHeadings[c])));
  const QString layout = QLatin1String(kLayoutIniFile);
  for (int c = 1; c < kColumns; ++c)
    Grid->SetColWidths(c, ReadIniInt(layout, kPumpsSettings, PumpsLayoutKey(QStringLiteral("Colwidth") + QString::number(c)),
                                     kPumpsDefaultColWidth));
  const unsigned options = Grid->Options();
  // Only admin access may resize columns. Just the goColSizing bit is set or cleared; the grid's
  // other options are kept.
  Grid->SetOptions(AdminAccess ? options | goColSizing : options & ~goColSizing);
  const bool pies = ReadVarFilBool(kPumpsSettings, QStringLiteral("PumpPieChart"), false);
  HidePieboxes1->setChecked(pies);
  ShowGaugeBox(pies);
  VisMaskinNavn();
  // Every show deletes all gauges, including the one triggered by paging to another machine, so no
  // gauge of an earlier machine stays.
  FreeGauges();
  GaugePanel->hide();
  const int last = MachineCount();
  // With 3 washers and 2 tunnels, Neste is off on machine 5 and Forrige is off on machine 1.
  Neste->setEnabled(machine_ < last);
  Forrige->setEnabled(machine_ > 1);
  Tunnel->setEnabled(NumberOfTunnels > 0 && machine_ < last);
  for (int c = 1; c < kColumns; ++c) {
    Explanations[c]->setText(TranslateText(QLatin1String(kPumpsExplanations[c])));
    Explanations[c]->hide();
  }
  // The timer starts at every show, even before a run arrives. ShowPumpRun stops it for a run
  // number of 0.
  LesPumpeStatusTimer->start();
}

void TPumpsAndCnt::VisMaskinNavn() {
  const int washers = NumberOfWashers;
  // Numbers above the washer count are tunnels. With 3 washers, machine 5 reads section "Tunnel2".
  const bool tunnel = machine_ > washers;
  const QString section = tunnel ? QStringLiteral("Tunnel") + QString::number(machine_ - washers)
                                 : QStringLiteral("Extractor") + QString::number(machine_);
  // Without a Name key the title shows the number twice, as in "5 (5)".
  const QString name = ReadVarFil(section, QStringLiteral("Name"), QString::number(machine_));
  setWindowTitle(name + QStringLiteral(" (") + QString::number(machine_) + QLatin1Char(')'));
  // Washer runs arrive with group 0 and pass the group filter in ShowPumpRun whatever it says. The
  // spin box therefore matters, and is editable, only for tunnels.
  Group->setEnabled(tunnel);
}

void TPumpsAndCnt::FormClose() {
  // Makes ShowPumpRun ignore runs while the form is closed.
  active_ = false;
  LesPumpeStatusTimer->stop();
  std::vector<std::pair<QString, QString>> layout = {
      {PumpsLayoutKey(QStringLiteral("Height")), QString::number(height())},
      {PumpsLayoutKey(QStringLiteral("Width")), QString::number(width())},
      {PumpsLayoutKey(QStringLiteral("Top")), QString::number(y())},
      {PumpsLayoutKey(QStringLiteral("Left")), QString::number(x())}};
  for (int c = 1; c < kColumns; ++c)
    layout.emplace_back(PumpsLayoutKey(QStringLiteral("Colwidth") + QString::number(c)),
                        QString::number(Grid->ColWidths(c)));
  WriteIniKeys(QLatin1String(kLayoutIniFile), kPumpsSettings, layout);
  // Machine and group are written to VarFil, while the window layout goes to the layout file.
  WriteVarFilKeys(kPumpsSettings, {{QStringLiteral("PumpCntMachineNu"), QString::number(machine_)},
                                   {QStringLiteral("PumpCntMachineGroup"), QString::number(Group->value())}});
}

void TPumpsAndCnt::ForrigeClick() {
  // The button is disabled at the ends, but the bound is checked again here.
  if (machine_ <= 1) return;
  --machine_;
  FormShow();
}

void TPumpsAndCnt::NesteClick() {
  if (machine_ >= MachineCount()) return;
  ++machine_;
  FormShow();
}

void TPumpsAndCnt::TunnelClick() {
  if (NumberOfTunnels <= 0) return;
  // Jumps to tunnel 1.
  machine_ = NumberOfWashers + 1;
  FormShow();
  // Disabled after FormShow, which would otherwise enable it again whenever tunnel 1 is not the
  // last machine.
  Tunnel->setEnabled(false);
}

void TPumpsAndCnt::ShowPumpRun(int machine, std::uint8_t mcu, std::uint8_t counter, int runNumber, int group,
                               int calculatedValue, const QString& line, int countedFlag, std::uint8_t pieFlag) {
  // Drops runs of another machine, runs of another tunnel group, and any run while the form is
  // closed. Group 0 passes any group.
  if (!active_ || machine != machine_ || (group != 0 && group != Group->value())) return;
  mcu_ = mcu;
  counter_ = counter;
  counted_ = countedFlag;
  pie_ = pieFlag;
  calculated_ = calculatedValue;
  // A positive run number keeps polling going. A run number of 0 stops it, and the grid shrinks to
  // the heading and one row.
  if (runNumber > 0)
    LesPumpeStatusTimer->start();
  else
    LesPumpeStatusTimer->stop();
  if (runNumber == 0) {
    Grid->SetRowCount(2);
  } else if (runNumber != lastRun_) {
    Grid->SetRowCount(Grid->RowCount() + 1);
    // Copies from the bottom up, so each row is moved before it is overwritten.
    for (int r = Grid->RowCount() - 1; r > 1; --r)
      for (int c = 0; c < kColumns; ++c) Grid->SetCells(c, r, Grid->Cells(c, r - 1));
    for (int c = 0; c < kColumns; ++c) Grid->SetCells(c, 1, QString());
    // Each new run with a pie flag gets its own gauge.
    if (pie_ > 0) AddGauge();
  }
  // Row 1 must exist before the fields are written into it.
  if (Grid->RowCount() < 2) Grid->SetRowCount(2);
  Grid->SetFixedRows(1);
  lastRun_ = runNumber;
  // A line of more fields than columns fills the columns; the rest has no place.
  const QStringList fields = line.split(QLatin1Char(';'));
  for (int c = 0; c < std::min<int>(kColumns, static_cast<int>(fields.size())); ++c) Grid->SetCells(c, 1, fields[c]);
  // Restarts the second count of a timed run for the new line.
  timedSeconds_ = 0;
}

void TPumpsAndCnt::AddGauge() {
  // At kMostGauges all gauges are dropped and numbering starts again, not just the oldest gauge.
  if (GaugeCount() >= kMostGauges) FreeGauges();
  auto* gauge = new TPumpeGauge(GaugeBox);
  gauge->setObjectName(QStringLiteral("Gauge") + QString::number(++gaugeNumber_));
  // Newest on the left, as the grid's newest run stands on top.
  static_cast<QHBoxLayout*>(GaugeBox->layout())->insertWidget(0, gauge);
  gauge->show();
  gauges_.push_back(gauge);
}

void TPumpsAndCnt::FreeGauges() {
  // QPointer gives null for a gauge already deleted elsewhere, and deleting null does nothing.
  for (const QPointer<TPumpeGauge>& gauge : gauges_) delete gauge.data();
  gauges_.clear();
  gaugeNumber_ = 0;
}

// The last one pushed is the newest, drawn at the far left.
TPumpeGauge* TPumpsAndCnt::NewestGauge() const { return gauges_.empty() ? nullptr : gauges_.back().data(); }

void TPumpsAndCnt::ShowGaugeBox(bool on) { ScrollBox->setVisible(on); }

void TPumpsAndCnt::LesPumpeStatusTimerTimer() {
  // An exception from a card read is caught here and shown in the title, and the timer keeps
  // running.
  try {
    PollCard();
  } catch (const std::exception& e) {
    setWindowTitle(QStringLiteral("Timerfeil: ") + QString::fromLocal8Bit(e.what()));
  }
}

void TPumpsAndCnt::PollCard() {
  // Without a run row there is nothing to update.
  if (Grid->RowCount() < 2) return;
  if (counted_ > 0) {
    std::uint16_t count = 0, time = 0;
    bool ended = false, timeLimit = false, ok = false;
    LesPumpeStatus(kPumpsTag, McuComPort, mcu_, counter_, count, time, ended, timeLimit, ok);
    // A read that failed leaves the run as last shown.
    if (ok) {
      pulses_ = count;
      runTime_ = time;
      Grid->SetCells(kPulsesCol, 1, QString::number(pulses_));
      Grid->SetCells(kRunTimeCol, 1, QString::number(runTime_));
      // The card time is in tenths, so 120 pulses in 40 tenths gives 120 / 4 = 30 pulses per
      // second.
      if (runTime_ > 0) Grid->SetCells(kHzCol, 1, FormatFixed(pulses_ / (runTime_ / 10.0), 0, 0));
      // A run time of 45 against a calculated 40 gives 112.5 before formatting.
      if (calculated_ > 0 && pie_ > 0)
        Grid->SetCells(kPercentCol, 1, FormatFixed(static_cast<double>(runTime_) / calculated_ * 100, 0, 1));
    }
  } else if (timedSeconds_ < calculated_) {
    ++timedSeconds_;
    Grid->SetCells(kRunTimeCol, 1, QString::number(timedSeconds_));
    Grid->SetCells(kPulsesCol, 1, QStringLiteral("0"));
  }

  // The bar and the status line belong to counted runs only.
  GaugePanel->setVisible(counted_ > 0);
  const QString product = Grid->Cells(kProductCol, 1);
  const QString runText = Grid->Cells(kRunTimeCol, 1);
  const QString calcText = Grid->Cells(kCalcTimeCol, 1);
  double r = -1, c = 0, x = 0;
  // A cell that is not a number gives a run time of -1 or limits of 0, which TPumpBar::Drawable
  // rejects.
  if (!PumpsCellNumber(runText, r)) r = -1;
  if (!PumpsCellNumber(calcText, c)) c = 0;
  if (!PumpsCellNumber(Grid->Cells(kMaxTimeCol, 1), x)) x = 0;
  bar_->SetTimes(r, c, x);
  StatusPanel->setText(QStringLiteral(" [(") + product + QStringLiteral(") (") + runText + QStringLiteral(") (") +
                       calcText + QStringLiteral(")]"));
  if (pie_ > 0)
    if (TPumpeGauge* gauge = NewestGauge()) {
      gauge->SetCaption(product);
      gauge->setToolTip(product);
      double percent = 0;
      // The percent is rounded before SetValue. An empty or "-" cell leaves the gauge as it was.
      if (PumpsCellNumber(Grid->Cells(kPercentCol, 1), percent)) gauge->SetValue(std::nearbyint(percent));
    }
}

void TPumpsAndCnt::GridMouseMove(int x, int y) {
  int col = -1, row = -1;
  Grid->MouseToCell(QPoint(x, y), col, row);
  // When col is none of 1..10, for example column 0, every explanation is hidden.
  for (int c = 1; c < kColumns; ++c) Explanations[c]->setVisible(c == col);
}

void TPumpsAndCnt::PopupMenu1Popup() {
  // Row 0 is the heading, so more than one row means a run is shown.
  const bool data = Grid->RowCount() > 1;
  Reset1->setVisible(data);
  Kopieralt1->setVisible(data);
}

void TPumpsAndCnt::Reset1Click() {
  // Also resets lastRun_, so the next run with a positive number opens a new row.
  EmptyGrid();
  FreeGauges();
}

void TPumpsAndCnt::Kopieralt1Click() { Grid->CopyAllToClipboard(); }

void TPumpsAndCnt::HidePieboxes1Click() {
  // Saved at once rather than on close, and read back by the next FormShow.
  const bool on = HidePieboxes1->isChecked();
  ShowGaugeBox(on);
  WriteVarFil(kPumpsSettings, QStringLiteral("PumpPieChart"), BoolToText(on));
}
