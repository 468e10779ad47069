/*
 * Tests the live multivoltage card frame against a simulated card line. Raw analogue values become
 * units from the calibration settings, and status words drive the lamp pictures and the group
 * title. The option menu builds the IO word, forcing and counter reset send code 96 requests only
 * with the needed rights or answer, and CardSetup marks flash pages for the update window. The
 * fixture saves four button bitmaps of distinct colours so PictureOf can tell which one a label
 * shows. It restores the logons, the setup opener and the page flags afterwards.
 */
#include "micro/multivoltage_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>


#include "core/directories.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_shared.h"
#include "micro/process_frames.h"
#include "tests/mcu/mcu4_fixture.h"
#include "tests/micro/picture_colours.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/qt_print.h"

namespace {

using zov::test::Bytes;
using zov::test::SimFault;
using zov::test::SimFaultKind;

class MultivoltageFrameTest : public zov::test::MicroLineTest {
 protected:
  MultivoltageFrameTest() {
    for (int i = 0; i < 4; ++i) {
      const QString name = QStringLiteral("Button%1").arg(i);
      pictures_.Save(BmpDir + name + ".bmp", name, QColor::fromRgb(40 + i, 20, 30), 4);
    }
    MicroFlashImage.Clear();
    SetMicroValue("MachineCount", 3);
    WriteVarFil("Program", "ZovMicro", "1");
    savedAdmin_ = AdminAccess.exchange(true);
    savedRight_ = RightActivateOutputs.exchange(true);
  }
  ~MultivoltageFrameTest() override {
    AdminAccess = savedAdmin_;
    RightActivateOutputs = savedRight_;
    TMicroMulitvoltage::SetupOpener() = OpenMultivoltageSetup;
    MicroFlashImage.Clear();
    MicroUpdateEnabled = false;
    ClearMicroPageDirty();
  }
  QString PictureOf(const QLabel* label) const { return pictures_.Of(label); }

  zov::test::PictureColours pictures_;
  bool savedAdmin_ = false, savedRight_ = false;
};

TEST_F(MultivoltageFrameTest, RawValuesToUnits) {
  WriteVarFil("ZovMicro", "CalibrateLowValues12", "1;193");
  WriteVarFil("ZovMicro", "CalibrateHighValues12", "100;966;11.12.2026");
  TMicroMulitvoltage frame;
  frame.Init(2);
  // Units follow a straight line through (193, 1) and (966, 100), rounded. 580 gives 1 + 387 × 99
  // / 773 ≈ 50.6, shown as 51, and 100 gives about -10.9, shown as -11. Raw values outside the
  // span extend the line.
  for (const auto& [raw, units] : std::vector<std::pair<int, int>>{{193, 1}, {966, 100}, {580, 51}, {1000, 104}, {100, -11}})
    EXPECT_EQ(frame.AnalogToUnits(raw), units) << raw;
  TMicroMulitvoltage uncalibrated;
  uncalibrated.Init(3);  // defaults "1" and "100": both raw values 0
  // With both raw ends equal, every raw value gives 0.
  for (const int raw : {0, 193, 1000}) EXPECT_EQ(uncalibrated.AnalogToUnits(raw), 0) << raw;
}

TEST_F(MultivoltageFrameTest, StatusWithoutSupplyGreysTheInputs) {
  TMicroMulitvoltage frame;
  frame.Init(1);
  frame.OuterGroup->setProperty("helpKeyword", QStringLiteral("Washer 1"));
  // The first word lacks bit 5, so the title reads "24VAC missing" and every input lamp shows
  // Button2. A temperature of 215 is shown as 21.5 °C.
  frame.SettIOFarge(0b11111, 215, 0, 0, {1, 2, 3, 4}, 77);
  EXPECT_EQ(frame.OuterGroup->title(), QStringLiteral("24VAC missing"));
  for (TMicroImage* lamp : frame.InputLamps) EXPECT_EQ(PictureOf(lamp), QStringLiteral("Button2"));
  EXPECT_EQ(frame.Temperature->text(), QStringLiteral("21.5 °C"));
  EXPECT_EQ(frame.CounterValues[3]->text(), QStringLiteral("4"));
  // Setting bit 5 restores the title kept in helpKeyword. Input 0, whose bit is set, shows
  // Button1, and input 1, whose bit is clear, shows Button0.
  frame.SettIOFarge((1 << 5) | 0b00101 | (1 << 6) | (1 << 13), 0, 0, 0, {}, 0);
  EXPECT_EQ(frame.OuterGroup->title(), QStringLiteral("Washer 1"));
  EXPECT_EQ(PictureOf(frame.InputLamps[0]), QStringLiteral("Button1"));
  EXPECT_EQ(PictureOf(frame.InputLamps[1]), QStringLiteral("Button0"));
  EXPECT_EQ(PictureOf(frame.OutputLamps[0]), QStringLiteral("Button1"));
  EXPECT_EQ(frame.SwitchValue[0], 0);
  EXPECT_EQ(PictureOf(frame.CounterLamps[1]), QStringLiteral("Button1"));
}

TEST_F(MultivoltageFrameTest, OptionWordFollowsTheMenu) {
  TMicroMulitvoltage frame;
  frame.Init(2);
  EXPECT_EQ(frame.OptionWord(), 0);
  // Unchecking an item that was never set leaves the word at 0.
  frame.OptionItems[1]->setChecked(false);  // "Counter-1" unchecked on an empty word
  frame.OptionClick(1);
  EXPECT_EQ(frame.OptionWord(), 0);
  frame.OptionItems[1]->setChecked(true);
  frame.OptionClick(1);
  frame.OptionItems[12]->setChecked(true);
  frame.OptionClick(12);
  // Items 1 and 12 give 2 + 32768, the change raises SaveRequest, and the counter group appears
  // with height 17 + 23.
  EXPECT_EQ(MicroValue("MultiVoltageIO", 2), 2u + 32768u);
  EXPECT_EQ(MicroValue("SaveRequest"), 1u);
  EXPECT_TRUE(frame.CounterGroup->isVisibleTo(&frame));
  EXPECT_EQ(frame.CounterGroup->height(), 17 + 23);

  WriteVarFil("Program", "ZovMicro", "0");  // not a Micro system: the word lives in the settings
  // Here 64 in MVCZOVIO3 checks item 5 of machine 3 and grows the signal group to 71 + 30.
  WriteVarFil("Program", "MVCZOVIO3", "64");
  TMicroMulitvoltage other;
  other.Init(3);
  EXPECT_TRUE(other.OptionItems[5]->isChecked());
  EXPECT_EQ(other.SignalGroup->height(), 71 + 30);
}

TEST_F(MultivoltageFrameTest, ForcingNeedsAdministratorAndTheOutputsRight) {
  TMicroMulitvoltage frame;
  frame.Init(2);
  AdminAccess = false;
  // Without administrator rights the click sends nothing.
  frame.OutputClick(0);
  EXPECT_TRUE(card_.RequestsOf(96).empty());
  AdminAccess = true;
  frame.OutputClick(0);
  frame.OutputClick(0);
  // Both clicks send the same request, and the second adds the still-active notice. HandMark stays
  // clear.
  EXPECT_EQ(card_.RequestsOf(96), std::vector<QByteArray>({Bytes({2, 9, 1, 0, 0, 0, 0, 0, 0, 0}),
                                                           Bytes({2, 9, 1, 0, 0, 0, 0, 0, 0, 0})}));
  const auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("MVC: 2 set to: 1"));
  EXPECT_EQ(boxes[1].text, QStringLiteral("Please Wait, IO forcing still active"));
  EXPECT_FALSE(frame.HandMark[0]);

  // The short byte time-out keeps the silent card from stalling the test. The failed send shows
  // "MVC I/O Error", leaves HandMark clear and sets Pending to "0".
  zov::test::ShortByteTimeOut shortWait;
  card_.FailCode(96, SimFault{SimFaultKind::Silence});
  frame.OutputClick(1);
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("MVC I/O Error"));
  EXPECT_FALSE(frame.HandMark[1]);
  EXPECT_EQ(frame.Pending[1], QStringLiteral("0"));
}

TEST_F(MultivoltageFrameTest, CounterResetAsksAndSendsTheResetCode) {
  TMicroMulitvoltage frame;
  frame.Init(2);
  // Answering No sends nothing; Yes sends one code 96 request.
  boxes_.SetAnswer(zov::IdNo);
  frame.CounterValueClick(3);
  EXPECT_TRUE(card_.RequestsOf(96).empty());
  boxes_.SetAnswer(zov::IdYes);
  frame.CounterValueClick(3);
  EXPECT_EQ(card_.RequestsOf(96), std::vector<QByteArray>({Bytes({2, 13, 5, 0, 0, 0, 0, 0, 0, 0})}));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Reset of counter :3\rMV Card number :2\rDo you whant reset the counter value ???"));
}

TEST_F(MultivoltageFrameTest, CardSetupMarksThePagesTheWindowStored) {
  TFlashUpdate window;
  // The window and MicroUpdateEnabled are set before CardSetup runs, so the marks it makes are
  // listed.
  MicroUpdateEnabled = true;
  WriteVarFil("ZovMicro", "NewFavorittPrg3", "true");
  TMicroMulitvoltage frame;
  frame.Init(2);
  struct Row {
    MvcSetupMarks marks;
    const char* update;
    QList<int> pages;
  };
  for (const Row& r : {Row{{false, false}, "false", {}}, Row{{true, true}, "false", {1, 20, 48, 56}}}) {
    // The opener is replaced so no dialog opens. With no marks, no page is listed; with both
    // marks, pages 1, 20, 48 and 56 are.
    TMicroMulitvoltage::SetupOpener() = [&](int m) {
      EXPECT_EQ(m, 2);
      return r.marks;
    };
    WriteVarFil("ZovMicro", "UpDateMCUData", r.update);
    frame.CardSetup();
    EXPECT_EQ(window.Pages(), r.pages);
  }
  // CardSetup also clears NewFavorittPrg3 and sets ReloadFlag and SaveRequest.
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "NewFavorittPrg3", true));
  EXPECT_EQ(MicroValue("ReloadFlag"), 1u);
  EXPECT_EQ(MicroValue("SaveRequest"), 1u);
}

TEST_F(MultivoltageFrameTest, MenuItemsOnlyForAdministrators) {
  TMicroMulitvoltage frame;
  frame.Init(1);
  AdminAccess = false;
  // ApplyRights hides the card setup and option items once the administrator logon is gone.
  frame.ApplyRights();
  EXPECT_FALSE(frame.CardSetupItem->isVisible());
  EXPECT_FALSE(frame.OptionItems[0]->isVisible());
  AdminAccess = true;
  frame.ApplyRights();
  EXPECT_TRUE(frame.CardSetupItem->isVisible());
}

}  // namespace
