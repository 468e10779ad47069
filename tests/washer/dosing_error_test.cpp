// HandleDosingError as one table: what a washer's or a tunnel's dosing fault does on the
// cards, in the PLC reply word, on the main window and in the settings.
#include "shell/neighbour_services.h"
#include "tests/supervision/trobbel_fixture.h"
#include "washer/dosing_thread.h"

namespace zov::test {
namespace {

// ErrorThread is a TBatteri whose SaveState and Execute do nothing. This lets a case call
// HandleDosingError directly on kMcuTestPort with section Extractor1, without running a thread
// loop.
class ErrorThread : public TBatteri {
 public:
  ErrorThread() : TBatteri(kMcuTestPort, QStringLiteral("Extractor1")) {}
  void SaveState() override {}

 protected:
  void Execute() override {}
};

// The plant every case starts from: 3 washers, with the [Program] keys for the hygiene program,
// the chemical alarm and the error dosing unit. Extractor2 has FailSafe=True. Tunnel1 carries its
// own HygieneProdukt and KjemiAlarm keys, which the tunnel hygiene case reads instead of
// [Program]. MCU2 is marked Mark2, which the Mark2AlarmRelay24 case relies on.
const QByteArray kPlant =
    "[Program]\r\nWashExtractors=3\r\nHygieneProdukt=1\r\nKjemiAlarmMCU=2\r\nKjemiAlarmRele=10\r\n"
    "KjemiAlarmTid=4\r\nAlarmOffTimer=7\r\nErrorDosingUnit=True\r\nErrorDosingMCU=1\r\nErrorDosingRele=22\r\n"
    "ErrorONTimer=5\r\n"
    "[Extractor1]\r\nStopRelay=5\r\n"
    "[Extractor2]\r\nStopRelay=5\r\nFailSafe=True\r\n"
    "[Extractor3]\r\nStopRelay=3\r\n"
    "[Tunnel1]\r\nStopRelay=9\r\nHygieneProdukt=1\r\nKjemiAlarmMCU=1\r\nKjemiAlarmRele=12\r\n"
    "[Tunnel2]\r\nRailSystem=4\r\n"
    "[MCU2]\r\nMark2=True\r\n";

struct ErrorCase {
  const char* name;
  bool tunnel;
  // Numbers washers 1 to 3, then tunnels after them: 4 is Tunnel1 and 5 is Tunnel2, because the
  // section name subtracts 3.
  int listMachine;
  int stopMcu;
  int alarmMcu;
  int program;
  int message;
  bool alarm, stop, errorDosing, isError;
  const char* detail;
  // A section header line followed by keys. The test splices it into kPlant; an empty string
  // leaves the plant as it is.
  const char* extraVarFil;
  // Expected:
  std::vector<std::string> commands;
  // Hook calls made by HandleDosingError, such as the PLC reply word change for the PLC tunnel.
  std::vector<HookCall> plc;
  std::vector<std::string> relays;
  std::vector<std::string> standing;  // "slot:text"
  std::vector<std::string> lines;  // as TakeLines gives them
  // The expected MachineStop key in the machine's own VarFil section, defaulting to false.
  bool machineStop;
  // Expected KjemiAlarmAktive, read from the tunnel's section for tunnels and from [Program] for
  // washers.
  const char* kjemiAktive;
  // Expected sum of TunnelDosingErrorCount[1] and [2], so it counts a fault on either tunnel.
  int tunnelErrors;
};

class DosingErrorTest : public TrobbelTest, public ::testing::WithParamInterface<ErrorCase> {
 protected:
  DosingErrorTest() {
    // Programs 4 and 5 of Extractor1 differ only in their second-to-last field. The cases expect
    // the chemical alarm for program 4 and none for program 5.
    tree_.WriteFile(QStringLiteral("Data/MachineSetups.ini"), "[Extractor1]\r\n4=01:A;30;0;0;0;0;0;0;0;0;0;0;0;1;\r\n"
                                                             "5=01:A;30;0;0;0;0;0;0;0;0;0;0;0;0;\r\n");
    tree_.WriteFile(QStringLiteral("Data/CBWSetup.ini"), "[Tunnel1]\r\n6=Towels;60;0;0;0;0;0;0;0;0;1;\r\n");
    // Event colour 9 is the colour the EventLineWithItsColour case expects on its line, given
    // message 9.
    tree_.WriteFile(QStringLiteral("Data/MsgColour.ini"), "[Event]\r\n9=65280\r\n");
    // TunnelDosingErrorCount is global, so it is zeroed before each case; otherwise a count left
    // by an earlier case would add to tunnelErrors.
    for (auto& count : TunnelDosingErrorCount) count = 0;
  }
  ~DosingErrorTest() override {
    // Zeroed again so suites that run after this one start from zero counts.
    for (auto& count : TunnelDosingErrorCount) count = 0;
  }
};

TEST_P(DosingErrorTest, ReactsAsSetUp) {
  const ErrorCase& c = GetParam();
  // The extra line goes into its section of the plant (the first section of a name wins).
  QByteArray varfil = kPlant;
  const QByteArray extra = c.extraVarFil;
  if (!extra.isEmpty()) {
    // headerEnd lies just past the first CRLF. For "[Program]\r\nErrorDosingUnit=False\r\n" the
    // header "[Program]\r\n" is replaced by the whole extra, so the new key sits at the top of its
    // section, ahead of ErrorDosingUnit=True.
    const qsizetype headerEnd = extra.indexOf("\r\n") + 2;
    varfil.replace(extra.left(headerEnd), extra);
  }
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil);
  // The counts match the Extractor and Tunnel sections written in kPlant.
  NumberOfWashers = 3;
  NumberOfTunnels = 2;
  // The PLC tunnel has run since its creation: its run bit is set.
  ::PlsSetTunnelReplyBits(2, true, kPlcTunnelRunBit);
  // Drops the hook calls made while setting up, so plc compares only what HandleDosingError does.
  TakeHooks();
  ErrorThread thread;
  // For example, listMachine 5 with tunnel set gives Tunnel2, and listMachine 2 without it gives
  // Extractor2.
  const QString section = (c.tunnel ? QStringLiteral("Tunnel") : QStringLiteral("Extractor")) +
                          QString::number(c.tunnel ? c.listMachine - 3 : c.listMachine);
  // The fixed 23 turns up in the expected relay strings of the alarm cases, except on the Mark2
  // card, where 24 is expected instead.
  thread.HandleDosingError(c.stopMcu, c.alarmMcu, 23, c.listMachine, c.program, c.message, 0, c.alarm, c.stop,
                           c.errorDosing, c.isError, c.tunnel, section, QString::fromLatin1(c.detail));
  EXPECT_EQ(TakeCommands(), c.commands);
  EXPECT_EQ(TakeHooks(), c.plc);
  EXPECT_EQ(TakeRelays(), c.relays);
  // Each SetStandingMessage call is recorded as "slot:text" to match the standing column.
  EXPECT_EQ(CallsSinceSeen("SetStandingMessage",
                           [](const RecordingThreadServices::Call& call) {
                             return std::to_string(call.a) + ":" + call.text.toStdString();
                           }),
            c.standing);
  EXPECT_EQ(TakeLines(), c.lines);
  EXPECT_EQ(ReadVarFilBool(section, QStringLiteral("MachineStop"), false), c.machineStop);
  EXPECT_EQ(ReadVarFil(c.tunnel ? section : QStringLiteral("Program"), QStringLiteral("KjemiAlarmAktive"), QString()),
            QString::fromLatin1(c.kjemiAktive));
  EXPECT_EQ(TunnelDosingErrorCount[2].load() + TunnelDosingErrorCount[1].load(), c.tunnelErrors);
}

// The stop message slots in the cases are 608 to 610 for washers 1 to 3 and 648 to 649 for tunnels
// 1 to 2.
const std::string kWasher1Stop = std::string("608:Machine: 1 ") + "interrupted. Restart by \"Restart Machines\" button";

// Each case is named after its name field, so a failure shows which row of the table broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosingErrorTest,
    ::testing::Values(
        ErrorCase{"WasherStopAlarmAndErrorDosing", false, 1, 1, 1, 5, 5, true, true, true, true, " [(x)]", "",
                  {"1:3:0501", "1:6:160032"}, {}, {"1/23/7"}, {kWasher1Stop},
                  {"E|M1;255;5:Exceeding of maximum dosing errors !: [(x)]"}, true, "", 0},
        ErrorCase{"FailSafeSwitchesTheRelayOff", false, 2, 1, 1, -1, 5, false, true, false, true, " [(x)]", "",
                  {"1:3:0500"}, {}, {},
                  {std::string("609:Machine: 2 ") + "interrupted. Restart by \"Restart Machines\" button"},
                  {"E|M2;255;5:Exceeding of maximum dosing errors !: [(x)]"}, true, "", 0},
        // A washer held on an MV/MVC card: its timed output, held on.
        ErrorCase{"WasherOnAnMvCard", false, 3, 45, 1, -1, 5, false, true, false, true, "", "",
                  {"45:121:03ffff"}, {}, {},
                  {std::string("610:Machine: 3 ") + "interrupted. Restart by \"Restart Machines\" button"}, {}, true,
                  "", 0},
        ErrorCase{"WasherOnAnMvCardFailSafe", false, 3, 45, 1, -1, 5, false, true, false, true, "",
                  "[Extractor3]\r\nFailSafe=True\r\n", {"45:121:030000"}, {}, {},
                  {std::string("610:Machine: 3 ") + "interrupted. Restart by \"Restart Machines\" button"}, {}, true,
                  "", 0},
        // The PLC runs the tunnel while value 8 is set: the stop clears it.
        ErrorCase{"PlcTunnelStopAndAlarm", true, 5, 1, 1, -1, 5, true, true, true, true, " [(y)]", "", {"1:6:160032"},
                  {{"PLC", 2, false, 8}}, {"1/23/7"},
                  {std::string("649:Tunnel: 2 ") + "interrupted. Restart by \"Restart Machines\" button"},
                  {"E|M5;255;5:Exceeding of maximum dosing errors !: [(y)]"}, true, "", 1},
        ErrorCase{"HygieneProgramRaisesTheChemicalAlarm", false, 1, 1, 1, 4, 5, false, false, false, true, "", "",
                  {"2:6:0a0028", "2:6:0b0050"}, {}, {}, {}, {}, false, "2;11;", 0},
        ErrorCase{"TunnelHygieneProgramReadsItsOwnSection", true, 4, 1, 1, 6, 5, false, false, false, true, "", "",
                  {"1:6:0c0064", "1:6:0d00c8"}, {}, {}, {}, {}, false, "1;13;", 0},
        ErrorCase{"NoHygieneProgramNoChemicalAlarm", false, 1, 1, 1, 5, 5, false, false, false, true, "", "", {}, {},
                  {}, {}, {}, false, "", 0},
        ErrorCase{"ProgramBelowZeroNoChemicalAlarm", false, 1, 1, 1, -1, 5, false, false, false, true, "", "", {}, {},
                  {}, {}, {}, false, "", 0},
        ErrorCase{"Mark2AlarmRelay24", false, 1, 1, 2, -1, 5, true, false, false, true, "", "", {}, {}, {"2/24/7"},
                  {}, {}, false, "", 0},
        ErrorCase{"ErrorDosingOnlyWithItsFlag", false, 1, 1, 1, -1, 5, true, false, false, true, "", "", {}, {},
                  {"1/23/7"}, {}, {}, false, "", 0},
        ErrorCase{"ErrorDosingUnitOff", false, 1, 1, 1, -1, 5, true, false, true, true, "",
                  "[Program]\r\nErrorDosingUnit=False\r\n", {}, {}, {"1/23/7"}, {}, {}, false, "", 0},
        ErrorCase{"EventLineWithItsColour", false, 1, 1, 1, -1, 9, false, false, false, false, " [(z)]", "", {}, {},
                  {}, {}, {"V|M1;65280;9:Rinse-2: [(z)]"}, false, "", 0},
        ErrorCase{"TunnelStopRelayAndAlarm", true, 4, 1, 1, -1, 5, true, true, false, true, "", "", {"1:3:0901"}, {},
                  {"1/23/7"}, {std::string("648:Tunnel: 1 ") + "interrupted. Restart by \"Restart Machines\" button"},
                  {}, true, "", 1}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zov::test
