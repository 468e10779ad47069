#pragma once
// MCU and MCU2 cards behind a SimCard: each address answered has a state of its own
// (outputs, inputs, counters, pumps, analog values, flash, protocol data, an RS-485
// device) and answers every MCU/MCU2 command the way a card of its firmware date does,
// whatever format the program chose. Tests change a card's state through Set and read
// it back through State; a test may still replace any command's handler on the SimCard.
#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "tests/support/sim_card.h"

namespace zov::test {

// A pump run of one counter channel, as command 5 answers it. A test may set the three
// answered values directly; a run started by command 4 is driven by the program's clock
// (zov::TickMs()) and the channel's pulse rate, and ends at the exact moment its pulse
// limit or its time limit is reached, however far a sleep moved the clock past it.
struct SimPump {
  std::uint16_t count = 0;
  std::uint16_t time = 0;  // tenths of a second
  std::uint8_t state = 0;  // 0 running, 1 ended at its pulse limit, 2 ended at its time limit
  bool running = false;    // a clock-driven run goes
  int output = 0;
  std::int64_t startTick = 0;
  std::uint16_t pulseLimit = 0;
  std::uint16_t tenthsLimit = 0;
};

// One switching of an output, at the tick of the program's clock when it happened.
struct SimOutputEvent {
  int output = 0;
  bool on = false;
  std::int64_t tick = 0;
  bool operator==(const SimOutputEvent&) const = default;
};

// One step of a card's script: from `at` (milliseconds of the program's clock after the
// script's origin, see SimMcu12State::scriptOrigin) the value holds until the next step.
struct SimInputStep {
  std::int64_t at = 0;
  std::uint32_t inputs = 0;
};
struct SimRateStep {
  std::int64_t at = 0;
  double rate = 0;  // pulses per second
};

struct SimMcu12State {
  std::int32_t firmware = 20100315;  // yyyymmdd, answered to LesVersjon

  // LesStatus: the status byte (bit 0 set: no emergency stop, bit 1 set: 24 VAC present)
  // and the bytes after it.
  std::uint8_t status = 0x03;
  std::uint8_t scsr = 0;
  std::uint16_t stack = 0x01B0;
  std::uint8_t statusByte8 = 0;
  std::uint8_t statusByte9 = 0;
  std::uint8_t resetCause = 1;
  std::uint8_t statusByte11 = 0;

  std::uint32_t outputs = 0;  // output n = bit n-1
  int outputBytes = 3;        // LesUtganger answers 16 or 24 bits

  std::uint32_t inputs = 0;  // input n = bit n-1
  // When set, the inputs at each read come from it, by the tick of the program's clock:
  // a washer's signals as they change over a run. The card sees only what it reads.
  std::function<std::uint32_t(std::int64_t tick)> inputScript;
  // The input word over time, steps in order: the card sees every step, also one that
  // came and went between two reads. Before the first step the inputs stay as set.
  std::vector<SimInputStep> inputTimeline;
  // The tick of the program's clock the steps of inputTimeline and rateTimeline count
  // from; with scriptFromFirstInputRead, the tick of the card's first input read instead.
  std::int64_t scriptOrigin = 0;
  bool scriptFromFirstInputRead = false;
  int inputBytes = 2;        // 2, 3 or 4 bytes of inputs
  // With the always-on and seen-on masks of what the inputs did since the card's previous
  // input reply (every change made through Set, every step of inputTimeline): seen on =
  // on now or came on since, always on = on now and did not go off since. An input that
  // was on at the previous reply and has gone off is neither: its end is no new pulse.
  bool longInputReply = false;
  // Taken into the long reply's masks besides what the card saw itself (ANDed into the
  // always-on mask, ORed into the seen-on mask): a card that latched a pulse no test set.
  std::uint32_t alwaysOnMask = ~0u;
  std::uint32_t seenOnMask = 0;
  // What the card has seen of its inputs since its previous input reply: the inputs
  // that came on and those that went off, and the word as it last saw it.
  std::uint32_t inputsRisen = 0;
  std::uint32_t inputsFallen = 0;
  std::uint32_t inputsSeen = 0;
  std::int64_t lastInputReadTick = -1;  // -1: none yet

  std::array<std::uint32_t, 11> counters{};  // 1..10
  std::array<SimPump, 11> pumps{};           // by counter channel 1..10
  // Pulses per second of each counter channel 1..10 while its run goes (0: no pulses).
  std::array<double, 11> pulseRates{};
  // Per counter channel, the rate's changes over time, steps in order (after the script's
  // origin, as inputTimeline); before the first step the channel runs at pulseRates.
  std::array<std::vector<SimRateStep>, 11> rateTimeline{};
  // Every switching of an output (commands 3, 4, 6 and the ends of their times), in order.
  std::vector<SimOutputEvent> outputLog;
  // Outputs switched on for a time (command 6): output -> the tick they go off.
  std::map<int, std::int64_t> timedOutputsOff;
  std::array<std::uint16_t, 9> analogInputs{};  // 1..8
  bool analog8Bit = false;
  std::array<std::uint8_t, 9> analogOutputs{};  // 1..8
  std::uint8_t analogOutputMax = 255;           // the card takes at most this
  // An MCU1 card's analog page reads its two analog outputs back through command 21 on
  // channels 3 and 4: in this mode those answer with the values of outputs 1 and 2 and
  // change nothing (otherwise every channel stores and echoes its own output).
  bool analogOutputEcho = false;
  std::array<std::uint16_t, 3> temperatures{};

  QByteArray calibrationValues;  // pulses per second of the run so far
  std::uint8_t calibrationCount = 0;
  std::uint8_t calibrationState = 0;

  std::uint32_t protocolWord = 0;  // LesProtokoll1: program, kilo, customer bits
  std::uint8_t protocolBits = 0;
  QByteArray protocolBcd = QByteArray(7, '\0');  // LesProtokoll2: reply bytes 3..9
  QByteArray protocolText;  // LesProtokoll3: the buffer holds 35 characters
  std::uint8_t protocolCount = 0;
  std::uint8_t protocolExtra = 0;
  std::uint8_t protocolMode = 0;  // set by ProtokollInit

  std::map<int, QByteArray> flash;  // block -> 32 bytes

  // The plant answering what the program does: told of every request (with the tick it
  // came at) before the card answers it, and may change the card, e.g. add input steps.
  std::function<void(SimMcu12State&, const SimRequest&, std::int64_t tick)> onRequest;

  // The device behind the RS-485 port: its answer to each text written (empty: none).
  std::function<QByteArray(const QByteArray&)> rs485Device;
  QByteArray rs485Answer;

  // The data of the last run commands, as received.
  QByteArray lastPumpRun;
  QByteArray lastTimedOutput;
  QByteArray lastCalibrationStart;
  QByteArray lastAnalogSpeedRun;
  QByteArray lastCounterStart;
};

class SimMcu12Card {
 public:
  explicit SimMcu12Card(SimCard& sim);
  SimMcu12Card(const SimMcu12Card&) = delete;
  SimMcu12Card& operator=(const SimMcu12Card&) = delete;

  void Set(int address, const std::function<void(SimMcu12State&)>& change);
  // The card as it stands at the clock's present tick (runs and timed outputs that have
  // ended by now have ended).
  SimMcu12State State(int address) const;

 private:
  SimReply Answer(const SimRequest& request);

  mutable std::mutex lock_;
  mutable std::map<int, SimMcu12State> cards_;
};

}  // namespace zov::test
