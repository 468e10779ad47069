#pragma once
// Washer controllers on an RS-485 line, on the master side of a pty pair: a thread that
// reads request telegrams (0xB1, address, command, data, collected bit-7 byte, two sum
// bytes, the last of them 0xC0 or above) and answers each from the controllers' state:
// a controller keeps the data last sent to it and answers every request with its address,
// the command and that data. Queued replies (raw bytes, or silence) go out instead, in
// order. The telegram coding here is written apart from the program's own.
#include <QByteArray>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zov::test {

class PtyPair;

struct SimDmisRequest {
  QByteArray telegram;  // as it came
  std::uint8_t address = 0;
  std::uint8_t command = 0;
  QByteArray data;      // bit 7 restored from the collected byte
  bool sumsOk = false;
};

class SimDmisController {
 public:
  explicit SimDmisController(const PtyPair& pty);
  ~SimDmisController();
  SimDmisController(const SimDmisController&) = delete;
  SimDmisController& operator=(const SimDmisController&) = delete;

  // The data a controller answers with until a request brings new data.
  void SetData(std::uint8_t address, const QByteArray& data);
  QByteArray Data(std::uint8_t address) const;
  // The data a controller answers one command with, ahead of the data last sent to it.
  void SetAnswer(std::uint8_t address, std::uint8_t command, const QByteArray& data);
  // Replaces the next answer: the bytes, or silence for an empty optional.
  void QueueReply(std::optional<QByteArray> raw);

  std::vector<SimDmisRequest> Requests() const;
  bool WaitForRequests(size_t count, int timeoutMs) const;

  // A reply telegram as a controller sends it: data byte k's bit 7 in bit k-1 of the
  // collected byte; no collected byte when there is no data.
  static QByteArray ReplyTelegram(std::uint8_t address, std::uint8_t command, const QByteArray& data);

 private:
  void Run();
  void Handle(const QByteArray& telegram);

  int fd_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  mutable std::condition_variable arrived_;
  std::map<std::uint8_t, QByteArray> data_;
  std::map<std::pair<std::uint8_t, std::uint8_t>, QByteArray> answers_;
  std::deque<std::optional<QByteArray>> queued_;
  std::vector<SimDmisRequest> requests_;
};

}  // namespace zov::test
