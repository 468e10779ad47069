#include "tunnel/tunnel_services.h"

#include "mcu/plc_server.h"
#include "shell/neighbour_services.h"
#include "core/text_logs.h"
#include "tunnel/pls_input.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_thread.h"
#include "tunnel/sync_points.h"
#include "tunnel/graf_form.h"
#include "tunnel/cbw_status_form.h"
#include "tunnel/cbw_table_support.h"
#include "tunnel/drop_setups_form.h"
#include "tunnel/redosering.h"
#include "tunnel/redoserings_form.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/tunnel_picture.h"
#include "tunnel/tunnel_status_form.h"

void RegisterTunnelServices() {
  TunnelDosingServices& tunnel = TunnelDosing();
  tunnel.CreateTunnelView = []() -> TGrafFormOps* { return new TGrafForm; };
  tunnel.FreeTunnelView = [](TGrafFormOps* view) {
    auto* form = dynamic_cast<TGrafForm*>(view);
    if (!form) {
      delete view;
      return;
    }
    form->FormDestroy();
    delete form;
  };
  // The tunnel's supervision thread; the main window starts it before the tunnel's groups.
  tunnel.CreateTunnel = [](int tunnelNumber) -> QThread* {
    if (tunnelNumber < 1 || tunnelNumber > kMaxTunnels) return nullptr;
    return new TTunnel(tunnelNumber);
  };
  // Groups 1..20 have a thread; another group number gets none, and the thread table
  // reports the failed creation.
  tunnel.CreateTunnelGr = [](int tunnelNumber, int group) -> QThread* {
    if (group < 1 || group > kSyncGroups) {
      AppendRuntimeErrorLine(QStringLiteral("TunnelGr"), QStringLiteral("No dosing group thread for tunnel %1, group %2")
                                                             .arg(tunnelNumber)
                                                             .arg(group));
      return nullptr;
    }
    return new TTunnelGr(tunnelNumber, group);
  };
  // Re-dose runs free themselves when they end; the close stops and waits for the rest.
  tunnel.StopRedosingRuns = [] { TRedosering::StopRunning(); };
  // The set-up windows the tunnel view opens, each the one created at start.
  TunnelViewWindowHooks& windows = TunnelViewWindows();
  windows.TunnelStatusVis = [](const QString& caption, int tunnelNumber) {
    if (TunnelStatus) TunnelStatus->Vis(caption, tunnelNumber);
  };
  windows.DropSetupsVis = [](const QString& text, int tunnelNumber, int drop) {
    if (DropSetups) DropSetups->Vis(text, tunnelNumber, drop);
  };
  windows.CbwStatusVis = [](const QString& tunnelName, int module, int tunnelNumber) {
    return CBWStatus ? CBWStatus->Vis(tunnelName, module, tunnelNumber) : false;
  };
  windows.AnalogSetups = [](int tunnelNumber) {
    if (AnalogSetups) AnalogSetups->Vis(tunnelNumber);
  };
  // The process picture, for the dosing threads and the tunnel view.
  RegisterTunnelPicture();
  // The three tunnel tables, from the menu and the tunnel view.
  RegisterTunnelTableWindows();
  ClearSyncPoints();
  // The PLC server's records feed the move latch of the tunnel's dosing groups.
  PlsInputSetBits() = [](int tunnel, std::uint64_t bits) { PlsInputSetBits(tunnel, bits); };
  // The re-dosing window created at start, and the runs its rows start.
  tunnel.RedosingWindow = []() -> TRedoseringsFormOps* { return RedoseringsForm; };
  tunnel.StartRedosing = [](const RedosingRecord& copy, const RedosingRecord& current) {
    TRedosering::Start(ARedoseringTab::FromRecords(copy, current));
  };
  tunnel.StartWasherRedosing = [](int washer) { TRedosering::Start(ARedoseringTab::ForWasher(washer)); };
}
