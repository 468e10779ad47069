/*
 * Tests TMicroMaskinSetupForm, the dialog that edits a machine's output number, flush timers and
 * setup word, or a machine or product name, all kept in the micro flash image. SetUp builds a
 * three-machine plant with admin access in which outputs 7 and 9 already belong to the pump,
 * inverter and audible alarm. It also gives machine 2 stored values to load. Open calls Prepare
 * with a mode and a number before show. The tests follow which outputs are legal, when a change
 * enables saving, what Save writes to the image and the project file, and how rights enable the
 * fields.
 */
#include "micro/machine_setup_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/project_files.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

class MachineSetupFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    MicroFlashImage.Clear();
    AdminAccess = true;
    SetMicroValue("MachineCount", 3);
    SetMicroValue("PumpOutPutSpin", 7);
    SetMicroValue("InverterSpin1", 7);
    SetMicroValue("AudibleAlarmOutPutSpin", 9);
    SetMicroValue("MachineOutPutNo", 12, 2);
    SetMicroValue("WaterTimer", 20, 2);
    SetMicroValue("MachineSetupWord", 513, 2);
  }
  void TearDown() override {
    MicroFlashImage.Clear();
    // Resets the global right so later tests start without admin access.
    AdminAccess = false;
  }
  void Open(TMicroMaskinSetupForm::Mode mode, int n) {
    form_.Prepare(mode, n);
    form_.show();
  }

  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
  TMicroMaskinSetupForm form_;
};

TEST_F(MachineSetupFormTest, OutputCheckGivesTheFirstReason) {
  struct Row {
    int output;
    const char* reason;
  };
  // Reasons come in the order checked: too low first, then the pump output, then the audible
  // alarm; 5 and 30 are legal and give an empty reason. Output 7 is both the pump's and the
  // inverter's here and reports the pump.
  for (const Row& r : {Row{4, "To low value"}, Row{1, "To low value"}, Row{7, "Pump Output"},
                       Row{9, "Audible alarm Output"}, Row{5, ""}, Row{30, ""}})
    EXPECT_EQ(TMicroMaskinSetupForm::IllegalOutputReason(r.output), QString::fromLatin1(r.reason)) << r.output;
  // With the pump moved away, 7 belongs only to the inverter, which then becomes the reason.
  SetMicroValue("PumpOutPutSpin", 6);
  EXPECT_EQ(TMicroMaskinSetupForm::IllegalOutputReason(7), QStringLiteral("Inverter Output"));
}

TEST_F(MachineSetupFormTest, LoadShowsTheMachineAndItsSetupWord) {
  // Loads machine 2 of three; nothing has changed yet, so Save stays disabled while both
  // navigation buttons are enabled.
  Open(TMicroMaskinSetupForm::Mode::MachineSettings, 2);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Machine :2"));
  EXPECT_EQ(form_.OutPutNo->value(), 12);
  EXPECT_EQ(form_.WaterFlushTimer->value(), 20);
  EXPECT_EQ(form_.BottomPanel->text(), QStringLiteral("513"));
  EXPECT_FALSE(form_.SaveButton->isEnabled());
  EXPECT_TRUE(form_.PrevButton->isEnabled());
  EXPECT_TRUE(form_.NextButton->isEnabled());
  // Next on the last machine keeps the number at 3 and shows no box.
  form_.NextClick();
  EXPECT_EQ(form_.Number(), 3);
  EXPECT_FALSE(form_.NextButton->isEnabled());
  form_.NextClick();
  EXPECT_EQ(form_.Number(), 3);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(MachineSetupFormTest, EveryTimerChangeChecksTheOutputAgain) {
  Open(TMicroMaskinSetupForm::Mode::MachineSettings, 2);
  // Output 7 is the pump's. The check runs on this change and again on each timer change, giving
  // three boxes. The output stays illegal, so nothing counts as changed.
  form_.OutPutNo->setValue(7);
  form_.WaterFlushTimer->setValue(21);
  form_.AirFlushTimer->setValue(3);
  const auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].caption, QStringLiteral("Caution!"));
  EXPECT_EQ(boxes[2].text, QStringLiteral("Machine :2\r\rUnlegal output number used for the Routing valve :7\r\r"
                                          "Please change to a different value\r\rViolation problem. Selected Output "
                                          "equal to :Pump Output"));
  EXPECT_FALSE(form_.settingsChanged);
  EXPECT_FALSE(form_.SaveButton->isEnabled());
  // A legal output marks the settings changed and enables Save.
  form_.OutPutNo->setValue(5);
  EXPECT_TRUE(form_.settingsChanged);
  EXPECT_TRUE(form_.SaveButton->isEnabled());
}

TEST_F(MachineSetupFormTest, SaveWithAnIllegalOutputWritesNothingAndStaysOpen) {
  Open(TMicroMaskinSetupForm::Mode::MachineSettings, 2);
  form_.OutPutNo->setValue(6);
  form_.WaterFlushTimer->setValue(33);
  ASSERT_TRUE(form_.SaveButton->isEnabled());
  SetMicroValue("PumpOutPutSpin", 6);  // the output became the pump's meanwhile
  boxes_.Clear();

  // Save checks the output again, and here the check fails: the image keeps 20 and 12, no project
  // file appears, and the form stays open with the change still pending.
  form_.SaveClick();

  EXPECT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(MicroValue("WaterTimer", 2), 20u);
  EXPECT_EQ(MicroValue("MachineOutPutNo", 2), 12u);
  EXPECT_FALSE(QFile::exists(MicroProjectFilePath()));
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(form_.SaveButton->isEnabled());
  EXPECT_TRUE(form_.settingsChanged);

  SetMicroValue("PumpOutPutSpin", 7);
  // With the pump back on 7, output 6 is legal again, so Save writes both values, creates the
  // project file and hides the form.
  form_.SaveClick();
  EXPECT_EQ(MicroValue("WaterTimer", 2), 33u);
  EXPECT_EQ(MicroValue("MachineOutPutNo", 2), 6u);
  EXPECT_TRUE(QFile::exists(MicroProjectFilePath()));
  EXPECT_FALSE(form_.isVisible());
}

TEST_F(MachineSetupFormTest, NamesAreCutToTenCharacters) {
  struct Row {
    TMicroMaskinSetupForm::Mode mode;
    const char* field;
    const char* typed;
    const char* stored;
  };
  // Names are limited to ten characters: "Washer 10X" fits exactly, while "Detergent 123" is cut
  // to "Detergent " and read back trimmed.
  for (const Row& r : {Row{TMicroMaskinSetupForm::Mode::MachineName, "MachineName", "Washer 10X", "Washer 10X"},
                       Row{TMicroMaskinSetupForm::Mode::ProductName, "ProductName", "Detergent 123", "Detergent "}}) {
    Open(r.mode, 1);
    form_.NameEdit->setText(QString::fromLatin1(r.typed));
    // setText does not emit textEdited, so the signal is raised by hand to mark the name changed.
    emit form_.NameEdit->textEdited(form_.NameEdit->text());
    EXPECT_TRUE(form_.nameChanged);
    form_.SaveClick();
    EXPECT_EQ(MicroText(r.field, 1), QString::fromLatin1(r.stored).trimmed()) << r.typed;
  }
  // Product mode has its own title and label and no Next button.
  Open(TMicroMaskinSetupForm::Mode::ProductName, 4);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("Product Shuttle Valve :4"));
  EXPECT_EQ(form_.NameLabel->text(), QStringLiteral("Product name"));
  EXPECT_FALSE(form_.NextButton->isVisible());
}

TEST_F(MachineSetupFormTest, RightsEnableTheFields) {
  // The calibrate right alone enables the flush timer but not the output or the dosing field.
  AdminAccess = false;
  RightCalibrate = true;
  Open(TMicroMaskinSetupForm::Mode::MachineSettings, 2);
  EXPECT_TRUE(form_.WaterFlushTimer->isEnabled());
  EXPECT_FALSE(form_.OutPutNo->isEnabled());
  EXPECT_FALSE(form_.WaterDosing->isEnabled());
  // Reset here because TearDown resets only AdminAccess.
  RightCalibrate = false;
}

}  // namespace
