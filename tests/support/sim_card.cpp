/*
 * Simulates a card on a pty master. A reader thread gathers bytes between STX and ETX, and
 * HandleFrame decodes the hex payload, records it and builds a reply from that command's handler.
 * It then spoils the reply with a queued or handler fault, and Send writes it. Test calls share
 * lock_ with the thread, and arrived_ wakes tests waiting for frames.
 */
#include "tests/support/sim_card.h"

#include "platform/clock.h"
#include "tests/support/pty_pair.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace zov::test {
namespace {

constexpr char kSimStx = 0x02;
constexpr char kSimEtx = 0x03;

// A payload followed by its XOR check XORs to zero, which is how HandleFrame tests the check.
std::uint8_t SimXor(const QByteArray& bytes) {
  std::uint8_t x = 0;
  for (char c : bytes) x ^= static_cast<std::uint8_t>(c);
  return x;
}

}  // namespace

SimCard::SimCard(const PtyPair& pty) : fd_(pty.MasterFd()) { thread_ = std::thread([this] { Run(); }); }

SimCard::~SimCard() {
  stop_ = true;
  thread_.join();
}

void SimCard::AnswerAddresses(std::set<int> addresses) {
  std::lock_guard<std::mutex> guard(lock_);
  addresses_ = std::move(addresses);
}

void SimCard::OnCommand(std::uint8_t command, Handler handler) {
  std::lock_guard<std::mutex> guard(lock_);
  handlers_[command] = std::move(handler);
}

void SimCard::Reply(std::uint8_t command, const QByteArray& data) {
  OnCommand(command, [data](const SimRequest&) { return SimReply::With(data); });
}

void SimCard::QueueFault(SimFault fault) {
  std::lock_guard<std::mutex> guard(lock_);
  faults_.push_back(std::move(fault));
}

std::vector<SimRequest> SimCard::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

bool SimCard::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  return arrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

void SimCard::ClearRequests() {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.clear();
}

QByteArray SimCard::Frame(const QByteArray& payloadWithoutCheck) {
  QByteArray payload = payloadWithoutCheck;
  payload.append(static_cast<char>(SimXor(payload)));
  // Example: payload 01 10 gets check 11 and goes out as STX "011011" ETX.
  return kSimStx + payload.toHex().toUpper() + kSimEtx;
}

void SimCard::Run() {
  QByteArray text;
  bool inFrame = false;
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      // A new STX drops any half-received text; bytes outside a frame are ignored.
      if (c == kSimStx) {
        inFrame = true;
        text.clear();
      } else if (c == kSimEtx && inFrame) {
        inFrame = false;
        HandleFrame(text);
      } else if (inFrame) {
        text.append(c);
      }
    }
  }
}

void SimCard::HandleFrame(const QByteArray& text) {
  const QByteArray payload = QByteArray::fromHex(text);
  if (payload.size() < 3) return;
  SimRequest request;
  request.address = static_cast<std::uint8_t>(payload[0]);
  request.command = static_cast<std::uint8_t>(payload[1]);
  // The data is everything between the command and the check: a 5-byte payload gives 2 data bytes.
  request.data = payload.mid(2, payload.size() - 3);
  request.checkOk = SimXor(payload) == 0;
  request.tick = zov::TickMs();

  std::optional<SimFault> fault;
  Handler handler;
  bool answers;
  QByteArray reply;  // payload with its check byte
  {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(request);
    // With no addresses named, every frame is answered; unanswered frames are still recorded but
    // take no queued fault.
    answers = addresses_.empty() || addresses_.count(request.address) > 0;
    if (answers && !faults_.empty()) {
      fault = faults_.front();
      faults_.pop_front();
    }
    auto found = handlers_.find(request.command);
    if (found != handlers_.end()) handler = found->second;
    if (request.command == 255) reply = lastReply_;
  }
  // Notified after the request is recorded and the lock released, whether or not a reply follows.
  arrived_.notify_all();
  if (!answers) return;

  const auto withCheck = [](QByteArray bytes) {
    bytes.append(static_cast<char>(SimXor(bytes)));
    return bytes;
  };
  // A frame whose check failed gets command 255 back, a repeat request, instead of the handler's
  // reply; a queued fault still spoils it, and a queued fault wins over the handler's own.
  if (!request.checkOk) {
    reply = withCheck(QByteArray(1, static_cast<char>(request.address)) + static_cast<char>(255));
  } else if (request.command != 255 && handler) {
    const SimReply r = handler(request);
    if (!fault && r.fault) fault = r.fault;
    // Silent replies leave lastReply_ as it was, so a repeat request after one gets the reply
    // before it.
    if (r.silent) return;
    QByteArray bytes;
    bytes.append(static_cast<char>(r.address.value_or(request.address)));
    bytes.append(static_cast<char>(r.command.value_or(request.command)));
    bytes.append(r.data);
    reply = withCheck(bytes);
    std::lock_guard<std::mutex> guard(lock_);
    lastReply_ = reply;
  }
  // Nothing is sent for an unhandled command or for a repeat request before any reply; a fault
  // taken from the queue for that frame is used up.
  if (reply.isEmpty()) return;

  const auto encode = [](const QByteArray& bytes) { return kSimStx + bytes.toHex().toUpper() + kSimEtx; };
  QByteArray bytes = encode(reply);
  int gapMs = 0;
  if (fault) {
    switch (fault->kind) {
      case SimFaultKind::Silence: return;
      case SimFaultKind::WrongCheck: {
        QByteArray spoiled = reply;
        // Flips bit 0 of the check byte, so 11 becomes 10.
        spoiled[spoiled.size() - 1] = static_cast<char>(spoiled.back() ^ 1);
        bytes = encode(spoiled);
        break;
      }
      case SimFaultKind::BadHex: bytes[1] = 'G'; break;
      case SimFaultKind::Command255:
        bytes = encode(withCheck(QByteArray(1, static_cast<char>(request.address)) + static_cast<char>(255)));
        break;
      case SimFaultKind::NoiseBeforeStx: bytes.prepend(QByteArray(fault->amount, 'x')); break;
      case SimFaultKind::HighBitFraming:
        bytes[0] = static_cast<char>(0x82);
        bytes[bytes.size() - 1] = static_cast<char>(0x83);
        break;
      case SimFaultKind::SlowBytes: gapMs = fault->amount; break;
      case SimFaultKind::Raw: bytes = fault->raw; break;
      // chopped(1) drops the old check, so the zero becomes the last data byte and a new check is
      // added.
      case SimFaultKind::LongerReply: bytes = encode(withCheck(reply.chopped(1) + '\0')); break;
      // chopped(2) drops the check and the last data byte; with no data, it drops the command echo
      // instead.
      case SimFaultKind::ShorterReply: bytes = encode(withCheck(reply.chopped(2))); break;
      case SimFaultKind::OtherCommand: {
        QByteArray payload = reply.chopped(1);
        payload[1] = static_cast<char>(payload[1] ^ 1);
        bytes = encode(withCheck(payload));
        break;
      }
    }
  }
  Send(bytes, gapMs);
}

void SimCard::Send(const QByteArray& bytes, int gapMs) {
  for (qsizetype i = 0; i < bytes.size();) {
    // With a gap, each byte is written alone with a sleep between, so 8 bytes at 5 ms take 35 ms.
    const qsizetype count = gapMs > 0 ? 1 : bytes.size() - i;
    const ssize_t n = ::write(fd_, bytes.constData() + i, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    i += n;
    if (gapMs > 0 && i < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
}

}  // namespace zov::test
