/*
 * MCU3 cards behind a SimCard. Each command handler is registered through On, which looks up the
 * state for the request's address and holds lock_ while answering. An address answers from common_
 * until Edit(address) gives it a copy of its own. Faults queued per address are used up one per
 * request.
 */
#include "tests/support/sim_mcu3_card.h"

#include <algorithm>

namespace zov::test {

SimMcu3Card::SimMcu3Card(SimCard& sim) {
  On(sim, 48, [](SimMcu3State& s, const SimRequest&) {
    QByteArray out;
    SimPutByte(out, s.inputs);
    SimPutByte(out, s.outputs);
    for (std::uint16_t v : s.fastAnalog) SimPutWord(out, v);
    for (int k = 0; k < 5; ++k) {
      SimPutWord(out, s.analogValue[k]);
      SimPutWord(out, s.analogSecond[k]);
    }
    SimPutByte(out, s.analogOut1);
    SimPutByte(out, s.analogOut2);
    SimPutByte(out, s.eepromStatus);
    SimPutLong(out, s.counter1);
    SimPutLong(out, s.counter2);
    SimPutByte(out, s.statusByte);
    return out;
  });
  On(sim, 49, [](SimMcu3State& s, const SimRequest&) {
    QByteArray out;
    for (std::uint32_t c : s.counters) SimPutLong(out, c);
    return out;
  });
  On(sim, 50, [](SimMcu3State& s, const SimRequest&) { return s.eeprom; });
  On(sim, 51, [](SimMcu3State& s, const SimRequest& r) {
    // Reply positions 12..17 and 19..24 land at eeprom offsets 9..14 and 16..21, so command 50's
    // eeprom dump reads them back. The eeprom must hold at least 22 bytes.
    for (int k = 0; k < 6; ++k) s.eeprom[9 + k] = static_cast<char>(SimDataByte(r, k));  // positions 12..17
    for (int k = 0; k < 6; ++k) s.eeprom[16 + k] = static_cast<char>(SimDataByte(r, 6 + k));  // 19..24
    return QByteArray();
  });
  On(sim, 52, [](SimMcu3State& s, const SimRequest& r) {
    // selector, fill x3, hour, minute, second, day, month, year - 2000, c1, c2
    for (int k = 0; k < 3; ++k) s.eeprom[k] = static_cast<char>(SimDataByte(r, 7 + k));
    return QByteArray();
  });
  On(sim, 53, [](SimMcu3State& s, const SimRequest& r) {
    for (int k = 0; k < 6; ++k) s.setValues[k] = SimDataByte(r, k);
    return QByteArray();
  });
  On(sim, 54, [](SimMcu3State& s, const SimRequest& r) {
    s.display = r.data;
    return QByteArray();
  });
  On(sim, 55, [](SimMcu3State& s, const SimRequest& r) {
    s.extraByte = SimDataByte(r, 0);
    for (int k = 0; k < 4; ++k) s.extraWords[k] = SimDataWord(r, 1 + 2 * k);
    return QByteArray();
  });
  On(sim, 57, [](SimMcu3State& s, const SimRequest& r) {
    QByteArray out;
    for (std::uint16_t w : s.extraWords) SimPutWord(out, w);
    // The stored byte and the request's first byte follow the four words as words of their own,
    // making 12 bytes in all.
    SimPutWord(out, s.extraByte);
    SimPutWord(out, SimDataByte(r, 0));
    return out;
  });
  On(sim, 59, [](SimMcu3State& s, const SimRequest& r) {
    // Channel b1 takes w1 + w2 as its calibration.
    const int channel = SimDataByte(r, 0);
    // A channel outside 1..6 changes nothing, but the reply still carries all six calibrations.
    // The sum wraps at 16 bits: 60000 + 10000 gives 4464.
    if (channel >= 1 && channel <= 6)
      s.calibration[channel - 1] = static_cast<std::uint16_t>(SimDataWord(r, 1) + SimDataWord(r, 3));
    QByteArray out;
    for (std::uint16_t w : s.calibration) SimPutWord(out, w);
    return out;
  });
  On(sim, 60, [](SimMcu3State& s, const SimRequest& r) {
    QByteArray out;
    for (int k = 0; k < 12; ++k) {
      // Each scaler is capped at scalerLimit before it is stored and echoed, so the reply shows
      // what the card kept.
      s.scalers[k] = std::min(SimDataByte(r, k), s.scalerLimit);
      SimPutByte(out, s.scalers[k]);
    }
    return out;
  });
}

void SimMcu3Card::On(SimCard& sim, std::uint8_t command, Answer answer) {
  sim.OnCommand(command, [this, answer](const SimRequest& r) {
    std::lock_guard<std::mutex> guard(lock_);
    auto queued = faults_.find(r.address);
    // Faults are taken oldest first, one per request to that address. Silence drops the reply. Any
    // other kind still runs the handler, so its state changes happen, and the fault travels with
    // the reply.
    if (queued != faults_.end() && !queued->second.empty()) {
      const SimFault fault = queued->second.front();
      queued->second.pop_front();
      if (fault.kind == SimFaultKind::Silence) return SimReply::Silent();
      SimReply reply = SimReply::With(answer(StateOf(r.address), r));
      reply.fault = fault;
      return reply;
    }
    return SimReply::With(answer(StateOf(r.address), r));
  });
}

// Called only with lock_ held. An address with no state of its own reads and changes common_.
SimMcu3State& SimMcu3Card::StateOf(int address) {
  auto own = own_.find(address);
  return own != own_.end() ? own->second : common_;
}

SimMcu3State SimMcu3Card::State() const {
  std::lock_guard<std::mutex> guard(lock_);
  return common_;
}

void SimMcu3Card::Edit(const std::function<void(SimMcu3State&)>& change) {
  std::lock_guard<std::mutex> guard(lock_);
  change(common_);
}

SimMcu3State SimMcu3Card::State(int address) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto own = own_.find(address);
  return own != own_.end() ? own->second : common_;
}

void SimMcu3Card::Edit(int address, const std::function<void(SimMcu3State&)>& change) {
  std::lock_guard<std::mutex> guard(lock_);
  auto own = own_.find(address);
  // The first Edit for an address copies common_ as it is then. Later edits of common_ no longer
  // reach that address.
  if (own == own_.end()) own = own_.emplace(address, common_).first;
  change(own->second);
}

void SimMcu3Card::QueueFault(int address, SimFault fault) {
  std::lock_guard<std::mutex> guard(lock_);
  faults_[address].push_back(std::move(fault));
}

}  // namespace zov::test
