#pragma once
// For the processes the start-up benchmark times: watches a window and, once its first
// showing is complete (its show handlers have run, which happens before the next turn of
// the event loop), writes "shown" to stdout and ends the process at once, without a close.
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

class ShownMark : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) QTimer::singleShot(0, [] {
        static const char kShown[] = "shown\n";
        [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kShown, sizeof kShown - 1);
        std::_Exit(0);
      });
    return false;
  }
};
