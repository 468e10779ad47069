// MV/MVC card polling of the supervision thread: climate loggers and washer terminals.
#include "supervision/trobbel.h"

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"

// The MV/MVC and washer-data set-up, with the number of energy-recovery systems whose day
// saves the day change waits for.
void TTrobbel::LoadMvcSetup() {
  ResetTroubleRows();
  const QString program = QStringLiteral("program");
  dataExchange_ = ReadVarFilBool(program, QStringLiteral("WashersDataExchange"), false);
  dataExchangeMcu_ = ReadVarFilInt(program, QStringLiteral("WashersDataExchangeMCU"), 17);
  dataInBcd_ = ReadVarFilBool(program, QStringLiteral("WashersDataInBCD"), false);
  prgBits_ = ReadVarFilInt(program, QStringLiteral("WashersDataNumberOfPrgBit"), 7);
  kiloBits_ = ReadVarFilInt(program, QStringLiteral("WashersDataNumberOfKiloBit"), 9);
  customerBits_ = ReadVarFilInt(program, QStringLiteral("WashersDataNumberOfCustomerBit"), 10);
  WashersDataExchangeLogging = ReadVarFilBool(program, QStringLiteral("WashersDataExchangeLogging"), false);
  energySystems_ = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovBrundoSystems"), 0);
  smsHourCounter_ = 1;
  ReadDirectorySetting(true, QStringLiteral("MasterIP"), masterIp_);
  waterChannel_ = ReadVarFilInt(program, QStringLiteral("WaterPressureAnalogCh"), 0);
  airChannel_ = ReadVarFilInt(program, QStringLiteral("AirPressureAnalogCh"), 0);
}

// Every tick, each card 1..NumberOfMVC in turn.
void TTrobbel::MvcPoll(int /*card*/) {}

// At the end of the run: the house logger's day values of cards 1 and 2.
void TTrobbel::SaveHouseLogger() {}
