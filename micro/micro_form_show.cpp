// The Micro screen's show: the display settings into their controls, the table
// headings, the process picture and the multivoltage strip built from frames, the I/O
// log view, the upgrade steps of older images and the stored hygiene stops; and the
// screen operations the card thread and the status display drive on those controls.
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/col_width_form.h"
#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/settings_rows.h"
#include "core/text_logs.h"
#include "core/utilities.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/hygiene_stop.h"
#include "micro/input_frame.h"
#include "micro/message_intake.h"
#include "micro/micro_display.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "micro/micro_rights.h"
#include "micro/micro_service.h"
#include "micro/chart_tools.h"
#include "micro/commissioning.h"
#include "micro/mvc_log.h"
#include "micro/pump_calibration.h"
#include "micro/pump_tests.h"
#include "shell/time_date_set.h"
#include "micro/micro_screen_setup.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/multivoltage_frame.h"
#include "micro/pressure_samples.h"
#include "micro/process_frames.h"
#include "micro/process_picture.h"
#include "micro/setup_grids.h"
#include "micro/status_display.h"
#include "shell/neighbour_services.h"

namespace {

// Settings section that every ShowBool call and most ReadVarFil reads in this file use; reads for
// other sections name their own.
const QString kShowSection = QStringLiteral("ZovMicro");
// Product valves are numbered 1..14 and machine valves 1..15; the arrays these counts index are
// filled from slot 1, so slot 0 is never set.
constexpr int kShowProductValves = 14;
constexpr int kShowMachineValves = 15;
// Text colour for the groups of strip frames whose card is not in use, given in the 0x00BBGGRR
// form that ShowTextColour takes.
constexpr int kStripNotInUseColour = 0xA4A0A0;
// The I/O log view has seven columns, and ReadMicroIoLog pads or cuts every row to this count, so
// each stored row can be written cell by cell without a bounds check.
constexpr int kIoLogColumns = 7;

// Creates a widget of type T under the given parent and gives it an object name, so it can later
// be found by that name.
template <typename T>
T* ShowNamed(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QLatin1String(name));
  return w;
}

// A text colour for a style sheet from a colour value (0x00BBGGRR).
QString ShowTextColour(int value) { return QStringLiteral("color: ") + ColourFromValue(value).name(); }

// Reads a boolean from the show section and passes the fallback on to the reader for a missing
// key.
bool ShowBool(const char* key, bool fallback = false) {
  return ReadVarFilBool(kShowSection, QLatin1String(key), fallback);
}

// The process picture's frames tell the screen's info panel what the mouse is over.
class PictureHoverFilter : public QObject {
 public:
  // Holds the display by reference, so the display must outlive the filter; the filter is parented
  // to ScrollBox2, which the display also owns.
  explicit PictureHoverFilter(TMicroDisplay& display, QObject* parent) : QObject(parent), display_(display) {}
  // Always returns false, so every event still reaches the watched widget. For the date label, a
  // mouse release opens the date dialog. For any other watched widget, a move or an enter tells
  // ScrollBox2MouseMove which frame is under the pointer.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == display_.DateLabel) {
      if (event->type() == QEvent::MouseButtonRelease) display_.DateLabelClick();
      return false;
    }
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
      if (auto* frame = qobject_cast<QWidget*>(watched)) display_.ScrollBox2MouseMove(frame);
    return false;
  }

 private:
  TMicroDisplay& display_;
};

// The index of the tab named `name`; -1 when there is none.
int ShowPageIndex(const QTabWidget* pages, const QString& name) {
  // Linear scan on exact tab text; with duplicate captions the first tab wins, and no match gives
  // -1.
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == name) return i;
  return -1;
}

}  // namespace

// The order matters. The safety object comes first because status and picture take it. The picture
// needs the status state and the pressure object. Status is linked to pressure and picture only
// after both exist, and the controls are built last.
TMicroDisplay::TMicroDisplay(TMicroForm& form)
    : form_(form),
      mvc_(*form.ServiceTools().MvcLog),
      charts_(*form.ServiceTools().Charts),
      pumpTests_(*form.ServiceTools().PumpTests) {
  safety_ = std::make_unique<TMicroSafety>(form.Intake());
  // The pressure object calls back through the intake to redraw the system caption.
  pressure_ = std::make_unique<TMicroPressure>([this] { form_.Intake().ShowSystemCaption(); });
  status_ = std::make_unique<TMicroStatusDisplay>(form.Intake(), *safety_, form);
  picture_ = std::make_unique<TMicroProcessPicture>(form, *safety_, status_->State(), pressure_.get());
  status_->SetPressure(pressure_.get());
  status_->SetPicture(picture_.get());
  BuildControls();
}

// Clears the global pointers only when they still point at this display's objects, so pointers
// that another display has published are left alone.
TMicroDisplay::~TMicroDisplay() {
  if (MicroFilStatus == status_.get()) MicroFilStatus = nullptr;
  if (MicroFilPressure == pressure_.get()) MicroFilPressure = nullptr;
}

// Builds the tabs: "Process" at index 0, "MultiVoltage" at 1, and "Projects" appended at the end.
// It also borrows widgets from the MVC log sheet and the test tab, adds the bottom panel and the
// timers, and wires one popup menu for the tables and the picture.
void TMicroDisplay::BuildControls() {
  QWidget* owner = &form_;
  // "Process": the picture, its strip, the signs' and the card's controls.
  auto* process = new QWidget;
  auto* processLayout = new QVBoxLayout(process);
  auto* top = new QHBoxLayout;
  // Starts hidden; the card thread shows it and sets its caption through SetComErrorVisible and
  // SetComErrorCaption.
  ComError = MicroNamedButton("ComError", "Com error");
  ComError->hide();
  CheckingPanel = ShowNamed<QLabel>(process, "CheckingPanel");
  // One label per indicator slot, named Indicator1 upwards, so slot i carries the name i+1.
  // SetIndicator fills these labels by slot.
  for (std::size_t i = 0; i < Indicators.size(); ++i) {
    Indicators[i] = new QLabel(process);
    Indicators[i]->setObjectName(QStringLiteral("Indicator%1").arg(i + 1));
    top->addWidget(Indicators[i]);
  }
  top->addWidget(ComError);
  top->addWidget(CheckingPanel);
  processLayout->addLayout(top);
  auto* pictureScroll = new QScrollArea;
  // ScrollBox2 carries all picture frames at fixed positions. Its minimum size of 1400x700 makes
  // the scroll area scroll rather than squeeze the frames. The hover filter is parented to it and
  // is deleted with it.
  ScrollBox2 = ShowNamed<QWidget>(nullptr, "ScrollBox2");
  ScrollBox2->setMinimumSize(1400, 700);
  hover_ = new PictureHoverFilter(*this, ScrollBox2);
  pictureScroll->setWidget(ScrollBox2);
  processLayout->addWidget(pictureScroll, 1);
  // Inserted at index 0, where the context-menu wiring below looks for a tab with this caption.
  form_.Pages->insertTab(0, process, QStringLiteral("Process"));
  auto* stripScroll = new QScrollArea;
  ScrollBox3 = ShowNamed<QWidget>(nullptr, "ScrollBox3");
  stripScroll->setWidget(ScrollBox3);
  // Not resizable, so ScrollBox3 keeps the size BuildMultivoltageStrip gives it and the strip
  // scrolls sideways.
  stripScroll->setWidgetResizable(false);
  form_.Pages->insertTab(1, stripScroll, QStringLiteral("MultiVoltage"));

  // "Projects".
  auto* projects = new QWidget;
  auto* projectsLayout = new QVBoxLayout(projects);
  Grid5 = new TMultiGrid(projects);
  Grid5->setObjectName(QStringLiteral("Grid5"));
  Grid5->setEditTriggers(QAbstractItemView::NoEditTriggers);
  projectsLayout->addWidget(Grid5);
  ButtonPanel = ShowNamed<QLabel>(projects, "ButtonPanel");
  projectsLayout->addWidget(ButtonPanel);
  auto* projectButtons = new QHBoxLayout;
  // Each context number is handed to BitBtn4Click to choose the action: 1 for Select Customer, 2
  // for Copy Project and 3 for Delete Project.
  const struct {
    const char* name;
    const char* caption;
    int context;
  } projectCalls[] = {{"BitBtn4", "Select Customer", 1}, {"BitBtn1", "Copy Project", 2}, {"BitBtn3", "Delete Project", 3}};
  for (const auto& call : projectCalls) {
    auto* button = MicroNamedButton(call.name, call.caption);
    // The lambda captures the context by value, so each button keeps its own number after the
    // loop.
    QObject::connect(button, &QPushButton::clicked, owner, [this, c = call.context] { BitBtn4Click(c); });
    projectButtons->addWidget(button);
  }
  projectsLayout->addLayout(projectButtons);
  // Each request number serves as the button's helpContext, as the argument to
  // LagreDoseringerClick, and as the key into RequestButtons, which later code indexes by 1..7.
  const struct {
    const char* name;
    const char* caption;
    int request;
  } requests[] = {{"LagreMCUAlt", "Write all to Flash", 1},    {"lesealtfraMCU", "Read all Setups from Flash", 2},
                  {"ReadCntChartFraFlash", "Read new chart", 3}, {"BitBtn14", "Read all loggs from Flash", 4},
                  {"HentVersjon", "Update version list", 5},     {"BitBtn33", "Write Chart to Flash", 6},
                  {"BitBtn37", "Read page 3 to 7 and logg", 7}};
  auto* requestRow = new QHBoxLayout;
  for (const auto& r : requests) {
    // "Read new chart" and "Update version list" stay on the calibration sheet, whose timer
    // follows them while the card reads.
    QPushButton* sheetButton = nullptr;
    // When the calibration sheet exists, requests 3 and 5 reuse that sheet's buttons instead of
    // new ones. Those buttons are wired and registered but not added to this row.
    if (form_.CalibrationSheet && r.request == 3) sheetButton = form_.CalibrationSheet->Calibration->ReadCntChartFraFlash;
    if (form_.CalibrationSheet && r.request == 5) sheetButton = form_.CalibrationSheet->Calibration->HentVersjon;
    auto* button = sheetButton ? sheetButton : MicroNamedButton(r.name, r.caption);
    button->setProperty("helpContext", r.request);
    QObject::connect(button, &QPushButton::clicked, owner, [this, request = r.request] { LagreDoseringerClick(request); });
    RequestButtons[r.request] = button;
    if (sheetButton == nullptr) requestRow->addWidget(button);
  }
  // Request 4, "Read all loggs from Flash", is hidden on every build.
  RequestButtons[4]->hide();
  projectsLayout->addLayout(requestRow);
  ProgressBar1 = ShowNamed<QProgressBar>(projects, "ProgressBar1");
  projectsLayout->addWidget(ProgressBar1);
  form_.Pages->addTab(projects, QStringLiteral("Projects"));

  // The I/O log view lives on the MVC log sheet.
  Grid14 = mvc_.Grid14;
  GroupBox7 = mvc_.GroupBox3;
  Label73 = mvc_.DaysLabel;

  // "Test-System": the commissioning sequence's own tab; the show and the tab change only
  // decide which of its steps are offered.
  TMicroCommissioning& commissioning = form_.Commissioning();
  // Step buttons are looked up by object name inside the test tab; a name that is not found leaves
  // nullptr under its key.
  const auto* testTab = form_.findChild<QWidget*>(QStringLiteral("TestSystemTab"));
  auto stepButton = [testTab](const char* name) { return testTab->findChild<QPushButton*>(QLatin1String(name)); };
  const std::pair<const char*, const char*> steps[] = {
      {"1", "BitBtn23"},  {"3", "BitBtn60"},  {"5", "BitBtn27"},  {"8", "BitBtn28"},   {"12", "BitBtn43"}, {"50", "BitBtn22"},
      {"10", "BitBtn21"}, {"75", "BitBtn24"}, {"90", "BitBtn26"}, {"94", "BitBtn29"}, {"100", "BitBtn31"}, {"2", "BitBtn56"}};
  // TestButtons is keyed by the step key string, so key "50" maps to the button named BitBtn22,
  // for example.
  for (const auto& [key, name] : steps) TestButtons[QLatin1String(key)] = stepButton(name);
  StartProject = commissioning.ComboBox33;
  CalibrateA3 = stepButton("BitBtn32");
  BitBtn25 = stepButton("BitBtn25");
  TestBouble = stepButton("BitBtn34");
  TestLeakageCard = stepButton("BitBtn35");
  CheckedBy = commissioning.CheckedBy;

  // The bottom panel.
  auto* bottom = new QHBoxLayout;
  DateLabel = ShowNamed<QLabel>(owner, "DateLabel");
  // Through the hover filter's first branch, releasing the mouse on the date label opens the date
  // dialog.
  DateLabel->installEventFilter(hover_);
  TimeLabel = ShowNamed<QLabel>(owner, "TimeLabel");
  ComputerNumber = ShowNamed<QLabel>(owner, "ComputerNumber");
  Logo = ShowNamed<QLabel>(owner, "Logo");
  TestValve = ShowNamed<QLineEdit>(owner, "TestValve");
  Button17 = MicroNamedButton("Button17", "Default Width");
  QObject::connect(Button17, &QPushButton::clicked, owner, [this] { Button17Click(); });
  for (QWidget* w : std::initializer_list<QWidget*>{DateLabel, TimeLabel, ComputerNumber, TestValve, Button17, Logo})
    bottom->addWidget(w);
  // The bottom row is added only when the form's layout is a QVBoxLayout; otherwise it stays
  // unattached.
  if (auto* layout = qobject_cast<QVBoxLayout*>(form_.layout())) layout->addLayout(bottom);
  form_.Update->setToolTip(QStringLiteral("Update MCU"));
  QObject::connect(form_.Update, &QCheckBox::clicked, owner, [this] { UpDateMCUClick(); });
  QObject::connect(form_.Pages, &QTabWidget::currentChanged, owner, [this] { PageControl1Change(); });

  // The step-name and output max-time tables explain the cell under the mouse.
  const std::pair<TMultiGrid*, QString (*)(int, const QString&)> tables[] = {{form_.Grid9, MicroStepTableHint},
                                                                            {form_.Grid13, MicroOutputTableHint}};
  // For Grid9 and Grid13, a mouse move is mapped to a cell. Over columns 0 or 1 of any row below
  // the heading, the table's hint function gets the column and that row's column-0 text, and its
  // result goes to the info panel. For example, the pointer at column 1, row 4 shows hint(1,
  // Cells(0, 4)).
  for (const auto& [grid, hint] : tables)
    grid->OnMouseMove = [this, grid, hint](Qt::KeyboardModifiers, int x, int y) {
      // Both start at -1, which the row and column test below rejects.
      int col = -1, row = -1;
      grid->MouseToCell(QPoint(x, y), col, row);
      if (row >= 1 && (col == 0 || col == 1)) form_.InfoPanel->setText(hint(col, grid->Cells(0, row)));
    };

  // Gets one direct call and is then started at the end of FormShow.
  MinuttTimer = new QTimer(owner);
  QObject::connect(MinuttTimer, &QTimer::timeout, owner, [this] { MinuttTimerTimer(); });
  Timer1 = new QTimer(owner);
  // Ticks once a second; it is not started here.
  Timer1->setInterval(1000);
  QObject::connect(Timer1, &QTimer::timeout, owner, [this] { Timer1Timer(); });

  // One popup for the screen's tables: the setup tabs' menu with this screen's further items.
  MicroScreenSetupUi& ui = form_.SetupUi();
  // PopupItems maps captions to actions: the five from the setup UI plus six added below. The
  // connections that follow look the added actions up by caption, so the caption text is the key.
  PopupMenu1 = ui.PopupMenu;
  PopupItems = {{QStringLiteral("Colors"), ui.Colours1},       {QStringLiteral("Columns"), ui.Colums1},
                {QStringLiteral("Copy Cell"), ui.CopyCell},    {QStringLiteral("Paste in cells"), ui.Liminnigrid},
                {QStringLiteral("Configurate"), ui.Configurate}};
  for (const char* name : {"Check for errors", "Check MCU Errors", "Inputs", "Copy grid to next Washer",
                           "Copy grid to previous Washer", "Copy all"}) {
    QAction* action = PopupMenu1->addAction(QLatin1String(name));
    action->setObjectName(QLatin1String(name));
    PopupItems[QLatin1String(name)] = action;
  }
  // Arguments 1 and 2 select the two checks, and for CopyNextWasherClick 1 means the next washer
  // and 2 the previous one, matching the captions.
  QObject::connect(PopupItems["Check for errors"], &QAction::triggered, owner, [this] { charts_.checkforerrors1Click(1); });
  QObject::connect(PopupItems["Check MCU Errors"], &QAction::triggered, owner, [this] { charts_.checkforerrors1Click(2); });
  QObject::connect(PopupItems["Copy grid to next Washer"], &QAction::triggered, owner, [this] { charts_.CopyNextWasherClick(1); });
  QObject::connect(PopupItems["Copy grid to previous Washer"], &QAction::triggered, owner,
                   [this] { charts_.CopyNextWasherClick(2); });
  // Reads PopupGrid when the item is triggered, so it acts on the table the popup was last opened
  // for.
  QObject::connect(PopupItems["Copy all"], &QAction::triggered, owner, [this] { charts_.CopyAltClick(form_.SetupUi().PopupGrid); });
  QObject::connect(PopupItems["Inputs"], &QAction::triggered, owner, [this] {
    // Does nothing until FormShow has built the inputs frame. Input names are reloaded each time
    // the frame is made visible.
    if (TInputFrame* inputs = picture_->Frames.Inputs) {
      inputs->setVisible(!inputs->isVisible());
      if (inputs->isVisible()) inputs->LoadInputNames();
    }
  });
  // The process picture offers the error files and the inputs frame through the same popup.
  if (QWidget* process = form_.Pages->widget(0); process != nullptr && form_.Pages->tabText(0) == QLatin1String("Process")) {
    // Wired only when the tab at index 0 is the "Process" tab built above.
    process->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(process, &QWidget::customContextMenuRequested, owner, [this, process](const QPoint& pos) {
      // PopupGrid is cleared so that items acting on it see no table for the picture, and
      // PopupMenu1Popup prepares the items before the menu opens.
      form_.SetupUi().PopupGrid = nullptr;
      process->setFocus();
      PopupMenu1Popup();
      PopupMenu1->popup(process->mapToGlobal(pos));
    });
  }
  // The project list shares the setup tables' popup ("Columns").
  Grid5->setContextMenuPolicy(Qt::CustomContextMenu);
  // The project list uses the form's table popup, like the setup tables.
  QObject::connect(Grid5, &QWidget::customContextMenuRequested, owner, [this](const QPoint& pos) { form_.TablePopup(Grid5, pos); });
}

// ---- the show ----

void TMicroDisplay::ReadSettings() {
  // The test valve defaults to "1" when nothing is stored.
  TestValve->setText(ReadVarFil(kShowSection, QStringLiteral("TestValve"), QStringLiteral("1")));
  pumpTests_.VeryLowCalProduct->setValue(ReadVarFilInt(kShowSection, QStringLiteral("VeryLowCalProduct"), 1));
  // Only the x position is fixed at 174; the current y is kept.
  ComError->move(174, ComError->y());
  const QString warning = BmpDir + QStringLiteral("advarsel_skilt.bmp");
  // The warning icon is set only when the bitmap file exists in BmpDir.
  if (QFileInfo::exists(warning)) ComError->setIcon(QIcon(warning));
  charts_.DrainOut->setVisible(ShowBool("ReadyForDrainOut"));
  // Skipped when no tab carries the caption "Test-System"; otherwise ReadyForTest decides whether
  // the tab is shown.
  if (const int test = ShowPageIndex(form_.Pages, QStringLiteral("Test-System")); test >= 0)
    form_.Pages->setTabVisible(test, ShowBool("ReadyForTest"));
  // Grid2 widths are read from the layout ini under the grid's object name with "Micro" appended.
  LoadGridColumnWidths(QLatin1String(kLayoutIniFile), form_.Grid2->objectName() + QStringLiteral("Micro"),
                       QStringLiteral("Col"), *form_.Grid2);
  form_.Update->setChecked(ShowBool("UpDateMCUData"));
  charts_.TimeCalibrate1->setChecked(ShowBool("TimeCalibrate"));
  mvc_.DateCol->setChecked(ShowBool("IOLogShowDateCol"));
  mvc_.TimerCol->setChecked(ShowBool("IOLogShowTimer"));
  mvc_.TimeOffset->setChecked(ShowBool("IOLogTimeOffset"));
  mvc_.IOLoggingDays->setValue(ReadVarFilInt(kShowSection, QStringLiteral("IOLoggingDays"), 2));
  mvc_.IOLoggingMVC->setValue(ReadVarFilInt(kShowSection, QStringLiteral("IOLoggingMVC"), 1));
  mvc_.IOLoggingTSC->setValue(ReadVarFilInt(kShowSection, QStringLiteral("IOLoggingTSC"), 1));
  // IOLoggingStarted is kept as the "tag" property of IOLogFast and defaults to 0.
  mvc_.IOLogFast->setProperty("tag", ReadVarFilInt(kShowSection, QStringLiteral("IOLoggingStarted"), 0));
  mvc_.Autologg->setChecked(ShowBool("IOLogging"));
  // Runs after the day count and the logging flags are loaded, since it shows what they leave.
  mvc_.ShowDaysLeft();
}

void TMicroDisplay::FillCountries() {
  // The list is rebuilt on each show from Country.ini in the program directory.
  countries_ = ReadMicroCountryList(ExeDirectory() + QStringLiteral("Country.ini"));
  form_.Country->clear();
  form_.Country->addItems(countries_);
  const int index = static_cast<int>(MicroValue("Country"));
  // A stored index past the end of the list gives -1, meaning no selection: with 5 countries, a
  // stored 7 selects nothing.
  form_.Country->setCurrentIndex(index < form_.Country->count() ? index : -1);
}

void TMicroDisplay::SetHeadings() {
  TMultiGrid& g1 = *form_.Grid1;
  // Grid1 headings: in SetCells(column, row), column 1 labels rows 0..3, rows 1..3 are numbered
  // -1..-3, and rows 4..103 are numbered 1..100, so row 4 shows "1".
  g1.SetCells(0, 0, QStringLiteral("Nr"));
  g1.SetCells(1, 0, QStringLiteral("DosingRecipie"));
  g1.SetCells(1, 1, QStringLiteral("Group"));
  g1.SetCells(1, 2, QStringLiteral("Max Grams"));
  g1.SetCells(1, 3, QStringLiteral("ProductNo"));
  for (int r = 1; r <= 3; ++r) g1.SetCells(0, r, QString::number(-r));
  for (int k = 1; k <= 100; ++k) g1.SetCells(0, k + 3, QString::number(k));
  g1.SetColWidths(0, 35);

  TMultiGrid& g2 = *form_.Grid2;
  g2.SetColCount(6);
  const char* const programHeads[] = {"Nr", "Program WEx:1", "Kilo", "l/w", "Stop", "Hyg"};
  for (int c = 0; c < 6; ++c) g2.SetCells(c, 0, QLatin1String(programHeads[c]));
  // Scans products 1..14 and stops at the first CalculateWater value of 1. Values above 1 seen
  // before that point are stored back as 0, and products after the first 1 are not checked. The
  // l/w column gets width 30 only when a 1 was found.
  bool perWater = false;
  for (int p = 1; p <= 14 && !perWater; ++p) {
    const auto value = MicroValue("CalculateWater", p);
    if (value == 1) perWater = true;
    else if (value > 1) SetMicroValue("CalculateWater", 0, p);
  }
  g2.SetColWidths(1, 115);
  g2.SetColWidths(2, 25);
  g2.SetColWidths(3, perWater ? 30 : 0);
  // A width of 0 keeps a column out of sight. The Stop column shows only when a hygiene product
  // number is set, and the Hyg column only when OptionBits 2 is non-zero.
  g2.SetColWidths(4, MicroValue("HygieneProduktNr") > 0 ? 25 : 0);
  g2.SetColWidths(5, MicroValue("OptionBits", 2) != 0 ? 25 : 0);
  // Row numbers run from 1 to the last row.
  for (int r = 1; r < g2.RowCount(); ++r) g2.SetCells(0, r, QString::number(r));

  TMultiGrid& g3 = *form_.Grid3;
  const char* const productRows[] = {
      "1:Product name", "2:Product weight", "3:Timeout %",     "4:High viscosity product", "5:Pump and Waterflush",
      "6:Product stop", "7:PumpFlushTimer", "8:Hygine stop",   "9:BubbleTreshold",         "10:BubbleExtraTimer",
      "11:Sensitive",   "12:Min puls/sec",  "13:Calculate l/Water", "14:Air Timer",        "15:AOut",
      "16:OutPut No",   "17:LowLevel Input", "18:Revers Signal", "19:Delay Timer",         "20:WIPV Unit",
      "21:WIPV Timer",  "22:Viscosity"};
  // Every column after the first is headed P-1, P-2 and so on.
  for (int c = 1; c < g3.ColCount(); ++c) g3.SetCells(c, 0, QStringLiteral("P-%1").arg(c));
  // Row r takes label r-1 of the list, so row 1 reads "1:Product name".
  for (int r = 1; r <= 22; ++r) g3.SetCells(0, r, QLatin1String(productRows[r - 1]));

  TMultiGrid& g4 = *form_.Grid4;
  const char* const machineRows[] = {"01:MachineName", "02:Toutch Term", "03:Water Timer", "04:Air Timer",
                                     "05:OutPut No",   "06:Temperature", "07:Col l.water", "08:Min kilo",
                                     "09:Max kilo",    "10:Kilo type",   "11:Target day Kilo"};
  for (int r = 1; r <= 11; ++r) g4.SetCells(0, r, QLatin1String(machineRows[r - 1]));
}

// Resets the I/O log view to one heading row with no fixed rows on each show, then fills it from
// the file only when Autologg is checked.
void TMicroDisplay::FillIoLog() {
  Grid14->SetColCount(kIoLogColumns);
  Grid14->SetRowCount(1);
  Grid14->SetFixedRows(0);
  const QString heads[] = {MicroTr("No"), MicroTr("I/O-Value"), QStringLiteral("0.1 sec."), MicroTr("Time"),
                           MicroTr("Date"), QStringLiteral("Time Offset"), QStringLiteral("Hold")};
  for (int c = 0; c < kIoLogColumns; ++c) Grid14->SetCells(c, 0, heads[c]);
  // Only the first six columns get widths here; a width of 0 collapses the "0.1 sec.", Date and
  // Time Offset columns.
  const int widths[] = {25, 80, 0, 65, 0, 0};
  for (int c = 0; c < 6; ++c) Grid14->SetColWidths(c, widths[c]);
  // Without Autologg only the headings stay, and BitBtn51Click is not run.
  if (!mvc_.Autologg->isChecked()) return;
  mvc_.Combobox1->setCurrentIndex(0);  // "Check buffer"
  const QString path = ErrorDir + QStringLiteral("IO.txt");
  // When the file is missing, the view keeps its headings only, but the MVC log read below still
  // runs.
  if (QFileInfo::exists(path)) {
    const MicroIoLog log = ReadMicroIoLog(path, kIoLogColumns);
    // Painting is off while the grid is filled, so it does not repaint after every cell.
    Grid14->setUpdatesEnabled(false);
    // One row per log row plus the heading row: three data lines give four rows, with row 0 as
    // headings.
    Grid14->SetRowCount(static_cast<int>(log.rows.size()) + 1);
    GroupBox7->setTitle(log.caption);
    for (int i = 0; i < log.rows.size(); ++i)
      for (int c = 0; c < kIoLogColumns; ++c) Grid14->SetCells(c, i + 1, log.rows[i][c]);
    // The heading row is fixed only when data rows follow it.
    if (Grid14->RowCount() > 1) Grid14->SetFixedRows(1);
    Grid14->setUpdatesEnabled(true);
  }
  // The MVC log read of the I/O log tools runs here; it is wired by the tools when built.
  mvc_.BitBtn51Click();
}

// Trailing blank lines are dropped, the first remaining line becomes the caption, and each later
// line is split on ';'. For example, with 7 columns, "5;1;;12:00" yields four cells padded with
// three empty ones. Blank lines in the middle stay as rows of empty cells, and an empty file gives
// an empty caption and no rows.
MicroIoLog ReadMicroIoLog(const QString& path, int columns) {
  MicroIoLog log;
  QStringList lines = ReadTextFileLines(path);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  // Nothing was left after trimming, so the caption and rows stay empty.
  if (lines.isEmpty()) return log;
  log.caption = lines[0].trimmed();
  log.rows.reserve(lines.size() - 1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QStringList cells = lines[i].split(QLatin1Char(';'));
    // Growing the list pads it with empty strings, and shrinking it drops the extra cells.
    cells.resize(columns);  // missing cells empty, extra ones dropped
    log.rows.append(std::move(cells));
  }
  return log;
}

bool TMicroDisplay::ProductUsedByRecipe(int p) const {
  // Checks recipe columns 2..25. A column's product number is read at index c-2, but its width at
  // index c. For example, product 3 at DosingColProdNo index 0 with DosingColWidth index 2 set to
  // 40 counts as used. A p outside 1..14 is never reported as used.
  for (int c = 2; c <= 25; ++c) {
    const int product = static_cast<int>(MicroValue("DosingColProdNo", c - 2));
    if (product == p && product >= 1 && product <= 14 && MicroValue("DosingColWidth", c) > 0) return true;
  }
  return false;
}

// With ShowAllProductValves checked, a product is active when its product-grid column has a width;
// otherwise only recipe use counts.
bool TMicroDisplay::ProductValveActive(int p) const {
  if (form_.ShowAllProductValves->isChecked()) return MicroValue("ProductGridColWidth", p) > 0;
  return ProductUsedByRecipe(p);
}

// Deletes every widget tracked in pictureFrames_: picture frames, signs, strip frames, the big
// sign, the pressure panel and the inputs frame. It then empties every lookup that pointed at
// them, so Sign, ProductFrame and MultivoltageFrame return nullptr until the next build.
void TMicroDisplay::ClearPictureFrames() {
  qDeleteAll(pictureFrames_);
  pictureFrames_.clear();
  signs_.clear();
  products_.fill(nullptr);
  strip_.fill(nullptr);
  picture_->Frames = MicroPictureFrames{};
}

// Returns nullptr for an unknown name; the form's sign operations test for that and ignore such
// names.
TMicroError* TMicroDisplay::Sign(const QString& name) const {
  const auto it = signs_.find(name);
  return it == signs_.end() ? nullptr : it->second;
}

// Valid slots run from 1 to the last index of strip_; slot 0 and frames not built both give
// nullptr.
TMicroMulitvoltage* TMicroDisplay::MultivoltageFrame(int n) const {
  return n >= 1 && n < static_cast<int>(strip_.size()) ? strip_[static_cast<std::size_t>(n)] : nullptr;
}

// Builds the water valve, 14 product valves with their products, the pump, the air valve, the
// counter, and 15 machine valves with their machines on ScrollBox2. Positions are derived from the
// water valve's position. Each frame is tracked for ClearPictureFrames, and the signs are
// registered by name.
void TMicroDisplay::BuildPicture() {
  MicroPictureFrames& f = picture_->Frames;
  QObject* hover = hover_;
  // Mouse tracking lets move events reach the hover filter without a button held, and tracking the
  // widget lets ClearPictureFrames delete it.
  auto keep = [this, hover](QWidget* w, const QString& name) {
    w->setObjectName(name);
    w->setMouseTracking(true);
    w->installEventFilter(hover);
    pictureFrames_.append(w);
    w->show();
    return w;
  };
  // Signs are 50x50, start hidden, and are registered in signs_ under their name, which is how
  // SetSignVisible and SetSignText reach them.
  auto sign = [&](const char* name, const char* picture, int context, int left, int top, const QString& hint) {
    auto* s = new TMicroError(ScrollBox2);
    keep(s, QLatin1String(name));
    s->Init(QLatin1String(picture));
    s->Sign->HelpContext = context;
    s->Sign->setToolTip(hint);
    s->setGeometry(left, top, 50, 50);
    s->hide();
    signs_[QLatin1String(name)] = s;
    return s;
  };

  f.WaterValve = new TMicroVann(ScrollBox2);
  keep(f.WaterValve, QStringLiteral("WaterFlushing"));
  f.WaterValve->move(5, 52);
  f.WaterValve->Init();
  f.WaterValve->setToolTip(MicroTr("Water flushing controled by output") + QStringLiteral(" :") +
                           QString::number(MicroValue("OutPutWatervalveSpin")));
  f.WaterValve->Valve->HelpKeyword = QStringLiteral("1");
  f.WaterValve->BackFlow->setVisible(MicroValue("BackFlowPreventer") != 0);
  f.WaterValve->Regulator->setVisible(MicroValue("VannRegulator") != 0);
  const QPoint water = f.WaterValve->pos();
  // Placed 4 pixels left of and 50 above the water valve: for a valve at (5,52), the sign lands at
  // (1,2).
  sign("WaterPressureError", "Full_stop_skilt", 1, water.x() - 4, water.y() - 50,
       MicroTr("Serious error") + QStringLiteral(" !.\r\r") + MicroTr("Water test failure during system startup") +
           QStringLiteral("\r\r") + MicroTr("Please check watersupply to the system"));

  // Bit m-1 of this mask decides whether machine m's frames are shown.
  const int cardMask = static_cast<int>(MicroValue("MultiVoltageCards"));
  int summedWidth = 0;
  // With the water valve at y 52, the product valve row starts at y -13, the machine valve row at
  // 187, and the machine frames at 294.
  int firstValveTop = water.y() - 65;
  for (int p = 1; p <= kShowProductValves; ++p) {
    auto* valve = new TMicroPumpCardOut(ScrollBox2);
    keep(valve, QStringLiteral("OutPut%1").arg(p));
    const int output = static_cast<int>(MicroValue("ProductOutPutNo", p));
    const bool active = ProductValveActive(p);
    valve->Init(active, false, output, p, MicroValue("ProductGridColWidth", p) > 0);
    // Valve p sits at width*p+12; for a width of 40, valve 1 is at x 52 and valve 2 at x 92.
    valve->move(valve->width() * p + 12, firstValveTop);
    valve->Valve->setToolTip(QStringLiteral("Valve controled by output :") + QString::number(output));
    QString name = MicroProductName(p).trimmed();
    if (name.isEmpty()) name = QStringLiteral("????");
    valve->StaticText1->setText(name);
    valve->StaticText1->setToolTip(name);
    // Only active valves get a help keyword and a visible name label.
    valve->Valve->HelpKeyword = active ? QString::number(p) : QString();
    valve->StaticText1->setVisible(active);
    // summedWidth totals all 14 valve widths; the pump, air valve and counter are placed from it
    // and keep it as their "tag".
    summedWidth += valve->width();
    f.ProductValves[static_cast<std::size_t>(p)] = valve;

    auto* product = new TMicroProdukt(ScrollBox2);
    keep(product, QStringLiteral("Product%1").arg(p));
    // Each product frame sits 22 pixels right of and 107 below its valve.
    product->move(valve->x() + 22, valve->y() + 107);
    product->Init(active, MicroProductName(p), p);
    product->setProperty("status", QStringLiteral("Ok"));
    // Unlike ProductValveActive, a product used by a recipe gets its keyword here even when
    // ShowAllProductValves is checked and its column has no width.
    const bool keyword = (form_.ShowAllProductValves->isChecked() && MicroValue("ProductGridColWidth", p) > 0) ||
                         ProductUsedByRecipe(p);
    product->setProperty("helpKeyword", keyword ? QString::number(p) : QString());
    products_[static_cast<std::size_t>(p)] = product;
  }

  f.Pump = new TMicroPump(ScrollBox2);
  keep(f.Pump, QStringLiteral("MicroPump"));
  // The pump sits 47 pixels past the valve row; its y is the water valve's y minus 51, which is 1
  // for a valve at 52.
  f.Pump->move(summedWidth + 47, water.y() - 51);
  f.Pump->Init();
  f.Pump->setToolTip(MicroTr("Pump controled by output") + QStringLiteral(" :") +
                     QString::number(MicroValue("PumpOutPutSpin")));
  f.Pump->setProperty("tag", summedWidth);
  f.Pump->Pump->HelpKeyword = QStringLiteral("5");
  const QPoint pump = f.Pump->pos();
  // The pump sign sits 150 pixels right of the pump, level with it.
  sign("PumpError", "Full_stop_skilt", 2, pump.x() + 150, pump.y(), QStringLiteral("Pump tube damaged, leakage inside pump"));
  f.Air = new TMicroAir(ScrollBox2);
  keep(f.Air, QStringLiteral("Airvalve"));
  // The air valve sits one pixel left of and 180 below the pump; the counter sits 73 right of and
  // 89 below it.
  f.Air->move(pump.x() - 1, pump.y() + 180);
  f.Air->Init();
  f.Air->setProperty("tag", summedWidth);
  f.Air->Junction->HelpKeyword = QStringLiteral("7");
  f.Counter = new TMicroTeller(ScrollBox2);
  keep(f.Counter, QStringLiteral("Counter"));
  f.Counter->move(pump.x() + 73, pump.y() + 89);
  f.Counter->Init();
  f.Counter->setProperty("tag", summedWidth);
  f.Counter->Counter->setToolTip(MicroTr("Air-valve controled by output") + QStringLiteral(" :") +
                                 QString::number(MicroValue("OutPutAirvalveSpin")));
  f.Counter->Counter->HelpKeyword = QStringLiteral("8");
  // This sign sits 50 left of and 25 below the counter; pressing it calls MCUSettAvAlarm on the
  // picture.
  TMicroError* waterInit = sign("WaterInitError", "Cnt_Water_problems", 3, f.Counter->x() - 50, f.Counter->y() + 25,
                                QStringLiteral("Water not present, to less pulses received"));
  QObject::connect(waterInit->Sign, &TMicroImage::Pressed, &form_, [this] { picture_->MCUSettAvAlarm(); });

  // All 15 machine valves are built. Init gets true only for numbers up to MachineCount, and the
  // card mask decides which are shown.
  const int machines = static_cast<int>(MicroValue("MachineCount"));
  for (int m = 1; m <= kShowMachineValves; ++m) {
    auto* valve = new TMicroPumpCardOut(ScrollBox2);
    keep(valve, QStringLiteral("MachineValve%1").arg(m));
    const int output = static_cast<int>(MicroValue("MachineOutPutNo", m));
    // For example, a mask of 0b101 shows machines 1 and 3.
    const bool shown = (cardMask >> (m - 1)) & 1;
    valve->Init(m <= machines, true, output, m, shown);
    // Machine valves sit 200 below the product row at width*m+1, slightly left of the product
    // valve with the same number.
    valve->move(valve->width() * m + 1, firstValveTop + 200);
    valve->Valve->setToolTip(MicroTr("Machine-valve controled by output") + QStringLiteral(" :") + QString::number(output));
    QString name = MicroMachineName(m).trimmed();
    // A blank machine name is shown as "Ex" followed by the number, such as "Ex3".
    if (name.isEmpty()) name = QStringLiteral("Ex%1").arg(m);
    valve->StaticText1->setText(name);
    valve->StaticText1->setToolTip(name);
    valve->StaticText1->setProperty("tag", 1);
    // Machines within the count get keyword m+100 (101..115), which keeps them apart from the
    // product keywords 1..14; the rest get "0".
    valve->Valve->HelpKeyword = m <= machines ? QString::number(m + 100) : QStringLiteral("0");
    f.MachineValves[static_cast<std::size_t>(m)] = valve;

    auto* machine = new TMicroMaskin(ScrollBox2);
    keep(machine, QStringLiteral("Machine%1").arg(m));
    // Each machine frame sits 18 pixels left of its valve.
    machine->move(valve->x() - 18, firstValveTop + 307);
    machine->setVisible(shown);
    machine->Init1(m <= machines, MicroValue("Temp", m) != 0, m);
    machine->MNr->setText(QString::number(m));
    machine->setProperty("helpKeyword", m <= machines ? QString::number(m) : QString());
    machine->setToolTip(QStringLiteral("%1 / %2 kilo")
                            .arg(MicroValue("ProcessesToday", m))
                            .arg(MicroValue("KiloToday", m)));
    // The five lamps name input values 1, 2, 4, 8 and 16; the whole phrase goes through MicroTr.
    for (int i = 0; i < 5; ++i)
      machine->Lamps[i]->setToolTip(MicroTr("Washer") + QStringLiteral(":") + QString::number(m) + QStringLiteral(". ") +
                                    MicroTr(("Input value " + std::to_string(1 << i)).c_str()));
    f.Machines[static_cast<std::size_t>(m)] = machine;
  }
  // The step colour is set only for machines within the count, capped at 15, after every frame
  // exists.
  for (int m = 1; m <= machines && m <= kShowMachineValves; ++m) f.Machines[static_cast<std::size_t>(m)]->SettStepFarge(17);
}

// Rebuilds the card list with five cards per box. Item n is named by box (n-1)/5+1 and slot
// (n-1)%5+1, so n=7 reads "7: MultivoltageCard:2-2". Items are checked from mask bit n-1, and
// items from 13 up are checkable but disabled.
void TMicroDisplay::BuildMultivoltageStrip() {
  QListWidget& cards = *form_.MultiVoltageCards;
  cards.clear();
  const int mask = static_cast<int>(MicroValue("MultiVoltageCards"));
  const int boxes = form_.MultiVoltageBox->count();
  int highest = 0;
  for (int n = 1; n <= 5 * boxes; ++n) {
    auto* item = new QListWidgetItem(QStringLiteral("%1: MultivoltageCard:%2-%3").arg(n).arg((n - 1) / 5 + 1).arg((n - 1) % 5 + 1),
                                     &cards);
    item->setFlags(n >= 13 ? (item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEnabled
                           : item->flags() | Qt::ItemIsUserCheckable);
    const bool on = (mask >> (n - 1)) & 1;
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // highest ends as the last set bit within the listed cards: a mask of 0b1011 gives 4. It is
    // stored in WashExtractorsMicro and in the settings.
    if (on) highest = n;
  }
  WashExtractorsMicro = highest;
  WriteVarFil(kShowSection, QStringLiteral("WashExtractorsMicro"), QString::number(highest));

  // lastBox is the 1-based number of the last checked box. Frames are built for every card up to
  // 5*lastBox, so with boxes 1 and 3 checked, 15 frames are built, including box 2's. The count is
  // capped by the size of strip_.
  int lastBox = 0;
  for (int i = 0; i < boxes; ++i)
    if (form_.MultiVoltageBox->item(i)->checkState() == Qt::Checked) lastBox = i + 1;
  // Frames are laid left to right at y 1, each advancing x by its size-hint width, while height
  // tracks the tallest frame.
  int x = 1, height = 0;
  for (int n = 1; n <= 5 * lastBox && n < static_cast<int>(strip_.size()); ++n) {
    auto* frame = new TMicroMulitvoltage(ScrollBox3);
    frame->setObjectName(QStringLiteral("Multivoltage%1").arg(n));
    pictureFrames_.append(frame);
    frame->Init(n);
    frame->move(x, 1);
    x += frame->sizeHint().width();
    height = std::max(height, frame->sizeHint().height());
    // The in-use test uses the same mask bit as the card list above.
    const bool inUse = (mask >> (n - 1)) & 1;
    if (inUse) {
      const QString caption = QStringLiteral("[%1] ").arg(n) + MicroMachineName(n).trimmed();
      frame->OuterGroup->setTitle(caption);
      frame->OuterGroup->setProperty("helpKeyword", caption);  // the caption again after "24VAC missing"
    } else {
      // Cards not in use get a "Not in Use" caption and the grey text on their groups, and their
      // counters, temperature and milliamp readings are hidden.
      frame->OuterGroup->setTitle(QStringLiteral("[%1] Not in Use").arg(n));
      const QString grey = ShowTextColour(kStripNotInUseColour);
      for (QWidget* part : std::initializer_list<QWidget*>{frame->OuterGroup, frame->SignalGroup, frame->OutputGroup,
                                                           frame->CounterGroup, frame->AnalogGroup})
        part->setStyleSheet(grey);
      for (QLabel* value : frame->CounterValues) value->hide();
      for (QLabel* name : frame->CounterNames) name->hide();
      frame->Temperature->hide();
      frame->MilliAmps->hide();
    }
    frame->show();
    strip_[static_cast<std::size_t>(n)] = frame;
  }
  // ScrollBox3 is sized to the laid-out strip, at least 10x10, and keeps that size because its
  // scroll area does not resize it.
  ScrollBox3->resize(std::max(x, 10), std::max(height + 2, 10));
}

// Sets the starting colour state on frames built by BuildPicture, so it must run after
// BuildPicture.
void TMicroDisplay::ColourPicture() {
  MicroPictureFrames& f = picture_->Frames;
  for (int p = 1; p <= kShowProductValves; ++p) {
    f.ProductValves[static_cast<std::size_t>(p)]->SettFarge(2);
    TMicroProdukt* product = products_[static_cast<std::size_t>(p)];
    product->SettFarge(2);
    // The product picture is set only for products whose product-grid column has a width.
    if (MicroValue("ProductGridColWidth", p) > 0) product->SettProduktFarg(2);
  }
  f.Air->SettFarge(4);
  f.WaterValve->SettFarge(4);
  f.Pump->SettFarge(2, 0, 0, 0, 0, 0, 0, 0, false, false);
  f.Counter->SettFarge(4, false);
}

// Runs the nine page updates once each, in order, merging their flags and posting each event text
// in order.
void TMicroDisplay::RunUpgradeSteps() {
  MicroUpgradeResult (*const steps[])() = {PageUpdate1, PageUpdate2, PageUpdate3, PageUpdate4, PageUpdate5,
                                           PageUpdate6, PageUpdate7, PageUpdate8, PageUpdate9};
  bool products = false, controls = false;
  for (auto step : steps) {
    const MicroUpgradeResult result = step();
    products |= result.productGridChanged;
    controls |= result.controlsChanged;
    for (const QString& text : result.events) form_.PostMicroEvent(text);
  }
  // RefreshFromImage also refills the product grid, so FillProductGrid runs on its own only when
  // the controls did not change.
  if (controls) form_.RefreshFromImage();
  else if (products) FillProductGrid(*form_.Grid3);
}

// Does nothing unless OptionBits 3 is set. Each machine's stored stop is read by number, and the
// washer number taken from it decides which stop to show.
void TMicroDisplay::ShowStoredHygieneStops() {
  if (MicroValue("OptionBits", 3) == 0) return;
  bool shown = false;
  for (int n = 1; n <= form_.MachineCount(); ++n) {
    QString stored = ReadVarFil(kShowSection, QStringLiteral("HygineStop%1").arg(n), QString());
    // A stored value with no positive washer number shows nothing for that machine.
    const int washer = TakeFieldNumber(stored);
    if (washer > 0) {
      safety_->ShowHygieneStop(washer);
      shown = true;
    }
  }
  // One extra alarm for all shown stops, using the flash light timer text as a number; text that
  // is not a number gives 0.
  if (shown) form_.ExtraAlarm(false, form_.FlashLightTimer->text().toInt(), 5);
}

// Rebuilds the whole screen on each show. Filled stays false until settings, headings, logs, the
// picture, the strip and the overlays are rebuilt. After that it publishes the status and pressure
// objects, starts the minute timer, runs the upgrade steps and restores the stored alarms.
void TMicroDisplay::FormShow() {
  Filled = false;
  ReadSettings();
  FillCountries();
  // Mirrors the Update checkbox only after ReadSettings has set it.
  MicroUpdateEnabled = form_.Update->isChecked();
  // Requests 1 and 2 are hidden on every show.
  for (int request : {1, 2}) RequestButtons[request]->setVisible(false);
  // Save buttons start disabled on each show; names the form does not return are skipped.
  for (const char* save : {"DoseringerLagret", "LageColOppsett", "LagreProduktKol", "MaskinProgramLagre", "LageSystemOppsett",
                           "LagremaskinOppsett", "BitBtn8", "LagreProduktOppsett", "LagreMaxTid"})
    if (QPushButton* button = form_.SaveButton(save)) button->setEnabled(false);
  form_.LagreChart->setEnabled(false);
  RequestButtons[3]->setEnabled(false);
  // Shown only when MicroIsZadav holds and MicroAsMacro is 0.
  BitBtn25->setVisible(MicroIsZadav() && MicroValue("MicroAsMacro") == 0);
  SetHeadings();
  ListProsjekter();
  FillIoLog();

  // Clearing first keeps repeated shows from stacking a second set of frames on ScrollBox2.
  ClearPictureFrames();
  BuildPicture();
  BuildMultivoltageStrip();
  ColourPicture();
  // The big sign is built after the strip and registered under two names, so showing or hiding
  // either name acts on the same widget.
  auto* bigSign = new TMicroError(ScrollBox2);
  pictureFrames_.append(bigSign);
  bigSign->setObjectName(QStringLiteral("Full_stop_skilt_stor"));
  bigSign->Init(QStringLiteral("Full_stop_skilt_stor"));
  bigSign->Tag = 4;
  bigSign->setGeometry(450, 220, 163, 193);
  bigSign->hide();
  signs_[bigSign->objectName()] = bigSign;
  signs_[QStringLiteral("high_line_pressure")] = bigSign;
  // The pressure panel exists only when AnalogPressure1 is checked; otherwise the pressure object
  // gets nullptr.
  if (form_.AnalogPressure1->isChecked()) {
    auto* panel = new QLabel(ScrollBox2);
    pictureFrames_.append(panel);
    panel->setObjectName(QStringLiteral("PressurePanel"));
    panel->setGeometry(5, 20, 30, 25);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont bold = panel->font();
    bold.setBold(true);
    bold.setPointSize(10);
    panel->setFont(bold);
    panel->show();
    pressure_->SetPanel(panel);
  } else {
    pressure_->SetPanel(nullptr);
  }
  // Stays hidden until the popup's "Inputs" item toggles it.
  auto* inputs = new TInputFrame(ScrollBox2);
  pictureFrames_.append(inputs);
  inputs->setGeometry(480, 210, 150, inputs->sizeHint().height());
  inputs->hide();
  picture_->Frames.Inputs = inputs;

  // User rights are applied only after all the controls exist.
  form_.Rights().ApplyUserRights(true);
  status_->ResetState();
  form_.OppdaterValgBoks();
  // Runs the Default Width action, then places the low chart on top of the high chart's position.
  Button17Click();
  form_.ProductChartLow->move(form_.ProductChartHigh->pos());
  form_.Grid10High->setProperty("tag", 0);
  form_.Grid10Low->setProperty("tag", 0);

  Filled = true;
  status_->SetBuilt(true);
  // Published only after the build; the destructor clears them again.
  MicroFilStatus = status_.get();
  MicroFilPressure = pressure_.get();
  // One immediate tick, then regular ticks from the timer.
  MinuttTimerTimer();
  MinuttTimer->start();
  // The upgrade steps run after Filled is set, so any refill they trigger works on finished
  // controls.
  RunUpgradeSteps();
  // Checklist 4 opens only when DrainOut is hidden, MicroCheckList is not set, and a checklist
  // handler exists.
  if (charts_.DrainOut->isHidden() && !ShowBool("MicroCheckList") && Reports().ShowChecklist) Reports().ShowChecklist(4);
  if (MessageForm != nullptr) {
    MessageForm->Memo1->clear();
    MessageForm->move(100, 20);
  }
  charts_.ClearMessage->setVisible(ShowBool("ResetAlarmButton"));
  mvc_.IOLogEdit->setText(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("IOLogEdit"), QString()));
  mvc_.HoldTimeEdit->setText(ReadVarFil(QStringLiteral("ZovMail"), QStringLiteral("HoldTimeEdit"), QString()));
  // The index is set to the month number (1..12), so index 0 is never chosen here.
  mvc_.ComboBox2->setCurrentIndex(zov::Now().date().month());
  // Shows "9999" when no ftp user name is stored.
  ComputerNumber->setText(ReadVarFil(QStringLiteral("ftp"), QStringLiteral("FtpUserName"), QStringLiteral("9999")));
  ShowStoredHygieneStops();
  form_.TestMaskNummer->setProperty("maxValue", form_.MachineCount());
  LoadControlBitmap(Logo, ReadVarFil(QStringLiteral("Program"), QStringLiteral("ProgramLogo"), QStringLiteral("Logo")));
}

// ---- the screen operations on the display's controls ----

void TMicroForm::SetComErrorVisible(bool visible) { display_->ComError->setVisible(visible); }
void TMicroForm::SetComErrorCaption(const QString& caption) { display_->ComError->setText(caption); }
bool TMicroForm::ComErrorVisible() const { return display_->ComError->isVisible(); }
// The picture and the strip are enabled or disabled together.
void TMicroForm::SetCardControlsOn(bool on) {
  display_->ScrollBox2->setEnabled(on);
  display_->ScrollBox3->setEnabled(on);
}
// The indicator enum is used directly as the slot index. The picture name is kept in the "picture"
// property so it can be read back.
void TMicroForm::SetIndicator(Indicator which, const QString& picture, const QString& hint) {
  QLabel* label = display_->Indicators[static_cast<std::size_t>(which)];
  LoadControlBitmap(label, picture);
  label->setProperty("picture", picture);
  label->setToolTip(hint);
}
void TMicroForm::SetCheckingText(const QString& text) { display_->CheckingPanel->setText(text); }
void TMicroForm::ResetProcessPicture(int machineCount) { display_->Picture().ResetProcessPicture(machineCount); }
// Unknown sign names are ignored.
void TMicroForm::SetSignVisible(const QString& sign, bool visible) {
  if (TMicroError* s = display_->Sign(sign)) s->setVisible(visible);
}
// An unknown sign name reads as not visible.
bool TMicroForm::SignVisible(const QString& sign) const {
  const TMicroError* s = display_->Sign(sign);
  return s != nullptr && s->isVisible();
}
void TMicroForm::SetSignText(const QString& sign, const QString& text) {
  if (TMicroError* s = display_->Sign(sign)) s->Sign->setToolTip(text);
}
void TMicroForm::SetDateLabel(const QString& text) { display_->DateLabel->setText(text); }
// Toggles requests 1, 2, 3, 5 and 6; requests 4 and 7 keep their state.
void TMicroForm::SetFlashButtonsEnabled(bool on) {
  for (int request : {1, 2, 3, 5, 6}) display_->RequestButtons[request]->setEnabled(on);
}
void TMicroForm::EnableReadChartButton() { SetReadChartEnabled(true); }
void TMicroForm::SetReadChartEnabled(bool on) { display_->RequestButtons.at(3)->setEnabled(on); }

void TMicroForm::FormShow() { display_->FormShow(); }

// Only show events not caused by the window system rebuild the screen.
void TMicroForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// The display's close handling runs before the base class handles the event.
void TMicroForm::closeEvent(QCloseEvent* event) {
  display_->FormClose();
  TBasisForm::closeEvent(event);
}

// Returns nullptr outside 1..14 and before the picture is built.
TMicroProdukt* TMicroDisplay::ProductFrame(int p) const {
  return p >= 1 && p <= kShowProductValves ? products_[static_cast<std::size_t>(p)] : nullptr;
}

// The modal dialog changes the label only on Accept; cancelling leaves the text as it was.
void TMicroDisplay::DateLabelClick() {
  TTimeDateSet dialog(&form_);
  if (dialog.exec() == QDialog::Accepted) DateLabel->setText(DateText(dialog.PickedTime().date()));
}

// The maximum is set first, so the position is judged against the new range.
void TMicroForm::SetFlashProgress(int maximum, int position) {
  display_->ProgressBar1->setMaximum(maximum);
  display_->ProgressBar1->setValue(position);
}
// Unknown products are ignored. A negative colour leaves the number's text colour unchanged.
void TMicroForm::SetProductSignal(int product, const QString& text, int colour, const QString& hint) {
  TMicroProdukt* frame = display_->ProductFrame(product);
  if (frame == nullptr) return;
  frame->Number->setText(text);
  if (colour >= 0) frame->Number->setStyleSheet(ShowTextColour(colour));
  frame->Product->setToolTip(hint);
}
void TMicroForm::SetProductPicture(int product, int state) {
  if (TMicroProdukt* frame = display_->ProductFrame(product)) frame->SettProduktFarg(state);
}
// Tries cards 1..25; slots without a built frame are skipped.
void TMicroForm::EnableMultivoltageFrames(bool on) {
  for (int n = 1; n <= 25; ++n)
    if (TMicroMulitvoltage* frame = display_->MultivoltageFrame(n)) frame->Enable(on);
}
// Switches to the Process tab and resets the column widths.
void TMicroForm::ShowProcessPageAtDefault() {
  ActivatePage(QStringLiteral("Process"));
  display_->Button17Click();
}
// With no current tab, the index is -1 and the text is empty.
QString TMicroForm::ActivePage() const { return Pages->tabText(Pages->currentIndex()); }
void TMicroForm::SetCardDateTime(const QDateTime& now) {
  TMicroService& service = *serviceTools_->Service;
  service.DateTimePicker1->setDate(now.date());
  service.DateTimePicker2->setTime(now.time());
}
// An unknown page leaves the current tab as it is.
void TMicroForm::ActivatePage(const QString& page) {
  if (const int index = ShowPageIndex(Pages, page); index >= 0) Pages->setCurrentIndex(index);
}
// Returns nullptr when no tab has that caption.
QLayout* TMicroForm::PageLayout(const QString& page) const {
  const int index = ShowPageIndex(Pages, page);
  return index >= 0 ? Pages->widget(index)->layout() : nullptr;
}
// Tab captions are checked first, so a control named like a tab caption is never reached here.
// isVisibleTo judges visibility relative to this form, so a hidden form does not make the result
// false.
bool TMicroForm::ControlVisible(const QString& name) const {
  if (const int page = ShowPageIndex(Pages, name); page >= 0) return Pages->isTabVisible(page);
  const QWidget* w = FindMicroControl(const_cast<TMicroForm*>(this), name);
  return w != nullptr && w->isVisibleTo(this);
}
void TMicroForm::SetControlVisible(const QString& name, bool visible) {
  // The same rule applies here: a name matching a tab caption changes that tab's visibility.
  if (const int page = ShowPageIndex(Pages, name); page >= 0) return Pages->setTabVisible(page, visible);
  if (QWidget* w = FindMicroControl(this, name)) w->setVisible(visible);
}
void TMicroForm::SetControlEnabled(const QString& name, bool enabled) {
  if (QWidget* w = FindMicroControl(this, name)) w->setEnabled(enabled);
}
bool TMicroForm::ControlEnabled(const QString& name) const {
  const QWidget* w = FindMicroControl(const_cast<TMicroForm*>(this), name);
  return w != nullptr && w->isEnabled();
}
bool TMicroForm::ControlChecked(const QString& name) const {
  const auto* b = qobject_cast<const QAbstractButton*>(FindMicroControl(const_cast<TMicroForm*>(this), name));
  return b != nullptr && b->isChecked();
}
// Two captions go straight to their handlers; other names click the named button, and names that
// are not buttons are ignored.
void TMicroForm::ClickControl(const QString& name) {
  if (name == QLatin1String("Clear Message")) return ServiceTools().Charts->BitBtn40Click();
  if (name == QLatin1String("Default Width")) return display_->Button17Click();
  if (auto* b = qobject_cast<QAbstractButton*>(FindMicroControl(this, name))) b->click();
}
// Height is not compared; the form counts as at default when x is 390, y is 1 and width is 650.
bool TMicroForm::WindowAtDefault() const { return x() == 390 && y() == 1 && width() == 650; }
void TMicroForm::SetSignKeyword(const QString& sign, const QString& keyword) {
  if (TMicroError* s = display_->Sign(sign)) s->Sign->HelpKeyword = keyword;
}

// filled_ is lowered while the controls are refilled and then restored to its earlier value, not
// forced to true.
void TMicroForm::RefreshFromImage() {
  const bool was = filled_;
  filled_ = false;
  FillPage0Controls();
  FillProductGrid(*Grid3);
  FillStepNames();
  FillMaxTimes();
  filled_ = was;
}

// A machine number without a built strip frame is ignored. Value words 0, 1 and 3 go to the frame;
// word 2 is not passed on.
void TMicroForm::ShowMultivoltage(int machine, std::uint16_t machineIO, std::uint8_t mvcIO,
                                  const std::array<std::uint16_t, 4>& values, const std::array<std::uint32_t, 4>& counters) {
  // The fourth value word is the wash temperature in tenths; the card's analogue output
  // byte comes with its I/O byte.
  if (TMicroMulitvoltage* frame = display_->MultivoltageFrame(machine))
    frame->SettIOFarge(machineIO, values[3], values[0], values[1], counters, mvcIO);
}
