#pragma once
// Windows of the tunnel set-up that the tunnel view opens and that come with later work:
// each fills its entry here. An empty entry opens nothing.
#include <QString>

#include <functional>

struct TunnelViewWindowHooks {
  // The loading set-up: TDropSetups.Vis(text, tunnel, loading position).
  std::function<void(const QString& text, int tunnel, int drop)> DropSetupsVis;
  // The tunnel settings: TTunnelStatus.Vis(caption, tunnel).
  std::function<void(const QString& caption, int tunnel)> TunnelStatusVis;
  // The module temperature and pH set-up: TCBWStatus.Vis(tunnel name, module, tunnel);
  // true when its changes need a restart of the tunnel.
  std::function<bool(const QString& tunnelName, int module, int tunnel)> CbwStatusVis;
  // The temperature-module logging set-up of a tunnel (TAnalogSetups), modal.
  std::function<void(int tunnel)> AnalogSetups;
  // The tunnel's I/O table.
  std::function<void(int tunnel)> TunnelIoTable;
  // The tunnel's process picture.
  std::function<void(int tunnel)> ProcessPicture;
};
TunnelViewWindowHooks& TunnelViewWindows();
