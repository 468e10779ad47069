/*
 * Appends fixed-size binary records to per-week files in SynkDir, keeps a twin copy in SynkDir2 up
 * to date, reads such files back record by record, and keeps two random-access tables, Module1.Rec
 * and Graf4.Rec. Each record kind has its own mutex in RecordFileLocks. Writers append and mirror
 * under it and readers walk the file under it, while the Mirror…File functions take it themselves
 * and so must be called without it. Each append opens the file anew, pads a torn tail to a record
 * boundary and cuts a failed write back off. Graf4.Rec stays open under its own mutex until
 * CloseGrafRecFile.
 */
#include "core/record_files.h"

#include "core/directories.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/settings_rows.h"
#include "core/text_logs.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Indexed by the kind's lock constant. A std::mutex is not recursive, so code holding one must not
// call anything that takes the same one again.
std::array<std::mutex, kRecordFileLockCount> RecordFileLocks;

// The mutexes are built and destroyed with the array itself, so these two have no work to do.
void CreateRecordFileLocks() {}
void FreeRecordFileLocks() {}

namespace {

const QString kModule = QStringLiteral("RecordFiles");
constexpr int kOpenTries = 10;
// Ten tries with nine half-second pauses: a file that never opens costs about 4.5 s of waiting.
constexpr int kRetryPauseMs = 500;

// Runs `tryOnce` until it succeeds, at most kOpenTries times, pausing between tries.
template <typename TryOnce>
bool WithRetries(TryOnce tryOnce) {
  for (int attempt = 1;; ++attempt) {
    if (tryOnce()) return true;
    // The last failed try returns without a pause, so the caller's errno is still the one from
    // that try's failure.
    if (attempt == kOpenTries) return false;
    zov::SleepMs(kRetryPauseMs);
  }
}

// Something other than a folder stands at the path, even one that cannot be opened.
bool EntryExists(const QString& path) {
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link counts as existing even when it points
  // nowhere; such a path is then opened without O_CREAT.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked; the loop goes on from where it stopped. An
    // interrupted call is repeated, and any other error returns false with errno set.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends to an open file (O_APPEND); a torn last record is first padded with zeros. A
// failed write is cut back off, so the file never ends in a half record of our making.
// Where an append put its bytes: the file's length before it and after it.
struct AppendSpan {
  // -1 means not known. after stays -1 when the record was not written, and MirrorAppended then
  // falls back to a whole copy.
  off_t before = -1;
  off_t after = -1;
};

bool AppendAligned(int fd, const QString& path, const std::uint8_t* data, int size, AppendSpan* span) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  off_t length = st.st_size;
  if (span) span->before = length;
  // Example: records of 100 bytes in a 250-byte file give torn 50, so 50 zeros bring it to 300.
  // The record then goes to 300..400, and the span is 250..400.
  if (const off_t torn = length % size; torn != 0) {
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(size - torn), 0);
    if (!WriteAll(fd, zeros.data(), zeros.size())) {
      (void)::ftruncate(fd, length);
      return false;
    }
    AppendRuntimeErrorLine(kModule, QStringLiteral("%1: last record incomplete (%2 bytes, records of %3); padded with "
                                                   "%4 zero bytes")
                                        .arg(path)
                                        .arg(length)
                                        .arg(size)
                                        .arg(zeros.size()));
    length += static_cast<off_t>(zeros.size());
  }
  if (WriteAll(fd, data, static_cast<std::size_t>(size))) {
    if (span) span->after = length + size;
    return true;
  }
  (void)::ftruncate(fd, length);
  return false;
}

// AppendRecord, saying why when the record could not be written.
bool AppendRecordWithReason(const QString& file, const void* buffer, int size, QString& reason,
                            AppendSpan* span = nullptr) {
  // A size of 0 or less would make the modulo in AppendAligned meaningless, so it is refused here.
  if (size <= 0) {
    reason = QStringLiteral("no record");
    return false;
  }
  const QString path = zov::ResolvePath(file);
  const QByteArray name = QFile::encodeName(path);
  int fd = -1;
  // An existing file is opened with retries but never created. A missing one is created in a
  // single try, since there is nothing to wait for.
  if (EntryExists(path)) {
    WithRetries([&] {
      fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
      return fd >= 0;
    });
    if (fd < 0) reason = QStringLiteral("not opened in %1 tries: %2").arg(kOpenTries).arg(QString::fromLocal8Bit(std::strerror(errno)));
  } else {
    fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) reason = QStringLiteral("not created: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (fd < 0) return false;
  bool ok = AppendAligned(fd, path, static_cast<const std::uint8_t*>(buffer), size, span);
  if (!ok) reason = QStringLiteral("not written: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  // A close that fails after a good write still makes the append count as failed.
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = QStringLiteral("not written: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  return ok;
}

// A record that is lost leaves one line naming its kind and its file.
bool AppendKindRecord(const QString& kind, const QString& file, const void* buffer, int size,
                      AppendSpan* span = nullptr) {
  QString reason;
  if (AppendRecordWithReason(file, buffer, size, reason, span)) return true;
  // The path in the line is the resolved one, so it names the file actually tried.
  AppendRuntimeErrorLine(kModule, QStringLiteral("%1 record lost, %2 %3").arg(kind, zov::ResolvePath(file), reason));
  return false;
}

QString WeekStampOf(int year, int month, int day) { return WeekStamp(QDate(year, month, day)); }

// How a week file's twin follows an append: the gained bytes appended to it (a whole verified
// copy when it is out of step), or the whole file replaced through a temporary file.
enum class Mirror { AppendedInsideLock, ViaTmpInsideLock };

bool MirrorRecordFile(int lock, const QString& file, const QString& twin) {
  // The kind's lock is taken here, so callers must not hold it already.
  std::lock_guard<std::mutex> guard(RecordFileLocks[lock]);
  return CopyFileVerified(file, twin);
}

// Brings the twin up to the week file after an append, under the kind's lock. A twin as
// long as the file was before the append takes only the bytes the file gained, in one
// write: the record itself, or, when a torn record was padded first, the bytes read back
// from the file. A week of records is megabytes, and copying it whole after every record
// cost more than the record. Any other twin, or a failed append, gets the whole copy.
void MirrorAppended(const QString& file, const QString& twin, const AppendSpan& span, const std::uint8_t* record,
                    int size) {
  // In test mode this path leaves the twin alone; ReplaceFileViaTmp in WriteWeekRecord is not
  // affected by this check.
  if (InTestMode) return;
  if (span.before >= 0 && span.after > span.before) {
    const QByteArray to = QFile::encodeName(zov::ResolvePath(twin));
    struct stat twinStat;
    // Only a regular twin exactly as long as the file was before the append is in step. Anything
    // else, including a missing twin, gets the whole copy below.
    if (::stat(to.constData(), &twinStat) == 0 && S_ISREG(twinStat.st_mode) && twinStat.st_size == span.before) {
      std::vector<std::uint8_t> gained(static_cast<std::size_t>(span.after - span.before));
      // The gained bytes equal the record when no padding was written. In the 250..400 example
      // they are 150 bytes, so they are read back from the file at offset 250.
      if (gained.size() == static_cast<std::size_t>(size)) {
        std::memcpy(gained.data(), record, gained.size());
      } else {
        const int source = ::open(QFile::encodeName(zov::ResolvePath(file)).constData(), O_RDONLY | O_CLOEXEC);
        if (source < 0 || ::pread(source, gained.data(), gained.size(), span.before) !=
                              static_cast<ssize_t>(gained.size()))
          gained.clear();
        if (source >= 0) ::close(source);
      }
      if (!gained.empty()) {
        const int target = ::open(to.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (target >= 0) {
          bool ok = WriteAll(target, gained.data(), gained.size());
          // A failed write cuts the twin back to its old length, so it stays a prefix of the file
          // before the whole copy replaces it.
          if (!ok) (void)::ftruncate(target, span.before);
          if (::close(target) != 0) ok = false;
          if (ok) return;
        }
      }
    }
  }
  CopyFileVerified(file, twin);
}

// Appends one record to the week file of `date` under the kind's lock and mirrors it.
bool WriteWeekRecord(const QString& kind, int lock, const QDate& date, const std::uint8_t* bytes, int size,
                     Mirror mirror) {
  if (!date.isValid()) {
    // Nothing is appended for an invalid date, and no twin is touched.
    AppendRuntimeErrorLine(kModule, QStringLiteral("%1 record not written: its date %2-%3-%4 is not a date")
                                        .arg(kind)
                                        .arg(date.year())
                                        .arg(date.month())
                                        .arg(date.day()));
    return false;
  }
  const QString file = WeekRecFileName(kind, date.year(), date.month(), date.day());
  const QString twin = WeekRecTwinFileName(kind, date.year(), date.month(), date.day());
  bool ok;
  {
    std::lock_guard<std::mutex> guard(RecordFileLocks[lock]);
    AppendSpan span;
    ok = AppendKindRecord(kind, file, bytes, size, &span);
    // The mirror runs inside the same lock as the append, so no other record of the kind can come
    // between them. It also runs when the append failed, bringing the twin to whatever the file
    // now holds.
    if (mirror == Mirror::ViaTmpInsideLock) ReplaceFileViaTmp(file, twin);
    else MirrorAppended(file, twin, span, bytes, size);
  }
  return ok;
}

template <typename Record>
bool WriteStampedRecord(const QString& kind, int lock, Record& record) {
  // The time is stamped before encoding, and the stamped date chooses the week file, so a record
  // written just after midnight on a week's first day goes to the new week.
  StampRecordTime(record.time);
  const auto bytes = EncodeRecord(record);
  return WriteWeekRecord(kind, lock, record.time.Date(), bytes.data(), Record::kSize, Mirror::AppendedInsideLock);
}

template <typename Record>
void ReadWeek(const QString& file, int lock, const RecordCallback<Record>& callback) {
  std::lock_guard<std::mutex> guard(RecordFileLocks[lock]);
  // The lock is held for the whole read, callbacks included, so a callback must not write a record
  // of the same kind.
  ReadRecordFile(file, Record::kSize, [&callback](const std::uint8_t* bytes) { callback(DecodeRecord<Record>(bytes)); });
}

template <typename Record>
void ReadWeek(const QString& kind, int lock, const QDate& date, const RecordCallback<Record>& callback) {
  ReadWeek(WeekRecFileName(kind, date.year(), date.month(), date.day()), lock, callback);
}

// Opens a random-access table for reading and writing, creating it with `initial` when
// missing (through a temporary file, so a crash never leaves half a table).
bool OpenTableFile(QFile& file, const QString& name, const QByteArray& initial) {
  const QString path = zov::ResolvePath(name);
  QString reason;
  const bool ok = WithRetries([&] {
    // Each try checks again and creates the table when it is still missing. WriteFileAtomic writes
    // the whole initial content or nothing.
    if (!EntryExists(path) && !zov::WriteFileAtomic(path, initial, false)) {
      reason = QStringLiteral("it cannot be created");
      return false;
    }
    file.setFileName(path);
    if (file.open(QIODevice::ReadWrite)) return true;
    reason = file.errorString();
    return false;
  });
  if (!ok) AppendRuntimeErrorLine(kModule, QStringLiteral("%1 cannot be opened: %2").arg(path, reason));
  return ok;
}

// A record that is not wholly in the file reads as `blank`.
bool ReadTableRecord(QFile& file, qint64 index, std::span<std::uint8_t> out, std::span<const std::uint8_t> blank) {
  const auto size = static_cast<qint64>(out.size());
  // Example: records of 10 bytes in a 25-byte file: index 1 ends at 20 and reads from the file;
  // index 2 would end at 30 and reads as blank.
  if ((index + 1) * size > file.size()) {
    std::copy(blank.begin(), blank.end(), out.begin());
    return true;
  }
  return file.seek(index * size) && file.read(reinterpret_cast<char*>(out.data()), size) == size;
}

// Writing beyond the end of a shorter file first fills the gap with blank records.
bool WriteTableRecord(QFile& file, qint64 index, std::span<const std::uint8_t> bytes,
                      std::span<const std::uint8_t> blank) {
  const auto size = static_cast<qint64>(bytes.size());
  // The end is rounded down to whole records. With records of 10 bytes, a 25-byte file and index
  // 4, blanks go to 20 and 30 and the record to 40, overwriting the torn 5 bytes.
  qint64 end = file.size() / size * size;
  if (end < index * size) {
    if (!file.seek(end)) return false;
    for (; end < index * size; end += size)
      if (file.write(reinterpret_cast<const char*>(blank.data()), size) != size) return false;
  }
  // The flush is part of the result, so a write left in the buffer counts as failed.
  return file.seek(index * size) && file.write(reinterpret_cast<const char*>(bytes.data()), size) == size &&
         file.flush();
}

const RecordBytes<ModuleRecord>& BlankModuleBytes() {
  static const RecordBytes<ModuleRecord> blank = EncodeRecord(ModuleRecord{});
  return blank;
}

bool ModuleRecordIndex(int tunnel, int module, qint64& index) {
  // Module numbers below 1 all fall to module 1; the tunnel has no such fallback.
  if (module < 1) module = 1;
  if (tunnel < 1 || tunnel > kModuleRecTunnels || module > kModuleRecModules) return false;
  // Records run module by module within each tunnel: tunnel 2, module 3 is index kModuleRecModules
  // + 2.
  index = (tunnel - 1) * kModuleRecModules + (module - 1);
  return true;
}

// Module1.Rec under its lock: reads the record, lets `change` alter it and writes it back.
template <typename Change>
bool ChangeModuleRecord(int tunnel, int module, Change change) {
  // Callers hold kModuleRecLock; nothing here takes it.
  qint64 index;
  if (!ModuleRecordIndex(tunnel, module, index)) return false;
  QFile file;
  // The table is opened anew for each change; the QFile closes when it goes out of scope.
  if (!OpenModuleRecFile(file)) return false;
  RecordBytes<ModuleRecord> bytes;
  if (!ReadTableRecord(file, index, bytes, BlankModuleBytes())) return false;
  ModuleRecord stored = DecodeRecord<ModuleRecord>(bytes.data());
  change(stored);
  return WriteTableRecord(file, index, EncodeRecord(stored), BlankModuleBytes());
}

// Graf4.Rec stays open between uses.
struct GrafRecState {
  std::mutex lock;
  QFile file;
};

GrafRecState& GrafRec() {
  // A function-local static, built on first use; its mutex is separate from RecordFileLocks.
  static GrafRecState state;
  return state;
}

bool OpenGrafRecFileLocked(GrafRecState& g) {
  if (g.file.isOpen()) return true;
  // An already open file is used as it is. A missing one is created holding kGrafRecCount records
  // of zero bytes.
  return OpenTableFile(g.file, GrafRecFileName(), QByteArray(qsizetype{kGrafRecCount} * GrafRecord::kSize, '\0'));
}

bool GrafRecordIndex(int frame, int box, qint64& index) {
  if (frame < 1 || frame > kGrafRecFrames || box < 1 || box > kGrafRecBoxes) return false;
  // Boxes run within each frame: frame 2, box 1 is index kGrafRecBoxes.
  index = (frame - 1) * kGrafRecBoxes + (box - 1);
  return true;
}

// Graf records outside the file read as zero bytes, and gaps are filled with them.
constexpr RecordBytes<GrafRecord> kZeroGrafBytes{};

}  // namespace

QString WeekRecFileName(const QString& kind, int year, int month, int day) {
  return SynkDir + kind + WeekStampOf(year, month, day) + QStringLiteral(".Rec");
}

QString WeekRecTwinFileName(const QString& kind, int year, int month, int day) {
  return SynkDir2 + kind + WeekStampOf(year, month, day) + QStringLiteral(".Rec");
}

bool AppendRecord(const QString& file, const void* buffer, int size) {
  QString reason;
  // The reason is dropped; unlike the kind writers, this one writes no error line and mirrors
  // nothing.
  return AppendRecordWithReason(file, buffer, size, reason);
}

bool WriteLogERecord(LogERecord& record, bool stamp) {
  // Without stamping, the record's own time chooses the week file.
  if (stamp) StampRecordTime(record.time);
  const auto bytes = EncodeRecord(record);
  return WriteWeekRecord(QStringLiteral("LogE"), kLogELock, record.time.Date(), bytes.data(), LogERecord::kSize,
                         Mirror::AppendedInsideLock);
}

bool WriteLogFRecord(int year, int month, int day, bool stamp, LogFRecord& record) {
  if (stamp) StampRecordTime(record.time);
  const auto bytes = EncodeRecord(record);
  // The file follows the given date, not the record's time, and the twin is replaced whole through
  // a temporary file.
  return WriteWeekRecord(QStringLiteral("LOGF"), kLogFLock, QDate(year, month, day), bytes.data(), LogFRecord::kSize,
                         Mirror::ViaTmpInsideLock);
}

bool WriteEfficiencyRecord(EfficiencyRecord& record) {
  const std::uint8_t dayOfWeek = record.time.dayOfWeek;
  StampRecordTime(record.time);
  // The stamp would overwrite the caller's day of week; it is put back before encoding.
  record.time.dayOfWeek = dayOfWeek;
  const auto bytes = EncodeRecord(record);
  return WriteWeekRecord(QStringLiteral("Efficiency"), kEfficiencyLock, record.time.Date(), bytes.data(),
                         EfficiencyRecord::kSize, Mirror::ViaTmpInsideLock);
}

bool WriteLogRRecord(LogRRecord& record, const LogRAExtension& extra) {
  StampRecordTime(record.time);
  const LogRARecord full{record, extra};
  const auto bytes = EncodeRecord(full);  // the LogR record is its first 172 bytes
  const QDate date = record.time.Date();
  const auto name = [&date](const char* kind) {
    return WeekRecFileName(QLatin1String(kind), date.year(), date.month(), date.day());
  };
  const auto twin = [&date](const char* kind) {
    return WeekRecTwinFileName(QLatin1String(kind), date.year(), date.month(), date.day());
  };
  bool ok;
  {
    std::lock_guard<std::mutex> guard(RecordFileLocks[kLogRLock]);
    // The existence of LogR is read before its append, and that of LogRA after it. LogRA gets the
    // record only when the two match, so the pair is appended together only when both already held
    // this week or both were new.
    const bool hadLogR = EntryExists(zov::ResolvePath(name("LogR")));
    ok = AppendKindRecord(QStringLiteral("LogR"), name("LogR"), bytes.data(), LogRRecord::kSize);
    const bool hadLogRA = EntryExists(zov::ResolvePath(name("LogRA")));
    if (ok && hadLogR == hadLogRA)
      AppendKindRecord(QStringLiteral("LogRA"), name("LogRA"), bytes.data(), LogRARecord::kSize);
  }
  // The mirrors take kLogRLock themselves, so they run after the guarded block has released it.
  MirrorLogRFile(name("LogR"), twin("LogR"));
  MirrorLogRFile(name("LogRA"), twin("LogRA"));
  return ok;
}

bool WriteLogTRecord(LogTRecord& record) { return WriteStampedRecord(QStringLiteral("LogT"), kLogTLock, record); }

bool WriteLogARecord(LogARecord& record) { return WriteStampedRecord(QStringLiteral("LogA"), kLogALock, record); }

bool WriteLogARecordAsStamped(const LogARecord& record) {
  const auto bytes = EncodeRecord(record);
  return WriteWeekRecord(QStringLiteral("LogA"), kLogALock, record.time.Date(), bytes.data(), LogARecord::kSize,
                         Mirror::AppendedInsideLock);
}

bool WriteBrundoAnalogRecord(int plant, BrundoAnalogRecord& record) {
  return WriteStampedRecord(QString::number(plant) + QStringLiteral("BrundoAnalog"), kBrundoAnalogLock, record);
}

bool WritePHTempRecord(int plant, int channel, PHTempRecord& record) {
  return WriteStampedRecord(QString::number(plant) + QLatin1Char('_') + QString::number(channel) +
                                QStringLiteral("pHTemp"),
                            kPHTempLock, record);
}

bool WriteLogDRecord(LogDRecord& record) { return WriteStampedRecord(QStringLiteral("LogD"), kLogDLock, record); }

bool MirrorLogEFile(const QString& file, const QString& twin) { return MirrorRecordFile(kLogELock, file, twin); }
bool MirrorLogRFile(const QString& file, const QString& twin) { return MirrorRecordFile(kLogRLock, file, twin); }
bool MirrorLogTFile(const QString& file, const QString& twin) { return MirrorRecordFile(kLogTLock, file, twin); }
bool MirrorBrundoAnalogFile(const QString& file, const QString& twin) {
  return MirrorRecordFile(kBrundoAnalogLock, file, twin);
}
bool MirrorPHTempFile(const QString& file, const QString& twin) { return MirrorRecordFile(kPHTempLock, file, twin); }
bool MirrorLogAFile(const QString& file, const QString& twin) { return MirrorRecordFile(kLogALock, file, twin); }
bool MirrorLogDFile(const QString& file, const QString& twin) { return MirrorRecordFile(kLogDLock, file, twin); }

void ReadRecordFile(const QString& file, int size, const std::function<void(const std::uint8_t*)>& callback) {
  if (size <= 0) return;
  QFile in(zov::ResolvePath(file));
  if (!in.open(QIODevice::ReadOnly)) return;
  // Whole chunks of records; a partial record at the end of a chunk moves to the front.
  const qint64 capacity = std::max<qint64>(1, 65536 / size) * size;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(capacity));
  qint64 filled = 0;
  for (;;) {
    const qint64 n = in.read(reinterpret_cast<char*>(chunk.data() + filled), capacity - filled);
    // End of file, or a read error, ends the walk; bytes of a final partial record are never
    // passed on.
    if (n <= 0) return;
    filled += n;
    const qint64 whole = filled / size * size;
    for (qint64 at = 0; at < whole; at += size) callback(chunk.data() + at);
    std::copy(chunk.begin() + whole, chunk.begin() + filled, chunk.begin());
    filled -= whole;
  }
}

void ReadLogAWeek(const RecordCallback<LogARecord>& callback, const QDate& date) {
  ReadWeek(QStringLiteral("LogA"), kLogALock, date, callback);
}

void ReadLogRWeek(const RecordCallback<LogRRecord>& callback, const QDate& date) {
  ReadWeek(QStringLiteral("LogR"), kLogRLock, date, callback);
}

void ReadLogEWeek(const RecordCallback<LogERecord>& callback, const QDate& date) {
  const QString file = WeekRecFileName(QStringLiteral("LogE"), date.year(), date.month(), date.day());
  ShowMessageBox(QString(), file);
  ReadWeek(file, kLogELock, callback);
}

void ReadLogDWeek(const RecordCallback<LogDRecord>& callback, const QDate& date) {
  ReadWeek(QStringLiteral("LogD"), kLogDLock, date, callback);
}

void ReadLogTWeek(const RecordCallback<LogTRecord>& callback, const QDate& date) {
  ReadWeek(QStringLiteral("LogT"), kLogTLock, date, callback);
}

void ReadEfficiencyWeek(const RecordCallback<EfficiencyRecord>& callback, const QDate& date) {
  ReadWeek(QStringLiteral("Efficiency"), kEfficiencyLock, date, callback);
}

void ReadLogFWeek(const RecordCallback<LogFRecord>& callback, const QDate& date) {
  ReadWeek(QStringLiteral("LOGF"), kLogFLock, date, callback);
}

void ReadBrundoAnalogFile(const QString& file, const RecordCallback<BrundoAnalogRecord>& callback) {
  ReadWeek(file, kBrundoAnalogLock, callback);
}

void ReadPHTempFile(const QString& file, const RecordCallback<PHTempRecord>& callback) {
  ReadWeek(file, kPHTempLock, callback);
}

QString ModuleRecFileName() { return SynkDir + QStringLiteral("Module1.Rec"); }

bool OpenModuleRecFile(QFile& file) {
  QByteArray blank;
  // The blank table is kModuleRecCount copies of an encoded default ModuleRecord, not zeros.
  blank.reserve(qsizetype{kModuleRecCount} * ModuleRecord::kSize);
  for (int i = 0; i < kModuleRecCount; ++i)
    blank.append(reinterpret_cast<const char*>(BlankModuleBytes().data()), ModuleRecord::kSize);
  return OpenTableFile(file, ModuleRecFileName(), blank);
}

bool SetModuleRecordFlag(int tunnel, int module, int value) {
  std::lock_guard<std::mutex> guard(RecordFileLocks[kModuleRecLock]);
  const bool ok = ChangeModuleRecord(tunnel, module, [value](ModuleRecord& stored) {
    // Only 1 sets the flag and 2 clears it. Any other value leaves it, yet the record is still
    // written back and the twin replaced.
    if (value == 1) stored.flag = 1;
    if (value == 2) stored.flag = 0;
  });
  // The twin is replaced inside the same lock, so no other change can slip between the write and
  // the copy.
  if (ok) ReplaceFileViaTmp(ModuleRecFileName(), SynkDir2 + QStringLiteral("Module1.Rec"));
  return ok;
}

bool MergeModuleRecord(int tunnel, int module, bool replace, const ModuleRecord& record) {
  std::lock_guard<std::mutex> guard(RecordFileLocks[kModuleRecLock]);
  return ChangeModuleRecord(tunnel, module, [&record, replace](ModuleRecord& stored) {
    // Without replace, the stored record keeps its fields and only the kilo value is added.
    if (replace)
      stored = record;
    else
      stored.kilo += record.kilo;
    // A count of 0 or less, or a negative temperature or pH, leaves the stored value as it was.
    if (record.count > 0) stored.count = record.count;
    if (record.temperature >= 0) stored.temperature = record.temperature;
    if (record.pH >= 0) stored.pH = record.pH;
    int free = 0;
    while (free < ModuleRecord::kEntries - 1 && !stored.entries[free].isEmpty()) ++free;
    stored.entries[free] = record.entries[0].left(ModuleRecord::kEntryLength);
  });
}

void UpdateModuleRecord(int tunnel, int module, bool replace, double value, int programNumber, int customerNumber) {
  ModuleRecord record;
  InitModuleRecord(record);
  if (customerNumber > 0)
    record.customerName = ReadIni(QStringLiteral("Customerdata"), QStringLiteral("Kunder"),
                                  QString::number(customerNumber), QString());
  // With no name found, or no customer number, the number itself is used as text, so 0 gives "0".
  if (record.customerName.isEmpty()) record.customerName = QString::number(customerNumber);
  if (programNumber > 0)
    record.programName = GetFieldText(ReadIni(QStringLiteral("CbwSetup"), QStringLiteral("Tunnel") + QString::number(tunnel),
                                              QString::number(programNumber), QString()),
                                      1);
  if (record.programName.isEmpty()) record.programName = QString::number(programNumber);
  record.value = value;
  MergeModuleRecord(tunnel, module, replace, record);
}

QString GrafRecFileName() { return DataDir + QStringLiteral("Graf4.Rec"); }

bool OpenGrafRecFile() {
  GrafRecState& g = GrafRec();
  std::lock_guard<std::mutex> guard(g.lock);
  return OpenGrafRecFileLocked(g);
}

bool WriteGrafRecord(int frame, int box, const GrafRecord& record) {
  qint64 index;
  if (!GrafRecordIndex(frame, box, index)) return false;
  GrafRecState& g = GrafRec();
  std::lock_guard<std::mutex> guard(g.lock);
  // The file is opened on first use and then stays open until CloseGrafRecFile.
  return OpenGrafRecFileLocked(g) && WriteTableRecord(g.file, index, EncodeRecord(record), kZeroGrafBytes);
}

bool ReadGrafRecord(int frame, int box, GrafRecord& record) {
  qint64 index;
  if (!GrafRecordIndex(frame, box, index)) return false;
  GrafRecState& g = GrafRec();
  std::lock_guard<std::mutex> guard(g.lock);
  RecordBytes<GrafRecord> bytes;
  if (!OpenGrafRecFileLocked(g) || !ReadTableRecord(g.file, index, bytes, kZeroGrafBytes)) return false;
  record = DecodeRecord<GrafRecord>(bytes.data());
  return true;
}

void CloseGrafRecFile() {
  GrafRecState& g = GrafRec();
  std::lock_guard<std::mutex> guard(g.lock);
  // A later read or write opens the table again.
  g.file.close();
}
