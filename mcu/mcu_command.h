#pragma once
// The one skeleton every card command runs:
//  1. the family's address check and the command's own argument checks; when one fails,
//     ok is false and nothing else happens (no transaction, no trace, no booking);
//  2. the family's transaction begin;
//  3. the request, then the family's wait after sending (whether or not it was sent);
//  4. when sent, the reply with its repeat/resend rules, then the tests in order: length,
//     address echo, command echo, the command's own echoes (each only when the earlier
//     ones held);
//  5. decoding only on success, unless the command decodes every reply read;
//  6. on every path the family's transaction end, which books a failure.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "mcu/card_families.h"

// A reply payload read by position, counted from 1 as the command tables count them
// (1 = address echo, 2 = command echo); multi-byte values most significant byte first.
// Positions beyond the reply read as 0.
class McuReply {
 public:
  McuReply() = default;
  explicit McuReply(QByteArray payload) : payload_(std::move(payload)) {}
  int Length() const { return static_cast<int>(payload_.size()); }
  std::uint8_t Byte(int position) const;
  std::uint16_t Word(int position) const;
  std::uint32_t Long(int position) const;
  // `count` bytes from `position`, as many as the reply holds.
  QByteArray Bytes(int position, int count) const;
  const QByteArray& Payload() const { return payload_; }

 private:
  QByteArray payload_;
};

// Request data built most significant byte first.
void AppendMcuByte(QByteArray& data, int value);
void AppendMcuWord(QByteArray& data, std::uint16_t value);
void AppendMcuLong(QByteArray& data, std::uint32_t value);

struct McuCommand {
  McuFamily family = McuFamily::Mcu;
  std::uint8_t code = 0;
  QByteArray data;
  // The name a failure is booked under: "<address>:<tag>.<name>".
  QString name;
  // The command's own argument checks (after the address check); empty: none.
  std::function<bool()> argumentsOk;
  // The reply length test on the whole payload; empty: the length is not tested.
  std::function<bool(int length)> lengthOk;
  // Tests the command echo before the length.
  bool commandEchoFirst = false;
  // Brings a reply into the common form before the tests (an older firmware's layout).
  std::function<void(QByteArray& payload)> adjustReply;
  // The command's own echoes, after the address and command echo; empty: none.
  std::function<bool(const McuReply& reply)> echoesOk;
  // Decodes the reply into the caller's results, inside the transaction.
  std::function<void(const McuReply& reply)> decode;
  // Decodes every reply that was read, also one that failed the tests.
  bool decodeAnyReply = false;
  // Runs inside the transaction on every path after the exchange, with the result.
  std::function<void(bool ok)> beforeEnd;
  // The address the transaction is ended and booked as, when it is not the card's own
  // (the RS-485 forms end as address 0 and keep the card's MCU2 lock).
  std::optional<int> endAddress;
  // Overrides the family's wait after sending.
  std::optional<int> waitAfterSendMs;
};

enum class McuCommandResult {
  Done,
  CheckFailed,
  SendFailed,
  NoValidReply,
  LengthWrong,
  AddressEchoWrong,
  CommandEchoWrong,
  EchoWrong,
};

// Length tests as the command tables give them.
std::function<bool(int)> ReplyLengthIs(int length);
std::function<bool(int)> ReplyLengthAtLeast(int length);
std::function<bool(int)> ReplyLengthBetween(int low, int high);

// Runs the command on the card at `address`; ok is true when the whole exchange and every
// test succeeded. The result says which step failed first.
McuCommandResult RunMcuCommand(const QString& tag, int port, int address, const McuCommand& command, bool& ok);
