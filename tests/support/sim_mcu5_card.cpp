/*
 * Wires each command of the computer control card to a handler on the SimStatefulCard state. Each
 * handler first applies what the request writes and then builds its reply from the resulting
 * state.
 */
#include "tests/support/sim_mcu5_card.h"

namespace zov::test {

SimMcu5Card::SimMcu5Card(SimCard& sim) {
  On(sim, 112, [](SimMcu5State& s, const SimRequest& r) {
    s.controlWord = SimDataWord(r, 0);
    return QByteArray(reinterpret_cast<const char*>(s.status.data()), static_cast<qsizetype>(s.status.size()));
  });
  On(sim, 113, [](SimMcu5State& s, const SimRequest& r) {
    // Data byte 1 names the output. A second request for the same output replaces its earlier
    // (state, time) pair.
    s.outputs[SimDataByte(r, 1)] = {SimDataByte(r, 0), SimDataWord(r, 2)};
    return QByteArray();
  });
  On(sim, 114, [](SimMcu5State& s, const SimRequest&) {
    return QByteArray(reinterpret_cast<const char*>(s.clock.data()), static_cast<qsizetype>(s.clock.size()));
  });
  On(sim, 115, [](SimMcu5State& s, const SimRequest& r) {
    // Only the first five clock fields come from the request, and the seconds restart at 0.
    for (int k = 0; k < 5; ++k) s.clock[k] = SimDataByte(r, k);
    s.clock[5] = 0;
    return QByteArray();
  });
  On(sim, 116, [](SimMcu5State& s, const SimRequest& r) {
    s.watchdogSelector = SimDataByte(r, 0);
    QByteArray out;
    SimPutLong(out, s.watchdogCount);
    SimPutLong(out, s.watchdogTimeout);
    SimPutByte(out, s.watchdogState);
    return out;
  });
  On(sim, 119, [](SimMcu5State& s, const SimRequest& r) {
    // Byte 1 says whether the threshold is to be set; the card answers with what it holds.
    if (SimDataByte(r, 0) != 0) s.threshold = SimDataWord(r, 1);
    QByteArray out;
    // The flag byte is echoed, so a read (flag 0) answers 0 ahead of the temperature and the
    // unchanged threshold.
    SimPutByte(out, SimDataByte(r, 0));
    SimPutWord(out, s.temperature);
    SimPutWord(out, s.threshold);
    return out;
  });
}

}  // namespace zov::test
