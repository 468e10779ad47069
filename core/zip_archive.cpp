#include "core/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

void AddFilesToZip(const QString& archive, const QString& baseFolder, const QStringList& files) {
  int code = 0;
  zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text =
        (archive + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(&error))).toStdString();
    zip_error_fini(&error);
    throw ZipArchiveError(text);
  }
  const QDir base(baseFolder);
  for (const QString& file : files) {
    // Read now, so that a file that cannot be read names itself and the archive is left.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
      zip_discard(zip);
      throw ZipArchiveError((file + QStringLiteral(": ") + in.errorString()).toStdString());
    }
    const QByteArray bytes = in.readAll();
    zip_error_t error;
    zip_error_init(&error);
    // libzip frees the copy once the archive is written.
    void* copy = bytes.isEmpty() ? nullptr : std::malloc(static_cast<size_t>(bytes.size()));
    if (copy) std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    zip_source_t* source =
        zip_source_buffer_create(copy, static_cast<zip_uint64_t>(bytes.size()), copy ? 1 : 0, &error);
    const QByteArray name = base.relativeFilePath(file).toUtf8();
    const zip_int64_t index =
        source ? zip_file_add(zip, name.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // Without a source libzip never took the copy, and the failure is the source's own.
      if (source) zip_source_free(source);
      else std::free(copy);
      const QString text = file + QStringLiteral(": ") +
                           QString::fromUtf8(source ? zip_strerror(zip) : zip_error_strerror(&error));
      zip_error_fini(&error);
      zip_discard(zip);
      throw ZipArchiveError(text.toStdString());
    }
    zip_error_fini(&error);
    const QFileInfo info(file);
    zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), static_cast<time_t>(info.lastModified().toSecsSinceEpoch()),
                       0);
  }
  if (zip_close(zip) != 0) {
    const QString text = archive + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(zip));
    zip_discard(zip);
    throw ZipArchiveError(text.toStdString());
  }
}

namespace {

[[noreturn]] void ThrowReadError(const QString& archive, const QString& entry, const char* reason) {
  throw ZipArchiveError((archive + QStringLiteral(": ") + entry + (entry.isEmpty() ? QString() : QStringLiteral(": ")) +
                         QString::fromUtf8(reason))
                            .toStdString());
}

}  // namespace

std::vector<ZipEntry> ReadZipEntries(const QString& archive) {
  int code = 0;
  zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text = (archive + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(&error))).toStdString();
    zip_error_fini(&error);
    throw ZipArchiveError(text);
  }
  // Closed on every way out, an error included; nothing was written, so nothing to keep.
  const std::unique_ptr<zip_t, void (*)(zip_t*)> discard(zip, [](zip_t* z) { zip_discard(z); });
  std::vector<ZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    ZipEntry entry;
    zip_stat_t st;
    if (zip_stat_index(zip, index, 0, &st) != 0) ThrowReadError(archive, QString(), zip_strerror(zip));
    entry.name = QString::fromUtf8(st.name);
    // The size an entry claims is only a claim: the data is read in pieces and grows with
    // what really comes out, up to a limit, so a forged header costs no memory. What came
    // out must then be what the header said.
    zip_file_t* f = zip_fopen_index(zip, index, 0);
    if (!f) ThrowReadError(archive, entry.name, zip_strerror(zip));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(f, zip_fclose);
    char piece[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(f, piece, sizeof piece);
      if (n < 0) ThrowReadError(archive, entry.name, zip_file_strerror(f));
      if (n == 0) break;
      if (entry.data.size() + n > kMaxZipEntryBytes)
        ThrowReadError(archive, entry.name, "entry larger than the limit for reading");
      entry.data.append(piece, static_cast<qsizetype>(n));
    }
    if ((st.valid & ZIP_STAT_SIZE) && static_cast<zip_uint64_t>(entry.data.size()) != st.size)
      ThrowReadError(archive, entry.name,
                     QStringLiteral("holds %1 bytes where its header claims %2").arg(entry.data.size()).arg(st.size).toUtf8().constData());
    entries.push_back(std::move(entry));
  }
  return entries;
}
