#include "core/program_start.h"

#include "core/application.h"
#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/record_files.h"
#include "core/text_logs.h"
#include "core/translation.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

// The running copy's claim, while RunProgram holds it.
zov::SingleInstance* HeldInstance = nullptr;

// Hints stay up one minute.
class HintPause : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->toolTip().isEmpty()) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), 60000);
    return true;
  }
};

}  // namespace

void BringWindowForward(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) {
    window->showNormal();
  } else {
    window->show();
    window->raise();
    window->activateWindow();
  }
}

int RunProgram(int& argc, char** argv, const ProgramStartHooks& hooks) {
  // From the first moment the service manager's stop and the session's end are only
  // noted: the start ends cleanly between two of its steps, never in the middle of one.
  // Once the main window watches them, they close it as its close does.
  zov::NoteTerminationSignals();
  const auto stopRequested = [] { return zov::NotedTerminationSignal() != 0 && !zov::TerminationSignalsWatched(); };

  // The application object comes first here: the start-up work below may show boxes.
  TZovApplication app(argc, argv);

  const QString title = QString::fromLatin1(kApplicationTitle);

  // The check for a running copy comes before any start-up work that writes (directory
  // settings, record upgrade, lines), so that a second copy changes nothing under the
  // running one.
  QPointer<QWidget> mainWindow;
  zov::SingleInstance instance(title, [&mainWindow] { BringWindowForward(mainWindow); });
  if (!instance.Claim()) return 0;
  HeldInstance = &instance;
  const struct EndOfRun {
    ~EndOfRun() {
      // The tunnel graphic's table stays open from its first use until the program ends.
      CloseGrafRecFile();
      HeldInstance = nullptr;
    }
  } endOfRun;
  if (stopRequested()) return 0;

  LoadDirectories();
  LoadTestMode();
  MoveBuiltinPasswordsToSecrets();
  // Only now is the error folder known. Nothing here waits for an operator: the PC may
  // be unattended.
  const QString module = QStringLiteral("Single copy check");
  if (!instance.Squatter().isEmpty())
    AppendRuntimeErrorLine(module, QStringLiteral("Not a copy of the program: ") + instance.Squatter() +
                                       QStringLiteral("; this copy starts"));
  if (!instance.LockProblem().isEmpty()) {
    const QString text = QStringLiteral("The check for another running copy of the program could not use its lock file ") +
                         instance.LockProblem() +
                         QStringLiteral(".\r\rThe program starts; make sure that no other copy runs on this PC.");
    AppendRuntimeErrorLine(module, text);
    zov::ShowBoxWithoutWaiting({QStringLiteral("Warning !!!"), text, zov::BoxIcon::Error, zov::BoxButtons::Ok});
  }
  if (stopRequested()) return 0;
  if (hooks.upgradeRecordFiles) hooks.upgradeRecordFiles();
  if (stopRequested()) return 0;
  LoadLanguageFile();
  for (const auto& step : hooks.unitStartup) {
    if (step) step();
    if (stopRequested()) return 0;
  }

  HintPause hintPause;
  app.installEventFilter(&hintPause);

  if (hooks.createForms) mainWindow = hooks.createForms();
  // A main window that watches the signals has taken over a noted one: it closes itself
  // once the event loop runs.
  if (stopRequested()) return 0;
  if (hooks.translateAllForms) hooks.translateAllForms();
  return QApplication::exec();
}

void ReleaseSingleInstance() {
  if (HeldInstance) HeldInstance->Release();
}
