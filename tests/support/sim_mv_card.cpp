#include "tests/support/sim_mv_card.h"

#include <algorithm>

namespace zov::test {
namespace {

// A byte naming one of `count` settings and its 16-bit value: the card keeps the value and
// answers with both, or with 0 and 0 for a setting it does not have.
QByteArray SimMvSetting(std::map<int, std::uint16_t>& settings, int count, const SimRequest& r) {
  const int which = SimDataByte(r, 0);
  QByteArray out;
  if (which < 1 || which > count) {
    SimPutByte(out, 0);
    SimPutWord(out, 0);
    return out;
  }
  settings[which] = SimDataWord(r, 1);
  SimPutByte(out, which);
  SimPutWord(out, settings[which]);
  return out;
}

}  // namespace

SimMvCard::SimMvCard(SimCard& sim) {
  On(sim, 120, [](SimMvState& s, const SimRequest& r) {
    s.analogOut = std::min(SimDataByte(r, 0), s.analogOutMax);
    return QByteArray(1, static_cast<char>(s.analogOut));
  });
  On(sim, 121, [](SimMvState& s, const SimRequest& r) { return SimMvSetting(s.outputTimes, 3, r); });
  On(sim, 122, [](SimMvState& s, const SimRequest&) {
    return QByteArray(reinterpret_cast<const char*>(s.firmware.data()), static_cast<qsizetype>(s.firmware.size()));
  });
  On(sim, 124, [](SimMvState& s, const SimRequest& r) {
    const int counter = SimDataByte(r, 1);
    if (counter >= 1 && counter <= 4) {
      std::uint8_t& kind = s.counterKinds[counter - 1];
      switch (SimDataByte(r, 0)) {
        case 3: s.counts[counter - 1] = 0; break;
        case 2: kind = 1; break;
        case 5: kind = 2; break;
        case 255: kind = 255; break;
        default: break;
      }
    }
    QByteArray out;
    for (int k = 0; k < 4; ++k) {
      SimPutByte(out, s.counterKinds[k]);
      SimPutLong(out, s.counts[k]);
    }
    return out;
  });
  On(sim, 125, [](SimMvState& s, const SimRequest&) {
    QByteArray out;
    for (std::uint16_t v : s.touchStatus) SimPutWord(out, v);
    return out;
  });
  On(sim, 126, [](SimMvState& s, const SimRequest& r) { return SimMvSetting(s.settings, 12, r); });
  On(sim, 127, [](SimMvState& s, const SimRequest& r) {
    // The card echoes the line as far as its reply has room: 19 characters.
    const int item = SimDataByte(r, 0);
    s.lineAttribute = SimDataByte(r, 1);
    s.lines[item] = r.data.mid(2).leftJustified(20, ' ');
    QByteArray out;
    SimPutByte(out, item);
    out += s.lines[item].left(19);
    return out;
  });
  On(sim, 129, [](SimMvState& s, const SimRequest& r) {
    const std::uint8_t b = SimDataByte(r, 0);
    if (b != 255) s.protocol31 = b;
    return QByteArray(1, static_cast<char>(s.protocol31));
  });
}

}  // namespace zov::test
