#pragma once
// The washer thread with its batch standing in: each decoding and each batch the loop
// starts is noted ("DecodeSignal <value>", "RunDosingBatch <group> <last signal>") and the
// decoding runs as it is, so the loop's tests see which groups it would dose.
#include <QStringList>

#include <mutex>

#include "washer/maskin.h"

namespace zov::test {

class RecordingMaskin : public TMaskin {
 public:
  using TMaskin::TMaskin;
  void DecodeSignal() override {
    Note(QStringLiteral("DecodeSignal ") + QString::number(CurrentSignal()));
    TMaskin::DecodeSignal();
  }
  void RunDosingBatch() override {
    Note(QStringLiteral("RunDosingBatch ") + QString::number(Batch.dosingGroup) + QLatin1Char(' ') +
         QString::number(LastSignal));
  }
  QStringList Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }

 private:
  void Note(const QString& call) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_ << call;
  }
  mutable std::mutex lock_;
  QStringList calls_;
};

}  // namespace zov::test
