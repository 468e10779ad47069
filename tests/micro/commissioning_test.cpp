// The Test-System tab walked as a technician walks it, against the simulated Micro card on
// a pty: what each step leaves in the commissioning record, what goes on the line, and
// the report step's copy to a USB drive that may be missing.
#include "micro/commissioning.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/report_calls.h"
#include "micro/flash_image.h"
#include "micro/flash_update.h"
#include "micro/micro_form.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "platform/ini_file.h"
#include "shell/neighbour_services.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/prompt_player.h"

namespace {

using zov::test::SimRequest;

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// rather than the helper.
QByteArray FileBytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture on the simulated card's line. The constructor clears the shared Micro state and swaps
// computer renaming and USB drive listing for fakes; the destructor destroys the form before
// clearing that state again.
class CommissioningTest : public zov::test::MicroLineTest {
 protected:
  // form_ has a default member initialiser, so the form exists before this body runs and steps()
  // is usable here. The rename fake records every name and reports success, and the drive list
  // stays empty unless a test fills drives_.
  CommissioningTest() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    FlashRequest = 0;
    MicroDosingMachine = 0;
    steps().RenameComputer = [this](const QString& name) {
      renames_ << name;
      return true;
    };
    steps().UsbDrives = [this] { return drives_; };
  }
  ~CommissioningTest() override {
    form_.reset();
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    FlashRequest = 0;
    MicroDosingMachine = 0;
  }
  TMicroCommissioning& steps() { return form_->Commissioning(); }
  // ASSERT_NE in a void helper returns only from Click. The calling test goes on, so a missing
  // step shows up as this failure plus later mismatches.
  void Click(int step) {
    QPushButton* button = steps().StepButton(step);
    ASSERT_NE(button, nullptr) << step;
    button->click();
  }
  QString Record(int n, const char* section, const QString& key) const {
    return zov::IniFile::Read(DataDir + QStringLiteral("SystemCheck_%1.ini").arg(n), QLatin1String(section), key,
                              QStringLiteral("<none>"));
  }
  // Keeps the simulated card's requests for one command, in the order they arrived.
  std::vector<SimRequest> Requests(std::uint8_t command) {
    std::vector<SimRequest> out;
    for (const SimRequest& r : Sim().Requests())
      if (r.command == command) out.push_back(r);
    return out;
  }

  std::unique_ptr<TMicroForm> form_ = std::make_unique<TMicroForm>();
  QStringList renames_;
  QStringList drives_;
};

// Swaps in a fresh global FlashUpdate so its page list can be read, and puts the old one back at
// the end.
TEST_F(CommissioningTest, RecordAfterSystemNumberClockAndFlashDownload) {
  auto* flash = new TFlashUpdate;
  TFlashUpdate* const savedFlash = FlashUpdate;
  FlashUpdate = flash;
  // The prompt answers are played in order. 0 and abc are rejected, so three prompts are seen
  // before 4711 is taken.
  zov::test::PromptPlayer player(form_->Prompt());
  player.Queue(QStringLiteral("0"));     // no number above 0: asked again
  player.Queue(QStringLiteral("abc"));   // no number at all: asked again
  player.Queue(QStringLiteral("4711"));
  form_->Commissioning().CheckedBy->setText(QStringLiteral("Tech"));

  Click(1);
  EXPECT_EQ(player.seen.size(), 3U);
  EXPECT_TRUE(player.seen[0].title.contains(QStringLiteral("Enter number")));
  EXPECT_EQ(form_->Commissioning().ComputerNumber->text(), QStringLiteral("4711"));
  EXPECT_EQ(MicroValue("SystemNumber"), 4711U);
  EXPECT_EQ(ReadVarFil("ftp", "FtpUserName", ""), QStringLiteral("4711"));
  EXPECT_EQ(Record(0, "Program", "ComputerName"), QStringLiteral("4711"));  // the file of the number shown before
  EXPECT_TRUE(steps().StepButton(1)->isHidden());

  Click(2);
  // The clock step sends selector 2 alone. It also turns on the ini update flag, the Update box
  // and MicroUpdateEnabled.
  card_.Edit([](zov::test::SimMicroState& s) { EXPECT_EQ(s.clockSelectors, std::vector<std::uint8_t>{2}); });
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "UpDateMCUData", false));
  EXPECT_TRUE(form_->Update->isChecked());
  EXPECT_TRUE(MicroUpdateEnabled.load());

  // Flashing requests all 57 pages, 0 to 56, and keeps its button disabled until the timer sees
  // FlashReady.
  Click(5);
  EXPECT_EQ(FlashRequest.load(), 1);
  QList<int> all;
  for (int p = 0; p <= 56; ++p) all << p;
  EXPECT_EQ(flash->Pages(), all);
  QPushButton* flashButton = steps().StepButton(5);
  EXPECT_FALSE(flashButton->isEnabled());
  // The first tick, before FlashReady is written, shows a count of 10 on the button. Once
  // FlashReady is True, the next tick hides the button and stops Timer3.
  steps().Timer3Timer();
  EXPECT_EQ(flashButton->text(), QStringLiteral("Flash count:10"));
  WriteVarFil("ZovMicro", "FlashReady", "True");
  steps().Timer3Timer();
  EXPECT_TRUE(flashButton->isHidden());
  EXPECT_FALSE(steps().Timer3->isActive());

  // Each step is recorded in the 4711 file: a done flag and the button caption under Buttons, and
  // the results under Program.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } expected[] = {{"Program", "CheckedBy", "Tech"},     {"Program", "System", "4711"},
                  {"Program", "DateTime", "True"},      {"Program", "Flash download", "True"},
                  {"Buttons", "1", "True"},             {"Buttons", "1Button", "System number"},
                  {"Buttons", "2", "True"},             {"Buttons", "2Button", "TMC Date Time"},
                  {"Buttons", "5", "True"},             {"Buttons", "5Button", "Update Flash"}};
  for (const auto& e : expected)
    EXPECT_EQ(Record(4711, e.section, QLatin1String(e.key)), QLatin1String(e.value)) << e.section << " " << e.key;
  // The computer is renamed at least once, and only ever to 4711.
  EXPECT_FALSE(renames_.isEmpty());
  for (const QString& name : renames_) EXPECT_EQ(name, QStringLiteral("4711"));
  FlashUpdate = savedFlash;
  delete flash;
}

// Step 10 sends two 96 frames for washer 1, the program signal 17 and then 1, at least 2000 and
// under 3000 ms apart by the card's ticks. Timer4 then starts and the button is disabled.
TEST_F(CommissioningTest, StartDosingSendsNewProgramAndTwoSecondsLaterPrewash) {
  Click(10);
  const std::vector<SimRequest> frames = Requests(96);
  ASSERT_EQ(frames.size(), 2U);
  // Washer 1, 20, 100 kilo, then the program signal: 17 "New program-1", 1 "Prewash (1)".
  auto frame = [](int signal) {
    SimRequest r;
    r.address = zov::test::kMicroAddress;
    r.command = 96;
    r.data = zov::test::Bytes({1, 20, 100, signal, 0, 0, 0, 0, 0, 0});
    return FrameText(r);
  };
  EXPECT_EQ(FrameText(frames[0]), frame(17));
  EXPECT_EQ(FrameText(frames[1]), frame(1));
  EXPECT_EQ(FrameText(frames[0]), QStringLiteral("<STX>21600114641100000000000021<ETX>"));
  EXPECT_EQ(FrameText(frames[1]), QStringLiteral("<STX>21600114640100000000000031<ETX>"));
  EXPECT_GE(frames[1].tick - frames[0].tick, 2000);
  EXPECT_LT(frames[1].tick - frames[0].tick, 3000);
  EXPECT_EQ(Record(0, "Program", "Dosing test"), QStringLiteral("True"));
  EXPECT_FALSE(steps().StepButton(10)->isEnabled());
  EXPECT_TRUE(steps().Timer4->isActive());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Each row fixes the pair DosingTestResults returns and how many Timer4 ticks run. Only 12 and 40
// pass, after one tick; 60 ticks of 0, 0 leave the test at Testing :300, and the other failing
// pairs give up on tick 61 with Dosing test False.
TEST_F(CommissioningTest, DosingWatchRecordsTheResultsOrGivesUpAfterFiveMinutes) {
  const struct {
    std::pair<int, int> results;
    int ticks;
    const char* dosing;
    const char* bubbles;
    const char* caption;
    bool hidden;
  } rows[] = {{{0, 0}, 60, "True", "<none>", "Testing :300", false},
              {{0, 0}, 61, "False", "<none>", "Start new dosing", false},
              {{0, 40}, 61, "False", "<none>", "Start new dosing", false},
              {{12, 150}, 61, "False", "<none>", "Start new dosing", false},
              {{12, 40}, 1, "True", "12", "Start dosing", true}};
  for (const auto& row : rows) {
    // The record file and the form are replaced for each row, so no row sees an earlier row's
    // record or timer.
    QFile::remove(DataDir + QStringLiteral("SystemCheck_0.ini"));
    form_ = std::make_unique<TMicroForm>();
    steps().DosingTestResults = [&row] { return row.results; };
    Click(10);
    // The ticks stop early once Timer4 stops, as it does when the results pass.
    for (int t = 0; t < row.ticks && steps().Timer4->isActive(); ++t) steps().Timer4Timer();
    QPushButton* button = steps().StepButton(10);
    EXPECT_EQ(Record(0, "Program", "Dosing test"), QLatin1String(row.dosing)) << row.ticks;
    EXPECT_EQ(Record(0, "Program", "Bouble sensor test"), QLatin1String(row.bubbles));
    EXPECT_EQ(button->text(), QLatin1String(row.caption));
    EXPECT_EQ(button->isHidden(), row.hidden);
    if (row.hidden) {
      EXPECT_EQ(Record(0, "Program", "Flow sensor test"), QStringLiteral("40"));
      EXPECT_EQ(Record(0, "Buttons", "10"), QStringLiteral("True"));
    }
  }
}

// The valve cycles are faked. While machine 2 is dosed the step shows a Sorry box, runs no cycle,
// records nothing and sends nothing; once dosing is 0 it runs 3 cycles, records and hides.
TEST_F(CommissioningTest, ValveStepRefusesWhileTheCardDosesAWasher) {
  int cyclesRun = 0;
  steps().ProductValveTest = [&cyclesRun](int cycles, const std::function<void(int)>&) { cyclesRun = cycles; };
  boxes_.SetAnswer(zov::IdYes);
  MicroDosingMachine = 2;
  Click(50);
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Sorry"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("NOT possible to execute test of dosingvalves while active dosings"));
  EXPECT_EQ(cyclesRun, 0);
  EXPECT_EQ(Record(0, "Buttons", "50"), QStringLiteral("<none>"));
  EXPECT_EQ(Record(0, "Program", "Product valves test"), QStringLiteral("<none>"));
  EXPECT_TRUE(Sim().Requests().empty());

  MicroDosingMachine = 0;
  Click(50);
  EXPECT_EQ(cyclesRun, 3);
  EXPECT_EQ(Record(0, "Program", "Product valves test"), QStringLiteral("True"));
  EXPECT_EQ(Record(0, "Buttons", "50"), QStringLiteral("True"));
  EXPECT_TRUE(steps().StepButton(50)->isHidden());
}

// Report creation and checklist reset are swapped for fakes, restored in the destructor. The
// report fake writes a small PDF named after the base name so the copy can be checked; computer
// number 12-7 gives base M07 and record file 127.
class CheckReportTest : public CommissioningTest {
 protected:
  CheckReportTest() : savedReport_(ReportCalls().MakeSystemCheckReport), savedReset_(Reports().ResetMicroChecklist) {
    ReportCalls().MakeSystemCheckReport = [this](const QString& base, const QString& checker, bool show) {
      reports_ << base + QLatin1Char('|') + checker + QLatin1Char('|') + (show ? "shown" : "not shown");
      QFile pdf(DataDir + base + QStringLiteral(".pdf"));
      ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
      pdf.write("%PDF-1.4 check report");
    };
    Reports().ResetMicroChecklist = [this] { ++resets_; };
    steps().ComputerNumber->setText(QStringLiteral("12-7"));
    steps().CheckedBy->setText(QStringLiteral("Tech"));
  }
  ~CheckReportTest() override {
    ReportCalls().MakeSystemCheckReport = savedReport_;
    Reports().ResetMicroChecklist = savedReset_;
  }
  std::function<void(const QString&, const QString&, bool)> savedReport_;
  std::function<void()> savedReset_;
  QStringList reports_;
  int resets_ = 0;
};

// With no drive, Retry brings the warning back and Cancel gives up. The third box names the PDF
// left in DataDir, and the step still resets the checklist once, records itself and sets the three
// ini flags.
TEST_F(CheckReportTest, NoDriveThenCancelLeavesThePdfAndGoesOn) {
  boxes_.QueueAnswers({zov::IdRetry, zov::IdCancel});
  Click(100);
  const auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 3U);
  for (int i : {0, 1}) {
    EXPECT_EQ(boxes[static_cast<std::size_t>(i)].caption, QStringLiteral("Warning!"));
    EXPECT_EQ(boxes[static_cast<std::size_t>(i)].text, QStringLiteral("Please insert a USB disk"));
    EXPECT_EQ(boxes[static_cast<std::size_t>(i)].buttons, zov::BoxButtons::RetryCancel);
  }
  EXPECT_TRUE(boxes[2].text.contains(DataDir + QStringLiteral("M07.pdf")));
  EXPECT_EQ(reports_, QStringList{QStringLiteral("M07|Tech|not shown")});
  EXPECT_TRUE(QFile::exists(DataDir + QStringLiteral("M07.pdf")));
  EXPECT_EQ(resets_, 1);
  EXPECT_EQ(Record(127, "Program", "Start-up Checklist"), QStringLiteral("True"));
  EXPECT_EQ(Record(127, "Buttons", "100"), QStringLiteral("True"));
  EXPECT_EQ(Record(127, "Buttons", "100Button"), QStringLiteral("Check report"));
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "ReadyForTest", true));
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "MicroCheckList", true));
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "ReadyForDrainOut", false));
  EXPECT_TRUE(steps().StepButton(100)->isHidden());
}

// The drive path ends in a slash, so the copy lands at Report/M07.pdf under it, with one box
// naming the target.
TEST_F(CheckReportTest, TheDriveGetsTheReportInItsReportFolder) {
  drives_ << tree_.Path(QStringLiteral("usb/"));
  QDir().mkpath(drives_.first());
  Click(100);
  EXPECT_EQ(FileBytesOf(drives_.first() + QStringLiteral("Report/M07.pdf")), QByteArray("%PDF-1.4 check report"));
  EXPECT_EQ(resets_, 1);
  ASSERT_EQ(boxes_.Boxes().size(), 1U);  // the source and target shown
  EXPECT_TRUE(boxes_.Boxes()[0].text.endsWith(QStringLiteral("Report/M07.pdf")));
}

TEST_F(CheckReportTest, TheStartProjectIsCleanedUpAndAnotherProjectLeftAlone) {
  drives_ << tree_.Path(QStringLiteral("usb/"));
  QDir().mkpath(drives_.first());
  for (const char* project : {"MicroData.Rec", "macro_start.rec"}) {
    SCOPED_TRACE(project);
    SetMicroText("RecipeName", QStringLiteral("Old"), 1);
    WriteVarFil("ZovMicro", "ProjectFile", QLatin1String(project));
    steps().StepButton(100)->show();
    Click(100);
    EXPECT_EQ(MicroRecipeName(1), QLatin1String(project) == QLatin1String("macro_start.rec") ? QString() : QStringLiteral("Old"));
  }
  ClearMicroPageDirty();
}

// Each row gives the shown computer number, the expected report base name and the digits used for
// the record number. 12-345 gives the digits 12345 but the base M345, and text without digits
// gives 0 and M00.
TEST_F(CommissioningTest, ReportBaseNameAndRecordNumber) {
  const struct {
    const char* number;
    const char* base;
    int digits;
  } rows[] = {{"????", "M00", 0}, {"7", "M07", 7}, {"99", "M099", 99}, {"100", "M100", 100}, {"12-345", "M345", 12345}};
  for (const auto& row : rows) {
    steps().ComputerNumber->setText(QLatin1String(row.number));
    EXPECT_EQ(steps().ReportBaseName(), QLatin1String(row.base)) << row.number;
    EXPECT_EQ(steps().ComputerDigits(), row.digits) << row.number;
  }
}

// Restart sends clock selectors 3 and then 8, sets PumpeSlangeMaxTid to 900 and StopReadStatus to
// False, and records button 8.
TEST_F(CommissioningTest, RestartSystemSendsSelectorThreeThenEight) {
  Click(8);
  card_.Edit([](zov::test::SimMicroState& s) { EXPECT_EQ(s.clockSelectors, (std::vector<std::uint8_t>{3, 8})); });
  EXPECT_EQ(MicroValue("PumpeSlangeMaxTid"), 900U);
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "StopReadStatus", true));
  EXPECT_EQ(Record(0, "Buttons", "8"), QStringLiteral("True"));
}

// Start pump switches output 30 and then output 1 on with FF FF, records nothing yet and renames
// step 77 to Stop pump. Answering Yes there sends two more requests, the last switching output 1
// off, and only then are the pump test and step 75 recorded.
TEST_F(CommissioningTest, PumpTestOnAMicroSystemStartsWithoutARecordAndEndsWithTheAnswer) {
  SetMicroValue("PumpOutPutSpin", 30);
  SetMicroValue("OutPutWatervalveSpin", 1);
  Click(75);
  QPushButton* button = steps().StepButton(77);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Stop pump"));
  EXPECT_EQ(Record(0, "Buttons", "75"), QStringLiteral("<none>"));
  EXPECT_EQ(Record(0, "Buttons", "77"), QStringLiteral("<none>"));
  const auto on = card_.RequestsOf(95);
  ASSERT_EQ(on.size(), 2U);
  EXPECT_EQ(on[0], zov::test::Bytes({0, 30, 0xFF, 0xFF}));
  EXPECT_EQ(on[1], zov::test::Bytes({0, 1, 0xFF, 0xFF}));
  boxes_.SetAnswer(zov::IdYes);
  Click(77);
  EXPECT_EQ(card_.RequestsOf(95).size(), 4U);
  EXPECT_EQ(card_.RequestsOf(95)[3], zov::test::Bytes({0, 1, 0, 0}));
  EXPECT_EQ(Record(0, "Program", "Pump Test"), QStringLiteral("True"));
  EXPECT_EQ(Record(0, "Buttons", "75"), QStringLiteral("True"));
  EXPECT_EQ(Record(0, "Buttons", "75Button"), QStringLiteral("Start pump"));
  EXPECT_TRUE(button->isHidden());
}

// Label1Click renames the computer to the shown number and calls the Reboot fake once, with flags
// 6.
TEST_F(CommissioningTest, RestartOfThePcRenamesItAndRebootsForced) {
  std::vector<int> reboots;
  steps().Reboot = [&reboots](int flags) { reboots.push_back(flags); };
  steps().ComputerNumber->setText(QStringLiteral("4712"));
  steps().Label1Click();
  EXPECT_EQ(renames_, QStringList{QStringLiteral("4712")});
  EXPECT_EQ(reboots, std::vector<int>{6});
}

// A failed rename is reported with the number, yet the step still records Hypo and button 3 in the
// 4712 file.
TEST_F(CommissioningTest, RefusedRenameIsShownAndTheStepGoesOn) {
  steps().RenameComputer = [](const QString&) { return false; };
  steps().ComputerNumber->setText(QStringLiteral("4712"));
  boxes_.SetAnswer(zov::IdYes);
  Click(3);
  ASSERT_EQ(boxes_.Boxes().size(), 2U);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Computer name not changed to :4712"));
  EXPECT_EQ(Record(4712, "Program", "Hypo"), QStringLiteral("True"));
  EXPECT_EQ(Record(4712, "Buttons", "3"), QStringLiteral("True"));
}

// The image is saved first so the project file can later be compared with it page by page.
TEST_F(CommissioningTest, PressureTestWithTheDisplayStoresTheAnalogueRange) {
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  form_->AnalogPressure1->setChecked(true);
  form_->Update->setChecked(true);
  // Puts the value big-endian into bytes 4 to 7 of the next 94 answer, so 180 becomes 00 00 00 B4.
  auto analogue = [this](std::uint32_t value) {
    QByteArray a3(zov::test::SimMicroCard::AnswerLength(94), '\0');
    for (int i = 0; i < 4; ++i) a3[4 + i] = static_cast<char>(value >> (24 - 8 * i));
    card_.Answer(94, a3);
  };
  boxes_.SetAnswer(zov::IdYes);
  zov::test::PromptPlayer player(form_->Prompt());
  player.Queue(QStringLiteral("25"));
  // 180 is read at the start as AnalogMin, the prompt gives 25 as MaxBar, and 900 read at the stop
  // becomes AnalogMax. The record keeps them as 180;900;25.
  analogue(180);
  Click(96);
  QPushButton* button = steps().StepButton(97);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Stop Pressure test"));
  EXPECT_EQ(MicroValue("AnalogMin"), 180U);
  analogue(900);
  Click(97);
  EXPECT_EQ(MicroValue("AnalogMax"), 900U);
  EXPECT_EQ(MicroValue("MaxBar"), 25U);
  EXPECT_EQ(MicroValue("MaxDePressure"), 350U);
  EXPECT_EQ(Record(0, "Program", "Analogevalues"), QStringLiteral("180;900;25"));
  EXPECT_EQ(Record(0, "Program", "Leakage test by water pressure"), QStringLiteral("True"));
  EXPECT_EQ(Record(0, "Buttons", "96"), QStringLiteral("True"));
  EXPECT_TRUE(MicroPageDirty[0].load());
  // Page 0 is marked dirty and written back: its bytes in the project file match the image.
  EXPECT_EQ(zov::test::PageOf(FileBytesOf(MicroProjectFilePath()), 0), zov::test::PageOf(zov::test::ImageBytes(), 0));
  const auto outputs = card_.RequestsOf(95);
  ASSERT_EQ(outputs.size(), 2U);
  // Output 2 is switched on for the test and off at the stop.
  EXPECT_EQ(outputs[0], zov::test::Bytes({0, 2, 0xFF, 0xFF}));
  EXPECT_EQ(outputs[1], zov::test::Bytes({0, 2, 0, 0}));
  EXPECT_TRUE(button->isHidden());
}

// With Yes answered and no installer, the second box says File not found. LogmeIn is not recorded,
// though button 12 is.
TEST_F(CommissioningTest, RemoteSupportWithoutAnInstallerSaysFileNotFound) {
  boxes_.SetAnswer(zov::IdYes);
  Click(12);
  ASSERT_EQ(boxes_.Boxes().size(), 2U);
  EXPECT_EQ(boxes_.Boxes()[1].caption, QStringLiteral("File not found"));
  EXPECT_EQ(Record(0, "Program", "LogmeIn"), QStringLiteral("<none>"));
  EXPECT_EQ(Record(0, "Buttons", "12"), QStringLiteral("True"));
}

}  // namespace
