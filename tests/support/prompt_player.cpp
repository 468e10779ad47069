/*
 * Answers the prompt form for a test: each Show of the form schedules Play, which records what the
 * prompt shows, then types the next scripted reply and clicks OK or Avbryt.
 */
#include "tests/support/prompt_player.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/ask_form.h"

namespace zov::test {

PromptPlayer::PromptPlayer(TAskForm& form) : form_(form) { form_.installEventFilter(this); }

PromptPlayer::~PromptPlayer() { form_.removeEventFilter(this); }

bool PromptPlayer::eventFilter(QObject*, QEvent* event) {
  // Deferred to the event loop so Play runs after showing is done; returning false lets the form
  // handle the event too.
  if (event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { Play(); });
  return false;
}

void PromptPlayer::Play() {
  if (!form_.isVisible()) return;
  seen.push_back({form_.windowTitle(), form_.Heading->text(), form_.Answer->text(),
                  form_.Answer->echoMode() == QLineEdit::Password});
  Reply reply{QString(), false};
  if (!replies_.empty()) {
    reply = replies_.front();
    replies_.pop_front();
  }
  form_.Answer->setText(reply.text);
  (reply.ok ? form_.OK : form_.Avbryt)->click();
}

}  // namespace zov::test
