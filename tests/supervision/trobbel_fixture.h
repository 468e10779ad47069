#pragma once
// The supervision thread's world in a test: the MCU line (COM3) on a pty with MCU, MCU2 and
// MV/MVC cards simulated on it, the alarm line (COM2) on a second pty with the computer
// control card, the main window's services recorded, the PLC reply word and the protocol
// tables sender recorded, and the shared values and standing messages at their start
// values. The clock is a ManualClock at Wednesday 31.01.2024 10:15:02.
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu_frame.h"
#include "mcu/plc_reply_bits.h"
#include "mcu/reload_flags.h"
#include "mcu/serial_line.h"
#include "supervision/machine_stops.h"
#include "supervision/standing_messages.h"
#include "supervision/supervision_state.h"
#include "supervision/trobbel.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tests/support/sim_card_line.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/sim_mcu5_card.h"
#include "tests/support/sim_mv_card.h"
#include "tests/support/waiting.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zov::test {

// The alarm line, where the computer control card sits.
inline constexpr int kMcuTestAlarmPort = 2;

// One recorded call of the PLC reply word or of the protocol tables sender.
struct HookCall {
  std::string what;
  int a = 0;
  bool set = false;
  int mask = 0;
  bool operator==(const HookCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HookCall& c) {
  return out << c.what << "(" << c.a << "," << c.set << "," << c.mask << ")";
}

class TrobbelTest : public McuLineTest {
 protected:
  explicit TrobbelTest(const QByteArray& varfil = QByteArray())
      : McuLineTest(varfil), cards_(Sim()), mvCards_(Sim()) {
    ResetMcuAnswered();
    ResetShared();
    alarmLine_ = std::make_unique<SimCardLine<SimMcu5Card>>(kMcuTestAlarmPort);
    bool ok = false;
    OpenComPort(kMcuTestAlarmPort, ok);
    EXPECT_TRUE(ok);
    AlarmComPort = kMcuTestAlarmPort;
    lines_.ClearHistory();
    PlcTunnelReplyBitsWatcher() = [this](int tunnel, bool set, std::uint16_t mask) {
      Hook({"PLC", tunnel, set, mask});
    };
    ProtocolTablesSender() = [this](int mcu) { Hook({"ProtocolTables", mcu}); };
  }
  ~TrobbelTest() override {
    alarmLine_.reset();
    sim_.reset();
    CloseComPort(kMcuTestAlarmPort);
    PlcTunnelReplyBitsWatcher() = nullptr;
    ProtocolTablesSender() = nullptr;
    DayEnergyLogger() = nullptr;
    AlarmComPort = 0;
    ResetShared();
    ResetMcuAnswered();
  }

  static void ResetShared() {
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    NumberOfMVC = 0;
    TroubleOutEnabled = false;
    PlantHoldState = 0;
    ExternalAlarmFlashRelay = 0;
    McuCommOk = true;
    EmergencyStopActive = false;
    SimulateCycles = false;
    ActiveCounterCount = 0;
    for (auto& state : DayChangeState) state = 0;
    for (auto* flag : {&TroubleSetupChanged, &CounterSetupChanged, &AnalogLogSetupChanged, &IoNamesChanged,
                       &ComputerCardSetupChanged})
      *flag = false;
    for (int slot = 0; slot < kStandingMessageSlots; ++slot) SetStandingMessage(slot, QString());
    ActiveStatusMessage.store(QString());
    for (int a = 0; a <= kMaxWashers; ++a) {
      std::lock_guard<std::mutex> guard(MvcCardLocks[a]);
      MvcCards[a].relayStatus = 0;
    }
  }

  void Hook(HookCall call) {
    std::lock_guard<std::mutex> guard(hookLock_);
    hooks_.push_back(std::move(call));
  }
  std::vector<HookCall> TakeHooks() {
    std::lock_guard<std::mutex> guard(hookLock_);
    return std::exchange(hooks_, {});
  }

  // The card frames since the last call, but the status polls: "<address>:<command>:<data
  // in hex>".
  std::vector<std::string> TakeCommands() {
    std::vector<std::string> out;
    const std::vector<SimRequest> requests = Sim().Requests();
    for (size_t i = seenRequests_; i < requests.size(); ++i) {
      const SimRequest& r = requests[i];
      if (r.command == 0) continue;
      out.push_back(std::to_string(r.address) + ":" + std::to_string(r.command) + ":" + r.data.toHex().toStdString());
    }
    seenRequests_ = requests.size();
    return out;
  }
  // The addresses the status polls went to since the last call.
  std::vector<int> TakePolls() {
    std::vector<int> out;
    const std::vector<SimRequest> requests = Sim().Requests();
    for (size_t i = seenPolls_; i < requests.size(); ++i)
      if (requests[i].command == 0) out.push_back(requests[i].address);
    seenPolls_ = requests.size();
    return out;
  }

  // The message lines since the last call, without their time: "E|M0;0;0:text:detail" for
  // the error list, "V|..." for the event list.
  std::vector<std::string> TakeLines() {
    return CallsSinceSeen("AddEventLine", [](const RecordingThreadServices::Call& c) {
      QStringList fields = c.text.split(QLatin1Char(';'));
      if (fields.size() > 3) fields.removeAt(2);
      return (c.flag ? "E|" : "V|") + fields.join(QLatin1Char(';')).toStdString();
    });
  }
  // The alarm relay calls since the last call: "mcu/relay/seconds".
  std::vector<std::string> TakeRelays() {
    return CallsSinceSeen("ActivateAlarmRelays", [](const RecordingThreadServices::Call& c) {
      return std::to_string(c.a) + "/" + std::to_string(c.b) + "/" + std::to_string(c.c);
    });
  }
  std::vector<std::string> CallsSinceSeen(const char* what,
                                          const std::function<std::string(const RecordingThreadServices::Call&)>& show) {
    std::vector<std::string> out;
    const auto calls = services_.Calls();
    for (size_t i = seenCalls_; i < calls.size(); ++i)
      if (calls[i].what == QLatin1String(what)) out.push_back(show(calls[i]));
    return out;
  }
  void MarkCallsSeen() { seenCalls_ = services_.Calls().size(); }

  // The lines a text file of the error folder gained since the last call for that file.
  std::vector<std::string> TakeFileLines(const QString& name) {
    const QByteArray bytes = tree_.ReadFile(QStringLiteral("Error/") + name);
    const QList<QByteArray> all = bytes.split('\n');
    std::vector<std::string> out;
    size_t& seen = seenFileLines_[name.toStdString()];
    size_t index = 0;
    for (const QByteArray& line : all) {
      if (line.isEmpty()) continue;
      if (index++ < seen) continue;
      EXPECT_TRUE(line.endsWith('\r')) << name.toStdString();
      out.push_back(line.chopped(1).toStdString());
    }
    seen = index;
    return out;
  }

  static QString Slot(int mcu, int kind) { return GetStandingMessage(McuStandingSlot(mcu, kind)); }

  void SetCard(int address, const std::function<void(SimMcu12State&)>& change) { cards_.Set(address, change); }
  SimMcu12State Card(int address) const { return cards_.State(address); }

  RecordingThreadServices services_;
  SimMcu12Card cards_;
  SimMvCard mvCards_;
  // The computer control card on the alarm line.
  std::unique_ptr<SimCardLine<SimMcu5Card>> alarmLine_;
  std::mutex hookLock_;
  std::vector<HookCall> hooks_;
  size_t seenRequests_ = 0;
  size_t seenPolls_ = 0;
  size_t seenCalls_ = 0;
  std::map<std::string, size_t> seenFileLines_;
};

}  // namespace zov::test
