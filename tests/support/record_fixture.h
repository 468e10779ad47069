#pragma once
// Expected binary records built from a test's own offset tables, and a clock that crosses
// the week boundary at the moment a record file appears: what the record tests compare
// the week files against.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/clock.h"

namespace zov::test {

// A record built field by field: little-endian numbers, short strings as a length byte
// and the characters; everything else zero.
class RecordFixture {
 public:
  explicit RecordFixture(int size) : bytes_(size, '\0') {}
  RecordFixture& Put(int offset, int width, std::int64_t value) {
    for (int i = 0; i < width; ++i) bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  // One byte each from `offset` on.
  RecordFixture& Fill(int offset, std::initializer_list<int> values) {
    for (int v : values) bytes_[offset++] = static_cast<char>(v);
    return *this;
  }
  RecordFixture& Float(int offset, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Put(offset, 4, bits);
  }
  RecordFixture& Text(int offset, const QByteArray& text) {
    bytes_[offset] = static_cast<char>(text.size());
    for (int i = 0; i < text.size(); ++i) bytes_[offset + 1 + i] = text[i];
    return *this;
  }
  // 31.01.2024 10:15:02, a Wednesday (day 4 counted from Sunday).
  RecordFixture& TestStamp() {
    return Put(0, 2, 2024).Put(2, 1, 1).Put(3, 1, 31).Put(4, 1, 10).Put(5, 1, 15).Put(6, 1, 2).Put(7, 1, 4);
  }
  QByteArray Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// The clock of a record written on the stroke of midnight between two weeks: Sunday
// 04.02.2024 23:59:59 until `file` is on disk, Monday 05.02.2024 00:00:01 from then on.
// Ticks and sleeps are the base clock's.
class WeekEndClock : public zov::Clock {
 public:
  WeekEndClock(zov::ManualClock& base, QString file) : base_(base), file_(std::move(file)) {}
  QDateTime Now() const override {
    return QFile::exists(file_) ? QDateTime(QDate(2024, 2, 5), QTime(0, 0, 1))
                                : QDateTime(QDate(2024, 2, 4), QTime(23, 59, 59));
  }
  std::int64_t NowEpochMs() const override { return Now().toMSecsSinceEpoch(); }
  std::int64_t TickMs() const override { return base_.TickMs(); }
  void SleepMs(std::int64_t ms) override { base_.SleepMs(ms); }

 private:
  zov::ManualClock& base_;
  QString file_;
};

}  // namespace zov::test
