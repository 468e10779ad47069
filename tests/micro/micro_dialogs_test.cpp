// The Micro screen's pickers, keypad and restart dialog, and the inputs frame, as real
// windows under the offscreen platform; the restart goes to the simulated master card.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/ask_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/input_frame.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_shared.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/qt_print.h"

namespace {

// Drives the Micro screen's product and group pickers, colour swatches, keypad, restart dialog and
// inputs frame by clicking their controls. Each test then checks what the click leaves in the
// dialog's result fields, in the settings file and in the simulated card's state. The dialogs read
// and write shared globals directly, so the fixture empties the flash image before each test.
// Afterwards it clears the image again and sets the dosing machine, poll pause and both rights
// flags back to zero or false. Image values are set with SetMicroValue/SetMicroText before a
// dialog is built or shown.
class MicroDialogsTest : public zov::test::MicroLineTest {
 protected:
  MicroDialogsTest() { MicroFlashImage.Clear(); }
  ~MicroDialogsTest() override {
    MicroFlashImage.Clear();
    MicroDosingMachine = 0;
    MicroPollPause = 0;
    AdminAccess = false;
    RightRenameIO = false;
  }
};

TEST_F(MicroDialogsTest, ProductPickerListsProductsInUseAndTheFirstItemIsNone) {
  SetMicroText("ProductName", QStringLiteral("Soap"), 2);
  SetMicroText("ProductName", QStringLiteral("Chlorine"), 5);
  // Both products get a column width as well as a name; the two together are what this test sets
  // up to get them listed.
  SetMicroValue("ProductGridColWidth", 40, 2);
  SetMicroValue("ProductGridColWidth", 40, 5);
  TMicroPValgForm picker;
  picker.Preselect = 2;
  picker.show();
  QStringList items;
  for (QAbstractButton* b : picker.ProductButtons->buttons()) items << b->text();
  EXPECT_EQ(items, (QStringList{"0:Not selected", "2;Product :Soap", "5;Product :Chlorine"}));
  // Preselect 2 leaves the button with id 2 checked when the picker opens.
  EXPECT_TRUE(picker.ProductButtons->button(2)->isChecked());
  // Button ids follow list position. Id 2 is the third entry, product 5, so this click sets Tag to
  // 5, not 2, and also closes the picker.
  picker.ProductButtons->button(2)->click();
  EXPECT_EQ(picker.Tag, 5);
  EXPECT_FALSE(picker.isVisible());
  // Shown again because the previous click hid it; id 0 is the "Not selected" entry and yields Tag
  // 0.
  picker.show();
  picker.ProductButtons->button(0)->click();
  EXPECT_EQ(picker.Tag, 0);
}

TEST_F(MicroDialogsTest, GroupPicker) {
  TGruppeValgForm picker;
  // The first argument appears in the title. The second and third leave Groups[1] and LastInGroup
  // checked.
  picker.Prepare(130, 1, 3);
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Group number :130"));
  EXPECT_TRUE(picker.Groups[1]->isChecked());
  EXPECT_TRUE(picker.LastInGroup->isChecked());
  picker.Groups[4]->setChecked(true);
  picker.LastInGroup->setChecked(false);
  picker.Button1->click();
  EXPECT_EQ(picker.Value, 5);

  // With all three arguments 4, only the "Group-4. Bleach" entry stays selectable.
  picker.Prepare(4, 4, 4);
  QStringList selectable;
  for (QRadioButton* g : picker.Groups)
    if (g->isEnabled()) selectable << g->text();
  EXPECT_EQ(selectable, QStringList{"Group-4. Bleach"});
  picker.Button1->click();
  EXPECT_EQ(picker.Value, 4);
  // Once Button1 is clicked, every group is enabled again, so the restriction set by Prepare holds
  // only for that one pick.
  for (QRadioButton* g : picker.Groups) EXPECT_TRUE(g->isEnabled());
}

TEST_F(MicroDialogsTest, ColourAndKeypad) {
  TFontValg colours;
  colours.Swatches[4]->click();
  // The swatch click alone does not set the result here; Panel2 does, giving Result 4 from swatch
  // 4.
  colours.Panel2->click();
  EXPECT_EQ(colours.Result, 4);

  TKeyPadForm keys;
  keys.show();
  // The keypad opens at a fixed position, 550,200.
  EXPECT_EQ(keys.pos(), QPoint(550, 200));
  // Traced: keys 1, 4, 0 give "140". Key 10 empties the edit, and keys 7, 5 then give "75".
  for (int k : {1, 4, 0, 10, 7, 5}) keys.Keys[static_cast<std::size_t>(k)]->click();
  EXPECT_EQ(keys.Edit1->text(), QStringLiteral("75"));
  // Key 11 closes the keypad.
  keys.Keys[11]->click();
  EXPECT_FALSE(keys.isVisible());
}

TEST_F(MicroDialogsTest, RebootIsRefusedWhileAMachineReceivesProductsOrTheFlashIsSent) {
  TRestartForm restart;
  restart.show();
  // A nonzero dosing machine blocks the restart, and its number appears in the message.
  MicroDosingMachine = 3;
  restart.Button1->click();
  EXPECT_EQ(restart.Panel1->text(), QStringLiteral("Please wait.. Machine :3 still receive products"));
  EXPECT_TRUE(restart.Button1->isEnabled());
  MicroDosingMachine = 0;
  // Merely having the transfer window open is enough to refuse the restart with the flash message.
  TFlashUpdate flash;
  flash.show();
  restart.Button1->click();
  EXPECT_EQ(restart.Panel1->text(), QStringLiteral("Please wait until the data is downloaded to MCU flash"));
  // A refusal sends no clock selector to the card, leaves the poll pause at 0 and keeps the dialog
  // open.
  EXPECT_TRUE(card_.State().clockSelectors.empty());
  EXPECT_EQ(MicroPollPause, 0);
  EXPECT_TRUE(restart.isVisible());
}

TEST_F(MicroDialogsTest, RebootRestartsTheMasterCard) {
  // The MCURestart setting starts true so the test can see the successful restart clear it.
  WriteIniBool("VarFil", "ZovMicro", "MCURestart", true);
  TRestartForm restart;
  restart.show();
  const std::int64_t start = zov::TickMs();
  restart.Button1->click();
  // A successful restart sends selector 4 once, sets the poll pause to 15 and takes at least 5000
  // ms by the tick counter.
  EXPECT_EQ(card_.State().clockSelectors, std::vector<std::uint8_t>{4});
  EXPECT_EQ(MicroPollPause, 15);
  EXPECT_GE(zov::TickMs() - start, 5000);
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "MCURestart", true));
  EXPECT_FALSE(restart.isVisible());
  // Panel2 counts the tries; one answer from the card is enough.
  EXPECT_EQ(restart.Panel2->text(), QStringLiteral("1"));
}

TEST_F(MicroDialogsTest, RebootGivesUpAfterFiveTries) {
  WriteIniBool("VarFil", "ZovMicro", "MCURestart", true);
  card_.Edit([](zov::test::SimMicroState& st) { st.invalidClock = true; });  // an answer that is no answer
  TRestartForm restart;
  restart.show();
  restart.Button1->click();
  // When the card's reply is unusable, all five tries are spent. MCURestart stays set, and the
  // dialog stays open with Button1 enabled for another attempt.
  EXPECT_EQ(restart.Panel2->text(), QStringLiteral("5"));
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "MCURestart", false));
  EXPECT_TRUE(restart.isVisible());
  EXPECT_TRUE(restart.Button1->isEnabled());
}

TEST_F(MicroDialogsTest, InputsAreNamedByTheirWiringAndShownByTheirBits) {
  SetMicroValue("PumpTubeLeakage", 3);
  SetMicroValue("EmergencyStop", 15);
  SetMicroValue("CounterInput1", 13);
  // Inputs 3 and 15 (1-based) take their texts from the settings naming them. Input 3 shows the
  // inverter text because InverterSignal names it after PumpTubeLeakage did.
  SetMicroValue("InverterSignal", 3);  // a later name on the same input wins
  SetMicroText("ProductName", QStringLiteral("Soap"), 2);
  SetMicroValue("DrumPipeInput", 1, 2);
  SetMicroValue("LowLevelInput", 1, 2);
  SetMicroValue("DrumPipeInput", 1, 4);  // no low-level input: not named
  // A name in the Input16 setting replaces the whole item text, number included.
  WriteVarFil("ZovMicro", "Input16", "Door");
  TInputFrame frame;
  frame.LoadInputNames();
  QStringList names;
  for (int i = 0; i < frame.Inn->count(); ++i) names << frame.Inn->item(i)->text();
  EXPECT_EQ(names, (QStringList{"1", "2: DP - Soap", "3: Inverter error", "4", "5", "6", "7", "8", "9", "10", "11",
                                "12", "13: Dosing CNT", "14", "15: Emergency", "Door"}));
  // 0x8005 has bits 0, 2 and 15 set, so items 0, 2 and 15 (inputs 1, 3 and 16) are checked.
  frame.ShowInputs(0x8005);
  QList<int> on;
  for (int i = 0; i < frame.Inn->count(); ++i)
    if (frame.Inn->item(i)->checkState() == Qt::Checked) on << i;
  EXPECT_EQ(on, (QList<int>{0, 2, 15}));
}

TEST_F(MicroDialogsTest, OnlyUsersWhoMayRenameIoRenameAnInput) {
  TAskForm ask;
  zov::test::PromptPlayer prompts(ask);
  struct Row {
    bool admin, rename;
    const char* name;
  };
  // Rows: no right gives no prompt and the default "4". RightRenameIO or AdminAccess alone each
  // lead to one prompt whose answer is both stored and shown.
  for (const Row row : {Row{false, false, "4"}, Row{false, true, "Door"}, Row{true, false, "Lid"}}) {
    SCOPED_TRACE(row.name);
    AdminAccess = row.admin;
    RightRenameIO = row.rename;
    // Input4 is emptied for each row so a name stored by an earlier row cannot show up.
    WriteVarFil("ZovMicro", "Input4", "");
    TInputFrame frame;
    frame.LoadInputNames();
    prompts.seen.clear();
    prompts.Queue(QString::fromLatin1(row.name));
    // Item 3 is input 4; the prompt is prefilled with its current text "4".
    frame.InnClick(3);
    EXPECT_EQ(frame.Inn->item(3)->text(), QString::fromLatin1(row.name));
    const bool asked = row.admin || row.rename;
    EXPECT_EQ(ReadVarFil("ZovMicro", "Input4", ""), asked ? QString::fromLatin1(row.name) : QString());
    EXPECT_EQ(prompts.seen.size(), asked ? 1u : 0u);
    if (!prompts.seen.empty()) {
      EXPECT_EQ(prompts.seen[0].heading, QStringLiteral("Name of actual I/O: "));
      EXPECT_EQ(prompts.seen[0].text, QStringLiteral("4"));
    }
    // Drops any queued answer left unused, such as the "4" of the row without rights.
    prompts.Script({});
  }
}

}  // namespace
