#pragma once
// MCU and MCU2 cards with a state of their own on the test line (cards 1, 2 and 17).
#include "mcu/card_families.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu12_card.h"

#include <thread>

namespace zov::test {

inline const QString kTag = QStringLiteral("Test");
inline constexpr int kPort = kMcuTestPort;

class Mcu12Test : public McuLineTest {
 protected:
  explicit Mcu12Test(const QByteArray& varfil = QByteArray()) : McuLineTest(varfil), cards_(Sim()) {}
  // The card thread stops before the card states it answers from go.
  ~Mcu12Test() override { sim_.reset(); }

  // The card's firmware and the date the program has read from it.
  void Firmware(int address, std::int32_t date) {
    McuFirmwareDate[address] = date;
    cards_.Set(address, [date](SimMcu12State& s) { s.firmware = date; });
  }
  void SetCard(int address, const std::function<void(SimMcu12State&)>& change) { cards_.Set(address, change); }
  SimMcu12State Card(int address) const { return cards_.State(address); }

  bool NoTraffic() { return !Sim().WaitForRequests(1, 300); }
  // The frames the card received, after waiting for `count` of them.
  std::vector<SimRequest> Received(size_t count) {
    EXPECT_TRUE(Sim().WaitForRequests(count, 2000));
    return Sim().Requests();
  }

  // Whether another thread could take the lock right now.
  template <typename Mutex>
  static bool FreeForOthers(Mutex& lock) {
    bool free = false;
    std::thread([&] {
      if (lock.try_lock()) {
        free = true;
        lock.unlock();
      }
    }).join();
    return free;
  }

  SimMcu12Card cards_;
};

}  // namespace zov::test
