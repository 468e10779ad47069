#pragma once
// A small live trend recorder: up to ten series of (time, value) points drawn as lines
// on a black plot that grows to the right, with a time axis below, one or two value axes
// on the left, a legend, live value labels and a cursor that reads every series at a
// clicked time. Analog monitor and status windows embed it and feed it every few
// seconds.
//
// Each new point draws only its own segment into the plot's picture; the picture is
// drawn again from the point lists only when the plot's height changes or a plot starts,
// so adding a point costs the same however many the plot holds. The point budget bounds
// memory.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "core/prosess_frame.h"

class QLabel;
class QScrollArea;
class TPlotFrame;

// One series: its points in time order and how it is shown.
struct TSerie {
  struct Point {
    qint64 timeMs;  // milliseconds since the epoch
    double value;
  };
  std::vector<Point> points;
  int colour = 0;  // 0x00BBGGRR
  QString name;
  int legendColumn = 0;  // 0: no legend entry
  int legendRow = 0;
  int axis = 1;  // 1 or 2
  int decimals = 0;
  QPointer<QLabel> valueLabel;
};

// The plot's paint box: shows its picture.
class TPlotPaintBox : public QWidget {
 public:
  explicit TPlotPaintBox(TPlotFrame* frame, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TPlotFrame* frame_;
};

// The value axes' paint box.
class TPlotScaleBox : public QWidget {
 public:
  explicit TPlotScaleBox(TPlotFrame* frame, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TPlotFrame* frame_;
};

class TPlotFrame : public TProsessFrame {
  Q_OBJECT

 public:
  explicit TPlotFrame(QWidget* parent = nullptr);
  ~TPlotFrame() override;

  static constexpr int kMaxSeries = 10;
  // The cursor column's colour: blue as the settings store it.
  static constexpr int kCursorColour = 16711680;

  QWidget* LeftPanel;
  TPlotScaleBox* ScalePaintBox;
  QWidget* ScrollPanel;
  QScrollArea* ScrollBox;
  TPlotPaintBox* PaintBox;

  // Starts a new plot. axis2Ticks 0: one value axis.
  void Setup(int seriesCount, int axis1Low, int axis1High, int axis1Ticks, int axis2Low, int axis2High,
             int axis2Ticks, int axis1ValueSeries, int axis2ValueSeries, int pointBudget, const QString& axis1Unit,
             const QString& axis2Unit, double secondsPerPixel, QLabel* timeLabel, bool digitalTemperature);
  // axis: 0 = value axis 1, 1 = value axis 2.
  void SetSeries(int series, int legendColumn, int legendRow, const QString& name, int axis, int decimals,
                 QLabel* valueLabel);
  void AddPoint(int series, bool scroll, const QDateTime& time, double value);
  void AddPointNow(int series, bool scroll, double value);
  // Frees every series' points; no series are in use afterwards.
  void ClearPoints();

  int SeriesCount() const { return seriesCount_; }
  const TSerie& Series(int n) const { return series_[n - 1]; }
  int PointBudget() const { return budget_; }
  int BottomMargin() const { return bottom_; }
  int WidthBlocks() const { return widthBlocks_; }
  bool LiveValues() const { return live_; }
  // -1: no cursor.
  int CursorX() const { return cursorX_; }
  // The plot's x of a time, y of a value on axis 1 or 2.
  int XOf(const QDateTime& time) const;
  int YOf(double value, int axis) const;
  // The picture the plot shows.
  const QImage& Picture() const { return picture_; }

  // Draws the whole picture again from the point lists (a new height or a new plot).
  void RedrawPicture();

  // The mouse on the plot (cursor) and on the value axes (cursor off).
  void PlotMouseDown(int x);
  void ScaleMouseDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TPlotPaintBox;
  friend class TPlotScaleBox;

  struct Axis {
    int low = 0, high = 1, ticks = 0;
    QString unit;
    int valueSeries = 0;
    bool hasLast = false;
    double last = 0;
    int decimals = 0;
    int colour = 0;
  };

  int XOfMs(qint64 timeMs) const;
  void ResetSeries();
  void GrowWidth(int x);
  void DrawTimeTicks(QPainter& painter, int fromBlock, int toBlock) const;
  void DrawLegend(QPainter& painter) const;
  void DrawSegment(const TSerie& serie, const TSerie::Point& from, const TSerie::Point& to);
  void SetCursorColumn(int x, bool on);
  void PaintScale(QPainter& painter) const;
  void PictureResized();
  void ShowLabel(int n, double value);

  std::array<TSerie, kMaxSeries> series_;
  int seriesCount_ = 0;
  Axis axes_[2];
  double msPerPixel_ = 1000;
  qint64 startMs_ = 0;
  int budget_ = 0;
  int top_ = 10, bottom_ = 30, left_ = 20, right_ = 30;
  int widthBlocks_ = 0;
  bool firstPending_ = true;
  bool live_ = true;
  bool digitalTemperature_ = false;
  int cursorX_ = -1;
  QPointer<QLabel> timeLabel_;
  QImage picture_;
};
