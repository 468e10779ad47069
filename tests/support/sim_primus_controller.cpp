/*
 * Simulates Primus washer controllers on a controller line. FrameLength tells how many pending
 * bytes make one frame, and Answer turns a frame into a reply or into silence. Requests and
 * replies are built by the same SimPrimusFrame, so a request is answered only if it matches, byte
 * for byte, the frame the controller would build itself. SetStatus fills the per-address status
 * table that Answer reads.
 */
#include "tests/support/sim_primus_controller.h"

namespace zov::test {
namespace {

QByteArray SimPrimusHex(int value) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray out;
  // Only the low byte is written, as two upper-case digits. For example, 0x13A gives "3A".
  out.append(digits[(value >> 4) & 0xF]);
  out.append(digits[value & 0xF]);
  return out;
}

QByteArray SimPrimusFrame(int address, const QByteArray& text, bool lowerCaseSum) {
  QByteArray frame;
  frame.append('\x01');
  frame.append(SimPrimusHex(address));
  frame.append('\x02');
  frame.append(text);
  frame.append('\x03');
  int sum = 0;
  // The sum runs from SOH through ETX. The ACK that ReplyFrame adds in front is not counted.
  for (char c : frame) sum += static_cast<unsigned char>(c);
  const QByteArray digits = SimPrimusHex(sum & 0xFF);
  frame.append(lowerCaseSum ? digits.toLower() : digits);
  frame.append('\r');
  return frame;
}

}  // namespace

SimPrimusController::SimPrimusController(const PtyPair& pty) : SimControllerLine(pty) { Start(); }

SimPrimusController::~SimPrimusController() { Stop(); }

void SimPrimusController::SetStatus(int address, const QByteArray& data) {
  std::lock_guard<std::mutex> guard(lock_);
  status_[address] = data;
}

QByteArray SimPrimusController::ReplyFrame(int address, const QByteArray& data, bool lowerCaseSum) {
  return '\x06' + SimPrimusFrame(address, data, lowerCaseSum);
}

QByteArray SimPrimusController::RequestFrame(int address, const QByteArray& command) {
  return SimPrimusFrame(address, command, false);
}

qsizetype SimPrimusController::FrameLength(const QByteArray& pending) const {
  // A frame runs through the first CR. With no CR yet, indexOf gives -1 and the length is 0.
  return pending.indexOf('\r') + 1;
}

std::optional<QByteArray> SimPrimusController::Answer(const QByteArray& frame) {
  if (frame.size() < 8 || frame[0] != '\x01') return std::nullopt;
  bool ok = false;
  const int address = frame.mid(1, 2).toInt(&ok, 16);
  // The address digits are read as hex. The whole frame, sum digits included, must equal a rebuilt
  // one, so a wrong or lower-case sum gets no answer. mid(4, size - 8) skips SOH, the two digits
  // and STX at the front, and ETX, the two sum digits and CR at the end.
  if (!ok || frame != RequestFrame(address, frame.mid(4, frame.size() - 8))) return std::nullopt;
  const auto found = status_.find(address);
  // Only "S3" is answered, and only for an address given a status.
  if (found == status_.end() || frame.mid(4, frame.size() - 8) != "S3") return std::nullopt;
  return ReplyFrame(address, found->second);
}

}  // namespace zov::test
