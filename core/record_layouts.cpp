/*
 * Converts a date and time into the 8-byte record stamp, stamps records from the program's clock,
 * and resets a module record to its blank defaults.
 */
#include "core/record_layouts.h"

#include "platform/clock.h"

RecordTime RecordTimeOf(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  RecordTime r;
  r.year = static_cast<std::uint16_t>(d.year());
  r.month = static_cast<std::uint8_t>(d.month());
  r.day = static_cast<std::uint8_t>(d.day());
  r.hour = static_cast<std::uint8_t>(t.hour());
  r.minute = static_cast<std::uint8_t>(t.minute());
  r.second = static_cast<std::uint8_t>(t.second());
  // Monday = 1 ... Sunday = 7 becomes Sunday = 1 ... Saturday = 7.
  r.dayOfWeek = static_cast<std::uint8_t>(d.dayOfWeek() % 7 + 1);
  return r;
}

void StampRecordTime(RecordTime& time) { time = RecordTimeOf(zov::Now()); }

// Assigning a fresh record restores every member default: value -1.0, temperature and pH -1, empty
// texts, count, kilo and flag zero.
void InitModuleRecord(ModuleRecord& record) { record = ModuleRecord{}; }
