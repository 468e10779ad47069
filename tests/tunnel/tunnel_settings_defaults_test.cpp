// Opening a tunnel settings window on a tunnel whose keys are not stored, and pressing
// Save without an edit, leaves every key the tunnel's readers read at the value they read
// before: each window shows the readers' defaults.
#include <QPushButton>

#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "tests/support/modal_dialogs.h"
#include "tests/tunnel/tunnel_settings_fixture.h"
#include "tunnel/cbw_status_form.h"
#include "tunnel/drop_setups_form.h"
#include "tunnel/tunnel_hooks.h"
#include "tunnel/tunnel_keys.h"
#include "tunnel/tunnel_services.h"
#include "tunnel/tunnel_status_form.h"

namespace {

class TunnelSettingsDefaults : public zov::test::TunnelSettingsTest {
 protected:
  TunnelSettingsDefaults() { VarFil("[Program]\r\nNumberOfTunnels=1\r\n[Tunnel1]\r\n"); }

  // Opens and saves every window once, without an edit.
  void SaveEveryWindow() {
    TTunnelStatus status;
    status.Prepare(QStringLiteral("Tunnel"), 1);
    ASSERT_TRUE(status.Button2Click());
    TDropSetups drop;
    drop.Prepare(QStringLiteral("drop"), 1, 1);
    ASSERT_TRUE(drop.Button2Click());
    TCBWStatus module;
    for (int m = 1; m <= 4; ++m) {
      module.Prepare(QStringLiteral("Tunnel"), m, 1);
      ASSERT_TRUE(module.LagreClick());
      module.Finish();
    }
    TAnalogSetups overview;
    overview.Tunnel = 1;
    overview.FormShow();
    ASSERT_TRUE(overview.Button1Click());
  }

  // The value a reader with this default reads now, as text of the default's kind.
  static QString ReadAs(const QString& key, const QString& defaultValue) {
    const QString section = QStringLiteral("Tunnel1");
    if (defaultValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        defaultValue.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
      const bool value = ReadVarFilBool(section, key, defaultValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
      return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    bool number = false;
    const int n = defaultValue.toInt(&number);
    if (number) return QString::number(ReadVarFilInt(section, key, n));
    return ReadVarFil(section, key, defaultValue);
  }
};

// The defaults table: each key, the default its reader uses, and what it reads after the
// saves. Only the four whose reader default lies outside the control's limits change.
TEST_F(TunnelSettingsDefaults, EveryWindowSavesTheReadersDefaults) {
  struct Row {
    const char* key;
    const char* readerDefault;
    const char* after;  // nullptr: the reader's default
  };
  const Row rows[] = {
      {"StandardKilo", "35", nullptr},     {"MinKilo", "1", nullptr},
      {"MaxKilo", "100", nullptr},         {"StopRelay", "0", nullptr},
      {"ActiveCh", "6", nullptr},          {"WaterCh", "5", nullptr},
      {"SteamCh", "6", nullptr},           {"DosSignalTimer", "60", nullptr},
      {"TempHygieneAlarmRelay", "12", nullptr}, {"pHMaxRep", "3", nullptr},
      {"KjemiAlarmTid", "10", nullptr},    {"BagValue", "1", nullptr},
      {"ScaleType", "1", nullptr},         {"ScaleValue", "1", nullptr},
      {"CustomerBagValue", "1", nullptr},  {"KiloCh", "1", nullptr},
      {"NumberOfScaleBit", "1", nullptr},  {"ProtDesimalPoint", "false", nullptr},
      {"CustomerTerm", "true", nullptr},   {"ProgTerm", "true", nullptr},
      {"KiloTerm", "true", nullptr},       {"MaxCust", "999", nullptr},
      {"CondAlarmOff", "0", nullptr},      {"CondAlarmMCU", "17", nullptr},
      {"CondAlarmRelay", "12", nullptr},   {"AlarmpHOffTimer", "5", nullptr},
      {"MaxTempCh1", "5", nullptr},        {"MaxTempCh4", "5", nullptr},
      {"NumberOfModules", "4", nullptr},   {"pHMaxValue", "85", nullptr},
      {"KjemiAlarmMCU", "0", "1"},         {"KjemiAlarmRele", "0", "1"},
      {"MinTempValue1", "0", "30"},        {"pHExtra", "0", "100"},
  };
  SaveEveryWindow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(ReadAs(QLatin1String(row.key), QLatin1String(row.readerDefault)),
              QLatin1String(row.after ? row.after : row.readerDefault));
  }
  // The usage boxes tick themselves for a channel in use, so the channels stay.
  EXPECT_EQ(Key("WaterUsageTunnel"), QStringLiteral("True"));
  EXPECT_EQ(Key("SteamUsageTunnel"), QStringLiteral("True"));
}

// Every key of the threads' table, with the dosing groups' and the tunnel thread's
// defaults, reads as before; the exceptions are the settled ones.
TEST_F(TunnelSettingsDefaults, EveryKeyTheThreadsReadKeepsItsValue) {
  SaveEveryWindow();
  const QStringList changedByLimits = {"KjemiAlarmMCU", "KjemiAlarmRele", "MinTempValue1", "MinTempValue2",
                                       "MinTempValue3", "MinTempValue4", "pHExtra"};
  for (const TunnelKey& entry : TunnelKeyTable()) {
    if (entry.inProgram) continue;
    const QStringList keys = entry.perModule ? QStringList{QLatin1String(entry.key) + QLatin1Char('1'),
                                                           QLatin1String(entry.key) + QLatin1Char('4')}
                                             : QStringList{QLatin1String(entry.key)};
    for (const QString& key : keys) {
      if (changedByLimits.contains(key)) continue;
      SCOPED_TRACE(key.toStdString());
      EXPECT_EQ(ReadAs(key, QLatin1String(entry.groupDefault)), QLatin1String(entry.groupDefault));
      // Settled: the settings windows show the groups' interface card and rail system.
      if (key == QLatin1String("MCUInterface") || key == QLatin1String("RailSystem")) continue;
      // Settled: the message recipients default to the empty service address.
      if (key == QLatin1String("MissingCycleMsgReceivers")) continue;
      EXPECT_EQ(ReadAs(key, QLatin1String(entry.tunnelDefault)), QLatin1String(entry.tunnelDefault));
    }
  }
  EXPECT_EQ(Key("MissingCycleMsgReceivers"), QString());
  EXPECT_EQ(Key("MCUInterface"), QStringLiteral("17"));
}

TEST_F(TunnelSettingsDefaults, TheWindowsShowTheReadersDefaults) {
  TTunnelStatus status;
  status.Prepare(QStringLiteral("Tunnel"), 1);
  EXPECT_EQ(status.StandardKilo->value(), 35);
  EXPECT_EQ(status.MaksKilo->value(), 100);
  EXPECT_EQ(status.StoppRele->value(), 0);
  EXPECT_EQ(status.DriftsTimer->currentIndex(), 6);
  EXPECT_EQ(status.VannBox->currentIndex(), 5);
  EXPECT_TRUE(status.VannForbruk->isChecked());
  EXPECT_EQ(status.HygieneAlarmUtg->value(), 12);
  EXPECT_EQ(status.MCUValg1->Address(), 17) << "the hygiene alarm's card as its reader takes it";
  EXPECT_EQ(status.MaksRepetisjon->value(), 3);
  EXPECT_EQ(status.KjemiAlarmTid->value(), 10);
  EXPECT_EQ(status.XRefGrid->Cells(3, 1), QStringLiteral("5"));
  TDropSetups drop;
  drop.Prepare(QStringLiteral("drop"), 1, 1);
  EXPECT_EQ(drop.SekkVerdi->currentIndex(), 1);
  EXPECT_FALSE(drop.ProtKomma61->isChecked());
  EXPECT_TRUE(drop.KundeTerm->isChecked());
  EXPECT_EQ(drop.MaxKunde->value(), 999);
  TCBWStatus module;
  module.Prepare(QStringLiteral("Tunnel"), 1, 1);
  EXPECT_EQ(module.windowTitle(), QStringLiteral("[CBWStatus]  Module: 1 4"));
  EXPECT_EQ(module.CondAlarmMCU->value(), 17);
  EXPECT_EQ(module.AlarmTid->value(), 5);
  EXPECT_EQ(module.MaxTempCh->value(), 5);
  module.Finish();
}

}  // namespace

// The tunnel view reaches the windows created at start through its hooks; the module
// window's answer tells the view whether to offer the restart.
namespace {

class TunnelSettingsHooks : public zov::test::TunnelSettingsTest {
 protected:
  TunnelSettingsHooks() {
    VarFil("[Program]\r\nNumberOfTunnels=2\r\n[Tunnel2]\r\nMCUInterface=17\r\n");
    RegisterTunnelServices();
  }
  ~TunnelSettingsHooks() override { TunnelViewWindows() = TunnelViewWindowHooks{}; }
};

TEST_F(TunnelSettingsHooks, TheViewOpensEachWindowModally) {
  TTunnelStatus status;
  TDropSetups drop;
  TCBWStatus module;
  TAnalogSetups overview;
  QString shown;
  zov::test::WhenModal<TTunnelStatus>([&](TTunnelStatus* w) {
    shown = w->windowTitle();
    w->Button1Click();
  });
  TunnelViewWindows().TunnelStatusVis(QStringLiteral("North"), 2);
  EXPECT_EQ(shown, QStringLiteral("[TunnelStatus] North:2"));

  zov::test::WhenModal<TDropSetups>([&](TDropSetups* w) {
    shown = w->windowTitle();
    w->Button1Click();
  });
  TunnelViewWindows().DropSetupsVis(QStringLiteral("drop"), 2, 1);
  EXPECT_EQ(shown, QStringLiteral("[DropSetups] drop 2"));

  zov::test::WhenModal<TCBWStatus>([&](TCBWStatus* w) {
    shown = w->windowTitle();
    w->TempBox->setCurrentIndex(1);
    w->close();
  });
  EXPECT_TRUE(TunnelViewWindows().CbwStatusVis(QStringLiteral("North"), 1, 2)) << "a changed channel wants the restart";
  EXPECT_EQ(shown, QStringLiteral("[CBWStatus]  Module: 1 4"));
  EXPECT_FALSE(module.Timer->isActive()) << "the timer stops when the window closes";
  zov::test::WhenModal<TCBWStatus>([&](TCBWStatus* w) { w->close(); });
  EXPECT_FALSE(TunnelViewWindows().CbwStatusVis(QStringLiteral("North"), 1, 2));

  zov::test::WhenModal<TAnalogSetups>([&](TAnalogSetups* w) {
    shown = w->windowTitle();
    w->close();
  });
  TunnelViewWindows().AnalogSetups(2);
  EXPECT_EQ(shown, QStringLiteral("[AnalogSetups] Tunnel2"));
}

}  // namespace
