#pragma once
// One dosing group of tunnel 1 on a serial line with a simulated MCU card at address 1,
// the manual clock, real set-up tables in a temp tree, a recording tunnel view and
// recording message lists and main window. The plant is the one of the tunnel's road
// tests: two columns, "Alkali" (product 1) and "Enzyme" (product 2, 1.25 g/ml), recipe 3
// doses 10 and 5 g/kg, charts of 20 pulses a second for both columns.
#include <QStringList>

#include <map>

#include "core/global_settings.h"
#include "core/main_window_services.h"
#include "mcu/analog_channels.h"
#include "shell/neighbour_services.h"
#include "shell/screen_updates.h"
#include "supervision/supervision_state.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/tunnel/recording_messages.h"
#include "tunnel/sync_points.h"
#include "tunnel/tunnel_group_thread.h"
#include "tunnel/tunnel_state.h"
#include "tunnel/tunnel_view_model.h"

namespace zov::test {

// The tunnel view: every bag reads program 3, 40 kg, customer 1 unless a test says
// otherwise; the column states and status panels are recorded.
class DosingRecordingView : public TGrafFormOps {
 public:
  QWidget* Window() override { return nullptr; }
  void ShowTunnelButtons(bool, bool, bool) override {}
  void SetFramesEnabled(bool) override {}
  bool ReadBagData(int kind, int, int module, bool, TBagData& data) override {
    const auto found = bags.find({kind, module});
    data = found == bags.end() ? standardBag : found->second;
    return true;
  }
  void ShowBagData(int, int, int, double, int, int) override {}
  void ShowModuleMeasurement(bool, int, int, int, double, double) override {}
  void MoveBagData(int, int, int, int, int, int, bool) override {}
  void MoveBagsForward(int, int, int, int, int, int, int) override {}
  void ShowTunnelStatus(int, int kind, const QString& text) override { status[kind] = text; }
  void UpdateModuleTimer(int, int module, int value) override {
    timers << QStringLiteral("%1:%2").arg(module).arg(value);
  }
  void ShowTunnelRunState(int, int, double) override {}
  void SetColumnState(int, int module, int column, int state) override {
    columns << QStringLiteral("%1/%2=%3").arg(module).arg(column).arg(state);
  }
  void ReloadTunnel(int) override {}

  TBagData standardBag = [] {
    TBagData bag;
    bag.program = 3;
    bag.kilo = 40;
    bag.customer = 1;
    return bag;
  }();
  std::map<std::pair<int, int>, TBagData> bags;  // (frame kind, module)
  std::map<int, QString> status;                 // panel kind -> text
  QStringList timers;
  QStringList columns;
};

// The three-way valve and step kinds the process picture was given, "kind=value".
class DosingRecordingPicture : public TTunnelprosessform2Ops {
 public:
  void ShowDropProgram(int, int) override {}
  void ShowPumpState(int, int, int, int kind, int value) override {
    if (kind == 3 || kind == 14 || kind == 15) valve << QStringLiteral("%1=%2").arg(kind).arg(value);
  }
  void ShowModuleProgram(int, int, int) override {}
  QStringList valve;
};

class DosingMainWindow : public MainWindowServices {
 public:
  void ActivateAlarmRelays(int mcu, int relay, int seconds) override {
    alarms << QStringLiteral("%1/%2/%3").arg(mcu).arg(relay).arg(seconds);
  }
  void AddProduction(int, double) override {}
  void ShowProduction(double) override {}
  QStringList alarms;
};

class DosingGroup : public TTunnelGr {
 public:
  using TTunnelGr::DoseModule;
  using TTunnelGr::ProcessModule;
  using TTunnelGr::TTunnelGr;
};

// CBWIO row 1 of the road tests, field by field (1-based).
inline QStringList RoadRowFields() {
  return QStringLiteral("12;2;0;150,0;0;0;1;2400;0;0;12;1;1;1,0;1;1;1,2;5,0;0;6;1;7;0;1;8,0;2;20;0;0;90,1;0;1")
      .split(QLatin1Char(';'));
}

class ModuleDosingTest : public McuLineTest {
 protected:
  ModuleDosingTest()
      : McuLineTest(
            "[Program]\r\nMCUCom=3\r\nWashExtractors=0\r\nAlarmOffTimer=10\r\nActiveUser=Tester\r\n"
            "[Tunnel1]\r\nMCUInterface=1\r\nAlarmMCU=1\r\nStopRelay=10\r\nRedosingActive=True\r\n"
            "[Products]\r\nProduct1=Alkali\r\nProduct2=Enzyme\r\n[ProductWeight]\r\nWeight2=1,25\r\n") {}

  void SetUp() override {
    NumberOfTunnels = 1;
    NumberOfWashers = 0;
    TunnelModuleCount[1] = 2;
    TunnelDropCount[1] = 1;
    TunnelMinKilo[1] = 1;
    TunnelMaxKilo[1] = 100;
    TunnelStandardKilo[1] = 35;
    WaterFlushCheckLimit = 20;
    // No move-all row: a row's move type stays as its table gives it.
    TunnelIoMoveFlag[1] = false;
    TunnelIoLastModule[1] = 0;
    CurrentScreenTargets().tunnelView = [this]() -> TGrafFormOps* { return &view; };
    TunnelDosing().TunnelPicture = [this]() -> TTunnelprosessform2Ops* { return &picture; };
    SetMessageListServices(&messages);
    SetMainWindowServices(&mainWindow);
    ClearInputWatches();
    ClearSyncPoints();
    Table("CBWDosing.ini", "[Tunnel1]\r\nProducts=1;2;\r\nColWidths=20;80;40;40;\r\n3=Recipe3;10;5;\r\n");
    Table("CBWSetup.ini", "[Tunnel1]\r\n3=03:Recipe3;40;0;0;0;0;0;0;0;0;0;0;\r\n");
    QByteArray chart = "01.03.2024 08:00:00";
    for (int s = 0; s < 30; ++s) chart += ";20";
    Table("HzChart.ini", "[Tunnel1]\r\n1=" + chart + ";\r\n2=" + chart + ";\r\n");
    card = std::make_unique<SimMcu12Card>(Sim());
    Rates(0, 20, 20);
  }
  void TearDown() override {
    group.reset();
    ClearSyncPoints();
    ClearInputWatches();
    SetMainWindowServices(nullptr);
    SetMessageListServices(nullptr);
    TunnelDosing().TunnelPicture = nullptr;
    CurrentScreenTargets().tunnelView = nullptr;
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    TunnelModuleCount[1] = 0;
    TunnelDropCount[1] = 0;
    TunnelMinKilo[1] = 0;
    TunnelMaxKilo[1] = 0;
    TunnelStandardKilo[1] = 0;
    TunnelStopDosingInput[1] = 0;
    TunnelSignalLogging[1] = false;
    TunnelpHErrorCount[1] = 0;
    TunnelpHExtra[1] = 0;
    TunnelpHWaitTimer[1] = 0;
    TunnelpHLogging[1] = false;
    TunnelpHProductTotal[1] = 0;
    TunnelCycleCount[1] = 0;
    TunnelEmptyCycleCount[1] = 0;
    TunnelDosingErrorCount[1] = 0;
    TunnelDosingActive[1] = false;
    WaterFlushCheckLimit = 0;
    TunnelIoMoveFlag[1] = false;
    TunnelIoLastModule[1] = 0;
    ClearAnalogCache();
    CbwIoLogging = false;
    EmergencyStopActive = false;
  }

  void Table(const char* file, const QByteArray& text) {
    tree_.WriteFile(QStringLiteral("Data/") + QLatin1String(file), text);
  }
  // Pulses per second of counters 1, 2 and 3 while a run goes.
  void Rates(double c1, double c2, double c3) {
    card->Set(1, [=](SimMcu12State& s) {
      s.pulseRates[1] = c1;
      s.pulseRates[2] = c2;
      s.pulseRates[3] = c3;
    });
  }
  static QByteArray RowText(int key, const QStringList& fields) {
    return QByteArray::number(key) + '=' + fields.join(QLatin1Char(';')).toLatin1() + ";\r\n";
  }
  // Group 1 with the given CBWIO rows of [Tunnel1].
  DosingGroup& Make(const QByteArray& rows) {
    Table("CBWIO.ini", "[Tunnel1]\r\n" + rows);
    group.reset();
    group = std::make_unique<DosingGroup>(1, 1);
    Sim().ClearRequests();
    return *group;
  }
  // The output commands (3 switch, 4 run, 6 timed) sent to card 1 since Make, as hex.
  QStringList OutputRequests() const {
    QStringList out;
    for (const SimRequest& r : sim_->Requests())
      if (r.address == 1 && (r.command == 3 || r.command == 4 || r.command == 6))
        out << QString::fromLatin1(r.data.toHex(' ').toUpper());
    return out;
  }
  QStringList Lines() { return messages.Lines(); }
  // The event and error numbers written, in order ("E5", "V19").
  QStringList Numbers() {
    QStringList out;
    for (const QString& line : Lines()) {
      const QStringList parts = line.split(QLatin1Char(';'));
      const QString text = parts.value(parts.size() - 1);
      out << line.left(1) + text.section(QLatin1Char(':'), 0, 0);
    }
    return out;
  }

  std::unique_ptr<SimMcu12Card> card;
  DosingRecordingView view;
  DosingRecordingPicture picture;
  RecordingMessages messages;
  DosingMainWindow mainWindow;
  std::unique_ptr<DosingGroup> group;
};

}  // namespace zov::test
