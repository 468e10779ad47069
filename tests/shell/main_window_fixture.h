#pragma once
// The main window's tests: the window on its rig with the program's clock a manual one,
// stand-in threads for the plant, and what the tests read of the window.
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include "supervision/event_list_grid.h"
#include "tests/shell/main_window_rig.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/command_scripts.h"

namespace zov::test {

// Every message of a list, oldest first.
inline QStringList Messages(const TStringGridEvAl* grid) {
  QStringList out;
  const TEventListModel& model = grid->Model();
  for (int row = model.LastRow(); row >= 1; --row) out << model.Row(row).message;
  return out;
}

inline bool AnyContains(const QStringList& list, const QString& text) {
  for (const QString& s : list)
    if (s.contains(text)) return true;
  return false;
}

// A script standing in for a system command: it writes its arguments, one a line, into
// `record`, then ends with `status`. Gives its path.
inline QString CommandScript(const TempTree& tree, const QString& name, const QString& record, int status) {
  return WriteRecordingScript(tree, name, record, {.status = status});
}

inline const QDateTime kMainWindowTestStart(QDate(2024, 1, 31), QTime(10, 15, 2));

class MainWindowTest : public ::testing::Test, protected MainWindowRig {
 protected:
  explicit MainWindowTest(const QDateTime& start = kMainWindowTestStart) : MainWindowRig(start) {}
  ~MainWindowTest() override { CloseWindow(); }

  // Closes the window as the plant does, before stand-ins of the test body go; the next
  // Show starts the program again.
  void CloseWindow() { EXPECT_TRUE(CloseAndWait()) << "the window never finished its close"; }
  // Stand-in threads for the washers, the supervision and the FTP thread.
  void StandInThreads() {
    WasherDosing().CreateMaskin = [this](int n) { return log.Make(QStringLiteral("Maskin%1").arg(n)); };
    Supervision().CreateTrobbel = [this](int line, const QDate& date) {
      trobbelArgs = QStringLiteral("%1 %2").arg(line).arg(date.toString(QStringLiteral("dd.MM.yyyy")));
      return log.Make(QStringLiteral("Trobbel"));
    };
    Reports().CreateFtpThread = [this] { return log.Make(QStringLiteral("Ftp")); };
  }

  // A plant of one washer on the MCU line whose thread ends only once the test lets it go.
  StandInThread* StubbornWasherPlant() {
    VarFil("McuCom=4\r\nNumberOfMCU1=1\r\nNumberOfMCU2=0\r\nWashExtractors=1\r\n");
    Cards();
    StandInThreads();
    WasherDosing().CreateMaskin = [this](int n) {
      return stubbornWasher = log.Make(QStringLiteral("Maskin%1").arg(n), true);
    };
    Show();
    return stubbornWasher;
  }

  ThreadLog log;
  QString trobbelArgs;
  StandInThread* stubbornWasher = nullptr;
};

}  // namespace zov::test
