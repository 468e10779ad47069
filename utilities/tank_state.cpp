/*
 * Clears the shared tank arrays and packs them into the Tank.Rec status file, copying it to
 * SynkDir2 only after the write commits.
 */
#include "utilities/tank_state.h"

#include <QSaveFile>
#include <QtEndian>

#include "core/directories.h"
#include "core/ini_access.h"

void ResetTankState() {
  TankLevel.fill(0);
  TankState.fill(0);
}

QByteArray TankRecBytes() {
  QByteArray bytes(2 * kMaxTankSystems * 4, '\0');
  for (int n = 1; n <= kMaxTankSystems; ++n) {
    // Tank n's level goes at byte (n-1)*4 and its state at 100 + (n-1)*4: tank 3 at 8 and 108.
    qToLittleEndian<qint32>(TankLevel[static_cast<size_t>(n)], bytes.data() + (n - 1) * 4);
    qToLittleEndian<qint32>(TankState[static_cast<size_t>(n)], bytes.data() + kMaxTankSystems * 4 + (n - 1) * 4);
  }
  return bytes;
}

bool WriteTankRec() {
  const QString name = QStringLiteral("Tank.Rec");
  QSaveFile file(SynkDir + name);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = TankRecBytes();
  // QSaveFile replaces Tank.Rec only on a successful commit; otherwise the old file stays.
  if (file.write(bytes) != bytes.size() || !file.commit()) return false;
  if (!SynkDir2.isEmpty()) ReplaceFileViaTmp(SynkDir + name, SynkDir2 + name);
  return true;
}
