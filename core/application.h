#pragma once
// The program's application object. Every event of every window passes through it, so an
// exception that escapes a handler of any window (a click, a timer, a queued call, a
// paint) ends here instead of unwinding the event loop and ending the program. It goes
// to the one exception handler of the application, which the main window installs, and
// the program goes on with the next event.
//
// An exception in another thread's event loop never reaches a window: it becomes a line
// of the yearly run-time error file, as every thread's own catch writes.
//
// The application is named after the program and has no display name of its own, so the
// window system shows every caption as the window sets it, with nothing appended.
#include <QApplication>
#include <QString>

#include <functional>

class QObject;

// `sender`: the object whose handler raised (the receiver of the event); `message`: the
// exception's text.
using AppExceptionHandler = std::function<void(const QObject* sender, const QString& message)>;

// Installs the application's exception handler; an empty one takes it away. Until one is
// installed, an exception goes to the run-time error file with the sender's class.
void SetAppExceptionHandler(AppExceptionHandler handler);

// Hands an exception caught in the main thread to the handler; elsewhere, or without a
// handler, it becomes a run-time error line. A handler that throws in turn leaves a
// line as well.
void HandleAppException(const QObject* sender, const QString& message);

// The class name of an exception's sender, as the handler shows it; empty for none.
QString SenderClassName(const QObject* sender);

class TZovApplication : public QApplication {
  Q_OBJECT

 public:
  // Named after the program; window captions stay exactly the windows' own texts.
  TZovApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};
