#include "core/program_start.h"

#include "core/application.h"
#include "core/directories.h"
#include "core/translation.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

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

  LoadDirectories();
  LoadTestMode();
  if (hooks.upgradeRecordFiles) hooks.upgradeRecordFiles();
  LoadLanguageFile();
  for (const auto& step : hooks.unitStartup)
    if (step) step();

  const QString title = QString::fromLatin1(kApplicationTitle);

  QPointer<QWidget> mainWindow;
  zov::SingleInstance instance(title, [&mainWindow] { BringWindowForward(mainWindow); });
  if (!instance.Claim()) return 0;

  HintPause hintPause;
  app.installEventFilter(&hintPause);

  if (hooks.createForms) mainWindow = hooks.createForms();
  if (hooks.translateAllForms) hooks.translateAllForms();
  return QApplication::exec();
}
