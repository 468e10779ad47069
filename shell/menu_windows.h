#pragma once
// The windows the main window's menus, pop-ups and panels open. Most belong to other
// folders, and many of them are not built yet. Each is named by its class name
// ("TSystemSetup") and found among the windows created at start (RegisteredForms(),
// core/form_translation.h): a window that exists opens without any wiring. A window that
// must do more than show itself fills its entry in MenuWindows() (app/ or its owner
// wires it; tests put stand-ins there), and the entry is used instead. A window that is
// neither registered nor entered does not exist in this build: its command does nothing.
//
// Main thread only.
#include <QString>

#include <functional>
#include <map>

class QWidget;
class TStringGridEvAl;

struct MenuWindow {
  // Shows the window, or brings it to the front when it is shown already.
  std::function<void()> show;
  // Shows the window modally; true when it was closed with OK.
  std::function<bool()> showModal;
  std::function<bool()> isVisible;
  std::function<void()> close;
};

// Entries by class name.
std::map<QString, MenuWindow>& MenuWindows();

// The registered window of that class, or nullptr.
QWidget* RegisteredWindow(const QString& className);

void ShowMenuWindow(const QString& className);
// False also when the window does not exist.
bool ShowMenuWindowModal(const QString& className);
bool MenuWindowVisible(const QString& className);
void CloseMenuWindow(const QString& className);
// Shown when hidden, closed when shown.
void ToggleMenuWindow(const QString& className);

// The windows around the message lists, which need to know the list they show.
struct MessageWindowServices {
  // The event list window of `list` with its caption and help keyword; kind 1 events,
  // 2 errors.
  std::function<void(const QString& caption, TStringGridEvAl* list, const QString& helpKeyword, int kind)>
      ShowEventList;
  // The detail window of the selected message of `list`.
  std::function<void(TStringGridEvAl* list, int kind)> ShowMessageDetail;
  // The text editor of one numbered message of a language section ("events" or
  // "Errors") with its count of parameters.
  std::function<void(const QString& section, int number, int parameterCount, int kind)> EditMessageText;
};
MessageWindowServices& MessageWindows();

// Empties the entries of this file (tests).
void ClearMenuWindows();
