#pragma once
// One energy system on the MCU line's pty: its cards answer from a simulated MCU3 card
// per address, the display records what the thread shows, the clock is the manual one.
#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "core/global_settings.h"
#include "supervision/supervision_state.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu3_card.h"
#include "utilities/energy_display_ops.h"
#include "utilities/heat_exchanger_tread.h"

namespace zov::test {

struct RecordingEnergyDisplay : TEnergyDisplayOps {
  std::vector<std::array<int, 3>> codes;
  std::vector<std::tuple<QString, int, int>> notices;
  std::vector<std::array<int, 9>> drainValues;
  int rebuilds = 0;

  void ShowCode(int code, int number, int number2) override { codes.push_back({code, number, number2}); }
  void ShowNotice(const QString& text, int kind, int message) override { notices.emplace_back(text, kind, message); }
  void ShowDrainValues(int channel, int sensor, int temperatureElapsed, int temperatureStep, int pHElapsed, int pHStep,
                       int stoppP, int temperature, int pH) override {
    drainValues.push_back({channel, sensor, temperatureElapsed, temperatureStep, pHElapsed, pHStep, stoppP,
                           temperature, pH});
  }
  void RebuildDrainFrames() override { ++rebuilds; }

  std::vector<int> CodeNumbers() const {
    std::vector<int> out;
    for (const auto& c : codes) out.push_back(c[0]);
    return out;
  }
  // The numbers of the last code sent with that number; none when it was not sent.
  std::optional<std::array<int, 3>> Last(int code) const {
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      if ((*it)[0] == code) return *it;
    return std::nullopt;
  }
};

// The lines of a text file of the tree, without their line ends.
inline QList<QByteArray> TextLines(const TempTree& tree, const QString& relative) {
  QList<QByteArray> lines = tree.ReadFile(relative).split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  for (auto& line : lines) line = line.trimmed();
  return lines;
}

// The requests of one command to one card address.
inline int RequestCount(const SimCard& sim, int address, int command) {
  int count = 0;
  for (const auto& r : sim.Requests())
    if (r.address == address && r.command == command) ++count;
  return count;
}

inline constexpr int kFirstCard = 33;
inline constexpr int kSecondCard = 36;
inline constexpr int kDrainCard = 34;

// A plant at rest: flow 0, temperatures 40/30/20/10, the outputs off.
inline void PlantAtRest(SimMcu3State& s) {
  s.inputs = 0;
  s.outputs = 0;
  s.fastAnalog = {400, 300, 100, 200};  // T1 40.0, T2 30.0, T4 10.0, T3 20.0
  s.analogValue = {11, 13, 15, 17, 19};
  s.analogSecond = {1200, 400, 60, 80, 100};  // W2, W4, W6, W8, W10
  s.analogOut1 = 0;
  s.analogOut2 = 0;
  s.eepromStatus = 1;
  s.counter1 = 0;
  s.counter2 = 12345;  // 1234 kWh
  s.statusByte = 0;
}

// The first card's flow running and the drain card's temperatures apart, as the main-window
// runs start them.
inline void FlowAndDrainRunning(SimMcu3Card& mcu3) {
  mcu3.Edit([](SimMcu3State& s) {
    PlantAtRest(s);
    s.counter1 = 250;  // the flow runs
  });
  mcu3.Edit(kDrainCard, [](SimMcu3State& s) {
    PlantAtRest(s);
    s.analogSecond[2] = 72;
    s.analogSecond[3] = 68;
  });
}

class EnergyPlantTest : public McuLineTest {
 protected:
  // The keys of [HeatExchanger1] and of [Program] besides the fixture's, and any further
  // sections.
  explicit EnergyPlantTest(const QByteArray& plantKeys = QByteArray(), const QByteArray& programKeys = QByteArray(),
                           const QByteArray& sections = QByteArray())
      : McuLineTest(QByteArray("[Program]\r\nMCUCom=3\r\nNumberOfMCU3=2\r\n") + programKeys +
                    QByteArray("[HeatExchanger1]\r\nBrundoMCUCh=33\r\nLogTimer=30\r\n") + plantKeys + sections) {
    NumberOfMCU3 = 2;
    NumberOfWashers = 1;
    EnergyDisplay(1) = &display_;
    cards_.Edit(PlantAtRest);
    for (auto& state : DayChangeState) state = 0;
  }
  ~EnergyPlantTest() override {
    thread_.reset();
    EnergyDisplay(1) = nullptr;
    for (auto& state : DayChangeState) state = 0;
    for (auto& flag : EnergySettingsChanged) flag = false;
    SavedPlant = 0;
  }

  HeatExchangerTread& Thread() {
    if (!thread_) thread_ = std::make_unique<HeatExchangerTread>(1);
    return *thread_;
  }
  // One pass and the loop's three seconds.
  void Pass() {
    Thread().RunPass();
    clock_.Advance(3000);
  }
  void Passes(int count) {
    for (int k = 0; k < count; ++k) Pass();
  }
  int RequestsOf(int address, int command) const { return RequestCount(*sim_, address, command); }
  QList<QByteArray> Lines(const QString& relative) const { return TextLines(tree_, relative); }

  RecordingEnergyDisplay display_;
  SimMcu3Card cards_{Sim()};
  std::unique_ptr<HeatExchangerTread> thread_;
};

}  // namespace zov::test
