#pragma once
// Which menu items and controls of the main window a log-on enables and shows, and what a
// log-off takes away: one table of rules, each setting one property of one item from what
// the log-on found. The log-on and the log-off apply it; tests walk it.
#include <QString>
#include <QStringList>

#include <array>
#include <span>

#include "core/rights.h"

class QObject;

// What the rules read: the level and rights of the log-on and the plant's configuration
// at that moment. A log-off has no level and no rights.
struct LogonFacts {
  bool admin = false;
  bool constructor = false;
  // Field 1..46 granted (by the level or the user's row).
  std::array<bool, kRightFieldCount + 1> granted{};
  int washers = 0;
  int tunnels = 0;
  int mcu1 = 0;
  int mcu2 = 0;
  int mcu3 = 0;
  int watchdogNumber = 0;
  bool micro = false;            // VarFil [Program] ZovMicro above 0
  bool customerInUse = false;    // VarFil [Program] Customer
  bool waterFlushing = false;    // VarFil [Program] WaterPulsesSec above 0
  bool ftpActive = false;        // VarFil [ftp] aktive
  bool jsonExport = false;
  bool systemCheckList = false;  // VarFil [Program] SystemCheckListe
  bool countersInUse = false;    // the supervision thread logs counters
  bool analogLogging = false;    // some analog channel is logged
  bool troubleOut = false;       // trouble messages are set off
  int sites = 0;                 // "Vaskeri" [Program] Vaskeri
  int myMenus = 0;               // "mymenues" [Program] menues

  bool Granted(int field) const { return field >= 1 && field <= kRightFieldCount && granted[static_cast<std::size_t>(field)]; }
};

enum class LogonPhase { LogOn, LogOff };
enum class ItemProperty { Enabled, Visible, Checked };

struct LogonRule {
  LogonPhase phase;
  // The object name of a menu item, a menu or a control of the main window.
  const char* item;
  ItemProperty property;
  bool (*value)(const LogonFacts&);
};

// Every rule, the log-on's in the order of its steps, then the log-off's. Where two rules
// of a phase set the same property of an item, the later one stands.
std::span<const LogonRule> LogonRules();

// Sets the property of one item: a menu by its menu entry, an action, or a widget.
void SetItemProperty(QObject* item, ItemProperty property, bool value);
bool ItemPropertyValue(const QObject* item, ItemProperty property);
// The item of that name under `window` (a menu, an action or a control), or nullptr.
QObject* FindLogonItem(const QObject* window, const QString& name);

// Applies the rules of `phase` to the items under `window`; gives the names of items it
// did not find (none in a complete window).
QStringList ApplyLogonRules(const QObject* window, LogonPhase phase, const LogonFacts& facts);
