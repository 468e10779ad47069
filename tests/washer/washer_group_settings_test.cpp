// The washer group settings and the variable settings windows, offscreen on a real VarFil.
#include "washer/washer_group_settings.h"

#include <QPushButton>
#include <QTabWidget>

#include "tests/support/window_picture.h"
#include "tests/washer/washer_table_fixture.h"
#include "washer/dosing_lookups.h"

namespace {

using zov::test::WasherTableFixture;

// Two washers. Washer 1 has a name, group 2 and a low speed of 150, while washer 2's section is
// empty. Products 1, 2, 3 and 5 are named, and Weight2 is not a number.
class WasherGroupSettings : public WasherTableFixture {
 protected:
  void SetUp() override {
    WasherTableFixture::SetUp();
    NumberOfWashers = 2;
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Program]\r\nWashExtractors=2\r\n[Extractor1]\r\nName=Left\r\nMachineGroup=2\r\n"
                   "LowSpeedVolume=150\r\n[Extractor2]\r\n"
                   "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\nProduct3=Chlorine\r\nProduct5=Late\r\n"
                   "[ProductWeight]\r\nWeight1=1,15\r\nWeight2=heavy\r\n");
  }
  static QString Key(int washer, const char* key) {
    return ReadVarFil(QStringLiteral("Extractor") + QString::number(washer), QLatin1String(key), QStringLiteral("<none>"));
  }
  // Sends a left mouse-down at the cell centre, the way a user's click arrives; SetCells alone
  // does not stand in for it.
  static void Click(TMultiGrid& grid, int col, int row) {
    grid.OnMouseDown(Qt::LeftButton, Qt::NoModifier, grid.CellRect(col, row).center().x(),
                     grid.CellRect(col, row).center().y());
  }
};

// Washer 2 has no keys, so its row shows the defaults 1, 200, 700 and 1200. Save writes those
// defaults as well as the edited values, and each cell is written as typed.
TEST_F(WasherGroupSettings, MissingKeysShowTheirDefaultsAndSaveWritesThemAsTyped) {
  TGroupSetups form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[GroupSetups] "));
  EXPECT_EQ((QStringList{form.StringGrid1->Cells(0, 0), form.StringGrid1->Cells(1, 0), form.StringGrid1->Cells(4, 0)}),
            (QStringList{"Machine", "Group", "High Speed"}));
  EXPECT_EQ((QStringList{form.StringGrid1->Cells(0, 1), form.StringGrid1->Cells(1, 1), form.StringGrid1->Cells(2, 1)}),
            (QStringList{"(1) Left", "2", "150"}));
  EXPECT_EQ((QStringList{form.StringGrid1->Cells(0, 2), form.StringGrid1->Cells(1, 2), form.StringGrid1->Cells(2, 2),
                         form.StringGrid1->Cells(3, 2), form.StringGrid1->Cells(4, 2)}),
            (QStringList{"(2) ", "1", "200", "700", "1200"}));
  EXPECT_FALSE(form.Lagre->isEnabled());
  // Here the click, not the typed text, is what turns Save on.
  Click(*form.StringGrid1, 3, 1);
  EXPECT_TRUE(form.Lagre->isEnabled());
  form.StringGrid1->SetCells(3, 1, QStringLiteral("about 500"));
  form.StringGrid1->SetCells(4, 1, QStringLiteral("9\r\n00"));
  form.LagreClick();
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_EQ(Key(1, "MediumSpeedVolume"), QStringLiteral("about 500")) << "no number check";
  EXPECT_EQ(Key(1, "HighSpeedVolume"), QStringLiteral("9 00")) << "a line break cannot stand in a value";
  EXPECT_EQ(Key(2, "MachineGroup"), QStringLiteral("1"));
  EXPECT_EQ(Key(2, "LowSpeedVolume"), QStringLiteral("200"));
  EXPECT_EQ(Key(2, "MediumSpeedVolume"), QStringLiteral("700"));
  EXPECT_EQ(Key(2, "HighSpeedVolume"), QStringLiteral("1200"));
}

// Without admin access the grid lacks goEditing, a click leaves Save off, and a forced LagreClick
// leaves MachineGroup at 2. In the variable settings window, OK and Save are both off, and a
// forced OK leaves Weight1 unchanged.
TEST_F(WasherGroupSettings, OnlyAnAdministratorEditsAndSaves) {
  AdminAccess = false;
  TGroupSetups form;
  form.show();
  EXPECT_FALSE(form.StringGrid1->Options() & goEditing);
  Click(*form.StringGrid1, 1, 1);
  EXPECT_FALSE(form.Lagre->isEnabled());
  form.StringGrid1->SetCells(1, 1, QStringLiteral("5"));
  form.LagreClick();
  EXPECT_EQ(Key(1, "MachineGroup"), QStringLiteral("2"));

  TVariableSettings settings;
  settings.show();
  EXPECT_FALSE(settings.OKBtn->isEnabled());
  EXPECT_FALSE(settings.Lagre->isEnabled());
  settings.StringGrid1->SetCells(1, 1, QStringLiteral("2"));
  settings.OKBtnClick();
  EXPECT_EQ(ReadVarFil(QStringLiteral("ProductWeight"), QStringLiteral("Weight1"), QString()), QStringLiteral("1,15"));
}

// Rows are a heading plus products 1 to 3, since Product4 is missing. Product 3 has no weight, so
// its cell is empty. Save writes the name and weight as typed and leaves Product5 untouched.
TEST_F(WasherGroupSettings, TheProductPageEndsAtTheFirstMissingName) {
  TVariableSettings form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[VariableSettings]"));
  EXPECT_EQ(form.PageControl->currentIndex(), TVariableSettings::kProductPage);
  EXPECT_EQ(form.StringGrid1->RowCount(), 4) << "products 1 to 3; product 5 is beyond the gap";
  EXPECT_EQ((QStringList{form.StringGrid1->Cells(0, 0), form.StringGrid1->Cells(1, 0), form.StringGrid1->Cells(0, 3),
                         form.StringGrid1->Cells(1, 1), form.StringGrid1->Cells(1, 3)}),
            (QStringList{"Product", "Weight", "Chlorine", "1,15", ""}));
  form.StringGrid1->SetCells(0, 3, QStringLiteral("Chlorine 12%"));
  form.StringGrid1->SetCells(1, 3, QStringLiteral("1.2"));
  form.LagreClick();
  EXPECT_EQ(ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product3"), QString()), QStringLiteral("Chlorine 12%"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ProductWeight"), QStringLiteral("Weight3"), QString()), QStringLiteral("1.2"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product5"), QString()), QStringLiteral("Late"));
  // A weight that is no number is kept as typed and reads 1.0 where it is used.
  EXPECT_EQ(ReadVarFil(QStringLiteral("ProductWeight"), QStringLiteral("Weight2"), QString()), QStringLiteral("heavy"));
  EXPECT_EQ(ReadProductWeight(2), 1.0);
}

// Changes on the product page are reloaded from the file when the page changes, without a
// question. A changed group on the groups page raises one question, whether the window is closed
// or the page is changed: Yes stores 3 and No keeps 2.
TEST_F(WasherGroupSettings, OnlyTheGroupsPageAsksBeforeItsChangesAreLost) {
  {
    // A changed weight and a page change: no question, and the change is gone.
    TVariableSettings form;
    form.show();
    form.StringGrid1->SetCells(1, 1, QStringLiteral("2"));
    form.PageControl->setCurrentIndex(TVariableSettings::kGroupsPage);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(form.StringGrid2->Cells(0, 1), QStringLiteral("(1) Left"));
    EXPECT_EQ(form.StringGrid2->Cells(4, 0), QStringLiteral("High Speed"));
    form.PageControl->setCurrentIndex(TVariableSettings::kProductPage);
    EXPECT_EQ(form.StringGrid1->Cells(1, 1), QStringLiteral("1,15"));
  }
  struct Case {
    const char* how;
    int answer;
    const char* stored;
  };
  const Case cases[] = {{"close", zov::IdNo, "2"}, {"close", zov::IdYes, "3"}, {"page", zov::IdYes, "3"},
                        {"page", zov::IdNo, "2"}};
  for (const Case& c : cases) {
    // VarFil is rewritten for every case, so a 3 stored by an earlier case cannot carry into the
    // next.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nWashExtractors=2\r\n[Extractor1]\r\nMachineGroup=2\r\n"
                                                      "[Products]\r\nProduct1=Alkali\r\n");
    TVariableSettings form;
    form.show();
    form.PageControl->setCurrentIndex(TVariableSettings::kGroupsPage);
    Click(*form.StringGrid2, 1, 1);
    form.StringGrid2->SetCells(1, 1, QStringLiteral("3"));
    // The boxes are cleared just before the close or page change, so only the question that step
    // raises is counted.
    boxes.Clear();
    boxes.SetAnswer(c.answer);
    if (QLatin1String(c.how) == QLatin1String("close")) {
      EXPECT_TRUE(form.close());
    } else {
      form.PageControl->setCurrentIndex(TVariableSettings::kProductPage);
    }
    EXPECT_EQ(BoxTexts(boxes), QStringList{QStringLiteral("Change data | Save changed Setups ?")}) << c.how;
    EXPECT_EQ(Key(1, "MachineGroup"), QString::fromLatin1(c.stored)) << c.how << " " << c.answer;
  }
  // OK stores the page in front and clears the flag: closing then asks nothing.
  TVariableSettings form;
  form.show();
  form.PageControl->setCurrentIndex(TVariableSettings::kGroupsPage);
  Click(*form.StringGrid2, 1, 2);
  form.StringGrid2->SetCells(1, 2, QStringLiteral("4"));
  form.OKBtnClick();
  EXPECT_EQ(Key(2, "MachineGroup"), QStringLiteral("4"));
  boxes.Clear();
  form.close();
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Both windows as their pictures show them: the group window with its five headings, a
// row per washer and "Save" off until a click; the variable settings opened on the product
// page and then showing the groups page with the same rows.
TEST_F(WasherGroupSettings, PicturesOfBothWindows) {
  // Three rows: the heading and one row per washer.
  TGroupSetups groups;
  groups.show();
  EXPECT_EQ(groups.windowTitle(), QStringLiteral("[GroupSetups] "));
  EXPECT_EQ(groups.StringGrid1->RowCount(), 3);
  QStringList headings;
  for (int c = 0; c < 5; ++c) headings << groups.StringGrid1->Cells(c, 0);
  EXPECT_EQ(headings, (QStringList{"Machine", "Group", "Low Speed", "Medium Speed", "High Speed"}));
  EXPECT_EQ(groups.StringGrid1->Cells(0, 1), QStringLiteral("(1) Left"));
  EXPECT_TRUE(groups.Lagre->isVisible());
  EXPECT_FALSE(groups.Lagre->isEnabled());
  EXPECT_TRUE(groups.Lukk->isEnabled());
  zov::test::SaveWindowPicture(groups, QStringLiteral("washer_group_setups"));

  // The groups page uses the same five headings, and its washer 2 row matches the group window's
  // row cell for cell. Both buttons are on here, unlike Save in the group window.
  TVariableSettings settings;
  settings.show();
  EXPECT_EQ(settings.windowTitle(), QStringLiteral("[VariableSettings]"));
  EXPECT_EQ(settings.PageControl->currentIndex(), TVariableSettings::kProductPage);
  EXPECT_EQ((QStringList{settings.PageControl->tabText(0), settings.PageControl->tabText(1)}),
            (QStringList{"Product-Information", "Extractor-Groups"}));
  EXPECT_EQ((QStringList{settings.StringGrid1->Cells(0, 0), settings.StringGrid1->Cells(1, 0),
                         settings.StringGrid1->Cells(0, 1), settings.StringGrid1->Cells(1, 1)}),
            (QStringList{"Product", "Weight", "Alkali", "1,15"}));
  EXPECT_TRUE(settings.StringGrid1->isVisible());
  // Changing the page hides StringGrid1 and shows StringGrid2.
  settings.PageControl->setCurrentIndex(TVariableSettings::kGroupsPage);
  EXPECT_TRUE(settings.StringGrid2->isVisible());
  EXPECT_FALSE(settings.StringGrid1->isVisible());
  for (int c = 0; c < 5; ++c) EXPECT_EQ(settings.StringGrid2->Cells(c, 0), headings[c]) << c;
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(settings.StringGrid2->Cells(c, 2), groups.StringGrid1->Cells(c, 2)) << "washer 2, column " << c;
  EXPECT_TRUE(settings.OKBtn->isEnabled());
  EXPECT_TRUE(settings.Lagre->isEnabled());
  zov::test::SaveWindowPicture(settings, QStringLiteral("washer_variable_settings"));
}

}  // namespace
