// The washer program table editor, offscreen on real MachineSetups, MachineDosing and
// VarFil files of four washers; with the recipe table for the recipe list's refresh.
#include "washer/washer_program_table.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/grid_draw.h"
#include "tests/support/window_picture.h"
#include "tests/washer/washer_table_fixture.h"
#include "washer/washer_recipe_table.h"

namespace {

using zov::test::WasherTableFixture;

// Before each test a MachineSetups file is written with sixteen headings, a second row of two free
// texts, help for column 2, limits for Extractor1 only, three programs for Extractor1 and two for
// Extractor2. A MachineDosing file is also written whose recipe 3 has no name and whose recipe 7
// is named.
class WasherProgramTable : public WasherTableFixture {
 protected:
  void SetUp() override {
    WasherTableFixture::SetUp();
    tree.WriteFile(QStringLiteral("Data/MachineSetups.ini"),
                   "[Heading]\r\nHeading=Recipe;Kilo;Dos;pH;Temp;Time;Hyg1;Hyg2;Min;Max;Code;Acc;Xa;Hyg;Acc2;Last;\r\n"
                   "FreeText=From table;Load;\r\n[Help]\r\n2=Kilo of the load\r\n"
                   "[Extractor1]\r\nMax=99;50;\r\nMin=1;5;\r\n1=01:Old name;20;1;;;;;0;;;0;;;1;7;;\r\n2=;15;\r\n"
                   "3=07:x;10;\r\n[Extractor2]\r\n1=02:y;30;\r\n2=;;\r\n");
    tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                   "[Heading]\r\nColWidths=20;100;64;\r\n[MachineDosing]\r\nProducts=1;\r\n"
                   "1=Wash A;1;\r\n2=Wash B;2;\r\n3=;\r\n4=Wash D;3;\r\n7=Seven;1;\r\n");
  }
  // The recipe choices are read from the combo box of grid column 1. If there is no combo box, the
  // loop condition returns an empty list instead of failing.
  static QStringList ComboItems(TWashExtractorClassifications& form) {
    QStringList items;
    QComboBox* combo = form.Grid->ComboBox(1);
    for (int i = 0; combo && i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
};

TEST_F(WasherProgramTable, HeadingsRowsCaptionAndCheckBoxColumns) {
  TWashExtractorClassifications form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[Programs] (1) W1"));
  // There are 17 columns: the program-number column plus one per heading.
  EXPECT_EQ(form.Grid->ColCount(), 17);
  // There are two heading rows plus programs 1 to 5 on rows 2 to 6, even though Extractor1 stores
  // only three programs.
  EXPECT_EQ(form.Grid->RowCount(), 7);
  EXPECT_EQ((QStringList{form.Grid->Cells(0, 0), form.Grid->Cells(0, 1), form.Grid->Cells(1, 0), form.Grid->Cells(1, 1),
                         form.Grid->Cells(2, 1), form.Grid->Cells(3, 0), form.Grid->Cells(3, 1), form.Grid->Cells(4, 1)}),
            (QStringList{"Prg", "No", "Recipe", "From table", "Load", "Dos", "Step", ""}));
  EXPECT_EQ(form.Grid->Cells(0, 2), QStringLiteral("1"));
  EXPECT_EQ(form.Grid->Cells(0, 6), QStringLiteral("5"));
  for (int column : {8, 11, 14}) EXPECT_TRUE(form.Grid->Structs().GetCell(column, 1)->CheckBox) << column;
  // MaxList is the raw Max value from Extractor1's section.
  EXPECT_EQ(form.MaxList, QStringLiteral("99;50;")) << "limits from the washer's own section";
  EXPECT_EQ(form.Grid->Cells(2, 2), QStringLiteral("20"));

  // With no heading section, the grid falls back to four placeholder titles and two default free
  // texts.
  tree.WriteFile(QStringLiteral("Data/MachineSetups.ini"), "[Extractor1]\r\n1=01:a;2;\r\n");
  TWashExtractorClassifications bare;
  bare.show();
  EXPECT_EQ(bare.Grid->ColCount(), 5);
  EXPECT_EQ((QStringList{bare.Grid->Cells(1, 0), bare.Grid->Cells(2, 0), bare.Grid->Cells(3, 0), bare.Grid->Cells(4, 0)}),
            (QStringList{"No", "Heading", "In", "File"}));
  EXPECT_EQ((QStringList{bare.Grid->Cells(1, 1), bare.Grid->Cells(2, 1)}), (QStringList{"From dosing table", "Load"}));
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nWashExtractors=4\r\n");
  // VarFil has no washer names, so the caption uses "Extractor" as the name; the io table, by
  // contrast, used the number.
  bare.SettMaskinNavn();
  EXPECT_EQ(bare.windowTitle(), QStringLiteral("[Programs] (1) Extractor"));
}

TEST_F(WasherProgramTable, RecipeCellsNameTheRecipeAndAnEmptyOneIsRecipeZero) {
  TWashExtractorClassifications form;
  form.show();
  // The recipe cell keeps only the stored number, 01, and takes the name from the recipe file, so
  // "Old name" is replaced by "Wash A".
  EXPECT_EQ(form.Grid->Cells(1, 2), QStringLiteral("01:Wash A"));
  EXPECT_EQ(form.Grid->Cells(1, 3), QStringLiteral("00:"));
  EXPECT_EQ(form.Grid->Cells(1, 4), QStringLiteral("07:Seven"));
  // The list ends before recipe 3 because recipe 3 has no name, so recipes 4 and 7 are left out
  // even though they are named.
  EXPECT_EQ(ComboItems(form), (QStringList{"01:Wash A", "02:Wash B"})) << "the list stops at recipe 3, unnamed";
  form.Grid->SetModified(true);
  form.LagreClick();
  // An empty recipe field is saved as "00:", and the short row is filled out with empty fields,
  // each ending in ';'.
  EXPECT_EQ(Row(QStringLiteral("MachineSetups"), 1, 2), QStringLiteral("00:;15;;;;;;;;;;;;;;;"));
  EXPECT_EQ(Row(QStringLiteral("MachineSetups"), 1, 1), QStringLiteral("01:Wash A;20;1;;;;;0;;;0;;;1;7;;"));
}

TEST_F(WasherProgramTable, ARenamedRecipeReachesTheListAtOnceAndTheCellsAtTheNextLoad) {
  TWashExtractorClassifications programs;
  programs.show();
  TWashExtractorDosings recipes;
  recipes.show();
  // Recipe 1 is on the first row after the fixed rows, so recipe1 + 2 is recipe 3 and recipe1 + 6
  // is recipe 7.
  const int recipe1 = recipes.Grid->FixedRows();
  Type(*recipes.Grid, 1, recipe1 + 2, QStringLiteral("Wash C"));
  Type(*recipes.Grid, 1, recipe1 + 6, QStringLiteral("Renamed"));
  recipes.LagreClick();
  // Once recipe 3 has a name the list runs on to recipe 7. Recipes 5 and 6 appear as "-" because
  // the recipe save names the gaps below a named recipe.
  EXPECT_EQ(ComboItems(programs), (QStringList{"01:Wash A", "02:Wash B", "03:Wash C", "04:Wash D", "05:-", "06:-",
                                               "07:Renamed"}));
  EXPECT_EQ(programs.Grid->Cells(1, 4), QStringLiteral("07:Seven")) << "cells follow at the next load";
  programs.close();
  programs.show();
  EXPECT_EQ(programs.Grid->Cells(1, 4), QStringLiteral("07:Renamed"));
}

TEST_F(WasherProgramTable, TypedValuesOtherThanTheRecipeMustBeNumbers) {
  TWashExtractorClassifications form;
  form.show();
  // The letter O makes "2O" fail the number check, so the cell is emptied and an error box is
  // shown.
  Type(*form.Grid, 2, 2, QStringLiteral("2O"));
  EXPECT_EQ(form.Grid->Cells(2, 2), QString());
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Error | Not a valid number")});
  boxes.Clear();
  // The recipe column accepts text, but a ';' would split the stored row, so it is replaced by a
  // blank with a warning.
  Type(*form.Grid, 1, 3, QStringLiteral("02:Wash;B"));
  EXPECT_EQ(form.Grid->Cells(1, 3), QStringLiteral("02:Wash B"));
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | ; NOT a valide in this table")});
  Type(*form.Grid, 4, 2, QStringLiteral("6,5"));
  EXPECT_EQ(form.Grid->Cells(4, 2), QStringLiteral("6,5"));
  form.LagreClick();
  // Programs keep no change log, so the save creates no CSV file.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/MachineSetups.CSV"))) << "no change log for programs";
}

TEST_F(WasherProgramTable, ColumnCopyAndStepping) {
  TWashExtractorClassifications form;
  form.show();
  form.HoveredCol = 2;
  form.PopupMenuPopup();
  EXPECT_TRUE(form.CopyColumntonextwasher1->isEnabled());
  form.CopyColumntonextwasher1Click();
  // Only column 2 is copied: Extractor2 keeps its own recipe "02:y" and takes washer 1's 20. Its
  // row 2 gains washer 1's 15.
  EXPECT_EQ(Row(QStringLiteral("MachineSetups"), 2, 1), QStringLiteral("02:y;20;"));
  EXPECT_EQ(Row(QStringLiteral("MachineSetups"), 2, 2), QStringLiteral(";15;"));
  AdminAccess = false;
  form.PopupMenuPopup();
  EXPECT_FALSE(form.CopyColumntonextwasher1->isEnabled());
  EXPECT_FALSE(form.maxmin1->isVisible());

  Type(*form.Grid, 2, 2, QStringLiteral("33"));
  // Cancel keeps the window on washer 1 with the unsaved 33. No, on the second click, moves on
  // without saving.
  boxes.SetAnswer(zov::IdCancel);
  form.NesteClick();
  EXPECT_EQ(form.Maskin, 1);
  boxes.SetAnswer(zov::IdNo);
  form.NesteClick();
  EXPECT_EQ(form.Maskin, 2);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[Programs] (2) W2"));
  EXPECT_EQ(form.Grid->Cells(1, 2), QStringLiteral("02:Wash B"));
  // Extractor2 has no Max key, so no limits are in use on washer 2.
  EXPECT_EQ(form.MaxList, QString());
  EXPECT_TRUE(form.Forrige->isEnabled());
}

TEST_F(WasherProgramTable, TheAccumulationCodeIsRefreshedOnlyWithXeqGroup) {
  // Column 14 returns to 1 in both cases, which is the value stored in the file for program 1.
  // Column 15 returns to the stored 7 only when XeqGroup is set; otherwise the 9 set in the grid
  // stays.
  for (bool xeq : {false, true}) {
    VarFil("");
    if (xeq) WriteVarFil(QStringLiteral("Program"), QStringLiteral("XeqGroup"), QStringLiteral("True"));
    TWashExtractorClassifications form;
    form.show();
    form.Grid->SetCells(14, 2, QStringLiteral("0"));
    form.Grid->SetCells(15, 2, QStringLiteral("9"));
    form.RefreshRecipeList();
    EXPECT_EQ(form.Grid->Cells(14, 2), QStringLiteral("1")) << xeq;
    EXPECT_EQ(form.Grid->Cells(15, 2), xeq ? QStringLiteral("7") : QStringLiteral("9")) << xeq;
  }
}

// Washer 1 as the picture shows it, to an administrator and to another user: the caption,
// the two heading rows, the named recipes, the step buttons, and the column sizing and
// column editor only for the administrator.
TEST_F(WasherProgramTable, APictureOfTheWindow) {
  for (bool admin : {true, false}) {
    SCOPED_TRACE(admin);
    AdminAccess = admin;
    TWashExtractorClassifications form;
    // A fixed size keeps the saved picture the same from run to run.
    form.resize(900, 260);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[Programs] (1) W1"));
    EXPECT_EQ((QStringList{form.Grid->Cells(1, 0), form.Grid->Cells(2, 0), form.Grid->Cells(1, 1),
                           form.Grid->Cells(2, 1)}),
              (QStringList{"Recipe", "Kilo", "From table", "Load"}));
    EXPECT_EQ((QStringList{form.Grid->Cells(0, 2), form.Grid->Cells(1, 2), form.Grid->Cells(2, 2)}),
              (QStringList{"1", "01:Wash A", "20"}));
    EXPECT_TRUE(form.Forrige->isVisible());
    EXPECT_FALSE(form.Forrige->isEnabled()) << "washer 1 has none before it";
    EXPECT_TRUE(form.Neste->isEnabled());
    // Only an administrator may resize columns.
    EXPECT_EQ((form.Grid->Options() & goColSizing) != 0, admin);
    EXPECT_EQ(form.maxmin1->isVisible(), admin);
    // Saving column widths is enabled only for an administrator.
    EXPECT_EQ(form.Lagrekolonnebredde1->isEnabled(), admin);
    zov::test::SaveWindowPicture(form, admin ? QStringLiteral("washer_program_table")
                                             : QStringLiteral("washer_program_table_user"));
  }
}

}  // namespace
