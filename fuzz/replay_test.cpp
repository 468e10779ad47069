// Replays the corpus of every fuzz target, as the ordinary build's test: each file of
// fuzz/corpus/<target>/ once through its target, with every check of the target in force.
#include "fuzz/fuzz_target.h"
#include "tests/support/global_settings_guard.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zov::fuzz {
namespace {

std::map<std::string, Target>& Targets() {
  static std::map<std::string, Target> targets;
  return targets;
}

// Set while one corpus file runs, so that a failed check names it.
std::string gCurrentInput;

class FuzzCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpusTest, EveryCorpusInputPasses) {
  // The targets share one process; what one sets up stays out of the next.
  const zov::test::GlobalSettingsGuard settings;
  const auto found = Targets().find(GetParam());
  ASSERT_NE(found, Targets().end());
  const QDir corpus(QStringLiteral(ZOV_FUZZ_CORPUS_DIR "/") + QString::fromStdString(GetParam()));
  const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty()) << "no corpus in " << corpus.path().toStdString();
  for (const QString& name : names) {
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = f.readAll();
    gCurrentInput = name.toStdString();
    found->second(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    gCurrentInput.clear();
  }
}

std::vector<std::string> TargetNames() {
  std::vector<std::string> names;
  for (const auto& [name, target] : Targets()) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

bool RegisterTarget(const char* name, Target target) {
  Targets()[name] = target;
  return true;
}

void CheckFailed(const char* file, int line, const char* condition) {
  ADD_FAILURE_AT(file, line) << "check failed: " << condition << " (input " << gCurrentInput << ")";
}

}  // namespace zov::fuzz
