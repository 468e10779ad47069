/*
 * Exercises TBasisGridForm, a grid form that loads the numbered rows of an ini section into cells,
 * splitting each row's fields by ";", and writes them back on Save. The tests also cover clamping
 * to the Max/Min bounds, replacing semicolons and line breaks, change logging to a CSV file, and
 * prompting on close. They further cover column commands for adding, hiding, colouring and width,
 * popup numbering, and the THelpMaxMinEdit column editor. In each test, Table writes the section
 * first, then a TTestTable is built and shown, which triggers the load. Cells are changed through
 * Type as the in-place editor would change them, and the results are read back from the file with
 * Row. The global save and admin rights are switched on for every test and switched off again
 * afterwards.
 */
#include "core/basis_grid_form.h"

#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/help_max_min_edit.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/modal_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>

namespace {

// The smallest table: one fixed column and row, `dataColumns` data columns, rows keyed
// from 1 in "CBWDosing" [Tunnel1], bounds and column set-up in the same section.
class TTestTable : public TBasisGridForm {
 public:
  // Column 0 and row 0 are fixed, so data lives in columns 1..dataColumns and rows 1..dataRows,
  // and grid row n is stored under key "n".
  explicit TTestTable(int dataColumns = 4, int dataRows = 3) {
    IniFile = QStringLiteral("CBWDosing");
    IniSection = QStringLiteral("Tunnel1");
    MaxMinSection = QStringLiteral("Tunnel1");
    ColumnSetupSection = QStringLiteral("Tunnel1");
    Grid->SetColCount(dataColumns + 1);
    Grid->SetRowCount(dataRows + 1);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
  }
  // CanSave returns this value, so a test can refuse a save even when the user holds the save
  // right.
  bool allowSave = true;
  // Counts BeforeLoad calls; a single show is expected to load once.
  int loads = 0;
  std::vector<int> hoveredColumns;

 protected:
  bool CanSave() override { return allowSave; }
  void BeforeLoad() override { ++loads; }
  void ColumnHovered() override { hoveredColumns.push_back(HoveredCol); }
};

// ClockedTree provides the temporary tree and a fixed clock, which makes the change-log timestamps
// predictable.
class BasisGridFormTest : public zov::test::ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    RightSaveActive = true;
    AdminAccess = true;
  }
  void TearDown() override {
    RightSaveActive = false;
    AdminAccess = false;
    ClockedTree::TearDown();
  }
  // Replaces the whole file with a single [Tunnel1] section; the caller's lines must end in "\r\n"
  // because the bytes are appended exactly as given.
  void Table(const QByteArray& section) { tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"), "[Tunnel1]\r\n" + section); }
  QString Row(int key) const {
    return ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QString::number(key), QStringLiteral("<none>"));
  }
  // A user's edit of a cell, as the in-place editor hands it to the grid.
  static void Type(TBasisGridForm& form, int col, int row, const QString& text) {
    // Sets the cell and marks the grid modified before calling the handler, so the handler sees
    // the text and the modified flag as they are after a real edit; the check skips the call when
    // no handler is set.
    form.Grid->SetCells(col, row, text);
    form.Grid->SetModified(true);
    if (form.Grid->OnSetEditText) form.Grid->OnSetEditText(col, row, text);
  }

  // Records each message box instead of showing it, and answers from the queue a test fills with
  // QueueAnswers.
  zov::test::BoxRecorder boxes;
};

// Five data columns, so each row is written as five fields with a ";" after each one: row 1
// becomes "5;abc;;7;;" and row 3, which is missing from the file, becomes five empty fields.
TEST_F(BasisGridFormTest, ARowLoadsIntoItsCellsAndIsWrittenBackWithAFieldPerColumn) {
  Table("1=5;abc;;7\r\n2=\r\n");
  TTestTable form(5);
  // Set before show, so the load happens afterwards; row 2's empty line has no fields that reach
  // column 5, so the cell keeps "kept".
  form.Grid->SetCells(5, 2, QStringLiteral("kept"));
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("CBWDosing"));
  EXPECT_EQ(form.loads, 1);
  EXPECT_EQ((QStringList{form.Grid->Cells(1, 1), form.Grid->Cells(2, 1), form.Grid->Cells(3, 1), form.Grid->Cells(4, 1)}),
            (QStringList{"5", "abc", "", "7"}));
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_FALSE(form.Grid->Modified());
  // Save writes every row, including rows that were never in the file or edited.
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("5;abc;;7;;"));
  EXPECT_EQ(Row(2), QStringLiteral(";;;;kept;")) << "cells right of the last field keep what they held";
  EXPECT_EQ(Row(3), QStringLiteral(";;;;;"));
}

TEST_F(BasisGridFormTest, CellsAreClampedToTheColumnsBoundsWhenLeft) {
  struct Case {
    const char* max;
    const char* min;
    int col;
    const char* typed;
    const char* kept;
  };
  // Each case gives the Max and Min fields, the column, the typed text and the value left after
  // the cursor moves away. With Max 10 and Min 2, 12 becomes 10 and 1.4 becomes 2. Column 2, with
  // both bounds 0, keeps 12. Max 2.5 turns 3 into 2. "7,5" stays. Max 1 below Min 2 keeps 9.
  const Case cases[] = {
      {"10;0", "2;0", 1, "12", "10"}, {"10;0", "2;0", 1, "1.4", "2"},   {"10;0", "2;0", 2, "12", "12"},
      {"2.5;0", "0;0", 1, "3", "2"},  {"10;0", "2;0", 1, "7,5", "7,5"}, {"1;0", "2;0", 1, "9", "9"},
  };
  for (const Case& c : cases) {
    Table("Max=" + QByteArray(c.max) + "\r\nMin=" + QByteArray(c.min) + "\r\n");
    TTestTable form;
    form.show();
    form.Grid->SetCurrentCell(c.col, 1);
    Type(form, c.col, 1, QString::fromLatin1(c.typed));
    // Moving to another cell is what triggers the clamp, so the check comes only after the cursor
    // leaves the edited cell.
    form.Grid->SetCurrentCell(3, 2);
    EXPECT_EQ(form.Grid->Cells(c.col, 1), QString::fromLatin1(c.kept)) << c.max << " / " << c.min << " " << c.typed;
  }
}

TEST_F(BasisGridFormTest, OnlyAUserWithTheSaveRightSelectsCellsAndSaves) {
  Table("1=1;2;3;4\r\n");
  TTestTable form;
  form.show();
  // Without the save right, a move to another cell is refused, yet SelectedCol still records the
  // requested column.
  RightSaveActive = false;
  form.Grid->SetCurrentCell(1, 1);
  EXPECT_FALSE(form.Grid->SetCurrentCell(2, 2));
  EXPECT_EQ(form.SelectedCol, 2) << "remembered also when refused";
  // An administrator's copy leaves Paste on for the next user: the paste changes the
  // grid, but nothing is saved without the right.
  form.Grid->SetSelection({1, 1, 2, 1});
  // A one-value clipboard fills both selected cells, which is why row 1 is later saved as
  // "9;9;3;4;".
  QApplication::clipboard()->setText(QStringLiteral("9"));
  form.Liminnigrid1Click();
  EXPECT_TRUE(form.Grid->Modified());
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("1;2;3;4"));
  // With CanSave false the click writes nothing and the grid stays modified, even though the user
  // now holds the right.
  form.allowSave = false;
  RightSaveActive = true;
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("1;2;3;4")) << "CanSave false: nothing at all";
  EXPECT_TRUE(form.Grid->Modified());
  form.allowSave = true;
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("9;9;3;4;"));
  EXPECT_FALSE(form.Grid->Modified());
  EXPECT_FALSE(form.Lagre->isEnabled());
}

TEST_F(BasisGridFormTest, APasteIsAChangeAndItsSemicolonsBecomeBlanks) {
  Table("Max=5;0\r\nMin=1;0\r\n1=1;2;3;4\r\n");
  TTestTable form;
  form.show();
  form.Grid->SetCurrentCell(1, 1);
  // Copy enables Paste and turns off cell editing so that a range can be selected; the paste then
  // switches editing back on and disables Paste again.
  form.Kopierfragrid1Click();
  EXPECT_TRUE(form.Liminnigrid1->isEnabled());
  EXPECT_FALSE(form.Grid->Options() & goEditing) << "a range can be selected";
  // The ";" in the clipboard becomes a blank in each pasted cell, so the pasted text reads "8 x".
  // A single warning box is shown for the whole paste, not one per cell.
  QApplication::clipboard()->setText(QStringLiteral("8;x"));
  form.Grid->SetSelection({1, 1, 2, 2});
  form.Liminnigrid1Click();
  EXPECT_EQ(form.Grid->Cells(2, 2), QStringLiteral("8 x"));
  EXPECT_EQ(form.Grid->Cells(1, 2), QStringLiteral("1")) << "clamped: 8 x reads as 0, below 1";
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "one warning for the paste";
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Warning !!!"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("; NOT a valide in this table"));
  EXPECT_TRUE(form.Grid->Options() & goEditing);
  EXPECT_FALSE(form.Liminnigrid1->isEnabled());
  EXPECT_TRUE(form.Lagre->isEnabled());
  // A close now asks, and Yes saves the pasted cells.
  boxes.Clear();
  // Yes on the close prompt saves before the window closes; both pasted rows reach the file with
  // column 1 clamped to 1.
  boxes.QueueAnswers({zov::IdYes});
  EXPECT_TRUE(form.close());
  EXPECT_EQ(Row(1), QStringLiteral("1;8 x;3;4;"));
  EXPECT_EQ(Row(2), QStringLiteral("1;8 x;;;"));
}

TEST_F(BasisGridFormTest, EverySemicolonTypedIntoADataCellBecomesABlank) {
  // No Table call here, so the file starts empty; the saved row has four fields with "a b c" in
  // the third.
  TTestTable form;
  form.show();
  Type(form, 3, 2, QStringLiteral("a;b;c"));
  EXPECT_EQ(form.Grid->Cells(3, 2), QStringLiteral("a b c"));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  form.LagreClick();
  EXPECT_EQ(Row(2), QStringLiteral(";;a b c;;"));
}

TEST_F(BasisGridFormTest, TheChangeLogNamesEveryChangedCell) {
  Table("1=1;2;3\r\n2=1;2;4;5\r\n");
  TTestTable form;
  // With LogChanges on, each changed cell adds a line to a CSV named after the ini file in the
  // data folder, giving section, column, row, old value and new value; in this test cell (3,2)
  // goes from 4 to 6.
  form.LogChanges = true;
  form.show();
  Type(form, 3, 2, QStringLiteral("6"));
  form.LagreClick();
  const QByteArray log = tree.ReadFile(QStringLiteral("Data/CBWDosing.CSV"));
  EXPECT_TRUE(log.startsWith("DateTime;Section;Col;Row;From;To;\r\n")) << log.constData();
  const QList<QByteArray> lines = log.split('\n');
  ASSERT_EQ(lines.size(), 3) << log.constData();
  EXPECT_EQ(lines[1], "05.03.2024 10:15:30;Tunnel1;3;2;4;6;\r");
  // A second save appends below the header.
  Type(form, 1, 1, QStringLiteral("0"));
  form.LagreClick();
  EXPECT_TRUE(tree.ReadFile(QStringLiteral("Data/CBWDosing.CSV")).endsWith(";Tunnel1;1;1;1;0;\r\n"));
}

TEST_F(BasisGridFormTest, ASaveKeepsWhatAWorkerThreadWroteSinceTheShow) {
  Table("1=1;2;3;4\r\n");
  TTestTable form;
  form.show();
  // Field 3 of row 1 changes in the file after the load; the save keeps that value next to the
  // edited field 1 and also puts it back into the grid.
  WriteIniRowField(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("1"), QStringLiteral("33"), 3);
  Type(form, 1, 1, QStringLiteral("7"));
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("7;2;33;4;"));
  EXPECT_EQ(form.Grid->Cells(3, 1), QStringLiteral("33")) << "the grid shows what was stored";
}

TEST_F(BasisGridFormTest, ASaveThatCannotBeWrittenIsShownAndKeepsTheEditsUnsaved) {
  Table("1=1;2;3;4\r\n2=5;6;7;8\r\n");
  // Two data rows, so the failure message lists rows 1 and 2 as not written.
  TTestTable form(4, 2);
  form.LogChanges = true;
  form.show();
  Type(form, 2, 1, QStringLiteral("9"));
  // A folder in the file's place: the temp-and-rename write cannot replace it (a
  // read-only file would be replaced, and tests may run as root).
  const QString file = DataDir + QStringLiteral("CBWDosing.ini");
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));
  form.LagreClick();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Warning !!!"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Could not write ") + file + QStringLiteral("\rRows not written: 1, 2"));
  EXPECT_TRUE(form.Grid->Modified());
  EXPECT_TRUE(form.Lagre->isEnabled());
  EXPECT_EQ(form.Grid->Cells(2, 1), QStringLiteral("9"));
  EXPECT_FALSE(QFile::exists(form.ChangeLogFile())) << "nothing stored, nothing logged";
  // Once the file can be written again, the same Save stores the edit.
  ASSERT_TRUE(QDir().rmdir(file));
  // Restores the file with its original content; the same Save then writes the edit that is still
  // pending.
  Table("1=1;2;3;4\r\n2=5;6;7;8\r\n");
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("1;9;3;4;"));
  EXPECT_FALSE(form.Grid->Modified());
}

TEST_F(BasisGridFormTest, FieldsBeyondTheGridsColumnsAreKept) {
  Table("1=1;2;3;4;5;6;7\r\n");
  // Only three data columns, so the save replaces field 1 and writes fields 4 to 7 back unchanged.
  TTestTable form(3, 1);
  form.show();
  Type(form, 1, 1, QStringLiteral("9"));
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("9;2;3;4;5;6;7;"));
}

TEST_F(BasisGridFormTest, ALineBreakInACellIsWrittenAsABlank) {
  Table("1=1;2;3;4\r\n");
  TTestTable form;
  form.show();
  // The "\r\n" pair turns into a single blank, as do a lone "\n" and a lone "\r", which gives "a b
  // c d".
  Type(form, 2, 1, QStringLiteral("a\r\nb\nc\rd"));
  form.LagreClick();
  EXPECT_EQ(Row(1), QStringLiteral("1;a b c d;3;4;"));
  EXPECT_EQ(Row(2), QStringLiteral(";;;;"));
}

TEST_F(BasisGridFormTest, ClosingAsksOnlyWithUnsavedEdits) {
  Table("1=1;2;3;4\r\n");
  TTestTable form;
  form.show();
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(boxes.Boxes().empty());
  form.show();
  Type(form, 2, 1, QStringLiteral("5"));
  // Cancel keeps the window open and the edit in place; No then closes without writing, so row 1
  // stays as it was loaded.
  boxes.QueueAnswers({zov::IdCancel});
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Grid->Cells(2, 1), QStringLiteral("5"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Warning !"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Do you want to Save changed data before closing this menu ????"));
  EXPECT_EQ(boxes.Boxes()[0].buttons, zov::BoxButtons::YesNoCancel);
  boxes.QueueAnswers({zov::IdNo});
  EXPECT_TRUE(form.close());
  EXPECT_EQ(Row(1), QStringLiteral("1;2;3;4"));
  // Yes without the right to save keeps the window and the edit.
  form.show();
  Type(form, 2, 1, QStringLiteral("5"));
  RightSaveActive = false;
  boxes.QueueAnswers({zov::IdYes});
  EXPECT_FALSE(form.close());
  EXPECT_EQ(form.Grid->Cells(2, 1), QStringLiteral("5"));
}

TEST_F(BasisGridFormTest, AddingAColumnBeyondThirtySixShowsTheErrorBox) {
  // 35 data columns plus the fixed column make 36 columns, the limit given in the box; the add is
  // refused and the count stays at 36.
  TTestTable wide(35);
  wide.show();
  wide.Grid->SetCurrentCell(35, 1);
  wide.Leggtilkolonne1Click();
  EXPECT_EQ(wide.Grid->ColCount(), 36);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Caution ! To many colums totaly"));
  EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Max number of colums :36"));
  // A hidden column right of the current one is shown again instead.
  TTestTable narrow;
  narrow.show();
  narrow.Grid->SetCurrentCell(2, 1);
  // Deleting a column hides it with width 0; adding from the column to its left shows it again at
  // the default width instead of inserting a new one.
  narrow.Fjernkolonne1Click();
  EXPECT_EQ(narrow.Grid->ColWidths(2), 0);
  narrow.Grid->SetCurrentCell(1, 1);
  narrow.Leggtilkolonne1Click();
  EXPECT_EQ(narrow.Grid->ColWidths(2), narrow.Grid->DefaultColWidth());
  narrow.Grid->SetCurrentCell(4, 1);
  // With nothing hidden to the right, adding a column grows the grid from five to six columns.
  narrow.Leggtilkolonne1Click();
  EXPECT_EQ(narrow.Grid->ColCount(), 6);
}

TEST_F(BasisGridFormTest, HideAndShowEmptyRows) {
  // Row 2 has no line in the file, so Hide sets its height to 0; row 3 keeps its height because
  // one of its fields holds "x".
  Table("1=1;2\r\n3=;;x\r\n");
  TTestTable form;
  form.show();
  EXPECT_EQ(form.Skjul->text(), QStringLiteral("Hide"));
  form.SkjulClick();
  EXPECT_EQ(form.Skjul->text(), QStringLiteral("Show"));
  EXPECT_GT(form.Grid->RowHeights(1), 0);
  EXPECT_EQ(form.Grid->RowHeights(2), 0);
  EXPECT_GT(form.Grid->RowHeights(3), 0);
  // Hidden rows are saved too.
  form.LagreClick();
  EXPECT_EQ(Row(2), QStringLiteral(";;;;"));
  form.SkjulClick();
  EXPECT_EQ(form.Skjul->text(), QStringLiteral("Hide"));
  EXPECT_EQ(form.Grid->RowHeights(2), form.Grid->DefaultRowHeight());
}

TEST_F(BasisGridFormTest, ThePopupNumbersItsItemsAndKeepsColumnCommandsForAdministrators) {
  // Without the admin right, the column commands and Copy are disabled once the form is shown.
  AdminAccess = false;
  TTestTable form;
  form.show();
  for (QAction* item : {form.Lagrekolonnebredde1, form.Velgfargefordennekolonnen1, form.Kopierfragrid1,
                        form.Leggtilkolonne1, form.AddanewcolumnLeftside1, form.Fjernkolonne1})
    EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
  // Numbering a second time still gives "1:" and not a doubled prefix; separators are skipped, so
  // the seven items are numbered 1 to 7.
  form.NumberPopupItems();
  form.NumberPopupItems();
  QStringList captions;
  for (QAction* item : form.PopupMenu->actions())
    if (!item->isSeparator()) captions.append(item->text());
  EXPECT_EQ(captions, (QStringList{"1:Save Colum Setups", "2:Change color for current colum",
                                   "3:Add a new column (Right side)", "4:Add a new column (Left side)",
                                   "5:Delete current column", "6:Copy from grid", "7:Paste in grid"}));
  AdminAccess = true;
  // The items are enabled again only after the form is closed and shown a second time under the
  // admin right.
  form.close();
  form.show();
  EXPECT_TRUE(form.Fjernkolonne1->isEnabled());
}

TEST_F(BasisGridFormTest, ColumnColoursAndWidthsAreLoadedPaintedAndSaved) {
  // Marker values start at data column 1 while ColWidths starts at column 0, so 255 paints column
  // 1 red, 16711680 paints column 3 blue, and column 2 has width 0.
  Table("Marker=255;65280;16711680\r\nColWidths=30;60;0;70\r\n1=1;2;3;4\r\n");
  TTestTable form;
  form.resize(500, 300);
  form.show();
  QApplication::processEvents();
  EXPECT_FALSE(form.Grid->DefaultText);
  EXPECT_EQ(form.Grid->ColWidths(0), 30);
  EXPECT_EQ(form.Grid->ColWidths(2), 0);
  EXPECT_EQ(form.Grid->ColWidths(3), 70);
  const QImage shown = form.Grid->grab().toImage();
  const QRect red = form.Grid->CellRect(1, 2);
  const QRect blue = form.Grid->CellRect(3, 2);
  EXPECT_EQ(shown.pixelColor(red.left() + 2, red.center().y()), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(blue.left() + 2, blue.center().y()), QColor(0, 0, 255));
  // A new colour for the current column, saved with the widths.
  form.ColorDialog1 = [](QColor& colour) {
    colour = QColor(0, 128, 0);
    return true;
  };
  form.Grid->SetCurrentCell(4, 1);
  form.Velgfargefordennekolonnen1Click();
  form.Lagrekolonnebredde1Click();
  EXPECT_EQ(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("Marker"), QString()),
            QStringLiteral("255;65280;16711680;32768;"));
  EXPECT_EQ(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("ColWidths"), QString()),
            QStringLiteral("30;60;0;70;%1;").arg(form.Grid->ColWidths(4)));
}

TEST_F(BasisGridFormTest, TheColumnEditorShowsAndSavesEveryColumnHiddenOnesToo) {
  // Column 2 has width 0 in ColWidths, so its row in the editor is hidden; the [Help] section
  // gives column 2 its help text.
  Table("Heading=Water;Soap;Temp;pH;\r\nFreeText=a;b;c;d;\r\nColWidths=30;60;0;70;70;\r\nMax=10;20;30;40;\r\nMin=1;2;3;4;\r\n");
  tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                 tree.ReadFile(QStringLiteral("Data/CBWDosing.ini")) + "[Help]\r\n2=Soap help\r\n");
  TTestTable table;
  table.show();
  THelpMaxMinEdit editor;
  editor.FillColumns(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("x"), QStringLiteral("Help"),
                     QStringLiteral("Tunnel1"), table.Grid, true, true);
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("[HelpMaxMinEdit]"));
  // One editor row per table column plus the header row; in the assertions below, editor column 0
  // holds the number, 1 the heading, 3 the help text, 4 Max and 5 Min.
  EXPECT_EQ(editor.Grid->RowCount(), 5);
  EXPECT_EQ(editor.Grid->Cells(0, 2), QStringLiteral("2"));
  EXPECT_EQ(editor.Grid->Cells(1, 2), QStringLiteral("Soap"));
  EXPECT_EQ(editor.Grid->Cells(3, 2), QStringLiteral("Soap help"));
  EXPECT_EQ(editor.Grid->Cells(4, 3), QStringLiteral("30"));
  EXPECT_EQ(editor.Grid->RowHeights(2), 0) << "table column 2 is hidden";
  // A ";" typed into Min becomes a blank with one warning, so the saved Min field reads "3 5".
  editor.Grid->SetCells(5, 2, QStringLiteral("3;5"));
  editor.Grid->OnSetEditText(5, 2, QStringLiteral("3;5"));
  EXPECT_EQ(editor.Grid->Cells(5, 2), QStringLiteral("3 5"));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  editor.Grid->SetCells(4, 2, QStringLiteral("25"));
  editor.SaveClick();
  // Only Max and Min change; the FreeText and Help values read back exactly as they were written.
  EXPECT_EQ(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("Max"), QString()),
            QStringLiteral("10;25;30;40;"));
  EXPECT_EQ(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("Min"), QString()),
            QStringLiteral("1;3 5;3;4;"));
  EXPECT_EQ(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QStringLiteral("FreeText"), QString()),
            QStringLiteral("a;b;c;d;"));
  EXPECT_EQ(ReadIni(QStringLiteral("CBWDosing"), QStringLiteral("Help"), QStringLiteral("2"), QString()),
            QStringLiteral("Soap help"));
  // Exit writes nothing.
  zov::test::WhenModal<THelpMaxMinEdit>([](THelpMaxMinEdit* dialog) { dialog->Avslutt->click(); });
  editor.EditColumns(QStringLiteral("CBWDosing"), QStringLiteral("Tunnel1"), QString(), QStringLiteral("Help"),
                     QStringLiteral("Tunnel1"), table.Grid, false, false);
  // With both flags false, editor column 1 has width 0 and column 0 holds the table's heading
  // cell.
  EXPECT_EQ(editor.Grid->ColWidths(1), 0);
  EXPECT_EQ(editor.Grid->Cells(0, 1), table.Grid->Cells(1, 0));
}

}  // namespace
