#pragma once
// Where the FTP thread's result and status lines go in the main thread. The FTP status
// window shows them once it exists; until then the sink keeps the last lines itself.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TFtpResultSink : public QObject {
 public:
  static constexpr int kKeptLines = 200;

  // Main thread only.
  void AddResultLine(const QString& line);
  void SetStatusLine(const QString& line);
  QStringList ResultLines() const { return lines_; }
  QString StatusLine() const { return status_; }
  void Clear();
  // The status window's hooks, called with each new line when set.
  std::function<void(const QString&)> onResultLine;
  std::function<void(const QString&)> onStatusLine;

 private:
  QStringList lines_;
  QString status_;
};

// The program's one sink, made in the main thread at first use.
TFtpResultSink& FtpResultSink();

// Runs `call` in the thread of `target` and waits for it; at once when that is the
// calling thread.
void RunInThreadOf(QObject* target, const std::function<void()>& call);
