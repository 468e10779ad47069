/*
 * Builds and runs the plant supervision main window, with its menus, status panels, event and
 * error grids, washer box and timers, and brings the plant up in two phases. FormCreate runs from
 * the constructor: it reads settings, logs a start that followed an unclean stop, picks the
 * production date and loads that day's message files. FormShow runs on the first showEvent: it
 * restores the stored layout, creates the washer frames and the tunnel view, opens the configured
 * lines, starts the worker threads through the thread table, starts the watchdog and starts the
 * timers. Both phases and every timer slot run inside Guarded, which turns an escaping exception
 * into an error box through AppException. The window registers itself as ZovMCUControl, as the
 * main window services and in the screen targets. The destructor undoes each of these only while
 * it still points at this window, and saves the layout only if FormDestroy has not already done
 * so.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/application.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/program_start.h"
#include "core/record_files.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/card_families.h"
#include "mcu/dmis_link.h"
#include "mcu/event_line_writer.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu5_commands.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu_thread.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "core/colour_settings.h"
#include "shell/daily_restart.h"
#include "shell/screen_updates.h"
#include "supervision/event_list_grid.h"
#include "supervision/day_counters.h"
#include "supervision/event_list_model.h"
#include "supervision/message_list_link.h"
#include "supervision/standing_messages.h"
#include "supervision/supervision_state.h"

// The live main window. The constructor sets it and the destructor clears it only while it still
// equals that instance.
TZovMCUControl* ZovMCUControl = nullptr;
// Atomic, so it can be set and read from more than one thread without a data race.
// ReloadJsonSettings clears it after rereading the JSON and auto-reset settings.
std::atomic<bool> JsonResetSettingsChanged{false};

// Function-local static: it is created on the first call and lives until the program ends. Its
// optional callbacks are checked before each use, here and in the destructor.
ShellStartServices& ShellStart() {
  static ShellStartServices services;
  return services;
}

// Walked by ReopenWindows. Each entry pairs a settings key with a show callback that may be empty.
std::vector<ReopenableWindow>& ReopenableWindows() {
  static std::vector<ReopenableWindow> windows;
  return windows;
}

namespace {

const QString kProgram = QStringLiteral("Program");
// Colour argument that EventLinePrefix receives for plain event lines.
constexpr int kEventColour = 0xFF0000;
// Colour argument that EventLinePrefix receives for error and warning lines.
constexpr int kErrorColour = 255;
// Lower bounds for the three grid columns when no width was stored. Each is raised to the column's
// fitting width at the grid's font.
constexpr int kColumnWidthDefaults[3] = {55, 25, 120};
// Minimum grid row height. It is raised when the font needs more room.
constexpr int kListRowHeight = 16;

// The success result of ReadValue is ignored. The caller gets whatever ReadValue leaves in the
// default-constructed string.
QString RegistryValue(const char* name) {
  QString value;
  zov::Registry::ReadValue(QLatin1String(name), &value);
  return value;
}

// Case-insensitive, so "yes" and "Yes" count as true, while "Y", "1" or an empty value count as
// false.
bool RegistryYes(const char* name) { return RegistryValue(name).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0; }

// Ordinal text comparison, as the stored values were compared.
bool TextAbove(const QString& value, const char* than) { return value.compare(QLatin1String(than)) > 0; }

// An invalid QDateTime is the parse fallback, so a failed parse yields a null QDate. Each caller
// chooses its own replacement date.
QDate ParseDateSetting(const QString& text) {
  const QDateTime parsed = ParseDateTimeText(text, QDateTime());
  return parsed.isValid() ? parsed.date() : QDate();
}

// Uses the 'g' format with 15 significant digits. For example, 1512.4 shows as "1512.4" with no
// trailing zeros, and very large values may switch to exponent form.
QString GeneralFloatText(double value) { return QString::number(value, 'g', 15); }

// Every status panel of the window is a sunken, framed label made here. The object name lets
// settings and lookups find it.
QLabel* Panel(QWidget* owner, const char* name, const QString& text = QString()) {
  auto* label = new QLabel(text, owner);
  label->setObjectName(QLatin1String(name));
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMargin(2);
  return label;
}

QPushButton* Button(QWidget* owner, const char* name, const QString& text) {
  auto* button = new QPushButton(text, owner);
  button->setObjectName(QLatin1String(name));
  return button;
}

}  // namespace

// Watches every event of the application for the last user activity. It is an object of
// its own: the window's own event filter edits texts of the controls bound to it, and
// seeing every window's controls it would edit theirs into the main window's section.
class TZovMCUControl::ActivityWatch : public QObject {
 public:
  // Parented to the window, so it is deleted with the window. The destructor removes it from qApp
  // first so the application never calls a deleted filter.
  explicit ActivityWatch(TZovMCUControl& window) : QObject(&window), window_(window) {}

 protected:
  // Always returns false, so every event still reaches its target. Only a key press or a left
  // mouse press updates LastActivity.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress ||
        (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton))
      window_.LastActivity = zov::Now();
    return false;
  }

 private:
  // Stays valid because the watch is a child of the window it refers to.
  TZovMCUControl& window_;
};

// Returned by reference, so the stored ending can be replaced. The default ending either leaves
// the event loop or ends the process at once.
std::function<void(int, bool)>& TZovMCUControl::ProgramEnd() {
  static std::function<void(int, bool)> end = [](int code, bool threadsLeft) {
    // A thread that would not end cannot be joined; leaving the process with it running
    // would let it meet freed program state, so the end is immediate then. Every file was
    // written whole before this point.
    if (threadsLeft) {
      // Flushes all C stdio streams first, because _Exit neither runs atexit handlers nor flushes
      // buffered output.
      std::fflush(nullptr);
      // Ends the process at once: no static destructors run and no thread is joined.
      std::_Exit(code);
    }
    // Makes the running event loop return this code, so the normal teardown follows.
    QCoreApplication::exit(code);
  };
  return end;
}

TZovMCUControl::TZovMCUControl(QWidget* parent) : TBasisForm(parent) {
  // Set first, so code reached from BuildWindow and FormCreate already finds the window through
  // the global.
  ZovMCUControl = this;
  threads_ = std::make_unique<TThreadTable>(*this, this);
  BuildWindow();
  SetUpClose();
  // Washer numbers are 1-based: washer 3 maps to index 2. A number of 0 or above the frame count
  // gives nullptr, and an entry can itself be nullptr where no frame was created.
  CurrentScreenTargets().washerFrame = [this](int washer) -> TMaskinFrameOps* {
    if (washer < 1 || washer > static_cast<int>(washerFrames_.size())) return nullptr;
    return washerFrames_[static_cast<std::size_t>(washer - 1)];
  };
  // Reads tunnelView_ at call time, so a view made again by RecreateTunnelView is what callers
  // get.
  CurrentScreenTargets().tunnelView = [this] { return tunnelView_; };
  // If FormCreate throws, the exception becomes an error box and construction still completes.
  Guarded(this, [this] { FormCreate(); });
}

TZovMCUControl::~TZovMCUControl() {
  // Stops the server that FormCreate step 16 started, if a stop callback is set.
  if (ShellStart().StopPlsServer) ShellStart().StopPlsServer();
  // Saves the layout here only when the close path did not already do it.
  if (!layoutSaved_) FormDestroy();
  // qApp may already be gone at this point, and the filter exists only after FormCreate.
  if (qApp && activityWatch_) qApp->removeEventFilter(activityWatch_);
  if (messageLink_ && CurrentMessageListServices() == messageLink_.get()) SetMessageListServices(nullptr);
  if (CurrentMainWindowServices() == this) SetMainWindowServices(nullptr);
  // The application exception handler captures this window, so it is cleared only while this
  // window is still the global one.
  if (ZovMCUControl == this) SetAppExceptionHandler({});
  // The screen-target callbacks capture this window, so they are reset to empty ones.
  CurrentScreenTargets() = ScreenTargets();
  if (tunnelView_ && TunnelDosing().FreeTunnelView) TunnelDosing().FreeTunnelView(tunnelView_);
  tunnelView_ = nullptr;
  if (ZovMCUControl == this) ZovMCUControl = nullptr;
}

// Builds all widgets and timers but starts none of the timers. FormCreate and FormShow decide what
// is visible and what runs.
void TZovMCUControl::BuildWindow() {
  setObjectName(QStringLiteral("ZovMCUControl"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  resize(1024, 740);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(2);
  BuildMainMenu();

  topPanel_ = new QWidget(this);
  topPanel_->setObjectName(QStringLiteral("TopPanel"));
  auto* top = new QHBoxLayout(topPanel_);
  top->setContentsMargins(2, 2, 2, 2);
  produsert1_ = Panel(topPanel_, "Produsert1", QStringLiteral("0"));
  produsert1_->setMinimumWidth(90);
  runningModePanel_ = Panel(topPanel_, "RunningModePanel");
  queuePanel_ = Panel(topPanel_, "QueuePanel");
  // The optional panels and buttons start hidden. FormCreate and FormShow show them according to
  // the settings.
  queuePanel_->hide();
  restartTimePanel_ = Panel(topPanel_, "RestartTimePanel");
  restartTimePanel_->hide();
  rebootCheckBox_ = new QCheckBox(QStringLiteral("Reboot"), topPanel_);
  rebootCheckBox_->setObjectName(QStringLiteral("RebootCheckBox"));
  rebootCheckBox_->hide();
  waterPressurePanel_ = Panel(topPanel_, "WaterPressurePanel");
  waterPressurePanel_->hide();
  airPressurePanel_ = Panel(topPanel_, "AirPressurePanel");
  airPressurePanel_->hide();
  alarmResetButton_ = Button(topPanel_, "AlarmReset", QStringLiteral("Alarm Reset"));
  resetButton_ = Button(topPanel_, "ResetKnapp1", QStringLiteral("Reset"));
  restartMachinesButton_ = Button(topPanel_, "StartMaskiner1", QStringLiteral("Restart Machines"));
  defPosButton_ = Button(topPanel_, "DefPos", QStringLiteral("DefPos"));
  defPosButton_->hide();
  troubleSetupButton_ = Button(topPanel_, "TroubleSetup", QStringLiteral("Trouble setup"));
  touchButton_ = Button(topPanel_, "TouchKeyboard", QStringLiteral("Keyboard"));
  touchButton_->hide();
  datePanel_ = Panel(topPanel_, "DatePanel", DateText(zov::Now().date()));
  timePanel_ = Panel(topPanel_, "TimePanel", zov::Now().time().toString(QStringLiteral("HH:mm")));
  // Status panels go on the left. The stretch pushes the buttons, date and time to the right edge.
  for (QWidget* w : std::initializer_list<QWidget*>{produsert1_, runningModePanel_, queuePanel_, restartTimePanel_,
                                                    rebootCheckBox_, waterPressurePanel_, airPressurePanel_})
    top->addWidget(w);
  top->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{alarmResetButton_, resetButton_, restartMachinesButton_,
                                                    defPosButton_, troubleSetupButton_, touchButton_, datePanel_,
                                                    timePanel_})
    top->addWidget(w);
  layout_->addWidget(topPanel_);

  centrePanel_ = new QWidget(this);
  centrePanel_->setObjectName(QStringLiteral("CentrePanel"));
  auto* centre = new QVBoxLayout(centrePanel_);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->setSpacing(1);
  auto* eventRow = new QHBoxLayout;
  eventBar_ = Panel(centrePanel_, "EventPanel", QStringLiteral("Events"));
  eventBar_->setAutoFillBackground(true);
  flushingButton_ = Button(centrePanel_, "FlushingButton", QStringLiteral("Waterflushing"));
  flushingButton_->hide();
  eventRow->addWidget(eventBar_, 1);
  eventRow->addWidget(flushingButton_);
  centre->addLayout(eventRow);
  events_ = new TStringGridEvAl(centrePanel_, QStringLiteral("events"));
  centre->addWidget(events_, 3);
  errorBar_ = Panel(centrePanel_, "ErrorPanel", QStringLiteral("Errors"));
  errorBar_->setAutoFillBackground(true);
  centre->addWidget(errorBar_);
  errors_ = new TStringGridEvAl(centrePanel_, QStringLiteral("Errors"));
  centre->addWidget(errors_, 2);

  washerBox_ = new QFrame(this);
  washerBox_->setObjectName(QStringLiteral("MachineBox"));
  washerBox_->setFrameShape(QFrame::Box);
  washerBox_->setAutoFillBackground(true);
  washerBox_->setMinimumHeight(150);
  auto* boxLayout = new QVBoxLayout(washerBox_);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(washerBox_);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content keeps the size CreateWasherFrames gives it, so a row of frames wider than the box
  // scrolls instead of shrinking.
  scroll->setWidgetResizable(false);
  // Created without a parent; setWidget hands it to the scroll area, which then owns it.
  washerBoxContent_ = new QWidget;
  washerBoxContent_->setObjectName(QStringLiteral("MachineBoxContent"));
  scroll->setWidget(washerBoxContent_);
  boxLayout->addWidget(scroll);

  bottomPanel_ = new QWidget(this);
  bottomPanel_->setObjectName(QStringLiteral("BottomPanel"));
  auto* bottom = new QVBoxLayout(bottomPanel_);
  bottom->setContentsMargins(0, 0, 0, 0);
  hygieneBar_ = Panel(bottomPanel_, "HygienePanel");
  hygieneBar_->hide();
  bottom->addWidget(hygieneBar_);
  bigButtonPanel_ = new QWidget(bottomPanel_);
  bigButtonPanel_->setObjectName(QStringLiteral("BigButtonPanel"));
  bigButtonPanel_->setMinimumHeight(91);
  bigButtonPanel_->hide();
  bottom->addWidget(bigButtonPanel_);

  // The washer box starts above the centre panel. ArrangeWasherBox can move it below.
  layout_->addWidget(washerBox_);
  layout_->addWidget(centrePanel_, 1);
  layout_->addWidget(bottomPanel_);
  BuildLogonControls();
  ConnectMenuCommands();

  // Intervals are in milliseconds: blink 750 ms, IO 5 s, minute 60 s, second 1 s, kill 15 s
  // (single shot), heartbeat 10 min.
  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(750);
  ioTimer_ = new QTimer(this);
  ioTimer_->setInterval(5000);
  minuttTimer_ = new QTimer(this);
  minuttTimer_->setInterval(60000);
  noedTimer_ = new QTimer(this);
  noedTimer_->setInterval(1000);
  killTimer_ = new QTimer(this);
  killTimer_->setInterval(15000);
  killTimer_->setSingleShot(true);
  heartBeatTimer_ = new QTimer(this);
  heartBeatTimer_->setInterval(600000);
  // Each slot runs in Guarded with its timer as the sender, so an error box names the timer's
  // class.
  connect(blinkTimer_, &QTimer::timeout, this, [this] { Guarded(blinkTimer_, [this] { BlinkTimerTimer(); }); });
  connect(ioTimer_, &QTimer::timeout, this, [this] { Guarded(ioTimer_, [this] { IOTimerTimer(); }); });
  connect(minuttTimer_, &QTimer::timeout, this, [this] { Guarded(minuttTimer_, [this] { MinuttTimerTimer(); }); });
  connect(noedTimer_, &QTimer::timeout, this, [this] { Guarded(noedTimer_, [this] { NoedTimerTimer(); }); });
  connect(killTimer_, &QTimer::timeout, this, [this] { Guarded(killTimer_, [this] { KillTimerTimer(); }); });
  connect(heartBeatTimer_, &QTimer::timeout, this,
          [this] { Guarded(heartBeatTimer_, [this] { HeartBeatTimerTimer(); }); });
  SetUpTimerWork();
}

// The centre index is taken after the removal. For example, with the box, centre and bottom in
// order, removing the box puts the centre at some index i; below inserts at i+1, after the centre,
// otherwise at i, before it.
void TZovMCUControl::ArrangeWasherBox(bool below) {
  layout_->removeWidget(washerBox_);
  const int centreIndex = layout_->indexOf(centrePanel_);
  layout_->insertWidget(below ? centreIndex + 1 : centreIndex, washerBox_);
}

// --------------------------------------------------------------------------- creation

void TZovMCUControl::FormCreate() {
  // 1
  SimulateCycles = ReadVarFilBool(kProgram, QStringLiteral("SimulerTakt"), false);
  changeAction_->setChecked(ReadVarFilBool(kProgram, QStringLiteral("Change"), false));
  // The Change setting decides whether the washer box sits below the centre panel.
  ArrangeWasherBox(changeAction_->isChecked());

  // 2: an exception that escapes a handler of any window of the program comes here;
  // worker threads catch their own.
  SetAppExceptionHandler([this](const QObject* sender, const QString& message) { AppException(sender, message); });
  // Resets the alarm time and the shown flag, so the first showEvent runs FormShow.
  AlarmOnSeconds = 0;
  shown_ = false;
  // The watch is installed only once, even if FormCreate runs again.
  if (!activityWatch_) {
    activityWatch_ = new ActivityWatch(*this);
    qApp->installEventFilter(activityWatch_);
  }

  // 3
  LoadSettings();
  // The link writes into both grids. Registering it globally lets other code add lines to the
  // lists.
  messageLink_ = std::make_unique<MessageListLink>(*events_, *errors_);
  SetMessageListServices(messageLink_.get());
  SetMainWindowServices(this);

  // 4
  NumberOfTanks = ReadVarFilInt(kProgram, QStringLiteral("NumberOfTanks"), 0);
  // The tanks menu appears only when at least one tank is configured.
  tanksMenu_->menuAction()->setVisible(NumberOfTanks > 0);
  // Editing tags and messages needs a language file, so both actions hide without one.
  tagEditAction_->setVisible(!LanguageFile.isEmpty());
  editMessageAction_->setVisible(!LanguageFile.isEmpty());

  // 5
  hideWashersAction_->setChecked(ReadVarFilBool(kProgram, QStringLiteral("HideWashers"), false));
  washerBox_->setVisible(!hideWashersAction_->isChecked());
  CheckStopSwitch = ReadVarFilBool(kProgram, QStringLiteral("CheckStopSwitch"), false);
  // With no washers the box and its hide action go away, whatever HideWashers says.
  if (NumberOfWashers == 0) {
    washerBox_->hide();
    hideWashersAction_->setVisible(false);
  }

  // 6: every date written as text already uses '.'.
  EndSessionClose = RestartRequested = StopSwitchClose = ClosingDown = false;
  StopSwitchMs = 0;
  TunnelRestartRequest = 0;

  // 7
  NumberOfDayTanks = ReadVarFilInt(kProgram, QStringLiteral("NumberOfDayTanks"), 0);
  // The window starts logged off, so any rights-dependent controls start in their logged-off
  // state.
  LogOff();

  // 8: a run that ended while Active was set, other than by the daily restart, was not
  // closed cleanly.
  const bool wasActive = ReadVarFilBool(kProgram, QStringLiteral("Active"), false);
  // Read here for the automatic logoff; it is not used in the rest of this step.
  AutoLogoffEnabled = ReadVarFilBool(kProgram, QStringLiteral("AllUsersOut"), false);
  // HarStoppet equal to "1" marks the daily restart, so no unclean stop is logged then.
  if (wasActive && RegistryValue("HarStoppet") != QLatin1String("1")) {
    int reboots = 1;
    // A stored "3" logs and stores 4. An unparsable value counts as 1, so 2 is written.
    if (!TextToInt(ReadVarFil(kProgram, QStringLiteral("Reboots"), QStringLiteral("0")), &reboots)) reboots = 1;
    const QDateTime now = zov::Now();
    // One log file per year: StopError followed by the four-digit year and ".Txt".
    AppendLogLine(ErrorDir + QStringLiteral("StopError") + QString::number(now.date().year()) + QStringLiteral(".Txt"),
                  QStringLiteral("Date;Time"),
                  DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) + QLatin1Char(';') +
                      QString::number(reboots + 1));
    WriteVarFil(kProgram, QStringLiteral("Reboots"), QString::number(reboots + 1));
  }
  // 9
  WriteVarFil(kProgram, QStringLiteral("Active"), QStringLiteral("True"));

  // 10
  const QString stopTime = RegistryValue("StopTime");
  // Lines for the error list before the day files are loaded into it (step 14).
  QStringList earlyErrors;
  // An invalid stop time only queues a warning. StopTime keeps whatever ParseStopTime left in it.
  if (TDailyRestart::ParseStopTime(stopTime, StopTime) == TDailyRestart::StopTimeKind::Invalid)
    earlyErrors << EventLinePrefix(0, kErrorColour) + QStringLiteral("0: Warning!! Software stopTime: Invalid time");
  // Ordinal comparison: "04:00" sorts above "0" and shows the panel, while an empty value or "0"
  // hides it.
  restartTimePanel_->setVisible(TextAbove(stopTime, "0"));
  restartTimePanel_->setText(stopTime);
  // isVisibleTo is used because the window is not shown yet, so isVisible would report false for
  // every panel.
  rebootCheckBox_->setVisible(restartTimePanel_->isVisibleTo(topPanel_));

  // 11
  const QDate today = zov::Now().date();
  const QString demoDate = ReadVarFil(kProgram, QStringLiteral("DemoDate"), QString());
  // A demo date puts the program in demo mode on that date, or on today if the date does not
  // parse.
  if (!demoDate.isEmpty()) {
    DemoMode = true;
    ProductionDate = ParseDateSetting(demoDate);
    if (!ProductionDate.isValid()) ProductionDate = today;
  } else {
    DemoMode = false;
    QString stored = ReadVarFil(QStringLiteral("Counters"), QStringLiteral("Date"), QString());
    // On the first run there is no stored production date, so today's date is stored.
    if (stored.isEmpty()) {
      stored = DateText(today);
      WriteVarFil(QStringLiteral("Counters"), QStringLiteral("Date"), stored);
    }
    ProductionDate = ParseDateSetting(stored);
    // A stored date that does not parse becomes yesterday, which makes DayFilesCurrent false
    // below.
    if (!ProductionDate.isValid()) ProductionDate = today.addDays(-1);
    // The week defaults to today's week and the month to the production date's month when nothing
    // is stored.
    WeekNumber = ReadVarFilInt(QStringLiteral("Counters"), QStringLiteral("WeekNumber"), DecodeWeek(today).week);
    MonthNumber = ReadVarFilInt(QStringLiteral("Counters"), QStringLiteral("month"), ProductionDate.month());
  }
  // 12
  ProductionDayNumber = DayNumber(ProductionDate);
  // 13
  MasterSlaveMode = TextAbove(RegistryValue("MasterIP"), "1");
  // 14
  DayFilesCurrent = ProductionDate == today && !DemoMode;
  // Loads the day files when they are today's, when no MCU or Micro port is configured, or in demo
  // mode without master-slave operation.
  if (DayFilesCurrent || (McuComPort == 0 && MicroComPort == 0) || (DemoMode && !MasterSlaveMode)) {
    events_->LoadFromFile(DayMessageFileName(QLatin1Char('1'), ProductionDate));
    errors_->LoadFromFile(DayMessageFileName(QLatin1Char('2'), ProductionDate));
  }
  // A warning found before the load would be lost with the list it went into.
  for (const QString& line : earlyErrors) AddMessageLine(true, line);

  // 15
  if (WasherDosing().InitDosingQueue) WasherDosing().InitDosingQueue();
  // Prepares the log headers and record file locks before any thread can write records.
  InitExtractorLogHeader();
  InitMachineDosingLogHeader();
  InitMachineCycleLogHeader();
  CreateRecordFileLocks();

  // 16
  if (ShellStart().StartPlsServer) ShellStart().StartPlsServer();

  // 17
  CpuTimer = ReadVarFilInt(kProgram, QStringLiteral("CPUTimer"), 1800);
  // Restarts the CPU and DMIS statistics and records the tick at which each period starts. Both
  // periods default to 1800.
  StartLoadStatistics();
  CpuLogTick = zov::TickMs();
  DmisTimer = ReadVarFilInt(kProgram, QStringLiteral("DmisTimer"), 1800);
  ResetDmisStatistics();
  DmisLogTick = zov::TickMs();

  // 18
  WriteVarFil(QStringLiteral("Counters"), QStringLiteral("DateTest"), DateText(today));

  // 19
  EnergySystemCount = std::clamp(ReadVarFilInt(kProgram, QStringLiteral("ZovBrundoSystems"), 0), 0, kMaxEnergyPlants);
  // Plants are 1-based. A null form is still pushed, so energyForms_ keeps one entry per plant in
  // plant order.
  for (int plant = 1; plant <= EnergySystemCount; ++plant) {
    QWidget* form = PlantUtilities().CreateHeatExchangerForm ? PlantUtilities().CreateHeatExchangerForm(plant) : nullptr;
    energyForms_.push_back(form);
    DayChangeState[plant] = 0;
  }

  // 20
  QueueCheckEnabled = ReadVarFilBool(kProgram, QStringLiteral("KoeSjekking"), false);
  touchButton_->setVisible(ReadVarFilBool(kProgram, QStringLiteral("ToutchScreen"), false));
  EventSaveCounter = ReadVarFilInt(kProgram, QStringLiteral("EventSaveCounter"), 60);
  JsonExport = ReadVarFilBool(kProgram, QStringLiteral("JSon"), false);
  useMcuDateAction_->setChecked(ReadVarFilBool(QStringLiteral("program"), QStringLiteral("UseMCUDate"), true));
  ExternalAlarmFlashRelay = ReadVarFilInt(kProgram, QStringLiteral("ExternalalarmblitzRelay"), 0);
  // Any positive pulse rate enables both the flushing menu entry and the flushing button.
  const bool flushing = ReadVarFilInt(kProgram, QStringLiteral("WaterPulsesSec"), 0) > 0;
  waterflushingAction_->setVisible(flushing);
  flushingButton_->setVisible(flushing);

  // 21
  ReloadJsonSettings();

  // 22
  if (ReadVarFilBool(kProgram, QStringLiteral("Bareloggesystem"), false)) {
    // A logging-only system hides every production and dosing control set up above.
    tanksMenu_->menuAction()->setVisible(false);
    produsert1_->hide();
    redosingResultsAction_->setVisible(false);
    aboutAction_->setVisible(false);
    alarmResetButton_->hide();
    runningModePanel_->hide();
    bottomPanel_->hide();
    washerBox_->hide();
  }

  // 23
  const QDateTime now = zov::Now();
  // Logs each program start with its date and time in a per-year file.
  AppendLogLine(ErrorDir + QStringLiteral("StartStopTime") + QString::number(now.date().year()) + QStringLiteral(".Txt"),
                QStringLiteral("Date;Time"),
                DateText(now.date()) + QLatin1Char(';') + TimeText(now.time()) + QStringLiteral(";Start software"));

  // 24
  if (ReadVarFilBool(kProgram, QStringLiteral("Showbigbuttons"), false)) {
    // With big buttons the pressure panels are skipped and stay hidden.
    LagStoreKnapper();
    return;
  }
  waterPressurePanel_->setVisible(ReadVarFilInt(QStringLiteral("program"), QStringLiteral("WaterPressureAnalogCh"), 0) > 0);
  airPressurePanel_->setVisible(ReadVarFilInt(QStringLiteral("program"), QStringLiteral("AirPressureAnalogCh"), 0) > 0);
}

// Rereads the JSON export and auto-reset settings. The countdown restarts from the new value, and
// the change flag is cleared.
void TZovMCUControl::ReloadJsonSettings() {
  JsonExport = ReadVarFilBool(kProgram, QStringLiteral("JSon"), false);
  AutoResetSeconds = ReadVarFilInt(kProgram, QStringLiteral("AutoResetTimer"), 0);
  AutoResetCountdown = AutoResetSeconds;
  JsonResetSettingsChanged = false;
}

// --------------------------------------------------------------------------- first show

void TZovMCUControl::showEvent(QShowEvent* event) {
  // Only the first showing places the window; later it keeps where the user put it.
  if (shown_) {
    // Later showings go straight to QDialog's handler, not through TBasisForm::showEvent, and the
    // start does not run again.
    QDialog::showEvent(event);
    return;
  }
  TBasisForm::showEvent(event);
  // If the window is already closing, the start is not run.
  if (closed_) return;
  Guarded(this, [this] { FormShow(); });
}

void TZovMCUControl::FormShow() {
  // 1
  TDailyRestart(StopTime, RestartDoneToday).LoadDoneToday();
  // The reboot box takes its stored state once the daily restart state has been loaded.
  rebootCheckBox_->setChecked(ReadVarFilBool(kProgram, QStringLiteral("RebootComputer"), false));
  // Set before the rest of the start, so AfterTranslate and later showings treat the window as
  // shown even if the start ends early.
  shown_ = true;

  // 2
  const QString name = objectName();
  // Keys are the object name plus the item, for example "ZovMCUControlHeight". The current
  // geometry is the default.
  auto layoutInt = [&](const QString& key, int current) {
    return ReadIniInt(QLatin1String(kLayoutIniFile), kProgram, name + key, current);
  };
  const int height = layoutInt(QStringLiteral("Height"), this->height());
  const int width = layoutInt(QStringLiteral("Width"), this->width());
  const int topPos = layoutInt(QStringLiteral("Top"), y());
  const int leftPos = layoutInt(QStringLiteral("Left"), x());
  // Top and Left are the frame's place, as the close stores them: the window goes back to
  // where it was, not a frame's height lower at every start.
  resize(width, height);
  move(leftPos, topPos);
  // Sets a widget's window colour from a stored colour text, with the given default when the text
  // is missing.
  auto paint = [](QWidget* widget, const char* key, int defaultValue) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window,
                     ColourFromValue(ColourValueFromText(ReadVarFil(kProgram, QLatin1String(key), QString()), defaultValue)));
    widget->setPalette(palette);
  };
  paint(eventBar_, "EventColor", 0x8080);
  paint(errorBar_, "ErrorColor", static_cast<int>(0xFF000002u));
  paint(washerBox_, "MachineBoxColor", 0xFF00);
  const int fontSize = ReadVarFilInt(kProgram, QStringLiteral("DBaseFontSize"), 10);
  // Font size first, then row height, then column widths, because both fitting sizes depend on the
  // font.
  for (TStringGridEvAl* grid : {events_, errors_}) {
    QFont font = grid->font();
    if (fontSize > 0) font.setPointSize(fontSize);
    grid->setFont(font);
    // The rows grow with a font that would cut their texts at the foot.
    grid->SetDefaultRowHeight(std::max(kListRowHeight, grid->FittingRowHeight()));
    // A width never stored shows the column's texts whole at the grid's font: the
    // default widths alone cut a time and the machine heading at the usual font sizes.
    for (int c = 0; c < 3; ++c)
      grid->SetColWidths(c, ReadIniInt(QLatin1String(kLayoutIniFile), kProgram,
                                       grid->objectName() + QString::number(c + 1),
                                       std::max(kColumnWidthDefaults[c], grid->FittingColWidth(c))));
  }
  // The window got its size before the widths were read: fit the message column now.
  FormResize();
  // Each pressure panel gets its stored text only if FormCreate made it visible.
  if (airPressurePanel_->isVisibleTo(topPanel_))
    airPressurePanel_->setText(ReadVarFil(kProgram, QStringLiteral("LuftTrykk"), QStringLiteral("1,5")));
  if (waterPressurePanel_->isVisibleTo(topPanel_))
    waterPressurePanel_->setText(ReadVarFil(kProgram, QStringLiteral("VannTrykk"), QStringLiteral("3,1")));

  // 3
  AlarmRelayByMcu.fill(0);

  // 4: the frames and the view the threads show into exist before the threads start.
  CreateWasherFrames();
  // The tunnel view is made only when the plant has tunnels.
  if (NumberOfTunnels > 0) RecreateTunnelView();

  // 5
  threads_->SetPriority(ReadVarFilInt(kProgram, QStringLiteral("Priority"), -1));

  // 6
  lines_ = OpenConfiguredLines();
  // lines_ keeps the opened lines for the rest of the window's life. Their error lines go to the
  // error list.
  MicroPortOpen = lines_.microPortOpen;
  for (const QString& line : lines_.errorLines) AddMessageLine(true, line);
  if (lines_.hideTroubleSetup) troubleSetupButton_->hide();
  // A Micro line hides the tanks menu.
  if (lines_.micro > 0) tanksMenu_->menuAction()->setVisible(false);

  // 7
  LoadCounterOffsets();

  // 8: the Micro card thread starts here only on a Micro system, so that is known first.
  MicroSystem = ReadVarFilInt(kProgram, QStringLiteral("ZovMicro"), 0);
  // The lines are usable only if they opened and at least one port number is configured.
  const bool linesUsable = lines_.lineOk && McuComPort + MicroComPort > 0;
  if (linesUsable) {
    StartThreads(lines_);
  } else {
    // comPortError_ keeps this caption. Every later SetCaption in the start is skipped while it is
    // set.
    comPortError_ = true;
    SetCaption(QStringLiteral("COM-port error !"));
  }

  // 9
  StartWatchdog();

  // 10
  blinkTimer_->start();
  // Reset, Alarm Reset and Restart Machines start hidden or disabled until there is something to
  // act on.
  resetButton_->hide();
  alarmResetButton_->setEnabled(false);
  restartMachinesButton_->hide();
  // Restart Machines shows if any tunnel has Redosing set.
  for (int n = 1; n <= NumberOfTunnels; ++n)
    if (ReadVarFilBool(QStringLiteral("Tunnel") + QString::number(n), QStringLiteral("Redosing"), false))
      restartMachinesButton_->show();

  // 11
  if (linesUsable) ioTimer_->start();
  // The service entry follows the ServiceMenu setting here. A Micro system hides it again in step
  // 12.
  serviceUpdateAction_->setVisible(ReadVarFilBool(QStringLiteral("program"), QStringLiteral("ServiceMenu"), false));

  // 12: the project's name stands in the caption until the end of the start, unless the
  // lines failed: that caption stays. MicroSystem was read before the threads (step 8).
  if (MicroSystem > 0) {
    // On a Micro system the caption comes from the ZovMicro section and alarm reset is hidden.
    if (!comPortError_) SetCaption(ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("Projectname"), QString()));
    alarmResetButton_->hide();
    serviceUpdateAction_->setVisible(false);
    UpdateMcuData = ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("UpDateMCUData"), false);
  } else {
    const QString project = ReadVarFil(kProgram, QStringLiteral("Projectname"), QString());
    if (!comPortError_) SetCaption(project);
    // Copies the project name into the "encode" file.
    WriteIni(QStringLiteral("encode"), kProgram, QStringLiteral("Projectname"), project);
  }
  MicroIOLogging = ReadVarFilBool(QStringLiteral("ZovMicro"), QStringLiteral("IOLogging"), false);

  // 13
  produsert1_->setText(ReadVarFil(kProgram, QStringLiteral("Production"), QStringLiteral("0")));
  // Runs the first IO update now instead of waiting for the 5 s tick.
  if (ioTimer_->isActive()) IOTimerTimer();

  // 14: lines that opened but no plant thread running: nothing can be dosed.
  if (McuComPort + MicroComPort > 0 && threads_->LiveThreadCount() == 0) {
    // The close is posted with a zero delay, so it runs from the event loop after FormShow has
    // returned.
    SetCaption(TranslatedStatusText(58) + QStringLiteral(" !!"));
    zov::MessageBoxRequest box;
    box.caption = QStringLiteral("Startup error");
    box.text = Caption();
    box.buttons = zov::BoxButtons::Ok;
    zov::ShowBox(box);
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }

  // 15
  ReopenWindows();

  // 16
  productionHelpKeyword_ = ReadVarFil(kProgram, QStringLiteral("WeekProduction"), QStringLiteral("0"));
  // Restores the hourly, energy and week production values saved by an earlier run.
  productionHelpContext_ = ReadVarFilInt(kProgram, QStringLiteral("LastHourProduction"), 0);
  LastEnergyKwh = ReadVarFilInt(kProgram, QStringLiteral("LastBrundokWt"), 0);
  LastProductionHour = ReadVarFilInt(kProgram, QStringLiteral("LastProductionHour"), 0);

  // 17
  SettFasteUtganger();

  // 18: the version mark also keeps the settings upgrades from running at every start.
  AddMessageLine(false, EventLinePrefix(PlantMachineNumber(), kEventColour) + QStringLiteral("28:") +
                            TranslatedEventText(28));
  // Writes the version mark named in the step 18 note.
  WriteVarFil(kProgram, QStringLiteral("Ver"), QStringLiteral("Quenmar V8"));

  // 19
  if (!WatchdogMessage.isEmpty())
    AddMessageLine(true, EventLinePrefix(PlantMachineNumber(), kErrorColour) + QStringLiteral("81:") +
                             TranslatedStatusText(81) + QStringLiteral(": ") + WatchdogMessage);

  // 20
  if (ReadVarFilBool(QStringLiteral("program"), QStringLiteral("ServiceMenu"), false) && Reports().ShowServiceReminder)
    Reports().ShowServiceReminder(1);
  // The copy flag and the heat exchanger entry depend on settings and on the plant count read in
  // FormCreate.
  DBaseCopy = ReadVarFilBool(QStringLiteral("program"), QStringLiteral("DBaseCopy"), false);
  heatExchangerAction_->setVisible(EnergySystemCount > 0);

  // 21
  StartCompanionPrograms();

  // 22
  minuttTimer_->start();
  // Runs the minute handler once now, so its work does not wait the first 60 s.
  MinuttTimerTimer();
  StopOnDate = ReadVarFilBool(kProgram, QStringLiteral("StoppOnDate"), false);
  LoadRedosingRequests();

  // 23
  ShowRedosingMenus();

  // 24
  if (DevelopComputer)
    AddMessageLine(false, EventLinePrefix(0, kErrorColour) +
                              QStringLiteral("0: Warning! Ftp client and PomraSync inactive by registry settings"));
  if (DontStartSmtpMail)
    AddMessageLine(false, EventLinePrefix(0, kErrorColour) +
                              QStringLiteral("0: Warning! Smtp mail client inactive by registry settings"));

  // 25
  AudibleAlarmOffByMcu5 = ReadVarFilBool(kProgram, QStringLiteral("AudibleAlarmOffByMCU5"), false);
  // Stores the event panel's current text under EventPanelNavn.
  WriteVarFil(kProgram, QStringLiteral("EventPanelNavn"), eventBar_->text());
  // Sets the final caption unless the line error caption must stay.
  if (!comPortError_) SetCaption(QStringLiteral("Orvane"));
  // The restart time and reboot box show only during the start.
  restartTimePanel_->hide();
  rebootCheckBox_->hide();
}

// Frame n sits at x = 180n - 170, so washer 1 is at 10, washer 2 at 190 and washer 3 at 370.
// washerFrames_ gets one entry per washer, null where nothing was created, while
// ownedWasherFrames_ holds only the frames that exist.
void TZovMCUControl::CreateWasherFrames() {
  const auto& create = WasherDosing().CreateWasherFrame;
  int contentWidth = 0;
  int contentHeight = 0;
  for (int n = 1; n <= NumberOfWashers; ++n) {
    const QString section = QStringLiteral("Extractor") + QString::number(n);
    // Per-washer counters are read from the ExtractorN section before that washer's frame is made.
    WasherCycles[n] = ReadVarFilInt(section, QStringLiteral("Cycles"), 0);
    WasherMachineGroup[n] = ReadVarFilInt(section, QStringLiteral("MachineGroup"), 1);
    WasherTotalKilo[n] = ParseFloatText(ReadVarFil(section, QStringLiteral("TotalKilo"), QStringLiteral("0")));
    // The frame is created with washerBoxContent_ as its parent, and this window keeps ownership
    // of the returned object.
    std::unique_ptr<TMaskinFrameOps> owned = create ? create(washerBoxContent_, n) : nullptr;
    TMaskinFrameOps* frame = owned.get();
    washerFrames_.push_back(frame);
    if (!frame) continue;
    ownedWasherFrames_.push_back(std::move(owned));
    QWidget* widget = frame->Widget();
    widget->setObjectName(QStringLiteral("Maskin") + QString::number(n));
    widget->move(180 * n - 170, widget->y());
    widget->show();
    // For example, three frames 170 wide end at 540, so the content becomes 550 wide.
    contentWidth = std::max(contentWidth, widget->x() + widget->width());
    contentHeight = std::max(contentHeight, widget->y() + widget->height());
    frame->Setup(n);
  }
  // The box shows the frames whole, with room for the scroll bar of a row wider than the
  // window.
  washerBoxContent_->resize(std::max(contentWidth + 10, washerBoxContent_->width()),
                            std::max(contentHeight, washerBoxContent_->height()));
  // Never below 150. Content 200 high gives a minimum of 220.
  if (contentHeight > 0) washerBox_->setMinimumHeight(std::max(150, contentHeight + 20));
}

// Runs only when the lines are usable. The numbering continues step 8 of FormShow.
void TZovMCUControl::StartThreads(const StartupLines& lines) {
  // 8.1
  for (const QString& line : CheckMcuSoftware(McuComPort, NumberOfMCU1, NumberOfMCU2, ProgramFileDate()))
    AddMessageLine(true, line);
  // 8.2
  if (WasherDosing().SendProtocolTables) WasherDosing().SendProtocolTables(0);
  // 8.3
  if (Supervision().CreateTrobbel) threads_->StartSupervisionThread(Supervision().CreateTrobbel(McuComPort, ProductionDate));
  // 8.4
  DontStartSmtpMail = RegistryYes("DontStartSmtpMail");
  DevelopComputer = RegistryYes("DevelopComputer");
  // 8.5
  if (Reports().CreateFtpThread) threads_->StartFtpThread(Reports().CreateFtpThread());
  // An active FTP section starts the logon test by setting its state to 1.
  if (ReadVarFilBool(QStringLiteral("ftp"), QStringLiteral("aktive"), false)) FtpLogonTestState = 1;
  // 8.6
  const bool micro = lines.micro > 0 && MicroSystem > 0;
  threads_->StartPlantThreads(EnergySystemCount, micro);
  if (micro) {
    if (MicroDosing().InitAndShowMicroForm) MicroDosing().InitAndShowMicroForm();
    datePanel_->hide();
    timePanel_->hide();
    defPosButton_->show();
  }
}

// The watchdog is active only if enabled and a port is configured. Number 2 stores 0 back and
// stays active; 1 starts the chip and uses its failure text or a default message; 4 starts the
// card on the alarm port if there is one; 0 only sets a message.
void TZovMCUControl::StartWatchdog() {
  WatchdogActive = ReadVarFilBool(kProgram, QStringLiteral("WatchDog"), false) && McuComPort + MicroComPort > 0;
  WatchdogNumber = ReadVarFilInt(QStringLiteral("program"), QStringLiteral("NewWatchDogNumber"), 0);
  if (WatchdogActive) {
    switch (WatchdogNumber) {
      case 2:
        WriteVarFil(QStringLiteral("program"), QStringLiteral("NewWatchDogNumber"), QStringLiteral("0"));
        break;
      case 1: {
        QString failure;
        WatchdogActive = ShellStart().StartWatchdogChip && ShellStart().StartWatchdogChip(failure);
        if (!WatchdogActive) WatchdogMessage = failure.isEmpty() ? QStringLiteral("Can't find watchdog chip! (W83977EF)") : failure;
        break;
      }
      case 4:
        if (AlarmComPort > 0) StartCCCVakt(true);
        break;
      case 0:
        WatchdogMessage = QStringLiteral("Can't find watchdog chip! (W83977EF)");
        break;
      default: break;
    }
  }
  // AktiveDog is true only when the watchdog is active and no failure message was set.
  WriteVarFil(kProgram, QStringLiteral("AktiveDog"),
              BoolToText(WatchdogActive && WatchdogMessage.isEmpty()));
}

void TZovMCUControl::ReopenWindows() {
  for (const ReopenableWindow& window : ReopenableWindows()) {
    // Each window reopens only if its key was stored as true.
    if (!ReadVarFilBool(kProgram, window.key, false)) continue;
    // DayTanks stays closed without day tanks, even if it was open before.
    if (window.key.compare(QLatin1String("DayTanks"), Qt::CaseInsensitive) == 0 && NumberOfDayTanks <= 0) continue;
    if (window.show) window.show();
  }
  if (tunnelView_ && tunnelView_->Window() && ReadVarFilBool(kProgram, QStringLiteral("Tunnel"), false))
    tunnelView_->Window()->show();
  if (ReadVarFilBool(kProgram, QStringLiteral("ShowHeatExchanger"), false))
    for (QWidget* form : energyForms_)
      if (form) form->show();
}

void TZovMCUControl::StartCompanionPrograms() {
  // The close ends the mail sender by this switch, whether or not it was started here.
  XEMail = ReadVarFilBool(QStringLiteral("ZovMail"), QStringLiteral("XEMail"), false);
  // No companion programs start on a development computer or when the thread table has no slots.
  if (DevelopComputer || threads_->SlotCount() <= 0) return;
  StartCompanionProgram(QStringLiteral("pomrasync"));
  // The mail sender starts only if it is enabled, not blocked by the registry and its executable
  // exists.
  if (XEMail && !DontStartSmtpMail && zov::FileExists(CompanionExecutable(QStringLiteral("smtp_mail.exe"))))
    StartCompanionProgram(QStringLiteral("smtp_mail"));
}

// The plant's own machine number is one above its machines. For example, 4 washers and 2 tunnels
// give 7; on a Micro system, 3 washer extractors give 4.
int TZovMCUControl::PlantMachineNumber() const {
  if (MicroSystem > 0) return ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("WashExtractorsMicro"), 0) + 1;
  return NumberOfWashers + NumberOfTunnels + 1;
}

// --------------------------------------------------------------------------- translation, layout

void TZovMCUControl::AfterTranslate() {
  // Before the first showing the panels and frames are not set up, so there is nothing to
  // retranslate.
  if (!shown_) return;
  // With no thread slots the running mode shows status text 50; otherwise it shows status text 9.
  runningModePanel_->setText(threads_->SlotCount() < 1 ? TranslatedStatusText(50) : TranslatedStatusText(9));
  for (TMaskinFrameOps* frame : washerFrames_)
    if (frame) frame->RefreshProduction();
}

QString TZovMCUControl::RunningModeText() const { return runningModePanel_->text(); }

void TZovMCUControl::resizeEvent(QResizeEvent* event) {
  TBasisForm::resizeEvent(event);
  FormResize();
}

// With a width of 1024 and columns 55 and 25, the message column gets 1024 - 55 - 25 - 36 = 908.
// The result never goes below 0.
void TZovMCUControl::FormResize() {
  // The message column takes the width the time and machine columns leave; the touch
  // keyboard button keeps its place beside the date panel by the layout.
  for (TStringGridEvAl* grid : {events_, errors_}) {
    // Skips a grid that has not been created yet.
    if (!grid) continue;
    grid->SetColWidths(2, std::max(0, width() - grid->ColWidths(0) - grid->ColWidths(1) - 36));
  }
}

void TZovMCUControl::FormDestroy() {
  // Set first, so the destructor does not save the layout a second time.
  layoutSaved_ = true;
  const QString file = QLatin1String(kLayoutIniFile);
  const QString name = objectName();
  WriteIni(file, kProgram, name + QStringLiteral("Height"), QString::number(height()));
  WriteIni(file, kProgram, name + QStringLiteral("Width"), QString::number(width()));
  // Stores the frame position from y() and x(), which FormShow passes back to move().
  WriteIni(file, kProgram, name + QStringLiteral("Top"), QString::number(y()));
  WriteIni(file, kProgram, name + QStringLiteral("Left"), QString::number(x()));
  for (TStringGridEvAl* grid : {events_, errors_})
    for (int c = 0; c < 3; ++c)
      WriteIni(file, kProgram, grid->objectName() + QString::number(c + 1), QString::number(grid->ColWidths(c)));
}


// --------------------------------------------------------------------------- lists and panels

void TZovMCUControl::AddMessageLine(bool isError, const QString& line) {
  (isError ? errors_ : events_)->AddLine(line);
}

// Reads the production total as shown; the tooltip carries the last count passed to AddProduction.
QString TZovMCUControl::ProductionText() const { return produsert1_->text(); }
QString TZovMCUControl::ProductionHint() const { return produsert1_->toolTip(); }

void TZovMCUControl::AddProduction(int count, double kilos) {
  // The stored total may carry a decimal comma, as the plant PC wrote it before.
  const double total = ParseFloatText(produsert1_->text()) + kilos;
  produsert1_->setText(GeneralFloatText(total));
  WriteVarFil(kProgram, QStringLiteral("Production"), FormatFixed(total, 0, 0));
  productionHelpContext_ += static_cast<int>(std::nearbyint(kilos));
  produsert1_->setToolTip(QString::number(count));
}

// Shows a value without storing it or changing the hourly context.
void TZovMCUControl::ShowProduction(double value) { produsert1_->setText(GeneralFloatText(value)); }

// Empty text hides the bar; any other text shows it.
void TZovMCUControl::ShowTimeBasedWarning(const QString& text) {
  hygieneBar_->setText(text);
  hygieneBar_->setVisible(!text.isEmpty());
}

// --------------------------------------------------------------------------- thread table owner

QString TZovMCUControl::Caption() const { return windowTitle(); }

// The caption is the window title, so each SetCaption replaces the previous one.
void TZovMCUControl::SetCaption(const QString& caption) { setWindowTitle(caption); }

// Qt stacks override cursors, so each busy call must be matched by one non-busy call.
void TZovMCUControl::SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Goes through the normal close path, including the window's close handling.
void TZovMCUControl::CloseWindow() { close(); }

// The thread table calls these from a thread's end notification and in the middle of a
// restart: an exception goes to the exception handler and the table's work goes on.
void TZovMCUControl::RecreateTunnelView() {
  // Frees any current view before making a new one, so at most one view exists at a time. Without
  // tunnels the view stays null.
  Guarded(this, [this] {
    auto& tunnel = TunnelDosing();
    if (tunnelView_ && tunnel.FreeTunnelView) tunnel.FreeTunnelView(tunnelView_);
    tunnelView_ = nullptr;
    // The view exists while the plant has tunnels: from the first showing on.
    if (NumberOfTunnels > 0 && tunnel.CreateTunnelView) tunnelView_ = tunnel.CreateTunnelView();
  });
}

// The tunnel buttons follow whether the matching menu actions are enabled.
void TZovMCUControl::ApplyTunnelViewRights() {
  Guarded(this, [this] {
    if (tunnelView_)
      tunnelView_->ShowTunnelButtons(tunnelRecipesAction_->isEnabled(), tunnelDosingSetupsAction_->isEnabled(),
                                     tunnelConfigurationAction_->isEnabled());
  });
}

// An out-of-range washer or one without a frame is ignored.
void TZovMCUControl::ReinitWasherFrame(int washer) {
  Guarded(this, [this, washer] {
    if (washer >= 1 && washer <= static_cast<int>(washerFrames_.size()))
      if (TMaskinFrameOps* frame = washerFrames_[static_cast<std::size_t>(washer - 1)]) frame->Setup(washer);
  });
}

// A thread that is not a TMCU is left alone.
void TZovMCUControl::SaveThreadState(QThread* thread) {
  Guarded(thread, [thread] {
    if (auto* worker = dynamic_cast<TMCU*>(thread)) worker->SaveState();
  });
}

// --------------------------------------------------------------------------- exceptions

void TZovMCUControl::AppException(const QObject* sender, const QString& message) {
  // The message names the sender's class, so the source of the exception can be traced.
  ShowErrorBox(QStringLiteral("Error"),
               QStringLiteral("Unhandled exception: ") + message + QStringLiteral(" Sender: ") + SenderClassName(sender));
}

// catch (...) takes every exception type. CurrentExceptionText describes the one in flight, or
// gives the fallback text.
void TZovMCUControl::Guarded(const QObject* sender, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    AppException(sender, CurrentExceptionText(QStringLiteral("unknown exception")));
  }
}

// --------------------------------------------------------------------------- computer card watchdog

void TZovMCUControl::StartCCCVakt(bool start) {
  // Stopping sends the watchdog command with 4, sets outputs 4 and 7 to mode 0 and output 6 to
  // mode 2, and sets the fan threshold with 8 if the fan is active. Starting sends the chosen
  // speed and sets outputs from the answer.
  const QString tag = objectName();
  const int port = AlarmComPort;
  constexpr int kCard = 1;
  // Time argument for each output command, kept until the output is changed.
  constexpr std::uint16_t kUntilChanged = 0xFFFF;
  const bool coolingFan = ReadVarFilBool(QStringLiteral("ComputerCard1"), QStringLiteral("CoolingFanActive"), false);
  auto output = [&](std::uint8_t mode, std::uint8_t number) {
    bool ok = false;
    MCU5SettUtgangsTid(tag, port, kCard, mode, number, kUntilChanged, ok);
  };
  // Out values of the card commands. Only b11 is read afterwards.
  std::uint32_t l3 = 0, l7 = 0;
  std::uint8_t b11 = 0, b3 = 0;
  std::uint16_t w4 = 0, w6 = 0;
  bool ok = false;
  if (!start) {
    MCU5WatchDog(tag, port, kCard, 4, l3, l7, b11, ok);
    output(0, 4);
    output(0, 7);
    output(2, 6);
    if (coolingFan) MCU5GetTemperatureSetTreshold(tag, port, kCard, 8, 0, b3, w4, w6, ok);
    return;
  }
  // DogSpeed 0 to 3 becomes 4, 8, 16 or 32. Any other value is sent as it is, cut to a byte.
  int selector = ReadVarFilInt(QStringLiteral("ComputerCard1"), QStringLiteral("DogSpeed"), 0);
  switch (selector) {
    case 0: selector = 4; break;
    case 1: selector = 8; break;
    case 2: selector = 16; break;
    case 3: selector = 32; break;
    default: break;
  }
  bool answered = false;
  MCU5WatchDog(tag, port, kCard, static_cast<std::uint8_t>(selector), l3, l7, b11, answered);
  // WatchdogActive now follows whether the card answered.
  WatchdogActive = answered;
  if (coolingFan) MCU5GetTemperatureSetTreshold(tag, port, kCard, 4, 0, b3, w4, w6, ok);
  if (!answered)
    AddMessageLine(true, EventLinePrefix(PlantMachineNumber(), kErrorColour) + QStringLiteral("8:") +
                             TranslatedErrorText(8) + QStringLiteral(". (Computer Control Card. Com:") +
                             QString::number(port) + QStringLiteral("). BaudRate:") +
                             ReadVarFil(QStringLiteral("Com") + QString::number(port), QStringLiteral("Baud"),
                                        QStringLiteral("9600")));
  // Output 9 takes mode 1 when the card reported a non-zero b11, otherwise mode 0. Outputs 4 and 6
  // are switched on only after an answer.
  output(b11 != 0 ? 1 : 0, 9);
  if (answered) {
    output(1, 4);
    output(1, 6);
  }
}
