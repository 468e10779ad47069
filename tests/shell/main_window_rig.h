#pragma once
// The main window on a temporary tree, as the shell's tests and the main window's
// benchmark run it: the plant's folders in the tree, the modem lines of the serial ports
// and the program's end in the caller's hands, the MCU line's cards and the computer
// control card simulated on pseudo-terminals, every message box answered Yes, and nothing that reaches this
// computer: no reboot, no power-off and no clock setting.
#include <QByteArray>
#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/ini_access.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "shell/main_window.h"
#include "shell/neighbour_services.h"
#include "tests/support/clock_command.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_card.h"
#include "tests/support/sim_card_line.h"
#include "tests/support/sim_mcu12_card.h"
#include "tests/support/sim_mcu5_card.h"
#include "tests/support/temp_tree.h"

namespace zov::test {

inline constexpr int kMcuPort = 4;
// The alarm line, where the computer control card sits.
inline constexpr int kAlarmPort = 5;

class MainWindowRig {
 public:
  // `start`: the program's clock is a manual one at that time; without one it is the
  // system's clock.
  explicit MainWindowRig(const std::optional<QDateTime>& start)
      : clock_(start.value_or(QDateTime(QDate(2024, 1, 1), QTime(8, 0)))) {
    tree.UseStandardDirectories();
    // A shutdown or reboot caused by mistake must not reach this computer: a command
    // stored empty runs nothing. Nor may the PC's clock be set.
    zov::Registry::WriteValue(QStringLiteral("RebootCommand"), QString());
    zov::Registry::WriteValue(QStringLiteral("PowerOffCommand"), QString());
    clockCommand.Record();
    if (start) zov::SetClock(&clock_);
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
  ~MainWindowRig() {
    if (!CloseAndWait()) qWarning("the main window never finished its close");
    sim.reset();
    alarmLine.reset();
    TZovMCUControl::ProgramEnd() = savedEnd_;
    ClearNeighbourServices();
    zov::SetModemLines(nullptr);
    zov::SetClock(nullptr);
  }
  MainWindowRig(const MainWindowRig&) = delete;
  MainWindowRig& operator=(const MainWindowRig&) = delete;

  // VarFil.ini of the plant: `program` holds keys of [Program], `more` whole sections.
  void VarFil(const QByteArray& program, const QByteArray& more = QByteArray()) const {
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), "[Program]\r\nVer=Quenmar V8\r\n" + program + more);
  }
  QString Read(const QString& section, const QString& key) const {
    return ReadVarFil(section, key, QStringLiteral("<none>"));
  }
  void Create() { window = new TZovMCUControl; }
  void Show() {
    if (!window) Create();
    window->show();
  }
  // The timers that drive the plant stop, for a caller that ticks them itself.
  void StopTimers() {
    for (QTimer* timer : {window->BlinkTimer(), window->IOTimer(), window->MinuttTimer(), window->NoedTimer(),
                          window->HeartBeatTimer()})
      timer->stop();
  }
  // Waits until the window's close has ended the program, once.
  bool Ended() { return QTest::qWaitFor([this] { return ends > 0; }, 10000) && ends == 1; }
  // Closes the window as the plant does (unless its close has ended the program already),
  // waits for the end, frees the window and closes the serial ports: the next Show
  // starts the program again. False when the close never ended.
  bool CloseAndWait() {
    bool ended = true;
    if (window) {
      if (!ends) window->close();
      ended = Ended();
      delete window;
      window = nullptr;
    }
    ends = 0;
    for (int port = 1; port <= kLastComPort; ++port) CloseComPort(port);
    return ended;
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
  // The computer control card on the alarm line.
  SimMcu5Card& ComputerCard() {
    if (!alarmLine) alarmLine = std::make_unique<SimCardLine<SimMcu5Card>>(kAlarmPort);
    return alarmLine->Card();
  }
  // The alarm line as the computer control card sees it.
  SimCard& AlarmSim() {
    ComputerCard();
    return alarmLine->Sim();
  }

  TempTree tree;
  BoxRecorder boxes{IdYes};
  // The command that would set the PC's clock records instead.
  ClockCommand clockCommand{tree};
  PtyPair pty;
  std::unique_ptr<SimCard> sim;
  std::unique_ptr<SimMcu12Card> cards;
  std::unique_ptr<SimCardLine<SimMcu5Card>> alarmLine;
  TZovMCUControl* window = nullptr;
  int ends = 0;
  int exitCode = -1;
  bool leftRunning = false;
  zov::ManualClock clock_;
  FakeModemLines modemLines_;

 private:
  std::function<void(int, bool)> savedEnd_;
};

}  // namespace zov::test
