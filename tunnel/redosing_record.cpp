/*
 * Turns a pending re-dose into its 23-field ';' text and back, computes the derived fields 14 and
 * 23, and releases a tunnel in VarFil once none of its columns holds a re-dose. Format writes 19
 * numbers, the two names and two more numbers in field order. Parse reads them back in that same
 * order through RedosingNumber, building into a local record, so a failing field leaves the
 * caller's record as it was.
 */
#include "tunnel/redosing_record.h"

#include <QStringList>

#include <cmath>

#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "tunnel/list_field.h"

namespace {

// 19 leading numbers, two names and two trailing numbers; Parse pads a shorter text to this count
// and ignores any fields past it.
constexpr int kRedosingFields = 23;
constexpr int kNotDosed = 255;

// An empty field is 0; anything else must be a whole number.
bool RedosingNumber(const QString& field, int& value) {
  // Trimming first makes a field of blanks count as empty, so it reads as 0.
  if (field.trimmed().isEmpty()) {
    value = 0;
    return true;
  }
  bool ok = false;
  // "12a" or "1.5" fails here and leaves `value` unchanged.
  const int v = field.trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

}  // namespace

QString RedosingRecord::Format() const {
  // Not dosed zeroes only fields 14, 15 and 22; the counted pulses and the other numbers go out as
  // stored.
  const bool notDosed = deliveredPercent == kNotDosed;
  const int fields14[] = {tunnel,      mcu,         stepCounter,    group,         pumpOutput,
                          waterOutput, airOutput,   column,         counter,       minimumPercent,
                          pumpTime,    expectedPulses, countedPulses, notDosed ? 0 : missingAmount};
  QStringList out;
  for (int v : fields14) out << QString::number(v);
  out << PercentText(notDosed ? 0 : missingPercent);
  // A record holding 0 here goes out as "15" and "10", so parsing the text back gives 15 and 10,
  // not 0.
  out << QString::number(pulsesBeforeStart) << QString::number(preWaterTime)
      << QString::number(airFlushTime == 0 ? 15 : airFlushTime)
      << QString::number(waterFlushTime == 0 ? 10 : waterFlushTime);
  out << FieldText(productName) << FieldText(recipeName);
  out << PercentText(notDosed ? 0 : deliveredPercent) << QString::number(redoseTime);
  return out.join(QLatin1Char(';'));
}

QString RedosingRecord::PercentText(int percent) {
  // 5 becomes " 5"; 100 stays "100", since longer text is not cut.
  return QString::number(percent).rightJustified(2, QLatin1Char(' '));
}

bool RedosingRecord::Parse(const QString& text, RedosingRecord& record) {
  if (text.trimmed().isEmpty()) return false;
  QStringList f = text.split(QLatin1Char(';'));
  // Fields missing at the end read as 0 or empty, as a field left empty does.
  while (f.size() < kRedosingFields) f << QString();
  RedosingRecord r;
  int* const numbers[] = {&r.tunnel,         &r.mcu,           &r.stepCounter,   &r.group,
                          &r.pumpOutput,     &r.waterOutput,   &r.airOutput,     &r.column,
                          &r.counter,        &r.minimumPercent, &r.pumpTime,     &r.expectedPulses,
                          &r.countedPulses,  &r.missingAmount, &r.missingPercent, &r.pulsesBeforeStart,
                          &r.preWaterTime,   &r.airFlushTime,  &r.waterFlushTime};
  int n = 0;
  // The array order is field order 1..19, so f[0]..f[18]; the first bad field ends the parse.
  for (int* value : numbers)
    if (!RedosingNumber(f[n++], *value)) return false;
  r.productName = f[19];
  r.recipeName = f[20];
  if (!RedosingNumber(f[21], r.deliveredPercent) || !RedosingNumber(f[22], r.redoseTime)) return false;
  record = r;
  return true;
}

int RedosingRecord::MissingAmount(int deliveredPercent, double pumpTime) {
  if (deliveredPercent == kNotDosed) return 0;
  // Delivered 80 with a pump time of 50 tenths: 20 x 50 x 0.01 = 10 tenths missing.
  return static_cast<int>(std::nearbyint((100 - deliveredPercent) * pumpTime * 0.01));
}

int RedosingRecord::RedoseTime(double pumpTime, int limitPercent, int shortDosingCount) {
  double time = pumpTime * limitPercent * 0.01;
  // Pump time 50, limit 120, count 2: 60 becomes 60 x 2 + 1 = 121; a count of 0 or above 4 keeps
  // 60.
  if (shortDosingCount >= 1 && shortDosingCount <= 4) time = time * shortDosingCount + 1.0;
  return static_cast<int>(std::nearbyint(time));
}

bool ReleaseTunnelWithoutRedosing(const QString& section) {
  const IniSectionValues values = IniSectionValues::VarFil(section);
  // Any non-empty text counts as pending, whether or not Parse would accept it.
  for (int c = 1; c <= kRedosingRecordColumns; ++c)
    if (!values.Text(QStringLiteral("Redosing") + QString::number(c), QString()).isEmpty()) return false;
  WriteVarFilKeys(section, {{QStringLiteral("MachineStop"), BoolToText(false)}, {QStringLiteral("Redosing"), BoolToText(false)}});
  return true;
}
