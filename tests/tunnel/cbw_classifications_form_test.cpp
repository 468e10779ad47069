// The tunnel program table editor and its pH dialog, offscreen on real CBWSetup,
// CBWDosing and VarFil files of two tunnels.
#include "tunnel/cbw_classifications_form.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/directories.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"
#include "tests/tunnel/cbw_editor_fixture.h"

namespace {

using zov::test::CbwEditorFixture;

// Every test builds the form on the fixture's two-tunnel files. The grid has two heading rows, so
// program p is on grid row 2 + p.
class CbwClassificationsForm : public CbwEditorFixture {
 protected:
  // Grid row of program p.
  static int GridRow(int p) { return 2 + p; }
  // Collects the first count cells of one grid row in column order, e.g. RowCells(form, 0, 4)
  // gives the first four headings.
  static QStringList RowCells(const TCBWClassifications& form, int row, int count) {
    QStringList cells;
    for (int c = 0; c < count; ++c) cells << form.Grid->Cells(c, row);
    return cells;
  }
  // Reads the pick list of the recipe column (grid column 1). The result is empty when the grid
  // has no combo box for that column.
  static QStringList ComboItems(const TCBWClassifications& form) {
    QStringList items;
    if (QComboBox* box = form.Grid->ComboBox(1))
      for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
};

TEST_F(CbwClassificationsForm, OneRowPerProgramFromZeroWithTheRecipesAsTheRecipeTableNamesThem) {
  TCBWClassifications form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[Programs] (1) Big CBW"));
  EXPECT_EQ(form.Grid->ColCount(), 13);
  // Two heading rows plus programs 0 to 5 make 8 rows.
  EXPECT_EQ(form.Grid->RowCount(), 2 + 6) << "programs 0 to 5";
  EXPECT_EQ(RowCells(form, 0, 4), (QStringList{"Prg", "Recipe", "Kilo", "HygTime"}));
  EXPECT_EQ(RowCells(form, 1, 4), (QStringList{"", "Choose", "kg", "s"}));
  // A recipe cell is the two-digit recipe number, a colon and the name; "00:" stands for no
  // recipe.
  EXPECT_EQ(RowCells(form, GridRow(0), 3), (QStringList{"0", "00:", "10"})) << "program 0 has its own row";
  EXPECT_EQ(RowCells(form, GridRow(1), 3), (QStringList{"1", "01:Whites", "35"})) << "saved with its old name";
  EXPECT_EQ(RowCells(form, GridRow(2), 3), (QStringList{"2", "02:Colours", "40"}));
  // Program 5 has no row in the file, yet it still gets a grid row, with "00:" and an empty Kilo.
  EXPECT_EQ(RowCells(form, GridRow(5), 3), (QStringList{"5", "00:", ""})) << "a missing program row";
  // Grid column 7 holds the four pH values, separated by commas.
  EXPECT_EQ(form.Grid->Cells(7, GridRow(1)), QStringLiteral("40,120,30,3"));
  // Recipe 2 exists but a later one is empty, so the list stops after "02:Colours".
  EXPECT_EQ(ComboItems(form), (QStringList{"01:Whites", "02:Colours"})) << "up to the first empty recipe";
  EXPECT_TRUE(form.Grid->Structs().GetCell(6, 1)->CheckBox);
  EXPECT_TRUE(form.Grid->Structs().GetCell(11, 1)->CheckBox);
  EXPECT_EQ(form.MNummer->text(), QStringLiteral("1"));
  EXPECT_TRUE(form.maxmin1->isEnabled());
  EXPECT_TRUE(form.CopyColumntonextwasher1->isEnabled());
  EXPECT_EQ(form.HelpSection, QStringLiteral("Help"));
}

TEST_F(CbwClassificationsForm, SavedEmptyRecipesAreZeroAndNoChangeIsLogged) {
  TCBWClassifications form;
  form.show();
  Type(*form.Grid, 2, GridRow(2), QStringLiteral("45"));
  form.LagreClick();
  // Each stored row has 13 ';'-separated fields. Program 5's absent row is written with all fields
  // empty, while program 6, past the last program, gets no row.
  EXPECT_EQ(Row(kCbwSetupFile, 1, QStringLiteral("0")), QStringLiteral("00:;10;;;;0;;;;;0;;"));
  EXPECT_EQ(Row(kCbwSetupFile, 1, QStringLiteral("1")), QStringLiteral("01:Whites;35;600;85;;1;40,120,30,3;;;;0;A;"));
  EXPECT_EQ(Row(kCbwSetupFile, 1, QStringLiteral("2")), QStringLiteral("02:Colours;45;;;;0;;;;;1;;"));
  EXPECT_EQ(Row(kCbwSetupFile, 1, QStringLiteral("5")), QStringLiteral("00:;;;;;;;;;;;;"));
  EXPECT_EQ(Row(kCbwSetupFile, 1, QStringLiteral("6")), QStringLiteral("<none>"));
  // Data holds only the four input files and Prod is empty, so a save here writes no change log.
  EXPECT_EQ(QDir(DataDir).entryList(QDir::Files), (QStringList{"CBWDosing.ini", "CBWIO.ini", "CBWSetup.ini", "VarFil.ini"}));
  EXPECT_EQ(QDir(ProdDir).entryList(QDir::Files), QStringList{});
}

TEST_F(CbwClassificationsForm, ARecipeRenamedInTheRecipeTableShowsItsNewNameAtTheNextLoad) {
  TCBWClassifications form;
  form.show();
  // The rename goes straight into the recipe file. LoadTunnel reads it again, and both the cell
  // and the pick list show "02:Darks".
  WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel1"), QStringLiteral("2"), QStringLiteral("Darks;1;"));
  form.LoadTunnel();
  EXPECT_EQ(form.Grid->Cells(1, GridRow(2)), QStringLiteral("02:Darks"));
  EXPECT_EQ(ComboItems(form), (QStringList{"01:Whites", "02:Darks"}));
}

TEST_F(CbwClassificationsForm, ThepHDialogOpensWithoutEditRightsAndItsValuesGoInOnlyThroughSave) {
  struct Case {
    const char* cell;
    std::vector<int> shown;
    const char* inserted;
  };
  // Each case gives the stored cell, the values the dialog shows and the cell after Min is raised
  // to 45. "0,200,5,0" is pulled to the nearest limits 30,140,10,1. An empty cell shows
  // 30,50,10,1, the same as a fresh dialog's ValueText.
  const Case cases[] = {
      {"40,120,30,3", {40, 120, 30, 3}, "45,120,30,3"},
      {"0,200,5,0", {30, 140, 10, 1}, "45,140,10,1"},  // the nearest limits
      {"", {30, 50, 10, 1}, "45,50,10,1"},
  };
  for (const Case& c : cases) {
    WriteIni(QLatin1String(kCbwSetupFile), QStringLiteral("Tunnel1"), QStringLiteral("1"),
             QStringLiteral("01:Whites;35;600;85;;1;") + QLatin1String(c.cell) + QStringLiteral(";;;;0;A;"));
    // With neither right set, the dialog still opens, but saving must not store anything.
    AdminAccess = false;
    RightSaveActive = false;
    TCBWClassifications form;
    form.resize(900, 300);
    form.show();
    // Only the first case saves pictures, so each picture name is written once.
    const bool picture = &c == &cases[0];
    if (picture) zov::test::SaveWindowPicture(form, QStringLiteral("tunnel_program_table"));
    std::vector<int> shown;
    QString caption;
    // Runs once the dialog is up: it notes the caption and the four values, raises Min to 45 and
    // presses Insert, which puts the values into the grid cell.
    zov::test::WhenModal<TpHLoggeVerdier>([&](TpHLoggeVerdier* dialog) {
      if (picture) zov::test::SaveWindowPicture(*dialog, QStringLiteral("tunnel_ph_dialog"));
      caption = dialog->windowTitle();
      shown = {dialog->SpinEdit1->value(), dialog->SpinEdit2->value(), dialog->SpinEdit3->value(),
               dialog->SpinEdit4->value()};
      dialog->SpinEdit1->setValue(45);
      dialog->Insert->click();
    });
    // A Ctrl+press on column 7 of program 1 is what opens the dialog.
    Press(*form.Grid, 7, GridRow(1), Qt::ControlModifier);
    EXPECT_EQ(caption, QStringLiteral("pH1 Program:1")) << c.cell;
    EXPECT_EQ(shown, c.shown) << c.cell;
    EXPECT_EQ(form.Grid->Cells(7, GridRow(1)), QString::fromLatin1(c.inserted)) << c.cell;
    EXPECT_TRUE(form.Lagre->isEnabled());
    // This first save runs without RightSaveActive and leaves the stored cell unchanged; the
    // second save, with the right, stores the inserted text.
    form.LagreClick();
    EXPECT_EQ(Stored(kCbwSetupFile, 1, 1, 7), QString::fromLatin1(c.cell)) << "no right to save";
    RightSaveActive = true;
    form.LagreClick();
    EXPECT_EQ(Stored(kCbwSetupFile, 1, 1, 7), QString::fromLatin1(c.inserted)) << c.cell;
  }
  // Without Ctrl, on another column, or on a heading row nothing opens.
  TCBWClassifications form;
  form.show();
  // A plain press, Ctrl on the check-box columns 6 and 11, and Ctrl on heading row 1: none of
  // these opens the dialog, so the grid stays unmodified.
  Press(*form.Grid, 7, GridRow(1));
  Press(*form.Grid, 6, GridRow(1), Qt::ControlModifier);
  Press(*form.Grid, 11, GridRow(1), Qt::ControlModifier);
  Press(*form.Grid, 8, 1, Qt::ControlModifier);
  EXPECT_FALSE(form.Grid->Modified());
}

TEST_F(CbwClassificationsForm, ThepHDialogHoldsItsLimits) {
  TpHLoggeVerdier dialog;
  struct Limit {
    QSpinBox* spin;
    int minimum, maximum;
    const char* label;
  };
  const Limit limits[] = {{dialog.SpinEdit1, 30, 100, "Min. pH value (*0.1)"},
                          {dialog.SpinEdit2, 50, 140, "Max. pH value (*0.1)"},
                          {dialog.SpinEdit3, 10, 600, "Delay timer (sec), before validate of pH"},
                          {dialog.SpinEdit4, 1, 10, "Number of errors before audibe alarm"}};
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  for (const Limit& l : limits) {
    EXPECT_EQ(l.spin->minimum(), l.minimum) << l.label;
    EXPECT_EQ(l.spin->maximum(), l.maximum) << l.label;
    // QSpinBox clamps values outside its range, so one past either end reads back as that end.
    l.spin->setValue(l.maximum + 1);
    EXPECT_EQ(l.spin->value(), l.maximum);
    l.spin->setValue(l.minimum - 1);
    EXPECT_EQ(l.spin->value(), l.minimum);
    EXPECT_TRUE(labels.contains(QLatin1String(l.label))) << l.label;
  }
  // A fresh dialog's text is the four minimums in order: 30,50,10,1.
  EXPECT_EQ(dialog.ValueText(), QStringLiteral("30,50,10,1"));
}

TEST_F(CbwClassificationsForm, NextAndPreviousAskFirstAndLoadTheOtherTunnelsOwnHeadings) {
  struct Case {
    int answer;
    int tunnel;
    const char* stored;
  };
  // Cancel stays on tunnel 1 and saves nothing. No moves to tunnel 2 without saving, so 35
  // remains. Yes stores the typed 50 and then moves.
  const Case cases[] = {{zov::IdCancel, 1, "35"}, {zov::IdNo, 2, "35"}, {zov::IdYes, 2, "50"}};
  for (const Case& c : cases) {
    WriteIni(QLatin1String(kCbwSetupFile), QStringLiteral("Tunnel1"), QStringLiteral("1"),
             QStringLiteral("01:Old name;35;600;85;;1;40,120,30,3;;;;0;A;"));
    TCBWClassifications form;
    form.show();
    Type(*form.Grid, 2, GridRow(1), QStringLiteral("50"));
    boxes.SetAnswer(c.answer);
    form.NesteClick();
    EXPECT_EQ(form.Tunnel, c.tunnel);
    EXPECT_EQ(Stored(kCbwSetupFile, 1, 1, 2), QString::fromLatin1(c.stored));
    if (c.tunnel == 2) {
      EXPECT_EQ(form.windowTitle(), QStringLiteral("[Programs] (2) Small CBW"));
      // Tunnel 2 brings its own heading rows and recipes, not tunnel 1's.
      EXPECT_EQ(RowCells(form, 0, 5), (QStringList{"Prg", "Ingen", "Heading", "I", "Filen"}));
      EXPECT_EQ(RowCells(form, 1, 3), (QStringList{"", "Free Text", ""}));
      EXPECT_EQ(RowCells(form, GridRow(1), 3), (QStringList{"1", "01:T2 Whites", "20"}));
      EXPECT_EQ(ComboItems(form), QStringList{"01:T2 Whites"});
      // Tunnel 2 is the last, so Next is disabled and Previous enabled.
      EXPECT_TRUE(form.Forrige->isEnabled());
      EXPECT_FALSE(form.Neste->isEnabled());
    }
  }
}

TEST_F(CbwClassificationsForm, ColumnCopiesGoToTheNextTunnelFromProgramZero) {
  TCBWClassifications form;
  form.show();
  // Column 2 (Kilo) is copied. Tunnel 2's program 1 takes 35 and keeps its own recipe name, and
  // tunnel 1's rows are left as they were.
  form.HoveredCol = 2;
  form.CopyColumntonextwasher1Click();
  EXPECT_EQ(Row(kCbwSetupFile, 2, QStringLiteral("0")), QStringLiteral(";"));
  EXPECT_EQ(Row(kCbwSetupFile, 2, QStringLiteral("1")), QStringLiteral("01:T2 Whites;35;;;;0;;;;;0;;"));
  EXPECT_EQ(Row(kCbwSetupFile, 1, QStringLiteral("2")), QStringLiteral("02:Colours;40;;;;0;;;;;1;;"));
  // Without administrator access, opening the popup disables both the column copy and the limits
  // entry.
  AdminAccess = false;
  form.PopupMenuPopup();
  EXPECT_FALSE(form.CopyColumntonextwasher1->isEnabled());
  EXPECT_FALSE(form.maxmin1->isEnabled());
}

TEST_F(CbwClassificationsForm, TheColumnHelpComesFromTheSharedHelpSection) {
  TCBWClassifications form;
  form.show();
  Hover(*form.Grid, 2, GridRow(1));
  // Column 3's help is only the "[Col:3]. " prefix, because the help section has no text for it.
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("[Col:2]. Kilo of the program"));
  Hover(*form.Grid, 3, GridRow(1));
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("[Col:3]. "));
}

}  // namespace
