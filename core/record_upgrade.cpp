/*
 * Upgrades the record files on disk from older layouts. Every step goes through ConvertRecordFile,
 * which reads the whole old file, splits it into fixed-size records, passes each record to a
 * per-step converter that fills a zeroed output record, and writes the result as the new file.
 * UpgradeRecordFiles runs the steps in a fixed order, so a file made by one step can be read by a
 * later one in the same call. An empty old file holds zero records and yields an empty new file.
 */
#include "core/record_upgrade.h"

#include "core/directories.h"
#include "core/message_boxes.h"
#include "core/record_layouts.h"
#include "core/text_logs.h"
#include "platform/atomic_file.h"
#include "platform/file_paths.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Record sizes of the Graf2 and Graf3 layouts. Graf3 is four bytes longer because of the widened
// value at offset 8.
constexpr int kGraf2Size = 316;
constexpr int kGraf3Size = 320;

using ConvertRecord = std::function<void(const std::uint8_t* in, std::uint8_t* out)>;

// One step: converts every record of folder + oldName into folder + newName, when the
// old file exists and the new one does not. A step whose input is not a whole number of
// records is not the format it expects and is left alone.
void ConvertRecordFile(const QString& folder, const QString& oldName, const QString& newName, int oldSize,
                       int newSize, const ConvertRecord& convert) {
  const QString oldPath = zov::ResolvePath(folder + oldName);
  const QString newPath = zov::ResolvePath(folder + newName);
  // The step is skipped when it has already run (the new file exists) or has nothing to convert. A
  // size of zero or less also keeps the division and modulo below from dividing by zero.
  if (oldSize <= 0 || !zov::FileExists(oldPath) || QFile::exists(newPath)) return;
  const auto failed = [&] {
    ShowMessageBox(QStringLiteral("Error expanding file"),
                   QStringLiteral("Filename: ") + oldName + QStringLiteral(" --> ") + newName);
  };
  QFile in(oldPath);
  if (!in.open(QIODevice::ReadOnly)) return failed();
  const QByteArray old = in.readAll();
  if (in.error() != QFileDevice::NoError) return failed();
  // With a record size of 472, a 944-byte file gives two records, but a 950-byte file leaves 6
  // bytes over. That file is logged and skipped without a message box.
  if (old.size() % oldSize != 0) {
    AppendRuntimeErrorLine(QStringLiteral("RecordFiles"),
                           QStringLiteral("%1 not converted to %2: its %3 bytes are no whole number of records of %4")
                               .arg(oldPath, newName)
                               .arg(old.size())
                               .arg(oldSize));
    return;
  }
  const qsizetype count = old.size() / oldSize;
  // The output starts filled with zeros, so a converter only has to write the bytes it sets.
  QByteArray converted(count * newSize, '\0');
  const auto* from = reinterpret_cast<const std::uint8_t*>(old.constData());
  auto* to = reinterpret_cast<std::uint8_t*>(converted.data());
  // Record i is read from offset i * oldSize and written to offset i * newSize.
  for (qsizetype i = 0; i < count; ++i) convert(from + i * oldSize, to + i * newSize);
  if (!zov::WriteFileAtomic(newPath, converted, false)) failed();
}

}  // namespace

void UpgradeRecordFiles() {
  // Each call takes its old record size from newRecordSize - addedBytes. Module.Rec, for example,
  // holds 481 - 9 = 472-byte records.
  ExpandRecordFile(DataDir, QStringLiteral("Graf.Rec"), QStringLiteral("Graf1.Rec"), 8, 448);
  ExpandRecordFile(LoggDir, QStringLiteral("Module.Rec"), QStringLiteral("Module1.Rec"), 9, 481);
  ExpandRecordFile(DataDir, QStringLiteral("Graf1.Rec"), QStringLiteral("Graf2.Rec"), 80, 448);
  ConvertGraf2ToGraf3(DataDir, QStringLiteral("Graf2.Rec"), QStringLiteral("Graf3.Rec"));
  ConvertGraf3ToGraf4(DataDir, QStringLiteral("Graf3.Rec"), QStringLiteral("Graf4.Rec"));
}

void ExpandRecordFile(const QString& folder, const QString& oldName, const QString& newName, int addedBytes,
                      int newRecordSize) {
  // If addedBytes is not smaller than newRecordSize, oldSize is zero or negative and
  // ConvertRecordFile does nothing.
  const int oldSize = newRecordSize - addedBytes;
  // The output starts zeroed, so the added bytes need no writing.
  ConvertRecordFile(folder, oldName, newName, oldSize, newRecordSize,
                    [oldSize](const std::uint8_t* in, std::uint8_t* out) { std::memcpy(out, in, oldSize); });
}

void ConvertGraf2ToGraf3(const QString& folder, const QString& oldName, const QString& newName) {
  ConvertRecordFile(folder, oldName, newName, kGraf2Size, kGraf3Size, [](const std::uint8_t* in, std::uint8_t* out) {
    // The value at 8 widens from a 32-bit integer to a real; everything after it moves
    // on by the four bytes gained.
    std::memcpy(out, in, 8);
    std::int32_t value;
    // Reads the 4-byte integer at bytes 8..11 of the old record.
    record_io::Decoder(in).Field(8, value);
    // Writes the value as a double into bytes 8..15 of the new record.
    record_io::Encoder(out).Field(8, static_cast<double>(value));
    // Copies old bytes 12..315 (304 bytes) to new bytes 16..319, which fills the 320-byte Graf3
    // record.
    std::memcpy(out + 16, in + 12, kGraf2Size - 12);
  });
}

void ConvertGraf3ToGraf4(const QString& folder, const QString& oldName, const QString& newName) {
  ConvertRecordFile(folder, oldName, newName, kGraf3Size, GrafRecord::kSize,
                    [](const std::uint8_t* in, std::uint8_t* out) {
                      // Keeps the whole Graf3 record as the start of the longer Graf4 record. The
                      // bytes from 320 on stay zero until the fields below are written.
                      std::memcpy(out, in, kGraf3Size);
                      GrafRecord record = DecodeRecord<GrafRecord>(out);
                      for (std::size_t k = 0; k < record.channels1.size(); ++k) {
                        // Each channel's limits are ordered from its two old values. With
                        // channels1 = 5 and channels2 = 3, the minimum is 3 and the maximum is 5.
                        record.channelMinimum[k] = std::min(record.channels1[k], record.channels2[k]);
                        record.channelMaximum[k] = std::max(record.channels1[k], record.channels2[k]);
                      }
                      record_io::Encoder encoder(out);
                      // Only the two new arrays, at offsets 320 and 384, are written back. The
                      // first 320 bytes stay as copied.
                      encoder.Field(320, record.channelMinimum);
                      encoder.Field(384, record.channelMaximum);
                    });
}
