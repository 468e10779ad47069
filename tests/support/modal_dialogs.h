#pragma once
// Plays the user on a modal dialog the program opens: the action runs on the next modal
// dialog of that kind once the dialog's own event loop runs. A dialog may handle events
// while it is being shown, before that loop starts; closed then, its loop would never end.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <functional>

namespace zov::test {

template <typename Dialog>
void WhenModal(std::function<void(Dialog*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  const int level = QThread::currentThread()->loopLevel();
  QObject::connect(timer, &QTimer::timeout, [timer, act, level] {
    if (QThread::currentThread()->loopLevel() <= level) return;
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(dialog);
  });
  timer->start();
}

// Types `name` into the toolkit's file dialog and presses its accept button, as a user
// would (selectFile leaves a focused name field as it is).
inline void ChooseInFileDialog(QFileDialog* dialog, const QString& name) {
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
  static_cast<QDialog*>(dialog)->accept();
}

}  // namespace zov::test
