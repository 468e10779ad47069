#include "supervision/machine_stops.h"

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/utilities.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mv_commands.h"
#include "mcu/plc_reply_bits.h"
#include "platform/clock.h"
#include "supervision/standing_messages.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

// The release goes out under the supervision thread's name, so the line trace shows who
// moved the relay.
const QString kReleaseTag = QStringLiteral("Trobbel");
constexpr int kMvReleaseTries = 5;
constexpr std::int64_t kMvReleasePauseMs = 1000;
// Relay status value of an MV/MVC card record: the card holds its stop relay.
constexpr std::uint16_t kMvRelayHeld = 4;

QString StopMachineSection(bool tunnel, int n) {
  return (tunnel ? QStringLiteral("Tunnel") : QStringLiteral("Extractor")) + QString::number(n);
}

// The card key differs: washers name it MCUInterFaceNr, tunnels MCUInterFace.
TMachineStopRelay ReadStopRelay(bool tunnel, int n) {
  const QString section = StopMachineSection(tunnel, n);
  TMachineStopRelay r;
  r.relay = ReadVarFilInt(section, QStringLiteral("StopRelay"), 0);
  r.failSafe = ReadVarFilBool(section, QStringLiteral("FailSafe"), false);
  r.mcu = ReadVarFilInt(section, tunnel ? QStringLiteral("MCUInterFace") : QStringLiteral("MCUInterFaceNr"), 1);
  if (tunnel) r.railSystem = ReadVarFilInt(section, QStringLiteral("RailSystem"), 0);
  return r;
}

bool MvCardHoldsRelay(int washer) {
  if (washer < 0 || washer > kMaxMvcCards) return false;
  std::lock_guard<std::mutex> guard(MvcCardLocks[washer]);
  return (MvcCards[washer].relayStatus & kMvRelayHeld) != 0;
}

void ReleaseTunnels(int mcuInterface, bool forced, int port) {
  const int tunnels = std::min(NumberOfTunnels.load(), kMaxTunnels);
  for (int n = 1; n <= tunnels; ++n) {
    const QString section = StopMachineSection(true, n);
    // A redosing holds the tunnel on its own; only the system's message goes.
    if (ReadVarFilBool(section, QStringLiteral("RedosingActive"), false) &&
        ReadVarFilBool(section, QStringLiteral("Redosing"), false)) {
      SetStandingMessage(TunnelStopSlot(n), QString());
      continue;
    }
    const bool stopped = ReadVarFilBool(section, QStringLiteral("MachineStop"), false);
    if (!stopped && !forced) continue;
    if (stopped) WriteVarFil(section, QStringLiteral("MachineStop"), QStringLiteral("False"));
    const TMachineStopRelay r = ReadTunnelStopRelay(n);
    if ((r.relay > 0 || r.railSystem == kRailSystemPlc) && (mcuInterface == 0 || mcuInterface == r.mcu)) {
      if (r.railSystem == kRailSystemPlc) {
        PlsSetTunnelReplyBits(n, true, kPlcTunnelRunBit);
      } else {
        bool ok = false;
        SettUtgang(kReleaseTag, port, r.mcu, r.relay, r.RelayValue(false), ok);
      }
    }
    SetStandingMessage(TunnelStopSlot(n), QString());
  }
}

void ReleaseWashers(int mcuInterface, bool forced, int port) {
  const int washers = std::min(NumberOfWashers.load(), kMaxWashers);
  for (int n = 1; n <= washers; ++n) {
    const QString section = StopMachineSection(false, n);
    const TMachineStopRelay r = ReadWasherStopRelay(n);
    if (r.relay <= 0) continue;
    if (!forced && !ReadVarFilBool(section, QStringLiteral("MachineStop"), false)) continue;
    const bool onMvCard = r.mcu >= kFirstMvAddress;
    if (mcuInterface != 0 && mcuInterface != r.mcu && !onMvCard) continue;
    // A redosing holds the washer on its own and keeps its relay.
    const bool releasable =
        !(ReadVarFilBool(section, QStringLiteral("RedoseringIBruk"), false) && HasRedosingSetup(n));
    if (releasable && r.mcu <= kMaxMcuAddress) {
      // Up to the last MCU2 card, 32, a washer held there is released like any other;
      // MCU3 and Micro cards (33..39) carry no stop relay and get no command.
      bool ok = false;
      SettUtgang(kReleaseTag, port, r.mcu, r.relay, r.RelayValue(false), ok);
    } else if (releasable && onMvCard && (r.failSafe || MvCardHoldsRelay(n))) {
      bool ok = r.relay <= std::numeric_limits<std::uint8_t>::max();
      if (ok) {
        for (int attempt = 1; attempt <= kMvReleaseTries; ++attempt) {
          std::uint8_t output = static_cast<std::uint8_t>(r.relay);
          std::uint16_t time = r.MvTime(false);
          TMCUtTid(kReleaseTag, port, r.mcu, output, time, ok);
          if (ok || attempt == kMvReleaseTries) break;
          zov::SleepMs(kMvReleasePauseMs);
        }
      }
      WriteVarFil(section, QStringLiteral("MachineStop"), QStringLiteral("False"));
    }
    SetStandingMessage(WasherStopSlot(n), QString());
  }
}

}  // namespace

TMachineStopRelay ReadWasherStopRelay(int washer) { return ReadStopRelay(false, washer); }

TMachineStopRelay ReadTunnelStopRelay(int tunnel) { return ReadStopRelay(true, tunnel); }

bool LostCommListHolds(const QString& list, int mcu) {
  return (QLatin1Char(',') + list + QLatin1Char(',')).contains(QLatin1Char(',') + QString::number(mcu) + QLatin1Char(','));
}

QString ReadLostCommList(bool tunnel, int machine) {
  return ReadVarFil(QStringLiteral("LostComm"), StopMachineSection(tunnel, machine), QString());
}

void ReleaseMachineStops(int mcuInterface, bool forced) {
  const int port = McuComPort;
  ReleaseTunnels(mcuInterface, forced, port);
  ReleaseWashers(mcuInterface, forced, port);
}
