// The washer recipe table editor, offscreen on real MachineDosing, MachineIO and VarFil
// files of four washers.
#include "washer/washer_recipe_table.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "core/directories.h"
#include "core/grid_draw.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"
#include "washer/product_forms.h"
#include "tests/washer/washer_table_fixture.h"
#include "washer/dosing_queue.h"
#include "washer/table_editor_hooks.h"
#include "washer/washer_program_table.h"

namespace {

using zov::test::WasherTableFixture;

// The tests run below administrator level with an empty dosing queue, and the calibration and
// column-test hooks are replaced by recorders that append their arguments to opened. The hooks
// capture this, so TearDown clears them before the fixture is destroyed.
class WasherRecipeTable : public WasherTableFixture {
 protected:
  void SetUp() override {
    WasherTableFixture::SetUp();
    AdminAccess = false;
    InitDosingQueue();
    WasherTableEditorHooks() = {};
    WasherTableEditorHooks().openPumpCalibration = [this](bool tunnel, int machine, int column, int product, int group) {
      opened << QStringLiteral("calibrate %1 %2 %3 %4 %5").arg(tunnel).arg(machine).arg(column).arg(product).arg(group);
    };
    WasherTableEditorHooks().openColumnTest = [this](bool tunnel, int machine, int column, int kind, int product) {
      opened << QStringLiteral("test %1 %2 %3 %4 %5").arg(tunnel).arg(machine).arg(column).arg(kind).arg(product);
    };
  }
  void TearDown() override {
    WasherTableEditorHooks() = {};
    InitDosingQueue();
    WasherTableFixture::TearDown();
  }
  static QString Recipe(const QString& file, int key) {
    return ReadIni(file, QStringLiteral("MachineDosing"), QString::number(key), QStringLiteral("<none>"));
  }
  QStringList opened;
};

TEST_F(WasherRecipeTable, ColumnsAreTheRecipeFilesProductsAndRowsItsRecipes) {
  TWashExtractorDosings form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorDosings]"));
  // There are five columns: "Nu", the recipe name, and one column for each of the three products.
  EXPECT_EQ(form.Grid->ColCount(), 5);
  EXPECT_EQ(form.Grid->RowCount(), 9);
  // Below administrator level there is no group row, so recipe 1 is on grid row 1.
  EXPECT_EQ(form.Grid->FixedRows(), 1);
  EXPECT_EQ((QStringList{form.Grid->Cells(0, 0), form.Grid->Cells(1, 0), form.Grid->Cells(2, 0), form.Grid->Cells(3, 0),
                         form.Grid->Cells(4, 0)}),
            (QStringList{"Nu", "Recipe/Products", "Alkali", "Acid", "Chlorine"}));
  EXPECT_EQ((QStringList{form.Grid->Cells(0, 1), form.Grid->Cells(1, 1), form.Grid->Cells(2, 1), form.Grid->Cells(3, 1)}),
            (QStringList{"1", "Wash A", "1.5", "2"}));
  EXPECT_EQ(form.Grid->Cells(0, 6), QStringLiteral("6"));
}

TEST_F(WasherRecipeTable, AnAdministratorSeesEachColumnsDosingGroup) {
  AdminAccess = true;
  TWashExtractorDosings form;
  form.show();
  EXPECT_EQ(form.Grid->FixedRows(), 2);
  // The group row adds one fixed row, which moves every recipe down one row compared with a
  // non-administrator.
  EXPECT_EQ(form.Grid->RowCount(), 10);
  EXPECT_EQ(form.Grid->Cells(1, 1), QStringLiteral("Group"));
  // Each product column's group is taken from field 10 of washer 1's MachineIO row for that
  // product.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(form.Grid->Cells(k + 1, 1), IoField(1, k, 10)) << k;
  EXPECT_EQ(form.Grid->Cells(1, 2), QStringLiteral("Wash A")) << "recipe 1 under the group row";
  // Row 3 is recipe 2 under the group row, and column 2 is its first product.
  Type(*form.Grid, 2, 3, QStringLiteral("4"));
  form.LagreClick();
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 2), QStringLiteral("Wash B;4;;;"));
}

TEST_F(WasherRecipeTable, NamedRecipesBelowAGapGiveTheGapANameOnSave) {
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                 "[Heading]\r\nColWidths=20;100;64;64;64;\r\n[MachineDosing]\r\nProducts=1;2;3;\r\n"
                 "1=Wash A;1;;;\r\n2=Wash B;;;;\r\n5=Wash E;2;;;\r\n");
  TWashExtractorDosings form;
  form.show();
  form.Grid->SetModified(true);
  form.LagreClick();
  // Recipes 3 and 4 lie between named recipes 2 and 5, so the save names them "-".
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 3), QStringLiteral("-;;;;"));
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 4), QStringLiteral("-;;;;"));
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 5), QStringLiteral("Wash E;2;;;"));
  // Recipe 6 is below the last named recipe and stays unnamed.
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 6), QStringLiteral(";;;;"));
  EXPECT_EQ(form.Grid->Cells(1, 3), QStringLiteral("-"));
}

TEST_F(WasherRecipeTable, WasherSteppingIsShownOnlyWithMoreThanOneMachineGroup) {
  struct Case {
    QByteArray groups;
    bool shown;
  };
  // With all four washers in group 1 there is nowhere to step, so the number and both buttons are
  // hidden. The window still opens on washer 1 with the default recipe file.
  for (const Case& c : {Case{"1;1;1;1", false}, Case{"1;1;2;2", true}}) {
    VarFil("", c.groups);
    TWashExtractorDosings form;
    form.show();
    EXPECT_EQ(form.MaskinNr->isVisibleTo(&form), c.shown) << c.groups.constData();
    EXPECT_EQ(form.Forrige->isVisibleTo(&form), c.shown);
    EXPECT_EQ(form.Neste->isVisibleTo(&form), c.shown);
    EXPECT_EQ(form.Forrige->text(), QStringLiteral("First"));
    EXPECT_EQ(form.Maskin, 1);
    EXPECT_EQ(form.IniFile, QStringLiteral("MachineDosing"));
  }
}

TEST_F(WasherRecipeTable, NextGoesToTheFirstWasherOfTheNextMachineGroup) {
  VarFil("", "1;1;2;2");
  // Table2 on Extractor3 points washer 3 at the recipe file MachineDosing1 instead of
  // MachineDosing.
  WriteVarFil(QStringLiteral("Extractor3"), QStringLiteral("Table2"), QStringLiteral("True"));
  tree.WriteFile(QStringLiteral("Data/MachineDosing1.ini"),
                 "[Heading]\r\nColWidths=20;100;64;\r\n[MachineDosing]\r\nProducts=2;\r\n1=Other;9;\r\n");
  TWashExtractorDosings form;
  form.show();
  form.NesteClick();
  // Washers 1 and 2 form group 1, so Next skips washer 2 and goes to washer 3, the first washer of
  // group 2.
  EXPECT_EQ(form.Maskin, 3);
  EXPECT_EQ(form.IniFile, QStringLiteral("MachineDosing1"));
  EXPECT_EQ(form.Grid->Cells(1, 1), QStringLiteral("Other"));
  // The columns are rebuilt from the new file's Products list, 2, so its one product column shows
  // Acid.
  EXPECT_EQ(form.Grid->Cells(2, 0), QStringLiteral("Acid"));
  EXPECT_EQ(form.MaskinNr->text(), QStringLiteral("3"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorDosings] ( 3 ) MachineDosing1"));
  EXPECT_FALSE(form.Neste->isEnabled()) << "no later group after washer 3";
  // The Previous button is labelled "First" and goes back to washer 1.
  form.ForrigeClick();
  EXPECT_EQ(form.Maskin, 1);
  EXPECT_TRUE(form.Neste->isEnabled());
}

TEST_F(WasherRecipeTable, FirstAndNextAskBeforeTypedAmountsAreLost) {
  struct Case {
    const char* step;
    int answer;
    int washer;
    const char* stored;
  };
  // Yes saves the 7 and then steps, No steps without saving, and Cancel stays with the edit. For
  // "First" on washer 1, a Yes saves and the window stays on washer 1.
  const Case cases[] = {{"Next", zov::IdYes, 3, "Wash A;7;2;0;"}, {"Next", zov::IdNo, 3, "Wash A;1.5;2;0;"},
                        {"Next", zov::IdCancel, 1, "Wash A;1.5;2;0;"}, {"First", zov::IdYes, 1, "Wash A;7;2;0;"},
                        {"First", zov::IdCancel, 1, "Wash A;1.5;2;0;"}};
  for (const Case& c : cases) {
    VarFil("", "1;1;2;2");
    tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                   "[Heading]\r\nColWidths=20;100;64;64;64;\r\n[MachineDosing]\r\nProducts=1;2;3;\r\n"
                   "1=Wash A;1.5;2;0;\r\n2=Wash B;3;;;\r\n");
    TWashExtractorDosings form;
    form.show();
    Type(*form.Grid, 2, 1, QStringLiteral("7"));
    boxes.Clear();
    boxes.SetAnswer(c.answer);
    if (QLatin1String(c.step) == QLatin1String("Next"))
      form.NesteClick();
    else
      form.ForrigeClick();
    // Exactly one question is expected for each step, whatever the answer.
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.step << " " << c.answer;
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Do you want to Save changed data before closing this menu ????"));
    EXPECT_EQ(form.Maskin, c.washer) << c.step << " " << c.answer;
    EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 1), QString::fromLatin1(c.stored)) << c.step << " " << c.answer;
    if (c.answer == zov::IdCancel) {
      EXPECT_EQ(form.Grid->Cells(2, 1), QStringLiteral("7")) << "the edit stays in the window";
      EXPECT_TRUE(form.Grid->Modified());
    }
  }
}

TEST_F(WasherRecipeTable, TypedAmountsMustBeNumbers) {
  TWashExtractorDosings form;
  form.show();
  // "2g" is refused and the cell is emptied.
  Type(*form.Grid, 3, 2, QStringLiteral("2g"));
  EXPECT_EQ(form.Grid->Cells(3, 2), QString());
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | 2g Is NOT a valid dosage")});
  boxes.Clear();
  Type(*form.Grid, 1, 2, QStringLiteral("Wash 2"));
  Type(*form.Grid, 3, 2, QStringLiteral("2,5"));
  // The ';' warning comes first and its blank is kept, so "a b" then fails the number check. That
  // gives two boxes, and the cell ends empty.
  Type(*form.Grid, 4, 2, QStringLiteral("a;b"));
  EXPECT_EQ(form.Grid->Cells(1, 2), QStringLiteral("Wash 2")) << "the name is free text";
  EXPECT_EQ(form.Grid->Cells(3, 2), QStringLiteral("2,5"));
  EXPECT_EQ(form.Grid->Cells(4, 2), QString());
  EXPECT_EQ(BoxTexts(boxes), (QStringList{QStringLiteral("Warning !!! | ; NOT a valide in this table"),
                                          QStringLiteral("Warning !!! | a b Is NOT a valid dosage")}));
}

TEST_F(WasherRecipeTable, EveryStoredAmountChangeIsLoggedInTheProductionFolder) {
  TWashExtractorDosings form;
  form.show();
  // This changes recipe 2's Acid amount from empty to 4. The name edit on the next line is saved
  // but is not logged.
  Type(*form.Grid, 3, 2, QStringLiteral("4"));
  Type(*form.Grid, 1, 1, QStringLiteral("Wash AA"));
  form.LagreClick();
  // The log lives in the Prod folder and is named after the year. Machine is 0 in this line, and
  // the empty From is the amount recipe 2 had before.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/DosingSettings2024.Txt")),
            "DateTime;Machine;User;Recipe;Row;Product;Col;From;To\r\n"
            "05.03.2024 10:15:30;0;Kari;Wash B;2;Acid;3;;4;\r\n");
}

TEST_F(WasherRecipeTable, CalibrationAndTestsFollowRightsAndQueuedWashers) {
  struct Case {
    const char* name;
    bool queued;
    const char* command;
    QStringList opened;
    QStringList boxTexts;
  };
  const QString refusedCalibration = QStringLiteral("Caution !!! | Aktive dosings, Calibration NOT permitted.");
  const QString refusedTest = QStringLiteral("Caution !!! | Aktive dosings, Pump or Water test NOT permitted.");
  // A queued washer blocks calibration, the pump test (1) and the water test (2), but not the air
  // test (3). HoveredCol 3 reaches the hooks as column 2 and product 2, the Acid column.
  const Case cases[] = {
      {"calibrate", false, "calibrate", {"calibrate 0 1 2 2 1210"}, {}},
      {"calibrate while queued", true, "calibrate", {}, {refusedCalibration}},
      {"pump test while queued", true, "1", {}, {refusedTest}},
      {"water test while queued", true, "2", {}, {refusedTest}},
      {"air test while queued", true, "3", {"test 0 1 2 3 2"}, {}},
      {"pump test", false, "1", {"test 0 1 2 1 2"}, {}},
  };
  RightCalibratePumps = true;
  RightColumnTest = true;
  for (const Case& c : cases) {
    InitDosingQueue();
    if (c.queued) {
      bool thrownOut = false, granted = false;
      // Washer 2 asks for a dosing turn, which puts an entry in the queue that the refusals check.
      RequestDosingTurn(2, 1, 1, thrownOut, granted, false);
    }
    TWashExtractorDosings form;
    form.show();
    opened.clear();
    boxes.Clear();
    form.HoveredCol = 3;
    if (QLatin1String(c.command) == QLatin1String("calibrate"))
      form.PumpCalibrate1Click();
    else
      form.PumpTest1Click(QString::fromLatin1(c.command).toInt());
    EXPECT_EQ(opened, c.opened) << c.name;
    EXPECT_EQ(BoxTexts(boxes), c.boxTexts) << c.name;
  }
  InitDosingQueue();
  TWashExtractorDosings form;
  form.show();
  RightCalibratePumps = false;
  RightColumnTest = false;
  // Without either right, calibration is disabled and the test entries are hidden.
  form.PopupMenuPopup();
  EXPECT_FALSE(form.PumpCalibrate1->isEnabled());
  EXPECT_FALSE(form.PumpTest1->isVisible());
  EXPECT_FALSE(form.AirTest1->isVisible());
  opened.clear();
  form.HoveredCol = 3;
  // The handlers are called directly as well, to check that they also refuse when the rights are
  // missing.
  form.PumpCalibrate1Click();
  form.PumpTest1Click(3);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WasherRecipeTable, TheDeleteEntriesEmptyCellsForTheConstructorAndWriteNothing) {
  TWashExtractorDosings form;
  form.show();
  form.PopupMenuPopup();
  // Without constructor access the delete entries are hidden, and a direct call leaves the cell as
  // it is.
  EXPECT_FALSE(form.DeleteDataInRow1->isVisible());
  form.Grid->SetCurrentCell(2, 1);
  form.DeleteDataInRow1Click(1);
  EXPECT_EQ(form.Grid->Cells(2, 1), QStringLiteral("1.5")) << "not for others";
  ConstructorAccess = true;
  AdminAccess = true;
  form.PopupMenuPopup();
  EXPECT_TRUE(form.DeleteDataInRow1->isVisible());
  EXPECT_TRUE(form.DeleteDataInCol1->isVisible());
  form.Grid->SetCurrentCell(2, 1);
  // An argument of 1 empties the current column, product column 2, on every recipe row but keeps
  // the names.
  form.DeleteDataInRow1Click(1);
  EXPECT_EQ(form.Grid->Cells(2, 1), QString());
  EXPECT_EQ(form.Grid->Cells(2, 2), QString());
  EXPECT_EQ(form.Grid->Cells(1, 1), QStringLiteral("Wash A"));
  form.Grid->SetCurrentCell(3, 2);
  // An argument of 0 empties the current row, recipe 2, including its name.
  form.DeleteDataInRow1Click(0);
  EXPECT_EQ(form.Grid->Cells(1, 2), QString());
  EXPECT_TRUE(form.Lagre->isEnabled());
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 1), QStringLiteral("Wash A;1.5;2;0;")) << "nothing written yet";
  form.LagreClick();
  // The emptied cells are written only by Save, and recipe 2 is stored with every field empty.
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 1), QStringLiteral("Wash A;;2;0;"));
  EXPECT_EQ(Recipe(QStringLiteral("MachineDosing"), 2), QStringLiteral(";;;;"));
}

TEST_F(WasherRecipeTable, TheColumnHelpNamesTheProduct) {
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                 "[Heading]\r\nColWidths=20;100;64;64;64;\r\n[Help]\r\n3=Acid for rinse\r\n[MachineDosing]\r\n"
                 "Products=1;2;3;\r\n");
  TWashExtractorDosings form;
  form.show();
  // HoveredCol is set to -1, so the mouse move below has to set the column itself.
  form.HoveredCol = -1;
  const QPoint acid = form.Grid->CellRect(3, 1).center();
  form.Grid->OnMouseMove(Qt::NoModifier, acid.x(), acid.y());
  // The help text names the product and its product number in brackets, then adds the [Help] text
  // stored under grid column 3.
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Dosing in gram of product, Acid (2)  Acid for rinse"));
  const QPoint name = form.Grid->CellRect(1, 1).center();
  form.Grid->OnMouseMove(Qt::NoModifier, name.x(), name.y());
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Recipe/Products"));
}

TEST_F(WasherRecipeTable, ChangeProductsRebuildsTheColumnsOnOkAndProductNamesOpensTheList) {
  AdminAccess = true;
  TWashExtractorDosings form;
  TProductSetups products;
  form.show();
  form.HoveredCol = 2;
  form.PopupMenuPopup();
  EXPECT_TRUE(form.Regigerkolonnenavn1->isEnabled());
  // The dialog is driven inside the modal call. HoveredCol 2 arrives as SelectColumn 1, and
  // setting that column to Chlorine saves the product list.
  zov::test::WhenModal<TProdEditForm>([](TProdEditForm* dialog) {
    EXPECT_EQ(dialog->RecipeFile, QStringLiteral("MachineDosing"));
    EXPECT_EQ(dialog->SelectColumn, 1);
    dialog->StringGrid1->SetCells(1, 1, QStringLiteral("Chlorine"));
    dialog->LagreClick();
  });
  form.Regigerkolonnenavn1Click();
  EXPECT_EQ(ReadIni(QStringLiteral("MachineDosing"), QStringLiteral("MachineDosing"), QStringLiteral("Products"), QString()),
            QStringLiteral("3;2;3;"));
  EXPECT_EQ(form.Grid->Cells(2, 0), QStringLiteral("Chlorine"));
  // ColumnProducts and the heading are rebuilt straight after the dialog closes, without reopening
  // the window.
  EXPECT_EQ(form.ColumnProducts, (std::vector<int>{3, 2, 3}));
  EXPECT_FALSE(products.isVisible());
  form.Productnames1Click();
  EXPECT_TRUE(products.isVisible());
  AdminAccess = false;
  form.PopupMenuPopup();
  EXPECT_FALSE(form.Regigerkolonnenavn1->isEnabled());
  EXPECT_FALSE(form.Editerhelptextes1->isEnabled());
}

// The window as the picture shows it: to an administrator with both rights on a plant of
// two machine groups, the group row, the washer number with "First" and "Next", and every
// entry of the menu; to another user on one machine group, none of those.
TEST_F(WasherRecipeTable, APictureOfTheWindow) {
  struct Case {
    bool admin;
    QByteArray groups;
    const char* picture;
  } cases[] = {{true, "1;1;2;2", "washer_recipe_table"}, {false, "1;1;1;1", "washer_recipe_table_user"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.admin);
    AdminAccess = c.admin;
    RightCalibratePumps = c.admin;
    RightColumnTest = c.admin;
    VarFil("", c.groups);
    TWashExtractorDosings form;
    form.resize(700, 300);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorDosings]"));
    EXPECT_EQ((QStringList{form.Grid->Cells(1, 0), form.Grid->Cells(2, 0), form.Grid->Cells(4, 0)}),
              (QStringList{"Recipe/Products", "Alkali", "Chlorine"}));
    EXPECT_EQ(form.Grid->FixedRows(), c.admin ? 2 : 1);
    EXPECT_EQ(form.Grid->Cells(1, 1), c.admin ? QStringLiteral("Group") : QStringLiteral("Wash A"));
    for (QWidget* w : std::initializer_list<QWidget*>{form.MaskinNr, form.Forrige, form.Neste})
      EXPECT_EQ(w->isVisible(), c.admin) << w->objectName().toStdString();
    EXPECT_EQ(form.MaskinNr->text(), QStringLiteral("1"));
    EXPECT_EQ((form.Grid->Options() & goColSizing) != 0, c.admin);
    for (QAction* a : {form.Regigerkolonnenavn1, form.Editerhelptextes1, form.Kopierfragrid1, form.PumpCalibrate1})
      EXPECT_EQ(a->isEnabled(), c.admin) << a->text().toStdString();
    for (QAction* a : {form.PumpTest1, form.WaterTest1, form.AirTest1})
      EXPECT_EQ(a->isVisible(), c.admin) << a->text().toStdString();
    // The delete entries need constructor access, which neither case has.
    EXPECT_FALSE(form.DeleteDataInRow1->isVisible()) << "the constructor's only";
    zov::test::SaveWindowPicture(form, QLatin1String(c.picture));
  }
}

}  // namespace
