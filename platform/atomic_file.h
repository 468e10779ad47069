#pragma once
// Every rewrite of a file goes to a temporary file in the same folder that is flushed to
// disk and renamed over the old one, so a crash or power cut leaves the old file or the
// new one, never half of one.
#include <QByteArray>
#include <QString>

#include <mutex>

namespace zov {

// Writes `data` as the whole new content of `path` (resolved by the caller). Keeps the
// permissions of an existing file. Creates missing parent folders when `makeFolders`.
bool WriteFileAtomic(const QString& path, const QByteArray& data, bool makeFolders = true);

// Copies `source` to `target` through a ".Tmp" file of its own in the target's folder;
// the target is replaced only when the whole source arrived (size checked). The copy has
// the source's permission bits. A target that already holds the same bytes is left as it
// is, its permission bits set to the source's.
bool CopyFileAtomic(const QString& source, const QString& target);

// A temporary name in the folder of `target`, unique within this process, ending ".Tmp".
QString TemporarySibling(const QString& target);

// One leaf lock per file, keyed by its absolute path without regard to case. Held only
// around a single read or write of that file; never hold it while taking another lock.
std::mutex& FileLock(const QString& path);

}  // namespace zov
