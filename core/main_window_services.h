#pragma once
// What code below the main window reaches of it: the message lists with the
// standing-message table, and the main window's own services (alarm relays, production
// panel). Each is an interface that the folder owning the service implements and
// installs once at start; while none is installed a call does nothing. Worker threads,
// the process-picture frames and later core windows reach them here.
//
// Both run in the main thread only: a worker thread reaches them through TMCU's
// marshalled calls, never directly.
#include <QString>

// The main window's event and error lists and the standing-message table.
class MessageListServices {
 public:
  virtual ~MessageListServices() = default;
  // A new message line for the error list (isError) or the event list, as
  // TStringGridEvAl::AddLine takes it.
  virtual void AddEventLine(bool isError, const QString& line) = 0;
  // Sets (non-empty text) or clears (empty text) a standing-message slot.
  virtual void SetStandingMessage(int slot, const QString& text) = 0;
};

// The main window's own services.
class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;
  // Switches an MCU's alarm relay on for `seconds`, with the external buzzer and flash.
  virtual void ActivateAlarmRelays(int mcu, int relay, int seconds) = 0;
  // Adds `kilos` to the production panel and stores the new total; `count` is shown
  // beside it.
  virtual void AddProduction(int count, double kilos) = 0;
  // Shows `value` on the production panel.
  virtual void ShowProduction(double value) = 0;
  // A washer's frame shows a batch's values (program as classification).
  virtual void ShowWasherState(int /*machine*/, int /*kilo*/, int /*classification*/, int /*dosingGroup*/,
                               int /*customer*/, int /*okFlag*/, const QString& /*statusText*/,
                               const QString& /*messageLines*/) {}
  // A bag's data in row `viewRow` of the tunnel view.
  virtual void ShowBagData(int /*viewRow*/, int /*tunnel*/, int /*module*/, int /*program*/, int /*customer*/,
                           double /*kilo*/) {}
  // The water and air pressure labels: each text with its background colour.
  virtual void ShowPressures(const QString& /*water*/, int /*waterColour*/, const QString& /*air*/,
                             int /*airColour*/) {}
  // The washers waiting in the dosing queue; none while the washer dosing is not there.
  virtual int CountQueuedWashers() { return 0; }
  // The bar under the event list that warns of a tunnel column the re-dosing window
  // forced to time-based dosing: shown with `text`, hidden with an empty one.
  virtual void ShowTimeBasedWarning(const QString& /*text*/) {}
};

// The installed instances; nullptr removes one. The caller keeps ownership and removes
// its instance before destroying it.
void SetMessageListServices(MessageListServices* services);
MessageListServices* CurrentMessageListServices();
void SetMainWindowServices(MainWindowServices* services);
MainWindowServices* CurrentMainWindowServices();
