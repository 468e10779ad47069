// The trouble inputs as the supervision thread judges them: the set-up read with the
// thread's defaults, and each row's life from inactive through its delayed alarms,
// repetitions, SMS, error-dosing relay and machine stop, with the inputs read from a
// simulated card on a pty and the time from the clock seam.
#include "supervision/trouble_inputs.h"

#include "core/global_settings.h"
#include "core/outbox_queue.h"
#include "mcu/input_cache.h"
#include "platform/ini_file.h"
#include "supervision/supervision_state.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/sim_mcu12_card.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using zov::test::ShortByteTimeOut;
using zov::test::McuLineTest;
using zov::test::SimMcu12Card;
using zov::test::SimMcu12State;

// The thread's side as a recorder: inputs come from the card on the line, the outbox is
// the real file, and everything else is written down in the order it happened.
class RecordingTroubleActions : public TroubleActions {
 public:
  bool CardReady(int mcu) override { return !lostCards.count(mcu); }
  bool ReadInputs(int mcu, std::uint32_t& inputs) override {
    bool ok = false;
    LesInnganger(QStringLiteral("Trobbel"), zov::test::kMcuTestPort, mcu, 0, inputs, ok);
    reads.push_back(mcu);
    return ok;
  }
  void SetAlarmOutput(int mcu, int relay, int seconds) override {
    Log("alarm " + std::to_string(mcu) + " " + std::to_string(relay) + " " + std::to_string(seconds));
  }
  void QueueOutboxMessage(const QString& recipients, const QString& text) override {
    ::QueueOutboxMessage(recipients, text);
    // What the outbox now holds for that message.
    const QString section = QStringLiteral("Melding") + QString::number(OutboxMessageNumber);
    const QString path = OutboxFilePath();
    Log("sms " + zov::IniFile::Read(path, section, QStringLiteral("Phone"), QStringLiteral("?")).toStdString() + " " +
        zov::IniFile::Read(path, section, QStringLiteral("Message"), QStringLiteral("?")).toStdString());
  }
  bool StopMachines(bool stop) override {
    Log(stop ? "stop" : "release");
    return relaysSwitch;
  }
  int GetHoldState() override { return PlantHoldState.load(); }
  void SetHoldState(int value) override {
    PlantHoldState = value;
    Log("hold " + std::to_string(value));
  }
  QString GetStatusMessage(int mcu, int kind) override { return standing[{mcu, kind}]; }
  void SetStatusMessage(int mcu, int kind, const QString& text) override {
    standing[{mcu, kind}] = text;
    if (kind == kTroubleStopMessageKind) Log("stop message " + text.toStdString());
  }
  void WriteEventLine(bool isError, int machineNo, int colour, int eventNo, const QString& text,
                      const QString& detail) override {
    Log((isError ? "error " : "event ") + std::to_string(eventNo) + " " + detail.toStdString());
    lines.push_back({isError, machineNo, colour, eventNo, text});
  }

  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
  QString& Slot(int mcu, int kind) { return standing[{mcu, kind}]; }

  struct Line {
    bool isError;
    int machine;
    int colour;
    int number;
    QString text;
  };
  bool relaysSwitch = true;
  std::set<int> lostCards;
  std::map<std::pair<int, int>, QString> standing;
  std::vector<int> reads;
  std::vector<Line> lines;

 private:
  void Log(std::string entry) { log.push_back(std::move(entry)); }
  std::vector<std::string> log;
};

// The alarm MCU is 2, the error-dosing relay 21 of MCU 1 for 5 s; the plant has two
// washers, so it is machine 3 in event lines.
constexpr char kProgramKeys[] =
    "TroubleAlarmOffTimer=10\r\nTroubleAlarmMCU=2\r\nErrorDosingUnit=True\r\nErrorDosingMCU=1\r\n"
    "ErrorDosingRele=21\r\nErrorONTimer=5\r\n";

class TroubleInputsTest : public McuLineTest {
 protected:
  TroubleInputsTest() : cards_(Sim()) {
    NumberOfWashers = 2;
    NumberOfTunnels = 0;
    TroubleOutEnabled = false;
    PlantHoldState = 0;
  }
  ~TroubleInputsTest() override {
    sim_.reset();
    PlantHoldState = 0;
    TroubleOutEnabled = false;
  }

  // VarFil.ini with [Program] (the case's keys first: the first of two equal keys counts)
  // and further sections.
  void WriteVarFil(const std::string& program, const std::string& sections) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    QByteArray::fromStdString("[Program]\r\n" + program + kProgramKeys + sections));
  }
  void SetInputs(int mcu, std::uint32_t inputs) {
    cards_.Set(mcu, [inputs](SimMcu12State& s) { s.inputs = inputs; });
  }
  // Moves the clock to `seconds` after the fixture's start.
  void ClockAt(std::int64_t seconds) {
    const std::int64_t target = seconds * 1000;
    clock_.Advance(target - elapsedMs_);
    elapsedMs_ = target;
  }

  SimMcu12Card cards_;
  RecordingTroubleActions actions_;
  TTroubleInputs trouble_{actions_};
  std::int64_t elapsedMs_ = 0;
};

// "<r>) (<N>" of the details, with row 1 on input 5 of MCU 1.
std::string Event27(const char* counts) { return std::string("event 27 Pump tripped [(") + counts + ") (1) (5)]."; }
std::string Standing(const char* counts) { return std::string("Pump tripped [(") + counts + ") (1.5)]."; }

struct Step {
  int at;   // seconds after the start
  bool on;  // input 5 of the card
  std::vector<std::string> happened;
  std::string standing;  // the row's standing message afterwards
  int hold = 0;          // PlantHoldState afterwards
};

struct RowCase {
  const char* name;
  std::string program;  // [Program] keys of the case
  std::string row;      // [Trouble1] keys of row 1 (input 5 of MCU 1)
  std::vector<Step> steps;
  bool relaysSwitch = true;  // the plant has stop relays
};

TEST_F(TroubleInputsTest, EachRowFollowsItsDelayRepeatsAndActions) {
  const std::string kPump = "Message1=Pump tripped\r\n";
  const std::string sms = "sms 4790000000;ops@plant.no Pump 5 tripped";
  const std::string stopMessage = "stop message All machines are put on hold";
  const RowCase cases[] = {
      {"delay 30 s, every 5 min, 3 repeats, with stop, error dosing and SMS",
       "",
       kPump + "DelayTimer1=30\r\nRepaetTimer1=5\r\nNumberOfRepeats1=3\r\nStopActiv1=1\r\nEDU1=1\r\nSMS1=True\r\n"
       "Phone1=4790000000;ops@plant.no\r\nSMSMessage1=Pump 5 tripped\r\n",
       {{0, false, {}, ""},
        {30, true, {}, ""},
        {31, true, {Event27("1) (3"), "alarm 2 22 10", sms}, Standing("1) (3")},
        {330, true, {}, Standing("1) (3")},
        {331, true, {Event27("2) (3"), "alarm 2 22 10"}, Standing("2) (3")},
        {631,
         true,
         {Event27("3) (3"), "alarm 2 22 10", "alarm 1 21 5", "stop", "error 9 Pump tripped [(3) (3) (1) (5)].",
          stopMessage, "hold 1"},
         Standing("3) (3"),
         1},
        {931, true, {}, Standing("4) (3"), 1},
        {1231, true, {}, Standing("5) (3"), 1},
        // The input that stopped the machines clears: their release is asked for.
        {1240, false, {}, "", 3},
        // A new activation starts from the first alarm and sends its own SMS.
        {1248, true, {}, "", 3},
        {1271, true, {Event27("1) (3"), "alarm 2 22 10", sms}, Standing("1) (3"), 3}}},
      {"repeat interval 0: the repeats come in consecutive cycles",
       "",
       kPump + "DelayTimer1=10\r\nRepaetTimer1=0\r\nNumberOfRepeats1=3\r\n",
       {{0, false, {}, ""},
        {8, true, {}, ""},
        {16, true, {Event27("1) (3"), "alarm 2 22 10"}, Standing("1) (3")},
        {24, true, {Event27("2) (3"), "alarm 2 22 10"}, Standing("2) (3")},
        {32, true, {Event27("3) (3"), "alarm 2 22 10"}, Standing("3) (3")},
        {40, true, {}, Standing("4) (3")}}},
      {"no repeats: nothing raised, the standing message still shows",
       "",
       kPump + "DelayTimer1=20\r\nRepaetTimer1=1\r\nNumberOfRepeats1=0\r\nStopActiv1=1\r\nSMS1=True\r\n",
       {{0, false, {}, ""},
        {21, true, {}, Standing("1) (0")},
        {80, true, {}, Standing("1) (0")},
        {81, true, {}, Standing("2) (0")}}},
      {"delay 0: event 51 at every repetition and nothing else",
       "",
       kPump + "DelayTimer1=0\r\nRepaetTimer1=1\r\nNumberOfRepeats1=2\r\nStopActiv1=1\r\nEDU1=1\r\nSMS1=True\r\n"
       "Phone1=4790000000\r\nSMSMessage1=Pump 5 tripped\r\n",
       {{0, false, {}, ""},
        {8, true, {"event 51 Pump tripped [(1) (2) (1) (5)]."}, ""},
        {60, true, {}, ""},
        {61, true, {"event 51 Pump tripped [(2) (2) (1) (5)]."}, ""},
        {200, true, {}, ""}}},
      {"NO/NC 1: the input off is the alarm",
       "",
       kPump + "NO/NC1=1\r\nDelayTimer1=5\r\nNumberOfRepeats1=1\r\n",
       {{0, true, {}, ""},
        {5, false, {}, ""},
        {6, false, {Event27("1) (1"), "alarm 2 22 10"}, Standing("1) (1")},
        {14, true, {}, ""}}},
      {"plain logging with delay 60 s; the alarm columns hold the window's '*'",
       "",
       "ErrorLogging1=True\r\nDelayTimer1=60\r\nMessage1=Door open\r\nMessage21=Door still open\r\n"
       "ErrorType1=*\r\nRepaetTimer1=*\r\nNumberOfRepeats1=*\r\nStopActiv1=*\r\nNOM1=*\r\nEDU1=*\r\nSMS1=*\r\n",
       {{0, false, {}, ""},
        {8, true, {"event 56 Door open [(1) (5)]."}, ""},
        {60, true, {}, ""},
        {69, true, {"event 56 Door still open [(1) (5)]."}, ""},
        {300, true, {}, ""},
        {308, false, {}, ""},
        {316, true, {"event 56 Door open [(1) (5)]."}, ""}}},
      {"plain logging without its texts: the reader's defaults",
       "",
       "ErrorLogging1=1\r\nDelayTimer1=0\r\n",
       {{0, false, {}, ""},
        {8, true, {"event 56 Error message [(1) (5)]."}, ""},
        {16, true, {"event 56 Message21 [(1) (5)]."}, ""},
        {24, true, {}, ""}}},
      {"stop without any stop relay: no error 9, the hold state stays",
       "",
       kPump + "DelayTimer1=5\r\nNumberOfRepeats1=1\r\nStopActiv1=1\r\n",
       {{0, false, {}, ""},
        {6, true, {Event27("1) (1"), "alarm 2 22 10", "stop"}, Standing("1) (1")},
        {14, false, {}, ""}},
       false},
      {"an SMS without recipients and error dosing switched off in the plant",
       "ErrorDosingUnit=False\r\n",
       kPump + "DelayTimer1=5\r\nNumberOfRepeats1=1\r\nEDU1=1\r\nSMS1=True\r\nPhone1=\r\n",
       {{0, false, {}, ""}, {6, true, {Event27("1) (1"), "alarm 2 22 10"}, Standing("1) (1")}}},
      {"an SMS without its keys goes to the reader's placeholders",
       "",
       kPump + "DelayTimer1=5\r\nNumberOfRepeats1=1\r\nSMS1=True\r\n",
       {{0, false, {}, ""},
        {6, true, {Event27("1) (1"), "alarm 2 22 10", "sms ???? No message defined"}, Standing("1) (1")}}},
      {"each group names its alarm MCU when the plant says so",
       "IndependentTroubleAlarmMCU=True\r\nTroubleAlarmOffTimer=30\r\n",
       kPump + "TroubleAlarmMCU=17\r\nDelayTimer1=5\r\nNumberOfRepeats1=1\r\n",
       {{0, false, {}, ""}, {6, true, {Event27("1) (1"), "alarm 17 22 30"}, Standing("1) (1")}}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    elapsedMs_ = 0;
    clock_.SetNow(zov::test::kMcuTestStart);
    ClearMcuInputCache();
    PlantHoldState = 0;
    actions_ = RecordingTroubleActions();
    actions_.relaysSwitch = c.relaysSwitch;
    tree_.WriteFile(QStringLiteral("Data/SMSTemp.ini"), QByteArray());
    WriteVarFil(c.program, "[Trouble1]\r\n" + c.row + "TroubleMCU=1\r\nInput1=5:Pump\r\n");
    trouble_.LoadTroubleSetup(true);
    for (const Step& step : c.steps) {
      SCOPED_TRACE("at " + std::to_string(step.at) + " s");
      SetInputs(1, step.on ? 0x10u : 0x00u);
      ClockAt(step.at);
      trouble_.TroubleEvaluation(1);
      EXPECT_EQ(actions_.TakeLog(), step.happened);
      EXPECT_EQ(actions_.Slot(1, 3).toStdString(), step.standing);
      EXPECT_EQ(PlantHoldState.load(), step.hold);
    }
  }
}

TEST_F(TroubleInputsTest, EventLinesCarryThePlantAndTheirColours) {
  WriteVarFil("",
              "[Trouble1]\r\nTroubleMCU=1\r\nInput1=1\r\nDelayTimer1=5\r\nNumberOfRepeats1=1\r\nStopActiv1=1\r\n"
              "Input2=2\r\nNumberOfRepeats2=1\r\nInput3=3\r\nErrorLogging3=True\r\n");
  tree_.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Event]\r\n27=4210752\r\n");
  trouble_.LoadTroubleSetup(true);
  SetInputs(1, 0x7);
  ClockAt(6);
  trouble_.TroubleEvaluation(1);
  ASSERT_EQ(actions_.lines.size(), 4u);
  struct Expected {
    bool isError;
    int number;
    int colour;
    const char* text;
  };
  const Expected expected[] = {{false, 27, 4210752, "Message from trouble system,"},
                               {true, 9, 255, "All machines are put on hold"},
                               {false, 51, 0, "Message from faults logging"},
                               {false, 56, 0xFF0000, "Message"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(actions_.lines[i].isError, expected[i].isError) << i;
    EXPECT_EQ(actions_.lines[i].number, expected[i].number) << i;
    EXPECT_EQ(actions_.lines[i].colour, expected[i].colour) << i;
    EXPECT_EQ(actions_.lines[i].text, QString::fromUtf8(expected[i].text)) << i;
    EXPECT_EQ(actions_.lines[i].machine, 3) << i;
  }
}

TEST_F(TroubleInputsTest, SetupLoadUsesTheReadersDefaults) {
  WriteVarFil("ExternalalarmblitzRelay=7\r\n",
              "[Trouble1]\r\nTroubleMCU=3\r\nInput1=4:Tank low\r\nInput2=Pump:3\r\nInput3=12\r\n"
              "DelayTimer3=abc\r\nNO/NC3=1\r\nRepaetTimer3=2\r\nNumberOfRepeats3=4\r\nStopActiv3=1\r\nEDU3=1\r\n"
              "SMS3=ON\r\nMessage3=Door\r\nErrorLogging3=False\r\n"
              "[Trouble2]\r\nInput1=5\r\n"
              "[Trouble3]\r\nTroubleMCU=17\r\nInput16=32:Last\r\n"
              "[Trouble5]\r\nTroubleMCU=2\r\nInput1=0:Not in use\r\n");
  int pressureLoads = 0;
  trouble_.LoadPressureLimits = [&] { ++pressureLoads; };
  trouble_.LoadTroubleSetup(true);

  EXPECT_EQ(ExternalAlarmFlashRelay.load(), 7);
  EXPECT_EQ(pressureLoads, 1);
  // Group 5 has a card but no input in use; group 2 has no card.
  EXPECT_EQ(trouble_.HighestGroupInUse(), 3);
  EXPECT_EQ(trouble_.TroubleMcu(1), 3);
  EXPECT_EQ(trouble_.TroubleMcu(2), 0);
  EXPECT_EQ(trouble_.TroubleMcu(3), 17);
  EXPECT_EQ(trouble_.Row(2, 1).Input, 0);

  const TroubleRow& missing = trouble_.Row(1, 1);
  EXPECT_EQ(missing.Input, 4);
  EXPECT_EQ(missing.DelayTimer, 0);
  EXPECT_EQ(missing.NoNc, 0);
  EXPECT_EQ(missing.RepaetTimer, 0);
  EXPECT_EQ(missing.NumberOfRepeats, 0);
  EXPECT_EQ(missing.StopActiv, 0);
  EXPECT_EQ(missing.Edu, 0);
  EXPECT_FALSE(missing.Sms);
  EXPECT_EQ(missing.Message, QStringLiteral("Error message"));
  EXPECT_FALSE(missing.ErrorLogging);
  EXPECT_EQ(missing.StartTime, zov::test::kMcuTestStart);
  // No number before ':' leaves the row unused.
  EXPECT_EQ(trouble_.Row(1, 2).Input, 0);

  const TroubleRow& full = trouble_.Row(1, 3);
  EXPECT_EQ(full.Input, 12);
  EXPECT_EQ(full.DelayTimer, 0);  // typed text reads as 0
  EXPECT_EQ(full.NoNc, 1);
  EXPECT_EQ(full.RepaetTimer, 2);
  EXPECT_EQ(full.NumberOfRepeats, 4);
  EXPECT_EQ(full.StopActiv, 1);
  EXPECT_EQ(full.Edu, 1);
  EXPECT_TRUE(full.Sms);
  EXPECT_EQ(full.Message, QStringLiteral("Door"));
  EXPECT_EQ(trouble_.Row(3, 16).Input, 32);
}

TEST_F(TroubleInputsTest, ReloadKeepsRowsOfGroupsWithoutCardAndClearsRowsTakenOutOfUse) {
  WriteVarFil("",
              "[Trouble1]\r\nTroubleMCU=1\r\nInput1=5\r\nInput2=6\r\nDelayTimer2=5\r\nNumberOfRepeats2=1\r\n"
              "[Trouble2]\r\nTroubleMCU=2\r\nInput4=7\r\nDelayTimer4=9\r\n");
  trouble_.LoadTroubleSetup(true);
  actions_.Slot(1, 3) = QStringLiteral("row 1");
  actions_.Slot(1, 4) = QStringLiteral("row 2");
  actions_.Slot(1, 5) = QStringLiteral("row 3");

  // Row 1 taken out of use, row 2 moved to another input, row 3 was never used; group 2
  // loses its card.
  WriteVarFil("",
              "[Trouble1]\r\nTroubleMCU=1\r\nInput1=0:Not in use\r\nInput2=8\r\n"
              "[Trouble2]\r\nTroubleMCU=0\r\nInput4=3\r\n");
  ClockAt(40);
  trouble_.LoadTroubleSetup(false);
  EXPECT_EQ(actions_.Slot(1, 3), QString());
  EXPECT_EQ(actions_.Slot(1, 4), QStringLiteral("row 2"));
  EXPECT_EQ(actions_.Slot(1, 5), QStringLiteral("row 3"));
  EXPECT_EQ(trouble_.Row(1, 2).Input, 8);
  EXPECT_EQ(trouble_.Row(1, 2).DelayTimer, 0);
  EXPECT_EQ(trouble_.Row(1, 2).StartTime, zov::test::kMcuTestStart.addSecs(40));
  EXPECT_EQ(trouble_.Row(2, 4).Input, 7);
  EXPECT_EQ(trouble_.Row(2, 4).DelayTimer, 9);
  EXPECT_EQ(trouble_.TroubleMcu(2), 0);
  EXPECT_EQ(trouble_.HighestGroupInUse(), 1);

  // A first load never clears: the table is empty then.
  actions_.Slot(1, 4) = QStringLiteral("row 2");
  WriteVarFil("", "[Trouble1]\r\nTroubleMCU=1\r\nInput2=0\r\n");
  trouble_.LoadTroubleSetup(true);
  EXPECT_EQ(actions_.Slot(1, 4), QStringLiteral("row 2"));
}

TEST_F(TroubleInputsTest, TwoGroupsOnOneCardShareTheSlotsOfTheirRows) {
  WriteVarFil("",
              "[Trouble1]\r\nTroubleMCU=2\r\nInput3=1\r\nDelayTimer3=5\r\nNumberOfRepeats3=1\r\nMessage3=First\r\n"
              "[Trouble2]\r\nTroubleMCU=2\r\nInput3=2\r\nDelayTimer3=5\r\nNumberOfRepeats3=1\r\nMessage3=Second\r\n");
  trouble_.LoadTroubleSetup(true);
  SetInputs(2, 0x3);
  ClockAt(6);
  trouble_.TroubleEvaluation(2);
  EXPECT_EQ(actions_.Slot(2, 5), QStringLiteral("Second [(1) (1) (2.2)]."));
  // Group 2's row clears and empties the slot that group 1's row still fills.
  SetInputs(2, 0x1);
  ClockAt(12);
  trouble_.TroubleEvaluation(2);
  EXPECT_EQ(actions_.Slot(2, 5), QString());
  EXPECT_EQ(trouble_.Row(1, 3).RepeatCount, 2);
}

TEST_F(TroubleInputsTest, DispatchJudgesOnlyPolledActiveCardsInContact) {
  // Cards 1 and 2 (MCU), 17 (MCU2); groups on 1, 2, 3 (never polled: only two MCU cards),
  // 17 and 18 (not configured).
  WriteVarFil("",
              "[Trouble1]\r\nTroubleMCU=1\r\nInput1=1\r\nDelayTimer1=0\r\nNumberOfRepeats1=1\r\n"
              "[Trouble2]\r\nTroubleMCU=2\r\nInput1=1\r\nDelayTimer1=0\r\nNumberOfRepeats1=1\r\n"
              "[Trouble3]\r\nTroubleMCU=3\r\nInput1=1\r\nDelayTimer1=0\r\nNumberOfRepeats1=1\r\n"
              "[Trouble4]\r\nTroubleMCU=17\r\nInput1=1\r\nDelayTimer1=0\r\nNumberOfRepeats1=1\r\n"
              "[Trouble5]\r\nTroubleMCU=18\r\nInput1=1\r\nDelayTimer1=0\r\nNumberOfRepeats1=1\r\n");
  for (int mcu : {1, 2, 3, 17, 18}) SetInputs(mcu, 0x1);
  trouble_.LoadTroubleSetup(true);
  ClockAt(8);
  trouble_.TroubleDispatch();
  EXPECT_EQ(actions_.reads, (std::vector<int>{1, 2, 17}));

  // Card 2 not active, card 17 lost (or in emergency, or without 24 V AC).
  McuActive[2] = false;
  actions_.lostCards = {17};
  actions_.reads.clear();
  ClockAt(16);
  trouble_.TroubleDispatch();
  EXPECT_EQ(actions_.reads, (std::vector<int>{1}));
  McuActive[2] = true;

  // Switched off in the plant: no card is read at all.
  TroubleOutEnabled = true;
  actions_.reads.clear();
  actions_.TakeLog();
  ClockAt(24);
  trouble_.TroubleDispatch();
  EXPECT_TRUE(actions_.reads.empty());
  EXPECT_TRUE(actions_.TakeLog().empty());
}

TEST_F(TroubleInputsTest, ACardOutOfContactKeepsItsRowsAndIsJudgedAgainWhenBack) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  WriteVarFil("", "[Trouble1]\r\nTroubleMCU=1\r\nInput1=5\r\nMessage1=Pump tripped\r\nDelayTimer1=30\r\n"
                  "RepaetTimer1=1\r\nNumberOfRepeats1=3\r\n");
  trouble_.LoadTroubleSetup(true);
  SetInputs(1, 0);
  trouble_.TroubleDispatch();
  SetInputs(1, 0x10);
  ClockAt(8);
  trouble_.TroubleDispatch();
  EXPECT_TRUE(actions_.TakeLog().empty());

  // Lost by the status watch: not read. The input even goes off meanwhile, unseen.
  actions_.lostCards = {1};
  SetInputs(1, 0);
  for (int at = 16; at <= 80; at += 8) {
    ClockAt(at);
    trouble_.TroubleDispatch();
  }
  EXPECT_EQ(actions_.reads, (std::vector<int>{1, 1}));
  // Back, but the read itself fails: the group waits for the next cycle.
  actions_.lostCards.clear();
  SetInputs(1, 0x10);
  // Silent to the request and to its one resend.
  Sim().QueueFault(zov::test::SimFaultKind::Silence);
  Sim().QueueFault(zov::test::SimFaultKind::Silence);
  ClockAt(88);
  trouble_.TroubleDispatch();
  EXPECT_TRUE(actions_.TakeLog().empty());
  EXPECT_EQ(trouble_.Row(1, 1).StartTime, zov::test::kMcuTestStart);
  // Judged again with the timers it had: the delay ran out long ago, and the repeat
  // interval after the first alarm as well.
  ClockAt(96);
  trouble_.TroubleDispatch();
  EXPECT_EQ(actions_.TakeLog(), (std::vector<std::string>{Event27("1) (3"), "alarm 2 22 10"}));
  ClockAt(104);
  trouble_.TroubleDispatch();
  EXPECT_EQ(actions_.TakeLog(), (std::vector<std::string>{Event27("2) (3"), "alarm 2 22 10"}));
}

TEST_F(TroubleInputsTest, ReleaseRestartsOnlyRowsThatRaisedAllTheirRepeats) {
  WriteVarFil("", "[Trouble1]\r\nTroubleMCU=1\r\nInput1=1\r\nDelayTimer1=5\r\nNumberOfRepeats1=1\r\n"
                  "Input2=2\r\nDelayTimer2=5\r\nRepaetTimer2=10\r\nNumberOfRepeats2=3\r\n");
  trouble_.LoadTroubleSetup(true);
  SetInputs(1, 0x3);
  ClockAt(6);
  trouble_.TroubleEvaluation(1);
  ClockAt(14);
  trouble_.TroubleEvaluation(1);
  EXPECT_EQ(trouble_.Row(1, 1).RepeatCount, 2);
  EXPECT_EQ(trouble_.Row(1, 2).RepeatCount, 1);

  ClockAt(20);
  trouble_.ResetTroubleRows();
  EXPECT_EQ(trouble_.Row(1, 1).RepeatCount, 0);
  EXPECT_EQ(trouble_.Row(1, 1).StartTime, zov::test::kMcuTestStart.addSecs(20));
  EXPECT_EQ(trouble_.Row(1, 2).RepeatCount, 1);
  EXPECT_EQ(trouble_.Row(1, 2).StartTime, zov::test::kMcuTestStart);
  // The released row counts its delay from the release, still active.
  actions_.TakeLog();
  ClockAt(24);
  trouble_.TroubleEvaluation(1);
  EXPECT_TRUE(actions_.TakeLog().empty());
  ClockAt(26);
  trouble_.TroubleEvaluation(1);
  EXPECT_EQ(actions_.TakeLog(), (std::vector<std::string>{"event 27 Error message [(1) (1) (1) (1)].", "alarm 2 22 10"}));
}

}  // namespace
