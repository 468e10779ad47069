// The MCU I/O monitor as a real window on the offscreen platform against simulated MCU
// cards on a pty: what a refresh shows and sends, outputs switched by hand and the
// manual set that blocks stepping and closing, the restriction mask, the counters and
// the card taken out of service.
#include "mcu/mcu_io_form.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/ask_form.h"
#include "core/rights.h"
#include "mcu/card_windows.h"
#include "mcu/io_check_list.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu_frame.h"
#include "mcu/reload_flags.h"
#include "platform/ini_file.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/window_picture.h"

namespace zov::test {
namespace {

// The fixture writes this as Data/VarFil.ini. Card 1 lacks Mark2, so its counter names come from
// inputs 11 and 12; card 2 has Mark2 and OutPutRestriction=5. ActiveUser is the name written to
// the on/off log, and card 3 has no section.
constexpr char kMonitorVarFil[] =
    "[Program]\r\n"
    "ActiveUser=Kari\r\n"
    "[MCU1]\r\n"
    "Input5=Door\r\n"
    "Input6=Flow A\r\n"
    "Input11=Flow B\r\n"
    "Input12=Steam\r\n"
    "Output5=Pump 5\r\n"
    "Cnt1=1\r\n"
    "Cnt2=1\r\n"
    "EnergyFactor1=0.5\r\n"
    "[MCU2]\r\n"
    "Mark2=True\r\n"
    "Input5=Door\r\n"
    "Input6=Flow A\r\n"
    "Input11=Flow B\r\n"
    "Input12=Steam\r\n"
    "Cnt1=1\r\n"
    "Cnt2=2\r\n"
    "OutPutRestriction=5\r\n";

class McuIoFormTest : public Mcu12Test {
 protected:
  // Three MCU1 cards, one more than the line fixture sets, so stepping reaches a third. Rights
  // start cleared and each test grants what it needs. The analog callback only records the address
  // it is asked for.
  McuIoFormTest() : Mcu12Test(kMonitorVarFil) {
    NumberOfMCU1 = 3;
    ClearAllRights();
    AdminAccess = false;
    CounterSetupChanged = false;
    ask = std::make_unique<TAskForm>();
    form = std::make_unique<TMCUIOForm>();
    McuCardWindows().ShowMcu1Analog = [this](int address) { analogShown.push_back(address); };
  }
  ~McuIoFormTest() override {
    // The timer stops before the form is destroyed. Card windows, rights, flags and answered
    // states are globals, so they are reset here to keep them out of the next test.
    if (form) {
      form->Timer->stop();
      form.reset();
    }
    McuCardWindows() = {};
    ClearAllRights();
    AdminAccess = false;
    CounterSetupChanged = false;
    ResetMcuAnswered();
  }

  // Waits until the window is exposed, since the clicks and item rectangles below need a laid-out
  // view.
  void Show() {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The refresh timer is driven by the test, one refresh at a time.
    form->Timer->stop();
  }
  // A real click on output item `row`.
  void ClickOutput(int row) {
    // Clicks the centre of the item on the list viewport, so the form's own click handling runs
    // rather than a direct handler call.
    const QRect rect = form->Ut->visualItemRect(form->Ut->item(row));
    QTest::mouseClick(form->Ut->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
  std::vector<SimRequest> CommandsTo(int address) {
    std::vector<SimRequest> out;
    for (const SimRequest& r : Sim().Requests())
      if (r.address == address) out.push_back(r);
    return out;
  }
  QString VarFil(const QString& section, const QString& key) {
    return IniFile::Read(tree_.Path(QStringLiteral("Data/VarFil.ini")), section, key, QStringLiteral("<none>"));
  }

  std::unique_ptr<TAskForm> ask;
  std::unique_ptr<TMCUIOForm> form;
  std::vector<int> analogShown;
};

TEST_F(McuIoFormTest, ACardWithoutContactShowsOnlyItsCaption) {
  // Inputs 0x0011 set bits 0 and 4, so input rows 0 and 4 are ticked; outputs 0x10 ticks output
  // row 4.
  SetCard(1, [](SimMcu12State& s) { s.inputs = 0x0011; s.outputs = 0x10; });
  Show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MCU1 (Ch:1)  [15.03.2010]"));
  EXPECT_TRUE(form->Inn->Ticked(0));
  EXPECT_TRUE(form->Inn->Ticked(4));
  EXPECT_TRUE(form->Ut->Ticked(4));
  SaveWindowPicture(*form, QStringLiteral("mcu_io_form"));

  // Card 3: no contact since its last exchange. Nothing is asked of it.
  form->NesteClick();
  // Set while card 2 is shown, after the first step, so only card 3 is without contact when it is
  // reached.
  McuAnswered[3] = false;
  Sim().ClearRequests();
  form->NesteClick();
  EXPECT_EQ(form->CurrentAddress(), 3);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MCU1 (Ch:3) - NO CONTACT"));
  EXPECT_TRUE(CommandsTo(3).empty());
  // Card 3 is the last of three, so Neste is disabled and Forrige enabled.
  EXPECT_FALSE(form->Neste->isEnabled());
  EXPECT_TRUE(form->Forrige->isEnabled());
}

TEST_F(McuIoFormTest, AStatusThatDoesNotAnswerShowsEverythingOff) {
  SetCard(1, [](SimMcu12State& s) { s.inputs = 0xFFFF; s.outputs = 0xFF; });
  Show();
  ASSERT_TRUE(form->Ut->Ticked(0));
  Sim().ClearRequests();
  // The version answers, the status does not.
  Sim().OnCommand(0, [](const SimRequest&) { return SimReply::Silent(); });
  // One refresh with the status silent: all 16 inputs and 24 outputs show off and the emergency
  // stop box is disabled. The title keeps the version date read before.
  form->TimerTimer();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MCU1 (Ch:1)  [15.03.2010] - NO CONTACT"));
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(form->Inn->Ticked(i)) << i;
  for (int i = 0; i < 24; ++i) EXPECT_FALSE(form->Ut->Ticked(i)) << i;
  EXPECT_FALSE(form->Noedstopp->isEnabled());
}

TEST_F(McuIoFormTest, OutputFiveByHandBlocksSteppingAndClosingUntilTheCardShowsItOff) {
  RightActivateOutputs = true;
  Show();
  form->LoadCounterSettings();
  ASSERT_TRUE(form->Ut->isEnabled());
  Sim().ClearRequests();
  // Row 4 is output 5. The click sends command 3 with output 5 and 1, adds 5 to the manual set and
  // disables Neste.
  ClickOutput(4);
  ASSERT_TRUE(Sim().WaitForRequests(1, 2000));
  const SimRequest set = CommandsTo(1).front();
  EXPECT_EQ(set.command, 3);
  EXPECT_EQ(set.data, Bytes({5, 1}));
  EXPECT_EQ(form->ManualOutputs(), (std::set<int>{5}));
  EXPECT_FALSE(form->Neste->isEnabled());
  EXPECT_TRUE(Card(1).outputs & 0x10);

  form->TimerTimer();  // the card shows it on: it stays in the set
  EXPECT_EQ(form->ManualOutputs(), (std::set<int>{5}));
  SaveWindowPicture(*form, QStringLiteral("mcu_io_form_manual"));
  // Closing while a manual output is set is refused with a caution box, and Neste does not leave
  // card 1.
  form->close();
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("CAUTION !!!!"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Before closing menu, Please set manual outputs to off"));
  form->NesteClick();
  EXPECT_EQ(form->CurrentAddress(), 1);

  // The card switches it off itself.
  SetCard(1, [](SimMcu12State& s) { s.outputs = 0; });
  // Once a refresh reads output 5 as off, the set empties and both stepping and closing work
  // again.
  form->TimerTimer();
  EXPECT_TRUE(form->ManualOutputs().empty());
  EXPECT_TRUE(form->Neste->isEnabled());
  form->close();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(McuIoFormTest, AFailedSwitchOffKeepsTheOutputInTheSet) {
  // Here AdminAccess alone is enough to switch outputs.
  AdminAccess = true;
  Show();
  form->LoadCounterSettings();
  ClickOutput(4);
  ASSERT_EQ(form->ManualOutputs(), (std::set<int>{5}));
  // The switch-off gets no answer; the card keeps the output on.
  Sim().OnCommand(3, [](const SimRequest&) { return SimReply::Silent(); });
  // The second click switches the output off. With command 3 silent, the tick follows the user but
  // the output stays in the set, and FormCloseQuery refuses to close.
  ClickOutput(4);
  EXPECT_FALSE(form->Ut->Ticked(4));  // as the user set it
  EXPECT_EQ(form->ManualOutputs(), (std::set<int>{5}));
  EXPECT_FALSE(form->FormCloseQuery());
  // Another caller talks to the card again; the refresh shows output 5 on.
  McuStatus status;
  bool ok = false;
  // A successful status read from outside the form gives card 1 contact again, so the next refresh
  // reads the card.
  LesStatus(kTag, kPort, 1, 1, status, ok);
  ASSERT_TRUE(ok);
  form->TimerTimer();
  EXPECT_TRUE(form->Ut->Ticked(4));
  EXPECT_EQ(form->ManualOutputs(), (std::set<int>{5}));
  // An emergency stop reported by the card empties the set.
  SetCard(1, [](SimMcu12State& s) { s.status = 0x02; });
  // The card reports status 0x02 as an emergency stop, which clears the manual set.
  form->TimerTimer();
  EXPECT_TRUE(form->ManualOutputs().empty());
  EXPECT_FALSE(form->Noedstopp->isChecked());
}

TEST_F(McuIoFormTest, WithoutTheRightNoOutputIsSwitched) {
  Show();
  form->LoadCounterSettings();
  EXPECT_FALSE(form->Ut->isEnabled());
  Sim().ClearRequests();
  // A direct call of the handler is refused as well.
  form->Ut->SetTicked(2, true);
  form->UtClickCheck(2);
  EXPECT_FALSE(form->Ut->Ticked(2));
  EXPECT_TRUE(form->ManualOutputs().empty());
  EXPECT_TRUE(NoTraffic());
}

TEST_F(McuIoFormTest, RestrictionFiveDisablesOutputsOneAndThree) {
  RightActivateOutputs = true;
  Show();
  form->NesteClick();  // card 2: OutPutRestriction=5
  // Restriction 5 is binary 101: bits 0 and 2 block output rows 0 and 2, while rows 1 and 3 stay
  // enabled.
  auto enabled = [this](int row) { return bool(form->Ut->item(row)->flags() & Qt::ItemIsEnabled); };
  EXPECT_FALSE(enabled(0));
  EXPECT_TRUE(enabled(1));
  EXPECT_FALSE(enabled(2));
  EXPECT_TRUE(enabled(3));
  Sim().ClearRequests();
  // A ticked restricted row sends nothing, even through the handler.
  form->Ut->SetTicked(0, true);
  form->UtClickCheck(0);
  EXPECT_TRUE(NoTraffic());

  // The override right takes effect on LoadCounterSettings, which enables the restricted rows
  // again.
  RightOverrideOutputRestriction = true;
  form->LoadCounterSettings();
  EXPECT_TRUE(enabled(0));
  EXPECT_TRUE(enabled(2));
}

TEST_F(McuIoFormTest, CounterNamesFollowMark2) {
  // counters[1] is counter 1. With AsEnergy off, ValueLabels[0] shows its raw value.
  SetCard(1, [](SimMcu12State& s) { s.counters[1] = 2001; s.counters[2] = 7; });
  Show();
  // Card 1 without Mark2: inputs 11 and 12; counter 1 as a real value.
  EXPECT_EQ(form->NameLabels[0]->text(), QStringLiteral("Flow B"));
  EXPECT_EQ(form->NameLabels[1]->text(), QStringLiteral("Steam"));
  // Card 1 configures only Cnt1 and Cnt2, so the third name and value stay empty.
  EXPECT_EQ(form->NameLabels[2]->text(), QString());
  EXPECT_FALSE(form->Button1->isVisibleTo(form.get()));
  form->TimerTimer();
  EXPECT_EQ(form->ValueLabels[0]->text(), QStringLiteral("2001"));
  EXPECT_EQ(form->ValueLabels[2]->text(), QString());
  // Card 2 with Mark2: inputs 5 and 6, the "Analog" button and markers Cnt1..Cnt4.
  form->NesteClick();
  EXPECT_EQ(form->NameLabels[0]->text(), QStringLiteral("Door"));
  EXPECT_EQ(form->NameLabels[1]->text(), QStringLiteral("Flow A"));
  EXPECT_TRUE(form->Button1->isVisibleTo(form.get()));
  EXPECT_TRUE(form->CntMarkers[0]->isVisibleTo(form.get()));
  // "Cnt5" beside input 5, the first counter's input.
  const QRect row5 = form->Inn->visualItemRect(form->Inn->item(4));
  EXPECT_NEAR(form->CntMarkers[4]->y(), form->Inn->mapTo(form->InnBox, row5.topLeft()).y(), 3);
}

struct EnergyCase {
  const char* typed;
  const char* shown;
};

TEST_F(McuIoFormTest, TheEnergyFactorIsStoredAsTypedAndCountsAsANumber) {
  // Each case pairs the typed factor with counter 1 (2001) times that factor as shown. 2001 * 0.5
  // = 1000.5; a comma reads as a decimal point; text that is not a number counts as 0 and shows
  // 0.0; 2001 * 2 = 4002.0.
  const EnergyCase cases[] = {{"0.5", "1000.5"}, {"0,5", "1000.5"}, {"abc", "0.0"}, {"2", "4002.0"}};
  RightCalibratePumps = true;
  AdminAccess = true;
  SetCard(1, [](SimMcu12State& s) { s.counters[1] = 2001; });
  Show();
  // Switching to energy values is saved as AsEnergy=True and changes the counter group's title.
  form->AsEnergy->trigger();
  ASSERT_TRUE(form->AsEnergy->isChecked());
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("AsEnergy")), QStringLiteral("True"));
  EXPECT_TRUE(form->CntBox->title().endsWith(QStringLiteral(" Energy values")));
  PromptPlayer player(*ask);
  for (const EnergyCase& c : cases) {
    player.Queue(QString::fromLatin1(c.typed));
    // Opens the factor prompt for counter 1. The answer is stored exactly as typed, even when it
    // is not a number.
    form->Label1Click(1);
    EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("EnergyFactor1")), QString::fromLatin1(c.typed));
    form->TimerTimer();
    EXPECT_EQ(form->ValueLabels[0]->text(), QString::fromLatin1(c.shown)) << c.typed;
  }
  // The fourth prompt opened with the stored text of the third, abc.
  EXPECT_EQ(player.seen.back().heading, QStringLiteral("Counter Energy factor"));
  EXPECT_EQ(player.seen.back().text, QStringLiteral("abc"));
  // Real values again.
  form->AsEnergy->trigger();
  form->TimerTimer();
  EXPECT_EQ(form->ValueLabels[0]->text(), QStringLiteral("2001"));
}

TEST_F(McuIoFormTest, ACounterResetAsksOnlyForACounterAboveZero) {
  RightCalibratePumps = true;
  SetCard(1, [](SimMcu12State& s) { s.counters[5] = 0; s.counters[6] = 42; });
  Show();
  Sim().ClearRequests();
  // Label 1 here is counter 5. It reads 0, so no question is asked and no reset is sent; the only
  // frame is the read, command 13.
  form->Label17DblClick(1);  // counter 5 reads 0
  ASSERT_TRUE(Sim().WaitForRequests(1, 2000));
  EXPECT_EQ(Sim().Requests()[0].command, 13);
  EXPECT_EQ(Sim().Requests()[0].data, Bytes({5}));
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(Sim().Requests().size(), 1u);

  boxes_.QueueAnswers({IdNo, IdYes});
  // Counter 6 reads 42. The box shows that value as its caption and label index 2 in its text, and
  // No leaves the count at 42.
  form->Label17DblClick(2);  // counter 6 reads 42: No
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("42"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Counter Reset !!!\r\rDo you want to reset Counter:2"));
  EXPECT_EQ(boxes_.Boxes()[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(Card(1).counters[6], 42u);
  Sim().ClearRequests();
  // Yes: after the read, command 12 with counter 6 as its first byte resets the counter on the
  // card.
  form->Label17DblClick(2);  // Yes
  ASSERT_TRUE(Sim().WaitForRequests(2, 2000));
  const SimRequest start = Sim().Requests()[1];
  EXPECT_EQ(start.command, 12);
  EXPECT_EQ(start.data.left(1), Bytes({6}));
  EXPECT_EQ(Card(1).counters[6], 0u);

  // Without the right nothing is read.
  RightCalibratePumps = false;
  Sim().ClearRequests();
  form->Label17DblClick(2);
  EXPECT_TRUE(NoTraffic());
}

TEST_F(McuIoFormTest, SaveCntWritesTheSetUpAndSetsTheFlag) {
  RightCalibratePumps = true;
  AdminAccess = true;
  Show();
  form->LoadCounterSettings();
  // The save button appears only after a spin box changes and hides again once the values are
  // saved.
  EXPECT_FALSE(form->LagreTeller->isVisibleTo(form.get()));
  // SpinEdits[3] is Cnt4. Saving writes 2 for it, leaves Cnt1 at 1 and sets CounterSetupChanged.
  form->SpinEdits[3]->setValue(2);
  EXPECT_TRUE(form->LagreTeller->isVisibleTo(form.get()));
  QTest::mouseClick(form->LagreTeller, Qt::LeftButton);
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("Cnt4")), QStringLiteral("2"));
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("Cnt1")), QStringLiteral("1"));
  EXPECT_TRUE(CounterSetupChanged);
  EXPECT_FALSE(form->LagreTeller->isVisibleTo(form.get()));
}

TEST_F(McuIoFormTest, McuActivAfterStatusIsLoggedAndTakesTheCardOutOfService) {
  Show();
  EXPECT_TRUE(form->MCUAktiv->isChecked());
  EXPECT_FALSE(form->MCUAktiv->isEnabled());
  // Without RightSetMcu1Active, StatusClick leaves the checkbox disabled.
  form->StatusClick();  // no right: stays disabled
  EXPECT_FALSE(form->MCUAktiv->isEnabled());
  RightSetMcu1Active = true;
  // With the right, a click on the status group at (140, 10) unlocks the checkbox. Unchecking it
  // stores False, clears McuActive[1], disables the box again and appends one log line with date,
  // time, card, status and the ActiveUser from the INI.
  QTest::mouseClick(form->StatusBox, Qt::LeftButton, Qt::NoModifier, QPoint(140, 10));
  ASSERT_TRUE(form->MCUAktiv->isEnabled());
  QTest::mouseClick(form->MCUAktiv, Qt::LeftButton);
  EXPECT_FALSE(form->MCUAktiv->isChecked());
  EXPECT_FALSE(form->MCUAktiv->isEnabled());
  EXPECT_FALSE(McuActive[1]);
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("MCUActiv")), QStringLiteral("False"));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/MCUSetOnOff.Txt")),
            QByteArray("31.01.2024;10:15:02;MCU:1;Status:False;User:Kari\r\n"));
  // Stepping away and back puts the stored states back without a log line.
  McuActive[1] = true;
  McuActive[2] = false;
  form->NesteClick();
  EXPECT_TRUE(form->MCUAktiv->isChecked());
  EXPECT_TRUE(McuActive[2]);
  form->ForrigeClick();
  EXPECT_FALSE(form->MCUAktiv->isChecked());
  EXPECT_FALSE(McuActive[1]);
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Error/MCUSetOnOff.Txt")).count('\n'), 1);
}

TEST_F(McuIoFormTest, AnalogOpensThePageOfTheCardWithTheRight) {
  Show();
  form->NesteClick();
  // Without RightActivateOutputs the Analog button does nothing. After the right is granted and
  // LoadCounterSettings runs, a click asks for card 2's analog page.
  form->Button1Click();
  EXPECT_TRUE(analogShown.empty());
  RightActivateOutputs = true;
  form->LoadCounterSettings();
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(analogShown, std::vector<int>{2});
}

TEST_F(McuIoFormTest, TheLoggingPanelHidesTheCounterGroup) {
  AdminAccess = true;
  Show();
  form->LoadCounterSettings();
  // With the counters shown, the window ends 210 pixels below the top of the counter group. Hiding
  // the group takes its height off the window and saves LoggPanel=False.
  const int shownHeight = form->height();
  EXPECT_EQ(shownHeight, form->CntBox->y() + 210);
  form->LoggPanel->trigger();
  EXPECT_FALSE(form->CntBox->isVisibleTo(form.get()));
  EXPECT_EQ(form->height(), form->CntBox->y() + 210 - form->CntBox->height());
  EXPECT_EQ(VarFil(QStringLiteral("MCU1"), QStringLiteral("LoggPanel")), QStringLiteral("False"));
}

}  // namespace
}  // namespace zov::test
