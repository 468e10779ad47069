// The trouble set-up window and its two dialogs as real windows on the offscreen
// platform, on a real VarFil.ini: what they show, what Save writes, what is dropped, and
// the stop table's mask.
#include "supervision/trobbel_setups.h"

#include "core/col_width_form.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/reload_flags.h"
#include "platform/ini_file.h"
#include "supervision/trobbel_setups_dialogs.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/modal_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using zov::test::BoxRecorder;
using zov::test::WhenModal;

// The VarFil every test opens unless it passes its own. Trouble1 fills row 1 completely and names
// card 3, whose inputs are named in [MCU3]. Trouble2 uses MCU2 card 17, which has a 32-input name
// in [MCU17]. Trouble3 has card 16 and Trouble4 has a card that is not a number; these feed the
// input-choice cases.
constexpr char kTroubleVarFil[] =
    "[Program]\r\n"
    "NumberOfMCU1=2\r\n"
    "TroubleAlarmOffTimer=25\r\n"
    "ExternalAlarmBuzzerRelay=7\r\n"
    "[MCU3]\r\n"
    "Input3=Pump motor\r\n"
    "Input16=Door\r\n"
    "[MCU17]\r\n"
    "Input32=Tank full\r\n"
    "[Trouble1]\r\n"
    "TroubleMCU=3\r\n"
    "TroubleAlarmMCU=2\r\n"
    "Input1=3:Pump motor\r\n"
    "DelayTimer1=30\r\n"
    "ErrorType1=5\r\n"
    "NO/NC1=1\r\n"
    "RepaetTimer1=5\r\n"
    "NumberOfRepeats1=3\r\n"
    "StopActiv1=1\r\n"
    "Message1=Pump tripped\r\n"
    "EDU1=1\r\n"
    "SMS1=True\r\n"
    "Phone1=4790000000\r\n"
    "SMSMessage1=Pump 3 tripped\r\n"
    "Message21=Pump still tripped\r\n"
    "ErrorLogging1=0\r\n"
    "[Trouble2]\r\n"
    "TroubleMCU=17\r\n"
    "Input2=32:Tank full\r\n"
    "[Trouble3]\r\n"
    "TroubleMCU=16\r\n"
    "[Trouble4]\r\n"
    "TroubleMCU=abc\r\n";

// Each test gets a fresh file tree and clock from ClockedTree. It also sets the plant-size globals
// the window and its dialogs read, and restores them afterwards because they are shared process
// state.
class TrobbelSetupsTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    // The four counts are saved so TearDown can put back whatever earlier code had set.
    saved_ = {NumberOfMCU1.load(), NumberOfMCU2.load(), NumberOfWashers.load(), NumberOfTunnels.load()};
    // Two MCU1 cards and two MCU2 cards make the card list MCU1 (1), MCU1 (2), MCU2 (17), MCU2
    // (18), and cap the alarm-card spin boxes at 2.
    NumberOfMCU1 = 2;
    NumberOfMCU2 = 2;
    // Three washers and one tunnel give the stop dialog four items, so a mask with every item set
    // is 1+2+4+8 = 15.
    NumberOfWashers = 3;
    NumberOfTunnels = 1;
    AdminAccess = false;
    TroubleSetupChanged = false;
    // The dialogs exist for the whole test; StopTableMaskBitsPerItem calls EditMask on stopForm
    // directly.
    stopForm = std::make_unique<TStopForm>();
    smsForm = std::make_unique<TSMSMessage>();
    widthForm = std::make_unique<TColWidthForm>();
  }
  void TearDown() override {
    // The window is destroyed first, while the globals it reads still hold the test's values and
    // the base's file tree still exists.
    form.reset();
    NumberOfMCU1 = saved_[0];
    NumberOfMCU2 = saved_[1];
    NumberOfWashers = saved_[2];
    NumberOfTunnels = saved_[3];
    AdminAccess = false;
    TroubleSetupChanged = false;
    ClockedTree::TearDown();
  }

  // The file is written before the window is built because the window reads VarFil.ini as it is
  // constructed; the tests check its fields right after Open. Waiting for activation lets
  // focus-based typing and clicks reach it.
  void Open(const QByteArray& varfil = kTroubleVarFil) {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), varfil);
    form = std::make_unique<TTrobbelSetups>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  TMultiGrid& Grid() { return *form->Grid1; }
  QString VarFil(const QString& section, const QString& key) {
    return zov::IniFile::Read(tree.Path(QStringLiteral("Data/VarFil.ini")), section, key, QStringLiteral("<none>"));
  }
  QByteArray VarFilBytes() { return tree.ReadFile(QStringLiteral("Data/VarFil.ini")); }

  // A real press and release over a cell.
  void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    // The event goes to whichever child widget lies under the cell's centre, in that child's
    // coordinates, so it travels the same path as a user's click.
    const QPoint at = Grid().CellRect(col, row).center();
    QWidget* target = Grid().childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, button, Qt::NoModifier, target->mapFrom(&Grid(), at));
  }
  void MoveMouseTo(int col, int row) {
    const QPoint at = Grid().CellRect(col, row).center();
    QWidget* target = Grid().childAt(at);
    ASSERT_NE(target, nullptr);
    const QPoint local = target->mapFrom(&Grid(), at);
    // A move with no button held is what updates the window's last mouse column and the hint in
    // Panel2.
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
  }
  // Types into a cell through the grid's editor.
  void Type(int col, int row, const QString& text) {
    // The cell is made current first, and the grid's editor is expected to take focus. selectAll
    // makes the typed text replace the old value, and Return commits it into the cell.
    ASSERT_TRUE(Grid().SetCurrentCell(col, row));
    Grid().SetEditorMode(true);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  // One entry per grid column, so a whole row can be compared with a single expectation.
  std::vector<QString> Row(int row) {
    std::vector<QString> cells;
    for (int c = 0; c < TTrobbelSetups::kColumns; ++c) cells.push_back(Grid().Cells(c, row));
    return cells;
  }

  std::array<int, 4> saved_{};
  std::unique_ptr<TStopForm> stopForm;
  std::unique_ptr<TSMSMessage> smsForm;
  std::unique_ptr<TColWidthForm> widthForm;
  std::unique_ptr<TTrobbelSetups> form;
};

TEST_F(TrobbelSetupsTest, ShowsTheProgramKeysAndTheFirstGroup) {
  Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("[TrobbelSetups]"));
  EXPECT_EQ(form->AlarmTid->value(), 25);
  // The box shows 1 because [Program] has no TroubleAlarmMCU; Trouble1's TroubleAlarmMCU=2 does
  // not feed it.
  EXPECT_EQ(form->TrobbelAlarmMCU->value(), 1);
  EXPECT_FALSE(form->UavHengigAlarmCh->isChecked());
  EXPECT_TRUE(form->TrobbelAlarmMCU->isVisible());
  EXPECT_FALSE(form->MCUUavhengig->isVisible());
  EXPECT_EQ(form->ExternalAlarmBuzzerMCU->value(), 1);
  EXPECT_EQ(form->ExternalAlarmBuzzerRelay->value(), 7);
  EXPECT_EQ(form->ExternalalarmblitzMCU->value(), 1);
  EXPECT_EQ(form->ExternalalarmblitzRelay->value(), 0);
  // Both maxima follow NumberOfMCU1, which the fixture sets to 2.
  EXPECT_EQ(form->TrobbelAlarmMCU->maximum(), 2);
  EXPECT_EQ(form->MCUUavhengig->maximum(), 2);
  // The counter always reads "current / 8": eight groups, starting at the first.
  EXPECT_EQ(form->GroupCounter->text(), QStringLiteral("1 / 8"));
  EXPECT_FALSE(form->PreviousTroubleGroup->isEnabled());
  EXPECT_TRUE(form->NextTroubleGroup->isEnabled());
  // Save stays disabled until something on the window is changed.
  EXPECT_FALSE(form->Lagre->isEnabled());
  // The card shown is Trouble1's TroubleMCU.
  EXPECT_EQ(form->AktivMCU->text(), QStringLiteral("3"));

  const char* headers[] = {"1:Inputs", "2:D/T", "3:S/T", "4:NC/NO", "5:R/T", "6:Repeats", "7:Stop",
                           "8:Message string", "9:NOM", "10:EDU", "11:MSG", "12:Phone/Mail adress", "13:Message",
                           "14:Extra Message", "15:I/O Log"};
  for (int c = 0; c < TTrobbelSetups::kColumns; ++c) {
    EXPECT_EQ(Grid().Cells(c, 0), QLatin1String(headers[c])) << c;
    // Columns 3, 6, 9, 10 and 14 (NC/NO, Stop, EDU, MSG and I/O Log) are check boxes; every other
    // column is text.
    const bool checkBox = c == 3 || c == 6 || c == 9 || c == 10 || c == 14;
    EXPECT_EQ(Grid().IsCheckBoxCell(c, 1), checkBox) << c;
  }
  // Column 8 (NOM) is always hidden by a width of 0.
  EXPECT_EQ(Grid().ColWidths(8), 0);
  EXPECT_EQ(Grid().ColWidths(9), 0);  // no error dosing unit in the plant
  EXPECT_GT(Grid().ColWidths(10), 0);

  // Each key's row number is its suffix, for example DelayTimer1 goes to row 1, column 1.
  // Message21 fills the Extra Message column of row 1, and the NOM column stays empty.
  EXPECT_EQ(Row(1), (std::vector<QString>{"3:Pump motor", "30", "5", "1", "5", "3", "1", "Pump tripped", "", "1",
                                          "True", "4790000000", "Pump 3 tripped", "Pump still tripped", "0"}));
  // A row without keys shows what the window puts in for missing ones.
  EXPECT_EQ(Row(16), (std::vector<QString>{"", "1", "", "0", "1", "5", "0", "", "", "", "", "", "", "", ""}));
  // Both "1" and "True" show as ticked; "0" shows as unticked.
  EXPECT_TRUE(Grid().IsChecked(3, 1));
  EXPECT_TRUE(Grid().IsChecked(10, 1));
  EXPECT_FALSE(Grid().IsChecked(14, 1));

  QStringList choices;
  for (int i = 0; i < form->MCUValgBox->count(); ++i) choices << form->MCUValgBox->item(i)->text();
  // MCU1 cards are numbered from 1 and MCU2 cards from 17, two of each here.
  EXPECT_EQ(choices, (QStringList{"MCU1 (1)", "MCU1 (2)", "MCU2 (17)", "MCU2 (18)"}));
}

TEST_F(TrobbelSetupsTest, IndependentAlarmCardsAndTheErrorDosingColumn) {
  QByteArray varfil = kTroubleVarFil;
  // Both keys are put at the top of [Program] so that independent alarm cards are on and the error
  // dosing column is shown.
  varfil.replace("[Program]\r\n", "[Program]\r\nIndependentTroubleAlarmMCU=True\r\nErrorDosingUnit=1\r\n");
  Open(varfil);
  EXPECT_TRUE(form->UavHengigAlarmCh->isChecked());
  EXPECT_TRUE(form->MCUUavhengig->isVisible());
  EXPECT_FALSE(form->TrobbelAlarmMCU->isVisible());
  // The independent box shows 2, which is Trouble1's TroubleAlarmMCU, since [Program] still has no
  // such key.
  EXPECT_EQ(form->MCUUavhengig->value(), 2);
  EXPECT_GT(Grid().ColWidths(9), 0);
  EXPECT_EQ(Grid().ColWidths(8), 0);

  // Unticking swaps which of the two alarm-card boxes is visible, and it counts as an edit, so
  // Save becomes enabled.
  form->UavHengigAlarmCh->click();
  EXPECT_FALSE(form->MCUUavhengig->isVisible());
  EXPECT_TRUE(form->TrobbelAlarmMCU->isVisible());
  EXPECT_TRUE(form->Lagre->isEnabled());
}

TEST_F(TrobbelSetupsTest, InputChoicesFollowTheGroupsCard) {
  Open();
  struct Case {
    int group;
    int entries;  // "0:Not in use" and one per input
    int probe;
    const char* probeText;
  };
  // Each list has "0:Not in use" followed by one entry per input of the group's card. An input
  // without a name shows as "n:n", for example "4:4".
  const Case cases[] = {
      {1, 17, 3, "3:Pump motor"},  // MCU 3: 16 inputs, named where the I/O names say
      {1, 17, 4, "4:4"},
      {1, 17, 16, "16:Door"},
      {2, 33, 32, "32:Tank full"},  // MCU 17: an MCU2 card with 32 inputs
      {3, 17, 16, "16:16"},         // MCU 16: still an MCU card
      {4, 17, 1, "1:1"},            // no card number: 16 inputs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    while (form->CurrentGroup() < c.group) form->NextTroubleGroup->click();
    QComboBox* combo = Grid().ComboBox(0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), c.entries);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("0:Not in use"));
    EXPECT_EQ(combo->itemText(c.probe), QLatin1String(c.probeText));
  }
  // A choice from the list goes into the cell.
  form->PreviousTroubleGroup->click();
  form->PreviousTroubleGroup->click();
  ASSERT_EQ(form->CurrentGroup(), 2);
  Click(0, 5);
  QComboBox* combo = Grid().ComboBox(0);
  ASSERT_TRUE(combo->isVisible());
  // Index 32 is input 32, because index 0 holds "0:Not in use".
  combo->setCurrentIndex(32);
  EXPECT_EQ(Grid().Cells(0, 5), QStringLiteral("32:Tank full"));
  // Leaving the column hides the list.
  Click(1, 5);
  EXPECT_FALSE(combo->isVisible());
}

TEST_F(TrobbelSetupsTest, SaveWritesTheProgramKeysAndTheGroupOnScreenAndTellsTheThread) {
  Open();
  const QByteArray before = VarFilBytes();
  form->NextTroubleGroup->click();
  form->AlarmTid->setValue(40);
  // A non-numeric delay is stored exactly as typed.
  Type(1, 2, QStringLiteral("abc"));  // stored as typed; the thread reads it as 0
  Type(7, 2, QStringLiteral("Tank overflow"));
  // A click on the Stop check box toggles it from the missing-key default 0 to ticked, which is
  // saved as StopActiv2=1.
  Click(6, 2);  // the Stop check box
  EXPECT_TRUE(form->Lagre->isEnabled());
  form->Lagre->click();

  EXPECT_TRUE(TroubleSetupChanged.load());
  EXPECT_FALSE(form->Lagre->isEnabled());
  const QString p = QStringLiteral("Program");
  const QString g = QStringLiteral("Trouble2");
  // Save writes every [Program] key, including the defaults, and only the group that is on screen.
  // NumberOfRepeats2=5 is the default for a row without the key, and ErrorLogging16 shows that
  // empty rows are written as well.
  const struct {
    const QString& section;
    const char* key;
    const char* value;
  } written[] = {
      {p, "TroubleAlarmOffTimer", "40"},
      {p, "TroubleAlarmMCU", "1"},
      {p, "IndependentTroubleAlarmMCU", "False"},
      {p, "ExternalAlarmBuzzerMCU", "1"},
      {p, "ExternalAlarmBuzzerRelay", "7"},
      {p, "ExternalalarmblitzMCU", "1"},
      {p, "ExternalalarmblitzRelay", "0"},
      {g, "TroubleMCU", "17"},
      {g, "TroubleAlarmMCU", "1"},
      {g, "Input2", "32:Tank full"},
      {g, "DelayTimer2", "abc"},
      {g, "Message2", "Tank overflow"},
      {g, "StopActiv2", "1"},
      {g, "NumberOfRepeats2", "5"},
      {g, "ErrorLogging16", ""},
  };
  for (const auto& w : written)
    EXPECT_EQ(VarFil(w.section, QLatin1String(w.key)), QLatin1String(w.value))
        << w.section.toStdString() << " " << w.key;
  // Two group-level keys (TroubleMCU, TroubleAlarmMCU) plus 15 keys for each of 16 rows gives 2 +
  // 240 = 242 keys.
  EXPECT_EQ(zov::IniFile::SectionKeys(tree.Path(QStringLiteral("Data/VarFil.ini")), g).size(), 2 + 16 * 15);
  // Every other section is as it was.
  tree.WriteFile(QStringLiteral("Before.ini"), before);
  const QString after = tree.Path(QStringLiteral("Data/VarFil.ini"));
  for (const QString& section : zov::IniFile::Sections(tree.Path(QStringLiteral("Before.ini")))) {
    if (section == p || section == g) continue;
    EXPECT_EQ(zov::IniFile::SectionValues(after, section),
              zov::IniFile::SectionValues(tree.Path(QStringLiteral("Before.ini")), section))
        << section.toStdString();
  }
}

TEST_F(TrobbelSetupsTest, LeavingAGroupWithoutSaveDropsItsEdits) {
  Open();
  const QByteArray before = VarFilBytes();
  // Row 3 of group 1 has no keys, so its delay cell shows the default "1" until "99" is typed over
  // it.
  Type(7, 1, QStringLiteral("Changed"));
  Type(1, 3, QStringLiteral("99"));
  EXPECT_EQ(Grid().Cells(7, 1), QStringLiteral("Changed"));
  form->NextTroubleGroup->click();
  EXPECT_EQ(form->GroupCounter->text(), QStringLiteral("2 / 8"));
  EXPECT_TRUE(form->PreviousTroubleGroup->isEnabled());
  form->PreviousTroubleGroup->click();
  // Going back reloads the group from the file, so both unsaved edits are gone.
  EXPECT_EQ(Grid().Cells(7, 1), QStringLiteral("Pump tripped"));
  EXPECT_EQ(Grid().Cells(1, 3), QStringLiteral("1"));
  EXPECT_EQ(VarFilBytes(), before);
  EXPECT_FALSE(TroubleSetupChanged.load());

  // The counter stops at the last group.
  for (int i = 0; i < 10; ++i)
    if (form->NextTroubleGroup->isEnabled()) form->NextTroubleGroup->click();
  EXPECT_EQ(form->CurrentGroup(), 8);
  EXPECT_EQ(form->GroupCounter->text(), QStringLiteral("8 / 8"));
  EXPECT_FALSE(form->NextTroubleGroup->isEnabled());
  // Calling the handler directly bypasses the disabled button, and it still does not pass group 8.
  form->NextTroubleGroupClick();
  EXPECT_EQ(form->CurrentGroup(), 8);
}

TEST_F(TrobbelSetupsTest, PlainLoggingMarksTheAlarmColumnsAndUnmarksThemAgain) {
  Open();
  const std::vector<QString> row1 = Row(1);
  // Ticking I/O Log sets "1" in column 14 and "*" in the S/T, R/T, Repeats, Stop, NOM, EDU and MSG
  // columns of that row.
  Click(14, 1);
  EXPECT_TRUE(Grid().IsChecked(14, 1));
  EXPECT_EQ(Row(1), (std::vector<QString>{"3:Pump motor", "30", "*", "1", "*", "*", "*", "Pump tripped", "*", "*", "*",
                                          "4790000000", "Pump 3 tripped", "Pump still tripped", "1"}));
  EXPECT_TRUE(form->Lagre->isEnabled());
  // A right click in the column changes nothing.
  Click(14, 1, Qt::RightButton);
  EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("*"));
  // Unticking puts "0" in column 14 and empties those columns; it does not bring back their
  // earlier values 5, 5, 3, 1, 1 and True.
  Click(14, 1);
  EXPECT_FALSE(Grid().IsChecked(14, 1));
  EXPECT_EQ(Row(1), (std::vector<QString>{"3:Pump motor", "30", "", "1", "", "", "", "Pump tripped", "", "", "",
                                          "4790000000", "Pump 3 tripped", "Pump still tripped", "0"}));
  // Other rows are untouched.
  EXPECT_EQ(Row(2), (std::vector<QString>{"", "1", "", "0", "1", "5", "0", "", "", "", "", "", "", "", ""}));
}

TEST_F(TrobbelSetupsTest, AStopTableReadingAsCheckedLocksTheRepeatAndMessageColumns) {
  Open();
  struct Case {
    const char* stopTable;
    bool locked;
  };
  // Only "TRUE", "true" and "1" count as checked; "False", other numbers, "*" and an empty cell do
  // not.
  const Case cases[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"0", false},
                        {"5", false},   {"*", false},   {"", false}, {"False", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopTable);
    // The stop table value is set in row 4, column 2.
    Grid().SetCells(2, 4, QLatin1String(c.stopTable));
    for (int col : {4, 5, 6, 8, 9, 10}) {
      // Each attempt starts from another cell, so SetCurrentCell is a real move; it returns false
      // when the target cell refuses to become current.
      ASSERT_TRUE(Grid().SetCurrentCell(1, 4));
      EXPECT_EQ(Grid().SetCurrentCell(col, 4), !c.locked) << col;
    }
    // All other columns of the same row can still be entered, here starting from row 5.
    for (int col : {0, 1, 2, 3, 7, 11, 12, 13, 14}) {
      ASSERT_TRUE(Grid().SetCurrentCell(1, 5));
      EXPECT_TRUE(Grid().SetCurrentCell(col, 4)) << col;
    }
  }
}

TEST_F(TrobbelSetupsTest, MessageTextsAreEditedInTheWideLine) {
  Open();
  struct Case {
    int col;
    const char* title;
    bool insert;
    const char* result;
  };
  const Case cases[] = {{12, "Message setup", true, "Pump 3 tripped!"},
                        {12, "Message setup", false, "Pump 3 tripped!"},
                        {11, "SMS number or/and Mailadress", true, "4790000000;ops@plant"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    QString title, shown, panel;
    bool insertEnabled = true;
    // WhenModal sets up the handler that runs when the dialog opens modally; the Click below is
    // what opens it.
    WhenModal<TSMSMessage>([&](TSMSMessage* dialog) {
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      shown = dialog->Edit1->text();
      panel = dialog->Panel1->text();
      if (c.col == 12) {
        QTest::keyClick(dialog->Edit1, Qt::Key_End);
        QTest::keyClicks(dialog->Edit1, QStringLiteral("!"));
      } else {
        // The dialog's two buttons insert ";" and "@" at the cursor, which here produces
        // "4790000000;ops@plant".
        dialog->BitBtn2->click();  // ";"
        QTest::keyClicks(dialog->Edit1, QStringLiteral("ops"));
        dialog->BitBtn1->click();  // "@"
        QTest::keyClicks(dialog->Edit1, QStringLiteral("plant"));
      }
      insertEnabled = dialog->Lagre->isEnabled();
      // Insert copies the edited line into the cell. Closing discards it, so in the second case
      // the cell keeps the first case's "Pump 3 tripped!" even though another "!" was typed.
      if (c.insert)
        dialog->Lagre->click();
      else
        dialog->close();
    });
    const QString before = Grid().Cells(c.col, 1);
    Click(c.col, 1);
    EXPECT_EQ(title, QLatin1String(c.title));
    EXPECT_EQ(shown, before);
    // The panel names the row the dialog edits.
    EXPECT_EQ(panel, QStringLiteral("Row:1"));
    EXPECT_TRUE(insertEnabled);
    EXPECT_EQ(Grid().Cells(c.col, 1), c.insert ? QString::fromUtf8(c.result) : before);
  }
}

TEST_F(TrobbelSetupsTest, StopSetupsOnlyForAnAdministratorOverTheStopTableColumn) {
  Open();
  struct Case {
    bool admin;
    int mouseCol;
    bool columns;
    bool stop;
  };
  // Any administrator gets the column setup entry. Stop setup is enabled only while the last
  // hovered column is column 2, the stop table; without admin rights both entries are disabled.
  const Case cases[] = {{true, 2, true, true}, {true, 1, true, false}, {true, 3, true, false}, {false, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouseCol);
    AdminAccess = c.admin;
    MoveMouseTo(c.mouseCol, 3);
    EXPECT_EQ(form->LastMouseColumn(), c.mouseCol);
    // The hint under the pointer is the header cell's Hint.
    EXPECT_EQ(form->Panel2->text(), Grid().Structs().GetCell(c.mouseCol, 0)->Hint);
    form->PopupMenu1Popup();
    EXPECT_EQ(form->ColumSetups->isEnabled(), c.columns);
    EXPECT_EQ(form->StopSetups->isEnabled(), c.stop);
  }
  // After the loop, the last column hovered was column 2, so its hint is still shown.
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("Stop Table, see UM Chapter 20"));
  // The hidden column gives no hint and leaves the last column as it was.
  MoveMouseTo(7, 3);
  EXPECT_EQ(form->Panel2->text(), QStringLiteral("A free definable message that appear in an alarm situation"));
}

TEST_F(TrobbelSetupsTest, StopSetupsEditsTheMaskOfTheCurrentRow) {
  Open();
  AdminAccess = true;
  struct Case {
    const char* cell;
    const char* title;     // the mask shown
    int uncheck;           // item to untick before "Calculate", -1 none
    const char* result;
  };
  // 3 washers and 1 tunnel.
  const Case cases[] = {{"not a number", "0", 1, "13"}, {"5", "5", 0, "4"}, {"0", "0", -1, "15"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    Grid().SetCells(2, 2, QLatin1String(c.cell));
    // The dialog edits the row of the current cell, so row 2 is made current before the menu
    // opens.
    ASSERT_TRUE(Grid().SetCurrentCell(1, 2));
    MoveMouseTo(2, 2);
    form->PopupMenu1Popup();
    ASSERT_TRUE(form->StopSetups->isEnabled());
    QString title;
    WhenModal<TStopForm>([&](TStopForm* dialog) {
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      if (c.uncheck >= 0) dialog->CheckListBox1->item(c.uncheck)->setCheckState(Qt::Unchecked);
      dialog->Button1->click();
    });
    // Triggering the menu action opens the dialog, and the handler answers it with Calculate.
    form->StopSetups->trigger();
    EXPECT_EQ(title, QLatin1String(c.title));
    EXPECT_EQ(Grid().Cells(2, 2), QLatin1String(c.result));
  }
}

TEST_F(TrobbelSetupsTest, StopTableMaskBitsPerItem) {
  // Machine items come first, then tunnel items.
  ASSERT_EQ(stopForm->CheckListBox1->count(), 4);
  EXPECT_EQ(stopForm->CheckListBox1->item(0)->text(), QStringLiteral("Machine:1"));
  EXPECT_EQ(stopForm->CheckListBox1->item(2)->text(), QStringLiteral("Machine:3"));
  EXPECT_EQ(stopForm->CheckListBox1->item(3)->text(), QStringLiteral("Tunnel:1"));
  struct Case {
    int mask;
    std::vector<bool> checked;
    std::function<void(TStopForm&)> act;  // then "Calculate"; none: closed without it
    int result;
  };
  auto untickAll = [](TStopForm& f) {
    for (int i = 0; i < f.CheckListBox1->count(); ++i) f.CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
  };
  auto tickAll = [](TStopForm& f) {
    for (int i = 0; i < f.CheckListBox1->count(); ++i) f.CheckListBox1->item(i)->setCheckState(Qt::Checked);
  };
  // The title shows the incoming mask in decimal. Mask 0 ticks every item, and Calculate with
  // nothing ticked returns 0 again. Mask −1 and 0x80000000 differ only in the low four bits: −1
  // has them all set and 0x80000000 has none. Closing without Calculate returns the mask
  // unchanged, here 10.
  const Case cases[] = {
      {0, {true, true, true, true}, untickAll, 0},  // every item, and none ticked is every item again
      {0, {true, true, true, true}, [](TStopForm&) {}, 15},
      {5, {true, false, true, false}, [](TStopForm&) {}, 5},
      {10, {false, true, false, true}, nullptr, 10},
      {-1, {true, true, true, true}, [](TStopForm&) {}, 15},  // bit 31 marks no item
      {static_cast<int>(0x80000000u), {false, false, false, false}, tickAll, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    std::vector<bool> shown;
    QString title;
    WhenModal<TStopForm>([&](TStopForm* dialog) {
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      for (int i = 0; i < dialog->CheckListBox1->count(); ++i)
        shown.push_back(dialog->CheckListBox1->item(i)->checkState() == Qt::Checked);
      if (c.act) {
        c.act(*dialog);
        dialog->Button1->click();
      } else {
        dialog->close();
      }
    });
    EXPECT_EQ(stopForm->EditMask(c.mask), c.result);
    EXPECT_EQ(title, QString::number(c.mask));
    EXPECT_EQ(shown, c.checked);
  }
}

TEST_F(TrobbelSetupsTest, ItemsBeyondTheMasksBitsCannotBeTickedAlone) {
  // 30 washers and 3 tunnels make 33 items, more than the mask has bits for.
  NumberOfWashers = 30;
  NumberOfTunnels = 3;
  TStopForm large;
  ASSERT_EQ(large.CheckListBox1->count(), 33);
  EXPECT_EQ(large.CheckListBox1->item(31)->text(), QStringLiteral("Tunnel:2"));
  // Items 0 to 30 can be ticked one by one. Item 31 cannot be ticked by the user, and item 32 is
  // disabled altogether.
  EXPECT_TRUE(large.CheckListBox1->item(30)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(large.CheckListBox1->item(31)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(large.CheckListBox1->item(32)->flags() & Qt::ItemIsEnabled);
  struct Case {
    int mask;
    int untick;  // -1 none
    int result;
    bool lastShownTicked;
  };
  // Mask 0 shows every item ticked, including item 32, and returns 0 unchanged. Unticking item 0
  // gives bits 1 to 30, 0x7FFFFFFE. Mask 0x7FFFFFFF ticks items 0 to 30 but not item 32, and it
  // returns unchanged, as does mask 1.
  const Case cases[] = {{0, -1, 0, true}, {0, 0, 0x7FFFFFFE, true}, {0x7FFFFFFF, -1, 0x7FFFFFFF, false}, {1, -1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    bool lastTicked = false;
    WhenModal<TStopForm>([&](TStopForm* dialog) {
      lastTicked = dialog->CheckListBox1->item(32)->checkState() == Qt::Checked;
      if (c.untick >= 0) dialog->CheckListBox1->item(c.untick)->setCheckState(Qt::Unchecked);
      dialog->Button1->click();
    });
    EXPECT_EQ(large.EditMask(c.mask), c.result);
    EXPECT_EQ(lastTicked, c.lastShownTicked);
  }
}

TEST_F(TrobbelSetupsTest, ColumnWidthsAreKeptPerGroup) {
  Open();
  AdminAccess = true;
  // Every message box is answered Yes and recorded, so the "Save?" question is accepted and can be
  // checked.
  BoxRecorder boxes(zov::IdYes);
  const int standard = Grid().DefaultColWidth();
  WhenModal<TColWidthForm>([](TColWidthForm* dialog) {
    ASSERT_NE(dialog, nullptr);
    // Row r of the width dialog holds column r−1 of the trouble grid, so row 1 sets column 0 to
    // 120 and row 9 targets column 8.
    dialog->Grid->SetCells(1, 1, QStringLiteral("120"));
    dialog->Grid->SetCells(1, 9, QStringLiteral("50"));  // the hidden message-count column
    dialog->OKBtn->click();
  });
  form->ColumSetups->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Colwidths"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Save?"));
  EXPECT_EQ(Grid().ColWidths(0), 120);
  // Column 8 stays at 0 even though 50 was entered for it.
  EXPECT_EQ(Grid().ColWidths(8), 0);
  // The accepted width is stored in the settings under Col10 of the TrobbelSetups section.
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("TrobbelSetups"), QStringLiteral("Col10"), QString()),
            QStringLiteral("120"));

  // Widths belong to a group: group 2 shows the standard width, and going back to group 1 restores
  // 120 while the hidden columns stay at 0.
  form->NextTroubleGroup->click();
  EXPECT_EQ(Grid().ColWidths(0), standard);
  form->PreviousTroubleGroup->click();
  EXPECT_EQ(Grid().ColWidths(0), 120);
  EXPECT_EQ(Grid().ColWidths(8), 0);
  EXPECT_EQ(Grid().ColWidths(9), 0);

  // Without an administrator nothing opens.
  AdminAccess = false;
  // The handler is called directly; without admin rights no dialog and no second message box
  // appear.
  form->ColumSetupsClick();
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(TrobbelSetupsTest, TheGroupsCardIsChosenFromTheList) {
  Open();
  EXPECT_FALSE(form->MCUValgBox->isVisible());
  // Clicking the card label opens the card list, which is hidden until then.
  QTest::mouseClick(form->AktivMCU, Qt::LeftButton);
  ASSERT_TRUE(form->MCUValgBox->isVisible());
  QListWidgetItem* item = form->MCUValgBox->item(2);
  ASSERT_EQ(item->text(), QStringLiteral("MCU2 (17)"));
  QTest::mouseClick(form->MCUValgBox->viewport(), Qt::LeftButton, Qt::NoModifier,
                    form->MCUValgBox->visualItemRect(item).center());
  // Choosing an entry puts its card number into the label, hides the list and counts as an edit,
  // so Save writes TroubleMCU=17 into Trouble1.
  EXPECT_EQ(form->AktivMCU->text(), QStringLiteral("17"));
  EXPECT_FALSE(form->MCUValgBox->isVisible());
  EXPECT_TRUE(form->Lagre->isEnabled());
  form->Lagre->click();
  EXPECT_EQ(VarFil(QStringLiteral("Trouble1"), QStringLiteral("TroubleMCU")), QStringLiteral("17"));
}

}  // namespace
