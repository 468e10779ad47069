// A weekly record file or record table of any bytes: the week readers hand over each whole
// record once and stop at a torn last one, a record decoded and written again is stable,
// an append onto it lands aligned after the bytes that were there, and the two tables
// read and change one record without touching the others.
//
// Input: byte 1 picks the file kind, the rest is the file.
#include "core/directories.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"

#include <QFile>

#include <functional>

namespace {

const QDate kRecordFuzzDate(2024, 1, 31);

// Decoding and encoding once makes a record canonical: names the layout has no field
// for become zero, a length byte beyond its capacity is cut. A second pass changes
// nothing more.
template <typename Record>
void CheckRecordFuzzStable(const Record& record) {
  const RecordBytes<Record> once = EncodeRecord(record);
  const RecordBytes<Record> twice = EncodeRecord(DecodeRecord<Record>(once.data()));
  ZOV_FUZZ_CHECK(once == twice);
}

template <typename Record>
void FuzzWeekReader(const QString& kind, const QByteArray& file,
                    void (*reader)(const RecordCallback<Record>&, const QDate&)) {
  const QString name = WeekRecFileName(kind, kRecordFuzzDate.year(), kRecordFuzzDate.month(), kRecordFuzzDate.day());
  if (!zov::fuzz::PutFile(name, file)) return;
  qsizetype count = 0;
  reader(
      [&count](const Record& record) {
        ++count;
        CheckRecordFuzzStable(record);
      },
      kRecordFuzzDate);
  ZOV_FUZZ_CHECK(count == file.size() / Record::kSize);

  // An append onto whatever is there: the old bytes stay, a torn last record is padded,
  // the new record ends the file.
  Record added;
  added.time = RecordTimeOf(QDateTime(kRecordFuzzDate, QTime(12, 0)));
  const RecordBytes<Record> bytes = EncodeRecord(added);
  zov::fuzz::ForgetRuntimeErrors();
  ZOV_FUZZ_CHECK(AppendRecord(name, bytes.data(), Record::kSize));
  const QByteArray after = zov::fuzz::FileBytes(name);
  ZOV_FUZZ_CHECK(after.size() % Record::kSize == 0);
  ZOV_FUZZ_CHECK(after.size() >= file.size() + Record::kSize && after.size() < file.size() + 2 * Record::kSize);
  ZOV_FUZZ_CHECK(after.left(file.size()) == file);
  ZOV_FUZZ_CHECK(after.right(Record::kSize) ==
                 QByteArray(reinterpret_cast<const char*>(bytes.data()), Record::kSize));
  // A torn record is reported, a whole file is not.
  ZOV_FUZZ_CHECK(zov::fuzz::RuntimeErrorWritten() == (file.size() % Record::kSize != 0));
  zov::fuzz::ForgetRuntimeErrors();
  QFile::remove(name);
}

void FuzzModuleTable(const QByteArray& file, std::uint8_t where) {
  const QString name = ModuleRecFileName();
  if (!zov::fuzz::PutFile(name, file)) return;
  const int tunnel = 1 + where % kModuleRecTunnels;
  const int module = 1 + (where / kModuleRecTunnels) % kModuleRecModules;
  ModuleRecord given;
  given.kilo = 12.5;
  given.temperature = 60;
  given.entries[0] = QStringLiteral("Product 1 (2.5)");
  ZOV_FUZZ_CHECK(MergeModuleRecord(tunnel, module, false, given));
  const QByteArray after = zov::fuzz::FileBytes(name);
  const qsizetype at = qsizetype{(tunnel - 1) * kModuleRecModules + (module - 1)} * ModuleRecord::kSize;
  ZOV_FUZZ_CHECK(after.size() >= at + ModuleRecord::kSize);
  // The records before it keep their bytes; those after it too, when there were any.
  ZOV_FUZZ_CHECK(after.left(std::min(at, file.size() / ModuleRecord::kSize * ModuleRecord::kSize)) ==
                 file.left(std::min(at, file.size() / ModuleRecord::kSize * ModuleRecord::kSize)));
  if (file.size() >= at + ModuleRecord::kSize)
    ZOV_FUZZ_CHECK(after.mid(at + ModuleRecord::kSize) == file.mid(at + ModuleRecord::kSize));
  const ModuleRecord stored = DecodeRecord<ModuleRecord>(reinterpret_cast<const std::uint8_t*>(after.constData() + at));
  ZOV_FUZZ_CHECK(stored.temperature == 60);
  CheckRecordFuzzStable(stored);
  QFile::remove(name);
  QFile::remove(SynkDir2 + QStringLiteral("Module1.Rec"));
}

void FuzzGrafTable(const QByteArray& file, std::uint8_t where) {
  const QString name = GrafRecFileName();
  CloseGrafRecFile();
  if (!zov::fuzz::PutFile(name, file)) return;
  const int frame = 1 + where % kGrafRecFrames;
  const int box = 1 + (where / kGrafRecFrames) % kGrafRecBoxes;
  GrafRecord record;
  ZOV_FUZZ_CHECK(ReadGrafRecord(frame, box, record));
  CheckRecordFuzzStable(record);
  const qsizetype at = qsizetype{(frame - 1) * kGrafRecBoxes + (box - 1)} * GrafRecord::kSize;
  if (file.size() >= at + GrafRecord::kSize) {
    const RecordBytes<GrafRecord> bytes = EncodeRecord(record);
    ZOV_FUZZ_CHECK(QByteArray(reinterpret_cast<const char*>(bytes.data()), GrafRecord::kSize) ==
                   file.mid(at, GrafRecord::kSize));
  }
  record.programNumber = 77;
  ZOV_FUZZ_CHECK(WriteGrafRecord(frame, box, record));
  CloseGrafRecFile();
  const QByteArray after = zov::fuzz::FileBytes(name);
  ZOV_FUZZ_CHECK(after.size() >= at + GrafRecord::kSize);
  ZOV_FUZZ_CHECK(DecodeRecord<GrafRecord>(reinterpret_cast<const std::uint8_t*>(after.constData() + at)).programNumber ==
                 77);
  // Whole records before it keep their bytes (a torn tail may give way to blank records);
  // all after it too, when it was in the file already.
  const qsizetype whole = std::min(at, file.size() / GrafRecord::kSize * GrafRecord::kSize);
  ZOV_FUZZ_CHECK(after.left(whole) == file.left(whole));
  if (file.size() >= at + GrafRecord::kSize)
    ZOV_FUZZ_CHECK(after.mid(at + GrafRecord::kSize) == file.mid(at + GrafRecord::kSize));
  QFile::remove(name);
}

// The energy-recovery readers take a file name; here the week file of the fuzz date.
void ReadBrundoAnalogFuzzWeek(const RecordCallback<BrundoAnalogRecord>& callback, const QDate& date) {
  ReadBrundoAnalogFile(WeekRecFileName(QStringLiteral("1BrundoAnalog"), date.year(), date.month(), date.day()), callback);
}
void ReadPHTempFuzzWeek(const RecordCallback<PHTempRecord>& callback, const QDate& date) {
  ReadPHTempFile(WeekRecFileName(QStringLiteral("1_2pHTemp"), date.year(), date.month(), date.day()), callback);
}

}  // namespace

ZOV_FUZZ_TARGET(RecordFiles) {
  zov::fuzz::UseFuzzEnvironment();
  if (size < 1) return;
  const QByteArray file(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  switch (data[0] % 11) {
    case 0: FuzzWeekReader<LogARecord>(QStringLiteral("LogA"), file, &ReadLogAWeek); break;
    case 1: FuzzWeekReader<LogRRecord>(QStringLiteral("LogR"), file, &ReadLogRWeek); break;
    case 2: FuzzWeekReader<LogERecord>(QStringLiteral("LogE"), file, &ReadLogEWeek); break;
    case 3: FuzzWeekReader<LogDRecord>(QStringLiteral("LogD"), file, &ReadLogDWeek); break;
    case 4: FuzzWeekReader<LogTRecord>(QStringLiteral("LogT"), file, &ReadLogTWeek); break;
    case 5: FuzzWeekReader<EfficiencyRecord>(QStringLiteral("Efficiency"), file, &ReadEfficiencyWeek); break;
    case 6: FuzzWeekReader<LogFRecord>(QStringLiteral("LOGF"), file, &ReadLogFWeek); break;
    case 7: FuzzModuleTable(file, data[0] / 11); break;
    case 8: FuzzGrafTable(file, data[0] / 11); break;
    case 9: FuzzWeekReader<BrundoAnalogRecord>(QStringLiteral("1BrundoAnalog"), file, &ReadBrundoAnalogFuzzWeek); break;
    default: FuzzWeekReader<PHTempRecord>(QStringLiteral("1_2pHTemp"), file, &ReadPHTempFuzzWeek); break;
  }
}
