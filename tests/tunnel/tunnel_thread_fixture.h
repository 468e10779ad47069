#pragma once
// A tunnel's supervision thread on the test line: card 1 is the tunnel's I/O card
// (simulated MCU card on a pty), the tunnel view is a real window offscreen, the event
// and error lists and the alarm relays are recorded, and time is the manual clock. The
// test runs the thread's steps itself, as its loop does, in the main thread, where the
// view calls run at once.
#include <QStringList>

#include <memory>
#include <vector>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/record_files.h"
#include "mcu/analog_channels.h"
#include "mcu/card_families.h"
#include "mcu/input_cache.h"
#include "mcu/mcu_frame.h"
#include "mcu/plc_server.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/mcu/mcu_thread_recording_services.h"
#include "tunnel/graf_form.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_thread.h"

namespace zov::test {

// The thread with its pass open to the test.
class SteppedTunnel : public TTunnel {
 public:
  using TTunnel::TTunnel;
  using TTunnel::RunPass;
};

class TunnelThreadTest : public Mcu12Test {
 protected:
  TunnelThreadTest() : Mcu12Test("[Program]\r\nMCUCom=3\r\n") {}

  void SetUp() override {
    ResetMcuAnswered();
    McuAnswered[1] = true;
    McuAnswered[2] = true;
    Firmware(1, 20060101);  // protocol 2 through its own command
    ClearInputWatches();
    ClearAnalogCache();
    ClearPlsSlots();
    ResetTunnelValues();
    NumberOfTunnels = 2;
    NumberOfWashers = 2;
    CustomerInUse = true;
    for (int t = 1; t <= 2; ++t) {
      TunnelModuleCount[t] = 4;
      TunnelDropCount[t] = 3;
    }
    RegisterTunnelServices();
    view = static_cast<TGrafForm*>(TunnelDosing().CreateTunnelView());
    CurrentScreenTargets().tunnelView = [this]() -> TGrafFormOps* { return view; };
  }
  void TearDown() override {
    threads.clear();
    CurrentScreenTargets() = ScreenTargets();
    if (view) TunnelDosing().FreeTunnelView(view);
    view = nullptr;
    CloseGrafRecFile();
    ClearNeighbourServices();
    ClearInputWatches();
    ClearAnalogCache();
    ClearPlsSlots();
    ResetTunnelValues();
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    ResetMcuAnswered();
    McuFirmwareDate[1] = 0;
  }

  static void ResetTunnelValues() {
    for (int t = 0; t <= kMaxTunnels; ++t) {
      TunnelModuleCount[t] = 0;
      TunnelDropCount[t] = 0;
      TunnelDropInput[t] = 0;
      TunnelLoadInput[t] = 0;
      TunnelStopDosingInput[t] = 0;
      TunnelRailSystem[t] = 0;
      TunnelEmptyModuleFlag[t] = false;
      TunnelCycleSeen[t] = false;
      TunnelBagFinished[t] = false;
      TunnelResendState[t] = false;
      TunnelDosingErrorCount[t] = 0;
      TunnelProtDesimalPoint[t] = false;
      TunnelShowProtocol32Errors[t] = false;
      TunnelTempDegreesFromTable[t] = false;
      TunnelCycleCount[t] = 0;
      TunnelKilos[t] = 0;
      TunnelBlocking[t] = false;
      for (int m = 0; m <= kViewModules; ++m) {
        ShownModuleTemperature[t][m] = 0;
        ShownModulepH[t][m] = 0;
      }
      for (int c = 0; c <= kPhLogChannels; ++c) {
        TunnelMinpHLogg[t][c] = 0;
        TunnelMaxpHLogg[t][c] = 0;
        TunnelTimerpHLogg[t][c] = 0;
        TunnelAlarmpHLogg[t][c] = 0;
        TunnelMsgpHLogg[t][c] = false;
      }
    }
    TunnelSettingsChanged = 0;
  }

  // VarFil.ini: the line's [Program] with `program` added, and the sections given.
  void VarFil(const QByteArray& sections, const QByteArray& program = QByteArray()) {
    tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nMCUCom=3\r\nWashExtractors=2\r\n" + program + sections);
  }
  void Data(const char* file, const QByteArray& text) {
    tree_.WriteFile(QStringLiteral("Data/") + QLatin1String(file), text);
  }

  SteppedTunnel& Make(int tunnel = 1) {
    threads.push_back(std::make_unique<SteppedTunnel>(tunnel));
    return *threads.back();
  }

  // The lines of the error (errors true) or event list.
  QStringList Lines(bool errors) const {
    QStringList out;
    for (const auto& call : services.Calls())
      if (call.what == QLatin1String("AddEventLine") && call.flag == errors) out << call.text;
    return out;
  }
  // The alarm relays asked for, as "mcu/relay/seconds".
  QStringList AlarmRelays() const {
    QStringList out;
    for (const auto& call : services.Calls())
      if (call.what == QLatin1String("ActivateAlarmRelays"))
        out << QStringLiteral("%1/%2/%3").arg(call.a).arg(call.b).arg(call.c);
    return out;
  }
  // Event lines without the time: "M<m>;<colour>;<number>:<text>[:<detail>]".
  static QString WithoutTime(const QString& line) {
    QStringList f = line.split(QLatin1Char(';'));
    if (f.size() < 4) return line;
    f.removeAt(2);
    return f.join(QLatin1Char(';'));
  }
  static QStringList WithoutTime(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) out << WithoutTime(line);
    return out;
  }

  // What a loading position of tunnel 1 shows: "program/kilo/customer".
  QString Loading(int module, int tunnel = 1) {
    const BagPosition* p = view->Model().Position(kFrameLoading, tunnel, module);
    if (!p) return QString();
    return p->program + QLatin1Char('/') + p->kilo + QLatin1Char('/') + p->customer;
  }
  void SetInputs(int address, std::uint32_t inputs) {
    SetCard(address, [inputs](SimMcu12State& s) {
      s.inputs = inputs;
      s.inputBytes = 4;
    });
    // A second passes, and the next read goes to the card, not to the short-lived copy
    // of the last one.
    clock_.Advance(1000);
    ClearMcuInputCache();
  }
  void SetAnalog(int address, int channel, int value) {
    SetCard(address, [channel, value](SimMcu12State& s) { s.analogInputs[static_cast<std::size_t>(channel)] = static_cast<std::uint16_t>(value); });
  }
  // The outputs switched on card 1 since the start, as "output:on|off".
  QStringList OutputLog(int address = 1) const {
    QStringList out;
    for (const SimOutputEvent& e : Card(address).outputLog)
      out << QString::number(e.output) + (e.on ? QStringLiteral(":on") : QStringLiteral(":off"));
    return out;
  }
  QString ErrorFile(const QString& name) const { return QString::fromUtf8(tree_.ReadFile(QStringLiteral("Error/") + name)); }

  RecordingThreadServices services;
  TGrafForm* view = nullptr;
  std::vector<std::unique_ptr<SteppedTunnel>> threads;
};

}  // namespace zov::test
