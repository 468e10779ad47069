#pragma once
// An MCU3 process card behind a SimCard: it answers commands 48..60 from a state of its
// own, which the commands that write change. Reply layouts are written from the card's
// side here, apart from the program's decoding.
#include <QByteArray>

#include <array>
#include <cstdint>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "tests/support/sim_card.h"
#include "tests/support/sim_mv_card_base.h"

namespace zov::test {

struct SimMcu3State {
  // Process values (48).
  std::uint8_t inputs = 0x05;
  std::uint8_t outputs = 0xA0;
  std::array<std::uint16_t, 4> fastAnalog = {0x1234, 0x0234, 0x0000, 0x0FFF};
  std::array<std::uint16_t, 5> analogValue = {100, 200, 300, 400, 500};
  std::array<std::uint16_t, 5> analogSecond = {0xFFFF, 21, 0xFFFF, 41, 0xFFFF};
  std::uint8_t analogOut1 = 12, analogOut2 = 250;
  std::uint8_t eepromStatus = 1;
  std::uint32_t counter1 = 0x01020304, counter2 = 70000;
  std::uint8_t statusByte = 0x80;
  // Counters (49).
  std::array<std::uint32_t, 6> counters = {1, 256, 65536, 16777216, 0xFFFFFFFF, 42};
  // The EEPROM as it reads back (50), reply positions 3..25: the set-up date at 3..5
  // (day, month, year - 2000), set-up bytes at 12..17, 16-bit values at 19, 21 and 23.
  QByteArray eeprom = QByteArray::fromHex("0F0617"          // 3..5: 15.06.2023
                                          "000000000000"    // 6..11
                                          "112233445566"    // 12..17
                                          "00" "0102"       // 18, 19..20
                                          "0304" "0506" "07");  // 21..22, 23..24, 25
  // What was last set (53), shown (54) and stored as extra data (55).
  std::array<std::uint8_t, 6> setValues{};
  QByteArray display;
  std::uint8_t extraByte = 0;
  std::array<std::uint16_t, 4> extraWords{};  // 55 and 57
  // Calibration words per channel 1..6 (59) and the analog output scalers (60), which the
  // card holds at most at `scalerLimit`.
  std::array<std::uint16_t, 6> calibration = {10, 20, 30, 40, 50, 60};
  std::array<std::uint8_t, 12> scalers{};
  std::uint8_t scalerLimit = 100;
};

// Until a test gives an address a state of its own, every address answers from the one
// common state (State() and Edit() without an address), as a single card would. An
// address given its own state (Edit(address, ...), starting from a copy of the common
// state) answers from it, and records its set values, display and extra data there.
class SimMcu3Card {
 public:
  explicit SimMcu3Card(SimCard& sim);
  SimMcu3Card(const SimMcu3Card&) = delete;
  SimMcu3Card& operator=(const SimMcu3Card&) = delete;

  SimMcu3State State() const;
  void Edit(const std::function<void(SimMcu3State&)>& change);
  SimMcu3State State(int address) const;
  void Edit(int address, const std::function<void(SimMcu3State&)>& change);
  // Spoils the next reply of that address only (silence: no reply at all).
  void QueueFault(int address, SimFault fault);
  void QueueFault(int address, SimFaultKind kind, int amount = 0) { QueueFault(address, SimFault{kind, amount, {}}); }

 private:
  using Answer = std::function<QByteArray(SimMcu3State&, const SimRequest&)>;
  void On(SimCard& sim, std::uint8_t command, Answer answer);
  SimMcu3State& StateOf(int address);

  mutable std::mutex lock_;
  SimMcu3State common_;
  std::map<int, SimMcu3State> own_;
  std::map<int, std::deque<SimFault>> faults_;
};

}  // namespace zov::test
