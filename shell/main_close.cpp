// The close of the main window, which ends the program: the questions, the stop of every
// thread, the closing steps and the exit code the outer restarter acts on; the reply to
// the end of the desktop session, the termination signals, and the computer's shutdown.
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProcess>
#include <QSessionManager>
#include <QTimer>

#include "core/application.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/record_files.h"
#include "core/system_services.h"
#include "core/text_conversions.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "mcu/load_statistics.h"
#include "mcu/mcu12_commands.h"
#include "mcu/serial_line.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"
#include "platform/termination_signals.h"
#include "shell/emergency_dialogs.h"
#include "shell/old_files.h"
#include "supervision/day_counters.h"
#include "supervision/event_list_grid.h"
#include "supervision/event_list_model.h"

namespace {

const QString kCloseSection = QStringLiteral("Program");
constexpr int kCloseEventColour = 0xFF0000;
const QString kCloseTag = QStringLiteral("MelbZovU");
// The reboot bit of the shutdown flags.
constexpr int kRebootFlag = 2;
// How long the shutdown command may take before it counts as failed.
constexpr int kShutdownCommandTimeoutMs = 10000;
// How long the sync folder keeps its files.
constexpr int kSyncFolderDays = 14;

// The command for a shutdown or a reboot, from this PC's own key. A value never stored
// is the system's command; a value stored empty is no command at all, so a PC can be
// kept from switching itself off.
QStringList ShutdownCommandParts(bool reboot) {
  return QProcess::splitCommand(
      reboot ? PerPcCommandLine(QStringLiteral("RebootCommand"), QStringLiteral("systemctl reboot"), true)
             : PerPcCommandLine(QStringLiteral("PowerOffCommand"), QStringLiteral("systemctl poweroff"), true));
}

// A folder and a name pattern from a search mask ("<folder>/*.*").
void SplitMask(const QString& mask, QString& folder, QString& pattern) {
  const QString local = zov::ToLocalPath(mask);
  const int slash = local.lastIndexOf(QLatin1Char('/'));
  folder = local.left(slash + 1);
  pattern = local.mid(slash + 1);
  if (pattern.isEmpty()) pattern = QStringLiteral("*.*");
}

// The application is asked to quit (the end of the desktop session does it): the main
// window decides, with its close. Left to the application, the quit would close every
// window and end the program with code 0, whatever the close chose.
class CloseOnQuit : public QObject {
 public:
  explicit CloseOnQuit(TZovMCUControl& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != qApp || event->type() != QEvent::Quit) return false;
    window_.close();
    return true;
  }

 private:
  TZovMCUControl& window_;
};

}  // namespace

void TZovMCUControl::SetUpClose() {
  ShutdownWindows = [this](int flags) {
    const int status = RunShutdownCommand(flags);
    if (status != 0)
      HandleAppException(this, QStringLiteral("ExitWindowsEx failed with code ") + QString::number(status));
  };
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    const bool mayAsk = manager.allowsInteraction();
    if (!WMQueryEndSession(mayAsk)) manager.cancel();
    if (mayAsk) manager.release();
  });
  // The service manager's stop and the system's shutdown cannot be refused: the close
  // asks nothing then.
  new zov::TerminationSignals(
      [this](int) {
        EndSessionClose = true;
        close();
      },
      this);
  qApp->installEventFilter(new CloseOnQuit(*this));
}

bool TZovMCUControl::WMQueryEndSession(bool mayAsk) {
  if (mayAsk) {
    if (!ShutdownForm) new TShutdownForm(this);
    if (ShutdownForm->AskShutdown() == TShutdownForm::Answer::Refuse) return false;
  }
  // The session closes the window once it really ends; another program may still refuse.
  EndSessionClose = true;
  return true;
}

void TZovMCUControl::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  bool canClose = false;
  Guarded(this, [&] { FormCloseQuery(canClose); });
  if (!canClose) {
    event->ignore();
    return;
  }
  killTimer_->stop();
  if (closeCursor_) SetBusyCursor(false);
  closeCursor_ = false;
  closed_ = true;
  event->accept();
  Guarded(this, [this] { FormClose(); });
  // The program ends without destroying its windows: the layout is kept now.
  FormDestroy();
  EndProgram();
}

void TZovMCUControl::ResumeAfterRefusedClose() {
  // As at the start, only a card on an alarm line of its own can be reached.
  if (WatchdogNumber == 4 && AlarmComPort > 0) StartCCCVakt(true);
  // The plant goes on in full. A close refused after the emergency dialog's "Shut Down"
  // finds the blinking and the emergency timer stopped: without them the stop switch
  // would go unseen, the card's watchdog armed just now would never be retriggered, and
  // the next emergency stop would hold the dosings for ever.
  if (shown_) blinkTimer_->start();
  if (!noedTimer_->isActive()) noedTimer_->start();
}

void TZovMCUControl::FormCloseQuery(bool& canClose) {
  canClose = false;
  // Once the threads are ending a close asks nothing: it waits like the first one did,
  // and a refusal now would arm the watchdog again with the plant already stopping.
  const bool ask = !ClosingDown && threads_->LiveThreadCount() > 0;
  // A session end or a signal may close the window while a question is open: the
  // answer then comes too late to count.
  auto closedMeanwhile = [this] { return ClosingDown || closed_; };

  // 1
  if (ask) {
    bool dosing = false;
    std::vector<std::pair<QString, QString>> states;
    for (int n = 1; n <= NumberOfWashers; ++n) {
      const bool active = WasherDosingActive[n];
      states.emplace_back(QStringLiteral("WasherDosingActive") + QString::number(n), BoolToText(active));
      dosing = dosing || active;
    }
    for (int n = 1; n <= NumberOfTunnels; ++n) {
      const bool active = TunnelDosingActive[n];
      states.emplace_back(QStringLiteral("TunnelDosingActive") + QString::number(n), BoolToText(active));
      dosing = dosing || active;
    }
    WriteVarFilKeys(QStringLiteral("Dosing"), states);
    // A daily restart time or a stop switch stops the plant with nobody to click.
    const bool dailyRestart = StopTime.isValid() && StopTime > QTime(0, 0);
    if (dosing && !dailyRestart && !EndSessionClose && !StopSwitchClose) {
      zov::MessageBoxRequest box;
      box.caption = TranslatedStatusText(34);
      box.text = TranslatedStatusText(53) + QStringLiteral("\r\r") + TranslatedStatusText(78);
      box.icon = zov::BoxIcon::Error;
      box.buttons = zov::BoxButtons::YesNo;
      const int answer = zov::ShowBox(box);
      if (closedMeanwhile()) return;
      if (answer != zov::IdYes) {
        ResumeAfterRefusedClose();
        return;
      }
    }
  }

  // 2.1
  if (ask && !EndSessionClose && !StopSwitchClose) {
    zov::MessageBoxRequest box;
    box.caption = QStringLiteral("System Stop");
    box.text = TranslatedStatusText(33);
    box.icon = zov::BoxIcon::Warning;
    box.buttons = zov::BoxButtons::YesNo;
    const int answer = zov::ShowBox(box);
    if (closedMeanwhile()) return;
    if (answer != zov::IdYes) {
      RestartRequested = false;
      ResumeAfterRefusedClose();
    } else {
      canClose = true;
    }
  } else {
    canClose = true;
  }

  // 2.2: every thread is asked to end, the supervision and FTP threads too; the window
  // closes when the last of them has ended, or when the kill timer gives up waiting. The
  // operator's re-dose runs are short and end at once when asked: they are waited for.
  if (canClose && TunnelDosing().StopRedosingRuns) TunnelDosing().StopRedosingRuns();
  if (canClose && threads_->StopAllThreads()) {
    canClose = false;
    if (!ClosingDown) {
      SetBusyCursor(true);
      closeCursor_ = true;
      killTimer_->start();
      if (WatchdogNumber == 4) StartCCCVakt(false);
      if (LostComRelay > 8 && McuComPort > 0) {
        bool ok = false;
        SettUtgang(kCloseTag, McuComPort, LostComMCU, LostComRelay, 0, ok);
      }
      ClosingDown = true;
    }
  }

  // 3
  if (MicroSystem > 0) WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("AntPaskIO"), QStringLiteral("0"));
}

void TZovMCUControl::FormClose() {
  // 1
  if (McuComPort > 0) WriteMcuLoadLog();
  // 2
  blinkTimer_->stop();
  if (PlantUtilities().StopPlantViewTimer) PlantUtilities().StopPlantViewTimer();
  for (TMaskinFrameOps* frame : washerFrames_)
    if (frame) frame->SaveValues();
  // 3
  if (McuComPort > 0) {
    for (int mcu = 1; mcu <= NumberOfMCU1; ++mcu) {
      bool ok = false;
      ResetUtganger(kCloseTag, McuComPort, mcu, ok);
    }
  }
  // 4: the locks live as long as the program, so a thread still running after the wait
  // never meets a freed one.
  if (WasherDosing().SaveDosingQueue) WasherDosing().SaveDosingQueue();
  SaveCounterOffsets();
  SaveSettingsOnExit();
  FreeCsvLogLock();
  // 5
  AddMessageLine(false, EventLinePrefix(PlantMachineNumber(), kCloseEventColour) + QStringLiteral("29:") +
                            TranslatedEventText(29));
  // 6
  FreeRecordFileLocks();
  SaveDayGrids(ProductionDate);
  // 7: a line keeps its lock, so a late exchange fails instead of using a closed port.
  if (ioTimer_->isActive() && McuComPort > 0) {
    const QString caption = Caption();
    SetCaption(QStringLiteral("CloseCom"));
    CloseComPort(McuComPort);
    SetCaption(caption);
  }
  if (MicroPortOpen) CloseComPort(MicroComPort);
  if (TermComPort > 0 && TermComPort != McuComPort && TermComPort != AlarmComPort && TermComPort != MicroComPort)
    CloseComPort(TermComPort);
  if (DmisComPort > 0 && DmisComPort != McuComPort && DmisComPort != AlarmComPort && DmisComPort != MicroComPort)
    CloseComPort(DmisComPort);
  // 8
  WriteVarFil(kCloseSection, QStringLiteral("Active"), QStringLiteral("False"));
  // 9: a stop by the switch or the daily restart opens the plain window at the next start.
  if (!StopSwitchClose) {
    for (const ReopenableWindow& window : ReopenableWindows()) {
      const bool open = window.isVisible && window.isVisible();
      WriteVarFil(kCloseSection, window.key, BoolToText(open));
      if (open && window.closeAtEnd) window.closeAtEnd();
    }
    WriteVarFil(kCloseSection, QStringLiteral("Tunnel"),
                BoolToText(tunnelView_ && tunnelView_->Window() && tunnelView_->Window()->isVisible()));
    if (EnergySystemCount > 0)
      WriteVarFil(kCloseSection, QStringLiteral("ShowHeatExchanger"),
                  BoolToText(!energyForms_.empty() && energyForms_[0] && energyForms_[0]->isVisible()));
  }
  // 10
  WriteVarFil(kCloseSection, QStringLiteral("Production"), produsert1_->text());
  WriteVarFil(kCloseSection, QStringLiteral("HideWashers"), BoolToText(hideWashersAction_->isChecked()));
  WriteVarFil(kCloseSection, QStringLiteral("UpDate"), QString::number(UpgradeState.load()));
  if (airPressurePanel_->isVisibleTo(topPanel_))
    WriteVarFil(kCloseSection, QStringLiteral("LuftTrykk"), airPressurePanel_->text());
  if (waterPressurePanel_->isVisibleTo(topPanel_))
    WriteVarFil(kCloseSection, QStringLiteral("VannTrykk"), waterPressurePanel_->text());
  WriteVarFil(kCloseSection, QStringLiteral("Change"), BoolToText(changeAction_->isChecked()));
  WriteVarFil(kCloseSection, QStringLiteral("Showbigbuttons"), BoolToText(showBigButtonsAction_->isChecked()));
  // 11: a daily restart sets both flags and restarts.
  exitCode_ = kExitNormal;
  if (StopSwitchClose) exitCode_ = kExitStopSwitch;
  if (RestartRequested) exitCode_ = rebootCheckBox_->isChecked() ? kExitReboot : kExitRestart;
  if (RequestedExitCode != kExitNormal) exitCode_ = RequestedExitCode;
  // 12
  if (WatchdogActive && WatchdogNumber == 1 && ShellStart().StopWatchdogChip) ShellStart().StopWatchdogChip();
  if (WatchdogActive && WatchdogNumber == 4 && AlarmComPort > 0) StartCCCVakt(false);
  // 13
  if (AlarmComPort > 0 && AlarmComPort != McuComPort && AlarmComPort != MicroComPort) CloseComPort(AlarmComPort);
  // 14: the folders share the data folder unless set up apart, so only the kinds the
  // plant writes there by day go.
  const int deleteYears = ReadVarFilInt(kCloseSection, QStringLiteral("DeleteYears"), 0);
  if (deleteYears > 0) {
    const int year = zov::Now().date().year() - deleteYears;
    const QStringList kinds = ClosingCleanupPatterns();
    for (const QString& folder : {LoggDir, ProdDir, AlarmDir, ErrorDir, ProdDir + QStringLiteral("pdf/"),
                                  ProdDir + QStringLiteral("delivered/")})
      DeleteFilesBefore(folder, year, kinds);
  }
  // 15
  DeleteOldFiles(SynkDir + QStringLiteral("*.*"), kSyncFolderDays);
  // 16
  if (XEMail) KillProcessByName(QStringLiteral("smtp_mail.exe"));
  KillProcessByName(QStringLiteral("Pomrasync.exe"));
}

void TZovMCUControl::EndProgram() {
  if (ShellStart().StopPlsServer) ShellStart().StopPlsServer();
  ProgramEnd()(exitCode_, threads_->RunningThreadObjects() > 0);
}

void TZovMCUControl::DeleteOldFiles(const QString& mask, int days) {
  QString folder, pattern;
  SplitMask(mask, folder, pattern);
  DeleteFilesWrittenBefore(folder, {pattern}, zov::Now().addDays(-days), true);
}

int TZovMCUControl::RunShutdownCommand(int flags) {
  QStringList parts = ShutdownCommandParts((flags & kRebootFlag) != 0);
  if (parts.isEmpty()) return -1;
  const QString program = parts.takeFirst();
  return RunProgramForStatus(program, parts, kShutdownCommandTimeoutMs);
}
