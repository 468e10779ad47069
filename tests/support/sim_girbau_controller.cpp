/*
 * Girbau controllers on a SimControllerLine. FrameLength cuts the collected bytes into frames.
 * Answer checks each frame's start byte and XOR checksum, then uses ReplyFrame to build the reply
 * from the answer set for that address and command. A malformed frame, or an address and command
 * with no answer set, gets no reply.
 */
#include "tests/support/sim_girbau_controller.h"

namespace zov::test {

SimGirbauController::SimGirbauController(const PtyPair& pty) : SimControllerLine(pty) { Start(); }

SimGirbauController::~SimGirbauController() { Stop(); }

void SimGirbauController::SetAnswer(std::uint8_t address, std::uint8_t command, const QByteArray& answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[{address, command}] = answer;
}

std::uint8_t SimGirbauController::Checksum(const QByteArray& bytes) {
  int x = 0;
  for (char c : bytes) x ^= static_cast<unsigned char>(c);
  // A sum of 2 would equal STX, so it goes out as 3. Answer checks with the same mapping.
  return static_cast<std::uint8_t>(x == 2 ? 3 : x);
}

QByteArray SimGirbauController::ReplyFrame(std::uint8_t address, std::uint8_t command, const QByteArray& answer) {
  QByteArray frame;
  frame.append('\x02');
  // N is one less than the answer's length. For example, a 3-byte answer gives N = 2 and an 8-byte
  // frame, which is N + 6.
  frame.append(static_cast<char>(answer.size() - 1));
  frame.append(static_cast<char>(address));
  frame.append(static_cast<char>(command));
  frame.append(answer);
  frame.append(static_cast<char>(Checksum(frame)));
  return frame;
}

qsizetype SimGirbauController::FrameLength(const QByteArray& pending) const {
  if (pending.isEmpty()) return 0;
  if (pending[0] != '\x02') {
    const qsizetype start = pending.indexOf('\x02');
    return start < 0 ? pending.size() : start;  // junk before a frame counts as a frame
  }
  if (pending.size() < 2) return 0;
  // The frame is four header bytes, N + 1 answer bytes and the checksum, so N + 6 bytes in all.
  // Returning 0 means waiting for more bytes.
  const qsizetype length = static_cast<unsigned char>(pending[1]) + 6;
  return pending.size() >= length ? length : 0;
}

std::optional<QByteArray> SimGirbauController::Answer(const QByteArray& frame) {
  if (frame.size() < 6 || frame[0] != '\x02') return std::nullopt;
  if (Checksum(frame.left(frame.size() - 1)) != static_cast<unsigned char>(frame.back())) return std::nullopt;
  const auto address = static_cast<std::uint8_t>(frame[2]);
  const auto command = static_cast<std::uint8_t>(frame[3]);
  const auto found = answers_.find({address, command});
  if (found == answers_.end()) return std::nullopt;
  return ReplyFrame(address, command, found->second);
}

}  // namespace zov::test
