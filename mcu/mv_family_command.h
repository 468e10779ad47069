#pragma once
// The description of one command of the newer card families (MCU3, computer card, MV/MVC):
// family, code, the name failures are booked under, request data and the reply length test.
#include "mcu/mcu_command.h"

inline McuCommand FamilyCommand(McuFamily family, std::uint8_t code, const char* name, QByteArray data,
                                std::function<bool(int)> lengthOk) {
  McuCommand c;
  c.family = family;
  c.code = code;
  c.name = QString::fromLatin1(name);
  c.data = std::move(data);
  c.lengthOk = std::move(lengthOk);
  return c;
}
