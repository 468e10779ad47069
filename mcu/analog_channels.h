#pragma once
// The analog inputs of the MCU cards (1..32) as calibrated, smoothed values, and the
// analog logging period.
//
// Every thread and window that shows or logs an analog value reads it here. Each (card,
// channel) pair read gets an entry in a process-wide cache with its calibration (active,
// gain, offset, from VarFil [MCU<card>]) and the last raw value kept for smoothing. The
// cache is guarded by one lock that is never held across a card exchange, so a slow card
// delays only the reader of its own channel.
//
// The logging period is the time until which the plant counts as active: machine
// activity pushes it AnalogStopTimer minutes ahead, and the supervision thread logs
// analog channels without a condition input only inside it.
#include <QDateTime>
#include <QString>

// The calibrated value of `channel` (1..8) of MCU `mcu`: raw × Gain + Offs after the
// smoothing. ok false (value 0) when the channel is not active — then the card is not
// asked — or the card did not answer; a failed read restarts the channel's smoothing.
// The card is read on the MCU line whatever line the caller uses.
void ReadAnalogSmoothed(const QString& tag, int mcu, int channel, double& value, bool& ok);
// Rereads the calibration of the channel's entry when it has one; its smoothing goes on.
void ReloadAnalogChannel(int mcu, int channel);
// Drops every entry: the next reads load the calibration again and start smoothing
// afresh. A read under way meanwhile stores nothing into the dropped entry.
void ClearAnalogCache();

// One smoothing step: the value shown for raw value `raw` after `previous` (-1 = none),
// and the raw value kept for the next step.
struct AnalogSmoothingStep {
  int result = 0;
  int previous = -1;
};
AnalogSmoothingStep SmoothAnalogRaw(int previous, int raw);

// At program start, once the settings can be read: reads [Program] AnalogStopTimer
// (minutes, default 30; outside 0..59 it is limited there, with one run-time error line),
// puts the logging period a day into the past (nothing is logged before the first
// machine activity) and installs the period as the worker threads' analog stop service.
void InitAnalogChannels();
// Any thread: the plant is active for AnalogStopTimer minutes from now.
void AnalogStopUntil();
// Any thread: the end of the logging period.
QDateTime ReadAnalogStopUntil();
// The minutes AnalogStopUntil adds, as read at start.
int AnalogStopMinutes();
