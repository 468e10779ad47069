/*
 * Reads an energy system's weekly analog record file, or a drain channel's weekly pH/temperature
 * file, and draws one day of it as line series on a time chart. TDayChartForm holds the window and
 * the shared flow. BitBtn1Click finds the file for the chosen year and week and moves to that
 * week's Monday. DrawDay gets the day from the subclass's ReadDay, fixes the value axis, and then
 * ShowTimes sets the time range and FillSeries thins each series to the plot's pixel columns with
 * DrawnPoints. The two subclasses supply the file name, the record reader, the series names and
 * the settings section. Mouse moves fill the side list, clicks fill the time labels, and
 * RegisterEnergyCharts connects the first window of each kind to the display's open hooks.
 */
#include "utilities/energy_charts.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/record_files.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"

// The first energy chart window built; its destructor clears it, and while it is null the open
// hook shows nothing.
TEnergiChartForm* EnergiChartForm = nullptr;
TpHTempChartForm* pHTempChartForm = nullptr;

namespace {

// A day whose two midnights are not this far apart is a clock-change day, and DayClock then asks
// the zone for each record.
constexpr qint64 kMsPerDay = 24LL * 3600 * 1000;

// The width is a minimum, not a cut: 7 gives "07" and 123 stays "123".
QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Places the records of one day on the time axis. The zone is consulted once for the day,
// not per record, unless the day is not 24 hours long (a clock change).
class DayClock {
 public:
  // start_ is local midnight in epoch milliseconds; plain_ holds when the next midnight is exactly
  // 86,400,000 ms later.
  explicit DayClock(const QDate& day)
      : day_(day),
        year_(day.year()),
        month_(day.month()),
        dayOfMonth_(day.day()),
        start_(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()),
        plain_(QDateTime(day.addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - start_ == kMsPerDay) {}
  // The moment of a record of this day; nothing for another day or a broken stamp.
  std::optional<qreal> Moment(const RecordTime& t) const {
    // A week file holds seven days, so records of the other six are refused here.
    if (t.year != year_ || t.month != month_ || t.day != dayOfMonth_) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    // Plain day: the offset from midnight, e.g. 01:02:03 gives start_ + 3,723,000 ms.
    if (plain_) return static_cast<qreal>(start_ + ((t.hour * 60 + t.minute) * 60 + t.second) * 1000LL);
    // Clock-change day: QDateTime places the wall time through the zone, so the hours around the
    // change land at their real moments.
    const QDateTime moment(day_, QTime(t.hour, t.minute, t.second));
    return static_cast<qreal>(moment.toMSecsSinceEpoch());
  }

 private:
  QDate day_;
  int year_, month_, dayOfMonth_;
  qint64 start_;
  bool plain_;
};

// The file's bytes after its last whole record are noted. A week file holds seven days:
// room for a seventh of its records saves the lists growing step by step through a day of
// 28,800 records.
DayChartData EmptyDay(int series, const QString& file, int recordSize) {
  DayChartData data;
  data.points.resize(static_cast<std::size_t>(series));
  // The record size must be positive, since it divides the file size below.
  const qint64 size = QFileInfo(file).size();
  // For example, 1000 bytes of 64-byte records leave 40 torn bytes.
  data.tornBytes = size % recordSize;
  // A seventh of the records, plus one so an empty file still reserves a slot, capped at one point
  // per second of a day.
  const qint64 perDay = std::min<qint64>(size / recordSize / 7 + 1, 86400);
  for (QList<QPointF>& points : data.points) points.reserve(perDay);
  return data;
}

QDateTime DayStart(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

// Auto-default is off so the button never becomes the default button that Enter would press.
QPushButton* ChartButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QLatin1String(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

QLabel* ChartLabel(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(QLatin1String(caption), parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

// Menu item and series names in series order; they are also the settings keys of the shown marks
// and the channel-name keys, and indexes 9, 10 and 11 are the three constants below.
constexpr const char* kEnergyItems[] = {"AnalogFixed1", "AnalogFixed2", "AnalogFixed3", "AnalogFixed4",
                                        "Analog1",      "Analog2",      "Analog3",      "Analog4",
                                        "Analog5",      "Inputs",       "OutPuts",      "Speed1"};
// The pH chart's items in series order, and the channel-name keys of their captions.
constexpr const char* kPhItems[] = {"AnalogFixed3", "AnalogFixed4", "AnalogFixed1", "AnalogFixed2"};
// The first captions, set by the pH chart's constructor and replaced with the card's channel names
// in FormShow.
constexpr const char* kPhCaptions[] = {"Temp-1", "Temp-2", "pH-1", "pH-2"};
constexpr const char* kPhNameKeys[] = {"AnalogFixed3", "AnalogFixed4", "Analog3", "Analog4"};
// Energy series listed per bit (inputs, outputs) or with their own label (speed) in the side list.
constexpr int kInputSeries = 9;
constexpr int kOutputSeries = 10;
constexpr int kSpeedSeries = 11;

}  // namespace

// ---------------------------------------------------------------- plain steps

std::optional<QDate> IsoWeekMonday(int year, int week) {
  // A range check only; the week-year test below refuses a week 53 that the year does not have.
  if (week < 1 || week > 53) return std::nullopt;
  // 4 January always lies in ISO week 1, so the Monday on or before it opens week 1.
  const QDate jan4(year, 1, 4);
  if (!jan4.isValid()) return std::nullopt;
  // For 2021, 4 January is a Monday (dayOfWeek 1), so week 1 starts there and week 10 starts 63
  // days later, on 8 March.
  const QDate monday = jan4.addDays(1 - jan4.dayOfWeek()).addDays(7LL * (week - 1));
  int weekYear = 0;
  // In a 52-week year, week 53 lands in next year's week 1 and gives nothing.
  if (monday.weekNumber(&weekYear) != week || weekYear != year) return std::nullopt;
  return monday;
}

// The year is the ISO week-year: 1 January 2021, a Friday, gives {20, 53}.
ChartWeek DefaultChartWeek(const QDate& today) {
  int weekYear = 0;
  const int week = today.weekNumber(&weekYear);
  return {weekYear % 100, week};
}

// SynkDir is searched before LoggDir; when neither holds the file, the SynkDir path comes back, so
// the caller's existence check fails and reports that path.
QString RecordFileWhereWritten(const QString& name) {
  // The writer names its files ".Rec"; any spelling of the name is the file.
  for (const QString& folder : {SynkDir, LoggDir}) {
    const QString found = zov::ResolvePath(folder + name);
    if (QFileInfo::exists(found)) return found;
  }
  return SynkDir + name;
}

// For example, n 2, aar 21 and uke 9 give "2BrundoAnalog2109.rec".
QString EnergyChartFileName(int n, int aar, int uke) {
  return QString::number(n) + QStringLiteral("BrundoAnalog") + TwoDigits(aar) + TwoDigits(uke) + QStringLiteral(".rec");
}

// For example, n 1, m 2, aar 21 and uke 9 give "1_2pHTemp2109.rec".
QString PhTempChartFileName(int n, int m, int aar, int uke) {
  return QString::number(n) + QLatin1Char('_') + QString::number(m) + QStringLiteral("pHTemp") + TwoDigits(aar) +
         TwoDigits(uke) + QStringLiteral(".rec");
}

// The whole week file is read; only records of the given day become points, each record adding one
// point to every series at the same index.
DayChartData EnergyDayData(const QString& file, const QDate& day, bool smooth) {
  DayChartData data = EmptyDay(kEnergySeries, file, BrundoAnalogRecord::kSize);
  // speedPercent grows with the series, so an index into the points is also an index into it.
  data.speedPercent.reserve(data.points.front().capacity());
  const DayClock clock(day);
  bool first = true;
  // Exponential smoothing, a tenth of the new value: with a previous value of 20 and a reading of
  // 30, the next value is 21.
  double t3 = 0, t4 = 0;
  ReadBrundoAnalogFile(file, [&](const BrundoAnalogRecord& r) {
    // The smoothing sees every record, drawn or not.
    if (smooth && !first) {
      t3 = 0.1 * r.fastAnalog[2] + 0.9 * t3;
      t4 = 0.1 * r.fastAnalog[3] + 0.9 * t4;
    } else {
      // The first record, or any record with smoothing off, takes the raw value.
      t3 = r.fastAnalog[2];
      t4 = r.fastAnalog[3];
    }
    first = false;
    const std::optional<qreal> x = clock.Moment(r.time);
    // Records of other days stop here, after they have fed the smoothing.
    if (!x) return;
    // Outputs keep their low four bits; the speed series draws a tenth of analogOut1, while the
    // side list shows the raw value through speedPercent.
    const double values[kEnergySeries] = {r.fastAnalog[0],
                                          r.fastAnalog[1],
                                          t3,
                                          t4,
                                          double(r.analogSecond[0]),
                                          double(r.analogSecond[1]),
                                          double(r.analogSecond[2]),
                                          double(r.analogSecond[3]),
                                          double(r.analogSecond[4]),
                                          double(r.inputs),
                                          double(r.outputs & 0x0F),
                                          double(r.analogOut1 / 10)};
    for (int s = 0; s < kEnergySeries; ++s) data.points[static_cast<std::size_t>(s)].append(QPointF(*x, values[s]));
    data.speedPercent.append(r.analogOut1);
  });
  return data;
}

DayChartData PhTempDayData(const QString& file, const QDate& day) {
  // Series order: the two fast analog means, then the two second means, as in kPhItems.
  DayChartData data = EmptyDay(kPhTempSeries, file, PHTempRecord::kSize);
  const DayClock clock(day);
  ReadPHTempFile(file, [&](const PHTempRecord& r) {
    const std::optional<qreal> x = clock.Moment(r.time);
    if (!x) return;
    const double values[kPhTempSeries] = {r.fastAnalog3Mean, r.fastAnalog4Mean, double(r.analogSecond3Mean),
                                          double(r.analogSecond4Mean)};
    for (int s = 0; s < kPhTempSeries; ++s) data.points[static_cast<std::size_t>(s)].append(QPointF(*x, values[s]));
  });
  return data;
}

// Each column of the plot keeps at most four points of a run: the first, the lowest, the highest
// and the last. A series of at most four points per column, or an empty range, comes back whole.
// Runs are consecutive points, so points in rising time make one run per column.
QList<QPointF> DrawnPoints(const QList<QPointF>& points, qreal x0, qreal x1, int columns) {
  columns = std::max(columns, 1);
  if (points.size() <= 4LL * columns || !(x1 > x0)) return points;
  // Columns per millisecond: with x0 0, x1 86,400,000 and 1000 columns, a column is 86,400 ms wide
  // and a point at 43,200,000 falls in column 500.
  const qreal perColumn = columns / (x1 - x0);
  const qreal columnWidth = (x1 - x0) / columns;
  constexpr qreal kFar = std::numeric_limits<qreal>::infinity();
  QList<QPointF> kept;
  kept.reserve(4LL * columns + 8);
  const auto keep = [&kept](const QPointF& p) {
    // The middle one of three points at one height on a line going on to the right draws
    // nothing of its own.
    const qsizetype n = kept.size();
    // For example, with (0,5) and (10,5) kept, (20,5) replaces (10,5), so a flat stretch keeps
    // only its ends.
    if (n >= 2 && kept[n - 1].y() == p.y() && kept[n - 2].y() == p.y() && kept[n - 2].x() <= kept[n - 1].x() &&
        kept[n - 1].x() <= p.x())
      kept[n - 1] = p;
    else
      kept.append(p);
  };
  const QPointF* p = points.constData();
  const qsizetype count = points.size();
  qsizetype first = 0;
  while (first < count) {
    // The column of this run's first point, as x values; points left of the plot share
    // one column and points right of it another, so the line still enters and leaves the
    // plot at the right height.
    const qreal c = std::floor((p[first].x() - x0) * perColumn);
    // The default covers points left of the plot (c below 0).
    qreal from = -kFar, to = x0;
    if (c >= columns) {
      from = x1;
      to = kFar;
    } else if (c >= 0) {
      from = x0 + c * columnWidth;
      // The last column ends exactly at x1, so rounding cannot leave a gap before the right-hand
      // edge column.
      to = c + 1 >= columns ? x1 : x0 + (c + 1) * columnWidth;
    }
    qsizetype last = first, low = first, high = first;
    // The run goes on while the next point stays inside [from, to); a point in another column
    // starts the next run.
    while (last + 1 < count && p[last + 1].x() >= from && p[last + 1].x() < to) {
      ++last;
      // Strict comparisons keep the earliest point of several with the same low or high.
      if (p[last].y() < p[low].y()) low = last;
      if (p[last].y() > p[high].y()) high = last;
    }
    // In the order they were recorded, each once.
    const qsizetype order[4] = {first, std::min(low, high), std::max(low, high), last};
    for (int i = 0; i < 4; ++i)
      if (i == 0 || order[i] != order[i - 1]) keep(p[order[i]]);
    first = last + 1;
  }
  return kept;
}

// The names come from the section "MCU" plus the card address, e.g. "MCU33", with fallback passed
// as the default.
QString Mcu3ChannelName(int address, const QString& key, const QString& fallback) {
  return ReadVarFil(QStringLiteral("MCU") + QString::number(address), key, fallback);
}

// ---------------------------------------------------------------- common window

TDayChartForm::TDayChartForm(QWidget* parent, const char* name, const QString& caption, const QString& title,
                             const std::vector<const char*>& itemNames)
    : TBasisForm(parent) {
  setObjectName(QLatin1String(name));
  setWindowTitle(caption);
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
  resize(980, 560);

  Aar = new QSpinBox(this);
  Aar->setObjectName(QStringLiteral("Aar"));
  // A two-digit year; BitBtn1Click adds 2000.
  Aar->setRange(10, 99);
  Uke = new QSpinBox(this);
  Uke->setObjectName(QStringLiteral("Uke"));
  Uke->setRange(1, 53);
  BitBtn1 = ChartButton(this, "BitBtn1", "GetFile");
  Forrige = ChartButton(this, "Forrige", "Previous date");
  Neste = ChartButton(this, "Neste", "Next date");
  Button1 = ChartButton(this, "Button1", "Stretch-chart");
  Slutt = new QSpinBox(this);
  Slutt->setObjectName(QStringLiteral("Slutt"));
  // The end hour of the stretched view, which always starts at 10:00.
  Slutt->setRange(11, 14);
  Slutt->setValue(12);
  Legend = new QCheckBox(QStringLiteral("Legend"), this);
  Legend->setObjectName(QStringLiteral("Legend"));
  BottomAxes = new QCheckBox(QStringLiteral("Bottom Axes"), this);
  BottomAxes->setObjectName(QStringLiteral("BottomAxes"));

  Chart = new QChart;
  Chart->setTitle(title);
  BottomAxis = new QDateTimeAxis;
  BottomAxis->setFormat(QStringLiteral("hh:mm"));
  // 25 ticks put one tick on each hour from 00:00 to 24:00.
  BottomAxis->setTickCount(25);
  LeftAxis = new QValueAxis;
  Chart->addAxis(BottomAxis, Qt::AlignBottom);
  Chart->addAxis(LeftAxis, Qt::AlignLeft);
  Menu = new QMenu(this);
  Menu->setObjectName(QStringLiteral("Menu"));
  // Series, day point list and menu item are built at the same index, which every later lookup by
  // index relies on; the Tag is 1-based.
  for (std::size_t i = 0; i < itemNames.size(); ++i) {
    auto* series = new QLineSeries;
    Chart->addSeries(series);
    series->attachAxis(BottomAxis);
    series->attachAxis(LeftAxis);
    Series.push_back(series);
    // day_ has a point list per series before any file is read, so a plotAreaChanged fill can
    // index it safely.
    day_.points.emplace_back();
    QAction* item = Menu->addAction(QLatin1String(itemNames[i]));
    item->setObjectName(QLatin1String(itemNames[i]));
    item->setCheckable(true);
    item->setChecked(true);
    item->setProperty("Tag", static_cast<int>(i) + 1);
    connect(item, &QAction::triggered, this, [this, i] { MenuItemClick(static_cast<int>(i)); });
    MenuItems.push_back(item);
  }
  ChartView = new QChartView(Chart, this);
  ChartView->setObjectName(QStringLiteral("Chart"));
  ChartView->setMouseTracking(true);
  ChartView->viewport()->setMouseTracking(true);
  ChartView->viewport()->installEventFilter(this);
  ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ChartView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Menu->popup(ChartView->mapToGlobal(at)); });

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Liste = new QListWidget(Panel2);
  Liste->setObjectName(QStringLiteral("Liste"));
  Label3 = ChartLabel(Panel2, "Label3", "Time1");
  Label4 = ChartLabel(Panel2, "Label4", "Time2");
  Sec = ChartLabel(Panel2, "Sec", "");
  StartLabel = ChartLabel(Panel2, "Start", "Start");
  EndLabel = ChartLabel(Panel2, "End", "End");
  PeriodLabel = ChartLabel(Panel2, "Period", "Period");
  auto* side = new QGridLayout(Panel2);
  side->addWidget(Liste, 0, 0, 1, 2);
  side->addWidget(StartLabel, 1, 0);
  side->addWidget(Label3, 1, 1);
  side->addWidget(EndLabel, 2, 0);
  side->addWidget(Label4, 2, 1);
  side->addWidget(PeriodLabel, 3, 0);
  side->addWidget(Sec, 3, 1);
  // The name labels stay hidden until a click gives them values.
  for (QLabel* l : {StartLabel, EndLabel, PeriodLabel}) l->hide();
  Panel2->setFixedWidth(220);
  Panel2->hide();

  auto* top = new QHBoxLayout;
  top->setObjectName(QStringLiteral("Top"));
  // The energy chart inserts its box at position 9 of this row, right after BottomAxes.
  for (QWidget* w : std::initializer_list<QWidget*>{Aar, Uke, BitBtn1, Forrige, Neste, Button1, Slutt, Legend, BottomAxes})
    top->addWidget(w);
  top->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(ChartView, 1);
  middle->addWidget(Panel2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(Forrige, &QPushButton::clicked, this, [this] { ForrigeClick(); });
  connect(Neste, &QPushButton::clicked, this, [this] { NesteClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(BottomAxes, &QCheckBox::clicked, this, [this] { BottomAxesClick(); });
  connect(Legend, &QCheckBox::clicked, this, [this] { LegendClick(); });
  // Off until CommonShow reads the saved setting.
  SetLegend(false);
  // A plot of another width holds another number of points.
  connect(Chart, &QChart::plotAreaChanged, this, [this] {
    // A refill happens only when the column count changed, not on every layout pass.
    if (PlotColumns() != filledColumns_) FillSeries();
  });
}

void TDayChartForm::CommonShow() {
  // The first click measures its period from the moment the window was shown.
  lastClickTime_ = zov::Now();
  const IniSectionValues values = IniSectionValues::VarFil(Section());
  for (std::size_t i = 0; i < MenuItems.size(); ++i) {
    // Each mark is stored under the item's name and defaults to shown.
    const bool shown = values.Bool(MenuItems[i]->objectName(), true);
    MenuItems[i]->setChecked(shown);
    Series[i]->setVisible(shown);
  }
  // The window opens on the current ISO week.
  const ChartWeek week = DefaultChartWeek(zov::Now().date());
  Aar->setValue(week.aar);
  Uke->setValue(week.uke);
  BottomAxes->setChecked(values.Bool(QStringLiteral("BottomAxes"), false));
  BottomAxis->setVisible(BottomAxes->isChecked());
  Legend->setChecked(values.Bool(QStringLiteral("Legend"), false));
  SetLegend(Legend->isChecked());
}

void TDayChartForm::SetLegend(bool on) {
  Chart->legend()->setVisible(on);
  Panel2->setVisible(on);
}

void TDayChartForm::BitBtn1Click() {
  const QString path = FileFor(Aar->value(), Uke->value());
  if (!QFileInfo::exists(path)) {
    ShowErrorBox(TranslateText(QStringLiteral("Caution")),
                 TranslateText(QStringLiteral("File not found")) + QLatin1Char('\r') + path);
    return;
  }
  path_ = path;
  // An unknown week leaves shownDay_ as it was, so the previous day is drawn from the new file.
  if (const std::optional<QDate> monday = IsoWeekMonday(Aar->value() + 2000, Uke->value())) shownDay_ = *monday;
  DrawDay();
}

void TDayChartForm::ForrigeClick() {
  // path_ stays the same, so stepping past the week's ends draws an empty day, since DayClock
  // drops the other days' records.
  shownDay_ = shownDay_.addDays(-1);
  DrawDay();
}

void TDayChartForm::NesteClick() {
  shownDay_ = shownDay_.addDays(1);
  DrawDay();
}

void TDayChartForm::Button1Click() {
  const QDateTime start = DayStart(shownDay_);
  // The stretched hours in as much detail as the plot's width holds.
  ShowTimes(start.addSecs(10 * 3600), start.addSecs(Slutt->value() * 3600LL), Slutt->value() - 10 + 1);
}

void TDayChartForm::BottomAxesClick() {
  BottomAxis->setVisible(BottomAxes->isChecked());
  WriteVarFil(Section(), QStringLiteral("BottomAxes"), BoolToText(BottomAxes->isChecked()));
}

void TDayChartForm::LegendClick() {
  WriteVarFil(Section(), QStringLiteral("Legend"), BoolToText(Legend->isChecked()));
  SetLegend(Legend->isChecked());
}

void TDayChartForm::MenuItemClick(int index) {
  QAction* item = MenuItems[static_cast<std::size_t>(index)];
  // A triggered checkable item has toggled its mark already.
  Series[static_cast<std::size_t>(index)]->setVisible(item->isChecked());
  // The mark is saved under the item's name, the key CommonShow reads.
  WriteVarFil(Section(), item->objectName(), BoolToText(item->isChecked()));
}

void TDayChartForm::DrawDay() {
  // shownDay_ is invalid until a file was picked for an existing week.
  if (!shownDay_.isValid()) return;
  day_ = ReadDay();
  // A torn file is reported once for each path, not on each redraw.
  if (day_.tornBytes != 0 && reportedTorn_ != path_) {
    reportedTorn_ = path_;
    AppendRuntimeErrorLine(objectName(), QStringLiteral("%1 ends in %2 bytes of a torn record; the whole records are drawn")
                                             .arg(path_)
                                             .arg(day_.tornBytes));
  }
  Chart->setTitle(DateText(shownDay_));
  // Hidden series count too, so toggling a series never changes the scale.
  double low = 0, high = 1;
  bool any = false;
  for (const QList<QPointF>& points : day_.points)
    for (const QPointF& p : points) {
      low = any ? std::min(low, p.y()) : p.y();
      high = any ? std::max(high, p.y()) : p.y();
      any = true;
    }
  for (QLineSeries* series : Series) series->clear();  // see ShowTimes
  // The range always includes 0: all values 5 gives 0 to 6, no points gives 0 to 1, and -3 to 10
  // stays as it is.
  LeftAxis->setRange(std::min(low, 0.0), high > low ? high : low + 1);
  ShowTimes(DayStart(shownDay_), DayStart(shownDay_.addDays(1)), 25);
}

void TDayChartForm::ShowTimes(const QDateTime& from, const QDateTime& to, int ticks) {
  // The chart lays out every line of a series again whenever an axis range or the
  // points change: the range is set while the series are empty, so that each line is
  // laid out once.
  for (QLineSeries* series : Series) series->clear();
  BottomAxis->setTickCount(ticks);
  BottomAxis->setRange(from, to);
  FillSeries();
}

int TDayChartForm::PlotColumns() const {
  // Before the first layout the plot area is empty, so the view's width stands in.
  qreal width = Chart->plotArea().width();
  if (width < 1) width = ChartView->width();
  // Device pixels: 800 px at a ratio of 1.5 gives 1200 columns.
  return std::max(1, static_cast<int>(std::ceil(width * ChartView->devicePixelRatioF())));
}

void TDayChartForm::FillSeries() {
  // Stored so the plotAreaChanged handler can tell whether the width really changed.
  filledColumns_ = PlotColumns();
  // Thinning follows the axis's current range, so a stretched view keeps more detail inside its
  // hours.
  const qreal x0 = static_cast<qreal>(BottomAxis->min().toMSecsSinceEpoch());
  const qreal x1 = static_cast<qreal>(BottomAxis->max().toMSecsSinceEpoch());
  for (std::size_t s = 0; s < Series.size(); ++s)
    Series[s]->replace(DrawnPoints(day_.points[s], x0, x1, filledColumns_));  // one fill per drawing
}

bool TDayChartForm::SeriesListed(int s) const { return MenuItems[static_cast<std::size_t>(s)]->isChecked(); }

void TDayChartForm::ListSeries(int s, int index, QStringList& lines) const {
  lines << Series[static_cast<std::size_t>(s)]->name() + QLatin1Char(':') + PointLabel(s, index);
}

QString TDayChartForm::PointLabel(int s, int index) const {
  const QList<QPointF>& points = DayPoints(s);
  if (index < 0 || index >= points.size()) return QString();
  const double y = points[index].y();
  // Series below temperatureSeries_ get two decimals; the rest are shown as whole numbers.
  return s < temperatureSeries_ ? QString::number(y, 'f', 2) : QString::number(static_cast<long long>(y));
}

void TDayChartForm::ChartMouseMove(const QDateTime& x, double y) {
  const qreal at = static_cast<qreal>(x.toMSecsSinceEpoch());
  int index = -1;
  // -1 (no series with points) lists no values, only the time.
  const int base = IndexSeries();
  if (base >= 0) {
    const QList<QPointF>& points = DayPoints(base);
    // The first point after the mouse time; one less is the last point at or before it, and -1
    // before the day's first point. Searching the read points, not the drawn ones, relies on every
    // series of a record sharing one index.
    const auto after = std::upper_bound(points.cbegin(), points.cend(), at,
                                        [](qreal v, const QPointF& p) { return v < p.x(); });
    index = static_cast<int>(after - points.cbegin()) - 1;
  }
  const QString yText = QString::number(y, 'f', 1);
  ChartView->setToolTip(yText + QLatin1Char(' ') + x.toString(QStringLiteral("hh:mm")));
  QStringList lines{DateTimeText(x)};
  if (index >= 0)
    for (int s = 0; s < static_cast<int>(Series.size()); ++s)
      if (SeriesListed(s)) ListSeries(s, index, lines);
  Liste->clear();
  Liste->addItems(lines);
}

void TDayChartForm::ChartClick(const QDateTime& t) {
  Label3->setText(TimeText(lastClickTime_.time()));
  Label4->setText(TimeText(t.time()));
  // A period across midnight wraps: 23:00 then 01:00 gives -79,200 + 86,400 = 7,200 s, shown as
  // 02:00:00.
  int seconds = lastClickTime_.time().secsTo(t.time());
  if (seconds < 0) seconds += 24 * 3600;
  Sec->setText(TimeText(QTime(0, 0).addSecs(seconds)));
  lastClickTime_ = t;
  StartLabel->setVisible(!Label3->text().isEmpty());
  EndLabel->setVisible(!Label4->text().isEmpty());
  PeriodLabel->setVisible(!Sec->text().isEmpty());
  if (ValueLabelsWithStart())
    for (QLabel* l : {Label3, Label4, Sec}) l->setVisible(StartLabel->isVisible());
}

bool TDayChartForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ChartView->viewport() &&
      (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) && !Series.empty()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Every series shares both axes, so mapping through the first gives the time and value under
    // the mouse.
    const QPointF scene = ChartView->mapToScene(mouse->position().toPoint());
    const QPointF value = Chart->mapToValue(Chart->mapFromScene(scene), Series.front());
    const QDateTime x = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.x()));
    if (event->type() == QEvent::MouseMove)
      ChartMouseMove(x, value.y());
    else if (mouse->button() == Qt::LeftButton)
      ChartClick(x);
  }
  // The event is always passed on, so the view still gets its mouse events.
  return TBasisForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- energy chart

TEnergiChartForm::TEnergiChartForm(QWidget* parent)
    : TDayChartForm(parent, "EnergiChartForm", QStringLiteral("ZOV-Brundo Chart"), QStringLiteral("Energi"),
                    std::vector<const char*>(std::begin(kEnergyItems), std::end(kEnergyItems))) {
  if (!EnergiChartForm) EnergiChartForm = this;
  // The four fast analog series get two decimals.
  temperatureSeries_ = 4;
  // With Slutt hidden, the stretch end stays at its initial 12, so Button1 shows 10:00 to 12:00.
  Slutt->hide();
  smooth_out = new QCheckBox(QStringLiteral("Smooth out"), this);
  smooth_out->setObjectName(QStringLiteral("smooth_out"));
  VisAlleUtGanger = new QCheckBox(QStringLiteral("VisAlleUtGanger"), this);
  VisAlleUtGanger->setObjectName(QStringLiteral("VisAlleUtGanger"));
  // Hidden, but its mark is still loaded and saved.
  VisAlleUtGanger->hide();
  if (auto* top = findChild<QHBoxLayout*>(QStringLiteral("Top"))) top->insertWidget(9, smooth_out);
  connect(smooth_out, &QCheckBox::clicked, this, [this] { smooth_outClick(); });
  // The legend box of this chart goes through the same step as "Smooth out".
  disconnect(Legend, &QCheckBox::clicked, nullptr, nullptr);
  // smooth_outClick does not redraw, so a new smoothing mark takes effect at the next day drawn.
  connect(Legend, &QCheckBox::clicked, this, [this] { smooth_outClick(); });
  connect(VisAlleUtGanger, &QCheckBox::clicked, this, [this] {
    WriteVarFil(Section(), QStringLiteral("VisAlleUtGanger"), BoolToText(VisAlleUtGanger->isChecked()));
  });
}

TEnergiChartForm::~TEnergiChartForm() {
  if (EnergiChartForm == this) EnergiChartForm = nullptr;
}

QString TEnergiChartForm::Section() const { return EnergySystemSection(n_); }

void TEnergiChartForm::ShowFor(int n) {
  n_ = n;
  show();
  raise();
  FormShow();
}

void TEnergiChartForm::FormShow() {
  const IniSectionValues values = IniSectionValues::VarFil(Section());
  // The card address whose MCU section names the channels; 33 when not set.
  cardAddress_ = values.Int(QStringLiteral("BrundoMCUCh"), 33);
  for (std::size_t i = 0; i < MenuItems.size(); ++i) {
    // Each item falls back to its own key when the card has no name for it.
    const QString name = Mcu3ChannelName(cardAddress_, MenuItems[i]->objectName(), MenuItems[i]->objectName());
    MenuItems[i]->setText(name);
    Series[i]->setName(name);
  }
  // CommonShow runs after the renaming, so the marks are read under the items' key names
  // (objectName), not their captions.
  CommonShow();
  // Set before BitBtn1Click, so the first drawing already uses the saved smoothing.
  smooth_out->setChecked(values.Bool(QStringLiteral("smooth_out"), false));
  VisAlleUtGanger->setChecked(values.Bool(QStringLiteral("VisAlleUtGanger"), false));
  // Opens the current week's file at its Monday, not at today.
  BitBtn1Click();
}

void TEnergiChartForm::smooth_outClick() {
  WriteVarFil(Section(), QStringLiteral("Legend"), BoolToText(Legend->isChecked()));
  WriteVarFil(Section(), QStringLiteral("smooth_out"), BoolToText(smooth_out->isChecked()));
  Chart->legend()->setVisible(Legend->isChecked());
  Panel2->setVisible(Legend->isChecked());
}

QString TEnergiChartForm::FileFor(int aar, int uke) const {
  return RecordFileWhereWritten(EnergyChartFileName(n_, aar, uke));
}

DayChartData TEnergiChartForm::ReadDay() const { return EnergyDayData(FilePath(), ShownDay(), smooth_out->isChecked()); }

QString TEnergiChartForm::PointLabel(int s, int index) const {
  // Speed shows the raw analogOut1 value, not the tenth that is drawn.
  if (s == kSpeedSeries)
    return index >= 0 && index < day_.speedPercent.size() ? QString::number(day_.speedPercent[index]) : QString();
  return TDayChartForm::PointLabel(s, index);
}

// Speed is listed even while its series is hidden.
bool TEnergiChartForm::SeriesListed(int s) const { return s == kSpeedSeries || TDayChartForm::SeriesListed(s); }

void TEnergiChartForm::ListSeries(int s, int index, QStringList& lines) const {
  if (s != kInputSeries && s != kOutputSeries) {
    TDayChartForm::ListSeries(s, index, lines);
    return;
  }
  const QList<QPointF>& points = DayPoints(s);
  if (index < 0 || index >= points.size()) return;
  // One line per set bit: inputs 5 sets bits 0 and 2, which read the names "InPut1" and "InPut3",
  // falling back to the title plus "0" and "2".
  const int bits = static_cast<int>(points[index].y());
  const QString prefix = s == kInputSeries ? QStringLiteral("InPut") : QStringLiteral("OutPut");
  const QString title = Series[static_cast<std::size_t>(s)]->name();
  for (int b = 0; b < 8; ++b)
    if (bits & (1 << b))
      lines << Mcu3ChannelName(cardAddress_, prefix + QString::number(b + 1), title + QString::number(b));
}

// ---------------------------------------------------------------- pH and temperature chart

TpHTempChartForm::TpHTempChartForm(QWidget* parent)
    : TDayChartForm(parent, "pHTempChartForm", QStringLiteral("ZOV Draincontrol"),
                    QStringLiteral("pH and temp wastewater"),
                    std::vector<const char*>(std::begin(kPhItems), std::end(kPhItems))) {
  if (!pHTempChartForm) pHTempChartForm = this;
  // The two temperature series get two decimals; the pH series show whole numbers.
  temperatureSeries_ = 2;
  for (int i = 0; i < kPhTempSeries; ++i) {
    MenuItems[static_cast<std::size_t>(i)]->setText(QLatin1String(kPhCaptions[i]));
    Series[static_cast<std::size_t>(i)]->setName(QLatin1String(kPhCaptions[i]));
  }
}

TpHTempChartForm::~TpHTempChartForm() {
  if (pHTempChartForm == this) pHTempChartForm = nullptr;
}

QString TpHTempChartForm::Section() const {
  return DrainChannelSection(n_, m_);
}

void TpHTempChartForm::ShowFor(int n, int m) {
  n_ = n;
  m_ = m;
  show();
  raise();
  FormShow();
}

void TpHTempChartForm::FormShow() {
  const QString layout = QLatin1String(kLayoutIniFile);
  // Size and position come from the layout file, with the current values as defaults; closeEvent
  // writes the same keys.
  resize(ReadIniInt(layout, QStringLiteral("pHTempChartForm"), QStringLiteral("Width"), width()),
         ReadIniInt(layout, QStringLiteral("pHTempChartForm"), QStringLiteral("Height"), height()));
  move(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("pHTempChartFormLeft"), x()),
       ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("pHTempChartFormTop"), y()));
  // The card address is read from this channel's section, default 33.
  cardAddress_ = IniSectionValues::VarFil(Section()).Int(QStringLiteral("pHTempMCUCh"), 33);
  for (int i = 0; i < kPhTempSeries; ++i) {
    const QString key = QLatin1String(kPhNameKeys[i]);
    // Temperature items fall back to their own key; pH item 2 reads "Analog3" and falls back to
    // "AnalogFixed3".
    const QString name = Mcu3ChannelName(cardAddress_, key, i < 2 ? key : QLatin1String(kPhNameKeys[i - 2]));
    MenuItems[static_cast<std::size_t>(i)]->setText(name);
    Series[static_cast<std::size_t>(i)]->setName(name);
  }
  CommonShow();
  BitBtn1Click();
}

QString TpHTempChartForm::FileFor(int aar, int uke) const {
  return RecordFileWhereWritten(PhTempChartFileName(n_, m_, aar, uke));
}

DayChartData TpHTempChartForm::ReadDay() const { return PhTempDayData(FilePath(), ShownDay()); }

// The first series with points indexes the mouse lookup, so one empty series does not blank the
// list.
int TpHTempChartForm::IndexSeries() const {
  for (int s = 0; s < kPhTempSeries; ++s)
    if (!DayPoints(s).isEmpty()) return s;
  return -1;
}

void TpHTempChartForm::closeEvent(QCloseEvent* event) {
  const QString layout = QLatin1String(kLayoutIniFile);
  WriteIniKeys(layout, QStringLiteral("pHTempChartForm"),
               {{QStringLiteral("Height"), QString::number(height())}, {QStringLiteral("Width"), QString::number(width())}});
  WriteIniKeys(layout, QStringLiteral("Program"),
               {{QStringLiteral("pHTempChartFormTop"), QString::number(y())},
                {QStringLiteral("pHTempChartFormLeft"), QString::number(x())}});
  TDayChartForm::closeEvent(event);
}

// ---------------------------------------------------------------- display entries

void RegisterEnergyCharts() {
  // The hooks only show a window that already exists; they never create one.
  EnergyWindowHooks& hooks = EnergyWindows();
  hooks.openEnergyChart = [](int n) {
    if (EnergiChartForm) EnergiChartForm->ShowFor(n);
  };
  hooks.openPhTempChart = [](int n, int m) {
    if (pHTempChartForm) pHTempChartForm->ShowFor(n, m);
  };
}
