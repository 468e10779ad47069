#include "tunnel/tunnel_services.h"

#include "mcu/plc_server.h"
#include "shell/neighbour_services.h"
#include "tunnel/pls_input.h"
#include "tunnel/sync_points.h"
#include "tunnel/graf_form.h"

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
  ClearSyncPoints();
  // The PLC server's records feed the move latch of the tunnel's dosing groups.
  PlsInputSetBits() = [](int tunnel, std::uint64_t bits) { PlsInputSetBits(tunnel, bits); };
}
