/*
 * Simulates a DMIS controller on a pty master. A thread collects bytes until one at 0xC0 or above
 * ends a telegram, and Handle decodes the address, command, data and sums and records the request.
 * It answers with a queued raw reply, a fixed answer for that address and command, or the data
 * stored for the address. Data travels as 7-bit bytes, with their high bits gathered in one
 * collected byte before the two sum bytes.
 */
#include "tests/support/sim_dmis_controller.h"

#include "tests/support/pty_pair.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace zov::test {
namespace {

int SimDmisSum(const QByteArray& bytes) {
  int sum = 0;
  for (char c : bytes) sum += static_cast<std::uint8_t>(c);
  return sum;
}

void SimDmisAppendSums(QByteArray& telegram) {
  // The 16-bit sum splits into its low 7 bits and the rest plus 0xC0: sum 0x1F5 gives 0x75 and
  // 0xC3.
  const int sum = SimDmisSum(telegram) & 0xFFFF;
  telegram.append(static_cast<char>(sum & 0x7F));
  telegram.append(static_cast<char>(((sum >> 7) + 0xC0) & 0xFF));
}

}  // namespace

SimDmisController::SimDmisController(const PtyPair& pty) : fd_(pty.MasterFd()) {
  thread_ = std::thread([this] { Run(); });
}

SimDmisController::~SimDmisController() {
  stop_ = true;
  thread_.join();
}

void SimDmisController::SetData(std::uint8_t address, const QByteArray& data) {
  std::lock_guard<std::mutex> guard(lock_);
  data_[address] = data;
}

void SimDmisController::SetAnswer(std::uint8_t address, std::uint8_t command, const QByteArray& data) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[{address, command}] = data;
}

QByteArray SimDmisController::Data(std::uint8_t address) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = data_.find(address);
  return found == data_.end() ? QByteArray() : found->second;
}

void SimDmisController::QueueReply(std::optional<QByteArray> raw) {
  std::lock_guard<std::mutex> guard(lock_);
  queued_.push_back(std::move(raw));
}

std::vector<SimDmisRequest> SimDmisController::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

bool SimDmisController::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  return arrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

QByteArray SimDmisController::ReplyTelegram(std::uint8_t address, std::uint8_t command, const QByteArray& data) {
  QByteArray telegram;
  telegram.append(static_cast<char>(0xB1));
  telegram.append(static_cast<char>(address));
  telegram.append(static_cast<char>(command));
  int collected = 0;
  for (qsizetype k = 0; k < data.size(); ++k) {
    const auto byte = static_cast<std::uint8_t>(data[k]);
    // Bit k of the collected byte holds bit 7 of data byte k: data 81 02 is sent as 01 02 with
    // collected byte 01.
    if (byte & 0x80) collected |= 1 << k;
    telegram.append(static_cast<char>(byte & 0x7F));
  }
  // An empty reply has no collected byte: it is the start byte, address, command and the two sums.
  if (!data.isEmpty()) telegram.append(static_cast<char>(collected));
  SimDmisAppendSums(telegram);
  return telegram;
}

void SimDmisController::Run() {
  QByteArray telegram;
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[64];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      telegram.append(buffer[i]);
      // No start byte is looked for, so noise before a telegram stays part of it.
      if (static_cast<std::uint8_t>(buffer[i]) >= 0xC0) {
        Handle(telegram);
        telegram.clear();
      }
    }
  }
}

void SimDmisController::Handle(const QByteArray& telegram) {
  SimDmisRequest request;
  request.telegram = telegram;
  const qsizetype length = telegram.size();
  // Telegrams under six bytes are recorded with only their raw bytes.
  if (length >= 6) {
    request.address = static_cast<std::uint8_t>(telegram[1]);
    request.command = static_cast<std::uint8_t>(telegram[2]);
    // Six bytes are the start byte, address, command, collected byte and two sums; an 8-byte
    // telegram has 2 data bytes.
    const qsizetype count = length - 6;
    const auto collected = static_cast<std::uint8_t>(telegram[length - 3]);
    // With 3 data bytes, byte 0 takes bit 2 of the collected byte and byte 2 takes bit 0.
    for (qsizetype k = 0; k < count; ++k) {
      std::uint8_t byte = static_cast<std::uint8_t>(telegram[3 + k]);
      if (collected & (1 << (count - 1 - k))) byte |= 0x80;  // the first data byte in the highest bit
      request.data.append(static_cast<char>(byte));
    }
    // The sums cover every byte before them, the start and collected bytes included.
    const int sum = SimDmisSum(telegram.left(length - 2)) & 0xFFFF;
    request.sumsOk = static_cast<std::uint8_t>(telegram[length - 2]) == (sum & 0x7F) &&
                     static_cast<std::uint8_t>(telegram[length - 1]) == (((sum >> 7) + 0xC0) & 0xFF);
  }
  std::optional<QByteArray> reply;
  {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(request);
    // A queued reply, silence included, comes first even for bad sums; otherwise a telegram with
    // bad sums gets no answer.
    if (!queued_.empty()) {
      reply = queued_.front();
      queued_.pop_front();
    } else if (request.sumsOk) {
      const auto answer = answers_.find({request.address, request.command});
      if (answer != answers_.end()) {
        reply = ReplyTelegram(request.address, request.command, answer->second);
      } else {
        // Without a fixed answer, the controller echoes: sent data is stored for the address, and
        // a request without data reads back what is stored, empty at first.
        if (!request.data.isEmpty()) data_[request.address] = request.data;
        reply = ReplyTelegram(request.address, request.command, data_[request.address]);
      }
    }
  }
  arrived_.notify_all();
  if (!reply) return;
  // Interrupted writes are retried; other errors end the reply.
  for (qsizetype done = 0; done < reply->size();) {
    const ssize_t n = ::write(fd_, reply->constData() + done, static_cast<size_t>(reply->size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += n;
  }
}

}  // namespace zov::test
