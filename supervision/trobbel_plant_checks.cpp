// The smaller plant checks of the supervision thread: washer data exchange, computer-card
// input procedures, the hourly SMS limit, master/slave computers and pressures.
#include "supervision/trobbel.h"

#include "mcu/reload_flags.h"

// The computer-card input procedures; at creation and while ComputerCardSetupChanged is
// set.
void TTrobbel::LoadComputerCardSetup() { ComputerCardSetupChanged = false; }

// With a master computer's address set: the file list the master copies.
void TTrobbel::PrepareMasterSlave() {}

// Every fifth tick: machine, program, kilo and customer from an outside system.
void TTrobbel::WasherDataExchange() {}

// Every tick for card inputs 1, 2 and 3.
void TTrobbel::ComputerCardInputProcedure(int /*input*/) {}

// Once an hour: the SMS sent against the allowed maximum.
void TTrobbel::SmsLimitCheck() {}

// Every tick while a master computer's address is set.
void TTrobbel::MasterSlaveExchange() {}

// Every tick: water and air pressure of MCU 1.
void TTrobbel::PressureCheck() {}

// The low limits and low times of water and air; with every trouble set-up load.
void TTrobbel::LoadPressureLimits() {}
