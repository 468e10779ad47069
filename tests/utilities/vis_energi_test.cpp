/*
 * Shows the energy window against a simulated MCU12 card at address 17 and checks that it names
 * and fills three counter panels on a 2-second timer. Names come from the card's Input27 and later
 * keys in the settings, and values come from counters 1 to 3, read with command 14. Spartkroner1
 * switches the first panel to a scaled value, and reads stop once the card has stayed silent.
 */
#include "utilities/vis_energi.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu12_card.h"

namespace zov::test {
namespace {

class VisEnergiTest : public McuLineTest {
 protected:
  VisEnergiTest() : McuLineTest("[MCU17]\r\nInput27=Varme\r\nInput28=Kulde\r\n") {
    // Counter 0 is not shown; panels 0 to 2 take counters 1, 2 and 3.
    cards_.Set(17, [](SimMcu12State& s) { s.counters = {0, 1001, 20, 30, 0, 0, 0}; });
  }
  int Reads() {
    int n = 0;
    for (const auto& r : Sim().Requests()) n += r.address == 17 && r.command == 14;
    return n;
  }
  SimMcu12Card cards_{Sim()};
  TVisEnergi form_;
};

TEST_F(VisEnergiTest, ShowsTheThreeCountersWhileTheCardAnswers) {
  form_.show();
  EXPECT_EQ(form_.NamePanels[0]->text(), "Varme");
  EXPECT_EQ(form_.NamePanels[2]->text(), "");
  EXPECT_TRUE(form_.Timer1->isActive());
  EXPECT_EQ(form_.Timer1->interval(), 2000);
  form_.Timer1Timer();
  EXPECT_EQ(form_.ValuePanels[0]->text(), "1001");
  EXPECT_EQ(form_.ValuePanels[1]->text(), "20");
  EXPECT_EQ(form_.ValuePanels[2]->text(), "30");
  form_.Spartkroner1->trigger();
  form_.Timer1Timer();
  // 1001 × 0.65 gives 650.65, which the panel shows rounded.
  EXPECT_EQ(form_.ValuePanels[0]->text(), "651");  // 650.65
  form_.close();
  EXPECT_FALSE(form_.Timer1->isActive());
}

TEST_F(VisEnergiTest, ASilentCardIsNotAskedAgain) {
  // Only address 1 answers, so card 17 stays silent.
  Sim().AnswerAddresses({1});
  form_.show();
  form_.Timer1Timer();  // the first read finds the card silent
  const int reads = Reads();
  form_.Timer1Timer();
  EXPECT_EQ(Reads(), reads);
  EXPECT_EQ(form_.ValuePanels[0]->text(), "");
}

}  // namespace
}  // namespace zov::test
