/*
 * Reader thread for a controller-line simulator. Bytes from the pty master collect in pending, the
 * heir's FrameLength cuts complete frames off the front, and each frame is recorded and answered
 * by the next queued reply or else the heir's Answer. Start must come after the heir is built and
 * Stop before it goes, since Run calls its virtual methods.
 */
#include "tests/support/sim_controller_line.h"

#include "tests/support/pty_pair.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace zov::test {

SimControllerLine::SimControllerLine(const PtyPair& pty) : fd_(pty.MasterFd()) {}

SimControllerLine::~SimControllerLine() { Stop(); }

void SimControllerLine::Start() {
  thread_ = std::thread([this] { Run(); });
}

void SimControllerLine::Stop() {
  stop_ = true;
  // The joinable check lets Stop run from both the heir's destructor and this one, and also when
  // Start was never called.
  if (thread_.joinable()) thread_.join();
}

void SimControllerLine::QueueReply(std::optional<QByteArray> raw) {
  std::lock_guard<std::mutex> guard(lock_);
  queued_.push_back(std::move(raw));
}

std::vector<QByteArray> SimControllerLine::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

bool SimControllerLine::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(lock_);
  return arrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

void SimControllerLine::Run() {
  QByteArray pending;
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    char buffer[256];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) continue;
    pending.append(buffer, n);
    // One read can hold several frames, so frames are cut until none is complete; the rest waits
    // for more bytes.
    for (;;) {
      const qsizetype length = FrameLength(pending);
      if (length <= 0) break;
      const QByteArray frame = pending.left(length);
      pending.remove(0, length);
      std::optional<QByteArray> reply;
      {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(frame);
        // A queued entry, silence included, replaces Answer, which is then not called for that
        // frame.
        if (!queued_.empty()) {
          reply = queued_.front();
          queued_.pop_front();
        } else {
          reply = Answer(frame);
        }
      }
      arrived_.notify_all();
      if (reply) Send(*reply);
    }
  }
}

void SimControllerLine::Send(const QByteArray& bytes) const {
  for (qsizetype done = 0; done < bytes.size() && !stop_;) {
    const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    // EAGAIN waits up to 20 ms for the line to take more; Stop cuts a send short.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    if (n <= 0) return;
    done += n;
  }
}

}  // namespace zov::test
