// A settings file of any bytes: the fast reader and the section reader agree on every
// value, and a write makes its value readable and leaves every other value as it was.
//
// Input: the file's bytes.
#include "fuzz/fuzz_environment.h"
#include "fuzz/fuzz_target.h"
#include "platform/ini_file.h"

#include <vector>

namespace {

using IniFuzzValues = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

// Every section's values as the section reader gives them (a few sections, a few keys,
// so one input stays fast).
IniFuzzValues IniFuzzAllValues(const QString& path) {
  IniFuzzValues all;
  const QStringList sections = zov::IniFile::Sections(path);
  for (qsizetype s = 0; s < std::min<qsizetype>(sections.size(), 16); ++s) {
    auto values = zov::IniFile::SectionValues(path, sections[s]);
    if (values.size() > 32) values.resize(32);
    all.emplace_back(sections[s], std::move(values));
  }
  return all;
}

bool SameIniFuzzName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

ZOV_FUZZ_TARGET(IniFile) {
  zov::fuzz::UseFuzzEnvironment();
  const QString path = zov::fuzz::FuzzPath(QStringLiteral("Data/Fuzz.ini"));
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!zov::fuzz::PutFile(path, bytes)) return;

  const IniFuzzValues before = IniFuzzAllValues(path);
  for (const auto& [section, values] : before)
    for (const auto& [key, value] : values) {
      if (key.isEmpty()) continue;
      const QString read = zov::IniFile::Read(path, section, key, QStringLiteral("\x01missing"));
      ZOV_FUZZ_CHECK(read == value);
    }

  // One key written into the first section (or a new one): readable afterwards, and every
  // other value unchanged.
  const QString section = before.empty() || before.front().first.isEmpty() ? QStringLiteral("Fuzz")
                                                                            : before.front().first;
  const QString key = QStringLiteral("FuzzKey");
  const QString value = QStringLiteral("new value");
  ZOV_FUZZ_CHECK(zov::IniFile::Write(path, section, key, value));
  ZOV_FUZZ_CHECK(zov::IniFile::Read(path, section, key, QString()) == value);
  for (const auto& [s, values] : before) {
    for (const auto& [k, v] : values) {
      if (k.isEmpty() || (SameIniFuzzName(s, section) && SameIniFuzzName(k, key))) continue;
      ZOV_FUZZ_CHECK(zov::IniFile::Read(path, s, k, QStringLiteral("\x01missing")) == v);
    }
  }
}
