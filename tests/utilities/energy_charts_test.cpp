/*
 * Tests the weekly chart windows for energy records and pH/temperature records. It covers week
 * arithmetic and file names, the point reduction that keeps what a plot of a given width shows,
 * and day extraction with smoothing. It also covers the forms' navigation, hover list, menus,
 * saved settings and geometry. Helpers build records with fixed values and encode them with
 * EncodeRecord into the bytes the forms read from Log/sync or Log. The form tests share a fixture
 * whose clock sits at 10:00 on a day of week 5, so a form opens that week's file at its Monday.
 * BoxRecorder catches any message box.
 */
#include "utilities/energy_charts.h"

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QLegend>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "core/translation.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"
#include "tests/support/window_picture.h"
#include "tests/utilities/energy_windows_fixture.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// Builds an energy record at the given time. The third fast analog value is the one tests vary;
// the other fast values stay at 40.5, 35.25 and 12.0, and the five second analogs at 100 through
// 500.
BrundoAnalogRecord Brundo(const QDateTime& at, double t3, std::uint8_t inputs = 0, std::uint8_t outputs = 0,
                          std::uint8_t speed = 0) {
  BrundoAnalogRecord r;
  r.time = RecordTimeOf(at);
  r.fastAnalog = {40.5, 35.25, t3, 12.0};
  r.analogSecond = {100, 200, 300, 400, 500};
  r.inputs = inputs;
  r.outputs = outputs;
  r.analogOut1 = speed;
  return r;
}

// Only sensor 1's temperature and pH vary. Sensor 2 stays at 22.5 and 70.
PHTempRecord PhTemp(const QDateTime& at, double temp1, int ph1) {
  PHTempRecord r;
  r.time = RecordTimeOf(at);
  r.fastAnalog3Mean = temp1;
  r.fastAnalog4Mean = 22.5;
  r.analogSecond3Mean = static_cast<std::uint16_t>(ph1);
  r.analogSecond4Mean = 70;
  return r;
}

template <typename Record>
QByteArray Bytes(const std::vector<Record>& records) {
  // Takes kSize bytes of each record's encoding, so the result is records.size() times kSize bytes
  // long.
  QByteArray out;
  for (const Record& r : records) {
    const RecordBytes<Record> b = EncodeRecord(r);
    out.append(reinterpret_cast<const char*>(b.data()), Record::kSize);
  }
  return out;
}

// Every test day falls in January 2024. Days 29 to 31 are Monday to Wednesday of ISO week 5.
QDateTime At(int day, int hour, int minute = 0) { return QDateTime(QDate(2024, 1, day), QTime(hour, minute)); }

std::vector<double> Ys(const QList<QPointF>& points) {
  std::vector<double> ys;
  for (const QPointF& p : points) ys.push_back(p.y());
  return ys;
}

TEST(EnergyChartWeekTest, WeeksMondaysAndFileNames) {
  struct Case {
    int year, week;
    QDate monday;  // invalid: no such week
  };
  // Week 53 exists in 2020 but not in 2024, and week 0 never exists. Week 1 of 2025 starts in the
  // previous December.
  const Case cases[] = {{2024, 5, QDate(2024, 1, 29)}, {2024, 1, QDate(2024, 1, 1)}, {2020, 53, QDate(2020, 12, 28)},
                        {2024, 53, QDate()},          {2025, 1, QDate(2024, 12, 30)}, {2024, 0, QDate()}};
  for (const Case& c : cases) {
    // A week the year lacks gives no value, which compares as an invalid date.
    const std::optional<QDate> monday = IsoWeekMonday(c.year, c.week);
    EXPECT_EQ(monday.value_or(QDate()), c.monday) << c.year << " " << c.week;
  }
  struct Today {
    QDate date;
    int aar, uke;
  };
  // aar is the two-digit year. A day late in December can fall in week 1 of the next year (aar
  // 25), and one early in January in week 53 of the year before (aar 20).
  const Today todays[] = {{QDate(2024, 12, 31), 25, 1}, {QDate(2021, 1, 2), 20, 53}, {QDate(2024, 1, 31), 24, 5}};
  for (const Today& t : todays) {
    const ChartWeek week = DefaultChartWeek(t.date);
    EXPECT_EQ(week.aar, t.aar) << t.date.toString().toStdString();
    EXPECT_EQ(week.uke, t.uke);
  }
  // Names join the system number, the two-digit year and the zero-padded week. The pH name puts
  // system_channel first.
  EXPECT_EQ(EnergyChartFileName(1, 24, 5), QStringLiteral("1BrundoAnalog2405.rec"));
  EXPECT_EQ(PhTempChartFileName(2, 3, 24, 12), QStringLiteral("2_3pHTemp2412.rec"));
}

// The series holds what puts the same pixels on a plot as every point of the day would.
TEST(DrawnPointsTest, KeepsWhatThePlotShows) {
  // Forty plot columns over x from 0 to 1000, so each column spans 25 x units.
  constexpr int kColumns = 40;
  constexpr int kHeight = 200;
  // Paints the points as a one-pixel polyline after scaling x to columns. Two point lists pass
  // only if their images are identical.
  const auto picture = [](const QList<QPointF>& points) {
    QImage image(kColumns, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 0));
    QPolygonF line;
    for (const QPointF& p : points) line << QPointF(p.x() / 1000.0 * kColumns, p.y());
    painter.drawPolyline(line);
    return image;
  };
  struct Case {
    const char* name;
    QList<QPointF> points;
    qsizetype keptAtMost;  // 0: kept as they are
  };
  QList<QPointF> noisy, level, spike, outside, few;
  // 4000 points with an x step of 0.25 give 100 points per column, far above the 4 per column the
  // bound allows.
  for (int i = 0; i < 4000; ++i) {
    const qreal x = i / 4.0;
    noisy << QPointF(x, 20 + (i * 37) % 151);
    level << QPointF(x, 50);
    // Steps rise by 3 every 400 points, which is four columns. A single 190 at point 2001 must
    // survive the reduction.
    spike << QPointF(x, i == 2001 ? 190 : 60 + (i / 400) * 3);
  }
  // x runs from -125 to 1124.75, past both ends of 0 to 1000. The bound allows 8 extra points for
  // them.
  for (int i = -500; i < 4500; ++i) outside << QPointF(i / 4.0, 100 + (i % 50));
  // 160 points, 4 times 40, spaced 6 apart, must come back unchanged.
  for (int i = 0; i < 4 * kColumns; ++i) few << QPointF(i * 6.0, i % 9);
  const Case cases[] = {{"noise in every column", noisy, 4 * kColumns},
                        {"one level", level, 2},
                        {"a one-record spike on steps", spike, 4 * kColumns},
                        {"points beyond both ends", outside, 4 * kColumns + 8},
                        {"four points a column or fewer", few, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QPointF> kept = DrawnPoints(c.points, 0, 1000, kColumns);
    if (c.keptAtMost == 0) {
      EXPECT_EQ(kept, c.points);
      continue;
    }
    EXPECT_LE(kept.size(), c.keptAtMost);
    EXPECT_EQ(kept.front(), c.points.front());
    EXPECT_EQ(kept.back(), c.points.back());
    // Points of the day, in the order recorded.
    qsizetype at = 0;
    for (const QPointF& p : kept) {
      while (at < c.points.size() && c.points[at] != p) ++at;
      ASSERT_LT(at, c.points.size());
    }
    // The reduced series must paint the same pixels as the full one.
    EXPECT_EQ(picture(kept), picture(c.points));
  }
}

class EnergyChartTest : public EnergyWindowsTest {
 protected:
  // Week 5 is the clock's week, so forms open its file at its Monday.
  EnergyChartTest() : EnergyWindowsTest(QDateTime(QDate(2024, 1, 31), QTime(10, 0))) {}
  BoxRecorder boxes;  // a box a test does not expect fails it instead of waiting
};

TEST_F(EnergyChartTest, SmoothingSeesEveryRecordAndOnlyTheDayIsDrawn) {
  const QString file = SynkDir + QStringLiteral("1BrundoAnalog2405.rec");
  // One record before the day, three on it and one after. The first record of the day carries
  // inputs 0x05, outputs 0xF3 and speed 80.
  tree.WriteFile(QStringLiteral("Log/sync/1BrundoAnalog2405.rec"),
                 Bytes<BrundoAnalogRecord>({Brundo(At(28, 23, 59), 20), Brundo(At(29, 0, 0), 30, 0x05, 0xF3, 80),
                                            Brundo(At(29, 0, 1), 30), Brundo(At(29, 0, 2), 30), Brundo(At(30, 0, 0), 30)}));
  const DayChartData plain = EnergyDayData(file, QDate(2024, 1, 29), false);
  // Unsmoothed, only the three records of the day are drawn.
  EXPECT_EQ(Ys(plain.points[2]), (std::vector<double>{30, 30, 30}));
  const DayChartData smooth = EnergyDayData(file, QDate(2024, 1, 29), true);
  const std::vector<double> t3 = Ys(smooth.points[2]);
  ASSERT_EQ(t3.size(), 3u);
  // The expected values move 0.1 of the way from the day-before record's 20. That gives 20 + 0.1 ×
  // 10 = 21, then 21 + 0.1 × 9 = 21.9, then 21.9 + 0.1 × 8.1 = 22.71.
  EXPECT_NEAR(t3[0], 21.0, 1e-9);
  EXPECT_NEAR(t3[1], 21.9, 1e-9);
  EXPECT_NEAR(t3[2], 22.71, 1e-9);
  EXPECT_EQ(Ys(smooth.points[3]), (std::vector<double>{12, 12, 12}));  // smoothed too, but steady
  // Inputs as read, outputs 1..4 only, the speed divided by 10 with the percent as label.
  EXPECT_EQ(plain.points[9][0].y(), 5);
  // Outputs 0xF3 keep their low four bits, giving 3. Speed 80 plots as 8.
  EXPECT_EQ(plain.points[10][0].y(), 3);
  EXPECT_EQ(plain.points[11][0].y(), 8);
  EXPECT_EQ(plain.speedPercent[0], 80);
  // A file of whole records reports no torn bytes.
  EXPECT_EQ(plain.tornBytes, 0);
}

TEST_F(EnergyChartTest, ATornFileDrawsItsWholeRecordsAndIsReportedOnce) {
  QByteArray bytes = Bytes<BrundoAnalogRecord>({Brundo(At(29, 8), 20), Brundo(At(29, 9), 21)});
  // Three trailing bytes, less than one record.
  bytes.append("\x01\x02\x03", 3);
  tree.WriteFile(QStringLiteral("Log/sync/1BrundoAnalog2405.rec"), bytes);
  TEnergiChartForm form;
  form.ShowFor(1);
  EXPECT_EQ(form.Series[0]->count(), 2);
  form.NesteClick();
  // Stepping forward and back reloads the file, yet the torn-record error must be logged only
  // once.
  form.ForrigeClick();
  EXPECT_EQ(form.Series[0]->count(), 2);
  const QString errors = QString::fromUtf8(tree.RuntimeErrors(2024));
  EXPECT_EQ(errors.count(QStringLiteral("torn record")), 1) << errors.toStdString();
  form.close();
}

TEST_F(EnergyChartTest, TheEnergyChartOpensThisWeeksMondayAndSteps) {
  // Names stored under HeatExchanger1 and MCU35 label the series, the inputs and the outputs.
  // Analog5=False hides one series.
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("BrundoMCUCh"), QStringLiteral("35"));
  WriteVarFil(QStringLiteral("MCU35"), QStringLiteral("AnalogFixed1"), QStringLiteral("Hot in"));
  WriteVarFil(QStringLiteral("MCU35"), QStringLiteral("InPut3"), QStringLiteral("Door"));
  WriteVarFil(QStringLiteral("MCU35"), QStringLiteral("OutPut1"), QStringLiteral("Pump"));
  WriteVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("Analog5"), QStringLiteral("False"));
  std::vector<BrundoAnalogRecord> records;
  for (int day = 29; day <= 30; ++day)
    for (int hour = 6; hour < 18; ++hour) records.push_back(Brundo(At(day, hour), 20 + hour, 0x05, 0xF1, 100));
  // Only in the log folder: found there.
  tree.WriteFile(QStringLiteral("Log/1BrundoAnalog2405.rec"), Bytes(records));
  TEnergiChartForm form;
  EnergyWindows().openEnergyChart(1);
  // The sync folder has no file, so the path points into the log folder.
  EXPECT_EQ(form.FilePath(), LoggDir + QStringLiteral("1BrundoAnalog2405.rec"));
  EXPECT_EQ(form.Aar->value(), 24);
  EXPECT_EQ(form.Uke->value(), 5);
  // Opens on the Monday of the clock's week, not on the clock's own day.
  EXPECT_EQ(form.ShownDay(), QDate(2024, 1, 29));
  EXPECT_EQ(form.Chart->title(), QStringLiteral("29.01.2024"));
  EXPECT_EQ(form.Series[0]->count(), 12);
  EXPECT_EQ(form.Series[0]->name(), QStringLiteral("Hot in"));
  EXPECT_EQ(form.MenuItems[0]->text(), QStringLiteral("Hot in"));
  // A series with no stored name is labelled by its key.
  EXPECT_EQ(form.MenuItems[1]->text(), QStringLiteral("AnalogFixed2"));
  // Tags count from 1, so item 11 carries 12.
  EXPECT_EQ(form.MenuItems[11]->property("Tag").toInt(), 12);
  // AnalogFixed1 to 4 come first, then Analog1 to 5, so index 8 is the hidden Analog5 and its menu
  // item is unchecked.
  EXPECT_FALSE(form.Series[8]->isVisible());
  EXPECT_FALSE(form.MenuItems[8]->isChecked());
  EXPECT_EQ(form.BottomAxis->format(), QStringLiteral("hh:mm"));
  // 25 ticks mark each hour from 00:00 to 24:00.
  EXPECT_EQ(form.BottomAxis->tickCount(), 25);

  // Between the 07:00 and 08:00 records the hover lists the 07:00 values, so AnalogFixed3 reads 20
  // + 7 = 27.
  form.ChartMouseMove(At(29, 7, 30), 21.0);
  // No Analog5 line appears while its series is hidden.
  const QStringList expected = {"29.01.2024 07:30:00", "Hot in:40.50",    "AnalogFixed2:35.25", "AnalogFixed3:27.00",
                                "AnalogFixed4:12.00",  "Analog1:100",     "Analog2:200",        "Analog3:300",
                                "Analog4:400",         "Inputs0",         "Door",               "Pump",
                                "Speed1:100"};
  QStringList shown;
  for (int i = 0; i < form.Liste->count(); ++i) shown << form.Liste->item(i)->text();
  // Inputs 0x05: bit 0 has no stored name, bit 2 is "Door"; outputs 0xF1 show only output 1.
  EXPECT_EQ(shown, expected);

  form.NesteClick();
  EXPECT_EQ(form.ShownDay(), QDate(2024, 1, 30));
  EXPECT_EQ(form.Series[0]->count(), 12);
  // Six more steps from day 30 reach the following Monday, which shows no points.
  for (int i = 0; i < 6; ++i) form.NesteClick();  // past Sunday
  EXPECT_EQ(form.Chart->title(), QStringLiteral("05.02.2024"));
  EXPECT_EQ(form.Series[0]->count(), 0);

  // No week 53 in 2024: the day stays.
  tree.WriteFile(QStringLiteral("Log/sync/1BrundoAnalog2453.rec"), Bytes(records));
  form.Uke->setValue(53);
  form.BitBtn1->click();
  EXPECT_EQ(form.ShownDay(), QDate(2024, 2, 5));
  // The path follows the requested week even though the day is kept.
  EXPECT_EQ(form.FilePath(), SynkDir + QStringLiteral("1BrundoAnalog2453.rec"));

  form.MenuItems[0]->trigger();
  EXPECT_FALSE(form.Series[0]->isVisible());
  // Hiding a series stores False under its key in the HeatExchanger section.
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("AnalogFixed1"), QString()), QStringLiteral("False"));
  form.smooth_out->click();
  EXPECT_EQ(ReadVarFil(QStringLiteral("HeatExchanger1"), QStringLiteral("smooth_out"), QString()), QStringLiteral("True"));
  form.Legend->click();
  EXPECT_TRUE(form.Panel2->isVisible());
  EXPECT_TRUE(form.Chart->legend()->isVisible());
  form.Button1Click();
  // Button1 zooms the axis to 10:00 through 12:00 of the shown day.
  EXPECT_EQ(form.BottomAxis->min(), QDateTime(QDate(2024, 2, 5), QTime(10, 0)));
  EXPECT_EQ(form.BottomAxis->max(), QDateTime(QDate(2024, 2, 5), QTime(12, 0)));
  // No message box appeared anywhere in the walk.
  EXPECT_TRUE(boxes.Boxes().empty());
  form.close();
}

TEST_F(EnergyChartTest, AMissingChartFileGivesTheBox) {
  TEnergiChartForm form;
  form.ShowFor(2);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Caution"));
  // The text joins "File not found", a carriage return and the sync path the form tried.
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("File not found\r") + SynkDir + QStringLiteral("2BrundoAnalog2405.rec"));
  // With the file missing, no day is shown.
  EXPECT_FALSE(form.ShownDay().isValid());
  form.close();
}

TEST_F(EnergyChartTest, ClickTimingLabels) {
  tree.WriteFile(QStringLiteral("Log/sync/1BrundoAnalog2405.rec"), Bytes<BrundoAnalogRecord>({Brundo(At(29, 8), 20)}));
  TEnergiChartForm form;
  form.ShowFor(1);
  form.Legend->click();
  // The Legend click sets the last click time to the clock's 10:00.
  EXPECT_EQ(form.LastClickTime(), clock.Now());
  form.ChartClick(At(29, 9, 15));
  // Label3 shows the previous click, Label4 this one, and Sec the span between them. 09:15 minus
  // 10:00 wraps round the day to 23:15.
  EXPECT_EQ(form.Label3->text(), QStringLiteral("10:00:00"));
  EXPECT_EQ(form.Label4->text(), QStringLiteral("09:15:00"));
  EXPECT_EQ(form.Sec->text(), QStringLiteral("23:15:00"));
  form.ChartClick(At(29, 9, 45));
  EXPECT_EQ(form.Label3->text(), QStringLiteral("09:15:00"));
  // 09:45 minus 09:15 gives 00:30.
  EXPECT_EQ(form.Sec->text(), QStringLiteral("00:30:00"));
  EXPECT_TRUE(form.StartLabel->isVisible());
  form.close();
}

TEST_F(EnergyChartTest, ThePhChartDrawsItsFourSeriesAndKeepsItsGeometry) {
  // Channel 2 of system 1 sits on card 34, whose Analog3 name labels the pH series.
  WriteVarFil(QStringLiteral("pHSystem1_2"), QStringLiteral("pHTempMCUCh"), QStringLiteral("34"));
  WriteVarFil(QStringLiteral("MCU34"), QStringLiteral("Analog3"), QStringLiteral("pH in"));
  tree.WriteFile(QStringLiteral("Log/sync/1_2pHTemp2405.rec"),
                 Bytes<PHTempRecord>({PhTemp(At(29, 8), 31.25, 72), PhTemp(At(29, 9), 32.5, 68), PhTemp(At(31, 9), 33, 66)}));
  TpHTempChartForm form;
  EnergyWindows().openPhTempChart(1, 2);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("ZOV Draincontrol"));
  EXPECT_EQ(form.ShownDay(), QDate(2024, 1, 29));
  // The menu lists AnalogFixed3 first and AnalogFixed1 third.
  EXPECT_EQ(form.MenuItems[0]->objectName(), QStringLiteral("AnalogFixed3"));
  EXPECT_EQ(form.MenuItems[2]->objectName(), QStringLiteral("AnalogFixed1"));
  EXPECT_EQ(form.Series[2]->name(), QStringLiteral("pH in"));
  // Series 0 and 1 hold the two temperature means, and series 2 and 3 the two pH means.
  EXPECT_EQ(Ys(form.Series[0]->points()), (std::vector<double>{31.25, 32.5}));
  EXPECT_EQ(Ys(form.Series[1]->points()), (std::vector<double>{22.5, 22.5}));
  EXPECT_EQ(Ys(form.Series[2]->points()), (std::vector<double>{72, 68}));
  EXPECT_EQ(Ys(form.Series[3]->points()), (std::vector<double>{70, 70}));
  form.ChartMouseMove(At(29, 9, 10), 30);
  // The time line plus one line per series.
  ASSERT_EQ(form.Liste->count(), 5);
  EXPECT_EQ(form.Liste->item(1)->text(), QStringLiteral("AnalogFixed3:32.50"));
  EXPECT_EQ(form.Liste->item(3)->text(), QStringLiteral("pH in:68"));
  form.resize(640, 410);
  form.close();
  // Closing writes the height to the layout ini under pHTempChartForm, and a new form reads it
  // back.
  EXPECT_EQ(ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("pHTempChartForm"), QStringLiteral("Height"), 0), 410);
  TpHTempChartForm again;
  again.ShowFor(1, 2);
  EXPECT_EQ(again.height(), 410);
  again.close();
}

// Two hours at one record a second: the series hold what the plot's width shows, the hover
// reads every record, and a stretched chart shows its hours in more detail.
TEST_F(EnergyChartTest, ADenseDayIsDrawnToThePlotsWidthAndListedRecordByRecord) {
  std::vector<BrundoAnalogRecord> records;
  const QDateTime start = At(29, 11);
  // One record a second for two hours from 11:00. The value cycles 20, 21, 22, except for a single
  // 90 at second 3603.
  for (int s = 0; s < 7200; ++s) records.push_back(Brundo(start.addSecs(s), s == 3603 ? 90 : 20 + s % 3, 0, 0, 50));
  tree.WriteFile(QStringLiteral("Log/sync/1BrundoAnalog2405.rec"), Bytes(records));
  TEnergiChartForm form;
  form.ShowFor(1);
  ASSERT_EQ(form.DayPoints(2).size(), 7200);
  const qsizetype dayDrawn = form.Series[2]->count();
  // The drawn series holds under half the records yet keeps the 90 peak.
  EXPECT_LT(dayDrawn, 7200 / 2);
  const QList<QPointF> drawn = form.Series[2]->points();
  EXPECT_EQ(std::max_element(drawn.cbegin(), drawn.cend(), [](QPointF a, QPointF b) { return a.y() < b.y(); })->y(), 90);

  form.ChartMouseMove(start.addSecs(3603), 50);
  EXPECT_TRUE(form.Liste->findItems(QStringLiteral("AnalogFixed3:90.00"), Qt::MatchExactly).size() == 1);
  form.ChartMouseMove(start.addSecs(3604), 50);
  // The hover reads the records themselves: second 3604 holds 20 + 3604 mod 3 = 21, not a drawn
  // point.
  EXPECT_TRUE(form.Liste->findItems(QStringLiteral("AnalogFixed3:21.00"), Qt::MatchExactly).size() == 1);

  // Counts the drawn points between 11:00 and 12:00.
  const auto inStretch = [&form] {
    const qreal from = static_cast<qreal>(At(29, 11).toMSecsSinceEpoch());
    const qreal to = static_cast<qreal>(At(29, 12).toMSecsSinceEpoch());
    const QList<QPointF> points = form.Series[2]->points();
    return std::count_if(points.cbegin(), points.cend(), [&](QPointF p) { return p.x() >= from && p.x() < to; });
  };
  const auto before = inStretch();
  form.Button1->click();  // 10:00 to 12:00
  // The zoom recomputes the reduction over a narrower span, so that hour gets more points.
  EXPECT_GT(inStretch(), before);
  form.NesteClick();
  // The next day has no records.
  EXPECT_EQ(form.Series[2]->count(), 0);
  form.close();
}

TEST_F(EnergyChartTest, PictureOfTheEnergyChart) {
  std::vector<BrundoAnalogRecord> records;
  for (int minute = 0; minute < 24 * 60; minute += 10)
    records.push_back(Brundo(At(29, minute / 60, minute % 60), 20 + 10 * std::sin(minute / 90.0), 1, 3, 120));
  tree.WriteFile(QStringLiteral("Log/sync/1BrundoAnalog2405.rec"), Bytes(records));
  TEnergiChartForm form;
  form.ShowFor(1);
  form.Legend->click();
  SaveWindowPicture(form, QStringLiteral("energy_chart"));
  // All 144 records stay in the first series.
  EXPECT_EQ(form.Series[0]->count(), 144);
  form.close();
}

}  // namespace
}  // namespace zov::test
