#pragma once
// What the tunnel benchmarks share: a full tunnel's program rows (CBWSetup, programs
// 0..100) and 200 customers, which the view reads for every bag it shows or moves.
#include <QByteArray>
#include <QString>

#include "tests/support/temp_tree.h"

inline void WriteTunnelProgramsAndCustomers(zov::test::TempTree& tree) {
  QByteArray setups = "[Tunnel1]\r\n";
  for (int p = 0; p <= 100; ++p) setups += QByteArray::number(p) + "=" + QByteArray::number(p % 20) + ":Recipe;40;\r\n";
  tree.WriteFile(QStringLiteral("Data/CbwSetup.ini"), setups);
  QByteArray customers = "[Kunder]\r\n";
  for (int c = 1; c <= 200; ++c) customers += QByteArray::number(c) + "=Customer " + QByteArray::number(c) + "\r\n";
  tree.WriteFile(QStringLiteral("Data/CustomerData.ini"), customers);
}
