/*
 * Reads product names and specific weights from VarFil, and fields of CBWSetup and CBWIO rows, at
 * each call with nothing cached. ReadProductWeight builds on ReadStoredProductWeight, and
 * ReadProductList calls GetProductName upward from 1.
 */
#include "washer/dosing_lookups.h"

#include <cmath>

#include "core/ini_access.h"
#include "core/settings_rows.h"

namespace {

constexpr double kLowestProductWeight = 0.025;

}  // namespace

QString ReadProductName(int product) { return GetProductName(product); }

double ReadStoredProductWeight(int product) {
  QString text = ReadVarFil(QStringLiteral("ProductWeight"), QStringLiteral("Weight") + QString::number(product),
                            QString())
                     .trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double weight = text.toDouble(&ok);
  // Text that is no number, infinity and NaN all read 0.0, which ReadProductWeight then replaces.
  return ok && std::isfinite(weight) ? weight : 0.0;
}

double ReadProductWeight(int product) {
  const double weight = ReadStoredProductWeight(product);
  // A stored 0.02 reads 1.0, while exactly 0.025 is kept.
  return weight >= kLowestProductWeight ? weight : 1.0;
}

QStringList ReadProductList() {
  QStringList names;
  // Numbering starts at 1, so product n sits at index n - 1; an empty name at any number hides
  // every product above it.
  for (int n = 1;; ++n) {
    const QString name = GetProductName(n);
    if (name.isEmpty()) break;
    names << name;
  }
  return names;
}

int ReadTunnelProgramKilo(int program, const QString& tunnelSection) {
  return ReadIniRowFieldInt(QStringLiteral("CBWSetup"), tunnelSection, program, 2);
}

TunnelIORowFields ReadTunnelIORow(int tunnel, int column) {
  const QString row =
      ReadIni(QStringLiteral("CBWIO"), QStringLiteral("Tunnel") + QString::number(tunnel), QString::number(column),
              QString());
  TunnelIORowFields f;
  f.field2 = GetFieldInt(row, 2);
  f.field3 = GetFieldInt(row, 3);
  f.field7 = GetFieldInt(row, 7);
  f.field8 = GetFieldInt(row, 8);
  f.field16 = GetFieldInt(row, 16);
  GetFieldPair(row, 17, f.field17a, f.field17b);
  GetFieldPair(row, 18, f.field18a, f.field18b);
  f.field20 = GetFieldInt(row, 20);
  f.field21 = GetFieldInt(row, 21);
  f.field22 = GetFieldInt(row, 22);
  f.field24 = GetFieldInt(row, 24);
  GetFieldPair(row, 25, f.field25a, f.field25b);
  return f;
}
