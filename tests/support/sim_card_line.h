#pragma once
// A simulated card on a serial line of its own: a pty pair named as the device of
// COM<port>, the SimCard on its master side and the card behind it (SimMcu5Card,
// SimMcu12Card, ...).
#include <memory>

#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"

namespace zov::test {

template <typename CardType>
class SimCardLine {
 public:
  explicit SimCardLine(int port) : sim_(std::make_unique<SimCard>(pty_)), card_(*sim_) { pty_.AssignToPort(port); }
  // The line stops answering before the card it answers from goes.
  ~SimCardLine() { sim_.reset(); }
  SimCardLine(const SimCardLine&) = delete;
  SimCardLine& operator=(const SimCardLine&) = delete;

  SimCard& Sim() { return *sim_; }
  const SimCard& Sim() const { return *sim_; }
  CardType& Card() { return card_; }

 private:
  PtyPair pty_;
  std::unique_ptr<SimCard> sim_;
  CardType card_;
};

}  // namespace zov::test
