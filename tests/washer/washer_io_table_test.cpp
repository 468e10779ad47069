// The washer I/O table editor, offscreen on real MachineIO, MachineDosing and VarFil
// files of four washers.
#include "washer/washer_io_table.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "core/directories.h"
#include "core/help_max_min_edit.h"
#include "tests/support/modal_dialogs.h"
#include "shell/neighbour_services.h"
#include "washer/washer_program_table.h"
#include "washer/washer_recipe_table.h"
#include "washer/washer_services.h"
#include "core/settings_rows.h"
#include "tests/support/window_picture.h"
#include "tests/washer/washer_table_fixture.h"

namespace {

using zov::test::WasherTableFixture;

class WasherIoTable : public WasherTableFixture {
 protected:
  // Grid row of MachineIO row (dosing column) c.
  static int GridRow(int c) { return 1 + c; }
};

// Each case rewrites the recipe file and VarFil, then checks that the grid has one row per product
// in the Products list, that its labels count only the shown columns, and that the caption and
// heading cells stay the same whatever the case.
TEST_F(WasherIoTable, RowsFollowTheRecipeFilesProductsAndShownColumns) {
  struct Case {
    const char* name;
    QByteArray recipeFile;
    QByteArray varFil;
    int washer;
    QStringList labels;
    std::vector<bool> shown;
  };
  // In the second case the product widths are 64;0;64, so Acid's row is hidden and its label
  // number is 0, while Chlorine becomes the 2nd shown row. The last case has no Products key, so
  // there is still a single row, labelled "1: " with an empty name.
  const Case cases[] = {
      {"all shown", "[Heading]\r\nColWidths=20;100;64;64;64;\r\n[MachineDosing]\r\nProducts=1;2;3;\r\n", "", 1,
       {"1: Alkali", "2: Acid", "3: Chlorine"}, {true, true, true}},
      {"column 2 not in use: the running number skips it",
       "[Heading]\r\nColWidths=20;100;64;0;64;\r\n[MachineDosing]\r\nProducts=1;2;3;\r\n", "", 1,
       {"1: Alkali", "0: Acid", "2: Chlorine"}, {true, false, true}},
      {"the extra table keeps the first row of washers 1 to 7",
       "[Heading]\r\nColWidths=20;100;0;64;\r\n[MachineDosing]\r\nProducts=1;2;\r\n",
       "extra table", 4, {"1: Alkali", "2: Acid"}, {true, true}},
      {"without the extra table the first row follows its width",
       "[Heading]\r\nColWidths=20;100;0;64;\r\n[MachineDosing]\r\nProducts=1;2;\r\n", "", 4, {"0: Alkali", "1: Acid"},
       {false, true}},
      {"no product list: one row of product 0", "[Heading]\r\nColWidths=20;100;64;\r\n", "", 1, {"1: "}, {true}},
  };
  for (const Case& c : cases) {
    tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"), c.recipeFile);
    // VarFil is reset first so that the extra-table key below is the only thing that can differ
    // from one case to the next.
    VarFil("");
    // The varFil text is used only as a flag: any non-empty value writes
    // ExtraDosingTableWashers=True.
    if (!c.varFil.isEmpty()) WriteVarFil(QStringLiteral("Program"), QStringLiteral("ExtraDosingTableWashers"), QStringLiteral("True"));
    TWashExtractorSettings form;
    // The washer is chosen before show(), and show() is when the grid is expected to be filled for
    // it.
    form.SelectWasher(c.washer);
    form.show();
    // This is an ASSERT rather than an EXPECT so that the label loop below never reads rows past
    // the grid. The count is the two heading rows plus one row per expected label, for example 2 +
    // 3 = 5.
    ASSERT_EQ(form.Grid->RowCount(), 2 + static_cast<int>(c.labels.size())) << c.name;
    for (int i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(form.Grid->Cells(0, GridRow(i + 1)), c.labels[i]) << c.name;
      // A hidden product row is recognised by a row height of 0, not by a missing row. That is why
      // "0: Acid" still occupies a grid row.
      EXPECT_EQ(form.Grid->RowHeights(GridRow(i + 1)) > 0, c.shown[static_cast<std::size_t>(i)]) << c.name << " " << i;
    }
    // Column 0 holds the product labels, and each IO field gets one column after it.
    EXPECT_EQ(form.Grid->ColCount(), kIoFields + 1) << c.name;
    EXPECT_EQ(form.Grid->Cells(3, 0), QStringLiteral("F3")) << c.name;
    EXPECT_EQ(form.Grid->Cells(3, 1), QStringLiteral("3")) << c.name;
    EXPECT_EQ(form.Grid->Cells(0, 0), QStringLiteral("Product")) << c.name;
    // Both the window title and the bottom panel show the washer's name, then its number in
    // brackets; for washer 4 the text is "[WashExtractorSettings] W4 (4)".
    const QString caption = QStringLiteral("[WashExtractorSettings] W%1 (%1)").arg(c.washer);
    EXPECT_EQ(form.windowTitle(), caption) << c.name;
    EXPECT_EQ(form.InfoPanel->text(), caption) << c.name;
  }
}

TEST_F(WasherIoTable, AMissingHeadingShowsThePlaceholderTitles) {
  // MachineIO is written without a heading, and VarFil has no washer names, so both titles and
  // caption have to fall back to placeholders.
  WriteMachineIO("");
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nWashExtractors=4\r\n");
  TWashExtractorSettings form;
  form.show();
  // Only the label column plus four placeholder titles are shown.
  EXPECT_EQ(form.Grid->ColCount(), 5);
  EXPECT_EQ((QStringList{form.Grid->Cells(1, 0), form.Grid->Cells(2, 0), form.Grid->Cells(3, 0), form.Grid->Cells(4, 0)}),
            (QStringList{"Ingen", "Heading", "I", "Filen"}));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorSettings] 1 (1)")) << "the name defaults to the number";
  // The cell layout still marks column 5 as a check box, even though the grid shows only columns 0
  // to 4.
  EXPECT_TRUE(form.Grid->Structs().GetCell(5, 1)->CheckBox);
  // Shown with four titles, the rows keep all their fields when saved.
  Type(*form.Grid, 1, GridRow(1), QStringLiteral("5"));
  form.LagreClick();
  // section(';', 1) drops the first field and keeps everything after the first ';'. The saved row
  // must therefore be the typed "5" followed by the file's own remaining fields, none of them lost
  // because only four titles were shown.
  EXPECT_EQ(Row(QStringLiteral("MachineIO"), 1, 1), QStringLiteral("5;") + QString::fromLatin1(IoRow(1, 1)).section(QLatin1Char(';'), 1));
}

// Both cases check that saving washer 3 also rewrites washers 2 and 4: field 3 always comes from
// washer 1, fields 10 and 13 stay each washer's own, and fields 11 and 12 are copied unless
// NOTPumpCopyExtractors is set.
TEST_F(WasherIoTable, SavingAWasherRewritesItsMachineGroupsSharedFieldsFromTheFirstWasher) {
  struct Case {
    const char* name;
    QByteArray extra;
    bool pumpFieldsCopied;
  };
  for (const Case& c : {Case{"pump fields copied", "", true}, Case{"pump fields stay per washer", "True", false}}) {
    WriteMachineIO();
    VarFil("");
    // The key is written to the section "program", in lower case.
    if (!c.extra.isEmpty()) WriteVarFil(QStringLiteral("program"), QStringLiteral("NOTPumpCopyExtractors"), QStringLiteral("True"));
    TWashExtractorSettings form;
    form.SelectWasher(3);
    form.show();
    // Field 3 is one of the shared fields, so the typed 77 is expected to be replaced on save by
    // washer 1's value.
    Type(*form.Grid, 3, GridRow(1), QStringLiteral("77"));  // pre-water time: shared
    Type(*form.Grid, 13, GridRow(1), QStringLiteral("88"));  // dosing valve: per washer
    form.LagreClick();
    // The comparison is with washer 1's row 1, not with the typed 77, because the group copy
    // overwrites washer 3 as well.
    EXPECT_EQ(IoStored(3, 1, 3), IoField(1, 1, 3)) << c.name << ": a shared field does not survive";
    EXPECT_EQ(IoStored(3, 1, 13), QStringLiteral("88")) << c.name;
    // After the save the grid shows what is in the file, so the typed 77 is no longer visible.
    EXPECT_EQ(form.Grid->Cells(3, GridRow(1)), IoField(1, 1, 3)) << c.name << ": the grid shows what is stored";
    EXPECT_EQ(form.Grid->Cells(13, GridRow(1)), QStringLiteral("88")) << c.name;
    // No machine groups are written here, so washers 1 to 4 count as a single group and washer 1
    // is its source.
    for (int w : {2, 4})
      for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(IoStored(w, r, 3), IoField(1, r, 3)) << c.name << " washer " << w << " row " << r;
        EXPECT_EQ(IoStored(w, r, 13), IoField(w, r, 13)) << c.name << " washer " << w << " row " << r;
        EXPECT_EQ(IoStored(w, r, 10), IoField(w, r, 10)) << c.name << ": field 10 is the washer's own";
        EXPECT_EQ(IoStored(w, r, 11), IoField(c.pumpFieldsCopied ? 1 : w, r, 11)) << c.name;
        EXPECT_EQ(IoStored(w, r, 12), IoField(c.pumpFieldsCopied ? 1 : w, r, 12)) << c.name;
        // Every stored row ends with ';' and has exactly kIoFields separators, so each field keeps
        // its own terminator after the copy.
        EXPECT_TRUE(Row(QStringLiteral("MachineIO"), w, r).endsWith(QLatin1Char(';')));
        EXPECT_EQ(Row(QStringLiteral("MachineIO"), w, r).count(QLatin1Char(';')), kIoFields) << c.name;
      }
    // Washer 1 is only read as the source and is left byte for byte as the fixture wrote it.
    EXPECT_EQ(Row(QStringLiteral("MachineIO"), 1, 1), QString::fromLatin1(IoRow(1, 1))) << "the source is unchanged";
  }
}

TEST_F(WasherIoTable, OnlyTheWashersOfOneGroupShareTheirFields) {
  // The groups "1;2;1;2" place washers 1 and 3 in group 1 and washers 2 and 4 in group 2.
  VarFil("", "1;2;1;2");
  TWashExtractorSettings form;
  form.show();
  // The grid is marked modified without any edit, so the save still runs and performs the group
  // copy.
  form.Grid->SetModified(true);
  form.LagreClick();
  EXPECT_EQ(IoStored(3, 1, 3), IoField(1, 1, 3));
  EXPECT_EQ(IoStored(4, 1, 3), IoField(2, 1, 3)) << "group 2's first washer is washer 2";
  // Washer 2 is the first washer of its own group, so it keeps its own value.
  EXPECT_EQ(IoStored(2, 1, 3), IoField(2, 1, 3));
}

// A row whose flow type (field 7) is 0 stores a positive time-out count (field 21) as 0. A count
// of -1, 0 or empty is stored as typed, and any count is kept when the flow type is 1.
TEST_F(WasherIoTable, AFlowTypeZeroRowKeepsNoTimeOutCount) {
  struct Case {
    const char* flowType;
    const char* count;
    const char* stored;
  };
  const Case cases[] = {{"0", "3", "0"}, {"0", "-1", "-1"}, {"0", "0", "0"}, {"1", "3", "3"}, {"0", "", ""}};
  for (const Case& c : cases) {
    WriteMachineIO();
    // Each washer is in a group of its own, so no group copy can overwrite the values being
    // checked.
    VarFil("", "1;2;3;4");
    TWashExtractorSettings form;
    form.show();
    Type(*form.Grid, 7, GridRow(2), QString::fromLatin1(c.flowType));
    Type(*form.Grid, 21, GridRow(2), QString::fromLatin1(c.count));
    form.LagreClick();
    EXPECT_EQ(IoStored(1, 2, 21), QString::fromLatin1(c.stored)) << c.flowType << " / " << c.count;
  }
}

TEST_F(WasherIoTable, BelowAdministratorLevelOnlyTheOperatorsFieldsAreSelected) {
  TWashExtractorSettings form;
  form.show();
  struct Case {
    bool admin;
    bool saveRight;
    int column;
    bool selected;
  };
  // Below administrator level, columns 17 and 5 refuse selection while columns 25 and 1 accept it,
  // whether or not the save right is held. An administrator can select column 17 even without the
  // save right.
  const Case cases[] = {{false, true, 17, false}, {false, true, 25, true}, {false, false, 25, true},
                        {false, true, 5, false},  {false, true, 1, true},  {true, false, 17, true}};
  for (const Case& c : cases) {
    AdminAccess = c.admin;
    RightSaveActive = c.saveRight;
    // Every case starts from the same selectable cell, so the returned value reflects only the
    // move to the column under test.
    form.Grid->SetCurrentCell(1, GridRow(3));
    // SetCurrentCell returns whether the move to the cell was accepted.
    EXPECT_EQ(form.Grid->SetCurrentCell(c.column, GridRow(1)), c.selected) << c.admin << c.saveRight << " " << c.column;
  }
  // Without the save right, an edit is not written.
  AdminAccess = false;
  RightSaveActive = false;
  Type(*form.Grid, 25, GridRow(1), QStringLiteral("900"));
  form.LagreClick();
  // The save is refused without the save right, so the file still holds the fixture's value.
  EXPECT_EQ(IoStored(1, 1, 25), IoField(1, 1, 25));
}

TEST_F(WasherIoTable, ALineBreakInACellIsStoredAsABlank) {
  VarFil("", "1;2;3;4");
  TWashExtractorSettings form;
  form.show();
  // SetCells bypasses the typed-value checks, which lets the line break reach the saved row.
  form.Grid->SetCells(4, GridRow(1), QStringLiteral("1\r\n2"));
  form.Grid->SetModified(true);
  form.LagreClick();
  // The CR LF pair becomes a single blank, "1 2".
  EXPECT_EQ(IoStored(1, 1, 4), QStringLiteral("1 2"));
  // Field 5 is unchanged, which shows the line break did not split the row into extra fields.
  EXPECT_EQ(IoStored(1, 1, 5), IoField(1, 1, 5));
}

TEST_F(WasherIoTable, ATypedValueThatIsNoNumberIsRefusedWithTheBox) {
  TWashExtractorSettings form;
  form.show();
  struct Case {
    const char* typed;
    const char* kept;
    bool box;
  };
  // A comma or a point as the decimal mark, a trailing comma and a minus sign are all accepted.
  // "x1" and "1,2,3" empty the cell and raise the warning box.
  const Case cases[] = {{"x1", "", true}, {"5,80", "5,80", false}, {"12.5", "12.5", false},
                        {"7,", "7,", false}, {"-3", "-3", false},    {"1,2,3", "", true}};
  for (const Case& c : cases) {
    // Boxes are cleared per case, so each case checks only the box it raised.
    boxes.Clear();
    Type(*form.Grid, 4, GridRow(1), QString::fromLatin1(c.typed));
    EXPECT_EQ(form.Grid->Cells(4, GridRow(1)), QString::fromLatin1(c.kept)) << c.typed;
    if (c.box)
      EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | ") + QString::fromLatin1(c.typed) +
                                             QStringLiteral(" Is NOT a valid dosage")});
    else
      EXPECT_TRUE(boxes.Boxes().empty()) << c.typed;
  }
  // Typed values stay in the grid only, so after the loop the file still holds the fixture's
  // value.
  EXPECT_EQ(IoStored(1, 1, 4), IoField(1, 1, 4)) << "nothing is written before Save";
}

// The log file is named after the year, its header is written with the first line, and each logged
// row ends with ';'.
TEST_F(WasherIoTable, EveryStoredChangeOfAFieldIsOneLineOfTheYearsLog) {
  VarFil("", "1;2;3;4");
  TWashExtractorSettings form;
  form.show();
  Type(*form.Grid, 3, GridRow(2), QStringLiteral("45"));
  Type(*form.Grid, 25, GridRow(3), QStringLiteral("900"));
  // This edit is saved, but it gives no log line: the log below has two lines, for columns 3 and
  // 25 only.
  Type(*form.Grid, 1, GridRow(1), QStringLiteral("12"));  // field 1 is not logged
  form.LagreClick();
  // The logged Row counts products from 0: product 2 ("2: Acid", GridRow(2)) is logged as row 1
  // and product 3 as row 2. Function repeats the column heading, such as "F3".
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/IOSettings2024.Txt")),
            "DateTime;Machine;User;Row;Product;Col;Function;From;To\r\n"
            "05.03.2024 10:15:30;101;Kari;1;2: Acid;3;F3;1203;45;\r\n"
            "05.03.2024 10:15:30;101;Kari;2;3: Chlorine;25;F25;1325;900;\r\n");
}

TEST_F(WasherIoTable, AThreadsTimeOutCountWrittenAfterTheLoadSurvivesTheSaveAndTheGroupCopy) {
  TWashExtractorSettings form;
  form.show();
  // Field 21 of Extractor1 row 1 is changed in the file after the window has loaded, the way
  // another thread would do it, and the grid still holds the old value.
  WriteIniRowField(QStringLiteral("MachineIO"), QStringLiteral("Extractor1"), QStringLiteral("1"), QStringLiteral("9"), 21);
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("45"));
  form.LagreClick();
  // The save keeps the file's newer count of 9 instead of writing the grid's stale cell over it.
  EXPECT_EQ(IoStored(1, 1, 21), QStringLiteral("9"));
  EXPECT_EQ(IoStored(1, 1, 3), QStringLiteral("45"));
  for (int w : {2, 3, 4}) {
    // The count is copied to washers 2 to 4 together with the shared field 3, because all four
    // washers form one group here.
    EXPECT_EQ(IoStored(w, 1, 21), QStringLiteral("9")) << w;
    EXPECT_EQ(IoStored(w, 1, 3), QStringLiteral("45")) << w;
  }
  // After the save the grid reloads and shows the count from the file.
  EXPECT_EQ(form.Grid->Cells(21, GridRow(1)), QStringLiteral("9"));
}

TEST_F(WasherIoTable, AFailedWriteIsShownAndTheEditsStayUnsaved) {
  // Each washer has its own group, so the failure report lists only washer 1's rows.
  VarFil("", "1;2;3;4");
  TWashExtractorSettings form;
  form.show();
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("45"));
  // The file is replaced by a folder of that name: no write can succeed.
  const QString file = DataDir + QStringLiteral("MachineIO.ini");
  ASSERT_TRUE(QFile::remove(file));
  // A folder now has the file's path, so every write to it fails.
  ASSERT_TRUE(QDir().mkpath(file));
  form.LagreClick();
  // The box names the file, then a "\r" and the product rows that were not written.
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | Could not write ") + file +
                                         QStringLiteral("\rRows not written: 1, 2, 3")});
  // Because nothing was written, the grid stays modified and Save stays enabled, so the user can
  // try again without losing the edit.
  EXPECT_TRUE(form.Grid->Modified());
  EXPECT_TRUE(form.Lagre->isEnabled());
  EXPECT_EQ(form.Grid->Cells(3, GridRow(1)), QStringLiteral("45"));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/IOSettings2024.Txt"))) << "nothing stored, nothing logged";

  // The column copy reports alike.
  boxes.Clear();
  // HoveredCol chooses which column the copy takes.
  form.HoveredCol = 1;
  form.Kopierkolonnetilnestemaskin1Click();
  // The column copy prefixes the rows with the target washer's section name, here Extractor2.
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | Could not write ") + file +
                                         QStringLiteral("\rRows not written: Extractor2: 1, 2, 3")});
}

TEST_F(WasherIoTable, ColumnCopiesGoToTheNextOrEveryLaterWasher) {
  TWashExtractorSettings form;
  // Washer 2 is chosen, so "next" means washer 3 and "every later" means washers 3 and 4.
  form.SelectWasher(2);
  form.show();
  struct Menu {
    bool admin, constructor;
    int column;
    bool nextEnabled, allVisible;
  };
  // For an administrator, "copy to next" is enabled for columns 1 and 10 and disabled for columns
  // 3 and 13; it is always disabled below administrator level. "Copy to all" is visible only with
  // constructor access.
  const Menu menus[] = {{true, false, 1, true, false},  {true, false, 3, false, false}, {true, false, 13, false, false},
                        {true, false, 10, true, false}, {false, false, 1, false, false}, {true, true, 1, true, true}};
  for (const Menu& m : menus) {
    AdminAccess = m.admin;
    ConstructorAccess = m.constructor;
    form.HoveredCol = m.column;
    form.PopupMenuPopup();
    EXPECT_EQ(form.Kopierkolonnetilnestemaskin1->isEnabled(), m.nextEnabled) << m.admin << " " << m.column;
    EXPECT_EQ(form.KopierAlle->isVisible(), m.allVisible) << m.constructor;
    EXPECT_EQ(form.EditerHelpTextandMinMax1->isVisible(), m.admin);
  }
  AdminAccess = true;
  ConstructorAccess = false;
  form.Grid->SetCells(10, GridRow(2), QStringLiteral("4"));
  form.HoveredCol = 10;
  form.Kopierkolonnetilnestemaskin1Click();
  // The copy takes the whole column from washer 2's grid, including the edited row 2, and writes
  // it straight to washer 3's rows without a Save.
  EXPECT_EQ(IoStored(3, 2, 10), QStringLiteral("4"));
  // Row 1 was not edited, so washer 3 now holds washer 2's file value there.
  EXPECT_EQ(IoStored(3, 1, 10), IoField(2, 1, 10));
  EXPECT_EQ(IoStored(4, 2, 10), IoField(4, 2, 10));
  EXPECT_EQ(IoStored(2, 2, 10), IoField(2, 2, 10)) << "the window's own washer is written only by Save";
  // Without constructor access this click writes nothing, even though the handler is called
  // directly.
  form.KopierAlleClick();
  EXPECT_EQ(IoStored(4, 2, 10), IoField(4, 2, 10)) << "constructor only";
  ConstructorAccess = true;
  form.KopierAlleClick();
  EXPECT_EQ(IoStored(4, 2, 10), QStringLiteral("4"));
}

TEST_F(WasherIoTable, NextAndPreviousAskBeforeUnsavedEditsAreLost) {
  struct Case {
    int answer;
    int washer;
    const char* stored;
  };
  // Cancel stays on washer 1 and keeps the edit in the grid, No moves on and drops the edit, and
  // Yes saves 55 first and then moves on.
  const Case cases[] = {{zov::IdCancel, 1, "1103"}, {zov::IdNo, 2, "1103"}, {zov::IdYes, 2, "55"}};
  for (const Case& c : cases) {
    WriteMachineIO();
    VarFil("", "1;2;3;4");
    TWashExtractorSettings form;
    form.show();
    EXPECT_FALSE(form.Forrige->isEnabled());
    EXPECT_TRUE(form.Neste->isEnabled());
    Type(*form.Grid, 3, GridRow(1), QStringLiteral("55"));
    // SetAnswer fixes the answer given to the question box raised by NesteClick.
    boxes.SetAnswer(c.answer);
    form.NesteClick();
    EXPECT_EQ(form.Maskin, c.washer) << c.answer;
    EXPECT_EQ(IoStored(1, 1, 3), QString::fromLatin1(c.stored)) << c.answer;
    // Once the window has moved to washer 2, the grid holds washer 2's row, not the edit.
    EXPECT_EQ(form.Grid->Cells(3, GridRow(1)), c.washer == 1 ? QStringLiteral("55") : IoField(2, 1, 3)) << c.answer;
    if (c.washer == 2) {
      EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorSettings] W2 (2)"));
      EXPECT_TRUE(form.Forrige->isEnabled());
    }
  }
  // There are no edits on washer 4, so this answer is not expected to be needed.
  boxes.SetAnswer(zov::IdNo);
  TWashExtractorSettings form;
  form.SelectWasher(4);
  form.show();
  // Washer 4 is the last washer, so Next is disabled and only Previous can move, here to washer 3.
  EXPECT_FALSE(form.Neste->isEnabled());
  form.ForrigeClick();
  EXPECT_EQ(form.Maskin, 3);
}

TEST_F(WasherIoTable, TheColumnHelpNamesTheColumn) {
  TWashExtractorSettings form;
  form.show();
  // OnMouseMove receives grid coordinates; the centre of cell (3, 2) selects column 3 for the help
  // text.
  form.Grid->OnMouseMove(Qt::NoModifier, form.Grid->CellRect(3, 2).center().x(), form.Grid->CellRect(3, 2).center().y());
  // The panel shows "Column:" with the column number, two blanks, and then that column's help
  // text.
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Column:3  Seconds of water before the product"));
}

TEST_F(WasherIoTable, TheTablesOpenOnTheWasherTheMenuOrTheFrameChooses) {
  // The services are registered first, so that the show functions and SelectTableWasher below can
  // reach the open tables.
  RegisterWasherServices();
  TWashExtractorSettings io;
  TWashExtractorClassifications programs;
  TWashExtractorDosings recipes;
  // Choosing a washer through the shared dosing state also moves tables that are already
  // constructed.
  WasherDosing().SelectTableWasher(3);
  EXPECT_EQ(io.Maskin, 3);
  EXPECT_EQ(programs.Maskin, 3);
  ShowWashExtractorSettings(2);
  ShowWashExtractorClassifications(4);
  ShowWashExtractorDosings();
  EXPECT_EQ(io.windowTitle(), QStringLiteral("[WashExtractorSettings] W2 (2)"));
  EXPECT_EQ(programs.windowTitle(), QStringLiteral("[Programs] (4) W4"));
  // ShowWashExtractorDosings takes no washer number, so the recipe table opens on washer 1.
  EXPECT_EQ(recipes.Maskin, 1) << "the recipe table always starts on washer 1";
  EXPECT_TRUE(recipes.isVisible());
  // An open table keeps the washer it shows, and its edits.
  Type(*io.Grid, 3, GridRow(1), QStringLiteral("5"));
  // The io table has an unsaved edit, so neither the shared choice nor the explicit show may move
  // it off washer 2.
  WasherDosing().SelectTableWasher(1);
  ShowWashExtractorSettings(1);
  EXPECT_EQ(io.Maskin, 2);
  EXPECT_EQ(io.Grid->Cells(3, GridRow(1)), QStringLiteral("5"));
  // The shared state is reset so that later tests start without a chosen washer.
  WasherDosing() = {};
}

TEST_F(WasherIoTable, TheColumnEditorChangesTheLimitsInUse) {
  TWashExtractorSettings form;
  form.show();
  // WhenModal is registered before the click because the editor opens modally inside
  // EditerHelpTextandMinMax1Click and has to be driven from within.
  zov::test::WhenModal<THelpMaxMinEdit>([](THelpMaxMinEdit* editor) {
    // In the editor, row 3 is grid column 3, and the callback sets that row's value in editor
    // column 4 to 60.
    EXPECT_EQ(editor->Grid->Cells(0, 3), QStringLiteral("3")) << "columns listed by number";
    editor->Grid->SetCells(4, 3, QStringLiteral("60"));
    editor->SaveClick();
  });
  form.EditerHelpTextandMinMax1Click();
  // MaxList now holds 60 as column 3's limit, taken from the editor without reloading the window.
  EXPECT_EQ(GetFieldText(form.MaxList, 3), QStringLiteral("60"));
  form.Grid->SetCurrentCell(3, GridRow(1));
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("75"));
  // The limit is applied when the cell is left, not while typing: the 75 stays until the current
  // cell moves, and then becomes 60.
  form.Grid->SetCurrentCell(4, GridRow(2));
  EXPECT_EQ(form.Grid->Cells(3, GridRow(1)), QStringLiteral("60")) << "clamped when left";
}

// Washer 1 as the picture shows it: the caption and the bottom panel name it, the two
// heading rows, a row per product, "Previous" off and "Next" on, and the column editor
// only for the administrator.
TEST_F(WasherIoTable, APictureOfTheWindow) {
  for (bool admin : {true, false}) {
    SCOPED_TRACE(admin);
    AdminAccess = admin;
    TWashExtractorSettings form;
    // A fixed size keeps the saved picture the same from run to run.
    form.resize(1000, 300);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorSettings] W1 (1)"));
    EXPECT_TRUE(form.InfoPanel->isVisible());
    EXPECT_EQ(form.InfoPanel->text(), form.windowTitle());
    EXPECT_EQ((QStringList{form.Grid->Cells(0, 0), form.Grid->Cells(1, 0), form.Grid->Cells(1, 1)}),
              (QStringList{"Product", "F1", "1"}));
    EXPECT_EQ((QStringList{form.Grid->Cells(0, GridRow(1)), form.Grid->Cells(0, GridRow(3))}),
              (QStringList{"1: Alkali", "3: Chlorine"}));
    // The cell shows the file's value for washer 1, row 1, field 2, unchanged by loading.
    EXPECT_EQ(form.Grid->Cells(2, GridRow(1)), IoField(1, 1, 2));
    EXPECT_TRUE(form.Grid->Structs().GetCell(5, 1)->CheckBox);
    EXPECT_FALSE(form.Forrige->isEnabled());
    EXPECT_TRUE(form.Neste->isEnabled());
    EXPECT_EQ(form.EditerHelpTextandMinMax1->isVisible(), admin);
    // Each access level is saved under its own picture name.
    zov::test::SaveWindowPicture(form, admin ? QStringLiteral("washer_io_table") : QStringLiteral("washer_io_table_user"));
  }
}

}  // namespace
