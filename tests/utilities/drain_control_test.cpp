/*
 * Drives the drain-control logic through a simulated plant and checks its pH, temperature and
 * drum-pipe watches, its logging, its SMS outbox and its reload. Each fixture builds an ini with
 * one pHTemp channel through DrainSections and sets the drain card's readings with SetDrain. It
 * then runs passes and reads back the watch steps, the display notices, the outbox file and the
 * weekly record file. The watch tests always call Pass and then read the step, so every expected
 * vector holds one step per pass. A second block covers channels served on an extra serial port,
 * which the save must close.
 */
#include "utilities/drain_control.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/outbox_queue.h"
#include "mcu/serial_line.h"
#include "tests/utilities/energy_fixture.h"

namespace zov::test {
namespace {

// Channel 1 of system 1 on card 34 of the MCU line.
QByteArray DrainSections(const QByteArray& channelKeys, const QByteArray& windowKeys = QByteArray()) {
  // The test's keys come first: they win over the defaults below.
  return QByteArray("[pHTemp1]\r\nNumberOfpHTemp=1\r\n") + windowKeys + "[pHSystem1_1]\r\n" + channelKeys +
         "pHTempMCUCh=34\r\npH1Active=True\r\npHMessage1=pH high\r\npHSMSNumber1=4790000000\r\n"
         "TempMessage1=hot\r\nDrumPipeMessage1=drum empty\r\n";
}

// The drain card: pH 1 and 2 in W6 and W8 (tenths), temperatures 1 and 2 at reply
// positions 9-10 and 11-12.
void DrainValues(SimMcu3State& s, int pH1, int pH2, int temp1, int temp2, std::uint8_t inputs = 0) {
  // pH values are stored as given, in tenths, so 70 is 7.0. Temperatures come in whole degrees and
  // are stored times ten, so 30 becomes 300. Index 2 of each array serves sensor 1 and index 3
  // serves sensor 2.
  s.analogSecond[2] = static_cast<std::uint16_t>(pH1);
  s.analogSecond[3] = static_cast<std::uint16_t>(pH2);
  s.fastAnalog[2] = static_cast<std::uint16_t>(temp1 * 10);
  s.fastAnalog[3] = static_cast<std::uint16_t>(temp2 * 10);
  s.inputs = inputs;
}

// Shared fixture. The channel keys go into [pHSystem1_1] and the window keys into [pHTemp1], and
// FilterServiceIntervall=0 is passed as the plant's own setting.
class DrainTest : public EnergyPlantTest {
 protected:
  explicit DrainTest(const QByteArray& channelKeys, const QByteArray& windowKeys = QByteArray())
      : EnergyPlantTest("FilterServiceIntervall=0\r\n", {}, DrainSections(channelKeys, windowKeys)) {
    // Every test starts from a neutral card: pH 7.0 on both sensors, 30 degrees on both, and no
    // inputs. A watch only moves once a test raises a value.
    SetDrain(70, 70, 30, 30);
  }
  // OutboxMessageNumber is a global counter. Resetting it keeps the message numbering of later
  // tests independent of how many messages this test queued.
  ~DrainTest() override { OutboxMessageNumber = 0; }
  void SetDrain(int pH1, int pH2, int temp1, int temp2, std::uint8_t inputs = 0) {
    // Edits the card's simulated state in place. Passes that run afterwards read the new values.
    cards_.Edit(kDrainCard, [=](SimMcu3State& s) { DrainValues(s, pH1, pH2, temp1, temp2, inputs); });
  }
  // Runs one pass per entry and then records the pH watch step of system 1, channel 1. Entry k is
  // the step after pass k+1.
  std::vector<int> PHSteps(int passes) {
    std::vector<int> steps;
    for (int k = 0; k < passes; ++k) {
      Pass();
      steps.push_back(Thread().Drain().PHStep(1, 1));
    }
    return steps;
  }
  QByteArray Outbox() const { return tree_.ReadFile(QStringLiteral("Data/SMSTemp.ini")); }
  // Rebuilt on each call from the display's notices, keeping only those whose second field is 2.
  std::vector<std::tuple<QString, int, int>> Alarms() const {
    std::vector<std::tuple<QString, int, int>> out;
    for (const auto& n : display_.notices)
      if (std::get<1>(n) == 2) out.push_back(n);
    return out;
  }
};

// Parameterised on whether the drain input is on. pHWasteSignal1=3 names the input the watch
// checks, and pHRepeat1=1 lets the watch start over.
class PHWatchTest : public DrainTest, public ::testing::WithParamInterface<bool> {
 protected:
  PHWatchTest() : DrainTest("pHTempMaxTim1=9\r\npHWasteSignal1=3\r\npHRepeat1=1\r\n") {}
};

TEST_P(PHWatchTest, APHPastItsLimitAlarmsOnlyWhileWaterGoesToTheDrain) {
  const bool drainOn = GetParam();
  // pH 10.0 on sensor 1. Inputs 0x04 is the drain-on case and 0x00 is the drain-off case.
  SetDrain(100, 70, 30, 30, drainOn ? 0x04 : 0x00);
  // idle, validate, timer, delay (9 s), recheck, drain signal
  const std::vector<int> expected =
      drainOn ? std::vector<int>{5, 10, 20, 20, 20, 30, 40, 50, 60, 70, 80}
              : std::vector<int>{5, 10, 20, 20, 20, 30, 40, 50, 0, 5, 10};
  // Both runs agree up to step 50. With the drain off, the watch drops to 0 and restarts at 5 and
  // 10 instead of going on to 60 through 80.
  EXPECT_EQ(PHSteps(11), expected);
  if (drainOn) {
    ASSERT_EQ(Alarms().size(), 1u);
    // The text carries the reading formatted by OneDecimalText, then 9.5, then the 9 from
    // pHTempMaxTim1.
    EXPECT_EQ(Alarms()[0], std::make_tuple(QStringLiteral("[(pH high) (10.0) (9.5) (9)]"), 2, 53));
    EXPECT_TRUE(Outbox().contains("Message=[(pH high) (10.0) (9.5) (9)]")) << Outbox().constData();
    EXPECT_TRUE(Outbox().contains("Phone=4790000000"));
  } else {
    EXPECT_TRUE(Alarms().empty());
    // With no alarm, the outbox file is never created.
    EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/SMSTemp.ini")));
  }
}
INSTANTIATE_TEST_SUITE_P(DrainSignal, PHWatchTest, ::testing::Bool());

class PHNoRepeatTest : public DrainTest {
 protected:
  PHNoRepeatTest() : DrainTest("pHTempMaxTim1=3\r\npHRepeat1=0\r\n") {}
};

TEST_F(PHNoRepeatTest, WithoutRepeatTheWatchWaitsUntilThePHFallsBelowItsLimit) {
  SetDrain(100, 70, 30, 30);
  // Without repeat, the sequence ends at 95. The next 100 passes do not leave that step while the
  // pH stays at 10.0.
  EXPECT_EQ(PHSteps(9), (std::vector<int>{5, 10, 20, 30, 40, 60, 70, 95, 95}));
  Passes(100);
  EXPECT_EQ(Thread().Drain().PHStep(1, 1), 95);
  // One alarm in 109 passes: resting at step 95 raises nothing further.
  EXPECT_EQ(Alarms().size(), 1u);
  SetDrain(90, 70, 30, 30);
  // At pH 9.0 the watch resets to 0 on the first pass and starts over at 5 on the second.
  EXPECT_EQ(PHSteps(2), (std::vector<int>{0, 5}));
}

class PHOffTest : public DrainTest {
 protected:
  // pHTempMaxTim1=0 leaves the pH watch idle. The alarm text later repeats TempStoppP1 and
  // MaxTempTim1 as its second and third values.
  PHOffTest() : DrainTest("pHTempMaxTim1=0\r\nTempStoppP1=60\r\nMaxTempTim1=6\r\nTempRepeat1=2\r\n") {}
};

TEST_F(PHOffTest, ThePHWatchIsOffWhileTheTemperatureMachineRuns) {
  // pH 12.0 would alarm if it were watched. Temperature 70 on sensor 1 is what moves the
  // temperature steps.
  SetDrain(120, 70, 70, 30);
  std::vector<int> temperatureSteps;
  for (int k = 0; k < 10; ++k) {
    Pass();
    temperatureSteps.push_back(Thread().Drain().TemperatureStep(1, 1));
    // Checked on every pass, so the pH watch stays at step 0 the whole time the temperature steps
    // advance.
    EXPECT_EQ(Thread().Drain().PHStep(1, 1), 0);
  }
  // The steps rest at 80 after one alarm. TempRepeat1=2 brings no second alarm within these ten
  // passes.
  EXPECT_EQ(temperatureSteps, (std::vector<int>{5, 10, 20, 20, 30, 40, 60, 70, 80, 80}));
  ASSERT_EQ(Alarms().size(), 1u);
  EXPECT_EQ(std::get<0>(Alarms()[0]), QStringLiteral("[(hot) (70.0) (60) (6)]"));
}

class DrumPipeTest : public DrainTest {
 protected:
  // pHTempMaxTim1=0 idles the pH watch, so only the drum-pipe condition can alarm. The test drives
  // that condition with inputs 0x02.
  DrumPipeTest() : DrainTest("pHTempMaxTim1=0\r\nDrumPipe1=2\r\nInsers1=False\r\nDelayTimer1=9\r\nRepeat1=0\r\n") {}
};

TEST_F(DrumPipeTest, ALastingConditionWithoutRepeatAlarmsAfterEveryDelay) {
  SetDrain(70, 70, 30, 30, 0x02);
  Passes(4);  // 9 s after the load
  EXPECT_EQ(Alarms().size(), 1u);
  EXPECT_EQ(std::get<0>(Alarms()[0]), QStringLiteral("[(drum empty)]"));
  Passes(4);
  // The condition still holds, so the 9-second delay runs again and a second alarm follows even
  // with Repeat1=0.
  EXPECT_EQ(Alarms().size(), 2u);
  SetDrain(70, 70, 30, 30, 0x00);
  Passes(10);
  // Once the input clears, no further alarm comes, however many passes run.
  EXPECT_EQ(Alarms().size(), 2u);
}

class SecondSensorOnlyTest : public DrainTest {
 protected:
  // These keys come before the defaults, so pH1 is switched off and only pH2 is active.
  SecondSensorOnlyTest() : DrainTest("pH1Active=False\r\npH2Active=True\r\n") {}
};

TEST_F(SecondSensorOnlyTest, OnlyPH2ActiveSupervisesSensorOne) {
  Pass();
  ASSERT_FALSE(display_.drainValues.empty());
  // Element 1 of every display frame must be 1, the same count the load writes to AntpHIbruk.
  for (const auto& v : display_.drainValues) EXPECT_EQ(v[1], 1);
  // With one active sensor, the card is asked once per pass.
  EXPECT_EQ(RequestsOf(kDrainCard, 48), 1);
  EXPECT_EQ(ReadVarFil(QStringLiteral("pHSystem1_1"), QStringLiteral("AntpHIbruk"), {}), QStringLiteral("1"));
}

class TwoSensorsTest : public DrainTest {
 protected:
  TwoSensorsTest() : DrainTest("pH2Active=True\r\npHLogTim=4000\r\npHTempMaxTim1=0\r\npHTempMaxTim2=0\r\n") {}
};

TEST_F(TwoSensorsTest, TheCardIsReadTwiceAPassAndALongIntervalKeepsTheTrueAverage) {
  // pH 14.0 and 13.0, temperatures 45 and 50, and inputs 0x81, all held for the whole interval.
  SetDrain(140, 130, 45, 50, 0x81);
  Pass();
  // With both sensors active, the card is read twice per pass, so each pass adds two samples.
  EXPECT_EQ(RequestsOf(kDrainCard, 48), 2);
  // 400 passes of 10 s: 800 additions of pH 14.0, far past what 16 bits could sum.
  for (int k = 0; k < 400; ++k) {
    Thread().RunPass();
    clock_.Advance(10000);
  }
  const QByteArray records = tree_.ReadFile(QStringLiteral("Log/sync/1_1pHTemp2405.Rec"));
  // One 36-byte record: doubles at offsets 8 and 16, 16-bit values at 24, 26 and 32, a 32-bit
  // value at 28, and single bytes at 34 and 35. All integers are little-endian.
  ASSERT_EQ(records.size(), 36);
  const auto* b = reinterpret_cast<const uchar*>(records.constData());
  double temp1 = 0, temp2 = 0;
  std::memcpy(&temp1, b + 8, 8);
  std::memcpy(&temp2, b + 16, 8);
  EXPECT_EQ(temp1, 45.0);
  EXPECT_EQ(temp2, 50.0);
  // The average stays 140. The 800 samples of 140 sum to 112000, which exceeds 65535, so only a
  // sum wider than 16 bits keeps it.
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(b + 24), 140);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(b + 26), 130);
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(b + 28), 0u);
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(b + 32), 0x81);
  EXPECT_EQ(b[34], 1);
  // Byte 35 holds the card the channel was read from.
  EXPECT_EQ(b[35], kDrainCard);
}

class OutOfRangeTest : public DrainTest {
 protected:
  OutOfRangeTest() : DrainTest("pHLogTim=12\r\npHTempMaxTim1=0\r\n") {}
};

TEST_F(OutOfRangeTest, AnOutOfRangeReadingShowsTheRunningAverageAndStaysOutOfTheSums) {
  SetDrain(80, 60, 40, 40);
  Passes(2);
  // Passes 1 and 2 gave good readings. This pass puts pH 15.0 and 120 degrees out of range.
  SetDrain(150, 60, 120, 40);
  Pass();
  // Shown: the interval's average so far in place of the bad values.
  EXPECT_EQ(display_.drainValues.back()[7], 40);
  // Element 7 shows temperature 40 and element 8 shows pH 80, the averages of the two good passes,
  // rather than 120 and 150.
  EXPECT_EQ(display_.drainValues.back()[8], 80);
  SetDrain(90, 60, 50, 40);
  Passes(2);  // 12 s: the record closes the interval with the good readings only
  const QByteArray records = tree_.ReadFile(QStringLiteral("Log/sync/1_1pHTemp2405.Rec"));
  ASSERT_EQ(records.size(), 36);
  const auto* b = reinterpret_cast<const uchar*>(records.constData());
  double temp1 = 0;
  std::memcpy(&temp1, b + 8, 8);
  EXPECT_EQ(temp1, 45.0);                                     // (40 + 40 + 50 + 50) div 4
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(b + 24), 85);  // (80 + 80 + 90 + 90) div 4
}

class SmsWindowTest : public DrainTest {
 protected:
  SmsWindowTest()
      : DrainTest("pHTempMaxTim1=3\r\n", "SMSpHTempStartTid=11:00\r\nSMSpHTempSluttTid=18:00\r\n") {}
};

TEST_F(SmsWindowTest, AMessageOutsideTheWindowIsDropped) {
  SetDrain(100, 70, 30, 30);
  Passes(8);
  EXPECT_EQ(Alarms().size(), 1u);
  // The alarm is still shown, but outside the window the SMS file is never written.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Data/SMSTemp.ini")));
}

class ReloadTest : public DrainTest {
 protected:
  ReloadTest() : DrainTest("pHTempMaxTim1=3\r\n") {}
};

TEST_F(ReloadTest, SavedPlantReloadsTheChannelsAndResetsTheirFrames) {
  Pass();
  // Moves the channel to card 35. Until a reload, the thread keeps polling card 34.
  WriteVarFil(QStringLiteral("pHSystem1_1"), QStringLiteral("pHTempMCUCh"), QStringLiteral("35"));
  // SavedPlant=2 brings no rebuild, and card 35 is never asked.
  SavedPlant = 2;
  Pass();
  EXPECT_EQ(display_.rebuilds, 0);
  EXPECT_EQ(RequestsOf(35, 48), 0);
  // SavedPlant=1 is consumed by the next pass, which resets it to 0, rebuilds the display once and
  // polls the new card.
  SavedPlant = 1;
  display_.drainValues.clear();
  Pass();
  EXPECT_EQ(SavedPlant, 0);
  EXPECT_EQ(display_.rebuilds, 1);
  ASSERT_GE(display_.drainValues.size(), 2u);
  // The first frame after the reload is the reset one, with every reading at -1, before card 35's
  // values arrive.
  EXPECT_EQ(display_.drainValues[0], (std::array<int, 9>{1, 255, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(RequestsOf(35, 48), 1);
}

TEST(OneDecimalTextTest, WritesOneDecimalWithoutALeadingZero) {
  const std::vector<std::pair<double, QString>> cases = {
      {9.5, "9.5"}, {10.0, "10.0"}, {0.5, ".5"}, {0.0, ".0"}, {-0.5, "-.5"}, {70.0, "70.0"}, {12.34, "12.3"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(OneDecimalText(value), text) << value;
}

}  // namespace
}  // namespace zov::test

namespace zov::test {
namespace {

// The port both channels name in pHTempComPort.
constexpr int kDrainPort = 5;

// Two channels on a port of their own, besides the MCU line: the thread opens that one
// extra port, whose channels' cards answer there, and closes it at its save.
class ExtraPortTest : public EnergyPlantTest {
 protected:
  ExtraPortTest()
      : EnergyPlantTest("FilterServiceIntervall=0\r\n", {},
                        "[pHTemp1]\r\nNumberOfpHTemp=2\r\n"
                        "[pHSystem1_1]\r\npHTempComPort=5\r\npHTempMCUCh=34\r\npH1Active=True\r\n"
                        "pHWasteSignal1=3:drain\r\n"
                        "[pHSystem1_2]\r\npHTempComPort=5\r\npHTempMCUCh=35\r\npH1Active=True\r\n") {
    // The pty takes port 5 before the first pass opens it.
    drainPty_.AssignToPort(kDrainPort);
  }
  ~ExtraPortTest() override {
    // The thread is released first, so no pass can reach the card simulator after it is freed. The
    // simulator goes next, then the port is closed.
    thread_.reset();
    drainSim_.reset();
    CloseComPort(kDrainPort);
  }
  PtyPair drainPty_;
  // Members are built in declaration order, so the simulator can bind to the pty and the card
  // model to the simulator.
  std::unique_ptr<SimCard> drainSim_ = std::make_unique<SimCard>(drainPty_);
  SimMcu3Card drainCards_{*drainSim_};
};

TEST_F(ExtraPortTest, ChannelsOnAnotherPortShareOneExtraPortThatTheSaveCloses) {
  Pass();
  EXPECT_TRUE(ComLineOpen(kDrainPort));
  // Both channels share the one port, which is reported once as the extra port.
  EXPECT_EQ(Thread().Drain().ExtraPort(), kDrainPort);
  EXPECT_EQ(RequestCount(*drainSim_, kDrainCard, 48), 1);
  EXPECT_EQ(RequestCount(*drainSim_, 35, 48), 1);
  // Card 34 is not asked on the MCU line once its channel sits on the extra port.
  EXPECT_EQ(RequestsOf(kDrainCard, 48), 0);
  // The load writes back what it read, and the sensor count.
  EXPECT_EQ(ReadVarFil(QStringLiteral("pHSystem1_1"), QStringLiteral("pHWasteSignal1"), {}), QStringLiteral("3"));
  // TempWasteSignal1 was absent and is written back as 0. The ":drain" suffix of pHWasteSignal1 is
  // dropped in the value written back.
  EXPECT_EQ(ReadVarFil(QStringLiteral("pHSystem1_1"), QStringLiteral("TempWasteSignal1"), {}), QStringLiteral("0"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("pHSystem1_2"), QStringLiteral("AntpHIbruk"), {}), QStringLiteral("1"));
  // Saving state closes the extra port.
  Thread().SaveState();
  EXPECT_FALSE(ComLineOpen(kDrainPort));
}

}  // namespace
}  // namespace zov::test
