// The alarm bits of a status poll that reach the signs and the Micro line: emergency stop,
// its reset with the queue purge, line pressure and the start-up water test.
#include <gtest/gtest.h>

#include <QSet>

#include <ostream>
#include <vector>

#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/hygiene_stop.h"
#include "micro/message_intake.h"
#include "micro/micro_shared.h"
#include "micro/status_display.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/micro/quiet_screen.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::MicroLine;

// Test screen that keeps the set of shown signs. It records alarm, service, picture,
// network-indicator and product-signal calls as text, so a test can compare a whole call sequence.
class SignScreen : public zov::test::QuietMicroScreen {
 public:
  QSet<QString> shown;
  QStringList calls;
  void SetSignVisible(const QString& sign, bool visible) override {
    if (visible) {
      shown.insert(sign);
    } else {
      shown.remove(sign);
    }
  }
  bool SignVisible(const QString& sign) const override { return shown.contains(sign); }
  void SoundAlarm(bool show, bool audible, int code) override {
    // The two flags print as 1 or 0, as the expected strings show.
    calls << QStringLiteral("alarm %1 %2 %3").arg(show).arg(audible).arg(code);
  }
  void EnableServiceButtons(bool on) override { calls << QStringLiteral("service %1").arg(on); }
  void SetProductPicture(int product, int state) override {
    calls << QStringLiteral("picture %1 %2").arg(product).arg(state);
  }
  // The power and master-card indicators are set at every poll; the network one only
  // when it changes.
  void SetIndicator(Indicator which, const QString& picture, const QString& hint) override {
    if (which == Indicator::Network) calls << "indicator " + picture + " " + hint;
  }
  void SetProductSignal(int product, const QString& text, int colour, const QString&) override {
    // The colour prints in hex with no padding: 0xffff gives "ffff", and -1 gives "-1".
    calls << QStringLiteral("product %1 %2 %3").arg(product).arg(text).arg(colour, 0, 16);
  }
};


// The fixture runs with 12 machines in both the image and the var file, and a built display. The
// card answers the queued-washer request with 0.
class StatusAlarmsTest : public zov::test::MicroLineTest {
 protected:
  StatusAlarmsTest() {
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 12);
    WriteVarFil("ZovMicro", "WashExtractorsMicro", "12");
    display_.SetBuilt(true);
    zov::test::AnswerQueuedWashers(card_, 0);
    // The network line comes up with the first poll.
    display_.ShowStatus(Poll(0));
    // Calls from the first poll are dropped, so each test sees only the calls of its own polls.
    screen_.calls.clear();
  }
  ~StatusAlarmsTest() override {
    MicroFlashImage.Clear();
    MicroDosingMachine = 0;
  }

  // A valid snapshot for machine 2 in process state 3 carrying the given alarm bits.
  static MicroStatusSnapshot Poll(std::uint32_t bits, int machine = 2) {
    MicroStatusSnapshot s;
    s.StatusValid = 1;
    s.ActiveMachine = static_cast<std::uint8_t>(machine);
    s.ProcessState = 3;
    s.AlarmBits = bits;
    return s;
  }
  QByteArray YearLog(const char* name) const {
    // Reads Error/<name><current year>.txt from the temp tree.
    return tree_.ReadFile(QStringLiteral("Error/") + name + QString::number(zov::Now().date().year()) + ".txt");
  }

  SignScreen screen_;
  std::vector<MicroLine> lines_;
  // intake_, safety_ and display_ take references to the members above them. Members are built in
  // declaration order, so this order must stay.
  TMicroMessageIntake intake_{screen_, zov::test::MicroLineRecorder(lines_)};
  TMicroSafety safety_{intake_};
  TMicroStatusDisplay display_{intake_, safety_, screen_};
  // Any message box is answered with No; tests that expect no box check that none was recorded.
  zov::test::BoxRecorder boxes_{zov::IdNo};
};

TEST_F(StatusAlarmsTest, EmergencyStopWithTheSignHiddenAndShown) {
  SetMicroValue("EmergencyStop", 7);
  struct Row {
    bool signShown;
    std::size_t errors;
  };
  // With the sign hidden, the stop gives one error line. With the sign already shown, it gives
  // none. Both rounds still write LastMessage, sound alarm code 2, leave the latch at 0 and add a
  // log entry, so the log ends with 2.
  for (const Row row : {Row{false, 1}, Row{true, 0}}) {
    SCOPED_TRACE(row.signShown);
    lines_.clear();
    screen_.calls.clear();
    // The first round leaves the sign shown anyway; inserting it makes the second round
    // independent of that.
    if (row.signShown) screen_.shown.insert("Full_stop_skilt_stor");
    display_.ShowStatus(Poll(1u << 10));
    EXPECT_EQ(lines_.size(), row.errors);
    if (row.errors > 0) {
      EXPECT_EQ(lines_[0], (MicroLine{true, 13, "[(4) (33) (7)]", 14}));
    }
    EXPECT_EQ(ReadVarFil("ZovMicro", "LastMessage", ""), QStringLiteral("14;[(4) (33) (7)]"));
    EXPECT_TRUE(screen_.shown.contains("Full_stop_skilt_stor"));
    EXPECT_EQ(screen_.calls, QStringList{"alarm 1 1 2"});
    EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
  }
  EXPECT_EQ(YearLog("emergency").count("Emergency button activated"), 2);
}

TEST_F(StatusAlarmsTest, DrumPipeSignalOnHeldOffAndOnAgain) {
  SetMicroText("ProductName", QStringLiteral("Chlorine"), 3);
  SetMicroValue("ProductGridColWidth", 40, 3);
  struct Row {
    std::uint16_t bits;
    std::size_t errors;
    const char* call;
    const char* key;
  };
  // Bit 0x4 belongs to product 3. An error line comes only when the bit rises, while the screen
  // call repeats on every poll. Clearing the bit shows "Ok" and stores false. Rising again logs a
  // second time, so the log ends with 2.
  const Row rows[] = {
      {0x4, 1, "product 3 Out ffff", "true"},
      {0x4, 0, "product 3 Out ffff", "true"},
      {0x0, 0, "product 3 Ok 8000", "false"},
      {0x4, 1, "product 3 Out ffff", "true"},
  };
  for (const Row& row : rows) {
    lines_.clear();
    screen_.calls.clear();
    MicroStatusSnapshot s = Poll(0);
    s.DrumPipeBits = row.bits;
    display_.ShowStatus(s);
    ASSERT_EQ(lines_.size(), row.errors);
    if (row.errors > 0) {
      EXPECT_EQ(lines_[0], (MicroLine{true, 13, "[(Chlorine)]", 19}));
    }
    EXPECT_EQ(screen_.calls, QStringList{row.call});
    EXPECT_EQ(ReadVarFilBool("ZovMicro", "DrumPipeSignal3", false), QString(row.key) == "true");
  }
  EXPECT_EQ(YearLog("system_errors").count("[(Chlorine)]"), 2);
}

TEST_F(StatusAlarmsTest, BubblesOnAHygieneProductStopTheMachine) {
  SetMicroText("ProductName", QStringLiteral("Chlorine"), 3);
  SetMicroValue("Sensitive", 7, 3);
  SetMicroValue("BubbleTreshold", 40, 3);
  SetMicroValue("BoubleAlarm", 1);
  // The reply is sized for command 94's answer and zero apart from byte 7.
  QByteArray counter(zov::test::SimMicroCard::AnswerLength(94), '\0');
  counter[7] = 42;  // the check counter at reply positions 7..10, high byte first
  card_.Answer(94, counter);

  MicroStatusSnapshot s = Poll(1u << 8);
  s.BubbleAlarm = 0x83;
  s.CounterPulses = 555;
  display_.ShowStatus(s);
  // The detail carries the product name, its sensitivity 7, the counter pulses 555 and the
  // threshold 40.
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 2, "[(Chlorine) (7) (555) (40)]", 57}}));
  ASSERT_NE(safety_.HygieneWindow(2), nullptr);
  EXPECT_TRUE(safety_.HygieneWindow(2)->isVisible());
  // The stop is stored under the machine number as "machine;pulses".
  EXPECT_EQ(ReadVarFil("ZovMicro", "HygineStop2", ""), QStringLiteral("2;555"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "BubblesChkOk2", ""), QStringLiteral("0;42"));
  const auto requests = card_.RequestsOf(94);
  ASSERT_EQ(requests.size(), 1u);
  // Exactly one command-94 request goes to the card, and its first two bytes are checked.
  EXPECT_EQ(static_cast<std::uint8_t>(requests[0][0]), 17);
  EXPECT_EQ(static_cast<std::uint8_t>(requests[0][1]), 4);
  EXPECT_EQ(screen_.calls, (QStringList{"picture 3 4", "product 3 Out -1", "alarm 1 1 1"}));
  EXPECT_EQ(MicroValue("AlarmLatch"), 0u);

  screen_.calls.clear();
  // The product picture goes back to state 2 only once 120 s have passed. At 119 s a poll makes no
  // call at all.
  clock_.Advance(119 * 1000);
  display_.ShowStatus(Poll(0));
  EXPECT_TRUE(screen_.calls.isEmpty());
  clock_.Advance(1000);
  display_.ShowStatus(Poll(0));
  EXPECT_EQ(screen_.calls, QStringList{"picture 3 2"});
}

TEST_F(StatusAlarmsTest, NetworkFailureAndReturn) {
  display_.ShowStatus(Poll(0));
  // The network indicator is reported only on a change. Of these four polls, only the failure at
  // bit 12 and the first clear poll after it add a call.
  display_.ShowStatus(Poll(1u << 12));
  display_.ShowStatus(Poll(0));
  display_.ShowStatus(Poll(0));
  EXPECT_EQ(screen_.calls, (QStringList{"indicator Button3 MCU-TSC :Network failure",
                                        "indicator Button1 MCU-TSC :Network line ok"}));
}

TEST_F(StatusAlarmsTest, HighLinePressureOncePerSign) {
  SetMicroValue("HighPressure", 5);
  MicroStatusSnapshot s = Poll(0);
  s.LineStatus = 0x80;
  display_.ShowStatus(s);
  // The same high line pressure on two polls gives a single error line.
  display_.ShowStatus(s);
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 13, "[(5)]", 15}}));
  EXPECT_EQ(ReadVarFil("ZovMicro", "LastMessage", ""), QStringLiteral("15;[(5)]"));

  // The reset hides both signs and removes the waiting washers without asking.
  display_.ShowStatus(Poll(1u << 11));
  EXPECT_TRUE(screen_.shown.isEmpty());
  EXPECT_EQ(zov::test::QueueSelectors(card_), (std::vector<int>{0, 1}));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StatusAlarmsTest, StartUpWaterTestRows) {
  SetMicroValue("BlockFilterThreshold", 600);
  SetMicroValue("StartWaterThreshold", 300);
  SetMicroValue("PrepumpTime", 10);
  SetMicroValue("PreWaterPulses", 20);
  SetMicroValue("PrepumpPulses", 30);
  struct Row {
    bool sensor;
    int sensorBits, measure, waterPulses;
    std::vector<MicroLine> lines;
    std::size_t queueRequests;  // the purge asks only with the sensor
  };
  const Row rows[] = {
      {true, 0x10, 900, 0, {{true, 2, "[(600) (600) (" + QString::number(RawToBar(600, false), 'f', 1) + ")]", 68}}, 1},
      {true, 0, 450, 0, {{false, 13, "[(300) (450) (" + QString::number(RawToBar(450, false), 'f', 1) + ")]", 74}}, 1},
      {false, 0, 0, 1300, {{false, 13, "[(50) (1300) (130)]", 71}, {true, 13, "[(130) (120)]", 63}}, 0},
      {false, 0, 0, 1200, {{false, 13, "[(50) (1200) (120)]", 71}}, 0},
  };
  for (const Row& row : rows) {
    // waterPulses + measure gives each row a distinct trace value: 900, 450, 1300 and 1200.
    SCOPED_TRACE(row.waterPulses + row.measure);
    lines_.clear();
    screen_.calls.clear();
    // Both signs are shown before each poll, and every row must hide them and enable the service
    // buttons.
    screen_.shown = {"high_line_pressure", "WaterInitError"};
    const std::size_t before = card_.RequestsOf(99).size();
    SetMicroValue("AnalogPressure1", row.sensor ? 1 : 0);
    MicroStatusSnapshot s = Poll(1u << 7);
    s.SensorBits = static_cast<std::uint8_t>(row.sensorBits);
    s.Measure = static_cast<std::uint32_t>(row.measure);
    s.WaterPulses = static_cast<std::uint16_t>(row.waterPulses);
    display_.ShowStatus(s);
    EXPECT_EQ(lines_, row.lines);
    EXPECT_EQ(card_.RequestsOf(99).size() - before, row.queueRequests);
    EXPECT_TRUE(screen_.shown.isEmpty());
    EXPECT_TRUE(screen_.calls.contains("service 1"));
    EXPECT_EQ(MicroValue("AlarmLatch"), 0u);
  }
}

TEST_F(StatusAlarmsTest, PassedWaterTestClosesOpenHygieneWindows) {
  SetMicroValue("HygieneProduktNr", 3);
  WriteVarFil("ZovMicro", "HygineStop4", "4;1234");
  WriteVarFil("ZovMicro", "HygineStop5", "5;99");  // no window open: stays
  WriteVarFil("ZovMicro", "HygineStop6", "x;1");
  safety_.ShowHygieneStop(4);
  display_.ShowStatus(Poll(1u << 7));
  // The pointer is set by ShowHygieneStop(4) above.
  EXPECT_FALSE(safety_.HygieneWindow(4)->isVisible());
  EXPECT_EQ(lines_, (std::vector<MicroLine>{{true, 4, "[(4) (1234)]", 46}}));
  EXPECT_EQ(ReadVarFil("ZovMicro", "HygineStop4", "x"), QString());
  EXPECT_EQ(ReadVarFil("ZovMicro", "HygineStop5", ""), QStringLiteral("5;99"));
  EXPECT_TRUE(YearLog("Hygine_removing").contains(";4"));
}

}  // namespace
