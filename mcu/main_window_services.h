#pragma once
// What the worker threads reach above the MCU layer: the message lists and standing
// messages and the main window's alarm relays and production panel (core/), and the
// analog logging period, which only card code uses. Each is an interface that the folder
// owning the service implements and installs once at start; this layer links to nothing
// above it. While none is installed a call does nothing.
//
// The analog stop service is called in the calling thread and guards itself.
#include "core/main_window_services.h"

// The standing-message slot of a machine the system stopped: kind 0 washers (slot 607 +
// n), kind 1 tunnels (slot 647 + n).
inline int MachineStopSlot(int kind, int machine) { return 607 + 40 * kind + machine; }
inline int WasherStopSlot(int washer) { return MachineStopSlot(0, washer); }
inline int TunnelStopSlot(int tunnel) { return MachineStopSlot(1, tunnel); }

// The analog logging period, pushed forward by machine activity.
class AnalogStopService {
 public:
  virtual ~AnalogStopService() = default;
  // Any thread; the period's own lock is the implementation's.
  virtual void AnalogStopUntil() = 0;
};

// The installed instance; nullptr removes it. The caller keeps ownership and removes it
// before destroying it.
void SetAnalogStopService(AnalogStopService* service);
AnalogStopService* CurrentAnalogStopService();
