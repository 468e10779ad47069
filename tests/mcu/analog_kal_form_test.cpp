// The analog calibration window as a real modal window against simulated MCU, MCU3 and
// MV/MVC cards: the live reading and its gauge, the gain and offset Save stores, the
// MCU3 EEPROM points and the shared MV/MVC card table.
#include "mcu/analog_kal_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "platform/ini_file.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/support/window_picture.h"

namespace zov::test {
namespace {

// The fixture's VarFil turns on TrykkLogging for MVC2 and names MCU1's analog 2, and the window's
// label and the mm keys depend on these. mcu3_ is built on the same simulator, so MCU3 commands
// get answers on the simulated line. Each test starts from a fresh window and from empty card
// records 1 to 3. Each record is reset under its own lock because the records are shared.
class AnalogKalFormTest : public Mcu12Test {
 protected:
  AnalogKalFormTest()
      : Mcu12Test("[MVC2]\r\nTrykkLogging=True\r\n[MCU1]\r\nAnalog2=Tank level\r\n"), mcu3_(Sim()) {
    form = std::make_unique<TAnalogKalForm>();
    for (int i = 1; i <= 3; ++i) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[i]);
      MvcCards[i] = TMvcCard();
    }
  }
  // The window is destroyed before NumberOfWashers is reset. The count goes back to 0 so that a
  // plant set up by one test does not reach the next.
  ~AnalogKalFormTest() override {
    form.reset();
    NumberOfWashers = 0;
  }

  // Opens the window for the channel, plays `act` on it and closes it.
  void Calibrate(int card, int channel, bool bit12, std::function<void(TAnalogKalForm&)> act) {
    // WhenModal runs the callback once the window is shown modally. The checks after Calibrate
    // read what the window saved, so by then the window has closed.
    WhenModal<TAnalogKalForm>([act](TAnalogKalForm* f) {
      // Stopping the timer leaves card reads to the test's own LesAnalogTimerTimer calls, so timer
      // ticks add no requests or text changes between checks.
      f->LesAnalogTimer->stop();
      act(*f);
      f->close();
    });
    // bit12 true gives the 4095 range seen in the live-reading test, while the MV card tests pass
    // false and get their own ranges.
    form->ShowCalibration(kPort, card, channel, bit12);
  }
  QString VarFil(const QString& section, const QString& key) {
    return IniFile::Read(tree_.Path(QStringLiteral("Data/VarFil.ini")), section, key, QStringLiteral("<none>"));
  }

  SimMcu3Card mcu3_;
  std::unique_ptr<TAnalogKalForm> form;
};

// Each case holds the typed low and high values, the low and high raw readings, and the gain and
// offset text that Save must store.
struct GoldenCase {
  const char *vLow, *vHigh, *rLow, *rHigh, *gain, *offs;
};

TEST_F(AnalogKalFormTest, SaveStoresGainAndOffsetWithFiveDecimals) {
  // Gain is (high value - low value) / (high raw - low raw), and offset is low value - gain x low
  // raw: 16 / 800 = 0.02, with offset 4 - 4 = 0. Equal raws take a divisor of 1, giving a gain of
  // 40 and an offset of 10 - 40 x 300 = -11990. A value with a comma and a colon suffix reads as
  // 4.0, and one that is no number reads as 0, giving 10 / 100 = 0.1.
  const GoldenCase cases[] = {{"4.0", "20.0", "200", "1000", "0.02000", "0.00000"},
                              {"10", "50", "300", "300", "40.00000", "-11990.00000"},
                              {"4,0:mA", "20", "200", "1000", "0.02000", "0.00000"},
                              {"x", "10", "0", "100", "0.10000", "0.00000"}};
  for (const GoldenCase& c : cases) {
    Calibrate(1, 2, true, [&c](TAnalogKalForm& f) {
      f.VLav->setText(QString::fromLatin1(c.vLow));
      f.VHoy->setText(QString::fromLatin1(c.vHigh));
      f.ALav->setText(QString::fromLatin1(c.rLow));
      f.AHoy->setText(QString::fromLatin1(c.rHigh));
      // Save is enabled when the window opens and turns off after a good save, which also sets the
      // result line.
      ASSERT_TRUE(f.Lagre->isEnabled());
      EXPECT_TRUE(f.LagreClick());
      EXPECT_FALSE(f.Lagre->isEnabled());
      EXPECT_EQ(f.Beregnet->text(), QStringLiteral("Analogue value calibrated to units"));
    });
    EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("Gain2")), QString::fromLatin1(c.gain)) << c.vLow;
    EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("Offs2")), QString::fromLatin1(c.offs)) << c.vLow;
    // LowValue2 keeps the text as typed, not the parsed number.
    EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("LowValue2")), QString::fromLatin1(c.vLow));
    EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("HighReadValue2")), QString::fromLatin1(c.rHigh));
  }
}

TEST_F(AnalogKalFormTest, ARawValueThatIsNoWholeNumberStopsTheSaveBeforeAnyWrite) {
  // The file is read before the window opens, so the check afterwards can prove that no key was
  // written.
  const QByteArray before = tree_.ReadFile(QStringLiteral("Data/VarFil.ini"));
  Calibrate(1, 1, true, [](TAnalogKalForm& f) {
    f.VLav->setText(QStringLiteral("5"));
    f.AHoy->setText(QStringLiteral("12.5"));
    // The save fails and Save stays enabled, so the value can be corrected.
    EXPECT_FALSE(f.LagreClick());
    EXPECT_TRUE(f.Lagre->isEnabled());
  });
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/VarFil.ini")), before);
  // The one error box quotes the rejected text.
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, BoxIcon::Error);
  EXPECT_TRUE(boxes_.Boxes()[0].text.contains(QStringLiteral("'12.5'")));
}

TEST_F(AnalogKalFormTest, TheLiveReadingShowsTheRawValueAndItsShareOfTheRange) {
  // 2047 on a 4095 range is 49.99 per cent, which the gauge shows as 50.
  SetCard(1, [](SimMcu12State& s) { s.analogInputs[2] = 2047; });
  Calibrate(1, 2, true, [this](TAnalogKalForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("[AnalogKalForm]"));
    EXPECT_EQ(f.Range(), 4095);
    EXPECT_EQ(f.Gauge1->toolTip(), QStringLiteral("Analogue range 0 to 4095"));
    EXPECT_EQ(f.MCU->text(), QStringLiteral("2047"));
    EXPECT_EQ(f.Gauge1->value(), 50);
    // The label takes the channel's name from Analog2 under [MCU1] in the fixture's VarFil.
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Tank level MCU: 1 Chanal: 2"));
    EXPECT_EQ(f.VLav->text(), QStringLiteral("10"));
    EXPECT_EQ(f.AHoy->text(), QStringLiteral("500"));
    EXPECT_FALSE(f.GroupBox4->isVisible());
    SaveWindowPicture(f, QStringLiteral("analog_kal_form"));
    // The Low button copies the current reading into the low raw field.
    f.LavBtnClick();
    EXPECT_EQ(f.ALav->text(), QStringLiteral("2047"));
    EXPECT_EQ(f.Beregnet->text(), QStringLiteral("Low analogue value inserted"));
    // A card that stops answering shows "Error" and leaves the gauge.
    Sim().AnswerAddresses({2});
    f.LesAnalogTimerTimer();
    EXPECT_EQ(f.MCU->text(), QStringLiteral("Error"));
    EXPECT_EQ(f.Gauge1->value(), 50);
  });
  // The first request the window sent is the channel read: command 2 with the channel number as
  // its data.
  const SimRequest read = Sim().Requests().front();
  EXPECT_EQ(read.command, 2);
  EXPECT_EQ(read.data, Bytes({2}));
  EXPECT_TRUE(Trace().contains("AnakogK"));
}

TEST_F(AnalogKalFormTest, Mcu3PointsGoToTheEepromWithTheirSubCommands) {
  // Card 33 opens the MCU3 view, which has its own group of points, no Save button, and EEPROM
  // buttons that write one point each.
  Calibrate(33, 2, true, [this](TAnalogKalForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("[ComPort: 3  MCU3Ch: 33]"));
    EXPECT_TRUE(f.GroupBox4->isVisible());
    EXPECT_FALSE(f.Lagre->isVisible());
    EXPECT_EQ(f.MCU->text(), QStringLiteral("200"));  // the card's analog value 2
    EXPECT_EQ(f.Mcu3Labels[0]->text(), QStringLiteral("10"));
    f.VLav->setText(QStringLiteral("4"));
    EXPECT_TRUE(f.EEProm1->isVisible());
    f.ALav->setText(QStringLiteral("210"));
    // The requests are cleared before each click, so front() is that click's command.
    Sim().ClearRequests();
    f.EEProm1Click();
    // The low point uses sub-command 133 and the high point 134, and the bottom panel shows the
    // number with the result.
    EXPECT_EQ(f.BottomPanel->text(), QStringLiteral("Successfully:133"));
    const SimRequest low = Sim().Requests().front();
    EXPECT_EQ(low.command, 59);
    EXPECT_EQ(low.data, Bytes({133, 0, 4, 0, 210, 1}));
    f.VHoy->setText(QStringLiteral("high"));
    Sim().ClearRequests();
    f.EEProm2Click();
    EXPECT_EQ(f.BottomPanel->text(), QStringLiteral("Successfully:134"));
    EXPECT_EQ(Sim().Requests().front().data, Bytes({134, 0, 100, 1, 244, 1}));  // "high" gives 100; 500 typed
    // A card that does not answer: the keys are saved all the same.
    Sim().AnswerAddresses({1});
    f.VHoy->setText(QStringLiteral("30"));
    f.EEProm2Click();
    EXPECT_EQ(f.BottomPanel->text(), QStringLiteral("Write Error:134"));
  });
  // The keys under [MCU33] hold the last typed high value, although its write failed, and the low
  // raw reading.
  EXPECT_EQ(VarFil(QStringLiteral("MCU33"), QStringLiteral("HighValue2")), QStringLiteral("30"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU33"), QStringLiteral("LowReadValue2")), QStringLiteral("210"));
}

TEST_F(AnalogKalFormTest, MvChannelsSetTheirGainInTheCardTable) {
  {
    // The raw values go straight into the shared record 2 under its lock, and the window shows
    // them for card 41 when no washers are set up.
    std::lock_guard<std::mutex> guard(MvcCardLocks[2]);
    MvcCards[2].raw3 = 512;
    MvcCards[2].raw4 = 100;
  }
  // An MV card hides the channel box. Channel 3 has a 1024 range, so 512 is 50 per cent.
  Calibrate(41, 3, false, [](TAnalogKalForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("[MultiVoltage card]"));
    EXPECT_FALSE(f.Kanal->isVisible());
    EXPECT_EQ(f.Range(), 1024);
    EXPECT_EQ(f.MCU->text(), QStringLiteral("512"));
    EXPECT_EQ(f.Gauge1->value(), 50);
    f.VLav->setText(QStringLiteral("4.0"));
    f.VHoy->setText(QStringLiteral("20.0"));
    f.ALav->setText(QStringLiteral("200"));
    f.AHoy->setText(QStringLiteral("1000"));
    EXPECT_TRUE(f.LagreClick());
  });
  // Channel 1 uses a 1000 range and shows raw4, and its save uses the numbers of the second golden
  // row.
  Calibrate(41, 1, false, [](TAnalogKalForm& f) {
    EXPECT_EQ(f.Range(), 1000);
    EXPECT_EQ(f.MCU->text(), QStringLiteral("100"));
    f.VLav->setText(QStringLiteral("10"));
    f.VHoy->setText(QStringLiteral("50"));
    f.ALav->setText(QStringLiteral("300"));
    f.AHoy->setText(QStringLiteral("300"));
    EXPECT_TRUE(f.LagreClick());
  });
  std::lock_guard<std::mutex> guard(MvcCardLocks[2]);
  // Both saves land in the shared record as numbers and in [MVC2] as five-decimal text: 0.02 from
  // the first golden row's arithmetic, and 40 and -11990 from the second.
  EXPECT_DOUBLE_EQ(MvcCards[2].gain3, 0.02);
  EXPECT_DOUBLE_EQ(MvcCards[2].gain4, 40);
  EXPECT_DOUBLE_EQ(MvcCards[2].offs4, -11990);
  EXPECT_EQ(VarFil(QStringLiteral("MVC2"), QStringLiteral("Gain3")), QStringLiteral("0.02000"));
}

// In a plant with washers a card's record is that of the washer on its interface: washer 1
// on interface 41 is shown and calibrated in record 1, and record 2 is left alone.
TEST_F(AnalogKalFormTest, InAWasherPlantTheCardShowsAndSavesItsWashersRecord) {
  // Washer 1 sits on interface 41 and washer 2 on interface 2, so with two washers card 41
  // resolves to record 1 and section MVC1.
  WriteVarFil(QStringLiteral("Extractor1"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("41"));
  WriteVarFil(QStringLiteral("Extractor2"), QStringLiteral("MCUInterFaceNr"), QStringLiteral("2"));
  WriteVarFil(QStringLiteral("MVC1"), QStringLiteral("Analog3"), QStringLiteral("Humidity"));
  NumberOfWashers = 2;
  // Each record gets its own raw value and a gain of 1. The reading then shows which record the
  // window used, and the untouched gain shows which record it left alone.
  const auto setRaw = [](int n, std::uint16_t raw3) {
    std::lock_guard<std::mutex> guard(MvcCardLocks[n]);
    MvcCards[n].raw3 = raw3;
    MvcCards[n].gain3 = 1;
  };
  setRaw(1, 256);
  setRaw(2, 999);
  Calibrate(41, 3, false, [](TAnalogKalForm& f) {
    EXPECT_EQ(f.MvcRecord(), 1);
    EXPECT_EQ(f.Section(), QStringLiteral("MVC1"));
    f.LesAnalogTimerTimer();
    EXPECT_EQ(f.MCU->text(), QStringLiteral("256"));
    EXPECT_TRUE(f.Label1->text().startsWith(QStringLiteral("Humidity"))) << f.Label1->text().toStdString();
    f.VLav->setText(QStringLiteral("4.0"));
    f.VHoy->setText(QStringLiteral("20.0"));
    f.ALav->setText(QStringLiteral("200"));
    f.AHoy->setText(QStringLiteral("1000"));
    EXPECT_TRUE(f.LagreClick());
  });
  // No washer on interface 42: no record to show or fill.
  Calibrate(42, 3, false, [](TAnalogKalForm& f) {
    // Record 0 means no washer matched, and the read shows Error.
    EXPECT_EQ(f.MvcRecord(), 0);
    f.LesAnalogTimerTimer();
    EXPECT_EQ(f.MCU->text(), QStringLiteral("Error"));
  });
  // The saved keys and gains show record 1 filled, while record 2 keeps gain 1 and has no MVC2
  // key.
  NumberOfWashers = 0;
  EXPECT_EQ(VarFil(QStringLiteral("MVC1"), QStringLiteral("Gain3")), QStringLiteral("0.02000"));
  EXPECT_EQ(VarFil(QStringLiteral("MVC2"), QStringLiteral("Gain3")), QStringLiteral("<none>"));
  // The locks are taken in record order, 1 before 2.
  std::lock_guard<std::mutex> one(MvcCardLocks[1]);
  EXPECT_DOUBLE_EQ(MvcCards[1].gain3, 0.02);
  std::lock_guard<std::mutex> two(MvcCardLocks[2]);
  EXPECT_DOUBLE_EQ(MvcCards[2].gain3, 1);
}

TEST_F(AnalogKalFormTest, MvChannelFourChecksItsHighValueFirstAndWritesTheSecondSet) {
  const QByteArray before = tree_.ReadFile(QStringLiteral("Data/VarFil.ini"));
  Calibrate(41, 4, false, [](TAnalogKalForm& f) {
    // On channel 4 the typed high value must be a whole number: 12.5 stops the save with one error
    // box, and 80 then passes.
    f.VHoy->setText(QStringLiteral("12.5"));
    EXPECT_FALSE(f.LagreClick());
    f.VHoy->setText(QStringLiteral("80"));
    EXPECT_TRUE(f.LagreClick());
  });
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_TRUE(boxes_.Boxes()[0].text.contains(QStringLiteral("'12.5'")));
  std::lock_guard<std::mutex> guard(MvcCardLocks[2]);
  // The high value goes into the shared record as well as into VarFil.
  EXPECT_EQ(MvcCards[2].highValue4, 80);
  // TrykkLogging: the mm set, with the calibration time.
  EXPECT_EQ(VarFil(QStringLiteral("MVC2"), QStringLiteral("mmHighValue4")), QStringLiteral("80"));
  EXPECT_EQ(VarFil(QStringLiteral("MVC2"), QStringLiteral("mmCal")), QStringLiteral("31.01.2024 10:15:02"));
  // The mm keys copy the plain ones, so mmGain4 equals Gain4, and no Fukt key is written.
  EXPECT_EQ(VarFil(QStringLiteral("MVC2"), QStringLiteral("mmGain4")), VarFil(QStringLiteral("MVC2"), QStringLiteral("Gain4")));
  EXPECT_EQ(VarFil(QStringLiteral("MVC2"), QStringLiteral("FuktGain4")), QStringLiteral("<none>"));
}

}  // namespace
}  // namespace zov::test
