// The Micro screen as a real window under the offscreen platform: its start from a
// project file, its Saves and what they mark, and a saved edit reaching the simulated card.
#include "micro/micro_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>

#include "core/ask_form.h"
#include "core/grid_multi.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/micro_charts.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/recipe_tables.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::ImageBytes;
using zov::test::PageOf;
using zov::test::PagesOf;

// Collects the pages whose shared dirty flag is set, in ascending order, for tests that have no
// card thread.
std::vector<int> DirtyPages() {
  std::vector<int> pages;
  for (int p = 0; p < TFlash::kPageCount; ++p)
    if (MicroPageDirty[static_cast<std::size_t>(p)].load()) pages.push_back(p);
  return pages;
}

// Returns an empty array when the file cannot be opened, so a missing project file compares
// unequal to the image.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small plant: machines 1..5 on the first card strip, products with names, a system number.
void PutPlant(int boxBits) {
  // boxBits goes to MultiVoltageBox. The tests below get 5 machines from 0b1, 10 from 0b11 and 12
  // from 0b111.
  SetMicroValue("SystemNumber", 812);
  SetMicroValue("MultiVoltageBox", static_cast<std::uint32_t>(boxBits));
  SetMicroValue("MultiVoltageCards", 0x0FFF);
  SetMicroValue("Grid1SpinEdit", 20);
  SetMicroValue("Grid2SpinEdit", 10);
  SetMicroValue("PumpOutPutSpin", 30);
  // Machines 1..12 get output numbers 11..22.
  for (int m = 1; m <= 12; ++m) SetMicroValue("MachineOutPutNo", static_cast<std::uint32_t>(10 + m), m);
  for (int c = 0; c <= 25; ++c) SetMicroValue("DosingColWidth", 40, c);
  SetMicroValue("DosingColWidth", 0, 5);  // value column 5 hidden
  // Dosing column j uses product j mod 14 + 1; for example column 14 uses product 1 again.
  for (int j = 0; j < 24; ++j) SetMicroValue("DosingColProdNo", static_cast<std::uint32_t>(j % 14 + 1), j);
  // Every one of the 14 products gets a name, a column width of 50 and a sensitivity of 5.
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Prod%1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
    SetMicroValue("Sensitive", 5, p);
  }
}

// The screen runs alone on a temporary tree with standard directories. BoxRecorder records message
// boxes and gives set answers instead of showing them.
class MicroFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.UseStandardDirectories();
    // The flash image, the dirty flags and the request values are globals, so they are cleared
    // before and after each test.
    Reset();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    MicroTimeDosingForced = false;
    FlashRequest = 0;
  }
  // Writes the current image as the project file that Init1 starts from.
  void SaveProject() { ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok); }

  zov::test::TempTree tree_;
  zov::test::BoxRecorder boxes_;
};

TEST_F(MicroFormTest, ThreeCardStripsGiveTwelveMachinesAndTheProductList) {
  PutPlant(0b111);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // Three strips give 12 machines, and that count is also stored in the image.
  EXPECT_EQ(form.MachineCount(), 12);
  EXPECT_EQ(MicroValue("MachineCount"), 12U);
  EXPECT_EQ(form.Grid4->ColCount(), 13);
  const QStringList fields = ReadVarFil("ZovMicro", "ProductSt", "").split(';');
  ASSERT_EQ(fields.size(), 25);  // 24 fields, each followed by ";"
  EXPECT_EQ(fields[3], QStringLiteral("####"));
  EXPECT_EQ(fields[0], QStringLiteral("Prod1"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "AntPaskIO", ""), QStringLiteral("0"));
  EXPECT_EQ(form.Grid1->RowCount(), 24);
  EXPECT_EQ(form.Grid1->Cells(1, kMicroRecipeFirstRow + 99), MicroRecipeName(100));  // rows beyond the shown ones too
  // When the project file exists, starting raises no box.
  EXPECT_TRUE(boxes_.Boxes().empty());
  // All three Saves start disabled after Init1.
  for (const char* save : {"LageSystemOppsett", "DoseringerLagret", "BitBtn8"})
    EXPECT_FALSE(form.SaveButton(save)->isEnabled()) << save;
}

TEST_F(MicroFormTest, MissingProjectFileIsNamedAndTheScreenStillFills) {
  PutPlant(0b1);
  TMicroForm form;
  form.Init1();
  // Without SaveProject the one box names the missing path, yet the screen still counts 5 machines
  // from the image.
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Not found"));
  EXPECT_EQ(boxes_.Boxes()[0].text, MicroProjectFilePath());
  EXPECT_EQ(form.MachineCount(), 5);
}

TEST_F(MicroFormTest, SystemNumberPromptAsksUntilAWholeSixteenBitNumber) {
  PutPlant(0b1);
  SetMicroValue("SystemNumber", 0);
  SaveProject();
  WriteVarFil("ZovMicro", "GetSystemNumberfromMCU", "True");
  TMicroForm form;
  zov::test::PromptPlayer player(form.Prompt());
  // The answers in order: "abc" is refused, "abc" then Cancel still asks again, 70000 is refused
  // as above 65535, and 4464 is accepted, which makes four prompts.
  player.Queue("abc");
  player.Queue("abc", false);  // Cancel after a wrong answer asks again
  player.Queue("70000");
  player.Queue("4464");
  form.Init1();
  EXPECT_EQ(player.seen.size(), 4U);
  EXPECT_TRUE(player.seen[0].title.contains(QStringLiteral("System number not found")));
  // The accepted number goes to the image, the FTP user name and the label, and the setting that
  // asks the card for it is switched off.
  EXPECT_EQ(MicroValue("SystemNumber"), 4464U);
  EXPECT_EQ(ReadVarFil("ftp", "FtpUserName", ""), QStringLiteral("4464"));
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "GetSystemNumberfromMCU", true));
  EXPECT_EQ(form.Label63->text(), QStringLiteral("4464"));
}

TEST_F(MicroFormTest, NoSystemNumberAnywhereOffersTheFlashDownload) {
  PutPlant(0b1);
  SetMicroValue("SystemNumber", 0);
  SaveProject();
  // With number 0 and no request to take it from the card, the screen offers a download. Yes sets
  // FlashRequest 2 and asks for the number from the card.
  boxes_.SetAnswer(zov::IdYes);
  TMicroForm form;
  form.Init1();
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("User handling"));
  EXPECT_EQ(FlashRequest.load(), 2);
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "GetSystemNumberfromMCU", false));
}

TEST_F(MicroFormTest, SystemSaveWithATextCellLeavesImageAndFileAlone) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  form.Page0Edit("ValveDelay")->setText(QStringLiteral("x"));
  form.ProjectName->setText(QStringLiteral("Changed"));
  const QByteArray image = ImageBytes();
  const QByteArray file = FileBytes(MicroProjectFilePath());
  // The Save is refused, so the image, the file and the dirty flags stay unchanged, the button
  // stays enabled and the box names the bad field first.
  EXPECT_FALSE(form.LageSystemOppsettClick());
  EXPECT_EQ(ImageBytes(), image);
  EXPECT_EQ(FileBytes(MicroProjectFilePath()), file);
  EXPECT_TRUE(form.SaveButton("LageSystemOppsett")->isEnabled());
  ASSERT_FALSE(boxes_.Boxes().empty());
  EXPECT_TRUE(boxes_.Boxes().back().text.startsWith(QStringLiteral("ValveDelay"))) << boxes_.Boxes().back().text.toStdString();
  EXPECT_TRUE(DirtyPages().empty());
}

TEST_F(MicroFormTest, ChartSaveWithADecimalCellLeavesImageAndFileAlone) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // A value with a decimal comma makes the chart Save refuse.
  form.Grid10High->SetCells(9, 2, QStringLiteral("1,5"));
  const QByteArray image = ImageBytes();
  const QByteArray file = FileBytes(MicroProjectFilePath());
  EXPECT_FALSE(form.BitBtn8Click());
  EXPECT_EQ(ImageBytes(), image);
  EXPECT_EQ(FileBytes(MicroProjectFilePath()), file);
}

TEST_F(MicroFormTest, SystemSaveStoresControlsAndTheDosingMode) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  form.Page0Edit("PreWaterPulses")->setText(QStringLiteral("25"));
  form.Page0Edit("PreWaterTimer")->setText(QStringLiteral("5"));
  form.Page0Edit("PrepumpTime")->setText(QStringLiteral("10"));
  // Handles PrepumpTime as if it had changed, which derives PrepumpPulses from the three edits.
  form.ProjectNameChange(QStringLiteral("PrepumpTime"));
  EXPECT_EQ(form.Page0Edit("PrepumpPulses")->text(), QStringLiteral("125"));
  form.Page0Edit("LowSpeedVOut")->setText(QStringLiteral("90"));
  form.SilentMode->setChecked(true);
  form.TempLogging->setChecked(true);
  // Longer than 20 characters: the image and the Program setting keep only the first 20.
  form.ProjectName->setText(QStringLiteral("A project name longer than twenty"));
  ASSERT_TRUE(form.LageSystemOppsettClick());
  EXPECT_EQ(MicroValue("PrepumpPulses"), 125U);
  EXPECT_EQ(MicroValue("DosingMode", 0), 1U);
  EXPECT_EQ(MicroValue("OptionBits", 2), 1U);
  EXPECT_EQ(MicroText("ProjectName"), QStringLiteral("A project name longe"));
  EXPECT_EQ(ReadVarFil("Program", "Projectname", ""), QStringLiteral("A project name longe"));
  // The Save also writes the pump speed file and the project file, which then matches the image
  // byte for byte.
  EXPECT_TRUE(tree_.Exists(QStringLiteral("Error/PumpSpeed.txt")));
  EXPECT_EQ(FileBytes(MicroProjectFilePath()), ImageBytes());
  EXPECT_FALSE(form.SaveButton("LageSystemOppsett")->isEnabled());
}

// Each Save as the window runs it: the pages marked with "Update" off and on.
struct MarkRow {
  // The Save button's name, then the pages it marks with Update off and with Update on.
  const char* save;
  std::vector<int> off;
  std::vector<int> on;
};

TEST_F(MicroFormTest, EachSaveMarksItsPages) {
  // Some Saves mark pages even with Update off: system and multi-voltage mark page 0, dosing page
  // 8, step names page 47, and both chart Saves page 49.
  const MarkRow rows[] = {
      {"LageSystemOppsett", {0}, {0}},      {"LagremaskinOppsett", {}, {1}}, {"LagreProduktOppsett", {}, {2}},
      {"LagreProduktKol", {}, {2}},         {"LageColOppsett", {}, {43}},    {"DoseringerLagret", {8}, {8}},
      {"MaskinProgramLagre", {}, {18}},     {"LagreStepNames", {47}, {47}},  {"LagreMaxTid", {}, {50}},
      {"MultiVoltSave", {0}, {0}},          {"BitBtn8", {49}, {45, 49}},     {"BitBtn30", {49}, {49}},
  };
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  for (const MarkRow& row : rows)
    for (const bool update : {false, true}) {
      SCOPED_TRACE(std::string(row.save) + (update ? " with Update" : ""));
      ClearMicroPageDirty();
      form.Update->setChecked(update);
      ASSERT_NE(FindMicroSaveMark(row.save), nullptr);
      // Changes a dosing cell before each dosing Save, to a different value on each pass.
      if (std::string_view(row.save) == "DoseringerLagret")
        form.Grid1->SetCells(2, kMicroRecipeFirstRow, update ? QStringLiteral("4") : QStringLiteral("3"));
      // QAbstractButton::click does nothing on a disabled button, so each Save is enabled first,
      // as an edit would do.
      form.SaveButton(row.save)->setEnabled(true);
      form.SaveButton(row.save)->click();
      EXPECT_EQ(DirtyPages(), update ? row.on : row.off);
      EXPECT_FALSE(form.SaveButton(row.save)->isEnabled());
    }
  EXPECT_EQ(MicroValue("ReloadFlag"), 1U);  // the product Save sets it always
  // After the loop, ChangedRows at index 1 holds all 12 low bits set.
  EXPECT_EQ(MicroValue("ChangedRows", 1), 0x0FFFU);
}

TEST_F(MicroFormTest, MachineSaveMarksPage48OnlyWhenItsRowsChanged) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // A Save with no changed rows marks nothing. After an edit in Grid4 row 8 it marks page 48, the
  // only mark while Update is off.
  form.LagremaskinOppsettClick();
  EXPECT_EQ(DirtyPages(), std::vector<int>{});
  form.Grid4->SetCells(2, 8, QStringLiteral("15"));
  form.LagremaskinOppsettClick();
  EXPECT_EQ(DirtyPages(), std::vector<int>{48});
}

TEST_F(MicroFormTest, TimeDosingSwitchWithUpdateMarksPagesZeroAndTwo) {
  PutPlant(0b1);
  // TimeoutPercent 135 for product 1, used to check that the value survives the switch and the
  // switch back.
  SetMicroValue("TimeoutPercent", 135, 1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  form.Update->setChecked(true);
  boxes_.SetAnswer(zov::IdYes);
  // Yes confirms. The switch marks pages 0 and 2, sets the reload flag and disables analogue
  // pressure.
  form.Panel80Click();
  EXPECT_EQ(boxes_.Boxes().back().text, QStringLiteral("Confirm change system to timemode"));
  EXPECT_EQ(form.Panel80->text(), QStringLiteral("ON Time dosing"));
  EXPECT_EQ(DirtyPages(), (std::vector<int>{0, 2}));
  EXPECT_EQ(MicroValue("ReloadFlag"), 1U);
  EXPECT_FALSE(form.AnalogPressure1->isEnabled());
  // Switching back shows volume dosing again, restores 135, and keeps 135 first in TimeOutValues.
  form.Panel80Click();
  EXPECT_EQ(form.Panel80->text(), QStringLiteral("ON Volume dosing"));
  EXPECT_EQ(MicroValue("TimeoutPercent", 1), 135U);
  EXPECT_EQ(ReadVarFil("ZovMicro", "TimeOutValues", "").left(4), QStringLiteral("135;"));
}

// The screen and the card thread: a saved edit goes to the simulated card on the pty.
class MicroFormCardTest : public zov::test::MicroFilTest {};

TEST_F(MicroFormCardTest, SavedRecipeValueReachesTheCard) {
  PutPlant(0b1);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  TMicroForm form;
  form.Init1();
  form.Update->setChecked(true);
  form.Grid1->SetCells(2, kMicroRecipeFirstRow + 5, QStringLiteral("7.5"));  // recipe 6, page 8
  ASSERT_TRUE(form.DoseringerLagretClick());
  ASSERT_TRUE(MicroPageDirty[8].load());
  // Within two turns the single marked page is written as 16 blocks and its mark is cleared.
  Turns(2);
  EXPECT_EQ(PagesOf(card_, 85), std::vector<int>{8});
  EXPECT_EQ(zov::test::BlockRequests(card_, 85).size(), 16U);
  EXPECT_EQ(card_.Page(8), PageOf(ImageBytes(), 8));
  EXPECT_FALSE(MicroPageDirty[8].load());
}

TEST_F(MicroFormCardTest, ProductSaveReloadsTheCardAfterPageTwo) {
  PutPlant(0b1);
  ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
  TMicroForm form;
  form.Init1();
  form.Update->setChecked(true);
  form.Grid3->SetCells(1, 2, QStringLiteral("44"));
  ASSERT_TRUE(form.LagreProduktOppsettClick());
  EXPECT_EQ(MicroValue("ReloadFlag"), 1U);
  // Writing page 2 is followed by one reload request whose first byte is 5.
  Turns(2);
  EXPECT_EQ(PagesOf(card_, 85), std::vector<int>{2});
  const auto reloads = card_.RequestsOf(98);
  ASSERT_EQ(reloads.size(), 1U);
  EXPECT_EQ(static_cast<std::uint8_t>(reloads[0][0]), 5);
  EXPECT_EQ(card_.Page(2), PageOf(ImageBytes(), 2));
}

TEST_F(MicroFormCardTest, AnalogueReadoutsAskTheCard) {
  TMicroForm form;
  zov::test::BoxRecorder boxes;
  // A reply of the full answer length for code 94, held by the card as its answer to that code.
  QByteArray a3(zov::test::SimMicroCard::AnswerLength(94), '\0');
  a3[4] = 0x02;  // L7 = 0x0200 from position 7 on
  card_.Edit([&](zov::test::SimMicroState& s) {
    s.answers[94] = a3;
    // The analogue value that the card reports.
    s.analogue = 412;
  });
  form.ReadA3Click();
  ASSERT_EQ(card_.RequestsOf(94).size(), 1U);
  EXPECT_EQ(static_cast<std::uint8_t>(card_.RequestsOf(94)[0][0]), 103);
  ASSERT_EQ(boxes.Boxes().size(), 1U);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("A3"));
  EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("AIn :")));
  form.Edit1->setText(QStringLiteral("0,5"));
  // With the factor 0,5 given with a comma, 412 × 0.5 = 206.0 bar appears in the label, after one
  // code 98 request.
  form.Button33Click();
  EXPECT_EQ(card_.RequestsOf(98).size(), 1U);
  EXPECT_EQ(form.A4Label->text(), QStringLiteral("412 Analog. 206.0 Bar"));
  // With a silent card, ReadA3 shows a "Reading A3" box instead of a value.
  card_.FailCode(94, {zov::test::SimFaultKind::Silence});
  form.ReadA3Click();
  EXPECT_EQ(boxes.Boxes().back().text, QStringLiteral("Reading A3"));
}

}  // namespace

namespace {

TEST_F(MicroFormTest, WasherButtonsStayInRangeAndShowTheWashersColumns) {
  PutPlant(0b1);
  // Washer 2 takes its kilo from the terminal, which hides Grid2's column 2 while washer 2 is
  // shown.
  SetMicroValue("KiloType", 1, 2);
  SetMicroValue("ProgramKiloWord", 3097, 2, 1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // The screen starts on washer 1 with Previous disabled.
  EXPECT_EQ(form.SelectedWasher(), 1);
  EXPECT_FALSE(form.Previous->isEnabled());
  EXPECT_TRUE(form.Next->isEnabled());
  form.NextClick();
  EXPECT_EQ(form.Grid2->Cells(1, 0), QStringLiteral("Program WEx:2"));
  EXPECT_EQ(form.Grid2->Cells(2, 1), QStringLiteral("25"));
  EXPECT_TRUE(form.Grid2->isColumnHidden(2));  // kilo from the terminal
  // Ten more clicks stop at washer 5, the last of the five machines, and disable Next.
  for (int i = 0; i < 10; ++i) form.NextClick();
  EXPECT_EQ(form.SelectedWasher(), 5);
  EXPECT_FALSE(form.Next->isEnabled());
  EXPECT_EQ(form.Grid2->ComboBox(1)->count(), 20);  // one choice per recipe row shown
}

TEST_F(MicroFormTest, LeavingARecipeCellHoldsItAtMaxGrams) {
  PutPlant(0b1);
  SetMicroValue("DosingMaxGram", 50, 0);
  SaveProject();
  TMicroForm form;
  form.Init1();
  form.Grid1->SetCells(2, kMicroRecipeFirstRow, QStringLiteral("75"));
  // Leaving the cell clamps 75 to the maximum of 50 and raises a single box.
  form.CheckCell1(2, kMicroRecipeFirstRow);
  EXPECT_EQ(form.Grid1->Cells(2, kMicroRecipeFirstRow), QStringLiteral("50"));
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Dosing Value above max :50.0\rMax value therfore inserted"));
  form.Grid2->SetCells(3, 1, QStringLiteral("400"));
  // A Grid2 value of 400 is held at 255.
  form.CheckCell2(3, 1);
  EXPECT_EQ(form.Grid2->Cells(3, 1), QStringLiteral("255"));
}

TEST_F(MicroFormTest, PastedCellFillsTheSelectedRange) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // The system clipboard is saved so it can be put back at the end.
  const QString clipboard = QGuiApplication::clipboard()->text();
  form.Grid2->SetCells(2, 1, QStringLiteral("33"));
  form.Grid2->SetCurrentCell(2, 1);
  form.CopyCellClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("33"));
  form.Grid2->SetSelection({2, 2, 2, 4});
  // Pasting fills each selected cell with the copied 33 and enables the machine-program Save.
  form.LiminnigridClick();
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(form.Grid2->Cells(2, row), QStringLiteral("33")) << row;
  EXPECT_TRUE(form.SaveButton("MaskinProgramLagre")->isEnabled());
  QGuiApplication::clipboard()->setText(clipboard);
}

}  // namespace

namespace {

TEST_F(MicroFormTest, RecipePdfIsTheDosingGridReport) {
  PutPlant(0b1);
  SetMicroText("RecipeName", QStringLiteral("Towels"), 1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  QList<QStringList> rows;
  QString name;
  // Swaps the report call for a recorder; ClearReportCalls afterwards puts the default back for
  // later tests.
  ReportCalls().MakeGridReport = [&](const QList<QStringList>& r, const QString& n, const GridReportOptions&) {
    rows = r;
    name = n;
  };
  form.RecipePdfClick();
  ClearReportCalls();
  EXPECT_EQ(name, QStringLiteral("Dosing"));
  ASSERT_EQ(rows.size(), 21);  // the heading and the 20 recipe rows shown
  EXPECT_EQ(rows[1][1], QStringLiteral("Towels"));
}

}  // namespace

namespace {

TEST_F(MicroFormTest, StartFillsThePageZeroControlsByTheirRules) {
  PutPlant(0b11);
  // MaxBar 0 is corrected at start: the image gets 40 and the control shows 60.
  SetMicroValue("MaxBar", 0);
  SetMicroValue("AnalogMin", 100);
  SetMicroValue("AnalogMax", 900);
  SetMicroValue("System1", 3);
  SetMicroValue("ValveDelay", 17);
  SetMicroValue("OptionBits", 1, 1);
  SetMicroText("MachineName", QStringLiteral("WEX 1"), 1);
  SetMicroText("StepName", QStringLiteral("Prewash"), 1);
  // A run time of 0xFFFF shows as "*", while 40 shows as "40".
  SetMicroValue("MaxRunTime", 0xFFFF, 3);
  SetMicroValue("MaxRunTime", 40, 4);
  SetMicroValue("ProductOutPutNo", 4, 2);
  // A width of 5 leaves Prod3 out of UsedProductSt.
  SetMicroValue("ProductGridColWidth", 5, 3);  // too narrow to count as used
  SaveProject();
  TMicroForm form;
  form.Init1();
  EXPECT_EQ(MicroValue("MaxBar"), 40U);
  EXPECT_EQ(form.Page0Edit("MaxBar")->text(), QStringLiteral("60"));
  EXPECT_EQ(form.Page0Edit("AnalogMin")->text(), QStringLiteral("100"));
  EXPECT_EQ(form.Page0Edit("AnalogMax")->text(), QStringLiteral("900"));
  EXPECT_EQ(form.Page0Edit("ValveDelay")->text(), QStringLiteral("17"));
  EXPECT_TRUE(form.MCULogg->isChecked());
  EXPECT_FALSE(form.TempLogging->isChecked());
  // System1 value 3 selects combo index 2.
  EXPECT_EQ(form.System1->currentIndex(), 2);
  EXPECT_EQ(form.Label93->text(), QStringLiteral("Chemical OFF"));
  EXPECT_EQ(form.Label63->text(), QStringLiteral("812"));
  // Two strips give 10 machines, and MachineSt holds ten names each ended by ";".
  EXPECT_EQ(form.MachineCount(), 10);
  EXPECT_EQ(form.Grid9->Cells(0, 1), QStringLiteral(" 1:Group:1"));
  EXPECT_EQ(form.Grid9->Cells(0, 17), QStringLiteral("17:New program"));
  EXPECT_EQ(form.Grid9->Cells(0, 31), QStringLiteral("31:Free"));
  EXPECT_EQ(form.Grid9->Cells(1, 1), QStringLiteral("Prewash"));
  EXPECT_EQ(form.Grid13->Cells(1, 3), QStringLiteral("*"));
  EXPECT_EQ(form.Grid13->Cells(1, 4), QStringLiteral("40"));
  EXPECT_EQ(form.Grid13->Cells(0, 4), QStringLiteral("4 :Prod2"));
  EXPECT_EQ(form.Grid13->Cells(0, 30), QStringLiteral("30 :Pumpe"));
  EXPECT_FALSE(ReadVarFil("ZovMicro", "UsedProductSt", "").contains(QStringLiteral("Prod3;")));
  EXPECT_TRUE(ReadVarFil("ZovMicro", "MachineSt", "").startsWith(QStringLiteral("WEX 1;")));
  EXPECT_EQ(ReadVarFil("ZovMicro", "MachineSt", "").count(';'), 10);
  // A second start keeps the analogue minimum at 150 once the control shows 150 or less.
  form.Init1();
  // After the first start the control showed 100, which is 150 or less, so the second start shows
  // 150.
  EXPECT_EQ(form.Page0Edit("AnalogMin")->text(), QStringLiteral("150"));
}

TEST_F(MicroFormTest, SystemNumberDialogIsForTheConstructorAndRefusesLargeNumbers) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  zov::test::PromptPlayer player(form.Prompt());
  // Without ConstructorAccess the click asks nothing.
  form.Label63Click();
  EXPECT_TRUE(player.seen.empty());  // not for other users
  ConstructorAccess = true;
  player.Queue("70000");
  player.Queue("4464");
  form.Label63Click();
  // Access is reset at once because it is a global that other tests read.
  ConstructorAccess = false;
  EXPECT_EQ(player.seen.size(), 2U);
  // The prompt starts from the current number 812; 70000 is refused and the prompt asks again.
  EXPECT_EQ(player.seen[0].text, QStringLiteral("812"));
  EXPECT_EQ(MicroValue("SystemNumber"), 4464U);
  EXPECT_EQ(ReadVarFil("ftp", "FtpUserName", ""), QStringLiteral("4464"));
  EXPECT_TRUE(form.SaveButton("LageSystemOppsett")->isEnabled());
}

}  // namespace

namespace {

TEST_F(MicroFormTest, AnalogPressureReplacesThePrePulses) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // Checked, it sets pre pulses to 0 and the delay to 3. Unchecked, it puts back 25 and 10 and
  // derives PrepumpPulses as 208.
  form.AnalogPressure1->setChecked(true);
  EXPECT_EQ(form.Page0Edit("PreWaterPulses")->text(), QStringLiteral("0"));
  EXPECT_EQ(form.Page0Edit("WaterCheckDelay1")->text(), QStringLiteral("3"));
  form.AnalogPressure1->setChecked(false);
  EXPECT_EQ(form.Page0Edit("PreWaterPulses")->text(), QStringLiteral("25"));
  EXPECT_EQ(form.Page0Edit("PrepumpPulses")->text(), QStringLiteral("208"));
  EXPECT_EQ(form.Page0Edit("WaterCheckDelay1")->text(), QStringLiteral("10"));
  // A change of EmergencyStop sets MCURestart.
  form.ProjectNameChange(QStringLiteral("EmergencyStop"));
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "MCURestart", false));
}

TEST_F(MicroFormTest, ClickOnAChartColumnAveragesToTheEnd) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  // Column c of row 2 holds c, for columns 1..36.
  for (int c = 1; c <= 36; ++c) form.Grid10High->SetCells(c, 2, QString::number(c));
  // A click on column 36 averages that column alone, giving 36.
  form.Grid10MouseDown(true, 36, 2, false);
  EXPECT_EQ(form.Grid10High->Cells(kCountAwgCol, 2), QStringLiteral("36"));
  // A click on column 30 averages columns 30..36: 231 / 7 = 33. The click also enables the chart
  // Save.
  form.Grid10MouseDown(true, 30, 2, false);
  EXPECT_EQ(form.Grid10High->Cells(kCountAwgCol, 2), QStringLiteral("33"));
  EXPECT_TRUE(form.LagreChart->isEnabled());
}

}  // namespace

namespace {

TEST_F(MicroFormTest, HardwareVersionRefillsTheProductRowsAndTheMachineTableExplainsItsRows) {
  PutPlant(0b1);
  SaveProject();
  TMicroForm form;
  form.Init1();
  EXPECT_EQ(form.Grid3->RowHeights(5), 0);  // "Pump and Waterflush" needs hardware above 2
  form.Page0Edit("HardwareVersion")->setText(QStringLiteral("3"));
  // Hardware version 3 makes the hidden product row visible.
  form.ProjectNameChange(QStringLiteral("HardwareVersion"));
  EXPECT_GT(form.Grid3->RowHeights(5), 0);
  form.Grid4->SetCells(1, 1, QStringLiteral("WEX 1"));
  // Hovering over Grid4 shows what the row means; row 1 includes the name in the cell.
  form.Grid4MouseMove(1, 1);
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Name of actual washingmachine :WEX 1"));
  form.Grid4MouseMove(2, 5);
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Machine valve output number"));
}

}  // namespace

namespace {

TEST_F(MicroFormTest, SystemNumberPromptCancelledAtOnceFallsBackToTheDownloadQuestion) {
  PutPlant(0b1);
  SetMicroValue("SystemNumber", 0);
  SaveProject();
  WriteVarFil("ZovMicro", "GetSystemNumberfromMCU", "True");
  boxes_.SetAnswer(zov::IdNo);
  TMicroForm form;
  zov::test::PromptPlayer player(form.Prompt());  // no reply: the prompt is left by Exit
  form.Init1();
  // The single prompt gets no reply. The number stays 0 and still goes to the FTP user name, and
  // the ask-the-card setting is cleared.
  EXPECT_EQ(player.seen.size(), 1U);
  EXPECT_EQ(MicroValue("SystemNumber"), 0U);
  EXPECT_EQ(ReadVarFil("ftp", "FtpUserName", ""), QStringLiteral("0"));
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "GetSystemNumberfromMCU", true));
  ASSERT_EQ(boxes_.Boxes().size(), 1U);
  // No answers the download question, so no read-all is requested.
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("System number not found\rDownload data from TMC flash memory ??"));
  EXPECT_EQ(FlashRequest.load(), 0);
}

}  // namespace
