#pragma once
// File names were case-insensitive on the plant's old platform and the program's files
// rely on it ("VarFil" and "varfil", ".ini" and ".INI"). Every open of a data file goes
// through ResolvePath, which finds an existing file whatever the case of its name.
#include <QString>

namespace zov {

// Backslashes of imported Windows-style names become '/'.
QString ToLocalPath(const QString& path);

// The path of an existing file or folder that matches `path` without regard to case:
// the exact spelling when it exists, else, component by component, the first entry in
// name order that matches. Components that match nothing keep the spelling given, so a
// new file gets the caller's name.
QString ResolvePath(const QString& path);

bool FileExists(const QString& path);  // resolved; a regular file

// The folder part with a trailing '/', or empty.
QString FolderOf(const QString& path);

}  // namespace zov
