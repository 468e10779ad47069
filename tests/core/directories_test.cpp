/*
 * Tests how LoadDirectories fills the global folder paths, and two more things: password
 * scrambling and the full-path rule. The paths come from the MelbZovC section of etc/registry.ini,
 * or from a directory file that RegFil names. When nothing is configured, folders fall back to the
 * program's Data folder, and when a configured folder cannot be found they fall back to the temp
 * directory, with one warning box per such folder. The fixture points the exe directory at prog/
 * in a temp tree and makes prog/Data, so every default lands inside the tree.
 */
#include "core/directories.h"
#include "core/ini_access.h"
#include "platform/registry.h"
#include "platform/text_codec.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using zov::test::BoxRecorder;
using zov::test::TempTree;

namespace {

class Directories : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults the first test expects sit in prog/Data/ below the overridden exe directory, so
    // that folder is made before any test loads.
    QDir().mkpath(tree.Path(QStringLiteral("prog/Data")));
    // The path ends in a slash, and KopiDir and CostDir are expected to equal it exactly.
    OverrideExeDirectory(tree.Path(QStringLiteral("prog/")));
  }
  // An empty path is handed over at the end of each test, so the next test starts without this
  // tree's override.
  void TearDown() override { OverrideExeDirectory(QString()); }
  // Replaces the whole registry file: the section header, then the body as given, so callers end
  // each line with CRLF themselves.
  void Registry(const QByteArray& body) { tree.WriteFile(QStringLiteral("etc/registry.ini"), "[MelbZovC]\r\n" + body); }
  QString RegistryValue(const char* name) {
    QString v;
    zov::Registry::ReadValue(QLatin1String(name), &v);
    return v;
  }
  // TempDirectory ends with a separator, and the fallback folders are compared in that form.
  static QString Temp() { return TempDirectory(); }

  TempTree tree;
};

// With no registry file, BmpDir and ErrorDir fall back to temp and give one box each, in that
// order; every other folder takes a default without a box.
TEST_F(Directories, EmptyRegistryGivesTheDefaultsAndTwoWarnings) {
  BoxRecorder boxes;
  LoadDirectories();
  const QString data = tree.Path(QStringLiteral("prog/Data/"));
  EXPECT_EQ(DataDir, data);
  EXPECT_EQ(LoggDir, data);
  EXPECT_EQ(SynkDir, data + QStringLiteral("sync/"));
  EXPECT_EQ(SynkDir2, data + QStringLiteral("sync2/"));
  // The sync folders are written back to the registry without the trailing slash that the globals
  // keep.
  EXPECT_EQ(RegistryValue("SynkDir"), data + QStringLiteral("sync"));
  EXPECT_EQ(RegistryValue("SynkDir2"), data + QStringLiteral("sync2"));
  EXPECT_EQ(ProdDir, data);
  EXPECT_EQ(AlarmDir, data);
  EXPECT_EQ(LanguageDir, data);
  EXPECT_EQ(KopiDir, tree.Path(QStringLiteral("prog/")));
  EXPECT_EQ(CostDir, tree.Path(QStringLiteral("prog/")));
  EXPECT_EQ(BmpDir, Temp());
  EXPECT_EQ(ErrorDir, Temp());
  EXPECT_TRUE(ConFigDir.isEmpty());

  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, QStringLiteral("Warning !!!"));
  EXPECT_EQ(shown[0].icon, zov::BoxIcon::Error);
  // The box names the temp folder without its trailing separator, e.g. "/tmp/x/" becomes "/tmp/x",
  // and it breaks lines with bare CR.
  const QString tempBare = Temp().chopped(1);
  EXPECT_EQ(shown[0].text, QStringLiteral("Last configured directory for: \"BmpDir\" does not exist: \rPlease check "
                                          "your currently configuration.\r\rTemp directory in use: ") +
                               tempBare);
  EXPECT_TRUE(shown[1].text.contains(QStringLiteral("\"ErrorDir\"")));
}

TEST_F(Directories, ConfiguredFoldersAndTheirFallbacks) {
  QDir().mkpath(tree.Path(QStringLiteral("Log")));
  QDir().mkpath(tree.Path(QStringLiteral("Pictures")));
  QDir().mkpath(tree.Path(QStringLiteral("Errors")));
  // LoggDir exists; BmpDir names "pictures" in another case than the folder on disk; ErrorDir ends
  // in a slash; CFDir does not exist. The line without '=' and the bare "=" must have no effect.
  Registry("LoggDir=" + tree.Path(QStringLiteral("Log")).toUtf8() + "\r\nBmpDir=" +
           tree.Path(QStringLiteral("pictures")).toUtf8() + "\r\nErrorDir=" + tree.Path(QStringLiteral("Errors/")).toUtf8() +
           "\r\nCFDir=" + tree.Path(QStringLiteral("nowhere")).toUtf8() + "\r\nthis line is junk\r\n=\r\n");
  BoxRecorder boxes;
  LoadDirectories();
  // SynkDir follows LoggDir: Log/sync/ here, and data/sync/ in the first test, where LoggDir is
  // the data folder.
  EXPECT_EQ(SynkDir, tree.Path(QStringLiteral("Log/sync/")));
  // The folder is found whatever case the setting uses, and its spelling on disk is what gets
  // kept.
  EXPECT_EQ(BmpDir, tree.Path(QStringLiteral("Pictures/")));  // found whatever the case
  EXPECT_EQ(ErrorDir, tree.Path(QStringLiteral("Errors/")));
  // Only CFDir falls back; its box calls it "CF", not "CFDir".
  EXPECT_EQ(CFDir, Temp());
  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Last configured directory for: \"CF\" does not exist: ") +
                                       tree.Path(QStringLiteral("nowhere"))));
}

TEST_F(Directories, DirectoryFileNamedByRegFil) {
  QDir().mkpath(tree.Path(QStringLiteral("other/Data")));
  // Once RegFil is set, the registry's DataDir is not used; the bare name "dirs" resolves to
  // etc/dirs, without ".ini".
  Registry("RegFil=dirs\r\nDataDir=" + tree.Path(QStringLiteral("ignored")).toUtf8() + "\r\n");
  // BmpDir and ErrorDir point at the tree root, which exists, so no box is shown.
  tree.WriteFile(QStringLiteral("etc/dirs.ini"), "[Kataloger]\r\nDataDir=" +
                                                     tree.Path(QStringLiteral("other/Data")).toUtf8() +
                                                     "\r\nBmpDir=" + tree.Root().toUtf8() + "\r\nErrorDir=" +
                                                     tree.Root().toUtf8() + "\r\n");
  BoxRecorder boxes;
  LoadDirectories();
  EXPECT_EQ(RegFil, tree.Path(QStringLiteral("etc/dirs")));
  EXPECT_EQ(DataDir, tree.Path(QStringLiteral("other/Data/")));
  EXPECT_TRUE(boxes.Boxes().empty());
  // The sync folders were written back to the directory file, not the registry.
  EXPECT_EQ(ReadIni(RegFil, QStringLiteral("Kataloger"), QStringLiteral("SynkDir"), QString()),
            tree.Path(QStringLiteral("other/Data/sync")));
  EXPECT_TRUE(RegistryValue("SynkDir").isEmpty());
  // With true as its first argument, the setting goes to the registry even though RegFil is set.
  WriteDirectorySetting(true, QStringLiteral("Forced"), QStringLiteral("r"));
  EXPECT_EQ(RegistryValue("Forced"), QStringLiteral("r"));
}

TEST_F(Directories, SaveDirectorySettingsLeavesTheLoadedOnes) {
  BoxRecorder boxes;
  LoadDirectories();
  const QString before = DataDir;
  // Saving writes the fields to the registry as given; the globals filled by the last load keep
  // their values.
  DirectorySettings s;
  s.dataDir = QStringLiteral("/elsewhere/Data");
  s.tempDir = QStringLiteral("/tmp/x");
  SaveDirectorySettings(s);
  EXPECT_EQ(DataDir, before);
  EXPECT_EQ(RegistryValue("DataDir"), QStringLiteral("/elsewhere/Data"));
  EXPECT_EQ(RegistryValue("TempDir"), QStringLiteral("/tmp/x"));
}

TEST(Passwords, ScrambleIsDigitsAndRoundTrips) {
  EXPECT_EQ(ScramblePassword(QString()), QString());
  for (const QString& pw : {QStringLiteral("a"), QStringLiteral("secret123"), QStringLiteral(u"pässword€"),
                            QStringLiteral("0123456789ABCDEFGHIJ")}) {
    const QString s = ScramblePassword(pw);
    // Each character becomes three digits: "a" gives 3 digits and "secret123" gives 27.
    EXPECT_EQ(s.size(), pw.size() * 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]*$")).match(s).hasMatch());
    EXPECT_EQ(UnscramblePassword(s), pw);
  }
  QByteArray bytes;
  // Bytes 1 to 255, read as Windows-1252, cover every character the stored form can hold.
  for (int i = 1; i < 256; ++i) bytes.append(static_cast<char>(i));
  const QString every = zov::DecodeWindows1252(bytes);  // passwords are stored as Windows-1252 bytes
  EXPECT_EQ(UnscramblePassword(ScramblePassword(every)), every);
  // Non-digit input unscrambles the same as zeros.
  EXPECT_EQ(UnscramblePassword(QStringLiteral("abc")), UnscramblePassword(QStringLiteral("000")));
}

// Stored passwords of existing plants were scrambled with the program's one key: a
// scrambler that changes nothing, or whose key moved by one place, cannot read them.
TEST(Passwords, ScrambleMatchesTheStoredFormOfExistingFiles) {
  const struct {
    const char* plain;
    const char* stored;
  } cases[] = {
      {"Rqb847_5", "065029069121012056045044"},
      // Twelve equal characters show the key from position 1 round past position 10.
      {"AAAAAAAAAAAA", "082045102000121078051088037027082045"},
      {"x", "107"},
  };
  for (const auto& c : cases) {
    // Both directions are checked against the stored form.
    EXPECT_EQ(ScramblePassword(QLatin1String(c.plain)), QLatin1String(c.stored)) << c.plain;
    EXPECT_EQ(UnscramblePassword(QLatin1String(c.stored)), QLatin1String(c.plain)) << c.plain;
  }
}

// A path counts as full if it starts with '/', with a drive letter, or with a double backslash;
// names with or without a sub-folder do not.
TEST(PathNames, FullPathRule) {
  EXPECT_TRUE(IsFullPathName(QStringLiteral("/var/x")));
  EXPECT_TRUE(IsFullPathName(QStringLiteral("C:\\x\\MachineIO")));
  EXPECT_TRUE(IsFullPathName(QStringLiteral("\\\\server\\share")));
  EXPECT_FALSE(IsFullPathName(QStringLiteral("MachineIO")));
  EXPECT_FALSE(IsFullPathName(QStringLiteral("sub/MachineIO")));
}

}  // namespace
