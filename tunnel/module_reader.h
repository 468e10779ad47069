#pragma once
// The live values of the module measurement window, read from the card on a worker
// thread. A card that does not answer holds the reader for the line's time-outs, never
// the main thread, so the windows go on while a read is under way. One read at a time:
// a tick that finds one under way starts none.
#include <QObject>

#include <functional>
#include <thread>

struct ModuleReading {
  bool temperatureRead = false;
  double temperature = 0;
  bool pHRead = false;
  double pH = 0;
};

class TModuleReader : public QObject {
  Q_OBJECT

 public:
  using ReadFunction = std::function<ModuleReading()>;

  explicit TModuleReader(QObject* parent = nullptr);
  // Waits for a read under way (bounded by the line's time-outs).
  ~TModuleReader() override;

  // Runs `read` on the worker; false, and nothing started, while a read is under way.
  // `read` must not touch a widget.
  bool Start(ReadFunction read);
  bool Pending() const { return pending_; }
  // The read under way, if any, is no longer wanted: its values are dropped.
  void Discard();

 signals:
  void Read(const ModuleReading& reading);

 private:
  std::thread worker_;
  // Both are the main thread's only.
  bool pending_ = false;
  int generation_ = 0;
};
