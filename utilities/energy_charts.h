#pragma once
// The day charts of an energy-recovery system: the card's temperatures, analog values,
// inputs, outputs and pump speed, and the drain channel's temperatures and pH values, one
// day of a week record file at a time.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/basis_form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineSeries;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QChart;
class QChartView;
class QDateTimeAxis;
class QValueAxis;

// --- Plain steps of the charts ---

// The Monday of ISO week `week` of `year`; nothing when the year has no such week.
std::optional<QDate> IsoWeekMonday(int year, int week);
// The week a chart opens on: the ISO week of today with the two last digits of the year
// that week belongs to, which is the year its record file is named by.
struct ChartWeek {
  int aar;
  int uke;
};
ChartWeek DefaultChartWeek(const QDate& today);
// The folder a record file is read from: where the record writer puts it, or the log
// folder when it is found only there. A file in neither gives the first place.
QString RecordFileWhereWritten(const QString& name);
// "<n>BrundoAnalog<yy><ww>.rec" and "<n>_<m>pHTemp<yy><ww>.rec".
QString EnergyChartFileName(int n, int aar, int uke);
QString PhTempChartFileName(int n, int m, int aar, int uke);

// One day of a record file as the series draw it: per series the points (x: the moment
// in ms since the epoch). A point's label is its value (temperatures with two decimals),
// except the pump speed's, which is the undivided percent kept beside.
struct DayChartData {
  std::vector<QList<QPointF>> points;
  QList<int> speedPercent;
  qint64 tornBytes = 0;  // bytes after the last whole record
};
inline constexpr int kEnergySeries = 12;
inline constexpr int kPhTempSeries = 4;
DayChartData EnergyDayData(const QString& file, const QDate& day, bool smooth);
DayChartData PhTempDayData(const QString& file, const QDate& day);

// What a line series holds to draw `points` over x0..x1 on a plot `columns` pixels wide.
// A day at one record per 3 s has far more points than a plot has pixel columns, and the
// chart lays out and strokes every point it holds. So, when there are more than four points
// per column, each run of consecutive points within one column is kept as its first, lowest,
// highest and last point, which puts the same pixels on the screen, and the inner points of
// a level stretch are left out. Fewer points are kept as they are.
QList<QPointF> DrawnPoints(const QList<QPointF>& points, qreal x0, qreal x1, int columns);

// --- The windows ---

class TDayChartForm : public TBasisForm {
  Q_OBJECT
 public:
  QSpinBox* Aar;
  QSpinBox* Uke;
  QPushButton* BitBtn1;
  QPushButton* Forrige;
  QPushButton* Neste;
  QPushButton* Button1;
  QSpinBox* Slutt;
  QCheckBox* Legend;
  QCheckBox* BottomAxes;
  QChartView* ChartView;
  QChart* Chart;
  QDateTimeAxis* BottomAxis;
  QValueAxis* LeftAxis;
  QWidget* Panel2;
  QListWidget* Liste;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Sec;
  QLabel* StartLabel;
  QLabel* EndLabel;
  QLabel* PeriodLabel;
  QMenu* Menu;
  std::vector<QAction*> MenuItems;
  std::vector<QLineSeries*> Series;

  QDate ShownDay() const { return shownDay_; }
  // The drawn day's points of series s, one per record, whatever the series holds.
  const QList<QPointF>& DayPoints(int s) const { return day_.points[static_cast<std::size_t>(s)]; }
  const QString& FilePath() const { return path_; }
  QDateTime LastClickTime() const { return lastClickTime_; }

  void BitBtn1Click();
  void ForrigeClick();
  void NesteClick();
  void Button1Click();
  void BottomAxesClick();
  void LegendClick();
  void MenuItemClick(int index);
  // The mouse over the chart at time x and value y, and a click at time t.
  void ChartMouseMove(const QDateTime& x, double y);
  void ChartClick(const QDateTime& t);
  // Draws ShownDay from the file.
  void DrawDay();

 protected:
  TDayChartForm(QWidget* parent, const char* name, const QString& caption, const QString& title,
                const std::vector<const char*>& itemNames);
  void CommonShow();
  virtual QString Section() const = 0;
  virtual QString FileFor(int aar, int uke) const = 0;
  virtual DayChartData ReadDay() const = 0;
  // The lines of the hover list for series s at point `index`.
  virtual void ListSeries(int s, int index, QStringList& lines) const;
  // The label of point `index` of series s.
  virtual QString PointLabel(int s, int index) const;
  // Series 0 .. count - 1 carry temperatures, labelled with two decimals.
  int temperatureSeries_ = 0;
  virtual bool SeriesListed(int s) const;
  virtual int IndexSeries() const { return 0; }
  virtual bool ValueLabelsWithStart() const { return false; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  int cardAddress_ = 33;
  DayChartData day_;

 private:
  void SetLegend(bool on);
  // The time axis from `from` to `to` with `ticks` ticks, the series filled for it.
  void ShowTimes(const QDateTime& from, const QDateTime& to, int ticks);
  // Fills the series from the day for the bottom axis' range and the plot's width.
  void FillSeries();
  int PlotColumns() const;
  int filledColumns_ = 0;
  QDate shownDay_;
  QString path_;
  QString reportedTorn_;
  QDateTime lastClickTime_;
};

class TEnergiChartForm : public TDayChartForm {
  Q_OBJECT
 public:
  explicit TEnergiChartForm(QWidget* parent = nullptr);
  ~TEnergiChartForm() override;
  QCheckBox* smooth_out;
  QCheckBox* VisAlleUtGanger;
  void ShowFor(int n);
  void FormShow();
  void smooth_outClick();

 protected:
  QString Section() const override;
  QString FileFor(int aar, int uke) const override;
  DayChartData ReadDay() const override;
  void ListSeries(int s, int index, QStringList& lines) const override;
  QString PointLabel(int s, int index) const override;
  bool SeriesListed(int s) const override;

 private:
  int n_ = 1;
};

class TpHTempChartForm : public TDayChartForm {
  Q_OBJECT
 public:
  explicit TpHTempChartForm(QWidget* parent = nullptr);
  ~TpHTempChartForm() override;
  void ShowFor(int n, int m);
  void FormShow();

 protected:
  QString Section() const override;
  QString FileFor(int aar, int uke) const override;
  DayChartData ReadDay() const override;
  int IndexSeries() const override;
  bool ValueLabelsWithStart() const override { return true; }
  void closeEvent(QCloseEvent* event) override;

 private:
  int n_ = 1, m_ = 1;
};

extern TEnergiChartForm* EnergiChartForm;
extern TpHTempChartForm* pHTempChartForm;

// A channel name of the MCU3 card at `address`: VarFil [MCU<address>] `key`.
QString Mcu3ChannelName(int address, const QString& key, const QString& fallback);

// Fills the display's entries for the two charts.
void RegisterEnergyCharts();
