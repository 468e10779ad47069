/*
 * Tests the weekly upload archive built by BuildWeekZipArchive and TFtpThread::BuildWeekZip in a
 * temp folder tree from ReportsTest, with the fixture's manual clock supplying today. Each table
 * case empties the folders, writes a settings file and named files, builds, then compares the
 * sorted entry names of the archive with the files expected in it. Further tests cover extending
 * or replacing an archive of the same week, an unreadable file, a missing Zip folder, the
 * case-blind mask matcher and the week-stamp and event-date name builders. The plant counts are
 * process-wide globals, so setup pins them and tear-down restores them.
 */
#include "reports/week_zip.h"

#include "core/directories.h"
#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/zip_archive.h"
#include "reports/ftp_thread.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/file_rights.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

using zov::test::ReportsTest;

class WeekZipTest : public ReportsTest {
 protected:
  // Saves the global washer and tunnel counts, then pins them to one washer and no tunnel so every
  // case here sees the same plant.
  void SetUp() override {
    ReportsTest::SetUp();
    washers_ = NumberOfWashers;
    tunnels_ = NumberOfTunnels;
    NumberOfWashers = 1;
    NumberOfTunnels = 0;
  }
  // Restores the saved counts before the base tear-down, so later suites see the values they
  // started with.
  void TearDown() override {
    NumberOfWashers = washers_;
    NumberOfTunnels = tunnels_;
    ReportsTest::TearDown();
  }
  // Sorted so the comparison with the expected list does not depend on the order entries were
  // stored in the zip.
  QStringList Entries(const QString& archive) const {
    QStringList names;
    for (const ZipEntry& e : ReadZipEntries(tree.Path(archive))) names << e.name;
    names.sort();
    return names;
  }
  // Empties the folders of the tree, the settings file included.
  void EmptyFolders() const {
    // Zip is emptied too, so an archive from the previous case cannot be extended and leak its
    // entries into the next one.
    for (const char* f : {"Data", "Log", "Prod", "Alarm", "Error", "Zip", "Cost", "Language"}) {
      QDir(tree.Path(QLatin1String(f))).removeRecursively();
      QDir().mkpath(tree.Path(QLatin1String(f)));
    }
    QDir().mkpath(tree.Path(QStringLiteral("Log/sync")));
  }

 private:
  int washers_ = 0;
  int tunnels_ = 0;
};

TEST_F(WeekZipTest, TheArchiveTakesTheFilesOfItsDays) {
  struct Case {
    const char* name;
    QDate today;
    QDate day;
    QByteArray program;
    QStringList files;  // relative paths; the bare names marked "-" must stay out
    QString archive;
  };
  // The week stamp is the two-digit ISO week year plus the week: 2024-03-05 is in week 10, so
  // "2410". In the first case, the alarm files of Feb 28 and Mar 5 go in but not Feb 27, which is
  // seven days before the 5th. SystemCheck and EXTEMP files go in only for the day itself.
  const Case cases[] = {
      {"a day of the week", QDate(2024, 3, 5), QDate(2024, 3, 5), "",
       {"Log/sync/logr2410.rec", "-Log/sync/logr2409.rec", "Log/events_errors.txt", "Log/washprocedure1.csv",
        "Log/washprocedure", "Prod/SystemCheck_05.03.2024_Ola Nordmann.pdf", "-Prod/SystemCheck_04.03.2024_Ola.pdf",
        "Data/CBWIO.INI", "Data/cbw", "Data/VARFIL.INI", "-Data/MicroProduction", "Log/sync/EXTEMP2024030501.Txt",
        "-Log/sync/EXTEMP2024030401.Txt", "Alarm/030524_1.Txt", "Alarm/022824_2Copy.Txt", "-Alarm/022724_1.Txt",
        "Cost/a.ini", "Zip/FTPResult_2024_3.Txt", "Error/SMS_2024.txt", "Prod/EX2410.Txt", "-Prod/EX2409.Txt",
        "-Log/sync/1Brundo.rec"},
       "Zip/ftpdataFiles2410.zip"},
      {"Sunday to Monday", QDate(2024, 3, 11), QDate(2024, 3, 10), "ExtraFile=True\r\n",
       {"Log/sync/EXTEMP2024031001.Txt", "-Log/sync/EXTEMP2024031101.Txt", "Prod/2410.Txt", "Prod/2410_.Txt",
        "-Prod/2411.Txt", "Log/sync/logr2411.rec", "-Log/sync/logr2410.rec"},
       "Zip/ftpdataFiles2411.zip"},
      {"first days of January", QDate(2027, 1, 2), QDate(2027, 1, 1), "",
       {"Prod/StopAll2026.txt", "-Prod/StopAll2027.txt", "Error/MCULoad202601.Txt", "-Error/MCULoad202701.Txt",
        "Zip/FtpResult_2026_1.Txt", "Error/SMS_2027.txt", "-Error/SMS_2026.txt"},
       "Zip/ftpdataFiles2653.zip"},
      {"an energy system", QDate(2024, 3, 5), QDate(2024, 3, 5), "ZOVBrundoSystems=1\r\n",
       {"Log/sync/1Brundo.rec", "Log/sync/1BrundoAnalog2410.rec", "Prod/1Washing.txt", "-Log/sync/2Brundo.rec"},
       "Zip/ftpdataFiles2410.zip"},
      {"the Micro system", QDate(2024, 3, 5), QDate(2024, 3, 5), "ZovMicro=1\r\n",
       {"Data/MicroData.Rec", "Data/MicroProduction", "-Data/MicroProduction.ini", "Error/1_2_05.03.2024.txt"},
       "Zip/ftpdataFiles2410.zip"},
  };
  // In the Sunday case, today Mar 11 is week 11 and the day Mar 10 is week 10. The archive and
  // logr names follow today's week, while EXTEMP and Prod/2410 follow the day. On 2027-01-02,
  // which is in ISO week 53 of 2026, the year-2026 names go in, but SMS goes by 2027.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFolders();
    clock.SetNow(QDateTime(c.today, QTime(12, 0)));
    VarFil("[Program]\r\n" + c.program);
    // The settings file written just above is always archived, whatever the case.
    QStringList expected{QStringLiteral("VarFil.ini")};
    for (QString f : c.files) {
      const bool out = f.startsWith(QLatin1Char('-'));
      if (out) f.remove(0, 1);
      // Each file's content is its own relative path, which lets the loop below match every entry
      // to its source.
      tree.WriteFile(f, f.toUtf8());
      if (!out) expected << QFileInfo(f).fileName();
    }
    expected.sort();
    const WeekZipResult result = BuildWeekZipArchive(c.today, c.day);
    EXPECT_TRUE(result.built);
    EXPECT_EQ(result.resultLine, tree.Path(c.archive));
    EXPECT_EQ(Entries(c.archive), expected);
    // Each entry holds its source's bytes.
    for (const ZipEntry& e : ReadZipEntries(tree.Path(c.archive))) {
      if (e.name == QStringLiteral("VarFil.ini")) continue;
      // The content is the full relative path, for example "Log/events_errors.txt", and the entry
      // name is its last part, so endsWith proves the bytes came from the file of that name.
      EXPECT_TRUE(e.data.endsWith(e.name.toUtf8())) << e.name.toStdString();
    }
  }
}

TEST_F(WeekZipTest, AnArchiveOfTheWeekIsExtendedOrDeletedFirst) {
  struct Case {
    const char* deleteFile;
    bool oldKept;
  };
  // With DeleteFile=False, the thread's build adds to the existing week archive and keeps old.txt.
  // With True, the archive is deleted first, so only the new entries remain.
  const Case cases[] = {{"False", true}, {"True", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleteFile);
    EmptyFolders();
    // Builds an archive under this week's name before the test build, so the run meets an existing
    // ftpdataFiles2410.zip.
    tree.WriteFile(QStringLiteral("Prod/old.txt"), "old");
    AddFilesToZip(tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")), tree.Path(QStringLiteral("Prod")),
                  {tree.Path(QStringLiteral("Prod/old.txt"))});
    VarFil("[ftp]\r\nDeleteFile=" + QByteArray(c.deleteFile) + "\r\n");
    TFtpThread thread;
    if (c.oldKept) {
      thread.BuildWeekZip(DayNumber(clock.Now().date()));
    } else {
      // The deletion's own line, before the build replaces it with the archive's path.
      const WeekZipResult r = BuildWeekZipArchive(clock.Now().date(), clock.Now().date());
      EXPECT_EQ(r.resultLine, tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")));
    }
    EXPECT_EQ(Entries(QStringLiteral("Zip/ftpdataFiles2410.zip")).contains(QStringLiteral("old.txt")), c.oldKept);
    EXPECT_TRUE(Entries(QStringLiteral("Zip/ftpdataFiles2410.zip")).contains(QStringLiteral("VarFil.ini")));
  }
}

TEST_F(WeekZipTest, AFileThatCannotBeReadLeavesNoArchive) {
  tree.WriteFile(QStringLiteral("Data/machineio.ini"), "[1]\r\n");
  tree.WriteFile(QStringLiteral("Data/machinesetup.ini"), "secret");
  // Mode 0 makes the file unreadable. The guard below turns off the rights override so the read
  // really fails, and its scope ends before the rebuild at the bottom.
  ASSERT_EQ(::chmod(tree.Path(QStringLiteral("Data/machinesetup.ini")).toUtf8().constData(), 0), 0);
  WeekZipResult result;
  {
    zov::test::WithoutFileRightsOverride unprivileged;
    result = BuildWeekZipArchive(clock.Now().date(), clock.Now().date());
  }
  // A failed read leaves no partial archive behind, and it writes exactly one dated line to the
  // year's error file. That line names the file that failed and, in its last field, the archive
  // that was being built.
  EXPECT_FALSE(result.built);
  EXPECT_FALSE(tree.Exists(QStringLiteral("Zip/ftpdataFiles2410.zip")));
  const QList<QByteArray> errors = Lines(QStringLiteral("Error/FtpZipErrors_2024.txt"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("05.03.2024 10:15:30;File error-1:" +
                                   tree.Path(QStringLiteral("Data/machinesetup.ini")).toUtf8()))
      << errors[0].toStdString();
  EXPECT_TRUE(errors[0].endsWith(";" + tree.Path(QStringLiteral("Zip/ftpdataFiles2410.zip")).toUtf8()));
  // The next upload builds it again.
  ASSERT_EQ(::chmod(tree.Path(QStringLiteral("Data/machinesetup.ini")).toUtf8().constData(), 0644), 0);
  EXPECT_TRUE(BuildWeekZipArchive(clock.Now().date(), clock.Now().date()).built);
  EXPECT_TRUE(Entries(QStringLiteral("Zip/ftpdataFiles2410.zip")).contains(QStringLiteral("machinesetup.ini")));
}

TEST_F(WeekZipTest, AMissingZipFolderIsOneErrorLine) {
  tree.WriteFile(QStringLiteral("Data/cbwio.ini"), "[1]\r\n");
  // Without the Zip folder the archive cannot be created. This is reported through the same single
  // error line as an unreadable source.
  QDir(tree.Path(QStringLiteral("Zip"))).removeRecursively();
  const WeekZipResult result = BuildWeekZipArchive(clock.Now().date(), clock.Now().date());
  EXPECT_FALSE(result.built);
  const QList<QByteArray> errors = Lines(QStringLiteral("Error/FtpZipErrors_2024.txt"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("05.03.2024 10:15:30;File error-1:")) << errors[0].toStdString();
}

TEST(WeekZipMask, MatchesWithoutRegardToCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  };
  // Matching is case-blind and covers the whole name, so "a.ini.bak" fails "*.ini". "*.*" also
  // accepts a name with no dot, such as "cbw". A '.' in the mask matches only a dot, and '+' and
  // '(' match themselves.
  const Case cases[] = {
      {"cbw*.*", "CBWIO.INI", true},        {"cbw*.*", "cbw", true},
      {"cbw*.*", "xcbw.ini", false},        {"*.ini", "a.INI", true},
      {"*.ini", "a.ini.bak", false},        {"MicroProduction", "microproduction", true},
      {"MicroProduction", "MicroProduction.ini", false},
      {"1_10CBW*.Txt", "1_10CBWdose.txt", true}, {"SystemCheck_05.03.2024*.pdf", "SystemCheck_05.03.2024_Ola.pdf", true},
      {"SystemCheck_05.03.2024*.pdf", "SystemCheck_05x03.2024_Ola.pdf", false}, {"a+b(1).txt", "A+B(1).TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WeekZipMaskMatches(QLatin1String(c.mask), QLatin1String(c.name)), c.match) << c.mask << " " << c.name;
}

TEST(WeekZipNames, StampsAndEventDates) {
  zov::ManualClock clock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
  zov::SetClock(&clock);
  // 2027-01-02 is in ISO week 53 of 2026, which gives "2653". Monday 2024-03-11 opens week 11,
  // which gives "EX2411".
  EXPECT_EQ(WeekStampNameNow(QStringLiteral("ftpdataFiles")), QStringLiteral("ftpdataFiles2653"));
  EXPECT_EQ(WeekStampName(QStringLiteral("EX"), QDate(2024, 3, 11)), QStringLiteral("EX2411"));
  // The expected values show EventFileDate(n) giving today minus n−1 days as MMddyy: 1 gives Jan 2
  // 2027, and 7 gives Dec 27 2026.
  EXPECT_EQ(TFtpThread::EventFileDate(1), QStringLiteral("010227"));
  EXPECT_EQ(TFtpThread::EventFileDate(7), QStringLiteral("122726"));
  // Removes the manual clock so it does not leak into later tests.
  zov::SetClock(nullptr);
}

}  // namespace
