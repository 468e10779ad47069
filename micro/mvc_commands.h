#pragma once
// The multivoltage card commands. The PC never talks to a machine's multivoltage card
// itself: every command is the Micro card's command 96, with the machine number as the
// first data byte, and the Micro card relays it. The nine bytes after the machine number
// say what the card is asked; they are built here and nowhere else, so the set-up window
// and the card frame send the same bytes for the same purpose.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "mcu/mcu4_commands.h"

// Bytes 2 to 10 of command 96.
using MvcBytes = std::array<std::uint8_t, 9>;

enum class MvcPurpose {
  ReadStatus,
  SendSettings,
  SendLimits,
  SendTerminalSetup,
  SendCalibration,
  CounterMode,
  CounterReset,
  OutputForcing,
};

// The outputs the card frame forces, by the code the card knows them by.
enum class MvcOutput : std::uint8_t { Output1 = 1, Output2 = 2, Hold = 9 };

// The signal-type settings of one machine as the card takes them.
struct MvcSettings {
  std::uint8_t typeCode = 0;
  std::uint8_t bleachDelay = 0, desDelay = 0, starchDelay = 0;
  std::uint8_t signalCount = 0;
  std::uint8_t signalBits = 0;  // bit 0 inverse signal, 1 inverse analogue range, 2 analogue active
  std::uint8_t holdType = 0;
};

// One request: what is asked and its values. Values a purpose does not use are ignored.
struct MvcRequest {
  MvcPurpose purpose = MvcPurpose::ReadStatus;
  MvcSettings settings;                          // SendSettings
  std::uint8_t maxProgram = 0, minKilo = 0;      // SendLimits
  int maxKilo = 0;                               // SendLimits; above 255 goes as 255
  std::uint8_t terminal1 = 0, terminal2 = 0;     // SendTerminalSetup
  bool analogueActive = false;                   // SendCalibration; off sends four zeros
  std::uint16_t points10 = 0, points100 = 0;     // SendCalibration
  int counter = 1;                               // CounterMode, CounterReset: 1..4
  std::uint8_t mode = 0;                         // CounterMode: 0 off, 1 pulse, 2 time
  MvcOutput output = MvcOutput::Hold;            // OutputForcing
  bool on = false;                               // OutputForcing
};

// The code in byte 2 of a purpose (the counter commands add the counter number).
std::uint8_t MvcCode(MvcPurpose purpose);
// Bytes 2 to 10 of a request.
MvcBytes MvcCommandBytes(const MvcRequest& request);

// How one request is tried.
struct MvcTries {
  int tries = 1;
  int restMs = 0;            // between tries, on the clock seam
  int expectedType = -1;     // 0..255: the reply's byte at 33 must echo it
  std::function<void(int)> onTry;  // called with the try number (1-based) before each try
};

// Sends the request to machine `machine` through the Micro card at `address` on the
// Micro line; true when a try was answered (and echoed the type where asked). `status`
// gets the last answered reply.
bool SendMvcCommand(const QString& tag, int address, int machine, const MvcRequest& request, const MvcTries& how,
                    Mcu4MultivoltageStatus* status = nullptr);
