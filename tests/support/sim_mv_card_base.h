#pragma once
// The common ground of the simulated MCU3, MV/MVC and computer cards: a card state that
// the card's command handlers read and change under one lock, request data read by index
// from 0, reply data built most significant byte first, as the cards do it.
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <mutex>

#include "tests/support/sim_card.h"

namespace zov::test {

// A card with a state of its own behind a SimCard.
template <typename CardState>
class SimStatefulCard {
 public:
  CardState State() const {
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
  }
  void Edit(const std::function<void(CardState&)>& change) {
    std::lock_guard<std::mutex> guard(lock_);
    change(state_);
  }

 protected:
  using Answer = std::function<QByteArray(CardState&, const SimRequest&)>;
  // The handler answers from the state as it is after the request took effect.
  void On(SimCard& sim, std::uint8_t command, Answer answer) {
    sim.OnCommand(command, [this, answer](const SimRequest& r) {
      std::lock_guard<std::mutex> guard(lock_);
      return SimReply::With(answer(state_, r));
    });
  }
  // The same for a card that may also stay silent or spoil its reply.
  using FullAnswer = std::function<SimReply(CardState&, const SimRequest&)>;
  void OnFull(SimCard& sim, std::uint8_t command, FullAnswer answer) {
    sim.OnCommand(command, [this, answer](const SimRequest& r) {
      std::lock_guard<std::mutex> guard(lock_);
      return answer(state_, r);
    });
  }

 private:
  mutable std::mutex lock_;
  CardState state_;
};

}  // namespace zov::test
