/*
 * Turns a dose volume and a pump capacity into a pump time in tenths of a second, held between 1
 * and the longest time allowed, and looks up the calibrated pulses for that time. The capacity is
 * in ml per minute, so capacity / 600 is ml per tenth.
 */
#include <cmath>

#include "core/text_tables.h"
#include "core/utilities.h"
#include "washer/dosing_thread.h"
#include "washer/redosing_files.h"

namespace {

constexpr int kMaxDosingTimerEvent = 69;
constexpr int kMaxDosingTimerColour = 255;

}  // namespace

TBatteri::PumpTime TBatteri::BoundedPumpTime(const PumpTimeRequest& q) {
  PumpTime p;
  // Example: 50 ml at 300 ml/min is 50 / 0.5 = 100 tenths (10 s); a capacity of 0 gives 0, which
  // is then raised to 1.
  double time = q.capacity > 0 ? q.volume / (q.capacity / 600.0) : 0;
  if (!std::isfinite(time)) time = 0;
  if (time < 1) {
    time = 1;
    p.raisedToOne = true;
  } else if (time > q.longestTenths) {
    WriteEventLine(false, q.listMachine, kMaxDosingTimerColour, kMaxDosingTimerEvent,
                   QString::fromLatin1(MessageTableText(false, kMaxDosingTimerEvent)),
                   QStringLiteral(" [(") + PlainNumberText(time) + QStringLiteral(")(") + QString::number(q.product) +
                       QStringLiteral(")(") + QString::number(q.capacity) + QStringLiteral(")(") +
                       PlainNumberText(q.volume) + QStringLiteral(")(") + PlainNumberText(q.weight) +
                       QStringLiteral(")(") + PlainNumberText(q.kilo) + QStringLiteral(")(") +
                       PlainNumberText(q.amount) + QStringLiteral(")]"));
    AppendMaxDosingTimerLine(time, q.listMachine, q.product, q.capacity, q.volume, q.weight, q.kilo, q.amount);
    time = q.longestTenths;
  }
  p.time = time;
  const double seconds = time * 0.1;
  // The chart is read in seconds, so the tenths are scaled by 0.1 first.
  p.pulses = ChartPulsesForVolume(q.chartSection, q.chartRow, p.chartError, seconds);
  p.chartMissing = q.counted && !ChartGivesPulses(q.chartSection, q.chartRow, seconds);
  return p;
}
