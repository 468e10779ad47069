#include "washer/washer_services.h"

#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "washer/dosing_queue.h"
#include "washer/maskin_frame.h"
#include "washer/protocol_tables.h"
#include "washer/terminal_setup_form.h"
#include "washer/terminal_thread.h"

void RegisterWasherServices() {
  WasherDosingServices& washer = WasherDosing();
  washer.InitDosingQueue = InitDosingQueue;
  washer.SaveDosingQueue = SaveDosingQueue;
  washer.CountQueuedWashers = CountQueuedWashers;
  washer.DosingQueueWaitSeconds = DosingQueueWaitSeconds;
  washer.ReleaseDosingTurn = ReleaseDosingTurn;
  washer.SendProtocolTables = SendProtocolTables;
  washer.CreateWasherFrame = [](QWidget* owner, int) -> TMaskinFrameOps* { return new TMaskinFrame(owner); };
  washer.CreateTerminal = [](int line, int terminal) -> QThread* { return new TTerminal(line, terminal); };
  MenuWindows()[QStringLiteral("TTermEditForm")].show = [] {
    if (auto* form = qobject_cast<TTermEditForm*>(RegisteredWindow(QStringLiteral("TTermEditForm")))) form->ShowSetup();
  };
}
