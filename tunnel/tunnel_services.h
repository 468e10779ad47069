#pragma once
// Fills the tunnel dosing's entries of the main window's table (TunnelDosing() in
// shell/neighbour_services.h). Called once at start, before any window exists.
void RegisterTunnelServices();
