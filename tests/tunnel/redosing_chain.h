#pragma once
// The operator's re-dose of a short-dosed bag in the running program: tunnel 1 is held
// for the re-dose of column 1 (200 pulses expected, 150 delivered, a time limit of
// 15.1 s, no pre-water, 12 s of water and 2 s of air flush), its counter runs at 20
// pulses a second. "Restart Machines" brings the pending re-dose into the re-dosing
// window; the row's "Redosing" runs the missing 50 pulses, flushes the line and lets the
// tunnel go. Shared by the chain from a seeded plant and the chain after the plant's run.
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "shell/main_window.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/shell/main_window_rig.h"
#include "tests/support/temp_tree.h"
#include "tunnel/redosering.h"
#include "tunnel/redoserings_form.h"

namespace zov::test {

inline constexpr char kShortBagRedosingRecord[] =
    "1;1;2;1;5;6;7;1;2;90;100;200;150;25;25;0;0;2;12;Alkali;Recipe3;75;151";

// The output requests to card 1 (switch, pump run, timed output) from request `from` on,
// as hex data. A request sent again because its reply came late counts once.
inline QStringList CardOneOutputRequests(const SimCard& sim, std::size_t from) {
  QStringList out;
  const std::vector<SimRequest> all = sim.Requests();
  for (std::size_t i = from; i < all.size(); ++i) {
    const SimRequest& r = all[i];
    const bool again = i > from && all[i - 1].command == r.command && all[i - 1].data == r.data;
    if (r.address == 1 && (r.command == 3 || r.command == 4 || r.command == 6) && !again)
      out << QString::fromLatin1(r.data.toHex(' ').toUpper());
  }
  return out;
}

// The tunnel plant of two modules and one dosing group on card 1: its settings, I/O rows,
// recipe, programme, charts and products. `heldTunnelKeys` are more [Tunnel1] lines (the
// hold a short bag leaves); `row1ShortCount` is row 1's short-dosing count (field 31).
inline void WriteTwoModuleTunnelPlant(MainWindowRig& rig, const QByteArray& heldTunnelKeys, int row1ShortCount) {
  rig.VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=0\r\nNumberOfTunnels=1\r\n"
             "WaterflushCheck=20\r\nAlarmOffTimer=10\r\nActiveUser=Tester\r\nCustomer=False\r\n",
             "[Tunnel1]\r\nMCUInterface=1\r\nAlarmMCU=1\r\nNumberOfModules=2\r\nNumberOfDrop=1\r\n"
             "RailSystem=1\r\nDataSignalInput=2\r\nDataBagStartInput=9\r\nNumberOfBagBit=4\r\nBagValue=1\r\n"
             "ScaleType=0\r\nNumberOfCustomerBit=0\r\nCodeZero=False\r\nMinKilo=1\r\nMaxKilo=100\r\n"
             "StandardKilo=35\r\nStopRelay=10\r\nFailSafe=False\r\nRedosingActive=True\r\nWaterCh=0\r\n"
             "SteamCh=0\r\nActiveCh=0\r\nMaxTimerToCycleSignal=0\r\n" +
                 heldTunnelKeys +
                 "[Products]\r\nProduct1=Alkali\r\nProduct2=Enzyme\r\n[ProductWeight]\r\nWeight2=1,25\r\n");
  rig.tree.WriteFile(QStringLiteral("Data/CBWIO.ini"),
                     "[Tunnel1]\r\n"
                     "1=12;2;0;150,0;0;0;1;2400;0;0;12;1;1;1,0;1;1;1,2;5,0;0;6;1;7;0;1;8,0;2;20;0;0;90,1;" +
                         QByteArray::number(row1ShortCount) +
                         ";1;\r\n"
                         "2=12;2;0;150,0;0;0;1;2400;0;0;0;1;2;2,0;1;1;1,3;10,0;0;6;1;7;0;1;0,0;2;20;0;0;90,0;0;21;\r\n");
  rig.tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                     "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=20;80;40;40;\r\n3=Recipe3;10;5;\r\n");
  rig.tree.WriteFile(QStringLiteral("Data/CBWSetup.ini"), "[Tunnel1]\r\n3=03:Recipe3;40;0;0;0;0;0;0;0;0;0;0;\r\n");
  QByteArray chart = "31.01.2024 09:00;";
  for (int i = 0; i < 30; ++i) chart += "20;";
  rig.tree.WriteFile(QStringLiteral("Data/HzChart.ini"), "[Tunnel1]\r\n1=" + chart + "\r\n2=" + chart + "\r\n");
}

inline QString ChainTunnelKey(const char* key) {
  return ReadVarFil(QStringLiteral("Tunnel1"), QLatin1String(key), QStringLiteral("<none>"));
}

// From the held tunnel to its release; `fileLinesBefore` are the lines of tunnel 1's
// re-dosing file before the re-dose, its heading included.
inline void RunShortBagRedose(TZovMCUControl& window, SimCard& sim, SimMcu12Card& cards, TRedoseringsForm& overview,
                              const TempTree& tree, qsizetype fileLinesBefore, int waitMs) {
  // The operator closed the window the pending re-dose opened.
  if (overview.isVisible()) overview.close();
  ASSERT_FALSE(overview.isVisible());

  auto* restart = window.findChild<QPushButton*>(QStringLiteral("StartMaskiner1"));
  ASSERT_NE(restart, nullptr);
  restart->click();
  ASSERT_TRUE(overview.isVisible());
  EXPECT_EQ(overview.RowCount(1), 1);
  TRedosValgFrame* row = overview.Row(1, 1);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isVisible());
  EXPECT_EQ(row->RecordCopy(), QString::fromLatin1(kShortBagRedosingRecord));
  EXPECT_EQ(row->ProductLabel->text(), QStringLiteral("Alkali"));
  EXPECT_EQ(row->RecipeLabel->text(), QStringLiteral("Recipe3"));
  EXPECT_EQ(row->MissingLabel->text(), QStringLiteral("50"));
  // "Restart Machines" lets no tunnel go while a re-dose waits.
  EXPECT_EQ(ChainTunnelKey("MachineStop"), QStringLiteral("True"));

  cards.Set(1, [](SimMcu12State& s) { s.pulseRates[2] = 20; });
  const std::size_t before = sim.Requests().size();
  row->Button1->click();
  ASSERT_TRUE(QTest::qWaitFor([&overview] { return TRedosering::RunningCount() == 0 && !overview.isVisible(); },
                              waitMs))
      << "runs left: " << TRedosering::RunningCount();

  // The missing 50 pulses within 15.1 s, 12 s of water, 2 s of air, and the tunnel's
  // stop relay let go.
  EXPECT_EQ(CardOneOutputRequests(sim, before), (QStringList{"05 02 00 32 00 97 00 00", "06 00 78", "07 00 14", "0A 00"}));
  EXPECT_EQ(ChainTunnelKey("Redosing1"), QString());
  const auto field31 = [](int row) {
    return GetFieldText(ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel1"), QString::number(row), QString()),
                        31);
  };
  EXPECT_EQ(field31(1), QStringLiteral("0"));
  EXPECT_EQ(field31(2), QStringLiteral("0"));
  const QStringList file = QString::fromUtf8(tree.ReadFile(QStringLiteral("Prod/2024_101Redosing.txt")))
                               .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(file.size(), fileLinesBefore + 1) << file.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(file.last().endsWith(QStringLiteral(";Alkali;Recipe3;100%;Approved;Tester"))) << file.last().toStdString();
  EXPECT_EQ(ChainTunnelKey("Redosing"), QStringLiteral("False"));
  EXPECT_EQ(ChainTunnelKey("MachineStop"), QStringLiteral("False"));
  EXPECT_FALSE(overview.isVisible());
  EXPECT_EQ(cards.State(1).outputs, 0u) << "pump, water, air and stop relay are off";
}

}  // namespace zov::test
