#pragma once
// The service manager and the system's shutdown end the program with SIGTERM, the end of
// the session it runs in with SIGHUP. Neither can be refused, and a signal handler may
// do next to nothing: it writes the signal's number into a pipe and returns. The thread
// that made the watch reads the pipe in its event loop and runs the reaction there, so
// the program ends through its normal close.
//
// While a watch exists the two signals no longer end the process by themselves; the
// handlers that were installed before come back when it is destroyed. Watches nest: the
// newest one gets the signals.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zov {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // `onSignal` runs in the creating thread's event loop with the signal's number.
  explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Whether the handlers are in place (a pipe could be made).
  bool Active() const { return notifier_ != nullptr; }

 private:
  void Drain();

  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  int previousWakeFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  struct Saved;
  Saved* saved_ = nullptr;
};

}  // namespace zov
