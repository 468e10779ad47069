// The test binaries' entry: the program's own application object on the offscreen
// platform, so window tests run without a display and meet the program's exception
// handling. Test discovery runs the binary at build time without the test
// environment, hence the defaults here.
#include "core/application.h"
#include "tests/support/global_settings_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A runtime folder of this account alone: one another account made first (or a link) is
// never taken; a fresh private one is made instead.
QByteArray PrivateRuntimeDir() {
  const QByteArray dir = "/tmp/zov-test-runtime-" + QByteArray::number(getuid());
  mkdir(dir.constData(), 0700);
  struct stat st {};
  if (lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0)
    return dir;
  QByteArray made = "/tmp/zov-test-runtime-XXXXXX";
  return mkdtemp(made.data()) ? made : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zov::test::CheckSettingsAfterEachTest();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    const QByteArray dir = PrivateRuntimeDir();
    if (!dir.isEmpty()) qputenv("XDG_RUNTIME_DIR", dir);
  }
  // The program flushes every file it writes to the disk before it renames it in place.
  // On a disk busy with a build that wait was most of a test run, and no test can see
  // the flush. So the tests' temporary folders live in memory where the machine has a
  // memory file system; names, bytes and renames behave the same there. A TMPDIR the
  // caller chose is kept.
  if (!qEnvironmentVariableIsSet("TMPDIR") && access("/dev/shm", W_OK | X_OK) == 0) qputenv("TMPDIR", "/dev/shm");
  TZovApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
