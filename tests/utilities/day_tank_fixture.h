#pragma once
// One day tank on the MCU line's pty: its level switches and pump sit on simulated MCU
// cards, the event lines and the alarm relay go to recording main-window services, the
// window is a recording display, the clock is the manual one.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>

#include "core/directories.h"
#include "core/global_settings.h"
#include "platform/clock.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/demo_plant.h"
#include "tests/support/sim_mcu12_card.h"
#include "utilities/day_tank.h"
#include "utilities/day_tank_state.h"

namespace zov::test {

struct RecordingDayTankDisplay : DayTankDisplay {
  struct Update {
    int tank, element, state, refill, limit, fill;
    std::int64_t tick;
  };
  std::vector<Update> updates;
  int shows = 0;

  void UpdateTank(int tank, int element, int state, int refill, int limit, int fill) override {
    updates.push_back({tank, element, state, refill, limit, fill, zov::TickMs()});
  }
  void ShowDayTankWindow() override { ++shows; }
  // The states shown for one element of one tank, in order.
  std::vector<int> States(int tank, int element) const {
    std::vector<int> out;
    for (const Update& u : updates)
      if (u.tank == tank && u.element == element) out.push_back(u.state);
    return out;
  }
};

// The demo plant's pictures into the tree's picture folder; how many were copied.
inline int UseDemoPictures() {
  const QDir demo(DemoPlantFolder() + QStringLiteral("/Pictures"));
  int copied = 0;
  for (const QString& name : demo.entryList({QStringLiteral("*.bmp")}, QDir::Files))
    if (QFile::copy(demo.filePath(name), BmpDir + name)) ++copied;
  return copied;
}

// Inputs of the level card: HL 1, HHL 2, LL 3 (the defaults); the pump on output 5.
inline constexpr int kLevelCard = 1;
inline constexpr int kPumpOutput = 5;
inline constexpr std::uint32_t kHlBit = 1u << 0;
inline constexpr std::uint32_t kHhlBit = 1u << 1;
inline constexpr std::uint32_t kLlBit = 1u << 2;

class DayTankTest : public McuLineTest {
 protected:
  explicit DayTankTest(const QByteArray& varfil = QByteArray())
      : McuLineTest(QByteArray("[Program]\r\nMCUCom=3\r\n") + varfil) {
    washers_ = NumberOfWashers.load();
    tunnels_ = NumberOfTunnels.load();
    NumberOfWashers = 2;
    NumberOfTunnels = 1;
    ResetDayTankState();
    for (int tank = 1; tank <= 2; ++tank) DayTankSettings(tank).Pump = kPumpOutput;
    DayTankWindow() = &display_;
  }
  ~DayTankTest() override {
    threads_.clear();
    DayTankWindow() = nullptr;
    ResetDayTankState();
    NumberOfWashers = washers_;
    NumberOfTunnels = tunnels_;
  }

  TDayTank& Tank(int n = 1) {
    while (static_cast<int>(threads_.size()) < n) threads_.push_back(nullptr);
    auto& slot = threads_[static_cast<size_t>(n - 1)];
    if (!slot) slot = std::make_unique<TDayTank>(n);
    return *slot;
  }
  void SetInputs(int address, std::uint32_t inputs) {
    cards_.Set(address, [inputs](SimMcu12State& s) { s.inputs = inputs; });
  }
  // The switchings of the pump output of a card.
  std::vector<SimOutputEvent> PumpLog(int address = kLevelCard, int output = kPumpOutput) const {
    std::vector<SimOutputEvent> out;
    for (const SimOutputEvent& e : cards_.State(address).outputLog)
      if (e.output == output) out.push_back(e);
    return out;
  }
  int Requests(int address, int command) const {
    int count = 0;
    for (const auto& r : sim_->Requests())
      if (r.address == address && r.command == command) ++count;
    return count;
  }
  std::vector<RecordingThreadServices::Call> CallsNamed(const QString& what) const {
    std::vector<RecordingThreadServices::Call> out;
    for (const auto& c : services_.Calls())
      if (c.what == what) out.push_back(c);
    return out;
  }

  RecordingThreadServices services_;
  RecordingDayTankDisplay display_;
  SimMcu12Card cards_{Sim()};
  std::vector<std::unique_ptr<TDayTank>> threads_;
  int washers_ = 0;
  int tunnels_ = 0;
};

}  // namespace zov::test
