// Stop relays and their release against simulated MCU and MV/MVC cards: what each machine
// set-up gets on the line, in the PLC reply word, in the two log files, in its standing
// message and in its MachineStop flag, for the supervision thread's stops and the main
// window's release.
#include "tests/supervision/trobbel_fixture.h"

namespace zov::test {
namespace {

// Each value picks the entry point Run calls for a step: Stop and Run call StopMachines with true
// and false, Lost and Restored pass arg as the card to StopAfterLostComm and
// ReleaseAfterRestoredComm, and Release passes arg and forced to ReleaseMachineStops.
enum class Act { Stop, Run, Lost, Restored, Release };

// One call and everything it must leave behind; commands, plc and the two log lists are compared
// as whole vectors, so an empty list asserts that the step sent, called or logged nothing.
struct Step {
  Act act;
  int arg = 0;          // the card (Lost, Restored, Release)
  bool forced = false;  // Release
  std::vector<std::string> commands;
  std::vector<HookCall> plc;
  std::vector<std::string> relayErrors;   // "<ww>StopRelayError.Txt" lines without the time
  std::vector<std::string> tunnelStatus;  // "TunnelStopStatus.Txt" lines without the time
  // 0 and 1 are compared with the flag StopMachines writes back; acts other than Stop and Run
  // leave the local flag false, so only 0 could pass for them.
  int switched = -1;                      // StopMachines' result (-1: not checked)
};

// One machine set-up and the steps run against it; ResetShared runs before each row, so rows do
// not depend on one another.
struct Row {
  const char* name;
  const char* varfil;  // [Program] is added
  // These set NumberOfWashers and NumberOfTunnels and also bound the standing-message checks after
  // a release.
  int washers = 0;
  int tunnels = 0;
  std::vector<int> mvHeld;  // washers whose MV/MVC card holds its relay
  std::vector<Step> steps;
  std::map<std::string, bool> machineStopAfter;  // "Extractor1" -> MachineStop
  std::vector<int> slotsStanding;                // after a release: the stop slots still shown
};

class MachineStopsTest : public TrobbelTest {
 protected:
  // Lines without their date and time field.
  std::vector<std::string> Untimed(const std::vector<std::string>& lines, bool timeFirst) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      const QString text = QString::fromStdString(line);
      QStringList fields = text.split(QLatin1Char(';'));
      // Stop-relay error lines carry the time last and tunnel status lines carry it first; for
      // example "1;True;False;<time>" has four fields, at is 3, and the join gives "1;True;False".
      const int at = timeFirst ? 0 : static_cast<int>(fields.size()) - 1;
      // Only the date and a 10:1x minute are pinned, which leaves the rest of the stamp free.
      EXPECT_TRUE(fields[at].startsWith(QLatin1String("31.01.2024 10:1"))) << line;
      fields.removeAt(at);
      out.push_back(fields.join(QLatin1Char(';')).toStdString());
    }
    return out;
  }

  void Run(const Row& row) {
    SCOPED_TRACE(row.name);
    // VarFil.ini is rebuilt for every row from a [Program] header plus the row's sections, and
    // both log files are emptied so the lines taken later come from this row only.
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), QByteArray("[Program]\r\n") + row.varfil);
    tree_.WriteFile(QStringLiteral("Error/05StopRelayError.Txt"), QByteArray());
    tree_.WriteFile(QStringLiteral("Error/TunnelStopStatus.Txt"), QByteArray());
    seenFileLines_.clear();
    NumberOfWashers = row.washers;
    NumberOfTunnels = row.tunnels;
    // Setting relayStatus to 4 under the card's own lock is how a row marks a washer's MV/MVC card
    // as holding its relay, since other threads share the card state.
    for (int washer : row.mvHeld) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[washer]);
      MvcCards[washer].relayStatus = 4;
    }
    // Every slot up to the maximum gets a message, so a release that clears a slot shows up as an
    // empty message; only the row's own washers and tunnels are checked afterwards.
    for (int n = 1; n <= kMaxWashers; ++n) SetStandingMessage(WasherStopSlot(n), QStringLiteral("stopped"));
    for (int n = 1; n <= kMaxTunnels; ++n) SetStandingMessage(TunnelStopSlot(n), QStringLiteral("stopped"));
    // Whatever the constructor sends or calls is drained next, so step 1 is compared only with its
    // own traffic.
    TTrobbel trobbel(kMcuTestPort, QDate(2024, 1, 31));
    TakeCommands();
    TakeHooks();
    for (size_t i = 0; i < row.steps.size(); ++i) {
      const Step& s = row.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      bool switched = false;
      switch (s.act) {
        case Act::Stop: trobbel.StopMachines(true, switched); break;
        case Act::Run: trobbel.StopMachines(false, switched); break;
        case Act::Lost: trobbel.StopAfterLostComm(s.arg); break;
        case Act::Restored: trobbel.ReleaseAfterRestoredComm(s.arg); break;
        case Act::Release: ReleaseMachineStops(s.arg, s.forced); break;
      }
      // Each check drains its source, so every step's expectation is exactly what that one step
      // produced and nothing carries over into the next step.
      EXPECT_EQ(TakeCommands(), s.commands);
      EXPECT_EQ(TakeHooks(), s.plc);
      EXPECT_EQ(Untimed(TakeFileLines(QStringLiteral("05StopRelayError.Txt")), false), s.relayErrors);
      EXPECT_EQ(Untimed(TakeFileLines(QStringLiteral("TunnelStopStatus.Txt")), true), s.tunnelStatus);
      // A negative switched skips this check.
      if (s.switched >= 0) {
        EXPECT_EQ(switched, s.switched == 1);
      }
    }
    // Flags are read back from VarFil.ini once all steps are done, with false when the key is
    // missing; sections not listed are not checked.
    for (const auto& [section, stopped] : row.machineStopAfter)
      EXPECT_EQ(ReadVarFilBool(QString::fromStdString(section), QStringLiteral("MachineStop"), false), stopped) << section;
    // The thread's stops leave the machines' messages to the threads that raised them;
    // the release clears them.
    if (std::none_of(row.steps.begin(), row.steps.end(), [](const Step& s) { return s.act == Act::Release; })) return;
    // Slots listed in slotsStanding must still hold text and every other washer and tunnel slot of
    // the row must be empty; in the interface-5 release, washers 2 and 4 and tunnel 3 keep
    // "stopped" while washers 1 and 3 and tunnels 1 and 2 are cleared.
    std::set<int> standing(row.slotsStanding.begin(), row.slotsStanding.end());
    for (int n = 1; n <= row.washers; ++n)
      EXPECT_EQ(GetStandingMessage(WasherStopSlot(n)).isEmpty(), !standing.count(WasherStopSlot(n))) << "washer " << n;
    for (int n = 1; n <= row.tunnels; ++n)
      EXPECT_EQ(GetStandingMessage(TunnelStopSlot(n)).isEmpty(), !standing.count(TunnelStopSlot(n))) << "tunnel " << n;
  }
};

TEST_F(MachineStopsTest, StopAndRelease) {
  NumberOfMCU1 = 8;
  NumberOfMCU2 = 16;
  // MCU card commands read card:3: followed by the relay in two hex digits and 01 or 00, so
  // StopRelay=5 on interface 3 stopping gives "3:3:0501"; MV/MVC cards read card:121:relay
  // followed by ffff or 0000. A FailSafe set-up inverts the value, so its Stop sends "3:3:0500"
  // and "42:121:030000". In the release rows, a relay is released only when MachineStop was True
  // and the card matches, or everything when forced.
  const Row rows[] = {
      {"washer on an MCU card",
       "[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=3\r\n",
       1, 0, {},
       {{.act = Act::Stop, .commands = {"3:3:0501"}, .switched = 1}, {.act = Act::Run, .commands = {"3:3:0500"}, .switched = 1}}},
      {"fail-safe washer: the relay is on while it may run",
       "[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=3\r\nFailSafe=True\r\n",
       1, 0, {},
       {{.act = Act::Stop, .commands = {"3:3:0500"}}, {.act = Act::Run, .commands = {"3:3:0501"}}}},
      {"washer on an MV/MVC card, normal and fail-safe",
       "[Extractor1]\r\nStopRelay=2\r\nMCUInterFaceNr=41\r\n"
       "[Extractor2]\r\nStopRelay=3\r\nMCUInterFaceNr=42\r\nFailSafe=True\r\n",
       2, 0, {},
       {{.act = Act::Stop, .commands = {"41:121:02ffff", "42:121:030000"}},
        {.act = Act::Run, .commands = {"41:121:020000", "42:121:03ffff"}}}},
      {"relays no command can reach fail without traffic and are logged",
       "[Extractor1]\r\nStopRelay=2\r\nMCUInterFaceNr=85\r\n[Extractor2]\r\nStopRelay=2\r\nMCUInterFaceNr=35\r\n"
       "[Extractor3]\r\nStopRelay=300\r\nMCUInterFaceNr=41\r\n[Extractor4]\r\nStopRelay=abc\r\nMCUInterFaceNr=1\r\n",
       4, 0, {},
       {{.act = Act::Stop, .relayErrors = {"1;True;False", "2;True;False", "3;True;False"}, .switched = 1},
        {.act = Act::Run, .relayErrors = {"1;False;False", "2;False;False", "3;False;False"}}}},
      {"no stop relay: nothing switched",
       "[Extractor1]\r\nMCUInterFaceNr=1\r\n",
       1, 0, {},
       {{.act = Act::Stop, .switched = 0}}},
      {"tunnels: every command logged with its result",
       "[Tunnel1]\r\nStopRelay=7\r\nMCUInterFace=2\r\n[Tunnel2]\r\nStopRelay=7\r\nMCUInterFace=9\r\nFailSafe=True\r\n",
       0, 2, {},
       {{.act = Act::Stop,
         .commands = {"2:3:0701"},
         .tunnelStatus = {"1;2;7;Output OK;Tunnel put on hold", "2;9;7;feil med utgang;Tunnel put on hold"},
         .switched = 1},
        {.act = Act::Run,
         .commands = {"2:3:0700"},
         .tunnelStatus = {"1;2;7;Output OK;Tunnel start", "2;9;7;feil med utgang;Tunnel start"}}}},
      {"a PLC tunnel is held through its reply word, even without a stop relay",
       "[Tunnel1]\r\nRailSystem=4\r\n[Tunnel2]\r\nRailSystem=4\r\nStopRelay=3\r\nMCUInterFace=2\r\n",
       0, 2, {},
       {{.act = Act::Stop, .plc = {{"PLC", 1, false, 8}, {"PLC", 2, false, 8}}, .switched = 0},
        {.act = Act::Run, .plc = {{"PLC", 1, true, 8}, {"PLC", 2, true, 8}}, .switched = 0}}},
      {"a washer listing 3 and 17 runs again only when both are back",
       "[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=1\r\n[LostComm]\r\nExtractor1=3,17\r\n",
       1, 0, {},
       {{.act = Act::Lost, .arg = 3, .commands = {"1:3:0501"}},
        {.act = Act::Lost, .arg = 17, .commands = {"1:3:0501"}},
        {.act = Act::Restored, .arg = 3},
        {.act = Act::Restored, .arg = 17, .commands = {"1:3:0500"}}}},
      {"a list holds a card only by the comma test",
       "[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=1\r\nFailSafe=True\r\n[LostComm]\r\nExtractor1=3, 17\r\n",
       1, 0, {},
       {{.act = Act::Lost, .arg = 17}, {.act = Act::Lost, .arg = 3, .commands = {"1:3:0500"}}, {.act = Act::Lost, .arg = 1}, {.act = Act::Restored, .arg = 3, .commands = {"1:3:0501"}}}},
      {"lost-communication tunnels: relay and PLC word",
       "[Tunnel1]\r\nStopRelay=4\r\nMCUInterFace=2\r\n[Tunnel2]\r\nRailSystem=4\r\n[Tunnel3]\r\nStopRelay=4\r\nMCUInterFace=2\r\n"
       "[LostComm]\r\nTunnel1=2\r\nTunnel2=8,2\r\n",
       0, 3, {},
       {{.act = Act::Lost, .arg = 2, .commands = {"2:3:0401"}, .plc = {{"PLC", 2, false, 8}}},
        {.act = Act::Restored, .arg = 2, .commands = {"2:3:0400"}, .plc = {{"PLC", 2, true, 8}}}}},
      {"release on interface 5 only",
       "[Tunnel1]\r\nStopRelay=3\r\nMCUInterFace=5\r\nMachineStop=True\r\n"
       "[Tunnel2]\r\nStopRelay=4\r\nMCUInterFace=1\r\nMachineStop=True\r\n"
       "[Tunnel3]\r\nStopRelay=4\r\nMCUInterFace=5\r\n"
       "[Extractor1]\r\nStopRelay=2\r\nMCUInterFaceNr=5\r\nMachineStop=True\r\n"
       "[Extractor2]\r\nStopRelay=2\r\nMCUInterFaceNr=1\r\nMachineStop=True\r\n"
       "[Extractor3]\r\nStopRelay=2\r\nMCUInterFaceNr=41\r\nMachineStop=True\r\n"
       "[Extractor4]\r\nStopRelay=2\r\nMCUInterFaceNr=5\r\n",
       4, 3, {3},
       {{.act = Act::Release, .arg = 5, .forced = false, .commands = {"5:3:0300", "5:3:0200", "41:121:020000"}}},
       {{"Tunnel1", false}, {"Tunnel2", false}, {"Tunnel3", false},
        {"Extractor1", true}, {"Extractor2", true}, {"Extractor3", false}, {"Extractor4", false}},
       {WasherStopSlot(2), WasherStopSlot(4), TunnelStopSlot(3)}},
      {"forced release of everything: card 32 included, MCU3 cards and redosings keep their relays",
       "[Extractor1]\r\nStopRelay=5\r\nMCUInterFaceNr=32\r\n"
       "[Extractor2]\r\nStopRelay=5\r\nMCUInterFaceNr=35\r\n"
       "[Extractor3]\r\nStopRelay=5\r\nMCUInterFaceNr=1\r\nRedoseringIBruk=True\r\nRedosing4=1;2\r\n"
       "[Extractor4]\r\nStopRelay=5\r\nMCUInterFaceNr=1\r\nRedoseringIBruk=True\r\n"
       "[Extractor5]\r\nStopRelay=2\r\nMCUInterFaceNr=41\r\nMachineStop=True\r\n"
       "[Extractor6]\r\nStopRelay=2\r\nMCUInterFaceNr=42\r\nFailSafe=True\r\nMachineStop=True\r\n"
       "[Tunnel1]\r\nStopRelay=3\r\nMCUInterFace=2\r\nRedosingActive=True\r\nRedosing=True\r\nMachineStop=True\r\n"
       "[Tunnel2]\r\nRailSystem=4\r\nMCUInterFace=7\r\n",
       6, 2, {},
       {{.act = Act::Release, .arg = 0, .forced = true, .commands = {"32:3:0500", "1:3:0500", "42:121:02ffff"}, .plc = {{"PLC", 2, true, 8}}}},
       // The MV/MVC washer whose card does not hold the relay gets no command and stays
       // marked.
       {{"Tunnel1", true}, {"Extractor5", true}, {"Extractor6", false}},
       {}},
  };
  // Shared globals from the previous row are reset before each Run.
  for (const Row& row : rows) {
    ResetShared();
    Run(row);
  }
}

}  // namespace
}  // namespace zov::test
