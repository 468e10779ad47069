#pragma once
// The program's registry key stands in as an ini file whose section [MelbZovC] holds the
// key's values, one name=value a line. The file is $ZOV_REGISTRY, by default
// $XDG_CONFIG_HOME/zov-control/registry.ini.
#include <QString>

namespace zov {

class Registry {
 public:
  static QString FilePath();
  static QString SectionName() { return QStringLiteral("MelbZovC"); }

  // False when the key cannot be opened (no file and none can be made); `value` is then
  // left as it was. A missing value reads as empty.
  static bool ReadValue(const QString& name, QString* value);
  static bool WriteValue(const QString& name, const QString& value);
  // Whether the value is stored at all (an empty value counts).
  static bool HasValue(const QString& name);
  // True when the value is gone (also when it was never there).
  static bool DeleteValue(const QString& name);
};

}  // namespace zov
