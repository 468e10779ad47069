#pragma once
// The reply word the PLC server keeps for each tunnel run by a PLC over TCP ([Tunnel<n>]
// RailSystem 4): the PLC reads it with every exchange, and value 8 in it lets the tunnel
// run. The supervision thread clears and sets that bit where other tunnels get a stop
// relay. The PLC server installs its slot table here when it is built; until then the
// request goes nowhere.
#include <cstdint>
#include <functional>

// Sets (`set`) or clears the bits of `mask` in the reply word of tunnel `tunnel`. Main
// thread only: worker threads reach it through a marshalled call. Does nothing while no
// PLC server is installed.
void PlsSetTunnelReplyBits(int tunnel, bool set, std::uint16_t mask);

// The installed PLC server's entry (empty: none). Filled once at start, or by a test.
std::function<void(int tunnel, bool set, std::uint16_t mask)>& PlcTunnelReplyBitsHandler();
