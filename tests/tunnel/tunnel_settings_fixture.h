#pragma once
// The tunnel settings windows on a real VarFil.ini in a temp tree, with the MCU line on a
// pty and the simulated MCU and MCU2 cards behind it (cards 1, 2 and 17), on the manual
// clock. The windows are loaded as their openers do and shown without a modal loop.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>

#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "mcu/analog_channels.h"
#include "mcu/plc_server.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/window_picture.h"
#include "tunnel/tunnel_setup_support.h"
#include "tunnel/tunnel_state.h"

namespace zov::test {

class TunnelSettingsTest : public Mcu12Test {
 protected:
  explicit TunnelSettingsTest(const QByteArray& varfil = QByteArray()) : Mcu12Test(varfil) {
    ResetShared();
    AdminAccess = true;
    ClearAnalogCache();
    ClearPlsSlots();
  }
  ~TunnelSettingsTest() override {
    AdminAccess = false;
    ConstructorAccess = false;
    RightPhRegulation = false;
    ResetShared();
    ClearAnalogCache();
    ClearPlsSlots();
  }
  static void ResetShared() {
    TunnelSettingsChanged = 0;
    TunnelRestartRequest = 0;
    TunnelLogCount = 0;
    for (int n = 0; n <= kMaxTunnels; ++n) {
      TunnelSignalLogging[n] = false;
      TunnelEmptyModule2Alarm[n] = false;
      TunnelDigitalpH[n] = false;
      TunnelShowProtocol32Errors[n] = false;
      TunnelRemoveKiloWhenProg0[n] = false;
      TunnelProtDesimalPoint[n] = false;
      TunnelProt31DesimalPoint[n] = false;
      TunnelAlarmpHOffTimer[n] = 0;
      for (int k = 0; k <= 8; ++k) TunnelXRefTab[n][k] = 0;
      for (int k = 0; k <= kPhLogChannels; ++k) {
        TunnelMaxpHLogg[n][k] = 140;
        TunnelMinpHLogg[n][k] = 10;
        TunnelTimerpHLogg[n][k] = 0;
        TunnelAlarmpHLogg[n][k] = 0;
        TunnelMsgpHLogg[n][k] = true;
      }
    }
  }

 public:
  // Shown on its page (the page itself may be another than the current one).
  static bool Shown(QWidget* w) {
    for (QWidget* p = w; p && !p->isWindow() && !qobject_cast<QStackedWidget*>(p->parentWidget()); p = p->parentWidget())
      if (p->isHidden()) return false;
    return true;
  }

 protected:
  // Replaces VarFil.ini.
  void VarFil(const QByteArray& text) { tree_.WriteFile(QStringLiteral("Data/VarFil.ini"), text); }

 public:
  static QString Key(int tunnel, const QString& key) {
    return ReadVarFil(QStringLiteral("Tunnel") + QString::number(tunnel), key, QStringLiteral("<none>"));
  }
  static QString Key(const QString& key) { return Key(1, key); }

 protected:
  // The box texts shown so far, "caption | text".
  QStringList BoxTexts() const {
    QStringList out;
    for (const MessageBoxRequest& box : boxes_.Boxes()) out << box.caption + QStringLiteral(" | ") + box.text;
    return out;
  }
  static QStringList Items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }
  // VarFil.ini as a folder: no write can succeed.
  void SpoilVarFil() {
    const QString file = DataDir + QStringLiteral("VarFil.ini");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
  }
};

}  // namespace zov::test
