// Stop relays as the supervision thread drives them: every machine held at an emergency
// or a trouble stop and released at the reset, and the machines that list a card in
// [LostComm] held while that card is lost.
#include "supervision/trobbel.h"

#include "core/date_time_utils.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "platform/clock.h"
#include "supervision/machine_stops.h"

#include <algorithm>
#include <limits>

namespace {

// A card at or above kFirstMvAddress gets up to kMvStopTries timed commands, with a pause of
// kMvStopPauseMs between them, before the failure is logged.
constexpr int kMvStopTries = 6;
constexpr std::int64_t kMvStopPauseMs = 1000;

// The file name starts with WeekNumberText of today's date, so the file written to follows the
// clock.
QString StopRelayErrorFile() {
  return ErrorDir + WeekNumberText(zov::Now().date()) + QStringLiteral("StopRelayError.Txt");
}

}  // namespace

// switched is set for each washer or relay tunnel with a relay above 0, before its command is
// sent, so it is true even when every command failed. PLC tunnels and machines without a relay
// leave it false.
void TTrobbel::StopMachines(bool stop, bool& switched) {
  switched = false;
  // Capped at kMaxWashers so a larger configured count is not used.
  const int washers = std::min(NumberOfWashers.load(), kMaxWashers);
  for (int n = 1; n <= washers; ++n) {
    const TMachineStopRelay r = ReadWasherStopRelay(n);
    if (r.relay <= 0) continue;
    switched = true;
    const bool value = r.RelayValue(stop);
    bool ok = false;
    // These cards get a timed command built from MvTime instead of a plain on/off output.
    if (r.mcu >= kFirstMvAddress) {
      // An output number the card's command cannot carry fails without traffic.
      if (r.relay <= std::numeric_limits<std::uint8_t>::max()) {
        for (int attempt = 1; attempt <= kMvStopTries; ++attempt) {
          TMCUtTid(r.mcu, static_cast<std::uint8_t>(r.relay), r.MvTime(stop), ok);
          // The loop ends on success, on the last try, or when Pause returns false. ok then holds
          // the result of the last try. Example: six failures take five pauses of 1000 ms.
          if (ok || attempt == kMvStopTries || !Pause(kMvStopPauseMs)) break;
        }
      }
    } else {
      SettUtgang(r.mcu, r.relay, value ? 1 : 0, ok);
    }
    // Only failed washer commands are logged: the machine number, the relay value sent and the
    // time.
    if (!ok)
      AppendLogLine(StopRelayErrorFile(), QStringLiteral("Maskin;Stilling;Resultat;Tid"),
                    QString::number(n) + QLatin1Char(';') + BoolToText(value) + QStringLiteral(";False;") +
                        DateTimeText(zov::Now()));
  }

  const int tunnels = std::min(NumberOfTunnels.load(), kMaxTunnels);
  for (int n = 1; n <= tunnels; ++n) {
    const TMachineStopRelay r = ReadTunnelStopRelay(n);
    // A PLC tunnel is held by clearing its run reply bit rather than by a relay, and it does not
    // count as switched.
    if (r.railSystem == kRailSystemPlc) {
      PlsSetTunnelReplyBits(n, !stop, kPlcTunnelRunBit);
      continue;
    }
    if (r.relay <= 0) continue;
    switched = true;
    bool ok = false;
    SettUtgang(r.mcu, r.relay, r.RelayValue(stop) ? 1 : 0, ok);
    // Unlike washers, every tunnel command is logged, whether it worked or not, with the card,
    // relay and direction.
    AppendLogLine(ErrorDir + QStringLiteral("TunnelStopStatus.Txt"), QStringLiteral("Time;Machine;MCU;Relay;Status;Resultat"),
                  DateTimeText(zov::Now()) + QLatin1Char(';') + QString::number(n) + QLatin1Char(';') +
                      QString::number(r.mcu) + QLatin1Char(';') + QString::number(r.relay) + QLatin1Char(';') +
                      (ok ? QStringLiteral("Output OK") : QStringLiteral("feil med utgang")) + QLatin1Char(';') +
                      (stop ? QStringLiteral("Tunnel put on hold") : QStringLiteral("Tunnel start")));
  }
}

void TTrobbel::StopAfterLostComm(int address) { LostCommRelays(address, true); }

void TTrobbel::ReleaseAfterRestoredComm(int address) { LostCommRelays(address, false); }

void TTrobbel::LostCommRelays(int address, bool hold) {
  // The lost-card sets hold 256 bits, so an address outside 0..255 is ignored and changes nothing.
  if (address < 0 || address > 255) return;
  // Each machine whose [LostComm] list holds the address keeps its own set of lost cards, indexed
  // by machine number. Hold adds the card and sends the stop relay every time; release removes it
  // and switches back only when the set is empty. Example: a washer listing cards 3 and 5 with
  // both lost stays held after card 3 returns and is released when card 5 returns.
  const auto ownSet = [address, hold](std::bitset<256>& set) {
    // A machine is released only when the last card of its list is back.
    if (hold) {
      set.set(static_cast<std::size_t>(address));
      return true;
    }
    set.reset(static_cast<std::size_t>(address));
    return set.none();
  };

  const int washers = std::min(NumberOfWashers.load(), kMaxWashers);
  for (int n = 1; n <= washers; ++n) {
    if (!LostCommListHolds(ReadLostCommList(false, n), address)) continue;
    // When a release leaves the set not yet empty, the machine stays held and its relay is not
    // touched.
    if (!ownSet(lostCommWashers_[static_cast<std::size_t>(n)])) continue;
    const TMachineStopRelay r = ReadWasherStopRelay(n);
    if (r.relay <= 0) continue;
    bool ok = false;
    SettUtgang(r.mcu, r.relay, r.RelayValue(hold) ? 1 : 0, ok);
  }

  const int tunnels = std::min(NumberOfTunnels.load(), kMaxTunnels);
  for (int n = 1; n <= tunnels; ++n) {
    if (!LostCommListHolds(ReadLostCommList(true, n), address)) continue;
    if (!ownSet(lostCommTunnels_[static_cast<std::size_t>(n)])) continue;
    const TMachineStopRelay r = ReadTunnelStopRelay(n);
    // A PLC tunnel has no relay here: holding clears its run reply bit (the bit follows !hold).
    if (r.railSystem == kRailSystemPlc) {
      PlsSetTunnelReplyBits(n, !hold, kPlcTunnelRunBit);
    } else if (r.relay > 0) {
      bool ok = false;
      SettUtgang(r.mcu, r.relay, r.RelayValue(hold) ? 1 : 0, ok);
    }
  }
}
