#pragma once
// Fills the washer dosing's entries of the main window's table (WasherDosing() in
// shell/neighbour_services.h). Called once at start, before any window exists.
void RegisterWasherServices();
