// Counter logging, analog logging and the outputs-off check of the supervision thread.
#include "supervision/trobbel.h"

// Analog logging set-up of the MCU2 cards; due while AnalogLogSetupChanged is set.
void TTrobbel::LoadAnalogLogSetup() {}

// The counters in use per card; at creation, after a card restart and while
// CounterSetupChanged is set.
void TTrobbel::LoadCounterSetup() {}

// The longest time each MCU output may stay on.
void TTrobbel::LoadMaxTimes() {}

// Every tick: the analog channels due at this tick.
void TTrobbel::AnalogLogging(int /*tickNumber*/) {}

// Every tick while counters are in use; writes at the energy-log interval.
void TTrobbel::CounterLogging() {}

// Outputs on for longer than their longest time are switched off.
void TTrobbel::OutputsOffCheck(int /*interval*/) {}

// At the end of the run: the last analog value of every active channel.
void TTrobbel::SaveAnalogValues() {}
