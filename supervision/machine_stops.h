#pragma once
// Stop relays: an output of an MCU or MV/MVC card that holds a washer or tunnel (or lets
// it run) through its controller; a tunnel run by a PLC over TCP ([Tunnel<n>] RailSystem
// 4) is held through value 8 of its PLC reply word instead. The supervision thread holds
// machines at an emergency, a trouble stop or a lost card and releases them; the main
// window releases the machines the system stopped when the operator starts them again.
// Every value is read from VarFil at the time of use, so a changed set-up applies at once.
#include <QString>

#include <cstdint>

#include "mcu/card_families.h"
#include "mcu/main_window_services.h"

inline constexpr int kRailSystemPlc = 4;
// The bit of a PLC tunnel's reply word that lets the tunnel run.
inline constexpr std::uint16_t kPlcTunnelRunBit = 8;
// MV/MVC cards are driven with their timed output: this time holds the relay on, 0 off.
inline constexpr std::uint16_t kMvRelayOnTime = 65535;

// One machine's stop relay as VarFil holds it ([Extractor<n>] or [Tunnel<n>]).
struct TMachineStopRelay {
  int relay = 0;        // StopRelay: the output; 0 = none
  bool failSafe = false;  // inverted relay: on while the machine may run
  int mcu = 1;          // the card carrying it: MCUInterFaceNr (washer), MCUInterFace (tunnel)
  int railSystem = 0;   // tunnels: kRailSystemPlc = held through the PLC reply word

  // The relay value that holds the machine (hold) or lets it run.
  bool RelayValue(bool hold) const { return hold != failSafe; }
  std::uint16_t MvTime(bool hold) const { return RelayValue(hold) ? kMvRelayOnTime : 0; }
};
TMachineStopRelay ReadWasherStopRelay(int washer);
TMachineStopRelay ReadTunnelStopRelay(int tunnel);

// Whether a [LostComm] list ("3,17") names the card: "," + mcu + "," occurs in "," + list
// + ",", so "3, 17" names 3 only.
bool LostCommListHolds(const QString& list, int mcu);
// [LostComm] Extractor<n> or Tunnel<n>.
QString ReadLostCommList(bool tunnel, int machine);


// Releasing the machines the system holds: called by the main window (the operator's
// "Restart Machines" and the alarm auto reset) and, marshalled, by the supervision thread
// after a card restart. Main thread only; it sends on the MCU line directly.
// mcuInterface 0: every card; otherwise only machines whose relay sits on that card
// (washers on MV/MVC cards always). `forced` releases machines not marked as stopped.
void ReleaseMachineStops(int mcuInterface, bool forced);
