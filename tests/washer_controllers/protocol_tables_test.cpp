/*
 * Runs the washer protocol-table send against a simulated MCU line and checks the exact frames
 * each card receives. Each parameter case supplies an ini text, an argument for
 * SendProtocolTables, a firmware date for all eight cards and the expected frames. The fixture
 * loads the text and sets the plant's global counts before the call. Expected frames are compared
 * as address, command, data and an XOR check byte, rebuilt from what the simulator decoded. A last
 * test checks that registering the washer services installs the send hook.
 */
#include "washer/protocol_tables.h"

#include "core/global_settings.h"
#include "tests/mcu/mcu12_fixture.h"

namespace {

using zov::test::Bytes;

struct ProtocolTableCase {
  const char* name;
  // Ini text with bare "\n" line ends; the fixture turns them into "\r\n" before loading it.
  const char* varfil;
  // 0 sends to every card with a protocol machine; a card number limits the send to that card, as
  // the ThatCardOnly and CardWithoutProtocol cases show.
  int argument;
  // Date-coded firmware given to all eight cards; the 2005 case expects one data byte fewer than
  // the later dates.
  std::int32_t firmware;
  std::vector<QByteArray> payloads;  // address, command, data, check
};

class ProtocolTablesTest : public zov::test::Mcu12Test, public ::testing::WithParamInterface<ProtocolTableCase> {
 protected:
  ProtocolTablesTest() : Mcu12Test(QByteArray(GetParam().varfil).replace("\n", "\r\n")) {
    NumberOfMCU1 = 8;
    NumberOfWashers = 3;
    NumberOfTunnels = 2;
    // Cards 1 to 8 match NumberOfMCU1, so every address a case can name has a firmware date.
    for (int card = 1; card <= 8; ++card) Firmware(card, GetParam().firmware);
  }
  // Resets the global washer and tunnel counts the constructor set, since globals outlive the
  // fixture.
  ~ProtocolTablesTest() override {
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
  }
};

// Rebuilds a frame from the simulator's decoded request so it can be compared byte for byte. The
// check is the XOR of address, command and data: for 3, 0x11, 7, 0 it is 3^0x11=0x12, ^7=0x15,
// ^0=0x15.
QByteArray ProtocolPayload(const zov::test::SimRequest& r) {
  QByteArray bytes = Bytes({r.address, r.command}) + r.data;
  int check = 0;
  for (char c : bytes) check ^= static_cast<unsigned char>(c);
  return bytes + Bytes({check});
}

TEST_P(ProtocolTablesTest, Payloads) {
  const ProtocolTableCase& c = GetParam();
  SendProtocolTables(c.argument);
  // An empty expectation means the call must put nothing on the line.
  if (c.payloads.empty()) {
    EXPECT_TRUE(NoTraffic());
    return;
  }
  // Asks for exactly as many requests as expected; the size assertion stops the loop from indexing
  // past what arrived.
  const std::vector<zov::test::SimRequest> requests = Received(c.payloads.size());
  ASSERT_EQ(requests.size(), c.payloads.size());
  for (size_t k = 0; k < requests.size(); ++k) {
    // The simulator's own check of the incoming frame must pass as well as the rebuilt bytes.
    EXPECT_TRUE(requests[k].checkOk);
    EXPECT_EQ(ProtocolPayload(requests[k]).toHex(' '), c.payloads[k].toHex(' ')) << k;
  }
}

constexpr const char* kWasherOn3 = "[Extractor1]\nProtocolPos=2\nMCUInterFaceNr=3\nWasherType=8\n";
constexpr const char* kTunnelAndWasherOn3 =
    "[Extractor1]\nProtocolPos=2\nMCUInterFaceNr=3\nWasherType=6\n"
    "[Tunnel1]\nDataBagStartInput=1\nMCUInterFace=3\nRailSystem=5\n";

INSTANTIATE_TEST_SUITE_P(
    Tables, ProtocolTablesTest,
    ::testing::Values(
        ProtocolTableCase{"NoProtocolMachines",
                          "[Extractor1]\nProtocolPos=1\nMCUInterFaceNr=3\nWasherType=4\n"
                          "[Tunnel1]\nDataBagStartInput=1\nMCUInterFace=3\nRailSystem=1\n",
                          0, 20100315, {}},
        ProtocolTableCase{"WasherNewFirmware", kWasherOn3, 0, 20100315, {Bytes({3, 0x11, 7, 0, 0x15})}},
        ProtocolTableCase{"WasherFirmware2007", kWasherOn3, 0, 20070101, {Bytes({3, 0x11, 4, 0, 0x16})}},
        ProtocolTableCase{"WasherFirmware2005", kWasherOn3, 0, 20050101, {Bytes({3, 0x11, 4, 0x16})}},
        ProtocolTableCase{"TunnelRail5AndWasher", kTunnelAndWasherOn3, 0, 20100315, {Bytes({3, 0x11, 7, 1, 0x14})}},
        ProtocolTableCase{"ThatCardOnly", kTunnelAndWasherOn3, 3, 20100315, {Bytes({3, 0x11, 7, 1, 0x14})}},
        ProtocolTableCase{"CardWithoutProtocol", kTunnelAndWasherOn3, 7, 20100315, {}},
        ProtocolTableCase{"OutOfRangeIgnored",
                          "[Extractor1]\nProtocolPos=0\nMCUInterFaceNr=3\nWasherType=8\n"
                          "[Extractor2]\nProtocolPos=5\nMCUInterFaceNr=3\nWasherType=8\n"
                          "[Extractor3]\nProtocolPos=1\nMCUInterFaceNr=33\nWasherType=8\n"
                          "[Tunnel1]\nDataBagStartInput=1\nMCUInterFace=0\nRailSystem=5\n",
                          0, 20100315, {}},
        // A tunnel overwrites a washer at the same place; the last tunnel decides the flag;
        // the cards go out in address order.
        ProtocolTableCase{"LaterEntriesOverwrite",
                          "[Extractor1]\nProtocolPos=3\nMCUInterFaceNr=5\nWasherType=12\n"
                          "[Extractor2]\nProtocolPos=1\nMCUInterFaceNr=2\nWasherType=8\n"
                          "[Tunnel1]\nDataBagStartInput=3\nMCUInterFace=5\nRailSystem=5\n"
                          "[Tunnel2]\nDataBagStartInput=4\nMCUInterFace=5\nRailSystem=3\n",
                          0, 20070101,
                          // card 2: (1,0,0,0) → mode 1; card 5: (0,0,2,1) → mode 64 (kind 2 at 3 sets no bit)
                          {Bytes({2, 0x11, 1, 0, 0x12}), Bytes({5, 0x11, 0x40, 0, 0x54})}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "shell/neighbour_services.h"
#include "washer/washer_services.h"

namespace {

// Clears the hook first, so the expectation proves that RegisterWasherServices itself sets
// SendProtocolTables.
TEST(WasherServicesTest, ProtocolTablesAreRegistered) {
  WasherDosing().SendProtocolTables = nullptr;
  RegisterWasherServices();
  EXPECT_TRUE(static_cast<bool>(WasherDosing().SendProtocolTables));
}

}  // namespace
