#include "tunnel/tunnel_services.h"

#include "mcu/plc_server.h"
#include "shell/neighbour_services.h"
#include "core/text_logs.h"
#include "tunnel/pls_input.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/sync_points.h"
#include "tunnel/graf_form.h"
#include "tunnel/cbw_table_support.h"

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
  // The three tunnel tables, from the menu and the tunnel view.
  RegisterTunnelTableWindows();
  ClearSyncPoints();
  // The PLC server's records feed the move latch of the tunnel's dosing groups.
  PlsInputSetBits() = [](int tunnel, std::uint64_t bits) { PlsInputSetBits(tunnel, bits); };
}
