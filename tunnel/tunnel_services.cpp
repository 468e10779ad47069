#include "tunnel/tunnel_services.h"

#include "shell/neighbour_services.h"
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
}
