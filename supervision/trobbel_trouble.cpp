// Trouble inputs: fault contacts of the plant wired to MCU inputs, grouped by card, that
// raise alarms after a delay and may stop the machines.
#include "supervision/trobbel.h"

// The trouble set-up: at creation (first) and after the set-up window saved it.
void TTrobbel::LoadTroubleSetup(bool /*first*/) {}

// Last in every cycle: evaluates the inputs of every card the status watch found in
// contact, without an emergency and with its 24 VAC supply.
void TTrobbel::TroubleDispatch() {}

// At the release of a trouble stop: rows that raised all their alarms start again.
void TTrobbel::ResetTroubleRows() {}
