/*
 * Edits the washers' group and pump-volume values in VarFil through two windows that share one
 * grid: TGroupSetups shows only that grid, and TVariableSettings shows it as its second tab beside
 * a product and weight list. FillWasherGroupGrid reads one row per washer into a grid, and
 * StoreWasherGroupGrid writes it back section by section, gathering the sections that failed into
 * one report. Each window fills its grids only when the program shows it, not on a spontaneous
 * show. TVariableSettings loads a tab when it becomes current and, when Changed is set, asks
 * before leaving it or closing.
 */
#include "washer/washer_group_settings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/basis_grid_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "platform/message_box.h"
#include "washer/setup_tables.h"

// Each constructor registers itself here, and its destructor clears the pointer only if it still
// points to that window.
TGroupSetups* GroupSetups = nullptr;
TVariableSettings* VariableSettings = nullptr;

namespace {

// Column 0 is the machine name; columns 1 to 4 map in order to kGroupKeys.
constexpr int kGroupColumns = 5;

struct GroupKey {
  const char* key;
  const char* defaultValue;
};
// Key and default for grid columns 1 to 4; the default shows when the washer's section lacks the
// key.
constexpr GroupKey kGroupKeys[4] = {
    {"MachineGroup", "1"}, {"LowSpeedVolume", "200"}, {"MediumSpeedVolume", "700"}, {"HighSpeedVolume", "1200"}};


// Grids start editable; ApplyGridEditing takes editing away again below administrator level.
TMultiGrid* SettingsGrid(QWidget* parent, const char* name) {
  auto* grid = new TMultiGrid(parent);
  grid->setObjectName(QLatin1String(name));
  grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing);
  return grid;
}

// The window's content above a row of buttons on the right.
void LayOutWithButtons(QWidget& form, QWidget* content, std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(content);
  layout->addLayout(row);
}

// Only an administrator edits these grids.
void ApplyGridEditing(TMultiGrid& grid) {
  grid.SetOptions(AdminAccess ? grid.Options() | goEditing : grid.Options() & ~goEditing);
}

// Writes all given keys into one VarFil section; false when the write failed.
bool WriteVarFilChecked(const QString& section, const std::vector<std::pair<QString, QString>>& keys) {
  return WriteIniKeysChecked(DataDir + QStringLiteral("varfil"), section, keys);
}

}  // namespace

void FillWasherGroupGrid(TMultiGrid& grid, const QObject* form, int firstHeaderText) {
  // A negative washer count counts as none; then the header is the only row and is not made fixed.
  const int washers = std::max(0, NumberOfWashers.load());
  grid.SetColCount(kGroupColumns);
  grid.SetRowCount(washers + 1);
  grid.SetFixedRows(washers > 0 ? 1 : 0);
  grid.SetFixedCols(1);
  const char* headers[kGroupColumns] = {"Machine", "Group", "Low Speed", "Medium Speed", "High Speed"};
  for (int c = 0; c < kGroupColumns; ++c) {
    // Header ids run on from firstHeaderText, one per column: 11 to 15 in TGroupSetups, 211 to 215
    // on the groups page.
    grid.SetCells(c, 0, TranslateFormText(form, firstHeaderText + c, QString::fromLatin1(headers[c])));
    grid.SetColWidths(c, c == 0 ? 120 : 95);
  }
  for (int n = 1; n <= washers; ++n) {
    const IniSectionValues values = IniSectionValues::VarFil(WasherSection(n));
    // Column 0 reads as "(3) Name" for washer 3; with no name it still shows "(3) ".
    grid.SetCells(0, n, QStringLiteral("(") + QString::number(n) + QStringLiteral(") ") +
                            values.Text(QStringLiteral("Name"), QString()));
    for (int c = 1; c < kGroupColumns; ++c)
      grid.SetCells(c, n, values.Text(QLatin1String(kGroupKeys[c - 1].key), QLatin1String(kGroupKeys[c - 1].defaultValue)));
  }
  // Filling the grid does not count as a user change.
  grid.SetModified(false);
}

bool StoreWasherGroupGrid(const TMultiGrid& grid) {
  QStringList failed;
  // Row n holds washer n; row 0 is the header.
  for (int n = 1; n < grid.RowCount(); ++n) {
    std::vector<std::pair<QString, QString>> keys;
    for (int c = 1; c < kGroupColumns; ++c)
      keys.emplace_back(QLatin1String(kGroupKeys[c - 1].key), SingleLineValue(grid.Cells(c, n)));
    // Every washer section is written even after an earlier one failed; the failures are shown
    // together.
    if (!WriteVarFilChecked(WasherSection(n), keys)) failed.append(WasherSection(n));
  }
  if (failed.isEmpty()) return true;
  // One message for all failed sections, naming the VarFil ini file.
  TBasisGridForm::ReportUnwrittenRows(IniFilePath(DataDir + QStringLiteral("varfil"), QStringLiteral(".ini")), failed);
  return false;
}

// --------------------------------------------------------------------------- TGroupSetups

TGroupSetups::TGroupSetups(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("GroupSetups"));
  StringGrid1 = SettingsGrid(this, "StringGrid1");
  Lagre = PlainButton(this, "Lagre", "Save");
  Lukk = PlainButton(this, "Lukk", "Close");
  LayOutWithButtons(*this, StringGrid1, {Lagre, Lukk});
  // Save becomes available on a mouse press in the grid, not on each edit.
  StringGrid1->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridClick(); };
  connect(Lagre, &QPushButton::clicked, this, &TGroupSetups::LagreClick);
  connect(Lukk, &QPushButton::clicked, this, &QWidget::close);
  resize(520, 400);
  GroupSetups = this;
}

TGroupSetups::~TGroupSetups() {
  if (GroupSetups == this) GroupSetups = nullptr;
}

void TGroupSetups::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // A spontaneous show, such as restoring the window, keeps the grid as edited; only a show by the
  // program reloads it.
  if (!event->spontaneous()) FormShow();
}

void TGroupSetups::FormShow() {
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] "));
  FillWasherGroupGrid(*StringGrid1, this, 11);
  ApplyGridEditing(*StringGrid1);
  // Save waits for the first click in the grid.
  Lagre->setEnabled(false);
}

void TGroupSetups::GridClick() {
  if (AdminAccess) Lagre->setEnabled(true);
}

void TGroupSetups::LagreClick() {
  if (!AdminAccess) return;
  // Save stays enabled when a section could not be written, so it can be tried again.
  if (StoreWasherGroupGrid(*StringGrid1)) Lagre->setEnabled(false);
}

// --------------------------------------------------------------------------- TVariableSettings

TVariableSettings::TVariableSettings(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("VariableSettings"));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The pages get no parent here; addTab takes them into PageControl.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  StringGrid1 = SettingsGrid(TabSheet1, "StringGrid1");
  StringGrid2 = SettingsGrid(TabSheet2, "StringGrid2");
  (new QVBoxLayout(TabSheet1))->addWidget(StringGrid1);
  (new QVBoxLayout(TabSheet2))->addWidget(StringGrid2);
  PageControl->addTab(TabSheet1, QStringLiteral("Product-Information"));
  PageControl->addTab(TabSheet2, QStringLiteral("Extractor-Groups"));
  OKBtn = PlainButton(this, "OKBtn", "OK");
  Lagre = PlainButton(this, "Lagre", "Save");
  Lukk = PlainButton(this, "Lukk", "Close");
  LayOutWithButtons(*this, PageControl, {OKBtn, Lagre, Lukk});
  // Product edits therefore never raise the store question on a tab change or close.
  StringGrid2->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { DataChange(); };
  connect(PageControl, &QTabWidget::currentChanged, this, &TVariableSettings::PageControlChange);
  connect(OKBtn, &QPushButton::clicked, this, &TVariableSettings::OKBtnClick);
  connect(Lagre, &QPushButton::clicked, this, &TVariableSettings::LagreClick);
  connect(Lukk, &QPushButton::clicked, this, &QWidget::close);
  resize(560, 440);
  VariableSettings = this;
}

TVariableSettings::~TVariableSettings() {
  if (VariableSettings == this) VariableSettings = nullptr;
}

void TVariableSettings::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TVariableSettings::FormShow() {
  // The product grid has two columns and no fixed column; LoadPage sets its rows.
  StringGrid1->SetColCount(2);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetCells(0, 0, TranslateFormText(this, 201, QStringLiteral("Product")));
  StringGrid1->SetCells(1, 0, TranslateFormText(this, 202, QStringLiteral("Weight")));
  const bool admin = AdminAccess;
  OKBtn->setEnabled(admin);
  Lagre->setEnabled(admin);
  ApplyGridEditing(*StringGrid1);
  ApplyGridEditing(*StringGrid2);
  setWindowTitle(QLatin1Char('[') + objectName() + QLatin1Char(']'));
  {
    // Blocking the signal keeps PageControlChange from running here, which would ask to store and
    // then load the page a second time; LoadPage follows explicitly.
    const QSignalBlocker quiet(PageControl);
    PageControl->setCurrentIndex(kProductPage);
  }
  LoadPage(kProductPage);
}

void TVariableSettings::LoadPage(int page) {
  if (page == kProductPage) {
    const IniSectionValues products = IniSectionValues::VarFil(QStringLiteral("Products"));
    const IniSectionValues weights = IniSectionValues::VarFil(QStringLiteral("ProductWeight"));
    QStringList names;
    // Products are read as Product1, Product2 and on up to the first missing or empty key, so a
    // gap ends the list.
    for (int k = 1;; ++k) {
      const QString name = products.Text(QStringLiteral("Product") + QString::number(k), QString());
      if (name.isEmpty()) break;
      names.append(name);
    }
    StringGrid1->SetRowCount(static_cast<int>(names.size()) + 1);
    // With no products the header is the only row and is not made fixed.
    StringGrid1->SetFixedRows(names.isEmpty() ? 0 : 1);
    for (int k = 1; k <= names.size(); ++k) {
      StringGrid1->SetCells(0, k, names[k - 1]);
      // Weight k belongs to Product k by its number.
      StringGrid1->SetCells(1, k, weights.Text(QStringLiteral("Weight") + QString::number(k), QString()));
    }
  } else {
    FillWasherGroupGrid(*StringGrid2, this, 211);
  }
  // Tells PageControlChange which page's grid is still on screen when the tab changes.
  shownPage_ = page;
  // A page just loaded has nothing to store.
  Changed = false;
}

void TVariableSettings::StorePage(int page) {
  if (!AdminAccess) return;
  bool stored = true;
  if (page == kProductPage) {
    std::vector<std::pair<QString, QString>> products, weights;
    // Keys are numbered from 1 by grid row, so row 3 writes Product3 and Weight3.
    for (int k = 1; k < StringGrid1->RowCount(); ++k) {
      products.emplace_back(QStringLiteral("Product") + QString::number(k), SingleLineValue(StringGrid1->Cells(0, k)));
      weights.emplace_back(QStringLiteral("Weight") + QString::number(k), SingleLineValue(StringGrid1->Cells(1, k)));
    }
    QStringList failed;
    // An empty product grid writes nothing.
    if (!products.empty() && !WriteVarFilChecked(QStringLiteral("Products"), products)) failed.append(QStringLiteral("Products"));
    if (!weights.empty() && !WriteVarFilChecked(QStringLiteral("ProductWeight"), weights))
      failed.append(QStringLiteral("ProductWeight"));
    if (!failed.isEmpty())
      TBasisGridForm::ReportUnwrittenRows(IniFilePath(DataDir + QStringLiteral("varfil"), QStringLiteral(".ini")), failed);
    // Changed stays set when a write failed, so the question comes again.
    stored = failed.isEmpty();
  } else {
    stored = StoreWasherGroupGrid(*StringGrid2);
  }
  if (stored) Changed = false;
}

// OK and Save both store the current page and leave the window open.
void TVariableSettings::OKBtnClick() { StorePage(PageControl->currentIndex()); }

void TVariableSettings::LagreClick() { StorePage(PageControl->currentIndex()); }

void TVariableSettings::DataChange() {
  if (AdminAccess) Changed = true;
}

// No leaves Changed set; the following LoadPage clears it.
void TVariableSettings::AskToStore(int page) {
  if (!Changed) return;
  zov::MessageBoxRequest request;
  request.caption = TranslateText(QStringLiteral("Change data"));
  request.text = TranslateText(QStringLiteral("Save changed Setups ?"));
  request.icon = zov::BoxIcon::Question;
  request.buttons = zov::BoxButtons::YesNo;
  if (zov::ShowBox(request) == zov::IdYes) StorePage(page);
}

void TVariableSettings::PageControlChange(int page) {
  // The page being left is still in its grid: it is stored before the new page loads.
  AskToStore(shownPage_);
  LoadPage(page);
}

void TVariableSettings::closeEvent(QCloseEvent* event) {
  // The current page is offered for storing, and the close goes on whatever the answer.
  AskToStore(PageControl->currentIndex());
  TBasisForm::closeEvent(event);
}
