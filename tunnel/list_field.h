#pragma once
// A text stored as one field of a ';' list: a table row, a VarFil record, a log line. A
// ';' would split the list and a line break the line, so each becomes a blank.
#include <QString>

#include "core/settings_rows.h"

inline QString FieldText(const QString& text) {
  QString value = SingleLineValue(text);
  value.replace(QLatin1Char(';'), QLatin1Char(' '));
  return value;
}
