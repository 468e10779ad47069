#include "core/application.h"

#include "core/program_start.h"
#include "core/text_logs.h"

#include <QThread>

#include <cxxabi.h>
#include <exception>

namespace {

AppExceptionHandler& InstalledHandler() {
  static AppExceptionHandler handler;
  return handler;
}

bool InMainThreadOfApplication() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void WriteExceptionLine(const QObject* sender, const QString& message) {
  const QString module = SenderClassName(sender);
  AppendRuntimeErrorLine(module.isEmpty() ? QStringLiteral("Application") : module, message);
}

}  // namespace

QString SenderClassName(const QObject* sender) {
  return sender ? QString::fromLatin1(sender->metaObject()->className()) : QString();
}

void SetAppExceptionHandler(AppExceptionHandler handler) { InstalledHandler() = std::move(handler); }

void HandleAppException(const QObject* sender, const QString& message) {
  // The handler shows a box: only the main thread may, and it alone installs and reads it.
  if (!InMainThreadOfApplication() || !InstalledHandler()) {
    WriteExceptionLine(sender, message);
    return;
  }
  // A copy: the handler's box runs events, and one of them may install another handler.
  const AppExceptionHandler handler = InstalledHandler();
  try {
    handler(sender, message);
  } catch (...) {
    WriteExceptionLine(sender, message);
    const QString own = CurrentExceptionText(QString());
    if (!own.isEmpty()) WriteExceptionLine(sender, own);
  }
}

TZovApplication::TZovApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The name only. A display name of its own would be appended to every window's caption
  // by the window system ("Startup error — Zov-Control"), and the captions are the
  // program's own texts.
  setApplicationName(QString::fromLatin1(kApplicationTitle));
}

bool TZovApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (abi::__forced_unwind&) {
    // A thread being cancelled unwinds through here; that must go on to its end.
    throw;
  } catch (...) {
    HandleAppException(receiver, CurrentExceptionText(QStringLiteral("unknown exception")));
  }
  return false;
}
