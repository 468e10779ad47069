#pragma once
// The two product windows: the product list (names, specific weights and values of
// products 1..18 in VarFil) and the product assignment of a recipe table (which product
// each dosing column doses: the table's "Products" list).
#include <QString>

#include "core/basis_form.h"

class QPushButton;
class TMultiGrid;

class TProductSetups : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kProducts = 18;

  explicit TProductSetups(QWidget* parent = nullptr);
  ~TProductSetups() override;

  // Fills the grid from VarFil; the "Value" column only for an administrator when
  // [ZovMail] "MonthReport" is set.
  void FormShow();
  // Writes every row as the cells stand, the value column too when it is hidden.
  void LagreClick();

  TMultiGrid* StringGrid1;
  QPushButton* Lagre;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

extern TProductSetups* ProductSetups;

class TProdEditForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TProdEditForm(QWidget* parent = nullptr);
  ~TProdEditForm() override;

  // Set by the caller before it shows the window modally: the recipe file, the section
  // holding "Products", the section holding "ColWidths", and the dosing column to select.
  QString RecipeFile;
  QString ProductsSection;
  QString WidthsSection;
  int SelectColumn = 1;

  void FormShow();
  // Builds "Products" from the chosen names (the first product of that name, 0 for a
  // name not in the list), writes it and closes with OK.
  void LagreClick();

  TMultiGrid* StringGrid1;
  QPushButton* Lagre;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TProdEditForm* ProdEditForm;
