/*
 * Routes each message box request to one of three places: an installed handler, stderr when there
 * is no QApplication, or a QMessageBox on the GUI thread. The handler is shared state guarded by
 * gHandlerLock. ShowBox waits for an answer, handing a worker thread's request to the GUI thread
 * and blocking until the box closes. ShowBoxWithoutWaiting never waits. ShowOnThisThread maps
 * BoxButtons to toolkit buttons and maps the pressed one back to a BoxResult.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace zov {
namespace {

std::mutex gHandlerLock;
BoxHandler gHandler;

// The answer of a set's first button; it is the default button and also the answer when no box can
// be shown.
int FirstButton(BoxButtons b) {
  switch (b) {
    case BoxButtons::Ok:
    case BoxButtons::OkCancel:
      return IdOk;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel:
      return IdYes;
    case BoxButtons::RetryCancel:
      return IdRetry;
  }
  // Reached only for a value outside the enum.
  return IdOk;
}

QMessageBox::Icon ShownIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None: return QMessageBox::NoIcon;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// A copy is taken under the lock, so the handler runs with the lock released and may itself call
// SetBoxHandler.
BoxHandler CurrentHandler() {
  std::lock_guard<std::mutex> guard(gHandlerLock);
  return gHandler;
}

// No windows to show a box in: say it where an operator or a log will see it.
void PrintBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
}

int ShowOnThisThread(const MessageBoxRequest& r) {
  QMessageBox box;
  box.setWindowTitle(r.caption);
  box.setText(ShownLineBreaks(r.text));
  box.setIcon(ShownIcon(r.icon));
  // Pairs each toolkit button with the result returned for it.
  struct Choice {
    QMessageBox::StandardButton button;
    int result;
  };
  std::vector<Choice> choices;
  switch (r.buttons) {
    case BoxButtons::Ok: choices = {{QMessageBox::Ok, IdOk}}; break;
    case BoxButtons::OkCancel: choices = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}}; break;
    case BoxButtons::YesNo: choices = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}}; break;
    case BoxButtons::YesNoCancel:
      choices = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}, {QMessageBox::Cancel, IdCancel}};
      break;
    case BoxButtons::RetryCancel: choices = {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const Choice& c : choices) set |= c.button;
  box.setStandardButtons(set);
  // A defaultResult that is not in the set, such as IdRetry with YesNo, leaves the box without a
  // chosen default.
  const int wanted = r.defaultResult ? r.defaultResult : FirstButton(r.buttons);
  for (const Choice& c : choices)
    if (c.result == wanted) box.setDefaultButton(c.button);
  box.setWindowModality(Qt::ApplicationModal);
  box.raise();
  box.activateWindow();
  // exec gives the standard button value that was pressed.
  const int pressed = box.exec();
  for (const Choice& c : choices)
    if (c.button == pressed) return c.result;
  // Closed by the window's close button: what Escape gives.
  return (r.buttons == BoxButtons::Ok) ? IdOk : (r.buttons == BoxButtons::YesNo ? IdNo : IdCancel);
}

}  // namespace

QString ShownLineBreaks(QString text) {
  // CR LF is replaced first, so "a\r\nb" becomes "a\nb" rather than two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void SetBoxHandler(BoxHandler handler) {
  std::lock_guard<std::mutex> guard(gHandlerLock);
  gHandler = std::move(handler);
}

int ShowBox(const MessageBoxRequest& request) {
  // An installed handler takes every request, even when no application exists.
  if (const BoxHandler handler = CurrentHandler()) return handler(request);

  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) {
    PrintBox(request);
    // The request is only printed, and answered as if the first button had been pressed.
    return FirstButton(request.buttons);
  }
  if (QThread::currentThread() == app->thread()) return ShowOnThisThread(request);
  // Preset to the first button, so a call that never runs the lambda still gives a defined answer.
  int result = FirstButton(request.buttons);
  // The worker blocks until the lambda has run on the GUI thread, so capturing result and request
  // by reference holds for that whole time.
  QMetaObject::invokeMethod(
      app, [&] { result = ShowOnThisThread(request); }, Qt::BlockingQueuedConnection);
  return result;
}

void ShowBoxWithoutWaiting(const MessageBoxRequest& request) {
  if (const BoxHandler handler = CurrentHandler()) {
    handler(request);
    return;
  }
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) {
    PrintBox(request);
    return;
  }
  // The box closes itself; nobody waits for it. A notice has only the OK button.
  QMetaObject::invokeMethod(app, [request] {
    auto* box = new QMessageBox(ShownIcon(request.icon), request.caption, ShownLineBreaks(request.text),
                                QMessageBox::Ok);
    // The box deletes itself when closed, since nothing keeps a pointer to it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
  }, QThread::currentThread() == app->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

}  // namespace zov
