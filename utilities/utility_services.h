#pragma once
// Fills the plant utilities' entries of the main window's table (PlantUtilities() in
// shell/neighbour_services.h). Called once at start, before any window exists.
void RegisterUtilityServices();
