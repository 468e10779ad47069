/*
 * Drives a plot frame widget under a manual clock and checks its geometry and pixels. The fixture
 * shows a 640 by 300 frame, and Start sets it up for two series at 10 s a pixel. Each test adds
 * timed points, then reads back the picture, positions from XOf and YOf, margins and label texts.
 * Setup comes before AddPoint, and mouse calls on the plot and on the scale switch between a
 * standing cursor and live values.
 */
#include "mcu/plot_frame.h"

#include "platform/clock.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

const QDateTime kPlotStart(QDate(2024, 5, 6), QTime(12, 0));
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kBlack = qRgb(0, 0, 0);

class PlotFrameTest : public ::testing::Test {
 protected:
  // The frame is shown and events are processed so that layout gives the paint box its size before
  // the tests read heights and widths.
  PlotFrameTest() : clock_(kPlotStart) {
    zov::SetClock(&clock_);
    frame_.resize(640, 300);
    frame_.show();
    QApplication::processEvents();
  }
  // The clock is global, so it is cleared before this fixture's clock is destroyed.
  ~PlotFrameTest() override { zov::SetClock(nullptr); }

  // Two series on one axis 0..100, 10 s a pixel.
  void Start(int budget = 1000, int axis2Ticks = 0) {
    // The default budget of 1000 is more than any test adds, so only the budget test runs it out.
    frame_.Setup(2, 0, 100, 4, 0, 50, axis2Ticks, 1, 2, budget, QStringLiteral("%"), QStringLiteral("C"), 10,
                 &timeLabel_, false);
  }
  QDateTime At(int seconds) const { return kPlotStart.addSecs(seconds); }
  // Sums the points stored in series 1 through SeriesCount, so calls naming series 0 or 3 add
  // nothing here.
  int PointCount() const {
    int count = 0;
    for (int n = 1; n <= frame_.SeriesCount(); ++n) count += static_cast<int>(frame_.Series(n).points.size());
    return count;
  }

  zov::ManualClock clock_;
  TPlotFrame frame_;
  QLabel timeLabel_;
};

TEST_F(PlotFrameTest, TheBudgetEndsThePlotAndBadSeriesUseItUp) {
  // Budget 3: the first point leaves 2, the series-0 call leaves 1, and the third point leaves 0.
  // After that, points are neither stored nor drawn, so the count stays 2 and the picture stays
  // the same.
  Start(3);
  frame_.AddPoint(1, false, At(0), 10);
  frame_.AddPoint(0, false, At(10), 20);  // no series 0: budget spent, nothing drawn
  frame_.AddPoint(1, false, At(20), 30);
  const QImage before = frame_.Picture();
  frame_.AddPoint(1, false, At(30), 90);
  frame_.AddPoint(3, false, At(40), 90);  // above the series count
  EXPECT_EQ(frame_.PointBudget(), 0);
  EXPECT_EQ(PointCount(), 2);
  EXPECT_EQ(frame_.Picture(), before) << "the fourth point draws nothing";
}

TEST_F(PlotFrameTest, SixHundredSecondsAPixelPutsAnHourInSixPixels) {
  // At 600 s a pixel, 3600 s / 600 = 6 pixels.
  frame_.Setup(1, 0, 10, 2, 0, 0, 0, 1, 0, 100, QString(), QString(), 600, nullptr, false);
  frame_.AddPoint(1, false, At(0), 5);
  EXPECT_EQ(frame_.XOf(At(0)), 20) << "the first point sits at the left margin";
  EXPECT_EQ(frame_.XOf(At(3600)) - frame_.XOf(At(0)), 6);
}

TEST_F(PlotFrameTest, OneOrTwoValueAxes) {
  Start(100, 0);
  EXPECT_EQ(frame_.LeftPanel->width(), 44);
  // Ticks on the second axis add a second axis, 84 - 44 = 40 pixels more in the left panel.
  Start(100, 5);
  EXPECT_EQ(frame_.LeftPanel->width(), 84);
}

TEST_F(PlotFrameTest, ALegendRowGrowsTheBottomMargin) {
  Start();
  EXPECT_EQ(frame_.BottomMargin(), 30);
  // A legend row raises the margin from 30 to 77, and a later SetSeries does not lower it.
  frame_.SetSeries(2, 1, 3, QStringLiteral("Temp"), 0, 1, nullptr);
  EXPECT_EQ(frame_.BottomMargin(), 77);
  frame_.SetSeries(1, 2, 1, QStringLiteral("pH"), 0, 1, nullptr);
  EXPECT_EQ(frame_.BottomMargin(), 77) << "never shrinks";
}

TEST_F(PlotFrameTest, AnAxisWithoutASpanIsDrawnOneUnitHigh) {
  // Minimum and maximum are both 5, so the span is taken as 1: value 5 maps to the bottom, height
  // - 30, and value 6 maps to the top margin at 10.
  frame_.Setup(1, 5, 5, 2, 0, 0, 0, 1, 0, 100, QString(), QString(), 10, nullptr, false);
  const int height = frame_.PaintBox->height();
  EXPECT_EQ(frame_.YOf(5, 1), height - 30);
  EXPECT_EQ(frame_.YOf(6, 1), 10);
  frame_.ScalePaintBox->grab();  // paints its ticks without dividing by zero
}

TEST_F(PlotFrameTest, EachPointDrawsItsSegmentInTheSeriesColour) {
  Start();
  // Both points are at 50, so the row YOf(50) is red over the 40 pixels from At(0) to At(400).
  frame_.AddPoint(1, false, At(0), 50);
  frame_.AddPoint(1, false, At(400), 50);
  const int y = frame_.YOf(50, 1);
  for (int x = frame_.XOf(At(0)); x <= frame_.XOf(At(400)); ++x) EXPECT_EQ(frame_.Picture().pixel(x, y), kRed) << x;
  // What the plot shows is its picture.
  const QImage shown = frame_.PaintBox->grab().toImage();
  EXPECT_EQ(shown.pixel(frame_.XOf(At(200)), y), kRed);
  // A new height draws the plot again from its points.
  frame_.resize(640, 360);
  QApplication::processEvents();
  const int y2 = frame_.YOf(50, 1);
  ASSERT_NE(y2, y);
  EXPECT_EQ(frame_.Picture().pixel(frame_.XOf(At(200)), y2), kRed);
  EXPECT_EQ(frame_.Picture().height(), frame_.PaintBox->height());
}

TEST_F(PlotFrameTest, TheCursorTurnsItsColumnBlueAndReadsEverySeries) {
  QLabel first, second;
  Start();
  frame_.SetSeries(1, 0, 0, QStringLiteral("A"), 0, 1, &first);
  frame_.SetSeries(2, 0, 0, QStringLiteral("B"), 0, 0, &second);
  // Series 1 has a point every 100 s up to 2000 s. Series 2 has points only at 0 s and 500 s, so a
  // cursor at 1000 s finds no later series-2 point.
  for (int i = 0; i <= 20; ++i) frame_.AddPoint(1, false, At(i * 100), 50);
  frame_.AddPoint(2, false, At(0), 10);
  frame_.AddPoint(2, false, At(500), 20.5);
  EXPECT_EQ(first.text(), QStringLiteral("50.0"));
  EXPECT_EQ(first.toolTip(), QStringLiteral("Ch:1 (4-20mA)"));

  const int x = frame_.XOf(At(1000));
  // The column is blue from the top margin down to the base, except where the series line and the
  // base line cross it.
  frame_.PlotMouseDown(x);
  EXPECT_FALSE(frame_.LiveValues());
  EXPECT_EQ(frame_.CursorX(), x);
  const QImage& picture = frame_.Picture();
  const int base = picture.height() - frame_.BottomMargin();
  const int seriesY = frame_.YOf(50, 1);
  for (int y = 10; y <= base; ++y) {
    if (y == seriesY || y == base) continue;
    EXPECT_EQ(picture.pixel(x, y), kBlue) << y;
  }
  EXPECT_EQ(picture.pixel(x, seriesY), kRed) << "the series stays visible";
  EXPECT_EQ(picture.pixel(x, 5), kBlack) << "above the top margin";
  EXPECT_EQ(frame_.PaintBox->grab().toImage().pixel(x, 40), kBlue);
  // Series 1 reads its point at the cursor, series 2 has none later.
  EXPECT_EQ(first.text(), QStringLiteral("50.0"));
  EXPECT_EQ(second.text(), QString());
  EXPECT_TRUE(timeLabel_.isVisibleTo(&frame_) || !timeLabel_.isHidden());
  EXPECT_EQ(timeLabel_.text(), frame_.PaintBox->toolTip());
  // Live values stay off while the cursor stands.
  frame_.AddPoint(2, false, At(2100), 33);
  EXPECT_EQ(second.text(), QString());

  // At 300 s, the next series-2 point is 20.5 at 500 s; with 0 decimals it rounds half to even,
  // giving "20". The old column goes back to black.
  frame_.PlotMouseDown(frame_.XOf(At(300)));
  // The first point later than the cursor, 0 decimals, halves to even.
  EXPECT_EQ(second.text(), QStringLiteral("20"));
  for (int y = 0; y < picture.height(); ++y) EXPECT_NE(picture.pixel(x, y), kBlue) << "the old column is erased at " << y;
  EXPECT_EQ(picture.pixel(x, 40), kBlack);

  frame_.ScaleMouseDown();
  EXPECT_TRUE(frame_.LiveValues());
  EXPECT_EQ(frame_.CursorX(), -1);
  EXPECT_TRUE(timeLabel_.isHidden());
  EXPECT_EQ(frame_.Picture().pixel(frame_.XOf(At(300)), 40), kBlack);
}

TEST_F(PlotFrameTest, LiveLabelsNameTheChannelKind) {
  struct Case {
    bool digital;
    int series;
    const char* hint;
  };
  // The hint depends on the digital flag and the series number, as these four cases fix.
  const Case cases[] = {{true, 4, "Ch:4 (ZOV Digital temperature)"},
                        {true, 5, "Ch:5 (4-20mA)"},
                        {false, 4, "Ch:4 (4-20mA)"},
                        {false, 5, "Ch:5 (pt-100)"}};
  for (const Case& c : cases) {
    QLabel label;
    frame_.Setup(6, 0, 100, 4, 0, 0, 0, 1, 0, 100, QString(), QString(), 10, nullptr, c.digital);
    frame_.SetSeries(c.series, 0, 0, QStringLiteral("x"), 0, 2, &label);
    frame_.AddPoint(c.series, false, At(0), 3.14159);
    EXPECT_EQ(label.text(), QStringLiteral("3.14"));
    EXPECT_EQ(label.toolTip(), QString::fromLatin1(c.hint));
  }
}

TEST_F(PlotFrameTest, ScrollingGrowsThePlotKeepingWhatIsDrawn) {
  Start();
  frame_.AddPoint(1, true, At(0), 50);
  frame_.AddPoint(1, true, At(100), 60);
  const int blocks = frame_.WidthBlocks();
  const QImage before = frame_.Picture();
  // The next point at 10000 s lies 1000 pixels on, past the 640-pixel frame, so the paint box
  // grows in blocks of 100 plus 50.
  clock_.Advance(10LL * 1000 * 1000);  // 1000 pixels on
  frame_.AddPoint(1, true, At(10000), 60);
  EXPECT_GT(frame_.WidthBlocks(), blocks);
  EXPECT_EQ(frame_.PaintBox->width(), frame_.WidthBlocks() * 100 + 50);
  EXPECT_EQ(frame_.Picture().width(), frame_.PaintBox->width());
  const int y = frame_.YOf(55, 1);
  // x = 25 lies midway between the points at x = 20 and x = 30, where the segment from 50 to 60
  // passes 55. That pixel must survive the growth.
  EXPECT_EQ(frame_.Picture().pixel(25, y), before.pixel(25, y));
}

}  // namespace
