/*
 * Holds the table of log-on and log-off rules and the helpers that apply it to the main window's
 * objects by object name. ApplyLogonRules walks the table in order and skips rules of the other
 * phase. For each remaining rule it finds the named object under the window and sets the one
 * property the rule names to what the rule's predicate returns for the facts. An item it cannot
 * find is collected by name, and the walk goes on. SetItemProperty and ItemPropertyValue handle a
 * menu, an action and a widget each in its own way, so a rule need not know which kind of object
 * carries its name.
 */
#include "shell/logon_rights.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

using F = const LogonFacts&;
using P = ItemProperty;
// Short names that keep each table row on one line; they carry no meaning beyond the two phases.
constexpr LogonPhase kOn = LogonPhase::LogOn;
constexpr LogonPhase kOff = LogonPhase::LogOff;

// The predicates are plain functions taking the facts. The table's value field is a function
// pointer, so every entry must be a function like these or a lambda without captures, which
// converts to one.
bool Always(F) { return true; }
bool Never(F) { return false; }
bool Admin(F f) { return f.admin; }
bool Constructor(F f) { return f.constructor; }
bool NotMicro(F f) { return !f.micro; }
// One instantiation per right field. Granted returns false for a field outside
// 1..kRightFieldCount, so a wrong field number yields a disabled item rather than an out-of-range
// read.
template <int field>
bool Right(F f) {
  return f.Granted(field);
}

// Rules run top to bottom within a phase, and each sets one property, so an item can have several
// rows: "Log1" is shown only for the constructor but enabled for any administrator. An item the
// log-off part does not name keeps, as far as this table goes, whatever the last log-on set.
// "TanksView1" is one example: it has a log-on rule but no log-off rule. "Tanks1" is enabled at
// log-off by its Always rule.
const LogonRule kRules[] = {
    // --- log-on
    // The constructor code opens the constructor's items.
    {kOn, "ConstructorOnly1", P::Enabled, Constructor},
    {kOn, "Log1", P::Visible, Constructor},
    {kOn, "RegistryEditor1", P::Visible, Constructor},
    {kOn, "gpedit1", P::Visible, Constructor},
    {kOn, "SetupUsers1", P::Enabled, Admin},
    // The restore overwrites VarFil.ini, its users included: an administrator's, unless
    // this PC's administrator settings keep the restore away.
    {kOn, "Restore1", P::Enabled, [](F f) { return f.admin && !f.restoreDisabled; }},
    {kOn, "Chat1", P::Visible, Admin},
    // The rights of the row, field by field.
    {kOn, "File1", P::Enabled, Right<RightMainMenu>},
    {kOn, "Webdata1", P::Enabled, Right<RightMainMenu>},
    {kOn, "WashExtractors1", P::Enabled, [](F f) { return f.Granted(RightWashExtractors) && f.washers > 0; }},
    {kOn, "WasherRecipes1", P::Enabled, Right<RightWasherDosings>},
    {kOn, "WasherDosingSetups1", P::Enabled, Right<RightWasherDosingSetups>},
    {kOn, "WasherConfiguration1", P::Enabled, Right<RightWasherConfiguration>},
    {kOn, "FileTunnels1", P::Enabled, [](F f) { return f.Granted(RightTunnels) && f.tunnels > 0; }},
    {kOn, "Tunnels1", P::Enabled, [](F f) { return f.Granted(RightTunnels) && f.tunnels > 0; }},
    {kOn, "TunnelRecipes1", P::Enabled, Right<RightTunnelDosings>},
    {kOn, "TunnelDosingSetups1", P::Enabled, Right<RightTunnelDosingSetups>},
    {kOn, "TunnelConfiguration1", P::Enabled, Right<RightTunnelConfiguration>},
    {kOn, "UtilService1", P::Enabled, Right<RightFieldCalibratePumps>},
    {kOn, "Service1", P::Enabled, Right<RightService>},
    {kOn, "ServiceUpdate1", P::Enabled, Right<RightServiceUpdate>},
    {kOn, "Language1", P::Enabled, Right<RightLanguage>},
    {kOn, "SetUkLanguage1", P::Enabled, Right<RightLanguage>},
    {kOn, "Tools1", P::Enabled, Right<RightToolsMenu>},
    {kOn, "MCU1IO1", P::Enabled, Right<RightMcu1Io>},
    {kOn, "MCU2IO1", P::Enabled, Right<RightMcu2Io>},
    // The MCU3 window comes with renaming and follows the MCU2 item.
    {kOn, "MCU3IO1", P::Enabled, [](F f) { return f.Granted(RightFieldRenameIo) && f.Granted(RightMcu2Io); }},
    {kOn, "Counters1", P::Enabled, Right<RightCounters>},
    {kOn, "Tanks1", P::Enabled, Right<RightTanks>},
    {kOn, "TanksView1", P::Enabled, Right<RightTanks>},
    {kOn, "Daytanks1", P::Enabled, Right<RightTanks>},
    {kOn, "Util1", P::Enabled, Right<RightUtil>},
    {kOn, "Setup1", P::Enabled, Right<RightSetup>},
    {kOn, "Terminals1", P::Enabled, Right<RightTerminals>},
    {kOn, "Directories1", P::Enabled, Right<RightDirectory>},
    {kOn, "Languagefile1", P::Enabled, Right<RightLanguageFile>},
    {kOn, "Customers1", P::Enabled, [](F f) { return f.Granted(RightCustomers) && f.customerInUse; }},
    {kOn, "Tagedit1", P::Enabled, Right<RightTagEdit>},
    {kOn, "Products1", P::Enabled, Right<RightProductSpecificGravity>},
    // The administrator's items and what the plant has.
    {kOn, "TroubleSetup", P::Enabled, Admin},
    {kOn, "Log1", P::Enabled, Admin},
    {kOn, "MachinesGroups1", P::Enabled, [](F f) { return f.admin && f.washers > 0; }},
    {kOn, "Groups1", P::Enabled, [](F f) { return f.admin && f.washers > 0; }},
    {kOn, "VariableSettings1", P::Enabled, Admin},
    {kOn, "MvcCards1", P::Enabled, [](F f) { return f.washers > 0; }},
    {kOn, "Editmessage1", P::Enabled, Admin},
    {kOn, "EventsSetups1", P::Enabled, Admin},
    {kOn, "AdjustProductNames1", P::Enabled, Admin},
    {kOn, "Energymodification1", P::Enabled, Admin},
    {kOn, "RegistryEditor1", P::Enabled, Admin},
    {kOn, "gpedit1", P::Enabled, Admin},
    {kOn, "FlushingButton", P::Enabled, Admin},
    {kOn, "EventBarColor1", P::Visible, Admin},
    {kOn, "ErrorBarColor1", P::Visible, Admin},
    {kOn, "MachineBoxColor1", P::Visible, Admin},
    {kOn, "LogTunnel1", P::Enabled, [](F f) { return f.tunnels > 0; }},
    {kOn, "MCU1IO1", P::Visible, [](F f) { return f.mcu1 > 0; }},
    {kOn, "MCU2IO1", P::Visible, [](F f) { return f.mcu2 > 0; }},
    {kOn, "MCU3IO1", P::Visible, [](F f) { return f.mcu3 > 0; }},
    {kOn, "ComputerIO1", P::Visible, [](F f) { return f.watchdogNumber == 4; }},
    {kOn, "ComputerIO1", P::Enabled, [](F f) { return f.watchdogNumber == 4; }},
    {kOn, "MCUOutputs1", P::Visible, [](F f) { return f.Granted(RightMcu1Io) && f.mcu1 > 1; }},
    {kOn, "FlushingButton", P::Visible, [](F f) { return f.waterFlushing; }},
    {kOn, "Waterflushingresult1", P::Visible, [](F f) { return f.waterFlushing; }},
    {kOn, "Waterflushingresult1", P::Enabled, Admin},
    {kOn, "FTPStatus1", P::Visible, [](F f) { return f.ftpActive; }},
    // The constructor's items.
    {kOn, "Deactivatewatchdog1", P::Visible, Constructor},
    {kOn, "Settroublemessagesoff1", P::Visible, Constructor},
    {kOn, "Admin1", P::Visible, Constructor},
    {kOn, "LogErrors1", P::Visible, Constructor},
    {kOn, "LogDosTimers1", P::Visible, Constructor},
    {kOn, "LogDigital1", P::Visible, [](F f) { return f.countersInUse && f.constructor; }},
    {kOn, "LogAnalog1", P::Visible, [](F f) { return (f.analogLogging || f.mcu3 > 0) && f.constructor; }},
    {kOn, "WasherProcess1", P::Visible, Always},
    {kOn, "Settroublemessagesoff1", P::Checked, [](F f) { return f.troubleOut; }},
    {kOn, "EventPanel", P::Visible, [](F f) { return !f.troubleOut; }},
    {kOn, "Laundry1", P::Visible, [](F f) { return f.sites > 0 && f.admin; }},
    {kOn, "RestartTimePanel", P::Visible, Admin},
    {kOn, "RebootCheckBox", P::Visible, Admin},
    {kOn, "MyMenu1", P::Visible, [](F f) { return f.myMenus > 0; }},
    // Items of the washer and tunnel plant that a Micro system has not.
    {kOn, "SiteTraining1", P::Visible, NotMicro},
    {kOn, "Products1", P::Visible, NotMicro},
    {kOn, "Terminals1", P::Visible, NotMicro},
    {kOn, "MachinesGroups1", P::Visible, NotMicro},
    {kOn, "Groups1", P::Visible, NotMicro},
    {kOn, "VariableSettings1", P::Visible, NotMicro},
    {kOn, "MvcCards1", P::Visible, NotMicro},
    {kOn, "Customers1", P::Visible, NotMicro},
    {kOn, "UtilService1", P::Visible, [](F f) { return f.systemCheckList; }},
    {kOn, "SystemService1", P::Visible, [](F f) { return f.systemCheckList; }},
    {kOn, "Web1", P::Enabled, [](F f) { return f.jsonExport; }},

    // --- log-off
    {kOff, "File1", P::Enabled, Never},
    {kOff, "Webdata1", P::Enabled, Never},
    {kOff, "WashExtractors1", P::Enabled, Never},
    {kOff, "WasherRecipes1", P::Enabled, Never},
    {kOff, "WasherDosingSetups1", P::Enabled, Never},
    {kOff, "WasherConfiguration1", P::Enabled, Never},
    {kOff, "FileTunnels1", P::Enabled, Never},
    {kOff, "TunnelRecipes1", P::Enabled, Never},
    {kOff, "TunnelDosingSetups1", P::Enabled, Never},
    {kOff, "TunnelConfiguration1", P::Enabled, Never},
    {kOff, "Service1", P::Enabled, Never},
    {kOff, "ServiceUpdate1", P::Enabled, Never},
    {kOff, "Language1", P::Enabled, Never},
    {kOff, "MCU1IO1", P::Enabled, Never},
    {kOff, "MCU2IO1", P::Enabled, Never},
    {kOff, "MCU3IO1", P::Enabled, Never},
    {kOff, "ComputerIO1", P::Enabled, Never},
    {kOff, "Counters1", P::Enabled, Never},
    {kOff, "SetupUsers1", P::Enabled, Never},
    {kOff, "Restore1", P::Enabled, Never},
    {kOff, "Util1", P::Enabled, Never},
    {kOff, "TroubleSetup", P::Enabled, Never},
    {kOff, "Terminals1", P::Enabled, Never},
    {kOff, "Log1", P::Enabled, Never},
    {kOff, "Products1", P::Enabled, Never},
    {kOff, "MachinesGroups1", P::Enabled, Never},
    {kOff, "Groups1", P::Enabled, Never},
    {kOff, "VariableSettings1", P::Enabled, Never},
    {kOff, "MvcCards1", P::Enabled, Never},
    {kOff, "Tools1", P::Enabled, Never},
    {kOff, "Editmessage1", P::Enabled, Never},
    {kOff, "EventsSetups1", P::Enabled, Never},
    {kOff, "AdjustProductNames1", P::Enabled, Never},
    {kOff, "Energymodification1", P::Enabled, Never},
    {kOff, "RegistryEditor1", P::Enabled, Never},
    {kOff, "gpedit1", P::Enabled, Never},
    {kOff, "FlushingButton", P::Enabled, Never},
    {kOff, "Waterflushingresult1", P::Enabled, Never},
    // The constructor's own item goes with the constructor state, which a log-off ends.
    {kOff, "ConstructorOnly1", P::Enabled, Never},
    {kOff, "Tanks1", P::Enabled, Always},
    {kOff, "Laundry1", P::Visible, Never},
    {kOff, "Chat1", P::Visible, Never},
    {kOff, "Admin1", P::Visible, Never},
    {kOff, "RegistryEditor1", P::Visible, Never},
    {kOff, "gpedit1", P::Visible, Never},
    {kOff, "EventBarColor1", P::Visible, Never},
    {kOff, "ErrorBarColor1", P::Visible, Never},
    {kOff, "MachineBoxColor1", P::Visible, Never},
    {kOff, "Settroublemessagesoff1", P::Visible, Never},
    {kOff, "Deactivatewatchdog1", P::Visible, Never},
    {kOff, "RestartTimePanel", P::Visible, Never},
    {kOff, "RebootCheckBox", P::Visible, Never},
    {kOff, "WashExtractors1", P::Visible, [](F f) { return f.washers > 0; }},
    {kOff, "FileTunnels1", P::Visible, [](F f) { return f.tunnels > 0; }},
    {kOff, "Tunnels1", P::Visible, [](F f) { return f.tunnels > 0; }},
    {kOff, "Counters1", P::Visible, [](F f) { return f.washers > 0 || f.tunnels > 0; }},
    {kOff, "EventPanel", P::Visible, Always},
    {kOff, "PomraMicro1", P::Visible, [](F f) { return f.micro; }},
};

}  // namespace

// The span views the static table, so it stays valid for the program's whole run.
std::span<const LogonRule> LogonRules() { return kRules; }

// findChild searches recursively by default, so items inside nested menus and panels are found. If
// two objects share a name, only the first one found is used. A null window gives nullptr, and
// then every rule counts as missing.
QObject* FindLogonItem(const QObject* window, const QString& name) {
  return window ? window->findChild<QObject*>(name) : nullptr;
}

// A menu is checked before the widget case because QMenu is itself a QWidget. Enabled applies to
// the menu. Visible and Checked go to its menuAction, so hiding a submenu removes its entry from
// the parent menu rather than just the pop-up. Checked on a widget that is not a button, or on an
// object of any other kind, does nothing.
void SetItemProperty(QObject* item, ItemProperty property, bool value) {
  if (auto* menu = qobject_cast<QMenu*>(item)) {
    // A menu's own enabled state and its entry's go together.
    if (property == ItemProperty::Enabled)
      menu->setEnabled(value);
    else
      SetItemProperty(menu->menuAction(), property, value);
    return;
  }
  if (auto* action = qobject_cast<QAction*>(item)) {
    switch (property) {
      case ItemProperty::Enabled: action->setEnabled(value); break;
      case ItemProperty::Visible: action->setVisible(value); break;
      case ItemProperty::Checked: action->setChecked(value); break;
    }
    return;
  }
  if (auto* widget = qobject_cast<QWidget*>(item)) {
    switch (property) {
      case ItemProperty::Enabled: widget->setEnabled(value); break;
      case ItemProperty::Visible: widget->setVisible(value); break;
      case ItemProperty::Checked:
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setChecked(value);
        break;
    }
  }
}

// Reads back exactly what SetItemProperty writes, by the same menu, action and widget order, so a
// test can set and compare. Any object that is none of these gives false, and so does Checked on a
// widget that is not a button.
bool ItemPropertyValue(const QObject* item, ItemProperty property) {
  if (const auto* menu = qobject_cast<const QMenu*>(item)) {
    if (property == ItemProperty::Enabled) return menu->isEnabled();
    return ItemPropertyValue(menu->menuAction(), property);
  }
  if (const auto* action = qobject_cast<const QAction*>(item)) {
    switch (property) {
      case ItemProperty::Enabled: return action->isEnabled();
      case ItemProperty::Visible: return action->isVisible();
      case ItemProperty::Checked: return action->isChecked();
    }
  }
  if (const auto* widget = qobject_cast<const QWidget*>(item)) {
    switch (property) {
      case ItemProperty::Enabled: return widget->isEnabled();
      // Hidden by its own state, whether or not the window is on screen yet.
      case ItemProperty::Visible: return !widget->isHidden();
      case ItemProperty::Checked: {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        return button && button->isChecked();
      }
    }
  }
  return false;
}

// The missing list gets one entry per rule, not per item. A window lacking "Log1", for example,
// reports it twice in the log-on phase (its Visible and Enabled rules) and once at log-off.
QStringList ApplyLogonRules(const QObject* window, LogonPhase phase, const LogonFacts& facts) {
  QStringList missing;
  for (const LogonRule& rule : kRules) {
    if (rule.phase != phase) continue;
    const QString name = QLatin1String(rule.item);
    QObject* item = FindLogonItem(window, name);
    if (!item) {
      missing << name;
      continue;
    }
    // The predicate is only called for items that were found. Nothing is cached between calls, so
    // each log-on re-evaluates every rule from the facts given.
    SetItemProperty(item, rule.property, rule.value(facts));
  }
  return missing;
}
