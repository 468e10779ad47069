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
  return IdOk;
}

int ShowOnThisThread(const MessageBoxRequest& r) {
  QMessageBox box;
  box.setWindowTitle(r.caption);
  box.setText(ShownLineBreaks(r.text));
  switch (r.icon) {
    case BoxIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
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
  const int wanted = r.defaultResult ? r.defaultResult : FirstButton(r.buttons);
  for (const Choice& c : choices)
    if (c.result == wanted) box.setDefaultButton(c.button);
  box.setWindowModality(Qt::ApplicationModal);
  box.raise();
  box.activateWindow();
  const int pressed = box.exec();
  for (const Choice& c : choices)
    if (c.button == pressed) return c.result;
  // Closed by the window's close button: what Escape gives.
  return (r.buttons == BoxButtons::Ok) ? IdOk : (r.buttons == BoxButtons::YesNo ? IdNo : IdCancel);
}

}  // namespace

QString ShownLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void SetBoxHandler(BoxHandler handler) {
  std::lock_guard<std::mutex> guard(gHandlerLock);
  gHandler = std::move(handler);
}

int ShowBox(const MessageBoxRequest& request) {
  BoxHandler handler;
  {
    std::lock_guard<std::mutex> guard(gHandlerLock);
    handler = gHandler;
  }
  if (handler) return handler(request);

  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) {
    // No windows to show a box in: say it where an operator or a log will see it.
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
    return FirstButton(request.buttons);
  }
  if (QThread::currentThread() == app->thread()) return ShowOnThisThread(request);
  int result = FirstButton(request.buttons);
  QMetaObject::invokeMethod(
      app, [&] { result = ShowOnThisThread(request); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace zov
