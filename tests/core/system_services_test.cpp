/*
 * Tests for the process and system helpers. Companion programs are found and stopped by their
 * executable in the program's own folder. The PDF viewer and file-open commands come from desktop
 * settings redirected into the test's tree. The remaining tests cover host-name checks, mount
 * points of removable drives, and running a program for its exit status with a time limit. Both
 * fixtures undo their process-wide changes, the program folder and the environment, in TearDown.
 */
#include "core/directories.h"
#include "core/system_services.h"
#include "tests/support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using zov::test::TempTree;

namespace {

// A companion program in the program's own folder: a copy of the system's sleep.
class Companions : public ::testing::Test {
 protected:
  // The program folder is redirected to the tree's prog folder, with its trailing slash, and a
  // copy of sleep named pomrasync stands in for the companion there.
  void SetUp() override {
    QDir().mkpath(tree.Path(QStringLiteral("prog")));
    OverrideExeDirectory(tree.Path(QStringLiteral("prog/")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), tree.Path(QStringLiteral("prog/pomrasync"))));
  }
  // Any process still running is killed and waited for before the tree is removed; the
  // program-folder override is then cleared so later tests see the real folder.
  void TearDown() override {
    for (QProcess* p : {&companion, &stranger}) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
    OverrideExeDirectory(QString());
  }

  TempTree tree;
  QProcess companion;
  QProcess stranger;
};

// The companion is looked up by name without regard to case and without the ".exe" ending, or by
// its full path. A sleep started from its system location does not count, because only executables
// in the program folder match.
TEST_F(Companions, FoundAndStoppedByTheirExecutableOnly) {
  EXPECT_FALSE(IsProcessRunning(QStringLiteral("PomraSync.exe")));
  EXPECT_FALSE(KillProcessByName(QStringLiteral("PomraSync.exe")));
  // The same program elsewhere under another name is never taken for the companion.
  stranger.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(stranger.waitForStarted());
  EXPECT_FALSE(IsProcessRunning(QStringLiteral("sleep.exe")));

  companion.start(tree.Path(QStringLiteral("prog/pomrasync")), {QStringLiteral("30")});
  ASSERT_TRUE(companion.waitForStarted());
  EXPECT_TRUE(IsProcessRunning(QStringLiteral("PomraSync.exe")));
  EXPECT_TRUE(IsProcessRunning(tree.Path(QStringLiteral("prog/pomrasync"))));
  // Exactly one process matches: the companion, and not the stranger running the same program
  // elsewhere.
  EXPECT_EQ(FindCompanionProcesses(QStringLiteral("pomrasync")), QList<qint64>{companion.processId()});
  EXPECT_TRUE(KillProcessByName(QStringLiteral("POMRASYNC.EXE")));
  EXPECT_TRUE(companion.waitForFinished(10000));
  EXPECT_FALSE(IsProcessRunning(QStringLiteral("PomraSync.exe")));
  EXPECT_EQ(stranger.state(), QProcess::Running);
  EXPECT_FALSE(IsProcessRunning(QStringLiteral("smtp_mail.exe")));  // not in the program folder
}

// The desktop's settings in a folder of the test's own.
class Desktop : public ::testing::Test {
 protected:
  // XDG_DATA_DIRS points at the tree's share folder and at a folder holding only a link to the
  // system's MIME database. File types can then be recognised while none of the system's installed
  // programs are visible. The four variables are saved, together with whether each was set, before
  // they are overwritten.
  void SetUp() override {
    // The system's MIME database stays visible, its installed programs do not.
    const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                QStandardPaths::LocateDirectory);
    QDir().mkpath(tree.Path(QStringLiteral("mimeonly")));
    if (!mime.isEmpty()) QFile::link(mime, tree.Path(QStringLiteral("mimeonly/mime")));
    for (const char* name : kVariables) saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv("XDG_CONFIG_HOME", tree.Path(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", tree.Path(QStringLiteral("etc-xdg")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", tree.Path(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS",
            (tree.Path(QStringLiteral("share")) + QLatin1Char(':') + tree.Path(QStringLiteral("mimeonly"))).toLocal8Bit());
  }
  // Variables that were unset before the test are removed again rather than left set to an empty
  // value.
  void TearDown() override {
    for (const auto& v : saved) {
      if (v.set)
        qputenv(v.name, v.value);
      else
        qunsetenv(v.name);
    }
  }
  static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  std::vector<Saved> saved;
  TempTree tree;
};

// With nothing installed there is no viewer. In the default list, gone.desktop is not installed
// and is passed over for viewer.desktop. The viewer's Exec line loses the quotes around its path
// and the %U field code, giving "/opt/pdf viewer/view --single". The txt type is opened through
// the text/plain entry of the MIME cache, png has no program, and opening a file that does not
// exist fails.
TEST_F(Desktop, PdfViewerAndOpenCommandsComeFromTheDesktopsDefaults) {
  EXPECT_EQ(FindPdfViewer(), QString());
  EXPECT_FALSE(HasShellOpenCommand(QStringLiteral("pdf")));

  tree.WriteFile(QStringLiteral("data/applications/viewer.desktop"),
                 "[Desktop Entry]\nName=Viewer\nExec=\"/opt/pdf viewer/view\" --single %U\nMimeType=application/pdf;\n");
  tree.WriteFile(QStringLiteral("share/applications/mimeinfo.cache"),
                 "[MIME Cache]\ntext/plain=viewer.desktop;\n");
  // A default that is not installed is passed over.
  tree.WriteFile(QStringLiteral("config/mimeapps.list"),
                 "[Added Associations]\napplication/pdf=other.desktop;\n"
                 "[Default Applications]\napplication/pdf=gone.desktop;viewer.desktop;\n");
  EXPECT_EQ(FindPdfViewer(), QStringLiteral("/opt/pdf viewer/view --single"));
  EXPECT_TRUE(HasShellOpenCommand(QStringLiteral("pdf")));
  EXPECT_TRUE(HasShellOpenCommand(QStringLiteral("txt")));  // from the cache of what programs open
  EXPECT_FALSE(HasShellOpenCommand(QStringLiteral("png")));
  EXPECT_FALSE(HasShellOpenCommand(QStringLiteral("zzzq")));
  EXPECT_FALSE(ShellOpenFile(tree.Path(QStringLiteral("none.pdf")), tree.Root()));
}

// Letters, digits and inner hyphens are accepted. Empty names, a leading or trailing hyphen,
// blanks, ';', non-ASCII letters and a 64-character name are refused. Only the invalid names are
// handed to SetComputerNameTo, so the test never renames the host.
TEST(ComputerName, OnlyValidHostNamesAreHandedToTheService) {
  const std::pair<const char*, bool> names[] = {{"PC1", true},       {"plant-07", true}, {"", false},
                                                {"-n", false},       {"a b", false},     {"x;reboot", false},
                                                {"ab-", false},      {"\xC3\x98st", false}};
  for (const auto& [name, valid] : names) {
    EXPECT_EQ(IsValidComputerName(QString::fromUtf8(name)), valid) << name;
    if (!valid) {
      EXPECT_FALSE(SetComputerNameTo(QString::fromUtf8(name))) << name;
    }
  }
  EXPECT_FALSE(IsValidComputerName(QString(64, QLatin1Char('a'))));
  EXPECT_FALSE(GetComputerNameText().isEmpty());
}

// A root counts as removable only below /media or /run/media, with or without a trailing slash.
// The folders themselves, /mnt and paths climbing out with ".." do not count. Each listed drive
// ends with '/' and passes the same check.
TEST(RemovableDrives, MountsUnderTheRemovableFolders) {
  const std::pair<const char*, bool> roots[] = {{"/media/usb0", true}, {"/run/media/ola/STICK/", true},
                                                {"/media", false},     {"/mnt/usb", false},
                                                {"/", false},          {"/media/../etc", false}};
  for (const auto& [root, removable] : roots) EXPECT_EQ(IsRemovableMount(QLatin1String(root)), removable) << root;
  for (const QString& drive : ListUsbDrives()) {
    EXPECT_TRUE(drive.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(IsUsbDrive(drive));
  }
}

// The exit status is returned, and the error output arrives without its trailing line break
// ("why"). A program that cannot start, an empty program name, and a program still running when
// the time limit runs out all give -1.
TEST(RunProgramForStatus, GivesTheExitStatusOrMinusOneWhenTheProgramDidNotRunItsCourse) {
  QString errors;
  EXPECT_EQ(RunProgramForStatus(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo why >&2; exit 7")},
                                5000, &errors),
            7);
  EXPECT_EQ(errors, QStringLiteral("why"));
  EXPECT_EQ(RunProgramForStatus(QStringLiteral("/bin/true"), {}, 5000), 0);
  EXPECT_EQ(RunProgramForStatus(QStringLiteral("/nonexistent/program"), {}, 5000), -1);
  EXPECT_EQ(RunProgramForStatus(QString(), {}, 5000), -1);
  // One that hangs is stopped when its time is up.
  EXPECT_EQ(RunProgramForStatus(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, 200, &errors), -1);
}

}  // namespace
