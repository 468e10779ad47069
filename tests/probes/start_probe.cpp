// Runs the program's start sequence with a stand-in main window, for the tests of the
// single-instance check. It prints what happens on stdout:
// FIRST when it became the running copy, RESTORED when a later copy restored its
// minimised window (then it ends with code 5), BOX:<caption> for every message box.
// Started with the argument "release", it gives up its claim right after FIRST and
// prints RELEASED, then runs on.
#include "core/program_start.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool release = argc > 1 && std::strcmp(argv[1], "release") == 0;
  zov::SetBoxHandler([](const zov::MessageBoxRequest& r) {
    std::printf("BOX:%s\n", qPrintable(r.caption));
    std::fflush(stdout);
    return int(zov::IdOk);
  });
  ProgramStartHooks hooks;
  hooks.createForms = [release] {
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
    if (release) {
      ReleaseSingleInstance();
      std::printf("RELEASED\n");
      std::fflush(stdout);
    }
    return window;
  };
  return RunProgram(argc, argv, hooks);
}
