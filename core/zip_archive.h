#pragma once
// Zip archives with libzip. An archive that exists is opened and the files are added to
// it; an entry of the same name is replaced. libzip writes the new archive to a temporary
// file and renames it over the old one, so a failure leaves the old archive whole.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// A failure of the archive: libzip's own text, with the archive's or the file's name.
class ZipArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds `files` (full paths) to `archive`, each under its path relative to `baseFolder`.
// Throws ZipArchiveError when a file cannot be read or the archive cannot be written.
void AddFilesToZip(const QString& archive, const QString& baseFolder, const QStringList& files);

// The names of the archive's entries and their contents (tests and checks). Throws
// ZipArchiveError, naming the archive (and the entry), when the archive cannot be opened,
// an entry cannot be read whole or holds more than kMaxZipEntryBytes.
struct ZipEntry {
  QString name;
  QByteArray data;
};
inline constexpr qsizetype kMaxZipEntryBytes = qsizetype{256} * 1024 * 1024;
std::vector<ZipEntry> ReadZipEntries(const QString& archive);
