// What the main window's menus, its grid and user pop-ups, its panels and its buttons do.
// Most commands open a window of another part of the program (shell/menu_windows.h); the
// rest carry their own logic here: the language choice, the message-list commands, the
// colours, the restart time and the clock, and the main-thread message line. Which items
// a user reaches is the log-on's business (shell/logon_rights.cpp); only the grid
// pop-up's administrator items and the panels' click-time checks are decided here.
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include "core/ask_form.h"
#include "core/colour_settings.h"
#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/edit_trans_form.h"
#include "core/file_dialogs.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_window.h"
#include "core/translation.h"
#include "mcu/event_line_writer.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "shell/daily_restart.h"
#include "shell/menu_programs.h"
#include "shell/menu_windows.h"
#include "shell/time_date_set.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"

namespace {

// Section of the var file that the language, the bar colours, the trouble-out flag, the reboot
// choice and the time-based dosing flag are read from or written to.
const QString kMenuProgramSection = QStringLiteral("Program");
// Name of the dynamic property read from a message bar and handed to ShowEventList with the list.
constexpr char kHelpKeywordProperty[] = "HelpKeyword";
// Colour value passed through ColourFromValue to paint the user panel while trouble messages are
// off.
constexpr int kTroubleOutColour = 255;
// Kind numbers handed to the message-window hooks so they can tell the event list from the error
// list.
constexpr int kEventListKind = 1;
constexpr int kErrorListKind = 2;

// Items that open a window of that class and do nothing else.
struct WindowItem {
  const char* item;
  const char* className;
};
// ConnectMenuCommands wires each entry to ShowMenuWindow with its class name. Several items share
// one class, such as the three that open TRedoseringsForm and the two that open TWebForm.
constexpr WindowItem kWindowItems[] = {
    {"WasherRecipes1", "TWashExtractorDosings"},
    {"WasherRedosingResults1", "TRedoseringsForm"},
    {"ConstructorOnly1", "TSystemOppsett"},
    {"ServiceUpdate1", "TZovService"},
    {"MCU1IO1", "TMCUIOForm"},
    {"MCU2IO1", "TMCU2IOForm"},
    {"MCU3IO1", "TMCU3IOForm"},
    {"MCUOutputs1", "TMultiMCUForm"},
    {"ComputerIO1", "TComputerIOForm"},
    {"FTPStatus1", "TFtpVisForm"},
    {"Chat1", "TZovChat"},
    {"Redosing1", "TRedoseringsForm"},
    {"CountersWindow1", "TPumpsAndCnt"},
    {"Daytanks1", "TDagTankForm"},
    {"Hypotankdosing1", "TKlorForm"},
    {"Terminals1", "TTermEditForm"},
    {"Customers1", "TCustomerForm"},
    {"LogTunnel1", "TTunnelRecord"},
    {"LogWashExtractors1", "TMachineRecord"},
    {"LogDigital1", "TDigitalRecord"},
    {"LogAnalog1", "TAnalogRecord"},
    {"LogErrors1", "TErrorRecord"},
    {"LogDosTimers1", "TTidRecord"},
    {"Products1", "TProductSetups"},
    {"MachinesGroups1", "TAllMachineForm"},
    {"Groups1", "TGroupSetups"},
    {"VariableSettings1", "TVariableSettings"},
    {"MvcCards1", "TMVForm"},
    {"Web1", "TWebForm"},
    {"About1", "TAbout"},
    {"Restore1", "TRestoreForm"},
    {"Reports1", "TAutoReportForm"},
    {"PomraMicro1", "TMicroForm"},
    {"RedosingResults1", "TRedoseringsForm"},
    {"Webdata1", "TWebForm"},
};

// Items whose help context picks the checklist's mode, the tool or the file.
constexpr const char* kChecklistItems[] = {"ChecklistSystem1", "CheckListComputer1", "OnSiteTraining1", "MicroReport1",
                                           "SystemService1",   "UtilService1",       "SiteTraining1"};
// Each of these goes to UltraVNC1Click with the action's help-context number, so one handler
// serves all of them.
constexpr const char* kToolItems[] = {"CommandProcessor1", "TotalCommander1", "ProcessExplorer1", "RegistryEditor1",
                                      "ControlPanel1",     "EventViewer1",    "gpedit1",          "IP1",
                                      "ChangeComputername1", "Calculator1",   "Notepad1",         "CharMap1",
                                      "ScreenShot1",       "AdjustProductNames1", "Energymodification1", "TeamViewer1"};
// Each of these goes to Varfil1Click with the action's help-context number as read at the click.
constexpr const char* kViewerItems[] = {"Varfil1", "Json1",       "Varfil21",  "AdminLanguage1",  "MCUStatus1",     "Forms1",
                                        "Customerfile1", "Autorestart1", "Stoperrors1", "Sitefile1", "Hygienereport1", "FtpZiperrors1"};

// Only the Window role changes; the rest of the widget's palette is kept.
void PaintBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

// The paths are cleaned first and compared without regard to case, so "C:/Lang/./UK" and
// "c:/lang/uk" count as the same file. The file system is never asked, so two different spellings
// of one file that clean to different strings still differ.
bool SameFile(const QString& a, const QString& b) {
  return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Clicks on the panels of the window: the message bars, the clock panels, the restart
// time, the production panel and the hygiene bar.
class TZovMCUControl::PanelClicks : public QObject {
 public:
  // Parented to the window, so Qt deletes the filter together with the window that it reports to.
  explicit PanelClicks(TZovMCUControl& window) : QObject(&window), window_(window) {}

 protected:
  // A press that is dragged off the panel and released outside it is no click. The filter always
  // returns false, so the panel still gets every event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!widget || !widget->rect().contains(mouse->position().toPoint())) return false;
    const Qt::MouseButton button = mouse->button();
    // The watched panel is the source handed to Guarded, as the menu actions are for their own
    // handlers.
    window_.Guarded(watched, [this, widget, button] { window_.PanelClick(widget, button); });
    return false;
  }

 private:
  TZovMCUControl& window_;
};

// The hourglass while a window that takes long to build opens.
class BusyWhileOpening {
 public:
  // The cursor is set in the constructor and reset in the destructor, so it comes back on every
  // way out of the scope. Copying is deleted so that no second object can reset it early.
  explicit BusyWhileOpening(ThreadTableOwner& owner) : owner_(owner) { owner_.SetBusyCursor(true); }
  ~BusyWhileOpening() { owner_.SetBusyCursor(false); }
  BusyWhileOpening(const BusyWhileOpening&) = delete;
  BusyWhileOpening& operator=(const BusyWhileOpening&) = delete;

 private:
  ThreadTableOwner& owner_;
};

// Wires each menu item, list and panel to its handler. Calling this twice would connect every
// handler twice, and each click would then run twice.
void TZovMCUControl::ConnectMenuCommands() {
  // Each handler runs inside Guarded with its own action as the source.
  auto on = [this](const char* name, const std::function<void()>& handler) {
    QAction* action = MenuItem(QLatin1String(name));
    connect(action, &QAction::triggered, this, [this, action, handler] { Guarded(action, handler); });
  };
  // Unlike "on", the number is not bound when connecting: the member command gets the action's
  // help-context property as it stands at the trigger.
  auto byHelpContext = [this](const char* name, void (TZovMCUControl::*command)(int)) {
    QAction* action = MenuItem(QLatin1String(name));
    // Read at the click: the log-on changes the file manager's number.
    connect(action, &QAction::triggered, this, [this, action, command] {
      Guarded(action, [this, action, command] { (this->*command)(NumberProperty(action, kHelpContextProperty)); });
    });
  };

  // The class names are string literals in a static table, so the QLatin1String each lambda
  // captures stays valid.
  for (const WindowItem& entry : kWindowItems)
    on(entry.item, [className = QLatin1String(entry.className)] { ShowMenuWindow(className); });
  for (const char* name : kChecklistItems) byHelpContext(name, &TZovMCUControl::ShowChecklist);
  for (const char* name : kToolItems) byHelpContext(name, &TZovMCUControl::UltraVNC1Click);
  for (const char* name : kViewerItems) byHelpContext(name, &TZovMCUControl::Varfil1Click);

  // File
  on("WasherDosingSetups1", [this] { ShowWasherTable(QStringLiteral("TWashExtractorClassifications")); });
  on("WasherConfiguration1", [this] { ShowWasherTable(QStringLiteral("TWashExtractorSettings")); });
  // The busy object lives only while ShowMenuWindow builds and shows the window, and the cursor
  // returns when the lambda ends.
  on("WasherProcess1", [this] {
    BusyWhileOpening busy(*this);
    ShowMenuWindow(QStringLiteral("TMaskinprosess"));
  });
  on("Waterflushingresult1", [this] { ShowWaterFlushingResults(); });
  on("TunnelRecipes1", [this] { ShowTunnelTableWindow(QStringLiteral("TCBWDosings")); });
  on("TunnelDosingSetups1", [this] { ShowTunnelTableWindow(QStringLiteral("TCBWClassifications")); });
  on("TunnelConfiguration1", [this] { ShowTunnelTableWindow(QStringLiteral("TCBWSettings")); });
  on("Language1", [this] { Language1Click(); });
  on("SetUkLanguage1", [this] { SetUkLanguage1Click(); });
  // Opens a text file of the production directory whose name carries the week-based year that
  // DecodeWeek gives for today, so each such year has its own service file.
  on("ServiceBook1", [] {
    OpenTextWindow(ProdDir + QStringLiteral("service") + QString::number(DecodeWeek(zov::Now().date()).weekYear) +
                   QStringLiteral(".txt"));
  });
  // These two menus are handled by QMenu::triggered, so one connection serves whatever items they
  // hold when clicked. A Laundry item switches the catalogue by its help-context number; a MyMenu
  // item runs the program named in its exe-file property.
  for (const char* name : {"Laundry1", "MyMenu1"}) {
    auto* menu = findChild<QMenu*>(QLatin1String(name));
    const bool sites = menu->objectName() == QLatin1String("Laundry1");
    connect(menu, &QMenu::triggered, this, [this, sites](QAction* item) {
      Guarded(item, [this, sites, item] {
        if (sites)
          ByttKatalog(NumberProperty(item, kHelpContextProperty));
        else
          KjorPrg(item->property(kExeFileProperty).toString());
      });
    });
  }

  // Tunnels, Tanks, Util
  on("TunnelView1", [this] { TunnelViewClick(); });
  // Toggles the plant window instead of only showing it.
  on("TanksView1", [] { ToggleMenuWindow(QStringLiteral("TPlantForm")); });
  on("HeatExchanger1", [this] {
    // Null entries of energyForms_ are skipped.
    for (QWidget* form : energyForms_)
      if (form) form->show();
  });
  // Both setups take effect only through the restart that RestartAfterOk starts after OK.
  on("Setup1", [this] { RestartAfterOk(QStringLiteral("TSystemSetup")); });
  on("Directories1", [this] { RestartAfterOk(QStringLiteral("TKatalogCForm")); });
  // LanguageFile is held without its extension (see Language1Click), so ".ini" is added. When no
  // language is loaded there is nothing to open.
  on("Languagefile1", [] {
    if (!LanguageFile.isEmpty()) OpenTextWindow(LanguageFile + QStringLiteral(".ini"));
  });
  on("Tagedit1", [] { ShowMenuWindowModal(QStringLiteral("TEditTransForm")); });
  // An administrator's shift + right click on a message list edits that list's section
  // of the language file; the list's pop-up stays shut for that click.
  for (auto [list, section] : {std::pair{events_, "Events"}, std::pair{errors_, "Errors"}}) {
    // The handler returns without effect unless every condition holds: right button, shift held,
    // administrator, a language file loaded and an EditTransForm made.
    list->OnMouseDown = [this, list, section](Qt::MouseButton button, Qt::KeyboardModifiers shift, int, int) {
      if (button != Qt::RightButton || !(shift & Qt::ShiftModifier) || !AdminAccess || LanguageFile.isEmpty() ||
          !EditTransForm)
        return;
      list->setProperty(kListTextEditProperty, true);
      Guarded(list, [section] {
        EditTransForm->ClearGrid();
        EditTransForm->LoadSection(LanguageFile, QString::fromLatin1(section), 1000, 1);
        EditTransForm->exec();
      });
    };
  }
  // The checked state is stored under "UseMCUDate"; IOTimerTimer reads the action's own checked
  // state before each date check.
  connect(useMcuDateAction_, &QAction::triggered, this, [](bool checked) {
    WriteVarFil(QStringLiteral("program"), QStringLiteral("UseMCUDate"), BoolToText(checked));
  });

  // The grid pop-up and the user panel's pop-up.
  on("EventBarColor1", [this] { ColourClick(eventBar_, QStringLiteral("EventColor")); });
  on("ErrorBarColor1", [this] { ColourClick(errorBar_, QStringLiteral("ErrorColor")); });
  on("MachineBoxColor1", [this] { ColourClick(washerBox_, QStringLiteral("MachineBoxColor")); });
  on("Hideallmessages1", [this] { HideAllMessagesClick(); });
  on("Copymessage1", [this] { CopyMessageClick(); });
  on("Editmessage1", [this] { EditMessageClick(); });
  on("EventsSetups1", [] { ShowMenuWindowModal(QStringLiteral("TAlarmValgForm")); });
  // PrepareGridPopup sets this text again each time the pop-up opens, so both places must use the
  // same two texts.
  connect(hideWashersAction_, &QAction::toggled, this, [this](bool hidden) {
    hideWashersAction_->setText(TranslateText(hidden ? QStringLiteral("Unhide washers") : QStringLiteral("Hide washers")));
  });
  // The time of the toggle is what IOTimerTimer later shows as the time since the watchdog was
  // switched off. BlinkTimerTimer stops polling the computer card while WatchdogDeactivated is
  // set.
  QAction* watchdog = MenuItem(QStringLiteral("Deactivatewatchdog1"));
  connect(watchdog, &QAction::triggered, this, [this](bool deactivated) {
    WatchdogDeactivated = deactivated;
    WatchdogToggledAt = zov::Now();
  });
  // The action's checked state is passed as "off", so checking the item turns trouble messages
  // off.
  QAction* troubleOff = MenuItem(QStringLiteral("Settroublemessagesoff1"));
  connect(troubleOff, &QAction::triggered, this,
          [this, troubleOff](bool off) { Guarded(troubleOff, [this, off] { TroubleMessagesOffClick(off); }); });

  // Panels and buttons.
  panelClicks_ = new PanelClicks(*this);
  for (QWidget* panel : {static_cast<QWidget*>(eventBar_), static_cast<QWidget*>(errorBar_),
                         static_cast<QWidget*>(restartTimePanel_), static_cast<QWidget*>(timePanel_),
                         static_cast<QWidget*>(datePanel_), static_cast<QWidget*>(produsert1_),
                         static_cast<QWidget*>(hygieneBar_)})
    panel->installEventFilter(panelClicks_);
  // The row and column of the click are not used: MessageListClick works from the list's own
  // current row.
  connect(events_, &QTableWidget::cellClicked, this, [this] { Guarded(events_, [this] { MessageListClick(false); }); });
  connect(errors_, &QTableWidget::cellClicked, this, [this] { Guarded(errors_, [this] { MessageListClick(true); }); });
  // Same wrapping as "on", for push buttons and check boxes.
  auto button = [this](QAbstractButton* control, const std::function<void()>& handler) {
    connect(control, &QAbstractButton::clicked, this, [this, control, handler] { Guarded(control, handler); });
  };
  button(troubleSetupButton_, [] { ShowMenuWindow(QStringLiteral("TTrobbelSetups")); });
  button(flushingButton_, [this] { ShowWaterFlushingResults(); });
  // The check box has no handler of its own: its state is saved by RestartTimeClick.
  button(rebootCheckBox_, [this] { RestartTimeClick(); });
  button(touchButton_, [this] { TouchKeyboardClick(); });
  button(defPosButton_, [this] { DefPosClick(); });
}

// The production panel takes any button, since a right click by an administrator opens the report
// window; every other panel reacts only to the left button.
void TZovMCUControl::PanelClick(QWidget* panel, Qt::MouseButton button) {
  if (panel == produsert1_) {
    ProductionPanelClick(button);
    return;
  }
  if (button != Qt::LeftButton) return;
  if (panel == eventBar_ || panel == errorBar_)
    MessageBarClick(panel == errorBar_);
  else if (panel == restartTimePanel_)
    RestartTimeClick();
  else if (panel == timePanel_ || panel == datePanel_)
    ClockPanelClick(panel == datePanel_);
  else if (panel == hygieneBar_)
    HygieneBarClick();
}

// --------------------------------------------------------------------------- windows

void TZovMCUControl::RestartAfterOk(const QString& className) {
  // A cancelled window leaves everything as it was. After OK the main window closes with
  // RestartRequested set.
  if (!ShowMenuWindowModal(className)) return;
  // The new settings take effect at the next start.
  RestartRequested = true;
  close();
}

// If the washer dosing part provides the hook, washer 1 is selected each time, before the window
// shows.
void TZovMCUControl::ShowWasherTable(const QString& className) {
  if (WasherDosing().SelectTableWasher) WasherDosing().SelectTableWasher(1);
  ShowMenuWindow(className);
}

void TZovMCUControl::ShowTunnelTableWindow(const QString& className) {
  // An open table keeps the tunnel it shows and only comes to the front.
  if (!MenuWindowVisible(className) && TunnelDosing().SelectTableTunnel) TunnelDosing().SelectTableTunnel(1);
  ShowMenuWindow(className);
}

void TZovMCUControl::TunnelViewClick() {
  // The view is being made again for new tunnel threads.
  if (threads_->RestartingThreads()) return;
  // No view object, or a view without a window, makes the click do nothing.
  QWidget* view = tunnelView_ ? tunnelView_->Window() : nullptr;
  if (!view) return;
  if (view->isVisible()) {
    view->close();
  } else {
    view->show();
    view->raise();
  }
}

// When the reports part gives no hook, the item does nothing.
void TZovMCUControl::ShowWaterFlushingResults() {
  if (Reports().ShowWaterFlushingResults) Reports().ShowWaterFlushingResults();
}

// The mode is the menu item's help-context number (see kChecklistItems).
void TZovMCUControl::ShowChecklist(int mode) {
  if (Reports().ShowChecklist) Reports().ShowChecklist(mode);
}

// --------------------------------------------------------------------------- language

void TZovMCUControl::Language1Click() {
  // The chosen path must end in ".ini" for the cut below to leave the bare name.
  const QString chosen = ChooseOpenFile(this, TranslateText(QStringLiteral("Language")), LanguageDir,
                                        TranslateText(QStringLiteral("Language files")) + QStringLiteral(" (*.ini)"));
  // A cancel gives an empty path, and anything of four characters or fewer cannot hold a name
  // before ".ini"; both leave the language as it was. "C:/lang/DE.ini" becomes "C:/lang/DE".
  if (chosen.size() <= 4) return;
  ApplyLanguage(chosen.left(chosen.size() - 4));
}

void TZovMCUControl::SetUkLanguage1Click() {
  ApplyLanguage(LanguageDir + QStringLiteral("UK"));
  // The language-file item hides only when UK differs from the PC's configured language.
  if (TemporaryLanguage) MenuItem(QStringLiteral("Languagefile1"))->setVisible(false);
}

// The forms and both message lists are translated before the flag is set, and the configured
// language defaults to "UK". With Language=DE in the var file, applying LanguageDir+"UK" sets
// TemporaryLanguage, and Edit message is disabled even for an administrator.
void TZovMCUControl::ApplyLanguage(const QString& languageFile) {
  SetLanguageFile(languageFile);
  TranslateAllForms();
  events_->Retranslate();
  errors_->Retranslate();
  const QString configured = LanguageDir + ReadVarFil(kMenuProgramSection, QStringLiteral("Language"), QStringLiteral("UK"));
  // Texts edited in place would go into a language the PC does not use.
  TemporaryLanguage = !SameFile(languageFile, configured);
  editMessageAction_->setEnabled(AdminAccess && !TemporaryLanguage);
}

// --------------------------------------------------------------------------- message lines

void TZovMCUControl::AddMessageLine(bool isError, int machineNo, const QDateTime& time, const QString& detail,
                                    const QString& text, int eventNo, int colour) {
  // Builds "M<machine>;<colour>;<time>;" in front of the composed text: machine 3 with colour 255
  // gives "M3;255;" followed by TimeText's time and ";".
  const QString prefix = QLatin1Char('M') + QString::number(machineNo) + QLatin1Char(';') + QString::number(colour) +
                         QLatin1Char(';') + TimeText(time.time()) + QLatin1Char(';');
  AddMessageLine(isError, ComposeEventLine(prefix, eventNo, EventMessageText(isError, eventNo, text), detail));
}

// EnergyCounterNow is what MinuttTimerTimer copies into LastEnergyKwh at each new hour while JSON
// export is on.
void TZovMCUControl::SetEnergyTotals(int counter, int total) {
  EnergyCounterNow = counter;
  EnergySavedTotal = total;
}

// --------------------------------------------------------------------------- grid pop-up

TStringGridEvAl* TZovMCUControl::PopupList() const {
  // A list and its bar both lead to that list; any other source gives null, and every pop-up
  // handler then does nothing.
  const QWidget* source = popupSource_.data();
  if (source == events_ || source == eventBar_) return events_;
  if (source == errors_ || source == errorBar_) return errors_;
  return nullptr;
}

// Runs before the pop-up shows; the item handlers later find their list through the source stored
// here.
void TZovMCUControl::PrepareGridPopup(QWidget* source) {
  popupSource_ = source;
  const bool admin = AdminAccess;
  const bool list = source == events_ || source == errors_;
  TStringGridEvAl* grid = PopupList();
  // Each bar's colour item shows only on its own bar, and only for an administrator.
  MenuItem(QStringLiteral("EventBarColor1"))->setVisible(source == eventBar_ && admin);
  MenuItem(QStringLiteral("ErrorBarColor1"))->setVisible(source == errorBar_ && admin);
  QAction* hideAll = MenuItem(QStringLiteral("Hideallmessages1"));
  // Hide all shows on the event bar for anyone and on either list only for an administrator; it
  // never shows on the error bar.
  hideAll->setVisible(source == eventBar_ || (list && admin));
  hideAll->setChecked(grid && grid->HiddenRowCount() > 0);
  MenuItem(QStringLiteral("Copymessage1"))->setVisible(list && admin);
  // Visible on a list whenever a language is loaded; whether it is enabled was decided in
  // ApplyLanguage.
  editMessageAction_->setVisible(list && !LanguageFile.isEmpty());
  const bool washers = NumberOfWashers > 0;
  hideWashersAction_->setVisible(list && admin && washers);
  // With no washers the text stays "Hide washers" even while the action is checked.
  hideWashersAction_->setText(TranslateText(hideWashersAction_->isChecked() && washers ? QStringLiteral("Unhide washers")
                                                                                        : QStringLiteral("Hide washers")));
  changeAction_->setVisible(list && admin);
  showBigButtonsAction_->setVisible(list && admin);
}

void TZovMCUControl::HideAllMessagesClick() {
  TStringGridEvAl* grid = PopupList();
  if (!grid) return;
  // A constructor log-on with more than one row in the error list is first offered removal of
  // today's error file. On Yes the list is emptied and the file deleted; either way the collapse
  // toggle below still runs.
  if (grid == errors_ && IsConstructorCode(LogonName) && grid->Model().RowCount() > 1) {
    const QString file = DayMessageFileName(QLatin1Char('2'), zov::Now().date());
    zov::MessageBoxRequest box;
    box.caption = file;
    box.text = TranslateText(QStringLiteral("Remove error file"));
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    if (zov::ShowBox(box) == zov::IdYes) {
      grid->Clear();
      QFile::remove(zov::ResolvePath(file));
    }
  }
  // Collapses when nothing is hidden, otherwise shows all rows again; the check mark then follows
  // the result.
  grid->SetCollapsed(grid->HiddenRowCount() == 0);
  MenuItem(QStringLiteral("Hideallmessages1"))->setChecked(grid->HiddenRowCount() > 0);
}

void TZovMCUControl::CopyMessageClick() {
  if (TStringGridEvAl* grid = PopupList()) grid->CopySelection();
}

void TZovMCUControl::EditMessageClick() {
  TStringGridEvAl* grid = PopupList();
  if (!grid || !MessageWindows().EditMessageText) return;
  const int row = grid->currentRow();
  // Row 0 is never edited, nor any row past the model's last row.
  if (row < 1 || row > grid->Model().LastRow()) return;
  const QString message = grid->Model().Cell(TEventListModel::kMessageColumn, row);
  const int colon = message.indexOf(QLatin1Char(':'));
  if (colon < 0) return;
  bool numeric = false;
  // The message number is the text before the first colon, and the parameter count is the number
  // of "(" after it. "17: Pump (1) stopped (2)" gives number 17 and two parameters; text with no
  // colon, or a non-numeric part before it, edits nothing.
  const int number = message.left(colon).trimmed().toInt(&numeric);
  if (!numeric) return;
  const int parameters = static_cast<int>(message.mid(colon + 1).count(QLatin1Char('(')));
  MessageWindows().EditMessageText(grid->objectName(), number, parameters,
                                   grid == errors_ ? kErrorListKind : kEventListKind);
}

void TZovMCUControl::ColourClick(QWidget* target, const QString& key) {
  // The dialog starts from the target's present Window colour.
  const QColor chosen = QColorDialog::getColor(target->palette().color(QPalette::Window), this, QString(),
                                               QColorDialog::DontUseNativeDialog);
  // A cancelled dialog gives an invalid colour, so nothing is painted or saved.
  if (!chosen.isValid()) return;
  PaintBackground(target, chosen);
  WriteVarFil(kMenuProgramSection, key, QString::number(ColourValueOf(chosen)));
}

// Checking the item (off true) hides the event bar and paints the user panel; unchecking shows the
// bar and gives the panel the application's button colour again. The choice is saved as
// TroubleOut.
void TZovMCUControl::TroubleMessagesOffClick(bool off) {
  TroubleOutEnabled = off;
  eventBar_->setVisible(!off);
  WriteVarFil(kMenuProgramSection, QStringLiteral("TroubleOut"), BoolToText(off));
  PaintBackground(userPanel_, off ? ColourFromValue(kTroubleOutColour) : QApplication::palette().color(QPalette::Button));
}

// --------------------------------------------------------------------------- panels

void TZovMCUControl::MessageBarClick(bool errors) {
  if (!MessageWindows().ShowEventList) return;
  QLabel* bar = errors ? errorBar_ : eventBar_;
  // The caption is looked up in the Events or Errors section by the bar's tag number, with the
  // caption saved by SetUpTimerWork passed along, since the bar's own text may be blinking.
  const QString caption = TranslateSectionText(errors ? QStringLiteral("Errors") : QStringLiteral("Events"),
                                               NumberProperty(bar, kTagProperty),
                                               errors ? errorBarCaption_ : eventBarCaption_);
  MessageWindows().ShowEventList(caption, errors ? errors_ : events_, bar->property(kHelpKeywordProperty).toString(),
                                 errors ? kErrorListKind : kEventListKind);
}

void TZovMCUControl::MessageListClick(bool errors) {
  if (MessageWindows().ShowMessageDetail)
    MessageWindows().ShowMessageDetail(errors ? errors_ : events_, errors ? kErrorListKind : kEventListKind);
}

// Only an administrator with an AskForm gets here past the first line. The panel text is edited in
// place, and only a confirmed text that parses as a time of day replaces StopTime, the panel and
// the directory setting.
void TZovMCUControl::RestartTimeClick() {
  if (!AdminAccess || !AskForm) return;
  QString text = restartTimePanel_->text();
  bool confirmed = false;
  AskForm->Ask(TranslateText(QStringLiteral("Auto restart software")),
               TranslateText(QStringLiteral("Time/clock for the restart")), text, confirmed, true);
  if (confirmed) {
    QTime time;
    if (TDailyRestart::ParseStopTime(text, time) == TDailyRestart::StopTimeKind::Time) {
      StopTime = time;
      restartTimePanel_->setText(text);
      // This PC's own value, whatever directory file it names.
      WriteDirectorySetting(true, QStringLiteral("StopTime"), text);
    } else {
      // The old time stays.
      ShowErrorBox(QStringLiteral("StopTime"), QStringLiteral("Invalid time: ") + text);
    }
  }
  // Saved on every administrator call, even a cancelled one, because clicks on the reboot check
  // box land here as well.
  WriteVarFil(kMenuProgramSection, QStringLiteral("RebootComputer"), BoolToText(rebootCheckBox_->isChecked()));
}

void TZovMCUControl::ClockPanelClick(bool date) {
  if (!TimeDateSet) return;
  // MinuttTimerTimer writes the date and the time again at its next tick.
  TimeDateSet->exec();
  // The pickers' time, set on the PC or not.
  const QDateTime picked = TimeDateSet->PickedTime();
  if (date)
    datePanel_->setText(DateText(picked.date()));
  else
    timePanel_->setText(picked.time().toString(QStringLiteral("HH:mm")));
}

void TZovMCUControl::ProductionPanelClick(Qt::MouseButton button) {
  // Any other click, including a right click by a non-administrator, brings every other visible
  // top-level window to the front.
  if (button == Qt::RightButton && AdminAccess) {
    ShowMenuWindow(QStringLiteral("TAutoReportForm"));
    return;
  }
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this && window->isVisible()) window->raise();
}

void TZovMCUControl::HygieneBarClick() {
  // Only constructor access; the bar is hidden and the flag written, and nothing here shows the
  // bar again.
  if (!ConstructorAccess) return;
  WriteVarFil(kMenuProgramSection, QStringLiteral("TimeBasedDosing"), QStringLiteral("False"));
  hygieneBar_->hide();
}
