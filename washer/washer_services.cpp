#include "washer/washer_services.h"

#include "shell/neighbour_services.h"
#include "washer/dosing_queue.h"

void RegisterWasherServices() {
  WasherDosingServices& washer = WasherDosing();
  washer.InitDosingQueue = InitDosingQueue;
  washer.SaveDosingQueue = SaveDosingQueue;
  washer.CountQueuedWashers = CountQueuedWashers;
  washer.DosingQueueWaitSeconds = DosingQueueWaitSeconds;
  washer.ReleaseDosingTurn = ReleaseDosingTurn;
}
