/*
 * Keeps the trend plot in an off-screen picture that the paint box copies to the screen, while the
 * scale box paints the value axes straight from the frame's state. Setup starts a plot and resets
 * every series, so SetSeries and AddPoint come after it. Each AddPoint draws only its new segment
 * and widens the plot in 100-pixel blocks. The whole picture is drawn again only for a new plot, a
 * new height or a narrower paint box. A click on the plot sets a cursor column and shows every
 * series' value at that time, and a click on the scale box returns the labels to live values.
 */
#include "mcu/plot_frame.h"

#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/text_conversions.h"
#include "platform/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Default colour of each series by index, in the settings' encoding that ColourFromValue reads.
constexpr int kDefaultSeriesColours[TPlotFrame::kMaxSeries] = {255,     65280,    65535,   16744319, 16777215,
                                                               32768,   16776960, 12632256, 8421376, 12632256};
// The plot grows in blocks of this width, and the time axis has one tick per block.
constexpr int kBlockPixels = 100;
// Height of one legend row below the time axis.
constexpr int kLegendRowPixels = 15;
const QRgb kPlotBackground = qRgb(0, 0, 0);

// Auto-fill with a black window colour, so any area the contents leave uncovered stays black.
void FillBlack(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Text with its top-left corner at (x, y), as the plot's texts are placed.
void TextAt(QPainter& painter, int x, int y, const QString& text) {
  // drawText places the baseline at y, so adding the ascent puts the text's top at y.
  painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

// nearbyint rounds in the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives 4.
long long Nearest(double value) { return static_cast<long long>(std::nearbyint(value)); }

}  // namespace

TPlotPaintBox::TPlotPaintBox(TPlotFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("PaintBox"));
  // paintEvent fills its whole rectangle from the picture, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotPaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Copies only the exposed rectangle, at the same coordinates, so the picture must match the
  // widget's size.
  painter.drawImage(event->rect(), frame_->Picture(), event->rect());
}

void TPlotPaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Every resize of the paint box, by GrowWidth or by the event filter, brings the picture to the
  // new size.
  frame_->PictureResized();
}

void TPlotPaintBox::mousePressEvent(QMouseEvent* event) { frame_->PlotMouseDown(event->position().toPoint().x()); }

TPlotScaleBox::TPlotScaleBox(TPlotFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("ScalePaintBox"));
}

void TPlotScaleBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  frame_->PaintScale(painter);
}

void TPlotScaleBox::mousePressEvent(QMouseEvent*) { frame_->ScaleMouseDown(); }

TPlotFrame::TPlotFrame(QWidget* parent) : TProsessFrame(parent) {
  setObjectName(QStringLiteral("PlotFrame"));
  // A fixed-width left panel holds the scale box, and the scroll panel takes all remaining width.
  auto* layout = new QHBoxLayout(FramePanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  LeftPanel = new QWidget(FramePanel);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  // One axis at x 40 fits in 44 pixels; Setup widens the panel to 84 for a second axis at x 80.
  LeftPanel->setFixedWidth(44);
  FillBlack(LeftPanel);
  auto* left = new QVBoxLayout(LeftPanel);
  left->setContentsMargins(0, 0, 0, 0);
  ScalePaintBox = new TPlotScaleBox(this, LeftPanel);
  left->addWidget(ScalePaintBox);
  ScrollPanel = new QWidget(FramePanel);
  ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
  auto* scroll = new QVBoxLayout(ScrollPanel);
  scroll->setContentsMargins(0, 0, 0, 0);
  ScrollBox = new QScrollArea(ScrollPanel);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The paint box keeps its own width, so it can be wider than the view and scroll sideways; the
  // event filter sets its height.
  ScrollBox->setWidgetResizable(false);
  FillBlack(ScrollBox->viewport());
  // setWidget reparents the box into the scroll area.
  PaintBox = new TPlotPaintBox(this, nullptr);
  ScrollBox->setWidget(PaintBox);
  scroll->addWidget(ScrollBox);
  layout->addWidget(LeftPanel);
  layout->addWidget(ScrollPanel, 1);
  ScrollBox->viewport()->installEventFilter(this);
  // Before any Setup the series have their defaults and the picture already matches the box.
  ResetSeries();
  PictureResized();
}

TPlotFrame::~TPlotFrame() { ClearPoints(); }

bool TPlotFrame::eventFilter(QObject* watched, QEvent* event) {
  // The plot is as high as the scroll box shows; a new height draws it again, and both
  // paint boxes are repainted.
  if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize) {
    const int height = ScrollBox->viewport()->height();
    // The resize reaches PictureResized through resizeEvent, and a new height redraws the whole
    // picture.
    if (PaintBox->height() != height) PaintBox->resize(PaintBox->width(), height);
    PictureResized();
    PaintBox->update();
    ScalePaintBox->update();
  }
  return TProsessFrame::eventFilter(watched, event);
}

void TPlotFrame::ResetSeries() {
  for (int i = 0; i < kMaxSeries; ++i) {
    TSerie& serie = series_[i];
    serie.points.clear();
    // clear alone keeps the capacity; shrink_to_fit gives the memory back.
    serie.points.shrink_to_fit();
    serie.colour = kDefaultSeriesColours[i];
    // DrawLegend skips a series whose name is its number followed by '*'.
    serie.name = QString::number(i + 1);
    serie.legendColumn = 0;
    serie.legendRow = 0;
    serie.axis = 1;
    serie.decimals = 0;
    serie.valueLabel = nullptr;
  }
}

void TPlotFrame::ClearPoints() {
  for (TSerie& serie : series_) {
    serie.points.clear();
    serie.points.shrink_to_fit();
  }
  // With no series in use, AddPoint rejects every series number until the next Setup.
  seriesCount_ = 0;
}

void TPlotFrame::Setup(int seriesCount, int axis1Low, int axis1High, int axis1Ticks, int axis2Low, int axis2High,
                       int axis2Ticks, int axis1ValueSeries, int axis2ValueSeries, int pointBudget,
                       const QString& axis1Unit, const QString& axis2Unit, double secondsPerPixel, QLabel* timeLabel,
                       bool digitalTemperature) {
  if (seriesCount_ > 0) ClearPoints();
  const bool twoAxes = axis2Ticks > 0;
  axes_[0] = Axis{axis1Low, axis1High, axis1Ticks, axis1Unit, axis1ValueSeries};
  // Without a second axis its value series is 0, which no series number (1 or more) matches in
  // AddPoint.
  axes_[1] = Axis{axis2Low, axis2High, axis2Ticks, axis2Unit, twoAxes ? axis2ValueSeries : 0};
  // Each AddPoint call spends one point, including calls rejected for a bad series number.
  budget_ = pointBudget;
  // A pixel is at least a millisecond: the x of a time is a whole division by it.
  msPerPixel_ = std::max(1.0, secondsPerPixel * 1000.0);
  digitalTemperature_ = digitalTemperature;
  timeLabel_ = timeLabel;
  seriesCount_ = std::clamp(seriesCount, 0, kMaxSeries);
  LeftPanel->setFixedWidth(twoAxes ? 84 : 44);
  ResetSeries();
  top_ = 10;
  bottom_ = 30;
  left_ = 20;
  right_ = 30;
  // Provisional: the first point's own time replaces it while firstPending_ is set.
  startMs_ = zov::Now().toMSecsSinceEpoch();
  widthBlocks_ = 0;
  cursorX_ = -1;
  // Fills the panel: a width of 650 gives x 500, hence 6 blocks and a box 6*100+20+30 = 650 wide.
  GrowWidth(ScrollPanel->width() - left_ - right_ - kBlockPixels);
  firstPending_ = true;
  live_ = true;
  if (timeLabel_) timeLabel_->hide();
  RedrawPicture();
  ScalePaintBox->update();
}

void TPlotFrame::SetSeries(int series, int legendColumn, int legendRow, const QString& name, int axis, int decimals,
                           QLabel* valueLabel) {
  if (series < 1 || series > kMaxSeries) return;
  TSerie& serie = series_[series - 1];
  serie.legendColumn = legendColumn;
  serie.legendRow = legendRow;
  serie.name = name;
  // Only 1 selects value axis 2; every other value selects axis 1.
  serie.axis = axis == 1 ? 2 : 1;
  serie.decimals = decimals;
  serie.valueLabel = valueLabel;
  // The bottom margin only grows to fit the legend: row 2 needs 2*15+32 = 62.
  bottom_ = std::max(bottom_, legendRow * kLegendRowPixels + 32);
  RedrawPicture();
  ScalePaintBox->update();
}

int TPlotFrame::XOfMs(qint64 timeMs) const {
  // With 5000 ms per pixel, a time 12500 ms after the start gives 2.5, which rounds to 2, so x is
  // 22.
  return static_cast<int>(Nearest(static_cast<double>(timeMs - startMs_) / msPerPixel_)) + left_;
}

int TPlotFrame::XOf(const QDateTime& time) const { return XOfMs(time.toMSecsSinceEpoch()); }

int TPlotFrame::YOf(double value, int axis) const {
  const Axis& a = axes_[axis == 2 ? 1 : 0];
  // An axis without a span is drawn as if it were one unit high.
  const int span = a.high != a.low ? a.high - a.low : 1;
  const int height = PaintBox->height();
  // Low lands on the base line and high lands on top_: with height 300, margins 10/30 and axis
  // 0..100, the value 50 gives 270-130 = 140.
  return height - bottom_ - static_cast<int>(Nearest((value - a.low) * (height - top_ - bottom_) / span));
}

void TPlotFrame::GrowWidth(int x) {
  // x 250 needs 3 blocks; the width never shrinks here.
  const int blocks = x / kBlockPixels + 1;
  if (blocks <= widthBlocks_) return;
  QScrollBar* bar = ScrollBox->horizontalScrollBar();
  // A view within 50 pixels of the end counts as at the end and keeps following the newest points
  // after the resize.
  const bool atRightEnd = bar->value() >= bar->maximum() - 50;
  widthBlocks_ = blocks;
  PaintBox->resize(blocks * kBlockPixels + left_ + right_, ScrollBox->viewport()->height());
  PictureResized();
  if (atRightEnd) bar->setValue(bar->maximum());
}

void TPlotFrame::PictureResized() {
  const QSize size = PaintBox->size();
  if (picture_.size() == size) return;
  // A missing picture, a new height or a narrower box needs a full redraw; only a wider box keeps
  // what is drawn.
  if (picture_.isNull() || picture_.height() != size.height() || size.width() < picture_.width()) {
    RedrawPicture();
    ScalePaintBox->update();
    return;
  }
  // Wider only: what is drawn keeps its place; the time axis goes on to the new end.
  const int oldWidth = picture_.width();
  QImage wider(size, QImage::Format_RGB32);
  wider.fill(kPlotBackground);
  {
    QPainter painter(&wider);
    painter.drawImage(0, 0, picture_);
  }
  picture_ = std::move(wider);
  QPainter painter(&picture_);
  const int base = picture_.height() - bottom_;
  painter.setPen(ColourFromValue(65535));
  painter.drawLine(oldWidth - 1, base, picture_.width() - 1, base);
  // Starts one block before the old edge (old width 650 gives block 5), so a tick whose label met
  // the old edge is drawn again in full.
  DrawTimeTicks(painter, std::max(0, (oldWidth - left_) / kBlockPixels - 1), widthBlocks_);
  PaintBox->update();
}

void TPlotFrame::DrawTimeTicks(QPainter& painter, int fromBlock, int toBlock) const {
  const int base = picture_.height() - bottom_;
  for (int i = fromBlock; i <= toBlock; ++i) {
    const int x = left_ + i * kBlockPixels;
    painter.setPen(ColourFromValue(65535));
    painter.drawLine(x, base, x, base + 10);
    painter.setPen(Qt::white);
    // Block i stands for i*100 pixels of time: at 5000 ms per pixel each block is 500 s.
    const qint64 timeMs = startMs_ + static_cast<qint64>(Nearest(i * kBlockPixels * msPerPixel_));
    TextAt(painter, x - 20, base + 12, TimeText(QDateTime::fromMSecsSinceEpoch(timeMs).time()));
  }
}

void TPlotFrame::DrawLegend(QPainter& painter) const {
  const int height = picture_.height();
  for (int n = 1; n <= kMaxSeries; ++n) {
    const TSerie& serie = series_[n - 1];
    if (serie.legendColumn == 0 || serie.name == QString::number(n) + QLatin1Char('*')) continue;
    painter.setPen(ColourFromValue(serie.colour));
    // Column 1 starts at left_, and each column is one block wide; rows run 15 pixels apart below
    // the base line.
    TextAt(painter, serie.legendColumn * kBlockPixels + left_ - kBlockPixels,
           height + serie.legendRow * kLegendRowPixels - bottom_ + 15, serie.name);
  }
}

void TPlotFrame::RedrawPicture() {
  // A box with no size still gets a valid 1x1 image.
  picture_ = QImage(PaintBox->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture_.fill(kPlotBackground);
  QPainter painter(&picture_);
  const int base = picture_.height() - bottom_;
  painter.setPen(ColourFromValue(65535));
  painter.drawLine(left_, base, picture_.width() - 1, base);
  DrawTimeTicks(painter, 0, widthBlocks_);
  QPolygon line;
  for (int n = 1; n <= seriesCount_; ++n) {
    const TSerie& serie = series_[n - 1];
    if (serie.points.empty()) continue;
    line.resize(static_cast<int>(serie.points.size()));
    for (std::size_t i = 0; i < serie.points.size(); ++i)
      line.setPoint(static_cast<int>(i), XOfMs(serie.points[i].timeMs), YOf(serie.points[i].value, serie.axis));
    painter.setPen(ColourFromValue(serie.colour));
    // The single point makes a one-point series visible, since a polyline needs two.
    painter.drawPoint(line.point(0));
    if (line.size() > 1) painter.drawPolyline(line);
  }
  DrawLegend(painter);
  // The painter must end before SetCursorColumn edits pixels directly.
  painter.end();
  if (cursorX_ >= 0) SetCursorColumn(cursorX_, true);
  PaintBox->update();
}

void TPlotFrame::DrawSegment(const TSerie& serie, const TSerie::Point& from, const TSerie::Point& to) {
  const QPoint a(XOfMs(from.timeMs), YOf(from.value, serie.axis));
  const QPoint b(XOfMs(to.timeMs), YOf(to.value, serie.axis));
  {
    QPainter painter(&picture_);
    painter.setPen(ColourFromValue(serie.colour));
    painter.drawLine(a, b);
  }
  // Repaints only the segment's bounding box, grown by a pixel for the pen.
  PaintBox->update(QRect(a, b).normalized().adjusted(-1, -1, 1, 1));
}

void TPlotFrame::AddPointNow(int series, bool scroll, double value) { AddPoint(series, scroll, zov::Now(), value); }

void TPlotFrame::AddPoint(int series, bool scroll, const QDateTime& time, double value) {
  if (budget_ <= 0) return;
  --budget_;
  if (series < 1 || series > seriesCount_) return;
  const qint64 timeMs = time.toMSecsSinceEpoch();
  // The first point anchors the time axis at its own time, so it lands at left_; the tick labels
  // change, hence the redraw.
  if (firstPending_) {
    startMs_ = timeMs;
    firstPending_ = false;
    GrowWidth(ScrollPanel->width() - left_ - right_ - kBlockPixels);
    RedrawPicture();
  }
  TSerie& serie = series_[series - 1];
  serie.points.push_back({timeMs, value});
  // Joins the new point to the point added before it in this series.
  if (serie.points.size() > 1) DrawSegment(serie, serie.points[serie.points.size() - 2], serie.points.back());
  // Widens the plot up to the current time, not to the point's time.
  if (scroll) GrowWidth(XOfMs(zov::Now().toMSecsSinceEpoch()));
  // An axis shows the last value of its value series in that series' colour; the value series 0
  // matches no series.
  for (Axis& axis : axes_)
    if (axis.valueSeries == series) {
      axis.hasLast = true;
      axis.last = value;
      axis.decimals = serie.decimals;
      axis.colour = serie.colour;
      ScalePaintBox->update();
    }
  if (live_ && serie.valueLabel) ShowLabel(series, value);
}

void TPlotFrame::ShowLabel(int n, double value) {
  const TSerie& serie = series_[n - 1];
  serie.valueLabel->setText(FormatFixed(value, 0, serie.decimals));
  // Channels 1..4 and the rest get different signal kinds in the tooltip, swapped by the digital
  // temperature flag.
  const bool low = n <= 4;
  const char* kind = digitalTemperature_ ? (low ? " (ZOV Digital temperature)" : " (4-20mA)")
                                         : (low ? " (4-20mA)" : " (pt-100)");
  serie.valueLabel->setToolTip(QStringLiteral("Ch:") + QString::number(n) + QString::fromLatin1(kind));
}

void TPlotFrame::SetCursorColumn(int x, bool on) {
  if (x < 0 || x >= picture_.width()) return;
  const QRgb cursor = ColourFromValue(kCursorColour).rgb();
  const QRgb from = on ? kPlotBackground : cursor;
  const QRgb to = on ? cursor : kPlotBackground;
  const int last = std::min(picture_.height() - 1, picture_.height() - bottom_);
  // Swaps only background pixels, so lines crossing the column survive, and turning the cursor off
  // undoes exactly this.
  for (int y = std::max(0, top_); y <= last; ++y)
    if (picture_.pixel(x, y) == from) picture_.setPixel(x, y, to);
  PaintBox->update(QRect(x, 0, 1, picture_.height()));
}

void TPlotFrame::PlotMouseDown(int x) {
  if (seriesCount_ <= 0) return;
  live_ = false;
  // XOfMs in reverse, half a pixel earlier: at 5000 ms per pixel, x 22 gives 7500 ms, and XOfMs
  // maps that back to 22.
  const qint64 timeMs = static_cast<qint64>(Nearest((x - left_) * msPerPixel_ - msPerPixel_ / 2)) + startMs_;
  if (cursorX_ >= 0) SetCursorColumn(cursorX_, false);
  cursorX_ = XOfMs(timeMs);
  SetCursorColumn(cursorX_, true);
  for (int n = 1; n <= seriesCount_; ++n) {
    const TSerie& serie = series_[n - 1];
    if (!serie.valueLabel) continue;
    // The first point strictly later than the cursor time; the search needs each series' points in
    // time order.
    const auto later = std::upper_bound(serie.points.begin(), serie.points.end(), timeMs,
                                        [](qint64 t, const TSerie::Point& p) { return t < p.timeMs; });
    if (later == serie.points.end())
      serie.valueLabel->clear();
    else
      serie.valueLabel->setText(FormatFixed(later->value, 0, serie.decimals));
  }
  const QString text = DateTimeText(QDateTime::fromMSecsSinceEpoch(timeMs));
  PaintBox->setToolTip(text);
  if (timeLabel_) {
    timeLabel_->setText(text);
    timeLabel_->show();
  }
}

void TPlotFrame::ScaleMouseDown() {
  // Labels keep the cursor's values until each series' next point.
  live_ = true;
  if (cursorX_ >= 0) SetCursorColumn(cursorX_, false);
  cursorX_ = -1;
  PaintBox->setToolTip(QString());
  if (timeLabel_) timeLabel_->hide();
}

void TPlotFrame::PaintScale(QPainter& painter) const {
  painter.fillRect(ScalePaintBox->rect(), Qt::black);
  const int height = PaintBox->height();
  const int base = height - bottom_;
  const int axisCount = axes_[1].ticks > 0 ? 2 : 1;
  for (int a = 1; a <= axisCount; ++a) {
    const Axis& axis = axes_[a - 1];
    const int x = 40 * a;
    painter.setPen(Qt::white);
    painter.drawLine(x, base, x, top_);
    if (axis.ticks > 0)
      for (int f = 0; f <= axis.ticks; ++f) {
        // Tick values are rounded to whole numbers: 0..100 with 3 ticks gives 0, 33, 67 and 100.
        const long long value = Nearest(static_cast<double>(axis.high - axis.low) / axis.ticks * f + axis.low);
        // Uses the paint box's height and margins, as the plot's points do.
        const int y = YOf(static_cast<double>(value), a);
        painter.drawLine(x - 10, y, x, y);
        TextAt(painter, x - 32, y - painter.fontMetrics().height() / 2, IntToTextRight(value, 3));
      }
    TextAt(painter, x - 38, base + 12, axis.unit);
    if (axis.hasLast) {
      painter.setPen(ColourFromValue(axis.colour));
      // The axis's last value goes below the unit, in its series' colour.
      TextAt(painter, x - 38, base + 24, FormatFixed(axis.last, 6, axis.decimals));
    }
  }
}
