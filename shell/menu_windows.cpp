/*
 * Keeps a table of window hooks by class name for the windows the menus open, with the form
 * registered under that class as the fallback. Showing, modal showing, the visibility check and
 * closing each look for the class's hook first. When the entry is missing or that hook is empty,
 * they act on the registered form, and nothing happens when neither exists. The message window
 * services live in the same table, so one clear resets both.
 */
#include "shell/menu_windows.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "core/form_translation.h"

namespace {

struct MenuWindowTables {
  std::map<QString, MenuWindow> windows;
  MessageWindowServices messages;
};

MenuWindowTables& WindowTables() {
  // Built on first use, so the table exists whenever a menu command asks for it.
  static MenuWindowTables tables;
  return tables;
}

// The entry of that class when it holds the hook asked for.
template <typename Hook>
const Hook* EntryHook(const QString& className, Hook MenuWindow::*hook) {
  const auto& windows = WindowTables().windows;
  const auto found = windows.find(className);
  // An entry whose hook is empty counts as absent, so an entry can override only some of the
  // actions.
  if (found == windows.end() || !(found->second.*hook)) return nullptr;
  return &(found->second.*hook);
}

}  // namespace

std::map<QString, MenuWindow>& MenuWindows() { return WindowTables().windows; }
MessageWindowServices& MessageWindows() { return WindowTables().messages; }
void ClearMenuWindows() { WindowTables() = MenuWindowTables(); }

QWidget* RegisteredWindow(const QString& className) { return RegisteredFormOfClass(className); }

void ShowMenuWindow(const QString& className) {
  if (const auto* show = EntryHook(className, &MenuWindow::show)) {
    (*show)();
    return;
  }
  if (QWidget* window = RegisteredWindow(className)) {
    window->show();
    window->raise();
    window->activateWindow();
  }
}

bool ShowMenuWindowModal(const QString& className) {
  if (const auto* showModal = EntryHook(className, &MenuWindow::showModal)) return (*showModal)();
  // False both when no form of that class exists and when the form is no dialog; true only on
  // Accepted.
  auto* dialog = qobject_cast<QDialog*>(RegisteredWindow(className));
  return dialog && dialog->exec() == QDialog::Accepted;
}

bool MenuWindowVisible(const QString& className) {
  if (const auto* isVisible = EntryHook(className, &MenuWindow::isVisible)) return (*isVisible)();
  const QWidget* window = RegisteredWindow(className);
  return window && window->isVisible();
}

void CloseMenuWindow(const QString& className) {
  if (const auto* close = EntryHook(className, &MenuWindow::close)) {
    (*close)();
    return;
  }
  if (QWidget* window = RegisteredWindow(className)) window->close();
}

void ToggleMenuWindow(const QString& className) {
  // Uses the same visibility the hook or the form reports, so a hooked class toggles through its
  // own hooks.
  if (MenuWindowVisible(className))
    CloseMenuWindow(className);
  else
    ShowMenuWindow(className);
}
