/*
 * Tests the MCU3 I/O window against a simulated MCU line with two cards. The fixture writes the
 * settings text and the card state before the form exists. Form() builds the form on first use,
 * and Sent() picks the recorded requests to one card so a test can check the exact bytes the form
 * wrote. Tests call the form's slots (TimerTimer, NesteClick, Button2Click and others) directly,
 * so each check sees the state after a known sequence of refreshes. The global card count and the
 * rights are set in the constructor and put back in the destructor, so no test carries them into
 * the next.
 */
#include "utilities/mcu3_io_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/analog_views.h"
#include "mcu/plot_frame.h"
#include "shell/main_window.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/sim_mcu3_card.h"
#include "utilities/energy_window_hooks.h"

namespace zov::test {
namespace {

// Two MCU3 cards on the MCU line: card 1 (33) a heat exchanger, card 2 (34) of type 4.
class Mcu3IoFormTest : public McuLineTest {
 protected:
  // The settings text gives card 33 a name for input 1 and for analog 2, marks analog channels 1
  // and 5 as active, and shows analog output A1. The tests read these back through the list texts,
  // the trend series names and the visibility of GroupBox3.
  Mcu3IoFormTest()
      : McuLineTest("[Program]\r\nMCUCom=3\r\n[MCU33]\r\nInput1=Flow\r\nAnalog2=Trykk\r\nAnalogActive1=True\r\n"
                    "AnalogActive5=True\r\nShowanalogueoutputsA1=True\r\n") {
    // With two cards the card index runs 1..2 and the addresses run 33..34. The address is 32 plus
    // the index: a later test steps to index 8 and gets address 40.
    NumberOfMCU3 = 2;
    AdminAccess = true;
    cards_.Edit(33, [](SimMcu3State& s) {
      // Card type 1 shows as HeatExchanger in the caption and makes manual mode also switch output
      // seven. Card 34's type 4 shows as DRAINCONTROL and switches the mode alone.
      s.eeprom[14] = 1;  // position 17: the card type
      // Input bit 0 and output bit 1 give the checked marks on input 1 and output 2.
      s.inputs = 0x01;
      s.outputs = 0x02;
      // Fast values are shown divided by ten: 412 gives "41.2" and 300 gives "30".
      s.fastAnalog = {412, 300, 100, 200};
      s.analogValue = {812, 5, 6, 7, 8};
      // The second value of a channel is shown in brackets after the first, for example 812 with
      // 40 gives "812 (40)". 0xFFFF on channel 2 leaves the bracket out, so that channel shows
      // just "5".
      s.analogSecond = {40, 0xFFFF, 60, 70, 80};
      // Drives both the A1Ut text and the starting position of TrackBar1.
      s.analogOut1 = 100;
      s.analogOut2 = 7;
      s.eepromStatus = 0x21;
    });
    cards_.Edit(34, [](SimMcu3State& s) { s.eeprom[14] = 4; });
  }
  ~Mcu3IoFormTest() override {
    // The form is destroyed first, while the rights and window hooks still hold the test's values;
    // only then is each global put back.
    form_.reset();
    NumberOfMCU3 = 0;
    AdminAccess = false;
    RightActivateOutputs = false;
    ConstructorAccess = false;
    ClearRightsWindowHooks();
    EnergyWindows() = EnergyWindowHooks();
    ReopenableWindows().clear();
  }
  TMCU3IOForm& Form() {
    // Lazy creation lets a test set globals such as NumberOfMCU3 or the rights before the form is
    // built.
    if (!form_) form_ = std::make_unique<TMCU3IOForm>();
    return *form_;
  }
  // The data of the requests of one command to one card, from request `from` on.
  std::vector<QByteArray> Sent(int address, int command) {
    // Keeps the requests in the order they were sent, so back() is the latest write of that
    // command.
    std::vector<QByteArray> out;
    for (const auto& r : Sim().Requests())
      if (r.address == address && r.command == command) out.push_back(r.data);
    return out;
  }

  // Attaches the simulated MCU3 cards to the line of the base fixture. All card state edits go
  // through cards_.
  SimMcu3Card cards_{Sim()};
  // The trend window that the form feeds. The trend test reads its plot frame.
  TAnalogMCU2Form trend_;
  std::unique_ptr<TMCU3IOForm> form_;
};

TEST_F(Mcu3IoFormTest, ShowsTheFirstCardAndStepsToTheSecond) {
  // Showing the form does the first refresh, which reads the card information.
  Form().show();
  Form().TimerTimer();  // the caption shows the card text of the read before it
  EXPECT_EQ(Form().windowTitle(), "MCU3 (Ch:33) [15.06.2023 HeatExchanger]");
  EXPECT_EQ(Form().Inn->item(0)->text(), "Flow");
  EXPECT_EQ(Form().Inn->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(Form().Ut->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(Form().AnalogFast->item(0)->text(), "T1.Warm Water");
  EXPECT_EQ(Form().AnalogFastverdi->item(0)->text(), "41.2");
  EXPECT_EQ(Form().AnalogFastverdi->item(1)->text(), "30");  // "0.#"
  EXPECT_EQ(Form().Analog->item(0)->text(), "-----");
  EXPECT_EQ(Form().Analog->item(1)->text(), "Trykk");
  // Analog item 0 has no name in the settings, so it shows the placeholder.
  EXPECT_EQ(Form().Analogverdi->item(0)->text(), "812 (40)");
  EXPECT_EQ(Form().Analogverdi->item(1)->text(), "5");
  EXPECT_EQ(Form().A1Ut->text(), "100");
  EXPECT_EQ(Form().TrackBar1->value(), 100);
  EXPECT_EQ(Form().DriftIndex(), 1);
  // GroupBox3 follows ShowanalogueoutputsA1=True. GroupBox4 has no such key and stays hidden.
  EXPECT_TRUE(Form().GroupBox3->isVisibleTo(&Form()));
  EXPECT_FALSE(Form().GroupBox4->isVisibleTo(&Form()));
  // At card 1 of 2 only the forward arrow is enabled.
  EXPECT_TRUE(Form().Neste->isEnabled());
  EXPECT_FALSE(Form().Forrige->isEnabled());
  EXPECT_EQ(Form().IODrawItem(false, 0), "Manual");  // an input that is on
  // Output 2 is on in the card state, so it shows "Paa"; output 1 is off, so it shows "Av".
  EXPECT_EQ(Form().IODrawItem(true, 1), "Paa");
  EXPECT_EQ(Form().IODrawItem(true, 0), "Av");

  // Steps to index 2, address 34, which reads the card information of the new card.
  Form().NesteClick();
  EXPECT_EQ(Form().CardIndex, 2);
  EXPECT_EQ(Form().windowTitle(), "MCU3 (Ch:34) [15.06.2023 DRAINCONTROL]");
  EXPECT_FALSE(Form().Neste->isEnabled());
  EXPECT_TRUE(Form().Forrige->isEnabled());
  EXPECT_FALSE(Form().GroupBox3->isVisibleTo(&Form()));
  // The index stays for the next showing, whoever opens the window.
  Form().LukkClick();
  RegisterMcu3IoWindow(&Form());
  EnergyWindows().openMcu3Window();
  EXPECT_EQ(Form().CardIndex, 2);
  EXPECT_TRUE(Form().isVisible());
}

TEST_F(Mcu3IoFormTest, AFaultyCardShowsItInTheCaption) {
  Form().show();
  // A card that answers short.
  Sim().OnCommand(48, [](const SimRequest&) { return SimReply{Bytes({1, 2})}; });
  Form().TimerTimer();
  EXPECT_EQ(Form().windowTitle(), "Bad answer:3. MCUCh33 1");
  // The second card is silent.
  Sim().AnswerAddresses({33});
  Form().NesteClick();  // card information first, then the refresh
  // CardText keeps the card-information failure. The caption shows the failed refresh that
  // followed it.
  EXPECT_EQ(Form().CardText, "Answer errors. Com:3. MCUCh34");
  EXPECT_EQ(Form().windowTitle(), "No contact com:3. MCUCh34");
  // After another refresh of the silent card, CardText also says no contact.
  Form().Timer1Timer();
  EXPECT_EQ(Form().CardText, "No contact com:3. MCUCh34");
  // Back on card 33, whose command-48 reply is still short, so the refresh writes nothing into the
  // lists.
  Form().ForrigeClick();
  // Nothing written, the marks stay as the last good refresh left them.
  EXPECT_EQ(Form().Ut->item(1)->checkState(), Qt::Checked);
}

TEST_F(Mcu3IoFormTest, AHandSwitchLocksTheCardUntilTheNextRefresh) {
  Form().show();
  // Checking item 2 switches the output at once. Its bit 1<<2 = 4 goes into the fifth data byte of
  // a command-53 write.
  Form().Ut->item(2)->setCheckState(Qt::Checked);  // the user's click on output 3
  EXPECT_EQ(Sent(33, 53).back(), Bytes({32, 0, 0, 0, 4, 0}));
  EXPECT_EQ(Form().IODrawItem(true, 2), "Manual");
  // A hand switch disables stepping to another card until the next refresh clears ManualOutputs.
  EXPECT_FALSE(Form().Neste->isEnabled());
  Form().TimerTimer();
  EXPECT_TRUE(Form().ManualOutputs.isEmpty());
  EXPECT_TRUE(Form().Neste->isEnabled());
  // Switched off at once: the red lamp goes with it.
  Form().Ut->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Sent(33, 53).back(), Bytes({32, 0, 0, 0, 0, 2}));
  EXPECT_EQ(Form().IODrawItem(true, 1), "Av");
}

TEST_F(Mcu3IoFormTest, ATrackBarIsArmedByTheRefreshAndSetByTheUser) {
  Form().show();
  // The refresh places the bar at the card's value. A placement by the refresh does not enable the
  // send button.
  Form().TimerTimer();  // the refresh after the card information found the card
  EXPECT_FALSE(Form().Button2->isEnabled());
  Form().TrackBar1->setValue(180);  // the user's move
  EXPECT_TRUE(Form().Button2->isEnabled());
  // Once the user has moved the bar, a refresh leaves it alone. The text still shows the card's
  // 100.
  Form().TimerTimer();  // leaves the bar where the user put it
  EXPECT_EQ(Form().TrackBar1->value(), 180);
  EXPECT_EQ(Form().A1Ut->text(), "100");
  // Sends the bar value twice in a command-53 write, then disables the button until the next move.
  Form().Button2Click();
  EXPECT_EQ(Sent(33, 53).back(), Bytes({1, 180, 180, 0, 0, 0}));
  EXPECT_FALSE(Form().Button2->isEnabled());
}

TEST_F(Mcu3IoFormTest, ManualModeOnAHeatExchangerAlsoSwitchesOutputSeven) {
  Form().show();
  // Button 2 is manual mode. On a type 1 card this gives a mode write, a second write with output
  // seven's bit (1<<6 = 64), and one command-52 write.
  Form().Drift1Items->button(2)->click();
  EXPECT_EQ(Sent(33, 53), (std::vector<QByteArray>{Bytes({16, 0, 0, 2, 0, 0}), Bytes({32, 0, 0, 0, 64, 0})}));
  EXPECT_EQ(Sent(33, 52), std::vector<QByteArray>{Bytes({16, 0, 0, 0, 0, 0, 0, 30, 12, 155, 0, 2})});
  Form().NesteClick();  // type 4: the mode alone
  Form().Drift1Items->button(0)->click();
  // Button 0 on the type 4 card sends only the mode write, with a zero mode byte.
  EXPECT_EQ(Sent(34, 53), std::vector<QByteArray>{Bytes({16, 0, 0, 0, 0, 0})});
  EXPECT_FALSE(Form().Kalibrer->isVisibleTo(&Form()));
}

TEST_F(Mcu3IoFormTest, SendsTheClockAndSaysWhenItFailed) {
  Form().show();
  // The hour, minute and second fields of the expected request come from the fixture's clock.
  const QTime now = clock_.Now().time();
  Form().SetTimeClick();
  EXPECT_EQ(Sent(33, 52).back(), Bytes({6, 0, 0, 0, now.hour(), now.minute(), now.second(), 31, 1, 24, 0, 0}));
  // A good answer to the clock write shows no message box.
  EXPECT_TRUE(boxes_.Boxes().empty());
  // A three-byte reply to command 52 makes the clock write fail, and the failure is reported in
  // one box.
  Sim().OnCommand(52, [](const SimRequest&) { return SimReply{Bytes({1, 2, 3})}; });
  Form().SetTimeClick();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "Time Date");
  EXPECT_EQ(boxes_.Boxes()[0].text, "Synchronize of computer and MCU date time failed");
}

TEST_F(Mcu3IoFormTest, FeedsTheTrendOfTheLoggedChannels) {
  Form().show();
  const TPlotFrame& plot = *trend_.Plott;
  // The budget is 320 points. The first refresh has already used one point for each of the 8
  // series.
  EXPECT_EQ(plot.PointBudget(), 320 - 8);  // less the points of the first refresh
  EXPECT_EQ(plot.SeriesCount(), 8);
  // A series is named by its number followed by the channel name. Series 2 has no name and series
  // 5 takes the placeholder of an unnamed channel.
  EXPECT_EQ(plot.Series(1).name, "1T1.Warm Water");
  EXPECT_EQ(plot.Series(2).name, "");
  EXPECT_EQ(plot.Series(5).name, "5-----");
  ASSERT_FALSE(plot.Series(1).points.empty());
  EXPECT_DOUBLE_EQ(plot.Series(1).points.back().value, 41.2);
  ASSERT_FALSE(plot.Series(5).points.empty());
  EXPECT_DOUBLE_EQ(plot.Series(5).points.back().value, 40);  // W2
  EXPECT_DOUBLE_EQ(plot.Series(7).points.back().value, 60);  // W6
  EXPECT_FALSE(Form().AnalogActive[8]);
}

// Each case sets three rights and gives the expected state of four widgets: the outputs and mode,
// the edit button, the COM port field and the analog setups.
struct RightsCase {
  const char* name;
  bool admin, outputs, constructor;
  bool outputsEnabled, editVisible, comPortVisible, setupsVisible;
};

class Mcu3IoRightsTest : public Mcu3IoFormTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(Mcu3IoRightsTest, FollowTheLogOn) {
  const RightsCase& c = GetParam();
  AdminAccess = c.admin;
  RightActivateOutputs = c.outputs;
  ConstructorAccess = c.constructor;
  Form().show();
  EXPECT_EQ(Form().Ut->isEnabled(), c.outputsEnabled);
  EXPECT_EQ(Form().Drift1->isEnabled(), c.outputsEnabled);
  EXPECT_EQ(Form().Button1->isVisibleTo(&Form()), c.editVisible);
  // Kurver and Save follow the admin right alone, so the case list has no column for them.
  EXPECT_EQ(Form().Kurver->isEnabled(), c.admin);
  EXPECT_EQ(Form().ComPort->isVisibleTo(&Form()), c.comPortVisible);
  EXPECT_EQ(Form().AnalogueSetups->isVisible(), c.setupsVisible);
  EXPECT_EQ(Form().Save->isEnabled(), c.admin);
}

INSTANTIATE_TEST_SUITE_P(LogOns, Mcu3IoRightsTest,
                         ::testing::Values(RightsCase{"Administrator", true, false, false, true, true, false, true},
                                           RightsCase{"ActivateOutputs", false, true, false, true, false, false, true},
                                           RightsCase{"Constructor", false, false, true, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mcu3IoFormTest, ClosesAtLogOffAndKeepsItsSettings) {
  // Registering adds the window to the reopenable list under the key "MCUIO3".
  RegisterMcu3IoWindow(&Form());
  Form().show();
  ASSERT_EQ(ReopenableWindows().size(), 1u);
  EXPECT_EQ(ReopenableWindows()[0].key, "MCUIO3");
  // Check box n is stored as AnalogActive(n+1) on save. Unchecking box 0 clears the
  // AnalogActive1=True given by the settings text.
  Form().CheckBoxes[0]->setChecked(false);
  Form().CheckBoxes[1]->setChecked(true);
  Form().SaveClick();
  EXPECT_TRUE(ReadVarFilBool("MCU33", "AnalogActive2", false));
  EXPECT_FALSE(ReadVarFilBool("MCU33", "AnalogActive1", true));
  // The menu action writes its key and shows GroupBox4 at once, with no save.
  Form().ShowanalogueoutputsA21->trigger();
  EXPECT_TRUE(ReadVarFilBool("MCU33", "ShowanalogueoutputsA2", false));
  EXPECT_TRUE(Form().GroupBox4->isVisibleTo(&Form()));
  // A new COM port is written to the card's section as soon as the value changes.
  Form().ComPort->setValue(5);
  EXPECT_EQ(ReadVarFil("MCU33", "MCU3Com", ""), "5");
  TAskForm ask;
  PromptPlayer prompts(ask);
  // The queued answer is what the prompt returns when Button1Click asks for a name. SpinEdit1
  // selects output 4, list item 3.
  prompts.Queue("Pumpe");
  Form().SpinEdit1->setValue(4);
  Form().Button1Click();
  EXPECT_EQ(Form().Ut->item(3)->text(), "Pumpe");
  EXPECT_EQ(ReadVarFil("MCU33", "Output4", ""), "Pumpe");
  // A log-off closes the registered window through the rights hooks.
  CloseWindowAtLogOff(RightsWindow::Mcu3Io);
  EXPECT_FALSE(Form().isVisible());
}

TEST_F(Mcu3IoFormTest, ACardBeyondTheMcu3AddressesIsNeverAsked) {
  // Eight cards make index 8 reachable. Its address, 40, is past the MCU3 addresses, so the form
  // must not query it.
  NumberOfMCU3 = 8;
  Form().show();
  Form().CardIndex = 7;
  Form().NesteClick();  // address 40
  EXPECT_EQ(Form().Address(), 40);
  // Neither the card-information command nor the refresh command goes out, yet the texts still
  // report no contact.
  EXPECT_TRUE(Sent(40, 48).empty());
  EXPECT_TRUE(Sent(40, 50).empty());
  EXPECT_EQ(Form().CardText, "No contact com:3. MCUCh40");
  EXPECT_EQ(Form().windowTitle(), "No contact com:3. MCUCh40");
}

TEST_F(Mcu3IoFormTest, KeepsOneHeightPerCard) {
  Form().show();
  // The height is kept per card. Card 1's 520 is stored when the window closes.
  Form().resize(316, 520);
  Form().LukkClick();
  Form().CardIndex = 2;
  Form().show();
  // Card 2 has no stored height of its own and opens at 496.
  EXPECT_EQ(Form().height(), 496);
  Form().LukkClick();
  Form().CardIndex = 1;
  Form().show();
  EXPECT_EQ(Form().height(), 520);
  // The height of card 1 is kept in the program's own ini under the key Height1.
  EXPECT_EQ(ReadIni("melbzovc", "MCU3IOForm", "Height1", ""), "520");
}

}  // namespace
}  // namespace zov::test
