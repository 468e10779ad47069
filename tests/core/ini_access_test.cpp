/*
 * Tests the INI access layer: typed reads with defaults, a whole-section reader that must agree
 * with the per-key readers, writes into the data folder, mirroring of a few named tables into
 * SynkDir2, verified copies, test-mode gating and ISO week stamps. Each fixture test starts from a
 * fresh temporary tree, writes input files through it, then calls the global functions. The paths
 * the tests check show that Data, Log/sync, Log/sync2 and Error under the tree are DataDir,
 * SynkDir, SynkDir2 and ErrorDir.
 */
#include "core/directories.h"
#include "core/ini_access.h"
#include "tests/support/temp_tree.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using zov::test::TempTree;

namespace {

class IniAccess : public ::testing::Test {
 protected:
  // Runs before every test body, so each read and write below resolves into that test's own tree.
  void SetUp() override { tree.UseStandardDirectories(); }
  // Replaces Data/Test.ini with a single section holding only key k, so each loop case reads just
  // its own value; for example, Stored("on") writes "[S]\r\nk=on\r\n".
  void Stored(const char* value) {
    tree.WriteFile(QStringLiteral("Data/Test.ini"), QByteArray("[S]\r\nk=") + value + "\r\n");
  }
  TempTree tree;
};

// File "Nope" does not exist; an empty section or empty key must still yield the default "d".
TEST_F(IniAccess, EmptySectionOrKeyGivesDefaultWithoutTouchingFiles) {
  EXPECT_EQ(ReadIni(QStringLiteral("Nope"), QString(), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(ReadIni(QStringLiteral("Nope"), QStringLiteral("S"), QString(), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniAccess, BoolReadsUpperCasedTrueOnOrOne) {
  // Only TRUE, ON or 1 after upper-casing read as true, so "yes" and "T" are false; the quoted
  // "on" reading true shows surrounding double quotes are stripped first. Each read passes
  // !expected as default, so a case that fell back to the default would fail.
  const std::pair<const char*, bool> cases[] = {{"True", true}, {"on", true},  {"1", true},   {"TRUE", true},
                                                {"yes", false}, {"T", false},  {"0", false},  {"", false},
                                                {"Off", false}, {"\"on\"", true}};
  for (const auto& [stored, expected] : cases) {
    Stored(stored);
    EXPECT_EQ(ReadIniBool(QStringLiteral("Test"), QStringLiteral("S"), QStringLiteral("k"), !expected), expected)
        << stored;
  }
  EXPECT_TRUE(ReadIniBool(QStringLiteral("Test"), QStringLiteral("S"), QStringLiteral("missing"), true));
  EXPECT_FALSE(ReadIniBool(QStringLiteral("Test"), QStringLiteral("S"), QStringLiteral("missing"), false));
}

TEST_F(IniAccess, IntReadsTheTextBeforeTheColon) {
  // The value is cut at the first colon and the rest must parse as a whole int, else the default
  // 99 comes back: "12:comment" gives 12, ":5" leaves nothing and gives 99, "1.5" gives 99,
  // "99999999999" overflows int and gives 99, and "+3" gives 3.
  const std::pair<const char*, int> cases[] = {{"12:comment", 12}, {"abc", 99}, {"-7", -7},  {"5:seconds", 5},
                                               {"", 99},           {":5", 99},  {"1.5", 99}, {"99999999999", 99},
                                               {"+3", 3}};
  for (const auto& [stored, expected] : cases) {
    Stored(stored);
    EXPECT_EQ(ReadIniInt(QStringLiteral("Test"), QStringLiteral("S"), QStringLiteral("k"), 99), expected) << stored;
  }
  EXPECT_EQ(ReadIniInt(QStringLiteral("Test"), QStringLiteral("S"), QStringLiteral("missing"), -4), -4);
}

TEST_F(IniAccess, ASectionReadAtOnceGivesWhatTheKeyByKeyReadersGive) {
  // Holds CRLF lines, a repeated key n, an empty value, a quoted value, a 400-character value
  // under upper-case LONG, and a second [S] section. Only agreement with the key-by-key readers is
  // asserted, so the section reader must treat each of these the same way.
  tree.WriteFile(QStringLiteral("Data/Test.ini"),
                 "[S]\r\nflag=on\r\nno=yes\r\nn=12:comment\r\nbad=abc\r\nempty=\r\nquoted=\"a b\"\r\n"
                 "LONG=" + QByteArray(400, 'x') + "\r\nn=13\r\n\r\n[S]\r\nlater=1\r\n");
  // Section "s" and key "long" are lower case while the file uses "S" and "LONG", so the
  // comparison also covers case-insensitive matching.
  const IniSectionValues section(QStringLiteral("Test"), QStringLiteral("s"));
  const IniSectionValues missingFile(QStringLiteral("Nope"), QStringLiteral("S"));
  const QString file = QStringLiteral("Test");
  const QString s = QStringLiteral("S");
  // The empty key is included so the empty-key default path is compared too.
  for (const char* key : {"flag", "no", "n", "bad", "empty", "quoted", "long", "later", "missing", ""}) {
    const QString k = QLatin1String(key);
    EXPECT_EQ(section.Text(k, QStringLiteral("d")), ReadIni(file, s, k, QStringLiteral("d"))) << key;
    EXPECT_EQ(section.Int(k, 99), ReadIniInt(file, s, k, 99)) << key;
    EXPECT_EQ(section.Bool(k, true), ReadIniBool(file, s, k, true)) << key;
    EXPECT_EQ(section.Bool(k, false), ReadIniBool(file, s, k, false)) << key;
    EXPECT_EQ(missingFile.Int(k, 7), 7) << key;
  }
}

TEST_F(IniAccess, FloatTakesTheFirstCommaAsPoint) {
  // Only the first comma becomes a point: "2,5" reads 2.5, while "1,234,5" becomes "1.234,5",
  // fails to parse and gives the default -1; "inf" is rejected as well.
  const std::pair<const char*, double> cases[] = {
      {"2,5", 2.5}, {"1,234,5", -1.0}, {"3.75", 3.75}, {"x", -1.0}, {"-0,25", -0.25}, {"inf", -1.0}};
  for (const auto& [stored, expected] : cases) {
    Stored(stored);
    EXPECT_DOUBLE_EQ(ReadIniFloat(QStringLiteral("Test"), QStringLiteral("S"), QStringLiteral("k"), -1.0), expected)
        << stored;
  }
}

TEST_F(IniAccess, WriteGoesToTheDataFolderAsIniAndReadFindsIt) {
  // A bare table name is stored as Data/<name>.INI, and reading "heading" finds the key written as
  // "Heading".
  WriteIni(QStringLiteral("MachineDosing"), QStringLiteral("1"), QStringLiteral("Heading"), QStringLiteral("a;b;"));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Data/MachineDosing.INI")));
  EXPECT_EQ(ReadIni(QStringLiteral("MachineDosing"), QStringLiteral("1"), QStringLiteral("heading"), QString()),
            QStringLiteral("a;b;"));
  // A true bool is written as the text "True".
  WriteIniBool(QStringLiteral("VarFil"), QStringLiteral("P"), QStringLiteral("b"), true);
  EXPECT_EQ(ReadVarFil(QStringLiteral("P"), QStringLiteral("b"), QString()), QStringLiteral("True"));
}

TEST_F(IniAccess, MirrorOnlyForTheExactIdentifiers) {
  // Mirroring is chosen by exact, case-sensitive name: among these cases only "varfil",
  // "MachineIO" and "CBWSetup" get a copy in SynkDir2 as <name>.ini.
  struct Case {
    const char* file;
    bool mirrored;
  } cases[] = {{"varfil", true},      {"VarFil", false},       {"Varfil", false},
               {"MachineIO", true},   {"CBWSetup", true},      {"machineio", false},
               {"OtherTable", false}};
  for (const Case& c : cases) {
    const QString file = QString::fromLatin1(c.file);
    WriteIni(file, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(QFile::exists(SynkDir2 + file + QStringLiteral(".ini")), c.mirrored) << c.file;
    QFile::remove(SynkDir2 + file + QStringLiteral(".ini"));
    // Empties DataDir between cases so each write starts from an empty data folder.
    for (const QString& f : QDir(DataDir).entryList(QDir::Files)) QFile::remove(DataDir + f);
  }
  // A full path is never mirrored, whatever its name.
  WriteIni(tree.Path(QStringLiteral("Prod/MachineIO")), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_FALSE(QFile::exists(SynkDir2 + QStringLiteral("MachineIO.ini")));
  // WriteVarFil must produce no mirror, so SynkDir2 has to stay empty after it.
  WriteVarFil(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_TRUE(QDir(SynkDir2).entryList(QDir::Files).isEmpty());
}

TEST_F(IniAccess, MirrorHoldsTheWholeFileAfterEachWrite) {
  // Two writes to different sections; the mirror must equal the whole data file afterwards, and no
  // .Tmp file may remain in SynkDir2.
  WriteIni(QStringLiteral("varfil"), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
  WriteIni(QStringLiteral("varfil"), QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini")), tree.ReadFile(QStringLiteral("Data/varfil.INI")));
  EXPECT_TRUE(QDir(SynkDir2).entryList({QStringLiteral("*.Tmp")}, QDir::Files).isEmpty());
}

// Keeps all permission bits, including setuid and sticky; on stat failure it returns 07777, which
// no expectation uses, so a missing file fails the comparison.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// VarFil.ini holds the site's mail password: its copy in the second sync folder, and any
// other mirror copy, is no more open than the file itself, and no less.
TEST_F(IniAccess, MirrorCopiesKeepTheirSourcesPermissions) {
  // With umask 022 a newly created file would get 0644, so the checks below only pass if the
  // source's mode is copied rather than left to the umask.
  const mode_t oldMask = ::umask(022);
  tree.WriteFile(QStringLiteral("Data/varfil.ini"), "[ZovMail]\r\npassword=9841\r\n");
  const QString source = DataDir + QStringLiteral("varfil.ini");
  const QString mirror = SynkDir2 + QStringLiteral("varfil.ini");
  struct Step {
    mode_t source;
    const char* value;  // the same value twice: the mirror's bytes do not change
  } steps[] = {{0600, "a"}, {0640, "b"}, {0600, "b"}, {0664, "c"}, {0600, "d"}};
  // Each step sets the source's mode before writing, then checks that the source keeps it, that
  // the mirror takes it, and that both hold the same bytes.
  for (const Step& s : steps) {
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), s.source), 0);
    WriteIni(QStringLiteral("varfil"), QStringLiteral("ZovMail"), QStringLiteral("user"), QLatin1String(s.value));
    EXPECT_EQ(ModeOf(source), s.source) << "the write keeps the file's own mode";
    EXPECT_EQ(ModeOf(mirror), s.source) << std::oct << s.source;
    EXPECT_EQ(tree.ReadFile(QStringLiteral("Log/sync2/varfil.ini")), tree.ReadFile(QStringLiteral("Data/varfil.ini")));
  }

  // The other mirror copies: a log's and a week record's.
  tree.WriteFile(QStringLiteral("Log/sync/EX2401.Rec"), "record");
  tree.WriteFile(QStringLiteral("Error/Events_errors.txt"), "line");
  ::chmod(QFile::encodeName(SynkDir + QStringLiteral("EX2401.Rec")).constData(), 0640);
  ::chmod(QFile::encodeName(ErrorDir + QStringLiteral("Events_errors.txt")).constData(), 0600);
  // Both copy helpers carry the source mode over: 0640 for the record and 0600 for the error log.
  ASSERT_TRUE(CopyFileVerified(SynkDir + QStringLiteral("EX2401.Rec"), SynkDir2 + QStringLiteral("EX2401.Rec")));
  ASSERT_TRUE(ReplaceFileViaTmp(ErrorDir + QStringLiteral("Events_errors.txt"), SynkDir2 + QStringLiteral("Events_errors.txt")));
  EXPECT_EQ(ModeOf(SynkDir2 + QStringLiteral("EX2401.Rec")), 0640u);
  EXPECT_EQ(ModeOf(SynkDir2 + QStringLiteral("Events_errors.txt")), 0600u);
  ::umask(oldMask);
}

TEST_F(IniAccess, TestModeStopsRecordCopiesButNotIniMirrors) {
  // LoadTestMode reads SoftWareInTestModus from this file into InTestMode.
  tree.WriteFile(QStringLiteral("etc/registry.ini"), "[MelbZovC]\r\nSoftWareInTestModus=1\r\n");
  LoadTestMode();
  ASSERT_TRUE(InTestMode);
  tree.WriteFile(QStringLiteral("Log/sync/EX2401.Rec"), "record");
  // In test mode a record copy fails and creates no target, yet the INI mirror below is still
  // written.
  EXPECT_FALSE(CopyFileVerified(SynkDir + QStringLiteral("EX2401.Rec"), SynkDir2 + QStringLiteral("EX2401.Rec")));
  EXPECT_FALSE(tree.Exists(QStringLiteral("Log/sync2/EX2401.Rec")));
  WriteIni(QStringLiteral("MachineIO"), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_TRUE(tree.Exists(QStringLiteral("Log/sync2/MachineIO.ini")));

  // Only "1" turns test mode on; "TRUE", which ReadIniBool would accept, does not.
  for (const char* notTest : {"TRUE", "yes", "0", ""}) {
    tree.WriteFile(QStringLiteral("etc/registry.ini"), QByteArray("[MelbZovC]\r\nSoftWareInTestModus=") + notTest);
    LoadTestMode();
    EXPECT_FALSE(InTestMode) << notTest;
  }
}

TEST_F(IniAccess, CopyFileVerifiedReplacesTheTargetOnlyWithAWholeCopy) {
  // The source is far larger than the old target, so a partial copy would show up in the byte
  // comparison.
  tree.WriteFile(QStringLiteral("src.bin"), QByteArray(100000, 'n'));
  tree.WriteFile(QStringLiteral("dst.bin"), "old contents");
  EXPECT_TRUE(CopyFileVerified(tree.Path(QStringLiteral("src.bin")), tree.Path(QStringLiteral("dst.bin"))));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("dst.bin")), QByteArray(100000, 'n'));

  // A source that cannot be read leaves the old twin whole and no temporary behind.
  tree.WriteFile(QStringLiteral("dst.bin"), "old contents");
  EXPECT_FALSE(CopyFileVerified(tree.Path(QStringLiteral("missing.bin")), tree.Path(QStringLiteral("dst.bin"))));
  EXPECT_FALSE(ReplaceFileViaTmp(tree.Path(QStringLiteral("missing.bin")), tree.Path(QStringLiteral("dst.bin"))));
  EXPECT_EQ(tree.ReadFile(QStringLiteral("dst.bin")), QByteArray("old contents"));
  EXPECT_TRUE(QDir(tree.Root()).entryList({QStringLiteral("*.Tmp")}, QDir::Files).isEmpty());
}

TEST(WeekStamp, IsoWeeksAtTheYearEdges) {
  // A stamp is the last two digits of the ISO week-numbering year followed by the zero-padded
  // week, so early-January days can carry the previous year's week 53 and late-December days the
  // next year's week 01.
  const std::pair<QDate, const char*> cases[] = {
      {QDate(2021, 1, 1), "2053"}, {QDate(2024, 12, 31), "2501"}, {QDate(2000, 2, 1), "0005"},
      {QDate(2019, 1, 4), "1901"}, {QDate(2026, 1, 4), "2601"},   {QDate(2009, 12, 31), "0953"},
      {QDate(2010, 1, 3), "0953"}, {QDate(2024, 1, 1), "2401"}};
  for (const auto& [date, stamp] : cases) EXPECT_EQ(WeekStamp(date), QLatin1String(stamp)) << qPrintable(date.toString());
  // DecodeWeek returns the week and the full four-digit week-year separately.
  const WeekOfYear w = DecodeWeek(QDate(2021, 1, 1));
  EXPECT_EQ(w.week, 53);
  EXPECT_EQ(w.weekYear, 2020);
}

}  // namespace
