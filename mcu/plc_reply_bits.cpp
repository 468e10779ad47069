/*
 * Keeps the one watcher in a function-local static, empty until it is set.
 */
#include "mcu/plc_reply_bits.h"

std::function<void(int, bool, std::uint16_t)>& PlcTunnelReplyBitsWatcher() {
  static std::function<void(int, bool, std::uint16_t)> watcher;
  return watcher;
}
