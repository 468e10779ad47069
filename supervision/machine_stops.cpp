#include "supervision/machine_stops.h"

// Filled in with the supervision thread's stop relays.
void ReleaseMachineStops(int, bool) {}
