/*
 * Tests drive TDivTread, the routine picked by CustomerSoftware, one RunPass at a time against
 * simulated MCU cards on the MCU line's pty. After each pass the manual clock moves 3 s. Each
 * fixture subclass chooses the routine number and its settings sections. Tests then read the
 * routine's step numbers, the output switches logged per card, counter values and recorded timed
 * outputs, and the list lines and alarm relays caught by the recording services. A separate
 * fixture checks which line the registered factory gives the thread when MCUCom is absent.
 */
#include "utilities/div_tread.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "shell/neighbour_services.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/utilities/energy_fixture.h"
#include "utilities/utility_services.h"

namespace zov::test {
namespace {

// The customer routine of the settings on the MCU line's pty, its cards simulated, its
// list lines and alarm relays recorded; a pass is one step and the loop's three seconds.
class DivTreadTest : public McuLineTest {
 protected:
  // MCUCom=3 becomes the thread's port, and AlarmOffTimer=7 comes back as the third relay
  // argument. Logging is written as True or False, and the routine's own sections follow in keys.
  explicit DivTreadTest(int routine, const QByteArray& keys = QByteArray(), bool logging = true)
      : McuLineTest(QByteArray("[Program]\r\nMCUCom=3\r\nCustomerSoftware=") + QByteArray::number(routine) +
                    QByteArray("\r\nAlarmOffTimer=7\r\nWashExtractors=2\r\n[CustomerSettings]\r\nLogging=") +
                    (logging ? QByteArray("True") : QByteArray("False")) + QByteArray("\r\n") + keys) {
    // The globals set here are put back to 0 by the destructor.
    NumberOfWashers = 2;
    NumberOfTunnels = 1;
  }
  ~DivTreadTest() override {
    // The thread goes first, before the globals and the chlorination display hook it may use are
    // cleared; CustomerSettingsChanged is reset too so a test that sets it leaves nothing behind.
    thread_.reset();
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    CustomerSettingsChanged = false;
    KlorPassCountDisplay() = nullptr;
  }

  // The thread is created on first use, so it is built after the fixture's settings and anything a
  // test set before its first call.
  TDivTread& Thread() {
    if (!thread_) thread_ = std::make_unique<TDivTread>();
    return *thread_;
  }
  // Durations are counted in these 3-s steps. For VaskTid2=8, state 40 survives two more passes (6
  // s) and leaves at the third (9 s).
  void Pass() {
    Thread().RunPass();
    clock_.Advance(3000);
  }
  void Passes(int count) {
    for (int k = 0; k < count; ++k) Pass();
  }
  // Passes until the routine reaches `state`, at most `limit`.
  void PassTo(int state, int limit = 20) {
    // The loop stops early on reaching the state. The ASSERT fails the test if the state is not
    // reached within the limit.
    for (int k = 0; k < limit && Thread().RoutineState() != state; ++k) Pass();
    ASSERT_EQ(Thread().RoutineState(), state);
  }
  // The list lines as "E text" or "V text", each checked for the plant's prefix.
  QStringList Lines() const {
    QStringList out;
    for (const auto& call : services_.Calls()) {
      if (call.what != QLatin1String("AddEventLine")) continue;
      // The text after the first ";:" is kept. The flag decides whether the line is labelled E or
      // V.
      const qsizetype cut = call.text.indexOf(QLatin1String(";:"));
      EXPECT_TRUE(call.text.startsWith(QLatin1String("M4;16711680;"))) << call.text.toStdString();
      out << (call.flag ? QStringLiteral("E ") : QStringLiteral("V ")) + call.text.mid(cut + 2);
    }
    return out;
  }
  std::vector<RecordingThreadServices::Call> Relays() const {
    std::vector<RecordingThreadServices::Call> out;
    for (const auto& call : services_.Calls())
      if (call.what == QLatin1String("ActivateAlarmRelays")) out.push_back(call);
    return out;
  }
  std::vector<SimOutputEvent> OutputLog(int address) const { return cards_.State(address).outputLog; }
  // The outputs switched on and off, as "+14" and "-14".
  QStringList Switches(int address) const {
    QStringList out;
    for (const auto& e : OutputLog(address)) out << (e.on ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(e.output);
    return out;
  }
  void SetInputs(int address, std::uint32_t inputs) {
    cards_.Set(address, [inputs](SimMcu12State& s) { s.inputs = inputs; });
  }
  void SetCounter(int address, int counter, std::uint32_t value) {
    cards_.Set(address, [counter, value](SimMcu12State& s) { s.counters[counter] = value; });
  }

  RecordingThreadServices services_;
  SimMcu12Card cards_{Sim()};
  std::unique_ptr<TDivTread> thread_;
};

// Input n is bit n-1 of the card's input word, e.g. In(8) = 0x80.
constexpr std::uint32_t In(int n) { return 1u << (n - 1); }

class TrolleyTest : public DivTreadTest {
 protected:
  // VaskTid1 to VaskTid4 are 4, 8, 5 and 6 seconds.
  TrolleyTest()
      : DivTreadTest(1, "[CustomerTrolleySettings]\r\nVaskTid1=4\r\nVaskTid2=8\r\nVaskTid3=5\r\nVaskTid4=6\r\n") {}
};

// Inputs 8 and 9 with 6 lead from waiting (10) to 30, then to 40 with pump 14 on. Outputs 14, 15
// and 16 are each switched on and off in turn. The two fault lines raise two relays, the first
// with (1, 22, AlarmOffTimer 7).
TEST_F(TrolleyTest, BothSignalsRunTheMaintenanceDosingAndAFlowFaultDrivesTheAlarm) {
  EXPECT_EQ(Thread().Port, 3);
  EXPECT_EQ(Thread().InputMcu(), 1);
  Pass();
  Pass();  // no signal yet
  EXPECT_EQ(Thread().RoutineState(), 10);
  SetInputs(1, In(8) | In(9) | In(6));
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 30);
  Pass();  // pump 14 on for VaskTid2
  EXPECT_EQ(Thread().RoutineState(), 40);
  Passes(2);  // 6 s of 8
  EXPECT_EQ(Thread().RoutineState(), 40);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 50);
  PassTo(0);
  EXPECT_EQ(Switches(1), (QStringList{"+14", "-14", "+15", "-15", "+16", "-16"}));
  EXPECT_EQ(Lines(), (QStringList{
                         "V Venter på nytt doseringsignal. MCUCh:1 Ing: (8 eller 9).",
                         "V Starter vaskemiddelpumpe Vedlikehold dosering. MCUCh:1 Utg: 14 Tid: (8).",
                         "E Vaskemiddel dosering feil i flowmeter til trallevasker.",
                         "V VannSpyl etter vaskemiddel (5).",
                         "E Feil ved vannspyling etter vaskemiddel til trallevasker.",
                         "V Luftblås etter vaskemiddel (6).",
                         "V Ferdig vedlikehold dosering.",
                     }));
  const auto relays = Relays();
  ASSERT_EQ(relays.size(), 2u);
  EXPECT_EQ(relays[0].a, 1);
  EXPECT_EQ(relays[0].b, 22);
  EXPECT_EQ(relays[0].c, 7);
}

// In(8) alone reaches state 20 in two passes. A reply naming output 99 counts as a failed switch:
// the step stays at 20 and sends command 3 again on the next pass.
TEST_F(TrolleyTest, AFailedSwitchOnIsTriedAgainInTheNextPass) {
  SetInputs(1, In(8));
  Passes(2);
  ASSERT_EQ(Thread().RoutineState(), 20);
  // A card that answers every switch for another output.
  Sim().OnCommand(3, [](const SimRequest&) { return SimReply{Bytes({99, 1})}; });
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 20);
  const int first = RequestCount(Sim(), 1, 3);
  EXPECT_GE(first, 1);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 20);
  EXPECT_GT(RequestCount(Sim(), 1, 3), first);
}

class FillingTest : public DivTreadTest {
 protected:
  // Rinse target 100 pulses within 30 s; main wash target 50 pulses within 9 s.
  FillingTest()
      : DivTreadTest(2, "[CustomerFillSettings]\r\nVannPulser=100\r\nMaxVannTid=30\r\nVannPulser2=50\r\nMaxVannTid2=9\r\n") {}
};

// Input 5 on card 17 starts both fillings, switching 12 for the rinse and 6 for the main wash.
// Counter 9 reaching 100 ends the rinse. The main wash counts nothing and times out at 9 s through
// error step 254. Both outputs end switched off.
TEST_F(FillingTest, TheRinseFillsToItsTargetWhileTheMainWashRunsOutOfTime) {
  SetInputs(17, In(5));
  Passes(4);  // 0 -> 10 -> 20 -> 30 -> 40 for both
  EXPECT_EQ(Thread().RoutineState(), 40);
  EXPECT_EQ(Thread().MainWashState(), 40);
  EXPECT_EQ(Switches(17), (QStringList{"+12", "+6"}));
  SetInputs(17, 0);
  SetCounter(17, 9, 100);
  Pass();  // rinse reached; main wash 3 s of 9
  EXPECT_EQ(Thread().RoutineState(), 80);
  Passes(3);
  // 3 s at state 80 plus three passes of 3 s reach the 9-s limit.
  EXPECT_EQ(Thread().MainWashState(), 0);  // 40 -> 254 -> 0 at 9 s
  EXPECT_EQ(Thread().RoutineState(), 10);  // 80 -> 90 -> 0 -> 10
  const QStringList lines = Lines();
  EXPECT_TRUE(lines.contains("V Vannfylling skylling. Utg: 12 Pulser: 100. Maks sek: 30."));
  EXPECT_TRUE(lines.contains("V Vannfylling hovedvask. Utg: 6 Pulser: 50. Maks sek: 9."));
  EXPECT_TRUE(lines.contains("V Vannteller skylling :9 resatt 0"));
  EXPECT_TRUE(lines.contains("V Vannteller hovedvask:6 resatt 0"));
  EXPECT_TRUE(lines.contains("V Vannfylling skylling ferdig (100) (100)"));
  EXPECT_TRUE(lines.contains("V Klarer ikke å fylle vann hovedvask til vaskerør på 9 sek. Pulser motatt :0"));
  EXPECT_EQ(Switches(17), (QStringList{"+12", "+6", "-12", "-6"}));
}

// Counter 9 at 10 is exactly a tenth of the 100 target and leaves the fill running. At 11 the
// rinse goes back to 30 and, a pass later, to 40, issuing one more command-12 start. The main wash
// counter stayed at 0, so it is not restarted.
TEST_F(FillingTest, AStandingSignalRestartsTheFillingOnlyAfterATenth) {
  SetInputs(17, In(5));
  Passes(4);
  const auto starts = [this] { return RequestCount(Sim(), 17, 12); };
  const int before = starts();
  SetCounter(17, 9, 10);  // exactly a tenth: no restart
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 40);
  SetCounter(17, 9, 11);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 30);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 40);
  EXPECT_EQ(starts(), before + 1);  // the rinse alone: the main wash counted nothing
}

// A counter-start reply for counter 99 sends the routine to error step 255, and the next pass
// returns it to 0. An error line is written for each filling.
TEST_F(FillingTest, ACounterThatWillNotStartIsAnErrorStep) {
  SetInputs(17, In(5));
  Passes(3);
  ASSERT_EQ(Thread().RoutineState(), 30);
  // A card that answers every counter start for another counter.
  Sim().OnCommand(12, [](const SimRequest&) { return SimReply{Bytes({99, 1, 255})}; });
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 255);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 0);
  EXPECT_TRUE(Lines().contains("V Error in steg skylling."));
  EXPECT_TRUE(Lines().contains("V Error in steg hovedvask."));
}

class PulseChlorinationTest : public DivTreadTest {
 protected:
  // 40 water pulses per dose, dosing setting 6, rinse setting 25.
  PulseChlorinationTest()
      : DivTreadTest(3, "[CustomerPulseKlorSettings]\r\nVannPulserPrDosering=40\r\nKlorDoseringsTid=6\r\nVannSpyleTid=25\r\n") {}
};

// Pulses from separate periods of signal 16 add up: 25, then the signal drops (back to 10), then
// 41 once the signal returns, which reaches the 40-pulse dose and step 20. The next pass sets
// counter 5 back to 0. The dose runs as a timed output 12 on card 1 and is followed by timed
// output 10.
TEST_F(PulseChlorinationTest, PulsesOfSeveralStartPeriodsAddUpToOneDose) {
  Pass();
  SetInputs(17, In(16));
  Passes(2);  // 10 -> 14 -> 15
  SetCounter(17, 5, 25);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 15);
  SetInputs(17, 0);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 10);
  SetCounter(17, 5, 41);  // the card counted on while the signal was off
  SetInputs(17, In(16));
  Passes(3);
  EXPECT_EQ(Thread().RoutineState(), 20);
  Pass();
  EXPECT_EQ(cards_.State(17).counters[5], 0u);
  Pass();  // pump 12 for 2.5 s
  EXPECT_EQ(Thread().RoutineState(), 40);
  EXPECT_EQ(cards_.State(1).lastTimedOutput.at(0), 12);
  Passes(2);  // 6 s
  EXPECT_EQ(Thread().RoutineState(), 50);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 60);
  EXPECT_EQ(cards_.State(1).lastTimedOutput.at(0), 10);
  EXPECT_TRUE(Lines().contains("V Klor dosering. Utg: 12 Doserings tid 2.5"));
  PassTo(0);
}

class ConfigurableChlorinationTest : public DivTreadTest {
 protected:
  // Channels: counter 2, start signal 3, pump output 5, water valve output 7, input card 17,
  // output card 2.
  ConfigurableChlorinationTest()
      : DivTreadTest(4, "[CustomerPulseKlorSettings]\r\nVannPulserPrDosering=10\r\nKlorDoseringsTid=55\r\nVannSpyleTid=3\r\n"
                        "[CustomerKlorSettings]\r\nKlorTeller=2\r\nKlorStartSignal=3\r\nKlorPumpeU=5\r\n"
                        "KlorVannVentilU=7\r\nKlorMCUChI=17\r\nKlorMCUChU=2\r\n") {}
};

// The display hook is called once per pass counting from 1, so eight passes give 1 to 8. The input
// card comes from KlorMCUChI, and the dose is a timed output 5 on card 2.
TEST_F(ConfigurableChlorinationTest, RunsOnItsChannelsAndCountsItsPasses) {
  std::vector<int> shown;
  KlorPassCountDisplay() = [&shown](int count) { shown.push_back(count); };
  EXPECT_EQ(Thread().InputMcu(), 17);
  Pass();
  SetInputs(17, In(3));
  SetCounter(17, 6, 12);
  Passes(4);  // 10 -> 14 -> 15 -> 20 -> 30
  EXPECT_EQ(Thread().RoutineState(), 30);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 40);
  EXPECT_EQ(cards_.State(2).lastTimedOutput.at(0), 5);
  Pass();  // 3 s of 5
  EXPECT_EQ(Thread().RoutineState(), 40);
  Pass();
  EXPECT_EQ(Thread().RoutineState(), 50);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  const QStringList lines = Lines();
  EXPECT_EQ(lines.first(), "V Kloring. Venter på start signal for kloring av vann. Ing :17.3, Leser vannpulser fra teller :2");
  EXPECT_TRUE(lines.contains("V Vannpulser motatt :12 (10)"));
  EXPECT_TRUE(lines.contains("V Klor dosering. Utg :2.5, Doserings tid :5.5 sek."));
  Pass();
  EXPECT_TRUE(Lines().contains("V Spyler med vann etter Klor dosering. Utg :2.7, Spyletid :3 sek."));
}

// The saved KlorMCUChI=1 is ignored until CustomerSettingsChanged is set. The pass after that
// reloads the channels and clears the flag.
TEST_F(ConfigurableChlorinationTest, SettingsSavedWhileItRunsAreTakenAtTheNextPass) {
  Pass();
  WriteVarFil("CustomerKlorSettings", "KlorMCUChI", "1");
  Pass();
  EXPECT_EQ(Thread().Channels().mcuChI, 17);
  CustomerSettingsChanged = true;
  Pass();
  EXPECT_EQ(Thread().Channels().mcuChI, 1);
  EXPECT_EQ(Thread().InputMcu(), 1);
  EXPECT_FALSE(CustomerSettingsChanged);
}

class NothingTest : public DivTreadTest, public ::testing::WithParamInterface<int> {
 protected:
  NothingTest() : DivTreadTest(GetParam()) {}
};
// Routines 0, 5, 7 and 12 send no request on the line and write no list line in five passes.
TEST_P(NothingTest, RunsAndDoesNothing) {
  Passes(5);
  EXPECT_TRUE(Sim().Requests().empty());
  EXPECT_TRUE(Lines().isEmpty());
}
INSTANTIATE_TEST_SUITE_P(Routines, NothingTest, ::testing::Values(0, 5, 7, 12));

class TestReadoutTest : public DivTreadTest {
 protected:
  // Input6 of MVC card 1 is named Rulle; Logging is False.
  TestReadoutTest() : DivTreadTest(6, "[MVC1]\r\nInput6=Rulle\r\n", false) {}
  // MvcCards is shared state, so card 1 is reset for the next test.
  ~TestReadoutTest() override { MvcCards[1] = TMvcCard(); }
};

// Readout lines are written with logging off. The test line appears once for an input word, while
// the reading line is repeated on every pass.
TEST_F(TestReadoutTest, WritesItsLinesWhateverLoggingSays) {
  MvcCards[1].digitalInputs = 1;
  MvcCards[1].terminalInputs = 8;
  MvcCards[1].value4 = 812;
  Pass();
  Pass();  // no new input word: no second test line
  EXPECT_EQ(Lines(), (QStringList{"V Aktiv test her i dag :Rulle", "V Leser :Inn 4 812.0", "V Leser :Inn 4 812.0"}));
  EXPECT_TRUE(Sim().Requests().empty());
}

class QuietTrolleyTest : public DivTreadTest {
 protected:
  // VaskTid1 is not a number; Mark2 is set on MCU1; logging is off.
  QuietTrolleyTest() : DivTreadTest(1, "[CustomerTrolleySettings]\r\nVaskTid1=x\r\n[MCU1]\r\nMark2=True\r\n", false) {}
};

// With logging off only the two fault lines remain. The relays use 24 instead of the 22 seen with
// the default settings. Four passes, 12 s, cover the 10-s VaskTid1.
TEST_F(QuietTrolleyTest, OnlyFaultLinesAndTheMarkedRelay) {
  SetInputs(1, In(8) | In(6));
  PassTo(40);
  Passes(4);  // VaskTid1 "x" is 10 s
  EXPECT_EQ(Thread().RoutineState(), 50);
  PassTo(0);
  EXPECT_EQ(Lines(), (QStringList{"E Vaskemiddel dosering feil i flowmeter til trallevasker.",
                                  "E Feil ved vannspyling etter vaskemiddel til trallevasker."}));
  ASSERT_EQ(Relays().size(), 2u);
  EXPECT_EQ(Relays()[0].b, 24);
}

class OwnLineTest : public McuLineTest {
 protected:
  // No MCUCom key is given, so the thread has to pick its own line.
  OwnLineTest() : McuLineTest("[Program]\r\nCustomerSoftware=1\r\n") {}
};

// The factory's thread gets port 2, while the program's McuComPort keeps the test port.
TEST_F(OwnLineTest, WithoutMcuComTheThreadTakesLineTwoAndLeavesTheProgramsLine) {
  ClearNeighbourServices();
  RegisterUtilityServices();
  std::unique_ptr<QThread> thread(PlantUtilities().CreateDivTread());
  auto* div = dynamic_cast<TDivTread*>(thread.get());
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(div->Tag, QStringLiteral("DIVTread"));
  EXPECT_EQ(div->Port, 2);
  EXPECT_EQ(McuComPort, kMcuTestPort);
  ClearNeighbourServices();
}

}  // namespace
}  // namespace zov::test
