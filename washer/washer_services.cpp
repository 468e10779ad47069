#include "washer/washer_services.h"

#include "shell/neighbour_services.h"

void RegisterWasherServices() {
  // The washer threads, frames and windows fill their entries here as they are built.
}
