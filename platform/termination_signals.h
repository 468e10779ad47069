#pragma once
// The service manager and the system's shutdown end the program with SIGTERM, the end of
// the session it runs in with SIGHUP. Neither can be refused, and a signal handler may
// do next to nothing: it notes the signal, wakes a pipe and returns. The thread
// that made the watch reads the pipe in its event loop and runs the reaction there, so
// the program ends through its normal close.
//
// While a watch exists the two signals no longer end the process by themselves; the
// handlers that were installed before come back when it is destroyed. Watches nest: the
// newest one gets the signals.
//
// Before any watch exists (the start of the program, before its main window) the signals
// are only noted once NoteTerminationSignals has run: the start looks for a noted signal
// between its steps and ends cleanly, and the first watch made takes over a signal noted
// before it.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zov {

// Installs the noting handlers; the signals no longer end the process by themselves from
// here on. Main thread, once, before any watch.
void NoteTerminationSignals();
// The last signal noted and not yet handed to a watch; 0 for none.
int NotedTerminationSignal();
// Whether a watch takes the signals now.
bool TerminationSignalsWatched();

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
