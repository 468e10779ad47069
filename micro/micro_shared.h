#pragma once
// Values the Micro screen and the Micro card thread share.
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "mcu/micro_flash_image.h"

// One flag per flash page: set by the main thread when an editor changed the page,
// cleared by the card thread once the page went to the card.
extern std::array<std::atomic<bool>, TFlash::kPageCount> MicroPageDirty;
// The Micro screen's "Update" check box: while it is off, editors mark nothing.
extern std::atomic<bool> MicroUpdateEnabled;

// Main thread: flags the page and lists it in the flash update window, only while
// "Update" is on. A page outside the image is ignored.
void MarkMicroPageDirty(int page);
// Card thread: the flag of a page read and cleared in one step.
bool TakeMicroPageDirty(int page);
// Every flag off (the screen's load of a project, the tests).
void ClearMicroPageDirty();

// A copy of one page to send, and a page read whole from the card put in place. Each
// holds the image's lock for the copy only; a page read from the card replaces an edit
// made to it in the same moment.
TFlash::Page CopyMicroPage(int page);
void ReplaceMicroPage(int page, std::span<const std::uint8_t, TFlash::kPageSize> bytes);

// Seconds the card thread leaves out its status polls (the restart dialog sets it); the
// card thread counts it down.
extern std::atomic<int> MicroPollPause;
// The washer the card is dosing, 0 = none; kept by the status display.
extern std::atomic<int> MicroDosingMachine;

// The flash transfer the Micro screen asks of the card thread: 0 none, 1 write all,
// 2 read all, 3 read the measured charts, 4 read the logs, 5 read page 0, 6 write the
// charts, 7 read the recipe-name pages. The card thread takes it over and sets it to 0.
extern std::atomic<int> FlashRequest;
// True while the system doses by time instead of by its counters.
extern std::atomic<bool> MicroTimeDosingForced;
