#include "core/program_start.h"

#include "core/application.h"
#include "core/builtin_passwords.h"
#include "core/directories.h"
#include "core/message_boxes.h"
#include "core/record_files.h"
#include "core/translation.h"
#include "platform/single_instance.h"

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
  const struct ForgetHeldInstance {
    ~ForgetHeldInstance() { HeldInstance = nullptr; }
  } forget;
  if (!instance.LockProblem().isEmpty())
    ShowErrorBox(QStringLiteral("Warning !!!"),
                 QStringLiteral("The check for another running copy of the program could not use its lock file ") +
                     instance.LockProblem() + QStringLiteral(".\r\rThe program starts; make sure that no other "
                                                             "copy runs on this PC."));

  LoadDirectories();
  LoadTestMode();
  MoveBuiltinPasswordsToSecrets();
  if (hooks.upgradeRecordFiles) hooks.upgradeRecordFiles();
  LoadLanguageFile();
  for (const auto& step : hooks.unitStartup)
    if (step) step();

  HintPause hintPause;
  app.installEventFilter(&hintPause);

  if (hooks.createForms) mainWindow = hooks.createForms();
  if (hooks.translateAllForms) hooks.translateAllForms();
  const int exitCode = QApplication::exec();
  // The tunnel graphic's table stays open from its first use until the program ends.
  CloseGrafRecFile();
  return exitCode;
}

void ReleaseSingleInstance() {
  if (HeldInstance) HeldInstance->Release();
}
