#pragma once
// The small look-ups the dosing threads and windows share: product names and specific
// weights from VarFil, and two readers of the tunnel tables for the calibration and test
// windows. Read at the moment of use.
#include <QString>
#include <QStringList>

// VarFil [Products] "Product<n>", empty when missing.
QString ReadProductName(int product);
// VarFil [ProductWeight] "Weight<n>" in g/ml, ',' or '.'; below 0.025, missing or no
// number reads 1.0.
double ReadProductWeight(int product);
// The weight as stored, 0 when missing or no number: for the callers that report a
// weight below 0.025 before they take 1.0 in its place.
double ReadStoredProductWeight(int product);
// The product list: the names of "Product1" upward up to the first missing or empty one;
// a product number is a position in it.
QStringList ReadProductList();

// Field 2 (the kilo) of the program's row in CBWSetup [tunnelSection], 0 when missing.
int ReadTunnelProgramKilo(int program, const QString& tunnelSection);

// Fields 2, 3, 7, 8, 16, 17 (pair), 18 (pair), 20, 21, 22, 24 and 25 (pair) of the
// column's row in CBWIO [Tunnel<n>], as stored; the tunnel set-up tables give them their
// meaning.
struct TunnelIORowFields {
  int field2 = 0, field3 = 0, field7 = 0, field8 = 0, field16 = 0;
  int field17a = 0, field17b = 0;
  int field18a = 0, field18b = 0;
  int field20 = 0, field21 = 0, field22 = 0, field24 = 0;
  int field25a = 0, field25b = 0;
};
TunnelIORowFields ReadTunnelIORow(int tunnel, int column);
