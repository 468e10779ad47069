#include "washer/washer_services.h"

#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "washer/protocol_tables.h"
#include "washer/terminal_setup_form.h"
#include "washer/terminal_thread.h"

void RegisterWasherServices() {
  // The washer threads, frames and windows fill their entries here as they are built.
  WasherDosing().SendProtocolTables = SendProtocolTables;
  MenuWindows()[QStringLiteral("TTermEditForm")].show = [] {
    if (auto* form = qobject_cast<TTermEditForm*>(RegisteredWindow(QStringLiteral("TTermEditForm")))) form->ShowSetup();
  };
  WasherDosing().CreateTerminal = [](int line, int terminal) -> QThread* { return new TTerminal(line, terminal); };
}
