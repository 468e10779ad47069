#pragma once
// Set-up table rows for the window tests: a ';' row of `count` fields, "0" where the map
// names none.
#include <QByteArray>
#include <QString>

#include <map>

namespace zov::test {

inline QByteArray IoRowText(const std::map<int, QString>& fields, int count = 35) {
  QString row;
  for (int i = 1; i <= count; ++i) {
    const auto found = fields.find(i);
    row += (found == fields.end() ? QStringLiteral("0") : found->second) + QLatin1Char(';');
  }
  return row.toUtf8();
}

}  // namespace zov::test
