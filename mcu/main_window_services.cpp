#include "mcu/main_window_services.h"

#include <atomic>

namespace {

std::atomic<MessageListServices*> gMessageListServices{nullptr};
std::atomic<MainWindowServices*> gMainWindowServices{nullptr};
std::atomic<AnalogStopService*> gAnalogStopService{nullptr};

}  // namespace

void SetMessageListServices(MessageListServices* services) { gMessageListServices.store(services); }
MessageListServices* CurrentMessageListServices() { return gMessageListServices.load(); }

void SetMainWindowServices(MainWindowServices* services) { gMainWindowServices.store(services); }
MainWindowServices* CurrentMainWindowServices() { return gMainWindowServices.load(); }

void SetAnalogStopService(AnalogStopService* service) { gAnalogStopService.store(service); }
AnalogStopService* CurrentAnalogStopService() { return gAnalogStopService.load(); }
