#pragma once
// The Micro line of the tests: the line fixture's pty as the Micro line, the simulated
// Micro card on it.
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/sim_micro_card.h"

namespace zov::test {

inline constexpr int kMicroAddress = 33;
inline const QString kMicroTag = QStringLiteral("Case");

class MicroLineTest : public McuLineTest {
 public:
  MicroLineTest() : savedMicroPort_(MicroComPort.exchange(kMcuTestPort)) {}
  ~MicroLineTest() override { MicroComPort = savedMicroPort_; }

  // The request as it went on the wire: "<STX>" + its hex text + "<ETX>".
  static QString FrameText(const SimRequest& r) {
    QByteArray payload;
    payload.append(static_cast<char>(r.address));
    payload.append(static_cast<char>(r.command));
    payload.append(r.data);
    const QByteArray frame = SimCard::Frame(payload);
    return QStringLiteral("<STX>") + QString::fromLatin1(frame.mid(1, frame.size() - 2)) + QStringLiteral("<ETX>");
  }
  // The data bytes of a reply whose byte at position p is p, from position 3 to the byte
  // before the check: every field then shows where it was read.
  static QByteArray PositionBytes(int replyLength) {
    QByteArray out;
    for (int p = 3; p < replyLength; ++p) out.append(static_cast<char>(p));
    return out;
  }

 private:
  int savedMicroPort_;

 public:
  SimMicroCard card_{Sim()};
};

}  // namespace zov::test
