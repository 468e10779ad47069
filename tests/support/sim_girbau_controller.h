#pragma once
// Girbau washer controllers on the washer-controller line: frames of STX, N, address,
// command, N + 1 answer bytes and a XOR checksum (2 sent as 3). Each controller answers
// the status command (10) and the dosing command (102) with the answer bytes set for it;
// a controller without an answer for a command is silent. Queued raw replies go out
// instead, in order.
#include "tests/support/sim_controller_line.h"

#include <cstdint>
#include <map>
#include <utility>

namespace zov::test {

class SimGirbauController : public SimControllerLine {
 public:
  explicit SimGirbauController(const PtyPair& pty);
  ~SimGirbauController() override;

  // The bytes from reply offset 4 on, before the checksum (N + 1 of them).
  void SetAnswer(std::uint8_t address, std::uint8_t command, const QByteArray& answer);
  static std::uint8_t Checksum(const QByteArray& bytes);
  static QByteArray ReplyFrame(std::uint8_t address, std::uint8_t command, const QByteArray& answer);

 protected:
  qsizetype FrameLength(const QByteArray& pending) const override;
  std::optional<QByteArray> Answer(const QByteArray& frame) override;

 private:
  std::map<std::pair<std::uint8_t, std::uint8_t>, QByteArray> answers_;
};

}  // namespace zov::test
