// The Micro screen's setup tabs as a user works them, under the offscreen platform: the
// table popup with its column editor, colours, configuration view and copy and paste; the
// system tab's up-down buttons, ranges, alarm panels and advanced setup; the recipe
// table's hover text; the chart tab's administrator tools.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/col_width_form.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/hygiene_stop.h"
#include "micro/micro_charts.h"
#include "micro/micro_display.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_rights.h"
#include "micro/micro_screen_setup.h"
#include "micro/micro_shared.h"
#include "micro/project_files.h"
#include "micro/pump_calibration.h"
#include "micro/recipe_tables.h"
#include "micro/status_display.h"
#include "micro/system_setup_tab.h"
#include "platform/clock.h"
#include "tests/micro/micro_fil_fixture.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::WhenModal;

// Machines 1..5, named products, a recipe table of 20 rows with value column 5 hidden.
void PutSetupUiPlant() {
  // These values go into the image before SetUp saves it to the project file, so that file and the
  // form built afterwards start from the same plant.
  SetMicroValue("SystemNumber", 812);
  SetMicroValue("MultiVoltageBox", 1);
  // 0x1F has its low five bits set; the start test below expects TestMaskNummer to be held at 5
  // with this plant.
  SetMicroValue("MultiVoltageCards", 0x1F);
  SetMicroValue("Grid1SpinEdit", 20);
  SetMicroValue("Grid2SpinEdit", 10);
  SetMicroValue("ValveDelay", 10);
  // Every recipe column 0..25 gets width 40 first; column 5 is then set to 0, so the click test
  // has one hidden column beside shown ones.
  for (int c = 0; c <= 25; ++c) SetMicroValue("DosingColWidth", 40, c);
  SetMicroValue("DosingColWidth", 0, 5);
  // Products 1..14 are named Prod1..Prod14; the hygiene label test expects Prod14 when 20 is
  // typed, and the Save holds HygieneProduktNr at 14.
  for (int p = 1; p <= 14; ++p) {
    SetMicroText("ProductName", QStringLiteral("Prod%1").arg(p), p);
    SetMicroValue("ProductGridColWidth", 50, p);
  }
  SetMicroValue("DosingColProdNo", 3, 0);
}

class MicroSetupUiTest : public ::testing::Test {
 protected:
  // The order matters: directories first, then cleared globals, then the plant and its saved
  // image, and only then the form. A failed save is a fatal failure in SetUp, so gtest skips the
  // test body.
  void SetUp() override {
    tree_.UseStandardDirectories();
    Reset();
    PutSetupUiPlant();
    ASSERT_TRUE(SaveMicroImage(MicroProjectFilePath()).ok);
    form_ = std::make_unique<TMicroForm>();
    form_->Init1();
  }
  // The form is destroyed before the shared globals are cleared, so the next test starts from the
  // same state as SetUp's own Reset.
  void TearDown() override {
    form_.reset();
    Reset();
  }
  // Reset is called in both SetUp and TearDown, so a test that sets AdminAccess or dirties a flash
  // page leaves nothing for the next one.
  static void Reset() {
    MicroFlashImage.Clear();
    ClearMicroPageDirty();
    MicroUpdateEnabled = false;
    MicroTimeDosingForced = false;
    AdminAccess = false;
  }
  MicroScreenSetupUi& Ui() { return form_->SetupUi(); }
  // Opens the popup on a table as a right click does, and closes it again.
  void Popup(TMultiGrid* grid) {
    form_->TablePopup(grid, QPoint(5, 5));
    Ui().PopupMenu->hide();
  }

  zov::test::TempTree tree_;
  // The recorder is built with zov::IdYes; a test changes the answer to a box with SetAnswer.
  zov::test::BoxRecorder boxes_{zov::IdYes};
  std::unique_ptr<TMicroForm> form_;
};

TEST_F(MicroSetupUiTest, ColumnsPopupAsksToSaveAndEnablesTheTablesColumnSave) {
  struct Row {
    const char* grid;
    int answer;
    const char* enabled;  // the column Save enabled afterwards, or nullptr
  };
  // Grid3 with Yes enables only the product column Save, Grid1 with No and Grid2 with Yes enable
  // none, and Grid1 with Yes enables only the recipe column Save.
  const Row rows[] = {{"Grid3", zov::IdYes, "LagreProduktKol"},
                      {"Grid1", zov::IdNo, nullptr},
                      {"Grid2", zov::IdYes, nullptr},
                      {"Grid1", zov::IdYes, "LageColOppsett"}};
  TColWidthForm widths;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.grid) + (row.answer == zov::IdYes ? " Yes" : " No"));
    auto* grid = form_->findChild<TMultiGrid*>(QLatin1String(row.grid));
    ASSERT_NE(grid, nullptr);
    // Both column Saves are turned off before each row, so the check below sees only what this
    // row's popup turned on.
    for (const char* save : {"LageColOppsett", "LagreProduktKol"}) form_->SaveButton(save)->setEnabled(false);
    boxes_.Clear();
    boxes_.SetAnswer(row.answer);
    Popup(grid);
    // The handler is registered before the trigger because the width dialog runs modally inside
    // trigger() and blocks until OK is clicked.
    WhenModal<TColWidthForm>([](TColWidthForm* dialog) {
      dialog->Grid->SetCells(1, 3, QStringLiteral("77"));  // column 2
      dialog->OKBtn->click();
    });
    Ui().Colums1->trigger();
    // The width is applied on every row, whatever answer is given to the Save box.
    EXPECT_EQ(grid->ColWidths(2), 77);
    // Exactly one box is expected per row, the "Colwidths" / "Save?" question.
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Colwidths"));
    EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Save?"));
    // Each Save must be enabled only when it is the row's named one; with nullptr both must stay
    // off.
    for (const char* save : {"LageColOppsett", "LagreProduktKol"})
      EXPECT_EQ(form_->SaveButton(save)->isEnabled(), row.enabled != nullptr && std::string(row.enabled) == save) << save;
  }
  // The recipe column Save then stores the width the user typed.
  form_->SaveButton("LageColOppsett")->click();
  EXPECT_EQ(MicroValue("DosingColWidth", 2), 77u);
}

TEST_F(MicroSetupUiTest, PopupOffersItsItemsByTableAndRights) {
  struct Row {
    const char* grid;
    bool admin;
    bool colours, configurate, copy;
  };
  // With rights, Grid1 offers colours and configuration, Grid2 offers copy and paste, and Grid3
  // offers colours only; without rights no item is shown on any table.
  const Row rows[] = {{"Grid1", true, true, true, false},  {"Grid1", false, false, false, false},
                      {"Grid2", true, false, false, true}, {"Grid2", false, false, false, false},
                      {"Grid3", true, true, false, false}, {"Grid3", false, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.grid) + (row.admin ? " admin" : ""));
    AdminAccess = row.admin;
    Popup(form_->findChild<TMultiGrid*>(QLatin1String(row.grid)));
    EXPECT_EQ(Ui().Colums1->isVisible(), row.colours);  // "Columns" goes with "Colors"
    EXPECT_EQ(Ui().Colours1->isVisible(), row.colours);
    EXPECT_EQ(Ui().Configurate->isVisible(), row.configurate);
    // The enabled state is checked only where the item is visible.
    if (row.configurate) {
      EXPECT_EQ(Ui().Configurate->isEnabled(), row.admin);
    }
    EXPECT_EQ(Ui().CopyCell->isVisible(), row.copy);
    EXPECT_EQ(Ui().Liminnigrid->isVisible(), row.copy);
  }
}

TEST_F(MicroSetupUiTest, ColoursFromThePopupGoToTheColumnOfThatTable) {
  // FontValg is a global dialog pointer; it is cleared first and deleted at the end so no other
  // test sees this dialog.
  FontValg = nullptr;
  // The current cell's column, 4, picks the product column that gets the colour: choosing colour 6
  // below stores ProductColor[4] = 6.
  form_->Grid3->SetCurrentCell(4, 2);
  Popup(form_->Grid3);
  WhenModal<TFontValg>([](TFontValg* dialog) {
    dialog->StaticText23Click(6);
    dialog->Panel2Click();
  });
  Ui().Colours1->trigger();
  EXPECT_EQ(MicroValue("ProductColor", 4), 6u);
  // A Grid3 colour enables only the product column Save, not the recipe one.
  EXPECT_TRUE(form_->SaveButton("LagreProduktKol")->isEnabled());
  EXPECT_FALSE(form_->SaveButton("LageColOppsett")->isEnabled());
  delete FontValg;
  FontValg = nullptr;
}

TEST_F(MicroSetupUiTest, ConfigurateShowsTheSetupRowsAndAllowsSizingAndSurvivesTheRights) {
  AdminAccess = true;
  Popup(form_->Grid1);
  // With rights, Configurate shows setup row 1, hides the recipe rows from kMicroRecipeFirstRow
  // and turns on column sizing.
  Ui().Configurate->trigger();
  EXPECT_FALSE(form_->Grid1->isRowHidden(1));
  EXPECT_TRUE(form_->Grid1->isRowHidden(kMicroRecipeFirstRow));
  EXPECT_TRUE(form_->Grid1->Options() & goColSizing);
  // The rights hide the setup rows, then give the checked view back.
  form_->Rights().ApplyUserRights(false);
  EXPECT_FALSE(form_->Grid1->isRowHidden(2));
  Ui().Configurate->trigger();
  EXPECT_TRUE(form_->Grid1->isRowHidden(1));
  EXPECT_FALSE(form_->Grid1->isRowHidden(kMicroRecipeFirstRow));
  EXPECT_FALSE(form_->Grid1->Options() & goColSizing);
}

TEST_F(MicroSetupUiTest, AClickSizesAShownRecipeColumnButNotAHiddenOne) {
  // Sizing follows each click: off on column 5 (width 0), on for column 4, and off again when
  // column 5 is clicked after it.
  form_->Grid1MouseDown(5, kMicroRecipeFirstRow);  // value column 5 has width 0
  EXPECT_FALSE(form_->Grid1->Options() & goColSizing);
  form_->Grid1MouseDown(4, kMicroRecipeFirstRow);
  EXPECT_TRUE(form_->Grid1->Options() & goColSizing);
  form_->Grid1MouseDown(5, kMicroRecipeFirstRow);
  EXPECT_FALSE(form_->Grid1->Options() & goColSizing);
}

TEST_F(MicroSetupUiTest, CopyAndPasteSwapTheirMenuItems) {
  AdminAccess = true;
  // Cell (2,1) holds 35 and is current, so Copy takes 35.
  form_->Grid2->SetCurrentCell(2, 1);
  form_->Grid2->SetCells(2, 1, QStringLiteral("35"));
  Popup(form_->Grid2);
  // Before a copy only Copy is enabled; after it only Paste is, and a paste swaps them back.
  EXPECT_TRUE(Ui().CopyCell->isEnabled());
  EXPECT_FALSE(Ui().Liminnigrid->isEnabled());
  Ui().CopyCell->trigger();
  EXPECT_FALSE(Ui().CopyCell->isEnabled());
  EXPECT_TRUE(Ui().Liminnigrid->isEnabled());
  // The paste fills the selection; its last cell, (2,4), must then hold the copied 35, and the
  // machine program Save becomes available.
  form_->Grid2->SetSelection(GridRect{2, 2, 2, 4});
  Ui().Liminnigrid->trigger();
  EXPECT_EQ(form_->Grid2->Cells(2, 4), QStringLiteral("35"));
  EXPECT_TRUE(Ui().CopyCell->isEnabled());
  EXPECT_FALSE(Ui().Liminnigrid->isEnabled());
  EXPECT_TRUE(form_->SaveButton("MaskinProgramLagre")->isEnabled());
}

TEST_F(MicroSetupUiTest, RecipeTableHoverNamesTheProductAndTheColumn) {
  // Hovering column 2 of the first recipe row puts the product name, "Prod3", in the tooltip and
  // "1" in the info panel.
  form_->Grid1->SetCells(1, kMicroRecipeFirstRow, QStringLiteral("Towels"));
  form_->Grid1MouseMove(2, kMicroRecipeFirstRow);
  EXPECT_EQ(form_->Grid1->toolTip(), QStringLiteral("Product: \nProd3"));
  EXPECT_EQ(form_->InfoPanel->text(), QStringLiteral("1"));
  // On column 1 the info panel shows that cell's text, two spaces and the column's header from row
  // 0, here "Towels  " plus Cells(1, 0).
  form_->Grid1MouseMove(1, kMicroRecipeFirstRow);
  EXPECT_EQ(form_->InfoPanel->text(), QStringLiteral("Towels  ") + form_->Grid1->Cells(1, 0));
}

TEST_F(MicroSetupUiTest, UpDownClicksStepWithinTheirLimits) {
  struct Row {
    const char* control;
    const char* start;
    bool up;
    const char* shown;
  };
  // StartWaterThreshold steps 3000 to 3001, while the other pressures are held at 1028 even when
  // the step goes down from 2000. LowSpeedVOut stays at 255 going up, VeryLowSpeedVOut stays at 22
  // going down, and EditAOutWater steps 100 to 99.
  const Row rows[] = {
      {"StartWaterThreshold", "3000", true, "3001"},   // the first pressure keeps its range
      {"BlockFilterThreshold", "3000", true, "1028"},  // the others are held at 1028
      {"MaxDePressure", "1028", true, "1028"},        {"CompressedAir", "2000", false, "1028"},
      {"LowSpeedVOut", "255", true, "255"},           {"VeryLowSpeedVOut", "22", false, "22"},
      {"EditAOutWater", "100", false, "99"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    // The system Save is turned off before each click, so the check below proves that this click
    // enabled it.
    form_->SaveButton("LageSystemOppsett")->setEnabled(false);
    form_->Page0Edit(row.control)->setText(QLatin1String(row.start));
    auto* button = form_->findChild<QToolButton*>(QLatin1String(row.control) + (row.up ? "Up" : "Down"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(form_->Page0Edit(row.control)->text(), QLatin1String(row.shown));
    // Each control's panel tooltip repeats the shown value after "Analoge value :".
    EXPECT_EQ(Ui().UpDownPanels[QLatin1String(row.control)]->toolTip(), QStringLiteral("Analoge value :") + row.shown);
    EXPECT_TRUE(form_->SaveButton("LageSystemOppsett")->isEnabled());
  }
  // The labels beside the controls follow the last values the clicks left.
  EXPECT_EQ(form_->Label68->text(), PressureLabelText(3001));
  EXPECT_EQ(form_->Label95->text(), QStringLiteral("1028 A4"));
  EXPECT_EQ(form_->LowSpeedLabel(), QStringLiteral("50.0Hz"));
}

TEST_F(MicroSetupUiTest, TypedValuesAreHeldInTheirRangesByTheSave) {
  SetMicroValue("PumpWaterTid", 0);  // out of its range, but nobody edits it
  struct Row {
    const char* control;
    const char* typed;
    std::uint32_t stored;
  };
  // The Save holds each typed value in its range and writes the held value back into the edit: for
  // example ValveDelay 30 becomes 20, WaterPulsTmeout 5 becomes 10, and StandardPrgSpinEdit 150
  // becomes 99.
  const Row rows[] = {{"ValveDelay", "30", 20},        {"WaterPulsTmeout", "5", 10}, {"HygieneProduktNr", "20", 14},
                      {"PumpeSlangeMaxTid", "9999", 2000}, {"VeryLowSpeedVOut", "90", 80}, {"StandardPrgSpinEdit", "150", 99}};
  for (const Row& row : rows) form_->Page0Edit(row.control)->setText(QLatin1String(row.typed));
  // The two alarm timers are stored in the ZovMicro settings rather than the image: 900 is held to
  // 600 and 1 is raised to 5.
  form_->EkstraAudibleAlarmTimer1->setText(QStringLiteral("900"));
  form_->FlashLightTimer->setText(QStringLiteral("1"));
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  for (const Row& row : rows) {
    EXPECT_EQ(MicroValue(row.control), row.stored) << row.control;
    EXPECT_EQ(form_->Page0Edit(row.control)->text(), QString::number(row.stored)) << row.control;
  }
  // A value no control changed keeps its stored 0 even though it lies outside its range.
  EXPECT_EQ(MicroValue("PumpWaterTid"), 0u);
  EXPECT_EQ(ReadVarFil("ZovMicro", "EkstraAudibleAlarmTimer", ""), QStringLiteral("600"));
  EXPECT_EQ(ReadVarFil("ZovMicro", "FlashLightTimer", ""), QStringLiteral("5"));
  // The project file holds what the controls show.
  QFile project(MicroProjectFilePath());
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  EXPECT_EQ(project.readAll(), zov::test::ImageBytes());
}

TEST_F(MicroSetupUiTest, LeavingAnEditHoldsItsValueAsASpinEditDoes) {
  QLineEdit* delay = form_->Page0Edit("ValveDelay");
  // Leaving the edit with 2 raises it to ValveDelay's lower limit of 5, as the spin edit did; text
  // that is no number stays as typed.
  delay->setText(QStringLiteral("2"));
  emit delay->editingFinished();
  EXPECT_EQ(delay->text(), QStringLiteral("5"));
  delay->setText(QStringLiteral("x"));  // no number: left for the Save to refuse
  emit delay->editingFinished();
  EXPECT_EQ(delay->text(), QStringLiteral("x"));
}

TEST_F(MicroSetupUiTest, AlarmPanelsFollowTheirMultivoltageOutputs) {
  // Not shown: the show applies the rights, which leave a plain user's edits read-only.
  // The chart tools' own "Remote alarm" button; it sits on a tab that need not be current.
  QWidget* remote = FindMicroControl(form_.get(), QStringLiteral("Remote alarm"));
  ASSERT_NE(remote, nullptr);
  struct Row {
    const char* output;
    const char* flash;
    bool alarmPanel, flashPanel, remoteShown;
  };
  // Output 3 with flash 0 shows only the alarm timer panel, output 0 with flash 2 shows only the
  // flash timer panel, and both 0 show neither panel and hide the remote alarm button.
  const Row rows[] = {{"3", "0", true, false, true}, {"0", "2", false, true, true}, {"0", "0", false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.output) + "/" + row.flash);
    // Each edit is cleared and typed into key by key, so its change handlers run as they do for a
    // user.
    for (auto [name, text] : {std::pair{"AudibleAlarmExtraoutput1", row.output}, std::pair{"AudibleAlarmExtraFlash", row.flash}}) {
      QLineEdit* edit = form_->Page0Edit(name);
      edit->clear();
      QTest::keyClicks(edit, QLatin1String(text));
    }
    // The form is not shown here, so the panels are checked relative to the form rather than with
    // isVisible.
    EXPECT_EQ(Ui().AlarmTimerPanel->isVisibleTo(form_.get()), row.alarmPanel);
    EXPECT_EQ(Ui().FlashTimerPanel->isVisibleTo(form_.get()), row.flashPanel);
    EXPECT_EQ(!remote->isHidden(), row.remoteShown);
  }
}

TEST_F(MicroSetupUiTest, PageZeroCheckBoxesAreStoredAndShownAgain) {
  AdminAccess = true;
  // With rights, each box starts unchecked, and a click on it enables the system Save.
  for (const char* field : {"Showadvancedsetup1", "AktivAlarm1", "BoubleAlarm"}) {
    SCOPED_TRACE(field);
    QCheckBox* box = Ui().FieldChecks.at(QLatin1String(field));
    EXPECT_FALSE(box->isChecked());
    form_->SaveButton("LageSystemOppsett")->setEnabled(false);
    box->click();
    EXPECT_TRUE(form_->SaveButton("LageSystemOppsett")->isEnabled());
  }
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  // A second form built after the Save must read each field back as checked, with its stored value
  // 1.
  TMicroForm again;
  again.Init1();
  for (const char* field : {"Showadvancedsetup1", "AktivAlarm1", "BoubleAlarm"}) {
    EXPECT_EQ(MicroValue(field), 1u) << field;
    EXPECT_TRUE(again.SetupUi().FieldChecks.at(QLatin1String(field))->isChecked()) << field;
  }
  // The rights find the alarm boxes by their panels.
  EXPECT_EQ(again.SetupUi().FieldChecks.at(QStringLiteral("AktivAlarm1"))->parentWidget()->objectName(), QStringLiteral("P4"));
}

TEST_F(MicroSetupUiTest, RebootCheckBoxAsksForACardRestart) {
  // The flag is reset to False before each click, so each check sees only that click's effect.
  WriteVarFil("ZovMicro", "MCURestart", "False");
  form_->DisactivateSPI->click();
  EXPECT_TRUE(ReadVarFilBool("ZovMicro", "MCURestart", false));
  WriteVarFil("ZovMicro", "MCURestart", "False");
  form_->MCULogg->click();  // no restart needed for card logging
  EXPECT_FALSE(ReadVarFilBool("ZovMicro", "MCURestart", false));
}

TEST_F(MicroSetupUiTest, AnaloguePressureLimitsTheWaterCheckDelay) {
  // With analogue pressure on, a typed delay of 8 is stored as 3; with it off, the same 8 is kept.
  form_->AnalogPressure1->setChecked(true);
  QLineEdit* delay = form_->Page0Edit("WaterCheckDelay1");
  delay->setText(QStringLiteral("8"));
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  EXPECT_EQ(MicroValue("WaterCheckDelay1"), 3u);
  form_->AnalogPressure1->setChecked(false);
  delay->setText(QStringLiteral("8"));
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  EXPECT_EQ(MicroValue("WaterCheckDelay1"), 8u);
}

TEST_F(MicroSetupUiTest, StartSetsTheTestMachineLimitAndTheMasterCardTimeReference) {
  zov::ManualClock clock;
  zov::SetClock(&clock);
  // The manual clock stands at 90'000 when Init1 runs, so the master card time reference must be
  // that tick.
  clock.Advance(90'000);
  // A stored test machine number of 9 is above the plant's five machines, so Init1 shows 5.
  WriteVarFil("ZovMicro", "TestMaskNummer", "9");
  TMicroMessageIntake& intake = form_->Intake();
  // The safety and status display are built on the form's own intake and handed to Init1 through
  // the global MicroFilStatus.
  TMicroSafety safety(intake);
  TMicroStatusDisplay display(intake, safety, *form_);
  MicroFilStatus = &display;
  form_->Init1();
  // The global pointer and the clock are cleared right after Init1, since display and clock are
  // locals that die with the test.
  MicroFilStatus = nullptr;
  zov::SetClock(nullptr);
  EXPECT_EQ(display.State().TmcOkTick, 90'000);
  EXPECT_EQ(form_->TestMaskNummer->text(), QStringLiteral("5"));  // five machines
}

TEST_F(MicroSetupUiTest, CalAdminShowsTheCopyToolsAndEnablesSaveChart) {
  // The copy tab starts hidden and holds the CopyCap button; each CalAdmin click toggles both the
  // tab and the chart Save together.
  ASSERT_NE(Ui().CopyTab, nullptr);
  EXPECT_TRUE(Ui().CopyTab->isHidden());
  EXPECT_EQ(form_->findChild<QPushButton*>(QStringLiteral("CopyCap"))->parentWidget(), Ui().CopyTab);
  Ui().CalAdmin->click();
  EXPECT_FALSE(Ui().CopyTab->isHidden());
  EXPECT_TRUE(form_->LagreChart->isEnabled());
  Ui().CalAdmin->click();
  EXPECT_TRUE(Ui().CopyTab->isHidden());
  EXPECT_FALSE(form_->LagreChart->isEnabled());
}

TEST_F(MicroSetupUiTest, UpdateTempChartRunsOnlyWhileTheCalibrationTimerIsIdle) {
  TPumpCalibration& calibration = *form_->CalibrationSheet->Calibration;
  // An unreadable project file reads as an empty array, so the comparison below fails instead of
  // throwing.
  auto projectBytes = [] {
    QFile project(MicroProjectFilePath());
    return project.open(QIODevice::ReadOnly) ? project.readAll() : QByteArray();
  };
  const QByteArray before = projectBytes();
  form_->Grid10High->SetCells(1, 1, QStringLiteral("9"));
  // A nonzero Timer2Tag makes the click do nothing: the file is unchanged and the tag stays 5.
  calibration.Timer2Tag = 5;
  Ui().BitBtn50->click();
  EXPECT_EQ(projectBytes(), before);  // nothing saved
  EXPECT_EQ(calibration.Timer2Tag, 5);
  // With the tag at 0 the click runs, sets the tag to 30 and saves the count chart cell (1,1), 9,
  // as HighCalibrationChart(1,1).
  calibration.Timer2Tag = 0;
  Ui().BitBtn50->click();
  EXPECT_EQ(calibration.Timer2Tag, 30);
  // The count chart saved as the calibration chart, in the project file on disk.
  EXPECT_EQ(MicroValue("HighCalibrationChart", 1, 1), 9u);
  EXPECT_EQ(projectBytes(), zov::test::ImageBytes());
  // Timer2 is stopped so it cannot fire after the test's form is gone.
  calibration.Timer2->stop();
}

TEST_F(MicroSetupUiTest, ChartBookkeepingOfPrepareAndReadNewChart) {
  form_->SetCalibrationState(2);
  QWidget* read = FindMicroControl(form_.get(), QStringLiteral("Read new chart"));
  ASSERT_NE(read, nullptr);
  // Read is disabled first, so the check proves that FillFlowCharts(false) in calibration state 2
  // enabled it.
  read->setEnabled(false);
  form_->FillFlowCharts(false);
  EXPECT_TRUE(read->isEnabled());
  // A saved chart row ends the calibration and the read of a new chart.
  for (int c = 1; c <= 36; ++c) form_->Grid10High->SetCells(c, 1, QStringLiteral("9"));
  form_->LagreChartClick();
  EXPECT_EQ(form_->CalibrationState(), 0);
  EXPECT_FALSE(read->isEnabled());
  EXPECT_FALSE(form_->LagreChart->isEnabled());
  EXPECT_EQ(ReadMicroNumber(45 * TFlash::kPageSize, 1), 9u);
}


// Without analogue pressure only the four threshold rows go; the rest of the tab stays.
TEST_F(MicroSetupUiTest, PressurePanelsHideOnlyTheirOwnRows) {
  // The form is shown and the System setup tab made current, so isVisible reports what a user
  // would see on that tab.
  form_->show();
  for (int i = 0; i < form_->Pages->count(); ++i)
    if (form_->Pages->tabText(i) == QLatin1String("System setup")) form_->Pages->setCurrentIndex(i);
  form_->AnalogPressure1->setChecked(true);
  // The change handler is called by the control's name after each toggle, as the checkbox's own
  // change does.
  form_->ProjectNameChange(QStringLiteral("AnalogPressure1"));
  EXPECT_TRUE(Ui().UpDownPanels[QStringLiteral("BlockLineThreshold")]->isVisible());
  form_->AnalogPressure1->setChecked(false);
  form_->ProjectNameChange(QStringLiteral("AnalogPressure1"));
  for (const char* name : {"StartWaterThreshold", "BlockFilterThreshold", "BlockLineThreshold", "MaxDePressure"})
    EXPECT_FALSE(Ui().UpDownPanels[QLatin1String(name)]->isVisible()) << name;
  // The project name, the valve delay edit and the compressed air panel stay visible with analogue
  // pressure off.
  EXPECT_TRUE(form_->ProjectName->isVisible());
  EXPECT_TRUE(form_->Page0Edit("ValveDelay")->isVisible());
  EXPECT_TRUE(Ui().UpDownPanels[QStringLiteral("CompressedAir")]->isVisible());
}


TEST_F(MicroSetupUiTest, ProjectListGetsTheColumnsPopup) {
  TMultiGrid* projects = form_->Display().Grid5;
  // The project list is sized first and Init1 run again, so this table also gets the shared popup.
  projects->SetColCount(3);
  projects->SetRowCount(4);
  form_->Init1();
  TColWidthForm widths;
  WhenModal<TColWidthForm>([](TColWidthForm* dialog) {
    dialog->Grid->SetCells(1, 2, QStringLiteral("90"));  // column 1
    dialog->OKBtn->click();
  });
  // A context menu request on the list opens the shared popup with the list as PopupGrid and no
  // colour item.
  emit projects->customContextMenuRequested(QPoint(3, 3));
  Ui().PopupMenu->hide();
  EXPECT_EQ(Ui().PopupGrid, projects);
  EXPECT_FALSE(Ui().Colours1->isVisible());
  Ui().Colums1->trigger();
  // The width 90 typed for column 1 is applied, but neither column Save is enabled for this table.
  EXPECT_EQ(projects->ColWidths(1), 90);
  EXPECT_FALSE(form_->SaveButton("LageColOppsett")->isEnabled());
}


// Whatever the user changes on the tab, its Save becomes available.
TEST_F(MicroSetupUiTest, EverySettingControlEnablesTheSystemSave) {
  form_->show();
  QPushButton* save = form_->SaveButton("LageSystemOppsett");
  // Each change uses a different kind of control: typed edits, check box clicks, a key in the
  // System1 box and a checked MultiVoltageBox item.
  const std::function<void()> changes[] = {
      [&] { QTest::keyClicks(form_->ProjectName, QStringLiteral("X")); },
      [&] { QTest::keyClicks(form_->Sted, QStringLiteral("Y")); },
      [&] { QTest::keyClicks(form_->FlashLightTimer, QStringLiteral("1")); },
      [&] { form_->TempLogging->click(); },
      [&] { form_->BoubleActive->click(); },
      [&] { QTest::keyClick(form_->System1, Qt::Key_Down); },
      [&] { form_->MultiVoltageBox->item(1)->setCheckState(Qt::Checked); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    // The Save is turned off before each change; the SCOPED_TRACE index tells which change failed
    // to enable it.
    save->setEnabled(false);
    changes[i]();
    EXPECT_TRUE(save->isEnabled());
  }
}


TEST_F(MicroSetupUiTest, ALowSpeedClickIsLoggedByTheNextSaveOnly) {
  form_->Page0Edit("VeryLowSpeedVOut")->setText(QStringLiteral("40"));
  // One up click on the very low speed is logged by the first Save; the second Save, with its
  // button re-enabled by hand, must add no line.
  form_->findChild<QToolButton*>(QStringLiteral("VeryLowSpeedVOutUp"))->click();
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  form_->SaveButton("LageSystemOppsett")->setEnabled(true);
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  QFile log(ErrorDir + QStringLiteral("PumpSpeed.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // Empty parts are skipped, so a final newline does not count as a line.
  const QStringList lines = QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);  // the header and one change
  EXPECT_EQ(lines[0].trimmed(), QStringLiteral("DateTime;OldASpeed;NewASpeed;User"));
  int warnings = 0;
  // Exactly one "Warning!" box is expected over both Saves; the recorder answers it Yes.
  for (const auto& box : boxes_.Boxes()) warnings += box.caption == QStringLiteral("Warning!");
  EXPECT_EQ(warnings, 1);
}


TEST_F(MicroSetupUiTest, HygieneProductLabelFollowsTheTypedNumber) {
  form_->show();
  QLineEdit* hygiene = form_->Page0Edit("HygieneProduktNr");
  const struct {
    const char* typed;
    QString label;
  } rows[] = {{"3", QStringLiteral("Prod3")}, {"0", QStringLiteral("Chemical OFF")}, {"20", QStringLiteral("Prod14")}};
  for (const auto& row : rows) {
    hygiene->clear();
    // The label follows each typed number: 3 shows Prod3, 0 shows "Chemical OFF" and 20 is shown
    // as the last product, Prod14.
    QTest::keyClicks(hygiene, QLatin1String(row.typed));
    EXPECT_EQ(form_->Label93->text(), row.label) << row.typed;
  }
}


// The pump-life value is counted by the status display while the screen is open; a
// system Save must not put back the value the screen started with.
TEST_F(MicroSetupUiTest, SystemSaveLeavesThePumpLifeCountToTheStatusDisplay) {
  // The pump-life count has no edit on the tab, so the Save has no control value to write over the
  // 7 set after the form was built.
  EXPECT_EQ(form_->Page0Edit("TubeServiceCount"), nullptr);
  SetMicroValue("TubeServiceCount", 7);
  ASSERT_TRUE(form_->LageSystemOppsettClick());
  EXPECT_EQ(MicroValue("TubeServiceCount"), 7u);
  // The project file the Save wrote holds the count too.
  QFile project(MicroProjectFilePath());
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  EXPECT_EQ(project.readAll(), zov::test::ImageBytes());
}


// The chart grids share the tables' popup; "Copy all" there puts the whole chart on the clipboard.
TEST_F(MicroSetupUiTest, ChartPopupCopiesTheWholeChart) {
  form_->Pask->setChecked(true);
  form_->Grid10High->SetCells(1, 1, QStringLiteral("4711"));
  // A context menu request on the chart grid opens the shared popup with "Copy all" shown and no
  // colour item.
  emit form_->Grid10High->customContextMenuRequested(QPoint(3, 3));
  Ui().PopupMenu->hide();
  auto* all = Ui().PopupMenu->findChild<QAction*>(QStringLiteral("Copy all"));
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->isVisible());
  EXPECT_FALSE(Ui().Colours1->isVisible());
  all->trigger();
  // The clipboard is cleared and Pask unchecked afterwards, so no other test sees the chart text.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("4711")));
  QGuiApplication::clipboard()->clear();
  form_->Pask->setChecked(false);
}

}  // namespace
