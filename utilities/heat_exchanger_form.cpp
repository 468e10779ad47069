/*
 * Builds and runs the energy-recovery display of one system n as a top-level window. The
 * constructor calls Build to create widgets and wire menu items, buttons and event filters.
 * FormCreate then loads geometry, texts, colours and panel ticks from the settings files. FormShow
 * re-reads card numbers, valve outputs and filter type on every show. These values live in
 * section_, firstCard_, secondCard_, filterType_ and per-picture "output", "card", "state" and
 * "keyword" properties, which the update codes and mouse handlers read. FormClose writes geometry
 * and parameter texts back on close, quit and destruction. eventFilter routes mouse presses on the
 * labels to editing, switching or dialogs.
 */
#include "utilities/heat_exchanger_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mcu3_commands.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "supervision/supervision_state.h"
#include "utilities/energy_files.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/save_mcu.h"
#include "utilities/tank_washing_form.h"
#include "utilities/heat_exchange_menu.h"

namespace {

// Same picture key as the codes file: "heater\" plus the file name.
QString H(const char* name) { return QStringLiteral("heater\\") + QLatin1String(name); }

// name is the label's object name and settings key, keyword is what OpenParameterDialog receives,
// and hint is the default tooltip.
struct ParameterText {
  const char* name;
  const char* keyword;
  const char* hint;
};

// The card's parameters behind the display's value texts; the first two characters of
// the keyword name the card (33 the first), the rest the parameter.
const ParameterText kParameterTexts[] = {
    {"FlushIntervalTime", "33-09-09-09", "Interval Timer for flushing of the valve (min.)"},
    {"FlushTime", "33-10-10-10", "Timer for flushing of the valve (sec.)"},
    {"PumpSpeedFlush", "33-11-11-11", "Pump speed in % while backflushing"},
    {"T4Treshold", "33-12-12-12", "Max Temperature point (*0.1)"},
    {"FilterTimer", "33-13-13-13", "Deleytimer for water cleaning  (sec)"},
    {"PumpspeedSlow", "33-14-14-14", "Pumpspeed slow in %"},
    {"Flowthreshold", "33-15-15-15", "Pump flowthreshold (*0.01)=m3/h"},
    {"PumpeSpeedReduksjon", "33-07-07-07", "% pumpspeed reduction from High-threshold"},
    {"PumpSpeedScaler", "33-08-08-08", "Pump speed factor"},
    {"A1LevelHUnits1", "33-A132-1-2", "High level in hot Grey-water tank"},
    {"A1LevelLUnits1", "33-A131-1-1", "Low level in hot Grey-water tank"},
    {"A2LevelHUnits1", "33-A136-2-2", "High level in Pit-tank"},
    {"A2LevelLUnits1", "33-A135-2-1", "Low level in Pit-tank"},
    {"A5LevelHUnits1", "33-A148-5-2", "High level in filter-tank"},
    {"A5LevelLUnits1", "33-A147-5-1", "Low level in filter-tank"},
    {"SlowDownPumpLevel", "33-A131-1-1", "Slow down pump level"},
    {"ProsentSlowDown", "33-A131-1-1", "Speed in  % from slowdown level"},
    {"A1LevelHUnits2", "34-A132-1-2", "High level in cold Grey-water tank"},
    {"A1LevelLUnits2", "34-A131-1-1", "Low level in cold Grey-water tank"},
    {"A2LevelHUnits2", "34-A136-2-2", "High level in Water tank"},
    {"A2LevelLUnits2", "34-A135-2-1", "Low level in Water tank"},
    {"A3LevelHUnits2", "34-A140-3-2", "Water pressure high that to stop the pump"},
    {"A3LevelLUnits2", "34-A139-3-1", "Water pressure low to start Grey-water pump"},
    {"A4LevelHUnits2", "34-A144-4-2", "Water pressure high that to stop the pump"},
    {"A4LevelLUnits2", "34-A143-4-1", "Water pressure low to start Grey-water pump"},
    {"coldwatertemp", "34-06-06-06", "Temperature of main water"},
    {"GWflowfactor", "34-07-07-07", "Pulses liter/water"},
};

// ProsentSlowDown is never loaded from or saved to the settings. After each start it shows "0"
// until something else writes it.
bool IsStored(const QLabel* text) { return text->objectName() != QLatin1String("ProsentSlowDown"); }

// The object name matters beyond lookup. It is the settings key for parameter values, hints and
// colours.
QLabel* Text(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

// The 0..100 range matches the clamp in ShowCode.
QProgressBar* Gauge(QWidget* parent, const char* name) {
  auto* gauge = new QProgressBar(parent);
  gauge->setObjectName(QLatin1String(name));
  gauge->setRange(0, 100);
  gauge->setValue(0);
  return gauge;
}

}  // namespace

// Build must run before FormCreate, which fills the widgets Build creates.
THeatExchangerForm::THeatExchangerForm(QWidget* owner, int n)
    : QWidget(owner, Qt::Window), System(n), section_(EnergySystemSection(n)) {
  setObjectName(QStringLiteral("HeatExchangerForm"));
  Build();
  FormCreate();
  // The display lives until the program ends; its closing actions run then too.
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { FormClose(); });
}

// FormClose may already have run on close or quit. Running it again only rewrites the same keys.
// The system's display slot is cleared only if it still points at this window.
THeatExchangerForm::~THeatExchangerForm() {
  // The closing actions run also when the program ends with the display open.
  FormClose();
  if (System >= 1 && System <= kMaxEnergyPlants && EnergyDisplay(System) == this) EnergyDisplay(System) = nullptr;
}

void THeatExchangerForm::Build() {
  auto* top = new QVBoxLayout(this);
  auto* title = new QHBoxLayout;
  ZOVBrundo = Text(this, "ZOVBrundo", QStringLiteral("ZOVBrundo"));
  pHTempText = Text(this, "pHTempText", QStringLiteral("pHTempText"));
  title->addWidget(ZOVBrundo);
  title->addWidget(pHTempText);
  top->addLayout(title);

  auto* picture = new QGridLayout;
  HeaterTop = Text(this, "HeaterTop");
  backflushvalve = Text(this, "backflushvalve");
  // The flow animation shows one of two pictures at a time, every second: they lie one over
  // the other in a box of their own without a layout, so that swapping them does not lay
  // the window out again.
  auto* flowBox = new QWidget(this);
  flowBox->setObjectName(QStringLiteral("FlowBox"));
  Flow0 = Text(flowBox, "Flow0");
  Flow1 = Text(flowBox, "Flow1");
  MainPump = Text(this, "MainPump");
  greyhotwaterpipe = Text(this, "greyhotwaterpipe");
  OutLetValveGreyHotWater = Text(this, "OutLetValveGreyHotWater");
  Drift1 = Text(this, "Drift1");
  Gauge1 = Gauge(this, "Gauge1");
  Temp1 = Text(this, "Temp1");
  Temp2 = Text(this, "Temp2");
  Temp3 = Text(this, "Temp3");
  Temp4 = Text(this, "Temp4");
  LiterMin = Text(this, "LiterMin");
  Gjennvunnetkwt = Text(this, "Gjennvunnetkwt");
  TotalKwt = Text(this, "TotalKwt");
  TankFrame1 = new TTankFrame(this, QStringLiteral("TankFrame1"));
  int column = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{HeaterTop, backflushvalve, flowBox, MainPump, greyhotwaterpipe,
                                                    OutLetValveGreyHotWater, Drift1, Gauge1})
    picture->addWidget(w, 0, column++);
  column = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{Temp1, Temp2, Temp3, Temp4, LiterMin, Gjennvunnetkwt, TotalKwt})
    picture->addWidget(w, 1, column++);
  // The first tank spans three columns under the value row.
  picture->addWidget(TankFrame1, 2, 0, 1, 3);
  top->addLayout(picture);

  Panel4 = new QWidget(this);  // the pit tank
  Panel4->setObjectName(QStringLiteral("Panel4"));
  auto* pit = new QHBoxLayout(Panel4);
  PitFrame1 = new TPitFrame(Panel4, QStringLiteral("PitFrame1"));
  pit->addWidget(PitFrame1);
  top->addWidget(Panel4);

  Panel1 = new QWidget(this);  // the grey water
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* grey = new QHBoxLayout(Panel1);
  TankFrame2 = new TTankFrame(Panel1, QStringLiteral("TankFrame2"));
  GreyWaterPump = Text(Panel1, "GreyWaterPump");
  OutLetValveGreyColdWater = Text(Panel1, "OutLetValveGreyColdWater");
  Gauge2 = Gauge(Panel1, "Gauge2");
  TempGreyWater = Text(Panel1, "TempGreyWater");
  Gjennvunnetkwtgraavann = Text(Panel1, "Gjennvunnetkwtgraavann");
  GjennBrukGraavann = Text(Panel1, "GjennBrukGraavann");
  VannTrykkGraavann = Text(Panel1, "VannTrykkGraavann");
  Drift2 = Text(Panel1, "Drift2");
  for (QWidget* w : std::initializer_list<QWidget*>{TankFrame2, GreyWaterPump, OutLetValveGreyColdWater, Gauge2,
                                                    TempGreyWater, Gjennvunnetkwtgraavann, GjennBrukGraavann,
                                                    VannTrykkGraavann, Drift2})
    grey->addWidget(w);
  top->addWidget(Panel1);

  Panel3 = new QWidget(this);  // the water
  Panel3->setObjectName(QStringLiteral("Panel3"));
  auto* water = new QHBoxLayout(Panel3);
  TankFrame3 = new TTankFrame(Panel3, QStringLiteral("TankFrame3"));
  WaterPump = Text(Panel3, "WaterPump");
  Gauge3 = Gauge(Panel3, "Gauge3");
  VannTrykk = Text(Panel3, "VannTrykk");
  for (QWidget* w : std::initializer_list<QWidget*>{TankFrame3, WaterPump, Gauge3, VannTrykk}) water->addWidget(w);
  top->addWidget(Panel3);

  TrykkFrame1 = new TTrykkFrame(this);
  top->addWidget(TrykkFrame1);

  Panel6 = new QWidget(this);  // the drain control
  Panel6->setObjectName(QStringLiteral("Panel6"));
  auto* drain = new QVBoxLayout(Panel6);
  ScrollBox1 = new QScrollArea(Panel6);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  // The host has no parent here; setWidget gives it to ScrollBox1. With resizing off,
  // RebuildDrainFrames sets the host size by hand.
  drainHost_ = new QWidget;
  drainHost_->setMinimumSize(260, 60);
  ScrollBox1->setWidget(drainHost_);
  ScrollBox1->setWidgetResizable(false);
  drain->addWidget(ScrollBox1);
  top->addWidget(Panel6);

  auto* parameters = new QGridLayout;
  int k = 0;
  // Texts sit six to a row and start hidden until LimitsClick shows them. For example, the 27
  // entries fill rows 0..4, with 3 in the last row, and entry index 7 lands in row 1, column 1.
  for (const ParameterText& p : kParameterTexts) {
    QLabel* text = Text(this, p.name, QStringLiteral("0"));
    text->setProperty("keyword", QLatin1String(p.keyword));
    text->setToolTip(QLatin1String(p.hint));
    text->hide();
    text->installEventFilter(this);
    parameters->addWidget(text, k / 6, k % 6);
    parameters_.push_back(text);
    ++k;
  }
  top->addLayout(parameters);
  // The value and parameter texts carry a help number: the key of their hint in the
  // language file.
  values_ = {Temp1,    Temp2,         Temp3,     Temp4,         LiterMin,
             Gjennvunnetkwt, TotalKwt, VannTrykkGraavann, VannTrykk, TempGreyWater,
             Gjennvunnetkwtgraavann, GjennBrukGraavann};
  // Help numbers follow list order: the 12 value texts get 1..12 and the parameters 13..39.
  // Reordering either list changes which language-file hint each label maps to.
  int help = 0;
  for (QLabel* text : values_) {
    text->setProperty(kHelpContextProperty, ++help);
    text->installEventFilter(this);
  }
  for (QLabel* text : parameters_) text->setProperty(kHelpContextProperty, ++help);

  auto* buttons = new QHBoxLayout;
  // Captions are translated once, when the window is built.
  const auto button = [this, buttons](const char* name, const char* caption) {
    auto* b = new QPushButton(TranslateText(QLatin1String(caption)), this);
    b->setObjectName(QLatin1String(name));
    buttons->addWidget(b);
    return b;
  };
  Button1 = button("Button1", "Setup");
  Button2 = button("Button2", "Energy");
  Button3 = button("Button3", "Chart");
  Button4 = button("Button4", "Analoge Log");
  Button5 = button("Button5", "Limits");
  Button6 = button("Button6", "MCU-3");
  Button7 = button("Button7", "Events");
  Reset2 = button("Reset2", "Reset");
  // Reset2 becomes visible only while the limits view is on.
  Reset2->hide();
  top->addLayout(buttons);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const auto item = [this](const char* name, bool checkable = false) {
    QAction* a = PopupMenu1->addAction(QLatin1String(name));
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    return a;
  };
  PitTank = item("PitTank", true);
  Greywater = item("Greywater", true);
  MainWater = item("MainWater", true);
  VispH = item("VispH", true);
  Setupmenu = item("Setupmenu");
  MCU3 = item("MCU3");
  GreyWaterPressure = item("GreyWaterPressure", true);
  Chart1 = item("Chart1");
  LoggFile = item("LoggFile");
  EventsLog1 = item("EventsLog1");
  EnergySavings1 = item("EnergySavings1");
  Filterservice1 = item("Filterservice1");
  Limits = item("Limits", true);
  Resetcomerror1 = item("Resetcomerror1");
  Checklist = item("Checklist");
  // PopupMenu1Popup runs before each popup, so item visibility follows the current rights and
  // settings.
  HeaterTop->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(HeaterTop, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(HeaterTop->mapToGlobal(at));
  });

  // The lambdas below capture this number by value. Button1's handler reads System when clicked.
  const int n = System;
  // Calls a hook only if one is registered, so a missing viewer makes the menu item or button do
  // nothing. The extra arguments are passed as given.
  const auto open = [](auto EnergyWindowHooks::*entry, auto... args) {
    if (const auto& hook = EnergyWindows().*entry) hook(args...);
  };
  // The menu item reuses Button1's handler, so both open the same settings window.
  connect(Setupmenu, &QAction::triggered, this, [this] { emit Button1->clicked(); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    ShowHeatMenu(this, System);
  });
  connect(EnergySavings1, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openSavingsViewer, n); });
  connect(Button2, &QPushButton::clicked, this, [=] { open(&EnergyWindowHooks::openSavingsViewer, n); });
  connect(Chart1, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openEnergyChart, n); });
  connect(Button3, &QPushButton::clicked, this, [=] { open(&EnergyWindowHooks::openEnergyChart, n); });
  connect(LoggFile, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openLogViewer, n); });
  connect(Button4, &QPushButton::clicked, this, [=] { open(&EnergyWindowHooks::openLogViewer, n); });
  connect(MCU3, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openMcu3Window); });
  connect(Button6, &QPushButton::clicked, this, [=] { open(&EnergyWindowHooks::openMcu3Window); });
  connect(EventsLog1, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openEventsViewer, n); });
  connect(Button7, &QPushButton::clicked, this, [=] { open(&EnergyWindowHooks::openEventsViewer, n); });
  connect(Filterservice1, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openFilterHistory, n, 0); });
  connect(Checklist, &QAction::triggered, this, [=] { open(&EnergyWindowHooks::openChecklist, n); });
  connect(Button5, &QPushButton::clicked, this, [this] { LimitsClick(); });
  connect(Limits, &QAction::triggered, this, [this] {
    Limits->setChecked(!Limits->isChecked());  // LimitsClick does the toggling
    LimitsClick();
  });
  connect(Reset2, &QPushButton::clicked, this, [this] { Reset1Click(); });
  // Resetcomerror1 re-reads settings and flags the system's settings as changed for the energy
  // thread.
  connect(Resetcomerror1, &QAction::triggered, this, [this] { LagreClick(); });
  connect(PitTank, &QAction::triggered, this, [this] { TogglePanel(PitTank, QStringLiteral("PitTank")); });
  connect(Greywater, &QAction::triggered, this, [this] { TogglePanel(Greywater, QStringLiteral("Greywater")); });
  connect(MainWater, &QAction::triggered, this, [this] { TogglePanel(MainWater, QStringLiteral("MainWater")); });
  connect(VispH, &QAction::triggered, this, [this] { TogglePanel(VispH, QStringLiteral("VispH")); });
  connect(GreyWaterPressure, &QAction::triggered, this,
          [this] { TogglePanel(GreyWaterPressure, QStringLiteral("GreyWaterPressure")); });

  // The pictures an operator switches by hand, with the keyword of their picture files.
  const auto switchable = [this](QLabel* picture, const QString& keyword) {
    picture->setProperty("keyword", keyword);
    picture->installEventFilter(this);
    switchable_.push_back(picture);
  };
  switchable(OutLetValveGreyHotWater, QStringLiteral("outletvalve"));
  switchable(OutLetValveGreyColdWater, QStringLiteral("outletvalve"));
  switchable(backflushvalve, QStringLiteral("flushvalve"));
  switchable(greyhotwaterpipe, QStringLiteral("greyhotwaterpipe"));
  // The frames' own switchable pictures work the same way.
  switchable(PitFrame1->FilterMotor, QStringLiteral("filtermotor"));
  for (TTankFrame* tank : {TankFrame1, TankFrame2, TankFrame3}) switchable(tank->waterfilling, QStringLiteral("waterfilling"));
  // The pumps' speed curves: the card (33 the first) and its analog output.
  for (auto [pump, keyword] : {std::pair{PitFrame1->PitPump, "33-2"}, std::pair{GreyWaterPump, "34-1"},
                               std::pair{WaterPump, "34-2"}}) {
    pump->setWhatsThis(QLatin1String(keyword));
    pump->installEventFilter(this);
  }
  // These filters let eventFilter handle caption editing, tank wash setup and filter service
  // clicks.
  ZOVBrundo->installEventFilter(this);
  pHTempText->installEventFilter(this);
  TankFrame1->Panel2->installEventFilter(this);
  TankFrame2->Panel2->installEventFilter(this);
  TankFrame3->Panel2->installEventFilter(this);
  PitFrame1->filterservice->installEventFilter(this);

  // Each tick swaps Flow0 and Flow1. ShowFlowAnimation starts and stops the timer.
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, [this] {
    flowPhase_ = !flowPhase_;
    Flow0->setVisible(flowPhase_);
    Flow1->setVisible(!flowPhase_);
  });
}

void THeatExchangerForm::FormCreate() {
  const QString layout = QLatin1String(kLayoutIniFile);
  const QString name = objectName();
  const QString program = QStringLiteral("Program");
  // The defaults, 900×700 at 20,20, apply on first start before FormClose has saved a geometry.
  resize(ReadIniInt(layout, program, name + QStringLiteral("Width"), 900),
         ReadIniInt(layout, program, name + QStringLiteral("Height"), 700));
  move(ReadIniInt(layout, program, name + QStringLiteral("Left"), 20),
       ReadIniInt(layout, program, name + QStringLiteral("Top"), 20));
  const IniSectionValues v = IniSectionValues::VarFil(section_);
  ZOVBrundo->setText(v.Text(QStringLiteral("ZOVBrundo"), QStringLiteral("ZOVBrundo")));
  pHTempText->setText(v.Text(QStringLiteral("pHTempText"), QStringLiteral("pHTempText")));
  // The parameter texts show stored values, default "0", until FormClose writes the current texts
  // back.
  for (QLabel* text : parameters_)
    if (IsStored(text)) text->setText(v.Text(text->objectName(), QStringLiteral("0")));
  // A hint an administrator wrote.
  for (const auto* texts : {&values_, &parameters_})
    for (QLabel* text : *texts) {
      // A non-empty stored hint replaces the built-in tooltip. An empty one keeps it.
      const QString hint = v.Text(text->objectName() + QStringLiteral("hint"), QString());
      if (!hint.isEmpty()) text->setToolTip(hint);
    }
  for (QLabel* text : {ZOVBrundo, pHTempText, Gjennvunnetkwt})
    SetTextColour(text, StoredColour(v, text->objectName() + QStringLiteral("colour"), TextColour(text)));
  ShowHeaterPicture(HeaterTop, H("heatexchangercold"));
  ShowHeaterPicture(backflushvalve, H("flushvalve0"));
  ShowHeaterPicture(Flow0, H("flow"));
  ShowHeaterPicture(Flow1, H("flow1"));
  // The box must be sized after both pictures are set. Otherwise the timer's swap would resize it.
  Flow0->parentWidget()->setFixedSize(Flow0->size().expandedTo(Flow1->size()));
  ShowHeaterPicture(MainPump, H("pit_pump0"));
  ShowHeaterPicture(WaterPump, H("Water_pump0"));
  ShowHeaterPicture(GreyWaterPump, H("GreyWater_pump0"));
  ShowHeaterPicture(Drift1, H("Off"));
  ShowHeaterPicture(Drift2, H("Off"));
  ShowHeaterPicture(TankFrame1->Vaskesymbol, H("cleaning"));
  ShowHeaterPicture(OutLetValveGreyHotWater, H("OutLetValve0"));
  ShowHeaterPicture(OutLetValveGreyColdWater, H("OutLetValve0"));
  // Tank frames take their tank type first and the system second. The type later selects the
  // filling-valve keys in FormShow.
  TankFrame1->Init(1, System);
  TankFrame2->Init(2, System);
  TankFrame3->Init(3, System);
  PitFrame1->Init(System);
  PitTank->setChecked(v.Bool(QStringLiteral("PitTank"), false));
  Greywater->setChecked(v.Bool(QStringLiteral("Greywater"), false));
  MainWater->setChecked(v.Bool(QStringLiteral("MainWater"), false));
  GreyWaterPressure->setChecked(v.Bool(QStringLiteral("GreyWaterPressure"), false));
  VispH->setChecked(v.Bool(QStringLiteral("VispH"), false));
  // ShowPanels must come before RebuildDrainFrames, which builds nothing while the drain panel is
  // hidden.
  ShowPanels();
  Flow1->hide();
  RebuildDrainFrames();
}

// Drift2 sits in the grey-water panel, but its mode is shown when either water panel is ticked.
void THeatExchangerForm::ShowPanels() {
  Panel4->setVisible(PitTank->isChecked());
  Panel1->setVisible(Greywater->isChecked());
  Panel3->setVisible(MainWater->isChecked());
  Panel6->setVisible(VispH->isChecked());
  TrykkFrame1->setVisible(GreyWaterPressure->isChecked());
  Drift2->setVisible(Greywater->isChecked() || MainWater->isChecked());
}

// Saves the tick under the given key so FormCreate restores it. Only the drain panel's item
// rebuilds the drain frames.
void THeatExchangerForm::TogglePanel(QAction* item, const QString& key) {
  // The action's own toggle already flipped the tick.
  WriteVarFil(section_, key, BoolToText(item->isChecked()));
  ShowPanels();
  if (item == VispH) RebuildDrainFrames();
}

// FormShow runs on every show, so changes made in the settings window take effect when the display
// is shown again.
void THeatExchangerForm::showEvent(QShowEvent* event) {
  FormShow();
  QWidget::showEvent(event);
}

void THeatExchangerForm::FormShow() {
  setWindowTitle(QStringLiteral("HeatExchanger%1").arg(System));
  const IniSectionValues v = IniSectionValues::VarFil(section_);
  // The card numbers default to 33 and 34. eventFilter, Reset1Click and OpenParameter all use
  // them.
  firstCard_ = v.Int(QStringLiteral("BrundoMCUCh"), 33);
  secondCard_ = v.Int(QStringLiteral("BrundoMCUCh2"), 34);
  filterType_ = v.Int(QStringLiteral("FilterType"), 0);
  // Reads the output from "<name>OutPut" and the card from "<name>MCUCh". Output 0 hides the
  // picture, so a valve not fitted disappears.
  const auto valve = [&](QLabel* picture, int output, int card) {
    const QString name = picture->objectName();
    picture->setProperty("output", v.Int(name + QStringLiteral("OutPut"), output));
    picture->setProperty("card", v.Int(name + QStringLiteral("MCUCh"), card));
    picture->setVisible(picture->property("output").toInt() != 0);
  };
  valve(OutLetValveGreyHotWater, 6, firstCard_);
  valve(OutLetValveGreyColdWater, 6, secondCard_);
  valve(backflushvalve, 1, firstCard_);
  greyhotwaterpipe->setProperty("output", v.Int(QStringLiteral("greyhotwaterpipeOutPut"), 0));
  greyhotwaterpipe->setProperty("card", v.Int(QStringLiteral("greyhotwaterpipeMCUCh"), firstCard_));
  // The filter motor's card defaults to 33, not to firstCard_.
  PitFrame1->FilterMotor->setProperty("output", v.Int(QStringLiteral("FilterMotorOutPut"), 3));
  PitFrame1->FilterMotor->setProperty("card", v.Int(QStringLiteral("FilterMotorMCUCh"), 33));
  for (TTankFrame* tank : {TankFrame1, TankFrame2, TankFrame3}) {
    const QString t = QString::number(tank->Type());
    // Default filling outputs by tank type: type 1 gets 0, type 2 gets 4, and any other type gets
    // 3.
    const int fillingDefault = tank->Type() == 1 ? 0 : (tank->Type() == 2 ? 4 : 3);
    tank->waterfilling->setProperty("output", v.Int(QStringLiteral("tankfillingvalve") + t + QStringLiteral("OutPut"),
                                                    fillingDefault));
    tank->waterfilling->setProperty("card", v.Int(QStringLiteral("tankfillingvalve") + t + QStringLiteral("MCUCh"), 33));
  }
  PitTank->setText(TranslateText(QStringLiteral("PitTank")));
  Greywater->setText(TranslateText(QStringLiteral("Grey water")));
  MainWater->setText(TranslateText(QStringLiteral("Process Water")));
  Setupmenu->setText(TranslateText(QStringLiteral("Setupmenu")));
  LoggFile->setText(TranslateText(QStringLiteral("Analoge Log")));
  EventsLog1->setText(TranslateText(QStringLiteral("Events Log")));
  EnergySavings1->setText(TranslateText(QStringLiteral("Energy Savings")));
}

void THeatExchangerForm::closeEvent(QCloseEvent* event) {
  FormClose();
  // The display lives as long as the program: closing only hides it.
  event->accept();
}

// Geometry goes to the layout file under the form's object name. Parameter texts go to the
// system's section, except ProsentSlowDown.
void THeatExchangerForm::FormClose() {
  const QString name = objectName();
  WriteIniKeys(QLatin1String(kLayoutIniFile), QStringLiteral("Program"),
               {{name + QStringLiteral("Height"), QString::number(height())},
                {name + QStringLiteral("Width"), QString::number(width())},
                {name + QStringLiteral("Top"), QString::number(y())},
                {name + QStringLiteral("Left"), QString::number(x())}});
  std::vector<std::pair<QString, QString>> values;
  for (QLabel* text : parameters_)
    if (IsStored(text)) values.emplace_back(text->objectName(), text->text());
  WriteVarFilKeys(section_, values);
}

// --------------------------------------------------------------------------- actions

void THeatExchangerForm::LimitsClick() {
  // Each call flips the tick, so callers that already flipped it (the Limits action) undo their
  // own flip first.
  Limits->setChecked(!Limits->isChecked());
  const bool on = Limits->isChecked();
  const bool pitTank = !ReadVarFilBool(section_, QStringLiteral("RemovePitTank"), false);
  // The pit-tank level limits on the first card hide when RemovePitTank is set. For example,
  // "A2LevelHUnits1" starts with "A2Level" and ends in '1', so it hides, while "A2LevelHUnits2"
  // stays visible.
  for (QLabel* text : parameters_) {
    const bool pitLevel = text->objectName().startsWith(QLatin1String("A2Level")) &&
                          text->objectName().endsWith(QLatin1Char('1'));
    text->setVisible(on && (!pitLevel || pitTank));
  }
  Reset2->setVisible(on);
}

void THeatExchangerForm::PopupMenu1Popup() {
  Checklist->setVisible(ConstructorAccess);
  Resetcomerror1->setVisible(ConstructorAccess);
  // The filter service item appears only when the system has a positive service interval.
  Filterservice1->setVisible(ReadVarFilInt(section_, QStringLiteral("FilterServiceIntervall"), 0) > 0);
}

void THeatExchangerForm::ApplyUserRights() {
  const bool constructor = ConstructorAccess;
  for (QAction* a : {PitTank, Greywater, MainWater, VispH}) a->setVisible(constructor);
  // Output-related items need admin access or the outputs right. Buttons 3 to 7 are visible only
  // to administrators.
  const bool outputs = AdminAccess || RightActivateOutputs;
  for (QAction* a : {Limits, MCU3, Setupmenu, GreyWaterPressure, Resetcomerror1}) a->setEnabled(outputs);
  Button5->setEnabled(outputs);
  Button1->setVisible(RightCalibratePumps);
  Button2->setVisible(RightCalibratePumps);
  for (QPushButton* b : {Button3, Button4, Button5, Button6, Button7}) b->setVisible(AdminAccess);
  // Because LimitsClick flips the tick, this turns an open limits view off and hides its parameter
  // texts.
  if (Limits->isChecked()) LimitsClick();
}

void THeatExchangerForm::LagreClick() {
  // Reloads the card, output and filter-type settings, then marks the system's settings as changed
  // for the energy thread.
  FormShow();
  if (System >= 1 && System <= kMaxEnergyPlants) EnergySettingsChanged[System] = true;
}

void THeatExchangerForm::SwitchPicture(QLabel* picture) {
  // Needs both admin access and the outputs right.
  if (!AdminAccess || !RightActivateOutputs) return;
  const int output = picture->property("output").toInt();
  const int card = picture->property("card").toInt();
  // A stored state of 1 becomes 0, and any other value becomes 1, so an untouched picture switches
  // on first.
  const int state = picture->property("state").toInt() == 1 ? 0 : 1;
  if (output < 1 || output > 8) return;
  // Only outputs 1..8 have a bit. For example, output 6 gives mask 32. Switching on puts the mask
  // in the fifth value and zero in the sixth; switching off reverses them.
  const auto mask = static_cast<std::uint8_t>(1u << (output - 1));
  bool ok = false;
  MCU3SetValues(QStringLiteral("HeatExchanger"), McuComPort, card,
                {32, 0, 0, 0, state == 1 ? mask : std::uint8_t{0}, state == 1 ? std::uint8_t{0} : mask}, ok);
  // A refused command leaves the picture as it is, so the next click asks for the same.
  if (!ok) return;
  picture->setProperty("state", state);
  // The new picture is the keyword plus the state digit, for example "outletvalve1".
  ShowHeaterPicture(picture, QStringLiteral("heater\\") + picture->property("keyword").toString() + QString::number(state));
  QMessageBox::information(this, QStringLiteral("Force I/O change"),
                           TranslateText(QStringLiteral("Output")) + QStringLiteral(" :") + QString::number(McuComPort) +
                               QLatin1Char('.') + QString::number(output) + QStringLiteral(" =") +
                               QString::number(state));
}

// Filling valves are keyed "tankfillingvalve" plus the tank type, matching what FormShow reads.
// Every other picture uses its object name.
QString THeatExchangerForm::ValveKey(const QLabel* picture) const {
  // The tank frames' filling valves are kept per tank.
  for (TTankFrame* tank : {TankFrame1, TankFrame2, TankFrame3})
    if (picture == tank->waterfilling) return QStringLiteral("tankfillingvalve") + QString::number(tank->Type());
  return picture->objectName();
}

// what is "MCUCh" for the card or "OutPut" for the output. For example, a Ctrl-click on the type 2
// tank's filling valve writes "tankfillingvalve2MCUCh". LagreClick then reloads the properties.
void THeatExchangerForm::EditValve(QLabel* picture, const QString& what) {
  if (!AdminAccess || !RightActivateOutputs || !AskForm) return;
  const bool address = what == QLatin1String("MCUCh");
  const QString key = ValveKey(picture) + what;
  QString answer = QString::number(picture->property(address ? "card" : "output").toInt());
  bool ok = false;
  AskForm->Ask(QStringLiteral("I/O Edit"),
               address ? TranslateText(QStringLiteral("MCUCh")) + QStringLiteral(": ") : TranslateText(QStringLiteral("Output")),
               answer, ok, false);
  if (!ok) return;
  int value = 0;
  // A text that is no number keeps the old value.
  if (!TextToInt(answer.trimmed(), &value)) return;
  WriteVarFil(section_, key, QString::number(value));
  LagreClick();
}

// The caption is saved under the label's object name, the same key FormCreate reads.
void THeatExchangerForm::EditCaption(QLabel* title) {
  if (!AdminAccess) return;
  QString answer = title->text();
  if (!AskTextEdit(answer)) return;
  title->setText(answer);
  WriteVarFil(section_, title->objectName(), answer);
}

// The colour is stored under "<name>colour", which FormCreate reads at startup.
void THeatExchangerForm::ChooseTextColour(QLabel* text) {
  if (!AdminAccess) return;
  QColor colour = TextColour(text);
  if (ChooseStoredColour(this, section_, text->objectName() + QStringLiteral("colour"), colour))
    SetTextColour(text, colour);
}

// Saves the hint twice: under the help number in the current language file's section for this
// form, if one exists, and under "<name>hint" in the system section.
void THeatExchangerForm::EditHint(QLabel* text) {
  QString hint = text->toolTip();
  if (!AskTextEdit(hint)) return;
  text->setToolTip(hint);
  const int number = text->property(kHelpContextProperty).toInt();
  const QString languageFile = CurrentLanguageFile();
  if (!languageFile.isEmpty() && number > 0) WriteIniFile(languageFile, objectName(), QString::number(number), hint);
  WriteVarFil(section_, text->objectName() + QStringLiteral("hint"), hint);
}

// A Ctrl-click edits the clicked text's hint. An administrator's right click always chooses
// Gjennvunnetkwt's colour, whichever text was clicked. Otherwise only texts with a "keyword", the
// parameter texts, open their parameter dialog.
void THeatExchangerForm::Temp1MouseDown(QLabel* text, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (AdminAccess && (modifiers & Qt::ControlModifier)) {
    EditHint(text);
  } else if (AdminAccess && button == Qt::RightButton) {
    ChooseTextColour(Gjennvunnetkwt);
  } else if (!text->property("keyword").toString().isEmpty()) {
    OpenParameter(text);
  }
}

// The stored adjustment factor defaults to 0. Cancelling or entering a non-number leaves it
// unchanged, and a new value flags the settings as changed.
void THeatExchangerForm::TotalKwtClick() {
  if (!AdminAccess || !AskForm) return;
  QString answer = QString::number(ReadVarFilInt(section_, QStringLiteral("AdjustKwValue"), 0));
  bool ok = false;
  AskForm->Ask(QStringLiteral("Adjustment factor"), QStringLiteral("Kwt"), answer, ok, false);
  int value = 0;
  // A text that is no number keeps the factor as it was.
  if (!ok || !TextToInt(answer.trimmed(), &value)) return;
  WriteVarFil(section_, QStringLiteral("AdjustKwValue"), QString::number(value));
  if (System >= 1 && System <= kMaxEnergyPlants) EnergySettingsChanged[System] = true;
}

// Reads the second card's counters with the value 24. Reset2 is enabled again only after a
// confirmed reply.
void THeatExchangerForm::Reset1Click() {
  if (!AdminAccess) return;
  Reset2->setEnabled(false);
  std::array<std::uint32_t, 6> values{};
  bool ok = false;
  MCU3Counters(QStringLiteral("HeatExchanger"), McuComPort, secondCard_, 24, values, ok);
  if (!ok) return;
  QMessageBox::information(this, QStringLiteral("Reset"), QStringLiteral("counters set to 0."));
  Reset2->setEnabled(true);
}

void THeatExchangerForm::OpenParameter(QLabel* text) {
  OpenParameterDialog(this, text, firstCard_, secondCard_);
}

// Only mouse presses are handled, and a handled press is consumed. Order matters: switchable
// pictures and captions come first, and TotalKwt's plain left click is checked before the value
// texts, which also contain TotalKwt.
bool THeatExchangerForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
  auto* label = qobject_cast<QLabel*>(watched);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // Watched objects that are not labels pass the press on.
  if (!label) return false;
  if (std::find(switchable_.begin(), switchable_.end(), label) != switchable_.end()) {
    if (mouse->modifiers() & Qt::ControlModifier) EditValve(label, QStringLiteral("MCUCh"));
    else if (mouse->button() == Qt::RightButton) EditValve(label, QStringLiteral("OutPut"));
    else SwitchPicture(label);
    return true;
  }
  if (label == ZOVBrundo || label == pHTempText) {
    if (mouse->modifiers() & Qt::ControlModifier) EditCaption(label);
    else if (mouse->button() == Qt::RightButton) ChooseTextColour(label);
    return true;
  }
  if (label == TotalKwt && mouse->button() == Qt::LeftButton && !(mouse->modifiers() & Qt::ControlModifier)) {
    TotalKwtClick();
    return true;
  }
  if (std::find(values_.begin(), values_.end(), label) != values_.end() ||
      std::find(parameters_.begin(), parameters_.end(), label) != parameters_.end()) {
    Temp1MouseDown(label, mouse->button(), mouse->modifiers());
    return true;
  }
  if (label == PitFrame1->PitPump || label == GreyWaterPump || label == WaterPump) {
    const QString keyword = label->whatsThis();
    // Pump charts open only while Button5 is enabled, meaning the user has the outputs right, and
    // only for keywords of four or more characters.
    if (Button5->isEnabled() && keyword.size() >= 4)
      if (const auto& open = EnergyWindows().openPumpChart)
        open(keyword.startsWith(QLatin1String("33")) ? firstCard_ : secondCard_, keyword.mid(3, 1).toInt(), true,
             label->objectName());
    return true;
  }
  if (label == PitFrame1->filterservice) {
    PitFrame1->filterserviceClick();
    return true;
  }
  for (TTankFrame* tank : {TankFrame1, TankFrame2, TankFrame3}) {
    if (label == tank->Panel2) {
      // Uses the shared washing dialog if it exists. Otherwise it uses a temporary one that is
      // destroyed after exec returns.
      std::unique_ptr<Tvaskeoppsett> own;
      if (!vaskeoppsett) own = std::make_unique<Tvaskeoppsett>(this);
      Tvaskeoppsett& dialog = own ? *own : *vaskeoppsett;
      dialog.Open(System, tank->Type());
      dialog.setWindowTitle(TranslateText(QStringLiteral("Washing")) + QStringLiteral(" ") + tank->TankText->text());
      dialog.exec();
      return true;
    }
  }
  return false;
}
