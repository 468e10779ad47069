#include "tests/support/sim_mcu12_card.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/clock.h"

namespace zov::test {
namespace {

// The lowest `count` bytes of value, most significant first.
void PutLow(QByteArray& out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) SimPutByte(out, value >> (8 * i));
}

bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// An entry of a table indexed from 1, 0 for a number the card does not have.
template <typename Table>
auto ValueAt(const Table& table, int index) {
  return InRange(index, table.size()) ? table[index] : typename Table::value_type{};
}

// Switches output n (1..32) and logs the change at `tick`; no change, no entry.
void SwitchOutput(SimMcu12State& card, int output, bool on, std::int64_t tick) {
  if (output < 1 || output > 32) return;
  const std::uint32_t bit = std::uint32_t{1} << (output - 1);
  if (((card.outputs & bit) != 0) == on) return;
  card.outputs = on ? card.outputs | bit : card.outputs & ~bit;
  card.outputLog.push_back(SimOutputEvent{output, on, tick});
}

// Pulses a channel running at one rate has counted `ms` into it.
double PulsesAt(double rate, std::int64_t ms) {
  return rate > 0 ? rate * static_cast<double>(ms) / 1000.0 : 0.0;
}

// The script's origin as a tick, or none while it waits for the first input read.
std::optional<std::int64_t> ScriptOrigin(const SimMcu12State& card) {
  if (!card.scriptFromFirstInputRead) return card.scriptOrigin;
  if (card.lastInputReadTick < 0) return std::nullopt;
  return card.scriptOrigin;
}

// One stretch of a channel's rate: from `from` (a tick) to the next stretch.
struct SimRateStretch {
  std::int64_t from = 0;
  double rate = 0;
};

// A channel's rate over the program's clock, the first stretch open to the past.
std::vector<SimRateStretch> RateStretches(const SimMcu12State& card, int channel) {
  std::vector<SimRateStretch> stretches{{std::numeric_limits<std::int64_t>::min(), card.pulseRates[channel]}};
  const std::optional<std::int64_t> origin = ScriptOrigin(card);
  if (!origin) return stretches;
  for (const SimRateStep& step : card.rateTimeline[channel]) stretches.push_back({*origin + step.at, step.rate});
  return stretches;
}

// Pulses of a run started at `start`, `ms` into it, with the rate's changes on the way.
std::int64_t PulsesAfter(const std::vector<SimRateStretch>& stretches, std::int64_t start, std::int64_t ms) {
  double pulses = 0;
  const std::int64_t end = start + ms;
  for (size_t k = 0; k < stretches.size(); ++k) {
    const std::int64_t from = std::max(stretches[k].from, start);
    const std::int64_t to =
        k + 1 < stretches.size() ? std::min(stretches[k + 1].from, end) : end;
    if (to > from) pulses += PulsesAt(stretches[k].rate, to - from);
  }
  return static_cast<std::int64_t>(std::floor(pulses));
}

// The first moment (ms into the run) its count meets `limit`, or never.
std::int64_t PulseLimitMet(const std::vector<SimRateStretch>& stretches, std::int64_t start, std::uint16_t limit) {
  if (limit == 0) return 0;
  double pulses = 0;
  for (size_t k = 0; k < stretches.size(); ++k) {
    const std::int64_t from = std::max(stretches[k].from, start);
    const bool last = k + 1 == stretches.size();
    const std::int64_t to = last ? std::numeric_limits<std::int64_t>::max() : stretches[k + 1].from;
    if (to <= from) continue;
    const double rate = stretches[k].rate;
    if (rate > 0) {
      const double reach = from + std::ceil((limit - pulses) * 1000.0 / rate);
      if (last || reach <= static_cast<double>(to)) {
        std::int64_t at = static_cast<std::int64_t>(reach) - start;
        while (PulsesAfter(stretches, start, at) < limit) ++at;  // rounding of the division
        return at;
      }
      pulses += PulsesAt(rate, to - from);
    }
  }
  return std::numeric_limits<std::int64_t>::max();
}

// Brings a clock-driven run up to `now`: an end passed meanwhile is placed at its own
// moment, not at the moment somebody looked.
void SettleRun(SimMcu12State& card, int channel, std::int64_t now) {
  SimPump& pump = card.pumps[channel];
  if (!pump.running) return;
  const std::vector<SimRateStretch> stretches = RateStretches(card, channel);
  const std::int64_t pulseEnd = PulseLimitMet(stretches, pump.startTick, pump.pulseLimit);
  const std::int64_t timeEnd = std::int64_t{pump.tenthsLimit} * 100;
  const std::int64_t end = std::min(pulseEnd, timeEnd);
  const std::int64_t elapsed = now - pump.startTick;
  const std::int64_t at = std::min(elapsed, end);
  pump.count = static_cast<std::uint16_t>(
      std::min<std::int64_t>(PulsesAfter(stretches, pump.startTick, at), pump.pulseLimit));
  pump.time = static_cast<std::uint16_t>(at / 100);
  if (elapsed < end) {
    pump.state = 0;
    return;
  }
  pump.running = false;
  pump.state = pulseEnd <= timeEnd ? 1 : 2;
  SwitchOutput(card, pump.output, false, pump.startTick + end);
}

// Takes an input word the card has seen into what it reports at its next input reply.
void HoldInputs(SimMcu12State& card, std::uint32_t inputs) {
  card.inputsRisen |= inputs & ~card.inputsSeen;
  card.inputsFallen |= card.inputsSeen & ~inputs;
  card.inputsSeen = inputs;
}

// The inputs at an input read at `now`: every step of the timeline since the previous
// read is seen on the way, so a pulse between two reads is held for this reply.
void ReadInputsAt(SimMcu12State& card, std::int64_t now) {
  if (card.scriptFromFirstInputRead && card.lastInputReadTick < 0) card.scriptOrigin = now;
  if (!card.inputTimeline.empty()) {
    const std::int64_t origin = card.scriptOrigin;
    for (const SimInputStep& step : card.inputTimeline) {
      const std::int64_t at = origin + step.at;
      if (at > now) break;
      if (at > card.lastInputReadTick) HoldInputs(card, step.inputs);
      card.inputs = step.inputs;
    }
  } else if (card.inputScript) {
    card.inputs = card.inputScript(now);
  }
  HoldInputs(card, card.inputs);
  card.lastInputReadTick = now;
}

// Every run and timed output of the card brought up to `now`, ends in the order they came.
void SettleCard(SimMcu12State& card, std::int64_t now) {
  for (int channel = 1; channel < static_cast<int>(card.pumps.size()); ++channel) SettleRun(card, channel, now);
  for (auto it = card.timedOutputsOff.begin(); it != card.timedOutputsOff.end();) {
    if (it->second <= now) {
      SwitchOutput(card, it->first, false, it->second);
      it = card.timedOutputsOff.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(card.outputLog.begin(), card.outputLog.end(),
                   [](const SimOutputEvent& a, const SimOutputEvent& b) { return a.tick < b.tick; });
}

// Tenths of a timed output as the program's formats carry them: a 16-bit count of tenths
// from 2008, a byte of tenths marked 255 or of seconds marked 0 before, a byte of
// seconds on the oldest cards.
std::int64_t TimedOutputTenths(const SimRequest& r, std::int32_t firmware) {
  if (firmware >= 20080229) return SimDataWord(r, 1);
  if (r.data.size() >= 3 && SimDataByte(r, 2) == 255) return SimDataByte(r, 1);
  return std::int64_t{SimDataByte(r, 1)} * 10;
}

const std::uint8_t kMcu12Commands[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 26, 30, 31, 94};

}  // namespace

SimMcu12Card::SimMcu12Card(SimCard& sim) {
  for (std::uint8_t code : kMcu12Commands) sim.OnCommand(code, [this](const SimRequest& r) { return Answer(r); });
}

void SimMcu12Card::Set(int address, const std::function<void(SimMcu12State&)>& change) {
  std::lock_guard<std::mutex> guard(lock_);
  SimMcu12State& card = cards_[address];
  change(card);
  HoldInputs(card, card.inputs);
}

SimMcu12State SimMcu12Card::State(int address) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = cards_.find(address);
  if (found == cards_.end()) return SimMcu12State();
  SettleCard(found->second, zov::TickMs());
  return found->second;
}

SimReply SimMcu12Card::Answer(const SimRequest& r) {
  std::lock_guard<std::mutex> guard(lock_);
  SimMcu12State& card = cards_[r.address];
  const std::int64_t now = zov::TickMs();
  SettleCard(card, now);
  if (card.onRequest) card.onRequest(card, r, now);
  const std::int32_t fw = card.firmware;
  const std::uint8_t first = SimDataByte(r, 0);
  QByteArray out;
  switch (r.command) {
    case 0:  // status; the oldest cards take no selector and echo none
      if (fw >= 20040119) SimPutByte(out, first);
      SimPutByte(out, card.status);
      SimPutByte(out, card.scsr);
      SimPutWord(out, card.stack);
      SimPutByte(out, card.statusByte8);
      SimPutByte(out, card.statusByte9);
      SimPutByte(out, card.resetCause);
      SimPutByte(out, card.statusByte11);
      break;
    case 2:
      SimPutByte(out, first);
      if (InRange(first, card.analogInputs.size())) {
        if (card.analog8Bit)
          SimPutByte(out, card.analogInputs[first]);
        else
          SimPutWord(out, card.analogInputs[first]);
      }
      break;
    case 3:
      SwitchOutput(card, first, SimDataByte(r, 1) != 0, now);
      card.timedOutputsOff.erase(first);
      // Switched off by hand, a run on that output counts no further.
      if (SimDataByte(r, 1) == 0)
        for (SimPump& pump : card.pumps)
          if (pump.running && pump.output == first) pump.running = false;
      out = r.data.left(2);
      break;
    case 4: {
      card.lastPumpRun = r.data;
      const std::uint8_t channel = SimDataByte(r, 1);
      const std::uint16_t pulses = SimDataWord(r, 2);
      const std::uint16_t tenths = SimDataWord(r, 4);
      if (channel >= 1 && InRange(channel, card.pumps.size())) {
        SimPump& pump = card.pumps[channel];
        if (pulses == 0 && tenths == 0) {  // the end of the run
          if (pump.running) {
            pump.running = false;
            pump.state = 1;
            SwitchOutput(card, pump.output, false, now);
          }
        } else {
          pump = SimPump{0, 0, 0, true, first, now, pulses, tenths};
          SwitchOutput(card, first, true, now);
        }
      }
      out = r.data;
      break;
    }
    case 5: {
      SimPutByte(out, first);
      const SimPump pump = ValueAt(card.pumps, first);
      SimPutWord(out, pump.count);
      if (fw > 20031211) SimPutWord(out, pump.time);
      SimPutByte(out, pump.state);
      break;
    }
    case 6:
      card.lastTimedOutput = r.data;
      if (first >= 1 && first <= 32) {
        SwitchOutput(card, first, true, now);
        card.timedOutputsOff[first] = now + TimedOutputTenths(r, fw) * 100;
      }
      out = r.data.left(2);
      break;
    case 7:
      card.lastCalibrationStart = r.data;
      out = r.data.left(3);
      break;
    case 8:
      SimPutByte(out, first);
      out.append(card.calibrationValues);
      SimPutByte(out, card.calibrationCount);
      SimPutByte(out, 0);
      SimPutByte(out, card.calibrationState);
      break;
    case 9:
      PutLow(out, card.outputs, card.outputBytes);
      break;
    case 10:
      card.outputs = 0;
      break;
    case 11:
      ReadInputsAt(card, now);
      if (fw >= 20070218) SimPutByte(out, first);  // the time byte echoed
      if (card.longInputReply) {
        SimPutLong(out, card.inputs);
        SimPutLong(out, card.inputs & ~card.inputsFallen & card.alwaysOnMask);
        SimPutLong(out, card.inputs | card.inputsRisen | card.seenOnMask);
      } else {
        PutLow(out, card.inputs, card.inputBytes);
      }
      // The masks start again from this reply.
      card.inputsRisen = 0;
      card.inputsFallen = 0;
      break;
    case 12:
      card.lastCounterStart = r.data;
      if (InRange(first, card.counters.size())) card.counters[first] = 0;
      SimPutByte(out, first);
      if (fw >= 20040622) SimPutByte(out, SimDataByte(r, 1));
      if (fw >= 20070221) SimPutByte(out, SimDataByte(r, 2));
      break;
    case 13:
      SimPutByte(out, first);
      SimPutLong(out, ValueAt(card.counters, first));
      break;
    case 14:
      for (int k = 1; k <= 6; ++k) SimPutLong(out, card.counters[k]);
      break;
    case 15:
      SimPutWord(out, fw / 10000);
      SimPutByte(out, fw / 100 % 100);
      SimPutByte(out, fw % 100);
      break;
    case 16:
      SimPutByte(out, first);
      SimPutLong(out, card.protocolWord);
      SimPutByte(out, card.protocolBits);
      break;
    case 17:
      card.protocolMode = first;
      SimPutByte(out, first);
      break;
    case 18:
      out = card.protocolBcd.left(7).leftJustified(7, '\0');
      break;
    case 19:
      card.rs485Answer.clear();
      if (card.rs485Device) card.rs485Answer = card.rs485Device(r.data.mid(1, first));
      out = r.data;
      break;
    case 20:
      out = card.rs485Answer;
      break;
    case 21:
      SimPutByte(out, first);
      if (card.analogOutputEcho && (first == 3 || first == 4)) {
        SimPutByte(out, card.analogOutputs[first - 2]);
        break;
      }
      if (InRange(first, card.analogOutputs.size()))
        card.analogOutputs[first] = std::min(SimDataByte(r, 1), card.analogOutputMax);
      SimPutByte(out, ValueAt(card.analogOutputs, first));
      break;
    case 22:
      SimPutByte(out, first);
      SimPutByte(out, ValueAt(card.analogOutputs, first));
      break;
    case 23:
      SimPutByte(out, first);
      out.append(card.protocolText.left(35).leftJustified(35, '\0'));
      SimPutByte(out, card.protocolCount);
      SimPutByte(out, card.protocolExtra);
      break;
    case 26:
      for (std::uint16_t t : card.temperatures) SimPutWord(out, t);
      break;
    case 30:
      card.flash[static_cast<int>(SimDataByte(r, 0)) << 8 | SimDataByte(r, 1)] = r.data.mid(2, 32);
      out = r.data;
      break;
    case 31: {
      const int block = static_cast<int>(SimDataByte(r, 0)) << 8 | SimDataByte(r, 1);
      out = r.data.left(2);
      const auto found = card.flash.find(block);
      out.append(found == card.flash.end() ? QByteArray(32, '\0') : found->second);
      break;
    }
    case 94:
      card.lastAnalogSpeedRun = r.data;
      out = r.data.left(1);
      break;
    default:
      return SimReply::Silent();
  }
  return SimReply::With(out);
}

}  // namespace zov::test
