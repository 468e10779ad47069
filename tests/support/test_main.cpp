// The test binaries' entry: the program's own application object on the offscreen
// platform, so window tests run without a display and meet the program's exception
// handling. Test discovery runs the binary at build time without the test
// environment, hence the default here.
#include "core/application.h"
#include "tests/support/global_settings_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zov::test::CheckSettingsAfterEachTest();
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    const QByteArray dir = "/tmp/zov-test-runtime-" + QByteArray::number(getuid());
    mkdir(dir.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  TZovApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
