// Forcing a service item's output from its row: the switching reaches the card on the MCU
// line.
#include "core/global_settings.h"
#include "core/rights.h"
#include "reports/service_info.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu12_card.h"

#include <QToolButton>

namespace {

using zov::test::SimMcu12Card;
using zov::test::SimOutputEvent;

// Fixture on an MCU line whose simulated cards answer on addresses 1 and 2; cards_ reads back the
// outputs each card was told to switch.
class ServiceOutputsTest : public zov::test::McuLineTest {
 protected:
  ServiceOutputsTest() : cards_(Sim()) { Sim().AnswerAddresses({1, 2}); }
  // Resets the globals the test sets, so later tests start without administrator rights or MCU
  // configuration.
  ~ServiceOutputsTest() override {
    AdminAccess = false;
    NumberOfMCU1 = 0;
    NumberOfMCU2 = 0;
    McuComPort = 0;
  }
  std::vector<SimOutputEvent> Switched(int card) const { return cards_.State(card).outputLog; }
  SimMcu12Card cards_;
};

TEST_F(ServiceOutputsTest, AnAdministratorForcesTheRowsOutputOnAndOff) {
  TService row(25, nullptr);  // card 2, relay 3
  row.Show(clock_.Now().date());
  // Without administrator rights the click must reach no card.
  row.ImageAvClick();
  EXPECT_TRUE(Switched(2).empty()) << "only administrators force outputs";
  AdminAccess = true;
  row.ImageAvClick();
  ASSERT_EQ(Switched(2).size(), 1u);
  EXPECT_EQ(Switched(2)[0].output, 3);
  EXPECT_TRUE(Switched(2)[0].on);
  // Switching on hides the "on" image and shows the "off" image; switching off swaps them back.
  EXPECT_TRUE(row.ImageAv->isHidden());
  EXPECT_FALSE(row.ImagePaa->isHidden());
  row.ImagePaaClick();
  ASSERT_EQ(Switched(2).size(), 2u);
  EXPECT_FALSE(Switched(2)[1].on);
  EXPECT_FALSE(row.ImageAv->isHidden());
  EXPECT_TRUE(row.ImagePaa->isHidden());
  // The row's switching goes only to its own card; card 1 stays untouched.
  EXPECT_TRUE(Switched(1).empty());
}

}  // namespace
