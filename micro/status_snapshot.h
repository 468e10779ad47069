#pragma once
// One status poll of the Micro station's master card, as the card thread hands it to the
// Micro screen. The card thread fills the fields in this order from the poll's replies
// and passes the whole struct by value.
//
// The line lock: the card thread waits while the screen shows the snapshot, and showing it
// sends commands on the same Micro line. The card thread therefore hands a snapshot over
// only while it holds no lock of the Micro line; handing it over under the lock would
// leave both threads waiting on each other.
#include <array>
#include <cstdint>

struct MicroStatusSnapshot {
  std::uint8_t StatusValid = 0;  // nonzero: the fields below hold a valid status
  std::uint8_t ActiveMachine = 0;
  std::uint8_t ActiveProduct = 0;
  std::uint8_t ProcessState = 0;  // 0 = idle
  std::uint8_t ReportColumn = 0;  // recipe column 1..24 of the dosing report
  std::uint32_t AlarmBits = 0;    // added to the alarm latch
  std::uint8_t SensorBits = 0;
  std::uint8_t LineStatus = 0;
  std::uint8_t BubbleAlarm = 0;  // bit 7 on a hygiene product, bits 0..6 the product
  std::uint8_t TmcOk = 0;
  std::uint8_t PowerOk = 0;
  std::uint8_t PumpSpeed = 0;
  std::uint32_t Measure = 0;        // bits 0..14 value, bit 15 the value is a pressure
  std::uint16_t PressureWord = 0;   // bits 0..9 raw A3, bits 10..15 recipe column - 1
  std::uint16_t WaterPulses = 0;
  std::uint32_t CounterPulses = 0;
  std::uint16_t PumpTimer = 0;
  std::uint16_t PumpTimeout = 0;
  std::uint16_t PumpPulses = 0;
  std::uint16_t PumpSpare = 0;
  std::uint16_t ResultPercent = 0;
  std::uint16_t DrumPipeBits = 0;   // bit n - 1: product n out
  std::uint32_t PumpSeconds = 0;    // pump tube running time
  std::uint16_t InputBits = 0;      // inputs 1..16
  std::uint32_t MachineBlock = 0;   // block k: machines 5k + 1 .. 5k + 5
  std::array<std::uint8_t, 5> MachineSteps{};
  std::array<std::uint16_t, 5> MachineIO{};
  std::array<std::uint8_t, 25> MvcIO{};
  std::array<std::array<std::uint16_t, 25>, 4> MvcValues{};  // the fourth: wash temperature, tenths
};
