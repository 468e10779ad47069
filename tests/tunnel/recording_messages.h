#pragma once
// A message list that keeps every event line ("E " for an error, "V " for an event, then
// the line) and the last text of each standing-message slot. The group threads write to
// it from their own thread, so every access holds the lock.
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>

#include "core/main_window_services.h"

namespace zov::test {

class RecordingMessages : public MessageListServices {
 public:
  void AddEventLine(bool isError, const QString& line) override {
    std::lock_guard<std::mutex> hold(lock);
    lines << (isError ? QStringLiteral("E ") : QStringLiteral("V ")) + line;
  }
  void SetStandingMessage(int slot, const QString& text) override {
    std::lock_guard<std::mutex> hold(lock);
    standing[slot] = text;
  }
  // A copy of the event lines so far, taken under the lock.
  QStringList Lines() {
    std::lock_guard<std::mutex> hold(lock);
    return lines;
  }
  void ClearLines() {
    std::lock_guard<std::mutex> hold(lock);
    lines.clear();
  }

  std::mutex lock;
  QStringList lines;
  std::map<int, QString> standing;  // slot -> text
};

}  // namespace zov::test
