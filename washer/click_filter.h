#pragma once
// Pictures and texts of the process pictures and card windows act on a left click, as
// the buttons do. The handler gets the keys held at the click (Ctrl chooses another
// action on some texts).
#include <QEvent>
#include <QMouseEvent>
#include <QObject>

#include <functional>
#include <utility>

class LeftClickFilter : public QObject {
 public:
  LeftClickFilter(QObject* owner, std::function<void(Qt::KeyboardModifiers)> handler)
      : QObject(owner), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        handler_(mouse->modifiers());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::KeyboardModifiers)> handler_;
};

// `handler` runs at every left click on `control`.
inline void OnLeftClick(QObject* control, std::function<void(Qt::KeyboardModifiers)> handler) {
  control->installEventFilter(new LeftClickFilter(control, std::move(handler)));
}
inline void OnLeftClick(QObject* control, std::function<void()> handler) {
  OnLeftClick(control, [h = std::move(handler)](Qt::KeyboardModifiers) { h(); });
}
