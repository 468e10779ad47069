// The pump calibration of the Micro screen against the simulated Micro card on a pty:
// the card's calibration status drives the steps, the technician's cup quantity becomes
// the pump capacity, the water flush ends in the calibration log and the queue purge.
#include "micro/pump_calibration.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/rights.h"
#include "micro/flash_update.h"
#include "micro/micro_charts.h"
#include "micro/micro_service.h"
#include "micro/pump_tests.h"
#include "tests/micro/pump_test_fixture.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::Bytes;
using zov::test::KeypadPlayer;
using zov::test::kPumpOutput;
using zov::test::kInverterEnableOutput;
using zov::test::kWaterValveOutput;
using zov::test::kAirValveOutput;
using zov::test::kWaterFlushSpeed;

// The product every test calibrates. The fixture gives each of products 1..14 a weight of 100
// unless CalibrateTo writes another.
constexpr int kProduct = 3;
// This matches MachineOutPutNo = 10 + m for m = 1 in the fixture. It is the third byte of every
// prepare, calibrate and stop command on code 103.
constexpr int kRouting = 11;  // washer 1's routing valve

// Adds to the pump fixture a driver for one whole calibration and readers for the Ok boxes and the
// calibration log.
class PumpCalibrationTest : public zov::test::MicroPumpTest {
 protected:
  // Prepare and Calibrate answered Yes, the card in position at once and done at once.
  void CalibrateTo(bool high, bool twentySeconds, int weight) {
    // The weight is stored before the product is chosen. The keypad's proposed cup quantity,
    // current * 100 / weight, is then taken from this value.
    SetMicroValue("ProductWeight", static_cast<std::uint32_t>(weight), kProduct);
    ChooseProduct(kProduct);
    Calibration().CalibrateHighSpeed->setChecked(high);
    form_->Kaltyp->setCurrentIndex(twentySeconds ? 1 : 0);
    boxes_.SetAnswer(zov::IdYes);
    // Status 0 is queued as the card's reply to the prepare command itself, so the prepare is
    // accepted.
    CardStatus(0);
    Calibration().PrepareClick();
    CardStatus(101);
    // One Timer2 tick is one poll. Status 101 ends the prepare and leaves calibrate (BitBtn47)
    // ready.
    Calibration().Timer2Timer();
    Calibration().BitBtn47Click();
    // Status 0 on the next poll ends the calibration and opens the capacity keypad. The
    // KeypadPlayer the caller created beforehand answers it.
    CardStatus(0);
    Calibration().Timer2Timer();
  }
  // Only boxes with a single Ok button are kept, as "caption|text". The Yes/No questions answered
  // through SetAnswer do not appear.
  QStringList BoxTexts() const {
    QStringList out;
    for (const auto& box : boxes_.Boxes())
      if (box.buttons == zov::BoxButtons::Ok) out << box.caption + "|" + box.text;
    return out;
  }
  // Returns an empty list while the file does not exist. Lines are split on CRLF or LF, and blank
  // lines are dropped.
  QStringList CalibrationLog() const {
    QFile file(ErrorDir + QStringLiteral("calibrationinfo2024.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
  }
};

// Low speed gives 2 and high speed 3. The twenty-second choice adds 64 (3 + 64 = 67) only at high
// speed; at low speed it changes nothing.
TEST(CalibrationModeByteTest, LowHighAndTwentySecondsAtHighSpeedOnly) {
  EXPECT_EQ(CalibrationModeByte(false, false), 2);
  EXPECT_EQ(CalibrationModeByte(true, false), 3);
  EXPECT_EQ(CalibrationModeByte(true, true), 67);
  EXPECT_EQ(CalibrationModeByte(false, true), 2);
}

// One keypad session: the speed and twenty-second choices, the product weight, the scripted
// entries, the capacity expected in the chart and the number of refusal boxes.
struct EntryRow {
  const char* name;
  bool high, twenty;
  int weight;
  std::deque<QString> entries;
  int capacity;
  int refusals;
};

class CapacityEntryTest : public PumpCalibrationTest, public ::testing::WithParamInterface<EntryRow> {};

// The high-speed cell is left empty and the low one holds 2000. The keypad's first proposal
// therefore shows which chart the screen read.
TEST_P(CapacityEntryTest, KeypadAsksUntilTheEntryIsInRangeAndStoresTheCapacity) {
  const EntryRow& row = GetParam();
  form_->Grid14High->SetCells(kCapPCapCol, kProduct, QString());
  form_->Grid14Low->SetCells(kCapPCapCol, kProduct, QStringLiteral("2000"));
  KeypadPlayer pad(row.entries);
  CalibrateTo(row.high, row.twenty, row.weight);
  // Each refused entry reopens the keypad, so there is one recorded proposal per scripted entry.
  ASSERT_EQ(pad.seen.size(), row.entries.size());
  // The current capacity (1400 for an empty cell) and the cup quantity it stands for.
  const int current = row.high ? 1400 : 2000;
  EXPECT_EQ(pad.seen[0].first, QString::number(current));
  // Worked example for TwentySecondsHighIsTripled: current 1400, weight 80, so 1400 * 100 / 80 =
  // 1750 cups are proposed.
  EXPECT_EQ(pad.seen[0].second, QString::number(std::lround(current * 100.0 / row.weight)));
  EXPECT_EQ(BoxTexts().size(), static_cast<qsizetype>(row.refusals)) << BoxTexts().join("\n").toStdString();
  TMultiGrid* chart = row.high ? form_->Grid14High : form_->Grid14Low;
  // The chart of the speed that was calibrated holds the new capacity.
  EXPECT_EQ(chart->Cells(kCapPCapCol, kProduct), QString::number(row.capacity));
  // Not a ZADAV system: the high-speed chart takes the capacity too.
  EXPECT_EQ(form_->Grid14High->Cells(kCapPCapCol, kProduct), QString::number(row.capacity));
  // The capacity is also kept in InsertPChartTag for a later InsertPChartClick.
  EXPECT_EQ(Calibration().InsertPChartTag, row.capacity);
  EXPECT_EQ(form_->CalibrationState(), kCalibrationFinished);
  EXPECT_TRUE(Calibration().WaterFlush->isEnabled());
}

// Capacity = entry * weight / 100, tripled for twenty seconds at high speed only. For example,
// 1234 * 80 / 100 = 987.2 gives 987, and tripled 2961.6 gives 2962; 200 * 50 / 100 = 100. The
// entry must lie in 200..10000, so 199 and 10001 are refused and 10000 is the most. "abc" is
// refused as no number.
INSTANTIATE_TEST_SUITE_P(
    Rows, CapacityEntryTest,
    ::testing::Values(EntryRow{"OutOfRangeThenTheMost", false, false, 100, {"199", "10001", "10000"}, 10000, 2},
                      EntryRow{"NoNumberThenAnEntry", true, false, 100, {"abc", "500"}, 500, 1},
                      EntryRow{"TwentySecondsHighIsTripled", true, true, 80, {"1234"}, 2962, 0},
                      EntryRow{"TwentySecondsLowIsNot", false, true, 80, {"1234"}, 987, 0},
                      EntryRow{"LowestEntry", false, false, 50, {"200"}, 100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits apply to the typed entry, not to the computed capacity: LowestEntry accepts 200 at
// weight 50, giving 100. The message lines are joined by bare \r.
TEST_F(PumpCalibrationTest, RefusedEntriesNameTheEntryAndTheLimits) {
  KeypadPlayer pad({"199", "x1", "300"});
  CalibrateTo(false, false, 100);
  EXPECT_EQ(BoxTexts(), (QStringList{"Caution !|Pumpcapacity value out of range :199\rmin value 200\rmax value 10000",
                                     "Caution !|x1\rnot a valid pumpcapacity value"}));
}

TEST_F(PumpCalibrationTest, StatusOfTheCardDrivesPrepareAndCalibrate) {
  ChooseProduct(kProduct);
  EXPECT_EQ(Calibration().CalWater->value(), 12);  // washer 1's water and air timers
  EXPECT_EQ(Calibration().CalAir->value(), 8);
  Calibration().CalibrateHighSpeed->setChecked(true);
  boxes_.SetAnswer(zov::IdYes);
  Calibration().PrepareClick();
  // Prepare sends product, mode byte 3 (high speed) and the routing valve.
  EXPECT_EQ(Sent(103), (std::vector<std::vector<int>>{{kProduct, 3, kRouting}}));
  // Tag 15 is the wait for the prepare, polled every 3 s.
  EXPECT_EQ(Calibration().Timer2Tag, 15);
  EXPECT_EQ(Calibration().Timer2->interval(), 3000);
  EXPECT_EQ(form_->CalibrationState(), kPrepareStarted);
  EXPECT_FALSE(Calibration().Prepare->isVisible() && Calibration().Prepare->isEnabled());
  EXPECT_EQ(Calibration().ChartBar->maximum(), 90);  // pre-pump time 30 + 60

  CardStatus(101);
  Calibration().Timer2Timer();
  // Status 101 ends the prepare. The timer stops and the tag returns to 0 until calibrate is
  // pressed.
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_FALSE(Calibration().Timer2->isActive());
  EXPECT_TRUE(Calibration().BitBtn47->isEnabled());
  EXPECT_EQ(Calibration().Label64->text(), QStringLiteral("3"));

  Calibration().BitBtn47Click();
  // Calibrate sends product 0, command 4 and the same routing valve. Tag 21 is the wait for the
  // calibration.
  EXPECT_EQ(Sent(103).back(), (std::vector<int>{0, 4, kRouting}));
  EXPECT_EQ(Calibration().Timer2Tag, 21);
  EXPECT_EQ(form_->CalibrationState(), kCalibrationStarted);
  // 101 ends only the prepare; any status but 0 means the card still pumps.
  KeypadPlayer pad({"1500"});
  for (int status : {101, 7}) {
    CardStatus(status);
    Calibration().Timer2Timer();
    EXPECT_EQ(Calibration().Timer2Tag, 21) << status;
    EXPECT_TRUE(pad.seen.empty());
  }
  EXPECT_EQ(Calibration().Label65->text(), QStringLiteral("6"));
  EXPECT_EQ(Calibration().Button23->text(), QStringLiteral("7"));
  CardStatus(0);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_EQ(pad.seen.size(), 1U);
  EXPECT_EQ(form_->Grid14High->Cells(kCapPCapCol, kProduct), QStringLiteral("1500"));
  EXPECT_EQ(form_->CalibrationState(), kCalibrationFinished);
  // Every poll asked the card's status with zeros.
  EXPECT_EQ(Sent(103).size(), 6U);
  EXPECT_EQ(Sent(103).back(), (std::vector<int>{0, 0, 0}));

  // The capacity kept after the calibration is written into the product's chart row; its first and
  // last checked columns, 1 and 36, both read 25.
  Calibration().InsertPChartClick();
  EXPECT_EQ(form_->Grid14High->Cells(1, kProduct), QStringLiteral("25"));
  EXPECT_EQ(form_->Grid14High->Cells(36, kProduct), QStringLiteral("25"));
}

TEST_F(PumpCalibrationTest, WaterFlushAfterACalibrationLogsItTellsTheCardAndPurgesTheQueue) {
  KeypadPlayer pad({"1234"});
  CalibrateTo(true, false, 100);
  boxes_.Clear();
  Calibration().WaterFlushClick();
  ASSERT_TRUE(card_.State().clockSelectors.size() >= 1U);
  // Code 98 starts the flush with byte 1 and the water flush speed.
  EXPECT_EQ(Sent(98).back()[0], 1);
  EXPECT_EQ(Sent(98).back()[1], kWaterFlushSpeed);
  // The water valve, routing valve and pump are opened together. The last byte is washer 1's water
  // timer times ten (12 gives 120).
  EXPECT_EQ(Sent(100), (std::vector<std::vector<int>>{{kWaterValveOutput, kRouting, kPumpOutput, 0, 0, 0, 0, 120}}));
  EXPECT_EQ(Calibration().Timer2Tag, 22);
  EXPECT_EQ(form_->CalibrationState(), kWaterFlushStarted);
  // Twelve one-second ticks count the water timer down while tag 22 holds. Label57 shows the
  // count.
  for (int second = 1; second <= 12; ++second) Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 22);
  EXPECT_EQ(Calibration().Label57->text(), QStringLiteral("12"));
  // The thirteenth tick moves to tag 23. The log is still unwritten until the next tick.
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 23);
  EXPECT_TRUE(CalibrationLog().isEmpty());
  // The closing command names the pump, routing valve and inverter enable with a duration of 0.
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_EQ(Sent(100).back(), (std::vector<int>{kPumpOutput, kRouting, kInverterEnableOutput, 0, 0, 0, 0, 0}));
  const QStringList log = CalibrationLog();
  // A header line and one entry: product number and name, the 1234 grams entered and the product
  // weight 100.
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], QStringLiteral("DateTime;ProductNo;Gram;Weight"));
  EXPECT_TRUE(log[1].endsWith(QStringLiteral(";3: Prod3;1234;100"))) << log[1].toStdString();
  // Code 98 with 6, then code 99 with 0 and then 1, make up the queue purge, which is also posted
  // as an event.
  EXPECT_EQ(Sent(98).back()[0], 6);
  EXPECT_EQ(Sent(99), (std::vector<std::vector<int>>{{0}, {1}}));
  EXPECT_EQ(events_, QStringList{"Queue purging after calibrate"});
  EXPECT_EQ(form_->CalibrationState(), kQueuePurged);
  EXPECT_TRUE(Calibration().Prepare->isEnabled());

  // The status display's answer to its "leave the calibration" question clears the state.
  form_->SetCalibrationState(kPrepareIdle);
  // Setting the state is mirrored into the help context of Prepare.
  EXPECT_EQ(Calibration().PrepareHelpContext, kPrepareIdle);

  // A plain water flush afterwards logs nothing.
  Calibration().WaterFlushClick();
  // Fourteen ticks: twelve for the timer, one for tag 23 and one to finish. With no calibration
  // before, no log line is added.
  for (int second = 1; second <= 14; ++second) Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_EQ(CalibrationLog().size(), 2);
}

TEST_F(PumpCalibrationTest, SilentFlushCommandIsNoAcceptance) {
  ChooseProduct(kProduct);
  // Silence means the card never replies to code 100.
  card_.FailCode(100, zov::test::SimFault{zov::test::SimFaultKind::Silence});
  boxes_.SetAnswer(zov::IdYes);
  const std::int64_t start = zov::TickMs();
  Calibration().WaterFlushClick();
  // The number in the caption names the step: 7 for the water flush, 4 for the air flush.
  EXPECT_EQ(BoxTexts(), QStringList{"MCU com error-7|Caution !"});
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_FALSE(Calibration().Timer2->isActive());
  EXPECT_TRUE(Calibration().WaterFlush->isEnabled());
  EXPECT_EQ(form_->CalibrationState(), kPrepareIdle);
  // Four tries, each sent once more by the line when no reply came, 1 s apart.
  EXPECT_EQ(Sent(100).size(), 8U);
  // Four tries, 1 s apart, take at least 3 s.
  EXPECT_GE(zov::TickMs() - start, 3000);

  boxes_.Clear();
  Calibration().AirFlush1Click();
  EXPECT_EQ(BoxTexts(), QStringList{"MCU com error-4|Caution !"});
  EXPECT_EQ(Calibration().Timer2Tag, 0);
}

TEST_F(PumpCalibrationTest, RefusedFlushIsNoAcceptanceEither) {
  ChooseProduct(kProduct);
  // A reply byte of 1 refuses the flush; 0 accepts it.
  card_.Answer(100, Bytes({1}));
  Calibration().AirFlush1Click();
  EXPECT_EQ(BoxTexts(), QStringList{"MCU com error-4|Caution !"});
  card_.Answer(100, Bytes({0}));
  boxes_.Clear();
  Calibration().AirFlush1Click();
  EXPECT_TRUE(BoxTexts().isEmpty());
  // The air flush opens the air valve and routing valve without the pump. The last byte is the air
  // timer 8 times ten.
  EXPECT_EQ(Sent(100).back(), (std::vector<int>{kAirValveOutput, kRouting, 0, 0, 0, 0, 0, 80}));
  for (int second = 1; second <= 9; ++second) Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 25);
  // The tenth tick ends the air flush and enables its button again.
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_TRUE(Calibration().AirFlush1->isEnabled());
}

// step is both the number expected in the com error caption and the action that is tried.
struct SilentRow {
  const char* name;
  int step;
};

class SilentCalibrationCardTest : public PumpCalibrationTest, public ::testing::WithParamInterface<SilentRow> {};

TEST_P(SilentCalibrationCardTest, ComErrorBoxAndNoStateChange) {
  ChooseProduct(kProduct);
  boxes_.SetAnswer(zov::IdYes);
  // Calibrate needs a finished prepare, so step 2 runs the prepare to status 101 before the card
  // falls silent.
  if (GetParam().step == 2) {
    Calibration().PrepareClick();
    CardStatus(101);
    Calibration().Timer2Timer();
  }
  const int stateBefore = form_->CalibrationState();
  card_.FailCode(103, zov::test::SimFault{zov::test::SimFaultKind::Silence});
  boxes_.Clear();
  // Counting starts here so that frames sent during setup are not included.
  const std::size_t sentBefore = Sent(103).size();
  switch (GetParam().step) {
    case 1: Calibration().PrepareClick(); break;
    case 2: Calibration().BitBtn47Click(); break;
    case 5: Calibration().StopCal1Click(); break;
  }
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("MCU com error-%1|Caution !").arg(GetParam().step)});
  EXPECT_EQ(Sent(103).size() - sentBefore, 8U);  // four tries, each repeated once by the line
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_FALSE(Calibration().Timer2->isActive());
  // A silent card leaves the calibration state as it was.
  EXPECT_EQ(form_->CalibrationState(), stateBefore);
}

INSTANTIATE_TEST_SUITE_P(Steps, SilentCalibrationCardTest,
                         ::testing::Values(SilentRow{"Prepare", 1}, SilentRow{"Calibrate", 2}, SilentRow{"Stop", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PumpCalibrationTest, FailedPollWhileCalibratingShowsTheLastStatusAndStays) {
  // With an empty script the keypad would get 10000. The test checks instead that the keypad never
  // opens.
  KeypadPlayer pad({});
  ChooseProduct(kProduct);
  boxes_.SetAnswer(zov::IdYes);
  Calibration().PrepareClick();
  CardStatus(101);
  Calibration().Timer2Timer();
  Calibration().BitBtn47Click();
  // Status 9, neither 0 nor 101, is polled once while calibrating and becomes the last status
  // read.
  CardStatus(9);
  Calibration().Timer2Timer();
  card_.FailCode(103, zov::test::SimFault{zov::test::SimFaultKind::Silence});
  boxes_.Clear();
  // The failed poll shows a box with that last status and keeps tag 21, so polling goes on.
  Calibration().Timer2Timer();
  EXPECT_EQ(BoxTexts(), QStringList{"Caution !|Unknow calibration status: (9"});
  EXPECT_EQ(Calibration().Timer2Tag, 21);
  EXPECT_TRUE(pad.seen.empty());
}

TEST_F(PumpCalibrationTest, StopDuringTheWaterFlushClosesItsOutputsOnly) {
  ChooseProduct(kProduct);
  boxes_.SetAnswer(zov::IdYes);
  Calibration().WaterFlushClick();
  ASSERT_EQ(Calibration().Timer2Tag, 22);
  Calibration().StopCal1Click();
  // Stop during the water flush sends nothing on code 103. It closes the water valve, routing
  // valve and pump with a duration of 0, and resets the flush counter in WaterFlushHelpContext.
  EXPECT_TRUE(Sent(103).empty());
  EXPECT_EQ(Sent(100).back(), (std::vector<int>{kWaterValveOutput, kRouting, kPumpOutput, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(Calibration().Timer2->isActive());
  EXPECT_TRUE(Calibration().WaterFlush->isEnabled());
  EXPECT_EQ(Calibration().WaterFlushHelpContext, 0);
}

TEST_F(PumpCalibrationTest, StopOtherwiseEndsTheCardsProgram) {
  ChooseProduct(kProduct);
  boxes_.SetAnswer(zov::IdYes);
  Calibration().PrepareClick();
  Calibration().StopCal1Click();
  // In any other step, stop sends command 8 with product and routing valve, and frees Prepare and
  // the product choice.
  EXPECT_EQ(Sent(103).back(), (std::vector<int>{kProduct, 8, kRouting}));
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_TRUE(Calibration().Prepare->isEnabled());
  EXPECT_TRUE(form_->ProductValg->isEnabled());
}

TEST_F(PumpCalibrationTest, NoCalibrationWhileAWasherIsDosedOrTheFlashIsSent) {
  ChooseProduct(kProduct);
  boxes_.SetAnswer(zov::IdYes);
  // A non-zero MicroDosingMachine means a washer is being dosed, and Prepare refuses with a
  // warning box.
  MicroDosingMachine = 2;
  Calibration().PrepareClick();
  EXPECT_EQ(BoxTexts(), QStringList{"Warning !|Sorry\r\rNOT possible to execute any calibration while still active dosings"});
  MicroDosingMachine = 0;
  // While a flash update window is shown, prepare, calibrate and a product change each post one
  // event and send no frame.
  TFlashUpdate flash;
  flash.show();
  Calibration().PrepareClick();
  Calibration().BitBtn47Click();
  Calibration().ProductValgChange();
  EXPECT_EQ(events_, QStringList(3, QStringLiteral("Do not calibrate while download to flash")));
  EXPECT_TRUE(card_.Frames().empty());
  EXPECT_EQ(form_->CalibrationState(), kPrepareIdle);
}

TEST_F(PumpCalibrationTest, PrepareAnsweredNoLeavesTheStateAlone) {
  ChooseProduct(kProduct);
  boxes_.SetAnswer(zov::IdNo);
  // Answering No to the prepare question sends no frame.
  Calibration().PrepareClick();
  EXPECT_TRUE(card_.Frames().empty());
  EXPECT_EQ(form_->CalibrationState(), kPrepareIdle);
}

TEST_F(PumpCalibrationTest, ChartReadBackVersionListAndTempChartStates) {
  // The chart read disables PageControl2. Tag 1 waits until ReadCntChartFraFlash is disabled, tag
  // 2 until it is enabled again, and then the read ends with help context 3.
  Calibration().StartChartRead();
  EXPECT_FALSE(Calibration().PageControl2->isEnabled());
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 1);  // the card thread has not taken the request yet
  Calibration().ReadCntChartFraFlash->setEnabled(false);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 2);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().ReadChartHelpContext, 4);
  Calibration().ReadCntChartFraFlash->setEnabled(true);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_EQ(Calibration().ReadChartHelpContext, 3);
  EXPECT_TRUE(form_->LagreChart->isEnabled());
  EXPECT_TRUE(Calibration().PageControl2->isEnabled());

  int rebuilt = 0;
  // The callback counts how often the version list is rebuilt; the finished read calls it once.
  Calibration().VersionListChanged = [&rebuilt] { ++rebuilt; };
  // The version read shows ProgressBar3. Tag 11 waits while HentVersjon is disabled, the bar
  // counts the ticks, and enabling the button ends the read and hides the bar.
  Calibration().StartVersionRead();
  EXPECT_FALSE(Calibration().ProgressBar3->isHidden());
  Calibration().HentVersjon->setEnabled(false);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 11);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().ProgressBar3->value(), 2);
  Calibration().HentVersjon->setEnabled(true);
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_TRUE(Calibration().ProgressBar3->isHidden());

  ASSERT_TRUE(Calibration().StartTempChartUpdate());
  EXPECT_FALSE(Calibration().StartTempChartUpdate());  // refused while the timer is busy
  // Twenty-nine ticks hold tag 32 and the thirtieth ends the update.
  for (int tick = 0; tick <= 28; ++tick) Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 32);
  EXPECT_EQ(Calibration().BitBtn50->text(), QStringLiteral("Updating flash (54) (28)"));
  Calibration().Timer2Timer();
  EXPECT_EQ(Calibration().Timer2Tag, 0);
}

TEST_F(PumpCalibrationTest, FlushCountersAreShownByCalWaterChange) {
  Calibration().WaterFlushHelpContext = 4;
  Calibration().AirFlush1HelpContext = 2;
  // Changing CalWater refreshes Label57 and Label58 from the water and air flush help contexts.
  Calibration().CalWater->setValue(30);
  EXPECT_EQ(Calibration().Label57->text(), QStringLiteral("4"));
  EXPECT_EQ(Calibration().Label58->text(), QStringLiteral("2"));
}

// The counter test measures no product: it is offered with no product chosen, to an
// administrator only.
TEST_F(PumpCalibrationTest, CounterTestIsOfferedWithoutAProductToAnAdministrator) {
  const struct {
    bool admin;
    int product;
    bool offered;
  } rows[] = {{true, 0, true}, {true, 3, false}, {false, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.admin << "/" << row.product);
    // AdminAccess is global, so it is reset after the rows for the tests that follow.
    AdminAccess = row.admin;
    if (row.product == 0) {
      // Index 0 is the "no product" entry; ProductValgChange is called by hand so the screen sees
      // it.
      form_->ProductValg->setCurrentIndex(0);
      Calibration().ProductValgChange();
    } else {
      ChooseProduct(row.product);
    }
    EXPECT_EQ(!form_->ServiceTools().PumpTests->TestCnt->isHidden(), row.offered);
  }
  AdminAccess = false;
}

}  // namespace
