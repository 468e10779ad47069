/*
 * Holds the installed service pointers in atomics, so a store by the installer and a load by any
 * caller always see a whole pointer. A null result means nothing is installed.
 */
#include "core/main_window_services.h"

#include <atomic>

namespace {

std::atomic<MessageListServices*> installedMessageListServices{nullptr};
std::atomic<MainWindowServices*> installedMainWindowServices{nullptr};

}  // namespace

void SetMessageListServices(MessageListServices* services) { installedMessageListServices.store(services); }
MessageListServices* CurrentMessageListServices() { return installedMessageListServices.load(); }

void SetMainWindowServices(MainWindowServices* services) { installedMainWindowServices.store(services); }
MainWindowServices* CurrentMainWindowServices() { return installedMainWindowServices.load(); }
