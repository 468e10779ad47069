/*
 * Finds the demo plant beside the running binary and copies it into a temporary tree. It then
 * rewrites the copied registry so that its "./" entries become absolute paths under the copy, and
 * creates each folder a "…Dir" key names.
 */
#include "tests/support/demo_plant.h"

#include "tests/support/temp_tree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zov::test {

QString RunningProgramFolder() {
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString DemoPlantFolder() { return RunningProgramFolder() + QStringLiteral("/demo"); }

QString CopyDemoPlant(const TempTree& tree) {
  const QString demo = DemoPlantFolder();
  const QString plant = tree.Path(QStringLiteral("plant"));
  QDirIterator files(demo, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString from = files.next();
    // The part of the path below the demo folder, so demo/Data/x lands at plant/Data/x.
    const QString to = plant + from.mid(demo.size());
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to)) return QString();
  }
  QString registry = QString::fromUtf8(tree.ReadFile(QStringLiteral("plant/registry.ini")));
  if (registry.isEmpty()) return QString();
  // Captures the rest of the line after "Dir=./" on any key ending in "Dir", e.g. "DataDir=./Data"
  // gives "Data".
  static const QRegularExpression folder(QStringLiteral("^[A-Za-z]*Dir=\\./([^\\r\\n]*)"),
                                         QRegularExpression::MultilineOption);
  for (auto it = folder.globalMatch(registry); it.hasNext();) QDir().mkpath(plant + QLatin1Char('/') + it.next().captured(1));
  // Every "=./" is replaced, not only those of the Dir keys, so any value that starts with "./"
  // becomes absolute.
  registry.replace(QStringLiteral("=./"), QStringLiteral("=") + plant + QLatin1Char('/'));
  tree.WriteFile(QDir(tree.Root()).relativeFilePath(tree.RegistryPath()), registry.toUtf8());
  return plant + QLatin1Char('/');
}

}  // namespace zov::test
