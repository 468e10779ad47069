#pragma once
// The PLC server. A tunnel washer whose transport a PLC drives ([Tunnel<n>] RailSystem 4)
// talks to the program over TCP: on interface c ([Tunnel<n>] MCUInterface, 1..20) the
// PLC connects to port 1282 + 2c and sends one 110-byte record (program, kilo, status and
// module-move bits, twenty value words, water), or to port 1283 + 2c and receives one
// 80-byte reply (the reply word the tunnel threads set); then the connection closes.
//
// Records land in one slot per tunnel 1..8, all under one lock, so a reader sees a whole
// record. The module-move bits go on at once to the tunnel dosing (PlsInputSetBits),
// after the slot lock is released. The sockets live in one thread of their own and are
// served by its event loop.
//
// Safe by default for what an administrator may want to restrict: per-PC registry values
// PlsBindAddress (the address the ports are bound to, "0.0.0.0" = all; one that is no
// address keeps the server closed) and
// PlsAllowedPeers (';' list of IPv4 addresses; empty = any peer). A refused peer is
// closed unread. A record not complete within the time-out closes its connection with
// the slot unchanged.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "mcu/plc_reply_bits.h"

inline constexpr int kPlsInterfaces = 20;
inline constexpr int kPlsTunnelSlots = 8;
inline constexpr int kPlsRecordSize = 110;
inline constexpr int kPlsReplySize = 80;
inline constexpr int kPlsValueWords = 20;

// The ports of interface c: the record port (even) and the reply port (odd), shifted by
// PlsPortOffset.
struct PlsPorts {
  int record = 0;
  int reply = 0;
  bool operator==(const PlsPorts&) const = default;
};
PlsPorts PlsPortsOfInterface(int interface);
// The interface whose record or reply port `port` is (shifted by PlsPortOffset); 0 for
// none. The division goes towards zero, as the PLC side counts.
int PlsInterfaceOfPort(int port);
// Added to every port (0 in the program; tests move the server onto free ports).
int& PlsPortOffset();
// How long a connection may take to deliver its whole record (10 s in the program).
int& PlsRecordTimeoutMs();

// The tunnel dosing's entry for the module-move bits of a tunnel's record: it ORs them
// into the latch of every subscriber of that tunnel. Called in the server's thread with
// no lock of the server held. Empty: nothing happens.
std::function<void(int tunnel, std::uint64_t status)>& PlsInputSetBits();

// --- The slots; any thread (the tunnel threads come through TMCU's marshalled calls).
// Every slot empty, as at program start.
void ClearPlsSlots();
// index 0: the water word, 1..20: the value words; received: a record has arrived.
void PlsReadTunnelWord(int tunnel, int index, int& value, bool& received);
// Bit 1..64 of the slot's 64-bit status.
bool PlsTestTunnelBit(int tunnel, int bit);
void PlsReadTunnelData(int tunnel, int& word4, int& kilo, int& program, int& word94);
void PlsReadTunnelWater(int tunnel, int& water);
// The reply word as it is sent.
std::uint16_t PlsTunnelReplyWord(int tunnel);
// Stores a whole record into the tunnel's slot and hands its status on.
void PlsStoreTunnelRecord(int tunnel, const QByteArray& record);
// The 80 bytes sent to the PLC of the tunnel.
QByteArray PlsTunnelReply(int tunnel);

// --- The server.
// Reads the settings, binds every port and starts serving; every port listens when it
// returns. Nothing to serve: nothing starts. A port that cannot be bound leaves the whole
// server stopped and shows the "PLSServer - error" box with the failure's text. True when
// it serves.
bool StartPlsServer();
// Stops serving, closes every connection and joins the server's thread. Any number of
// times; the close calls it on every path.
void StopPlsServer();
// What listens now, as "<address>:<port>", ascending by port.
QStringList PlsListeningEndpoints();
