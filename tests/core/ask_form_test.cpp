// The modal question prompt and the MCU pick list as real windows: what comes back for
// each way of closing, password entry, the nested call and the window's own texts.
#include "core/ask_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/mcu_stop_setup.h"
#include "core/translation.h"
#include "tests/support/temp_tree.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using zov::test::TempTree;

namespace {

// What Ask left in its answer and ok arguments.
struct Outcome {
  QString answer;
  bool ok = true;
};

// Asks while `act` plays the user on the open prompt.
Outcome AskWith(TAskForm& form, const QString& answer, const std::function<void(TAskForm&)>& act,
                const QString& title = QStringLiteral("Logon"), const QString& heading = QStringLiteral("Password")) {
  // Queued before Ask so that it runs inside the prompt's modal loop, while the window is shown.
  QTimer::singleShot(0, &form, [&form, act] {
    EXPECT_TRUE(form.isVisible());
    act(form);
  });
  // answer starts as the text to edit and Ask overwrites it in place. ok starts true, so a false
  // result shows that Ask set it.
  Outcome out{answer, true};
  form.Ask(title, heading, out.answer, out.ok, true);
  return out;
}

void Type(TAskForm& form, const QString& text) {
  // Selecting all first makes the typed text replace the starting answer instead of adding to it.
  form.Answer->selectAll();
  QTest::keyClicks(form.Answer, text);
}

TEST(AskForm, TypedTextComesBackWhicheverWayItCloses) {
  TAskForm form;
  // The constructor registers the form in the global AskForm pointer.
  EXPECT_EQ(AskForm, &form);
  struct Way {
    const char* name;
    std::function<void(TAskForm&)> close;
    bool ok;
  };
  // OK and both Enter keys confirm; Exit and closing the window cancel, yet the typed text still
  // comes back.
  const Way ways[] = {
      {"OK button", [](TAskForm& f) { f.OK->click(); }, true},
      {"Enter in the answer", [](TAskForm& f) { QTest::keyClick(f.Answer, Qt::Key_Return); }, true},
      {"Enter on the keypad", [](TAskForm& f) { QTest::keyClick(f.Answer, Qt::Key_Enter, Qt::KeypadModifier); }, true},
      {"Exit button", [](TAskForm& f) { f.Avbryt->click(); }, false},
      {"window closed", [](TAskForm& f) { f.close(); }, false},
  };
  // One form serves every way, so each case also checks that the prompt opens again after being
  // closed.
  for (const Way& way : ways) {
    const Outcome out = AskWith(form, QStringLiteral("old"), [&](TAskForm& f) {
      Type(f, QStringLiteral("07:30"));
      way.close(f);
    });
    EXPECT_EQ(out.answer, QStringLiteral("07:30")) << way.name;
    EXPECT_EQ(out.ok, way.ok) << way.name;
    EXPECT_FALSE(form.isVisible()) << way.name;
  }
}

TEST(AskForm, ShowsTitleHeadingAndTheAnswerToEdit) {
  TAskForm form;
  QString seenTitle, seenHeading, seenText;
  // masked starts true so that the check proves the echo mode was read as normal.
  bool focused = false, exitShown = false, masked = true;
  const Outcome out = AskWith(
      form, QStringLiteral("Line 4"),
      [&](TAskForm& f) {
        seenTitle = f.windowTitle();
        seenHeading = f.Heading->text();
        seenText = f.Answer->text();
        focused = f.focusWidget() == f.Answer;
        exitShown = f.Avbryt->isVisible();
        masked = f.Answer->echoMode() == QLineEdit::Password;
        // Escape has no meaning on the prompt: it stays open.
        QTest::keyClick(f.Answer, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        f.OK->click();
      },
      QStringLiteral("Name"), QStringLiteral("New name"));
  // The title comes back wrapped in brackets.
  EXPECT_EQ(seenTitle, QStringLiteral("[Name]"));
  EXPECT_EQ(seenHeading, QStringLiteral("New name"));
  EXPECT_EQ(seenText, QStringLiteral("Line 4"));
  EXPECT_TRUE(focused);
  EXPECT_TRUE(exitShown);
  EXPECT_FALSE(masked);
  EXPECT_EQ(out.answer, QStringLiteral("Line 4"));
  EXPECT_TRUE(out.ok);
}

TEST(AskForm, StarAsksForAMaskedPassword) {
  TAskForm form;
  QString startText = QStringLiteral("not empty");
  bool masked = false;
  const Outcome out = AskWith(form, QStringLiteral("*"), [&](TAskForm& f) {
    startText = f.Answer->text();
    masked = f.Answer->echoMode() == QLineEdit::Password;
    QTest::keyClicks(f.Answer, QStringLiteral("s3cret"));
    f.OK->click();
  });
  // A "*" answer opens an empty, masked field.
  EXPECT_EQ(startText, QString());
  EXPECT_TRUE(masked);
  EXPECT_EQ(out.answer, QStringLiteral("s3cret"));
  EXPECT_TRUE(out.ok);
  // The next question shows its answer in clear again.
  const Outcome next = AskWith(form, QStringLiteral("12"), [&](TAskForm& f) {
    masked = f.Answer->echoMode() == QLineEdit::Password;
    startText = f.Answer->text();
    f.Avbryt->click();
  });
  EXPECT_FALSE(masked);
  EXPECT_EQ(startText, QStringLiteral("12"));
  EXPECT_EQ(next.answer, QStringLiteral("12"));
  EXPECT_FALSE(next.ok);
}

TEST(AskForm, NestedCallReturnsAtOnceWithoutTouchingTheOpenPrompt) {
  TAskForm form;
  // The inner Ask runs while the outer prompt is open. It leaves its answer as it was and sets ok
  // to false, and the outer title and text stay unchanged.
  Outcome inner{QStringLiteral("inner"), true};
  QString outerText, outerTitle;
  const Outcome outer = AskWith(form, QStringLiteral("outer"), [&](TAskForm& f) {
    Type(f, QStringLiteral("typed"));
    f.Ask(QStringLiteral("Timer"), QStringLiteral("Second"), inner.answer, inner.ok, true);
    outerText = f.Answer->text();
    outerTitle = f.windowTitle();
    EXPECT_TRUE(f.isVisible());
    f.OK->click();
  });
  EXPECT_EQ(inner.answer, QStringLiteral("inner"));
  EXPECT_FALSE(inner.ok);
  EXPECT_EQ(outerText, QStringLiteral("typed"));
  EXPECT_EQ(outerTitle, QStringLiteral("[Logon]"));
  EXPECT_EQ(outer.answer, QStringLiteral("typed"));
  EXPECT_TRUE(outer.ok);
}

TEST(AskForm, ButtonCaptionsComeFromTheWindowsNumberedTexts) {
  TempTree tree;
  tree.UseStandardDirectories();
  // LanguageFile points at the Norsk file, whose [AskForm] section supplies texts 11 and 12.
  LanguageFile = LanguageDir + QStringLiteral("Norsk");
  tree.WriteFile(QStringLiteral("Language/Norsk.ini"), "[AskForm]\r\n11=Ja\r\n12=Avbryt\r\n");
  {
    TAskForm form;
    EXPECT_EQ(form.OK->text(), QStringLiteral("Ja"));
    EXPECT_EQ(form.Avbryt->text(), QStringLiteral("Avbryt"));
    // The file has no [AskForm2] section, so this form shows its built-in captions and writes them
    // to the file.
    TAskForm2 form2;
    EXPECT_EQ(AskForm2, &form2);
    EXPECT_EQ(AskForm, &form);
    EXPECT_EQ(form2.objectName(), QStringLiteral("AskForm2"));
    EXPECT_EQ(form2.OK->text(), QStringLiteral("Save"));
    EXPECT_EQ(form2.Avbryt->text(), QStringLiteral("Exit"));
  }
  // Missing entries are added in the window's own section with the built-in text.
  const QByteArray file = tree.ReadFile(QStringLiteral("Language/Norsk.ini"));
  EXPECT_TRUE(file.contains("[AskForm2]\r\n11=Save\r\n12=Exit\r\n")) << file.toStdString();
  // Destroying the forms at the end of the block resets both global pointers to null.
  EXPECT_EQ(AskForm, nullptr);
  EXPECT_EQ(AskForm2, nullptr);
}

class McuPick : public ::testing::Test {
 protected:
  void SetUp() override {
    // The card count is global. It is saved and restored so the list here always has four cards.
    saved_ = NumberOfMCU1.load();
    NumberOfMCU1.store(4);
  }
  void TearDown() override { NumberOfMCU1.store(saved_); }
  // Shows the list modally with `selection`; `act` plays the user.
  QString Run(TMCUStopSetup& form, const QString& selection, const std::function<void(TMCUStopSetup&)>& act) {
    form.Selection = selection;
    form.Title = QStringLiteral("Stop MCU");
    // Queued before exec so that act runs inside the dialog's modal loop.
    QTimer::singleShot(0, &form, [&form, act] { act(form); });
    form.exec();
    return form.Selection;
  }
  // Returns the 1-based card numbers whose items are checked.
  static std::vector<int> Ticked(const TMCUStopSetup& form) {
    std::vector<int> ticked;
    for (int i = 0; i < form.MCUList->count(); ++i)
      if (form.MCUList->item(i)->checkState() == Qt::Checked) ticked.push_back(i + 1);
    return ticked;
  }
  int saved_ = 0;
};

TEST_F(McuPick, TicksTheCardsOfTheListAndGivesTheTickedOnesBack) {
  TMCUStopSetup form;
  EXPECT_EQ(MCUStopSetup, &form);
  ASSERT_EQ(form.MCUList->count(), 4);
  EXPECT_EQ(form.MCUList->item(0)->text(), QStringLiteral("MCU:1"));
  EXPECT_EQ(form.MCUList->item(3)->text(), QStringLiteral("MCU:4"));

  std::vector<int> shown;
  QString caption;
  // Entries that are not numbers or lie outside 1..4 ("x", "0", "99") are dropped, and the ticked
  // cards come back in list order.
  EXPECT_EQ(Run(form, QStringLiteral("3,x,0,99,1"),
                [&](TMCUStopSetup& f) {
                  shown = Ticked(f);
                  caption = f.windowTitle();
                  // Panel1 confirms the selection.
                  f.Panel1->click();
                }),
            QStringLiteral("1,3"));
  EXPECT_EQ(shown, (std::vector<int>{1, 3}));
  EXPECT_EQ(caption, QStringLiteral("Stop MCU"));

  // Each run ticks only the list it is given.
  EXPECT_EQ(Run(form, QStringLiteral("2"),
                [&](TMCUStopSetup& f) {
                  shown = Ticked(f);  // the earlier ticks are cleared
                  f.MCUList->item(3)->setCheckState(Qt::Checked);
                  f.MCUList->item(1)->setCheckState(Qt::Unchecked);
                  f.MCUList->item(0)->setCheckState(Qt::Checked);
                  f.Panel1->click();
                }),
            QStringLiteral("1,4"));
  EXPECT_EQ(shown, (std::vector<int>{2}));

  // With nothing ticked, confirming gives an empty selection.
  EXPECT_EQ(Run(form, QStringLiteral("1,2"),
                [](TMCUStopSetup& f) {
                  for (int i = 0; i < f.MCUList->count(); ++i) f.MCUList->item(i)->setCheckState(Qt::Unchecked);
                  f.Panel1->click();
                }),
            QString());

  // Closed without confirming: the caller's list comes back as it was.
  EXPECT_EQ(Run(form, QStringLiteral("3,x"),
                [](TMCUStopSetup& f) {
                  f.MCUList->item(0)->setCheckState(Qt::Checked);
                  f.close();
                }),
            QStringLiteral("3,x"));
}

// The list is built once by the constructor, so a later count change adds no items, and a selected
// card beyond the list (5) is dropped.
TEST_F(McuPick, ItemsFollowTheCardCountAtCreation) {
  NumberOfMCU1.store(2);
  TMCUStopSetup form;
  NumberOfMCU1.store(6);
  EXPECT_EQ(form.MCUList->count(), 2);
  EXPECT_EQ(Run(form, QStringLiteral("2,5"), [](TMCUStopSetup& f) { f.Panel1->click(); }), QStringLiteral("2"));
}

}  // namespace
