/*
 * Moves the Micro flash image between memory and project files as raw bytes. MicroImageBytes
 * copies the whole image into a buffer, which SaveMicroImage writes atomically. LoadMicroImage
 * copies whole pages into the image one by one and then patches the recipe-table colour bytes.
 * ListMicroProjects summarises candidate files from a local buffer. MicroProjectFilePath gives the
 * file the form saves to.
 */
#include "micro/project_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "core/directories.h"
#include "core/ini_access.h"
#include "mcu/micro_flash_image.h"
#include "micro/flash_image.h"
#include "micro/record_types.h"
#include "platform/atomic_file.h"
#include "platform/file_paths.h"

namespace {

// Only files of exactly this size are listed as projects.
constexpr qint64 kMicroProjectBytes = TFlash::kImageSize;

// The error reads as the action, the file name and Qt's error string, for example "Could not open
// <name>: <reason>".
MicroFileResult MicroFileFailure(const QString& what, const QFile& file) {
  return {false, what + QStringLiteral(" ") + file.fileName() + QStringLiteral(": ") + file.errorString()};
}

}  // namespace

QByteArray MicroImageBytes() {
  // The buffer is zero-filled and then overwritten by ReadRange from image offset 0.
  QByteArray bytes(kMicroProjectBytes, '\0');
  MicroFlashImage.ReadRange(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())));
  return bytes;
}

MicroFileResult SaveMicroImage(const QString& fileName) {
  if (!zov::WriteFileAtomic(zov::ResolvePath(fileName), MicroImageBytes(), false))
    return {false, QStringLiteral("Could not write ") + fileName};
  return {};
}

MicroFileResult LoadMicroImage(const QString& fileName) {
  QFile file(zov::ResolvePath(fileName));
  if (!file.open(QIODevice::ReadOnly)) return MicroFileFailure(QStringLiteral("Could not open"), file);
  MicroFileResult result;
  // Each page goes into the image as soon as it is read, so a read error stops with the earlier
  // pages already replaced.
  for (int page = 0; page < TFlash::kPageCount; ++page) {
    TFlash::Page record;
    const qint64 got = file.read(reinterpret_cast<char*>(record.data()), TFlash::kPageSize);
    if (got < 0) {
      result = MicroFileFailure(QStringLiteral("Could not read"), file);
      break;
    }
    if (got < TFlash::kPageSize) break;  // end of file, or a part-record that is not loaded
    MicroFlashImage.WritePage(page, record);
  }
  // Columns saved before they had a colour draw white, not as the picker's first colour.
  for (int offset = 75; offset <= 100; ++offset)
    if (MicroFlashImage.Byte(43, offset) == 0) MicroFlashImage.Write(43, offset, std::array<std::uint8_t, 1>{1});
  return result;
}

MicroFileResult ListMicroProjects(const QString& folder, QStringList& list) {
  const QDir dir(zov::ResolvePath(folder));
  const auto entries = dir.entryInfoList({QStringLiteral("*.Rec")}, QDir::Files, QDir::Name);
  for (const QFileInfo& info : entries) {
    if (info.size() != kMicroProjectBytes) continue;
    QFile file(info.filePath());
    // One unreadable file ends the whole listing, and the lines already appended stay in list.
    if (!file.open(QIODevice::ReadOnly)) return MicroFileFailure(QStringLiteral("Could not open"), file);
    const QByteArray buffer = file.read(kMicroProjectBytes);
    if (buffer.size() != kMicroProjectBytes) return MicroFileFailure(QStringLiteral("Could not read"), file);
    // Bytes are read as unsigned, so each prints as 0..255.
    const auto byte = [&](int offset) { return QString::number(static_cast<std::uint8_t>(buffer[offset])); };
    // The text fields are bytes 0..20 and the 31 bytes from offset 28. The four numbers follow in
    // the order bytes 27, 21, 26, 22.
    list.append(info.fileName() + ';' + MicroTextFromBytes(buffer.mid(0, 21)) + ';' + MicroTextFromBytes(buffer.mid(28, 31)) + ';' +
                byte(27) + ';' + byte(21) + ';' + byte(26) + ';' + byte(22));
  }
  return {};
}

QString MicroProjectFilePath() {
  const QString name = zov::ToLocalPath(
      ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("ProjectFile"), QStringLiteral("MicroData.Rec")));
  // A name that is absolute or contains a folder is used as is. Otherwise DataDir is prepended
  // directly, with no separator added here.
  if (QDir::isAbsolutePath(name) || name.contains('/')) return name;
  return DataDir + name;
}
