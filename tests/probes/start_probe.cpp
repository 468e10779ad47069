// Runs the program's start sequence with a stand-in main window, for the tests of the
// single-instance check. It prints what happens on stdout:
// FIRST when it became the running copy, RESTORED when a later copy restored its
// minimised window (then it ends with code 5), BOX:<caption> for every message box.
// Started with the argument "release", it gives up its claim right after FIRST and
// prints RELEASED, then runs on. Started with "graf", it opens the tunnel graphic's table,
// ends with code 7 and, after the start sequence has returned, prints whether the table
// is still open (GRAF OPEN or GRAF CLOSED). Started with "application", it prints the
// class of its application object (APPLICATION <class>) and the display name the
// application has once renamed to "Renamed" (DISPLAY <name>), then ends with code 0.
// Started with "boxes", it shows message boxes on screen instead of printing them and
// prints SHOWN:<caption> for every box open when its main window is made. Started with
// "slowstep", a start step before the windows prints STEP BEGUN, waits for SIGTERM or
// SIGHUP, then finishes and prints STEP DONE.
#include "core/program_start.h"
#include "core/record_files.h"
#include "platform/message_box.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool release = argc > 1 && std::strcmp(argv[1], "release") == 0;
  const bool graf = argc > 1 && std::strcmp(argv[1], "graf") == 0;
  const bool application = argc > 1 && std::strcmp(argv[1], "application") == 0;
  const bool boxes = argc > 1 && std::strcmp(argv[1], "boxes") == 0;
  const bool slowStep = argc > 1 && std::strcmp(argv[1], "slowstep") == 0;
  if (!boxes)
    zov::SetBoxHandler([](const zov::MessageBoxRequest& r) {
      std::printf("BOX:%s\n", qPrintable(r.caption));
      std::fflush(stdout);
      return int(zov::IdOk);
    });
  ProgramStartHooks hooks;
  if (slowStep)
    hooks.unitStartup.push_back([] {
      std::printf("STEP BEGUN\n");
      std::fflush(stdout);
      for (int waited = 0; zov::NotedTerminationSignal() == 0 && waited < 15000; waited += 10) QThread::msleep(10);
      std::printf("STEP DONE\n");
      std::fflush(stdout);
    });
  hooks.createForms = [release, graf, application] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
        std::printf("SHOWN:%s\n", qPrintable(widget->windowTitle()));
    auto* window = new QWidget;
    window->setWindowTitle(QString::fromLatin1(kApplicationTitle));
    window->showMinimized();
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window] {
      if (!window->isMinimized()) {
        std::printf("RESTORED\n");
        std::fflush(stdout);
        QCoreApplication::exit(5);
      }
    });
    poll->start(20);
    std::printf("FIRST title=%s\n", qPrintable(QCoreApplication::applicationName()));
    std::fflush(stdout);
    if (application) {
      std::printf("APPLICATION %s\n", QCoreApplication::instance()->metaObject()->className());
      const QString name = QCoreApplication::applicationName();
      QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
      std::printf("DISPLAY %s\n", qPrintable(QGuiApplication::applicationDisplayName()));
      QCoreApplication::setApplicationName(name);
      std::fflush(stdout);
      QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    if (graf) {
      OpenGrafRecFile();
      QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    }
    if (release) {
      ReleaseSingleInstance();
      std::printf("RELEASED\n");
      std::fflush(stdout);
    }
    return window;
  };
  const int code = RunProgram(argc, argv, hooks);
  if (graf) {
    bool open = false;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
      open = open || fd.symLinkTarget().endsWith(QStringLiteral("/Graf4.Rec"));
    std::printf(open ? "GRAF OPEN\n" : "GRAF CLOSED\n");
  }
  return code;
}
