// The MCU status watch against simulated cards on a pty: each scenario is a run of cycles
// with the cards' states per cycle and what each cycle must leave behind (message lines,
// standing messages, file lines, card commands, alarm relays, calls of the main window's
// hooks). The watch runs in the test's thread, which is the main thread, so its marshalled
// calls run at once.
#include "tests/supervision/trobbel_fixture.h"
#include "tests/support/byte_time_out.h"

#include <QRegularExpression>

#include <initializer_list>
#include <numeric>

namespace zov::test {
namespace {

// Card conditions, combined per card and cycle.
enum Cond : unsigned {
  kOk = 0,
  kSilent = 1u << 0,
  kEmergency = 1u << 1,
  kNoAc = 1u << 2,
  kResetOutputs = 1u << 3,
  kRxError = 1u << 4,
  kStackError = 1u << 5,
  kRestarted = 1u << 6,
  kCounterConfig = 1u << 7,
};

struct SlotText {
  int mcu;
  int kind;
  std::string text;
};

struct Cycle {
  std::map<int, unsigned> cards;  // cards not named are in order
  std::vector<std::string> lines;
  std::vector<SlotText> standing;
  std::vector<std::string> statusFile;     // MCUStatus lines, the text after the tab
  std::vector<std::string> emergencyFile;  // EmergencySwitch lines, up to the ';'
  std::vector<std::string> commands;       // MCU line, but the status polls
  std::vector<std::string> alarmLine;      // frames to the computer card
  std::vector<std::string> relays;
  std::vector<HookCall> hooks;
  bool commOk = true;
  int holdAfter = -1;  // PlantHoldState after the cycle (-1: not checked)
  std::vector<std::string> mainRelayFile;
};

struct Scenario {
  const char* name;
  const char* varfil;
  std::function<void()> setup;
  std::vector<Cycle> cycles;
};

const std::string kEmergencyText = "Emergency button activated";

class StatusWatchTest : public TrobbelTest {
 protected:
  void ApplyCards(const std::map<int, unsigned>& conditions) {
    std::set<int> answering;
    for (int a = 0; a <= 80; ++a) answering.insert(a);
    for (int address : {1, 2, 17}) {
      const unsigned c = conditions.count(address) ? conditions.at(address) : kOk;
      if (c & kSilent) answering.erase(address);
      const std::int32_t firmware = (c & kStackError) ? 20050101 : 20100315;
      McuFirmwareDate[address] = firmware;
      SetCard(address, [c, firmware](SimMcu12State& s) {
        s.firmware = firmware;
        s.status = 0x03;
        if (c & kEmergency) s.status &= ~0x01;
        if (c & kNoAc) s.status &= ~0x02;
        if (c & kResetOutputs) s.status |= 0x04;
        if (c & kRxError) s.status |= 0x08;
        if (c & kRestarted) s.status |= 0x20;
        s.scsr = (c & kRxError) ? 0x4A : 0x00;
        s.stack = (c & kStackError) ? 0x0100 : 0x01B0;
        s.resetCause = (c & kRestarted) ? 3 : 1;
        s.statusByte8 = (c & kCounterConfig) ? 0x04 : 0x00;
      });
    }
    Sim().AnswerAddresses(answering);
  }

  std::vector<std::string> TakeAlarmLine() {
    std::vector<std::string> out;
    const auto requests = alarmLine_->Sim().Requests();
    for (size_t i = seenAlarm_; i < requests.size(); ++i)
      out.push_back(std::to_string(requests[i].address) + ":" + std::to_string(requests[i].command) + ":" +
                    requests[i].data.toHex().toStdString());
    seenAlarm_ = requests.size();
    return out;
  }

  // The lines' texts without their date and time, which `stamp` finds in each line.
  static std::vector<std::string> WithoutTime(const std::vector<std::string>& lines, const QString& stamp, bool textAfter) {
    std::vector<std::string> out;
    const QRegularExpression pattern(stamp);
    for (const std::string& line : lines) {
      const QRegularExpressionMatch m = pattern.match(QString::fromStdString(line));
      EXPECT_TRUE(m.hasMatch()) << line;
      out.push_back(textAfter ? line.substr(static_cast<size_t>(m.capturedEnd())) : line.substr(0, static_cast<size_t>(m.capturedStart())));
    }
    return out;
  }
  static std::vector<std::string> AfterTab(const std::vector<std::string>& lines) {
    return WithoutTime(lines, QStringLiteral("^31\\.01\\.2024 10:1\\d:\\d\\d\\t"), true);
  }
  static std::vector<std::string> BeforeSemicolon(const std::vector<std::string>& lines) {
    return WithoutTime(lines, QStringLiteral(";31\\.01\\.2024 10:1\\d:\\d\\d$"), false);
  }

  void Run(const Scenario& s) {
    SCOPED_TRACE(s.name);
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), s.varfil);
    TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
    if (s.setup) s.setup();
    TakeCommands();
    TakePolls();
    TakeAlarmLine();
    for (size_t i = 0; i < s.cycles.size(); ++i) {
      const Cycle& c = s.cycles[i];
      SCOPED_TRACE("cycle " + std::to_string(i + 1));
      ApplyCards(c.cards);
      MarkCallsSeen();
      trobbel.StatusWatch();

      EXPECT_EQ(TakeLines(), c.lines);
      EXPECT_EQ(TakeRelays(), c.relays);
      for (const SlotText& slot : c.standing)
        EXPECT_EQ(Slot(slot.mcu, slot.kind).toStdString(), slot.text) << "slot of MCU " << slot.mcu << " kind " << slot.kind;
      EXPECT_EQ(AfterTab(TakeFileLines(QStringLiteral("2024_05MCUStatus.Txt"))), c.statusFile);
      EXPECT_EQ(BeforeSemicolon(TakeFileLines(QStringLiteral("05EmergencySwitch.Txt"))), c.emergencyFile);
      EXPECT_EQ(TakeFileLines(QStringLiteral("2024MainRelay.txt")), c.mainRelayFile);
      EXPECT_EQ(TakeCommands(), c.commands);
      EXPECT_EQ(TakeAlarmLine(), c.alarmLine);
      EXPECT_EQ(TakeHooks(), c.hooks);
      EXPECT_EQ(McuCommOk.load(), c.commOk);
      if (c.holdAfter >= 0) {
        EXPECT_EQ(PlantHoldState.load(), c.holdAfter);
      }
      // Only the configured cards are ever asked: 1..NumberOfMCU1 and the MCU2 card 17.
      for (int address : TakePolls()) EXPECT_TRUE(address == 1 || address == 2 || address == 17) << address;
      // The error panel shows the first standing message of the card rows.
      EXPECT_EQ(ActiveStatusMessage.load(), StandingMessageTable().FirstMcuStatusMessage());
    }
  }

  size_t seenAlarm_ = 0;
};

// A washer held by relay 5 of MCU 1 (also when MCU 2 is lost), MCU 1 given as its
// interface.
const char* const kWasherOnMcu1 =
    "[Program]\r\nWashExtractors=1\r\n[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=1\r\n"
    "[LostComm]\r\nExtractor1=2\r\n";

void OneWasher() { NumberOfWashers = 1; }

const std::string kLost2 = "Lost communication to MCU: 2";

TEST_F(StatusWatchTest, CardStatesCycleByCycle) {
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  const Scenario scenarios[] = {
      {"a card lost for several cycles, then back",
       kWasherOnMcu1,
       OneWasher,
       {
           {.cards = {{2, kSilent}},
            .lines = {"E|M0;255;34:" + kLost2},
            .standing = {{2, 0, kLost2}},
            .statusFile = {"Lost communication to MCU MCU1 Ch:2"},
            .commands = {"1:3:0501"},  // the washer that lists MCU 2 is held
            .commOk = false},
           {.cards = {{2, kSilent}},
            .standing = {{2, 0, kLost2}},
            .statusFile = {"Lost communication to MCU MCU1 Ch:2"},
            .commOk = false},
           {.cards = {{2, kSilent}}, .statusFile = {"Lost communication to MCU MCU1 Ch:2"}, .commOk = false},
           {.lines = {"E|M0;0;0:Restored communication to MCU::2, 1:Reset pin"},
            .standing = {{2, 0, ""}},
            .emergencyFile = {kEmergencyText + " [(MCU1) (Ch:2)] Signal OFF"},
            .commands = {"1:3:0500"}},
           {},
       }},
      {"an emergency button held on MCU2 card 17",
       kWasherOnMcu1,
       OneWasher,
       {
           {.cards = {{17, kEmergency}},
            .lines = {"E|M2;255;14:" + kEmergencyText + ":[(MCU2) (Ch:17)]"},
            .standing = {{17, 0, "MCU2 Ch:17, " + kEmergencyText}},
            .emergencyFile = {kEmergencyText + " [(MCU2) (Ch:17)] Signal ON"},
            .commands = {"1:3:0501"},
            .relays = {"1/22/5"}},
           {.cards = {{17, kEmergency}}, .standing = {{17, 0, "MCU2 Ch:17, " + kEmergencyText}},
            .commands = {"1:3:0501"}, .relays = {"1/22/5"}},
           {.cards = {{17, kEmergency}}, .commands = {"1:3:0501"}, .relays = {"1/22/5"}},
           {.standing = {{17, 0, ""}}, .emergencyFile = {kEmergencyText + " [(MCU2) (Ch:17)] Signal OFF"}},
           {},
       }},
      {"an emergency on MCU 1 pulses no relay of MCU 1",
       "",
       nullptr,
       {
           {.cards = {{1, kEmergency}},
            .lines = {"E|M1;255;14:" + kEmergencyText + ":[(MCU1) (Ch:1)]"},
            .standing = {{1, 0, "MCU1 Ch:1, " + kEmergencyText}},
            .emergencyFile = {kEmergencyText + " [(MCU1) (Ch:1)] Signal ON"}},
           {.cards = {{1, kEmergency}}},
       }},
      {"emergency and 24 VAC together: the card's 24 VDC failed",
       "[Program]\r\n24VACMissingAlarmMCU=17\r\n",
       nullptr,
       {
           {.cards = {{2, kEmergency | kNoAc}},
            .lines = {"E|M1;255;14:" + kEmergencyText + ":[(MCU1) (Ch:2)]", "E|M1;255;22:24VDC Power Error ???????:[(2)]"},
            .standing = {{2, 0, "MCU1 Ch:2, " + kEmergencyText}, {2, 1, "MCU1 Ch:2, 24VAC missing"}},
            .emergencyFile = {kEmergencyText + " [(MCU1) (Ch:2)] Signal ON"},
            .relays = {"1/22/5", "17/22/2"}},
           {.cards = {{2, kEmergency | kNoAc}},
            .lines = {"E|M1;255;22:24VDC Power Error ???????:[(2)]"},
            .standing = {{2, 1, "MCU1 Ch:2, 24VDC Power Error ???????"}},
            .relays = {"1/22/5", "17/22/2"}},
           {.cards = {{2, kEmergency | kNoAc}},
            .lines = {"E|M1;255;22:24VDC Power Error ???????:[(2)]"},
            .standing = {{2, 1, "MCU1 Ch:2, 24VDC Power Error ???????"}},
            .relays = {"1/22/5", "17/22/2"}},
           {.cards = {{2, kNoAc}}, .standing = {{2, 0, ""}, {2, 1, "MCU1 Ch:2, 24VDC Power Error ???????"}},
            .emergencyFile = {kEmergencyText + " [(MCU1) (Ch:2)] Signal OFF"}, .relays = {"17/22/2"}},
           {.standing = {{2, 1, ""}}},
       }},
      {"a reset-outputs request releases the machines of the card and sets the fixed outputs",
       "[Program]\r\nWashExtractors=1\r\n[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=1\r\n[MCU1]\r\nFixedOutput=99\r\n",
       [] {
         NumberOfWashers = 1;
         SetStandingMessage(WasherStopSlot(1), QStringLiteral("Extractor 1 stopped"));
       },
       {
           // Forced: the washer is released although it is not marked as stopped. Output 99
           // does not exist, so the fixed output fails without traffic.
           {.cards = {{1, kResetOutputs}},
            .statusFile = {"Reset Outputs from Ch:1"},
            .commands = {"1:3:0500"},
            .mainRelayFile = {"Not set to on"}},
       }},
      {"receive, stack and counter configuration errors",
       "",
       nullptr,
       {
           {.cards = {{1, kCounterConfig}, {2, kStackError}, {17, kRxError}},
            .lines = {"E|M0;255;0:Counter config error. MCU1:Ch:1", "E|M0;255;0:Stack error. MCU1:Ch:2, SCSR: 00",
                      "E|M1;255;0:RX-Error in Comunication line. MCU2:Ch:17, SCSR: 4A"},
            .statusFile = {"Config error. MCU1 Ch:1", "Stack error. MCU1 Ch:2, SCSR: 00",
                           "Error in Comunication line. MCU2-Rx Ch:17, SCSR: 4A"}},
           // The counter error is told once while it lasts; the others every cycle.
           {.cards = {{1, kCounterConfig}, {2, kStackError}, {17, kRxError}},
            .lines = {"E|M0;255;0:Stack error. MCU1:Ch:2, SCSR: 00",
                      "E|M1;255;0:RX-Error in Comunication line. MCU2:Ch:17, SCSR: 4A"},
            .statusFile = {"Stack error. MCU1 Ch:2, SCSR: 00", "Error in Comunication line. MCU2-Rx Ch:17, SCSR: 4A"}},
           {},
           {.cards = {{1, kCounterConfig}},
            .lines = {"E|M0;255;0:Counter config error. MCU1:Ch:1"},
            .statusFile = {"Config error. MCU1 Ch:1"}},
       }},
      {"restarted cards",
       "[Program]\r\nNumberOfTunnels=1\r\n[Tunnel1]\r\nRailSystem=4\r\nMCUInterFace=17\r\nMachineStop=True\r\n",
       [] { NumberOfTunnels = 1; },
       {
           // Each reads its firmware date again and has the machines on it released; the
           // MCU2 card also gets its protocol tables again.
           {.cards = {{2, kRestarted}, {17, kRestarted}},
            .lines = {"E|M0;255;0:MCU restarted: MCU1:Ch:2. (3:Watchdog fail)",
                      "E|M0;255;0:MCU restarted: MCU2:Ch:17. (3:Watchdog fail)"},
            .statusFile = {"MCU restarted. MCU1 Ch:2 (3:Watchdog fail)", "MCU restarted. MCU2 Ch:17 (3:Watchdog fail)"},
            .commands = {"2:15:", "17:15:"},
            .hooks = {{"ProtocolTables", 17}, {"PLC", 1, true, 8}}},
       }},
      {"the computer control card shows the overall state",
       "[program]\r\nNewWatchDogNumber=4\r\n",
       nullptr,
       {
           // Output 7 flashing (3) and output 4 off while a card is lost, once.
           {.cards = {{2, kSilent}},
            .lines = {"E|M0;255;34:" + kLost2},
            .statusFile = {"Lost communication to MCU MCU1 Ch:2"},
            .alarmLine = {"1:113:0307ffff", "1:113:0004ffff"},
            .commOk = false},
           {.cards = {{2, kSilent}}, .statusFile = {"Lost communication to MCU MCU1 Ch:2"}, .commOk = false},
           {.lines = {"E|M0;0;0:Restored communication to MCU::2, 1:Reset pin"},
            .emergencyFile = {kEmergencyText + " [(MCU1) (Ch:2)] Signal OFF"},
            .alarmLine = {"1:113:0007ffff", "1:113:0104ffff"}},
           {},
       }},
      {"standing messages of the watch are dropped while trouble output is off, clearing passes",
       "",
       [] { TroubleOutEnabled = true; },
       {
           {.cards = {{2, kSilent}, {17, kEmergency}},
            .lines = {"E|M0;255;34:" + kLost2, "E|M1;255;14:" + kEmergencyText + ":[(MCU2) (Ch:17)]"},
            .standing = {{2, 0, ""}, {17, 0, ""}},
            .statusFile = {"Lost communication to MCU MCU1 Ch:2"},
            .emergencyFile = {kEmergencyText + " [(MCU2) (Ch:17)] Signal ON"},
            .relays = {"1/22/5"},
            .commOk = false},
       }},
      {"the hold handshake: a stop request holds the machines, a release request frees them",
       kWasherOnMcu1,
       [] {
         NumberOfWashers = 1;
         PlantHoldState = 1;
       },
       {
           {.commands = {"1:3:0501"}, .holdAfter = 2},
           {.holdAfter = 2},
           {},
       }},
  };
  for (const Scenario& s : scenarios) {
    ResetShared();
    NumberOfWashers = 0;
    Run(s);
  }
}

TEST_F(StatusWatchTest, ReleaseRequestClearsTheTroubleStopMessagesOfThePolledCards) {
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), kWasherOnMcu1);
  NumberOfWashers = 1;
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  for (int mcu : {1, 2, 3, 17, 18}) SetStandingMessage(McuStandingSlot(mcu, 2), QStringLiteral("All machines are put on hold"));
  TakeCommands();
  PlantHoldState = 3;
  trobbel.StatusWatch();
  EXPECT_EQ(PlantHoldState, 0);
  EXPECT_EQ(TakeCommands(), std::vector<std::string>{"1:3:0500"});
  for (int mcu : {1, 2, 17}) EXPECT_EQ(Slot(mcu, 2), QString()) << mcu;
  // MCU 3 is not configured, and 18 is beyond the one MCU2 card.
  for (int mcu : {3, 18}) EXPECT_EQ(Slot(mcu, 2), QStringLiteral("All machines are put on hold")) << mcu;
  // Every change of the hold state shows the reset button.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("ShowButtonResetKnapp"), QString()),
            QStringLiteral("True"));
}

TEST_F(StatusWatchTest, GarbledReplyIsACardThatDidNotAnswer) {
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
  McuActive[1] = false;
  McuActive[17] = false;
  // The poll and its retry both come back with the wrong command echo.
  Sim().QueueFault(SimFaultKind::OtherCommand);
  Sim().QueueFault(SimFaultKind::OtherCommand);
  trobbel.StatusWatch();
  EXPECT_EQ(TakePolls(), (std::vector<int>{2, 2}));
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"E|M0;255;34:" + kLost2});
  EXPECT_FALSE(trobbel.McuState(2).CommOk);
  EXPECT_FALSE(McuCommOk);
  // A lost card is asked once a cycle, without a retry.
  MarkCallsSeen();
  Sim().QueueFault(SimFaultKind::OtherCommand);
  trobbel.StatusWatch();
  EXPECT_EQ(TakePolls(), std::vector<int>{2});
  EXPECT_TRUE(TakeLines().empty());
  // An inactive card keeps its flags and is not asked.
  trobbel.StatusWatch();
  EXPECT_EQ(TakePolls(), std::vector<int>{2});
  EXPECT_TRUE(trobbel.McuState(2).CommOk);
  EXPECT_TRUE(trobbel.McuState(1).CommOk);
  EXPECT_TRUE(McuCommOk);
}

TEST_F(StatusWatchTest, CardsBetweenTheMcuCardsAndTheMcu2CardsAreNeverPolled) {
  NumberOfMCU1 = 3;
  NumberOfMCU2 = 2;
  EXPECT_EQ(PolledMcuAddresses(), (std::vector<int>{1, 2, 3, 17, 18}));
  NumberOfMCU1 = 16;
  NumberOfMCU2 = 20;  // the tables end at 32
  std::vector<int> all(32);
  std::iota(all.begin(), all.end(), 1);
  EXPECT_EQ(PolledMcuAddresses(), all);
  NumberOfMCU1 = 0;
  NumberOfMCU2 = 0;
  EXPECT_TRUE(PolledMcuAddresses().empty());
}

// The supervision logs are named by the ISO week and the calendar year: 30.12.2024 lies in
// week 1 of 2025.
TEST_F(StatusWatchTest, LogNamesAtTheTurnOfTheYear) {
  clock_.SetNow(QDateTime(QDate(2024, 12, 30), QTime(9, 0)));
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nWashExtractors=1\r\n[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=9\r\n");
  NumberOfWashers = 1;
  TTrobbel trobbel(kMcuTestPort, QDate(2024, 12, 30));
  ApplyCards({{2, kEmergency}});
  trobbel.StatusWatch();
  ApplyCards({{2, kSilent}});
  trobbel.StatusWatch();
  EXPECT_EQ(TakeFileLines(QStringLiteral("01EmergencySwitch.Txt")),
            std::vector<std::string>{kEmergencyText + " [(MCU1) (Ch:2)] Signal ON;30.12.2024 09:00:00"});
  EXPECT_EQ(TakeFileLines(QStringLiteral("2024_01MCUStatus.Txt")),
            std::vector<std::string>{"30.12.2024 09:00:00\tLost communication to MCU MCU1 Ch:2"});
  // Card 9 is not configured: the washer's hold fails without traffic and is logged.
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/01StopRelayError.Txt")),
            "Maskin;Stilling;Resultat;Tid\r\n1;True;False;30.12.2024 09:00:00\r\n");
}

// RTS of the alarm line over 40 ticks, by the communication standing of cards 1, 2 and 17.
TEST_F(StatusWatchTest, AlarmLineSignalsTheCardsOnRts) {
  const std::string pulses = "1010101010000000000000000000000000000000";
  const struct {
    const char* name;
    int watchdog;
    std::vector<int> lost;
    std::string rts;  // ticks 1..40; empty: RTS never touched
  } rows[] = {
      {"one of three lost: five short pulses", 1, {2}, pulses},
      {"two of three lost", 3, {1, 17}, pulses},
      {"all lost: steady", 2, {1, 2, 17}, std::string(40, '1')},
      {"none lost", 1, {}, std::string(40, '0')},
      {"a card not polled does not count", 1, {3}, std::string(40, '0')},
      {"computer control card: the line is left alone", 4, {2}, ""},
      {"no watchdog", 0, {1, 2, 17}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (int mcu : {1, 2, 3, 17}) SetStandingMessage(McuStandingSlot(mcu, 0), QString());
    for (int mcu : row.lost) SetStandingMessage(McuStandingSlot(mcu, 0), QStringLiteral("Lost communication to MCU: x"));
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    QByteArray("[program]\r\nNewWatchDogNumber=") + QByteArray::number(row.watchdog) + "\r\n");
    TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
    lines_.ClearHistory();
    for (int tick = 1; tick <= 40; ++tick) trobbel.AlarmLineSignal(tick + 80);
    std::string rts;
    for (bool on : lines_.History(kMcuTestAlarmPort, ModemLine::Rts)) rts += on ? '1' : '0';
    EXPECT_EQ(rts, row.rts);
    EXPECT_TRUE(lines_.History(kMcuTestAlarmPort, ModemLine::Dtr).empty());
  }
}

}  // namespace
}  // namespace zov::test
