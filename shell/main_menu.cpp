// The main window's menus: the main menu bar, the pop-up menu of the message bars and
// lists, and the pop-up of the user panel. Every item carries an object name by which the
// log-on's rights table and the commands find it; items that pick a tool, a file or a
// mode carry that number as their help context.
#include "shell/main_window.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/form_translation.h"
#include "shell/identification.h"

namespace {

// A Submenu creates a QMenu that later entries can name as their parent. A Separator is added
// through its parent menu's addSeparator, so it must name a parent.
enum class EntryKind { Item, Checkable, Submenu, Separator };

// One row of the menu table; BuildMainMenu turns each row into an action or a submenu, in table
// order.
struct MenuEntry {
  // The object name of the menu the entry belongs to; nullptr: the menu bar.
  const char* parent;
  // Object name used by MenuItem and kHiddenAtStart to find the entry. For a submenu it is the
  // QMenu's own name, and for other kinds it is the action's name.
  const char* name;
  // Latin-1 text used as the item's text as it stands; no translation happens in this file.
  const char* caption;
  EntryKind kind = EntryKind::Item;
  // Key text parsed by QKeySequence, such as "Ctrl+F12"; nullptr sets no shortcut.
  const char* shortcut = nullptr;
  // Stored under kHelpContextProperty only when above 0. A picking item such as Json1 carries 12;
  // 0 leaves the property unset.
  int helpContext = 0;
};

// These two names are registered as menus before the table is read. Entries can therefore put
// items into the pop-ups, which are never on the menu bar.
constexpr char kGridPopup[] = "GridPopupMenu";
constexpr char kUserPopup[] = "UserPopupMenu";

using K = EntryKind;

// In the order the items stand in their menus.
constexpr MenuEntry kMenuEntries[] = {
    {nullptr, "File1", "File", K::Submenu},
    {"File1", "WashExtractors1", "WashExtractors", K::Submenu},
    {"WashExtractors1", "WasherRecipes1", "Recipes", K::Item, "Ctrl+A"},
    {"WashExtractors1", "WasherDosingSetups1", "DosingSetups", K::Item, "Ctrl+B"},
    {"WashExtractors1", "WasherConfiguration1", "Configuration", K::Item, "Ctrl+C"},
    {"WashExtractors1", "WasherProcess1", "Process", K::Item, "Ctrl+E"},
    {"WashExtractors1", "WasherRedosingResults1", "Redosing results"},
    {"WashExtractors1", "Waterflushingresult1", "Waterflushing result"},
    {"File1", "FileTunnels1", "Tunnels", K::Submenu},
    {"FileTunnels1", "TunnelRecipes1", "Recipes", K::Item, "F1"},
    {"FileTunnels1", "TunnelDosingSetups1", "DosingSetups", K::Item, "F2"},
    {"FileTunnels1", "TunnelConfiguration1", "Configuration", K::Item, "F3"},
    {"File1", "Service1", "Service", K::Submenu},
    {"Service1", "Language1", "Language", K::Item, "Ctrl+L"},
    {"Service1", "ServiceBook1", "Service Book", K::Item, "Ctrl+S"},
    {"Service1", "SystemService1", "System Service", K::Item, nullptr, 5},
    {"Service1", "ConstructorOnly1", "Constructor Only", K::Item, "F12"},
    {"Service1", "SetUkLanguage1", "Set Uk Language", K::Item, "Ctrl+U"},
    {"Service1", "ServiceUpdate1", "Service Update"},
    {"File1", "MCU1IO1", "MCU-1 I/O", K::Item, "Ctrl+M"},
    {"File1", "MCU2IO1", "MCU-2 I/0", K::Item, "Ctrl+N"},
    {"File1", "MCU3IO1", "MCU-3 I/O"},
    {"File1", "MCUOutputs1", "MCU Outputs"},
    {"File1", "ComputerIO1", "Computer I/O"},
    {"File1", "Laundry1", "Laundry", K::Submenu},
    {"File1", "MyMenu1", "My Menu", K::Submenu},
    {"File1", "FTPStatus1", "FTP Status"},
    {"File1", "Chat1", "Chat", K::Item, "Ctrl+F12"},
    {"File1", "FileSeparator1", "", K::Separator},
    {"File1", "Close1", "Close"},

    {nullptr, "Tunnels1", "Tunnels", K::Submenu},
    {"Tunnels1", "TunnelView1", "Tunnels", K::Item, "Ctrl+T"},
    {"Tunnels1", "Redosing1", "Redosing"},

    {nullptr, "Users1", "Users", K::Submenu},
    {"Users1", "Loggoff1", "Log off", K::Item, "Ctrl+O"},
    {"Users1", "Newuser1", "Identify", K::Item, "Ctrl+I"},
    {"Users1", "SetupUsers1", "Setup users"},

    {nullptr, "Counters1", "Counters", K::Submenu},
    {"Counters1", "CountersWindow1", "Counters", K::Item, "F4"},

    {nullptr, "Tanks1", "Tanks", K::Submenu},
    {"Tanks1", "TanksView1", "Tanks", K::Item, "F11"},
    {"Tanks1", "Daytanks1", "Daytanks"},
    {"Tanks1", "HeatExchanger1", "HeatExchanger"},
    {"Tanks1", "Hypotankdosing1", "Hypotankdosing"},

    {nullptr, "Util1", "Util", K::Submenu},
    {"Util1", "Setup1", "Setup"},
    {"Util1", "Terminals1", "Terminals"},
    {"Util1", "Directories1", "Directories"},
    {"Util1", "Languagefile1", "Language file"},
    {"Util1", "Customers1", "Customers"},
    {"Util1", "Tagedit1", "Tag edit"},
    {"Util1", "Log1", "Log", K::Submenu},
    {"Log1", "LogTunnel1", "Tunnel"},
    {"Log1", "LogWashExtractors1", "WashExtractors"},
    {"Log1", "LogDigital1", "Digital"},
    {"Log1", "LogAnalog1", "Analog"},
    {"Log1", "LogErrors1", "Errors"},
    {"Log1", "LogDosTimers1", "DosTimers"},
    {"Util1", "Products1", "Products"},
    {"Util1", "MachinesGroups1", "Machines/Groups"},
    {"Util1", "Groups1", "Groups"},
    {"Util1", "VariableSettings1", "Variable settings"},
    {"Util1", "MvcCards1", "MVC cards"},
    {"Util1", "UtilService1", "Service", K::Item, nullptr, 5},
    {"Util1", "Web1", "Web"},

    {nullptr, "About1", "About"},
    {nullptr, "Restore1", "Restore"},

    {nullptr, "Admin1", "Admin", K::Submenu},
    {"Admin1", "ChecklistSystem1", "Checklist System", K::Item, nullptr, 1},
    {"Admin1", "CheckListComputer1", "CheckList Computer", K::Item, nullptr, 2},
    {"Admin1", "OnSiteTraining1", "On Site Training", K::Item, nullptr, 3},
    {"Admin1", "MicroReport1", "Micro Report", K::Item, nullptr, 4},
    {"Admin1", "AdminSeparator1", "", K::Separator},
    {"Admin1", "Varfil1", "Varfil", K::Item, nullptr, 1},
    {"Admin1", "Json1", "Json", K::Item, nullptr, 12},
    {"Admin1", "Varfil21", "Varfil2", K::Item, nullptr, 2},
    {"Admin1", "AdminLanguage1", "Language", K::Item, nullptr, 3},
    {"Admin1", "MCUStatus1", "MCU Status", K::Item, nullptr, 4},
    {"Admin1", "Forms1", "Forms", K::Item, nullptr, 5},
    {"Admin1", "Customerfile1", "Customer file", K::Item, nullptr, 6},
    {"Admin1", "Autorestart1", "Autorestart", K::Item, nullptr, 15},
    {"Admin1", "Stoperrors1", "Stop errors", K::Item, nullptr, 16},
    {"Admin1", "Sitefile1", "Site file", K::Item, nullptr, 10},
    {"Admin1", "Hygienereport1", "Hygiene stop report", K::Item, nullptr, 13},
    {"Admin1", "FtpZiperrors1", "FtpZip errors", K::Item, nullptr, 14},

    {nullptr, "Tools1", "Tools", K::Submenu},
    {"Tools1", "SystemApplications1", "System Applications", K::Submenu},
    {"SystemApplications1", "CommandProcessor1", "Windows Command Processor", K::Item, nullptr, 21},
    {"SystemApplications1", "TotalCommander1", "Total Commander", K::Item, nullptr, 22},
    {"SystemApplications1", "ProcessExplorer1", "Sysinternals Process Explorer", K::Item, nullptr, 23},
    {"SystemApplications1", "RegistryEditor1", "Registry Editor", K::Item, nullptr, 24},
    {"SystemApplications1", "ControlPanel1", "Windows Control Panel", K::Item, nullptr, 25},
    {"SystemApplications1", "EventViewer1", "Event Viewer", K::Item, nullptr, 26},
    {"SystemApplications1", "gpedit1", "gpedit", K::Item, nullptr, 27},
    {"SystemApplications1", "IP1", "IP", K::Item, nullptr, 28},
    {"SystemApplications1", "ChangeComputername1", "Change Computername", K::Item, nullptr, 20},
    {"SystemApplications1", "UseMCUDate1", "UseMCUDate", K::Checkable},
    {"Tools1", "Various1", "Various", K::Submenu},
    {"Various1", "Calculator1", "Windows Calculator", K::Item, nullptr, 30},
    {"Various1", "Notepad1", "Notepad", K::Item, nullptr, 31},
    {"Various1", "CharMap1", "Char Map", K::Item, nullptr, 32},
    {"Tools1", "ScreenShot1", "Screen Shot", K::Item, nullptr, 41},
    {"Tools1", "AdjustProductNames1", "Adjust Product Names", K::Item, nullptr, 42},
    {"Tools1", "Energymodification1", "Energy modification", K::Item, nullptr, 43},
    {"Tools1", "TeamViewer1", "TeamViewer", K::Item, nullptr, 47},
    {"Tools1", "SiteTraining1", "Site Training", K::Item, nullptr, 3},
    {"Tools1", "Reports1", "Reports"},

    {nullptr, "PomraMicro1", "Pomra-Micro"},
    {nullptr, "RedosingResults1", "Redosing results"},
    {nullptr, "Webdata1", "Web-data"},

    {kGridPopup, "EventBarColor1", "EventBar Color"},
    {kGridPopup, "ErrorBarColor1", "ErrorBar Color"},
    {kGridPopup, "MachineBoxColor1", "MachineBoxColor"},
    {kGridPopup, "Hideallmessages1", "Hide all messages", K::Checkable},
    {kGridPopup, "Copymessage1", "Copy message"},
    {kGridPopup, "Editmessage1", "Edit message"},
    {kGridPopup, "HideWashers1", "Hide Washers", K::Checkable},
    {kGridPopup, "Change1", "Change", K::Checkable},
    {kGridPopup, "Showbigbuttons1", "Show big buttons", K::Checkable},
    {kGridPopup, "Deactivatewatchdog1", "Deactivate  watchdog", K::Checkable},
    {kGridPopup, "EventsSetups1", "Events Setups"},

    {kUserPopup, "Settroublemessagesoff1", "Set trouble messages off", K::Checkable},
};

// Items hidden until the start or a log-on shows them.
constexpr const char* kHiddenAtStart[] = {
    "WasherProcess1", "SystemService1", "FTPStatus1", "Chat1",       "Laundry1",    "MyMenu1",
    "UtilService1",   "Admin1",         "Hypotankdosing1", "Deactivatewatchdog1", "Settroublemessagesoff1",
};

}  // namespace

// Builds every menu in one pass over kMenuEntries. A parent is looked up only among menus already
// created, so a submenu row must come before its children. An item or submenu naming an unknown
// parent gets nullptr from the hash and lands on the menu bar. The named actions are then hidden
// as listed, and pointers to those used elsewhere are kept.
void TZovMCUControl::BuildMainMenu() {
  menuBar_ = new QMenuBar(this);
  // Setting the bar through the layout puts it above the layout's contents rather than inside
  // them.
  layout_->setMenuBar(menuBar_);
  QHash<QString, QMenu*> menus;
  for (const char* name : {kGridPopup, kUserPopup}) {
    // The pop-ups are children of the window, so findChild in MenuItem also finds their items.
    auto* popup = new QMenu(this);
    popup->setObjectName(QLatin1String(name));
    menus.insert(QLatin1String(name), popup);
  }
  gridPopup_ = menus.value(QLatin1String(kGridPopup));
  userPopup_ = menus.value(QLatin1String(kUserPopup));

  // Each add appends, so the table order is the order on screen.
  for (const MenuEntry& entry : kMenuEntries) {
    const QString caption = QString::fromLatin1(entry.caption);
    QMenu* parent = entry.parent ? menus.value(QLatin1String(entry.parent)) : nullptr;
    QAction* action = nullptr;
    switch (entry.kind) {
      case K::Submenu: {
        QMenu* menu = parent ? parent->addMenu(caption) : menuBar_->addMenu(caption);
        menu->setObjectName(QLatin1String(entry.name));
        menus.insert(menu->objectName(), menu);
        // Taking the menu's own action lets the shortcut and help context below apply to the
        // submenu's entry in its parent.
        action = menu->menuAction();
        break;
      }
      case K::Separator:
        action = parent->addSeparator();
        break;
      case K::Item:
      case K::Checkable:
        action = parent ? parent->addAction(caption) : menuBar_->addAction(caption);
        // Set explicitly for plain items too, so only Checkable rows get a check mark.
        action->setCheckable(entry.kind == K::Checkable);
        break;
    }
    if (entry.kind != K::Submenu) action->setObjectName(QLatin1String(entry.name));
    if (entry.shortcut) action->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
    if (entry.helpContext > 0) action->setProperty(kHelpContextProperty, entry.helpContext);
  }
  // Runs after every entry exists. For a submenu such as Admin1, MenuItem returns its menuAction,
  // so the whole menu disappears from the bar.
  for (const char* name : kHiddenAtStart) MenuItem(QLatin1String(name))->setVisible(false);

  // Menus and actions that other code uses directly are kept in members rather than searched by
  // name each time.
  fileMenu_ = menus.value(QStringLiteral("File1"));
  fileTunnelsMenu_ = menus.value(QStringLiteral("FileTunnels1"));
  tanksMenu_ = menus.value(QStringLiteral("Tanks1"));
  tunnelsMenu_ = menus.value(QStringLiteral("Tunnels1"));
  washerMenu_ = menus.value(QStringLiteral("WashExtractors1"));
  auto item = [this](const char* name) { return MenuItem(QLatin1String(name)); };
  changeAction_ = item("Change1");
  hideWashersAction_ = item("HideWashers1");
  tagEditAction_ = item("Tagedit1");
  editMessageAction_ = item("Editmessage1");
  useMcuDateAction_ = item("UseMCUDate1");
  waterflushingAction_ = item("Waterflushingresult1");
  heatExchangerAction_ = item("HeatExchanger1");
  serviceUpdateAction_ = item("ServiceUpdate1");
  redosingAction_ = item("Redosing1");
  redosingResultsAction_ = item("RedosingResults1");
  washerRedosingResultsAction_ = item("WasherRedosingResults1");
  showBigButtonsAction_ = item("Showbigbuttons1");
  aboutAction_ = item("About1");
  recipesAction_ = item("WasherRecipes1");
  dosingSetupsAction_ = item("WasherDosingSetups1");
  tunnelRecipesAction_ = item("TunnelRecipes1");
  tunnelDosingSetupsAction_ = item("TunnelDosingSetups1");
  tunnelConfigurationAction_ = item("TunnelConfiguration1");
  tunnelViewAction_ = item("TunnelView1");
  closeAction_ = item("Close1");

  // Goes through QWidget::close, so the menu's Close takes the same closeEvent path as any other
  // close.
  connect(closeAction_, &QAction::triggered, this, &QWidget::close);
  // These two use toggled, which also fires on a programmatic setChecked, so restoring a saved
  // check state also moves or hides the washer box.
  connect(changeAction_, &QAction::toggled, this, [this](bool below) { ArrangeWasherBox(below); });
  connect(hideWashersAction_, &QAction::toggled, this, [this](bool hide) { washerBox_->setVisible(!hide); });
  // This one uses triggered, which fires only on a user's click. Checking the action from
  // LagStoreKnapper therefore does not rebuild the row a second time.
  connect(showBigButtonsAction_, &QAction::triggered, this, [this](bool on) {
    if (on)
      LagStoreKnapper();
    else
      bigButtonPanel_->hide();
  });
  // The log-off handler is given its own action.
  connect(item("Loggoff1"), &QAction::triggered, this,
          [this] { Guarded(this, [this] { Loggoff1Click(MenuItem(QStringLiteral("Loggoff1"))); }); });
  connect(item("Newuser1"), &QAction::triggered, this, [this] { Guarded(this, [this] { Newuser1Click(); }); });
  // When Identification is null, the item does nothing.
  connect(item("SetupUsers1"), &QAction::triggered, this, [this] {
    if (Identification) Identification->show();
  });
}

// Finds a menu entry by object name anywhere among the window's descendants, returning nullptr
// when no object has that name. A QMenu is answered with its menuAction, so submenus and plain
// items can be shown, hidden or enabled alike.
QAction* TZovMCUControl::MenuItem(const QString& name) const {
  QObject* found = findChild<QObject*>(name);
  if (auto* menu = qobject_cast<QMenu*>(found)) return menu->menuAction();
  return qobject_cast<QAction*>(found);
}
