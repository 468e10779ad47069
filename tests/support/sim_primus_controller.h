#pragma once
// Primus washer controllers on the washer-controller line: a request is SOH, two hex
// address digits, STX, command, ETX, two hex sum digits, CR; each controller answers "S3"
// with ACK and a frame around its status text. Queued raw replies (junk, silence, a long
// chatter without CR) go out instead, in order.
#include "tests/support/sim_controller_line.h"

#include <map>

namespace zov::test {

class SimPrimusController : public SimControllerLine {
 public:
  explicit SimPrimusController(const PtyPair& pty);
  ~SimPrimusController() override;

  // The data text a controller answers "S3" with; a controller without one is silent.
  void SetStatus(int address, const QByteArray& data);
  // ACK, SOH, address, STX, data, ETX, sum digits (lower-case when asked), CR.
  static QByteArray ReplyFrame(int address, const QByteArray& data, bool lowerCaseSum = false);
  // A request frame as the controller expects it.
  static QByteArray RequestFrame(int address, const QByteArray& command);

 protected:
  qsizetype FrameLength(const QByteArray& pending) const override;
  std::optional<QByteArray> Answer(const QByteArray& frame) override;

 private:
  std::map<int, QByteArray> status_;
};

}  // namespace zov::test
