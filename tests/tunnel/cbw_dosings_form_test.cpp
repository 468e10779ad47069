// The tunnel recipe table editor and its module text window, offscreen on real CBWDosing,
// CBWIO, CBWSetup and VarFil files of two tunnels.
#include "tunnel/cbw_dosings_form.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "core/application.h"
#include "core/directories.h"
#include "core/settings_rows.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_picture.h"
#include "tests/tunnel/cbw_editor_fixture.h"
#include "tunnel/cbw_classifications_form.h"
#include "tunnel/cbw_settings_form.h"
#include "washer/product_forms.h"
#include "washer/table_editor_hooks.h"

namespace {

using zov::test::CbwEditorFixture;

// Both table-editor hooks are replaced by recorders, so calibration and column tests add one line
// each to opened instead of opening windows.
class CbwDosingsForm : public CbwEditorFixture {
 protected:
  void SetUp() override {
    CbwEditorFixture::SetUp();
    // The hooks are emptied before use and again in TearDown. That way nothing from another test
    // remains, and no lambda capturing this outlives the fixture.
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
    CbwEditorFixture::TearDown();
  }
  // Grid row of recipe k.
  static int GridRow(int k) { return 1 + k; }
  // Reads every column of one row, so the length follows ColCount.
  static QStringList HeadingRow(const TCBWDosings& form, int row) {
    QStringList cells;
    for (int c = 0; c < form.Grid->ColCount(); ++c) cells << form.Grid->Cells(c, row);
    return cells;
  }
  // A checked item gets a trailing '*', e.g. "(1) :Chlorine*".
  static QStringList ItemTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* item : menu->actions()) texts << item->text() + (item->isChecked() ? "*" : "");
    return texts;
  }
  QStringList opened;
};

TEST_F(CbwDosingsForm, ColumnsAreTheTunnelsProductsWithTheModuleOrTheModuleTextBelow) {
  struct Case {
    bool admin;
    QStringList second;
  };
  // An administrator sees the module numbers in the second heading row; other users see the module
  // texts.
  const Case cases[] = {{true, {"", "Module", "1", "2", "3", "4"}}, {false, {"", "Module", "Mod A", "Mod B", "Mod C", "Mod D"}}};
  for (const Case& c : cases) {
    AdminAccess = c.admin;
    TCBWDosings form;
    form.resize(800, 300);
    form.show();
    if (c.admin) zov::test::SaveWindowPicture(form, QStringLiteral("tunnel_recipe_table"));
    EXPECT_EQ(HeadingRow(form, 0), (QStringList{"Nu", "Recipe/Products", "Alkali", "Acid", "Chlorine", "Softener"}));
    EXPECT_EQ(HeadingRow(form, 1), c.second) << c.admin;
    // Recipe k is on grid row 1 + k, yet the grid has 2 + 6 rows for six recipes.
    EXPECT_EQ(form.Grid->RowCount(), 2 + 6);
    // A width of 0 hides grid column 3, which is dosing column 2.
    EXPECT_EQ(form.Grid->ColWidths(3), 0) << "dosing column 2 is not in use";
    // Amounts show as stored, "2,5" keeping its comma.
    EXPECT_EQ((QStringList{form.Grid->Cells(0, GridRow(1)), form.Grid->Cells(1, GridRow(1)), form.Grid->Cells(2, GridRow(1)),
                           form.Grid->Cells(5, GridRow(1))}),
              (QStringList{"1", "Whites", "2,5", "3"}));
    EXPECT_EQ(form.Grid->Cells(0, GridRow(6)), QStringLiteral("6"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[CBWDosings] (1) Big CBW     [Machine :3]"));
    EXPECT_TRUE(form.MNummer->isVisible());
    EXPECT_TRUE(form.Neste->isVisible());
    EXPECT_EQ(form.Forrige->text(), QStringLiteral("First"));
    EXPECT_FALSE(form.Forrige->isEnabled()) << "tunnel 1 is the first";
    EXPECT_TRUE(form.Neste->isEnabled());
    EXPECT_EQ(form.MNummer->text(), QStringLiteral("1"));
    EXPECT_EQ(form.Regigerkolonnenavn1->isEnabled(), c.admin);
    EXPECT_EQ(form.Heading2values1->isEnabled(), c.admin);
    EXPECT_EQ(form.Editerhelptextes1->isVisible(), c.admin);
    EXPECT_EQ(form.CopyColumntonexttunnel1->isVisible(), c.admin);
    // The column-sizing option follows AdminAccess.
    EXPECT_EQ((form.Grid->Options() & goColSizing) != 0, c.admin) << "only an administrator resizes columns";
    EXPECT_EQ(form.HelpSection, QStringLiteral("Help1"));
  }
}

TEST_F(CbwDosingsForm, ProductListsAreReadByTheTwoCharacterRule) {
  struct Case {
    const char* products;
    int columns;
  };
  // "4;5" gives one column where "4;5;" gives two. An empty list and "0" give none, and spaces
  // around entries still give two.
  const Case cases[] = {{"4;5;", 2}, {"4;5", 1}, {"", 0}, {"0", 0}, {" 4 ; 5 ;", 2}};
  for (const Case& c : cases) {
    WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel1"), QStringLiteral("Products"), QLatin1String(c.products));
    TCBWDosings form;
    form.show();
    EXPECT_EQ(form.Grid->ColCount(), 2 + c.columns) << c.products;
  }
  // At most 35 product columns.
  QString many;
  // Forty entries are cut to 35 product columns, so the grid has 37.
  for (int i = 0; i < 40; ++i) many += QStringLiteral("4;");
  WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel1"), QStringLiteral("Products"), many);
  TCBWDosings form;
  form.show();
  EXPECT_EQ(form.Grid->ColCount(), 2 + 35);
}

TEST_F(CbwDosingsForm, AProductEntryThatIsNoNumberStopsTheHeadingsWithTheErrorBoxAndNothingIsWritten) {
  QStringList errors;
  // The handler collects each exception message with its sender's class name, so the error can be
  // checked without a box.
  SetAppExceptionHandler([&](const QObject* sender, const QString& message) {
    errors << SenderClassName(sender) + QStringLiteral(": ") + message;
  });
  WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel1"), QStringLiteral("Products"), QStringLiteral("4;x;6;"));
  const QByteArray before = tree.ReadFile(QStringLiteral("Data/CBWDosing.ini"));
  TCBWDosings form;
  form.show();
  // Removed right after the form is shown, so later errors go back to the default handling.
  SetAppExceptionHandler({});
  EXPECT_EQ(errors, QStringList{QStringLiteral("TCBWDosings: 'x' is not a valid integer value")});
  EXPECT_TRUE(form.ProductListBroken);
  Type(*form.Grid, 2, GridRow(1), QStringLiteral("7"));
  form.LagreClick();
  // With the product list broken, the save leaves the recipe file byte for byte as it was.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Data/CBWDosing.ini")), before);
}

TEST_F(CbwDosingsForm, WithOneTunnelTheNavigationIsHiddenAndTheLayoutKeysCarryTunnelOne) {
  NumberOfTunnels = 1;
  // With one tunnel, the layout keys are prefixed "1". The size is read from these keys, and on
  // close the new width 700 is written back.
  tree.WriteFile(QStringLiteral("Data/melbzovc.ini"), "[Program]\r\n1CBWDosingsHeight=410\r\n1CBWDosingsWidth=820\r\n");
  TCBWDosings form;
  form.show();
  EXPECT_FALSE(form.MNummer->isVisible());
  EXPECT_FALSE(form.Forrige->isVisible());
  EXPECT_FALSE(form.Neste->isVisible());
  EXPECT_EQ(form.size(), QSize(820, 410));
  form.resize(700, 400);
  form.close();
  EXPECT_EQ(ReadIni(QStringLiteral("melbzovc"), QStringLiteral("Program"), QStringLiteral("1CBWDosingsWidth"), QString()),
            QStringLiteral("700"));
}

TEST_F(CbwDosingsForm, TypedAmountsMustBeNumbers) {
  TCBWDosings form;
  form.show();
  struct Case {
    int column;
    const char* typed;
    const char* kept;
  };
  // "1,2,3" and "x" are cleared with one box each, while "2,5" and "." are kept. Column 1 is the
  // name, so any text is kept there.
  const Case cases[] = {{2, "2,5", "2,5"}, {2, "1,2,3", ""}, {4, "x", ""}, {5, ".", "."}, {1, "New name", "New name"}};
  for (const Case& c : cases) {
    boxes.Clear();
    Type(*form.Grid, c.column, GridRow(2), QString::fromLatin1(c.typed));
    EXPECT_EQ(form.Grid->Cells(c.column, GridRow(2)), QString::fromLatin1(c.kept)) << c.typed;
    // Exactly the cleared entries show a box, so the count is 1 when kept is empty and 0
    // otherwise.
    EXPECT_EQ(boxes.Boxes().size(), QByteArray(c.kept).isEmpty() ? 1u : 0u) << c.typed;
  }
  boxes.Clear();
  // A ';' in a name becomes a space and shows a warning, because ';' separates the fields of a
  // stored row.
  Type(*form.Grid, 1, GridRow(2), QStringLiteral("A;B"));
  EXPECT_EQ(form.Grid->Cells(1, GridRow(2)), QStringLiteral("A B"));
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | ; NOT a valide in this table")});
}

TEST_F(CbwDosingsForm, SaveLogsEachChangedAmountAndRefreshesTheProgramTablesRecipeNames) {
  // The program table is opened and closed first, so the check below shows that its names are
  // refreshed even while it is closed.
  TCBWClassifications programs;
  programs.show();
  programs.close();
  ASSERT_FALSE(programs.isVisible());
  TCBWDosings form;
  form.show();
  Type(*form.Grid, 1, GridRow(1), QStringLiteral("New whites"));  // the name is not logged
  Type(*form.Grid, 2, GridRow(1), QStringLiteral("4"));
  Type(*form.Grid, 5, GridRow(2), QStringLiteral("1.5"));
  form.LagreClick();
  // Recipe 1 keeps its other fields, and only the typed amount changes. "1.5" went into recipe 2,
  // not this row.
  EXPECT_EQ(Row(kCbwDosingFile, 1, QStringLiteral("1")), QStringLiteral("New whites;4;1;;3;"));
  // The log has a header and one line per changed amount, giving machine, user, recipe, row,
  // product, column, old and new value. The name change does not appear.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Prod/DosingSettings2024.Txt")),
            "DateTime;Machine;User;Recipe;Row;Product;Col;From;To\r\n"
            "05.03.2024 10:15:30;1;Kari;New whites;1;Alkali;2;2,5;4;\r\n"
            "05.03.2024 10:15:30;1;Kari;Colours;2;Softener;5;;1.5;\r\n");
  EXPECT_EQ(programs.Grid->Cells(1, 3), QStringLiteral("01:New whites")) << "refreshed while closed";
}

TEST_F(CbwDosingsForm, AnOpenProgramTableKeepsItsUnsavedEditsWhenTheRecipeNamesChange) {
  TCBWClassifications programs;
  programs.show();
  // Grid row 3 is program 1. Its unsaved Kilo 44 must survive the refresh, and program 2's name on
  // row 4 must change.
  Type(*programs.Grid, 2, 3, QStringLiteral("44"));
  TCBWDosings form;
  form.show();
  Type(*form.Grid, 1, GridRow(2), QStringLiteral("Darks"));
  form.LagreClick();
  EXPECT_EQ(programs.Grid->Cells(2, 3), QStringLiteral("44"));
  EXPECT_EQ(programs.Grid->Cells(1, 4), QStringLiteral("02:Darks"));
  EXPECT_TRUE(programs.Grid->Modified());
}

TEST_F(CbwDosingsForm, CalibrationAndTestsActOnTheProductColumnUnderTheMouseOnly) {
  TCBWDosings form;
  form.show();
  // Columns 0 and 1 are the number and the name, not products, so even with both rights nothing is
  // opened.
  for (int column : {0, 1}) {
    RightCalibratePumps = true;
    RightColumnTest = true;
    form.HoveredCol = column;
    form.PumpCalibrate1Click();
    form.PumpTest1Click(1);
  }
  EXPECT_TRUE(opened.isEmpty());
  // Dosing column 1 is of group 103: group 3.
  form.HoveredCol = 2;
  // Grid column c is dosing column c - 1. Column 2 calls calibrate for dosing column 1, product 4,
  // group 3; column 4 calls it for dosing column 3, product 6, group 1.
  form.PumpCalibrate1Click();
  form.HoveredCol = 4;
  form.PumpCalibrate1Click();
  // Pump, water and air tests run on the last hovered column with kinds 1, 2 and 3.
  for (QAction* test : {form.PumpTest1, form.WaterTest1, form.AirTest1}) test->trigger();
  RightCalibratePumps = false;
  RightColumnTest = false;
  // Once both rights are gone, neither call adds a line.
  form.PumpCalibrate1Click();
  form.PumpTest1Click(1);
  // Each line holds the hook's arguments in order, with the bool true shown as 1.
  EXPECT_EQ(opened, (QStringList{"calibrate 1 1 1 4 3", "calibrate 1 1 3 6 1", "test 1 1 3 1 6", "test 1 1 3 2 6",
                                 "test 1 1 3 3 6"}));
  EXPECT_EQ(form.PumpTest1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
  EXPECT_EQ(form.WaterTest1->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
  EXPECT_EQ(form.AirTest1->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
  form.PopupMenuPopup();
  EXPECT_FALSE(form.PumpCalibrate1->isEnabled());
  EXPECT_FALSE(form.PumpTest1->isVisible());
}

TEST_F(CbwDosingsForm, TheCalibrateGroupMenuHasOneSwitchPerDosingGroupOfTheShownColumns) {
  // Dosing column 4 shares group 3 with column 1 (as 203); column 3 is group 1.
  WriteIniRowField(QLatin1String(kCbwIoFile), QStringLiteral("Tunnel1"), QStringLiteral("4"), QStringLiteral("203"), 12);
  CalibrateMenuOpen = true;
  RightCalibratePumps = true;
  // Group 1 of tunnel 1 is switched on beforehand, so Chlorine starts checked.
  TunnelGroupCalibrate[1][1] = true;
  TCBWDosings form;
  form.show();
  EXPECT_TRUE(form.Calibrategroup1->menuAction()->isVisible());
  EXPECT_TRUE(form.Calibrategroup1->isEnabled());
  EXPECT_EQ(ItemTexts(form.Calibrategroup1), (QStringList{"(3) :Alkali", "(1) :Chlorine*", "(3) :Softener"}));
  QAction* alkali = form.Calibrategroup1->actions().at(0);
  // Alkali switches group 3 of tunnel 1 on and leaves tunnel 2's alone. Softener shares the group,
  // so it shows checked as well.
  alkali->trigger();
  EXPECT_TRUE(TunnelGroupCalibrate[1][3]);
  EXPECT_FALSE(TunnelGroupCalibrate[2][3]);
  EXPECT_EQ(ItemTexts(form.Calibrategroup1), (QStringList{"(3) :Alkali*", "(1) :Chlorine*", "(3) :Softener*"}));
  // Softener's item switches the shared group 3 off again, and both items lose their mark.
  form.Calibrategroup1->actions().at(2)->trigger();
  EXPECT_FALSE(TunnelGroupCalibrate[1][3]);
  EXPECT_EQ(ItemTexts(form.Calibrategroup1), (QStringList{"(3) :Alkali", "(1) :Chlorine*", "(3) :Softener"}));
  // A group whose remainder is outside 1..20 gives no item.
  WriteIniRowField(QLatin1String(kCbwIoFile), QStringLiteral("Tunnel1"), QStringLiteral("4"), QStringLiteral("121"), 12);
  form.BuildCalibrateGroupMenu();
  EXPECT_EQ(ItemTexts(form.Calibrategroup1), (QStringList{"(3) :Alkali", "(1) :Chlorine*"}));
  CalibrateMenuOpen = false;
  // With CalibrateMenuOpen false, the popup hides the whole submenu.
  form.PopupMenuPopup();
  EXPECT_FALSE(form.Calibrategroup1->menuAction()->isVisible());
}

TEST_F(CbwDosingsForm, TheModuleTextWindowEditsThirtyThreeTextsOfTheSecondHeadingRow) {
  QString products, headings;
  // Tunnel 2 is given 35 products and 35 headings, so the window's limit of 33 can be seen.
  for (int i = 1; i <= 35; ++i) {
    products += QStringLiteral("4;");
    headings += QStringLiteral("H%1;").arg(i);
  }
  WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel2"), QStringLiteral("Products"), products);
  WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel2"), QStringLiteral("Heading"), headings);
  // An empty ColWidths for tunnel 2 leaves none of its columns hidden.
  WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel2"), QStringLiteral("ColWidths"), QString());
  TModuleNumberForm texts;
  TCBWDosings form;
  form.SelectTunnel(2);
  form.show();
  form.Heading2values1->trigger();
  ASSERT_TRUE(texts.isVisible());
  EXPECT_EQ(texts.Grid->RowCount(), 33);
  EXPECT_EQ(texts.Grid->Cells(0, 0), QStringLiteral("1")) << "the module number, for an administrator";
  EXPECT_EQ(texts.Grid->Cells(1, 0), QStringLiteral("H1"));
  EXPECT_EQ(texts.Grid->Cells(1, 32), QStringLiteral("H33"));
  // Save stays disabled until GridClick follows an edit.
  EXPECT_FALSE(texts.Button1->isEnabled());
  // The ';' in "Zone;2" is stored as a space, since ';' separates the stored entries.
  texts.Grid->SetCells(1, 1, QStringLiteral("Zone;2"));
  texts.GridClick();
  ASSERT_TRUE(texts.Button1->isEnabled());
  texts.Button1Click();
  EXPECT_FALSE(texts.Button1->isEnabled());
  QString expected = QStringLiteral("H1;Zone 2;");
  for (int i = 3; i <= 33; ++i) expected += QStringLiteral("H%1;").arg(i);
  // Only 33 entries are written back, so H34 and H35 are lost.
  EXPECT_EQ(Row(kCbwDosingFile, 2, QStringLiteral("Heading")), expected) << "entries 34 and 35 are not kept";

  // Tunnel 1: the row of the hidden column is hidden.
  form.ForrigeClick();
  form.Heading2values1->trigger();
  EXPECT_EQ(texts.Grid->Cells(1, 1), QStringLiteral("Mod B"));
  EXPECT_EQ(texts.Grid->RowHeights(1), 0);
  EXPECT_GT(texts.Grid->RowHeights(0), 0);
  EXPECT_EQ(texts.Grid->Cells(0, 4), QString()) << "four product columns";
}

TEST_F(CbwDosingsForm, ColumnCopiesGoToTheNextTunnel) {
  TCBWDosings form;
  form.show();
  // Grid column 2 is dosing column 1. Tunnel 2's recipe 1 takes 2,5 and keeps its name and other
  // amounts.
  form.HoveredCol = 2;
  form.CopyColumntonexttunnel1Click();
  EXPECT_EQ(Row(kCbwDosingFile, 2, QStringLiteral("1")), QStringLiteral("T2 Whites;2,5;9;9;9;"));
  EXPECT_EQ(Row(kCbwDosingFile, 2, QStringLiteral("2")), QStringLiteral(";")) << "a missing row gains only its ';'";
  EXPECT_EQ(Row(kCbwDosingFile, 1, QStringLiteral("1")), QStringLiteral("Whites;2,5;1;;3;"));
  AdminAccess = false;
  form.HoveredCol = 4;
  form.CopyColumntonexttunnel1Click();
  // Without administrator access the copy does nothing, so tunnel 2's row keeps its earlier value.
  EXPECT_EQ(Row(kCbwDosingFile, 2, QStringLiteral("1")), QStringLiteral("T2 Whites;2,5;9;9;9;")) << "administrator only";
}

TEST_F(CbwDosingsForm, AddingAColumnClosesTheIoTableAndChangingProductsOpensTheAssignment) {
  TCBWSettings io;
  io.show();
  TCBWDosings form;
  form.show();
  form.Grid->SetCurrentCell(5, GridRow(1));
  // The new column takes the grid from 6 to 7 columns, and the open IO table closes.
  form.Leggtilkolonne1->trigger();
  EXPECT_FALSE(io.isVisible());
  EXPECT_EQ(form.Grid->ColCount(), 7);

  TProdEditForm assignment;
  QStringList seen;
  // The assignment dialog is checked for file, section and column, then rejected so nothing
  // changes. For hovered grid column 4 it opens on column 3.
  zov::test::WhenModal<TProdEditForm>([&](TProdEditForm* edit) {
    seen << edit->RecipeFile << edit->ProductsSection << edit->WidthsSection << QString::number(edit->SelectColumn);
    edit->reject();
  });
  form.HoveredCol = 4;
  form.Regigerkolonnenavn1Click();
  EXPECT_EQ(seen, (QStringList{"CBWDosing", "Tunnel1", "Tunnel1", "3"}));
}

TEST_F(CbwDosingsForm, NextAndFirstAskBeforeUnsavedEditsAreLost) {
  struct Case {
    int answer;
    int tunnel;
    const char* stored;
  };
  // Cancel stays on tunnel 1 and saves nothing. No moves without saving. Yes stores the typed 8
  // first.
  const Case cases[] = {{zov::IdCancel, 1, "Whites;2,5;1;;3;"}, {zov::IdNo, 2, "Whites;2,5;1;;3;"}, {zov::IdYes, 2, "Whites;8;1;;3;"}};
  for (const Case& c : cases) {
    WriteIni(QLatin1String(kCbwDosingFile), QStringLiteral("Tunnel1"), QStringLiteral("1"), QStringLiteral("Whites;2,5;1;;3;"));
    TCBWDosings form;
    form.show();
    Type(*form.Grid, 2, GridRow(1), QStringLiteral("8"));
    boxes.SetAnswer(c.answer);
    form.NesteClick();
    EXPECT_EQ(form.Tunnel, c.tunnel);
    EXPECT_EQ(Row(kCbwDosingFile, 1, QStringLiteral("1")), QString::fromLatin1(c.stored));
    if (c.tunnel == 2) {
      // Tunnel 2's title uses a different form from tunnel 1's.
      EXPECT_EQ(form.windowTitle(), QStringLiteral("[CBWDosings] ( 2 )"));
      EXPECT_EQ(form.Grid->Cells(1, GridRow(1)), QStringLiteral("T2 Whites"));
      EXPECT_EQ(form.MNummer->text(), QStringLiteral("2"));
      EXPECT_TRUE(form.Forrige->isEnabled());
      EXPECT_FALSE(form.Neste->isEnabled());
    }
  }
}

TEST_F(CbwDosingsForm, TheColumnHelpNamesTheDosingColumn) {
  TCBWDosings form;
  form.show();
  // On heading row 1, column 4 names its product number and product; the name column shows only
  // its heading.
  Hover(*form.Grid, 4, 1);
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Dosing in gram of product: 3, Chlorine  "));
  Hover(*form.Grid, 1, 1);
  EXPECT_EQ(form.InfoPanel->text(), QStringLiteral("Recipe/Products"));
}

}  // namespace

namespace {

TEST_F(CbwDosingsForm, AModuleTextSaveThatFailsNamesTheKeyAndSaveStaysEnabled) {
  TModuleNumberForm texts;
  TCBWDosings form;
  form.show();
  form.Heading2values1Click();
  texts.GridClick();
  const QString file = DataDir + QStringLiteral("CBWDosing.ini");
  // The file is replaced by a folder of the same name, so writing the module texts must fail.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));
  texts.Button1Click();
  // The box names the file and, after "\r", each key left unwritten. Button1 stays enabled, so the
  // save can be tried again.
  EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Warning !!! | Could not write ") + file +
                                         QStringLiteral("\rRows not written: Tunnel1: Heading")});
  EXPECT_TRUE(texts.Button1->isEnabled());
}

}  // namespace
