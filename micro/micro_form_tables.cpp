// The Micro screen's table and chart handlers: the recipe table's header pickers, colours
// and views, the program table's washers and copy and paste, the chart clicks, the
// stored calibrations, the analogue readouts and the cell checks. The window and its
// Saves are in micro_form.cpp.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/col_width_form.h"
#include "core/grid_multi.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "micro/flash_image.h"
#include "micro/chart_tools.h"
#include "micro/micro_charts.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_form.h"
#include "micro/micro_display.h"
#include "micro/micro_screen_setup.h"
#include "micro/micro_texts.h"
#include "micro/micro_service.h"
#include "micro/mvc_log.h"
#include "micro/pump_calibration.h"
#include "micro/recipe_tables.h"
#include "micro/system_setup_tab.h"
#include "platform/message_box.h"

// Header cells, meaning any cell in a fixed row or fixed column, are painted in the window's
// button colour. Every other cell takes the palette colour chosen by colourIndex. The text is
// always black and drawn left-aligned.
void TMicroForm::DrawColumnColour(TMultiGrid* grid, int col, int row, const QRect& rect, int colourIndex) {
  GridCanvas& canvas = grid->Canvas();
  const bool fixed = row < grid->FixedRows() || col < grid->FixedCols();
  canvas.brushColor = fixed ? palette().color(QPalette::Button) : MicroPaletteColour(colourIndex);
  canvas.fontColor = QColor(Qt::black);
  grid->DrawTextLeft(col, row, rect);
}

void TMicroForm::Grid1MouseDown(int col, int row) {
  // A hidden column must not be dragged open by accident; a shown one may be sized.
  if (col >= 0 && col < Grid1->ColCount()) {
    // A column of width 0 loses the goColSizing option, so dragging its edge cannot reopen it. Any
    // column wider than 0 gets the option back. The flag is worked out again on every press.
    const unsigned sizing = Grid1->ColWidths(col) > 0 ? goColSizing : 0u;
    Grid1->SetOptions((Grid1->Options() & ~goColSizing) | sizing);
  }
  // The product and group pickers below open only for value columns. Presses in the other columns
  // stop here, after the sizing flag is set.
  if (col < kMicroFirstValueCol || col > kMicroLastValueCol) return;
  if (row == 3) {
    // The picker is built on first use and then kept for every later click.
    if (MicroPValgForm == nullptr) MicroPValgForm = new TMicroPValgForm;
    MicroPValgForm->Preselect = Grid1->Cells(col, 3).toInt();
    // Tag starts out as the current product. If the picker leaves Tag as it is, the same number is
    // written back to row 3.
    MicroPValgForm->Tag = MicroPValgForm->Preselect;
    MicroPValgForm->exec();
    const int product = MicroPValgForm->Tag;
    Grid1->SetCells(col, 3, QString::number(product));
    // A product of 0 or less clears the header in row 0. Otherwise the header shows the product's
    // name.
    Grid1->SetCells(col, 0, product > 0 ? MicroProductName(product) : QString());
    saves_["LageColOppsett"]->setEnabled(true);
  } else if (row == 1) {
    auto group = [this](int c) {
      const int g = Grid1->Cells(c, 1).toInt();
      // Group numbers above 128 have 128 taken off before they are compared. For example, 130
      // gives 2, while 128 stays 128.
      return g > 128 ? g - 128 : g;
    };
    // These defaults, 0 for next and 1 for previous, are used when no shown value column lies on
    // that side.
    int next = 0, previous = 1;
    // Hidden columns (width 0) are skipped, so the neighbours are the nearest columns the user can
    // see.
    for (int c = col + 1; c <= kMicroLastValueCol; ++c)
      if (Grid1->ColWidths(c) > 0) {
        next = group(c);
        break;
      }
    for (int c = col - 1; c >= kMicroFirstValueCol; --c)
      if (Grid1->ColWidths(c) > 0) {
        previous = group(c);
        break;
      }
    if (GruppeValgForm == nullptr) GruppeValgForm = new TGruppeValgForm;
    GruppeValgForm->Prepare(group(col), next, previous);
    GruppeValgForm->exec();
    // Whatever Value the group picker holds after closing is written to row 1, and the Save is
    // enabled.
    Grid1->SetCells(col, 1, QString::number(GruppeValgForm->Value));
    saves_["LageColOppsett"]->setEnabled(true);
  }
}

void TMicroForm::Colours1Click(bool recipeTable) {
  TMultiGrid* grid = recipeTable ? Grid1 : Grid3;
  const int col = grid->Col();
  if (FontValg == nullptr) FontValg = new TFontValg;
  // Result is reset first. If the dialog leaves it untouched, the 0 falls outside 1..12 and
  // nothing is stored.
  FontValg->Result = 0;
  FontValg->exec();
  const int colour = FontValg->Result;
  if (colour < 1 || colour > 12) return;
  if (recipeTable && col >= kMicroFirstValueCol && col <= kMicroLastValueCol) {
    // Recipe colours are stored per value column, at index col minus kMicroFirstValueCol. For the
    // other table, columns 1..14 use the column number itself as the index.
    SetMicroValue("DosingColColor", static_cast<std::uint32_t>(colour), col - kMicroFirstValueCol);
    saves_["LageColOppsett"]->setEnabled(true);
  } else if (!recipeTable && col >= 1 && col <= 14) {
    SetMicroValue("ProductColor", static_cast<std::uint32_t>(colour), col);
    saves_["LagreProduktKol"]->setEnabled(true);
  }
  // The repaint lets DrawColumnColour pick up the newly stored colour.
  grid->viewport()->update();
}

void TMicroForm::OpenSetupsClick(bool configure) {
  // Configure mode shows the setup rows, 1 up to the first recipe row, and hides the recipe rows.
  // Turning it off does the reverse. Row 0 is never hidden. Column sizing is allowed only while
  // configuring.
  for (int row = 1; row < kMicroRecipeFirstRow; ++row) Grid1->setRowHidden(row, !configure);
  for (int row = kMicroRecipeFirstRow; row < Grid1->RowCount(); ++row) Grid1->setRowHidden(row, configure);
  Grid1->SetOptions(configure ? Grid1->Options() | goColSizing : Grid1->Options() & ~goColSizing);
}

void TMicroForm::ShowWasherButtons() {
  // The buttons follow the washer range 1..machineCount_. NextClick and PreviousClick check the
  // same bounds again.
  Previous->setEnabled(selectedWasher_ > 1);
  Next->setEnabled(selectedWasher_ < machineCount_);
  // Columns by the washer's settings: "Kilo" unless kilo comes from the terminal, "l/w"
  // with water dosing, "Stop" with a hygiene product, "Hyg" with temperature logging.
  Grid2->setColumnHidden(2, MicroValue("KiloType", selectedWasher_) == 1);
  Grid2->setColumnHidden(3, MicroValue("WaterDos", selectedWasher_) != 1);
  // Unlike the two lines above, these two calls pass no selectedWasher_ index.
  Grid2->setColumnHidden(4, MicroValue("HygieneProduktNr") == 0);
  Grid2->setColumnHidden(5, MicroValue("OptionBits", 2) == 0);
}

void TMicroForm::NextClick() {
  // The bound is checked before the increment, so selectedWasher_ never passes machineCount_.
  // OppdatermaskinGrid then reloads the table for the new washer.
  if (selectedWasher_ >= machineCount_) return;
  OppdatermaskinGrid(++selectedWasher_);
}

void TMicroForm::PreviousClick() {
  if (selectedWasher_ <= 1) return;
  OppdatermaskinGrid(--selectedWasher_);
}

void TMicroForm::CopyCellClick() {
  // Copy and paste toggle each other. Copy puts one cell on the clipboard, leaves editor mode and
  // enables only Paste. LiminnigridClick restores both.
  QGuiApplication::clipboard()->setText(Grid2->Cells(Grid2->Col(), Grid2->Row()));
  Grid2->SetEditorMode(false);
  setupUi_->CopyCell->setEnabled(false);
  setupUi_->Liminnigrid->setEnabled(true);
}

void TMicroForm::LiminnigridClick() {
  const QString copied = QGuiApplication::clipboard()->text();
  const GridRect range = Grid2->Selection();
  for (int col = range.left; col <= range.right; ++col)
    for (int row = std::max(range.top, 1); row <= range.bottom; ++row) Grid2->SetCells(col, row, copied);
  Grid2->SetEditorMode(true);
  setupUi_->CopyCell->setEnabled(true);
  setupUi_->Liminnigrid->setEnabled(false);
  saves_["MaskinProgramLagre"]->setEnabled(true);
}

void TMicroForm::RecipePdfClick() {
  // Nothing happens unless a report callback is set.
  if (!ReportCalls().MakeGridReport) return;
  QList<QStringList> rows;
  GridReportOptions options;
  for (int c = 0; c < Grid1->ColCount(); ++c) options.columnWidths << Grid1->ColWidths(c);
  for (int row = 0; row < Grid1->RowCount(); ++row) {
    // Row 0 is always printed. Setup rows and hidden rows are left out. Column widths are sent for
    // every column, so hidden columns go with width 0.
    if (row > 0 && (Grid1->isRowHidden(row) || row < kMicroRecipeFirstRow)) continue;
    QStringList cells;
    for (int c = 0; c < Grid1->ColCount(); ++c) cells << Grid1->Cells(c, row);
    rows << cells;
  }
  options.showPdf = true;
  ReportCalls().MakeGridReport(rows, QStringLiteral("Dosing"), options);
}

void TMicroForm::Grid10MouseDown(bool high, int col, int row, bool ctrl) {
  // A Ctrl-click is ignored. Only chart columns from 30 to kMicroChartColumns and rows 1..14 write
  // an average.
  if (ctrl || col < 30 || col > kMicroChartColumns || row < 1 || row > 14) return;
  TMultiGrid* chart = high ? Grid10High : Grid10Low;
  chart->SetCells(kCountAwgCol, row, QString::number(ChartAverage(*chart, row, col)));
  LagreChart->setEnabled(true);
}

void TMicroForm::Grid4MouseMove(int col, int row) {
  // Column 0 and columns past the end give no text. Only rows 1 and 2 add the hovered cell's
  // content to the info panel.
  if (col < 1 || col >= Grid4->ColCount()) return;
  const QString cell = Grid4->Cells(col, row);
  switch (row) {
    case 1: InfoPanel->setText(QStringLiteral("Name of actual washingmachine :") + cell); break;
    case 2: InfoPanel->setText(QStringLiteral("Active Machine protocol : ") + cell); break;
    case 3: InfoPanel->setText(QStringLiteral("Final waterflush timer after last product")); break;
    case 4: InfoPanel->setText(QStringLiteral("Final air timer after watertimer")); break;
    case 5: InfoPanel->setText(QStringLiteral("Machine valve output number")); break;
    case 6: InfoPanel->setText(QStringLiteral("Temperature lable shown in the washer if checked")); break;
    default: break;
  }
}

void TMicroForm::Button24Click() {
  // CopyCapClick reads this same flag, so copying works on whichever capacity grid is visible.
  CapacityViewHigh = !CapacityViewHigh;
  Grid14High->setVisible(CapacityViewHigh);
  Grid14Low->setVisible(!CapacityViewHigh);
}

void TMicroForm::OppdaterValgBoks() {
  ProductChartHigh->clear();
  // The low box is filled only for a Zadav setup. Each box selects its first entry, or index -1
  // when it is empty.
  ProductChartHigh->addItems(StoredCalibrations(MicroIsZadav()));
  ProductChartHigh->setCurrentIndex(ProductChartHigh->count() > 0 ? 0 : -1);
  ProductChartLow->clear();
  if (MicroIsZadav()) ProductChartLow->addItems(StoredCalibrations(true));
  ProductChartLow->setCurrentIndex(ProductChartLow->count() > 0 ? 0 : -1);
}

void TMicroForm::ProductChartChange(bool high) {
  TMultiGrid* capacity = high ? Grid14High : Grid14Low;
  TMultiGrid* count = high ? Grid10High : Grid10Low;
  const QString text = (high ? ProductChartHigh : ProductChartLow)->currentText();
  const int row = capacity->Row();
  // Row 0 or a missing row selection stops the update before any question is asked.
  if (row <= 0) return;
  // When a valve question applies, anything but Yes stops the update.
  if (const auto question = CalibrationValveQuestion(text, row))
    if (zov::ShowBox({QStringLiteral("Warning !"), *question, zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) != zov::IdYes)
      return;
  if (!TakeStoredCalibration(*count, *capacity, row, text, high, MicroIsZadav())) return;
  // The key is the text before the first ';'. For example, "Soap;3" gives "Soap".
  const QString key = text.section(QLatin1Char(';'), 0, 0);
  ShowMessageBox(QStringLiteral("Info"), QStringLiteral("Product pump capacity and counter chart for product :%1.\r\r"
                                                        "Updated by data from file").arg(key));
  LagreChart->setEnabled(true);
  // After a stored calibration is taken, the chart must be saved, and reading the chart is
  // switched off.
  SetReadChartEnabled(false);
}

void TMicroForm::CopyCapClick() {
  TMultiGrid* capacity = CapacityViewHigh ? Grid14High : Grid14Low;
  TMultiGrid* count = CapacityViewHigh ? Grid10High : Grid10Low;
  // CopyRow carries over between clicks: each result is passed back in on the next call. The
  // counter chart is included only when "Include Chart" is checked.
  CopyRow = CopyCapacityRow(*capacity, IncludeChart->isChecked() ? count : nullptr, CopyRow);
}

void TMicroForm::ReadA3Click() {
  if (const auto value = ReadMicroA3()) ShowMessageBox(QStringLiteral("A3"), QStringLiteral("AIn :%1").arg(*value));
  else ShowErrorBox(QStringLiteral("Error"), QStringLiteral("Reading A3"));
}

void TMicroForm::Button33Click() {
  const auto raw = ReadMicroA4();
  // If no A4 value is read, the label and the Save are left unchanged, and no message is shown.
  if (!raw) return;
  A4Label->setText(A4LabelText(*raw, Edit1->text()));
  saves_["LageSystemOppsett"]->setEnabled(true);
}

void TMicroForm::CheckCell1(int col, int row) {
  // Only recipe cells in value columns are checked. The gram limit comes from DosingMaxGram at
  // index col minus kMicroFirstValueCol.
  if (col < kMicroFirstValueCol || row < kMicroRecipeFirstRow) return;
  const auto check = CheckDosingValue(Grid1->Cells(col, row), static_cast<int>(MicroValue("DosingMaxGram", col - kMicroFirstValueCol)));
  if (!check) return;
  ShowErrorBox(MicroTr("Caution") + QStringLiteral("!"), check->message);
  // When the check finds a problem, a warning is shown and its corrected text replaces the cell.
  Grid1->SetCells(col, row, check->text);
}

void TMicroForm::CheckCell2(int col, int row) {
  if (row < 1) return;
  // A returned value replaces the typed cell. When none is returned, the cell stays as typed.
  if (const auto held = CheckProgramCell(selectedWasher_, col, Grid2->Cells(col, row))) Grid2->SetCells(col, row, *held);
}

// ---- the table popup, the recipe table's hover text, the chart tab's tools ----

void TMicroForm::BuildTableUi() {
  MicroScreenSetupUi& ui = *setupUi_;
  ui.PopupMenu = new QMenu(this);
  ui.PopupMenu->setObjectName(QStringLiteral("TablePopup"));
  auto item = [&](const char* name, const char* caption) {
    QAction* action = ui.PopupMenu->addAction(QLatin1String(caption));
    action->setObjectName(QLatin1String(name));
    return action;
  };
  ui.Colums1 = item("Colums1", "Columns");
  ui.Colours1 = item("Colours1", "Colors");
  ui.Configurate = item("Configurate", "Configurate");
  // Because the action is checkable, its new checked state reaches OpenSetupsClick and chooses
  // between the setup view and the recipe view.
  ui.Configurate->setCheckable(true);
  ui.CopyCell = item("CopyCell", "Copy Cell");
  ui.Liminnigrid = item("Liminnigrid", "Paste in cells");
  // Paste stays disabled until CopyCellClick has put a cell on the clipboard.
  ui.Liminnigrid->setEnabled(false);
  connect(ui.Colums1, &QAction::triggered, this, [this] { Colums1Click(); });
  connect(ui.Colours1, &QAction::triggered, this, [this] { Colours1Click(setupUi_->PopupGrid == Grid1); });
  connect(ui.Configurate, &QAction::triggered, this, [this](bool checked) { OpenSetupsClick(checked); });
  connect(ui.CopyCell, &QAction::triggered, this, [this] { CopyCellClick(); });
  connect(ui.Liminnigrid, &QAction::triggered, this, [this] { LiminnigridClick(); });
  // All seven grids share one menu. TablePopup records which grid opened it, so the actions know
  // their target.
  for (TMultiGrid* grid : {Grid1, Grid2, Grid3, Grid10High, Grid10Low, Grid14High, Grid14Low}) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) { TablePopup(grid, pos); });
  }
  Grid1->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
    // Both start at -1, so that unless MouseToCell sets them, Grid1MouseMove ignores the move.
    int col = -1, row = -1;
    Grid1->MouseToCell(QPoint(x, y), col, row);
    Grid1MouseMove(col, row);
  };

  // The chart tab: "CopyTab" (CopyCap with "Include Chart") shown by "CalAdmin".
  auto* copyCap = findChild<QPushButton*>(QStringLiteral("CopyCap"));
  auto* chartTab = copyCap != nullptr ? copyCap->parentWidget() : nullptr;
  // Without CopyCap or its layout the method stops, so CalAdmin and BitBtn50 are never made.
  // CalAdminClick returns early when CalAdmin is null.
  if (chartTab == nullptr || chartTab->layout() == nullptr) return;
  ui.CopyTab = new QWidget;
  ui.CopyTab->setObjectName(QStringLiteral("CopyTab"));
  auto* copyBox = new QVBoxLayout(ui.CopyTab);
  // CopyCap and "Include Chart" move into a hidden panel that only CalAdmin shows.
  for (QWidget* w : std::initializer_list<QWidget*>{copyCap, IncludeChart}) {
    chartTab->layout()->removeWidget(w);
    copyBox->addWidget(w);
  }
  ui.CopyTab->hide();
  ui.CalAdmin = MicroNamedButton("CalAdmin", "CalAdmin");
  // The helpContext property serves as CalAdmin's on/off state, with 0 meaning off.
  ui.CalAdmin->setProperty("helpContext", 0);
  connect(ui.CalAdmin, &QPushButton::clicked, this, [this] { CalAdminClick(); });
  ui.BitBtn50 = MicroNamedButton("BitBtn50", "Update temp chart");
  connect(ui.BitBtn50, &QPushButton::clicked, this, [this] { BitBtn50Click(); });
  for (QWidget* w : std::initializer_list<QWidget*>{ui.CalAdmin, ui.BitBtn50, ui.CopyTab}) chartTab->layout()->addWidget(w);
}

void TMicroForm::TablePopup(TMultiGrid* grid, const QPoint& pos) {
  MicroScreenSetupUi& ui = *setupUi_;
  // The grid is recorded before the menu opens, so Colours1Click and Colums1Click act on the grid
  // that was right-clicked.
  ui.PopupGrid = grid;
  display_->PopupMenu1Popup();
  ui.PopupMenu->popup(grid->viewport()->mapToGlobal(pos));
}

void TMicroForm::Colums1Click() {
  TMultiGrid* grid = setupUi_->PopupGrid;
  if (grid == nullptr || ColWidthForm == nullptr) return;
  // The Save is enabled only after the widths were edited and the user agreed to save them. Grids
  // other than Grid1 and Grid3 enable no Save.
  if (!ColWidthForm->EditColumnWidths(grid, grid->property("helpContext").toInt())) return;
  if (!AskSaveColumnWidths()) return;
  if (grid == Grid1) saves_["LageColOppsett"]->setEnabled(true);
  else if (grid == Grid3) saves_["LagreProduktKol"]->setEnabled(true);
}

void TMicroForm::Grid1MouseMove(int col, int row) {
  if (col < 0 || row < 0) return;
  const QString header = Grid1->Cells(col, 0);
  Grid1->setToolTip(QStringLiteral("Product: \n") + header);
  // Over a value column the panel shows col minus 1; for example, column 5 shows 4. Over other
  // columns it shows the row's column-1 text followed by the header.
  InfoPanel->setText(col >= kMicroFirstValueCol ? QString::number(col - 1)
                                               : Grid1->Cells(1, row) + QStringLiteral("  ") + header);
}

void TMicroForm::CalAdminClick() {
  MicroScreenSetupUi& ui = *setupUi_;
  if (ui.CalAdmin == nullptr) return;
  // Each click flips the state. Turning it on enables the chart Save and shows the copy panel;
  // turning it off undoes both.
  const bool on = ui.CalAdmin->property("helpContext").toInt() == 0;
  ui.CalAdmin->setProperty("helpContext", on ? 1 : 0);
  LagreChart->setEnabled(on);
  ui.CopyTab->setVisible(on);
}

void TMicroForm::BitBtn50Click() {
  // The calibration timer takes the update only while it is idle.
  if (CalibrationSheet->Calibration->StartTempChartUpdate()) serviceTools_->Charts->SavetoCalChartClick();
}
