/*
 * A dialog that edits, for each non-fixed column of another grid, its heading, free text, help
 * text, max and min, kept in sections of an ini file. FillColumns reads the sections into a grid
 * with one caption row, where row r stands for table column firstColumn_ + r - 1, and keeps the
 * file and section names. SaveClick writes the grid back by that mapping and closes the dialog, so
 * FillColumns must run first. The first dialog made is also reachable through HelpMaxMinEdit.
 */
#include "core/help_max_min_edit.h"

#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/settings_rows.h"
#include "core/translation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Set to the first dialog constructed and cleared only when that one is destroyed.
THelpMaxMinEdit* HelpMaxMinEdit = nullptr;

namespace {

// Columns of the dialog's own grid, not of the edited table.
enum HelpEditColumn { kColumnNumber = 0, kHeading = 1, kFreeText = 2, kHelpText = 3, kMax = 4, kMin = 5 };
constexpr int kHelpEditColumns = 6;

}  // namespace

THelpMaxMinEdit::THelpMaxMinEdit(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HelpMaxMinEdit"));
  resize(800, 400);
  auto* layout = new QVBoxLayout(this);
  Grid = new TMultiGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetOptions(kDefaultGridOptions | goEditing | goColSizing);
  Grid->SetColCount(kHelpEditColumns);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  layout->addWidget(Grid, 1);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  auto* buttons = new QHBoxLayout(BottomPanel);
  Save = new QPushButton(QStringLiteral("Save"), BottomPanel);
  Save->setObjectName(QStringLiteral("Save"));
  Avslutt = new QPushButton(QStringLiteral("Exit"), BottomPanel);
  Avslutt->setObjectName(QStringLiteral("Avslutt"));
  buttons->addStretch(1);
  buttons->addWidget(Save);
  buttons->addWidget(Avslutt);
  layout->addWidget(BottomPanel);
  connect(Save, &QPushButton::clicked, this, &THelpMaxMinEdit::SaveClick);
  // Exit rejects without writing; only Save stores anything.
  connect(Avslutt, &QPushButton::clicked, this, &QDialog::reject);
  // Every user edit passes through GridSetEditText, which keeps ';' out of the list columns.
  Grid->OnSetEditText = [this](int col, int row, const QString& value) { GridSetEditText(col, row, value); };
  if (!HelpMaxMinEdit) HelpMaxMinEdit = this;
}

THelpMaxMinEdit::~THelpMaxMinEdit() {
  if (HelpMaxMinEdit == this) HelpMaxMinEdit = nullptr;
}

void THelpMaxMinEdit::FillColumns(const QString& iniFile, const QString& headingSection, const QString& freeText,
                                  const QString& helpSection, const QString& maxMinSection, TMultiGrid* tableGrid,
                                  bool showHeading, bool showHelp) {
  iniFile_ = iniFile;
  headingSection_ = headingSection;
  freeText_ = freeText;
  helpSection_ = helpSection;
  maxMinSection_ = maxMinSection;
  firstColumn_ = tableGrid->FixedCols();
  lastColumn_ = tableGrid->ColCount() - 1;
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  const char* const headers[kHelpEditColumns] = {"Column", "Heading", "Free text", "Help-Text", "Max", "Min"};
  // One row per data column plus the caption row, and at least one data row: a table with 1 fixed
  // column and columns up to 4 gets 4 - 1 + 2 = 5 rows.
  Grid->SetRowCount(std::max(2, lastColumn_ - firstColumn_ + 2));
  for (int c = 0; c < kHelpEditColumns; ++c) Grid->SetCells(c, 0, QString::fromLatin1(headers[c]));
  const int standard = Grid->DefaultColWidth();
  Grid->SetColWidths(kHeading, showHeading ? standard : 0);
  Grid->SetColWidths(kFreeText, freeText.isEmpty() ? 0 : standard);
  int others = 0;
  // Hidden columns have width 0, so the help text takes what the shown ones leave of the grid's
  // current width, less 30 pixels.
  for (int c = 0; c < kHelpEditColumns; ++c)
    if (c != kHelpText) others += Grid->ColWidths(c);
  Grid->SetColWidths(kHelpText, showHelp ? std::max(0, Grid->width() - others - 30) : 0);

  const IniSectionValues heading(iniFile, headingSection);
  const QString headings = heading.Text(QStringLiteral("Heading"), QString());
  const QString freeTexts = heading.Text(QStringLiteral("FreeText"), QString());
  const QString widths = heading.Text(QStringLiteral("ColWidths"), QString());
  const IniSectionValues bounds(iniFile, maxMinSection);
  const QString maxList = bounds.Text(QStringLiteral("Max"), QString());
  const QString minList = bounds.Text(QStringLiteral("Min"), QString());
  const IniSectionValues help(iniFile, helpSection);
  for (int r = 1; r <= lastColumn_ - firstColumn_ + 1; ++r) {
    const int c = firstColumn_ + r - 1;
    // Without the heading column the table's own caption in its row 0 names the column; with it,
    // the column number does.
    Grid->SetCells(kColumnNumber, r, showHeading ? QString::number(c) : tableGrid->Cells(c, 0));
    // Heading, FreeText, Max and Min are read at field r, the data row number, not at the table
    // column c.
    Grid->SetCells(kHeading, r, GetFieldText(headings, r));
    Grid->SetCells(kFreeText, r, GetFieldText(freeTexts, r));
    Grid->SetCells(kHelpText, r, help.Text(QString::number(c), QString()));
    Grid->SetCells(kMax, r, GetFieldText(maxList, r));
    Grid->SetCells(kMin, r, GetFieldText(minList, r));
    // ColWidths is read at c + 1, so it counts the table's fixed columns too; a width of "0" hides
    // the row here, yet SaveClick still writes its values.
    Grid->SetRowHeights(r, GetFieldText(widths, c + 1) == QLatin1String("0") ? 0 : Grid->DefaultRowHeight());
  }
}

void THelpMaxMinEdit::EditColumns(const QString& iniFile, const QString& headingSection, const QString& freeText,
                                  const QString& helpSection, const QString& maxMinSection, TMultiGrid* tableGrid,
                                  bool showHeading, bool showHelp) {
  FillColumns(iniFile, headingSection, freeText, helpSection, maxMinSection, tableGrid, showHeading, showHelp);
  // The dialog's result is not used: saving happens inside SaveClick before it accepts.
  exec();
}

void THelpMaxMinEdit::GridSetEditText(int column, int row, const QString& value) {
  // The lists are ';'-separated: a ';' in one of their cells would shift every later
  // column's value.
  if (row < 1 || column == kColumnNumber || column == kHelpText || !value.contains(QLatin1Char(';'))) return;
  // The caption row, the column numbers and the help texts, which are stored one key per column,
  // are left as typed; elsewhere "1;5" is stored as "1 5" and the user is warned.
  QString text = value;
  text.replace(QLatin1Char(';'), QLatin1Char(' '));
  Grid->SetCells(column, row, text);
  ShowErrorBox(TranslateText(QStringLiteral("Warning !!!")),
               QStringLiteral("; ") + TranslateText(QStringLiteral("NOT a valide in this table")));
}

void THelpMaxMinEdit::SaveClick() {
  std::vector<std::pair<QString, QString>> helpTexts;
  QString maxList, minList, headings, freeTexts;
  // Each field is followed by ';', the last one too, so n data rows give n separators, in row
  // order as FillColumns read them.
  for (int r = 1; r <= lastColumn_ - firstColumn_ + 1; ++r) {
    const int c = firstColumn_ + r - 1;
    helpTexts.emplace_back(QString::number(c), Grid->Cells(kHelpText, r));
    maxList += Grid->Cells(kMax, r) + QLatin1Char(';');
    minList += Grid->Cells(kMin, r) + QLatin1Char(';');
    headings += Grid->Cells(kHeading, r) + QLatin1Char(';');
    freeTexts += Grid->Cells(kFreeText, r) + QLatin1Char(';');
  }
  // One help key per table column number, hidden rows included.
  WriteIniKeys(iniFile_, helpSection_, helpTexts);
  WriteIniKeys(iniFile_, maxMinSection_, {{QStringLiteral("Max"), maxList}, {QStringLiteral("Min"), minList}});
  std::vector<std::pair<QString, QString>> heading{{QStringLiteral("Heading"), headings}};
  // FreeText is written only when the dialog was opened with a free text; ColWidths is never
  // written here.
  if (!freeText_.isEmpty()) heading.emplace_back(QStringLiteral("FreeText"), freeTexts);
  WriteIniKeys(iniFile_, headingSection_, heading);
  accept();
}
