#pragma once
// A simulated card on the master side of a pty pair: a thread that reads the PC's MCU
// frames (STX, hex payload, ETX, XOR check) and answers them through handlers registered
// per command code. Faults queued by the test spoil the next replies in the ways real
// lines do. It answers a repeat request (command 255) with its last reply. Every frame
// received is recorded, with the tick of the program's clock when it arrived.
//
// The framing here is written apart from the program's own, so a fault in one is not
// hidden by the same fault in the other.
#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace zov::test {

class PtyPair;

struct SimRequest {
  std::uint8_t address = 0;
  std::uint8_t command = 0;
  QByteArray data;       // between the command and the check byte
  bool checkOk = true;   // the frame's XOR check held
  std::int64_t tick = 0; // zov::TickMs() when the frame was complete
};

enum class SimFaultKind {
  Silence,         // no reply at all
  WrongCheck,      // the check byte is off by one bit
  BadHex,          // a character of the body is no hex digit
  Command255,      // the card asks for the request again instead of replying
  NoiseBeforeStx,  // `amount` noise bytes before the frame
  HighBitFraming,  // STX and ETX with bit 7 set (0x82, 0x83)
  SlowBytes,       // `amount` ms between the bytes of the reply
  Raw,             // `raw` instead of the reply
  LongerReply,     // one data byte more (a zero), with a correct check
  ShorterReply,    // the last data byte left out, with a correct check
  OtherCommand,    // the command echo off by one bit, with a correct check
};

struct SimFault {
  SimFaultKind kind;
  int amount = 0;
  QByteArray raw;
};

struct SimReply {
  QByteArray data;  // after the address and command echo; the check byte is added
  std::optional<std::uint8_t> address;  // echo overrides, for replies that must fail
  std::optional<std::uint8_t> command;
  bool silent = false;
  // Spoils this reply as a queued fault would, when no queued fault comes first (a card
  // that fails one page or one command whenever it is asked).
  std::optional<SimFault> fault;

  static SimReply Silent() {
    SimReply r;
    r.silent = true;
    return r;
  }
  static SimReply With(QByteArray bytes) {
    SimReply r;
    r.data = std::move(bytes);
    return r;
  }
};

class SimCard {
 public:
  using Handler = std::function<SimReply(const SimRequest&)>;

  explicit SimCard(const PtyPair& pty);
  ~SimCard();
  SimCard(const SimCard&) = delete;
  SimCard& operator=(const SimCard&) = delete;

  // Answers only frames to these addresses (all when none are named).
  void AnswerAddresses(std::set<int> addresses);
  void OnCommand(std::uint8_t command, Handler handler);
  // A fixed reply data for a command.
  void Reply(std::uint8_t command, const QByteArray& data);
  // Spoils the next reply (one fault per frame received, in order).
  void QueueFault(SimFault fault);
  void QueueFault(SimFaultKind kind, int amount = 0) { QueueFault(SimFault{kind, amount, {}}); }

  std::vector<SimRequest> Requests() const;
  // Waits until `count` frames have arrived.
  bool WaitForRequests(size_t count, int timeoutMs) const;
  void ClearRequests();

  // The frame bytes of a payload with its check byte, as a card sends it.
  static QByteArray Frame(const QByteArray& payloadWithoutCheck);

 private:
  void Run();
  void HandleFrame(const QByteArray& text);
  void Send(const QByteArray& bytes, int gapMs);

  int fd_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  mutable std::condition_variable arrived_;
  std::set<int> addresses_;
  std::map<std::uint8_t, Handler> handlers_;
  std::deque<SimFault> faults_;
  std::vector<SimRequest> requests_;
  QByteArray lastReply_;  // payload with check, for a repeat request
};

// Request data read by index from 0, reply data built most significant byte first, as
// the cards do it.
inline std::uint8_t SimDataByte(const SimRequest& r, int index) {
  return index >= 0 && index < r.data.size() ? static_cast<std::uint8_t>(r.data[index]) : 0;
}

inline std::uint16_t SimDataWord(const SimRequest& r, int index) {
  return static_cast<std::uint16_t>(SimDataByte(r, index) << 8 | SimDataByte(r, index + 1));
}

inline void SimPutByte(QByteArray& out, int value) { out.append(static_cast<char>(value & 0xFF)); }

inline void SimPutWord(QByteArray& out, std::uint16_t value) {
  SimPutByte(out, value >> 8);
  SimPutByte(out, value);
}

inline void SimPutLong(QByteArray& out, std::uint32_t value) {
  SimPutWord(out, static_cast<std::uint16_t>(value >> 16));
  SimPutWord(out, static_cast<std::uint16_t>(value));
}

}  // namespace zov::test
