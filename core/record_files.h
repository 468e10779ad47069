#pragma once
// The weekly record files: one file per record kind and week in the sync folder, to which
// worker threads append and from which the viewers read back, each kind under its own
// lock, and after each append a mirror copy in the second sync folder. Beside them the
// two random-access tables Module1.Rec (last data of every tunnel module) and Graf4.Rec
// (bag boxes of the tunnel view), updated in place.
#include <QDate>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/record_layouts.h"

// Index of each kind's lock in RecordFileLocks (1 is not used).
enum RecordFileLock : int {
  kLogELock = 0,
  kLogFLock = 2,
  kEfficiencyLock = 3,
  kLogRLock = 4,  // LogR and LogRA
  kLogTLock = 5,
  kLogALock = 6,
  kBrundoAnalogLock = 7,
  kPHTempLock = 8,
  kLogDLock = 9,
  kModuleRecLock = 10,
};
inline constexpr int kRecordFileLockCount = 11;

// Each lock serialises the appends, mirror copies and readings of its kind. None of them
// is held while another core lock is taken; a reader's callback runs under its kind's
// lock and must not take one either.
extern std::array<std::mutex, kRecordFileLockCount> RecordFileLocks;

// The locks exist for the whole life of the program, so that a worker thread still
// ending while the main window closes never meets a freed lock; these mark the points
// where the main window's start and close expect them.
void CreateRecordFileLocks();
void FreeRecordFileLocks();

// SynkDir + kind + week stamp of the date + ".Rec"; the twin is the same name in SynkDir2.
QString WeekRecFileName(const QString& kind, int year, int month, int day);
QString WeekRecTwinFileName(const QString& kind, int year, int month, int day);

// Appends `size` bytes to the file, creating it when missing. An existing file that cannot
// be opened is tried 10 times, 500 ms apart. A file whose length is not a whole number of
// records (a torn last record) is first padded with zeros to the next record boundary, so
// the records that follow stay aligned. True when the whole record was written.
bool AppendRecord(const QString& file, const void* buffer, int size);

// The writers; true when the record was written. Each names the week file by the date of
// the record's stamp (LOGF: by the date given).
bool WriteLogERecord(LogERecord& record, bool stamp);
bool WriteLogFRecord(int year, int month, int day, bool stamp, LogFRecord& record);
// Stamps all but the day-of-week byte, which keeps the caller's value.
bool WriteEfficiencyRecord(EfficiencyRecord& record);
// Appends the LogR record and, in the LogRA file of the same week, the record followed by
// the extension; a LogRA file is never started in mid-week, so the two stay in step.
bool WriteLogRRecord(LogRRecord& record, const LogRAExtension& extra);
bool WriteLogTRecord(LogTRecord& record);
bool WriteLogARecord(LogARecord& record);
// As WriteLogARecord, with the stamp the caller set: the records of one logging pass
// share one stamp.
bool WriteLogARecordAsStamped(const LogARecord& record);
bool WriteBrundoAnalogRecord(int plant, BrundoAnalogRecord& record);
bool WritePHTempRecord(int plant, int channel, PHTempRecord& record);
bool WriteLogDRecord(LogDRecord& record);

// The mirror copies: under the kind's lock, a verified copy of the week file to its twin
// (nothing in test mode).
bool MirrorLogEFile(const QString& file, const QString& twin);
bool MirrorLogRFile(const QString& file, const QString& twin);
bool MirrorLogTFile(const QString& file, const QString& twin);
bool MirrorBrundoAnalogFile(const QString& file, const QString& twin);
bool MirrorPHTempFile(const QString& file, const QString& twin);
bool MirrorLogAFile(const QString& file, const QString& twin);
bool MirrorLogDFile(const QString& file, const QString& twin);

// Calls `callback` with each whole record of the file in turn; a missing file reads as
// empty, and a short last record or a read error ends the reading. No lock is taken.
void ReadRecordFile(const QString& file, int size, const std::function<void(const std::uint8_t*)>& callback);

// The week readers: each reads the week file of the date under its kind's lock.
template <typename Record>
using RecordCallback = std::function<void(const Record&)>;
void ReadLogAWeek(const RecordCallback<LogARecord>& callback, const QDate& date);
void ReadLogRWeek(const RecordCallback<LogRRecord>& callback, const QDate& date);
// Shows the week file's full path in a plain box before reading.
void ReadLogEWeek(const RecordCallback<LogERecord>& callback, const QDate& date);
void ReadLogDWeek(const RecordCallback<LogDRecord>& callback, const QDate& date);
void ReadLogTWeek(const RecordCallback<LogTRecord>& callback, const QDate& date);
void ReadEfficiencyWeek(const RecordCallback<EfficiencyRecord>& callback, const QDate& date);
void ReadLogFWeek(const RecordCallback<LogFRecord>& callback, const QDate& date);
// The energy-recovery records of a file named by its reader (the charts choose the week
// and folder themselves), under the kind's lock.
void ReadBrundoAnalogFile(const QString& file, const RecordCallback<BrundoAnalogRecord>& callback);
void ReadPHTempFile(const QString& file, const RecordCallback<PHTempRecord>& callback);

// Module1.Rec in SynkDir: 420 records, (tunnel - 1) x 21 + (module - 1) for tunnels 1..20
// and modules 1..21. A record beyond the end of a shorter file reads as the blank record.
inline constexpr int kModuleRecTunnels = 20;
inline constexpr int kModuleRecModules = 21;
inline constexpr int kModuleRecCount = kModuleRecTunnels * kModuleRecModules;
QString ModuleRecFileName();
// Opens the file for reading and writing, creating it with blank records when missing;
// gives up after 10 tries 500 ms apart with a run-time error line. Called with
// RecordFileLocks[kModuleRecLock] held; the caller closes the file again.
bool OpenModuleRecFile(QFile& file);
// Value 1 sets the flag, 2 clears it; module 0 counts as 1, a module above 21 gives false.
// Copies the file to SynkDir2 afterwards.
bool SetModuleRecordFlag(int tunnel, int module, int value);
bool MergeModuleRecord(int tunnel, int module, bool replace, const ModuleRecord& record);
// Builds a record with the customer's and program's names and merges it.
void UpdateModuleRecord(int tunnel, int module, bool replace, double value, int programNumber, int customerNumber);

// Graf4.Rec in DataDir: 1260 records, (frame - 1) x 21 + (box - 1) for frames 1..60 and
// bag boxes 1..21. It stays open from its first use until CloseGrafRecFile; one lock of
// its own keeps the main thread's and the supervision thread's accesses apart. A record
// beyond the end of a shorter file reads as zeros.
inline constexpr int kGrafRecFrames = 60;
inline constexpr int kGrafRecBoxes = 21;
inline constexpr int kGrafRecCount = kGrafRecFrames * kGrafRecBoxes;
QString GrafRecFileName();
bool OpenGrafRecFile();
bool WriteGrafRecord(int frame, int box, const GrafRecord& record);
bool ReadGrafRecord(int frame, int box, GrafRecord& record);
void CloseGrafRecFile();
