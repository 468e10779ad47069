/*
 * Builds and runs the two product windows on one shared layout: a grid above a right-aligned row
 * of Save and Close buttons. The product list window reloads names, weights and values of each
 * product number from VarFil on every show, enables Save on any mouse press in the grid, and
 * writes the whole grid back into two VarFil sections. The assignment window offers product names
 * in a combo column, one row per dosing column of the recipe table, writes the table's "Products"
 * list back as product positions and closes with OK. Each constructor publishes its window in a
 * global pointer that its destructor clears.
 */
#include "washer/product_forms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "core/col_width_form.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "washer/dosing_lookups.h"

// Set by each TProductSetups constructor and cleared by its destructor only while it still points
// at that window.
TProductSetups* ProductSetups = nullptr;
TProdEditForm* ProdEditForm = nullptr;

namespace {

// Layout ini section holding the list window's geometry, keyed by object name plus Left, Top,
// Width or Height.
const QString kLayoutProgram = QStringLiteral("Program");
// Grid column of product values; its width is set to 0 to hide it.
constexpr int kValueColumn = 3;
constexpr int kProductColumnWidth = 120;

// Reads an integer from the layout ini file, passing `current` as the default for an absent key.
int LayoutInt(const QString& section, const QString& key, int current) {
  return ReadIniInt(QLatin1String(kLayoutIniFile), section, key, current);
}

// Stores the value as decimal text in the layout ini file.
void WriteLayout(const QString& section, const QString& key, int value) {
  WriteIni(QLatin1String(kLayoutIniFile), section, key, QString::number(value));
}

// A grid, a row of buttons under it: "Save" and "Close".
void BuildProductWindow(QDialog& form, TMultiGrid*& grid, QPushButton*& save, QPushButton*& close) {
  // Every widget is parented to the form, so Qt deletes them with it.
  grid = new TMultiGrid(&form);
  grid->setObjectName(QStringLiteral("StringGrid1"));
  save = new QPushButton(QStringLiteral("Save"), &form);
  save->setObjectName(QStringLiteral("Lagre"));
  close = new QPushButton(QStringLiteral("Close"), &form);
  close->setObjectName(QStringLiteral("Button1"));
  // The stretch pushes both buttons to the right edge.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(grid);
  layout->addLayout(buttons);
}

}  // namespace

TProductSetups::TProductSetups(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("ProductSetups"));
  BuildProductWindow(*this, StringGrid1, Lagre, Button1);
  // Column 0 holds the product number, 1 the name, 2 the weight, 3 the value; row 0 holds
  // headings, so 18 products give 19 rows.
  StringGrid1->SetColCount(4);
  StringGrid1->SetRowCount(kProducts + 1);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetFixedCols(1);
  // Any mouse press in the grid counts as an edit and enables Save; FormShow and LagreClick
  // disable it again.
  StringGrid1->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Lagre->setEnabled(true); };
  connect(Lagre, &QPushButton::clicked, this, &TProductSetups::LagreClick);
  // Closing goes through closeEvent, which stores the geometry.
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  resize(420, 480);
  ProductSetups = this;
}

TProductSetups::~TProductSetups() {
  if (ProductSetups == this) ProductSetups = nullptr;
}

// The grid is refilled on every show, so edits closed without Save are replaced by the stored
// values.
void TProductSetups::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TProductSetups::FormShow() {
  // The value column shows only when both the setting and administrator access hold.
  const bool values = ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("MonthReport"), false) && AdminAccess;
  StringGrid1->SetColWidths(kValueColumn, values ? kProductColumnWidth : 0);
  StringGrid1->SetColWidths(1, kProductColumnWidth);
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] "));
  const QString name = objectName();
  // Each coordinate defaults to the present geometry, so with nothing stored the constructor's 420
  // by 480 size stays.
  setGeometry(LayoutInt(kLayoutProgram, name + QStringLiteral("Left"), x()),
              LayoutInt(kLayoutProgram, name + QStringLiteral("Top"), y()),
              LayoutInt(kLayoutProgram, name + QStringLiteral("Width"), width()),
              LayoutInt(kLayoutProgram, name + QStringLiteral("Height"), height()));
  const char* headings[] = {"Nr", "Product", "Weight", "Value"};
  // Headings are translated by form text numbers 10 to 13, with the English text as fallback.
  for (int c = 0; c < 4; ++c)
    StringGrid1->SetCells(c, 0, TranslateFormText(this, 10 + c, QString::fromLatin1(headings[c])));
  for (int n = 1; n <= kProducts; ++n) {
    const QString number = QString::number(n);
    StringGrid1->SetCells(0, n, number);
    StringGrid1->SetCells(1, n, ReadVarFil(QStringLiteral("Products"), QStringLiteral("Product") + number, QString()));
    StringGrid1->SetCells(2, n,
                          ReadVarFil(QStringLiteral("ProductWeight"), QStringLiteral("Weight") + number, QString()));
    StringGrid1->SetCells(3, n,
                          ReadVarFil(QStringLiteral("Products"), QStringLiteral("ProductValue") + number, QString()));
  }
  // Freshly loaded data has nothing to save yet.
  Lagre->setEnabled(false);
}

void TProductSetups::LagreClick() {
  // Names and values both go to [Products], weights to [ProductWeight]; in the list every Product
  // key precedes every ProductValue key.
  std::vector<std::pair<QString, QString>> products, weights;
  for (int n = 1; n <= kProducts; ++n) {
    const QString number = QString::number(n);
    products.emplace_back(QStringLiteral("Product") + number, StringGrid1->Cells(1, n));
    weights.emplace_back(QStringLiteral("Weight") + number, StringGrid1->Cells(2, n));
  }
  // The value column is written even when hidden, so stored values come back unchanged as loaded.
  for (int n = 1; n <= kProducts; ++n)
    products.emplace_back(QStringLiteral("ProductValue") + QString::number(n), StringGrid1->Cells(3, n));
  WriteVarFilKeys(QStringLiteral("Products"), products);
  WriteVarFilKeys(QStringLiteral("ProductWeight"), weights);
  Lagre->setEnabled(false);
}

// The geometry stored here is what FormShow reads back on the next show.
void TProductSetups::closeEvent(QCloseEvent* event) {
  const QString name = objectName();
  const QRect g = geometry();
  WriteLayout(kLayoutProgram, name + QStringLiteral("Height"), g.height());
  WriteLayout(kLayoutProgram, name + QStringLiteral("Width"), g.width());
  WriteLayout(kLayoutProgram, name + QStringLiteral("Top"), g.y());
  WriteLayout(kLayoutProgram, name + QStringLiteral("Left"), g.x());
  TBasisForm::closeEvent(event);
}

// Two columns, the dosing column number and its product name; FormShow sets the real row count.
TProdEditForm::TProdEditForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("ProdEditForm"));
  BuildProductWindow(*this, StringGrid1, Lagre, Button1);
  StringGrid1->SetColCount(2);
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetFixedCols(1);
  StringGrid1->SetColWidths(1, 200);
  // Column 1 is edited through a combo box of product names.
  ColumnSet combos;
  combos.set(1);
  StringGrid1->SetComboColumns(this, combos);
  StringGrid1->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Lagre->setEnabled(true); };
  connect(Lagre, &QPushButton::clicked, this, &TProdEditForm::LagreClick);
  // Close rejects the dialog and writes nothing.
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  resize(320, 480);
  ProdEditForm = this;
}

TProdEditForm::~TProdEditForm() {
  if (ProdEditForm == this) ProdEditForm = nullptr;
}

void TProdEditForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TProdEditForm::FormShow() {
  StringGrid1->SetCells(0, 0, QStringLiteral("Column"));
  StringGrid1->SetCells(1, 0, QStringLiteral("Product"));
  // Combo items are rebuilt on each show from the current product list.
  StringGrid1->ClearComboItems(1, font().pointSize());
  for (const QString& name : ReadProductList()) StringGrid1->AddComboItem(1, name);
  setWindowTitle(QStringLiteral("Products"));
  QString products = ReadIni(RecipeFile, ProductsSection, QStringLiteral("Products"), QString());
  const QString widths = ReadIni(RecipeFile, WidthsSection, QStringLiteral("ColWidths"), QString());
  std::vector<int> numbers;
  while (!products.isEmpty()) numbers.push_back(TakeFieldNumber(products));
  // Rows cover every listed column and at least up to SelectColumn: a list of two numbers with
  // SelectColumn 4 gives 4 rows, the last two empty.
  const int rows = std::max(static_cast<int>(numbers.size()), SelectColumn);
  StringGrid1->SetRowCount(rows + 1);
  for (int c = 1; c <= rows; ++c) {
    const bool listed = c <= static_cast<int>(numbers.size());
    StringGrid1->SetCells(0, c, QString::number(c));
    StringGrid1->SetCells(1, c, listed ? GetProductName(numbers[c - 1]) : QString());
    // A listed column whose ColWidths field c + 2 is 0 gets a zero-height row unless it is the
    // selected column; rows past the list always show.
    const bool shown = !listed || GetFieldInt(widths, c + 2) != 0 || c == SelectColumn;
    StringGrid1->SetRowHeights(c, shown ? StringGrid1->DefaultRowHeight() : 0);
  }
  // The selection is set only when SelectColumn falls inside the rows.
  if (SelectColumn >= 1 && SelectColumn <= rows) StringGrid1->SetCurrentCell(1, SelectColumn);
  StringGrid1->SetModified(false);
  Lagre->setEnabled(false);
}

void TProdEditForm::LagreClick() {
  const QStringList names = ReadProductList();
  QString products;
  for (int c = 1; c < StringGrid1->RowCount(); ++c) {
    const QString name = StringGrid1->Cells(1, c);
    // indexOf gives the first match or -1, so an empty or unknown name stores 0; with names A, B,
    // C a cell "B" stores 2.
    const int position = name.isEmpty() ? -1 : static_cast<int>(names.indexOf(name));
    // Every row is written, hidden ones too, each number followed by ';'.
    products += QString::number(position + 1) + QLatin1Char(';');
  }
  WriteIni(RecipeFile, ProductsSection, QStringLiteral("Products"), products);
  Lagre->setEnabled(false);
  // Unlike the list window, this size goes under the window's own object name as section.
  WriteLayout(objectName(), QStringLiteral("Height"), height());
  WriteLayout(objectName(), QStringLiteral("Width"), width());
  accept();
}
