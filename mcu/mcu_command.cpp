/*
 * Runs every card command through one sequence: checks, family transaction, send, wait, reply read
 * and tests, decode, end. FamilyTransaction ties the transaction end to scope, so the booking and
 * unlocking happen however RunMcuCommand is left. It books the ok last passed to SetOk. TestReply
 * orders its checks so that its result names the first test that failed. McuReply and the Append
 * helpers read and write values most significant byte first, with reply positions counted from 1.
 */
#include "mcu/mcu_command.h"

#include "mcu/mcu_frame.h"
#include "platform/clock.h"

namespace {

// Ends the transaction on every path out of the command, an exception included.
class FamilyTransaction {
 public:
  // The transaction begins at the card's own address but ends and books at endAddress, which can
  // differ.
  FamilyTransaction(McuFamily family, const QString& tag, int port, int address, int endAddress,
                    const QString& commandName)
      : family_(family), tag_(tag), port_(port), endAddress_(endAddress), commandName_(commandName) {
    BeginFamilyTransaction(family, tag, port, address);
  }
  // ok_ stays false until SetOk is called, so an exception thrown before that point ends the
  // transaction as a failure.
  ~FamilyTransaction() { EndFamilyTransaction(family_, port_, endAddress_, tag_, commandName_, ok_); }
  FamilyTransaction(const FamilyTransaction&) = delete;
  FamilyTransaction& operator=(const FamilyTransaction&) = delete;
  void SetOk(bool ok) { ok_ = ok; }

 private:
  McuFamily family_;
  // tag_ and commandName_ are references, so the strings they name must outlive the transaction.
  // In RunMcuCommand they are the caller's tag and command.name, both of which outlast the local
  // object.
  const QString& tag_;
  int port_;
  int endAddress_;
  const QString& commandName_;
  bool ok_ = false;
};

McuCommandResult TestReply(const McuCommand& command, int address, const McuReply& reply) {
  // The length test is deferred so that, with commandEchoFirst set, the command echo is tested
  // before it. For example, a reply of the wrong length whose byte 2 is not the code then gives
  // CommandEchoWrong rather than LengthWrong.
  const auto lengthHolds = [&] { return !command.lengthOk || command.lengthOk(reply.Length()); };
  const bool commandEcho = reply.Length() >= 2 && reply.Byte(2) == command.code;
  if (command.commandEchoFirst && !commandEcho) return McuCommandResult::CommandEchoWrong;
  if (!lengthHolds()) return McuCommandResult::LengthWrong;
  // When a command has no length test, an empty payload fails here as AddressEchoWrong.
  if (reply.Length() < 1 || reply.Byte(1) != address) return McuCommandResult::AddressEchoWrong;
  if (!commandEcho) return McuCommandResult::CommandEchoWrong;
  if (command.echoesOk && !command.echoesOk(reply)) return McuCommandResult::EchoWrong;
  return McuCommandResult::Done;
}

}  // namespace

std::uint8_t McuReply::Byte(int position) const { return static_cast<std::uint8_t>(DecodeBigEndian(payload_, position, 1)); }
std::uint16_t McuReply::Word(int position) const {
  return static_cast<std::uint16_t>(DecodeBigEndian(payload_, position, 2));
}
std::uint32_t McuReply::Long(int position) const { return DecodeBigEndian(payload_, position, 4); }

QByteArray McuReply::Bytes(int position, int count) const {
  // A position below 1, a count of 0 or less, or a start past the end gives an empty array.
  // Otherwise mid clips a count that runs past the end: a 5-byte reply with Bytes(4, 10) gives
  // bytes 4 and 5.
  if (position < 1 || count <= 0 || position > payload_.size()) return QByteArray();
  return payload_.mid(position - 1, count);
}

// Only the low eight bits are kept, so 300 is sent as 44.
void AppendMcuByte(QByteArray& data, int value) { data.append(static_cast<char>(value & 0xFF)); }

void AppendMcuWord(QByteArray& data, std::uint16_t value) {
  AppendMcuByte(data, value >> 8);
  AppendMcuByte(data, value);
}

void AppendMcuLong(QByteArray& data, std::uint32_t value) {
  // For example, 0x12345678 goes out as the bytes 12 34 56 78.
  AppendMcuWord(data, static_cast<std::uint16_t>(value >> 16));
  AppendMcuWord(data, static_cast<std::uint16_t>(value));
}

std::function<bool(int)> ReplyLengthIs(int length) {
  return [length](int n) { return n == length; };
}
std::function<bool(int)> ReplyLengthAtLeast(int length) {
  return [length](int n) { return n >= length; };
}
std::function<bool(int)> ReplyLengthBetween(int low, int high) {
  return [low, high](int n) { return n >= low && n <= high; };
}

McuCommandResult RunMcuCommand(const QString& tag, int port, int address, const McuCommand& command, bool& ok) {
  // ok is cleared first so that every early return reports failure.
  ok = false;
  if (!CheckFamilyAddress(command.family, port, address, ok)) return McuCommandResult::CheckFailed;
  if (command.argumentsOk && !command.argumentsOk()) {
    ok = false;
    return McuCommandResult::CheckFailed;
  }
  ok = false;
  // From here on, the transaction's destructor ends it on every path. The checks above return
  // without locking or booking anything.
  FamilyTransaction transaction(command.family, tag, port, address, command.endAddress.value_or(address),
                                command.name);
  bool sent = false;
  SendMcuFrame(port, static_cast<std::uint8_t>(address), command.code, sent, command.data);
  // A family that needs no time after sending reads the reply at once.
  if (const int waitMs = command.waitAfterSendMs.value_or(McuWaitAfterSendMs(command.family, command.code)); waitMs > 0)
    zov::SleepMs(waitMs);

  McuCommandResult result = McuCommandResult::SendFailed;
  McuReply reply;
  bool replyRead = false;
  if (sent) {
    QByteArray payload;
    ReadMcuReply(port, static_cast<std::uint8_t>(address), payload, replyRead);
    // adjustReply runs before the McuReply is built, so both the tests and the decode see the
    // adjusted layout.
    if (replyRead && command.adjustReply) command.adjustReply(payload);
    reply = McuReply(std::move(payload));
    // If the frame was not sent, the result stays SendFailed and no read is attempted.
    result = replyRead ? TestReply(command, address, reply) : McuCommandResult::NoValidReply;
  }
  ok = result == McuCommandResult::Done;
  // With decodeAnyReply, a reply that was read but failed its tests is still decoded. A reply that
  // was never read is never decoded.
  if (command.decode && (ok || (replyRead && command.decodeAnyReply))) command.decode(reply);
  if (command.beforeEnd) command.beforeEnd(ok);
  // SetOk comes last so that beforeEnd still runs under the transaction's locks. The destructor
  // then books this ok.
  transaction.SetOk(ok);
  return result;
}
