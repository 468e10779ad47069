#pragma once
// Where the worker threads' messages land: the line writer's event lines go to the main
// window's event or error list, machine-stop messages to the standing-message table.
// The main window makes one beside its two lists and installs it with
// SetMessageListServices; it removes it before the lists go. Main thread only (TMCU
// marshals every call).
#include "mcu/main_window_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/standing_messages.h"

class MessageListLink : public MessageListServices {
 public:
  MessageListLink(TStringGridEvAl& events, TStringGridEvAl& errors,
                  TStandingMessageTable& table = StandingMessageTable())
      : events_(events), errors_(errors), table_(table) {}

  void AddEventLine(bool isError, const QString& line) override { (isError ? errors_ : events_).AddLine(line); }
  void SetStandingMessage(int slot, const QString& text) override { table_.SetStandingMessage(slot, text); }

 private:
  TStringGridEvAl& events_;
  TStringGridEvAl& errors_;
  TStandingMessageTable& table_;
};
