// The notification set-up as real windows on the offscreen platform, on real language
// and VarFil.ini files: which messages the lists offer, what is written where, and how a
// message is selected by mouse and key.
#include "supervision/alarm_valg_form.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/directories.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/modal_dialogs.h"

namespace {

using zov::test::WhenModal;

// Puts "[x]" or "[ ]" before each item's text, so one comparison checks both the order and the
// check state of every item.
QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]")) +
                 list->item(i)->text();
  return items;
}

// SetUp points the language setting at the NO file before either form exists. TearDown destroys
// the forms in reverse order and only then clears that setting.
class AlarmValgFormTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    SetLanguageFile(LanguageDir + QStringLiteral("NO"));
    velg = std::make_unique<TVelgEvAlForm>();
    form = std::make_unique<TAlarmValgForm>();
  }
  void TearDown() override {
    form.reset();
    velg.reset();
    SetLanguageFile(QString());
    ClockedTree::TearDown();
  }
  void Language(const QByteArray& text) { tree.WriteFile(QStringLiteral("Language/NO.ini"), text); }
  void VarFil(const QByteArray& text) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }
  QString Setting(const QString& section, const QString& key) {
    return zov::IniFile::Read(tree.Path(QStringLiteral("Data/VarFil.ini")), section, key, QStringLiteral("<none>"));
  }
  // Waits until the window is exposed, so the mouse events sent by PressOn reach a mapped
  // viewport.
  void Open() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // A negative index presses 5 px in and 2 px above the viewport's bottom edge. In these short
  // lists that point lies below the last item. Press and release are sent separately to the
  // viewport, not to the list.
  void PressOn(QListWidget* list, int index) {
    const QPoint at =
        index < 0 ? QPoint(5, list->viewport()->height() - 2) : list->visualItemRect(list->item(index)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  std::unique_ptr<TVelgEvAlForm> velg;
  std::unique_ptr<TAlarmValgForm> form;
};

// The Errors keys are deliberately out of numeric order (14, 3, 19, 44), so the tests can show the
// lists keep file order.
constexpr char kLanguage[] =
    "[Errors]\r\n"
    "14=Input error\r\n"
    "3=Low level\r\n"
    "19=Bad product\r\n"
    "44=Group error\r\n"
    "[Events]\r\n"
    "1=Start\r\n"
    "18=Pump\r\n"
    "60=Reset end\r\n";

// Worked cases. ShowMessage14=True checks 14, and ShowMessage60=1 also counts as checked.
// Enabled19=False drops 19. Numbers are padded to two digits ("03"). An Errors section with two
// keys gives an empty list, while three Events keys do not. In the Micro case, 14 and 1 stay
// although they are marked Enabled=False, and 18 is left out. The fixed set decides, not Enabled.
TEST_F(AlarmValgFormTest, ListsComeFromTheLanguageFileInFileOrder) {
  struct Case {
    const char* name;
    QByteArray language;
    QByteArray varfil;
    QStringList errors;
    QStringList events;
  };
  const Case cases[] = {
      {"enabled and checked by VarFil",
       kLanguage,
       "[Errors]\r\nShowMessage14=True\r\nEnabled19=False\r\n[Events]\r\nShowMessage60=1\r\n",
       {"[x]14:Input error", "[ ]03:Low level", "[ ]44:Group error"},
       {"[ ]01:Start", "[ ]18:Pump", "[x]60:Reset end"}},
      {"two keys make no list",
       "[Errors]\r\n1=A\r\n2=B\r\n[Events]\r\n1=A\r\n2=B\r\n3=C\r\n",
       "",
       {},
       {"[ ]01:A", "[ ]02:B", "[ ]03:C"}},
      {"a key that is no number ends the list",
       "[Errors]\r\n1=A\r\nx=B\r\n3=C\r\n[Events]\r\n7=G\r\n8=H\r\n9=I\r\n",
       "",
       {"[ ]01:A"},
       {"[ ]07:G", "[ ]08:H", "[ ]09:I"}},
      {"the Micro edition offers its fixed sets",
       kLanguage,
       "[Program]\r\nZovMicro=1\r\n[Errors]\r\nEnabled14=False\r\nShowMessage19=True\r\n[Events]\r\nEnabled1=False\r\n",
       {"[ ]14:Input error", "[x]19:Bad product", "[ ]44:Group error"},
       {"[ ]01:Start", "[ ]60:Reset end"}},
      {"no language section", "[Texts]\r\n1=A\r\n", "", {}, {}},
  };
  // Each pass rewrites both files and re-reads both lists. A shorter list following a longer one
  // therefore shows that LesListe replaces the items instead of appending.
  for (const Case& c : cases) {
    Language(c.language);
    VarFil(c.varfil);
    form->LesListe(QStringLiteral("errors"), form->AlarmListe);
    form->LesListe(QStringLiteral("events"), form->HendelseListe);
    EXPECT_EQ(Items(form->AlarmListe), c.errors) << c.name;
    EXPECT_EQ(Items(form->HendelseListe), c.events) << c.name;
  }
  // In the Micro edition the preset is named in lower case: another spelling offers none.
  form->LesListe(QStringLiteral("Errors"), form->AlarmListe);
  // At this point the files still hold the last case's contents.
  EXPECT_EQ(form->AlarmListe->count(), 0);
}

// Keys are sorted numerically, so 9 comes before 10. The dialog shows a space instead of a colon.
// A key with no Enabled entry shows checked. Enabled9=False shows unchecked.
TEST_F(AlarmValgFormTest, TheSelectionDialogListsEveryKeySortedAndWritesEnabledMirrored) {
  Language("[Errors]\r\n9=Zeta\r\n10=Alpha\r\n[Events]\r\n1=A\r\n");
  VarFil("[Errors]\r\nEnabled9=False\r\n");
  QStringList shown;
  // WhenModal is armed before SelectMessages runs, because the modal dialog blocks the call until
  // OK or Cancel is pressed.
  WhenModal<TVelgEvAlForm>([&](TVelgEvAlForm* dialog) {
    shown = Items(dialog->Liste);
    dialog->Liste->item(0)->setCheckState(Qt::Checked);
    dialog->Liste->item(1)->setCheckState(Qt::Unchecked);
    dialog->OKBtn->click();
  });
  EXPECT_TRUE(velg->SelectMessages(QStringLiteral("Errors")));
  EXPECT_EQ(shown, (QStringList{"[ ]09 Zeta", "[x]10 Alpha"}));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("Enabled9")), QStringLiteral("True"));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("Enabled10")), QStringLiteral("False"));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Log/sync2/varfil.ini"))) << "Enabled is mirrored";

  // Cancel makes SelectMessages return false.
  WhenModal<TVelgEvAlForm>([](TVelgEvAlForm* dialog) { dialog->Avbryt->click(); });
  EXPECT_FALSE(velg->SelectMessages(QStringLiteral("Errors")));
}

TEST_F(AlarmValgFormTest, AMessageLeftOutDisappearsAndKeepsItsSettings) {
  Language(kLanguage);
  VarFil("[Errors]\r\nShowMessage3=True\r\nMessageActive3=True\r\n");
  Open();
  // kLanguage's four Errors keys, none of them disabled.
  ASSERT_EQ(form->AlarmListe->count(), 4);
  WhenModal<TVelgEvAlForm>([](TVelgEvAlForm* dialog) {
    for (int i = 0; i < dialog->Liste->count(); ++i)
      if (dialog->Liste->item(i)->text().startsWith(QStringLiteral("03")))
        dialog->Liste->item(i)->setCheckState(Qt::Unchecked);
    dialog->OKBtn->click();
  });
  ASSERT_TRUE(velg->SelectMessages(QStringLiteral("Errors")));
  form->LesListe(QStringLiteral("Errors"), form->AlarmListe);
  EXPECT_EQ(Items(form->AlarmListe), (QStringList{"[ ]14:Input error", "[ ]19:Bad product", "[ ]44:Group error"}));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("ShowMessage3")), QStringLiteral("True"));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("MessageActive3")), QStringLiteral("True"));
}

// OK stays disabled until a check changes. Saving writes ShowMessage for every listed item,
// including the untouched 44 as False. No mirror copy appears under either spelling.
TEST_F(AlarmValgFormTest, SaveWritesTheChecksUnmirrored) {
  Language(kLanguage);
  VarFil("[Errors]\r\nShowMessage14=True\r\n");
  Open();
  EXPECT_FALSE(form->OKBtn->isEnabled());
  form->AlarmListe->item(0)->setCheckState(Qt::Unchecked);
  form->HendelseListe->item(1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(form->OKBtn->isEnabled());
  form->OKBtn->click();
  EXPECT_FALSE(form->OKBtn->isEnabled());
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("ShowMessage14")), QStringLiteral("False"));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("ShowMessage44")), QStringLiteral("False"));
  EXPECT_EQ(Setting(QStringLiteral("Events"), QStringLiteral("ShowMessage18")), QStringLiteral("True"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/varfil.ini")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/VarFil.ini")));
}

// The list order is 14, 3, 19, 44, so index 2 is message 19. HideForNONAdmin19=1 loads as checked
// and is saved back as "True".
TEST_F(AlarmValgFormTest, SelectingLoadsTheMessageAndSaveKeepsHiddenRecipients) {
  Language(kLanguage);
  VarFil(
      "[Errors]\r\nMessageActive19=True\r\nMessageRecivers19=4790000000;ops@plant\r\n"
      "ExtraMsg19=call the shift\r\nLastMessageDateTime19=05.03.2024 09:00:00\r\nHideForNONAdmin19=1\r\n");
  Open();
  // Nothing is selected at first: no change can be saved.
  form->CheckBox1->click();
  // With nothing selected, toggling the box does not enable Lagre. The second click puts the box
  // back as it was.
  EXPECT_FALSE(form->Lagre->isEnabled());
  form->CheckBox1->click();

  PressOn(form->AlarmListe, 2);
  EXPECT_EQ(form->SelectedSection(), QStringLiteral("Errors"));
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("19:Bad product"));
  // The tooltip begins with the item's text followed by two carriage returns.
  EXPECT_TRUE(form->AlarmListe->toolTip().startsWith(QStringLiteral("19:Bad product\r\r If message checked")));
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_TRUE(form->HideforNONAdmin->isChecked());
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("4790000000;ops@plant"));
  EXPECT_EQ(form->ExtraMsg->text(), QStringLiteral("call the shift"));
  EXPECT_EQ(form->LastMessage1->text(), QStringLiteral("05.03.2024 09:00:00"));
  EXPECT_TRUE(form->Edit1->isVisible());
  EXPECT_FALSE(form->Lagre->isEnabled()) << "loading is no change";

  // Unchecking the box hides the recipients field and enables Lagre. The save still writes the
  // hidden recipients and the extra text unchanged.
  form->CheckBox1->click();
  EXPECT_FALSE(form->Edit1->isVisible());
  EXPECT_TRUE(form->Lagre->isEnabled());
  form->Lagre->click();
  EXPECT_FALSE(form->Lagre->isEnabled());
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("MessageActive19")), QStringLiteral("False"));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("MessageRecivers19")),
            QStringLiteral("4790000000;ops@plant"));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("ExtraMsg19")), QStringLiteral("call the shift"));
  EXPECT_EQ(Setting(QStringLiteral("Errors"), QStringLiteral("HideForNONAdmin19")), QStringLiteral("True"));

  // The insert buttons append to the recipients.
  form->CheckBox1->click();
  // Traced from the text shown: BitBtn1 appends "@" and BitBtn2 appends ";".
  // "4790000000;ops@plant" becomes "4790000000;ops@plant@;".
  form->BitBtn1->click();
  form->BitBtn2->click();
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("4790000000;ops@plant@;"));

  // The next showing starts without a selection.
  form->hide();
  // Hiding and showing again clears the selection, the panel text and Lagre.
  Open();
  EXPECT_EQ(form->SelectedIndex(), -1);
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("Select an message"));
  EXPECT_FALSE(form->Lagre->isEnabled());
}

// A single Errors key gives an empty list. Pressing on it and pressing Down select nothing.
TEST_F(AlarmValgFormTest, KeysSelectTheItemBelowAndEmptyListsSelectNothing) {
  Language("[Errors]\r\n1=A\r\n[Events]\r\n1=Start\r\n18=Pump\r\n60=Reset end\r\n");
  Open();
  ASSERT_EQ(form->AlarmListe->count(), 0);
  PressOn(form->AlarmListe, -1);
  QTest::keyClick(form->AlarmListe, Qt::Key_Down);
  EXPECT_EQ(form->SelectedIndex(), -1) << "an empty list has no item to read";

  form->HendelseListe->setCurrentRow(0);
  QTest::keyClick(form->HendelseListe, Qt::Key_Down);
  EXPECT_EQ(form->SelectedSection(), QStringLiteral("Events"));
  EXPECT_EQ(form->SelectedIndex(), 1);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("down 1"));
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("18:Pump"));

  // setCurrentRow alone does not change the selection, which stays at 1. From the last row, Down
  // finds nothing below, so row 2 is never selected.
  form->HendelseListe->setCurrentRow(2);
  QTest::keyClick(form->HendelseListe, Qt::Key_Down);
  EXPECT_EQ(form->SelectedIndex(), 1) << "no item below the last: the selection stays";
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("18:Pump"));

  // A press below the items takes the first.
  PressOn(form->HendelseListe, -1);
  EXPECT_EQ(form->SelectedIndex(), 0);
  EXPECT_EQ(form->Panel1->text(), QStringLiteral("01:Start"));
}

// The VarFil file is rewritten before each request. The menu is closed after each check, so the
// next pass starts with it shut.
TEST_F(AlarmValgFormTest, SelectionIsOfferedOverTheListsOutsideTheMicroEdition) {
  Language(kLanguage);
  Open();
  for (const bool micro : {false, true}) {
    VarFil(micro ? "[Program]\r\nZovMicro=1\r\n" : "");
    // Emitting the signal directly opens the popup without a real right-click.
    emit form->HendelseListe->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(form->Selection->isVisible(), !micro);
    form->VelgPopupMenu->close();
  }
}

}  // namespace
