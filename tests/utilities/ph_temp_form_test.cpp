/*
 * Tests the drain-control setup window for system 2, which has three channels, against a simulated
 * MCU3 card at address 34. Channel 1 and channel 3 have their own sections. Channel 3 holds a
 * value that is too large and one that is not a number, so the tests can see how fields are held
 * to their ranges or fall back to defaults. Sent(command) collects the data sent to card 34 for
 * one command, and SavedPlant records which system was asked to reload after a save.
 */
#include "utilities/ph_temp_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu3_card.h"
#include "utilities/energy_display_ops.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/pump_chart.h"

namespace zov::test {
namespace {

// System 2 with three drain channels; channel 3 differs from the others.
class DrainSetupTest : public McuLineTest {
 protected:
  DrainSetupTest()
      : McuLineTest("[pHTemp2]\r\nNumberOfpHTemp=3\r\nSMSpHTempStartTid=06:30\r\n"
                    "[pHSystem2_1]\r\npHTempMCUCh=34\r\nMaxLogValueP1=70\r\npH1Active=True\r\n"
                    "[pHSystem2_3]\r\npHTempMCUCh=34\r\nMaxLogValueP1=0\r\nDrumPipe2=0\r\nDrumPipe1=3\r\n"
                    "pH1Active=True\r\nStoppP1=80\r\npHTempComPort=9\r\npHLogTim=x\r\n") {
    AdminAccess = true;
    // Two MCU3 cards cover addresses 33..34. Channel 3's card 34 is inside that range, and 40 in a
    // later test is outside it.
    NumberOfMCU3 = 2;
    cards_.Edit(34, [](SimMcu3State& s) {
      s.eeprom[18] = 0;  // position 21-22: pump 1, 15.0 s
      s.eeprom[19] = static_cast<char>(150);
      s.eeprom[20] = 0;  // position 23-24: pump 2, 25.0 s
      s.eeprom[21] = static_cast<char>(250);
      // The card's calibration bytes 82 and 118 come back as the acid pump's stop and start
      // values.
      s.calibration = {1, 2, 3, 4, 82, 118};
    });
  }
  ~DrainSetupTest() override {
    AdminAccess = false;
    NumberOfMCU3 = 0;
    SavedPlant = 0;
  }
  std::vector<QByteArray> Sent(int command) {
    std::vector<QByteArray> out;
    for (const auto& r : Sim().Requests())
      if (r.address == 34 && r.command == command) out.push_back(r.data);
    return out;
  }

  SimMcu3Card cards_{Sim()};
  TPumpChart chart_;
  TpHTempForm form_;
};

TEST_F(DrainSetupTest, ShowsTheLastChannelsValuesAndItsFieldsByTheirRules) {
  // The window registers its opener in the energy window hooks. Opening through that hook selects
  // the last channel of the system.
  ASSERT_TRUE(EnergyWindows().openDrainSetup);
  EnergyWindows().openDrainSetup(2, 1);
  EXPECT_EQ(form_.windowTitle(), "ZOV-DrainControl: 1 Off 4");
  EXPECT_EQ(form_.SectionName, "pHSystem2_3");
  // StoppP1 is read from channel 3's section. StartP1 is in no section and takes its default.
  EXPECT_EQ(form_.Spin("StoppP1")->value(), 80);
  EXPECT_EQ(form_.Spin("StartP1")->value(), 120);      // the default
  EXPECT_EQ(form_.Spin("pHLogTim")->value(), 10);      // no number: held to the range
  EXPECT_EQ(form_.Spin("pHTempComPort")->value(), 4);  // 9 is held to 4
  EXPECT_EQ(form_.Label17->text(), ": 4");
  // The SMS start time is read from the system section rather than the channel section.
  EXPECT_EQ(form_.SMSStart->time(), QTime(6, 30));
  EXPECT_FALSE(form_.Shown("MaxTim1"));  // MaxpHVerdi1 0
  EXPECT_TRUE(form_.Shown("MaxTim2"));   // the default 87
  EXPECT_TRUE(form_.Shown("DelayTimer1"));
  EXPECT_FALSE(form_.Shown("DelayTimer2"));
  EXPECT_FALSE(form_.Shown("TempMessage1"));
  EXPECT_FALSE(form_.PhGroup1->isHidden());
  EXPECT_TRUE(form_.PhGroup2->isHidden());
  // Neither save button is enabled until a field changes.
  EXPECT_FALSE(form_.Button2->isEnabled());
  EXPECT_FALSE(form_.LagreTilMCU1->isEnabled());
  // Enabling temperature 2 shows its group, hides the group of temperature 1, and enables saving
  // to file.
  form_.Check("Temp2Active")->click();
  EXPECT_FALSE(form_.TempGroup2->isHidden());
  EXPECT_TRUE(form_.TempGroup1->isHidden());
  EXPECT_TRUE(form_.Button2->isEnabled());
}

TEST_F(DrainSetupTest, SaveToFileWritesEveryChannelAndAsksForAReload) {
  form_.Open(2, 1);
  // Any field change enables both saving to file and saving to the card.
  form_.Spin("Pump1OffTime")->setValue(20);
  EXPECT_TRUE(form_.LagreTilMCU1->isEnabled());
  form_.Button2Click();
  // Saving to file writes the shown values into every channel section of the system, not just the
  // open one.
  for (int channel = 1; channel <= 3; ++channel) {
    const QString section = QStringLiteral("pHSystem2_%1").arg(channel);
    EXPECT_EQ(ReadVarFil(section, "Pump1OffTime", ""), "20") << channel;
    EXPECT_EQ(ReadVarFil(section, "StoppP1", ""), "80") << channel;
    EXPECT_EQ(ReadVarFil(section, "MaxLogValueP1", ""), "0") << channel;
  }
  // The SMS end time is not in the settings text, so its default is written.
  EXPECT_EQ(ReadVarFil("pHTemp2", "SMSpHTempSluttTid", ""), "16:00");
  EXPECT_EQ(SavedPlant, 2);
  EXPECT_FALSE(form_.Button2->isEnabled());
}

TEST_F(DrainSetupTest, ReadsAndSavesTheAcidPumpOnTheCard) {
  form_.Open(2, 1);
  // Reading pump 2 sends a command-59 request carrying the other pump's 150 (15.0 s). The reply
  // fills the stop and start fields, and the stored 250 becomes 25 seconds.
  form_.LesFraMCUClick(2);
  EXPECT_EQ(Sent(59).back(), Bytes({4, 0, 150, 0, 150, 0}));  // the other pump's time twice
  EXPECT_EQ(form_.Spin("StoppP2")->value(), 82);
  EXPECT_EQ(form_.Spin("StartP2")->value(), 118);
  EXPECT_EQ(form_.Spin("Pump2OffTime")->value(), 25);
  EXPECT_EQ(form_.Panel1->text(), "Reading Ok. MCU:34 Tid:250");
  EXPECT_TRUE(form_.LagreTilMCU2->isEnabled());
  Sim().ClearRequests();
  // A save to the card sends one command-51 write and then two command-59 writes. The stop value
  // 82 goes first and the start value 118 second.
  form_.LagreTilMCUClick(2);
  ASSERT_EQ(Sent(51).size(), 1u);
  EXPECT_EQ(Sent(51)[0], Bytes({192, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 250}));
  EXPECT_EQ(Sent(59), (std::vector<QByteArray>{Bytes({143, 0, 82, 0, 0, 0}), Bytes({144, 0, 118, 0, 118, 0})}));
  EXPECT_EQ(form_.windowTitle(), "Saving Ok. MCU:34");
  EXPECT_FALSE(form_.LagreTilMCU2->isEnabled());
  // A save to the card also asks system 2 to reload.
  EXPECT_EQ(SavedPlant, 2);
}

TEST_F(DrainSetupTest, ACardOutsideTheMcu3AddressesFailsWithoutTraffic) {
  form_.Open(2, 1);
  // Address 40 lies outside the MCU3 addresses. Both reading and saving fail before any request is
  // sent.
  form_.Spin("pHTempMCUCh")->setValue(40);
  Sim().ClearRequests();
  form_.LesFraMCUClick(1);
  EXPECT_EQ(form_.Panel1->text(), "Error reading. MCU:40");
  form_.LagreTilMCUClick(1);
  EXPECT_EQ(form_.windowTitle(), "Error saving to. MCU:40");
  EXPECT_TRUE(Sim().Requests().empty());
}

TEST_F(DrainSetupTest, ThePumpTableOpensTheChartInRawMode) {
  form_.Open(2, 3);
  // The chart opens in raw mode, and its title names the card address, the analog output and the
  // channel.
  form_.PumpTableClick(2);
  EXPECT_TRUE(chart_.isVisible());
  EXPECT_TRUE(chart_.Raw);
  EXPECT_EQ(chart_.windowTitle(), "MCUCh:34. Aout:2 DrainControl:3");
}

}  // namespace
}  // namespace zov::test
