// The MVC card window: its components, showing a card and the one-second refresh from
// the card's record. The actions on the card are in mv_form_actions.cpp.
#include "washer/mv_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/col_width_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mv_commands.h"
#include "washer/click_filter.h"
#include "washer/prosess_bilde_m.h"

// Set by the constructor once the window is fully built and cleared by the destructor, so
// ShowMvcCard never reaches a half-built or destroyed window.
TMVForm* MVForm = nullptr;

// Does nothing while no card window exists; otherwise ShowCard clamps the card number and loads or
// shows it.
void ShowMvcCard(int card) {
  if (MVForm) MVForm->ShowCard(card);
}

namespace {

// Section of the layout ini file that holds the window's Left, Top and per-card Height keys.
const QString kMvLayoutProgram = QStringLiteral("Program");
// Counter panels are placed 37 pixels apart, which is this height plus a 2-pixel gap.
constexpr int kMvCounterPanelHeight = 35;
// Used both when the sensor panels are first placed and when ApplyDisplayOptions restacks them.
constexpr int kSensorPanelHeight = 35;
// Outputs group heights that ApplyDisplayOptions picks from, depending on whether display option 7
// (out2) is checked.
constexpr int kOutputsHigh = 100;
constexpr int kOutputsLow = 75;

// Caption of a pop-up item and whether it starts checked when the card's settings have no value
// for it.
struct DisplayOption {
  const char* caption;
  bool byDefault;
};
// By key (the item's help-context number).
constexpr DisplayOption kDisplayOptions[kMvDisplayOptions] = {
    {"Hide Counters", false},           {"Set dig. T1 visible", true},  {"Set dig. T2 visible", true},
    {"Set pt-100 visible", true},       {"Set 4-20mA visible", true},   {"Set AOut visible", true},
    {"Set counter panel visible", true}, {"Set out2 visible", true},     {"Set Outputs visible", true},
    {"Set dig. inputs visible", false}, {"Hide inputs", false},         {"Set out3 visible", false},
};

// Indexed by sensor key 1..4 (0 is unused). Gives the names shown before a card is loaded and when
// the card's section has no AnalogN entry.
const char* const kSensorDefaults[] = {"", "Temp1", "Temp2", "pt-100", "4-20mA"};
// Indexed by the OutputNameK key number, so entry 1 ("Hold Machine") belongs to the top output
// row.
const char* const kOutputDefaults[] = {"", "Hold Machine", "Output-2", "Valve"};

// Draws a 28×28 transparent image holding a filled circle: green when the output is on, grey when
// it is off.
QPixmap OutputPicture(bool on) {
  QPixmap pixmap(28, 28);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(on ? QColor(0, 200, 0) : QColor(150, 150, 150));
  p.drawEllipse(QRect(3, 3, 22, 22));
  return pixmap;
}

// The object name set here is what the layout code and the I/O names identify the widget by.
QGroupBox* Group(QWidget* parent, const char* name, const char* caption) {
  auto* group = new QGroupBox(QLatin1String(caption), parent);
  group->setObjectName(QLatin1String(name));
  return group;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

// Turning off autoDefault keeps the button from becoming the default button that Enter would
// press.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QLatin1String(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

// Builds count unchecked, user-checkable rows with no text. LoadCard fills in the texts, and
// Timer1Timer sets the check states from the card's bits.
QListWidget* CheckList(QWidget* parent, const char* name, int count) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QLatin1String(name));
  for (int i = 0; i < count; ++i) {
    auto* item = new QListWidgetItem(list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

}  // namespace

// The Build functions must run before the grid layout, because they create the group boxes the
// grid then places.
TMVForm::TMVForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MVForm"));
  setWindowTitle(QStringLiteral("MVC"));
  auto* top = new QHBoxLayout;
  WasherName = Label(this, "WasherName", QString());
  WasherName->setFrameShape(QFrame::Panel);
  WasherName->setMinimumWidth(160);
  Previous = Button(this, "Previous", "< Previous");
  Next = Button(this, "Next", "Next >");
  CopyNames = Button(this, "CopyNames", "Copy I/O names to next card");
  top->addWidget(WasherName);
  top->addWidget(Previous);
  top->addWidget(Next);
  top->addWidget(CopyNames);
  top->addStretch();

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto* ioPage = new QWidget;
  ioPage->setObjectName(QStringLiteral("IOPage"));
  auto* configPage = new QWidget;
  configPage->setObjectName(QStringLiteral("Config"));
  PageControl1->addTab(ioPage, QStringLiteral("I/O"));
  PageControl1->addTab(configPage, QStringLiteral("Config"));
  BuildInputs(ioPage);
  BuildSensors(ioPage);
  BuildOutputs(ioPage);
  BuildCounters(ioPage);
  // Inputs span rows 0–1 of column 0 and Counters span rows 0–1 of column 2. The stretch on row 3
  // keeps the groups pressed to the top.
  auto* grid = new QGridLayout(ioPage);
  grid->addWidget(InputsGroup, 0, 0, 2, 1);
  grid->addWidget(DigitalSensors, 0, 1);
  grid->addWidget(AnalogSensors, 1, 1);
  grid->addWidget(AnalogOut, 2, 1);
  grid->addWidget(Outputs, 2, 0);
  grid->addWidget(Counters, 0, 2, 2, 1);
  grid->addWidget(ModePanel, 2, 2);
  grid->setRowStretch(3, 1);
  BuildConfig(configPage);
  BuildDisplayOptions();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(PageControl1, 1);
  // Drives Timer1Timer once a second. LoadCard starts it only while the card is active or logging,
  // and FormClose stops it.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  ConnectActions();
  // Counter factors default to 1 for counters 1..kMvCounters; slot 0 is unused. LoadCard replaces
  // them from each card's CounterFactorN value.
  for (int i = 1; i <= kMvCounters; ++i) factors_[static_cast<std::size_t>(i)] = 1;

  // Lets the rights module re-apply this window's enabling when the logged-on user changes. The
  // destructor resets the hook.
  RightsWindowHook(RightsWindow::MvWindow).ApplyRights = [this] { ApplyRights(); };
  // The program ends without destroying its windows: an open window stores its place then.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
      if (isVisible()) FormClose();
    });
  resize(760, 520);
  // Assigned last, so ShowMvcCard only ever sees a fully constructed window.
  MVForm = this;
}

// Stores the layout if the window is still open, unhooks the rights callback, and clears the
// global only when it still points at this instance.
TMVForm::~TMVForm() {
  if (isVisible()) FormClose();
  RightsWindowHook(RightsWindow::MvWindow) = RightsWindowHooks();
  if (MVForm == this) MVForm = nullptr;
}

// SignalPanel starts hidden; Timer1Timer shows it only while Man is checked. AllCount ranges from
// 0 to kMaxMvcCards.
void TMVForm::BuildInputs(QWidget* page) {
  InputsGroup = Group(page, "InputsGroup", "Inputs");
  MvInputs = CheckList(InputsGroup, "MvInputs", kMvInputs);
  DigInputs = CheckList(InputsGroup, "DigInputs", kMvDigitalInputs);
  Man = new QCheckBox(QStringLiteral("Man"), InputsGroup);
  Man->setObjectName(QStringLiteral("Man"));
  SignalPanel = new QFrame(InputsGroup);
  SignalPanel->setObjectName(QStringLiteral("SignalPanel"));
  Signal = Button(SignalPanel, "Signal", "Signal");
  AllCount = new QSpinBox(SignalPanel);
  AllCount->setObjectName(QStringLiteral("AllCount"));
  AllCount->setRange(0, kMaxMvcCards);
  All = Button(SignalPanel, "All", "All");
  auto* signalRow = new QHBoxLayout(SignalPanel);
  signalRow->setContentsMargins(0, 0, 0, 0);
  signalRow->addWidget(Signal);
  signalRow->addWidget(AllCount);
  signalRow->addWidget(All);
  SignalPanel->hide();
  auto* layout = new QVBoxLayout(InputsGroup);
  layout->addWidget(MvInputs);
  layout->addWidget(DigInputs);
  layout->addWidget(Man);
  layout->addWidget(SignalPanel);
}

// Keys 1 and 2 go into the digital group and keys 3 and 4 into the analogue group. (k-1)%2 puts
// the second panel of each pair one panel lower: k=1 and k=3 sit at y=15, k=2 and k=4 at y=50.
void TMVForm::BuildSensors(QWidget* page) {
  DigitalSensors = Group(page, "DigitalSensors", "Digital sensors");
  AnalogSensors = Group(page, "AnalogSensors", "Analogue sencors");
  const char* panelNames[] = {"", "T1Panel", "T2Panel", "Pt100Panel", "Ma420Panel"};
  const char* valueNames[] = {"", "T1Value", "T2Value", "Pt100Value", "Ma420Value"};
  for (int k = 1; k <= 4; ++k) {
    QGroupBox* group = k <= 2 ? DigitalSensors : AnalogSensors;
    auto* panel = new QFrame(group);
    panel->setObjectName(QLatin1String(panelNames[k]));
    panel->setFrameShape(QFrame::Panel);
    panel->setGeometry(6, 15 + (k - 1) % 2 * kSensorPanelHeight, 200, kSensorPanelHeight - 2);
    auto* name = Label(panel, "SensorName", QLatin1String(kSensorDefaults[k]));
    // Each name label is renamed with its key (for example SensorName3) so the four labels are
    // told apart.
    name->setObjectName(QStringLiteral("SensorName") + QString::number(k));
    name->setGeometry(4, 8, 90, 18);
    name->setCursor(Qt::PointingHandCursor);
    auto* value = Label(panel, valueNames[k], QStringLiteral("0"));
    value->setGeometry(100, 8, 90, 18);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SensorPanels[static_cast<std::size_t>(k)] = panel;
    SensorNames[static_cast<std::size_t>(k)] = name;
    SensorValues[static_cast<std::size_t>(k)] = value;
  }
  // 212 = the 6-pixel left margin + the 200-pixel panel + 6 pixels on the right.
  for (QGroupBox* group : {DigitalSensors, AnalogSensors}) group->setMinimumWidth(212);

  AnalogOut = Group(page, "AnalogOut", "Analogue Output");
  AoutValue = new QSpinBox(AnalogOut);
  AoutValue->setObjectName(QStringLiteral("AoutValue"));
  AoutValue->setRange(0, 255);
  SetValue = Button(AnalogOut, "SetValue", "Set value");
  auto* row = new QHBoxLayout(AnalogOut);
  row->addWidget(AoutValue);
  row->addWidget(SetValue);
}

// The rows are built top to bottom, but all three row arrays are indexed by output number k.
// Output 3 lands at y=16, output 2 at y=42 and output 1 at y=68.
void TMVForm::BuildOutputs(QWidget* page) {
  Outputs = Group(page, "Outputs", "Outputs");
  // Shown top to bottom: hold machine, output 2, valve.
  const int order[] = {3, 2, 1};
  for (int row = 0; row < 3; ++row) {
    const int k = order[row];
    auto* line = new QFrame(Outputs);
    line->setObjectName(QStringLiteral("OutputRow") + QString::number(k));
    line->setGeometry(6, 16 + row * 26, 220, 26);
    auto* image = new QLabel(line);
    image->setObjectName(QStringLiteral("OutputImage") + QString::number(k));
    image->setGeometry(0, 0, 28, 26);
    image->setCursor(Qt::PointingHandCursor);
    auto* label = Label(line, "OutputLabel", QString());
    label->setObjectName(QStringLiteral("OutputLabel") + QString::number(k));
    label->setGeometry(34, 4, 180, 18);
    OutputRows[static_cast<std::size_t>(k)] = line;
    OutputImages[static_cast<std::size_t>(k)] = image;
    OutputLabels[static_cast<std::size_t>(k)] = label;
    // Needs OutputImages[k] to be set first, which is done just above. It draws the initial "off"
    // picture and records the state in outputOn_.
    ShowOutputImage(k, false);
  }
  Outputs->setFixedSize(232, kOutputsHigh);
}

void TMVForm::BuildCounters(QWidget* page) {
  Counters = Group(page, "Counters", "Counters");
  // Counter i's panel sits at y = 37·i − 26 (11, 48, 85, …), and the group's height of 37·n + 12
  // leaves room below the last panel.
  Counters->setFixedSize(196, 37 * kMvCounters + 12);
  for (int i = 1; i <= kMvCounters; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    auto* panel = new QFrame(Counters);
    panel->setObjectName(QStringLiteral("MVCTeller") + QString::number(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setGeometry(4, 37 * i - 36 + 10, 186, kMvCounterPanelHeight);
    auto* type = new QComboBox(panel);
    type->setObjectName(QStringLiteral("TellerType") + QString::number(i));
    type->addItems({QStringLiteral("Off"), QStringLiteral("Pulse"), QStringLiteral("Time")});
    type->setGeometry(110, 8, 70, 21);
    // Carries the counter number i in the help-context property.
    type->setProperty(kHelpContextProperty, i);
    auto* value = new QLineEdit(QStringLiteral("0"), panel);
    value->setObjectName(QStringLiteral("TellerVerdi") + QString::number(i));
    value->setGeometry(50, 7, 56, 21);
    value->setFrame(false);
    value->setReadOnly(true);
    value->setAlignment(Qt::AlignRight);
    // A read-only field that Timer1Timer fills with the counter readings, or that LoadCard clears
    // for an inactive card.
    value->setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
    QFont font = value->font();
    font.setPointSize(10);
    value->setFont(font);
    auto* label = Label(panel, "TellerLabel", QString::number(i));
    label->setObjectName(QStringLiteral("TellerLabel") + QString::number(i));
    label->setGeometry(1, 9, 46, 18);
    QFont labelFont = label->font();
    labelFont.setPointSize(9);
    label->setFont(labelFont);
    label->setCursor(Qt::PointingHandCursor);
    CounterPanels[ii] = panel;
    CounterTypes[ii] = type;
    CounterValues[ii] = value;
    CounterLabels[ii] = label;
  }
  // MvcActive and Log only mirror the card record. ApplyRights always disables them, and LoadCard
  // sets them with their signals blocked.
  ModePanel = new QFrame(page);
  ModePanel->setObjectName(QStringLiteral("ModePanel"));
  ModePanel->setFrameShape(QFrame::Panel);
  MvcActive = new QCheckBox(QStringLiteral("MVC active"), ModePanel);
  MvcActive->setObjectName(QStringLiteral("MvcActive"));
  Log = new QCheckBox(QStringLiteral("Log"), ModePanel);
  Log->setObjectName(QStringLiteral("Log"));
  auto* modes = new QVBoxLayout(ModePanel);
  modes->addWidget(MvcActive);
  modes->addWidget(Log);
}

// All three touch-screen groups hang under TouchScreen, and ShowTouchGroups hides them together
// while the card is logging.
void TMVForm::BuildConfig(QWidget* page) {
  TouchScreen = Group(page, "TouchScreen", "Touch Screen");
  ValuesInDisplay = Group(TouchScreen, "ValuesInDisplay", "Values in display");
  auto* values = new QGridLayout(ValuesInDisplay);
  // Adds a caption in column 0 and a read-only line edit in column 1 of the given row, and returns
  // the edit.
  auto edit = [this](const char* name, const char* caption, QGridLayout* grid, int row) {
    auto* line = new QLineEdit(ValuesInDisplay);
    line->setObjectName(QLatin1String(name));
    line->setReadOnly(true);
    grid->addWidget(new QLabel(QLatin1String(caption), ValuesInDisplay), row, 0);
    grid->addWidget(line, row, 1);
    return line;
  };
  PrgEdit = edit("PrgEdit", "Program", values, 0);
  KgEdit = edit("KgEdit", "Kilo", values, 1);
  const char* names[] = {"PrgMin", "PrgMax", "KgMin", "KgMax", "Customer", "CustMin", "CustMax"};
  // The seven range and customer fields fill grid rows 2–8, which leaves row 9 for the Update
  // button.
  for (int i = 0; i < 7; ++i) DisplayValues[static_cast<std::size_t>(i)] = edit(names[i], names[i], values, i + 2);
  Update = Button(ValuesInDisplay, "Update", "Update");
  values->addWidget(Update, 9, 1);

  ConfigOfDisplay = Group(TouchScreen, "ConfigOfDisplay", "Config of display");
  Chooser = new QComboBox(ConfigOfDisplay);
  Chooser->setObjectName(QStringLiteral("Chooser"));
  // Index 0 is a prompt, not an action. LoadCard resets the box to it with signals blocked.
  Chooser->addItems({QStringLiteral("Select what to do"), QStringLiteral("1:Menu visibility"), QStringLiteral("2:Program value"),
                     QStringLiteral("3:Kilo value"), QStringLiteral("4:Start button"), QStringLiteral("5:Min Program"),
                     QStringLiteral("6:Max Program"), QStringLiteral("7:Min Kilo"), QStringLiteral("8:Max Kilo"),
                     QStringLiteral("9=Customer"), QStringLiteral("10=Min Customer"), QStringLiteral("11=Max Customer")});
  // Ten rows, one per bit of record.displayFlags (bit i → row i). Timer1Timer refreshes them only
  // while the list is hidden.
  DisplayFlags = CheckList(ConfigOfDisplay, "DisplayFlags", 10);
  const char* flags[] = {"Show Programs",          "Show Customers",          "Not in use",
                         "Show Production",        "Red line for errors",     "Show Button for Program",
                         "Show Button for Kilo",   "Show Button for Start",   "Show Button for Customer",
                         "Show Date and Time"};
  for (int i = 0; i < 10; ++i) DisplayFlags->item(i)->setText(QLatin1String(flags[i]));
  DisplayFlags->hide();
  NewValueLabel = Label(ConfigOfDisplay, "NewValueLabel", QStringLiteral("New value"));
  NewValue = new QSpinBox(ConfigOfDisplay);
  NewValue->setObjectName(QStringLiteral("NewValue"));
  // 0..65535 fits a 16-bit value. FormShow hides this spin box and its label.
  NewValue->setRange(0, 65535);
  ActivateValue = Button(ConfigOfDisplay, "ActivateValue", "Activate value");
  ActivateValue->setEnabled(false);
  ShowMachineNumber = new QCheckBox(QStringLiteral("Show mashine number"), ConfigOfDisplay);
  ShowMachineNumber->setObjectName(QStringLiteral("ShowMachineNumber"));
  auto* config = new QVBoxLayout(ConfigOfDisplay);
  config->addWidget(Chooser);
  config->addWidget(DisplayFlags);
  config->addWidget(NewValueLabel);
  config->addWidget(NewValue);
  config->addWidget(ActivateValue);
  config->addWidget(ShowMachineNumber);

  Protocol31 = Group(TouchScreen, "Protocol31", "Protocol 31");
  Prot31Box = new QComboBox(Protocol31);
  Prot31Box->setObjectName(QStringLiteral("Prot31Box"));
  Prot31Box->addItems({QStringLiteral("0  Set inactive"), QStringLiteral("1  Set active"), QStringLiteral("2  Read status"),
                       QStringLiteral("Prot31 Activated")});
  ActivateProt31 = Button(Protocol31, "ActivateProt31", "Activate protocol 31 settings");
  ActivateProt31->setEnabled(false);
  auto* prot = new QVBoxLayout(Protocol31);
  prot->addWidget(Prot31Box);
  prot->addWidget(ActivateProt31);
  prot->addStretch();

  auto* touch = new QHBoxLayout(TouchScreen);
  touch->addWidget(ValuesInDisplay);
  touch->addWidget(ConfigOfDisplay);
  touch->addWidget(Protocol31);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(TouchScreen);
}

// Each key indexes both kDisplayOptions and DisplayOptions. Key 0 is added last, so it appears at
// the bottom of the menu.
void TMVForm::BuildDisplayOptions() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // In the menu's order: the options 1..11, then "Hide Counters".
  for (int key : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}) {
    QAction* item = PopupMenu1->addAction(QLatin1String(kDisplayOptions[key].caption));
    item->setObjectName(QStringLiteral("DisplayOption") + QString::number(key));
    item->setCheckable(true);
    item->setChecked(kDisplayOptions[key].byDefault);
    item->setProperty(kHelpContextProperty, key);
    // The key is captured per item, so DisplayOptionClick learns which option changed without
    // looking at the sender.
    connect(item, &QAction::triggered, this, [this, key] { DisplayOptionClick(key); });
    DisplayOptions[static_cast<std::size_t>(key)] = item;
  }
}

// Opens the display-options menu at the cursor, wherever in the window the right-click happened.
void TMVForm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->exec(event->globalPos()); }

// Card 3, for example, gives "MVC3", the settings section that LoadCard reads that card's names
// and options from.
QString TMVForm::Section() const { return QStringLiteral("MVC") + QString::number(card_); }

// Copies the shared record under that card's mutex, so a caller works on a consistent snapshot
// while other threads update the live record.
TMvcCard TMVForm::RecordCopy() const {
  std::lock_guard<std::mutex> guard(MvcCardLocks[card_]);
  return MvcCards[card_];
}

// The change runs with the card's mutex held. It must not call RecordCopy or WriteRecord itself:
// std::mutex is not recursive, so that would deadlock.
void TMVForm::WriteRecord(const std::function<void(TMvcCard&)>& change) const {
  std::lock_guard<std::mutex> guard(MvcCardLocks[card_]);
  change(MvcCards[card_]);
}

// A card outside 1..kMaxMvcCards falls back to 1. A visible window loads the card at once;
// otherwise show() leads to FormShow, which takes requested_.
void TMVForm::ShowCard(int card) {
  requested_ = card >= 1 && card <= kMaxMvcCards ? card : 1;
  if (isVisible()) {
    card_ = requested_;
    requested_ = 0;
    LoadCard();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void TMVForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only shows the code asks for reload the window. Spontaneous ones, such as the window being
  // restored by the system, keep the current card and state.
  if (!event->spontaneous()) FormShow();
}

// The stored position falls back to the current one. firmwareDue_ makes the next timer tick read
// the firmware version.
void TMVForm::FormShow() {
  const QString layout = QLatin1String(kLayoutIniFile);
  move(ReadIniInt(layout, kMvLayoutProgram, objectName() + QStringLiteral("Left"), x()),
       ReadIniInt(layout, kMvLayoutProgram, objectName() + QStringLiteral("Top"), y()));
  card_ = requested_ > 0 ? requested_ : 1;
  requested_ = 0;
  LoadCard();
  NewValueLabel->hide();
  NewValue->hide();
  firmwareDue_ = true;
  PageControl1->setCurrentIndex(0);
  Prot31Box->setCurrentIndex(0);
  armed_ = true;
}

void TMVForm::LoadCard() {
  const QString s = Section();
  // 1
  resize(width(), ReadIniInt(QLatin1String(kLayoutIniFile), kMvLayoutProgram,
                             objectName() + QStringLiteral("Height") + QString::number(card_), height()));
  // Shows the name from the ExtractorN section, defaulting to "ExtractorN" when none is set.
  WasherName->setText(ReadVarFil(QStringLiteral("Extractor") + QString::number(card_), QStringLiteral("Name"),
                                 QStringLiteral("Extractor") + QString::number(card_)));
  {
    // The blocker sets Log without emitting its signals. The record's logging flag then overrides
    // this value further down.
    const QSignalBlocker quiet(Log);
    Log->setChecked(ReadVarFilBool(s, QStringLiteral("Logging"), false));
  }
  // 2
  const IniSectionValues card = IniSectionValues::VarFil(s);
  for (int i = 1; i <= kMvInputs; ++i)
    MvInputs->item(i - 1)->setText(card.Text(QStringLiteral("Input") + QString::number(i), QString()));
  for (int i = 1; i <= kMvDigitalInputs; ++i)
    DigInputs->item(i - 1)->setText(card.Text(QStringLiteral("DigInput") + QString::number(i), QString()));
  for (int k = 1; k <= 4; ++k)
    SensorNames[static_cast<std::size_t>(k)]->setText(
        card.Text(QStringLiteral("Analog") + QString::number(k), QLatin1String(kSensorDefaults[k])));
  // "Hide Counters" (key 0) is written by its item but not read here.
  for (int key = 1; key < kMvDisplayOptions; ++key)
    DisplayOptions[static_cast<std::size_t>(key)]->setChecked(
        card.Bool(QString::number(key), kDisplayOptions[key].byDefault));
  ApplyDisplayOptions(false);
  for (int i = 1; i <= kMvCounters; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    CounterLabels[ii]->setText(card.Text(QStringLiteral("CntName") + QString::number(i), QString::number(i)));
    const QString factor = card.Text(QStringLiteral("CounterFactor") + QString::number(i), QStringLiteral("1"));
    // The text is kept as the tooltip, so the factor shows exactly as stored, while the parsed
    // number is what gets used.
    factors_[ii] = ParseFloatText(factor);
    CounterValues[ii]->setToolTip(QStringLiteral("Factor :") + factor);
  }
  // 3
  const TMvcCard record = RecordCopy();
  {
    const QSignalBlocker quietActive(MvcActive);
    const QSignalBlocker quietLog(Log);
    MvcActive->setChecked(record.cardActive);
    Log->setChecked(record.logging);
  }
  // Uses the logging state from the record, which Log now shows.
  ShowTouchGroups(Log->isChecked());
  // 4
  UpdateClick();
  DisplayFlags->hide();
  ReadProtocol31();
  ReadCounterTypes();
  {
    const QSignalBlocker quiet(Chooser);
    Chooser->setCurrentIndex(0);
  }
  for (int k = 1; k <= 3; ++k) ShowOutputImage(k, false);
  ApplyRights();
  // 5
  const int cards = NumberOfMVC;
  // With 3 cards, for example: on card 3, Previous is enabled and Next is disabled; on card 1, the
  // reverse.
  Previous->setEnabled(card_ >= 2 && card_ <= cards);
  Next->setEnabled(card_ < cards);
  // Copying names needs both the administrator right and a following card.
  CopyNames->setEnabled(AdminAccess && Next->isEnabled());
  InputsGroup->setTitle(QStringLiteral("MVC :") + QString::number(Address()));
  {
    const QSignalBlocker quiet(ShowMachineNumber);
    ShowMachineNumber->setChecked(card.Bool(QStringLiteral("ShowMachineNumberInDisplay"), false));
  }
  // 6
  if (record.cardActive || record.logging)
    Timer1->start();
  else
    Timer1->stop();
  if (!record.cardActive) {
    setWindowTitle(QStringLiteral("Card Off"));
    // Slot 0 of CounterValues is never filled, and the null check skips it.
    for (QLineEdit* value : CounterValues)
      if (value) value->clear();
    for (QListWidget* list : {MvInputs, DigInputs})
      for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
  }
  // 7
  for (int k = 1; k <= 3; ++k)
    OutputLabels[static_cast<std::size_t>(4 - k)]->setText(
        card.Text(QStringLiteral("OutputName") + QString::number(k), QLatin1String(kOutputDefaults[k])));
}

// The three touch-screen groups are hidden while the card logs and shown when it does not.
void TMVForm::ShowTouchGroups(bool logging) {
  for (QGroupBox* group : {ValuesInDisplay, ConfigOfDisplay, Protocol31}) group->setVisible(!logging);
}

void TMVForm::ShowOutputImage(int output, bool on) {
  const auto k = static_cast<std::size_t>(output);
  outputOn_[k] = on;
  QLabel* image = OutputImages[k];
  // The Picture property names the shown state (Button0 or Button1) next to the drawn pixmap.
  image->setProperty("Picture", on ? QStringLiteral("Button1") : QStringLiteral("Button0"));
  image->setPixmap(OutputPicture(on));
}

// Checks the keys as follows: 6 shows Counters and 1–4 show the four sensor panels. With
// intoRecord, options 1–4 are also written into the shared record's channel fields.
void TMVForm::ApplyDisplayOptions(bool intoRecord) {
  auto on = [this](int key) { return DisplayOptions[static_cast<std::size_t>(key)]->isChecked(); };
  Counters->setVisible(on(6));
  for (int k = 1; k <= 4; ++k) SensorPanels[static_cast<std::size_t>(k)]->setVisible(on(k));
  if (intoRecord) {
    WriteRecord([&](TMvcCard& record) {
      record.showChannel1 = on(1);
      record.showChannel2 = on(2);
      record.channel3InUse = on(3) ? 1 : 0;
      record.channel4InUse = on(4) ? 1 : 0;
    });
  }
  // A sensor group shows while one of its panels does, 35 pixels per panel.
  auto fit = [&](QGroupBox* group, int first) {
    int shown = 0;
    for (int k = first; k <= first + 1; ++k) {
      QFrame* panel = SensorPanels[static_cast<std::size_t>(k)];
      // isHidden reflects the setVisible calls above even while the window itself is not shown,
      // which isVisible would not.
      if (panel->isHidden()) continue;
      panel->move(6, 15 + shown * kSensorPanelHeight);
      ++shown;
    }
    group->setVisible(shown > 0);
    group->setFixedHeight(kSensorPanelHeight * shown + 15 + 4);
  };
  fit(DigitalSensors, 1);
  fit(AnalogSensors, 3);
  // Option 10 hides the whole inputs group, option 9 shows the digital inputs, and option 11 shows
  // the output-1 row.
  InputsGroup->setVisible(!on(10));
  DigInputs->setVisible(on(9));
  OutputRows[1]->setVisible(on(11));
  AnalogOut->setVisible(on(5));
  OutputRows[2]->setVisible(on(7));
  // Option 7 shows the output-2 row and picks the taller group height; option 8 shows the Outputs
  // group.
  Outputs->setFixedHeight(on(7) ? kOutputsHigh : kOutputsLow);
  Outputs->setVisible(on(8));
  // Key 0 is applied last, so "Hide Counters" overrides option 6.
  if (on(0)) Counters->hide();
}

// Every part of the card that can be changed is enabled only for an administrator.
void TMVForm::ApplyRights() {
  const bool admin = AdminAccess;
  for (QWidget* part : std::initializer_list<QWidget*>{ActivateValue, WasherName, AnalogOut, Outputs, DigitalSensors,
                                                       Counters, TouchScreen, ModePanel, SensorPanels[1], SensorPanels[2],
                                                       SensorPanels[3], SensorPanels[4]})
    part->setEnabled(admin);
  // The manual test writes into the live record the washers start their programs from.
  for (QWidget* part : std::initializer_list<QWidget*>{Man, SignalPanel}) part->setEnabled(admin);
  // All kMvDisplayOptions entries are filled in BuildDisplayOptions, so none of these is null.
  for (QAction* item : DisplayOptions) item->setEnabled(admin);
  // These two only display the record's state and are never edited here.
  MvcActive->setEnabled(false);
  Log->setEnabled(false);
  // Repeats LoadCard's rule, so a change of user re-evaluates copying names.
  CopyNames->setEnabled(admin && Next->isEnabled());
}

void TMVForm::Timer1Timer() {
  // 1
  SignalPanel->setVisible(Man->isChecked());
  // 2
  const TMvcCard record = RecordCopy();
  // Without contact, the title shows the COM port and card, and the rest of the tick is skipped.
  // firmwareDue_ makes the version be read again once contact returns.
  if (!record.contact) {
    setWindowTitle(QStringLiteral("Error com :") + QString::number(McuComPort.load()) + QStringLiteral(". Card :") +
                   QString::number(card_));
    firmwareDue_ = true;
    return;
  }
  // 3
  if (DisplayFlags->isHidden())
    for (int bit = 0; bit < DisplayFlags->count(); ++bit)
      DisplayFlags->item(bit)->setCheckState((record.displayFlags >> bit & 1) ? Qt::Checked : Qt::Unchecked);
  PrgEdit->setText(QString::number(record.programNumber));
  KgEdit->setText(QString::number(record.kilo));
  AnalogOut->setTitle(QStringLiteral("Analogue out :") + QString::number(record.analogOut));
  for (int bit = 0; bit < kMvDigitalInputs; ++bit)
    DigInputs->item(bit)->setCheckState((record.digitalInputs >> bit & 1) ? Qt::Checked : Qt::Unchecked);
  // While Man is checked, the terminal-input rows keep their manual check states instead of
  // mirroring the record.
  if (!Man->isChecked())
    for (int bit = 0; bit < kMvInputs; ++bit)
      MvInputs->item(bit)->setCheckState((record.terminalInputs >> bit & 1) ? Qt::Checked : Qt::Unchecked);
  // Bit k − 1 of relayStatus drives output k; for example, 0b101 turns outputs 1 and 3 on.
  for (int k = 1; k <= 3; ++k) ShowOutputImage(k, (record.relayStatus >> (k - 1) & 1) != 0);
  // The temperatures arrive in tenths of a degree, so 235 is shown as "23.5 °C".
  SensorValues[1]->setText(FormatFixed(record.digitalTemperature1 * 0.1, 0, 1) + QStringLiteral(" °C"));
  SensorValues[2]->setText(FormatFixed(record.digitalTemperature2 * 0.1, 0, 1) + QStringLiteral(" °C"));
  // Drops a trailing ".0", so 12.0 shows as "12" while 12.5 stays "12.5".
  auto optionalDecimal = [](double value) {
    QString text = FormatFixed(value, 0, 1);
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
  };
  SensorValues[4]->setText(optionalDecimal(record.value4));
  SensorValues[4]->setToolTip(QString::number(record.raw4));
  // value3 is in tenths and value4 is used as it is. The tooltip on the fourth value shows its raw
  // reading.
  SensorValues[3]->setText(optionalDecimal(record.value3 * 0.1));
  // 4
  if (!Counters->isHidden()) {
    std::array<std::uint8_t, 4> kinds{};
    std::array<std::uint32_t, 4> counts{};
    bool ok = false;
    MVCCounters(objectName(), McuComPort, Address(), 0, 0, kinds, counts, ok);
    WriteRecord([ok](TMvcCard& r) { r.contact = ok ? 1 : 0; });
    if (ok)
      for (int i = 1; i <= kMvCounters; ++i) {
        const std::uint32_t count = counts[static_cast<std::size_t>(i - 1)];
        // A count of 0 shows "wait..." instead of a number.
        CounterValues[static_cast<std::size_t>(i)]->setText(count == 0 ? QStringLiteral("wait...") : QString::number(count));
      }
  }
  // 5
  if (firmwareDue_) ShowFirmware();
}

// For an inactive card, the title becomes "OFF" and nothing is read. A failed read leaves
// firmwareDue_ set, so the next tick tries again.
void TMVForm::ShowFirmware() {
  if (!RecordCopy().cardActive) {
    setWindowTitle(QStringLiteral("OFF"));
    firmwareDue_ = false;
    return;
  }
  std::array<std::uint8_t, 4> version{};
  bool ok = false;
  MVCFirmWare(objectName(), McuComPort, Address(), version, ok);
  if (!ok) return;
  // Only the first three of the four version bytes are shown; {2, 1, 7, x}, for example, gives
  // "Firmware :2.1.7".
  setWindowTitle(QStringLiteral("Firmware :") + QString::number(version[0]) + QLatin1Char('.') +
                 QString::number(version[1]) + QLatin1Char('.') + QString::number(version[2]));
  firmwareDue_ = false;
}

void TMVForm::closeEvent(QCloseEvent* event) {
  // Layout is stored before the base class handles the close.
  FormClose();
  TBasisForm::closeEvent(event);
}

// Called on close, on application quit while visible, and from the destructor. The height is
// stored under the current card's key, for example MVFormHeight3.
void TMVForm::FormClose() {
  WriteIniKeys(QLatin1String(kLayoutIniFile), kMvLayoutProgram,
               {{objectName() + QStringLiteral("Top"), QString::number(y())},
                {objectName() + QStringLiteral("Left"), QString::number(x())},
                {objectName() + QStringLiteral("Height") + QString::number(card_), QString::number(height())}});
  Timer1->stop();
}
