// Trouble inputs in the supervision thread: fault contacts of the plant wired to MCU
// inputs, judged once per cycle on the cards the status watch found in contact.
#include "supervision/trobbel.h"

#include "core/outbox_queue.h"

// These three forward to trouble_, which holds the rows and reaches back into this thread through
// TroubleLink.
void TTrobbel::LoadTroubleSetup(bool first) { trouble_.LoadTroubleSetup(first); }

void TTrobbel::TroubleDispatch() { trouble_.TroubleDispatch(); }

void TTrobbel::ResetTroubleRows() { trouble_.ResetTroubleRows(); }

// Any of the three conditions (no answer, emergency, missing 24 V AC) keeps the card's trouble
// rows from being judged this cycle.
bool TTrobbel::TroubleLink::CardReady(int mcu) {
  const McuWatchState& state = thread_.McuState(mcu);
  return state.CommOk && !state.EmergencyActive && !state.Vac24Missing;
}

bool TTrobbel::TroubleLink::ReadInputs(int mcu, std::uint32_t& inputs) {
  bool ok = false;
  // Time 0 asks for the ordinary read. The result is the read's ok flag; inputs holds whatever
  // LesInnganger wrote.
  thread_.LesInnganger(mcu, 0, inputs, ok);
  return ok;
}

void TTrobbel::TroubleLink::SetAlarmOutput(int mcu, int relay, int seconds) {
  thread_.SetAlarmOutput(mcu, relay, seconds);
}

void TTrobbel::TroubleLink::QueueOutboxMessage(const QString& recipients, const QString& text) {
  ::QueueOutboxMessage(recipients, text);
}

// Returns switched, not the relay results: true when at least one relay was configured, even if
// its command failed.
bool TTrobbel::TroubleLink::StopMachines(bool stop) {
  bool switched = false;
  thread_.StopMachines(stop, switched);
  return switched;
}

int TTrobbel::TroubleLink::GetHoldState() { return thread_.GetHoldState(); }

void TTrobbel::TroubleLink::SetHoldState(int value) { thread_.SetHoldState(value); }

QString TTrobbel::TroubleLink::GetStatusMessage(int mcu, int kind) { return thread_.GetStatusMessage(mcu, kind); }

void TTrobbel::TroubleLink::SetStatusMessage(int mcu, int kind, const QString& text) {
  thread_.SetStatusMessage(mcu, kind, text);
}

void TTrobbel::TroubleLink::WriteEventLine(bool isError, int machineNo, int colour, int eventNo, const QString& text,
                                           const QString& detail) {
  thread_.WriteEventLine(isError, machineNo, colour, eventNo, text, detail);
}
