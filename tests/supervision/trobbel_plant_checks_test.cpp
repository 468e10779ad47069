// The supervision thread's plant checks driven tick by tick in the test's thread (the main
// thread, so the marshalled calls run at once): the washer data exchange on an MCU2 card,
// the computer-card input procedures, the SMS limit, the master/slave switch with the
// computer control card on the alarm line, and the pressures of MCU 1.
#include "tests/supervision/trobbel_fixture.h"

#include "core/directories.h"
#include "mcu/analog_channels.h"
#include "platform/registry.h"

namespace zov::test {
namespace {

// Fixture that builds the supervision thread only when asked and gives each test cleared resend
// flags and exchange logging, since these are globals that outlive a single test.
class PlantChecksTest : public TrobbelTest {
 protected:
  // The master/slave test expects these flags to be set by the switch to master, which only proves
  // something if every one starts false here.
  explicit PlantChecksTest(const QByteArray& varfil = QByteArray()) : TrobbelTest(varfil) {
    for (auto& flag : WasherResendState) flag = false;
    for (auto& flag : TunnelResendState) flag = false;
    WashersDataExchangeLogging = false;
  }
  // The thread is dropped first; the analog cache, the analog stop service and the logging flag
  // are then put back for the next test.
  ~PlantChecksTest() override {
    thread_.reset();
    ClearAnalogCache();
    SetAnalogStopService(&services_);
    WashersDataExchangeLogging = false;
  }
  // Tests that rewrite VarFil.ini reset thread_ first, so this call builds a fresh thread after
  // the settings changed.
  TTrobbel& Thread() {
    if (!thread_) thread_ = std::make_unique<TTrobbel>(kMcuTestPort, kMcuTestStart.date());
    return *thread_;
  }
  // Marking the calls as seen makes the next Recorded or CallsSinceSeen return only calls made
  // after this point.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines = TakeLines();
    MarkCallsSeen();
    return lines;
  }
  // Each call recorded under `what` since the last mark becomes "a:b:text"; a ShowPressures call
  // with a=255, b=255 and text "1.5/.0" gives "255:255:1.5/.0".
  std::vector<std::string> Recorded(const char* what) {
    return CallsSinceSeen(what, [](const RecordingThreadServices::Call& c) {
      return std::to_string(c.a) + ":" + std::to_string(c.b) + ":" + c.text.toStdString();
    });
  }
  // A copy of the simulated card's state on the alarm line, so each call reads it afresh.
  SimMcu5State ComputerCard() { return alarmLine_->Card().State(); }
  // Only the first status byte is set. Bits 0x01 and 0x02 are inputs 1 and 2 in the input
  // procedure test, and 0x01 or 0x00 select slave or master in the master/slave tests.
  void CardStatus(std::uint8_t main) {
    alarmLine_->Card().Edit([main](SimMcu5State& s) { s.status[0] = main; });
  }

  // Null until Thread() is first called.
  std::unique_ptr<TTrobbel> thread_;
};

// --------------------------------------------------------------------------- data exchange

TEST_F(PlantChecksTest, TheDataExchangeWordShowsItsWashersBatch) {
  struct Row {
    const char* name;
    const char* settings;
    std::uint32_t word;
    std::string shown;  // ShowWasherState: "machine:kilo:program/group/customer/ok||"
  };
  // In the binary row, program 5 is in bits 0..6, kilo 25 starts at bit 7, customer 752 at bit 16
  // and machine 2 at bit 26. The BCD row reads 0x12 as 12. With other widths the machine starts at
  // bit 20, after 4+8+8 bits. Machine 0 or the exchange switched off shows nothing.
  const Row rows[] = {
      {"binary", "WashersDataExchange=True\r\n", 5u | 25u << 7 | 752u << 16 | 2u << 26, "2:25:5/0/752/0||"},
      {"BCD", "WashersDataExchange=True\r\nWashersDataInBCD=True\r\n", 0x12u | 0x125u << 7 | 0x301u << 16 | 3u << 26,
       "3:125:12/0/301/0||"},
      {"other widths", "WashersDataExchange=True\r\nWashersDataNumberOfPrgBit=4\r\nWashersDataNumberOfKiloBit=8\r\n"
                       "WashersDataNumberOfCustomerBit=8\r\n",
       9u | 200u << 4 | 17u << 12 | 4u << 20, "4:200:9/0/17/0||"},
      {"no machine", "WashersDataExchange=True\r\n", 5u | 25u << 7, ""},
      {"off", "", 5u | 25u << 7 | 752u << 16 | 2u << 26, ""},
  };
  // Each row writes its own settings and resets the thread, so no row sees another row's
  // configuration.
  for (const Row& row : rows) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), QByteArray("[program]\r\n") + row.settings);
    thread_.reset();
    SetCard(17, [&row](SimMcu12State& s) {
      s.longInputReply = true;  // all 32 inputs
      s.inputs = row.word;
    });
    clock_.Advance(5000);  // past the input cache's life
    // Only the ShowWasherState calls made by this row's exchange are compared.
    MarkCallsSeen();
    Thread().WasherDataExchange();
    const auto shown = Recorded("ShowWasherState");
    EXPECT_EQ(shown, row.shown.empty() ? std::vector<std::string>() : std::vector<std::string>{row.shown}) << row.name;
  }
}

// The IOValue is the whole input word: 5 + 25·128 + 752·65536 + 2·2^26 = 3205 + 49283072 +
// 134217728 = 183504005.
TEST_F(PlantChecksTest, EachExchangeIsLoggedWhenAskedFor) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[program]\r\nWashersDataExchange=True\r\nWashersDataExchangeLogging=True\r\n");
  SetCard(17, [](SimMcu12State& s) {
    s.longInputReply = true;
    s.inputs = 5u | 25u << 7 | 752u << 16 | 2u << 26;
  });
  // The thread is created after the settings are written; the logging setting is what turns on the
  // global flag checked next.
  Thread().WasherDataExchange();
  EXPECT_TRUE(WashersDataExchangeLogging);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{
                            "V|M0;16711680;0:MachineNo :2. Program :5. Kilo :25. Customer :752. IOValue :183504005"}));
  // A card that does not answer ends the check.
  Sim().AnswerAddresses({1});
  // Without this the cached word from the first exchange could be reused, and the silent card
  // would never be asked.
  clock_.Advance(5000);
  Thread().WasherDataExchange();
  EXPECT_TRUE(NewLines().empty());
}

// --------------------------------------------------------------------------- computer card inputs

TEST_F(PlantChecksTest, ACardInputSwitchesItsOutputAfterItsOnTimeAndOffAfterwards) {
  // Input 1 has a 10 s on time, output type 0 and output off when it ends. Input 2 has output type
  // 7.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[ComputerCard1]\r\nCCCLogActivate1=True\r\nCCCInputON1=10\r\nCCCOutPutType1=0\r\nCCCSetOutOFF1=True\r\n"
                  "CCCLogActivate2=True\r\nCCCOutPutType2=7\r\n");
  TTrobbel& t = Thread();
  CardStatus(0x01);  // input 1 on from the start
  std::vector<int> steps;
  // Thirteen one-second ticks, seconds 0 to 12, each with one procedure call and its step
  // recorded.
  for (int second = 0; second <= 12; ++second) {
    t.ComputerCardInputProcedure(1);
    steps.push_back(t.CardInputStep(1));
    clock_.Advance(1000);
  }
  // On time counted from the procedure's start (step 5), not from the input.
  // Started at second 1: due at second 11, switched at second 12.
  EXPECT_EQ(steps, (std::vector<int>{5, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 50}));
  // Output 1 is switched on with the time 65535.
  EXPECT_EQ(ComputerCard().outputs.at(1), std::make_pair(1, 65535));
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"V|M1;16711680;0::CCC Card Input:1. Output Type: 0. Timer:65535"}));
  t.ComputerCardInputProcedure(1);
  EXPECT_EQ(t.CardInputStep(1), 50);  // the input is still on
  // Once input 1 drops, two calls bring the step to 99 with output 1 off, and a third returns it
  // to 0.
  CardStatus(0x00);
  t.ComputerCardInputProcedure(1);
  t.ComputerCardInputProcedure(1);
  EXPECT_EQ(t.CardInputStep(1), 99);
  EXPECT_EQ(ComputerCard().outputs.at(1), std::make_pair(0, 65535));
  t.ComputerCardInputProcedure(1);
  EXPECT_EQ(t.CardInputStep(1), 0);

  // An output type the set-up form does not offer switches nothing.
  CardStatus(0x02);
  // Fourteen ticks take input 2 to step 50. Type 7 sets no output, and the unknown type is written
  // once to the year's runtime errors.
  for (int k = 0; k < 14; ++k) {
    t.ComputerCardInputProcedure(2);
    clock_.Advance(1000);
  }
  EXPECT_EQ(t.CardInputStep(2), 50);
  EXPECT_EQ(ComputerCard().outputs.count(2), 0u);
  EXPECT_EQ(tree_.RuntimeErrors(2024).count("CCCOutPutType2=7"), 1);
  // A silent card leaves the steps where they are.
  alarmLine_->Sim().AnswerAddresses({9});
  CardStatus(0x00);
  t.ComputerCardInputProcedure(2);
  EXPECT_EQ(t.CardInputStep(2), 50);
}

// --------------------------------------------------------------------------- SMS limit

TEST_F(PlantChecksTest, TheSmsLimitErrorComesOnceAnHour) {
  // The counter already equals the stop value of 400, which counts as reached.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[SMS]\r\nActive=True\r\nSMSStop=400\r\nSMSCounter=400\r\n");
  TTrobbel& t = Thread();
  std::vector<int> errorTicks;
  // Over 7200 ticks the error appears only at ticks 3600 and 7200, so it is reported once per 3600
  // ticks and not at every tick.
  for (int tick = 1; tick <= 7200; ++tick) {
    t.SmsHourTick();
    if (!NewLines().empty()) errorTicks.push_back(tick);
  }
  EXPECT_EQ(errorTicks, (std::vector<int>{3600, 7200}));
  // A direct check at 399 stays silent. At 401 it reports both the count and the maximum.
  WriteVarFil(QStringLiteral("SMS"), QStringLiteral("SMSCounter"), QStringLiteral("399"));
  t.SmsLimitCheck();
  EXPECT_TRUE(NewLines().empty());
  WriteVarFil(QStringLiteral("SMS"), QStringLiteral("SMSCounter"), QStringLiteral("401"));
  t.SmsLimitCheck();
  EXPECT_EQ(NewLines(), (std::vector<std::string>{
                            "E|M1;255;0::Max SMS exceeded. Number of SMS sent by the system:401. Max number of SMS:400"}));
}

// --------------------------------------------------------------------------- master/slave

class MasterSlaveTest : public PlantChecksTest {
 protected:
  // Two washers and no tunnels, with a master address in the registry.
  MasterSlaveTest() {
    zov::Registry::WriteValue(QStringLiteral("MasterIP"), QStringLiteral("10.0.0.2"));
    NumberOfWashers = 2;
    NumberOfTunnels = 0;
  }
  // Production is written with a decimal comma. In the sync list File3 is empty, so File4 comes
  // after the end of the list. Resetting the thread makes it read these settings.
  void Start(const char* startMcu1) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    QByteArray("[Program]\r\nProduction=1234,5\r\nMasterSlaveStartMCU1=") + startMcu1 +
                        "\r\n[Extractor1]\r\nKilo=30\r\nDosingProgram=4\r\nCustomerNu=7\r\nDosingGroup=2\r\n"
                        "[ComputerSync]\r\nFile1=Sync.txt\r\nFile2=../Error/x.txt\r\nFile3=\r\nFile4=Late.txt\r\n");
    tree_.WriteFile(QStringLiteral("Data/Sync.txt"), "copied\r\n");
    thread_.reset();
    Thread();
  }
  // Empty when the registry holds no value.
  static QString MasterComputer() {
    QString value;
    zov::Registry::ReadValue(QStringLiteral("MasterComputer"), &value);
    return value;
  }
  // The active flags of MCU 1, 2 and 17, in that order.
  static std::vector<bool> Active() { return {McuActive[1], McuActive[2], McuActive[17]}; }
};

TEST_F(MasterSlaveTest, SlaveToMasterAndBackAsTheCardSays) {
  struct Row {
    const char* startMcu1;
    std::vector<bool> slaveActive;  // MCU 1, 2 and 17 while slave
  };
  // As slave, start value "2" keeps MCU 1 active, "1" keeps none, and "0" keeps MCU 1 and 2. MCU
  // 17 is off in every row.
  for (const Row& row : {Row{"2", {true, false, false}}, Row{"1", {false, false, false}}, Row{"0", {true, true, false}}}) {
    SCOPED_TRACE(row.startMcu1);
    // Everything starts active, so the slave switch's clearing shows in Active().
    for (int a = 0; a <= kMaxMcuIndex; ++a) McuActive[a] = true;
    Start(row.startMcu1);
    TTrobbel& t = Thread();
    // No role until the first exchange has read the card.
    EXPECT_EQ(t.MasterSlaveRole(), -1);
    MarkCallsSeen();
    CardStatus(0x01);
    t.MasterSlaveExchange();
    EXPECT_EQ(t.MasterSlaveRole(), 0);
    EXPECT_EQ(Active(), row.slaveActive);
    EXPECT_EQ(MasterComputer(), QStringLiteral("No"));
    EXPECT_EQ(ComputerCard().outputs.at(1).first, 0);
    EXPECT_EQ(ComputerCard().outputs.at(2).first, 0);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"V|M3;16711680;0::[(Computer run as Slave)]."}));
    EXPECT_EQ(ReadVarFil(QStringLiteral("MCU17"), QStringLiteral("MCUActiv"), QString()), QStringLiteral("False"));
    // Value 2 alone changes nothing.
    CardStatus(0x02);
    t.MasterSlaveExchange();
    EXPECT_EQ(t.MasterSlaveRole(), 0);

    // Status 0x00 makes the thread master. All three MCUs and outputs 1 and 2 go on, and every
    // tunnel and washers 1 and 2 are marked for resending. Washer 3 is beyond the two washers.
    CardStatus(0x00);
    t.MasterSlaveExchange();
    EXPECT_EQ(t.MasterSlaveRole(), 1);
    EXPECT_EQ(MasterComputer(), QStringLiteral("Yes"));
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ComputerCard().outputs.at(1), std::make_pair(1, 65535));
    EXPECT_EQ(ComputerCard().outputs.at(2), std::make_pair(1, 65535));
    EXPECT_EQ(ReadVarFil(QStringLiteral("MCU17"), QStringLiteral("MCUActiv"), QString()), QStringLiteral("True"));
    for (int n = 1; n <= kMaxTunnels; ++n) EXPECT_TRUE(TunnelResendState[n]) << n;
    EXPECT_TRUE(WasherResendState[1] && WasherResendState[2]);
    EXPECT_FALSE(WasherResendState[3]);
    // Washer 1 shows Extractor1's batch. Washer 2 has no section and shows zeros.
    EXPECT_EQ(Recorded("ShowWasherState"), (std::vector<std::string>{"1:30:4/2/7/0||", "2:0:0/0/0/0||"}));
    const auto production = CallsSinceSeen("ShowProduction", [](const RecordingThreadServices::Call& c) {
      return std::to_string(c.value);
    });
    // "1234,5" is read as 1234.5.
    EXPECT_EQ(production, std::vector<std::string>{std::to_string(1234.5)});
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"V|M3;16711680;0::[(Computer run as Master)]."}));
  }
}

TEST_F(MasterSlaveTest, TheMasterCopiesItsFilesEveryTwentyOneTicks) {
  // Start value "9" matches none of the rows above. Status 0x00 makes this computer master.
  Start("9");
  TTrobbel& t = Thread();
  CardStatus(0x00);
  // Twenty exchanges copy nothing; the twenty-first copies Sync.txt into the Error folder.
  for (int tick = 1; tick <= 20; ++tick) t.MasterSlaveExchange();
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/Sync.txt")));
  t.MasterSlaveExchange();
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/Sync.txt")), "copied\r\n");
  // A name with a folder in it is skipped with its line; the list ended at File3.
  const auto errors = TakeFileLines(QStringLiteral("ComputerSyncError_2024.Txt"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"../Error/x.txt\" is no plain file name"), std::string::npos);
  // Late.txt is listed after the empty File3 and is never copied.
  EXPECT_FALSE(tree_.Exists(QStringLiteral("Error/Late.txt")));
}

TEST_F(MasterSlaveTest, TheWaitForTheDosingQueueEndsWithAStopRequest) {
  // One washer is in the dosing queue when the card asks for slave.
  Start("9");
  TTrobbel& t = Thread();
  services_.queuedWashers = 1;
  CardStatus(0x01);
  // The stop is requested before the exchange, so the wait ends without a role: output 1 is never
  // written and MCU 17 stays active.
  t.RequestStop();
  t.MasterSlaveExchange();
  EXPECT_EQ(t.MasterSlaveRole(), -1);
  EXPECT_EQ(ComputerCard().outputs.count(1), 0u);
  EXPECT_TRUE(McuActive[17]);
}

// --------------------------------------------------------------------------- pressures

TEST_F(PlantChecksTest, ALowWaterPressureRaisesErrorSixtySixEveryLowTimeWhileThePlantIsActive) {
  // Water pressure is read on analog channel 1 of MCU 1.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[program]\r\nWaterPressureAnalogCh=1\r\n");
  ClearAnalogCache();
  InitAnalogChannels();
  // The raw value 15 is shown as 1.5.
  SetCard(1, [](SimMcu12State& s) { s.analogInputs[1] = 15; });  // 1.5
  TTrobbel& t = Thread();
  t.PressureCheck();  // the plant is not active yet: nothing is logged or shown
  EXPECT_TRUE(NewLines().empty());
  EXPECT_TRUE(Recorded("ShowPressures").empty());
  // After this call the checks show and log their readings.
  AnalogStopUntil();
  std::vector<int> errorSeconds;
  std::vector<std::string> shown;
  // The reading stays at 1.5 against a limit of 2.0, so error 66 comes at seconds 10 and 20, one
  // low time of 10 s apart.
  for (int second = 1; second <= 25; ++second) {
    clock_.Advance(1000);
    t.PressureCheck();
    for (const std::string& s : Recorded("ShowPressures")) shown.push_back(s);
    for (const std::string& line : NewLines()) {
      EXPECT_EQ(line, "E|M1;255;66:Prewater not present, to low pressure: [(2.0) (1.5) (10)].");
      errorSeconds.push_back(second);
    }
  }
  EXPECT_EQ(errorSeconds, (std::vector<int>{10, 20}));
  // One line per change of the rounded value.
  EXPECT_EQ(TakeFileLines(QStringLiteral("2024_05Pressure1.Txt")),
            (std::vector<std::string>{"Date;Time;Waterpressure", "31.01.2024;10:15:03;1.5"}));
  // The pressures are shown at every check, 25 times in 25 s.
  ASSERT_EQ(shown.size(), 25u);
  EXPECT_EQ(shown.back(), "255:255:1.5/.0");  // both below their limits: red
  // At or above the limit: lime, and the low timer restarts.
  SetCard(1, [](SimMcu12State& s) { s.analogInputs[1] = 250; });
  ClearAnalogCache();
  MarkCallsSeen();
  clock_.Advance(1000);
  t.PressureCheck();
  EXPECT_EQ(Recorded("ShowPressures").back(), "65280:255:25.0/.0");
  EXPECT_EQ(TakeFileLines(QStringLiteral("2024_05Pressure1.Txt")), (std::vector<std::string>{"31.01.2024;10:15:28;25.0"}));
  // Without MCU 1 nothing is checked.
  McuActive[1] = false;
  // Calls are marked seen so that any call from the next check would be the only one returned.
  MarkCallsSeen();
  t.PressureCheck();
  EXPECT_TRUE(Recorded("ShowPressures").empty());
}

}  // namespace
}  // namespace zov::test
