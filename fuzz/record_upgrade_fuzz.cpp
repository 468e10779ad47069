// Old record tables of any bytes at start: each conversion step writes its new file
// whole or not at all, record for record from the old one, and never changes the old
// file; a file that is no whole number of records is left alone with a runtime-error line.
//
// Input: byte 1 picks the step, the rest is the old file.
#include "core/directories.h"
#include "core/record_layouts.h"
#include "core/record_upgrade.h"
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"

#include <QFile>

#include <array>
#include <cstring>

namespace {

struct UpgradeFuzzStep;
using UpgradeFuzzConversion = void (*)(const QString& folder, const UpgradeFuzzStep& step);
// What must hold between one old record and its new one.
using UpgradeFuzzRecordCheck = void (*)(const char* in, const char* out, const UpgradeFuzzStep& step);

struct UpgradeFuzzStep {
  const char* oldName;
  const char* newName;
  int oldSize;
  int newSize;
  bool inLogFolder;
  UpgradeFuzzConversion convert;
  UpgradeFuzzRecordCheck check;
};

void UpgradeFuzzExpand(const QString& folder, const UpgradeFuzzStep& step) {
  ExpandRecordFile(folder, QLatin1String(step.oldName), QLatin1String(step.newName), step.newSize - step.oldSize,
                   step.newSize);
}

template <void (*Convert)(const QString&, const QString&, const QString&)>
void UpgradeFuzzConvert(const QString& folder, const UpgradeFuzzStep& step) {
  Convert(folder, QLatin1String(step.oldName), QLatin1String(step.newName));
}

// Expanded: the old bytes, then zeros.
void CheckUpgradeFuzzExpanded(const char* in, const char* out, const UpgradeFuzzStep& step) {
  ZOV_FUZZ_CHECK(std::memcmp(in, out, static_cast<std::size_t>(step.oldSize)) == 0);
  ZOV_FUZZ_CHECK(QByteArray(out + step.oldSize, step.newSize - step.oldSize).count('\0') ==
                 step.newSize - step.oldSize);
}

// Graf3: the value at 8 widened to a real; everything after moved on by four bytes.
void CheckUpgradeFuzzGraf3(const char* in, const char* out, const UpgradeFuzzStep&) {
  std::int32_t value;
  double widened;
  std::memcpy(&value, in + 8, 4);
  std::memcpy(&widened, out + 8, 8);
  ZOV_FUZZ_CHECK(widened == static_cast<double>(value));
  ZOV_FUZZ_CHECK(std::memcmp(in, out, 8) == 0);
  ZOV_FUZZ_CHECK(std::memcmp(in + 12, out + 16, 316 - 12) == 0);
}

// Graf4: the Graf3 bytes, then each channel's least and greatest of its two values.
void CheckUpgradeFuzzGraf4(const char* in, const char* out, const UpgradeFuzzStep&) {
  ZOV_FUZZ_CHECK(std::memcmp(in, out, 320) == 0);
  const GrafRecord r = DecodeRecord<GrafRecord>(reinterpret_cast<const std::uint8_t*>(out));
  for (std::size_t k = 0; k < r.channels1.size(); ++k) {
    const double a = r.channels1[k], b = r.channels2[k];
    if (a == a && b == b) {
      ZOV_FUZZ_CHECK(r.channelMinimum[k] == std::min(a, b));
      ZOV_FUZZ_CHECK(r.channelMaximum[k] == std::max(a, b));
    }
  }
}

const std::array<UpgradeFuzzStep, 5> kUpgradeFuzzSteps = {{
    {"Graf.Rec", "Graf1.Rec", 440, 448, false, UpgradeFuzzExpand, CheckUpgradeFuzzExpanded},
    {"Module.Rec", "Module1.Rec", 472, 481, true, UpgradeFuzzExpand, CheckUpgradeFuzzExpanded},
    {"Graf1.Rec", "Graf2.Rec", 368, 448, false, UpgradeFuzzExpand, CheckUpgradeFuzzExpanded},
    {"Graf2.Rec", "Graf3.Rec", 316, 320, false, UpgradeFuzzConvert<ConvertGraf2ToGraf3>, CheckUpgradeFuzzGraf3},
    {"Graf3.Rec", "Graf4.Rec", 320, 448, false, UpgradeFuzzConvert<ConvertGraf3ToGraf4>, CheckUpgradeFuzzGraf4},
}};

}  // namespace

ZOV_FUZZ_TARGET(RecordUpgrade) {
  zov::fuzz::UseFuzzEnvironment();
  if (size < 1) return;
  const UpgradeFuzzStep& step = kUpgradeFuzzSteps[data[0] % kUpgradeFuzzSteps.size()];
  const QString folder = step.inLogFolder ? LoggDir : DataDir;
  const QString oldPath = folder + QLatin1String(step.oldName);
  const QString newPath = folder + QLatin1String(step.newName);
  const QByteArray old(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  QFile::remove(newPath);
  if (!zov::fuzz::PutFile(oldPath, old)) return;
  zov::fuzz::ForgetRuntimeErrors();

  step.convert(folder, step);

  ZOV_FUZZ_CHECK(zov::fuzz::FileBytes(oldPath) == old);
  const bool whole = old.size() % step.oldSize == 0;
  ZOV_FUZZ_CHECK(QFile::exists(newPath) == whole);
  ZOV_FUZZ_CHECK(zov::fuzz::RuntimeErrorWritten() == !whole);
  if (whole) {
    const QByteArray converted = zov::fuzz::FileBytes(newPath);
    const qsizetype count = old.size() / step.oldSize;
    ZOV_FUZZ_CHECK(converted.size() == count * step.newSize);
    for (qsizetype i = 0; i < count && converted.size() == count * step.newSize; ++i)
      step.check(old.constData() + i * step.oldSize, converted.constData() + i * step.newSize, step);
  }
  QFile::remove(newPath);
  QFile::remove(oldPath);
  zov::fuzz::ForgetRuntimeErrors();
}
