/*
 * Writes each run-time error line once, skipping a message identical to the last one written.
 */
#include "supervision/loop_guard.h"

#include "core/text_logs.h"

void TLoopGuard::Report(const QString& message) {
  if (message == lastMessage_) return;
  lastMessage_ = message;
  AppendRuntimeErrorLine(module_, message);
}
