#pragma once
// Operator terminals on a multidrop line: a frame is CR, two address digits, the text
// and CR; the poll's text is ESC "p". Each poll is answered from the terminal's script
// (the address digits, the answer and CR; or silence), an empty answer when the script is
// done; every other text is recorded per terminal.
#include "tests/support/sim_controller_line.h"

#include <QStringList>

#include <deque>
#include <map>

namespace zov::test {

class SimTerminal : public SimControllerLine {
 public:
  explicit SimTerminal(const PtyPair& pty);
  ~SimTerminal() override;

  // The next answers of the terminal at `address`; none for a silent poll.
  void Script(int address, std::initializer_list<std::optional<QString>> answers);
  QStringList Texts(int address) const;
  int Polls(int address) const;

 protected:
  qsizetype FrameLength(const QByteArray& pending) const override;
  std::optional<QByteArray> Answer(const QByteArray& frame) override;

 private:
  std::map<int, std::deque<std::optional<QString>>> scripts_;
  std::map<int, QStringList> texts_;
  std::map<int, int> polls_;
};

}  // namespace zov::test
