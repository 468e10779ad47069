#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zov {
namespace {

// The signal waiting to be handled: the handler sets it first and only then wakes the
// newest watch, and a new watch looks at it only after it is the newest. So one of the two
// always sees the other, and a signal that came just before the first watch is not lost.
std::atomic<int> gNoted{0};
// The write end of the newest watch's pipe; read inside the signal handler.
std::atomic<int> gWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler uses them");

constexpr int kWatchedSignals[] = {SIGTERM, SIGHUP};

void WakeWatch(int fd) {
  const unsigned char wake = 1;
  // A full pipe already holds a wake-up; nothing more is needed.
  [[maybe_unused]] const ssize_t written = ::write(fd, &wake, 1);
}

extern "C" void NoteTerminationSignal(int signal) {
  const int savedErrno = errno;
  gNoted.store(signal);
  const int fd = gWakeFd.load();
  if (fd >= 0) WakeWatch(fd);
  errno = savedErrno;
}

struct sigaction NotingAction() {
  struct sigaction action {};
  action.sa_handler = NoteTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return action;
}

}  // namespace

void NoteTerminationSignals() {
  const struct sigaction action = NotingAction();
  for (const int signal : kWatchedSignals) ::sigaction(signal, &action, nullptr);
}

int NotedTerminationSignal() { return gNoted.load(); }

bool TerminationSignalsWatched() { return gWakeFd.load() >= 0; }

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
  const struct sigaction action = NotingAction();
  for (std::size_t i = 0; i < std::size(kWatchedSignals); ++i)
    ::sigaction(kWatchedSignals[i], &action, &saved_->actions[i]);
  // A signal noted during the start, before this watch, is this watch's to handle.
  if (gNoted.load() != 0) WakeWatch(pipe_[1]);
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
  unsigned char wakes[16];
  while (::read(pipe_[0], wakes, sizeof wakes) > 0) {
  }
  // Signals that came together are one request to end.
  if (const int signal = gNoted.exchange(0); signal != 0 && onSignal_) onSignal_(signal);
}

}  // namespace zov
