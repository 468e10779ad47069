// The yardstick of the start-up benchmark: a Qt program with one window and nothing
// else, shown from the event loop as the program's main window is, which writes "shown"
// to stdout once that showing is complete and ends at once. With the argument "text" the
// window holds one line of text, which is what makes a program load its fonts.
#include "benchmarks/shown_mark.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(800, 600);
  if (argc > 1 && std::strcmp(argv[1], "text") == 0) (new QLabel(QStringLiteral("Start of the plant"), &window))->move(20, 20);
  window.installEventFilter(new ShownMark(&window));
  QTimer::singleShot(0, &window, [&window] { window.show(); });
  return QApplication::exec();
}
