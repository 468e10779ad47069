/*
 * Builds and runs the Micro setup screen: a tab of page-0 system fields plus the machine, product,
 * recipe, program, step, max-time and chart grids, each edited in place and written back by its
 * own Save button. Init1 fills every control from the loaded image with filled_ cleared, so the
 * grids' change signals enable no Save, then sets filled_ and disables all Saves. Each Save
 * handler checks its table, stores it into the image and ends in Finish, which writes the project
 * and leaves the button enabled if that fails. ShowMicroForm creates the form once, refills it on
 * every call and hands it to the card thread through MicroFilScreen and MicroFilIntake.
 */
#include "micro/micro_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/ask_form.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/report_calls.h"
#include "core/rights.h"
#include "micro/commissioning.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/machine_product_tables.h"
#include "micro/micro_charts.h"
#include "micro/micro_dialogs.h"
#include "micro/micro_display.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_rights.h"
#include "micro/micro_service.h"
#include "micro/chart_tools.h"
#include "micro/pump_tests.h"
#include "micro/micro_screen_setup.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/project_files.h"
#include "micro/pump_calibration.h"
#include "micro/valve_tests.h"
#include "micro/recipe_tables.h"
#include "micro/setup_grids.h"
#include "micro/setup_windows.h"
#include "micro/system_setup_tab.h"
#include "platform/message_box.h"

// The one screen instance. The constructor sets it only while it is null, and the destructor
// clears it only if it still points at that form.
TMicroForm* MicroForm = nullptr;

namespace {

// Ini section for the screen's settings outside the card image: calibration length, Pask, step
// product lists, restart flag, system-number request and others.
const QString kScreenSection = QStringLiteral("ZovMicro");
constexpr int kPlantEventGreen = 0x008000;
constexpr int kScreenMaxMachines = 12;

// Page-0 fields shown by a control of their own kind, or kept by the card and the
// screen's other parts; every other single page-0 number gets a decimal edit.
const std::set<std::string_view> kNotEdited = {
    "MachineCount", "MultiVoltageBox", "ReloadFlag", "System1", "Country", "SaveRequest", "BoubleAlarm",
    "SystemNumber", "AnalogPressure1", "BoubleActive", "Reserved25", "OldWIPVProduct", "OldWIPVTimer",
    "TubeServiceFlag", "AktivAlarm1", "CardCount",
    "Showadvancedsetup1",  // setup tabs: a check box of their own
    "TubeServiceCount"};   // setup tabs: the status display counts it while the screen runs

// Object names of the twelve Save buttons. BuildControls creates one disabled button per name and
// keys it in saves_, and the handler table and the edit table look buttons up by these same
// strings.
const char* const kSaves[] = {"LageSystemOppsett", "LagremaskinOppsett", "LagreProduktOppsett", "LagreProduktKol",
                              "LageColOppsett",    "DoseringerLagret",   "MaskinProgramLagre",  "LagreStepNames",
                              "LagreMaxTid",       "MultiVoltSave",      "BitBtn8",             "BitBtn30"};

// Labels of step rows 16 to 22, in order. StepLabel indexes this array with row - 16.
const char* const kStepLabels[] = {"16:Reset", "17:New program", "18:Machine on Hold", "19:Transport products",
                                   "20:Waiting for signal", "21:Drain", "22:BleachTimer"};

// Creates a grid as a child of the form and names it, so it can be found by object name.
TMultiGrid* NewGrid(QWidget* parent, const char* name) {
  auto* grid = new TMultiGrid(parent);
  grid->setObjectName(QLatin1String(name));
  return grid;
}

// Label for a row of the step-name grid. Row 3 gives " 3:Group:3", because the first number is
// padded to width 2. Row 16 gives "16:Reset", taken from kStepLabels[0]. Row 23 and above gives
// "23:Free".
QString StepLabel(int row) {
  if (row <= 15) return QStringLiteral("%1:Group:%2").arg(row, 2).arg(row);
  if (row <= 22) return QLatin1String(kStepLabels[row - 16]);
  return QStringLiteral("%1:Free").arg(row);
}

}  // namespace

// Order matters. BuildControls must run first, since the service tools, rights, calibration sheet
// and display all reach controls it creates. The display is built last for the reason its own
// comment gives.
TMicroForm::TMicroForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MicroForm"));
  // An earlier, still-living form stays the global one, so a second form is never published
  // through MicroForm.
  if (MicroForm == nullptr) MicroForm = this;
  BuildControls();
  intake_ = std::make_unique<TMicroMessageIntake>(*this);
  serviceTools_ = std::make_unique<TMicroServiceTools>(*this);  // card service commands, MVC log, chart tools
  MicroRightsCalls calls;
  // Each rights callback captures this and forwards to a part built in this constructor. The parts
  // referred to must exist before the rights object runs a callback.
  calls.OpenSetupsClick = [this] { OpenSetupsClick(setupUi_->Configurate->isChecked()); };  // setup tabs
  calls.SpeedClick = [this] { serviceTools_->Charts->SpeedClick(); };
  calls.CalWaterChange = [this] {
    // The calibration sheet is created after the rights object, so this callback checks for it
    // rather than assuming it.
    if (CalibrationSheet) CalibrationSheet->Calibration->CalWaterChange();
  };
  calls.VeryLowCalProductChange = [this] { serviceTools_->PumpTests->VeryLowCalProductChange(); };
  rights_ = std::make_unique<TMicroRights>(this, calls);
  commissioning_ = std::make_unique<TMicroCommissioning>(*this);  // the commissioning and export area
  // Pump calibration and the valve and pump tests.
  CalibrationSheet = std::make_unique<TMicroCalibrationSheet>(*this);
  // One "Update temp chart": the chart tab's button, on which the calibration timer counts.
  delete CalibrationSheet->Calibration->BitBtn50;
  // The pointer now refers to a control owned by the setup UI. The calibration's own button is
  // deleted first, so only one button of that name stays on screen.
  CalibrationSheet->Calibration->BitBtn50 = setupUi_->BitBtn50;
  // The commissioning area runs the product valve test through the calibration sheet's valve
  // tester. cycleDone is called back once per finished cycle.
  commissioning_->ProductValveTest = [this](int cycles, const std::function<void(int)>& cycleDone) {
    CalibrationSheet->Valves->TestProductValves(cycles, false, cycleDone);
  };
  commissioning_->SwitchInverterPump = [](int speed, bool start) { SwitchInverterPump(speed, start); };
  // The project clean-up works on the recipe and program grids for the washer selected at that
  // moment.
  commissioning_->StartProjectCleanUp = [this] { ApplyMicroStartProjectDefaults(*Grid1, *Grid2, SelectedWasher()); };
  // display build, last: it finds the other areas' controls
  display_ = std::make_unique<TMicroDisplay>(*this);
  display_->FormCreate();
  // Set after the display is built. A change of the calibration's version list then refreshes the
  // chart tools' page control.
  CalibrationSheet->Calibration->VersionListChanged = [this] { serviceTools_->Charts->PageControl3Change(); };
}

// The calibration's PrepareHelpContext doubles as its state number. The result is 0 when no
// calibration sheet exists.
int TMicroForm::CalibrationState() const {
  return CalibrationSheet ? CalibrationSheet->Calibration->PrepareHelpContext : 0;
}

void TMicroForm::SetCalibrationState(int state) {
  if (CalibrationSheet) CalibrationSheet->Calibration->PrepareHelpContext = state;
}

// Clears only the globals that still point at this form or its intake. A newer form published in
// the meantime keeps its entries, and the card thread finds nullptr instead of a dangling screen.
TMicroForm::~TMicroForm() {
  if (MicroFilScreen == this) MicroFilScreen = nullptr;
  if (MicroFilIntake == intake_.get()) MicroFilIntake = nullptr;
  if (MicroForm == this) MicroForm = nullptr;
}

// The question dialog is created on first use, as a child of the form, and is reused by every
// later prompt.
TAskForm& TMicroForm::Prompt() {
  if (prompt_ == nullptr) prompt_ = new TAskForm(this);
  return *prompt_;
}

QWidget* TMicroForm::BuildSystemTab() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget;
  auto* form = new QFormLayout(inner);
  // Helper that adds a named line edit as a labelled form row and stores it through the field
  // reference.
  auto edit = [&](const char* name, QLineEdit*& field) {
    field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    form->addRow(QLatin1String(name), field);
  };
  // Helper that adds a named check box row, with its caption on the box and no separate label.
  auto check = [&](const char* name, const char* caption, QCheckBox*& box) {
    box = new QCheckBox(QLatin1String(caption));
    box->setObjectName(QLatin1String(name));
    form->addRow(box);
  };
  edit("ProjectName", ProjectName);
  edit("Sted", Sted);
  Country = new QComboBox;
  Country->setObjectName(QStringLiteral("Country"));
  form->addRow(QStringLiteral("Country"), Country);
  System1 = new QComboBox;
  System1->setObjectName(QStringLiteral("System1"));
  // The combo index is not the stored System1 value. FillPage0Controls and the system Save convert
  // between the two with SystemItemOfType and SystemTypeOfItem.
  System1->addItems({QStringLiteral("MICRO"), QStringLiteral("ZADAV"), QStringLiteral("MICRO+"), QStringLiteral("MICRO-")});
  form->addRow(QStringLiteral("System"), System1);
  Kaltyp = new QComboBox;
  Kaltyp->setObjectName(QStringLiteral("Kaltyp"));
  // Index 0 is a full calibration and index 1 a 20-second one. Init1 clamps the stored
  // CalibrateLength into 0..1, and FillCharts passes index > 0 as twentySeconds.
  Kaltyp->addItems({QStringLiteral("Full calibration"), QStringLiteral("20 Sec calibration")});
  form->addRow(QStringLiteral("Kaltyp"), Kaltyp);
  check("AnalogPressure1", "Analog pressure", AnalogPressure1);
  check("BoubleActive", "Bubble sensor", BoubleActive);
  check("SilentMode", "Silent Mode", SilentMode);
  check("Pask", "I/O Menu", Pask);
  check("ShowAllProductValves", "Show All Product valves", ShowAllProductValves);
  check("DisactivateSPI", "DisactivateSPI", DisactivateSPI);
  check("MCULogg", "MCULogg", MCULogg);
  check("TempLogging", "TempLogging", TempLogging);
  check("FlashHygieneRestartBlokkert", "FlashHygieneRestartBlokkert", FlashHygieneRestartBlokkert);
  edit("TestMaskNummer", TestMaskNummer);
  edit("EkstraAudibleAlarmTimer1", EkstraAudibleAlarmTimer1);
  edit("FlashLightTimer", FlashLightTimer);
  // Adds a generic decimal edit for every page-0 field that holds a single U8 or U16 value (first
  // and last both 0) and is not in kNotEdited. Each edit is filed by field name in page0Edits_,
  // which the fill and the system Save iterate.
  for (const MicroFieldLayout& field : MicroFieldTable()) {
    if (field.page != 0 || field.first != 0 || field.last != 0) continue;
    if (field.kind != MicroFieldKind::U8 && field.kind != MicroFieldKind::U16) continue;
    if (kNotEdited.contains(field.name)) continue;
    auto* control = new QLineEdit;
    control->setObjectName(QString::fromUtf8(field.name));
    form->addRow(QString::fromUtf8(field.name), control);
    page0Edits_[std::string(field.name)] = control;
    // Typing in any of these edits runs the dependent rules, named by the field. Setting the text
    // in code does not emit textEdited, so fills do not trigger them.
    connect(control, &QLineEdit::textEdited, this, [this, name = control->objectName()] { ProjectNameChange(name); });
  }
  MultiVoltageBox = new QListWidget;
  MultiVoltageBox->setObjectName(QStringLiteral("MultiVoltageBox"));
  // Three checkable rows labelled "MultivoltageCards 1-5", "6-10" and "11-15". Bit i of
  // MultiVoltageBox is the check state of row i, and Init1 counts five machines per checked row.
  for (int i = 1; i <= 3; ++i) {
    auto* item = new QListWidgetItem(QStringLiteral("MultivoltageCards %1-%2").arg(5 * i - 4).arg(5 * i), MultiVoltageBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  form->addRow(QStringLiteral("MultiVoltageBox"), MultiVoltageBox);
  MultiVoltageCards = new QListWidget;
  MultiVoltageCards->setObjectName(QStringLiteral("MultiVoltageCards"));
  form->addRow(QStringLiteral("MultiVoltageCards"), MultiVoltageCards);
  Label63 = new QLabel;
  Label63->setObjectName(QStringLiteral("Label63"));
  form->addRow(QStringLiteral("System number"), Label63);
  Label93 = new QLabel;
  Label93->setObjectName(QStringLiteral("Label93"));
  form->addRow(QStringLiteral("Hygiene product"), Label93);
  auto label = [&](const char* name, QLabel*& field) {
    field = new QLabel;
    field->setObjectName(QLatin1String(name));
    form->addRow(QLatin1String(name), field);
  };
  label("Label68", Label68);
  label("Label70", Label70);
  label("Label71", Label71);
  label("Label78", Label78);
  label("Label95", Label95);
  edit("SpinEdit8", SpinEdit8);
  edit("SpinEdit9", SpinEdit9);
  edit("SpinEdit10", SpinEdit10);
  label("Label50", Label50);
  // The analogue limits and the bar range start above what the card can hold, so the
  // first fill takes the page's values.
  Page0Edit("AnalogMin")->setText(QStringLiteral("211"));
  Page0Edit("AnalogMax")->setText(QStringLiteral("211"));
  Page0Edit("MaxBar")->setText(QStringLiteral("60"));
  HzWater = new QLabel;
  HzLow = new QLabel;
  HzVeryLow = new QLabel;
  form->addRow(QStringLiteral("EditAOutWater Hz"), HzWater);
  form->addRow(QStringLiteral("LowSpeedVOut Hz"), HzLow);
  form->addRow(QStringLiteral("VeryLowSpeedVOut Hz"), HzVeryLow);
  Panel80 = new QPushButton(QStringLiteral("ON Volume dosing"));
  Panel80->setObjectName(QStringLiteral("Panel80"));
  connect(Panel80, &QPushButton::clicked, this, [this] { Panel80Click(); });
  form->addRow(Panel80);
  // The default factor text is written with a decimal comma.
  Edit1 = new QLineEdit(QStringLiteral("0,01"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  form->addRow(QStringLiteral("A4 factor"), Edit1);
  A4Label = new QLabel;
  A4Label->setObjectName(QStringLiteral("A4Label"));
  auto* readA3 = new QPushButton(QStringLiteral("Read A3"));
  readA3->setObjectName(QStringLiteral("ReadA3"));
  connect(readA3, &QPushButton::clicked, this, [this] { ReadA3Click(); });
  auto* calibrateA4 = new QPushButton(QStringLiteral("Calibrate A4"));
  calibrateA4->setObjectName(QStringLiteral("Button33"));
  connect(calibrateA4, &QPushButton::clicked, this, [this] { Button33Click(); });
  form->addRow(readA3, calibrateA4);
  form->addRow(A4Label);
  Panel9 = new QLabel;
  Panel9->setObjectName(QStringLiteral("Panel9"));
  form->addRow(Panel9);
  // Everything sits in a resizable scroll area, so the long page-0 form scrolls instead of growing
  // the window.
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  return page;
}

void TMicroForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  Update = new QCheckBox(QStringLiteral("Update"));
  Update->setObjectName(QStringLiteral("Update"));
  // The check box drives the global MicroUpdateEnabled directly, on every toggle.
  connect(Update, &QCheckBox::toggled, this, [](bool on) { MicroUpdateEnabled = on; });
  layout->addWidget(Update);
  Pages = new QTabWidget;
  layout->addWidget(Pages);
  Pages->addTab(BuildSystemTab(), QStringLiteral("System setup"));

  // Helper that puts the given widgets into one column on a new tab, in the order listed.
  auto tab = [&](const QString& title, std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    for (QWidget* w : widgets) box->addWidget(w);
    Pages->addTab(page, title);
  };
  Grid4 = NewGrid(this, "Grid4");
  Grid3 = NewGrid(this, "Grid3");
  Grid1 = NewGrid(this, "Grid1");
  Grid2 = NewGrid(this, "Grid2");
  Grid9 = NewGrid(this, "Grid9");
  Grid13 = NewGrid(this, "Grid13");
  Grid10High = NewGrid(this, "Grid10High");
  Grid10Low = NewGrid(this, "Grid10Low");
  Grid14High = NewGrid(this, "Grid14High");
  Grid14Low = NewGrid(this, "Grid14Low");
  ProductValg = new QComboBox;
  ProductValg->setObjectName(QStringLiteral("ProductValg"));
  Next = new QPushButton(QStringLiteral(">"));
  Next->setObjectName(QStringLiteral("Next"));
  Previous = new QPushButton(QStringLiteral("<"));
  Previous->setObjectName(QStringLiteral("Previous"));
  connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
  connect(Previous, &QPushButton::clicked, this, [this] { PreviousClick(); });
  ProductChartHigh = new QComboBox;
  ProductChartHigh->setObjectName(QStringLiteral("ProductChartHigh"));
  ProductChartLow = new QComboBox;
  ProductChartLow->setObjectName(QStringLiteral("ProductChartLow"));
  connect(ProductChartHigh, &QComboBox::activated, this, [this] { ProductChartChange(true); });
  connect(ProductChartLow, &QComboBox::activated, this, [this] { ProductChartChange(false); });
  IncludeChart = new QCheckBox(QStringLiteral("Include Chart"));
  IncludeChart->setObjectName(QStringLiteral("IncludeChart"));
  LagreChart = new QPushButton(QStringLiteral("Save Chart"));
  LagreChart->setObjectName(QStringLiteral("LagreChart"));
  // Stays disabled until a chart read enables it. LagreChartClick disables it again after a chart
  // is taken in.
  LagreChart->setEnabled(false);
  connect(LagreChart, &QPushButton::clicked, this, [this] { LagreChartClick(); });
  auto* copyCap = new QPushButton(QStringLiteral("CopyCap"));
  copyCap->setObjectName(QStringLiteral("CopyCap"));
  connect(copyCap, &QPushButton::clicked, this, [this] { CopyCapClick(); });
  auto* recalc = new QPushButton(QStringLiteral("Recalc P.Cap"));
  recalc->setObjectName(QStringLiteral("BitBtn38"));
  connect(recalc, &QPushButton::clicked, this, [this] { BitBtn38Click(); });
  InfoPanel = new QLabel;
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  Memo = new QLabel;
  Memo->setObjectName(QStringLiteral("Memo"));
  // Every Save button starts disabled. Edits enable them through the connections below, and Finish
  // or Refuse set them again after a save.
  for (const char* name : kSaves) {
    auto* button = new QPushButton(QStringLiteral("Save"), this);
    button->setObjectName(QLatin1String(name));
    button->setEnabled(false);
    saves_[name] = button;
  }
  // The same button object is placed on the tab that holds its table. The system and multivoltage
  // Saves go under the tab widget instead.
  tab(QStringLiteral("Machine setup"), {Grid4, saves_["LagremaskinOppsett"]});
  tab(QStringLiteral("Product setup"), {Grid3, saves_["LagreProduktOppsett"], saves_["LagreProduktKol"]});
  auto* pdf = new QPushButton(QStringLiteral("PDF"));
  pdf->setObjectName(QStringLiteral("RecipePdf"));
  connect(pdf, &QPushButton::clicked, this, [this] { RecipePdfClick(); });
  tab(QStringLiteral("RecipeTable"), {Grid1, saves_["DoseringerLagret"], saves_["LageColOppsett"], pdf, Previous, Next,
                                      Grid2, saves_["MaskinProgramLagre"]});
  tab(QStringLiteral("Steps and times"), {Grid9, saves_["LagreStepNames"], Grid13, saves_["LagreMaxTid"]});
  tab(QStringLiteral("FlowChart"), {Grid10High, Grid10Low, saves_["BitBtn8"], Grid14High, Grid14Low, ProductValg,
                                    saves_["BitBtn30"], recalc, LagreChart, ProductChartHigh, ProductChartLow,
                                    IncludeChart, copyCap, Memo});
  layout->addWidget(InfoPanel);
  layout->addWidget(saves_["LageSystemOppsett"]);
  layout->addWidget(saves_["MultiVoltSave"]);

  // Pairs each Save name with its handler. Both LagreProduktKol and LageColOppsett save column
  // setup and differ only by the flag passed to LageColOppsettClick.
  const struct {
    const char* save;
    std::function<bool()> run;
  } handlers[] = {
      {"LageSystemOppsett", [this] { return LageSystemOppsettClick(); }},
      {"LagremaskinOppsett", [this] { return LagremaskinOppsettClick(); }},
      {"LagreProduktOppsett", [this] { return LagreProduktOppsettClick(); }},
      {"LagreProduktKol", [this] { return LageColOppsettClick(false); }},
      {"LageColOppsett", [this] { return LageColOppsettClick(true); }},
      {"DoseringerLagret", [this] { return DoseringerLagretClick(); }},
      {"MaskinProgramLagre", [this] { return MaskinProgramLagreClick(); }},
      {"LagreStepNames", [this] { return LagreStepNamesClick(); }},
      {"LagreMaxTid", [this] { return LagreMaxTidClick(); }},
      {"MultiVoltSave", [this] { return MultiVoltSaveClick(); }},
      {"BitBtn8", [this] { return BitBtn8Click(); }},
      {"BitBtn30", [this] { return SavePCapClick(); }},
  };
  // The handler's bool result is dropped here; the handler has already set its button through
  // Finish or Refuse.
  for (const auto& h : handlers) connect(saves_[h.save], &QPushButton::clicked, this, [run = h.run] { run(); });
  // An edit enables the Save of its table.
  const struct {
    TMultiGrid* grid;
    const char* save;
  } edits[] = {{Grid4, "LagremaskinOppsett"}, {Grid3, "LagreProduktOppsett"}, {Grid2, "MaskinProgramLagre"},
               {Grid9, "LagreStepNames"},     {Grid13, "LagreMaxTid"},       {Grid14High, "BitBtn30"},
               {Grid14Low, "BitBtn30"}};
  // Grid1 is left out of this table because its Save depends on the edited cell, as chosen further
  // down.
  for (const auto& e : edits)
    connect(e.grid, &QTableWidget::cellChanged, this, [this, save = e.save] {
      // While filled_ is false, during Init1 and program-table refills, programmatic cell changes
      // enable no Save.
      if (filled_) saves_[save]->setEnabled(true);
    });
  // A cell is checked when it is left.
  connect(Grid1, &QTableWidget::currentCellChanged, this,
          [this](int, int, int previousRow, int previousCol) { CheckCell1(previousCol, previousRow); });
  connect(Grid2, &QTableWidget::currentCellChanged, this,
          [this](int, int, int previousRow, int previousCol) { CheckCell2(previousCol, previousRow); });
  // Only a left click reaches Grid1MouseDown. Other buttons still resolve the cell but are
  // ignored.
  Grid1->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    Grid1->MouseToCell(QPoint(x, y), col, row);
    if (button == Qt::LeftButton) Grid1MouseDown(col, row);
  };
  Grid1->DefaultText = false;
  Grid1->OnDrawCell = [this](int col, int row, const QRect& rect, GridDrawState) {
    // Grid1 draws its own cells with one colour per column. The colour is read as one byte from
    // page 43 at offset 74 + col, so column 2 reads offset 76.
    DrawColumnColour(Grid1, col, row, rect, static_cast<int>(ReadMicroNumber(43 * TFlash::kPageSize + 74 + col, 1)));
  };
  // The high and low count charts share one handler. It is told which chart was clicked and
  // whether Ctrl was held.
  for (TMultiGrid* chart : {Grid10High, Grid10Low})
    chart->OnMouseDown = [this, chart](Qt::MouseButton button, Qt::KeyboardModifiers keys, int x, int y) {
      int col = -1, row = -1;
      chart->MouseToCell(QPoint(x, y), col, row);
      if (button == Qt::LeftButton) Grid10MouseDown(chart == Grid10High, col, row, keys & Qt::ControlModifier);
    };
  connect(AnalogPressure1, &QCheckBox::toggled, this, [this] { ProjectNameChange(QStringLiteral("AnalogPressure1")); });
  // Mouse moves over the machine grid report the cell under the pointer, or -1 and -1 if
  // MouseToCell finds none.
  Grid4->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    Grid4->MouseToCell(QPoint(x, y), col, row);
    Grid4MouseMove(col, row);
  };
  // Column 1 of the program grid becomes a drop-down column. OppdatermaskinGrid fills its items
  // with the recipes.
  ColumnSet recipeColumn;
  recipeColumn.set(1);
  Grid2->SetComboColumns(this, recipeColumn);
  Grid3->DefaultText = false;
  Grid3->OnDrawCell = [this](int col, int row, const QRect& rect, GridDrawState) {
    // Product columns 1 to 14 take their stored ProductColor; column 0 and any other column draw
    // with colour 0.
    DrawColumnColour(Grid3, col, row, rect, col >= 1 && col <= 14 ? static_cast<int>(MicroValue("ProductColor", col)) : 0);
  };
  connect(Grid1, &QTableWidget::cellChanged, this, [this](int row, int col) {
    if (!filled_) return;
    // Edits in rows 1 to 3 from the first value column onward belong to the column setup. Every
    // other recipe cell enables the dosing Save, so row 2 in a value column enables LageColOppsett
    // and row 5 enables DoseringerLagret.
    saves_[row >= 1 && row <= 3 && col >= kMicroFirstValueCol ? "LageColOppsett" : "DoseringerLagret"]->setEnabled(true);
  });
  // Builds the setup tabs. BuildSetupUi must run here so that setupUi_ exists before the
  // constructor takes BitBtn50 from it.
  BuildSetupUi();  // setup tabs: popups, up-downs, panels, chart tools
}

// Looks up a generic page-0 edit by field name. Fields with a control of their own, or listed in
// kNotEdited, give nullptr.
QLineEdit* TMicroForm::Page0Edit(std::string_view field) const {
  const auto it = page0Edits_.find(std::string(field));
  return it == page0Edits_.end() ? nullptr : it->second;
}

// Looks up a Save button by name; an unknown name gives nullptr, which Finish and Refuse skip.
QPushButton* TMicroForm::SaveButton(std::string_view save) const {
  const auto it = saves_.find(std::string(save));
  return it == saves_.end() ? nullptr : it->second;
}


// Writes the image through FinishMicroSave, with editedPages telling which card pages this save
// touched. The Save button stays enabled only when that fails, so the user can retry, and an error
// box names the project file.
bool TMicroForm::Finish(std::string_view save, const QList<int>& editedPages) {
  const bool saved = FinishMicroSave(save, MicroSaveContext{editedPages});
  if (QPushButton* button = SaveButton(save)) button->setEnabled(!saved);
  if (!saved) ShowErrorBox(MicroTr("Error"), MicroTr("Not saved") + QStringLiteral(" :") + MicroProjectFilePath());
  return saved;
}

// Rejects a save before anything is finished. It names the bad cell, keeps the Save button enabled
// and returns false for the handler to return.
bool TMicroForm::Refuse(std::string_view save, const QString& cell) {
  ShowErrorBox(MicroTr("Error"), QStringLiteral("%1: %2").arg(cell, MicroTr("is not a valid integer value")));
  if (QPushButton* button = SaveButton(save)) button->setEnabled(true);
  return false;
}

// Posts a green screen event through the intake, tagged with machine number machineCount_ + 1, one
// past the last configured washer.
void TMicroForm::PostMicroEvent(const QString& text) {
  MicroMessage message;
  message.machine = machineCount_ + 1;
  message.time = QDateTime::currentDateTime();
  message.detail = text;
  message.colour = kPlantEventGreen;
  intake_->TakeMessage(message);
}

// ---- the screen's start ----

void TMicroForm::AskSystemNumberAtStart() {
  // Asks for the system number at start. Cancelling before any wrong answer leaves with no number,
  // and 0 is stored. Once a non-numeric answer is given, lastWasNumber stays false for the rest of
  // the loop, so cancelling only asks again until a number is accepted.
  QString answer;
  bool lastWasNumber = true;
  std::optional<int> number;
  for (;;) {
    bool ok = false;
    answer.clear();
    Prompt().Ask(QStringLiteral("System number not found"),
                 QStringLiteral("Please insert the systemnumber\rfrom the blue door label"), answer, ok, false);
    if (ok) {
      number = ParseSystemNumber(answer);
      if (number) break;
      lastWasNumber = false;
      PostMicroEvent(answer + QStringLiteral(" not a valid, please just enter numbers"));
      continue;
    }
    // Once a wrong answer was given the prompt cannot be left without a number.
    if (!lastWasNumber) continue;
    break;
  }
  // The number is stored even when it is 0. The ini flag is then cleared so that the next start
  // does not ask again.
  StoreSystemNumber(number.value_or(0));
  PostMicroEvent(QStringLiteral("Please RESTART software to reload the new variables"));
  WriteVarFil(kScreenSection, QStringLiteral("GetSystemNumberfromMCU"), QStringLiteral("False"));
}

// Fills the whole screen from the ini and the card image in dependency order: page 0 first, then
// the machine count, recipe table, program table, products, steps, charts and max times. filled_
// stays false throughout so cell changes enable nothing, and all Saves are disabled at the end.
void TMicroForm::Init1() {
  filled_ = false;
  selectedWasher_ = 1;
  Kaltyp->setCurrentIndex(std::clamp(ReadVarFilInt(kScreenSection, QStringLiteral("CalibrateLength"), 0), 0, 1));
  Pask->setChecked(ReadVarFilBool(kScreenSection, QStringLiteral("Pask"), false));
  ShowAllProductValves->setChecked(ReadVarFilBool(kScreenSection, QStringLiteral("ShowAllProductValves"), false));
  TestMaskNummer->setText(ReadVarFil(kScreenSection, QStringLiteral("TestMaskNummer"), QStringLiteral("1")));
  EkstraAudibleAlarmTimer1->setText(ReadVarFil(kScreenSection, QStringLiteral("EkstraAudibleAlarmTimer"), QStringLiteral("10")));
  FlashLightTimer->setText(ReadVarFil(kScreenSection, QStringLiteral("FlashLightTimer"), QStringLiteral("10")));

  const QString project = MicroProjectFilePath();
  // The image is loaded only when the project file exists; otherwise the fills below read whatever
  // image is already in memory.
  if (QFileInfo::exists(project)) LoadMicroImage(project);
  // The screen opens at an unattended start too: the notice must not hold it.
  else zov::ShowBoxWithoutWaiting({QStringLiteral("Not found"), project, zov::BoxIcon::None, zov::BoxButtons::Ok});

  // Asks only when an earlier start recorded the request, through the Yes branch below, and the
  // image still has no system number.
  if (ReadVarFilBool(kScreenSection, QStringLiteral("GetSystemNumberfromMCU"), false) && MicroValue("SystemNumber") == 0)
    AskSystemNumberAtStart();
  if (MicroValue("SystemNumber") == 0) {
    // A fallback number is tried first. The download question appears only if that still gives 0,
    // and a Yes sets FlashRequest to 2 and records the ini request for the next start.
    SetMicroValue("SystemNumber", static_cast<std::uint32_t>(FallbackSystemNumber()));
    if (MicroValue("SystemNumber") == 0 &&
        zov::ShowBox({QStringLiteral("User handling"),
                      QStringLiteral("System number not found\rDownload data from TMC flash memory ??"),
                      zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) == zov::IdYes) {
      FlashRequest = 2;
      WriteVarFil(kScreenSection, QStringLiteral("GetSystemNumberfromMCU"), QStringLiteral("True"));
    }
  }
  FillPage0Controls();

  machineCount_ = 0;
  // Each checked multivoltage row adds five machines: bits 0 and 2 give 10, and all three give 15,
  // which the clamp below cuts to 12.
  const int boxBits = static_cast<int>(MicroValue("MultiVoltageBox"));
  for (int i = 0; i < MultiVoltageBox->count(); ++i) {
    const bool on = (boxBits >> i) & 1;
    MultiVoltageBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    if (on) machineCount_ += 5;
  }
  ShowDosingMode();
  // The clamp runs after ShowDosingMode, so it is applied before MachineCount is stored and before
  // the machine grid is sized.
  machineCount_ = std::min(machineCount_, kScreenMaxMachines);
  SetMicroValue("MachineCount", static_cast<std::uint32_t>(machineCount_));
  // Machine grid: 12 rows and one column per machine, plus the label column 0.
  Grid4->SetRowCount(12);
  Grid4->SetColCount(machineCount_ + 1);
  FillMachineGrid(*Grid4);

  FillRecipeTable(*Grid1);
  for (int c = 0; c <= kMicroLastValueCol; ++c) Grid1->SetColWidths(c, static_cast<int>(MicroValue("DosingColWidth", c)));
  // A DosingColColor of 0 is replaced by 1 for each value column, so no column keeps colour 0.
  for (int j = 0; j <= kMicroLastValueCol - kMicroFirstValueCol; ++j)
    if (MicroValue("DosingColColor", j) == 0) SetMicroValue("DosingColColor", 1, j);
  FillRecipeHeadings(*Grid1);
  ApplyRowCounts();
  QString productSt;
  // Writes one entry per value column to the ini as ProductSt, each followed by ';'. A column with
  // width below 1 gives "####", so a hidden column between "A" and "B" yields "A;####;B;".
  for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol; ++c)
    productSt += (Grid1->ColWidths(c) < 1 ? QStringLiteral("####") : Grid1->Cells(c, 0).trimmed()) + QLatin1Char(';');
  WriteVarFil(kScreenSection, QStringLiteral("ProductSt"), productSt);
  OppdatermaskinGrid(selectedWasher_);

  Grid3->SetColCount(15);
  Grid3->SetRowCount(23);
  // Product columns 0 to 14 take their stored widths. Later code treats a width of 0 as a hidden
  // product and a width above 10 as a used one.
  for (int c = 0; c <= 14; ++c) Grid3->SetColWidths(c, static_cast<int>(MicroValue("ProductGridColWidth", c)));
  Grid3->SetCells(0, 0, QStringLiteral("Setup"));
  FillProductGrid(*Grid3);
  WriteProductLists();

  FillStepNames();
  FillCharts();
  FillMaxTimes();
  // AlarmLatch is cleared in the image on every fill.
  SetMicroValue("AlarmLatch", 0);
  intake_->ShowSystemCaption();
  RefreshSpeedLabels();
  // The bubble-sensor test product comes from the ini, default 1. The same number picks the
  // product name label and the Sensitive value shown.
  const int bubbleProduct = ReadVarFilInt(kScreenSection, QStringLiteral("BoubleSencorProductTestNr"), 1);
  SpinEdit8->setText(QString::number(bubbleProduct));
  Label50->setText(MicroProductName(bubbleProduct));
  SpinEdit10->setText(QString::number(MicroValue("Sensitive", bubbleProduct)));
  SpinEdit9->setText(ReadVarFil(kScreenSection, QStringLiteral("BoubleSencorProductTestTimer"), QStringLiteral("10")));
  WriteVarFil(kScreenSection, QStringLiteral("AntPaskIO"), QStringLiteral("0"));
  // Remembers the low pump speed, so the system Save can warn when the user changes it.
  lowSpeedAtSave_ = static_cast<int>(MicroValue("LowSpeedVOut"));
  FillSetupControls();  // setup tabs: limits, advanced setup, the status time reference
  filled_ = true;
  // The fill's own cell and text changes may have enabled buttons; they are all switched off here.
  for (auto& [name, button] : saves_) button->setEnabled(false);
}

void TMicroForm::FillPage0Controls() {
  ProjectName->setText(MicroText("ProjectName"));
  Sted->setText(MicroText("Sted"));
  // With a valid current item the stored Country value becomes the index; with no selection the
  // index is set to 0.
  Country->setCurrentIndex(Country->currentIndex() >= 0 ? static_cast<int>(MicroValue("Country")) : 0);
  BoubleActive->setChecked(MicroValue("BoubleActive") == 1);
  AnalogPressure1->setChecked(MicroValue("AnalogPressure1") != 0);
  ShowPressurePanels(this, AnalogPressure1->isChecked());
  DisactivateSPI->setChecked(MicroValue("OptionBits", 0) != 0);
  MCULogg->setChecked(MicroValue("OptionBits", 1) != 0);
  TempLogging->setChecked(MicroValue("OptionBits", 2) != 0);
  FlashHygieneRestartBlokkert->setChecked(MicroValue("OptionBits", 3) != 0);
  // These texts are read before the loop below overwrites the edits with page values, and the
  // checks that follow go by these earlier texts. The build's 211, 211 and 60 therefore leave the
  // first fill's page values in place.
  const int analogMin = Page0Edit("AnalogMin")->text().toInt();
  const int analogMax = Page0Edit("AnalogMax")->text().toInt();
  const QString maxBar = Page0Edit("MaxBar")->text();
  // A stored MaxBar of 10 or less is raised to 40 in the image, while the edit gets back the text
  // it showed before this fill.
  const bool maxBarDefault = MicroValue("MaxBar") <= 10;
  if (maxBarDefault) SetMicroValue("MaxBar", 40);
  for (auto& [name, edit] : page0Edits_) edit->setText(QString::number(MicroValue(name)));
  if (analogMin <= 150) Page0Edit("AnalogMin")->setText(QStringLiteral("150"));
  if (analogMax >= 1028) Page0Edit("AnalogMax")->setText(QStringLiteral("1028"));
  if (maxBarDefault) Page0Edit("MaxBar")->setText(maxBar);
  RefreshPressureLabels();
  const int hygiene = static_cast<int>(MicroValue("HygieneProduktNr"));
  Label93->setText(hygiene < 1 ? QStringLiteral("Chemical OFF") : MicroProductName(hygiene));
  Label63->setText(QString::number(MicroValue("SystemNumber")));
  // The System1 combo is left as it is when the stored type has no item.
  if (const auto item = SystemItemOfType(static_cast<int>(MicroValue("System1")))) System1->setCurrentIndex(*item);
}

// Shows volume or time dosing. dosingModeContext_ is 1 for time and 0 for volume, and Panel80Click
// chooses its direction from it. Analogue pressure cannot be changed while time dosing is on.
void TMicroForm::ShowDosingMode() {
  SilentMode->setChecked(SilentModeOn());
  // The SilentMode box keeps the ini TimeOutCounter in its helpContext property while silent mode
  // is on, and 0 otherwise. The system Save writes it back.
  SilentMode->setProperty("helpContext",
                          SilentMode->isChecked() ? ReadVarFilInt(kScreenSection, QStringLiteral("TimeOutCounter"), 0) : 0);
  const bool time = TimeDosingOn();
  dosingModeContext_ = time ? 1 : 0;
  Panel80->setText(time ? QStringLiteral("ON Time dosing") : QStringLiteral("ON Volume dosing"));
  Panel80->setStyleSheet(time ? QStringLiteral("background: #FF0000") : QStringLiteral("background: #00FF00"));
  Panel9->setText(time ? MicroTr("Forced to Timebased dosing (counter error)") : QString());
  MicroTimeDosingForced = time;
  AnalogPressure1->setEnabled(!time);
}

// The recipe grid always has at least one recipe row. A Grid1SpinEdit of 0 gives
// kMicroRecipeFirstRow + 1 rows, and 5 gives kMicroRecipeFirstRow + 5.
void TMicroForm::ApplyRowCounts() {
  Grid1->SetRowCount(std::max(static_cast<int>(MicroValue("Grid1SpinEdit")) + kMicroRecipeFirstRow,
                              kMicroRecipeFirstRow + 1));
}

// Refills the program table for one washer. filled_ is cleared meanwhile, so the refill enables no
// Save, and its earlier value is restored afterwards.
void TMicroForm::OppdatermaskinGrid(int washer) {
  const bool was = filled_;
  filled_ = false;
  FillProgramTable(*Grid2, washer, static_cast<int>(MicroValue("Grid2SpinEdit")));
  // The recipe column's drop-down: every recipe row, number and name.
  Grid2->ClearComboItems(1, font().pointSize());
  // Offers only rows that exist in the recipe grid, at most kMicroRecipeCount. Item k reads
  // "k;name", taken from column 1 of recipe row k.
  const int recipes = std::min(Grid1->RowCount() - kMicroRecipeFirstRow, kMicroRecipeCount);
  for (int k = 1; k <= recipes; ++k)
    Grid2->AddComboItem(1, QString::number(k) + QLatin1Char(';') + Grid1->Cells(1, k + kMicroRecipeFirstRow - 1).trimmed());
  filled_ = was;
  ShowWasherButtons();
}

// Writes the used products to the ini: those whose column is wider than 10, so hidden or narrow
// columns are left out. Also writes every configured machine's name, each ending in ';'.
void TMicroForm::WriteProductLists() {
  QString used, machines;
  for (int p = 1; p <= 14; ++p)
    if (Grid3->ColWidths(p) > 10) used += MicroProductName(p).trimmed() + QLatin1Char(';');
  for (int m = 1; m <= machineCount_; ++m) machines += MicroMachineName(m).trimmed() + QLatin1Char(';');
  WriteVarFilKeys(kScreenSection, {{QStringLiteral("UsedProductSt"), used}, {QStringLiteral("MachineSt"), machines}});
}

void TMicroForm::FillStepNames() {
  Grid9->SetColCount(2);
  Grid9->SetRowCount(32);
  Grid9->SetCells(0, 0, QStringLiteral("Step name"));
  Grid9->SetCells(1, 0, QStringLiteral("Step text"));
  // Rows 1 to 31 hold the label from StepLabel and the stored step text, which LagreStepNamesClick
  // reads back from column 1.
  for (int row = 1; row <= 31; ++row) {
    Grid9->SetCells(0, row, StepLabel(row));
    Grid9->SetCells(1, row, MicroText("StepName", row));
  }
}

void TMicroForm::FillMaxTimes() {
  Grid13->SetColCount(2);
  Grid13->SetRowCount(31);
  Grid13->SetCells(0, 0, QStringLiteral("No"));
  Grid13->SetCells(1, 0, QStringLiteral("Max"));
  // Each output row starts as its bare number. Products, then visible machines, then the four
  // fixed outputs overwrite the label of the output they use, so a later entry wins on a shared
  // output.
  for (int o = 1; o <= 30; ++o) Grid13->SetCells(0, o, QString::number(o));
  for (int p = 1; p <= 14; ++p)
    if (const int o = static_cast<int>(MicroValue("ProductOutPutNo", p)); o >= 1 && o <= 30)
      Grid13->SetCells(0, o, QStringLiteral("%1 :%2").arg(o).arg(MicroProductName(p)));
  for (int m = 1; m <= machineCount_; ++m)
    if (const int o = static_cast<int>(MicroValue("MachineOutPutNo", m)); o >= 1 && o <= 30 && Grid4->ColWidths(m) > 0)
      Grid13->SetCells(0, o, QStringLiteral("%1 :%2").arg(o).arg(MicroMachineName(m)));
  // Outputs taken from four page-0 fields, each with its fixed label text. A value outside 1..30
  // leaves the row's label as it was.
  const struct {
    const char* field;
    const char* label;
  } fixed[] = {{"OutPutWatervalveSpin", "1 :Water flush"}, {"OutPutAirvalveSpin", "2 :Air flush"},
               {"InverterSpin1", "29 :Inverter"}, {"PumpOutPutSpin", "30 :Pumpe"}};
  for (const auto& f : fixed)
    if (const int o = static_cast<int>(MicroValue(f.field)); o >= 1 && o <= 30) Grid13->SetCells(0, o, QLatin1String(f.label));
  // Column 1 holds each output's max-time text, which LagreMaxTidClick reads back.
  for (int o = 1; o <= 30; ++o) Grid13->SetCells(1, o, MaxTimeCellText(o));
}

void TMicroForm::FillCharts() {
  SetUpCountChart(*Grid10High);
  SetUpCountChart(*Grid10Low);
  SetUpCapacityChart(*Grid14High);
  SetUpCapacityChart(*Grid14Low);
  // Each product gets the same label on all four charts. Its rows get zero height when its product
  // column is hidden, so hidden products vanish from every chart.
  for (int p = 1; p <= 14; ++p) {
    const QString label = QStringLiteral("%1: %2").arg(p).arg(Grid3->Cells(p, 1));
    const int height = Grid3->ColWidths(p) == 0 ? 0 : Grid10High->DefaultRowHeight();
    for (TMultiGrid* grid : {Grid10High, Grid10Low, Grid14High, Grid14Low}) {
      grid->SetCells(0, p, label);
      grid->SetRowHeights(p, height);
    }
  }
  // Count charts are filled for the 20-second calibration when the Kaltyp combo is past its first
  // item.
  FillFlowCharts(Kaltyp->currentIndex() > 0);
  FillCapacityCharts(*Grid14High, *Grid14Low);
  ProductValg->clear();
  ProductValg->addItem(QStringLiteral("0:Select product"));
  // Only products with a visible row on the high capacity chart are offered, after item 0,
  // "0:Select product".
  for (int p = 1; p <= 14; ++p)
    if (Grid14High->RowHeights(p) > 0) ProductValg->addItem(QStringLiteral("%1:%2").arg(p).arg(Grid14High->Cells(0, p)));
  ProductValg->setCurrentIndex(0);
  OppdaterValgBoks();
}

void TMicroForm::FillFlowCharts(bool twentySeconds) {
  FillCountCharts(*Grid10High, *Grid10Low, twentySeconds);
  EnableReadChartButton();
}

void TMicroForm::RefreshSpeedLabels() {
  // A missing edit counts as speed 0.
  auto hz = [this](const char* field) {
    const QLineEdit* edit = Page0Edit(field);
    return SpeedHzText(edit ? edit->text().toInt() : 0);
  };
  HzWater->setText(hz("EditAOutWater"));
  HzLow->setText(hz("LowSpeedVOut"));
  HzVeryLow->setText(hz("VeryLowSpeedVOut"));
}

void TMicroForm::RefreshPressureLabels() {
  const struct {
    QLabel* label;
    const char* field;
  } labels[] = {{Label68, "StartWaterThreshold"}, {Label70, "BlockFilterThreshold"}, {Label71, "BlockLineThreshold"},
                {Label78, "MaxDePressure"}};
  // Each label shows the stored threshold converted by PressureLabelText.
  for (const auto& l : labels) l.label->setText(PressureLabelText(static_cast<int>(MicroValue(l.field))));
  const int air = static_cast<int>(MicroValue("CompressedAir"));
  // A compressed-air reading below AnalogMin shows as 0; otherwise the raw value times the fixed
  // factor is shown.
  Label95->setText(BarText(air < static_cast<int>(MicroValue("AnalogMin")) ? 0.0 : air * 0.006064));
}

QString TMicroForm::LowSpeedLabel() const { return HzLow->text(); }

// ---- the dependent rules ----

void TMicroForm::ProjectNameChange(const QString& control) {
  // Any change of a system control enables the system Save and refreshes the Hz labels, even
  // during the fill. The dependent rules below run only once the screen is filled.
  saves_["LageSystemOppsett"]->setEnabled(true);
  RefreshSpeedLabels();
  if (!filled_) return;
  auto number = [this](const char* field) { return Page0Edit(field)->text().toInt(); };
  if (control == QLatin1String("PreWaterPulses") || control == QLatin1String("PreWaterTimer") ||
      (control == QLatin1String("PrepumpTime") && number("PreWaterPulses") > 0)) {
    // PrepumpPulses is recomputed from PrepumpTime and the two pre-water fields only when
    // PrePumpPulses yields a value; otherwise the edit keeps its text.
    if (const auto pulses = PrePumpPulses(number("PrepumpTime"), number("PreWaterPulses"), number("PreWaterTimer")))
      Page0Edit("PrepumpPulses")->setText(QString::number(*pulses));
  }
  if (control == QLatin1String("AnalogPressure1")) {
    // Analogue pressure replaces the pre water and pre pump pulses.
    const bool analogue = AnalogPressure1->isChecked();
    Page0Edit("PreWaterPulses")->setText(analogue ? QStringLiteral("0") : QStringLiteral("25"));
    Page0Edit("PrepumpPulses")->setText(analogue ? QStringLiteral("0") : QStringLiteral("208"));
    Page0Edit("WaterCheckDelay1")->setText(analogue ? QStringLiteral("3") : QStringLiteral("10"));
    // With analogue pressure on, PrepumpPulses is hidden except for constructor access.
    Page0Edit("PrepumpPulses")->setVisible(!analogue || ConstructorAccess);
    ShowPressurePanels(this, analogue);
  }
  // Changing any of these fields sets MCURestart in the ini, which the system and product Saves
  // check in order to open the restart form.
  static const std::set<QString> reboot = {
      "ComputerStopTimerSpinEdit", "PrepumpTime", "PrepumpPulses", "StandardPrgSpinEdit", "CounterInput1",
      "PumpOutPutSpin", "OutPutAirvalveSpin", "OutPutWatervalveSpin", "PumpTubeLeakage", "InverterSpin1",
      "PumpLeakageThreshold", "EmergencyStop", "InverterSignal", "DeCompressTim", "HighPressure", "InitCalProduct"};
  // The product table's rows depend on the hardware version.
  if (control == QLatin1String("HardwareVersion")) {
    // The edit's value is clamped into 0..255 and stored before the product grid is refilled,
    // since the grid's rows follow it.
    SetMicroValue("HardwareVersion", static_cast<std::uint32_t>(std::clamp(number("HardwareVersion"), 0, 255)));
    FillProductGrid(*Grid3);
  }
  if (reboot.contains(control)) WriteVarFil(kScreenSection, QStringLiteral("MCURestart"), QStringLiteral("True"));
}

// ---- Saves ----

bool TMicroForm::LageSystemOppsettClick() {
  // Every generic edit is checked for a whole number before anything is stored. One bad field
  // refuses the whole save and names that field.
  HoldPage0Controls();  // setup tabs: typed values held in their controls' ranges
  std::vector<MicroFieldEntry> entries;
  for (auto& [name, edit] : page0Edits_) entries.push_back({FindMicroField(name)->name, 0, edit->text(), QString::fromStdString(name)});
  for (const MicroFieldEntry& e : entries)
    if (!MicroWholeNumber(e.text)) return Refuse("LageSystemOppsett", e.label);
  const int lowSpeed = Page0Edit("LowSpeedVOut")->text().toInt();
  const bool lowSpeedClicked = TakeLowSpeedClick();  // setup tabs: the speed up-downs
  // Warns and logs both speeds when the low pump speed differs from the one at the last fill or
  // save, or its up-down was clicked. lowSpeedAtSave_ then takes the new value.
  if (lowSpeedAtSave_ >= 0 && (lowSpeed != lowSpeedAtSave_ || lowSpeedClicked)) {
    ShowErrorBox(QStringLiteral("Warning!"),
                 MicroTr("Your pump speed adjustment from may need recalibration of low speed chart."));
    AppendPumpSpeedLine(static_cast<int>(MicroValue("LowSpeedVOut")), lowSpeed);
  }
  lowSpeedAtSave_ = lowSpeed;
  // The project name is cut to 20 characters, and the cut value is copied into both ini sections.
  SetMicroText("ProjectName", ProjectName->text().left(20));
  WriteVarFil(kScreenSection, QStringLiteral("ProjectName"), MicroText("ProjectName"));
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("Projectname"), MicroText("ProjectName"));
  WriteVarFilKeys(kScreenSection, {{QStringLiteral("EkstraAudibleAlarmTimer"), EkstraAudibleAlarmTimer1->text()},
                              {QStringLiteral("FlashLightTimer"), FlashLightTimer->text()}});
  std::vector<std::pair<QString, QString>> active;
  // Writes Active1 to ActiveN, at most 15, one per multivoltage card row, as True or False.
  for (int n = 1; n <= MultiVoltageCards->count() && n <= 15; ++n)
    active.emplace_back(QStringLiteral("Active%1").arg(n),
                        MultiVoltageCards->item(n - 1)->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False"));
  if (!active.empty()) WriteVarFilKeys(kScreenSection, active);
  SetMicroValue("System1", static_cast<std::uint32_t>(SystemTypeOfItem(System1->currentIndex())));
  if (Country->currentIndex() >= 0) SetMicroValue("Country", static_cast<std::uint32_t>(Country->currentIndex()));
  SetMicroText("Sted", Sted->text());
  StoreMicroFields(entries);
  StoreSetupControls();  // setup tabs: "Show advanced setup"
  // All 16 option bits are cleared first, so only the four boxes shown can leave a bit set.
  for (int bit = 0; bit < 16; ++bit) SetMicroValue("OptionBits", 0, bit);
  SetMicroValue("OptionBits", DisactivateSPI->isChecked(), 0);
  SetMicroValue("OptionBits", MCULogg->isChecked(), 1);
  SetMicroValue("OptionBits", TempLogging->isChecked(), 2);
  SetMicroValue("OptionBits", FlashHygieneRestartBlokkert->isChecked(), 3);
  SetMicroValue("BoubleActive", BoubleActive->isChecked() ? 1 : 0);
  // Analogue pressure is stored as 3 when on and 0 when off, while FillPage0Controls treats any
  // nonzero value as on.
  SetMicroValue("AnalogPressure1", AnalogPressure1->isChecked() ? 3 : 0);
  std::uint32_t box = 0;
  // Bit i is set for each checked multivoltage row, the inverse of Init1's reading.
  for (int i = 0; i < MultiVoltageBox->count(); ++i)
    if (MultiVoltageBox->item(i)->checkState() == Qt::Checked) box |= 1u << i;
  SetMicroValue("MultiVoltageBox", box);
  // The card mask is written only when the card list has rows; an empty list leaves the stored
  // value unchanged.
  if (MultiVoltageCards->count() > 0) {
    std::uint32_t cards = 0;
    for (int n = 0; n < MultiVoltageCards->count(); ++n)
      if (MultiVoltageCards->item(n)->checkState() == Qt::Checked) cards |= 1u << n;
    SetMicroValue("MultiVoltageCards", cards);
  }
  StoreDosingMode(SilentMode->isChecked(), dosingModeContext_ == 1);
  if (SilentMode->isChecked())
    WriteVarFil(kScreenSection, QStringLiteral("TimeOutCounter"), QString::number(SilentMode->property("helpContext").toInt()));
  const bool saved = Finish("LageSystemOppsett");
  // Reapplies the recipe row count and the program table from the stored values, which this save
  // can change.
  ApplyRowCounts();
  OppdatermaskinGrid(selectedWasher_);
  if (ReadVarFilBool(kScreenSection, QStringLiteral("MCURestart"), false)) {
    if (RestartForm == nullptr) RestartForm = new TRestartForm;
    RestartForm->show();
  }
  return saved;
}

bool TMicroForm::LagremaskinOppsettClick() {
  const MachineSaveResult result = StoreMachineTable(*Grid4);
  for (const QString& refusal : result.refusals) ShowErrorBox(QStringLiteral("Caution!"), refusal);
  // Refusals from the machine table are shown, but the save still goes on. Page 48 is named as
  // edited only when the result says it changed.
  return Finish("LagremaskinOppsett", result.page48Changed ? QList<int>{48} : QList<int>{});
}

bool TMicroForm::LagreProduktOppsettClick() {
  const ProductSaveResult result = StoreProductTable(*Grid3);
  if (result.badCell) return Refuse("LagreProduktOppsett", *result.badCell);
  const bool saved = Finish("LagreProduktOppsett");
  // Shows the restart form when a dependent field set the ini flag; the form is created on first
  // need.
  if (ReadVarFilBool(kScreenSection, QStringLiteral("MCURestart"), false)) {
    if (RestartForm == nullptr) RestartForm = new TRestartForm;
    RestartForm->show();
  }
  return saved;
}

bool TMicroForm::LageColOppsettClick(bool recipeColumns) {
  // Both column Saves store the recipe columns, with the flag telling which part, and the product
  // column widths.
  StoreRecipeColumns(*Grid1, recipeColumns);
  StoreProductColumnWidths(*Grid3);
  return Finish(recipeColumns ? "LageColOppsett" : "LagreProduktKol");
}

bool TMicroForm::DoseringerLagretClick() {
  const RecipeSaveResult result = StoreRecipeTable(*Grid1);
  // The program grid is refreshed before the save so its recipe drop-down shows the new names. The
  // dosing file is then written even when Finish fails.
  if (!result.ok) return Refuse("DoseringerLagret", result.badCell);
  OppdatermaskinGrid(selectedWasher_);
  const bool saved = Finish("DoseringerLagret", result.changedPages);
  WriteMachineDosingFile(*Grid1, static_cast<int>(MicroValue("Grid1SpinEdit")));
  return saved;
}

bool TMicroForm::MaskinProgramLagreClick() {
  const bool was = filled_;
  // filled_ is cleared so any cell changes made by storing leave the Save states alone. Each
  // washer's program is its own page: washer 3 gives page 20.
  filled_ = false;
  StoreProgramTable(*Grid2, selectedWasher_);
  filled_ = was;
  return Finish("MaskinProgramLagre", {17 + selectedWasher_});
}

bool TMicroForm::LagreStepNamesClick() {
  QStringList names;
  // Rows 1 to 31 of column 1, in order, match what FillStepNames wrote.
  for (int row = 1; row <= 31; ++row) names << Grid9->Cells(1, row);
  StoreStepNames(names);
  return Finish("LagreStepNames");
}

bool TMicroForm::LagreMaxTidClick() {
  QStringList cells;
  // Max times for outputs 1 to 30 are read back in order from column 1.
  for (int o = 1; o <= 30; ++o) cells << Grid13->Cells(1, o);
  StoreMaxTimes(cells);
  return Finish("LagreMaxTid");
}

bool TMicroForm::MultiVoltSaveClick() { return Finish("MultiVoltSave"); }

void TMicroForm::EnableMultivoltageSave() { saves_["MultiVoltSave"]->setEnabled(true); }

bool TMicroForm::BitBtn8Click() {
  // The count charts are saved first. A bad cell refuses, a failed finish stops, and otherwise the
  // capacity charts are saved too, whose result is returned.
  if (const auto bad = StoreCountCharts(*Grid10High, *Grid10Low, MicroIsZadav())) return Refuse("BitBtn8", *bad);
  if (!Finish("BitBtn8")) return false;
  return SavePCapClick();
}

void TMicroForm::BitBtn38Click() {
  RecalcCapacity(*Grid14High);
  RecalcCapacity(*Grid14Low);
}

bool TMicroForm::SavePCapClick() {
  // The button is disabled before storing; Refuse or a failed Finish turns it back on.
  saves_["BitBtn30"]->setEnabled(false);
  const CapacitySaveResult result = StoreCapacityCharts(*Grid14High, *Grid14Low, MicroIsZadav());
  if (result.badCell) return Refuse("BitBtn30", *result.badCell);
  // Notes from the capacity store are appended to Memo, one per line.
  if (!result.notes.isEmpty()) Memo->setText(Memo->text() + result.notes.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  return Finish("BitBtn30");
}

void TMicroForm::LagreChartClick() {
  // The ini minimum, default 2, is clamped into 2..255, so 1 becomes 2 and 300 becomes 255.
  const int minimum = std::clamp(ReadVarFilInt(kScreenSection, QStringLiteral("AwerageMin"), 2), 2, 255);
  const ChartApproval approval = ApproveCountCharts(*Grid10High, *Grid10Low, MicroIsZadav(), minimum);
  if (approval.noneSelected) {
    ShowErrorBox(MicroTr("Caution") + QStringLiteral("!!"), MicroTr("No product selected for MCU chart update"));
    return;
  }
  for (const QString& warning : approval.warnings) ShowErrorBox(MicroTr("Warning") + QStringLiteral("!"), warning);
  // Warnings are shown first; if no chart was copied, nothing is saved.
  if (approval.copied == 0) return;
  // A chart taken into the card ends the calibration that measured it.
  SetCalibrationState(0);
  // Chart reading and taking are disabled until a new read, then the count and capacity Saves run
  // through BitBtn8Click.
  LagreChart->setEnabled(false);
  SetReadChartEnabled(false);
  BitBtn8Click();
}

void TMicroForm::Panel80Click(bool automatic) {
  // Moves from volume to time dosing or back, by the current mode. Only the move to time mode asks
  // for confirmation, and an automatic call skips it.
  if (dosingModeContext_ == 0) {
    if (!automatic && zov::ShowBox({QStringLiteral("User handling"), QStringLiteral("Confirm change system to timemode"),
                                    zov::BoxIcon::Warning, zov::BoxButtons::YesNo}) != zov::IdYes)
      return;
    SwitchMicroToTimeDosing();
    // helpContext becomes 4 after a switch to time mode and 0 after one to volume mode. The system
    // Save writes it to TimeOutCounter while silent mode is on.
    SilentMode->setProperty("helpContext", 4);
  } else {
    SwitchMicroToVolumeDosing();
    SilentMode->setProperty("helpContext", 0);
  }
  StoreDosingMode(SilentMode->isChecked(), TimeDosingOn());
  // The switch can change WaterPulsTmeout, so its edit is refreshed from the image.
  if (QLineEdit* water = Page0Edit("WaterPulsTmeout")) water->setText(QString::number(MicroValue("WaterPulsTmeout")));
  ShowDosingMode();
  // The mode change is saved at once; the result is not checked.
  FinishMicroSave("Panel80");
}

void TMicroForm::Label63Click() {
  // Only users with constructor access can change the system number.
  if (!ConstructorAccess) return;
  QString answer = QString::number(MicroValue("SystemNumber"));
  // The prompt starts with the current number. A valid answer is stored and shown, an invalid one
  // posts an event and asks again, and Cancel ends the loop.
  for (;;) {
    bool ok = false;
    Prompt().Ask(QStringLiteral("Enter new system number"),
                 QStringLiteral("Please insert the systemnumber\rfrom the blue door label"), answer, ok, false);
    if (!ok) break;
    if (const auto number = ParseSystemNumber(answer)) {
      StoreSystemNumber(*number);
      Label63->setText(QString::number(*number));
      break;
    }
    PostMicroEvent(answer + QStringLiteral(" not a valid, please just enter numbers"));
  }
  // The restart notice is posted and the system Save enabled even when the prompt was cancelled.
  PostMicroEvent(QStringLiteral("Please RESTART software to reload the new systemnumber"));
  saves_["LageSystemOppsett"]->setEnabled(true);
}

// ---- TMicroScreenOps ----

void TMicroForm::SetCaption(const QString& caption) { setWindowTitle(caption); }

// Card service commands, MVC I/O log, Hold/Prod and chart tools.
void TMicroForm::SoundAlarm(bool show, bool audible, int) { serviceTools_->Charts->SetAlarmOutputs(show, audible, false); }
// Forwards to the chart tools' alarm outputs. The trailing ints are accepted and ignored.
void TMicroForm::ExtraAlarm(bool report, int flashSeconds, int) { serviceTools_->Charts->ExtraAlarm(report, flashSeconds); }
void TMicroForm::EnableServiceButtons(bool on) { serviceTools_->Service->EnableServiceButtons(on); }

// Opens the screen. It creates the form when none exists, and installs the setup windows and
// registers the rights only on the first call. Every call refills the form, applies rights,
// publishes it and its intake to the card thread, and shows it.
void ShowMicroForm() {
  if (MicroForm == nullptr) new TMicroForm;
  static bool installed = false;
  if (!installed) {
    InstallMicroSetupWindows(MicroForm);
    MicroForm->Rights().Register();
  }
  // The flag is set after the block, so installation happens at most once per process, even if a
  // later form replaces the first.
  installed = true;
  MicroForm->Init1();
  MicroForm->Rights().ApplyUserRights(false);
  // The globals are set only after Init1, so the card thread reaches a filled screen.
  MicroFilScreen = MicroForm;
  MicroFilIntake = &MicroForm->Intake();
  MicroForm->show();
}
