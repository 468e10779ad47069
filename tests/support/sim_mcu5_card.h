#pragma once
// A computer control card behind a SimCard: it answers commands 112..119 from a state of
// its own (clock, status, watchdog, temperature), which the commands that write change.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <map>

#include "tests/support/sim_mv_card_base.h"

namespace zov::test {

struct SimMcu5State {
  // The clock as the card keeps it: year - 2000, month, day, hour, minute, second. A clock
  // set from the PC starts its seconds at 0.
  std::array<std::uint8_t, 6> clock = {24, 1, 31, 10, 15, 2};
  std::uint16_t controlWord = 0;
  std::array<std::uint8_t, 17> status = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xFF};
  // Timed outputs: output -> (state, time).
  std::map<int, std::pair<int, int>> outputs;
  std::uint32_t watchdogCount = 0x00010203, watchdogTimeout = 600;
  std::uint8_t watchdogState = 1;
  std::uint8_t watchdogSelector = 0;
  std::uint16_t temperature = 235;  // tenths of a degree
  std::uint16_t threshold = 450;
};

class SimMcu5Card : public SimStatefulCard<SimMcu5State> {
 public:
  explicit SimMcu5Card(SimCard& sim);
};

}  // namespace zov::test
