#pragma once
// The master side of a pty pair standing in for a washer-controller line: a thread that
// collects request frames (the heir says where one ends), records them and answers each,
// either from the heir's controllers or from queued raw replies (bytes, or silence), in
// order. The framing of the heirs is written apart from the program's own.
#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zov::test {

class PtyPair;

class SimControllerLine {
 public:
  explicit SimControllerLine(const PtyPair& pty);
  virtual ~SimControllerLine();
  SimControllerLine(const SimControllerLine&) = delete;
  SimControllerLine& operator=(const SimControllerLine&) = delete;

  // Replaces the next answer: the bytes, or silence for an empty optional.
  void QueueReply(std::optional<QByteArray> raw);
  std::vector<QByteArray> Requests() const;
  bool WaitForRequests(size_t count, int timeoutMs) const;

 protected:
  // Starts the reader; heirs call it at the end of their constructor, and Stop() first
  // thing in their destructor.
  void Start();
  void Stop();
  // The length of the first complete frame in `pending`, or 0 while it is incomplete.
  // Bytes before a frame's start may be dropped by returning their count as a frame.
  virtual qsizetype FrameLength(const QByteArray& pending) const = 0;
  // The controllers' own answer to a frame; none for silence. Called under the lock.
  virtual std::optional<QByteArray> Answer(const QByteArray& frame) = 0;

  mutable std::mutex lock_;

 private:
  void Run();
  void Send(const QByteArray& bytes) const;

  int fd_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::condition_variable arrived_;
  std::deque<std::optional<QByteArray>> queued_;
  std::vector<QByteArray> requests_;
};

}  // namespace zov::test
