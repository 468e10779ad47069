#pragma once
// Plays the user on the program's question prompt: each prompt that opens takes the next
// scripted reply (none left: it is left by Exit, with an empty answer) and what it
// showed is kept.
#include <QObject>
#include <QString>

#include <deque>
#include <vector>

class TAskForm;

namespace zov::test {

class PromptPlayer : public QObject {
 public:
  struct Seen {
    QString title, heading, text;  // text: the answer field as it opened
    bool masked = false;
  };
  struct Reply {
    QString text;
    bool ok;
  };

  explicit PromptPlayer(TAskForm& form);
  ~PromptPlayer() override;

  void Script(std::deque<Reply> replies) { replies_ = std::move(replies); }
  void Queue(const QString& text, bool ok = true) { replies_.push_back({text, ok}); }
  std::size_t Pending() const { return replies_.size(); }

  std::vector<Seen> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Play();

  TAskForm& form_;
  std::deque<Reply> replies_;
};

}  // namespace zov::test
