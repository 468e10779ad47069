#pragma once
// The reply word the PLC server keeps for each tunnel run by a PLC over TCP ([Tunnel<n>]
// RailSystem 4): the PLC reads it with every exchange, and value 8 in it lets the tunnel
// run. The supervision thread clears and sets that bit where other tunnels get a stop
// relay. The slot table is the PLC server's (plc_server.h).
#include <cstdint>
#include <functional>

// Sets (`set`) or clears the bits of `mask` in the reply word of tunnel 1..8; any other
// tunnel has no slot. Under the slot lock; worker threads come through TMCU's marshalled
// call.
void PlsSetTunnelReplyBits(int tunnel, bool set, std::uint16_t mask);

// Told of every PlsSetTunnelReplyBits after the word changed (empty: nobody); the tests
// of the machine stops watch the requests here.
std::function<void(int tunnel, bool set, std::uint16_t mask)>& PlcTunnelReplyBitsWatcher();
