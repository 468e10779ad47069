/*
 * Runs the pump chart window against a simulated card on command 60 and checks how its grid turns
 * the card's eleven step bytes into shown values and back. The fixture keeps the card's bytes in
 * held_: a request of all zeros reads them and any other request stores them. Tests fill the grid
 * with LesFraMCUClick, edit cells and then check held_ after LagreTilMCUClick. Percent charts
 * scale 0 to 255 onto 0 to 100, a DrainControl chart shows the bytes as they are, and the settings
 * copy sits under A<output>PumpScaler<step> keys. In these tests writing to the card is enabled
 * only after a good read or a file load.
 */
#include "utilities/pump_chart.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "utilities/energy_window_hooks.h"

namespace zov::test {
namespace {

// A card that keeps eleven scaler bytes per output: a request of zeros reads them, any
// other request stores them.
class PumpChartTest : public McuLineTest {
 protected:
  // The settings hold one copy value, step 3 of output 2, so a file load shows 40 there and 100 in
  // rows without a key.
  PumpChartTest() : McuLineTest("[MCU34]\r\nA2PumpScaler3=40\r\n") {
    // The card count is a global, so the destructor puts it back to 0 and later tests see no
    // cards.
    NumberOfMCU3 = 2;
    // held_[0] is not used; held_[1] to held_[11] are the steps, so a percent read shows 0, 10 and
    // so on up to 100 (26 is 10.2, shown as 10).
    held_ = {0, 0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
    Sim().OnCommand(60, [this](const SimRequest& r) {
      // Byte 0 of the request comes back as the reply's first byte, and bytes 1 to 11 are the
      // steps.
      const QByteArray steps = r.data.mid(1, 11);
      if (steps != QByteArray(11, '\0'))
        for (int k = 0; k < 11; ++k) held_[k + 1] = static_cast<std::uint8_t>(steps.at(k));
      QByteArray out(1, r.data.at(0));
      for (int k = 1; k < 12; ++k) out.append(static_cast<char>(held_[k]));
      return SimReply{out};
    });
  }
  ~PumpChartTest() override { NumberOfMCU3 = 0; }
  QStringList Values() const {
    QStringList out;
    // Rows 1 to kSteps of column 1 hold the steps in the same order as held_[1] onward.
    for (int r = 1; r <= TPumpChart::kSteps; ++r) out << chart_.Grid->item(r, 1)->text();
    return out;
  }

  std::array<std::uint8_t, 12> held_{};
  TPumpChart chart_;
};

TEST_F(PumpChartTest, PercentModeReadsAndWritesTheCurve) {
  ASSERT_TRUE(EnergyWindows().openPumpChart);
  EnergyWindows().openPumpChart(34, 2, true, "Pump");
  EXPECT_EQ(chart_.windowTitle(), "MCUCh:34. Aout:2 Pump");
  EXPECT_EQ(chart_.Grid->item(1, 0)->text(), "#:00");
  EXPECT_EQ(chart_.Grid->item(11, 0)->text(), "#:10");
  EXPECT_EQ(chart_.HighLabel->y(), 21);
  EXPECT_FALSE(chart_.LagreTilMCU->isEnabled());
  chart_.LesFraMCUClick();
  EXPECT_EQ(Values(), (QStringList{"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
  EXPECT_EQ(chart_.Panel4->text(), "MCU Flash Chart reading Ok");
  EXPECT_TRUE(chart_.LagreTilMCU->isEnabled());
  chart_.Grid->item(2, 1)->setText("50");
  chart_.Grid->item(3, 1)->setText("101");  // above 255 as a byte: 0
  // 50 percent is 127.5 and is stored as 128; row 11 was not edited and goes back as 255.
  chart_.LagreTilMCUClick();
  EXPECT_EQ(held_[2], 128);
  EXPECT_EQ(held_[3], 0);
  EXPECT_EQ(held_[11], 255);
  EXPECT_EQ(chart_.Panel4->text(), "MCU Flash Chart saving Ok");
  EXPECT_TRUE(chart_.LesFraMCU->isEnabled());
}

TEST_F(PumpChartTest, RawModeSendsTheNumbersAndZeroForText) {
  // This chart shows raw bytes and swaps the labels: HighLabel sits at 176, and LowLabel takes the
  // 21 that HighLabel has on a percent chart.
  chart_.Open(34, 1, true, "DrainControl:1");
  EXPECT_EQ(chart_.HighLabel->y(), 176);
  EXPECT_EQ(chart_.LowLabel->y(), 21);
  chart_.LesFraMCUClick();
  EXPECT_EQ(chart_.Grid->item(6, 1)->text(), "128");
  // A cell that is not a number is sent as 0, and a number is sent as that byte.
  chart_.Grid->item(1, 1)->setText("abc");
  chart_.Grid->item(2, 1)->setText("200");
  chart_.LagreTilMCUClick();
  EXPECT_EQ(held_[1], 0);
  EXPECT_EQ(held_[2], 200);
}

TEST_F(PumpChartTest, AFailedReadKeepsTheWriteLocked) {
  chart_.Open(34, 1, false, "x");
  // A reply of one byte, without the eleven steps, makes the read fail.
  Sim().OnCommand(60, [](const SimRequest&) { return SimReply{Bytes({1})}; });
  chart_.LesFraMCUClick();
  EXPECT_EQ(chart_.Panel4->text(), "Error reading. MCU:34");
  EXPECT_FALSE(chart_.LagreTilMCU->isEnabled());
  EXPECT_TRUE(chart_.LesFraMCU->isEnabled());
}

TEST_F(PumpChartTest, KeepsACopyInTheSettings) {
  chart_.Open(34, 2, false, "x");
  chart_.ReadFromFileClick();
  EXPECT_EQ(chart_.Grid->item(3, 1)->text(), "40");
  EXPECT_EQ(chart_.Grid->item(1, 1)->text(), "100");
  EXPECT_TRUE(chart_.LagreTilMCU->isEnabled());
  chart_.Grid->item(1, 1)->setText("15");
  // Saving writes every row, so row 11's 100, which had no key before, is stored as well.
  chart_.SaveToFileClick();
  EXPECT_EQ(ReadVarFil("MCU34", "A2PumpScaler1", ""), "15");
  EXPECT_EQ(ReadVarFil("MCU34", "A2PumpScaler11", ""), "100");
}

TEST(PumpChartValues, PercentRoundsHalvesToEven) {
  EXPECT_EQ(TPumpChart::ShownValue(128, false), "50");
  EXPECT_EQ(TPumpChart::CardByte("50", false), 128);
  EXPECT_EQ(TPumpChart::CardByte("100", false), 255);
  // 30 percent is 76.5 and rounds to the even 76, while 50 percent is 127.5 and rounds to the even
  // 128.
  EXPECT_EQ(TPumpChart::CardByte("30", false), 76);  // 76.5
  EXPECT_EQ(TPumpChart::CardByte("x", false), 0);
}

}  // namespace
}  // namespace zov::test
