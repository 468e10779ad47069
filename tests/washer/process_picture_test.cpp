// The washer process picture and its pump frame: built from real set-up tables, switched
// by hand against simulated MCU and MV/MVC cards on a pty, and fed by a worker thread's
// marshalled updates.
#include "washer/maskinprosess.h"

#include <QAction>
#include <QScrollArea>
#include <QTabWidget>

#include "core/ini_access.h"
#include "core/translation.h"
#include "mcu/mcu_thread.h"
#include "shell/screen_updates.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/waiting.h"
#include "tests/support/window_picture.h"
#include "tests/washer/picture_fixture.h"
#include "washer/prosess_bilde_m.h"
#include "washer/ventil_frame.h"

namespace zov::test {
namespace {

// The set-up text names the project, two washers, outputs 3 and 5 of MCU card 1 and products 1 and
// 2. The frames take their product and output names from here.
const QByteArray kPictureVarFil =
    "[Program]\r\nProjectname=Laundry North\r\nWashExtractors=2\r\n"
    "[MCU1]\r\nOutput3=Soap pump\r\nOutput5=Valve W1\r\n"
    "[Extractor1]\r\nName=W-One\r\n[Extractor2]\r\nName=W-Two\r\n"
    "[Products]\r\nProduct1=Alkali\r\nProduct2=Detergent\r\n";

class ProcessPictureTest : public PictureTest {
 protected:
  ProcessPictureTest() : PictureTest(kPictureVarFil) {}
  ~ProcessPictureTest() override {
    // The count is cleared before closing because close is refused while the manual pump count is
    // above 0, which would leave the window open after the test.
    if (picture_) {
      ManualPumpOutputCount = 0;
      picture_->close();
    }
  }
  TMaskinprosess& Picture() {
    // Built on first use, so a test can set menu states before showing it, or reset picture_ to
    // get a new window that rereads the stored settings.
    if (!picture_) picture_ = std::make_unique<TMaskinprosess>();
    return *picture_;
  }
  TMaskinprosess& Shown() {
    Picture().show();
    return *picture_;
  }
  std::unique_ptr<TMaskinprosess> picture_;
};

// Rows 1..3 of washer 1 on card 1: pumps at outputs 3 and 4, water 7 and air 8, the valve
// at output 5.
std::vector<IoRow> OneGroupRows(int group = 1, int valveOutput = 5) {
  std::vector<IoRow> rows;
  for (int r = 1; r <= 3; ++r) {
    IoRow row;
    // Row r gets pump output r + 2, so rows 1, 2 and 3 use outputs 3, 4 and 5.
    row.pumpOutput = r + 2;
    row.pumpGroup = group;
    row.valveCard = 1;
    row.valveOutput = valveOutput;
    row.water = 7;
    row.air = 8;
    rows.push_back(row);
  }
  return rows;
}

TEST_F(ProcessPictureTest, OneGroupHasNoTabsAndItsFramesCarryTheRowsOfTheTables) {
  // With shown = 2 only rows 1 and 2 are counted; row 3's frame is still built but stays hidden.
  Tables({OneGroupRows()}, 2);
  TMaskinprosess& picture = Shown();
  EXPECT_EQ(picture.windowTitle(), QStringLiteral("Laundry North"));
  // A single group gets no tab pages. Its frames sit in Bakgrunn0's scroll widget and are named
  // MaskinProsess<group>_<slot>.
  EXPECT_TRUE(picture.PageControl1->isHidden());
  EXPECT_FALSE(picture.Bakgrunn0->isHidden());
  TProsessBildeM* pump = picture.PumpFrame(1, 1);
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->objectName(), QStringLiteral("MaskinProsess1_1"));
  EXPECT_EQ(pump->parentWidget(), picture.Bakgrunn0->widget());
  EXPECT_EQ(pump->ProduktNavn->text(), QStringLiteral("Alkali"));
  EXPECT_EQ(pump->IONr->text(), QStringLiteral("3"));
  EXPECT_EQ(pump->IONavn->text(), QStringLiteral("Soap pump"));
  EXPECT_FALSE(pump->ImagePumpeAv->isHidden());
  // Row 3 is not counted: its frame stands hidden.
  ASSERT_NE(picture.PumpFrame(1, 3), nullptr);
  EXPECT_TRUE(picture.PumpFrame(1, 3)->isHidden());
  // Group g's water line is at slot 3 × g + 34, which is 37 for group 1, with air at 38.
  TProsessBildeM* water = picture.PumpFrame(1, 37);
  TProsessBildeM* air = picture.PumpFrame(1, 38);
  ASSERT_TRUE(water && air && picture.PumpFrame(1, 39));
  EXPECT_EQ(water->ProduktNavn->text(), QStringLiteral("Water"));
  EXPECT_EQ(water->HelpContext(), kWaterLineFrame);
  EXPECT_EQ(water->IONr->text(), QStringLiteral("7"));
  EXPECT_EQ(air->ProduktNavn->text(), QStringLiteral("Air"));
  EXPECT_EQ(air->IONr->text(), QStringLiteral("8"));
  EXPECT_FALSE(water->ImageVannAv->isHidden());
  EXPECT_FALSE(air->ImageLuftAv->isHidden());
  TVentilFrame* valve = picture.ValveFrame(1, 1);
  ASSERT_NE(valve, nullptr);
  EXPECT_EQ(valve->objectName(), QStringLiteral("Ventil1_1"));
  EXPECT_EQ(valve->MaskinNavn->text(), QStringLiteral("W-One"));
  EXPECT_EQ(valve->IONavn->text(), QStringLiteral("Valve W1"));
  EXPECT_EQ(valve->MaskNr->text(), QStringLiteral("1"));
  EXPECT_EQ(valve->pos(), QPoint(10, 90 + 35));  // "Show IO-Name's" is on by default
}

TEST_F(ProcessPictureTest, GroupsOneAndThreeGiveThreePagesWithTheSecondHidden) {
  std::vector<IoRow> rows = OneGroupRows();
  // Groups 1 and 3 give three pages, and page 2 has no rows, so it is hidden. Page g is named
  // TabSheet<g> and its scroll area Bakgrunn<g>_<g>.
  rows[1].pumpGroup = 3;
  rows[2].pumpGroup = 3;
  Tables({rows}, 3);
  TMaskinprosess& picture = Shown();
  EXPECT_FALSE(picture.PageControl1->isHidden());
  EXPECT_TRUE(picture.Bakgrunn0->isHidden());
  ASSERT_EQ(picture.PageControl1->count(), 3);
  EXPECT_TRUE(picture.PageControl1->isTabVisible(0));
  EXPECT_FALSE(picture.PageControl1->isTabVisible(1));
  EXPECT_TRUE(picture.PageControl1->isTabVisible(2));
  EXPECT_EQ(picture.PageControl1->tabText(2), QStringLiteral("PGroup 3"));
  EXPECT_EQ(picture.PageControl1->widget(2)->objectName(), QStringLiteral("TabSheet3"));
  EXPECT_EQ(picture.GroupArea(3)->objectName(), QStringLiteral("Bakgrunn3_3"));
  ASSERT_NE(picture.PumpFrame(3, 2), nullptr);
  EXPECT_EQ(picture.PumpFrame(3, 2)->parentWidget(), picture.GroupArea(3)->widget());
  EXPECT_NE(picture.PumpFrame(3, 43), nullptr);  // group 3's water line: 3 x 3 + 34
  EXPECT_NE(picture.ValveFrame(1, 1), nullptr);
  EXPECT_NE(picture.ValveFrame(3, 1), nullptr);
  // For review: the first group with its valve on by hand.
  RightActivateOutputs = true;
  // With the right, a click on the off image switches the valve by hand and shows ImageMan before
  // the picture is saved.
  Click(picture.ValveFrame(1, 1)->ImageAv);
  EXPECT_FALSE(picture.ValveFrame(1, 1)->ImageMan->isHidden());
  SaveWindowPicture(picture, QStringLiteral("washer_process_picture_groups"));
}

TEST_F(ProcessPictureTest, TwoWashersOnOneGroupSharePumpFramesAndGetTwoValvesSideBySide) {
  std::vector<IoRow> second = OneGroupRows();
  for (IoRow& row : second) {
    row.pumpOutput += 10;
    row.valveOutput = 6;
  }
  Tables({OneGroupRows(), second}, 2);
  TMaskinprosess& picture = Shown();
  // The washers share the group's pump frames, which show the first washer's outputs 3 and 4, not
  // 13 and 14. Each washer gets its own valve frame on the same row, kWidth + 2 apart.
  EXPECT_EQ(picture.PumpFrame(1, 1)->IONr->text(), QStringLiteral("3"));  // the first washer's row
  EXPECT_EQ(picture.PumpFrame(1, 2)->IONr->text(), QStringLiteral("4"));
  TVentilFrame* one = picture.ValveFrame(1, 1);
  TVentilFrame* two = picture.ValveFrame(1, 2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->y(), two->y());
  EXPECT_EQ(two->x(), one->x() + TVentilFrame::kWidth + 2);
  EXPECT_EQ(two->MaskinNavn->text(), QStringLiteral("W-Two"));
  EXPECT_EQ(two->IONr->text(), QStringLiteral("6"));
}

TEST_F(ProcessPictureTest, AValveOutputOf23ShowsTheWasherWithoutValveAndNoOutputTexts) {
  // Valve output 23 marks a washer without a valve: the no-valve image shows and the card and
  // output texts stay hidden, although both display options are checked before the show.
  Tables({OneGroupRows(1, 23)}, 2);
  TMaskinprosess& picture = Picture();
  picture.ShowValveIO1->setChecked(true);
  picture.ShowValveIONames1->setChecked(true);
  picture.show();
  TVentilFrame* valve = picture.ValveFrame(1, 1);
  ASSERT_NE(valve, nullptr);
  EXPECT_FALSE(valve->ImageIngenAv->isHidden());
  EXPECT_TRUE(valve->ImageAv->isHidden());
  EXPECT_TRUE(valve->MCUCh->isHidden());
  EXPECT_TRUE(valve->IONr->isHidden());
  EXPECT_TRUE(valve->IONavn->isHidden());
}

TEST_F(ProcessPictureTest, AGroupAbove30StopsTheBuildWithTheRangeCheck) {
  std::vector<IoRow> rows = OneGroupRows();
  rows[1].pumpGroup = 31;
  // Group 31 is above 30, so the range-check box appears and the build stops. Group 1's water line
  // is already built, but there is no valve frame for group 31.
  Tables({rows}, 2);
  TMaskinprosess& picture = Shown();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Range Check - P2"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("127 not in 1..126"));
  EXPECT_NE(picture.PumpFrame(1, 37), nullptr);
  EXPECT_EQ(picture.ValveFrame(31, 1), nullptr);
}

// Part of the output-restriction and locking rule, on the pump frame itself.
TEST_F(ProcessPictureTest, ARestrictedOutputIsRefusedUnlessTheOverrideIsHeld) {
  // This set-up text adds an active user and a restriction entry for MCU1. The refusal message
  // names the user, the output name and its number 3.
  tree_.WriteFile(QStringLiteral("Data/VarFil.ini"),
                  "[Program]\r\nActiveUser=Kari\r\n[MCU1]\r\nOutput3=Soap pump\r\nOutPutRestriction=4\r\n");
  Tables({OneGroupRows()}, 1);
  RightActivateOutputs = true;
  TProsessBildeM* pump = Shown().PumpFrame(1, 1);
  ASSERT_NE(pump, nullptr);
  Click(pump->ImagePumpeAv);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Caution!"));
  EXPECT_EQ(boxes_.Boxes()[0].text,
            QStringLiteral("Kari\rDo not have permission to activate this output\rSoap pump (3)."));
  EXPECT_EQ(boxes_.Boxes()[0].icon, BoxIcon::Error);
  // The refused click changes nothing: no card output, no on image and no count.
  EXPECT_EQ(CardOutputs(), 0u);
  EXPECT_TRUE(pump->ImageFare->isHidden());
  EXPECT_EQ(ManualPumpOutputCount, 0);

  RightOverrideOutputRestriction = true;
  Click(pump->ImagePumpeAv);
  // With the override right the same click switches output 3, which is bit 3 − 1 = 2, and adds one
  // to the count.
  EXPECT_EQ(CardOutputs(), 1u << 2);
  EXPECT_FALSE(pump->ImageFare->isHidden());
  EXPECT_EQ(ManualPumpOutputCount, 1);
}

TEST_F(ProcessPictureTest, TwoOnAndOneOffBlockTheCloseUntilTheCountIsReset) {
  Tables({OneGroupRows()}, 2);
  RightActivateOutputs = true;
  TMaskinprosess& picture = Shown();
  Click(picture.PumpFrame(1, 1)->ImagePumpeAv);
  Click(picture.PumpFrame(1, 2)->ImagePumpeAv);
  Click(picture.PumpFrame(1, 1)->ImageFare);
  // On, on, then off again leaves only output 4 (bit 3) switched on and a count of 1.
  EXPECT_EQ(CardOutputs(), 1u << 3);
  EXPECT_EQ(ManualPumpOutputCount, 1);
  EXPECT_TRUE(picture.PumpFrame(1, 1)->ImageFare->isHidden());

  // Close is refused while the count is above 0, and the warning box explains how to clear it.
  EXPECT_FALSE(picture.close());
  EXPECT_TRUE(picture.isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Be carefull"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Please set all manuell trigged Pumps/Valves (outputs) to off\r\r"
                                                   "this reset can be done by using the right click menu"));
  // The reset is an administrator's, offered while the count is above 0.
  picture.PreparePopup();
  EXPECT_FALSE(picture.ResetIOCheck->isVisible());
  picture.ResetIOCheckClick();
  EXPECT_EQ(ManualPumpOutputCount, 1);
  AdminAccess = true;
  picture.PreparePopup();
  EXPECT_TRUE(picture.ResetIOCheck->isVisible());
  // The reset only sets the count to 0. Output 4 stays on, yet the picture now closes.
  picture.ResetIOCheck->trigger();
  EXPECT_EQ(ManualPumpOutputCount, 0);
  EXPECT_EQ(boxes_.Boxes().back().caption, QStringLiteral("Be carefull"));
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("I/O locking  set to off"));
  // The output is still on; the picture closes all the same.
  EXPECT_TRUE(picture.close());
  EXPECT_EQ(CardOutputs(), 1u << 3);
}

TEST_F(ProcessPictureTest, ACardThatRefusesChangesNeitherPictureNorCount) {
  Tables({OneGroupRows()}, 1);
  RightActivateOutputs = true;
  TProsessBildeM* pump = Shown().PumpFrame(1, 1);
  const zov::test::ShortByteTimeOut shortBytes;
  // Three silences are queued with short byte timeouts, so the click's requests go unanswered. The
  // frame is not marked on and nothing is counted.
  Sim().QueueFault(SimFaultKind::Silence);
  Sim().QueueFault(SimFaultKind::Silence);
  Sim().QueueFault(SimFaultKind::Silence);
  Click(pump->ImagePumpeAv);
  EXPECT_TRUE(pump->ImageFare->isHidden());
  EXPECT_EQ(ManualPumpOutputCount, 0);
  // Without the right a click does nothing at all.
  ResetMcuAnswered();
  RightActivateOutputs = false;
  const std::size_t sent = Sim().Requests().size();
  Click(pump->ImagePumpeAv);
  Click(pump->ImageFare);
  // Without the right, neither click sends any request.
  EXPECT_EQ(Sim().Requests().size(), sent);
  EXPECT_EQ(ManualPumpOutputCount, 0);
}

TEST_F(ProcessPictureTest, AFrameOfTheTunnelPictureCountsThereAndLeavesTheWasherPictureFree) {
  Tables({OneGroupRows()}, 1);
  RightActivateOutputs = true;
  TMaskinprosess& picture = Shown();
  // A tunnel-picture frame built by hand on card 1, output 9. Its click counts only in
  // ManualTunnelOutputCount.
  TProsessBildeM tunnelPump(ProcessPicture::Tunnel, nullptr);
  tunnelPump.MCUCh->setText(QStringLiteral("1"));
  tunnelPump.IONr->setText(QStringLiteral("9"));
  tunnelPump.ImagePumpeAv->show();
  tunnelPump.show();
  Click(tunnelPump.ImagePumpeAv);
  EXPECT_EQ(ManualTunnelOutputCount, 1);
  EXPECT_EQ(ManualPumpOutputCount, 0);
  // The washer picture closes because its own count is still 0. The tunnel's close check refuses
  // and shows its own text.
  EXPECT_TRUE(picture.close());
  EXPECT_FALSE(ManualOutputsAllowClose(ProcessPicture::Tunnel));
  EXPECT_EQ(boxes_.Boxes().back().text,
            QStringLiteral("Please set all manuell trigged Pumps/Valves (outputs) to off\r\r"
                           "also a mouse click on the \"Dosing group number\" will reset this locking"));
  // The frame's own reset acts with the right, on its own picture's count.
  tunnelPump.ResetIOBlockingClick();
  EXPECT_EQ(ManualTunnelOutputCount, 0);
}

TEST_F(ProcessPictureTest, ValvesSwitchByTheOutputCommandOrTheTimedOutputAndCount) {
  std::vector<IoRow> second = OneGroupRows();
  for (IoRow& row : second) {
    // The second washer's valves are on card 41, output 1. With no set-up entry, the frame names
    // it "Valve-M2".
    row.valveCard = 41;
    row.valveOutput = 1;
  }
  Tables({OneGroupRows(), second}, 1);
  RightActivateOutputs = true;
  TMaskinprosess& picture = Shown();
  TVentilFrame* mcuValve = picture.ValveFrame(1, 1);
  TVentilFrame* mvValve = picture.ValveFrame(1, 2);
  ASSERT_TRUE(mcuValve && mvValve);
  EXPECT_EQ(mvValve->IONavn->text(), QStringLiteral("Valve-M2"));
  // The MCU valve on output 5 switches bit 4 through the output command. The MV valve uses the
  // timed command 121 to address 41 with 0xFFFF. Both clicks count, which gives 2.
  Click(mcuValve->ImageAv);
  EXPECT_EQ(CardOutputs(), 1u << 4);
  EXPECT_FALSE(mcuValve->ImageMan->isHidden());
  EXPECT_TRUE(mcuValve->ImageAv->isHidden());
  Click(mvValve->ImageAv);
  EXPECT_EQ(mvCard_.State().outputTimes.at(1), 0xFFFF);
  EXPECT_EQ(ManualPumpOutputCount, 2);
  const SimRequest timed = Sim().Requests().back();
  EXPECT_EQ(timed.address, 41);
  EXPECT_EQ(timed.command, 121);
  // The off click sends a time of 0 and lowers the count to 1.
  Click(mvValve->ImageMan);
  EXPECT_EQ(mvCard_.State().outputTimes.at(1), 0);
  EXPECT_EQ(ManualPumpOutputCount, 1);
  EXPECT_FALSE(mvValve->ImageAv->isHidden());
  // An off click on a valve nobody switched on here does not count below nothing.
  Click(mcuValve->ImageMan);
  Click(mvValve->ImageAv);
  Click(mvValve->ImageMan);
  Click(mvValve->ImageMan);
  EXPECT_EQ(ManualPumpOutputCount, 0);
  EXPECT_TRUE(picture.close());
}

TEST_F(ProcessPictureTest, ADisplayToggleWhileAnOutputIsOnWarnsAndKeepsTheLayout) {
  Tables({OneGroupRows()}, 1);
  RightActivateOutputs = true;
  AdminAccess = true;
  TMaskinprosess& picture = Shown();
  Click(picture.PumpFrame(1, 1)->ImagePumpeAv);
  QPointer<TProsessBildeM> before = picture.PumpFrame(1, 1);
  picture.PreparePopup();
  EXPECT_TRUE(picture.ShowIO->isVisible());
  // Toggling ShowIO while an output is on flips the menu check but only shows the warning. The
  // frame survives (same pointer, QPointer still set) and its IO panel stays hidden.
  picture.ShowIO->trigger();
  EXPECT_TRUE(picture.ShowIO->isChecked());
  EXPECT_EQ(BoxCaptions(), std::vector<QString>{QStringLiteral("Be carefull")});
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(picture.PumpFrame(1, 1), before.data());
  EXPECT_TRUE(before->IOPanel->isHidden());
  // Once free, the next toggle rebuilds with the options.
  picture.ResetIOCheckClick();
  // Once the count is free, ShowCnt rebuilds the frames: the old one is deleted, the new one shows
  // its IO and counter panels, and the valve row moves from 90 + 35 to 90 + 3 × 35 = 195.
  picture.ShowCnt->trigger();
  ASSERT_NE(picture.PumpFrame(1, 1), nullptr);
  EXPECT_TRUE(before.isNull());
  EXPECT_FALSE(picture.PumpFrame(1, 1)->IOPanel->isHidden());
  EXPECT_FALSE(picture.PumpFrame(1, 1)->CntPanel->isHidden());
  EXPECT_EQ(picture.ValveFrame(1, 1)->y(), 90 + 3 * 35);
  // Without administrator rights the display items are not offered.
  AdminAccess = false;
  picture.PreparePopup();
  EXPECT_FALSE(picture.ShowIO->isVisible());
}

TEST_F(ProcessPictureTest, TheMenuStatesAndTheGeometryAreStoredAndReadBack) {
  Tables({OneGroupRows()}, 1);
  Picture().ShowTim->setChecked(true);
  Picture().ShowIONames->setChecked(false);
  Picture().setGeometry(33, 44, 700, 400);
  // FormDestroy stores the menu states and the geometry. A new picture built after
  // picture_.reset() reads them back.
  Picture().FormDestroy();
  const QByteArray varfil = tree_.ReadFile(QStringLiteral("Data/VarFil.ini"));
  EXPECT_TRUE(varfil.contains("ShowExTim=True"));
  EXPECT_TRUE(varfil.contains("ShowExIONames=False"));
  EXPECT_TRUE(varfil.contains("ShowValveIO=False"));
  picture_.reset();
  EXPECT_TRUE(Picture().ShowTim->isChecked());
  EXPECT_FALSE(Picture().ShowIONames->isChecked());
  EXPECT_EQ(Picture().geometry(), QRect(33, 44, 700, 400));
}

TEST_F(ProcessPictureTest, NumbersOutOfRangeBecomeSoftwareErrorsAndChangeNothing) {
  Tables({OneGroupRows()}, 1);
  TMaskinprosess& picture = Shown();
  // Each out-of-range call adds a software-error row, with the message and the call's last
  // argument as its value, instead of changing a frame. Pump 0, pump 127, group 31, slot 40
  // without a frame, washer 41 and group 0 each add one row.
  picture.ShowPumpState(1, 1, 0, 4, 1);
  picture.ShowPumpState(1, 1, 127, 4, 1);
  picture.ShowPumpState(31, 2, 5, 4, 1);
  picture.ShowPumpState(1, 1, 40, 4, 1);
  picture.ShowColumnProgress(1, 41, 1, 7);
  picture.ShowColumnProgress(0, 1, 1, 8);
  using Row = std::pair<QString, QString>;
  EXPECT_EQ(SoftwareErrors(),
            (std::vector<Row>{{QStringLiteral("maskinprosessform: Error pumpe nr (PGr,Maskin,PumpeNr) = (1) (1) (0)"), QStringLiteral("1")},
                              {QStringLiteral("maskinprosessform: Error pumpe nr (PGr,Maskin,PumpeNr) = (1) (1) (127)"), QStringLiteral("1")},
                              {QStringLiteral("maskinprosessform: Error pumpe nr (PGr,Maskin,PumpeNr) = (31) (2) (5)"), QStringLiteral("1")},
                              {QStringLiteral("maskinprosessform: NIL error (PGr,PumpNr) = (1,40)"), QStringLiteral("1")},
                              {QStringLiteral("maskinprosessform: Error mask no (Machine,Pgr) = (41,1)"), QStringLiteral("7")},
                              {QStringLiteral("maskinprosessform: Error Pgr no (Machine,Pgr) = (1,0)"), QStringLiteral("8")}}));
  EXPECT_FALSE(picture.PumpFrame(1, 1)->ImagePumpeAv->isHidden());
}

// A test thread stands in for the washer thread: it sends the kinds the dosing steps
// send through the thread base's marshalled updates.
class PictureFeedThread : public TMCU {
 public:
  // progress chooses ShowColumnProgress (group, washer, kind, value); otherwise ShowProcessPump
  // gets washer, slot, group, kind and value.
  struct Update {
    bool progress;
    int group, washer, slot, kind, value;
  };
  explicit PictureFeedThread(std::vector<Update> updates)
      : TMCU(kMcuTestPort, QStringLiteral("Extractor1")), updates_(std::move(updates)) {}
  // Left empty, so the feed thread writes no state of its own.
  void SaveState() override {}

 protected:
  void Execute() override {
    // Every screen update is handed to Synchronize, so the frames are changed through the thread
    // base's marshalled call and not from the worker thread directly.
    TScreenUpdates screen([this](std::function<void()> call) { return Synchronize(std::move(call)); });
    for (const Update& u : updates_) {
      if (u.progress)
        screen.ShowColumnProgress(0, u.group, u.washer, u.kind, u.value);
      else
        screen.ShowProcessPump(1, u.washer, u.slot, u.group, u.kind, u.value);
    }
  }

 private:
  std::vector<Update> updates_;
};

TEST_F(ProcessPictureTest, TheKindsAWasherThreadSendsReachTheFrames) {
  // Washer 2's valve output 23 makes it a washer without a valve, which the progress rows check
  // through v2's ImageIngenPaa.
  std::vector<IoRow> second = OneGroupRows(1, 23);
  Tables({OneGroupRows(), second, OneGroupRows()}, 1);
  TMaskinprosess& picture = Shown();
  // Points the dosing updates at this picture. It is set back to nullptr at the end because the
  // picture is destroyed with the test.
  WasherDosing().WasherPicture = [&picture]() -> TMaskinprosessOps* { return &picture; };
  TProsessBildeM* pump = picture.PumpFrame(1, 1);
  TProsessBildeM* water = picture.PumpFrame(1, 37);
  TProsessBildeM* air = picture.PumpFrame(1, 38);
  TVentilFrame* v1 = picture.ValveFrame(1, 1);
  TVentilFrame* v2 = picture.ValveFrame(1, 2);
  TVentilFrame* v3 = picture.ValveFrame(1, 3);
  struct Row {
    PictureFeedThread::Update update;
    std::function<bool()> shows;
  };
  // Each row pairs one update with the frame state it must leave. For example, kind 1 on slot 37
  // shows water on and kind 3 hides it again, while pump kind 4 with value 2 shows ImagePumpePaa2
  // and with value 1 shows ImagePumpePaa.
  const std::vector<Row> rows = {
      {{false, 1, 1, 37, 1, 1}, [&] { return !water->ImageVannPaa->isHidden(); }},
      {{false, 1, 1, 37, 3, 0}, [&] { return water->ImageVannPaa->isHidden(); }},
      {{false, 1, 1, 38, 2, 5}, [&] { return !air->ImageLuftPaa->isHidden(); }},
      {{false, 1, 1, 1, 4, 2},
       [&] { return pump->ImagePumpeAv->isHidden() && pump->ImagePumpePaa->isHidden() && !pump->ImagePumpePaa2->isHidden(); }},
      {{false, 1, 1, 1, 4, 1}, [&] { return !pump->ImagePumpePaa->isHidden() && pump->ImagePumpePaa2->isHidden(); }},
      {{false, 1, 1, 1, 5, 0}, [&] { return pump->ImagePumpePaa->isHidden(); }},
      {{false, 1, 1, 1, 6, 61}, [&] { return pump->Timer->text() == QLatin1String("61"); }},
      {{false, 1, 1, 1, 9, 71}, [&] { return pump->TimeOut->text() == QLatin1String("71"); }},
      {{false, 1, 1, 1, 10, 62}, [&] { return pump->Timer->text() == QLatin1String("62"); }},
      {{false, 1, 1, 1, 11, 72}, [&] { return pump->TimeOut->text() == QLatin1String("72"); }},
      {{false, 1, 1, 1, 12, 345}, [&] { return pump->AktuellePulser->text() == QLatin1String("345"); }},
      {{false, 1, 1, 1, 13, 400}, [&] { return pump->KalkulertPulser->text() == QLatin1String("400"); }},
      {{true, 1, 2, 0, 1, 0},
       [&] {
         return !v1->ImageNeste->isHidden() && v1->ImageDoser->isHidden() && !v2->ImageIngenPaa->isHidden() &&
                v2->ImageDoser->isHidden() && v3->ImageNeste->isHidden();
       }},
      {{true, 1, 2, 0, 2, 0}, [&] { return v1->ImageNeste->isHidden() && v2->ImageIngenPaa->isHidden(); }},
      {{true, 1, 3, 0, 4, 17}, [&] { return v3->AktStengTid->text() == QLatin1String("17"); }},
      {{true, 1, 3, 0, 3, 0}, [&] { return v3->StengTid->text() == QLatin1String("0"); }},
  };
  // Each update runs in its own thread, and the check waits until that thread has finished, so the
  // marshalled change has been applied before the frame is inspected.
  for (const Row& row : rows) {
    PictureFeedThread thread({row.update});
    thread.start();
    ASSERT_TRUE(SpinUntil([&] { return thread.isFinished(); }));
    EXPECT_TRUE(row.shows()) << "kind " << row.update.kind << " value " << row.update.value;
  }
  v2->AktStengTid->setText(QStringLiteral("5"));
  // A close time of −1 is ignored: the "5" set just before stays in AktStengTid.
  PictureFeedThread negative({{true, 1, 2, 0, 4, -1}});
  negative.start();
  ASSERT_TRUE(SpinUntil([&] { return negative.isFinished(); }));
  EXPECT_EQ(v2->AktStengTid->text(), QStringLiteral("5"));
  WasherDosing().WasherPicture = nullptr;
}

TEST_F(ProcessPictureTest, AnAdministratorRenamesOutputsLinesAndWashers) {
  // A language file whose entry 75 holds "Vann" relabels the water frame. The language is set back
  // to none at the end of the test.
  tree_.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Texts]\r\n75=Vann\r\n");
  SetLanguageFile(tree_.Path(QStringLiteral("Language/Norsk")));
  Tables({OneGroupRows()}, 1);
  TMaskinprosess& picture = Shown();
  TProsessBildeM* pump = picture.PumpFrame(1, 1);
  TProsessBildeM* water = picture.PumpFrame(1, 37);
  EXPECT_EQ(water->ProduktNavn->text(), QStringLiteral("Vann"));
  // Renaming needs AdminAccess. The prompt starts with the current text, "Soap pump", and the
  // answer is stored under OutPut3 in section MCU1.
  Click(pump->IONavn);  // not an administrator: no prompt
  EXPECT_TRUE(prompts_->seen.empty());
  AdminAccess = true;
  prompts_->Queue(QStringLiteral("Lut"));
  Click(pump->IONavn);
  ASSERT_EQ(prompts_->seen.size(), 1u);
  EXPECT_EQ(prompts_->seen[0].title, QStringLiteral("[Text Edit]"));  // the prompt brackets its title
  EXPECT_EQ(prompts_->seen[0].heading, TranslateText(QStringLiteral("Insert new, or editer current text:")));
  EXPECT_EQ(prompts_->seen[0].text, QStringLiteral("Soap pump"));
  EXPECT_EQ(pump->IONavn->text(), QStringLiteral("Lut"));
  prompts_->Queue(QStringLiteral("Friskvann"));
  // The water label's answer is written into the language file. A pump's product click raises no
  // prompt, and MaskNr stores Numbername in section Extractor1, for three prompts in all.
  Click(water->ProduktNavn);
  Click(pump->ProduktNavn);  // a pump's product is not renamed here
  prompts_->Queue(QStringLiteral("Nr 7"));
  Click(picture.ValveFrame(1, 1)->MaskNr);
  EXPECT_EQ(prompts_->seen.size(), 3u);
  EXPECT_EQ(ReadVarFil(QStringLiteral("MCU1"), QStringLiteral("OutPut3"), QString()), QStringLiteral("Lut"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Extractor1"), QStringLiteral("Numbername"), QString()), QStringLiteral("Nr 7"));
  EXPECT_TRUE(tree_.ReadFile(QStringLiteral("Language/Norsk.ini")).contains("75=Friskvann"));
  SetLanguageFile(QString());
}

}  // namespace
}  // namespace zov::test
