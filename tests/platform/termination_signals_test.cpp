// SIGTERM and SIGHUP noted before any watch exists (the program's start) do not end the
// process; the first watch takes over the noted signal and reacts in its event loop.
#include "platform/termination_signals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

// Puts back the handlers the test found.
class SavedHandlers {
 public:
  SavedHandlers() {
    ::sigaction(SIGTERM, nullptr, &term_);
    ::sigaction(SIGHUP, nullptr, &hup_);
  }
  ~SavedHandlers() {
    ::sigaction(SIGTERM, &term_, nullptr);
    ::sigaction(SIGHUP, &hup_, nullptr);
  }

 private:
  struct sigaction term_ {};
  struct sigaction hup_ {};
};

TEST(TerminationSignalsTest, ASignalNotedBeforeTheFirstWatchGoesToIt) {
  const SavedHandlers saved;
  zov::NoteTerminationSignals();
  ASSERT_FALSE(zov::TerminationSignalsWatched());
  ASSERT_EQ(zov::NotedTerminationSignal(), 0);
  ::raise(SIGHUP);
  EXPECT_EQ(zov::NotedTerminationSignal(), SIGHUP) << "noted, and the process lives";

  std::vector<int> got;
  {
    zov::TerminationSignals watch([&got](int signal) { got.push_back(signal); });
    ASSERT_TRUE(watch.Active());
    EXPECT_TRUE(zov::TerminationSignalsWatched());
    QCoreApplication::processEvents();
    EXPECT_EQ(got, std::vector<int>{SIGHUP});
    EXPECT_EQ(zov::NotedTerminationSignal(), 0);

    ::raise(SIGTERM);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<int>{SIGHUP, SIGTERM}));
  }
  // Without the watch the signal is noted again, not fatal.
  EXPECT_FALSE(zov::TerminationSignalsWatched());
  ::raise(SIGTERM);
  EXPECT_EQ(zov::NotedTerminationSignal(), SIGTERM);
  zov::TerminationSignals drain([](int) {});
  QCoreApplication::processEvents();
  EXPECT_EQ(zov::NotedTerminationSignal(), 0);
}

}  // namespace
