// The tunnel I/O table editor and its row editor, offscreen on real CBWIO, CBWDosing and
// VarFil files of two tunnels.
#include "tunnel/cbw_settings_form.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/directories.h"
#include "core/settings_rows.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"
#include "tests/tunnel/cbw_editor_fixture.h"
#include "tunnel/io_edit_form.h"

namespace {

using zov::test::CbwEditorFixture;

// Adds the mapping from CBWIO rows to grid rows and the lookup of the row editor's frames, used by
// the I/O table tests below.
class CbwSettingsForm : public CbwEditorFixture {
 protected:
  // Grid row of CBWIO row r.
  static int GridRow(int r) { return 1 + r; }
  // Finds the row editor's frame for an I/O field by its object name, "EditCell" plus the field
  // number; it returns nullptr when no such frame exists, which the editor test checks for all 32
  // fields.
  static TEditorFrame* Frame(TIOEditForm* editor, int column) {
    return editor->findChild<TEditorFrame*>(QStringLiteral("EditCell") + QString::number(column));
  }
};

TEST_F(CbwSettingsForm, RowsFollowTheRecipeTablesProductsAndColumnsInUse) {
  struct Case {
    const char* name;
    bool admin;
    QStringList titles;
  };
  // In these titles the leading number counts only the shown rows, so hidden row 2 gets 0 and
  // Chlorine in row 3 gets 2; only the administrator sees the CBWIO row number in brackets.
  const Case cases[] = {
      {"administrator", true, {" 1:Alkali (1)", " 0:Acid   (2)", " 2:Chlorine (3)", " 3:Softener (4)"}},
      {"operator", false, {" 1:Alkali", " 0:Acid  ", " 2:Chlorine", " 3:Softener"}},
  };
  for (const Case& c : cases) {
    // AdminAccess is set before the form is built, so the load already sees the level the titles
    // depend on.
    AdminAccess = c.admin;
    TCBWSettings form;
    form.show();
    // Two heading rows (field names, then field numbers) sit above the four CBWIO rows, and column
    // 0 holds the titles ahead of the 32 fields.
    ASSERT_EQ(form.Grid->RowCount(), 2 + 4) << c.name;
    ASSERT_EQ(form.Grid->ColCount(), kIoFields + 1) << c.name;
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(form.Grid->Cells(0, GridRow(r)), c.titles[r - 1]) << c.name << " " << r;
    // Only row 2 gets height 0, because its dosing column has width 0 in CBWDosing's ColWidths for
    // tunnel 1.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(form.Grid->RowHeights(GridRow(r)) > 0, r != 2) << c.name << " " << r;
    EXPECT_EQ(form.VisibleRowCount, 4) << c.name << ": three rows in use, plus 1";
    EXPECT_EQ(form.Grid->Cells(0, 0), QStringLiteral("Product"));
    EXPECT_EQ(form.Grid->Cells(3, 0), QStringLiteral("F3"));
    EXPECT_EQ(form.Grid->Cells(3, 1), QStringLiteral("3"));
    // Field 12 of row 1 is the fixture's dosing group "103", shown as it is stored.
    EXPECT_EQ(form.Grid->Cells(12, GridRow(1)), QStringLiteral("103"));
    EXPECT_TRUE(form.Grid->Structs().GetCell(5, 1)->CheckBox);
    // The title joins the VarFil name with the tunnel number; the machine number is 3 here and 4
    // for tunnel 2, with the fixture's two washers.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[CBWSettings] Big CBW (1)     [Machine :3]"));
    EXPECT_EQ(form.MNummer->text(), QStringLiteral("1"));
    EXPECT_FALSE(form.Forrige->isEnabled());
    EXPECT_TRUE(form.Neste->isEnabled());
    EXPECT_FALSE(form.Kopierkolonnetilnestemaskin1->isEnabled()) << "until the menu opens on a column";
    EXPECT_EQ(form.EditerHelpTextandMinMax1->isEnabled(), c.admin);
    EXPECT_EQ(form.IniSection, QStringLiteral("Tunnel1"));
    EXPECT_EQ(form.HelpSection, QStringLiteral("Help1"));
  }
}

TEST_F(CbwSettingsForm, ATunnelWithoutNameOrHeadingShowsItsNumberAndThePlaceholderTitles) {
  // With no Tunnel sections in VarFil and no Heading line for tunnel 2 in CBWIO, the title falls
  // back to the bare tunnel number and the first four heading cells take fixed placeholder words,
  // one per column.
  tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nActiveUser=Kari\r\n");
  tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), "[Tunnel2]\r\n1=5;6;7;8;\r\n");
  TCBWSettings form;
  // The tunnel is chosen before show, so the load reads tunnel 2.
  form.SelectTunnel(2);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[CBWSettings] 2 (2)     [Machine :4]"));
  EXPECT_EQ((QStringList{form.Grid->Cells(1, 0), form.Grid->Cells(2, 0), form.Grid->Cells(3, 0), form.Grid->Cells(4, 0)}),
            (QStringList{"Ingen", "Heading", "I", "Filen"}));
  EXPECT_TRUE(form.Forrige->isEnabled());
  EXPECT_FALSE(form.Neste->isEnabled());
}

// AdminAccess drops only after show, so the limit is applied when a cell is selected, not when the
// table loads; each try starts from column 1 of grid row 3, a cell the operator may select.
TEST_F(CbwSettingsForm, BelowAdministratorLevelOnlyTheOperatorsFieldsAreSelected) {
  TCBWSettings form;
  form.show();
  AdminAccess = false;
  for (int column = 1; column <= kIoFields; ++column) {
    form.Grid->SetCurrentCell(1, GridRow(3));
    // The operator's fields are 1 to 4, 6 to 8 and 18; SetCurrentCell returns false for every
    // other column.
    const bool open = (column >= 1 && column <= 4) || (column >= 6 && column <= 8) || column == 18;
    EXPECT_EQ(form.Grid->SetCurrentCell(column, GridRow(1)), open) << column;
  }
  AdminAccess = true;
  EXPECT_TRUE(form.Grid->SetCurrentCell(17, GridRow(1)));
}

TEST_F(CbwSettingsForm, ATypedValueThatIsNoNumberIsRefusedWithTheBox) {
  TCBWSettings form;
  form.show();
  struct Case {
    int column;
    const char* typed;
    const char* kept;
  };
  // A refused value empties the cell and raises one box naming it, while a kept one raises none:
  // "1,2,3", "x" and "abc" are refused, "12,", "150,20", "12.5", "3,1" and "-3" are kept, and
  // column 5, the check box, keeps even "x".
  const Case cases[] = {{1, "12,", "12,"},   {1, "1,2,3", ""},   {4, "150,20", "150,20"}, {4, "x", ""},
                        {6, "12.5", "12.5"}, {32, "abc", ""},    {5, "x", "x"},           {14, "3,1", "3,1"},
                        {2, "-3", "-3"}};
  for (const Case& c : cases) {
    // Boxes are cleared on each case so that only this case's warning is compared.
    boxes.Clear();
    Type(*form.Grid, c.column, GridRow(1), QString::fromLatin1(c.typed));
    EXPECT_EQ(form.Grid->Cells(c.column, GridRow(1)), QString::fromLatin1(c.kept)) << c.column << " " << c.typed;
    if (QByteArray(c.kept).isEmpty())
      EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | ") + QString::fromLatin1(c.typed) +
                                             QStringLiteral(" Is NOT a valid dosage")});
    else
      EXPECT_TRUE(boxes.Boxes().empty()) << c.column << " " << c.typed;
  }
  // A ';' in a cell becomes a blank, with the base's warning.
  boxes.Clear();
  // Column 5 skips the number check, so only the ';' rule acts here; rows are stored ';'-separated
  // in the file.
  Type(*form.Grid, 5, GridRow(1), QStringLiteral("a;b"));
  EXPECT_EQ(form.Grid->Cells(5, GridRow(1)), QStringLiteral("a b"));
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | ; NOT a valide in this table")});
}

TEST_F(CbwSettingsForm, SaveClearsTheCountOfRowsWithoutFlowAndAsksTheGroupsToReload) {
  struct Case {
    const char* flowType;
    const char* count;
    const char* stored;
  };
  // Field 31 is stored as 0 when field 7 is 0 and the count is not empty; with flow type 1 or 6
  // the typed count is stored, and an empty count stays empty.
  const Case cases[] = {{"0", "3", "0"}, {"1", "3", "3"}, {"0", "0", "0"}, {"0", "", ""}, {"6", "4", "4"}};
  for (const Case& c : cases) {
    // Each case rewrites CBWIO and lowers the reload flags again, since the previous case's Save
    // changed both.
    WriteCbwIo();
    for (auto& group : TunnelGroupReload[1]) group = false;
    TCBWSettings form;
    form.show();
    Type(*form.Grid, 7, GridRow(3), QString::fromLatin1(c.flowType));
    Type(*form.Grid, 31, GridRow(3), QString::fromLatin1(c.count));
    form.LagreClick();
    EXPECT_EQ(Stored(kCbwIoFile, 1, 3, 31), QString::fromLatin1(c.stored)) << c.flowType << " / " << c.count;
    EXPECT_EQ(Stored(kCbwIoFile, 1, 3, 7), QString::fromLatin1(c.flowType));
    // Save raises reload flags 1 to 20 of the shown tunnel only; flag 21 and every flag of tunnel
    // 2 stay down.
    for (int g = 1; g <= 20; ++g) EXPECT_TRUE(TunnelGroupReload[1][g]) << g;
    EXPECT_FALSE(TunnelGroupReload[1][21]);
    for (int g = 1; g <= 20; ++g) EXPECT_FALSE(TunnelGroupReload[2][g]) << "only the shown tunnel reloads";
  }
  // Without the right to change set-up tables nothing is written and nothing reloads.
  WriteCbwIo();
  for (auto& group : TunnelGroupReload[1]) group = false;
  TCBWSettings form;
  form.show();
  // The right is dropped after the edit, so LagreClick itself checks it; the stored row must still
  // match the fixture's row byte for byte.
  RightSaveActive = false;
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("55"));
  form.LagreClick();
  EXPECT_EQ(Row(kCbwIoFile, 1, QStringLiteral("1")), QString::fromLatin1(IoRow(1, 1)));
  EXPECT_FALSE(TunnelGroupReload[1][1]);
}

TEST_F(CbwSettingsForm, EveryStoredChangeIsOneLineOfTheYearsIoLogBesideTheWashersLines) {
  // The washer I/O table's log of the year is the same file.
  tree.WriteFile(QStringLiteral("Data/IOSettings2024.Txt"),
                 "DateTime;Machine;User;Row;Product;Col;Function;From;To\r\n"
                 "04.03.2024 08:00:00;101;Ola;0;1: Alkali;3;F3;1;2;\r\n");
  // Save appends one line per changed field after the washer's existing line, except for field 1,
  // which is stored but not logged.
  TCBWSettings form;
  form.show();
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("45"));
  Type(*form.Grid, 25, GridRow(3), QStringLiteral("900"));
  Type(*form.Grid, 1, GridRow(1), QStringLiteral("12"));  // field 1 is not logged
  form.LagreClick();
  // Each new line holds the tunnel number as machine, ActiveUser from VarFil, the CBWIO row minus
  // one, the grid title, the column with its heading, and the old and new values, e.g. 1103 to 45
  // in field 3 of row 1.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/IOSettings2024.Txt")),
            "DateTime;Machine;User;Row;Product;Col;Function;From;To\r\n"
            "04.03.2024 08:00:00;101;Ola;0;1: Alkali;3;F3;1;2;\r\n"
            "05.03.2024 10:15:30;1;Kari;0; 1:Alkali (1);3;F3;1103;45;\r\n"
            "05.03.2024 10:15:30;1;Kari;2; 2:Chlorine (3);25;F25;1325;900;\r\n");
  EXPECT_EQ(Stored(kCbwIoFile, 1, 1, 1), QStringLiteral("12"));
}

TEST_F(CbwSettingsForm, AShortDosingCountWrittenByADosingThreadAfterTheLoadSurvivesTheSave) {
  TCBWSettings form;
  form.show();
  // Field 31 of rows 1 and 3 changes in the file after the load; Save must carry these values over
  // rather than write the grid's loaded 2, then show them in the grid.
  WriteIniRowField(QLatin1String(kCbwIoFile), QStringLiteral("Tunnel1"), QStringLiteral("1"), QStringLiteral("7"), 31);
  WriteIniRowField(QLatin1String(kCbwIoFile), QStringLiteral("Tunnel1"), QStringLiteral("3"), QStringLiteral("5"), 31);
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("45"));
  form.LagreClick();
  EXPECT_EQ(Stored(kCbwIoFile, 1, 1, 31), QStringLiteral("7"));
  EXPECT_EQ(Stored(kCbwIoFile, 1, 3, 31), QStringLiteral("5"));
  EXPECT_EQ(Stored(kCbwIoFile, 1, 1, 3), QStringLiteral("45"));
  EXPECT_EQ(form.Grid->Cells(31, GridRow(1)), QStringLiteral("7")) << "the grid shows what is stored";
}

TEST_F(CbwSettingsForm, TheRowEditorStepsOverTheShownRowsAndWritesEveryShownColumnIntoTheGrid) {
  TCBWSettings form;
  form.resize(1100, 300);
  form.show();
  // Writes pictures of the table and of the editor, which this test does not compare.
  zov::test::SaveWindowPicture(form, QStringLiteral("tunnel_io_table"));
  AdminAccess = false;  // the row editor is not limited to the operator's fields
  QStringList seen;
  // The callback runs while the modal row editor is open, after the press on column 0 of row 1
  // further down.
  zov::test::WhenModal<TIOEditForm>([&](TIOEditForm* editor) {
    zov::test::SaveWindowPicture(*editor, QStringLiteral("tunnel_io_row_editor"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral(" 1:Alkali (1)"));
    EXPECT_EQ(editor->Panel1->text(), QStringLiteral("2 5 1"));
    EXPECT_TRUE(editor->Neste->isEnabled());
    EXPECT_FALSE(editor->Forrige->isEnabled());
    // The editor opens on CBWIO row 1, the first shown row, so Previous is off, and Save stays off
    // until a field is edited.
    EXPECT_FALSE(editor->Lagre->isEnabled());
    for (int k = 1; k <= kIoFields; ++k) EXPECT_NE(Frame(editor, k), nullptr) << k;
    EXPECT_EQ(Frame(editor, 1)->Panel2->text(), QStringLiteral("F1"));
    EXPECT_EQ(Frame(editor, 1)->Panel3->text(), QStringLiteral("Water flushing timer in sec"));
    EXPECT_EQ(Frame(editor, 1)->Panel3->toolTip(), QStringLiteral("Water flushing timer in sec"));
    EXPECT_EQ(Frame(editor, 16)->Panel3->text(),
              QStringLiteral("Counter input channel number (C1 - C7) where the flow counter is connected"));
    EXPECT_EQ(Frame(editor, 9)->Panel3->text(), QString()) << "entries 9 and 17..36 stay empty";
    EXPECT_EQ(Frame(editor, 17)->Panel3->text(), QString());
    EXPECT_TRUE(Frame(editor, 5)->UsesCheckBox());
    EXPECT_FALSE(Frame(editor, 5)->CheckBox1->isChecked());
    EXPECT_EQ(Frame(editor, 3)->Edit1->text(), QStringLiteral("1103"));
    // Frames are stacked one under the other with a one-pixel gap.
    EXPECT_EQ(Frame(editor, 2)->y(), Frame(editor, 1)->y() + Frame(editor, 1)->height() + 1);
    // Next skips the hidden row 2.
    editor->NesteClick();
    // Field 3 shows which row is loaded, since its fixture value is tunnel*1000 + row*100 + 3:
    // 1303 is row 3, 1403 row 4.
    seen << editor->Panel1->text() + QStringLiteral(" / ") + Frame(editor, 3)->Edit1->text();
    editor->NesteClick();
    seen << editor->Panel1->text() + QStringLiteral(" / ") + Frame(editor, 3)->Edit1->text();
    // Row 4 is the last shown row, so Next is off there.
    EXPECT_FALSE(editor->Neste->isEnabled());
    EXPECT_TRUE(editor->Forrige->isEnabled());
    editor->ForrigeClick();
    seen << editor->Panel1->text() + QStringLiteral(" / ") + Frame(editor, 3)->Edit1->text();
    // Values typed and then left by Next are dropped.
    Frame(editor, 3)->Edit1->setText(QStringLiteral("dropped"));
    editor->NesteClick();
    editor->ForrigeClick();
    // Leaving the row by Next reloads field 3 from the grid, so the typed "dropped" is gone.
    EXPECT_EQ(Frame(editor, 3)->Edit1->text(), QStringLiteral("1303"));
    // A user's edit enables Save; it writes every shown column of the row, an operator's too.
    Frame(editor, 17)->Edit1->setText(QStringLiteral("3,4"));
    // setText does not emit textEdited, so the signal is emitted by hand to act as the user's edit
    // that enables Save.
    emit Frame(editor, 17)->Edit1->textEdited(QStringLiteral("3,4"));
    EXPECT_TRUE(editor->Lagre->isEnabled());
    // The box starts unchecked from the fixture's "0"; the click stores "1".
    Frame(editor, 5)->CheckBox1->click();
    Frame(editor, 22)->Edit1->setText(QStringLiteral("a;b"));
    // Fields 22 and 4 get text that is no number, so writing them into the grid runs the grid's
    // check.
    Frame(editor, 4)->Edit1->setText(QStringLiteral("x"));
    // The editor's Save writes into the grid, not into the file.
    editor->LagreClick();
  });
  // Before the press the window has no unsaved edits.
  EXPECT_FALSE(form.Lagre->isEnabled());
  Press(*form.Grid, 0, GridRow(1));
  // Row 2 never appears: Next goes from row 1 to 3 to 4, and Previous goes back to 3.
  EXPECT_EQ(seen, (QStringList{"4 5 2 / 1303", "5 5 3 / 1403", "4 5 2 / 1303"}));
  EXPECT_EQ(form.Grid->Cells(17, GridRow(3)), QStringLiteral("3,4"));
  EXPECT_EQ(form.Grid->Cells(5, GridRow(3)), QStringLiteral("1"));
  // No number: emptied, as typed into the grid (a ';' became a blank first).
  EXPECT_EQ(form.Grid->Cells(22, GridRow(3)), QString());
  EXPECT_EQ(form.Grid->Cells(4, GridRow(3)), QString());
  // The boxes come in column order, 4 before 22, and on this path the ';' replacement raises no
  // box of its own.
  EXPECT_EQ(BoxTexts(boxes), (QStringList{QStringLiteral("Warning !!! | x Is NOT a valid dosage"),
                                          QStringLiteral("Warning !!! | a b Is NOT a valid dosage")}));
  EXPECT_TRUE(form.Lagre->isEnabled());
  EXPECT_EQ(Row(kCbwIoFile, 1, QStringLiteral("3")), QString::fromLatin1(IoRow(1, 3))) << "the file waits for Save";
  EXPECT_EQ(form.findChildren<TEditorFrame*>().size(), 0) << "the frames are freed";
  // The right is set again before the window's own Save writes the edited row.
  RightSaveActive = true;
  form.LagreClick();
  EXPECT_EQ(Stored(kCbwIoFile, 1, 3, 17), QStringLiteral("3,4"));
  EXPECT_EQ(Stored(kCbwIoFile, 1, 3, 5), QStringLiteral("1"));
}

TEST_F(CbwSettingsForm, TheRowEditorClosedWithoutSaveLeavesTheWindowAsItWas) {
  TCBWSettings form;
  form.show();
  zov::test::WhenModal<TIOEditForm>([](TIOEditForm* editor) {
    // The press on grid row 4 opens the editor on the last shown row, so Next is off; BitBtn1
    // leaves without writing back.
    EXPECT_EQ(editor->Panel1->text(), QStringLiteral("5 5 3"));
    EXPECT_FALSE(editor->Neste->isEnabled());
    editor->BitBtn1->click();
  });
  Press(*form.Grid, 0, GridRow(4));
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_EQ(form.Grid->Cells(3, GridRow(4)), QStringLiteral("1403"));
  // A press on a heading row or a data cell opens nothing.
  Press(*form.Grid, 0, 1);
  Press(*form.Grid, 3, GridRow(1));
  EXPECT_EQ(form.findChildren<TEditorFrame*>().size(), 0);
}

TEST_F(CbwSettingsForm, ColumnCopiesGoToTheNextTunnel) {
  TCBWSettings form;
  form.show();
  struct Menu {
    bool admin;
    int column;
    bool enabled;
  };
  // For an administrator the copy entry is on for columns 1, 8, 12, 22 and 33 and off for 9, 10,
  // 16 and 31; on column 1 an operator gets it off.
  const Menu menus[] = {{true, 1, true},  {true, 8, true},   {true, 9, false},  {true, 10, false}, {true, 12, true},
                        {true, 16, false}, {true, 22, true}, {true, 31, false}, {true, 33, true},  {false, 1, false}};
  for (const Menu& m : menus) {
    AdminAccess = m.admin;
    // HoveredCol picks the column the menu acts on, and PopupMenuPopup sets the entry's state from
    // it and AdminAccess.
    form.HoveredCol = m.column;
    form.PopupMenuPopup();
    EXPECT_EQ(form.Kopierkolonnetilnestemaskin1->isEnabled(), m.enabled) << m.admin << " " << m.column;
  }
  AdminAccess = true;
  // SetCells alone does not mark the window modified, so Next further down moves without asking;
  // the copy still takes this unsaved 77.
  form.Grid->SetCells(3, GridRow(2), QStringLiteral("77"));
  form.HoveredCol = 3;
  form.Kopierkolonnetilnestemaskin1Click();
  for (int r = 1; r <= 4; ++r) {
    // Only field 3 of each of tunnel 2's rows is overwritten with tunnel 1's grid values, e.g.
    // 1103 for row 1 and 77 for row 2, while field 4 keeps tunnel 2's own values.
    EXPECT_EQ(Stored(kCbwIoFile, 2, r, 3), r == 2 ? QStringLiteral("77") : IoField(1, r, 3)) << r;
    EXPECT_EQ(Stored(kCbwIoFile, 2, r, 4), IoField(2, r, 4)) << r;
    EXPECT_EQ(Row(kCbwIoFile, 1, QString::number(r)), QString::fromLatin1(IoRow(1, r)))
        << "the window's own tunnel is written only by Save";
  }
  // From the last tunnel the column goes to a section no tunnel reads.
  form.NesteClick();
  ASSERT_EQ(form.Tunnel, 2);
  form.Kopierkolonnetilnestemaskin1Click();
  for (int r = 1; r <= 4; ++r) {
    // Each row of section Tunnel3 holds just ";", and neither tunnel 1's rows nor tunnel 2's
    // copied 77 change.
    EXPECT_EQ(Row(kCbwIoFile, 3, QString::number(r)), QStringLiteral(";")) << r;
    EXPECT_EQ(Row(kCbwIoFile, 1, QString::number(r)), QString::fromLatin1(IoRow(1, r)));
  }
  EXPECT_EQ(Stored(kCbwIoFile, 2, 2, 3), QStringLiteral("77"));
}

TEST_F(CbwSettingsForm, NextAndPreviousAskBeforeUnsavedEditsAreLost) {
  struct Case {
    int answer;
    int tunnel;
    const char* stored;
  };
  // Cancel stays on tunnel 1 and stores nothing, No moves on and drops the edit, and Yes stores 55
  // in field 3 of row 1 before it moves.
  const Case cases[] = {{zov::IdCancel, 1, "1103"}, {zov::IdNo, 2, "1103"}, {zov::IdYes, 2, "55"}};
  for (const Case& c : cases) {
    WriteCbwIo();
    TCBWSettings form;
    form.show();
    Type(*form.Grid, 3, GridRow(1), QStringLiteral("55"));
    // The recorder gives this answer to the question NesteClick asks, because Type marked the grid
    // modified.
    boxes.SetAnswer(c.answer);
    form.NesteClick();
    EXPECT_EQ(form.Tunnel, c.tunnel) << c.answer;
    EXPECT_EQ(Stored(kCbwIoFile, 1, 1, 3), QString::fromLatin1(c.stored)) << c.answer;
    if (c.tunnel == 2) {
      EXPECT_EQ(form.windowTitle(), QStringLiteral("[CBWSettings] Small CBW (2)     [Machine :4]"));
      EXPECT_EQ(form.MNummer->text(), QStringLiteral("2"));
      // After the move the grid holds tunnel 2's rows, e.g. 2103 in field 3 of row 1.
      EXPECT_EQ(form.Grid->Cells(3, GridRow(1)), IoField(2, 1, 3));
      // Tunnel 2's ColWidths has no 0, so its row 2 is shown.
      EXPECT_EQ(form.Grid->RowHeights(GridRow(2)) > 0, true) << "tunnel 2 uses all its columns";
      EXPECT_TRUE(form.Forrige->isEnabled());
      EXPECT_FALSE(form.Neste->isEnabled());
    }
  }
}

TEST_F(CbwSettingsForm, TheColumnHelpWarnsOnTheFlushTimers) {
  TCBWSettings form;
  form.show();
  // Hovering over heading row 1 shows the column's help from CBWIO's [Help1] section on navy;
  // column 2 shows a fixed warning on red instead.
  Hover(*form.Grid, 3, 1);
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Column:3, (F3)  Seconds of water before the product"));
  EXPECT_EQ(form.InfoPanel->palette().color(QPalette::Window), QColor(0, 0, 128));
  Hover(*form.Grid, 2, 1);
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Column:2, (F2)   ONLY INSERT VALUE IN HIGHEST SEQUENCE (Column 14)"));
  EXPECT_EQ(form.InfoPanel->palette().color(QPalette::Window), QColor(Qt::red));
}

TEST_F(CbwSettingsForm, TheLayoutIsKeptPerTunnel) {
  // The size keys end in the tunnel number, so Height2 and Width2 belong to tunnel 2.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[CBWSettings]\r\nHeight2=420\r\nWidth2=840\r\n");
  TCBWSettings form;
  form.SelectTunnel(2);
  form.show();
  EXPECT_EQ(form.size(), QSize(840, 420));
  form.resize(900, 450);
  // Closing writes the current size back under the same keys.
  form.close();
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("CBWSettings"), QStringLiteral("Width2"), QString()),
            QStringLiteral("900"));
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("CBWSettings"), QStringLiteral("Height2"), QString()),
            QStringLiteral("450"));
}

TEST_F(CbwSettingsForm, AFailedWriteIsShownAndTheEditsStayUnsaved) {
  TCBWSettings form;
  form.show();
  Type(*form.Grid, 3, GridRow(1), QStringLiteral("45"));
  const QString file = DataDir + QStringLiteral("CBWIO.ini");
  // A directory with the file's name makes every write to CBWIO.ini fail.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));
  form.LagreClick();
  // The box names the file and each row not written; Save stays enabled and no reload flag is
  // raised.
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | Could not write ") + file +
                                         QStringLiteral("\rRows not written: 1, 2, 3, 4")});
  EXPECT_TRUE(form.Lagre->isEnabled());
  EXPECT_FALSE(TunnelGroupReload[1][1]) << "nothing stored, nothing to reload";
  boxes.Clear();
  form.HoveredCol = 3;
  // The column copy fails the same way and names its target section with the rows it could not
  // write.
  form.Kopierkolonnetilnestemaskin1Click();
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | Could not write ") + file +
                                         QStringLiteral("\rRows not written: Tunnel2: 1, 2, 3, 4")});
}

}  // namespace

namespace {

TEST_F(CbwSettingsForm, TheRowEditorKeepsItsSizeInTheLayoutFile) {
  // The row editor's size keys carry no tunnel number.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[IOEditForm]\r\nHeight=500\r\nWidth=640\r\n");
  TIOEditForm editor;
  TCBWSettings form;
  form.show();
  QSize shown;
  // The editor must open at the stored size, and the size set here is written back when BitBtn1
  // closes it.
  zov::test::WhenModal<TIOEditForm>([&](TIOEditForm* dialog) {
    shown = dialog->size();
    dialog->resize(660, 520);
    dialog->BitBtn1->click();
  });
  Press(*form.Grid, 0, GridRow(1));
  EXPECT_EQ(shown, QSize(640, 500));
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("IOEditForm"), QStringLiteral("Width"), QString()),
            QStringLiteral("660"));
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("IOEditForm"), QStringLiteral("Height"), QString()),
            QStringLiteral("520"));
}

}  // namespace
