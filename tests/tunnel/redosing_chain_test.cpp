// The operator's re-dose of a short-dosed bag through the running main window, from the
// plant as the tunnel's short bag leaves it (tunnel 1 held for the re-dose of column 1,
// its record, the column's short-dosing count and the re-dosing file's "Not approved"
// line): the tunnel's supervision thread, its dosing group and the plant's supervision
// made as the program makes them, the card simulated on a pty with its pump run on the
// program's manual clock.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/trobbel.h"
#include "tests/shell/main_window_rig.h"
#include "tests/tunnel/redosing_chain.h"
#include "tunnel/redosering.h"
#include "tunnel/redoserings_form.h"
#include "tunnel/tunnel_services.h"
#include "washer/redosing_files.h"
#include "washer/washer_services.h"

namespace redosing_chain_test {

using namespace zov::test;

constexpr int kChainWaitMs = 120000;

// What the short bag leaves in column 1's record: 200 pulses expected, 150 delivered,
// 2.5 s of pump time missing, a time limit of 15.1 s, no pre-water, 12 s of water and 2 s
// of air flush.
const QByteArray kShortBagRecord = kShortBagRedosingRecord;

class RedosingChainTest : public ::testing::Test, public MainWindowRig {
 public:
  RedosingChainTest() : MainWindowRig(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) { WriteShortBagPlant(); }
  ~RedosingChainTest() override { EXPECT_TRUE(CloseAndWait()); }

  // The tunnel plant of two modules and one dosing group, as its short bag left it.
  void WriteShortBagPlant() {
    // Row 1's short-dosing count is 1 after the short bag.
    WriteTwoModuleTunnelPlant(*this, "Redosing=True\r\nMachineStop=True\r\nRedosing1=" + kShortBagRecord + "\r\n", 1);
    AppendRedosingFileLine(101, QStringLiteral("Alkali"), QStringLiteral("Recipe3"), QStringLiteral("75%"),
                           QStringLiteral("Not approved"));
    Cards().Set(1, [](SimMcu12State& s) {
      s.pulseRates[1] = 0;
      s.pulseRates[2] = 20;
      s.pulseRates[3] = 20;
      s.inputs = 0;
      // The short run switched the tunnel's stop relay (output 10) on; the card kept it.
      s.outputs = 1u << 9;
    });
  }

  // The program started with the threads and windows it makes.
  void Start() {
    RegisterWasherServices();
    RegisterTunnelServices();
    Supervision().CreateTrobbel = [](int line, const QDate& date) -> QThread* { return new TTrobbel(line, date); };
    RegisterForm(&stopDialog);
    RegisterForm(&overview);
    Show();
    StopTimers();
    // The main window logs the last user off at its start; Tester logs on again.
    WriteVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QStringLiteral("Tester"));
  }

  TTBasisFormForm stopDialog;
  TRedoseringsForm overview;
};

TEST_F(RedosingChainTest, RestartMachinesThenRedosingReleasesTheTunnel) {
  Start();
  // The start restored the pending re-dose already.
  ASSERT_TRUE(QTest::qWaitFor([this] { return overview.isVisible(); }, kChainWaitMs));
  EXPECT_EQ(Cards().State(1).outputs, 1u << 9) << "the stop relay still holds the tunnel";
  RunShortBagRedose(*window, *sim, Cards(), overview, tree, 2, kChainWaitMs);
}

}  // namespace redosing_chain_test
