#pragma once
// An MV/MVC card behind a SimCard: it answers commands 120..129 from a state of its own
// (analog and timed outputs, counters, touch screen), which the commands that write change.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <map>

#include "tests/support/sim_mv_card_base.h"

namespace zov::test {

struct SimMvState {
  // The analog output, held at most at its maximum.
  std::uint8_t analogOut = 0;
  std::uint8_t analogOutMax = 100;
  // Timed outputs 1..3 with their time; the card answers output 0, time 0 for another.
  std::map<int, std::uint16_t> outputTimes;
  std::array<std::uint8_t, 4> firmware = {2, 1, 7, 0};
  // Counter kinds (1 pulse, 2 time, 255 off) and counts.
  std::array<std::uint8_t, 4> counterKinds = {1, 2, 255, 1};
  std::array<std::uint32_t, 4> counts = {17, 0x01020304, 0, 65536};
  std::array<std::uint16_t, 11> touchStatus = {1, 2, 3, 4, 5, 99, 10, 200, 1, 30, 31};
  // Display settings 1..12; the card answers item 0, value 0 for another.
  std::map<int, std::uint16_t> settings;
  // Display lines as written, 20 characters each, with the byte sent along.
  std::map<int, QByteArray> lines;
  std::uint8_t lineAttribute = 0;
  std::uint8_t protocol31 = 0;  // 0 inactive, 1 active
};

class SimMvCard : public SimStatefulCard<SimMvState> {
 public:
  explicit SimMvCard(SimCard& sim);
};

}  // namespace zov::test
