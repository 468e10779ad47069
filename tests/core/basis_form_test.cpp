// In-place editing of a base form's texts: an administrator's shift + right click on a
// translated control asks for the text and writes it into the language file.
#include "core/ask_form.h"
#include "core/basis_form.h"
#include "core/directories.h"
#include "core/form_translation.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "tests/support/prompt_player.h"
#include "tests/support/temp_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tests/core/numbered_controls.h"

#include <deque>

using zov::test::PromptPlayer;
using zov::test::TempTree;

namespace {

using zov::test::Numbered;

// Builds a form whose controls carry one or two numbers through Numbered; the tests below expect
// the first number to key the caption and the second to key the hint, with 0 meaning the control
// has no caption number.
class TestForm : public TBasisForm {
 public:
  TestForm() {
    setObjectName(QStringLiteral("TestForm"));
    auto* layout = new QVBoxLayout(this);
    // Caption number 0 and hint number 5: a shift + right click is expected to prompt for the hint
    // only and leave "Temperature" as it is.
    hintOnly = Numbered(new QLabel(QStringLiteral("Temperature"), this), 0, 5);
    hintOnly->setToolTip(QStringLiteral("Old hint"));
    // Key 3 is the only key in the language file written in SetUp, so after TranslateForm this
    // caption reads "Trykk" while hint 4 keeps "bar".
    both = Numbered(new QLabel(QStringLiteral("Pressure"), this), 3, 4);
    both->setToolTip(QStringLiteral("bar"));
    button = Numbered(new QPushButton(QStringLiteral("Save"), this), 7);
    // Only caption 8 is prompted for a check box; its second number never produces a prompt in
    // these tests.
    check = Numbered(new QCheckBox(QStringLiteral("Active"), this), 8, 12);
    group = Numbered(new QGroupBox(QStringLiteral("Ports"), this), 13);
    // An edit has no caption, so 14 is its hint number and the prompt shows the tool tip text.
    edit = Numbered(new QLineEdit(this), 0, 14);
    edit->setToolTip(QStringLiteral("Type a name"));
    tabs = new QTabWidget(this);
    // The page numbered 0 cannot be edited from its tab, while page 9 can once it is the current
    // page.
    tabs->addTab(Numbered(new QWidget, 0), QStringLiteral("Untagged"));
    tabs->addTab(Numbered(new QWidget, 9), QStringLiteral("General"));
    for (QWidget* w : std::initializer_list<QWidget*>{hintOnly, both, button, check, group, edit, tabs})
      layout->addWidget(w);
  }
  // Records the caption at the moment the hook runs, which shows that the translated text is
  // already in place when AfterTranslate is called.
  void AfterTranslate() override { captionAtAfterTranslate = both->text(); }

  QLabel* hintOnly;
  QLabel* both;
  QPushButton* button;
  QCheckBox* check;
  QGroupBox* group;
  QLineEdit* edit;
  QTabWidget* tabs;
  QString captionAtAfterTranslate;
};

// Each test gets a temporary tree holding a "Norsk" language file, an admin check it can switch
// off, and a form that was translated and shown before the test body runs.
class TranslationEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    // LanguageFile is kept without its ".ini" ending; Stored adds the ending when it reads the
    // file.
    LanguageFile = LanguageDir + QStringLiteral("Norsk");
    tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[TestForm]\r\n3=Trykk\r\n");
    // The hook reads the member on every call, so a test can change admin between clicks without
    // installing the hook again.
    SetAdminAccessTest([this] { return admin; });
    // The form is constructed before SetUp runs, when the language file does not exist yet, so
    // translation has to be started here after the file is written.
    TranslateForm(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override {
    // These are process-wide settings, so they are reset here; otherwise the next test would
    // inherit the hook, which captures this fixture, or a temporary language.
    SetAdminAccessTest({});
    TemporaryLanguage = false;
  }
  // The defaults give the gesture that opens the prompt; the negative test passes another modifier
  // or button to check that nothing happens.
  static void ShiftRightClick(QWidget* w, Qt::KeyboardModifiers keys = Qt::ShiftModifier,
                              Qt::MouseButton button = Qt::RightButton) {
    QTest::mouseClick(w, button, keys, QPoint(5, 5));
  }
  QString Stored(const char* key) {
    return zov::IniFile::Read(LanguageFile + QStringLiteral(".ini"), QStringLiteral("TestForm"),
                              QString::fromLatin1(key), QStringLiteral("<none>"));
  }

  TempTree tree;
  TAskForm ask;
  // Declared after ask because it is built with a reference to it; each scripted entry gives the
  // text to enter and whether the prompt is confirmed (true) or left with Exit (false).
  PromptPlayer player{ask};
  bool admin = true;
  TestForm form;
};

TEST_F(TranslationEdit, TranslationEndsWithAfterTranslate) {
  EXPECT_EQ(form.both->text(), QStringLiteral("Trykk"));
  EXPECT_EQ(form.captionAtAfterTranslate, QStringLiteral("Trykk"));
}

TEST_F(TranslationEdit, LabelWithoutTagEditsItsHintOnly) {
  // One confirmed answer; the heading shows the hint number and the prompt text is the current
  // tool tip.
  player.Script({{QStringLiteral("Ny hint"), true}});
  ShiftRightClick(form.hintOnly);
  ASSERT_EQ(player.seen.size(), 1u);
  EXPECT_EQ(player.seen[0].title, QStringLiteral("[Translate]"));
  EXPECT_EQ(player.seen[0].heading, QStringLiteral("5"));
  EXPECT_EQ(player.seen[0].text, QStringLiteral("Old hint"));
  EXPECT_EQ(form.hintOnly->toolTip(), QStringLiteral("Ny hint"));
  EXPECT_EQ(form.hintOnly->text(), QStringLiteral("Temperature"));
  EXPECT_EQ(Stored("5"), QStringLiteral("Ny hint"));
}

TEST_F(TranslationEdit, CaptionThenHintOnePromptEach) {
  // The first answer replaces the caption; the second is declined, so the hint keeps "bar" even
  // though text was typed into its prompt.
  player.Script({{QStringLiteral("Trykk (bar)"), true}, {QStringLiteral("ignored"), false}});
  ShiftRightClick(form.both);
  ASSERT_EQ(player.seen.size(), 2u);
  EXPECT_EQ(player.seen[0].heading, QStringLiteral("3"));
  EXPECT_EQ(player.seen[0].text, QStringLiteral("Trykk"));
  EXPECT_EQ(player.seen[1].heading, QStringLiteral("4"));
  EXPECT_EQ(player.seen[1].text, QStringLiteral("bar"));
  EXPECT_EQ(form.both->text(), QStringLiteral("Trykk (bar)"));
  EXPECT_EQ(form.both->toolTip(), QStringLiteral("bar"));  // the second prompt was left with Exit
  EXPECT_EQ(Stored("3"), QStringLiteral("Trykk (bar)"));
  EXPECT_EQ(Stored("4"), QStringLiteral("bar"));  // as the translation wrote it, unchanged
}

TEST_F(TranslationEdit, EachKindEditsItsOwnTexts) {
  player.Script({{QStringLiteral("Lagre"), true},
                 {QStringLiteral("Aktiv"), true},
                 {QStringLiteral("Porter"), true},
                 {QStringLiteral("Skriv et navn"), true},
                 {QStringLiteral("Generelt"), true}});
  ShiftRightClick(form.button);
  ShiftRightClick(form.check);
  ShiftRightClick(form.group);
  ShiftRightClick(form.edit);
  // Only the current page's number is used, so page 9 must be selected before its tab bar is
  // clicked.
  form.tabs->setCurrentIndex(1);
  ShiftRightClick(form.tabs->tabBar());
  ASSERT_EQ(player.seen.size(), 5u);
  EXPECT_EQ(player.seen[0].heading, QStringLiteral("7"));  // button: caption, no hint number
  EXPECT_EQ(player.seen[1].heading, QStringLiteral("8"));  // check box: caption only
  EXPECT_EQ(player.seen[2].heading, QStringLiteral("13"));
  EXPECT_EQ(player.seen[3].heading, QStringLiteral("14"));  // edit: hint only
  EXPECT_EQ(player.seen[3].text, QStringLiteral("Type a name"));
  EXPECT_EQ(player.seen[4].heading, QStringLiteral("9"));  // the active page
  EXPECT_EQ(form.button->text(), QStringLiteral("Lagre"));
  EXPECT_EQ(form.check->text(), QStringLiteral("Aktiv"));
  EXPECT_EQ(form.group->title(), QStringLiteral("Porter"));
  EXPECT_EQ(form.edit->toolTip(), QStringLiteral("Skriv et navn"));
  EXPECT_EQ(form.tabs->tabText(1), QStringLiteral("Generelt"));
  EXPECT_EQ(Stored("9"), QStringLiteral("Generelt"));
  EXPECT_EQ(Stored("14"), QStringLiteral("Skriv et navn"));

  // A page without a number is not editable from its tab.
  form.tabs->setCurrentIndex(0);
  ShiftRightClick(form.tabs->tabBar());
  EXPECT_EQ(player.seen.size(), 5u);
}

// Each of the five conditions is removed one at a time and restored afterwards, so every click
// fails for exactly one reason: no Shift, wrong button, no admin right, a temporary language, and
// no language file.
TEST_F(TranslationEdit, NothingHappensUnlessAllConditionsHold) {
  player.Script({{QStringLiteral("x"), true}});
  ShiftRightClick(form.hintOnly, Qt::NoModifier);
  ShiftRightClick(form.hintOnly, Qt::ShiftModifier, Qt::LeftButton);
  admin = false;
  ShiftRightClick(form.hintOnly);
  admin = true;
  TemporaryLanguage = true;
  ShiftRightClick(form.hintOnly);
  TemporaryLanguage = false;
  const QString language = LanguageFile;
  LanguageFile.clear();
  ShiftRightClick(form.hintOnly);
  LanguageFile = language;
  EXPECT_TRUE(player.seen.empty());
  EXPECT_EQ(form.hintOnly->toolTip(), QStringLiteral("Old hint"));
  EXPECT_EQ(Stored("5"), QStringLiteral("Old hint"));
}

TEST_F(TranslationEdit, ExitLeavesTextAndFileAlone) {
  player.Script({{QStringLiteral("Lagre"), false}});
  ShiftRightClick(form.button);
  ASSERT_EQ(player.seen.size(), 1u);
  EXPECT_EQ(form.button->text(), QStringLiteral("Save"));
  EXPECT_EQ(Stored("7"), QStringLiteral("Save"));
}

// If the text were written as it is, the "[Errors]" after the line break would start a new section
// in the ini file; the test checks that neither the key nor that section appears.
TEST_F(TranslationEdit, TextWithALineBreakStaysOutOfTheFile) {
  player.Script({{QStringLiteral("Lagre\n[Errors]"), true}});
  ShiftRightClick(form.button);
  ASSERT_EQ(player.seen.size(), 1u);
  EXPECT_EQ(Stored("7"), QStringLiteral("Save"));
  EXPECT_FALSE(zov::IniFile::SectionExists(LanguageFile + QStringLiteral(".ini"), QStringLiteral("Errors")));
}

// A plain TBasisForm with no fixture: it checks the default title, font, colour and window flag,
// and that neither Escape nor Return closes the form or presses its button.
TEST(BasisForm, CommonLookAndEnterOrEscapeLeaveItOpen) {
  TBasisForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("BasisForm"));
  EXPECT_EQ(form.font().pixelSize(), 13);
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::Window));
  auto* button = new QPushButton(QStringLiteral("Go"), &form);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(&form, Qt::Key_Escape);
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(clicks, 0);
}

}  // namespace
