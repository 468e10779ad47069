#include "utilities/meter_status.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"
#include "utilities/plant_form.h"
#include "utilities/tank_frames.h"

namespace zov::test {
namespace {

class MeterStatusTest : public ::testing::Test {
 protected:
  MeterStatusTest() {
    // The standard directories must be set before the settings file is written, so that ReadVarFil
    // finds the file.
    tree_.UseStandardDirectories();
    // The names of MCU1 analog 2 and input 3 show up in the channel lists as "2:Level soap" and
    // "3:Low acid".
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                    "[Program]\r\nNumberOfTanks=2\r\n[MCU1]\r\nAnalog2=Level soap\r\nInPut3=Low acid\r\n");
    AdminAccess = true;
  }
  ~MeterStatusTest() override {
    TMeterStatus::SettingsSaved = false;
    AdminAccess = false;
  }
  QString Key(int n, const char* key) const {
    return ReadVarFil(QStringLiteral("TankSystem") + QString::number(n), QString::fromLatin1(key), QStringLiteral("<none>"));
  }

  TempTree tree_;
  TMeterStatus form_;
  Ttlfform list_;
};

TEST_F(MeterStatusTest, AFirstShownTankShowsTheDefaultsAndStoresThemAllOnSave) {
  // The second argument shows the scale fields. A tank with no section yet shows the defaults, and
  // Lagre stays disabled until a field changes.
  form_.ShowTank(1, true);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("[MeterStatus] 1"));
  EXPECT_FALSE(form_.Lagre->isEnabled());
  EXPECT_FALSE(form_.Analog->isChecked());
  // A digital tank lists "0:Not in use" plus 32 inputs.
  EXPECT_EQ(form_.ChBox->count(), 33);
  EXPECT_EQ(form_.ChBox->currentText(), QStringLiteral("0:Not in use"));
  EXPECT_EQ(form_.ChBox->itemText(3), QStringLiteral("3:Low acid"));
  EXPECT_EQ(form_.Msg1->text(), QStringLiteral("Message from bulktank"));
  EXPECT_EQ(form_.Phone1->text(), QString());
  // A first save stores every key, defaults included, so the file holds the whole setup
  // afterwards.
  form_.LagreClick();
  EXPECT_TRUE(TMeterStatus::SettingsSaved);
  const std::pair<const char*, const char*> stored[] = {
      {"StartPoint", "0"},   {"TopPoint", "100"},      {"Bars", "10"},          {"RedLevel", "10"},
      {"YellowLevel", "20"}, {"LevelFontSize", "12"},  {"Label1FontSize", "12"}, {"FirstLabel", ""},
      {"MCU", "1"},          {"YellowInput", "0:Not in use"}, {"InvertSignals", "False"}, {"Analog", "False"},
      {"RedInput", "0:Not in use"}, {"NextAlarmDay", "0"}, {"NextAlarm", "0"}, {"MinToNextYellow", "False"},
      {"AlarmOffTim", "0"},  {"AlarmMCU", "1"},        {"AlarmRelay", "22"},    {"pHone", ""},
      {"Message", "Message from bulktank"}, {"SMS", "False"}, {"NextErrorMessageToEvents", "30"}};
  for (const auto& [key, value] : stored) EXPECT_EQ(Key(1, key), QString::fromLatin1(value)) << key;
  EXPECT_EQ(Key(1, "AnalogCh"), QStringLiteral("<none>"));
}

TEST_F(MeterStatusTest, AnAnalogTankListsItsChannelsAndLeavesTheSecondSignalEmpty) {
  // Bars "x" is not a number, so the field falls back to its default 10.
  WriteVarFilKeys(QStringLiteral("TankSystem2"), {{QStringLiteral("Analog"), QStringLiteral("True")},
                                                  {QStringLiteral("AnalogCh"), QStringLiteral("2:Level soap")},
                                                  {QStringLiteral("AlarmOffTim"), QStringLiteral("5")},
                                                  {QStringLiteral("AlarmMCU"), QStringLiteral("20")},
                                                  {QStringLiteral("Bars"), QStringLiteral("x")}});
  form_.ShowTank(2, false);
  // An analog tank lists "0:Not in use" plus 8 channels. The yellow input list is emptied and
  // hidden, since an analog tank has no second signal.
  EXPECT_EQ(form_.ChBox->count(), 9);
  EXPECT_EQ(form_.ChBox->currentText(), QStringLiteral("2:Level soap"));
  EXPECT_EQ(form_.GulBox->count(), 0);
  EXPECT_TRUE(form_.GulBox->isHidden());
  EXPECT_FALSE(form_.ControlSetups->isHidden());
  EXPECT_FALSE(form_.RelayPanel->isHidden());
  // The relay limit follows the alarm MCU: 12 relays with AlarmMCU 20, and 24 once AlarmMCU1 is
  // set to 3.
  EXPECT_EQ(form_.AlarmRele->maximum(), 12);
  EXPECT_EQ(form_.Markorer->value(), 10);  // no number: its default
  EXPECT_TRUE(form_.Markorer->isHidden());
  // An alarm off time of 0 hides the relay panel, and the change enables saving.
  form_.AlarmAvTid->setValue(0);
  EXPECT_TRUE(form_.RelayPanel->isHidden());
  EXPECT_TRUE(form_.Lagre->isEnabled());
  form_.AlarmMCU1->setValue(3);
  EXPECT_EQ(form_.AlarmRele->maximum(), 24);
  form_.LagreClick();
  EXPECT_EQ(Key(2, "AnalogCh"), QStringLiteral("2:Level soap"));
  EXPECT_EQ(Key(2, "RedInput"), QString());
}

TEST_F(MeterStatusTest, WithoutAdminAccessEveryFieldIsLocked) {
  AdminAccess = false;
  form_.ShowTank(1, true);
  // Without admin access, every group of the window is disabled.
  for (QGroupBox* group : {form_.ControlSetups, form_.Labels, form_.IoSetups, form_.StorageTanks, form_.MessageSystem})
    EXPECT_FALSE(group->isEnabled());
}

TEST_F(MeterStatusTest, TheArrowsStayInsideTheTankSystems) {
  // Both arrows are bounded by NumberOfTanks=2. A click past either end leaves TankNumber
  // unchanged and disables that arrow.
  form_.ShowTank(1, true);
  form_.ForrigeClick();
  EXPECT_EQ(form_.TankNumber, 1);
  EXPECT_FALSE(form_.Forrige->isEnabled());
  form_.NesteClick();
  EXPECT_EQ(form_.TankNumber, 2);
  EXPECT_TRUE(form_.Forrige->isEnabled());
  EXPECT_TRUE(form_.Markorer->isHidden());  // stepping shows no scale fields
  form_.NesteClick();
  EXPECT_EQ(form_.TankNumber, 2);
  EXPECT_FALSE(form_.Neste->isEnabled());
  form_.ForrigeClick();
  EXPECT_EQ(form_.TankNumber, 1);
  EXPECT_TRUE(form_.Neste->isEnabled());
}

TEST_F(MeterStatusTest, SignalNumbersAreTheTextBeforeTheColon) {
  // The number is the text before the first colon, or the whole text when there is no colon. Text
  // that is not a number gives 0.
  const std::pair<const char*, int> rows[] = {{"3:Low acid", 3}, {"12", 12}, {"Low", 0}, {"", 0}, {"0:Not in use", 0}};
  for (const auto& [text, number] : rows) EXPECT_EQ(SignalNumber(QString::fromLatin1(text)), number) << text;
}

// A row gives the stored list text, the memo it should produce, an optional user edit, and the
// list text after saving.
struct ListCase {
  const char* in;
  const char* memo;
  const char* typedAfter;  // appended to the memo before saving
  const char* out;
};

class RecipientListTest : public MeterStatusTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(RecipientListTest, TheListSplitsIntoLinesAndJoinsWithASemicolonAfterEach) {
  const ListCase& c = GetParam();
  list_.ListText = QString::fromLatin1(c.in);
  // FormShow puts each semicolon-separated entry on its own line. Lagre stays disabled until the
  // text changes.
  list_.FormShow();
  EXPECT_EQ(list_.Memo1->toPlainText(), QString::fromLatin1(c.memo));
  EXPECT_FALSE(list_.Lagre->isEnabled());
  if (*c.typedAfter) {
    list_.Memo1->setPlainText(list_.Memo1->toPlainText() + QString::fromLatin1(c.typedAfter));
    EXPECT_TRUE(list_.Lagre->isEnabled());
  }
  // Saving writes every memo line followed by a semicolon. A trailing empty line therefore adds
  // ";" as well, as in "a;b;" going to "a;b;;".
  list_.LagreClick();
  EXPECT_EQ(list_.result(), QDialog::Accepted);
  EXPECT_EQ(list_.ListText, QString::fromLatin1(c.out));
}

INSTANTIATE_TEST_SUITE_P(Rows, RecipientListTest,
                         ::testing::Values(ListCase{"a;b;", "a\nb\n", "", "a;b;;"},
                                           ListCase{"a;b", "a\nb", "", "a;b;"},
                                           ListCase{"", "", "", ""},
                                           ListCase{"x@y.no", "x@y.no", "\n4712345678", "x@y.no;4712345678;"}));

TEST_F(MeterStatusTest, TheRecipientFieldOpensTheListEditor) {
  form_.ShowTank(1, true);
  form_.Phone1->setText(QStringLiteral("a;b"));
  // The handler runs when the window opens the editor modally. It replaces the second entry and
  // saves.
  WhenModal<Ttlfform>([](Ttlfform* editor) {
    editor->Memo1->setPlainText(QStringLiteral("a\nc"));
    editor->LagreClick();
  });
  // The editor starts from Phone1's text and writes its result back into the field.
  form_.EditRecipients();
  EXPECT_EQ(form_.Phone1->text(), QStringLiteral("a;c;"));
}

TEST_F(MeterStatusTest, ASavedSetupRebuildsThePlantViewAtItsNextShow) {
  // TankSystem=False makes the plant view build large meter frames, which open the setup on a
  // click.
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("TankSystem"), QStringLiteral("False"));
  TPlantForm view;
  ASSERT_EQ(view.Frames.size(), 2u);
  TTankSystemFrame* before = view.Frames[0];
  // A click on a large frame opens the setup of its tank with the scale fields.
  auto* meter = dynamic_cast<TMeterFrame*>(before);
  ASSERT_NE(meter, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), meter->PaintBox->mapToGlobal(QPointF(2, 2)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // A press on the meter's paint box opens this fixture's setup window for tank 1, with the scale
  // fields shown.
  QApplication::sendEvent(meter->PaintBox, &press);
  EXPECT_EQ(form_.TankNumber, 1);
  EXPECT_FALSE(form_.Markorer->isHidden());
  form_.Edit1->setText(QStringLiteral("Soap"));
  form_.LagreClick();
  // The save set SettingsSaved. The view's next show rebuilds its frames with the new label and
  // clears the flag.
  view.FormShow();
  EXPECT_FALSE(TMeterStatus::SettingsSaved);
  EXPECT_EQ(view.Frames[0]->TopLabel->text(), QStringLiteral("Soap"));
  form_.hide();
}

}  // namespace
}  // namespace zov::test
