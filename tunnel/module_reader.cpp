#include "tunnel/module_reader.h"

#include <QMetaObject>

#include <exception>

#include "core/text_logs.h"

TModuleReader::TModuleReader(QObject* parent) : QObject(parent) {}

TModuleReader::~TModuleReader() {
  if (worker_.joinable()) worker_.join();
}

bool TModuleReader::Start(ReadFunction read) {
  if (pending_) return false;
  // The last worker has posted its values and ends at once.
  if (worker_.joinable()) worker_.join();
  pending_ = true;
  const int generation = generation_;
  worker_ = std::thread([this, read = std::move(read), generation] {
    ModuleReading reading;
    // An exception never leaves the worker: the read counts as unanswered.
    try {
      reading = read();
    } catch (const std::exception& e) {
      reading = ModuleReading{};
      AppendRuntimeErrorLine(QStringLiteral("TModuleReader"), QString::fromLocal8Bit(e.what()));
    } catch (...) {
      reading = ModuleReading{};
      AppendRuntimeErrorLine(QStringLiteral("TModuleReader"), QStringLiteral("unknown exception"));
    }
    // The destructor joins before the object goes, so `this` outlives this call.
    QMetaObject::invokeMethod(
        this,
        [this, reading, generation] {
          pending_ = false;
          if (generation == generation_) emit Read(reading);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void TModuleReader::Discard() { ++generation_; }
