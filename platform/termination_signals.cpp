#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zov {
namespace {

// The write end of the newest watch's pipe; read inside the signal handler.
std::atomic<int> gWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

constexpr int kWatchedSignals[] = {SIGTERM, SIGHUP};

extern "C" void WakeOnTerminationSignal(int signal) {
  const int savedErrno = errno;
  const int fd = gWakeFd.load();
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
  }
  errno = savedErrno;
}

}  // namespace

struct TerminationSignals::Saved {
  struct sigaction actions[std::size(kWatchedSignals)];
};

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
  previousWakeFd_ = gWakeFd.exchange(pipe_[1]);
  saved_ = new Saved;
  struct sigaction action {};
  action.sa_handler = WakeOnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i)
    ::sigaction(kWatchedSignals[i], &action, &saved_->actions[i]);
}

TerminationSignals::~TerminationSignals() {
  if (saved_) {
    for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i)
      ::sigaction(kWatchedSignals[i], &saved_->actions[i], nullptr);
    delete saved_;
  }
  if (pipe_[1] >= 0) {
    gWakeFd.store(previousWakeFd_);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
}

void TerminationSignals::Drain() {
  unsigned char numbers[16];
  const ssize_t count = ::read(pipe_[0], numbers, sizeof numbers);
  for (ssize_t i = 0; i < count; ++i)
    if (onSignal_) onSignal_(numbers[i]);
}

}  // namespace zov
