#include "tests/support/sim_mcu12_card.h"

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

const std::uint8_t kMcu12Commands[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 26, 30, 31, 94};

}  // namespace

SimMcu12Card::SimMcu12Card(SimCard& sim) {
  for (std::uint8_t code : kMcu12Commands) sim.OnCommand(code, [this](const SimRequest& r) { return Answer(r); });
}

void SimMcu12Card::Set(int address, const std::function<void(SimMcu12State&)>& change) {
  std::lock_guard<std::mutex> guard(lock_);
  change(cards_[address]);
}

SimMcu12State SimMcu12Card::State(int address) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = cards_.find(address);
  return found == cards_.end() ? SimMcu12State() : found->second;
}

SimReply SimMcu12Card::Answer(const SimRequest& r) {
  std::lock_guard<std::mutex> guard(lock_);
  SimMcu12State& card = cards_[r.address];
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
      if (first >= 1 && first <= 32) {
        const std::uint32_t bit = std::uint32_t{1} << (first - 1);
        card.outputs = SimDataByte(r, 1) ? card.outputs | bit : card.outputs & ~bit;
      }
      out = r.data.left(2);
      break;
    case 4:
      card.lastPumpRun = r.data;
      if (InRange(SimDataByte(r, 1), card.pumps.size())) card.pumps[SimDataByte(r, 1)] = SimPump{0, 0, 1};
      out = r.data;
      break;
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
      if (first >= 1 && first <= 32) card.outputs |= std::uint32_t{1} << (first - 1);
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
      if (fw >= 20070218) SimPutByte(out, first);  // the time byte echoed
      if (card.longInputReply) {
        SimPutLong(out, card.inputs);
        SimPutLong(out, card.alwaysOnMask);
        SimPutLong(out, card.seenOnMask);
      } else {
        PutLow(out, card.inputs, card.inputBytes);
      }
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
