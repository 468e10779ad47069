// MV/MVC card polling of the supervision thread: climate loggers and washer terminals.
#include "supervision/trobbel.h"

#include "core/ini_access.h"

// The MV/MVC and washer-data set-up, with the number of energy-recovery systems whose day
// saves the day change waits for.
void TTrobbel::LoadMvcSetup() {
  energySystems_ = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovBrundoSystems"), 0);
}

// Every tick, each card 1..NumberOfMVC in turn.
void TTrobbel::MvcPoll(int /*card*/) {}

// At the end of the run: the house logger's day values of cards 1 and 2.
void TTrobbel::SaveHouseLogger() {}
