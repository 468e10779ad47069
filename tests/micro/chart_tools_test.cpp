// The chart tools, the Hold/Prod viewer and the pump tests of the Micro screen, as a real
// window under the offscreen platform; the pump tests against the simulated Micro card.
#include "micro/chart_tools.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/micro_form.h"
#include "micro/micro_service.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/pump_tests.h"
#include "platform/clock.h"
#include "tests/micro/micro_fil_fixture.h"
#include "core/system_services.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

// Each test gets a fresh directory tree, cleared shared Micro state and a flash image seeded with
// system number 812, the multi-voltage box and the names Prod1 to Prod14 with column width 50. The
// image is saved to the project file before a TMicroForm is built and initialised with Init1.
// boxes_ records the message boxes the code raises and supplies their answers.
class ChartToolsTest : public ::testing::Test {
 protected:
  // The image is saved before the form is created, so the project file already holds these values
  // when the form is constructed. If the save fails, the ASSERT_TRUE ends SetUp and gtest skips
  // the test body.
  void SetUp() override {
    tree_.UseStandardDirectories();
    // Reset runs before the values are set, so nothing an earlier test left in the image leaks
    // into this one.
    Reset();
    SetMicroValue("SystemNumber", 812);
    SetMicroValue("MultiVoltageBox", 1);
    // Product p gets the name Prod<p>. That is how ProductTableRowRules later finds Prod2 in its
    // message.
    for (int p = 1; p <= 14; ++p) {
      SetMicroText("ProductName", QStringLiteral("Prod%1").arg(p), p);
      SetMicroValue("ProductGridColWidth", 50, p);
    }
    ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
    form_ = std::make_unique<TMicroForm>();
    form_->Init1();
  }
  // The form is destroyed before the shared globals are cleared. ConstructorAccess is reset here
  // because ProductTableRowRules turns it on.
  void TearDown() override {
    form_.reset();
    ConstructorAccess = false;
    Reset();
  }
  // Clears the shared Micro state the tests change: the flash image, the dirty-page marks, the
  // update flag, the pending flash request and the number of the machine being dosed.
  static void Reset() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    FlashRequest = 0;
    MicroDosingMachine = 0;
  }
  // Both accessors dereference the form's tool objects, so they are usable only while form_ is
  // alive.
  TMicroChartTools& Charts() { return *form_->ServiceTools().Charts; }
  TMvcIoLog& Mvc() { return *form_->ServiceTools().MvcLog; }

  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
  std::unique_ptr<TMicroForm> form_;
};

// Every capacity cell of row 2 holds 2 g. Hovering column 36 writes the total into column 37,
// hovering column 5 shows a text ending in 10 gram, and hovering row 0 puts back the help prompt.
TEST_F(ChartToolsTest, HoverOverColumn36OfACapacityChartWritesTheSixtySecondTotal) {
  TMultiGrid& grid = *form_->Grid14High;
  for (int c = 1; c <= 36; ++c) grid.SetCells(c, 2, QStringLiteral("2"));
  Charts().Grid14HighMouseMove(&grid, 36, 2);
  // 30 seconds of 2 g and six five-second blocks of 2 g a second.
  EXPECT_EQ(grid.Cells(37, 2), QStringLiteral("120"));
  EXPECT_TRUE(Charts().Panel29->text().endsWith(QStringLiteral("=.")));
  Charts().Grid14HighMouseMove(&grid, 5, 2);
  // Columns 1 to 5 at 2 g each give the 10 gram at the end of the text.
  EXPECT_TRUE(Charts().Panel29->text().endsWith(QStringLiteral(" =10 gram."))) << Charts().Panel29->text().toStdString();
  Charts().Grid14HighMouseMove(&grid, 3, 0);
  EXPECT_EQ(Charts().Panel29->text(), QStringLiteral("Please move mouse inside the grids to get information"));
}

// Every column holds 3 pulses and 1 gram. The text for column 31 names second 35 and the sums 35 ×
// 3 = 105 pulses and 35 × 1 = 35 grams.
TEST_F(ChartToolsTest, CountChartHoverNamesTheSecondAndTheRunningSums) {
  TMultiGrid& count = *form_->Grid10High;
  for (int c = 1; c <= 36; ++c) {
    count.SetCells(c, 1, QStringLiteral("3"));
    form_->Grid14High->SetCells(c, 1, QStringLiteral("1"));
  }
  // The gram figure can only come from the Grid14High passed as the last argument, since only that
  // grid holds 1 per column.
  const QString text = ChartHoverText(count, true, false, 31, 1, form_->Grid14High);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Cal sec 35 = 3 Pulses. 1 to sec "))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(" = 105 pulses and 35 Grams."))) << text.toStdString();
}

// With the default system type the speed button never leaves the high-speed view, however often it
// is clicked. After System1 is set to 2, each click swaps the views and the caption.
TEST_F(ChartToolsTest, SpeedViewStaysHighOnAMicroSystemAndTogglesOnZadav) {
  for (int click = 0; click < 3; ++click) {
    Charts().SpeedClick();
    EXPECT_FALSE(form_->Grid10High->isHidden());
    EXPECT_TRUE(form_->Grid10Low->isHidden());
    EXPECT_EQ(Charts().Speed->text(), QStringLiteral("Show Low-Speed"));
  }
  SetMicroValue("System1", 2);
  Charts().SpeedClick();
  EXPECT_TRUE(form_->Grid10High->isHidden());
  EXPECT_EQ(Charts().Speed->text(), QStringLiteral("Show High-Speed"));
  Charts().SpeedClick();
  EXPECT_FALSE(form_->Grid10High->isHidden());
}

// Cells 30 to 36 sum to 71, and 71 / 7 = 10.14, so column 37 must read 10 rather than a rounded or
// decimal value. Column 39 is expected to read 1, and LagreChart must be enabled after the
// calculation.
TEST_F(ChartToolsTest, AveragesAreTheTruncatedMeanOfColumns30To36) {
  TMultiGrid& grid = *form_->Grid10Low;
  const int values[] = {10, 10, 10, 10, 10, 10, 11};  // 71 / 7
  for (int k = 0; k < 7; ++k) grid.SetCells(30 + k, 1, QString::number(values[k]));
  Charts().ComputeChartAverages();
  EXPECT_EQ(grid.Cells(37, 1), QStringLiteral("10"));
  EXPECT_EQ(grid.Cells(39, 1), QStringLiteral("1"));
  EXPECT_TRUE(form_->LagreChart->isEnabled());
}

// The two cells show how the grid maps onto page 46: row r, column c lands at byte (r − 1) × 36 +
// (c − 1). So (1,1) is byte 0 and (36,2) is byte 36 + 35 = 71.
TEST_F(ChartToolsTest, SaveToCalChartWritesPage46AndMarksItWithUpdate) {
  form_->Grid10High->SetCells(1, 1, QStringLiteral("17"));
  form_->Grid10High->SetCells(36, 2, QStringLiteral("99"));
  form_->Update->setChecked(true);
  Charts().SavetoCalChartClick();
  EXPECT_EQ(MicroFlashImage.Byte(46, 0), 17);
  EXPECT_EQ(MicroFlashImage.Byte(46, 36 + 35), 99);
  EXPECT_TRUE(MicroPageDirty[46].load());
  EXPECT_FALSE(MicroPageDirty[52].load());  // not a ZADAV system
  EXPECT_EQ(ReadVarFil("ZovMicro", "TempChartOk", ""), QStringLiteral("True"));
  // After saving, the save button is disabled and TempChartOk in the ZovMicro section reads True.
  EXPECT_FALSE(Charts().SavetoCalChart->isEnabled());
  QFile project(MicroProjectFilePath());
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  // Pages sit at 512-byte strides in the project file, so page 46 starts at offset 46 × 512 =
  // 23552. The first chart byte there must also be 17.
  EXPECT_EQ(static_cast<std::uint8_t>(project.readAll()[46 * 512]), 17);
}

// SetMicroValue and MicroValue take the washer before the program here. Washer 1, program 2 is
// copied to washer 2, program 2, and the table then shows washer 2.
TEST_F(ChartToolsTest, ProgramCopiedToTheNextWasherAndTheTableFollows) {
  SetMicroValue("Grid2SpinEdit", 10);
  SetMicroValue("ProgramRecipe", 7, 1, 2);
  SetMicroValue("ProgramKiloWord", 3097, 1, 2);  // kilo 25, Stop and Hyg on
  SetMicroValue("ProgramWaterPerKilo", 9, 1, 2);
  // The table is loaded for washer 1 before the copy, so SelectedWasher becoming 2 shows that the
  // table followed the copy.
  form_->OppdatermaskinGrid(1);
  Charts().CopyNextWasherClick(1);
  EXPECT_EQ(MicroValue("ProgramRecipe", 2, 2), 7U);
  EXPECT_EQ(MicroValue("ProgramKiloWord", 2, 2), 3097U);
  EXPECT_EQ(MicroValue("ProgramWaterPerKilo", 2, 2), 9U);
  EXPECT_EQ(form_->SelectedWasher(), 2);
  SetMicroValue("ProgramRecipe", 5, 2, 3);
  Charts().CopyNextWasherClick(2);  // back to washer 1, the table stays on washer 2
  EXPECT_EQ(MicroValue("ProgramRecipe", 1, 3), 5U);
  EXPECT_EQ(form_->SelectedWasher(), 2);
}

// Each row starts from the same state: the button disabled and 1 stored as TestMaskNummer. The
// texts 0, 26 and x must leave both untouched, while 3 is stored and enables the dosing-test
// button.
TEST_F(ChartToolsTest, SimulationWasherOutsideOneTo25IsNeitherTakenNorSaved) {
  const struct {
    const char* text;
    bool enabled;
  } rows[] = {{"0", false}, {"26", false}, {"x", false}, {"3", true}};
  for (const auto& r : rows) {
    Charts().TestDoseringKnapp->setEnabled(false);
    WriteVarFil("ZovMicro", "TestMaskNummer", "1");
    form_->TestMaskNummer->setText(QLatin1String(r.text));
    Charts().TestMaskNummerChange();
    EXPECT_EQ(Charts().TestDoseringKnapp->isEnabled(), r.enabled) << r.text;
    EXPECT_EQ(ReadVarFil("ZovMicro", "TestMaskNummer", ""), r.enabled ? QLatin1String(r.text) : QStringLiteral("1"));
  }
}

// Cell (1,15) is refused until ConstructorAccess is set, while (1,14) is accepted and (1,18) sets
// MCURestart to True. Cell (2,16) shows the output message for Prod2 once; with ConstructorAccess
// on, (2,16) is still accepted but raises no second box.
TEST_F(ChartToolsTest, ProductTableRowRules) {
  EXPECT_FALSE(Charts().Grid3SelectCell(1, 15));
  EXPECT_TRUE(Charts().Grid3SelectCell(1, 14));
  WriteVarFil("ZovMicro", "MCURestart", "False");
  EXPECT_TRUE(Charts().Grid3SelectCell(1, 18));
  EXPECT_EQ(ReadVarFil("ZovMicro", "MCURestart", ""), QStringLiteral("True"));
  EXPECT_TRUE(Charts().Grid3SelectCell(2, 16));
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_TRUE(boxes_.Boxes()[0].text.startsWith(QStringLiteral("Product :Prod2\r\rOutput for product shutlevalve")));
  ConstructorAccess = true;
  EXPECT_TRUE(Charts().Grid3SelectCell(1, 15));
  EXPECT_TRUE(Charts().Grid3SelectCell(2, 16));
  EXPECT_EQ(boxes_.Boxes().size(), 1U);
}

// other.ini is refused with a box, while calibratedata.ini replaces Data/calibratedata.ini. The
// replaced content is kept in KopiDir under today's date from zov::Now, in yyyyMMdd form.
TEST_F(ChartToolsTest, GetFileTakesOnlyACalibrationChartFileAndKeepsTheOldOne) {
  tree_.WriteFile(QStringLiteral("Usb/other.ini"), "[x]\n");
  Charts().BitBtn19Click(tree_.Path(QStringLiteral("Usb/other.ini")));
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Selected file is not a valid chartfile."));
  tree_.WriteFile(QStringLiteral("Usb/calibratedata.ini"), "[new]\n");
  tree_.WriteFile(QStringLiteral("Data/calibratedata.ini"), "[old]\n");
  Charts().BitBtn19Click(tree_.Path(QStringLiteral("Usb/calibratedata.ini")));
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/calibratedata.ini")), QByteArray("[new]\n"));
  // Exactly one kept copy must match the pattern, so the name check below is unambiguous.
  const QStringList kept = QDir(KopiDir).entryList({QStringLiteral("*_calibratedata.ini")}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0], zov::Now().date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_calibratedata.ini"));
  QFile old(QDir(KopiDir).filePath(kept[0]));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("[old]\n"));
  EXPECT_EQ(boxes_.Boxes().back().caption, QStringLiteral("Successfully import"));
}

// The dialog proposes the chart file on the first USB drive, else in the user's folder;
// a cancelled dialog imports nothing.
TEST_F(ChartToolsTest, GetFileProposesTheChartFileOnTheUsbDriveOrInTheUsersFolder) {
  tree_.WriteFile(QStringLiteral("Data/calibratedata.ini"), "[old]\n");
  // The expected folder is worked out the same way: the first entry of ListUsbDrives, or the home
  // folder when that list is empty.
  const QStringList usb = ListUsbDrives();
  const QString folder = usb.isEmpty() ? QDir::homePath() : usb.first();
  QString shown, proposed;
  // The handler runs once the file dialog is modal. It reads the folder and the proposed file,
  // then rejects the dialog so GetFile->click() returns.
  zov::test::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    shown = dialog->directory().absolutePath();
    proposed = dialog->selectedFiles().value(0);
    dialog->reject();
  });
  Charts().GetFile->click();
  EXPECT_EQ(shown, QDir(folder).absolutePath());
  EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("calibratedata.ini"));
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(tree_.ReadFile(QStringLiteral("Data/calibratedata.ini")), QByteArray("[old]\n"));
}

// MachineCount 3 gives a date column plus one column per machine, 4 in all. Of the two days in
// this year's stop file only 02.01 has stop time, so the grid holds the heading and a single row.
TEST_F(ChartToolsTest, HoldTableHasAColumnPerMachineAndHidesIdleDays) {
  SetMicroValue("MachineCount", 3);
  const QString year = QString::number(QDate::currentDate().year());
  // The file name carries the current year, the year the viewer reads here.
  tree_.WriteFile(QStringLiteral("Prod/Stop") + year + QStringLiteral(".Txt"),
                  "01.01." + year.toLatin1() + ";0;0;0;\r\n02.01." + year.toLatin1() + ";3725;0;60;\r\n");
  // Proddata unchecked selects the stop-time data rather than the production file.
  Mvc().Proddata->setChecked(false);
  Mvc().BitBtn55Click();
  TMultiGrid& grid = *Mvc().HoldGrid;
  ASSERT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.Cells(3, 0), QStringLiteral("M :3"));
  ASSERT_EQ(grid.RowCount(), 2);
  // 3725 seconds is 1 h 2 min 5 s and 60 seconds is 1 min, both shown as hh:mm:ss.
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("01:02:05"));
  EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("00:01:00"));
  EXPECT_EQ(Mvc().ReportName(), QStringLiteral("Hold") + year);
  EXPECT_TRUE(Mvc().HoldPdf->isEnabled());
}

// Month choice 0 lists both days, newest first, between the heading and a sums row. A kilo text
// such as 50kg is read as 50.
TEST_F(ChartToolsTest, ProductionMonthChoiceZeroShowsEveryDay) {
  const QString year = QString::number(QDate::currentDate().year());
  const QByteArray y = year.toLatin1();
  tree_.WriteFile(QStringLiteral("Prod/") + year + QStringLiteral("_ProdFile.Txt"),
                  "Date;Kilo\r\n05.01." + y + ";100;0;0;0;0;0;0;2500;\r\n07.02." + y + ";50kg;0;0;0;0;0;0;1000;\r\n");
  Mvc().Proddata->setChecked(true);
  Mvc().ComboBox2->setCurrentIndex(0);
  Mvc().BitBtn55Click();
  TMultiGrid& grid = *Mvc().HoldGrid;
  ASSERT_EQ(grid.RowCount(), 4);  // heading, two days last first, the sums
  EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("07.02.") + year);
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("50"));
  EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("1"));
  // The last field over the kilos gives 1000 / 50 = 20, and column 2 shows that field in
  // thousands: 1000 → 1.
  EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("20"));
  EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("SumUp"));
  // The sums row adds both days: (2500 + 1000) / 1000 = 3.5 and 3500 / (100 + 50) = 23.33. That is
  // a ratio of totals, not the mean 22.5 of the day ratios.
  EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("3.5"));
  EXPECT_EQ(grid.Cells(3, 3), QStringLiteral("23.33"));
  // Choice 2 leaves one day's row between the heading and the sums.
  Mvc().ComboBox2->setCurrentIndex(2);
  Mvc().BitBtn55Click();
  EXPECT_EQ(grid.RowCount(), 3);
}

// The pump tests against the simulated card.
class PumpTestsCardTest : public zov::test::MicroFilTest {
 protected:
  // Post is redirected into events_ so posted messages can be compared. The dosing machine number
  // is cleared both here and in the destructor.
  PumpTestsCardTest() {
    MicroDosingMachine = 0;
    form_.ServiceTools().Post = [this](const QString& text, int, int) { events_ << text; };
  }
  ~PumpTestsCardTest() override { MicroDosingMachine = 0; }
  TMicroPumpTests& Tests() { return *form_.ServiceTools().PumpTests; }

  // Built after the MicroFilTest base, which provides the card_, boxes_, tree_ and clock_ used
  // below.
  TMicroForm form_;
  QStringList events_;
};

// Output 2 is also the air valve's output, so the counter test posts a refusal instead of asking,
// and no frame reaches the card.
TEST_F(PumpTestsCardTest, CounterTestOnTheAirValveIsRefusedWithoutADialog) {
  SetMicroValue("OutPutAirvalveSpin", 2);
  Tests().SpinEdit2->setValue(2);
  Tests().TestCntClick();
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(events_, QStringList{QStringLiteral("Sorry, CNT test by compressed air not possible")});
  EXPECT_TRUE(card_.Frames().empty());
}

// Output 1 is not the air valve, so the test asks for confirmation, answered Yes, and runs with a
// timer of 10. LogonName is cleared right after so it does not reach other tests.
TEST_F(PumpTestsCardTest, CounterTestRunsThePumpAndLogsThePulses) {
  SetMicroValue("OutPutAirvalveSpin", 2);
  SetMicroValue("PumpOutPutSpin", 30);
  SetMicroValue("CounterInput1", 3);
  LogonName = QStringLiteral("tech");
  // The counter answer carries 0x012C = 300 in bytes 6 and 7. The log shows it as 300 pulses and,
  // divided by the timer of 10, as 30.
  QByteArray counter(zov::test::SimMicroCard::AnswerLength(94), '\0');
  counter[6] = 0x01;  // pulses at 7..10
  counter[7] = 0x2C;
  card_.Answer(94, counter);
  boxes_.SetAnswer(zov::IdYes);
  Tests().SpinEdit2->setValue(1);
  Tests().SpinEdit4->setValue(10);
  Tests().TestCntClick();
  LogonName.clear();
  const auto counters = card_.RequestsOf(94);
  ASSERT_EQ(counters.size(), 3U);
  EXPECT_EQ(counters[0].left(2), QByteArray::fromHex("03FE"));  // reset counter 3
  EXPECT_EQ(counters[1].left(2), QByteArray::fromHex("0304"));  // start for 30 s
  EXPECT_EQ(counters[1].mid(3), QByteArray::fromHex("001E"));
  const auto outputs = card_.RequestsOf(100);
  ASSERT_EQ(outputs.size(), 1U);
  EXPECT_EQ(outputs[0], QByteArray::fromHex("1E0100000000") + QByteArray::fromHex("0064"));
  // The impeller speed log starts with its heading line. Each record ends with the message text
  // and the logged-on user.
  const QStringList lines = QString::fromLatin1(tree_.ReadFile(QStringLiteral("Error/impellerspeed.txt"))).split("\r\n");
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("DateTime;Pulses;Output;Speed;User"));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";Pulses recived :300 (30) Out: 1 Timer: 10 tech"))) << lines[1].toStdString();
}

// With machine 4 being dosed, the counter test and the bubble test each raise a box; the second
// names the machine. Nothing is sent to the card.
TEST_F(PumpTestsCardTest, TestsAreRefusedWhileAWasherIsDosed) {
  MicroDosingMachine = 4;
  Tests().TestCntClick();
  Tests().BitBtn46Click();
  ASSERT_EQ(boxes_.Boxes().size(), 2U);
  EXPECT_EQ(boxes_.Boxes()[1].text,
            QStringLiteral("Sorry\rNOT possible to execute bouble test while active dosings for Machine :4"));
  EXPECT_TRUE(card_.Frames().empty());
}

// With no extra-alarm output set, nothing is sent. With MVC 3, flashing on and a 12 s audible
// timer, two frames go out with the flash first, while the posted messages list the audible output
// first.
TEST_F(PumpTestsCardTest, ExtraAlarmSwitchesTheMultivoltageOutputsAndReportsThem) {
  TMicroChartTools& charts = *form_.ServiceTools().Charts;
  charts.ExtraAlarm(true, 5);
  EXPECT_TRUE(card_.Frames().empty());  // no extra-alarm card set
  SetMicroValue("AudibleAlarmExtraoutput1", 3);
  SetMicroValue("AudibleAlarmExtraFlash", 1);
  form_.EkstraAudibleAlarmTimer1->setText(QStringLiteral("12"));
  charts.ExtraAlarm(true, 5);
  const auto mvc = card_.RequestsOf(96);
  ASSERT_EQ(mvc.size(), 2U);
  EXPECT_EQ(mvc[0].left(4), QByteArray::fromHex("03020500"));  // flash light, 5 s
  EXPECT_EQ(mvc[1].left(4), QByteArray::fromHex("03010C00"));  // audible output, 12 s
  EXPECT_EQ(events_, (QStringList{"12 sec. audible alarm output 1 on MVC: 3", "5 sec. flash light output 2 on MVC: 3"}));
  // Kept in scope to the end of the test while command 96 is silenced. Button13Click must then
  // post only the I/O error for MVC 3 and leave RemoteAlarm enabled.
  zov::test::ShortByteTimeOut quick;
  card_.FailCode(96, {zov::test::SimFaultKind::Silence});
  events_.clear();
  charts.Button13Click();
  EXPECT_EQ(events_, QStringList{QStringLiteral("I/O Error MVC: 3")});
  EXPECT_TRUE(charts.RemoteAlarm->isEnabled());
}

// SetAlarmOutputs sends nothing while no audible alarm is active. Once AktivAlarm1 is 1, the local
// alarm button sends one frame on 98 and turns ClearMessage into an Alarm off button, which
// SoundAlarm(false, false, 1) hides again.
TEST_F(PumpTestsCardTest, AlarmOutputsOnlyWithTheAudibleAlarmActive) {
  TMicroChartTools& charts = *form_.ServiceTools().Charts;
  charts.SetAlarmOutputs(true, true, false);
  EXPECT_TRUE(card_.RequestsOf(98).empty());
  EXPECT_TRUE(charts.ClearMessage->isHidden());
  SetMicroValue("AktivAlarm1", 1);
  charts.Button18Click();  // "Local alarm"
  ASSERT_EQ(card_.RequestsOf(98).size(), 1U);
  EXPECT_EQ(card_.RequestsOf(98)[0].left(2), QByteArray::fromHex("091F"));  // output 31 on
  EXPECT_FALSE(charts.ClearMessage->isHidden());
  EXPECT_EQ(charts.ClearMessage->text(), QStringLiteral("Alarm off"));
  form_.SoundAlarm(false, false, 1);
  EXPECT_EQ(card_.RequestsOf(98).size(), 1U);  // nothing on, nothing to reset
  EXPECT_TRUE(charts.ClearMessage->isHidden());
  EXPECT_EQ(charts.ClearMessage->text(), QStringLiteral("Clear Message"));
  // The Audible Alarm Off button is looked up by its object name on the service page; its frame
  // starts with 06.
  form_.ServiceTools().Service->Button(QStringLiteral("BitBtn20"))->click();  // "Audible Alarm Off"
  EXPECT_EQ(card_.RequestsOf(98).back().left(1), QByteArray::fromHex("06"));
}

// With System1 at 2 and CheckBox1 checked, PaskClick shows the drain-out button. Answering Yes
// runs the drain, which must take at least 32000 ms on the fixture clock and switch outputs 10, 1,
// 29 and 30 on, then off in the same order.
TEST_F(PumpTestsCardTest, DrainOutRunsThirtySecondsAndHidesItselfOnYes) {
  SetMicroValue("System1", 2);
  SetMicroValue("OutPutWatervalveSpin", 1);
  SetMicroValue("InverterSpin1", 29);
  SetMicroValue("PumpOutPutSpin", 30);
  TMicroChartTools& charts = *form_.ServiceTools().Charts;
  charts.CheckBox1->setChecked(true);
  charts.PaskClick();
  EXPECT_FALSE(charts.DrainOut->isHidden());
  boxes_.SetAnswer(zov::IdYes);
  const std::int64_t before = clock_.TickMs();
  charts.Button16Click();
  EXPECT_GE(clock_.TickMs() - before, 32000);
  std::vector<std::pair<int, bool>> outputs;
  // Byte 1 of each 95 request is read as the output number, and byte 2 as on when it is non-zero.
  for (const QByteArray& r : card_.RequestsOf(95)) outputs.emplace_back(static_cast<std::uint8_t>(r[1]), r[2] != 0);
  const std::vector<std::pair<int, bool>> expected = {{10, true}, {1, true}, {29, true}, {30, true},
                                                      {10, false}, {1, false}, {29, false}, {30, false}};
  EXPECT_EQ(outputs, expected);
  // After the run the button hides itself and ReadyForDrainOut is False.
  EXPECT_TRUE(charts.DrainOut->isHidden());
  EXPECT_EQ(ReadVarFil("ZovMicro", "ReadyForDrainOut", ""), QStringLiteral("False"));
}

// With command 95 silenced the first start gets no answer, so the drain stops there. The button
// shows Wait, no 98 frame follows and no box is raised.
TEST_F(PumpTestsCardTest, DrainOutStopsAtTheFirstRefusedStart) {
  zov::test::ShortByteTimeOut quick;
  card_.FailCode(95, {zov::test::SimFaultKind::Silence});
  TMicroChartTools& charts = *form_.ServiceTools().Charts;
  charts.Button16Click();
  EXPECT_EQ(charts.DrainOut->text(), QStringLiteral("Wait"));
  EXPECT_TRUE(card_.RequestsOf(98).empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Product 2 is named Soap with output 7, and SpinEdit8 to SpinEdit10 hold 2, 5 and 40. The counter
// answer reports 9 bubbles in byte 7.
TEST_F(PumpTestsCardTest, BubbleTestSetsTheSensitivityCountsAndLogs) {
  SetMicroValue("PumpOutPutSpin", 30);
  SetMicroValue("CounterInput1", 3);
  SetMicroValue("ProductOutPutNo", 7, 2);
  SetMicroText("ProductName", QStringLiteral("Soap"), 2);
  form_.SpinEdit8->setText(QStringLiteral("2"));
  form_.SpinEdit9->setText(QStringLiteral("5"));
  form_.SpinEdit10->setText(QStringLiteral("40"));
  QByteArray counter(zov::test::SimMicroCard::AnswerLength(94), '\0');
  counter[7] = 9;  // 9 bubbles
  card_.Answer(94, counter);
  boxes_.SetAnswer(zov::IdYes);
  Tests().BitBtn46Click();
  ASSERT_EQ(card_.RequestsOf(98).size(), 1U);
  EXPECT_EQ(card_.RequestsOf(98)[0].left(1), QByteArray::fromHex("02"));
  EXPECT_EQ(card_.RequestsOf(98)[0].mid(8), QByteArray::fromHex("0028"));  // sensitivity 40
  std::vector<QByteArray> counters;
  // Only the first two bytes of each 94 request are compared, which gives the order of the counter
  // commands.
  for (const QByteArray& r : card_.RequestsOf(94)) counters.push_back(r.left(2));
  const std::vector<QByteArray> expected = {QByteArray::fromHex("11FE"), QByteArray::fromHex("03FE"),
                                            QByteArray::fromHex("0304"), QByteArray::fromHex("1104")};
  EXPECT_EQ(counters, expected);
  ASSERT_EQ(card_.RequestsOf(100).size(), 1U);
  EXPECT_EQ(card_.RequestsOf(100)[0], QByteArray::fromHex("1E07000000000032"));
  // The bubble count and product name are posted last and also written to the bubble log, together
  // with product output 7.
  EXPECT_EQ(events_.back(), QStringLiteral("Counted bubbles  :9 Product:Soap"));
  const QStringList lines =
      QString::fromLatin1(tree_.ReadFile(QStringLiteral("Error/boublesencortest.txt"))).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("DateTime;Boubles;Output;Speed;User"));
  EXPECT_TRUE(lines[1].contains(QStringLiteral(";Counted bubbles  :9 Product:Soap;7;0;"))) << lines[1].toStdString();
}

// The run sends selectors 7, 1, 1 and 6 on command 98 and two frames on command 100. It posts the
// calibration result, posts the queue purge last and leaves Button51 enabled.
TEST_F(PumpTestsCardTest, VeryLowSpeedCalibrationOfASpeedControlledPump) {
  SetMicroValue("MicroAsMacro", 1);
  SetMicroValue("PumpOutPutSpin", 30);
  SetMicroValue("InverterSpin1", 29);
  SetMicroValue("VeryLowSpeedVOut", 12);
  SetMicroValue("ProductOutPutNo", 5, 1);
  Tests().VeryLowSpeedTestTim->setValue(60);
  Tests().Button51Click();
  std::vector<int> selectors;
  // Byte 0 of each 98 request is the selector.
  for (const QByteArray& r : card_.RequestsOf(98)) selectors.push_back(static_cast<std::uint8_t>(r[0]));
  EXPECT_EQ(selectors, (std::vector<int>{7, 1, 1, 6}));
  const auto outputs = card_.RequestsOf(100);
  ASSERT_EQ(outputs.size(), 2U);
  EXPECT_EQ(outputs[0], QByteArray::fromHex("1E1D00000000") + QByteArray::fromHex("0258"));
  EXPECT_EQ(outputs[1], QByteArray::fromHex("050000000000") + QByteArray::fromHex("0253"));
  EXPECT_TRUE(card_.RequestsOf(101).empty());  // no run to the position sensor
  EXPECT_TRUE(events_.contains(QStringLiteral("Pump calibration done")));
  EXPECT_EQ(events_.back(), QStringLiteral("Queue purging after calibrate"));
  EXPECT_TRUE(Tests().Button51->isEnabled());
}

// With default settings the calibration asks the card for the position sensor once. It then stops
// before any output frame and posts the serious error.
TEST_F(PumpTestsCardTest, VeryLowSpeedCalibrationWithoutThePositionSensorIsASeriousError) {
  Tests().Button51Click();  // the card's 101 answers 0, not 100
  EXPECT_EQ(card_.RequestsOf(101).size(), 1U);
  EXPECT_TRUE(card_.RequestsOf(100).empty());
  EXPECT_TRUE(events_.contains(QStringLiteral("Serious error, pump position sencor not found")));
}

}  // namespace
