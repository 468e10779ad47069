#pragma once
// Releasing the machines the system holds: called by the main window (the operator's
// "Restart Machines" and the alarm auto reset) and, marshalled, by the supervision thread
// after a card restart. Main thread only; it sends on the MCU line directly.

// mcuInterface 0: every card; otherwise only machines whose relay sits on that card
// (washers on MV/MVC cards always). `forced` releases machines not marked as stopped.
void ReleaseMachineStops(int mcuInterface, bool forced);
