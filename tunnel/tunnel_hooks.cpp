/*
 * Hands out the one shared set of tunnel view window hooks, built on first use.
 */
#include "tunnel/tunnel_hooks.h"

TunnelViewWindowHooks& TunnelViewWindows() {
  static TunnelViewWindowHooks hooks;
  return hooks;
}
