// The MVC card window against a simulated MV/MVC card on a pty, with the card's record
// set the way the card polling leaves it.
#include "washer/mv_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "core/ini_access.h"
#include "mcu/analog_kal_form.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/mvc_card_records.h"
#include "supervision/trobbel.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/waiting.h"
#include "tests/support/window_picture.h"
#include "tests/washer/picture_fixture.h"

namespace zov::test {
namespace {

// The set-up text declares three MVC cards and gives card 1 two input names, a counter name, a
// factor written with a decimal comma and a counter type. Washer 3 is the only washer with a name,
// so card 3 shows "W-Three" and card 1 falls back to "Extractor1".
const QByteArray kMvVarFil =
    "[Program]\r\nNumberOfMVC=3\r\n"
    "[MVC1]\r\nInput1=Start\r\nInput3=Program bit\r\nCntName1=Water\r\nCounterFactor1=1,5\r\nCnt1=1\r\n"
    "[Extractor3]\r\nName=W-Three\r\n";

// Each test gets a fresh TMVForm on card 1. The records of cards 1..3 are set to contact with the
// card active before the window is built, so the first refresh reads cards that answer.
class MvFormTest : public PictureTest {
 protected:
  MvFormTest() : PictureTest(kMvVarFil) {
    // Without washers card n is record n at address n + 39, whatever a test before left.
    NumberOfWashers = 0;
    // NumberOfMVC limits the cards that Next can reach and the cards that "All" writes. The "All"
    // test with a count of 9 depends on this being 3.
    NumberOfMVC = 3;
    // The records outlive a test, so they are cleared before cards 1..3 are set. Without this,
    // fields left by an earlier test, such as pendingInputs, would leak into this one.
    ClearRecords();
    for (int n = 1; n <= 3; ++n)
      Record(n, [](TMvcCard& card) {
        card.contact = 1;
        card.cardActive = true;
      });
    // The window is built only after the records are set, so whatever it reads on its first show
    // already sees cards 1..3 in contact.
    form_ = std::make_unique<TMVForm>();
  }
  ~MvFormTest() override {
    // The window goes first; the clear that follows leaves default records in every slot from 0 to
    // kMaxMvcCards for the next test.
    form_.reset();
    ClearRecords();
  }
  static void ClearRecords() {
    // The bound is inclusive, so record kMaxMvcCards is reset along with card 0 and everything
    // between.
    for (int n = 0; n <= kMaxMvcCards; ++n) Record(n, [](TMvcCard& card) { card = TMvcCard(); });
  }
  static void Record(int n, const std::function<void(TMvcCard&)>& change) { ChangeMvcRecord(n, change); }
  static TMvcCard RecordOf(int n) { return MvcRecordOf(n); }
  TMVForm& Shown() {
    form_->show();
    return *form_;
  }
  // setCheckState marks the item without a mouse click, so it works even while the list or its
  // panel is disabled; the rights test depends on that.
  static void Tick(QListWidget* list, int row) { list->item(row)->setCheckState(Qt::Checked); }

  std::unique_ptr<TMVForm> form_;
};

TEST_F(MvFormTest, AWasherFrameOpensItsCardAndTheMenuOpensCardOne) {
  // ShowMvcCard(3) opens the window the way a washer frame does. Card 3 sits at address 3 + 39 =
  // 42, which the group title carries, and Next is disabled because 3 equals NumberOfMVC.
  ShowMvcCard(3);
  EXPECT_EQ(form_->Card(), 3);
  EXPECT_EQ(form_->Address(), 42);
  EXPECT_EQ(form_->InputsGroup->title(), QStringLiteral("MVC :42"));
  EXPECT_EQ(form_->WasherName->text(), QStringLiteral("W-Three"));
  EXPECT_TRUE(form_->Previous->isEnabled());
  EXPECT_FALSE(form_->Next->isEnabled());
  // Every request sent while card 3 is shown must go to address 42 and none to card 1's address
  // 40.
  for (const SimRequest& r : Sim().Requests()) EXPECT_EQ(r.address, 42);
  form_->close();
  // Reopening through show alone, as the menu does, returns to card 1 and rereads its names and
  // factors from the set-up text.
  form_->show();
  EXPECT_EQ(form_->Card(), 1);
  EXPECT_EQ(form_->WasherName->text(), QStringLiteral("Extractor1"));
  EXPECT_EQ(form_->MvInputs->item(0)->text(), QStringLiteral("Start"));
  EXPECT_EQ(form_->CounterLabels[1]->text(), QStringLiteral("Water"));
  // "1,5" is parsed with the comma as the decimal point, which gives 1.5, while the tooltip keeps
  // the text exactly as stored.
  EXPECT_DOUBLE_EQ(form_->CounterFactor(1), 1.5);
  EXPECT_EQ(form_->CounterValues[1]->toolTip(), QStringLiteral("Factor :1,5"));
  // The set-up text has no output entries, so these labels for outputs 1 and 3 come from the
  // window itself.
  EXPECT_EQ(form_->OutputLabels[1]->text(), QStringLiteral("Valve"));
  EXPECT_EQ(form_->OutputLabels[3]->text(), QStringLiteral("Hold Machine"));
  form_->NextClick();
  EXPECT_EQ(form_->Card(), 2);
  form_->PreviousClick();
  EXPECT_EQ(form_->Card(), 1);
}

// The test value is a bit mask of the ticked MV inputs, where item i sets bit i.
TEST_F(MvFormTest, AnAdministratorsManualTestSetsTheTestValueOfOneCardOrOfAll) {
  AdminAccess = true;
  TMVForm& form = Shown();
  // ApplyRights runs after the window is shown, so the administrator flag set above reaches the
  // Man box and the signal panel.
  form.ApplyRights();
  form.Man->setChecked(true);
  EXPECT_FALSE(form.SignalPanel->isHidden());
  Tick(form.MvInputs, 0);
  Tick(form.MvInputs, 2);
  // The refresh leaves the ticked inputs alone while "Man" is on.
  Record(1, [](TMvcCard& card) { card.terminalInputs = 0; });
  form.Timer1Timer();
  EXPECT_EQ(form.MvInputs->item(0)->checkState(), Qt::Checked);
  // Items 0 and 2 give 1 + 4 = 5. The value is written to card 1's pendingInputs and shown in the
  // button text, and the ticks are cleared afterwards, so the next mask starts empty.
  form.Signal->click();
  EXPECT_EQ(RecordOf(1).pendingInputs, 5);
  EXPECT_EQ(form.Signal->text(), QStringLiteral("Signal (5)"));
  EXPECT_EQ(form.MvInputs->item(0)->checkState(), Qt::Unchecked);
  // "All" with more cards than there are: cards 1..NumberOfMVC.
  Tick(form.MvInputs, 1);
  // Ticking item 1 alone gives a mask of 2. A count of 9 is cut down to NumberOfMVC, so cards 1..3
  // each get 2 and card 4's record stays at 0.
  form.AllCount->setValue(9);
  form.All->click();
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(RecordOf(n).pendingInputs, 2) << n;
  EXPECT_EQ(RecordOf(4).pendingInputs, 0);
}

// Without AdminAccess the controls are disabled, and the test also calls the slots directly. The
// slots must refuse on their own: no record gets a mask and the button keeps its plain text.
TEST_F(MvFormTest, AnotherUsersSignalChangesNothing) {
  TMVForm& form = Shown();
  EXPECT_FALSE(form.Man->isEnabled());
  EXPECT_FALSE(form.SignalPanel->isEnabled());
  form.Man->setChecked(true);
  Tick(form.MvInputs, 0);
  form.SignalClick();
  form.AllCount->setValue(3);
  form.AllClick();
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(RecordOf(n).pendingInputs, 0) << n;
  EXPECT_EQ(form.Signal->text(), QStringLiteral("Signal"));
  // The log-on reaches the window through its rights entry.
  AdminAccess = true;
  // ApplyWindowRights updates the open window. MvcActive stays disabled, because only the
  // card-mode prompt tested further down enables it.
  ApplyWindowRights(RightsWindow::MvWindow);
  EXPECT_TRUE(form.Man->isEnabled());
  EXPECT_TRUE(form.Counters->isEnabled());
  EXPECT_FALSE(form.MvcActive->isEnabled());
}

TEST_F(MvFormTest, TheRefreshShowsTheRecordTheCountersAndTheFirmware) {
  Record(1, [](TMvcCard& card) {
    // Bit i of digitalInputs sets DigInputs item i: 0b0101 checks item 0 and leaves item 1
    // unchecked.
    card.digitalInputs = 0b0101;
    // 0b10010 has bits 1 and 4 set, so MvInputs items 1 and 4 are the ones checked.
    card.terminalInputs = 0b10010;
    // Relay bits 0 and 2 mark outputs 1 and 3 on; output 2 stays off.
    card.relayStatus = 0b101;
    // The temperatures are tenths of a degree: 215 shows as "21.5 °C" and 7 as "0.7 °C". value3 is
    // also divided by ten (655 shows as "65.5"), while value4 shows as is, with raw4 in its
    // tooltip.
    card.digitalTemperature1 = 215;
    card.digitalTemperature2 = 7;
    card.value4 = 12;
    card.raw4 = 612;
    card.value3 = 655;
    card.analogOut = 40;
    card.programNumber = 12;
    card.kilo = 23;
  });
  TMVForm& form = Shown();
  form.Timer1Timer();
  EXPECT_EQ(form.DigInputs->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(form.DigInputs->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(form.MvInputs->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(form.MvInputs->item(4)->checkState(), Qt::Checked);
  EXPECT_TRUE(form.OutputMarkedOn(1));
  EXPECT_FALSE(form.OutputMarkedOn(2));
  EXPECT_TRUE(form.OutputMarkedOn(3));
  EXPECT_EQ(form.SensorValues[1]->text(), QStringLiteral("21.5 °C"));
  EXPECT_EQ(form.SensorValues[2]->text(), QStringLiteral("0.7 °C"));
  EXPECT_EQ(form.SensorValues[4]->text(), QStringLiteral("12"));
  EXPECT_EQ(form.SensorValues[4]->toolTip(), QStringLiteral("612"));
  EXPECT_EQ(form.SensorValues[3]->text(), QStringLiteral("65.5"));
  EXPECT_EQ(form.AnalogOut->title(), QStringLiteral("Analogue out :40"));
  EXPECT_EQ(form.PrgEdit->text(), QStringLiteral("12"));
  EXPECT_EQ(form.KgEdit->text(), QStringLiteral("23"));
  // The simulated card counts 17, 0x01020304, 0 and 65536.
  EXPECT_EQ(form.CounterValues[1]->text(), QStringLiteral("17"));
  // 0x01020304 = 16777216 + 131072 + 768 + 4 = 16909060, shown in full. Counter 3, whose count is
  // 0, shows "wait..." instead of a number.
  EXPECT_EQ(form.CounterValues[2]->text(), QStringLiteral("16909060"));
  EXPECT_EQ(form.CounterValues[3]->text(), QStringLiteral("wait..."));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Firmware :2.1.7"));
  // Values from the touch screen's status.
  EXPECT_EQ(form.DisplayValues[0]->text(), QStringLiteral("5"));
  EXPECT_EQ(form.DisplayValues[6]->text(), QStringLiteral("31"));
  EXPECT_EQ(form.CounterTypes[1]->currentText(), QStringLiteral("Pulse"));
  EXPECT_EQ(form.CounterTypes[2]->currentText(), QStringLiteral("Time"));
  EXPECT_EQ(form.CounterTypes[3]->currentText(), QStringLiteral("Off"));

  // A card without contact: the caption says so and the values stay.
  Record(1, [](TMvcCard& card) {
    card.contact = 0;
    card.digitalTemperature1 = 300;
  });
  // With contact 0 the refresh writes only the error caption. The record's new temperature of 300
  // does not replace the "21.5 °C" already shown.
  form.Timer1Timer();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Error com :3. Card :1"));
  EXPECT_EQ(form.SensorValues[1]->text(), QStringLiteral("21.5 °C"));
  SaveWindowPicture(form, QStringLiteral("mvc_card_form"));
}

TEST_F(MvFormTest, WithProtocol31ActiveTheFirstTwoCountersShowItsLabelsWithoutValues) {
  // The card reports protocol 31 before the window opens. Showing picks "0  Set inactive" without
  // asking the card; only ReadProtocol31 reads the card's flag.
  mvCard_.Edit([](SimMvState& s) { s.protocol31 = 1; });
  AdminAccess = true;
  TMVForm& form = Shown();
  EXPECT_EQ(form.Prot31Box->currentText(), QStringLiteral("0  Set inactive"));  // the showing's own choice
  form.ReadProtocol31();
  EXPECT_EQ(form.Prot31Box->currentText(), QStringLiteral("Prot31 Activated"));
  // While protocol 31 is active, counters 1 and 2 get its labels and their values and types are
  // hidden; counter 3 is untouched.
  EXPECT_EQ(form.CounterLabels[1]->text(), QStringLiteral("1 Protocol-31 Data"));
  EXPECT_EQ(form.CounterLabels[2]->text(), QStringLiteral("2 Protocol-31 Clk"));
  EXPECT_TRUE(form.CounterValues[1]->isHidden());
  EXPECT_TRUE(form.CounterTypes[2]->isHidden());
  EXPECT_FALSE(form.CounterValues[3]->isHidden());
  // Set inactive from the box.
  form.Prot31BoxChange(0);
  form.Prot31Box->setCurrentIndex(0);
  EXPECT_TRUE(form.ActivateProt31->isEnabled());
  form.ActivateProt31Click();
  EXPECT_EQ(mvCard_.State().protocol31, 0);
  EXPECT_EQ(form.CounterLabels[1]->text(), QStringLiteral("Water"));
  EXPECT_FALSE(form.CounterValues[1]->isHidden());
}

TEST_F(MvFormTest, TheFourToTwentyMilliampOptionSurvivesAReloadAndHideCountersIsNotRead) {
  AdminAccess = true;
  TMVForm& form = Shown();
  // Option 4 starts checked. Triggering it hides sensor panel 4, clears channel4InUse in card 1's
  // record and stores "False" under key "4" of section MVC1.
  ASSERT_TRUE(form.DisplayOptions[4]->isChecked());
  form.DisplayOptions[4]->trigger();
  EXPECT_TRUE(form.SensorPanels[4]->isHidden());
  EXPECT_EQ(RecordOf(1).channel4InUse, 0);
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("4"), QString()), QStringLiteral("False"));
  // LoadCard rereads the stored option, so it stays unchecked and panel 4 stays hidden. The
  // analogue sensor group stays visible until option 3 is triggered.
  form.LoadCard();
  EXPECT_FALSE(form.DisplayOptions[4]->isChecked());
  EXPECT_TRUE(form.SensorPanels[4]->isHidden());
  EXPECT_FALSE(form.AnalogSensors->isHidden());  // pt-100 still shows
  form.DisplayOptions[3]->trigger();
  EXPECT_TRUE(form.AnalogSensors->isHidden());
  form.DisplayOptions[0]->trigger();
  EXPECT_TRUE(form.Counters->isHidden());
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("0"), QString()), QStringLiteral("True"));
  // Option 0 is stored as "True", but a new window does not read it back: it starts unchecked with
  // the counters visible.
  form_ = std::make_unique<TMVForm>();
  form_->show();
  EXPECT_FALSE(form_->DisplayOptions[0]->isChecked());
  EXPECT_FALSE(form_->Counters->isHidden());
}

TEST_F(MvFormTest, CounterFactorsResetsTypesAndNames) {
  AdminAccess = true;
  TMVForm& form = Shown();
  // The factor with Ctrl: kept as typed, a text that is no number counts 0.
  prompts_->Queue(QStringLiteral("2.5"));
  Click(form.CounterValues[2], Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(form.CounterFactor(2), 2.5);
  EXPECT_EQ(form.CounterValues[2]->toolTip(), QStringLiteral("Factor :2.5"));
  prompts_->Queue(QStringLiteral("abc"));
  form.CounterValueClick(2, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(form.CounterFactor(2), 0);
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("CounterFactor2"), QString()), QStringLiteral("abc"));
  // The reset, asked first.
  boxes_.QueueAnswers({IdNo});
  form.CounterValueClick(1, Qt::NoModifier);
  EXPECT_EQ(mvCard_.State().counts[0], 17u);
  boxes_.QueueAnswers({IdYes});
  form.CounterValueClick(1, Qt::NoModifier);
  EXPECT_EQ(mvCard_.State().counts[0], 0u);
  const std::vector<MessageBoxRequest> shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, QStringLiteral("User handling"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Confirm that you whant to reset counter :1"));
  EXPECT_EQ(shown[2].caption, QStringLiteral("info"));
  EXPECT_EQ(shown[2].text, QStringLiteral("Reset counter :1\ron card :40\rTrue"));
  // A type: the card's code, stored by the item's index.
  form.CounterTypeClick(3, 1);
  EXPECT_EQ(mvCard_.State().counterKinds[2], 1);
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("Cnt3"), QString()), QStringLiteral("1"));
  // Only address 1 answers and byte timeouts are short, so setting counter 4 sends at least four
  // requests, ends in the error box and leaves that counter's kind at 1.
  Sim().AnswerAddresses({1});  // the MV card falls silent
  const zov::test::ShortByteTimeOut shortBytes;
  const std::size_t sent = Sim().Requests().size();
  form.CounterTypeClick(4, 2);
  EXPECT_GE(Sim().Requests().size(), sent + 4);
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("Start counter error :4"));
  EXPECT_EQ(mvCard_.State().counterKinds[3], 1);
  // A name.
  prompts_->Queue(QStringLiteral("Steam"));
  // Counter names are prompted without Ctrl and stored under CntName4 in section MVC1.
  form.CounterLabelClick(4);
  EXPECT_EQ(form.CounterLabels[4]->text(), QStringLiteral("Steam"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("CntName4"), QString()), QStringLiteral("Steam"));
}

TEST_F(MvFormTest, OutputsSwitchByTheTimedOutputForAnAdministratorWithTheRight) {
  AdminAccess = true;
  TMVForm& form = Shown();
  // Switching needs both AdminAccess and RightActivateOutputs. With only the first, no timed
  // output reaches the card.
  form.OutputClick(1);
  EXPECT_TRUE(mvCard_.State().outputTimes.empty());  // the right to switch outputs is missing
  RightActivateOutputs = true;
  // Switching on sends a time of 0xFFFF and switching off sends 0, and the output mark follows
  // each answered command.
  form.OutputClick(1);
  EXPECT_EQ(mvCard_.State().outputTimes.at(1), 0xFFFF);
  EXPECT_TRUE(form.OutputMarkedOn(1));
  form.OutputClick(3);
  EXPECT_EQ(mvCard_.State().outputTimes.at(3), 0xFFFF);
  form.OutputClick(1);
  EXPECT_EQ(mvCard_.State().outputTimes.at(1), 0);
  EXPECT_FALSE(form.OutputMarkedOn(1));
  Sim().AnswerAddresses({1});  // the MV card falls silent
  const zov::test::ShortByteTimeOut shortBytes;
  // With the card silent the output stays unmarked, and a "Caution !" box with the error icon
  // reports the failure.
  form.OutputClick(2);
  EXPECT_FALSE(form.OutputMarkedOn(2));
  ASSERT_FALSE(boxes_.Boxes().empty());
  EXPECT_EQ(boxes_.Boxes().back().caption, QStringLiteral("Caution !"));
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("MVC I/O Error"));
  EXPECT_EQ(boxes_.Boxes().back().icon, BoxIcon::Error);
}

TEST_F(MvFormTest, TheCardModeAsksAnAdministratorAndSwitchesTheCard) {
  AdminAccess = true;
  TMVForm& form = Shown();
  boxes_.QueueAnswers({IdYes});
  // The mode panel asks first. After "Yes" MvcActive is enabled, but Log stays disabled until
  // ConstructorAccess is set.
  form.ModePanelClick();
  EXPECT_TRUE(form.MvcActive->isEnabled());
  EXPECT_FALSE(form.Log->isEnabled());
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("Confirm that you whant to discative or activate MVC :40"));
  // Each MvcActive click toggles the card. Switching off sets the caption "Card Off", clears
  // cardActive and stores "False" under CardActive; the second click sets cardActive again.
  form.MvcActive->click();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Card Off"));
  EXPECT_FALSE(RecordOf(1).cardActive);
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("CardActive"), QString()), QStringLiteral("False"));
  form.MvcActive->click();
  EXPECT_TRUE(RecordOf(1).cardActive);
  ConstructorAccess = true;
  form.ModePanelClick();
  EXPECT_TRUE(form.Log->isEnabled());
  // Logging hides the display values and stores "True" under Logging.
  form.Log->click();
  EXPECT_TRUE(form.ValuesInDisplay->isHidden());
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC1"), QStringLiteral("Logging"), QString()), QStringLiteral("True"));
}

TEST_F(MvFormTest, TheTouchScreenTakesAValueAndTheAnalogueOutputItsSetting) {
  AdminAccess = true;
  TMVForm& form = Shown();
  // Chooser entry 6 shows the spin box holding the display's value of 99. Sending 120 writes
  // setting 6, resets the chooser to 0 and disables ActivateValue.
  form.Chooser->setCurrentIndex(6);
  form.ChooserChange(6);
  EXPECT_FALSE(form.NewValue->isHidden());
  EXPECT_EQ(form.NewValue->value(), 99);  // "Max Program" as the display holds it
  form.NewValue->setValue(120);
  form.ActivateValueClick();
  EXPECT_EQ(mvCard_.State().settings.at(6), 120);
  EXPECT_EQ(form.Chooser->currentIndex(), 0);
  EXPECT_FALSE(form.ActivateValue->isEnabled());
  form.Chooser->setCurrentIndex(1);
  form.ChooserChange(1);
  EXPECT_FALSE(form.DisplayFlags->isHidden());
  // Entry 1 takes flags instead of a number: items 0 and 9 give 1 + 512 = 0x201.
  Tick(form.DisplayFlags, 0);
  Tick(form.DisplayFlags, 9);
  form.ActivateValueClick();
  EXPECT_EQ(mvCard_.State().settings.at(1), 0x201);
  // Changing AoutValue enables SetValue; the click writes 60 to the card and disables the button
  // again.
  form.AoutValue->setValue(60);
  EXPECT_TRUE(form.SetValue->isEnabled());
  form.SetValueClick();
  EXPECT_EQ(mvCard_.State().analogOut, 60);
  EXPECT_FALSE(form.SetValue->isEnabled());
}

TEST_F(MvFormTest, NamesAreCopiedToTheNextCardAndTheAnalogValuesOpenTheirCalibration) {
  AdminAccess = true;
  TMVForm& form = Shown();
  prompts_->Queue(QStringLiteral("Door"));
  // A name is prompted only with Ctrl, so the single queued "Door" is consumed by the second call
  // and only one prompt is seen.
  form.InputNameClick(false, 2, Qt::NoModifier);  // without Ctrl: no prompt
  form.InputNameClick(false, 2, Qt::ControlModifier);
  EXPECT_EQ(form.MvInputs->item(1)->text(), QStringLiteral("Door"));
  ASSERT_EQ(prompts_->seen.size(), 1u);
  // CopyNames writes all of card 1's input names into MVC2, including the ones taken from the
  // set-up text, so card 2 shows "Door" after Next.
  form.CopyNames->click();
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC2"), QStringLiteral("Input1"), QString()), QStringLiteral("Start"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC2"), QStringLiteral("Input2"), QString()), QStringLiteral("Door"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("MVC2"), QStringLiteral("Input3"), QString()), QStringLiteral("Program bit"));
  form.NextClick();
  EXPECT_EQ(form.MvInputs->item(1)->text(), QStringLiteral("Door"));

  TAnalogKalForm calibration;
  int card = 0, channel = 0;
  // WhenModal catches the modal calibration window, records its card and channel and rejects it so
  // CalibrationClick returns. The window is now on card 2, at address 41.
  WhenModal<TAnalogKalForm>([&](TAnalogKalForm* window) {
    card = window->Card();
    channel = window->Channel();
    window->reject();
  });
  form.CalibrationClick(3);
  EXPECT_EQ(card, 41);
  EXPECT_EQ(channel, 3);
}

// A poll of a silent card holds the card's lock and then writes its no-contact line; the
// window's refresh waits for the lock meanwhile, and neither side waits for good.
class SilentCardPolls : public TTrobbel {
 public:
  // The thread polls card 1 at address 40 polls_ times.
  explicit SilentCardPolls(int polls) : TTrobbel(kMcuTestPort, QDate(2024, 1, 31)), polls_(polls) {}
  // Atomic because the worker writes it while the test thread reads it after the spin.
  std::atomic<int> done{0};

 protected:
  void Execute() override {
    for (int i = 0; i < polls_; ++i) {
      MvcPoll(1, 40);
      done = i + 1;
    }
  }

 private:
  int polls_;
};

// The test thread keeps calling Timer1Timer while the worker makes 200 polls of the silent card.
// SpinUntil fails the test if the worker never finishes; done == 200 shows every poll ran, and
// ticks > 0 shows the refresh ran at least once.
TEST_F(MvFormTest, TheRefreshDuringPollsOfASilentCardEndsWithoutDeadlock) {
  RecordingThreadServices services;
  Sim().AnswerAddresses({1});  // the MV card is silent
  const zov::test::ShortByteTimeOut shortBytes;
  Record(1, [](TMvcCard& card) { card.contact = 0; });
  TMVForm& form = Shown();
  SilentCardPolls polls(200);
  polls.start();
  int ticks = 0;
  ASSERT_TRUE(SpinUntil([&] {
    form.Timer1Timer();
    ++ticks;
    return polls.isFinished();
  }));
  EXPECT_EQ(polls.done, 200);
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Error com :3. Card :1"));
}

}  // namespace
}  // namespace zov::test
