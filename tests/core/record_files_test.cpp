// Appending, reading, the LogR/LogRA pairing and the two random-access tables, on real
// files in a temporary tree with the clock under the test's hand.
#include "core/directories.h"
#include "core/record_files.h"
#include "core/record_layouts.h"
#include "platform/clock.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

using zov::test::BoxRecorder;
using zov::test::TempTree;

namespace {

// Every week file in these tests carries that number in its name, for example LogA2402.Rec.
const QDateTime kNow(QDate(2024, 1, 10), QTime(8, 0));  // week 2402

template <typename Record>
QByteArray Encoded(const Record& record) {
  // Cutting to Record::kSize gives the exact bytes of one stored record, so it can be compared
  // with slices of a file.
  const auto b = EncodeRecord(record);
  return QByteArray(reinterpret_cast<const char*>(b.data()), Record::kSize);
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.UseStandardDirectories();
    // The retry pauses are measured on this manual clock, which is why the tests can expect
    // exactly 9 × 500 ms.
    zov::SetClock(&clock);
  }
  void TearDown() override {
    // The Graf table stays open between calls, so it is closed before the next test's tree is
    // used.
    CloseGrafRecFile();
    zov::SetClock(nullptr);
  }
  // The file starts with an empty header line.
  int RuntimeErrorLines() const { return std::max(0, static_cast<int>(tree.RuntimeErrors(2024).count("\r\n")) - 1); }
  // An entry that exists but can never be opened: a link to itself.
  void Unopenable(const QString& relative) {
    const QByteArray path = QFile::encodeName(tree.Path(relative));
    // A link to itself exists as a directory entry, but every open of it fails.
    ASSERT_EQ(::symlink(path.constData(), path.constData()), 0);
  }

  TempTree tree;
  zov::ManualClock clock{kNow};
};

LogARecord Analog(std::uint8_t code, std::int32_t value) {
  LogARecord r;
  r.code = code;
  r.value = value;
  return r;
}

// A lost record leaves one line that names its kind and its file.
TEST_F(RecordFiles, FileThatCannotBeOpenedIsTriedTenTimesHalfASecondApart) {
  Unopenable(QStringLiteral("Log/sync/LogA2402.Rec"));
  const std::int64_t start = zov::TickMs();
  LogARecord r = Analog(1, 2);
  EXPECT_FALSE(WriteLogARecord(r));
  // The whole wait is taken, yet only one line is written for the lost record.
  EXPECT_EQ(zov::TickMs() - start, 9 * 500);  // ten tries, nine pauses
  EXPECT_EQ(RuntimeErrorLines(), 1) << tree.RuntimeErrors(2024).constData();
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains(
      ";RecordFiles;LogA record lost, " + tree.Path(QStringLiteral("Log/sync/LogA2402.Rec")).toUtf8() +
      " not opened in 10 tries: "))
      << tree.RuntimeErrors(2024).constData();
}

TEST_F(RecordFiles, MissingFolderLosesTheRecordAtOnceWithALine) {
  const struct {
    const char* kind;
    std::function<bool()> write;
  } cases[] = {{"LogE", [] { LogERecord r; return WriteLogERecord(r, true); }},
               {"LOGF", [] { LogFRecord r; return WriteLogFRecord(2024, 1, 10, true, r); }},
               {"LogR", [] { LogRRecord r; return WriteLogRRecord(r, LogRAExtension{}); }},
               {"2_3pHTemp", [] { PHTempRecord r; return WritePHTempRecord(2, 3, r); }}};
  // The week files' folder does not exist, so each kind of record is lost at once.
  SynkDir = tree.Path(QStringLiteral("nowhere/"));
  for (const auto& c : cases) {
    // The error file is reset for each case, so each case counts only its own line.
    tree.WriteFile(QStringLiteral("Error/RuntimeError2024.txt"), "\r\n");
    const std::int64_t start = zov::TickMs();
    EXPECT_FALSE(c.write()) << c.kind;
    // Unlike the unopenable file, a missing folder costs no retry pauses.
    EXPECT_EQ(zov::TickMs(), start) << c.kind;
    EXPECT_EQ(RuntimeErrorLines(), 1) << c.kind << ": " << tree.RuntimeErrors(2024).constData();
    EXPECT_TRUE(tree.RuntimeErrors(2024).contains(QByteArray(";RecordFiles;") + c.kind + " record lost, " +
                                         tree.Path(QStringLiteral("nowhere/")).toUtf8() + c.kind + "2402.Rec not created: "))
        << tree.RuntimeErrors(2024).constData();
  }
}

TEST_F(RecordFiles, TornLastRecordIsPaddedSoLaterRecordsStayAligned) {
  LogARecord first = Analog(1, 100);
  ASSERT_TRUE(WriteLogARecord(first));
  const QByteArray whole = tree.ReadFile(QStringLiteral("Log/sync/LogA2402.Rec"));
  // This leaves the file at 18 bytes: one whole record and 5 bytes of a second one.
  tree.WriteFile(QStringLiteral("Log/sync/LogA2402.Rec"), whole + whole.left(5));  // a crash mid-append

  std::vector<std::int32_t> values;
  ReadLogAWeek([&](const LogARecord& rec) { values.push_back(rec.value); }, kNow.date());
  EXPECT_EQ(values, (std::vector<std::int32_t>{100}));  // the torn record ends the reading silently
  EXPECT_EQ(RuntimeErrorLines(), 0);                     // reading reports nothing

  LogARecord next = Analog(2, 200);
  ASSERT_TRUE(WriteLogARecord(next));
  const QByteArray stored = tree.ReadFile(QStringLiteral("Log/sync/LogA2402.Rec"));
  // Before appending, the write pads the 5 torn bytes with 8 zeros. The file grows from 18 to 26
  // bytes and then takes the new record at 26 to 39, logging one line that names the file.
  ASSERT_EQ(stored.size(), 3 * 13);
  EXPECT_EQ(stored.mid(13, 13), whole.left(5) + QByteArray(8, '\0'));
  EXPECT_EQ(stored.mid(26), Encoded(next));
  EXPECT_EQ(RuntimeErrorLines(), 1);
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains(";RecordFiles;")) << tree.RuntimeErrors(2024).toStdString();
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains("LogA2402.Rec")) << tree.RuntimeErrors(2024).toStdString();

  values.clear();
  ReadLogAWeek([&](const LogARecord& rec) { values.push_back(rec.value); }, kNow.date());
  // After padding, the torn record reads as a record of its own, so the new record is the third.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[2], 200);
}

TEST_F(RecordFiles, RecordsAreReadInOrderAcrossManyChunks) {
  QByteArray file;
  // That is 1000 records of 13 bytes, plus 3 stray bytes that do not make a whole record and must
  // not produce a callback.
  for (int i = 0; i < 1000; ++i) file += Encoded(Analog(static_cast<std::uint8_t>(i), i));
  tree.WriteFile(QStringLiteral("Log/sync/loga2402.rec"), file + QByteArray(3, 'x'));  // any case of the name
  int expected = 0;
  bool inOrder = true;
  // Only 1000 callbacks, each in file order, means the reading neither dropped nor repeated
  // records at the boundaries between chunks.
  ReadLogAWeek([&](const LogARecord& rec) { inOrder = inOrder && rec.value == expected++; }, kNow.date());
  EXPECT_EQ(expected, 1000);
  EXPECT_TRUE(inOrder);
}

TEST_F(RecordFiles, MissingWeekFileReadsAsEmpty) {
  int calls = 0;
  // A missing file gives no callback, whether it is read by path or by week.
  ReadRecordFile(SynkDir + QStringLiteral("LogD2402.Rec"), 13, [&](const std::uint8_t*) { ++calls; });
  ReadLogDWeek([&](const LogDRecord&) { ++calls; }, kNow.date());
  EXPECT_EQ(calls, 0);
}

TEST_F(RecordFiles, EachReaderHoldsItsKindsLockWhileReading) {
  using Probe = std::function<void()>;
  const QDate d = kNow.date();
  struct Reader {
    const char* kind;
    int size;
    int lock;
    std::function<void(const Probe&)> read;
  };
  const Reader readers[] = {
      {"LogA", 13, kLogALock, [d](const Probe& p) { ReadLogAWeek([&](const LogARecord&) { p(); }, d); }},
      {"LogR", 172, kLogRLock, [d](const Probe& p) { ReadLogRWeek([&](const LogRRecord&) { p(); }, d); }},
      {"LogE", 168, kLogELock, [d](const Probe& p) { ReadLogEWeek([&](const LogERecord&) { p(); }, d); }},
      {"LogD", 13, kLogDLock, [d](const Probe& p) { ReadLogDWeek([&](const LogDRecord&) { p(); }, d); }},
      {"LogT", 16, kLogTLock, [d](const Probe& p) { ReadLogTWeek([&](const LogTRecord&) { p(); }, d); }},
      {"Efficiency", 58, kEfficiencyLock,
       [d](const Probe& p) { ReadEfficiencyWeek([&](const EfficiencyRecord&) { p(); }, d); }},
      {"LOGF", 49, kLogFLock, [d](const Probe& p) { ReadLogFWeek([&](const LogFRecord&) { p(); }, d); }},
  };
  BoxRecorder boxes;
  for (const Reader& r : readers) {
    // Each file holds one zero-filled record of that kind's size, so the callback runs exactly
    // once.
    tree.WriteFile(QStringLiteral("Log/sync/") + QLatin1String(r.kind) + QStringLiteral("2402.Rec"), QByteArray(r.size, 0));
    bool called = false, held = false;
    r.read([&] {
      called = true;
      // Another thread must find the lock taken.
      std::thread([&] {
        // The lock is tried from another thread, because only there does a failed try_lock show
        // that the reader holds it.
        held = !RecordFileLocks[r.lock].try_lock();
        // If the lock was free it is released again, so the reader is not blocked.
        if (!held) RecordFileLocks[r.lock].unlock();
      }).join();
    });
    EXPECT_TRUE(called) << r.kind;
    EXPECT_TRUE(held) << r.kind;
  }
  // The LogE reader first shows the file's full path.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // Only the LogE reader shows a message box, and that box has an empty caption and the week
  // file's full path.
  EXPECT_EQ(boxes.Boxes()[0].caption, QString());
  EXPECT_EQ(boxes.Boxes()[0].text, SynkDir + QStringLiteral("LogE2402.Rec"));
}

class LogRPairing : public RecordFiles, public ::testing::WithParamInterface<std::pair<bool, bool>> {};

// (LogR existed, LogRA existed) -> LogRA appended only when both or neither existed.
TEST_P(LogRPairing, LogRAIsNeverStartedInMidWeek) {
  const auto [hadLogR, hadLogRA] = GetParam();
  const QByteArray old(172, 'r'), oldRA(288, 'a');
  if (hadLogR) tree.WriteFile(QStringLiteral("Log/sync/LogR2402.Rec"), old);
  if (hadLogRA) tree.WriteFile(QStringLiteral("Log/sync/LogRA2402.Rec"), oldRA);
  LogRRecord r;
  r.tunnel = 3;
  LogRAExtension extra;
  extra.thirdChannels[0] = 9;
  ASSERT_TRUE(WriteLogRRecord(r, extra));
  const QByteArray logR = tree.ReadFile(QStringLiteral("Log/sync/LogR2402.Rec"));
  // The LogR record is always appended, so an existing 172-byte file becomes 344 bytes.
  EXPECT_EQ(logR.size(), hadLogR ? 344 : 172);
  const QByteArray newRecord = logR.right(172);
  const QByteArray logRA = tree.ReadFile(QStringLiteral("Log/sync/LogRA2402.Rec"));
  if (hadLogR == hadLogRA) {
    EXPECT_EQ(logRA.size(), hadLogRA ? 576 : 288);
    // A LogRA record is the 172-byte LogR record followed by the extension, so the extension takes
    // 288 - 172 = 116 bytes.
    EXPECT_EQ(logRA.right(288), newRecord + Encoded(extra));
  } else {
    // When only one of the two files existed, LogRA stays as it was: absent, or its old 288 bytes.
    EXPECT_EQ(logRA, hadLogRA ? oldRA : QByteArray());
  }
}

INSTANTIATE_TEST_SUITE_P(All, LogRPairing,
                         ::testing::Values(std::pair{false, false}, std::pair{true, true}, std::pair{true, false},
                                           std::pair{false, true}));

// Module1.Rec

QByteArray ModuleRecordInFile(const QByteArray& file, int tunnel, int module) {
  // Records are laid out by tunnel and then module, 21 modules per tunnel and 481 bytes each.
  // Tunnel 2, module 1 starts at 21 × 481 = 10101.
  return file.mid(((tunnel - 1) * 21 + (module - 1)) * 481, 481);
}

TEST_F(RecordFiles, FirstModuleAccessCreatesTheBlankTableAndTheFlagIsMirrored) {
  ASSERT_TRUE(SetModuleRecordFlag(2, 0, 1));  // module 0 counts as 1
  const QByteArray file = tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec"));
  // The table is 20 tunnels × 21 modules × 481 bytes = 202020 bytes, all blank except the one
  // flag.
  ASSERT_EQ(file.size(), 202020);
  ModuleRecord expected;
  expected.flag = 1;
  EXPECT_EQ(ModuleRecordInFile(file, 2, 1), Encoded(expected));
  EXPECT_EQ(ModuleRecordInFile(file, 20, 21), Encoded(ModuleRecord{}));
  // Setting a flag mirrors the whole table into sync2 byte for byte.
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/Module1.Rec")), file);

  // A value of 1 sets the flag and 2 clears it.
  ASSERT_TRUE(SetModuleRecordFlag(2, 1, 3));  // other values leave the flag
  EXPECT_EQ(ModuleRecordInFile(tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec")), 2, 1), Encoded(expected));
  ASSERT_TRUE(SetModuleRecordFlag(2, 1, 2));
  EXPECT_EQ(ModuleRecordInFile(tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec")), 2, 1), Encoded(ModuleRecord{}));
}

TEST_F(RecordFiles, ModuleOutsideTheTableGivesFalseWithoutTouchingTheFile) {
  // Module 22, tunnel 21 and tunnel 0 fall outside the 20 × 21 table. They are rejected before the
  // file is created.
  EXPECT_FALSE(SetModuleRecordFlag(1, 22, 1));
  EXPECT_FALSE(SetModuleRecordFlag(21, 1, 1));
  EXPECT_FALSE(MergeModuleRecord(0, 1, false, ModuleRecord{}));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync/Module1.Rec")));
}

TEST_F(RecordFiles, MergeAddsKiloAndKeepsWhatTheGivenRecordLeavesOpen) {
  ModuleRecord first;
  first.customerName = QStringLiteral("Hotel");
  first.temperature = 60;
  first.pH = 95;
  first.count = 7;
  first.kilo = 40;
  ASSERT_TRUE(MergeModuleRecord(1, 3, true, first));

  ModuleRecord more;  // blank: temperature and pH -1, count 0
  more.kilo = 2.5;
  more.entries[0] = QStringLiteral("Soap 1 (2,5)");
  // Merging adds the given kilo to the stored kilo, 40 + 2.5. A temperature or pH of -1 and a
  // count of 0 leave the stored values as they are.
  ASSERT_TRUE(MergeModuleRecord(1, 3, false, more));
  more.kilo = 0;
  more.entries[0] = QStringLiteral("Chlorine 2 (0,5) and a text far too long");
  // A kilo of 0 adds nothing, and the entry goes to the next free slot.
  ASSERT_TRUE(MergeModuleRecord(1, 3, false, more));

  const QByteArray file = tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec"));
  const auto stored = DecodeRecord<ModuleRecord>(
      reinterpret_cast<const std::uint8_t*>(ModuleRecordInFile(file, 1, 3).constData()));
  EXPECT_EQ(stored.customerName, QStringLiteral("Hotel"));
  EXPECT_EQ(stored.temperature, 60);
  EXPECT_EQ(stored.pH, 95);
  EXPECT_EQ(stored.count, 7);
  EXPECT_DOUBLE_EQ(stored.kilo, 42.5);
  EXPECT_EQ(stored.entries[0], QStringLiteral("Soap 1 (2,5)"));
  // Entries are cut to 25 characters.
  EXPECT_EQ(stored.entries[1], QStringLiteral("Chlorine 2 (0,5) and a te"));
  EXPECT_EQ(stored.entries[2], QString());
  // Merge does not mirror.
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/Module1.Rec")));
}

TEST_F(RecordFiles, MergeIntoAFullModuleTakesTheLastEntry) {
  ModuleRecord full;
  // All 15 entry slots are filled.
  for (int i = 0; i < 15; ++i) full.entries[i] = QStringLiteral("E%1").arg(i + 1);
  ASSERT_TRUE(MergeModuleRecord(4, 21, true, full));
  ModuleRecord next;
  next.entries[0] = QStringLiteral("New");
  ASSERT_TRUE(MergeModuleRecord(4, 21, false, next));
  const auto stored = DecodeRecord<ModuleRecord>(reinterpret_cast<const std::uint8_t*>(
      ModuleRecordInFile(tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec")), 4, 21).constData()));
  // With no free slot, the new entry replaces only the last one, E15.
  EXPECT_EQ(stored.entries[13], QStringLiteral("E14"));
  EXPECT_EQ(stored.entries[14], QStringLiteral("New"));
}

TEST_F(RecordFiles, UpdateNamesCustomerAndProgramOrFallsBackToTheirNumbers) {
  // The customer name comes from [Kunder] by customer number. The program name comes from the text
  // before the first ';' in the tunnel's CbwSetup section.
  tree.WriteFile(QStringLiteral("Data/Customerdata.ini"), "[Kunder]\r\n12=Hotel Nord\r\n");
  tree.WriteFile(QStringLiteral("Data/CbwSetup.ini"), "[Tunnel2]\r\n5=Towels;60;x\r\n");
  UpdateModuleRecord(2, 4, true, 45.5, 5, 12);
  UpdateModuleRecord(2, 5, true, 1.0, 6, 13);
  // Numbers with no entry, including 0 and -1, are stored as their digits.
  UpdateModuleRecord(2, 6, true, 2.0, 0, -1);
  const QByteArray file = tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec"));
  const auto at = [&](int module) {
    return DecodeRecord<ModuleRecord>(reinterpret_cast<const std::uint8_t*>(ModuleRecordInFile(file, 2, module).constData()));
  };
  EXPECT_EQ(at(4).customerName, QStringLiteral("Hotel Nord"));
  EXPECT_EQ(at(4).programName, QStringLiteral("Towels"));
  EXPECT_DOUBLE_EQ(at(4).value, 45.5);
  // Updating leaves the temperature blank at -1.
  EXPECT_EQ(at(4).temperature, -1);
  EXPECT_EQ(at(5).customerName, QStringLiteral("13"));
  EXPECT_EQ(at(5).programName, QStringLiteral("6"));
  EXPECT_EQ(at(6).customerName, QStringLiteral("-1"));
  EXPECT_EQ(at(6).programName, QStringLiteral("0"));
}

TEST_F(RecordFiles, ModuleTableThatCannotBeOpenedGivesUpAfterTenTries) {
  // Unlike the week files, the module table is retried ten times when its folder is missing.
  SynkDir = tree.Path(QStringLiteral("nowhere/"));
  const std::int64_t start = zov::TickMs();
  EXPECT_FALSE(SetModuleRecordFlag(1, 1, 1));
  EXPECT_EQ(zov::TickMs() - start, 9 * 500);
  EXPECT_FALSE(MergeModuleRecord(1, 1, false, ModuleRecord{}));
  // Each failed call writes its own line.
  EXPECT_EQ(RuntimeErrorLines(), 2);
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains("Module1.Rec cannot be opened"))
      << tree.RuntimeErrors(2024).toStdString();
  // The lock is free again.
  EXPECT_TRUE(RecordFileLocks[kModuleRecLock].try_lock());
  RecordFileLocks[kModuleRecLock].unlock();
}

TEST_F(RecordFiles, ShortModuleTableReadsBlankAndGrowsWithBlankRecords) {
  ModuleRecord old;
  old.customerName = QStringLiteral("Converted");
  // The table holds only two records, both of which must survive the merge.
  tree.WriteFile(QStringLiteral("Log/sync/Module1.Rec"), Encoded(old) + Encoded(old));  // two records only
  ModuleRecord kilo;
  kilo.kilo = 10;
  ASSERT_TRUE(MergeModuleRecord(1, 5, false, kilo));
  const QByteArray file = tree.ReadFile(QStringLiteral("Log/sync/Module1.Rec"));
  // Merging into module 5 grows the file to five records. Module 3 (and likewise module 4) is
  // filled with blank records, not zeros.
  ASSERT_EQ(file.size(), 5 * 481);
  EXPECT_EQ(ModuleRecordInFile(file, 1, 2), Encoded(old));
  EXPECT_EQ(ModuleRecordInFile(file, 1, 3), Encoded(ModuleRecord{}));
  ModuleRecord expected;
  expected.kilo = 10;
  EXPECT_EQ(ModuleRecordInFile(file, 1, 5), Encoded(expected));
}

// Graf4.Rec

TEST_F(RecordFiles, GrafTableIsCreatedWithZeroRecordsAndWrittenInPlace) {
  GrafRecord r;
  r.programNumber = 12;
  r.channels1[0] = 5.0;
  // Graf records are 448 bytes, indexed like the module table with 21 modules per tunnel. Tunnel
  // 3, module 5 is record 2 × 21 + 4 = 46.
  ASSERT_TRUE(WriteGrafRecord(3, 5, r));
  GrafRecord back;
  ASSERT_TRUE(ReadGrafRecord(3, 5, back));
  EXPECT_EQ(Encoded(back), Encoded(r));
  // The last record, tunnel 60 module 21, has never been written and reads as zeros.
  ASSERT_TRUE(ReadGrafRecord(60, 21, back));
  EXPECT_EQ(Encoded(back), QByteArray(448, '\0'));

  CloseGrafRecFile();  // the file is whole on disk once closed
  const QByteArray file = tree.ReadFile(QStringLiteral("Data/Graf4.Rec"));
  ASSERT_EQ(file.size(), 1260 * 448);
  EXPECT_EQ(file.mid((2 * 21 + 4) * 448, 448), Encoded(r));
  // Apart from the one written record's non-zero bytes, every byte of the 1260-record table is
  // zero.
  EXPECT_EQ(file.count('\0'), file.size() - Encoded(r).size() + Encoded(r).count('\0'));
}

TEST_F(RecordFiles, GrafRecordOutsideTheTableGivesFalse) {
  GrafRecord r;
  // Tunnels 0 and 61 and module 22 are outside the 60 × 21 table. They are rejected without
  // creating the file.
  EXPECT_FALSE(WriteGrafRecord(0, 1, r));
  EXPECT_FALSE(WriteGrafRecord(61, 1, r));
  EXPECT_FALSE(ReadGrafRecord(1, 22, r));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Data/Graf4.Rec")));
}

TEST_F(RecordFiles, ClosedGrafTableIsReopenedFromWhatIsOnDisk) {
  GrafRecord r;
  r.customerNumber = 77;
  ASSERT_TRUE(WriteGrafRecord(1, 1, r));
  CloseGrafRecFile();
  // A form replaces the file while it is closed; a shorter one reads as zeros beyond its end.
  GrafRecord other;
  other.customerNumber = 88;
  // The replaced file holds only one record.
  tree.WriteFile(QStringLiteral("Data/Graf4.Rec"), Encoded(other));
  GrafRecord back;
  ASSERT_TRUE(ReadGrafRecord(1, 1, back));
  EXPECT_EQ(back.customerNumber, 88);
  ASSERT_TRUE(ReadGrafRecord(1, 2, back));
  // Record 2 lies past the end of the shorter file and reads as zeros.
  EXPECT_EQ(back.customerNumber, 0);
}

TEST_F(RecordFiles, GrafTableThatCannotBeOpenedGivesUpAfterTenTries) {
  // A missing data folder makes every open attempt fail, so all ten tries and their pauses are
  // used.
  DataDir = tree.Path(QStringLiteral("nowhere/"));
  const std::int64_t start = zov::TickMs();
  EXPECT_FALSE(OpenGrafRecFile());
  EXPECT_EQ(zov::TickMs() - start, 9 * 500);
  EXPECT_EQ(RuntimeErrorLines(), 1);
  EXPECT_TRUE(tree.RuntimeErrors(2024).contains("Graf4.Rec cannot be opened"))
      << tree.RuntimeErrors(2024).toStdString();
}

}  // namespace
