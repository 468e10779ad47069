#pragma once
// The main window on a temporary tree with the clock seam, the modem lines of the
// serial ports and the program's end in the test's hands, and the MCU line's cards
// simulated on a pseudo-terminal.
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/ini_access.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "supervision/event_list_grid.h"
#include "tests/shell/shell_test_threads.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

inline constexpr int kMcuPort = 4;
// The alarm line, where the computer control card sits.
inline constexpr int kAlarmPort = 5;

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
  tree.WriteFile(name, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\nexit %2\n")
                           .arg(record)
                           .arg(status)
                           .toUtf8());
  QFile::setPermissions(tree.Path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return tree.Path(name);
}

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : clock_(QDateTime(QDate(2024, 1, 31), QTime(10, 15, 2))) {
    tree.UseStandardDirectories();
    // A shutdown or reboot a test causes by mistake must not reach this computer: a
    // command stored empty runs nothing.
    zov::Registry::WriteValue(QStringLiteral("RebootCommand"), QString());
    zov::Registry::WriteValue(QStringLiteral("PowerOffCommand"), QString());
    zov::SetClock(&clock_);
    zov::SetModemLines(&modemLines_);
    ClearNeighbourServices();
    ShellStart() = ShellStartServices();
    ReopenableWindows().clear();
    savedEnd_ = TZovMCUControl::ProgramEnd();
    TZovMCUControl::ProgramEnd() = [this](int code, bool threadsLeft) {
      ++ends;
      exitCode = code;
      leftRunning = threadsLeft;
    };
  }
  ~MainWindowTest() override {
    CloseWindow();
    sim.reset();
    TZovMCUControl::ProgramEnd() = savedEnd_;
    ClearNeighbourServices();
    for (int port = 1; port <= kLastComPort; ++port) CloseComPort(port);
    zov::SetModemLines(nullptr);
    zov::SetClock(nullptr);
  }

  // Closes the window as the plant does and frees it.
  void CloseWindow() {
    if (!window) return;
    if (!ends) window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return ends > 0; }, 10000)) << "the window never finished its close";
    delete window;
    window = nullptr;
  }
  void VarFil(const QByteArray& program, const QByteArray& more = QByteArray()) {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nVer=Quenmar V8\r\n" + program + more);
  }
  QString Read(const QString& section, const QString& key) { return ReadVarFil(section, key, QStringLiteral("<none>")); }
  void Create() { window = new TZovMCUControl; }
  void Show() {
    if (!window) Create();
    window->show();
  }
  // The cards on the MCU line.
  SimMcu12Card& Cards() {
    if (!sim) {
      pty.AssignToPort(kMcuPort);
      sim = std::make_unique<SimCard>(pty);
      cards = std::make_unique<SimMcu12Card>(*sim);
    }
    return *cards;
  }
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

  TempTree tree;
  // The operator confirms every question of a close.
  BoxRecorder boxes{IdYes};
  ThreadLog log;
  PtyPair pty;
  std::unique_ptr<SimCard> sim;
  std::unique_ptr<SimMcu12Card> cards;
  TZovMCUControl* window = nullptr;
  int ends = 0;
  int exitCode = -1;
  bool leftRunning = false;
  QString trobbelArgs;
  StandInThread* stubbornWasher = nullptr;

  zov::ManualClock clock_;
  FakeModemLines modemLines_;

 private:
  std::function<void(int, bool)> savedEnd_;
};

}  // namespace zov::test
