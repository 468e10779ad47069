#include "app/neighbour_wiring.h"

#include "mcu/mcu4_commands.h"
#include "mcu/plc_server.h"
#include "mcu/watchdog_chip.h"
#include "micro/micro_fil_tread.h"
#include "micro/micro_form.h"
#include "reports/report_services.h"
#include "shell/main_window.h"
#include "shell/menu_windows.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_window.h"
#include "supervision/message_text_editor.h"
#include "supervision/trobbel.h"
#include "tunnel/tunnel_services.h"
#include "utilities/utility_services.h"
#include "washer/washer_services.h"

void WireNeighbourServices() {
  RegisterWasherServices();
  RegisterTunnelServices();
  RegisterReportServices();
  MicroDosing().CreateMicroFilTread = CreateMicroFilTread;
  MicroDosing().InitAndShowMicroForm = ShowMicroForm;
  RegisterUtilityServices();
  Supervision().CreateTrobbel = [](int mcuLine, const QDate& productionDate) -> QThread* {
    return new TTrobbel(mcuLine, productionDate);
  };
  // A restarted card gets its protocol tables from the washer dosing, when it is built in.
  ProtocolTablesSender() = [](int mcuInterface) {
    if (WasherDosing().SendProtocolTables) WasherDosing().SendProtocolTables(mcuInterface);
  };
  // The motherboard watchdog through the kernel's watchdog device.
  ShellStart().StartWatchdogChip = StartWatchdogChip;
  ShellStart().KickWatchdogChip = KickWatchdogChip;
  ShellStart().StopWatchdogChip = StopWatchdogChip;
  // The PLC server: started by the main window's creation, stopped by its close.
  ShellStart().StartPlsServer = [] { StartPlsServer(); };
  ShellStart().StopPlsServer = StopPlsServer;
  // The date check of the main window takes a lost date back from the Micro card's clock.
  ShellStart().ReadMicroCardClock = [](QDateTime& clock) { return ReadMicroCardClock(kMainWindowTag, clock); };
  // The windows around the message lists.
  MessageWindows().ShowEventList = [](const QString& caption, TStringGridEvAl* list, const QString& helpKeyword,
                                      int kind) {
    // The list's own name is its settings section unless the bar names another.
    if (DBForm)
      DBForm->ShowMessageList(caption, list, !helpKeyword.isEmpty() || !list ? helpKeyword : list->objectName(), kind);
  };
  MessageWindows().ShowMessageDetail = [](TStringGridEvAl* list, int kind) {
    TDBForm::ShowMessageDetail(list ? list->window() : nullptr, kind, list);
  };
  MessageWindows().EditMessageText = [](const QString& section, int number, int parameterCount, int kind) {
    if (EvAlForm) EvAlForm->EditMessage(section, kind, parameterCount, number);
  };
}
