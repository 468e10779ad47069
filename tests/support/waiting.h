#pragma once
// Waiting for a condition other threads bring about, with a deadline that only keeps a
// broken build from hanging the run.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace zov::test {

// Runs the main thread's event loop until `done`: for threads whose calls the main thread
// serves meanwhile. Between looks it sleeps in the event loop, which a posted call wakes
// at once: a busy loop here would take the processor from the very threads it waits for,
// and with a full machine a test of a second would take half a minute.
inline bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
  const QDeadlineTimer deadline(timeoutMs);
  QEventLoop loop;
  QTimer look;
  look.setSingleShot(true);
  look.setTimerType(Qt::PreciseTimer);
  QObject::connect(&look, &QTimer::timeout, &loop, &QEventLoop::quit);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    look.start(1);
    loop.exec();
  }
  return true;
}

// Waits for `done` while the main thread serves no events: it looks every millisecond.
inline bool PollUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zov::test
