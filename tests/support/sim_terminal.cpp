/*
 * Simulates terminals on a controller line, where a frame is CR, two decimal address digits, text
 * and CR. The text ESC p is a poll: it is counted and answered with the address's next scripted
 * reply. Any other text is kept per address for Texts. Script, Texts and Polls take the line's
 * lock.
 */
#include "tests/support/sim_terminal.h"

namespace zov::test {

SimTerminal::SimTerminal(const PtyPair& pty) : SimControllerLine(pty) { Start(); }

SimTerminal::~SimTerminal() { Stop(); }

void SimTerminal::Script(int address, std::initializer_list<std::optional<QString>> answers) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& answer : answers) scripts_[address].push_back(answer);
}

QStringList SimTerminal::Texts(int address) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = texts_.find(address);
  return found == texts_.end() ? QStringList() : found->second;
}

int SimTerminal::Polls(int address) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = polls_.find(address);
  return found == polls_.end() ? 0 : found->second;
}

qsizetype SimTerminal::FrameLength(const QByteArray& pending) const {
  if (pending.isEmpty()) return 0;
  // Bytes before a CR form a frame of their own, which Answer then ignores. For "xx\r05\x1Bp\r"
  // the lengths are 2 and then 6.
  if (pending[0] != '\r') {
    const qsizetype start = pending.indexOf('\r');
    return start < 0 ? pending.size() : start;
  }
  // A frame that starts with CR reaches through the next CR. Without one, 0 waits for more bytes.
  const qsizetype end = pending.indexOf('\r', 1);
  return end < 0 ? 0 : end + 1;
}

std::optional<QByteArray> SimTerminal::Answer(const QByteArray& frame) {
  if (frame.size() < 4 || frame[0] != '\r') return std::nullopt;
  bool ok = false;
  // The address is read as decimal, unlike the hex address of the Primus line.
  const int address = frame.mid(1, 2).toInt(&ok);
  if (!ok) return std::nullopt;
  const QByteArray text = frame.mid(3, frame.size() - 4);
  if (text != "\x1Bp") {
    texts_[address] << QString::fromLatin1(text);
    return std::nullopt;
  }
  ++polls_[address];
  // With the script empty, a poll answers an empty text. A scripted nullopt stays silent.
  std::optional<QString> answer = QString();
  auto& script = scripts_[address];
  if (!script.empty()) {
    answer = script.front();
    script.pop_front();
  }
  if (!answer) return std::nullopt;
  // The reply is the two address digits, the answer in Latin-1 and a CR, without a leading CR.
  return frame.mid(1, 2) + answer->toLatin1() + '\r';
}

}  // namespace zov::test
