#include "mcu/plc_reply_bits.h"

std::function<void(int, bool, std::uint16_t)>& PlcTunnelReplyBitsHandler() {
  static std::function<void(int, bool, std::uint16_t)> handler;
  return handler;
}

void PlsSetTunnelReplyBits(int tunnel, bool set, std::uint16_t mask) {
  if (const auto& handler = PlcTunnelReplyBitsHandler()) handler(tunnel, set, mask);
}
