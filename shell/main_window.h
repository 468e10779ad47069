#pragma once
// TZovMCUControl, the main window and the hub of the program. It is the first window the
// program creates. Its creation loads the global settings, records an unclean previous
// stop and prepares the window; its first showing opens the serial lines, checks the
// MCU cards, starts every worker thread in the fixed order, arms the watchdog, starts
// the timers and the companion programs. Its close stops and joins every thread and
// ends the program with the exit code the outer restarter acts on.
//
// The threads reach the window only through marshalled calls: it serves its message
// lists, the standing messages, the alarm relays and the production panel to them (the
// services of mcu/main_window_services.h) and finds their washer frames and tunnel view
// for them.
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/basis_form.h"
#include "mcu/main_window_services.h"
#include "shell/clock_checks.h"
#include "shell/day_change.h"
#include "shell/neighbour_services.h"
#include "shell/startup_lines.h"
#include "shell/thread_table.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
class QWidget;
class MessageListLink;
class TStringGridEvAl;

// The clicks on the bottom panel that count towards the level log-on (the panel's help
// context); the day change starts the count again.
inline constexpr char kLogonClickCountProperty[] = "LogonClicks";
// Set on a message list by the click that opened the translation editor on it: that
// click opens no pop-up.
inline constexpr char kListTextEditProperty[] = "ListTextEdit";

// Exit codes for the outer restarter. A process's exit status keeps 8 bits, and a shell
// reports a death by signal n as 128 + n; the reboot code lies outside both, and apart
// from the general failure 1 and the usage error 2.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRestart = 111;
inline constexpr int kExitStopSwitch = 222;
inline constexpr int kExitReboot = 33;
// The restart log names a reboot by the number its readers have always known.
inline constexpr int kLoggedRebootCode = 333;
// The caller tag of the main window's card commands.
inline const QString kMainWindowTag = QStringLiteral("MelbZovU");
static_assert(kExitReboot > 2 && kExitReboot < 129 && kExitReboot != kExitRestart);

// Steps of the lower layers that are not built yet plug in here (app/ wires them):
// each left empty is skipped.
struct ShellStartServices {
  // The PLC server on its TCP port.
  std::function<void()> StartPlsServer;
  // Stops the PLC server and joins its thread; the close calls it on every path.
  std::function<void()> StopPlsServer;
  // The motherboard watchdog: true when it runs; `failure` gets the reason otherwise.
  std::function<bool(QString& failure)> StartWatchdogChip;
  std::function<void()> StopWatchdogChip;
  // Retriggers the running motherboard watchdog.
  std::function<void()> KickWatchdogChip;
  // The Micro card's clock (address 33 on the Micro line); false when it was not read.
  std::function<bool(QDateTime& clock)> ReadMicroCardClock;
};
ShellStartServices& ShellStart();

// A window that is reopened at start when it was open at the last close: VarFil
// [Program] <key> remembers it.
struct ReopenableWindow {
  QString key;
  std::function<void()> show;
  std::function<bool()> isVisible;
  // Set for a window the close shuts when it is open (the tunnel pump picture).
  std::function<void()> closeAtEnd;
};
// Filled by app/ for the windows that exist, in the order they are reopened. The window
// reopens the tunnel view ([Program] Tunnel) and the energy displays, which it owns,
// itself.
std::vector<ReopenableWindow>& ReopenableWindows();

// The reload of the web-export and alarm auto-reset settings is due (set by the system
// settings editor).
extern std::atomic<bool> JsonResetSettingsChanged;

class TZovMCUControl : public TBasisForm,
                       public ThreadTableOwner,
                       public MainWindowServices,
                       public DayChangeScreen {
  Q_OBJECT

 public:
  // Runs FormCreate.
  explicit TZovMCUControl(QWidget* parent = nullptr);
  ~TZovMCUControl() override;

  // How the program ends once the window has closed: by default the event loop ends with
  // the exit code; with threads that would not end, the process ends at once. Tests put
  // their own here.
  static std::function<void(int exitCode, bool threadsLeft)>& ProgramEnd();

  // --- state read by the other parts of the window and by tests
  QDate ProductionDate;
  bool DemoMode = false;
  bool DayFilesCurrent = false;
  // The daily restart time; invalid when there is none.
  QTime StopTime;
  bool RestartDoneToday = false;
  int EnergySystemCount = 0;
  int MicroSystem = 0;
  bool WatchdogActive = false;
  int WatchdogNumber = 0;
  QString WatchdogMessage;
  int StopSwitchMs = 0;
  int AlarmOnSeconds = 0;
  std::array<int, 33> AlarmRelayByMcu{};
  int AutoResetSeconds = 0;
  int AutoResetCountdown = 0;
  bool EndSessionClose = false;
  bool RestartRequested = false;
  bool StopSwitchClose = false;
  // A service that ends the program with its own exit code (the upgrade's install) sets it
  // before closing the window.
  int RequestedExitCode = kExitNormal;
  bool ClosingDown = false;
  bool DevelopComputer = false;
  bool DontStartSmtpMail = false;
  bool MicroPortOpen = false;
  bool CheckStopSwitch = false;
  bool JsonExport = false;
  bool DBaseCopy = false;
  bool XEMail = false;
  bool MicroIOLogging = false;
  bool UpdateMcuData = false;
  bool StopOnDate = false;
  bool AudibleAlarmOffByMcu5 = false;
  int EventSaveCounter = 60;
  int EventSaveTicks = 0;
  int WeekNumber = 0;
  int MonthNumber = 0;
  int LastProductionHour = 0;
  int LastEnergyKwh = 0;
  int NumberOfTanks = 0;
  int NumberOfDayTanks = 0;
  std::int64_t CpuLogTick = 0;
  std::int64_t DmisLogTick = 0;
  int CpuTimer = 1800;
  int DmisTimer = 1800;
  QDateTime LastActivity;
  bool Shown() const { return shown_; }
  int ExitCode() const { return exitCode_; }

  TThreadTable& Threads() { return *threads_; }
  TStringGridEvAl* EventsGrid() const { return events_; }
  TStringGridEvAl* ErrorsGrid() const { return errors_; }
  const std::vector<TMaskinFrameOps*>& WasherFrames() const { return washerFrames_; }
  const std::vector<QWidget*>& EnergyForms() const { return energyForms_; }
  TGrafFormOps* TunnelView() const { return tunnelView_; }
  QTimer* IOTimer() const { return ioTimer_; }
  QTimer* BlinkTimer() const { return blinkTimer_; }
  QTimer* MinuttTimer() const { return minuttTimer_; }
  QTimer* KillTimer() const { return killTimer_; }

  // The production panel: its caption, its hint (the last count), the week sum (help
  // keyword) and the last hour's production (help context).
  QString ProductionText() const override;
  QString ProductionHint() const override;
  int ProductionHelpContext() const { return productionHelpContext_; }
  QString ProductionHelpKeyword() const { return productionHelpKeyword_; }
  QString RunningModeText() const;

  // --- events
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormResize();
  void FormDestroy();
  void AfterTranslate() override;

  // The main-thread twin of the event line writer: a finished line into the error list
  // (isError) or the event list.
  void AddMessageLine(bool isError, const QString& line);
  // The application's exception handler.
  void AppException(const QObject* sender, const QString& message);
  // Runs a handler of the window; an exception that escapes it goes to AppException.
  void Guarded(const QObject* sender, const std::function<void()>& handler);

  void ReloadJsonSettings();
  void LoadRedosingRequests();
  // The row of big buttons under the event list.
  void LagStoreKnapper();
  void VisDoseringFraStoreKnapper(int helpContext);
  // The plant's machine number in event lines: after every washer and tunnel.
  int PlantMachineNumber() const;

  // --- timers (main_timers.cpp)
  void BlinkTimerTimer();
  void IOTimerTimer();
  void MinuttTimerTimer();
  void NoedTimerTimer();
  void KillTimerTimer();
  void HeartBeatTimerTimer();
  QTimer* NoedTimer() const { return noedTimer_; }
  QTimer* HeartBeatTimer() const { return heartBeatTimer_; }
  // The BlinkTimer's tick count (its tag).
  int BlinkTicks = 0;
  // Ticks the computer has been "Pending" as slave; 10 = none.
  int SlavePendingTicks = 10;
  // The event bar shows a standing message.
  bool StandingTextShown = false;
  // Edge flags of the computer control card's inputs.
  bool GreenSwitchSeen = false;
  bool DogSpeedFixed = false;
  bool AlarmInputSeen = false;
  int CardTemperature = 0;
  // Date syncs tried outside the production day; the day change starts them again.
  int DateSyncTries = 0;
  // The value of the energy counter now and the energy saved in all, as the energy
  // recovery last gave them (SetEnergyTotals).
  int EnergyCounterNow = 0;
  int EnergySavedTotal = 0;
  // The grid menu "Deactivate  watchdog" is ticked, and when it was last clicked.
  bool WatchdogDeactivated = false;
  QDateTime WatchdogToggledAt;
  // Machine stops are released forced from the emergency restart on.
  bool ForceMachineRelease = false;

  // The buttons "Alarm Reset", "Reset" and "Restart Machines".
  void AlarmResetClick();
  void ResetKnapp1Click();
  void StartMaskiner1Click();
  // The main relay of MCU 1 is switched on again when it is found off.
  void SjekkFastUtgang();
  // The PC clock went back before the production day: it is set to the last time the
  // day change wrote.
  void ClockBackCheck();
  // Sets the PC clock to a card's time and logs both dates.
  void SetPcClock(const QDateTime& time);
  // Puts the window of a Micro plant back to its default place (the menu commands fill
  // it in).
  void DefPosClick();

  // --- MainWindowServices
  void ActivateAlarmRelays(int mcu, int relay, int seconds) override;
  void AddProduction(int count, double kilos) override;
  void ShowProduction(double value) override;
  void ShowWasherState(int machine, int kilo, int classification, int dosingGroup, int customer, int okFlag,
                       const QString& statusText, const QString& messageLines) override;
  void ShowBagData(int viewRow, int tunnel, int module, int program, int customer, double kilo) override;
  void ShowPressures(const QString& water, int waterColour, const QString& air, int airColour) override;
  int CountQueuedWashers() override;
  void ShowTimeBasedWarning(const QString& text) override;

  // --- ThreadTableOwner
  QString Caption() const override;
  void SetCaption(const QString& caption) override;
  void SetBusyCursor(bool busy) override;
  void CloseWindow() override;
  void RecreateTunnelView() override;
  void ApplyTunnelViewRights() override;
  void ReinitWasherFrame(int washer) override;
  void SaveThreadState(QThread* thread) override;

  // --- log-on and log-off (shell/logon.cpp)
  // 0 the prompt of "Identify", 1 the running-mode panel's gesture, 2 the bottom panel's;
  // back to 0 at every log-on.
  int LogonMode = 0;
  // Logs on: "Identify", a double click on the user panel, and the two gestures.
  void Newuser1Click();
  // Logs off; `sender` is null at start, when the other windows do not exist yet.
  void Loggoff1Click(QObject* sender);
  // A mouse button pressed on the running-mode panel: Shift + right logs on.
  void loggoffdown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
  // A click on the bottom panel; the sixth in a row logs on.
  void BottomBottomPanelClick();
  // Appends a line to the year's log of log-ons in the production folder.
  void LoggUser(const QString& line);
  // Both message lists show or hide the administrators' rows by the pump right.
  void LogOnEventErrorGrids();
  QString UserPanelText() const;
  // Logs the user off; the program starts with nobody logged on.
  void LogOff();
  // The minute timer's automatic log-off of a user idle for an hour.
  void AutomaticLogOff();
  // A menu item (or a submenu's entry) of the window by its object name.
  QAction* MenuItem(const QString& name) const;
  // Closes the production day (run by the IOTimer when today is after ProductionDate).
  void DayChange();
  // Saves both lists to the day files of a date.
  void SaveDayGrids(const QDate& date);
  // --- DayChangeScreen
  void ShowWasherNewDay(int washer) override;
  void StartProductionPanel(const QString& weekSum) override;
  void RebootComputer() override;

  // --- menu commands (main_menu_commands.cpp, menu_programs.cpp)
  // The "Laundry" menu: the folders of site n become the directory settings for the next
  // start, and the window closes.
  void ByttKatalog(int site);
  // A "My Menu" entry: starts its exefile.
  void KjorPrg(const QString& exeFile);
  // The tools launcher and the Admin menu's file viewers, by the item's help context.
  void UltraVNC1Click(int helpContext);
  void Varfil1Click(int helpContext);
  // "Language" (a language file chosen in the language folder) and "Set Uk Language":
  // the windows and both lists show that language until the next start.
  void Language1Click();
  void SetUkLanguage1Click();
  // The main-thread writer of the Micro screen and the energy windows: the message's
  // text is the language file's for its number, and the line goes into the error list
  // (isError) or the event list.
  void AddMessageLine(bool isError, int machineNo, const QDateTime& time, const QString& detail, const QString& text,
                      int eventNo, int colour);
  // The energy recovery's counter and saved total, for the hourly values and the web file.
  void SetEnergyTotals(int counter, int total);
  // The grid pop-up opens on a message bar or list: it offers what belongs there.
  void PrepareGridPopup(QWidget* source);
  // The list the grid pop-up opened on (a bar's own list for a bar), or nullptr.
  TStringGridEvAl* PopupList() const;
  void HideAllMessagesClick();
  void CopyMessageClick();
  void EditMessageClick();
  // The bar and washer box colours of the grid pop-up: a colour dialog, the colour shown
  // and kept in VarFil [Program] under `key`.
  void ColourClick(QWidget* target, const QString& key);
  void TroubleMessagesOffClick(bool off);
  // The panels and buttons of the window.
  void MessageBarClick(bool errors);
  void MessageListClick(bool errors);
  void RestartTimeClick();
  void ClockPanelClick(bool date);
  void ProductionPanelClick(Qt::MouseButton button);
  void TouchKeyboardClick();
  void HygieneBarClick();
  // Arms (true) or disarms the watchdog of the computer control card on the alarm line.
  void StartCCCVakt(bool start);

  // --- the close (main_close.cpp)
  // Asks the questions of a close and starts the stop of the threads; `canClose` is true
  // once nothing runs any more.
  void FormCloseQuery(bool& canClose);
  // The reply to the end of the desktop session: the shutdown dialog counts down, and
  // its Cancel refuses the end (false); otherwise the end goes on (true) and the close
  // that follows asks nothing. `mayAsk`: the session lets a dialog show.
  bool WMQueryEndSession(bool mayAsk = true);
  // Shuts the computer down or reboots it (flags 6: forced reboot; the day change's
  // reboot). Runs the PC's command for it; tests may put their own here.
  std::function<void(int flags)> ShutdownWindows;
  // Deletes the files matching `mask` (folder and name pattern) written more than
  // `days` days ago.
  void DeleteOldFiles(const QString& mask, int days);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildWindow();
  // shell/main_menu.cpp
  void BuildMainMenu();
  // shell/logon.cpp
  void BuildLogonControls();
  // shell/main_menu_commands.cpp
  void ConnectMenuCommands();
  void PanelClick(QWidget* panel, Qt::MouseButton button);
  void ApplyLanguage(const QString& languageFile);
  // A set-up window closed with OK asks for a restart.
  void RestartAfterOk(const QString& className);
  void ShowWasherTable(const QString& className);
  void ShowTunnelTableWindow(const QString& className);
  void TunnelViewClick();
  void ShowWaterFlushingResults();
  void ShowChecklist(int mode);
  void RebuildLaundryMenu(int sites);
  void RebuildMyMenu(int entries);
  void ArrangeWasherBox(bool below);
  void CreateWasherFrames();
  void StartThreads(const StartupLines& lines);
  void StartWatchdog();
  void ReopenWindows();
  void StartCompanionPrograms();
  void ShowRedosingMenus();
  void SwitchFixedOutputs();
  void EndProgram();
  // Connects the alarm buttons and starts the timers that run from the start.
  void SetUpTimerWork();
  // The computer control card's part of a BlinkTimer tick.
  void PollComputerCard();
  // After the change from slave to master: the events list from the shared events file.
  void RebuildEventsFromSharedFile();
  // The clock checks, with the events list for a clock that could not be set.
  TClockChecks ClockChecks();
  // Reads the drum-pipe input; true when it still signals (the events list says so).
  bool DrumPipeStillSignals(std::uint32_t& inputs, bool& read);
  // Connects the session end, the termination signals and the application's quit to
  // the close.
  void SetUpClose();
  // A refused close: the computer card's watchdog is armed again and the timers of the
  // running plant go on.
  void ResumeAfterRefusedClose();
  // The computer's shutdown or reboot command; gives its exit status, -1 when it did not run.
  int RunShutdownCommand(int flags);

  class ActivityWatch;
  class LogonGestures;
  LogonGestures* logonGestures_ = nullptr;
  class PanelClicks;
  PanelClicks* panelClicks_ = nullptr;
  // The bar or list the grid pop-up last opened on.
  QPointer<QWidget> popupSource_;
  // Sets LastActivity from every key press and left click of the application.
  ActivityWatch* activityWatch_ = nullptr;
  std::unique_ptr<TThreadTable> threads_;
  // Where the threads' message lines and standing messages land.
  std::unique_ptr<MessageListLink> messageLink_;
  bool shown_ = false;
  bool closed_ = false;
  // The hourglass shows while the close waits for the threads.
  bool closeCursor_ = false;
  bool layoutSaved_ = false;
  bool comPortError_ = false;
  int exitCode_ = kExitNormal;
  int productionHelpContext_ = 0;
  QString productionHelpKeyword_;
  StartupLines lines_;
  // The event bar's own caption, shown between standing messages.
  QString eventBarCaption_;
  QString errorBarCaption_;

  std::vector<TMaskinFrameOps*> washerFrames_;  // index washer - 1
  // The frames above, freed with the window (before the washer box, their widgets' parent).
  std::vector<std::unique_ptr<TMaskinFrameOps>> ownedWasherFrames_;
  std::vector<QWidget*> energyForms_;           // index plant - 1
  TGrafFormOps* tunnelView_ = nullptr;

  // Widgets
  QVBoxLayout* layout_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QWidget* topPanel_ = nullptr;
  QWidget* centrePanel_ = nullptr;
  QFrame* washerBox_ = nullptr;
  QWidget* washerBoxContent_ = nullptr;
  QWidget* bottomPanel_ = nullptr;
  QWidget* bigButtonPanel_ = nullptr;
  QLabel* produsert1_ = nullptr;
  QLabel* runningModePanel_ = nullptr;
  QLabel* queuePanel_ = nullptr;
  QLabel* restartTimePanel_ = nullptr;
  QCheckBox* rebootCheckBox_ = nullptr;
  QLabel* waterPressurePanel_ = nullptr;
  QLabel* airPressurePanel_ = nullptr;
  QLabel* datePanel_ = nullptr;
  QLabel* timePanel_ = nullptr;
  QLabel* eventBar_ = nullptr;
  QLabel* errorBar_ = nullptr;
  QLabel* hygieneBar_ = nullptr;
  QPushButton* touchButton_ = nullptr;
  QPushButton* alarmResetButton_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QPushButton* restartMachinesButton_ = nullptr;
  QPushButton* defPosButton_ = nullptr;
  QPushButton* flushingButton_ = nullptr;
  QPushButton* troubleSetupButton_ = nullptr;
  TStringGridEvAl* events_ = nullptr;
  TStringGridEvAl* errors_ = nullptr;
  QLabel* userPanel_ = nullptr;
  QLabel* bottomBottomPanel_ = nullptr;
  QMenu* gridPopup_ = nullptr;
  QMenu* userPopup_ = nullptr;

  QMenu* fileMenu_ = nullptr;
  QMenu* tanksMenu_ = nullptr;
  QMenu* tunnelsMenu_ = nullptr;
  QMenu* fileTunnelsMenu_ = nullptr;
  QMenu* washerMenu_ = nullptr;
  QAction* changeAction_ = nullptr;
  QAction* hideWashersAction_ = nullptr;
  QAction* tagEditAction_ = nullptr;
  QAction* editMessageAction_ = nullptr;
  QAction* useMcuDateAction_ = nullptr;
  QAction* waterflushingAction_ = nullptr;
  QAction* heatExchangerAction_ = nullptr;
  QAction* serviceUpdateAction_ = nullptr;
  QAction* redosingAction_ = nullptr;
  QAction* redosingResultsAction_ = nullptr;
  QAction* washerRedosingResultsAction_ = nullptr;
  QAction* showBigButtonsAction_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QAction* recipesAction_ = nullptr;
  QAction* dosingSetupsAction_ = nullptr;
  QAction* tunnelRecipesAction_ = nullptr;
  QAction* tunnelDosingSetupsAction_ = nullptr;
  QAction* tunnelConfigurationAction_ = nullptr;
  QAction* tunnelViewAction_ = nullptr;
  QAction* closeAction_ = nullptr;

  QTimer* blinkTimer_ = nullptr;
  QTimer* ioTimer_ = nullptr;
  QTimer* minuttTimer_ = nullptr;
  QTimer* noedTimer_ = nullptr;
  QTimer* killTimer_ = nullptr;
  QTimer* heartBeatTimer_ = nullptr;
};

// The one instance, set while it exists.
extern TZovMCUControl* ZovMCUControl;
