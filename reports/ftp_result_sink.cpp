/*
 * Keeps the FTP thread's recent result lines and last status line in one object of the main thread
 * and passes each new line to the status window's hooks; RunInThreadOf is how the thread reaches
 * it and waits.
 */
#include "reports/ftp_result_sink.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void TFtpResultSink::AddResultLine(const QString& line) {
  lines_.append(line);
  while (lines_.size() > kKeptLines) lines_.removeFirst();
  if (onResultLine) onResultLine(line);
}

void TFtpResultSink::SetStatusLine(const QString& line) {
  status_ = line;
  if (onStatusLine) onStatusLine(line);
}

void TFtpResultSink::Clear() {
  lines_.clear();
  status_.clear();
}

TFtpResultSink& FtpResultSink() {
  static TFtpResultSink* sink = [] {
    auto* s = new TFtpResultSink;
    // Owned by the main thread whichever thread asks first.
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *sink;
}

void RunInThreadOf(QObject* target, const std::function<void()>& call) {
  if (!target || target->thread() == QThread::currentThread()) {
    call();
    return;
  }
  // The same-thread check above keeps this blocking call off the target's own thread, where it
  // would wait forever.
  QMetaObject::invokeMethod(target, call, Qt::BlockingQueuedConnection);
}
