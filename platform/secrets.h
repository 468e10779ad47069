#pragma once
// Secrets of this PC (built-in passwords, the logon codes) live in "secrets.ini" beside
// the registry file, readable by the owner only. No window shows that file, and it is
// neither mirrored, synced nor zipped like the settings files. Never log a value read
// here.
#include <QString>

namespace zov {

class Secrets {
 public:
  // "secrets.ini" in the registry file's folder.
  static QString FilePath();
  // The default when the file, section or key is missing. Values are not cut.
  static QString Read(const QString& section, const QString& key, const QString& defaultValue = {});
  static bool Contains(const QString& section, const QString& key);
  // Creates the file owner-only (0600) when missing and puts it back to 0600 when its
  // mode was widened; false when it cannot be written.
  static bool Write(const QString& section, const QString& key, const QString& value);
};

}  // namespace zov
