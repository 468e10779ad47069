// The product list and the product assignment windows, offscreen on real settings files.
#include "washer/product_forms.h"

#include "core/col_width_form.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/core/clocked_tree.h"
#include "tests/support/qt_print.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

using zov::test::ClockedTree;

// Product5 is empty, Product1 and Product3 share a name, and Weight1 is written with a decimal
// comma. Only Product1 has a value. The tests below rely on each of these.
const QByteArray kProducts =
    "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\nProduct3=Alkali\r\nProduct4=Chlorine\r\nProduct5=\r\n"
    "Product6=Softener\r\nProductValue1=12.5\r\n"
    "[ProductWeight]\r\nWeight1=1,15\r\nWeight2=1.3\r\n";

// Every test starts from the same product settings, and AdminAccess is reset on both entry and
// exit so that an administrator case cannot leak into the next test.
class ProductFormsTest : public ClockedTree {
 protected:
  void SetUp() override {
    ClockedTree::SetUp();
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), kProducts);
    AdminAccess = false;
  }
  void TearDown() override {
    AdminAccess = false;
    ClockedTree::TearDown();
  }
  // Clicks the centre of the cell in viewport coordinates as a user would. The tests expect this
  // click, and not SetCells, to enable Lagre.
  static void ClickCell(TMultiGrid& grid, int col, int row) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, row).center());
  }
};

TEST_F(ProductFormsTest, ProductListShowsValuesOnlyToAnAdministratorWithMonthReports) {
  struct Case {
    bool admin;
    bool monthReport;
    bool valueShown;
  };
  // The value column has a width only in the third case, where the user is an administrator and
  // MonthReport is True; each of the other two cases lacks one of these.
  for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    // The file is rewritten before each form is built, so that only the MonthReport section
    // differs between the cases.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   kProducts + (c.monthReport ? "[ZovMail]\r\nMonthReport=True\r\n" : ""));
    AdminAccess = c.admin;
    TProductSetups form;
    form.show();
    EXPECT_EQ(form.StringGrid1->ColWidths(3) > 0, c.valueShown) << c.admin << c.monthReport;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("[ProductSetups] "));
    EXPECT_EQ(form.StringGrid1->Cells(1, 0), QStringLiteral("Product"));
    EXPECT_EQ(form.StringGrid1->Cells(1, 1), QStringLiteral("Alkali"));
    // The weight is shown exactly as written, with the comma kept and not converted to a number.
    EXPECT_EQ(form.StringGrid1->Cells(2, 1), QStringLiteral("1,15"));
    EXPECT_EQ(form.StringGrid1->Cells(3, 1), QStringLiteral("12.5"));
    EXPECT_EQ(form.StringGrid1->Cells(0, 18), QStringLiteral("18"));
    // Saving stays disabled until a cell is clicked, as the next test shows.
    EXPECT_FALSE(form.Lagre->isEnabled());
    form.close();
  }
}

TEST_F(ProductFormsTest, ProductListSavesEveryRowAsItStandsAndItsGeometry) {
  TProductSetups form;
  form.show();
  ClickCell(*form.StringGrid1, 1, 2);
  EXPECT_TRUE(form.Lagre->isEnabled());
  form.StringGrid1->SetCells(1, 2, QStringLiteral("Acid 2"));
  form.StringGrid1->SetCells(2, 7, QStringLiteral("0,9"));
  form.Lagre->click();
  EXPECT_FALSE(form.Lagre->isEnabled());
  EXPECT_EQ(ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product2"), QString()), QStringLiteral("Acid 2"));
  EXPECT_EQ(ReadVarFil(QStringLiteral("ProductWeight"), QStringLiteral("Weight7"), QString()), QStringLiteral("0,9"));
  // The hidden value column is written as it stands.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Products"), QStringLiteral("ProductValue1"), QString()),
            QStringLiteral("12.5"));
  // With a default of "none", an empty result proves that the empty row 18 was written too, not
  // skipped.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product18"), QStringLiteral("none")), QString());
  form.close();
  // Closing the form writes its width to the layout file, so the width is read only after close().
  EXPECT_EQ(ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), QStringLiteral("ProductSetupsWidth"),
                       0),
            form.width());
}

class ProdEditTest : public ProductFormsTest {
 protected:
  // The file, both section names and the column to select are all set before show().
  void Open(TProdEditForm& form, int select) {
    form.RecipeFile = QStringLiteral("MachineDosing");
    form.ProductsSection = QStringLiteral("MachineDosing");
    form.WidthsSection = QStringLiteral("Heading");
    form.SelectColumn = select;
    form.show();
  }
  QString SavedProducts() const {
    return ReadIni(QStringLiteral("MachineDosing"), QStringLiteral("MachineDosing"), QStringLiteral("Products"),
                   QString());
  }
};

TEST_F(ProdEditTest, ShowsColumnsInUseAndTheColumnToSelect) {
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                 "[MachineDosing]\r\nProducts=1;2;3;6;\r\n[Heading]\r\nColWidths=30;100;50;0;50;0;\r\n");
  TProdEditForm form;
  Open(form, 4);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Products"));
  TMultiGrid& grid = *form.StringGrid1;
  // There is a header row plus one row for each of the four entries in Products.
  ASSERT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Column"));
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("Alkali"));
  EXPECT_EQ(grid.Cells(1, 4), QStringLiteral("Softener"));
  EXPECT_GT(grid.RowHeights(1), 0);
  // Among the six widths, only the fourth and sixth are 0. Row 2 is hidden, while row 4 is shown
  // only because it is the column to select.
  EXPECT_EQ(grid.RowHeights(2), 0);  // column 2 not in use
  EXPECT_GT(grid.RowHeights(4), 0);  // not in use, but the column to select
  EXPECT_EQ(grid.Row(), 4);
  // With product 5 empty, product 6 is not offered.
  EXPECT_EQ(grid.ComboBox(1)->count(), 4);
  EXPECT_FALSE(form.Lagre->isEnabled());
  form.close();
}

TEST_F(ProdEditTest, SaveMapsNamesToTheirFirstProductAndKeepsHiddenRows) {
  tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                 "[MachineDosing]\r\nProducts=1;2;3;6;\r\n[Heading]\r\nColWidths=30;100;50;0;50;50;\r\n");
  TProdEditForm form;
  Open(form, 6);  // beyond the last entry: empty rows up to it
  TMultiGrid& grid = *form.StringGrid1;
  // There is a header row plus rows 1 to 6, because the rows are extended up to the selected
  // column.
  ASSERT_EQ(grid.RowCount(), 7);
  EXPECT_EQ(grid.Cells(0, 6), QStringLiteral("6"));
  EXPECT_GT(grid.RowHeights(5), 0);
  ClickCell(grid, 1, 6);
  EXPECT_TRUE(form.Lagre->isEnabled());
  grid.SetCells(1, 6, QStringLiteral("Chlorine"));
  // Row 5 is empty and saves as 0, while row 6 "Chlorine" saves as 4, its place in the list.
  form.Lagre->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Row 3 "Alkali" goes to product 1; row 4 "Softener" is not in the list: 0.
  EXPECT_EQ(SavedProducts(), QStringLiteral("1;2;1;0;0;4;"));
  // Accepting the form also writes its height to the layout file under ProdEditForm.
  EXPECT_GT(ReadIniInt(QLatin1String(kLayoutIniFile), QStringLiteral("ProdEditForm"), QStringLiteral("Height"), 0),
            0);
}

}  // namespace
