// A small window translated in place, as a plain window and as a base form.
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "tests/core/clocked_tree.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tests/core/numbered_controls.h"

#include <vector>

namespace {

using zov::test::Numbered;

// The test window: every kind of control the walk knows, a frame with its own controls and
// a menu. Member pointers let the tests look at each.
class TestWindow : public QWidget {
 public:
  // The numbers passed to Numbered are the keys the tests read back: the window's caption comes
  // from key 1, the button's text from key 2 and its hint from key 3. Controls built without
  // Numbered carry only a help-context number, so the tests can tell controls looked up by tag
  // from those that are not.
  TestWindow() {
    setObjectName(QStringLiteral("TestForm"));
    setWindowTitle(QStringLiteral("Settings"));
    setProperty(kTagProperty, 1);
    auto* layout = new QVBoxLayout(this);
    button = Numbered(new QPushButton(QStringLiteral("Save"), this), 2, 3);
    button->setToolTip(QStringLiteral("Save the settings"));
    untagged = new QPushButton(QStringLiteral("Close"), this);
    untagged->setProperty(kHelpContextProperty, 4);
    untagged->setToolTip(QStringLiteral("Close the window"));
    label = Numbered(new QLabel(QStringLiteral("Name:"), this), 5);
    edit = new QLineEdit(this);
    edit->setProperty(kHelpContextProperty, 6);
    edit->setToolTip(QStringLiteral("Type a name"));
    check = Numbered(new QCheckBox(QStringLiteral("Active"), this), 7, 8);
    group = Numbered(new QGroupBox(QStringLiteral("Ports"), this), 9);
    spin = new QSpinBox(this);
    spin->setProperty(kHelpContextProperty, 10);
    spin->setToolTip(QStringLiteral("Seconds"));
    tabs = new QTabWidget(this);
    // The page is created without a parent; addTab makes the tab widget its parent.
    page = Numbered(new QWidget, 11);
    tabs->addTab(page, QStringLiteral("General"));
    frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("PlotFrame"));
    // The frame property marks this widget as a frame, so the label and action created on it
    // belong to the frame's own components and not to the window's.
    frame->setProperty(kFrameProperty, true);
    frameLabel = Numbered(new QLabel(QStringLiteral("Temperature"), frame), 12);
    frameItem = Numbered(new QAction(QStringLiteral("Zoom"), frame), 13);
    menu = new QMenu(this);
    // The menu action is owned by the menu, so the walk has to reach it through the menu.
    menuItem = Numbered(menu->addAction(QStringLiteral("Print")), 14);
    // The panel has a help-context number and a hint but no tag key, so a base form leaves key 15
    // unwritten.
    panel = new QFrame(this);
    panel->setProperty(kHelpContextProperty, 15);
    panel->setToolTip(QStringLiteral("Status"));
    for (QWidget* w : std::initializer_list<QWidget*>{button, untagged, label, edit, check, group, spin, tabs, frame, panel})
      layout->addWidget(w);
  }

  // Every widget is parented to the window, the frame, the tab widget or the menu, so Qt deletes
  // them with the window and the pointers need no cleanup.
  QPushButton* button;
  QPushButton* untagged;
  QLabel* label;
  QLineEdit* edit;
  QCheckBox* check;
  QGroupBox* group;
  QSpinBox* spin;
  QTabWidget* tabs;
  QWidget* page;
  QWidget* frame;
  QLabel* frameLabel;
  QAction* frameItem;
  QMenu* menu;
  QAction* menuItem;
  QFrame* panel;
};

// Records every handler binding and counts AfterTranslate calls instead of connecting real
// handlers, so a test can check which controls got which kind and how often translation finished.
class TestBasisWindow : public TestWindow, public BasisFormTranslation {
 public:
  void BindTranslationHandler(QObject* control, TranslatedControl kind) override { bound.push_back({control, kind}); }
  void AfterTranslate() override { ++afterTranslate; }
  std::vector<std::pair<QObject*, TranslatedControl>> bound;
  int afterTranslate = 0;
};

// Writes a settings file that selects the language and a language file with a TestForm section,
// then loads it. Keys 4, 7, 8, 10 and 15 are left out on purpose, so the tests can see which
// missing entries the walk writes back.
class FormTranslation : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nLanguage=Norsk\r\n");
    tree.WriteFile(QStringLiteral("Language/Norsk.ini"),
                   "[TestForm]\r\n1=Innstillinger\r\n2=Lagre\r\n3=Lagre innstillingene\r\n5=Navn\r\n"
                   "6=Skriv et navn\r\n9=Porter\r\n11=Generelt\r\n12=Temperatur\r\n13=Forstørr\r\n14=Skriv ut\r\n");
    // The language file is loaded only after both files exist on disk. Loading it earlier would
    // find no texts.
    LoadLanguageFile();
  }
  // Reads the key straight from the language file on disk. The default "<missing>" makes a key
  // that was never written differ from one written empty.
  QString Stored(int key) const {
    return zov::IniFile::Read(tree.Path(QStringLiteral("Language/Norsk.ini")), QStringLiteral("TestForm"),
                              QString::number(key), QStringLiteral("<missing>"));
  }
};

TEST_F(FormTranslation, BasisFormTranslatesCaptionsAndHintsAndBindsItsHandlers) {
  TestBasisWindow window;
  TranslateForm(&window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Innstillinger"));
  EXPECT_EQ(window.button->text(), QStringLiteral("Lagre"));
  EXPECT_EQ(window.button->toolTip(), QStringLiteral("Lagre innstillingene"));
  EXPECT_EQ(window.untagged->toolTip(), QStringLiteral("Close the window"));  // no Tag: not looked at
  EXPECT_EQ(window.label->text(), QStringLiteral("Navn"));
  EXPECT_EQ(window.edit->toolTip(), QStringLiteral("Skriv et navn"));
  EXPECT_EQ(window.group->title(), QStringLiteral("Porter"));
  EXPECT_EQ(window.tabs->tabText(0), QStringLiteral("Generelt"));
  EXPECT_EQ(window.frameLabel->text(), QStringLiteral("Temperatur"));
  EXPECT_EQ(window.menuItem->text(), QStringLiteral("Skriv ut"));
  // In a frame, menu items show their index among the frame's components.
  EXPECT_EQ(window.frameItem->text(), QString::number(OwnedComponents(window.frame).indexOf(window.frameItem)) +
                                          QStringLiteral(" Forstørr"));

  // Missing entries are written back with the current texts.
  EXPECT_EQ(window.check->text(), QStringLiteral("Active"));
  // Keys 7 and 8 were absent, so the check box keeps its own text and that text is written back as
  // the new entry.
  EXPECT_EQ(Stored(7), QStringLiteral("Active"));
  EXPECT_EQ(Stored(8), QStringLiteral(""));  // the check box had no hint
  EXPECT_EQ(Stored(10), QStringLiteral("Seconds"));
  // Key 4 belongs to the untagged button, which the walk never looks at, so nothing is written for
  // it.
  EXPECT_EQ(Stored(4), QStringLiteral("<missing>"));
  EXPECT_EQ(Stored(15), QStringLiteral("<missing>"));  // a base form looks at panels with a Tag only

  // AfterTranslate runs exactly once for one TranslateForm call.
  EXPECT_EQ(window.afterTranslate, 1);
  // Gives the kind of the first binding recorded for a control, or -1 when the control was never
  // bound.
  auto kindOf = [&](QObject* o) {
    for (const auto& [control, kind] : window.bound)
      if (control == o) return static_cast<int>(kind);
    return -1;
  };
  EXPECT_EQ(kindOf(window.button), static_cast<int>(TranslatedControl::Button));
  EXPECT_EQ(kindOf(window.untagged), -1);
  EXPECT_EQ(kindOf(window.label), static_cast<int>(TranslatedControl::Label));
  EXPECT_EQ(kindOf(window.edit), static_cast<int>(TranslatedControl::Edit));
  EXPECT_EQ(kindOf(window.check), static_cast<int>(TranslatedControl::CheckBox));
  EXPECT_EQ(kindOf(window.group), static_cast<int>(TranslatedControl::GroupBox));
  // The page inside the tab widget is bound as a tab sheet, and the tab widget itself as a page
  // control.
  EXPECT_EQ(kindOf(window.page), static_cast<int>(TranslatedControl::TabSheet));
  EXPECT_EQ(kindOf(window.tabs), static_cast<int>(TranslatedControl::PageControl));
  EXPECT_EQ(kindOf(window.frameLabel), -1);  // frames get no handlers
  EXPECT_EQ(kindOf(window.panel), -1);       // a panel without Tag
}

// Uses a plain window, not a base form: the texts are still translated, but no handlers are bound
// and menu items get an index prefix.
TEST_F(FormTranslation, PlainWindowShowsTheIndexOfItsMenuItems) {
  TestWindow window;
  TranslateForm(&window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Innstillinger"));
  EXPECT_EQ(window.button->text(), QStringLiteral("Lagre"));
  EXPECT_EQ(window.panel->toolTip(), QStringLiteral("Status"));
  // The index is taken the same way the walk takes it, so the test does not depend on the order in
  // which the constructor created the components.
  const int index = OwnedComponents(&window).indexOf(window.menuItem);
  ASSERT_GE(index, 0);
  EXPECT_EQ(window.menuItem->text(), QString::number(index) + QStringLiteral(" Skriv ut"));
  EXPECT_FALSE(OwnedComponents(&window).contains(window.frameLabel));  // owned by the frame
}

// The inner scope registers a form and destroys it before TranslateAllForms runs, so the walk
// meets a registration whose form no longer exists.
TEST_F(FormTranslation, AllRegisteredFormsOnlyWithALanguageFile) {
  TestWindow first, second;
  second.setObjectName(QStringLiteral("Other"));
  RegisterForm(&first);
  RegisterForm(&second);
  {
    TestWindow gone;
    RegisterForm(&gone);
  }
  // With the loaded language cleared, TranslateAllForms leaves every form as it is, so the button
  // keeps "Save".
  LanguageFile.clear();
  TranslateAllForms();
  EXPECT_EQ(first.button->text(), QStringLiteral("Save"));
  LoadLanguageFile();
  TranslateAllForms();
  EXPECT_EQ(first.button->text(), QStringLiteral("Lagre"));
  // The second form is named Other, which has no section in the language file. Its texts stay
  // unchanged and are written back under Other, as the next check reads.
  EXPECT_EQ(second.button->text(), QStringLiteral("Save"));
  EXPECT_EQ(zov::IniFile::Read(tree.Path(QStringLiteral("Language/Norsk.ini")), QStringLiteral("Other"),
                               QStringLiteral("2"), QString()),
            QStringLiteral("Save"));
}

}  // namespace
