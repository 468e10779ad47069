/*
 * Tests the day-tank window, which has one frame per tank, together with its per-tank setup form
 * and the shared setup form. They run on the day-tank fixture, which supplies simulated MCU cards,
 * a temporary tree, a message box recorder and the tank threads. Making the form reads VarFil into
 * the tables the threads share (DayTankSettings, DayTankStopped, the alarm globals) and builds the
 * frames from them. UpdateTank, ShowPumpPicture and ShowLevelPicture choose which picture of a
 * group is visible. Mouse presses on pictures and texts start or stop the manual pump, release
 * stops, open setups or edit settings in place. Each edit is written to VarFil, to the shared
 * table and to the frame.
 */
#include "utilities/dag_tank_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/application.h"
#include "core/ask_form.h"
#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/prompt_player.h"
#include "tests/support/window_picture.h"
#include "tests/utilities/day_tank_fixture.h"
#include "utilities/dag_tank_setups.h"

namespace zov::test {
namespace {

// Sends only a button press at (2,2), with no release; the clicks these tests make act on the
// press.
void Click(QWidget* widget) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// The names of the visible pictures among `pictures`.
template <size_t N>
QStringList Visible(const std::array<QLabel*, N>& pictures) {
  QStringList out;
  // Uses isHidden rather than isVisible: the form is usually never shown, so isVisible would be
  // false for every label, while isHidden reports only an explicit hide.
  for (QLabel* p : pictures)
    if (!p->isHidden()) out << p->objectName();
  return out;
}

class DagTankFormTest : public DayTankTest {
 protected:
  explicit DagTankFormTest(const QByteArray& varfil = QByteArray("NumberOfDayTanks=2\r\n"))
      : DayTankTest(varfil) {}
  // Destroys the forms before the fixture's own teardown. It then resets the admin flag, the pump
  // right and the exception handler, which are process-wide and would otherwise leak into the next
  // test.
  ~DagTankFormTest() override {
    form_.reset();
    setups_.reset();
    shared_.reset();
    AdminAccess = false;
    RightDayTankPump = false;
    SetAppExceptionHandler({});
  }
  // Creates the form and both setup forms on first use, so a test can write VarFil keys before
  // creation and have them read in.
  TDagTankForm& Form() {
    if (!form_) {
      form_ = std::make_unique<TDagTankForm>();
      setups_ = std::make_unique<TDagTankSetupForm>();
      shared_ = std::make_unique<TDayTankSetups>();
    }
    return *form_;
  }
  QString VarFil(const QString& section, const QString& key) const { return ReadVarFil(section, key, QStringLiteral("<none>")); }

  TAskForm ask_;
  // Answers each TAskForm prompt with the next queued text and records its title, heading and
  // starting text in seen.
  PromptPlayer prompts_{ask_};
  std::unique_ptr<TDagTankForm> form_;
  std::unique_ptr<TDagTankSetupForm> setups_;
  std::unique_ptr<TDayTankSetups> shared_;
};

class DagTankCreationTest : public DagTankFormTest {
 protected:
  // Mixes malformed and suffixed values to show how creation parses them. "7:relay" and "4:input"
  // keep their leading numbers. HLDelayTimer=x becomes 0, FillTimer=abc falls back to 10, HLNC=ON
  // reads as true, and Stop=True marks tank 1 stopped.
  DagTankCreationTest()
      : DagTankFormTest(
            "NumberOfDayTanks=2\r\nDayTankAlarmRelay=7:relay\r\nDayTankAlarmOffTimer=30\r\nHLDelayTimer=x\r\n"
            "[DayTank1]\r\nLL=0\r\nHL=4:input\r\nFillTimer=abc\r\nHLNC=ON\r\nName4=Soap\r\nStop=True\r\n"
            "TextSize1=12\r\n[DayTank2]\r\nName2=Upper\r\n") {}
};

TEST_F(DagTankCreationTest, CreationLoadsTheTablesTheFramesAndTheirTexts) {
  TDagTankForm& form = Form();
  ASSERT_EQ(form.FrameCount(), 2);
  EXPECT_EQ(form.Frame(2)->objectName(), QStringLiteral("DagTank2"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("DayTanks"));
  EXPECT_EQ(DayTankAlarmRelay.load(), 7);
  EXPECT_EQ(DayTankAlarmOffTimer.load(), 30);
  EXPECT_EQ(HLDelayTimer.load(), 0);
  const DayTankEntry& one = DayTankSettings(1);
  EXPECT_EQ(one.LL.load(), 0);
  EXPECT_EQ(one.HL.load(), 4);
  EXPECT_EQ(one.FillTimer.load(), 10);
  EXPECT_TRUE(one.HLNC.load());
  EXPECT_TRUE(DayTankStopped[0]);
  EXPECT_FALSE(DayTankStopped[1]);
  TDagTankFrame* f1 = form.Frame(1);
  EXPECT_EQ(f1->HL->text(), QStringLiteral("4"));
  EXPECT_EQ(f1->FillTimer->text(), QStringLiteral("10"));
  EXPECT_TRUE(f1->HLNC->isChecked());
  // Missing names get defaults: a top name of "-", and "Prod2" as the bottom name of tank 2.
  EXPECT_EQ(f1->Name2->text(), QStringLiteral("-"));
  EXPECT_EQ(f1->Name4->text(), QStringLiteral("Soap"));
  EXPECT_EQ(form.Frame(2)->Name2->text(), QStringLiteral("Upper"));
  EXPECT_EQ(form.Frame(2)->Name4->text(), QStringLiteral("Prod2"));
  // TextSize1=12 sets the font of Name4; Name2 keeps size 8 because tank 1 has no TextSize2.
  EXPECT_EQ(f1->Name4->font().pointSize(), 12);
  EXPECT_EQ(f1->Name2->font().pointSize(), 8);
  // Both tooltips end with the product name Name4 written twice.
  EXPECT_EQ(f1->Name1->toolTip(), QStringLiteral("Refilling timer for product:Soap Soap "));
  EXPECT_EQ(f1->Name3->toolTip(), QStringLiteral("Refilling timeout for product:Soap Soap "));
  // Frames sit side by side from x=1. Frame 2 starts at kPanelWidth+1 and is 3 pixels wider than a
  // panel. For two frames the window is 2*kPanelWidth+4 wide and kPanelHeight+59 high.
  EXPECT_EQ(form.Frame(2)->geometry(), QRect(TDagTankFrame::kPanelWidth + 1, 1, TDagTankFrame::kPanelWidth + 3,
                                             TDagTankFrame::kPanelHeight));
  EXPECT_EQ(form.width(), 2 * TDagTankFrame::kPanelWidth + 4);
  EXPECT_EQ(form.height(), TDagTankFrame::kPanelHeight + 59);
  for (QLabel* text : f1->SettingTexts()) EXPECT_TRUE(text->isHidden());
}

struct CountCase {
  const char* count;
  int frames;
  bool errorLine;
};

class DagTankCountTest : public DagTankFormTest, public ::testing::WithParamInterface<CountCase> {
 protected:
  // Builds the VarFil line from the case's count before the fixture writes it.
  DagTankCountTest() : DagTankFormTest(QByteArray("NumberOfDayTanks=") + GetParam().count + "\r\n") {}
};

TEST_P(DagTankCountTest, TheFrameCountIsHeldToTheTable) {
  TDagTankForm& form = Form();
  EXPECT_EQ(form.FrameCount(), GetParam().frames);
  // The run-time error log names NumberOfDayTanks only when the count had to be cut down.
  EXPECT_EQ(tree_.RuntimeErrors(2024).contains("NumberOfDayTanks"), GetParam().errorLine);
  // Updates of tanks without a frame are ignored.
  form.UpdateTank(GetParam().frames + 1, 1, 1, 5, 50, 5);
  form.UpdateTank(0, 1, 1, 5, 50, 5);
}

// 0 and 18 are kept, 25 is cut to 18 with an error line, and -3 gives no frames and no error line.
INSTANTIATE_TEST_SUITE_P(Rows, DagTankCountTest,
                         ::testing::Values(CountCase{"0", 0, false}, CountCase{"18", 18, false},
                                           CountCase{"25", 18, true}, CountCase{"-3", 0, false}));

// Element 1 selects the level pictures and any other element the pump pictures. state picks one
// picture of the group.
struct PictureCase {
  int element, state;
  const char* visible;  // empty: none of the group
};

class DagTankPictureTest : public DagTankFormTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(DagTankPictureTest, ExactlyThePictureOfTheStateIsShown) {
  const PictureCase& c = GetParam();
  TDagTankForm& form = Form();
  // Name3 shows the fourth and fifth values as "15,100" and Name1 reads "10,10". Frame 1 must stay
  // untouched, with no level picture shown.
  form.UpdateTank(2, c.element, c.state, 15, 100, 10);
  TDagTankFrame* f = form.Frame(2);
  const QStringList shown = c.element == 1 ? Visible(f->LevelPictures()) : Visible(f->PumpPictures());
  EXPECT_EQ(shown, *c.visible ? QStringList{QString::fromLatin1(c.visible)} : QStringList{});
  EXPECT_EQ(f->Name1->text(), QStringLiteral("10,10"));
  EXPECT_EQ(f->Name3->text(), QStringLiteral("15,100"));
  EXPECT_TRUE(Visible(form.Frame(1)->LevelPictures()).isEmpty());
}

// Level state 6 and pump state 0 are outside their groups, so every picture of the group is
// hidden.
INSTANTIATE_TEST_SUITE_P(
    Rows, DagTankPictureTest,
    ::testing::Values(PictureCase{1, 1, "ImageOK"}, PictureCase{1, 2, "ImageHL"}, PictureCase{1, 3, "ImageHHL"},
                      PictureCase{1, 4, "ImageTimeOut"}, PictureCase{1, 5, "ImageLL"}, PictureCase{1, 6, ""},
                      PictureCase{0, 1, "ImagePumpeAv"}, PictureCase{0, 2, "ImagePumpePaa"},
                      PictureCase{0, 3, "ImagePumpeMan"}, PictureCase{0, 4, "ImageFare"},
                      PictureCase{0, 5, "ImageStop"}, PictureCase{0, 6, "ImageService"},
                      PictureCase{0, 7, "ImagePumpeLL"}, PictureCase{0, 0, ""}));

TEST_F(DagTankFormTest, EveryPictureOfAFrameIsInTheDemoPlant) {
  // Demo pictures must load, so that every pump and level label of a frame ends up with a pixmap.
  ASSERT_GT(UseDemoPictures(), 0);
  TDagTankFrame* f = Form().Frame(1);
  for (QLabel* picture : f->PumpPictures()) EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
  for (QLabel* picture : f->LevelPictures()) EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();
}

TEST_F(DagTankFormTest, TheManualPumpNeedsTheRightAndIsSwitchedOnTheMcuLine) {
  // Pump=5 becomes output bit 4 on the level card, as the 1u << 4 below shows, so output numbers
  // start at 1.
  WriteVarFil(QStringLiteral("DayTank1"), QStringLiteral("Pump"), QStringLiteral("5"));
  TDagTankForm& form = Form();
  form.ShowPumpPicture(1, 1);
  TDagTankFrame* f = form.Frame(1);

  // Without RightDayTankPump the click neither switches an output nor sets the manual flag.
  Click(f->ImagePumpeAv);  // no right: nothing
  EXPECT_EQ(cards_.State(kLevelCard).outputs, 0u);
  EXPECT_FALSE(DayTankManualPump[0]);

  RightDayTankPump = true;
  Click(f->ImagePumpeAv);
  EXPECT_EQ(cards_.State(kLevelCard).outputs, 1u << 4);
  EXPECT_EQ(Visible(f->PumpPictures()), QStringList{QStringLiteral("ImageFare")});
  EXPECT_TRUE(DayTankManualPump[0]);
  // Every request sent during the manual start went to the level card.
  for (const auto& r : sim_->Requests()) EXPECT_EQ(r.address, kLevelCard);

  Click(f->ImageFare);
  EXPECT_EQ(cards_.State(kLevelCard).outputs, 0u);
  EXPECT_EQ(Visible(f->PumpPictures()), QStringList{QStringLiteral("ImagePumpeAv")});
  EXPECT_FALSE(DayTankManualPump[0]);
}

// Without a Pump key the output is 0 and the start is refused. The pump picture stays, yet
// DayTankManualPump is still set.
TEST_F(DagTankFormTest, AFailedManualStartLeavesThePicturesButSetsTheFlag) {
  // Output 0 does not exist: the command layer refuses it.
  TDagTankForm& form = Form();
  form.ShowPumpPicture(1, 1);
  RightDayTankPump = true;
  Click(form.Frame(1)->ImagePumpeAv);
  EXPECT_EQ(Visible(form.Frame(1)->PumpPictures()), QStringList{QStringLiteral("ImagePumpeAv")});
  EXPECT_TRUE(DayTankManualPump[0]);
}

TEST_F(DagTankFormTest, TheLowLevelPumpPictureBlocksTheManualStart) {
  TDagTankForm& form = Form();
  // Pump state 7 shows the low-level picture, and then a click on the pump starts nothing.
  form.ShowPumpPicture(1, 7);
  RightDayTankPump = true;
  Click(form.Frame(1)->ImagePumpeAv);
  EXPECT_FALSE(DayTankManualPump[0]);
}

TEST_F(DagTankFormTest, TheStopSignReleasesTheTankAndWritesStopFalseEvenWhenNotBlocked) {
  TDagTankForm& form = Form();
  // Runs with the tank both stopped and not stopped. In both cases the stop click clears
  // DayTankStopped[1], the zero-based slot of tank 2, writes Stop=False and brings back the idle
  // pump picture.
  for (bool blocked : {true, false}) {
    DayTankStopped[1] = blocked;
    WriteVarFil(QStringLiteral("DayTank2"), QStringLiteral("Stop"), QStringLiteral("True"));
    form.ShowPumpPicture(2, 5);
    Click(form.Frame(2)->ImageStop);
    EXPECT_FALSE(DayTankStopped[1]);
    EXPECT_EQ(VarFil(QStringLiteral("DayTank2"), QStringLiteral("Stop")), QStringLiteral("False"));
    EXPECT_EQ(Visible(form.Frame(2)->PumpPictures()), QStringList{QStringLiteral("ImagePumpeAv")});
  }
}

TEST_F(DagTankFormTest, TheServiceSignGivesWayToThePump) {
  TDagTankForm& form = Form();
  form.ShowPumpPicture(1, 6);
  Click(form.Frame(1)->ImageService);
  EXPECT_EQ(Visible(form.Frame(1)->PumpPictures()), QStringList{QStringLiteral("ImagePumpeAv")});
}

// One in-place edit: which frame label is clicked, what is typed into the prompt, and the expected
// outcome.
struct EditCase {
  const char* text;    // the frame text clicked
  const char* typed;
  const char* stored;  // in the frame and VarFil; nullptr: nothing stored
  bool tooHighBox;
  bool errorMessage;
};

class DagTankEditTest : public DagTankFormTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DagTankEditTest, AnInPlaceEditStoresWhatItMayAndRefusesTheRest) {
  const EditCase& c = GetParam();
  QStringList errors;
  // Collects messages sent to the application exception handler; a non-numeric entry should
  // produce exactly one.
  SetAppExceptionHandler([&](const QObject*, const QString& message) { errors << message; });
  AdminAccess = true;
  TDagTankForm& form = Form();
  auto* text = form.Frame(1)->findChild<QLabel*>(QString::fromLatin1(c.text));
  ASSERT_NE(text, nullptr);
  const QString before = text->text();
  QColor whileAsking;
  prompts_.Queue(QString::fromLatin1(c.typed));
  // The colour while the prompt is open.
  QTimer::singleShot(0, &form, [&] { whileAsking = text->palette().color(QPalette::Window); });
  Click(text);

  ASSERT_EQ(prompts_.seen.size(), 1u);
  EXPECT_EQ(prompts_.seen[0].title, QStringLiteral("[Text Edit, ") + QString::fromLatin1(c.text) + QLatin1Char(']'));
  EXPECT_EQ(prompts_.seen[0].heading, QStringLiteral("Insert new, or editer current text:"));
  EXPECT_EQ(prompts_.seen[0].text, before);
  EXPECT_EQ(whileAsking, QColor(0, 255, 0));
  EXPECT_NE(text->palette().color(QPalette::Window), QColor(0, 255, 0));
  const QString key = QString::fromLatin1(c.text);
  if (c.stored) {
    EXPECT_EQ(text->text(), QString::fromLatin1(c.stored));
    EXPECT_EQ(VarFil(QStringLiteral("DayTank1"), key), QString::fromLatin1(c.stored));
  } else {
    EXPECT_EQ(text->text(), before);
    EXPECT_EQ(VarFil(QStringLiteral("DayTank1"), key), QStringLiteral("<none>"));
  }
  const auto boxes = boxes_.Boxes();
  EXPECT_EQ(boxes.size(), c.tooHighBox ? 1u : 0u);
  if (c.tooHighBox && !boxes.empty()) {
    EXPECT_EQ(boxes[0].caption, QStringLiteral("To high timer value !!!"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Max filling timer in sec: 255."));
  }
  EXPECT_EQ(errors.size(), c.errorMessage ? 1 : 0);
}

// 300 for FillTimer is clamped to 255 with a "To high timer value" box, while 255 itself passes
// without one. "seven" for HL stores nothing and raises one error. An empty Name2 is stored as
// empty.
INSTANTIATE_TEST_SUITE_P(Rows, DagTankEditTest,
                         ::testing::Values(EditCase{"FillTimer", "300", "255", true, false},
                                           EditCase{"FillTimer", "255", "255", false, false},
                                           EditCase{"HL", "7", "7", false, false},
                                           EditCase{"HL", "seven", nullptr, false, true},
                                           EditCase{"Name4", "Acid", "Acid", false, false},
                                           EditCase{"Name2", "", "", false, false}));

// The clamped 255 and the new PumpMCU reach the shared table that the threads read, not only the
// frame and VarFil.
TEST_F(DagTankFormTest, AnEditedSettingReachesTheThreadsTable) {
  AdminAccess = true;
  TDagTankForm& form = Form();
  prompts_.Queue(QStringLiteral("300"));
  Click(form.Frame(2)->FillTimer);
  EXPECT_EQ(DayTankSettings(2).FillTimer.load(), 255);
  prompts_.Queue(QStringLiteral("9"));
  Click(form.Frame(2)->PumpMCU);
  EXPECT_EQ(DayTankSettings(2).PumpMCU.load(), 9);
}

TEST_F(DagTankFormTest, WithoutAdminAccessNothingIsEdited) {
  TDagTankForm& form = Form();
  // Without AdminAccess a click on a setting text asks nothing.
  Click(form.Frame(1)->HL);
  EXPECT_TRUE(prompts_.seen.empty());
}

TEST_F(DagTankFormTest, TheInversionBoxesAreStoredAndTaken) {
  TDagTankForm& form = Form();
  TDagTankFrame* f = form.Frame(2);
  // Ticking HHLNC stores True for that key alone; LLNC in the table stays false.
  f->HHLNC->click();
  EXPECT_EQ(VarFil(QStringLiteral("DayTank2"), QStringLiteral("HHLNC")), QStringLiteral("True"));
  EXPECT_TRUE(DayTankSettings(2).HHLNC.load());
  EXPECT_FALSE(DayTankSettings(2).LLNC.load());
}

TEST_F(DagTankFormTest, ThePopupIsForAdministratorsAndTogglesSetupsAndFonts) {
  TDagTankForm& form = Form();
  TDagTankFrame* f = form.Frame(1);
  // The Setups action is offered only while AdminAccess is set. Checking it shows the setting
  // texts and LLNC, and unchecking hides them again. The font actions change the font and store it
  // as TextSize1 or TextSize2.
  f->PreparePopup();
  EXPECT_FALSE(f->Setups->isVisible());
  AdminAccess = true;
  f->PreparePopup();
  EXPECT_TRUE(f->Setups->isVisible());
  f->Setups->trigger();
  EXPECT_TRUE(f->Setups->isChecked());
  for (QLabel* text : f->SettingTexts()) EXPECT_FALSE(text->isHidden());
  EXPECT_FALSE(f->LLNC->isHidden());
  f->Setups->trigger();
  for (QLabel* text : f->SettingTexts()) EXPECT_TRUE(text->isHidden());
  f->FontSizeTop->trigger();
  EXPECT_EQ(f->Name4->font().pointSize(), 8);
  EXPECT_EQ(VarFil(QStringLiteral("DayTank1"), QStringLiteral("TextSize1")), QStringLiteral("8"));
  f->FontSizeBottom->trigger();
  EXPECT_EQ(f->Name2->font().pointSize(), 10);
  EXPECT_EQ(VarFil(QStringLiteral("DayTank1"), QStringLiteral("TextSize2")), QStringLiteral("10"));
}

TEST_F(DagTankFormTest, ClosingStoresTheGeometryAndClearsThePumpsOfUnusedTanks) {
  TDagTankForm& form = Form();
  form.show();
  // Closing stores the window geometry under DagTankForm in melbzovc. Each tank from 3 to
  // kMaxDayTanks gets DayTankPump=0, while tank 2, which is in use, gets no key.
  form.close();
  EXPECT_NE(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("DagTankForm"), QStringLiteral("Width"), QString()),
            QString());
  EXPECT_EQ(VarFil(QStringLiteral("DayTank2"), QStringLiteral("DayTankPump")), QStringLiteral("<none>"));
  for (int n = 3; n <= kMaxDayTanks; ++n)
    EXPECT_EQ(VarFil(QStringLiteral("DayTank") + QString::number(n), QStringLiteral("DayTankPump")),
              QStringLiteral("0"));
}

TEST_F(DagTankFormTest, TheTankSetupWalksTheTanksAndSavesIntoTableAndFrame) {
  AdminAccess = true;
  // Gives tank 2 LL=0 and a name, so walking to it shows the not-in-use marker and the name in the
  // caption.
  WriteVarFilKeys(QStringLiteral("DayTank2"), {{QStringLiteral("LL"), QStringLiteral("0")},
                                               {QStringLiteral("Name4"), QStringLiteral("Acid")}});
  TDagTankForm& form = Form();
  TDagTankSetupForm& setup = *setups_;
  setup.StartTank = 1;
  setup.FormShow();
  // Tank 1 has no name, which leaves the gap before the comma. Forrige is off at the first tank
  // and Neste at the last, and Lagre stays off until a field changes.
  EXPECT_EQ(setup.windowTitle(), QStringLiteral("Tank:1. , FeedTank: 1"));
  EXPECT_FALSE(setup.Forrige->isEnabled());
  EXPECT_TRUE(setup.Neste->isEnabled());
  EXPECT_FALSE(setup.Lagre->isEnabled());
  EXPECT_FALSE(setup.LLNC->isHidden());
  EXPECT_TRUE(setup.NotInUse->isHidden());
  setup.Neste->click();
  EXPECT_EQ(setup.CurrentTank, 2);
  EXPECT_EQ(setup.windowTitle(), QStringLiteral("Tank:2. Acid, FeedTank: 2"));
  EXPECT_TRUE(setup.LLNC->isHidden());
  EXPECT_FALSE(setup.NotInUse->isHidden());
  EXPECT_FALSE(setup.Neste->isEnabled());
  EXPECT_TRUE(setup.Forrige->isEnabled());

  // Raising LL from 0 to 4 shows LLNC again and enables Lagre. Saving writes VarFil, updates the
  // table and refreshes frame 2, then disables Lagre.
  setup.LL->setValue(4);
  EXPECT_TRUE(setup.Lagre->isEnabled());
  EXPECT_FALSE(setup.LLNC->isHidden());
  setup.FillTimer->setValue(40);
  setup.HHLNC->setChecked(true);
  setup.Lagre->click();
  EXPECT_FALSE(setup.Lagre->isEnabled());
  EXPECT_EQ(VarFil(QStringLiteral("DayTank2"), QStringLiteral("FillTimer")), QStringLiteral("40"));
  EXPECT_EQ(VarFil(QStringLiteral("DayTank2"), QStringLiteral("HHLNC")), QStringLiteral("True"));
  EXPECT_EQ(VarFil(QStringLiteral("DayTank2"), QStringLiteral("LL")), QStringLiteral("4"));
  EXPECT_EQ(DayTankSettings(2).FillTimer.load(), 40);
  EXPECT_TRUE(DayTankSettings(2).HHLNC.load());
  EXPECT_EQ(form.Frame(2)->FillTimer->text(), QStringLiteral("40"));
  EXPECT_TRUE(form.Frame(2)->HHLNC->isChecked());
}

TEST_F(DagTankFormTest, TheTimersAndLevelPicturesOpenTheSetupOfTheirTank) {
  TDagTankForm& form = Form();
  int opened = 0;
  // Both the timeout text and the level picture open the setup modally for their own tank.
  // WhenModal checks the tank number and rejects the dialog, so Click returns.
  for (QLabel* target : {form.Frame(2)->Name3, form.Frame(2)->ImageHL}) {
    form.ShowLevelPicture(2, 2);
    WhenModal<TDagTankSetupForm>([&](TDagTankSetupForm* setup) {
      EXPECT_EQ(setup->CurrentTank, 2);
      ++opened;
      setup->reject();
    });
    Click(target);
  }
  EXPECT_EQ(opened, 2);
}

TEST_F(DagTankFormTest, TheTankSetupIsReadOnlyWithoutAdminAccess) {
  Form();
  setups_->StartTank = 2;
  // Without AdminAccess the setup opens with its fields disabled.
  setups_->FormShow();
  EXPECT_FALSE(setups_->Fields->isEnabled());
}

TEST_F(DagTankFormTest, TheSharedSetupSavesIntoTheGlobalsAndProgram) {
  AdminAccess = true;
  Form();
  TDayTankSetups& shared = *shared_;
  shared.FormShow();
  // Without a DayTankAlarmRelay key the relay shows 22. Saving changes the two timers and also
  // writes the relay value 22 into [Program].
  EXPECT_EQ(shared.AlarmRele->value(), 22);
  EXPECT_FALSE(shared.Lagre->isEnabled());
  EXPECT_TRUE(shared.AlarmRele->isEnabled());
  shared.AlarmAvTid->setValue(12);
  shared.HLDelayTimer->setValue(600);
  EXPECT_TRUE(shared.Lagre->isEnabled());
  shared.Lagre->click();
  EXPECT_EQ(DayTankAlarmOffTimer.load(), 12);
  EXPECT_EQ(HLDelayTimer.load(), 600);
  EXPECT_EQ(VarFil(QStringLiteral("Program"), QStringLiteral("DayTankAlarmOffTimer")), QStringLiteral("12"));
  EXPECT_EQ(VarFil(QStringLiteral("Program"), QStringLiteral("HLDelayTimer")), QStringLiteral("600"));
  EXPECT_EQ(VarFil(QStringLiteral("Program"), QStringLiteral("DayTankAlarmRelay")), QStringLiteral("22"));
  EXPECT_FALSE(shared.Lagre->isEnabled());
}

// Two tanks driven by their threads: the frames show the thread's timers and pictures.
TEST_F(DagTankFormTest, TheThreadsKeepTheirFramesUpToDate) {
  DayTankWindow() = nullptr;
  WriteVarFilKeys(QStringLiteral("DayTank1"), {{QStringLiteral("FillTimer"), QStringLiteral("20")},
                                               {QStringLiteral("Pump"), QStringLiteral("5")},
                                               {QStringLiteral("HLNC"), QStringLiteral("True")}});
  WriteVarFilKeys(QStringLiteral("DayTank2"), {{QStringLiteral("LevelMCU"), QStringLiteral("2")},
                                               {QStringLiteral("PumpMCU"), QStringLiteral("2")},
                                               {QStringLiteral("Pump"), QStringLiteral("5")},
                                               {QStringLiteral("Name4"), QStringLiteral("Acid")}});
  ASSERT_GT(UseDemoPictures(), 0);
  TDagTankForm& form = Form();
  const std::int64_t start = zov::TickMs();
  // The level card reports the HL bit only from 10 s after start. Tank 2 reads its inputs from
  // card 2, which is set to 0. One pass of each thread then fills the frames: tank 1, with
  // FillTimer=20 and HLNC set, shows "10,20", ImageHL and an idle pump, and tank 2 shows ImageOK.
  cards_.Set(kLevelCard, [start](SimMcu12State& s) {
    s.inputScript = [start](std::int64_t tick) { return tick >= start + 10000 ? kHlBit : 0u; };
  });
  SetInputs(2, 0);
  Tank(1).RunPass();
  Tank(2).RunPass();
  EXPECT_EQ(form.Frame(1)->Name1->text(), QStringLiteral("10,20"));
  EXPECT_EQ(form.Frame(1)->Name3->text(), QStringLiteral("10,50"));
  EXPECT_EQ(Visible(form.Frame(1)->LevelPictures()), QStringList{QStringLiteral("ImageHL")});
  EXPECT_EQ(Visible(form.Frame(1)->PumpPictures()), QStringList{QStringLiteral("ImagePumpeAv")});
  EXPECT_EQ(Visible(form.Frame(2)->LevelPictures()), QStringList{QStringLiteral("ImageOK")});
  form.show();
  // Shows the form just long enough to save a picture of the window with both tanks.
  SaveWindowPicture(form, QStringLiteral("day_tank_window_two_tanks"));
  form.hide();
}

}  // namespace
}  // namespace zov::test
