/*
 * Provides a dialog that lists a grid's columns for editing, one row per column with its name and
 * width, plus functions that save and load a grid's column widths as numbered ini keys.
 * EditColumnWidths fills the dialog's own two-column grid from the target grid, runs the dialog
 * modally and writes the typed widths back on Save. The constructor registers the instance in the
 * global ColWidthForm, and the destructor clears that global only if it still points at this
 * instance.
 */
#include "core/col_width_form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/basis_form.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "platform/message_box.h"

TColWidthForm* ColWidthForm = nullptr;

TColWidthForm::TColWidthForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ColWidthForm"));
  setWindowFlags(Qt::Dialog);
  Grid = new TStringGridDraw(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // The two columns are name and width. No column is fixed, and in-place editing is switched on so
  // the widths can be typed over.
  Grid->SetColCount(2);
  Grid->SetFixedCols(0);
  Grid->SetColWidths(0, 100);
  Grid->SetColWidths(1, 50);
  Grid->SetOptions(Grid->Options() | goEditing);

  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  OKBtn = new QPushButton(QStringLiteral("Save"), BottomPanel);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  Avbryt = new QPushButton(QStringLiteral("Close"), BottomPanel);
  Avbryt->setObjectName(QStringLiteral("Avbryt"));
  // With auto-default off, pressing Return while a cell is being edited does not trigger Save or
  // Close.
  for (QPushButton* b : {OKBtn, Avbryt}) b->setAutoDefault(false);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Avbryt, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout(BottomPanel);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(Avbryt);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Grid, 1);
  layout->addWidget(BottomPanel);
  resize(200, 300);
  ColWidthForm = this;
}

TColWidthForm::~TColWidthForm() {
  if (ColWidthForm == this) ColWidthForm = nullptr;
}

void TColWidthForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnDesktop(this);
}

bool TColWidthForm::EditColumnWidths(TStringGridDraw* grid, int twoHeaderRows) {
  if (!grid) return false;
  setWindowTitle(TranslateText(QStringLiteral("Column  width")));
  // One header row plus one row per column of the target grid. A 5-column grid gives 6 rows, with
  // column c shown in row c + 1.
  Grid->SetRowCount(grid->ColCount() + 1);
  Grid->SetFixedRows(1);
  Grid->SetCells(0, 0, TranslateText(QStringLiteral("Column Name")));
  Grid->SetCells(1, 0, TranslateText(QStringLiteral("Width")));
  for (int c = 0; c < grid->ColCount(); ++c) {
    QString name = grid->Cells(c, 0);
    if (twoHeaderRows > 0) name += QStringLiteral(": ") + grid->Cells(c, 1);
    Grid->SetCells(0, c + 1, name);
    Grid->SetCells(1, c + 1, QString::number(grid->ColWidths(c)));
  }
  if (exec() != QDialog::Accepted) return false;
  // Cell editing is ended before the cells are read back, so the text last typed is what the grid
  // holds.
  Grid->SetEditorMode(false);
  for (int c = 0; c < grid->ColCount(); ++c) {
    int width = 0;
    if (TextToInt(Grid->Cells(1, c + 1), &width)) grid->SetColWidths(c, width);
  }
  return true;
}

void SaveGridColumnWidths(const QString& file, const QString& section, const QString& prefix,
                          const TStringGridDraw& grid) {
  // The keys are the prefix followed by the column index. A prefix "Col" on a 3-column grid writes
  // Col0, Col1 and Col2.
  for (int c = 0; c < grid.ColCount(); ++c)
    WriteIni(file, section, prefix + QString::number(c), QString::number(grid.ColWidths(c)));
}

void LoadGridColumnWidths(const QString& file, const QString& section, const QString& prefix, TStringGridDraw& grid) {
  for (int c = 0; c < grid.ColCount(); ++c)
    grid.SetColWidths(c, ReadIniInt(file, section, prefix + QString::number(c), grid.ColWidths(c)));
}

bool AskSaveColumnWidths() {
  zov::MessageBoxRequest ask;
  ask.caption = TranslateText(QStringLiteral("Colwidths"));
  ask.text = TranslateText(QStringLiteral("Save")) + QLatin1Char('?');
  ask.icon = zov::BoxIcon::Question;
  ask.buttons = zov::BoxButtons::YesNo;
  // Only the Yes button gives true. Any other result of the box counts as No.
  return zov::ShowBox(ask) == zov::IdYes;
}
