#pragma once
// Fills the entries through which the lower layers reach the subsystems built above them
// (the supervision thread for the main window, the washer dosing for the supervision
// thread). Called once at start, before any window exists.
void WireNeighbourServices();
