/*
 * Wraps the MV/MVC card commands as calls. Most of them build the request with FamilyCommand and a
 * fixed reply length, attach a decode step that writes the reply fields into the caller's
 * references, and hand the whole to RunMcuCommand. Reply fields start at byte 3, so most lengths
 * are 3 plus the bytes decoded. Only the counter command reacts to a failed send, with a message
 * box.
 */
#include "mcu/mv_commands.h"

#include "core/message_boxes.h"
#include "mcu/mcu_command.h"
#include "mcu/mv_family_command.h"
#include "platform/text_codec.h"

#include <QCoreApplication>
#include <QThread>

namespace {

McuCommand MvCommand(std::uint8_t code, const char* name, QByteArray data, int replyLength) {
  return FamilyCommand(McuFamily::Mv, code, name, std::move(data), ReplyLengthIs(replyLength));
}

// A byte and a 16-bit value out, and back as the card answers them (6-byte reply).
void MvByteAndWord(const QString& tag, int port, int address, std::uint8_t code, const char* name,
                   std::uint8_t& byte, std::uint16_t& word, bool& ok) {
  QByteArray data;
  AppendMcuByte(data, byte);
  AppendMcuWord(data, word);
  McuCommand c = MvCommand(code, name, data, 6);
  // The byte is at reply position 3 and the word at 4 and 5, which makes the 6-byte reply.
  c.decode = [&](const McuReply& r) {
    byte = r.Byte(3);
    word = r.Word(4);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

// Called with no lock held. A worker thread hands the box to the main thread and goes
// on: it must not wait for an operator, and a window belongs to the main thread only.
void ShowMvSendingError() {
  const QString caption;
  const QString text = QStringLiteral("sending error");
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    // Queued to the application object, whose thread is the main one; caption and text go into the
    // lambda by value, because this frame is gone when it runs.
    QMetaObject::invokeMethod(app, [caption, text] { ShowMessageBox(caption, text); }, Qt::QueuedConnection);
    return;
  }
  ShowMessageBox(caption, text);
}

}  // namespace

void TMCAout(const QString& tag, int port, int address, std::uint8_t& value, bool& ok) {
  McuCommand c = MvCommand(120, "TMCAout", QByteArray(1, static_cast<char>(value)), 4);
  // One byte goes out, and the held value comes back at position 3 of the 4-byte reply.
  c.decode = [&value](const McuReply& r) { value = r.Byte(3); };
  RunMcuCommand(tag, port, address, c, ok);
}

void TMCUtTid(const QString& tag, int port, int address, std::uint8_t& output, std::uint16_t& time, bool& ok) {
  MvByteAndWord(tag, port, address, 121, "TMCUtTid", output, time, ok);
}

void MVCFirmWare(const QString& tag, int port, int address, std::array<std::uint8_t, 4>& firmware, bool& ok) {
  McuCommand c = MvCommand(122, "MVCFirmWare", {}, 7);
  c.decode = [&firmware](const McuReply& r) {
    // Positions 3 to 6: 3 plus four bytes gives the length 7.
    for (int k = 0; k < 4; ++k) firmware[k] = r.Byte(3 + k);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void MVCStatus(const QString&, int, int, TMvcCard&, bool&) {}

void MVCCounters(const QString& tag, int port, int address, std::uint8_t b1, std::uint8_t b2,
                 std::array<std::uint8_t, 4>& kinds, std::array<std::uint32_t, 4>& counts, bool& ok) {
  QByteArray data;
  AppendMcuByte(data, b1);
  AppendMcuByte(data, b2);
  McuCommand c = MvCommand(124, "MVCCounters", data, 23);
  c.decode = [&](const McuReply& r) {
    for (int k = 0; k < 4; ++k) {
      // Pair k takes five bytes from 3 + 5k, a kind byte and a 32-bit count: pair 2 has its kind
      // at 13 and its count at 14..17, and pair 3 ends at 22, inside the 23 bytes.
      kinds[k] = r.Byte(3 + 5 * k);
      counts[k] = r.Long(4 + 5 * k);
    }
  };
  // Only a failed send raises the box; a missing or bad reply fails quietly, as in the other
  // commands.
  if (RunMcuCommand(tag, port, address, c, ok) == McuCommandResult::SendFailed) ShowMvSendingError();
}

void TouchscreenStatus(const QString& tag, int port, int address, std::array<std::uint16_t, 11>& values, bool& ok) {
  McuCommand c = MvCommand(125, "TouchscreenStatus", {}, 25);
  c.decode = [&values](const McuReply& r) {
    // Value k is the word at 3 + 2k; value 10 ends at 24, the last of the 25 bytes.
    for (int k = 0; k < 11; ++k) values[k] = r.Word(3 + 2 * k);
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void TouchScreenCfgRead(const QString& tag, int port, int address, std::uint8_t& item, std::uint16_t& value,
                        bool& ok) {
  MvByteAndWord(tag, port, address, 126, "TouchScreenCfg", item, value, ok);
}

void TouchScreenCfgWrite(const QString& tag, int port, int address, std::uint8_t& item, std::uint8_t b,
                         QString& text, bool& ok) {
  QByteArray data;
  AppendMcuByte(data, item);
  AppendMcuByte(data, b);
  // Encoded to Windows-1252 and cut to 20 bytes; shorter text is sent as it is, not padded.
  data += zov::EncodeWindows1252(text).left(kTouchScreenTextLength);
  McuCommand c = MvCommand(127, "TouchScreenCfg", data, 23);
  c.decode = [&](const McuReply& r) {
    item = r.Byte(3);
    text = zov::DecodeWindows1252(r.Bytes(4, kTouchScreenTextLength));
  };
  RunMcuCommand(tag, port, address, c, ok);
}

void Bit31protocol(const QString& tag, int port, int address, std::uint8_t& b, bool& ok) {
  McuCommand c = MvCommand(129, "Bit31protocol", QByteArray(1, static_cast<char>(b)), 4);
  // b goes out as one byte and is overwritten by the state at position 3.
  c.decode = [&b](const McuReply& r) { b = r.Byte(3); };
  RunMcuCommand(tag, port, address, c, ok);
}
