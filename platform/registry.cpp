#include "platform/registry.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace zov {

QString Registry::FilePath() {
  const QString explicitPath = qEnvironmentVariable("ZOV_REGISTRY");
  if (!explicitPath.isEmpty()) return explicitPath;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/zov-control/registry.ini");
}

bool Registry::ReadValue(const QString& name, QString* value) {
  const QString path = FilePath();
  const QFileInfo info(path);
  if (!info.exists() && !QDir().mkpath(info.absolutePath())) return false;
  if (info.exists() && !info.isReadable()) return false;
  // Registry strings are not profile values: no 349-character cut.
  *value = IniFile::Read(path, SectionName(), name, QString(), -1);
  return true;
}

bool Registry::WriteValue(const QString& name, const QString& value) {
  return IniFile::Write(FilePath(), SectionName(), name, value);
}

bool Registry::HasValue(const QString& name) {
  return IniFile::SectionKeys(FilePath(), SectionName()).contains(name, Qt::CaseInsensitive);
}

bool Registry::DeleteValue(const QString& name) {
  const QString path = FilePath();
  // A value written twice is read from its first line: every line of it goes.
  while (HasValue(name))
    if (!IniFile::DeleteKey(path, SectionName(), name)) return false;
  return true;
}

}  // namespace zov
