// The live side of the washer settings window against a simulated MCU2 card on a pty:
// the chart's budget and its pre-fill from this week's LogA file, the points and values of
// a timer tick, the counters with their usage factor, and the panels that open the
// temperature log and the counter boxes. The tests call the timer's handler themselves.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/rights.h"
#include "core/text_logs.h"
#include "core/text_window.h"
#include "mcu/analog_channels.h"
#include "mcu/plot_frame.h"
#include "shell/neighbour_services.h"
#include "tests/support/byte_time_out.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/window_picture.h"
#include "tests/washer/washer_controller_values.h"
#include "washer/washer_status_form.h"

namespace zov::test {
namespace {

// Two washers on MCU card 17: washer 1 logs temperature on channel 1 and pH on channel 2 and
// counts water with the factor 0,5, which the tick shows as the water factor. Washer 2 is of type
// 13 and has no channel of its own. MaxLogMinutes=5 sets the chart budget checked below.
constexpr char kLiveVarFil[] =
    "[Program]\r\n"
    "WashExtractors=2\r\n"
    "MaxLogMinutes=5\r\n"
    "[MCU17]\r\n"
    "Analog1=Bath temp\r\n"
    "Analog2=Bath pH\r\n"
    "InPut28=Water meter\r\n"
    "EnergyFactor1=0,5\r\n"
    "[Extractor1]\r\n"
    "Name=Left\r\n"
    "MCUInterFaceNr=17\r\n"
    "TempCh=1\r\n"
    "pHCh=2\r\n"
    "WaterCh=1\r\n"
    "[Extractor2]\r\n"
    "Name=Primus\r\n"
    "WasherType=13\r\n"
    "MCUInterFaceNr=17\r\n";

class WasherStatusLive : public Mcu12Test {
 protected:
  // The globals and caches are set before the form is built and shown; the destructor destroys the
  // form first and then resets the same globals, so none of this state reaches the next test.
  WasherStatusLive() : Mcu12Test(kLiveVarFil) {
    NumberOfWashers = 2;
    AdminAccess = true;
    ClearAnalogCache();
    ClearWasherValues();
    form = std::make_unique<TWashExtractorStatus>();
    form->show();
  }
  ~WasherStatusLive() override {
    form.reset();
    ClearAnalogCache();
    ClearWasherValues();
    NumberOfWashers = 0;
    AdminAccess = false;
  }
  // The loop covers index 0 through kMaxWashers inclusive, one slot more than the number of
  // washers.
  static void ClearWasherValues() {
    ClearWasherControllerValues();
    for (int n = 0; n <= kMaxWashers; ++n) WasherDmisStep[n] = 0;
  }
  // One LogA record of `day` at `time` for channel byte `code`.
  static void LogA(const QDate& day, const QTime& time, int code, int value) {
    // Each time field is copied from the QDate and QTime. A failed write aborts only this helper,
    // so the calling test goes on but is marked failed.
    LogARecord record;
    record.time.year = static_cast<std::uint16_t>(day.year());
    record.time.month = static_cast<std::uint8_t>(day.month());
    record.time.day = static_cast<std::uint8_t>(day.day());
    record.time.hour = static_cast<std::uint8_t>(time.hour());
    record.time.minute = static_cast<std::uint8_t>(time.minute());
    record.time.second = static_cast<std::uint8_t>(time.second());
    record.code = static_cast<std::uint8_t>(code);
    record.value = value;
    ASSERT_TRUE(WriteLogARecordAsStamped(record));
  }
  // The points of a series as "hh:mm:ss=value".
  QStringList Points(int series) const {
    QStringList out;
    // Each point's timeMs is shown as a local clock time, so points are compared by time of day
    // only, not by date.
    for (const TSerie::Point& point : form->Plott->Series(series).points)
      out << QDateTime::fromMSecsSinceEpoch(point.timeMs).time().toString(QStringLiteral("HH:mm:ss")) +
                 QLatin1Char('=') + QString::number(point.value);
    return out;
  }
  // Only visible windows are counted, so tests compare the count before and after a click rather
  // than expecting an absolute number.
  static int OpenTextWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<TTextWindow*>(window) && window->isVisible()) ++count;
    return count;
  }
  QStringList BoxTexts() const {
    QStringList texts;
    // The recorded message boxes in order, each as "caption | text".
    for (const MessageBoxRequest& box : boxes_.Boxes()) texts << box.caption + QStringLiteral(" | ") + box.text;
    return texts;
  }

  std::unique_ptr<TWashExtractorStatus> form;
};

TEST_F(WasherStatusLive, TheChartHoldsMaxLogMinutesTimesTwoMinutesOfPoints) {
  // The budget is 48 points per MaxLogMinutes: 5 gives 240 and 2 gives 96.
  EXPECT_EQ(TWashExtractorStatus::ChartPointBudget(5), 240);
  EXPECT_EQ(TWashExtractorStatus::ChartPointBudget(2), 96);
  // Washer 1 has both channels, so the chart holds two series, and the temperature series shows
  // its latest value on TempPanel.
  form->SelectWasher(1);
  EXPECT_EQ(form->Plott->PointBudget(), 240);
  EXPECT_EQ(form->Plott->SeriesCount(), 2);
  EXPECT_EQ(form->Plott->Series(1).name, QStringLiteral("Temperature"));
  EXPECT_EQ(form->Plott->Series(2).name, QStringLiteral("pH"));
  EXPECT_EQ(form->Plott->Series(1).valueLabel, form->TempPanel);
  EXPECT_FALSE(form->Timer->isActive()) << "the timer runs only in the modal loop";
  EXPECT_EQ(form->height(), TWashExtractorStatus::kFullHeight);
}

TEST_F(WasherStatusLive, ThePreFillTakesTodaysLastHourOfTheWashersChannels) {
  const QDate today = kMcuTestStart.date();  // 10:15:02
  LogA(today.addDays(-1), QTime(10, 0), 1, 40);  // yesterday
  LogA(today, QTime(9, 15, 1), 1, 41);           // an hour and a second ago
  LogA(today, QTime(9, 15, 2), 1, 42);           // an hour ago
  LogA(today, QTime(9, 30), 3, 43);              // another channel
  LogA(today, QTime(9, 40), 129, 44);            // the controller temperature of washer 1
  LogA(today, QTime(9, 50), 2, 7);               // pH
  LogA(today, QTime(10, 10), 1, 45);
  // The pre-fill window is the last hour of today, inclusive: 09:15:02 is kept and 09:15:01 is
  // dropped. Only channels 1 and 2 are plotted (42 and 45 on temperature, 7 on pH). Codes 3 and
  // 129 are skipped, and the last point sets TempPanel.
  form->SelectWasher(1);
  EXPECT_EQ(Points(1), (QStringList{"09:15:02=42", "10:10:00=45"}));
  EXPECT_EQ(Points(2), QStringList{"09:50:00=7"});
  EXPECT_EQ(form->TempPanel->text(), QStringLiteral("45"));
  // Three pre-filled points are taken from the budget: 240 - 3 = 237.
  EXPECT_EQ(form->Plott->PointBudget(), 237);

  // A washer on an MCU card below the MCU2 range has no logged channel of its own.
  WriteVarFil(QStringLiteral("Extractor1"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("2"));
  // Selecting again rereads VarFil and rebuilds the series, so the earlier points are gone.
  form->SelectWasher(1);
  EXPECT_TRUE(Points(1).isEmpty());
}

TEST_F(WasherStatusLive, ATickPlotsTheChannelsAndReadsTheCounter) {
  // The simulated card returns these inputs and counter values at its next read.
  SetCard(17, [](SimMcu12State& s) {
    s.analogInputs[1] = 65;
    s.analogInputs[2] = 7;
    s.counters[5] = 200;
  });
  form->SelectWasher(1);
  // The handler is called directly. Each series gets one point at the clock's 10:15:02, and the
  // usage is the counter times the factor: 200 × 0,5 = 100.
  form->TimerTimer();
  EXPECT_EQ(Points(1), QStringList{"10:15:02=65"});
  EXPECT_EQ(Points(2), QStringList{"10:15:02=7"});
  EXPECT_EQ(form->TempPanel->text(), QStringLiteral("65"));
  EXPECT_EQ(form->VannTeller->text(), QStringLiteral("200"));
  EXPECT_EQ(form->VannFaktor->text(), QStringLiteral("0,5"));
  EXPECT_EQ(form->VannForbruk->text(), QStringLiteral("100"));

  // Two clicks record two boxes in order. The water box shows the usage and the factor; the energy
  // box shows its labels with empty values.
  QTest::mouseClick(form->VannForbruk, Qt::LeftButton);
  QTest::mouseClick(form->VannFaktor, Qt::LeftButton);
  EXPECT_EQ(BoxTexts(), (QStringList{"Water Counter | Water counter value times the water factor\r\rWater usage: 100\r\r"
                                     "Water factor 0,5",
                                     "Energy Counter | Energy counter value times the energy factor\r\rWater usage: "
                                     "\r\rEnergy factor "}));

  // The counter does not answer: the usage says so, the counter keeps its last value.
  Sim().OnCommand(13, [](const SimRequest&) { return SimReply::Silent(); });
  const zov::test::ShortByteTimeOut shortBytes;
  SetCard(17, [](SimMcu12State& s) { s.counters[5] = 300; });
  form->TimerTimer();
  EXPECT_EQ(form->VannForbruk->text(), QStringLiteral("????"));
  EXPECT_EQ(form->VannTeller->text(), QStringLiteral("200"));
}

TEST_F(WasherStatusLive, TheUsageFactorIsReadAsANumber) {
  const struct {
    const char* factor;
    double usage;
  } rows[] = {{"0,5", 100}, {"2", 400}, {"1.25", 250}, {"x", 0}, {"", 0}};
  for (const auto& row : rows)
    EXPECT_DOUBLE_EQ(TWashExtractorStatus::CounterUsage(QLatin1String(row.factor), 200), row.usage) << row.factor;
}

TEST_F(WasherStatusLive, AControllerWasherChartsTheControllersTemperatureWithoutAChannel) {
  // Code 130 is logged for washer 2, so its pre-fill takes this record even though washer 2 has no
  // analog channel.
  LogA(kMcuTestStart.date(), QTime(10, 0), 130, 55);  // washer 2's controller temperature
  // The controller values for washer 2 are set before selection; each tick copies them to the
  // status panels.
  WasherDmisActTemp[2] = 63;
  WasherDmisReqTemp[2] = 60;
  WasherDmisRestTime[2] = 450;
  WasherDmisStep[2] = 2;
  WasherDmisSignal[2] = 3;
  WasherDmisPhase[2] = 8;
  WasherDmisKilo[2] = 12;
  WasherDmisProgram[2] = 7;
  form->SelectWasher(2);
  EXPECT_EQ(form->height(), TWashExtractorStatus::kFullHeight);
  EXPECT_TRUE(form->ChartPanel->isVisible());
  EXPECT_TRUE(form->StatusPanel->isVisible());
  EXPECT_EQ(form->TempCaption->text(), QStringLiteral("Prot Temp"));
  // The tick appends the controller's actual temperature 63 after the logged 55, and the pH series
  // stays empty.
  form->TimerTimer();
  EXPECT_EQ(Points(1), (QStringList{"10:00:00=55", "10:15:02=63"}));
  EXPECT_TRUE(Points(2).isEmpty());
  EXPECT_EQ(form->RestTime->text(), QStringLiteral("450"));
  // For this washer TempTimer shows the same rest time as RestTime.
  EXPECT_EQ(form->TempTimer->text(), QStringLiteral("450"));
  EXPECT_EQ(form->ActTemp->text(), QStringLiteral("63"));
  EXPECT_EQ(form->ReqTemp->text(), QStringLiteral("60"));
  EXPECT_EQ(form->StepPanel->text(), QStringLiteral("2"));
  EXPECT_EQ(form->StepText->text(), QStringLiteral("Main-Wash"));
  EXPECT_EQ(form->SignalPanel->text(), QStringLiteral("3"));
  EXPECT_EQ(form->ProgramPanel->text(), QStringLiteral("7"));
  EXPECT_TRUE(form->KiloPanel->isHidden()) << "without DMIS Kilo";
  // With DmisLiquid off, the signal panel shows the phase value 8 instead of the signal 3. With
  // DmisKilo on, the weight 12 appears on KiloPanel.
  form->Edit(QStringLiteral("DmisLiquid"), QStringLiteral("False"));
  form->Edit(QStringLiteral("DmisKilo"), QStringLiteral("True"));
  form->TimerTimer();
  EXPECT_EQ(form->SignalPanel->text(), QStringLiteral("8")) << "the powder signal";
  EXPECT_EQ(form->KiloPanel->text(), QStringLiteral("12"));
  EXPECT_FALSE(form->KiloPanel->isHidden());
  SaveWindowPicture(*form, QStringLiteral("washer_status_form"));
}

TEST_F(WasherStatusLive, TheTemperaturePanelOpensTodaysLogOfTheWasher) {
  form->SelectWasher(1);
  const int before = OpenTextWindows();
  // With no log for today, the click only records a Caution box that names the expected path of
  // washer 1's log.
  QTest::mouseClick(form->TempTimer, Qt::LeftButton);
  EXPECT_EQ(OpenTextWindows(), before) << "no viewer without a log";
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Caution! | File not found:\r") +
                                    ExtractorTempLogPath(1, kMcuTestStart.date())});

  // After one line is appended, the same click opens a visible text window on that file.
  AppendExtractorTempLine(1, QStringLiteral("82;4"));
  QTest::mouseClick(form->TempTimer, Qt::LeftButton);
  TTextWindow* opened = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* text = qobject_cast<TTextWindow*>(window); text && text->isVisible()) opened = text;
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(QDir::cleanPath(opened->FileName()), QDir::cleanPath(ExtractorTempLogPath(1, kMcuTestStart.date())));
  EXPECT_TRUE(opened->Text().contains(QStringLiteral("82;4")));
  opened->close();
}

}  // namespace
}  // namespace zov::test
