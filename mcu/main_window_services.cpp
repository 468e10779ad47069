/*
 * Holds the installed analog stop service in one atomic pointer, so any thread can install, remove
 * or read it.
 */
#include "mcu/main_window_services.h"

#include <atomic>

namespace {

std::atomic<AnalogStopService*> installedAnalogStopService{nullptr};

}  // namespace

void SetAnalogStopService(AnalogStopService* service) { installedAnalogStopService.store(service); }
AnalogStopService* CurrentAnalogStopService() { return installedAnalogStopService.load(); }
