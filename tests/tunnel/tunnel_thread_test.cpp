// The tunnel's supervision thread: what it sets up when it is made, the loading data of
// the next bag by rail system, the drop count, its pass and what it saves at its end.
#include <QTest>

#include "core/ini_access.h"
#include "mcu/plc_reply_bits.h"
#include "tests/tunnel/stopping_clock.h"
#include "tests/tunnel/tunnel_thread_fixture.h"
#include "tunnel/tunnel_view_model.h"

namespace {

using zov::test::SteppedTunnel;
using zov::test::TunnelThreadTest;

// One row per creation case: the [Tunnel1] keys, the switchings card 1 must log, and whether bit 8
// of the PLC reply word must be set.
struct CreateRow {
  const char* name;
  QByteArray tunnel;   // [Tunnel1] keys
  QStringList outputs;  // card 1's switchings
  bool replyBit8;
};

// The stop relay is switched on at creation only when it is fail-safe, above 0 and no re-dose
// waits. A PLC tunnel (rail system 4) sets reply bit 8 instead.
TEST_F(TunnelThreadTest, CreateSwitchesTheStopRelayOrThePlcReplyBit) {
  const CreateRow rows[] = {
      {"fail-safe relay", "FailSafe=True\r\nStopRelay=5\r\n", {QStringLiteral("5:on")}, false},
      {"relay not fail-safe", "FailSafe=False\r\nStopRelay=5\r\n", {}, false},
      {"no stop relay", "FailSafe=True\r\nStopRelay=0\r\n", {}, false},
      {"a re-dose waits", "FailSafe=True\r\nStopRelay=5\r\nRedosingActive=True\r\nRedosing=True\r\n", {}, false},
      {"re-dosing on, none waiting", "FailSafe=True\r\nStopRelay=5\r\nRedosingActive=True\r\n", {QStringLiteral("5:on")}, false},
      {"PLC tunnel", "FailSafe=True\r\nStopRelay=5\r\nRailSystem=4\r\n", {}, true},
  };
  for (const CreateRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the card's output log and outputs, so each row sees only its own switchings.
    SetCard(1, [](zov::test::SimMcu12State& s) { s.outputLog.clear(); s.outputs = 0; });
    ClearPlsSlots();
    VarFil("[Tunnel1]\r\n" + row.tunnel);
    // The seeded 7 and 9 show that creation resets the dosing error count to 0 and the drop number
    // to 1.
    TunnelDosingErrorCount[1] = 7;
    TunnelDropNumber[1] = 9;
    SteppedTunnel& t = Make();
    // Make only constructs the thread; its setup runs without the thread starting.
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(OutputLog(), row.outputs);
    EXPECT_EQ((PlsTunnelReplyWord(1) & 8) != 0, row.replyBit8);
    EXPECT_EQ(TunnelDosingErrorCount[1], 0);
    EXPECT_EQ(TunnelpHErrorCount[1], 1);
    EXPECT_EQ(TunnelDropNumber[1], 1);
    // Destroys the thread before the next row makes another one for tunnel 1.
    threads.clear();
  }
}

TEST_F(TunnelThreadTest, CreateLoadsTheKeysIntoTheSharedValues) {
  // A 60-character name is cut to 50 when loaded.
  VarFil("[Tunnel1]\r\nName=" + QByteArray(60, 'N') +
         "\r\nCodeZero=False\r\nNumberOfCycles=12\r\nNumberOfKilo=1234.5\r\nWaterCh=3\r\nSteamCh=4\r\n"
         "TempModule2=3\r\nTempLogType2=1\r\nLastCycleModuleTemp2=68\r\nTempLogType3=2\r\nXRefTab2=3\r\n"
         "XRefTab8=1\r\nBlocking=True\r\nStopDosingInput=7\r\n"
         "[MCU1]\r\nEnergyFactor3=0,5\r\n");
  // Position 1 shows kilo 38.5, program 14 and customer 220, which the thread takes as its next
  // bag.
  view->Model().ShowBagData(kFrameLoading, 1, 1, 38.5, 14, 220);
  SteppedTunnel& t = Make();
  EXPECT_EQ(t.Tag, QStringLiteral("Tunnel1"));
  EXPECT_EQ(t.Port, zov::test::kMcuTestPort);
  EXPECT_EQ(t.MCUInterface, 1);
  EXPECT_EQ(TunnelRailSystem[1], 1);
  EXPECT_EQ(TunnelName(1), QString(50, QLatin1Char('N')));
  EXPECT_FALSE(TunnelCodeZero[1]);
  EXPECT_EQ(TunnelCycleCount[1], 12);
  EXPECT_DOUBLE_EQ(TunnelKilos[1], 1234.5);
  // WaterCh=3 picks EnergyFactor3, written with a decimal comma as 0,5. SteamCh=4 has no factor
  // key and gives 1.0.
  EXPECT_DOUBLE_EQ(TunnelWaterFactor[1], 0.5);
  EXPECT_DOUBLE_EQ(TunnelSteamFactor[1], 1.0);
  EXPECT_EQ(TunnelStopDosingInput[1], 7);
  // Row 1 has no XRefTab1 key and reads 5.
  EXPECT_EQ(TunnelXRefTab[1][1], 5);
  EXPECT_EQ(TunnelXRefTab[1][2], 3);
  EXPECT_EQ(TunnelXRefTab[1][8], 1);
  EXPECT_TRUE(TunnelBlocking[1]);
  // The next bag is the one the loading place shows.
  EXPECT_EQ(t.nextProgram, 14);
  EXPECT_EQ(t.nextCustomer, 220);
  EXPECT_DOUBLE_EQ(t.nextKilo, 38.5);
  // The last-cycle temperatures of the logged modules are shown at once; the default 75
  // for a module whose key is missing.
  EXPECT_EQ(view->Model().Module(1, 2)->temperatureText, QStringLiteral("68"));
  EXPECT_EQ(view->Model().Module(1, 3)->temperatureText, QStringLiteral("75"));
  EXPECT_EQ(view->Model().Module(1, 1)->temperatureText, QString());
  EXPECT_TRUE(view->Model().Panels(1)->cycles.endsWith(QStringLiteral(": 12")));
  TunnelBlocking[1] = false;
}

TEST_F(TunnelThreadTest, AReloadSetsTheRelayToItsRestingStateEvenWhileARedoseWaits) {
  VarFil("[Tunnel1]\r\nFailSafe=False\r\nStopRelay=5\r\nRedosingActive=True\r\nRedosing=True\r\n"
         "[Tunnel2]\r\nFailSafe=False\r\nStopRelay=6\r\n");
  // Neither section is fail-safe, so creating both threads switches no relay.
  SteppedTunnel& one = Make(1);
  SteppedTunnel& two = Make(2);
  EXPECT_TRUE(OutputLog().isEmpty());
  VarFil("[Tunnel1]\r\nFailSafe=True\r\nStopRelay=5\r\nRedosingActive=True\r\nRedosing=True\r\nTempLogType1=1\r\n"
         "MinTempValue1=70\r\n[Tunnel2]\r\nFailSafe=True\r\nStopRelay=6\r\n");
  // A change of tunnel 2 is taken by tunnel 2's thread only.
  TunnelSettingsChanged = 2;
  // Tunnel 1's pass leaves a flag naming tunnel 2 untouched and keeps its old minimum temperature
  // of 0.
  ASSERT_TRUE(one.RunPass());
  EXPECT_EQ(TunnelSettingsChanged, 2);
  EXPECT_EQ(one.modules[1].MinTempValue, 0);
  // Tunnel 2's pass reloads and clears the flag. Its relay is now fail-safe, so relay 6 is
  // switched on.
  ASSERT_TRUE(two.RunPass());
  EXPECT_EQ(TunnelSettingsChanged, 0);
  EXPECT_EQ(OutputLog(), QStringList{QStringLiteral("6:on")});
  // Tunnel 1's reload switches its relay on although its re-dose waits.
  one.ReloadSettings();
  // A direct ReloadSettings switches relay 5 on although Redosing=True, which holds the relay off
  // at creation.
  EXPECT_EQ(OutputLog(), (QStringList{QStringLiteral("6:on"), QStringLiteral("5:on")}));
  EXPECT_EQ(one.modules[1].MinTempValue, 70);
  EXPECT_TRUE(one.FailSafe);
}

// ------------------------------------------------------------------- rail system 1

struct BagCodeRow {
  // Printed by SCOPED_TRACE for the failing row.
  const char* name;
  // Keys placed before the shared base keys.
  QByteArray keys;
  // The card's input word; input n is bit n-1.
  std::uint32_t inputs;
  int analog2;         // the kilo channel 2
  // Expected as program/kilo/customer.
  const char* shown;   // loading position 1 afterwards
};

TEST_F(TunnelThreadTest, ABagCodeOnTheInputsReachesTheLoadingPlace) {
  // Program 9's line in CBWSetup.ini carries the kilo 55, used when the kilo comes from the
  // program.
  Data("CBWSetup.ini", "[Tunnel1]\r\n9=3:Whites;55;\r\n");
  // Bag code in inputs 1..8, customer in 9..12, scale bits in 13..20.
  const QByteArray base = "DataBagStartInput=1\r\nNumberOfBagBit=8\r\nCustomerStartInput=9\r\n"
                          "NumberOfCustomerBit=4\r\nScaleStartInput=13\r\nNumberOfScaleBit=8\r\nKiloCh=2\r\n";
  // First row: 0x309 gives bag code 9 and customer 3, and ScaleType 1 reads the kilo, 442, from
  // analog channel 2. The scale rows use 0x37009, whose bits 13..20 hold 0x37: 55 plain, 37 in
  // BCD, 5,5 or 3,7 in tenths. Its customer bits are 0, and the shown customer 6 remains.
  const BagCodeRow rows[] = {
      {"plain code, kilo from the scale", "ScaleType=1\r\n", 0x00000309, 442, "009/442/0003"},
      {"BCD code and customer", "ScaleType=1\r\nBagValue=2\r\nCustomerBagValue=2\r\n", 0x00000912, 40, "012/40/0009"},
      {"scale bits plain", "ScaleType=2\r\nScaleValue=1\r\n", 0x00037009, 0, "009/55/0006"},
      {"scale bits BCD", "ScaleType=2\r\nScaleValue=2\r\n", 0x00037009, 0, "009/37/0006"},
      {"scale bits BCD in tenths", "ScaleType=2\r\nScaleValue=4\r\n", 0x00037009, 0, "009/03,7/0006"},
      {"scale bits in tenths", "ScaleType=2\r\nScaleValue=3\r\n", 0x00037009, 0, "009/05,5/0006"},
      {"kilo unchanged", "ScaleType=3\r\n", 0x00000109, 0, "009/21/0001"},
      {"kilo of the program", "ScaleType=0\r\n", 0x00000109, 0, "009/55/0001"},
      {"no customer bits", "ScaleType=0\r\nNumberOfCustomerBit=0\r\n", 0x00000109, 0, "009/55/0006"},
      {"code zero keeps the program", "ScaleType=0\r\nCodeZero=True\r\n", 0x00000100, 0, "004/21/0001"},
      {"code zero off writes it", "ScaleType=2\r\nScaleValue=1\r\nCodeZero=False\r\n", 0x00010100, 0,
       "000/16/0001"},
  };
  for (const BagCodeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the cached analog values, so the kilo channel is read again for this row.
    ClearAnalogCache();
    VarFil("[Tunnel1]\r\n" + row.keys + base);
    // Every row starts from kilo 21, program 4 and customer 6 at position 1.
    view->Model().ShowBagData(kFrameLoading, 1, 1, 21, 4, 6);
    // The analog value is set first. SetInputs then steps the clock and clears the input cache, so
    // the next read goes to the card.
    SetAnalog(1, 2, row.analog2);
    SetInputs(1, row.inputs);
    SteppedTunnel& t = Make();
    t.ReadLoadingData();
    EXPECT_EQ(Loading(1), QLatin1String(row.shown));
    // Ends the row's thread before the next one is made.
    threads.clear();
  }
}

TEST_F(TunnelThreadTest, WithoutADataSignalTheCodeIsReadEverySecondAndAZeroWordWritesNothing) {
  VarFil("[Tunnel1]\r\nNumberOfBagBit=8\r\nNumberOfCustomerBit=0\r\nScaleType=0\r\n");
  view->Model().ShowBagData(kFrameLoading, 1, 1, 21, 4, 6);
  SteppedTunnel& t = Make();
  SetInputs(1, 0);
  t.ReadLoadingData();
  // With no DataSignalInput, each call reads the inputs again. A zero bag word writes nothing, so
  // program 4 remains.
  EXPECT_EQ(Loading(1), QStringLiteral("004/21/0006"));
  SetInputs(1, 7);
  t.ReadLoadingData();
  // The next read takes 7, then 8, without waiting for any signal.
  EXPECT_EQ(Loading(1), QStringLiteral("007/21/0006"));
  SetInputs(1, 8);
  t.ReadLoadingData();
  EXPECT_EQ(Loading(1), QStringLiteral("008/21/0006"));
}

TEST_F(TunnelThreadTest, TheDataSignalLatchesTheCodeAndAnEmptyCodeRaisesError37OncePerPulse) {
  VarFil("[Tunnel1]\r\nDataSignalInput=16\r\nNumberOfBagBit=8\r\nNumberOfCustomerBit=0\r\nScaleType=0\r\n"
         "AlarmMCU=2\r\nCodeZero=False\r\n",
         "AlarmOffTimer=15\r\n");
  view->Model().ShowBagData(kFrameLoading, 1, 1, 0, 0, 0);
  SteppedTunnel& t = Make();
  // A DataSignalInput registers an input watch, so the latch index is above 0.
  EXPECT_GT(t.latchIndex, 0);
  // A code without the data signal is not taken.
  SetInputs(1, 0x0005);
  t.ReadLoadingData();
  // Code 5 without input 16 is not taken.
  EXPECT_EQ(Loading(1), QStringLiteral("000/00/0000"));
  SetInputs(1, 0x8005);
  t.ReadLoadingData();
  // Input 16 is bit 0x8000. With it on, code 5 reaches position 1.
  EXPECT_EQ(Loading(1), QStringLiteral("005/00/0000"));
  // An empty code while the signal stays on: one error line and one alarm.
  SetInputs(1, 0x8000);
  t.ReadLoadingData();
  // Two reads with the signal held on and an empty code give one error 37 line and one alarm. The
  // detail shows input 16 and its mask, 32768.
  t.ReadLoadingData();
  EXPECT_EQ(WithoutTime(Lines(true)),
            QStringList{QStringLiteral("M3;255;37:CAUTION !!! SERIOUS ERROR no binery code present, empty module: "
                                       "[(16) (32768)].")});
  // The alarm relay set comes from AlarmMCU 2 and AlarmOffTimer 15.
  EXPECT_EQ(AlarmRelays(), QStringList{QStringLiteral("2/22/15")});
  // The signal drops and comes again still empty: again once.
  SetInputs(1, 0);
  t.ReadLoadingData();
  SetInputs(1, 0x8000);
  t.ReadLoadingData();
  // Dropping the signal and raising it again with an empty code counts as a new pulse: a second
  // line and a second alarm.
  EXPECT_EQ(Lines(true).size(), 2);
  EXPECT_EQ(AlarmRelays().size(), 2);
}

TEST_F(TunnelThreadTest, ReadD1PutsTheProgramIntoTheLastLoadingPlace) {
  VarFil("[Tunnel1]\r\nReadD1=True\r\nNumberOfDrop=3\r\nNumberOfBagBit=8\r\nCustomerStartInput=9\r\n"
         "NumberOfCustomerBit=4\r\nScaleType=2\r\nScaleStartInput=13\r\nNumberOfScaleBit=8\r\nScaleValue=1\r\n"
         "SleepDelay=500\r\n");
  // Position 1 holds kilo 8 and position 3 is empty before the read.
  view->Model().ShowBagData(kFrameLoading, 1, 1, 8, 0, 0);
  view->Model().ShowBagData(kFrameLoading, 1, 3, 0, 0, 0);
  SteppedTunnel& t = Make();
  // 0x28307 gives bag code 7, customer 3 and scale bits 0x28, which is 40 plain.
  SetInputs(1, 0x00028307);
  const std::int64_t before = clock_.TickMs();
  t.ReadLoadingData();
  // Several loading places: the code waits for the delay before it is taken.
  EXPECT_GE(clock_.TickMs() - before, 500);
  EXPECT_EQ(Loading(1), QStringLiteral("000/40/0003"));
  // The kilo and customer go to position 1 with program 0. Program 7 goes to the last position, 3.
  EXPECT_EQ(Loading(3), QStringLiteral("007/00/0000"));
}

// ------------------------------------------------------------------- rail systems 2 and 4

TEST_F(TunnelThreadTest, Protocol2IsReadWhileTheLoadingInputIsOnAndShownAsEvent47) {
  VarFil("[Tunnel1]\r\nRailSystem=2\r\nMaxBrundoTemp=0\r\n");
  // Load input 3 is bit 0x4 of the input word.
  TunnelLoadInput[1] = 3;
  // Program 12, customer 345, kilo 425, complete.
  SetCard(1, [](zov::test::SimMcu12State& s) { s.protocolBcd = QByteArray("\x01\x20\x00\x34\x54\x25\x01", 7); });
  view->Model().ShowBagData(kFrameLoading, 1, 1, 0, 0, 0);
  SteppedTunnel& t = Make();
  TunnelShowProtocol32Errors[1] = true;
  // With the decimal-point flag, kilo 425 is shown as 42,5, and as 42.5 in the event line.
  TunnelProtDesimalPoint[1] = true;
  SetInputs(1, 0);
  t.ReadLoadingData();
  // While the load input is off, the protocol is not read.
  EXPECT_EQ(Loading(1), QStringLiteral("000/00/0000"));
  SetInputs(1, 0x4);
  t.ReadLoadingData();
  EXPECT_EQ(Loading(1), QStringLiteral("012/42,5/0345"));
  // No text from the card: the detail has no number and text part.
  EXPECT_EQ(WithoutTime(Lines(false)),
            QStringList{QStringLiteral("M3;16711680;47:System 6 bit protocol data: [(12) (42.5) (345)]")});
  // A card that does not answer leaves the next bag.
  view->Model().ShowBagData(kFrameLoading, 1, 1, 30, 2, 1);
  McuFirmwareDate[1] = 20040101;
  t.ReadLoadingData();
  // After the firmware value changes, the read leaves position 1 at the bag shown just before.
  EXPECT_EQ(Loading(1), QStringLiteral("002/30/0001"));
}

// Builds a zeroed record of kPlsRecordSize bytes with 16-bit little-endian words: program at byte
// 0, message at 4, kilo at 6 and customer at 94. Values above 0xFFFF lose their high bits.
QByteArray PlcRecord(int program, int message, int kilo, int customer) {
  QByteArray r(kPlsRecordSize, '\0');
  auto word = [&r](int at, int v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  word(0, program);
  word(4, message);
  word(6, kilo);
  word(94, customer);
  return r;
}

TEST_F(TunnelThreadTest, APlcTunnelTakesTheRecordAndShowsAChangedMessageWordOnce) {
  VarFil("[Tunnel1]\r\nRailSystem=4\r\n");
  Data("TunnelErrorMsg.ini", "[Text]\r\n7=Conveyor stopped\r\n");
  view->Model().ShowBagData(kFrameLoading, 1, 1, 0, 0, 0);
  SteppedTunnel& t = Make();
  // Nothing from the PLC yet: the loading place stays.
  t.ReadLoadingData();
  // With no record stored from the PLC, the loading place keeps its empty bag.
  EXPECT_EQ(Loading(1), QStringLiteral("000/00/0000"));
  PlsStoreTunnelRecord(1, PlcRecord(23, 7, 48, 1001));
  t.ReadLoadingData();
  EXPECT_EQ(Loading(1), QStringLiteral("023/48/1001"));
  EXPECT_EQ(view->Model().Panels(1)->tunnelMsg, QStringLiteral("7"));
  // Message word 7 shows as its number in the panel, and as its TunnelErrorMsg.ini text in the
  // tunnel frame caption.
  EXPECT_EQ(view->Model().Frame(kFrameTunnel, 1)->caption, QStringLiteral("Conveyor stopped"));
  // Overwriting the panel reveals whether an unchanged word is written again.
  view->Model().Panels(1)->tunnelMsg = QStringLiteral("x");
  t.ReadLoadingData();
  EXPECT_EQ(view->Model().Panels(1)->tunnelMsg, QStringLiteral("x")) << "an unchanged word is not shown again";
  PlsStoreTunnelRecord(1, PlcRecord(23, 9, 48, 1001));
  t.ReadLoadingData();
  // A new message word is shown again.
  EXPECT_EQ(view->Model().Panels(1)->tunnelMsg, QStringLiteral("9"));
}

TEST_F(TunnelThreadTest, TheLoadingInputsRisingEdgeWritesTheMaximumTemperatureOfTheBag) {
  VarFil("[Tunnel1]\r\nRailSystem=3\r\nMaxBrundoTemp=35\r\n");
  // Field 11 of program 9's row is 85.
  Data("CBWSetup.ini", "[Tunnel1]\r\n9=3:Whites;55;600;70;;;;;;;85;\r\n");
  TunnelLoadInput[1] = 3;
  // The writes go to address 35, the MaxBrundoTemp value. An empty reply to command 55 lets them
  // complete.
  Sim().Reply(55, QByteArray());  // the energy card takes the write
  view->Model().ShowBagData(kFrameLoading, 1, 1, 40, 9, 1);
  SteppedTunnel& t = Make();
  // Collects the data of each command-55 request to address 35 seen so far.
  const auto writes = [this] {
    std::vector<QByteArray> out;
    for (const zov::test::SimRequest& r : Sim().Requests())
      if (r.command == 55 && r.address == 35) out.push_back(r.data);
    return out;
  };
  SetInputs(1, 0);
  t.ReadLoadingData();
  EXPECT_TRUE(writes().empty());
  SetInputs(1, 0x4);
  t.ReadLoadingData();
  SetInputs(1, 0x4);
  t.ReadLoadingData();
  // Kind 12, three zero words and ten times field 11 of the bag's program row.
  ASSERT_EQ(writes().size(), 1u);
  // 85 times ten is 850, or 0x0352, sent high byte first after kind 12 and three zero words.
  EXPECT_EQ(writes()[0].left(9), zov::test::Bytes({12, 0, 0, 0, 0, 0, 0, 0x03, 0x52}));
  SetInputs(1, 0);
  t.ReadLoadingData();
  SetInputs(1, 0x4);
  t.ReadLoadingData();
  // An off read followed by a new on read is a new edge and a second write.
  EXPECT_EQ(writes().size(), 2u);
}

// ------------------------------------------------------------------- drops, pass, end

TEST_F(TunnelThreadTest, ThreeDropPulsesCountTheDropNumberTo4) {
  VarFil("[Tunnel1]\r\nDropDependOnCycle=True\r\n");
  // Drop input 6 is bit 0x20.
  TunnelDropInput[1] = 6;
  SteppedTunnel& t = Make();
  ASSERT_GT(t.latchIndex, 0);
  // Each pulse is read twice on and twice off, and only the change to on counts. Starting from 1,
  // three pulses give 4.
  for (int pulse = 0; pulse < 3; ++pulse) {
    SetInputs(1, 0x20);
    t.CountDrop();
    t.CountDrop();  // still on: the same drop
    SetInputs(1, 0);
    t.CountDrop();
    t.CountDrop();
  }
  EXPECT_EQ(TunnelDropNumber[1], 4);
  // A pulse shorter than a second, kept by the card's own latch, counts once.
  SetCard(1, [](zov::test::SimMcu12State& c) {
    // The card reports input 6 as latched on while the live word shows it off, as after a pulse
    // shorter than a second.
    c.longInputReply = true;
    c.seenOnMask = 0x20;
  });
  SetInputs(1, 0);
  t.CountDrop();
  t.CountDrop();
  SetCard(1, [](zov::test::SimMcu12State& c) { c.seenOnMask = 0; });
  SetInputs(1, 0);
  t.CountDrop();
  t.CountDrop();
  // The latched pulse counts once, even over the two reads after the latch clears.
  EXPECT_EQ(TunnelDropNumber[1], 5);
}

TEST_F(TunnelThreadTest, RestartedTunnelsDoNotUseUpTheInputWatches) {
  VarFil("[Tunnel1]\r\nDropDependOnCycle=True\r\n[Tunnel2]\r\nDataSignalInput=16\r\nMCUInterface=2\r\n");
  // Sixty threads made and destroyed hand their input watches back, so the next two get indexes 1
  // and 2, and only two stay registered.
  for (int cycle = 0; cycle < 60; ++cycle) SteppedTunnel(1);
  SteppedTunnel one(1), two(2);
  EXPECT_EQ(one.latchIndex, 1);
  EXPECT_EQ(two.latchIndex, 2);
  // Tunnel 2's watch is on its own MCUInterface, card 2.
  EXPECT_EQ(CopyInputWatch(two.latchIndex).Address, 2);
  EXPECT_EQ(InputWatchesRegistered(), 2);
}

TEST_F(TunnelThreadTest, APassTakesTheResendRequestAndASilentCardHoldsIt) {
  VarFil("[Tunnel1]\r\nNumberOfCycles=3\r\nScaleType=0\r\nNumberOfBagBit=8\r\n");
  SteppedTunnel& t = Make();
  // The file changes after creation, and the count 8 is read from the rewritten file.
  VarFil("[Tunnel1]\r\nNumberOfCycles=8\r\nScaleType=0\r\nNumberOfBagBit=8\r\n");
  TunnelResendState[1] = true;
  // 0x11 is bag code 17 in the eight bag bits.
  SetInputs(1, 0x11);
  const std::int64_t start = clock_.TickMs();
  ASSERT_TRUE(t.RunPass());
  // The pass spends at least 10 seconds of the manual clock.
  EXPECT_GE(clock_.TickMs() - start, 10000);
  EXPECT_FALSE(TunnelResendState[1]);
  EXPECT_EQ(TunnelCycleCount[1], 8) << "the view took the counters again";
  EXPECT_EQ(Loading(1).left(3), QStringLiteral("017"));
  // The card did not answer its last exchange: a second's wait and nothing sent.
  McuAnswered[1] = false;
  Sim().ClearRequests();
  const std::int64_t held = clock_.TickMs();
  ASSERT_TRUE(t.RunPass());
  // When the card did not answer its last exchange, a pass waits exactly 1000 ms and sends no
  // request.
  EXPECT_EQ(clock_.TickMs() - held, 1000);
  EXPECT_TRUE(Sim().Requests().empty());
}

TEST_F(TunnelThreadTest, SaveStateWritesTheCountersAndRail3sLastBag) {
  VarFil("[Tunnel1]\r\nRailSystem=3\r\nFailSafe=True\r\nStopRelay=5\r\nActiveCh=2\r\nRunningSec=100\r\n"
         "TempLogType2=1\r\nLastCycleModuleTemp2=81\r\n");
  SteppedTunnel& t = Make();
  TunnelCycleCount[1] = 41;
  TunnelKilos[1] = 1520.5;
  TunnelEmptyCycleCount[1] = 2;
  TunnelWaterUsage[1] = 3.25;
  TunnelCycleStop[1] = 12.5;
  SetCard(1, [](zov::test::SimMcu12State& s) {
    // The card's 3600 in counter 6 is added to the stored RunningSec 100, giving 3700.
    s.counters[6] = 3600;
    s.protocolWord = 0;
  });
  t.SaveState();
  const QString s = QStringLiteral("Tunnel1");
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("NumberOfCycles"), QString()), QStringLiteral("41"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("NumberOfKilo"), QString()), QStringLiteral("1520.5"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("EmptyCycles"), QString()), QStringLiteral("2"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("WaterUsage"), QString()), QStringLiteral("3.25"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("RunningSec"), QString()), QStringLiteral("3700"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("CycleStop"), QString()), QStringLiteral("12.5"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("LastCycleModuleTemp2"), QString()), QStringLiteral("81"));
  // The fail-safe relay is switched on at creation and off by SaveState.
  EXPECT_EQ(OutputLog(), (QStringList{QStringLiteral("5:on"), QStringLiteral("5:off")}));
  const QString line = ErrorFile(QStringLiteral("1_Protocol.Txt"));
  EXPECT_TRUE(line.startsWith(QStringLiteral("31.01.2024 "))) << line.toStdString();
  // Rail system 3 writes the last bag to 1_Protocol.Txt. With the card's protocol word at 0, the
  // line and the LastProt keys hold zeros.
  EXPECT_TRUE(line.endsWith(QStringLiteral(";Saved Bag Data to file;0;0;0;False\r\n"))) << line.toStdString();
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("LastProtSort"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("LastProtKg"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ReadVarFil(s, QStringLiteral("LastProtKunde"), QString()), QStringLiteral("0"));
}

TEST_F(TunnelThreadTest, APlcTunnelsEndClearsReplyBit8) {
  VarFil("[Tunnel1]\r\nRailSystem=4\r\n");
  SteppedTunnel& t = Make();
  // Creating a PLC tunnel sets bit 8 of its reply word, and SaveState clears it.
  EXPECT_NE(PlsTunnelReplyWord(1) & 8, 0);
  t.SaveState();
  EXPECT_EQ(PlsTunnelReplyWord(1) & 8, 0);
}

TEST_F(TunnelThreadTest, TheRunningThreadShowsItsPanelsAndAPlcTunnelLetsGoOneSecondAfterItsEnd) {
  VarFil("[Tunnel1]\r\nRailSystem=4\r\nNumberOfCycles=17\r\nNumberOfKilo=2345.6\r\n");
  std::vector<std::pair<bool, std::int64_t>> replies;
  // Records each change of bit 8 for tunnel 1, with the tick at which it happened.
  PlcTunnelReplyBitsWatcher() = [&](int tunnel, bool set, std::uint16_t mask) {
    if (tunnel == 1 && mask == 8) replies.emplace_back(set, zov::TickMs());
  };
  zov::test::StoppingClock stopping(zov::test::kMcuTestStart);
  // The real thread runs its own loop until the stopping clock reaches tick 25000. The manual
  // clock is put back afterwards.
  zov::SetClock(&stopping);
  auto t = std::make_unique<TTunnel>(1);
  const std::int64_t stopTick = 25000;
  stopping.StopAt(stopTick, t.get());
  t->start();
  // Waits up to 60 seconds of real time for the thread to finish.
  ASSERT_TRUE(QTest::qWaitFor([&] { return t->isFinished(); }, 60000));
  t.reset();
  zov::SetClock(&clock_);
  PlcTunnelReplyBitsWatcher() = nullptr;
  const TunnelPanels& p = *view->Model().Panels(1);
  EXPECT_TRUE(p.cycleTime.endsWith(QStringLiteral(": 00:00"))) << p.cycleTime.toStdString();
  EXPECT_TRUE(p.timer.endsWith(QStringLiteral(": 000"))) << p.timer.toStdString();
  EXPECT_TRUE(p.cycles.endsWith(QStringLiteral(": 17"))) << p.cycles.toStdString();
  // The stored 2345.6 kilo is shown rounded, as 2346.
  EXPECT_EQ(p.production, QStringLiteral("2346"));
  // On at creation and at the start of the run, off a second after the end.
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_TRUE(replies[0].first);
  EXPECT_TRUE(replies[1].first);
  EXPECT_FALSE(replies[2].first);
  // The clear comes at least 1000 ms after the stop tick.
  EXPECT_GE(replies[2].second, stopTick + 1000);
  EXPECT_EQ(PlsTunnelReplyWord(1) & 8, 0);
}

TEST_F(TunnelThreadTest, TheFactoryMakesOneThreadPerTunnel) {
  VarFil("[Tunnel2]\r\nMCUInterface=2\r\n");
  // The caller owns the thread the factory returns, and the unique_ptr deletes it.
  std::unique_ptr<QThread> made(TunnelDosing().CreateTunnel(2));
  auto* t = dynamic_cast<TTunnel*>(made.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Tag, QStringLiteral("Tunnel2"));
  EXPECT_EQ(t->MCUInterface, 2);
  EXPECT_FALSE(made->isRunning());
  // Tunnel 9 lies beyond NumberOfTunnels 2 from SetUp and gets no thread.
  EXPECT_EQ(TunnelDosing().CreateTunnel(9), nullptr);
}

}  // namespace
