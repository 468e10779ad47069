/*
 * Turns a multivoltage request into the nine bytes that follow the machine number, and sends them
 * with retries. MvcCommandBytes starts with the purpose's code from kMvcCodes in the first byte
 * and fills only the bytes that purpose uses, so the rest go as zero. SendMvcCommand builds those
 * bytes once and passes the same bytes on every try to MCU4MultivoltageStatus. It stops at the
 * first answered reply whose byte at 33 echoes the expected type.
 */
#include "micro/mvc_commands.h"

#include <algorithm>

#include "core/global_settings.h"
#include "platform/clock.h"

namespace {

struct MvcCodeRow {
  MvcPurpose purpose;
  std::uint8_t code;
};

// Byte 2 by purpose. Counter commands add the counter number (1..4) to theirs; output
// forcing carries the output's own code instead.
constexpr std::array<MvcCodeRow, 8> kMvcCodes = {{
    {MvcPurpose::ReadStatus, 0},
    {MvcPurpose::SendSettings, 16},
    {MvcPurpose::SendLimits, 17},
    {MvcPurpose::SendTerminalSetup, 19},
    {MvcPurpose::SendCalibration, 16},
    {MvcPurpose::CounterMode, 10},
    {MvcPurpose::CounterReset, 10},
    {MvcPurpose::OutputForcing, 0},
}};

// Byte 3 of a calibration: the settings code with a type no card has.
constexpr std::uint8_t kCalibrationMarker = 254;
// Byte 3 of a counter reset, the byte where a counter mode command carries the mode.
constexpr std::uint8_t kCounterResetValue = 5;

std::uint8_t HighByte(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t LowByte(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

// Linear search of kMvcCodes; a purpose missing from the table gives 0. SendSettings and
// SendCalibration share code 16 and differ only by the marker in byte 3.
std::uint8_t MvcCode(MvcPurpose purpose) {
  for (const MvcCodeRow& row : kMvcCodes)
    if (row.purpose == purpose) return row.code;
  return 0;
}

MvcBytes MvcCommandBytes(const MvcRequest& r) {
  MvcBytes b{};
  b[0] = MvcCode(r.purpose);
  // Out-of-range counters are pulled into 1..4: counter 7 becomes 4, so a CounterMode command for
  // it starts with 10 + 4 = 14.
  const int counter = std::clamp(r.counter, 1, 4);
  switch (r.purpose) {
    case MvcPurpose::ReadStatus: break;
    case MvcPurpose::SendSettings: {
      const MvcSettings& s = r.settings;
      // The whole array is replaced, which keeps the code in byte 2 and sets the last byte to 0.
      b = {b[0], s.typeCode, s.bleachDelay, s.desDelay, s.starchDelay, s.signalCount, s.signalBits, s.holdType, 0};
      break;
    }
    case MvcPurpose::SendLimits:
      // The card takes the maximum kilo in one byte: a larger stored value goes as the
      // largest it can carry, never as its low byte.
      b[4] = r.maxProgram;
      b[6] = r.minKilo;
      b[8] = static_cast<std::uint8_t>(std::clamp(r.maxKilo, 0, 255));
      break;
    case MvcPurpose::SendTerminalSetup:
      b[1] = r.terminal1;
      b[2] = r.terminal2;
      break;
    case MvcPurpose::SendCalibration:
      b[1] = kCalibrationMarker;
      // With the analogue input off, bytes 4 to 7 stay zero. Otherwise each point goes high byte
      // first: 1000 is sent as 3, 232.
      if (r.analogueActive) {
        b[2] = HighByte(r.points10);
        b[3] = LowByte(r.points10);
        b[4] = HighByte(r.points100);
        b[5] = LowByte(r.points100);
      }
      break;
    case MvcPurpose::CounterMode:
      b[0] = static_cast<std::uint8_t>(b[0] + counter);
      b[1] = r.mode;
      break;
    case MvcPurpose::CounterReset:
      b[0] = static_cast<std::uint8_t>(b[0] + counter);
      b[1] = kCounterResetValue;
      break;
    case MvcPurpose::OutputForcing:
      // The purpose code is overwritten by the output's own code; forcing Hold sends 9.
      b[0] = static_cast<std::uint8_t>(r.output);
      b[1] = r.on ? 1 : 0;
      break;
  }
  return b;
}

bool SendMvcCommand(const QString& tag, int address, int machine, const MvcRequest& request, const MvcTries& how,
                    Mcu4MultivoltageStatus* status) {
  const MvcBytes bytes = MvcCommandBytes(request);
  // A tries count of 0 or less still makes one try.
  const int tries = std::max(1, how.tries);
  for (int k = 1; k <= tries; ++k) {
    // The rest falls only between tries, never before the first.
    if (k > 1 && how.restMs > 0) zov::SleepMs(how.restMs);
    if (how.onTry) how.onTry(k);
    Mcu4MultivoltageStatus reply;
    bool ok = false;
    MCU4MultivoltageStatus(tag, MicroComPort, address, static_cast<std::uint8_t>(machine), bytes, reply, ok);
    if (!ok) continue;
    // Every answered reply is copied out, even one that fails the type check, so after a false
    // return the caller still holds the last answer.
    if (status) *status = reply;
    if (how.expectedType < 0 || reply.B33 == how.expectedType) return true;
  }
  return false;
}
