#pragma once
// The exception guard around one step of a worker thread's loop: an exception is caught,
// written as one line to the run-time error file under the thread's name, and the loop
// goes on. A step that fails the same way every cycle writes its line once, not once a
// second; after a run without an exception the next failure is written again.
#include <QString>

#include "core/text_logs.h"

#include <exception>
#include <utility>

class TLoopGuard {
 public:
  explicit TLoopGuard(QString module) : module_(std::move(module)) {}

  // Runs `work`; false when it threw.
  template <typename Work>
  bool Run(Work&& work) {
    try {
      std::forward<Work>(work)();
      lastMessage_.clear();
      return true;
    } catch (...) {
      Report(CurrentExceptionText(QStringLiteral("Unknown exception")));
    }
    return false;
  }

 private:
  void Report(const QString& message);

  QString module_;
  QString lastMessage_;
};
