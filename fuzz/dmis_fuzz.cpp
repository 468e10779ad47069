// The washer controller's side of the DMIS link: a reply of any bytes is cut and checked
// without reading past its end, writes its results only when its length is one a
// telegram has, and an exchange on the line reads at most 255 bytes per try, five tries.
//
// Input: byte 1 chooses the parse alone (even) or the whole exchange (odd) and the
// controller address; the rest is the reply, or what the controller sends.
#include "core/ini_access.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"
#include "mcu/dmis_link.h"
#include "mcu/serial_line.h"

namespace {

constexpr int kDmisFuzzPort = 4;

// The length a reply is cut to: after its first byte from the fifth on with bit 7 set.
int DmisFuzzCutLength(const QByteArray& reply) {
  int end = 5;
  while (end < reply.size() && !(static_cast<std::uint8_t>(reply[end - 1]) & 0x80)) ++end;
  return std::min<int>(end, static_cast<int>(reply.size()));
}

}  // namespace

ZOV_FUZZ_TARGET(DmisTelegram) {
  zov::fuzz::UseFuzzEnvironment();
  if (size < 1) return;
  // Controller 5 has its check switched off, the others keep it.
  static const bool settings = [] {
    WriteVarFil(QStringLiteral("Extractor5"), QStringLiteral("DMISChk"), QStringLiteral("False"));
    return true;
  }();
  (void)settings;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

  if (data[0] % 2 == 0) {
    std::uint8_t address = 0xEE, command = 0xEE;
    DmisData out;
    out.fill(0xEE);
    const bool ok = ParseDmisReply(bytes, address, command, out);
    const int length = DmisFuzzCutLength(bytes);
    const bool validLength = length == 5 || (length >= 7 && length <= 13);
    if (!validLength) {
      ZOV_FUZZ_CHECK(!ok);
      ZOV_FUZZ_CHECK(address == 0xEE && command == 0xEE);
      return;
    }
    ZOV_FUZZ_CHECK(address == static_cast<std::uint8_t>(bytes[1]));
    ZOV_FUZZ_CHECK(command == static_cast<std::uint8_t>(bytes[2]));
    if (address == 5) ZOV_FUZZ_CHECK(ok);
    // Data bytes beyond the reply's count read as 0; the ones it has keep their low bits.
    const int count = length > 6 ? length - 6 : 0;
    for (int k = 0; k < kMaxDmisDataBytes; ++k) {
      if (k < count)
        ZOV_FUZZ_CHECK((out[k] & 0x7F) == (static_cast<std::uint8_t>(bytes[3 + k]) & 0x7F));
      else
        ZOV_FUZZ_CHECK(out[k] == 0);
    }
    return;
  }

  zov::fuzz::FuzzLine line(kDmisFuzzPort, bytes);
  const std::uint8_t address = (data[0] >> 1) % 8;
  DmisData request{0x81, 0x02};
  std::uint8_t replyAddress = 0xEE, replyCommand = 0xEE;
  DmisData reply;
  reply.fill(0xEE);
  bool ok = false;
  ExchangeDmisTelegram(QStringLiteral("Fuzz"), kDmisFuzzPort, 2, address, 0x10, request, replyAddress, replyCommand,
                       reply, ok);
  ZOV_FUZZ_CHECK(bytes.size() - line.Unread() <= kDmisTries * 255);
  if (!ok) ZOV_FUZZ_CHECK(replyAddress == 0xEE && replyCommand == 0xEE);
  // One telegram per try.
  const QByteArray sent = line.Sent();
  const QByteArray telegram = BuildDmisTelegram(2, address, 0x10, request);
  ZOV_FUZZ_CHECK(sent.size() % telegram.size() == 0);
  ZOV_FUZZ_CHECK(sent.size() / telegram.size() >= 1 && sent.size() / telegram.size() <= kDmisTries);
  ZOV_FUZZ_CHECK(ComLineStates[kDmisFuzzPort].LineLock.try_lock());
  ComLineStates[kDmisFuzzPort].LineLock.unlock();
}
