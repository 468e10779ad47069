/*
 * Tests the plant view, its tank frames and the tank state they share, against a simulated MCU1/2
 * card and recording thread services. A frame turns a level or two switch inputs into a state: 1
 * green, 2 yellow or 3 red. It then updates TankLevel and TankState, the JSonString key, standing
 * messages, event lines, alarm relays and the SMS outbox, and Calls() and OutboxMessages() read
 * these effects back. The form's timer reads the tanks on the first tick and on every tenth after
 * it. Every thirtieth tick it writes Log/sync/Tank.Rec: 200 bytes holding 25 little-endian levels
 * and then 25 states, with a copy in SynkDir2.
 */
#include "utilities/plant_form.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/analog_channels.h"
#include "mcu/mcu_frame.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/utilities/day_tank_fixture.h"
#include "tests/support/window_picture.h"
#include "utilities/meter_status.h"
#include "utilities/tank_frames.h"
#include "utilities/tank_state.h"

namespace zov::test {
namespace {

// The label colours a meter shows for the green, yellow and red states.
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

QString Section(int n) { return QStringLiteral("TankSystem") + QString::number(n); }

// Tank system 1 as a large or a small meter, with no view around it.
std::unique_ptr<TTankSystemFrame> MeterOfTankOne(bool large) {
  if (large) {
    auto meter = std::make_unique<TMeterFrame>(nullptr, false);
    meter->Init(1, 25);
    return meter;
  }
  auto meter = std::make_unique<TMeterLitenFrame>(nullptr);
  meter->Init(1);
  return meter;
}

class PlantViewTest : public McuLineTest {
 protected:
  explicit PlantViewTest(const QByteArray& varfil = QByteArray()) : McuLineTest(varfil) {
    // Tank state and the analog cache are process-wide. They are reset before the form or frames
    // exist and reset again after.
    ResetTankState();
    ClearAnalogCache();
    TMeterStatus::SettingsSaved = false;
  }
  ~PlantViewTest() override {
    form_.reset();
    ClearAnalogCache();
    ResetTankState();
    // Red alarm counts are kept per tank system, so each of the kMaxTankSystems entries is
    // cleared.
    for (int n = 1; n <= kMaxTankSystems; ++n) TankRedAlarmCount(n) = 0;
    TMeterStatus::SettingsSaved = false;
    ResetMcuAnswered();
  }
  TPlantForm& Form() {
    if (!form_) form_ = std::make_unique<TPlantForm>();
    return *form_;
  }
  void Ticks(int count) {
    for (int k = 0; k < count; ++k) Form().TimerTimer();
  }
  std::vector<QString> Calls(const QString& what, int slot = -1) const {
    // A slot of -1 matches every call. In these tests tank 1's standing message arrives in slot
    // 656 and tank 2's in 657.
    std::vector<QString> out;
    for (const auto& c : services_.Calls())
      if (c.what == what && (slot < 0 || c.a == slot)) out.push_back(c.text);
    return out;
  }
  int OutboxMessages() const {
    // Each queued SMS is one section whose header starts with "[Melding", so the header count is
    // the message count.
    return static_cast<int>(tree_.ReadFile(QStringLiteral("Data/SMSTemp.ini")).count("[Melding"));
  }
  static std::int32_t RecInt(const QByteArray& bytes, int index) {
    // Index n reads bytes 4n..4n+3. Index 25 is therefore the first state, at byte 100.
    return qFromLittleEndian<qint32>(bytes.constData() + index * 4);
  }

  RecordingThreadServices services_;
  SimMcu12Card cards_{Sim()};
  std::unique_ptr<TPlantForm> form_;
};

TEST_F(PlantViewTest, TankRecIsTwoRecordsOfTwentyFiveLittleEndianIntegersAndItsCopy) {
  // The arrays are indexed from 1. Tank 1 goes to byte 0 and tank 25 to byte 96, which is
  // (25-1)*4; -3 is written in two's complement.
  TankLevel[1] = 87;
  TankLevel[25] = -3;
  TankState[1] = 1;
  TankState[2] = 3;
  ASSERT_TRUE(WriteTankRec());
  const QByteArray bytes = tree_.ReadFile(QStringLiteral("Log/sync/Tank.Rec"));
  ASSERT_EQ(bytes.size(), 200);
  EXPECT_EQ(bytes.left(4), Bytes({87, 0, 0, 0}));
  EXPECT_EQ(bytes.mid(96, 4), Bytes({0xFD, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes.mid(100, 8), Bytes({1, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(bytes.mid(108), QByteArray(92, '\0'));
  EXPECT_EQ(QFile(SynkDir2 + QStringLiteral("Tank.Rec")).size(), 200);
  QFile copy(SynkDir2 + QStringLiteral("Tank.Rec"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), bytes);
}

TEST_F(PlantViewTest, ATankRecThatCannotBeWrittenIsSkippedWithoutACopy) {
  // A folder in place of the file makes the write fail. The function then returns false and makes
  // no copy.
  QDir().mkpath(SynkDir + QStringLiteral("Tank.Rec"));  // a folder where the file should be
  EXPECT_FALSE(WriteTankRec());
  EXPECT_FALSE(QFile::exists(SynkDir2 + QStringLiteral("Tank.Rec")));
}

TEST_F(PlantViewTest, TrafficCodeTakesBothSwitchesAgainstTheInversion) {
  struct Row {
    std::uint32_t inputs;
    int yellow, red;
    bool invert;
    int code;
  };
  const Row rows[] = {
      {0, 1, 2, false, 0},          {0b01, 1, 2, false, 1}, {0b10, 1, 2, false, 2},
      {0b11, 1, 2, false, 3},       {0, 1, 2, true, 3},     {0b11, 1, 2, true, 0},
      {0x80000000u, 0, 2, false, 1}, {0, 0, 2, true, 3},    {0x80000000u, 0, 2, true, 2},
  };
  for (const Row& r : rows)
    EXPECT_EQ(TTankSystemFrame::TrafficCode(r.inputs, r.yellow, r.red, r.invert), r.code)
        << r.inputs << " " << r.yellow << " " << r.red << " " << r.invert;
}

struct LevelCase {
  double level;
  int state;
  QColor colour;
  const char* picture;
  bool message;
};

class MeterColourTest : public PlantViewTest, public ::testing::WithParamInterface<LevelCase> {
 protected:
  MeterColourTest()
      : PlantViewTest("[TankSystem1]\r\nFirstLabel=Soap\r\nSecondLabel=Main\r\nRedLevel=10\r\nYellowLevel=20\r\n") {}
};

TEST_P(MeterColourTest, TheLevelGivesTheColourTheStateAndTheWebString) {
  const LevelCase& c = GetParam();
  for (bool large : {true, false}) {
    std::unique_ptr<TTankSystemFrame> frame = MeterOfTankOne(large);
    // Levels are rounded when stored: 25.4 is kept as 25.
    frame->ShowState(c.level);
    EXPECT_EQ(TankState[1], c.state) << large;
    EXPECT_EQ(TankLevel[1], static_cast<int>(std::lround(c.level)));
    EXPECT_EQ(frame->LabelColour(), c.colour);
    EXPECT_EQ(ReadVarFil(Section(1), QStringLiteral("JSonString"), QString()),
              QStringLiteral("Soap;Main;") + QString::fromLatin1(c.picture) + QLatin1Char(';') +
                  QString::number(std::lround(c.level)));
    // Red sets a standing message for the tank. The other states write an empty text, which clears
    // it.
    const auto messages = Calls(QStringLiteral("SetStandingMessage"), 656);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().startsWith(QStringLiteral("Product Empty Soap")), c.message);
    EXPECT_EQ(messages.back().isEmpty(), !c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MeterColourTest,
                         ::testing::Values(LevelCase{25.4, 1, kLime, "green.png", false},
                                           LevelCase{20.0, 2, kYellow, "yellow.png", false},
                                           LevelCase{10.0, 3, kRed, "red.png", true},
                                           LevelCase{0.0, 3, kRed, "red.png", true}));

TEST_F(PlantViewTest, TheLargeMetersSecondRedReadingEndsWithTheProductEmptyHint) {
  WriteVarFil(Section(1), QStringLiteral("FirstLabel"), QStringLiteral("Soap"));
  TMeterFrame meter(nullptr, false);
  meter.Init(1, 25);
  // Two red readings in a row on the large meter add a second "Product Empty" to the message.
  meter.ShowState(5);
  meter.ShowState(4);
  EXPECT_EQ(Calls(QStringLiteral("SetStandingMessage"), 656).back(), QStringLiteral("Product Empty Soap Product Empty"));
}

TEST_F(PlantViewTest, LevelToYScalesTheLevelAndSurvivesAFlatScale) {
  TMeterFrame meter(nullptr, false);
  meter.Init(1, 25);
  // The bar panel keeps a margin of 4 pixels above and 6 below. Level 100 maps to the top and
  // level 0 to h+4.
  const int h = meter.BarPanel->height() - 10;
  EXPECT_EQ(meter.LevelToY(100), 4);
  EXPECT_EQ(meter.LevelToY(0), h + 4);
  EXPECT_EQ(meter.LevelToY(50), static_cast<int>(std::lround(h / 2.0)) + 4);
  WriteVarFilKeys(Section(1), {{QStringLiteral("TopPoint"), QStringLiteral("40")},
                               {QStringLiteral("StartPoint"), QStringLiteral("40")},
                               {QStringLiteral("Bars"), QStringLiteral("0")}});
  meter.LoadSettings();
  EXPECT_EQ(meter.S.bars, 1);
  EXPECT_EQ(meter.LevelToY(10), 4);
  meter.show();
  meter.grab();  // paints the scale with the flat settings
}

// Two empty periods of a meter tank send two messages: the tank's return to green lets
// the next period send again.
TEST_F(PlantViewTest, EveryEmptyPeriodOfAMeterTankSendsItsMessage) {
  WriteVarFilKeys(Section(1), {{QStringLiteral("SMS"), QStringLiteral("True")},
                               {QStringLiteral("phone"), QStringLiteral("4790000000")},
                               {QStringLiteral("message"), QStringLiteral("Tank")},
                               {QStringLiteral("NextAlarm"), QStringLiteral("1")}});
  for (bool large : {false, true}) {
    std::unique_ptr<TTankSystemFrame> frame = MeterOfTankOne(large);
    // The outbox file is removed before each frame kind, so each round counts from zero.
    QFile::remove(DataDir + QStringLiteral("SMSTemp.ini"));
    frame->ShowState(50);
    frame->ShowState(5);
    // Each wait of 120000 ms lets time pass beyond NextAlarm=1. Only the return to green allows a
    // new message, and it clears MailRed.
    clock_.Advance(120000);
    frame->ShowState(5);  // the same period: no second message
    EXPECT_EQ(OutboxMessages(), 1) << large;
    frame->ShowState(50);
    EXPECT_FALSE(ReadVarFilBool(Section(1), QStringLiteral("MailRed"), true));
    clock_.Advance(120000);
    frame->ShowState(5);
    EXPECT_EQ(OutboxMessages(), 2) << large;
    frame->ShowState(50);
  }
}

class PlantRigTest : public PlantViewTest {
 protected:
  PlantRigTest()
      : PlantViewTest(
            "[Program]\r\nNumberOfTanks=3\r\nTankSystem=False\r\n"
            "[MCU1]\r\nGain1=0.5\r\n"
            "[TankSystem1]\r\nFirstLabel=Soap\r\nSecondLabel=Main\r\nAnalogCh=1\r\n"
            "[TankSystem2]\r\nAnalog=False\r\nFirstLabel=Acid\r\nYellowInput=3\r\nRedInput=4\r\nAlarmOffTim=5\r\n"
            "AlarmMCU=2\r\nAlarmRelay=9\r\nSMS=True\r\nphone=4790000000\r\nmessage=Empty\r\n"
            "[TankSystem3]\r\nFirstLabel=Chlor\r\nAnalogCh=2\r\n") {
    cards_.Set(1, [](SimMcu12State& s) {
      s.analogInputs[1] = 100;  // 50 after the calibration
      // Raw value 15 on tank 3 falls between the default red level 10 and the default yellow level
      // 20, so the tank turns yellow.
      s.analogInputs[2] = 15;
      // Bit 3 is input 4, so only tank 2's red switch is on.
      s.inputs = 0b1000;  // tank 2's red switch
    });
  }
};

TEST_F(PlantRigTest, TheViewPollsOnItsTicksAndWritesTankRecEveryThirty) {
  // The demo pictures fill the traffic light images that are checked just below.
  ASSERT_GT(UseDemoPictures(), 0);
  TPlantForm& form = Form();
  auto* light = dynamic_cast<TTrafikkFrame*>(form.Frames.at(1));
  ASSERT_NE(light, nullptr);
  for (QLabel* picture : {light->RedImage, light->YellowImage, light->GreenImage})
    EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
  ASSERT_EQ(form.Frames.size(), 3u);
  EXPECT_EQ(form.Frames[0]->objectName(), QStringLiteral("Meter1"));
  EXPECT_EQ(form.Frames[1]->objectName(), QStringLiteral("Trafikk2"));
  EXPECT_EQ(form.Frames[1]->geometry(), QRect(55, 3, 54, 135));
  EXPECT_TRUE(form.Timer->isActive());
  EXPECT_EQ(form.Timer->interval(), 1000);

  Ticks(1);
  EXPECT_EQ(TankState[1], 1);
  EXPECT_EQ(TankLevel[1], 50);
  EXPECT_EQ(TankState[2], 3);
  EXPECT_EQ(TankState[3], 2);
  EXPECT_EQ(ReadVarFil(Section(1), QStringLiteral("JSonString"), QString()), QStringLiteral("Soap;Main;green.png;50"));
  // A digital tank has no level, so the last field of its web string is empty.
  EXPECT_EQ(ReadVarFil(Section(2), QStringLiteral("JSonString"), QString()), QStringLiteral("Acid;;red.png;"));
  EXPECT_EQ(ReadVarFil(Section(3), QStringLiteral("JSonString"), QString()), QStringLiteral("Chlor;;yellow.png;15"));
  EXPECT_EQ(Calls(QStringLiteral("SetStandingMessage"), 657).back(), QStringLiteral("Product Empty Acid  "));
  const auto lines = Calls(QStringLiteral("AddEventLine"));
  ASSERT_EQ(lines.size(), 2u);
  // The first red reading logs two event lines. The one for the digital tank names it and its
  // number.
  EXPECT_TRUE(lines[0].contains(QStringLiteral(";30: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(":[(Acid) (2)]"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral(";28:"))) << lines[1].toStdString();
  int relays = 0;
  for (const auto& c : services_.Calls())
    if (c.what == QStringLiteral("ActivateAlarmRelays")) {
      ++relays;
      EXPECT_EQ(std::make_tuple(c.a, c.b, c.c), std::make_tuple(2, 9, 5));
    }
  EXPECT_EQ(relays, 1);
  EXPECT_EQ(OutboxMessages(), 1);

  // Ticks 2..10 do not read; tick 11 reads again.
  const size_t requests = sim_->Requests().size();
  Ticks(9);
  EXPECT_EQ(sim_->Requests().size(), requests);
  Ticks(1);
  EXPECT_GT(sim_->Requests().size(), requests);
  EXPECT_EQ(OutboxMessages(), 1);  // one message per period

  EXPECT_FALSE(QFile::exists(SynkDir + QStringLiteral("Tank.Rec")));
  // The thirtieth tick writes Tank.Rec and sets the tick counter back to 0.
  Ticks(19);
  EXPECT_EQ(form.Tick, 0);
  const QByteArray rec = tree_.ReadFile(QStringLiteral("Log/sync/Tank.Rec"));
  ASSERT_EQ(rec.size(), 200);
  EXPECT_EQ(RecInt(rec, 0), 50);
  EXPECT_EQ(RecInt(rec, 1), 0);
  EXPECT_EQ(RecInt(rec, 2), 15);
  // Record two starts at index 25: states 1, 3 and 2, and 0 for the tanks that are not used.
  EXPECT_EQ(RecInt(rec, 25), 1);
  EXPECT_EQ(RecInt(rec, 26), 3);
  EXPECT_EQ(RecInt(rec, 27), 2);
  EXPECT_EQ(RecInt(rec, 28), 0);

  form.show();
  SaveWindowPicture(form, QStringLiteral("plant_view_large_meters_and_traffic_lights"));
  // Closing slows the timer instead of stopping it, so the tanks are still watched, and stores
  // TankHide False. Showing the window again brings back the 1 s tick.
  form.close();
  EXPECT_EQ(form.Timer->interval(), 6000);  // 60 s between reads, 180 s between files
  EXPECT_TRUE(form.Timer->isActive());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("TankHide"), QString()), QStringLiteral("False"));
  form.show();
  EXPECT_EQ(form.Timer->interval(), 1000);
}

TEST_F(PlantRigTest, ACardThatDoesNotAnswerLeavesTheLargeFramesUnchanged) {
  // Large frames read only a card that has answered, so the states stay 0 and no message is set.
  McuAnswered[1] = false;
  Form();
  Ticks(1);
  EXPECT_EQ(TankState[1], 0);
  EXPECT_EQ(TankState[2], 0);
  EXPECT_TRUE(Calls(QStringLiteral("SetStandingMessage")).empty());
}

TEST_F(PlantRigTest, SmallSymbolsReadWithoutAskingForContact) {
  // Small symbols read even without an answer from the card. Their frames are named MeterLiten and
  // laid out in rows.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("TankSystem"), QStringLiteral("True"));
  McuAnswered[1] = false;
  TPlantForm& form = Form();
  EXPECT_EQ(form.Frames[0]->objectName(), QStringLiteral("MeterLiten1"));
  EXPECT_EQ(form.Frames[1]->geometry(), QRect(8, 40, 146, 30));
  Ticks(1);
  EXPECT_EQ(TankState[1], 1);
  EXPECT_EQ(TankState[2], 3);
  // The label of a yellow tank blinks.
  EXPECT_FALSE(form.Frames[2]->TopLabel->isHidden());
  // Each tick toggles the label of a yellow tank. The green tank's label stays shown.
  Ticks(1);
  EXPECT_TRUE(form.Frames[2]->TopLabel->isHidden());
  EXPECT_FALSE(form.Frames[0]->TopLabel->isHidden());
}

TEST_F(PlantViewTest, MoreThanTwentyFiveTanksAreHeldToTheTable) {
  // The frame table has 25 places. A larger count is held to it and recorded in the runtime error
  // log.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("NumberOfTanks"), QStringLiteral("30"));
  EXPECT_EQ(Form().Frames.size(), 25u);
  EXPECT_TRUE(tree_.RuntimeErrors(2024).contains("NumberOfTanks"));
}

TEST_F(PlantViewTest, WithoutTanksTankRecIsStillWrittenWithZeros) {
  Form();
  // Thirty ticks write the file even without tanks, with all levels and states zero.
  Ticks(30);
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Log/sync/Tank.Rec")), QByteArray(200, '\0'));
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

TEST_F(PlantViewTest, ThePopupFollowsTheSymbolsAndTheRights) {
  WriteVarFilKeys(QStringLiteral("Program"), {{QStringLiteral("TankSystem"), QStringLiteral("False")},
                                              {QStringLiteral("NumberOfTanks"), QStringLiteral("2")}});
  TPlantForm& form = Form();
  // Columns is offered only while large frames are shown. The small symbols item is shown only to
  // an admin when the popup is prepared.
  EXPECT_TRUE(form.ColumnsItem->isVisible()) << "Columns shows without small symbols";
  form.PreparePopup();
  EXPECT_TRUE(form.ShowAll->isVisible());
  EXPECT_FALSE(form.SmallSymbolsItem->isVisible());
  AdminAccess = true;
  form.PreparePopup();
  EXPECT_TRUE(form.SmallSymbolsItem->isVisible());
  AdminAccess = false;

  // Show all sets the height to 320 and Only products sets it to 65. Each item hides itself and
  // shows the other, and Hide is disabled while all is shown.
  form.ShowAll->trigger();
  EXPECT_EQ(form.height(), 320);
  EXPECT_TRUE(form.OnlyProducts->isVisible());
  EXPECT_FALSE(form.ShowAll->isVisible());
  form.PreparePopup();
  EXPECT_FALSE(form.Hide->isEnabled());
  form.OnlyProducts->trigger();
  EXPECT_EQ(form.height(), 65);
  EXPECT_TRUE(form.ShowAll->isVisible());

  // Small symbols: the setting is written and the frames are made again.
  form.SmallSymbolsItem->trigger();
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("TankSystem"), QString()), QStringLiteral("True"));
  ASSERT_EQ(form.Frames.size(), 2u);
  EXPECT_EQ(form.Frames[0]->objectName(), QStringLiteral("MeterLiten1"));
  form.PreparePopup();
  EXPECT_FALSE(form.ShowAll->isVisible());
  EXPECT_FALSE(form.ColumnsItem->isVisible());
}

}  // namespace
}  // namespace zov::test
